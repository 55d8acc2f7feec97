// The XML, DTD and listing texts an element writes about itself. The profile document XML of
// the reports nests these texts; the DTD of an element tree is assembled from WriteDtd.

#include "model/element/TMsgElement.h"

#include "model/element/QvMessageNotes.h"
#include "model/element/TMEField.h"
#include "model/text/TextRoutines.h"
#include "platform/QvText.h"

namespace {

// The double quote that wraps every attribute value written here.
const QString kQuote = QStringLiteral("\"");

// Pairs key=attribute name, used when the element has no list of its own; built once on first use.
const QStringList& defaultElementMap() {
    static const QStringList map = {
        QStringLiteral("fName=Name"),           QStringLiteral("fDescription=Description"),
        QStringLiteral("fOptionality=Optionality"), QStringLiteral("fSequence=Sequence"),
        QStringLiteral("fRepeatable=Repeatable"), QStringLiteral("fQuantityMin=Min"),
        QStringLiteral("fQuantity=Max"),         QStringLiteral("fItemNo=ItemNo"),
        QStringLiteral("fDatatype=Datatype"),    QStringLiteral("fLength=Length"),
        QStringLiteral("fLengthMin=LengthMin"),  QStringLiteral("fTable=Table"),
        QStringLiteral("fReference=Reference"),  QStringLiteral("fPredicate=Predicate"),
        QStringLiteral("fUsageNote=ImpNote"),    QStringLiteral("fHL7Usage=HL7Definition"),
        QStringLiteral("fLongName=LongName"),    QStringLiteral("fReviewNote=ReviewNote"),
        QStringLiteral("fDesignNote=DesignNote"), QStringLiteral("fOtherNote=OtherNote"),
        QStringLiteral("fLongDesc=LongDescription"), QStringLiteral("fMessageNote=MessageNote"),
        QStringLiteral("fVSExample=ExValue"),    QStringLiteral("fRegExp=RegExp"),
        QStringLiteral("fVSFixedValue=Fixed"),   QStringLiteral("fStructure=Structure"),
        QStringLiteral("fComplexity=Complexity"),
    };
    return map;
}

// The value of the first line whose name matches key without case; empty when none does.
QString lookUp(const QStringList& map, const QString& key) {
    for (const QString& line : map) {
        // The name is the text before the first "=", so key "FNAME" finds "fName=Name" and gives
        // "Name"; lines without "=" are skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

// A note's lines with their trailing blanks removed, the whole text trimmed.
QStringList normalisedNote(const QString& commaText) {
    QStringList lines = QvText::fromCommaText(commaText);
    for (QString& line : lines)
        line = QvText::trimRight(line);
    const QString text = QvText::trim(lines.join(u'\n'));
    // Blank lines inside the note survive; a note of only blanks gives an empty list.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// True for fields, components and subcomponents.
bool isFieldElementKind(TMEType kind) { return kind >= meFld; }

}  // namespace

QString TMsgElement::XmlAttributeName(const QString& key) const {
    // An element's own list replaces the default map wholly; a key missing from it yields an empty
    // attribute name.
    return lookUp(FExtAttNameList ? *FExtAttNameList : defaultElementMap(), key);
}

// The DTD occurrence mark: required gives "+" when repeatable or nothing, withdrawn gives nothing,
// and any other usage gives "*" when repeatable or "?".
QString TMsgElement::OccurrenceSign() const {
    switch (FOptionality) {
    case meRequired:
        return FRepeatable ? QStringLiteral("+") : QString();
    case meWithdrawn:
        return {};
    default:
        return FRepeatable ? QStringLiteral("*") : QStringLiteral("?");
    }
}

void TMsgElement::WriteXml(bool opening, QStringList* lines, QString& text, const QvXmlTextOptions& options,
                           const TMsgStats* header) {
    QStringList scratch;
    // Without a caller list the lines go to a scratch list, and only text reports the result.
    QStringList& out = lines ? *lines : scratch;
    // A closing call writes just the end tag and touches no member.
    if (!opening) {
        text = QStringLiteral("</") + GetKindText() + u'>';
        out.append(text);
        return;
    }
    const auto attr = [&](const char16_t* key, const QString& value) {
        return XmlAttributeName(QString::fromUtf16(key)) + u'=' + kQuote + EscapeXmlText(value) + kQuote + u' ';
    };
    QString tag = u'<' + GetKindText() + u' ' + attr(u"fName", FName) + attr(u"fDescription", FDescription);
    tag += attr(u"fOptionality", FUsageExtension.isEmpty() ? QvUsage::code(FOptionality) : GetUsageExtCode());
    tag += attr(u"fSequence", QString::number(FSequence));
    // Kinds up to field carry Repeatable, and a repeatable one with quantity 0 writes "*" instead
    // of the number.
    if (FKind <= meFld) {
        tag += attr(u"fRepeatable", FRepeatable ? QStringLiteral("True") : QStringLiteral("False"));
        tag += attr(u"fQuantityMin", QString::number(FQuantityMin));
        tag += attr(u"fQuantity", FRepeatable && FQuantity == 0 ? QStringLiteral("*") : QString::number(FQuantity));
    } else {
        tag += attr(u"fQuantityMin", QString::number(FQuantityMin));
        tag += attr(u"fQuantity", QString::number(FQuantity));
    }
    if (FKind == meGrp)
        tag += attr(u"fLongName", LongName());
    else if (FKind == meFld)
        tag += attr(u"fItemNo", FItemNo);
    if (isFieldElementKind(FKind)) {
        // Unlike the other attributes, the data type is written unescaped.
        tag += XmlAttributeName(QStringLiteral("fDatatype")) + u'=' + kQuote + FDataType + kQuote + u' ';
        tag += attr(u"fLength", QString::number(FLength));
    }
    if (!FTable.isEmpty())
        tag += attr(u"fTable", FTable);
    // Trimming is stored back into the member, so writing XML changes the element.
    FReference = QvText::trim(FReference);
    tag += attr(u"fReference", FReference);
    const auto* field = dynamic_cast<const TMEField*>(this);
    // Written under a fixed name, not through the map, and only for primitive fields with a
    // constant example.
    if (field && FIsPrimitive && !field->ValueSource().VSExample().isEmpty() &&
        field->ValueSource().VSDataSetType == vsDSTConstant)
        tag += QStringLiteral("ConstantValue=") + kQuote + EscapeXmlText(field->ValueSource().FullExample()) + kQuote + u' ';
    FPredicate = QvText::trim(FPredicate);
    // The predicate's comma text is split and joined with CRLF; an empty predicate still writes
    // the attribute with an empty value.
    if (!FPredicate.isEmpty())
        tag += attr(u"fPredicate", QvText::fromCommaText(FPredicate).join(QStringLiteral("\r\n")));
    else
        tag += XmlAttributeName(QStringLiteral("fPredicate")) + QStringLiteral("=\"\" ");
    tag += u'>';
    out.append(tag);
    text = tag;

    const std::pair<const char16_t*, QString TMsgElement::*> notes[] = {
        {u"fUsageNote", &TMsgElement::FUsageNote},   {u"fHL7Usage", &TMsgElement::FHL7Usage},
        {u"fReviewNote", &TMsgElement::FReviewNote}, {u"fDesignNote", &TMsgElement::FDesignNote},
        {u"fLongDesc", &TMsgElement::FLongDescription}, {u"fOtherNote", &TMsgElement::FOtherNote},
    };
    // Each note is written back to its member in normalised comma form, then emitted as one
    // Paragraph per line, with options.nbsp standing in for blank lines.
    const auto writeNote = [&](const QString& key, QString& note) {
        if (note.isEmpty())
            return;
        const QStringList noteLines = normalisedNote(note);
        note = QvText::commaText(noteLines);
        if (noteLines.isEmpty())
            return;
        const QString name = XmlAttributeName(key);
        out.append(u'<' + name + u'>');
        const QString escaped = KeepBlankRuns(EscapeXmlText(noteLines.join(u'\n')), options.nbsp);
        for (const QString& line : escaped.split(u'\n'))
            out.append(QStringLiteral("<Paragraph>") + (line.isEmpty() ? options.nbsp : line) +
                       QStringLiteral("</Paragraph>"));
        out.append(QStringLiteral("</") + name + u'>');
    };
    for (const auto& [key, member] : notes)
        writeNote(QString::fromUtf16(key), this->*member);
    // Building the message note also stores it in FMessageNoteText.
    if (options.IncElemER7MsgNote) {
        QString note = MessageNote(header);
        writeNote(QStringLiteral("fMessageNote"), note);
    }

    // Entries are name=value pairs; "f" is prefixed to find the mapped attribute, and unmapped
    // entries are left out.
    if (FDifferences) {
        QString line = QStringLiteral("<Differences");
        for (const QString& entry : std::as_const(FDifferenceList)) {
            const QString name = XmlAttributeName(u'f' + GetNamePart(entry));
            if (!name.isEmpty())
                line += u' ' + name + u'=' + kQuote + EscapeXmlText(GetValuePart(entry)) + kQuote;
        }
        out.append(line + QStringLiteral("/>"));
    }

    // Only primitive TMEFields at field level or below get a DataValues line, which is also
    // appended to text.
    if (field && FIsPrimitive && isFieldElementKind(FKind)) {
        const TValueSource& vs = field->ValueSource();
        QString values = QStringLiteral(" <DataValues");
        values += QStringLiteral(" ExValue=") + kQuote + EscapeXmlText(vs.FullExample()) + kQuote;
        if (!vs.VSExample().isEmpty() && vs.VSDataSetType == vsDSTConstant)
            values += QStringLiteral(" Fixed=") + kQuote + QStringLiteral("True") + kQuote;
        values += QStringLiteral(" Regex=") + kQuote + EscapeXmlText(vs.VSRegExp()) + kQuote;
        values += QStringLiteral("/>");
        out.append(values);
        text += values;
    }
}

// No lines list is passed, so only the start tag (plus any DataValues line) or the end tag comes
// back in text.
void TMsgElement::GetXmlText(bool opening, QString& text, const QvXmlTextOptions& options) {
    WriteXml(opening, nullptr, text, options);
}

// A header line, a column line and a value line; fields add data type, length and table columns to
// the last two.
QStringList TMsgElement::GetListing() const {
    QStringList lines{QStringLiteral("Element Type: ") + GetKindText(), QStringLiteral("Seq\tName\t\t\t\t\tR/O\tRep"),
                      QString::number(FSequence) + u'\t' + FName + QStringLiteral("\t\t\t\t") +
                          QvUsage::code(FOptionality) + u'\t' + (FRepeatable ? u'Y' : u'N')};
    if (FKind == meFld) {
        lines[1] += QStringLiteral("\t\t\tDT\tLen\tTbl");
        lines[2] += u'\t' + FDataType + u'\t' + QString::number(FLength) + u'\t' + FTable;
    }
    return lines;
}

void TMsgElement::GetXmlAttributes(QStringList& lines, QString& text) {
    GetPropertyList(lines);
    text = QStringLiteral(" ");
    for (const QString& line : std::as_const(lines))
        text += GetNamePart(line).mid(1) + u'=' + kQuote + EscapeXmlText(GetValuePart(line)) + kQuote + u' ';
}

void TMsgElement::GetXmlAttributesOf(QStringList& lines, const QStringList* keys, QString& text) {
    GetPropertyList(lines);
    // Keys are compared, ignoring case, with the names minus their first character; a null or
    // empty key list keeps every line.
    if (keys && !keys->isEmpty())
        lines.removeIf([&](const QString& line) { return !keys->contains(GetNamePart(line).mid(1), Qt::CaseInsensitive); });
    text = QStringLiteral(" ");
    for (const QString& line : std::as_const(lines))
        text += GetNamePart(line).mid(1) + u'=' + kQuote + GetValuePart(line) + kQuote + u' ';
}

void TMsgElement::GetXmlAttributesNamed(QStringList& lines, const QString& commaKeys, QString& text) {
    // The keys arrive as comma text.
    const QStringList keys = QvText::fromCommaText(commaKeys);
    GetXmlAttributesOf(lines, &keys, text);
}

void TMsgElement::WriteDtd(bool useNames, QStringList& lines, QString& name, QStringList& declared,
                           const QvXmlTextOptions& options) {
    // A path such as PID.3(2) is no XML name; both forms go through MakeXmlName.
    name = MakeXmlName(useNames ? FName : GetPathRep(QStringLiteral(".")));
    // name is set before this check, so a caller still gets the child's name for an element
    // already declared elsewhere.
    if (declared.contains(name))
        return;
    declared.append(name);
    // Message, group and segment levels open a commented section.
    if (FKind <= meSeg) {
        QString title = FName + (FDescription.isEmpty() ? QString() : QStringLiteral(" - ") + FDescription);
        // "--" would end the comment early.
        while (title.contains(QStringLiteral("--")))
            title.replace(QStringLiteral("--"), QStringLiteral("- -"));
        lines.append(QString());
        lines.append(QStringLiteral("<!-- ") + title + QStringLiteral(" section -->"));
    }
    // Children append their declarations after this point, and this element's own lines are
    // inserted here afterwards, so a parent precedes its children.
    const qsizetype insertAt = lines.size();
    QString declaration = QStringLiteral("<!ELEMENT ") + name + u' ';
    QvTreeNode* node = TreeNode();
    if (node && node->hasChildren()) {
        declaration += QStringLiteral(" (");
        for (QvTreeNode* child = node->firstChild(); child; child = child->nextSibling()) {
            TMsgElement* e = Of(child);
            // Not-supported children are left out unless options.NSinDTD is set.
            if (!e || (QvUsage::isNotSupported(e->Optionality()) && !options.NSinDTD))
                continue;
            QString childName;
            e->WriteDtd(useNames, lines, childName, declared, options);
            declaration += childName + e->OccurrenceSign() + QStringLiteral(", ");
        }
        // When every child was skipped only the opening "(" is left, giving a text-only content
        // model; otherwise the last ", " is cut off.
        if (declaration.endsWith(u'('))
            declaration += QStringLiteral("#PCDATA)>");
        else
            declaration = declaration.chopped(2) + QStringLiteral(" )>");
    } else {
        declaration += QStringLiteral(" (#PCDATA)>");
    }
    QStringList head{declaration};
    // Only non-empty attributes are declared, quoted with single quotes when the value holds a
    // double quote.
    if (options.AttsInDTD) {
        QStringList stream;
        QString unused;
        GetXmlAttributesNamed(stream,
                              QStringLiteral("table,name,length,repeatable,datatype,optionality,quantity,quantitymin,"
                                             "description,predicate,reference"),
                              unused);
        QString list = QStringLiteral("<!ATTLIST ") + name + u' ';
        for (const QString& line : std::as_const(stream)) {
            const QString value = GetValuePart(line);
            if (value.isEmpty())
                continue;
            const QChar quote = value.contains(u'"') ? u'\'' : u'"';
            list += GetNamePart(line).mid(1) + QStringLiteral(" CDATA ") + quote + EscapeXmlText(value) + quote + u' ';
        }
        head.append(list + u'>');
    }
    for (qsizetype i = 0; i < head.size(); ++i)
        lines.insert(insertAt + i, head.at(i));
}

QString TMsgElement::MessageNote(const TMsgStats* header) {
    const QvMessageNotes::ElementBuilder builder = QvMessageNotes::elementBuilder();
    // Without an installed builder the note is empty; the result is cached in FMessageNoteText.
    const QStringList lines = builder ? builder(*this, header) : QStringList();
    FMessageNoteText = QvText::trim(QvText::commaText(lines));
    return FMessageNoteText;
}

// ---- note builders -----------------------------------------------------------------------------------

namespace {
// Both stay null until install is called.
QvMessageNotes::ElementBuilder g_elementBuilder = nullptr;
QvMessageNotes::HeaderBuilder g_headerBuilder = nullptr;
}  // namespace

// Both builders are set together; passing null disables one.
void QvMessageNotes::install(ElementBuilder element, HeaderBuilder header) {
    g_elementBuilder = element;
    g_headerBuilder = header;
}
QvMessageNotes::ElementBuilder QvMessageNotes::elementBuilder() { return g_elementBuilder; }
QvMessageNotes::HeaderBuilder QvMessageNotes::headerBuilder() { return g_headerBuilder; }
