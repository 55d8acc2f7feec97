// The XML elements the profile header writes about itself for the profile document XML of the
// reports: the Specification element with the profile notes, Message, Conformance with Encodings,
// UseCase, and the message title.

#include "model/element/TMsgStats.h"

#include "model/element/ConformanceIds.h"
#include "model/element/QvMessageNotes.h"
#include "model/text/TextRoutines.h"
#include "platform/QvText.h"

namespace {

// Adds no escaping of its own; callers escape where needed. An empty name, from a key missing in
// ExtAttNameList, still yields the text ="value".
QString quotedAttribute(const QString& name, const QString& value) {
    return name + u'=' + u'"' + value + u'"';
}

// The note's lines escaped, runs of blanks kept; a profile note is not normalised.
QStringList noteParagraphs(const QString& commaText, const QString& nbsp) {
    QStringList lines;
    // Each comma-text line becomes one Paragraph indented by five blanks. It is escaped before
    // KeepBlankRuns runs, so the nbsp text is inserted as given and not escaped again.
    for (const QString& line : QvText::fromCommaText(commaText))
        lines.append(QStringLiteral("     <Paragraph>") + KeepBlankRuns(EscapeXmlText(line), nbsp) +
                     QStringLiteral("</Paragraph>"));
    return lines;
}

// The organisation is a parameter rather than OrgName, so the comparison can build its IDs under
// "hl7".
QvProfileId staticId(const TMsgStats& h, const QString& organisation) {
    return BuildStaticProfileId(h.HL7TableStg, organisation, h.Version, QvProfileHeader::roleTypeText(h.Role),
                                h.SpecVersion, h.OrderControl, h.EventType, h.MsgType);
}

// Built from the table, organisation, version and the three acknowledgement settings only.
QvProfileId dynamicId(const TMsgStats& h, const QString& organisation) {
    return BuildDynamicProfileId(h.HL7TableStg, organisation, h.Version, h.AckMode, h.AcceptAck, h.ApplicationAck);
}

}  // namespace

// Each entry maps an internal key before "=" to the XML attribute name after it. XmlAttributeName
// reads only this list, so it must be filled before any Get...Xml call, or every attribute name
// comes out empty.
void TMsgStats::InitAttributeNames() {
    ExtAttNameList = {
        QStringLiteral("fSpecName=SpecName"),     QStringLiteral("fOrgName=OrgName"),
        QStringLiteral("fVersion=HL7Version"),    QStringLiteral("fSpecVersion=SpecVersion"),
        QStringLiteral("fStatus=Status"),         QStringLiteral("fConformanceType=ConformanceType"),
        QStringLiteral("fRole=Role"),             QStringLiteral("fHL7OID=HL7OID"),
        QStringLiteral("fMsgType=MsgType"),       QStringLiteral("fEventType=EventType"),
        QStringLiteral("fOrderControl=OrderControl"), QStringLiteral("fEventDesc=EventDesc"),
        QStringLiteral("fMsgStruct=Structure"),   QStringLiteral("fAccAck=AccAck"),
        QStringLiteral("fAppAck=AppAck"),         QStringLiteral("fStatic=StaticID"),
        QStringLiteral("fDynamic=DynamicID"),     QStringLiteral("fMsgAckMode=MsgAckMode"),
        QStringLiteral("fMsgSTType=MsgStructID"), QStringLiteral("fQueryStatus=QueryStatus"),
        QStringLiteral("fQueryMode=QueryMode"),   QStringLiteral("fProcRule=ProcRule"),
    };
}

QString TMsgStats::XmlAttributeName(const QString& key) const {
    for (const QString& line : ExtAttNameList) {
        // Lines without "=" are skipped. Matching is case-insensitive on the key and the first
        // match wins, so "FVERSION" gives "HL7Version"; no match gives an empty name.
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

QStringList TMsgStats::GetSpecificationXml(bool opening, const QvXmlTextOptions& options) {
    // With opening false only the closing tag is returned, so a caller pairs two calls around what
    // it nests inside.
    if (!opening)
        return {QStringLiteral("</Specification>")};
    // Escapes the value and appends a blank so attributes can be chained. The last attribute is
    // built with quotedAttribute directly, so no blank comes before '>'.
    const auto attr = [&](const char16_t* key, const QString& value) {
        return quotedAttribute(XmlAttributeName(QString::fromUtf16(key)), EscapeXmlText(value)) + u' ';
    };
    QStringList lines;
    lines.append(QStringLiteral("<Specification ") + attr(u"fSpecName", SpecName) + attr(u"fOrgName", OrgName) +
                 attr(u"fVersion", Version) + attr(u"fSpecVersion", SpecVersion) + attr(u"fStatus", Status) +
                 attr(u"fConformanceType", QvProfileHeader::conformanceTypeRegistryText(FConformanceType)) +
                 attr(u"fRole", QvProfileHeader::roleTypeText(Role)) + attr(u"fHL7OID", HL7OID) +
                 quotedAttribute(XmlAttributeName(QStringLiteral("fProcRule")),
                                 QvProfileHeader::processingRuleText(ProcRule)) +
                 u'>');
    struct Note {
        QString text, open, close;
    };
    // The order of this list is the order of the note elements in the output.
    std::vector<Note> notes = {
        {ImplementationNote, QStringLiteral("  <ImpNote> "), QStringLiteral("</ImpNote> ")},
        {LocalUsage, QStringLiteral("  <HL7Definition> "), QStringLiteral("</HL7Definition> ")},
        {OtherNote, QStringLiteral("  <OtherNote> "), QStringLiteral("  </OtherNote> ")},
        {DesignNote, QStringLiteral("  <DesignNote> "), QStringLiteral("  </DesignNote> ")},
        {ReviewNote, QStringLiteral("<ReviewNote> "), QStringLiteral("  </ReviewNote> ")},
    };
    // MessageNote is built only when asked for; the call also stores the text in MessageNoteText,
    // which is why this method is not const.
    if (options.IncProfER7MsgNote)
        notes.push_back({MessageNote(), QStringLiteral("<MessageNote> "), QStringLiteral("  </MessageNote> ")});
    for (const Note& note : notes) {
        // An empty note gives no element at all, not an empty pair of tags.
        if (note.text.isEmpty())
            continue;
        lines.append(note.open);
        lines.append(noteParagraphs(note.text, options.nbsp));
        lines.append(note.close);
    }
    // Writes one attribute per line between "<Differences" and "/>". Only entries whose key is in
    // SpecificationKeys (case-insensitive) and has an attribute name are kept, with values escaped
    // and then lower-cased. When none qualify, the element is still written, empty.
    if (FDifferences) {
        lines.append(QStringLiteral("<Differences"));
        const QStringList keys = QvText::fromCommaText(SpecificationKeys);
        for (const QString& entry : std::as_const(DifferenceList)) {
            const QString key = GetNamePart(entry);
            const QString name = XmlAttributeName(key);
            if (keys.contains(key, Qt::CaseInsensitive) && !name.isEmpty())
                lines.append(u' ' + quotedAttribute(name, EscapeXmlText(GetValuePart(entry)).toLower()));
        }
        lines.append(QStringLiteral("/>"));
    }
    return lines;
}

// The text is replaced, not appended to.
void TMsgStats::GetMessageXml(bool opening, QString& text) const {
    if (!opening) {
        text = QStringLiteral("</Message>");
        return;
    }
    const auto attr = [&](const char16_t* key, const QString& value) {
        return quotedAttribute(XmlAttributeName(QString::fromUtf16(key)), value) + u' ';
    };
    text = QStringLiteral("<Message ") + attr(u"fMsgType", MsgType) + attr(u"fEventType", EventType);
    // Only OrderControl is left out when empty; the other attributes are written even with empty
    // values.
    if (!OrderControl.isEmpty())
        text += attr(u"fOrderControl", OrderControl);
    // Only EventDesc is escaped here, since this attr does not escape; the other values go in as
    // they stand.
    text += attr(u"fEventDesc", EscapeXmlText(EventDesc)) + attr(u"fMsgStruct", MsgStruct) +
            quotedAttribute(XmlAttributeName(QStringLiteral("fMsgSTType")), MsgStructuretype) + u'>';
    if (!FDifferences)
        return;
    QString differences;
    // Keys are taken in this fixed order, and only the first DifferenceList entry per key is used.
    // No match at all gives no Differences element.
    for (const char16_t* key : {u"fMsgType", u"fEventType", u"fOrderControl", u"fMsgSTType", u"fMsgStruct", u"fEventDesc"}) {
        const QString k = QString::fromUtf16(key);
        for (const QString& entry : DifferenceList)
            if (GetNamePart(entry).compare(k, Qt::CaseInsensitive) == 0) {
                // Escaped like every other attribute: an event description may hold "&".
                differences += quotedAttribute(XmlAttributeName(k), EscapeXmlText(GetValuePart(entry))) + u' ';
                break;
            }
    }
    if (!differences.isEmpty())
        text += QStringLiteral("<Differences ") + differences + QStringLiteral("/>");
}

void TMsgStats::GetConformanceXml(QString& text) const {
    const auto attr = [&](const char16_t* key, const QString& value) {
        return quotedAttribute(XmlAttributeName(QString::fromUtf16(key)), EscapeXmlText(value)) + u' ';
    };
    // The static and dynamic IDs are built from this header under its own OrgName.
    text = QStringLiteral("<Conformance ") + attr(u"fAccAck", QvProfileHeader::msgAckTypeText(AcceptAck)) +
           attr(u"fAppAck", QvProfileHeader::msgAckTypeText(ApplicationAck)) +
           attr(u"fStatic", staticId(*this, OrgName).text) + attr(u"fDynamic", dynamicId(*this, OrgName).text) +
           attr(u"fMsgAckMode", QvProfileHeader::msgAckModeText(AckMode)) +
           attr(u"fQueryStatus", QvProfileHeader::msgQueryStatusText(QueryStatus)) +
           quotedAttribute(XmlAttributeName(QStringLiteral("fQueryMode")), QvProfileHeader::msgQueryModeText(QueryMode)) +
           u'>';
    if (!UsageExt.isEmpty()) {
        text += QStringLiteral("<UsageExtensions>");
        // Each comma-text line is split into name and value, which become the Code and Description
        // of one UsageExt.
        for (const QString& line : QvText::fromCommaText(UsageExt))
            text += QStringLiteral("<UsageExt ") + quotedAttribute(QStringLiteral("Code"), EscapeXmlText(GetNamePart(line))) +
                    u' ' + quotedAttribute(QStringLiteral("Description"), EscapeXmlText(GetValuePart(line))) +
                    QStringLiteral("/>");
        text += QStringLiteral("</UsageExtensions> ");
    }
    if (FDifferences) {
        QStringList entries;
        // Hands back the value of the first entry whose name matches the key, ignoring case.
        const auto recorded = [&](const QString& key, QString& value) {
            for (const QString& entry : DifferenceList)
                if (GetNamePart(entry).compare(key, Qt::CaseInsensitive) == 0) {
                    value = GetValuePart(entry);
                    return true;
                }
            return false;
        };
        for (const char16_t* key : {u"fAccAck", u"fAppAck", u"fMsgAckMode", u"fStatic", u"fDynamic", u"fQueryStatus",
                                    u"fQueryMode"}) {
            const QString k = QString::fromUtf16(key);
            QString value;
            if (!recorded(k, value))
                continue;
            // Query status and mode are recorded as ordinals and turned into text, except "(np)",
            // which passes through. For example "2" gives msgQueryModeText(TMsgQueryMode(2)), and
            // a non-number reads as 0.
            if (k == u"fQueryStatus" && value != u"(np)")
                value = QvProfileHeader::msgQueryStatusText(TMsgQueryStatus(value.toInt()));
            else if (k == u"fQueryMode" && value != u"(np)")
                value = QvProfileHeader::msgQueryModeText(TMsgQueryMode(value.toInt()));
            entries.append(quotedAttribute(XmlAttributeName(k), EscapeXmlText(value)));
        }
        // Once any difference is written, fStatic and fDynamic are added from ComparisonSpec under
        // "hl7". With no comparison spec, or one whose conformance type is mcHL7, they are "(np)".
        if (!entries.isEmpty()) {
            const TMsgStats* other = ComparisonSpec;
            const bool built = other && other->ConformanceType() != mcHL7;
            entries.append(quotedAttribute(XmlAttributeName(QStringLiteral("fStatic")),
                                           EscapeXmlText(built ? staticId(*other, QStringLiteral("hl7")).text
                                                               : QStringLiteral("(np)"))));
            entries.append(quotedAttribute(XmlAttributeName(QStringLiteral("fDynamic")),
                                           EscapeXmlText(built ? dynamicId(*other, QStringLiteral("hl7")).text
                                                               : QStringLiteral("(np)"))));
            text += QStringLiteral("<Differences ") + entries.join(u' ') + QStringLiteral(" />");
        }
    }
    text += QStringLiteral("</Conformance>");
    // Encodings follow the closing Conformance tag as a sibling element, not inside it.
    if (!EncodeList.isEmpty()) {
        text += QStringLiteral("<Encodings>");
        for (const QString& item : QvText::fromCommaText(EncodeList))
            text += QStringLiteral("<Encoding>") + EscapeXmlText(item) + QStringLiteral("</Encoding>");
        text += QStringLiteral("</Encodings>");
    }
}

void TMsgStats::GetUseCaseXml(QString& text) const {
    text = QStringLiteral("<UseCase>");
    const std::pair<const QString*, const char16_t*> lists[] = {{&Actors, u"Actor"},
                                                                {&PreConditions, u"PreCondition"},
                                                                {&PostConditions, u"PostCondition"},
                                                                {&Flows, u"EventFlow"},
                                                                {&DerivativeEvents, u"DerivativeEvent"}};
    // Empty lists add nothing. Each non-empty list adds its elements and then one blank.
    for (const auto& [list, tag] : lists) {
        if (list->isEmpty())
            continue;
        for (const QString& line : QvText::fromCommaText(*list)) {
            // A line without "=" is used whole as the name and gives an element with no Value
            // attribute.
            const QString name = line.contains(u'=') ? GetNamePart(line) : line;
            text += QStringLiteral("\t<") + QString::fromUtf16(tag) + u' ' +
                    quotedAttribute(QStringLiteral("Name"), EscapeXmlText(name));
            const QString value = GetValuePart(line);
            if (!line.contains(u'=') || value.isEmpty())  // an actor without value: a complete empty element
                text += QStringLiteral("/>");
            else
                text += u' ' + quotedAttribute(QStringLiteral("Value"), EscapeXmlText(value)) + QStringLiteral("/>");
        }
        text += u' ';
    }
    text += QStringLiteral("</UseCase>");
    // Only when every list was empty is the text exactly this bare pair; clearing it tells the
    // caller there is no UseCase.
    if (text == u"<UseCase></UseCase>")
        text.clear();
}

void TMsgStats::GetMessageTitle(QString& text) const {
    text = (MsgType.isEmpty() ? QStringLiteral("???") : MsgType) + u'/' +
           (EventType.isEmpty() ? QStringLiteral("???") : EventType);
    if (!OrderControl.isEmpty())
        text += u'/' + OrderControl;
}

QString TMsgStats::MessageNote() {
    const QvMessageNotes::HeaderBuilder builder = QvMessageNotes::headerBuilder();
    // Without a registered builder the note is empty; the result is trimmed and also kept in
    // MessageNoteText.
    const QStringList lines = builder ? builder(*this) : QStringList();
    MessageNoteText = QvText::trim(QvText::commaText(lines));
    return MessageNoteText;
}
