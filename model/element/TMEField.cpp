/*
 * Implements the value source that field elements carry, and its persistence. Setters keep the
 * typed, escaped and over-long examples consistent and mirror changes into a compact copy. The
 * source is saved and loaded as name=value lines, and can be linked to or unlinked from a
 * data-source node. Loading uses the direct setters, so stored text is taken as saved rather than
 * re-escaped or mirrored. Two tables turn source-type and data-set-type ordinals into text.
 */
#include "model/element/TMEField.h"

#include "model/text/QvDelimiterSet.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"

namespace {

// Indexed by TValueSourceType, so the order must follow the enum, and kSourceTypeCount must equal
// the array length.
const char16_t* const kSourceTypeTexts[] = {u"ODBC", u"KorviConnect", u"Com", u"CORBA", u"Constant", u"None"};
constexpr int kSourceTypeCount = 6;
// Indexed by TVSDSType up to vsDSTNone, whose entry is "None".
const char16_t* const kDataSetTypeTexts[] = {u"DSTTable",    u"DSTQuery",      u"DSTProc",     u"DSTNA",
                                             u"DSTKorviObj", u"DSTCOMObj",     u"DSTCORBAObj", u"DSTConstant",
                                             u"DSTExecute",  u"DSTInfo",       u"None"};

// A pattern is one line in the stream: its line breaks are written as the escapes that match the
// same characters, so the pattern means what it meant.
QString patternAsOneLine(const QString& pattern) {
    QString out = pattern;
    out.replace(u'\r', QStringLiteral("\\r"));
    out.replace(u'\n', QStringLiteral("\\n"));
    return out;
}

}  // namespace

QString QvValueSource::typeText(TValueSourceType type) {
    // An ordinal outside the table gives an empty string instead of reading past its end.
    return type >= 0 && type < kSourceTypeCount ? QString::fromUtf16(kSourceTypeTexts[type]) : QString();
}

TValueSourceType ValueSourceTypeFromText(const QString& text) {
    // Exact match only: "Constant" gives vsConstant, while "constant" gives vsODBC.
    for (int i = 0; i < kSourceTypeCount; ++i)
        if (text == QString::fromUtf16(kSourceTypeTexts[i]))
            return TValueSourceType(i);
    return vsODBC;
}

QString QvValueSource::dataSetTypeText(TVSDSType type) {
    return type >= 0 && type <= vsDSTNone ? QString::fromUtf16(kDataSetTypeTexts[type]) : QString();
}

// For example, 12 becomes vsDSTNone and -3 becomes vsDSTTable, so a damaged file never yields an
// ordinal outside the enum.
TVSDSType QvValueSource::clampDataSetType(int ordinal) { return TVSDSType(std::clamp(ordinal, 0, int(vsDSTNone))); }

// ---- value source ------------------------------------------------------------------------------

void TValueSource::Assign(const TValueSource& s) {
    VSConstantValue = s.VSConstantValue;
    VSDataSetName = s.VSDataSetName;
    VSDataSetType = s.VSDataSetType;
    VSDBName = s.VSDBName;
    example_ = s.example_;
    VSEscExample = s.VSEscExample;
    VSOflowExample = s.VSOflowExample;
    VSFieldAlias = s.VSFieldAlias;
    VSFieldName = s.VSFieldName;
    linkIndex_ = s.linkIndex_;
    // The node reference itself is copied, so both sources point at the same data node.
    linkNode_ = s.linkNode_;
    QueryText = s.QueryText;
    VSType = s.VSType;
    VSValued = s.VSValued;
    regExp_ = s.regExp_;
    fixed_ = s.fixed_;
}

int TValueSource::VSLinkIndex() const {
    // A removed node leaves the reference expired; the index is then reset to -1 and the reference
    // cleared. Otherwise a live node's current absolute index replaces the cached one, so the
    // result follows the node when it moves.
    if (linkNode_.expired()) {
        linkNode_.reset();
        linkIndex_ = -1;
    } else if (QvTreeNode* node = linkNode_.get()) {
        linkIndex_ = node->absoluteIndex();
    }
    return linkIndex_;
}

QString TValueSource::GetEffectiveExample() const {
    // Order is escaped, then over-long, then typed; an over-long example that needs no escaping
    // therefore yields its full text, not the placeholder.
    if (!VSEscExample.isEmpty())
        return VSEscExample;
    if (!VSOflowExample.isEmpty())
        return VSOflowExample;
    return example_;
}

TValueSource* TValueSource::compactCopySource() const {
    // Only a field whose owner has a compact profile gets a mirror: the value source of the copy
    // that EnsureCompactCopy returns.
    if (!Owner || !Owner->CompactProfile())
        return nullptr;
    return &Owner->EnsureCompactCopy().ValueSource();
}

void TValueSource::SetVSExample(const QString& value) {
    const QString old = example_;
    example_ = value;
    // Both derived forms are cleared first, so no stale escaped or over-long text survives a new
    // example.
    VSOflowExample.clear();
    VSEscExample.clear();
    // For example, a 100-character value goes in full to VSOflowExample and example_ shows the
    // placeholder; exactly 80 characters stays in example_.
    if (value.size() > kMaxExampleLength) {
        VSOflowExample = value;
        example_ = kExampleTooLongText;
    }
    // The separators of a header segment (fields 1 and 2) and CM values are never escaped.
    bool escape = true;
    // Without an owner there is nothing to test, so the value is escaped.
    if (Owner) {
        const TMsgElement* parent = Owner->Parent();
        if (Owner->DataType() == u"CM")
            escape = false;
        else if (parent && QStringLiteral(",MSH,BHS,FHS,").contains(parent->Name()) && Owner->Sequence() < 3)
            escape = false;
    }
    if (escape) {
        // A pattern cache of the thread's own: the settings' one belongs to the main window, and
        // validations on other threads capture examples too.
        thread_local QvRegex regex;
        // Text already in escaped form becomes the escaped example as it is, so it is not escaped
        // a second time.
        if (QvDelimiters::isEscapedHl7Text(value, regex)) {
            VSEscExample = value;
        } else {
            const QString escaped = EscapeHl7Text(value);
            // Escaping works on the full value, so for an over-long example VSEscExample holds the
            // whole text escaped, not the placeholder; when escaping changes nothing it stays
            // empty.
            if (escaped != value)
                VSEscExample = escaped;
        }
    }
    // The mirror is updated only when the value changed, and gets all three forms, so the compact
    // copy needs no escaping of its own.
    if (value != old) {
        if (TValueSource* copy = compactCopySource()) {
            copy->example_ = example_;
            copy->VSOflowExample = VSOflowExample;
            copy->VSEscExample = VSEscExample;
        }
    }
}

void TValueSource::SetVSRegExp(const QString& value) {
    const QString trimmed = QvText::trim(value);
    // The trimmed text is compared, so a value differing only in surrounding blanks counts as
    // unchanged and is neither stored nor mirrored.
    if (trimmed == regExp_)
        return;
    if (TValueSource* copy = compactCopySource())
        copy->regExp_ = trimmed;
    regExp_ = trimmed;
}

void TValueSource::SetVSFixedValue(bool value) {
    // Same rule as the pattern: an unchanged flag is neither stored nor mirrored.
    if (value == fixed_)
        return;
    if (TValueSource* copy = compactCopySource())
        copy->fixed_ = value;
    fixed_ = value;
}

// ---- field element -----------------------------------------------------------------------------

TMEField::TMEField() : valueSource_(std::make_unique<TValueSource>(this)) { FLength = 0; }

TMEField::~TMEField() = default;

void TMEField::Assign(const TMsgElement& source) {
    // The base part is copied from any element; field-only state is copied only when the source is
    // also a field.
    TMsgElement::Assign(source);
    if (const auto* field = dynamic_cast<const TMEField*>(&source)) {
        ValueIsNull = field->ValueIsNull;
        ValueIsOmitted = field->ValueIsOmitted;
        valueSource_->Assign(*field->valueSource_);
    }
}

QString TMEField::Value() const {
    // Round trip through Windows-1252, so the value is what the 8-bit text would read back as.
    return QvText::fromWin1252(QvText::toWin1252(valueSource_->GetEffectiveExample()));
}

// Non-primitive fields report 0; primitive ones give the length of the effective example, which
// may be the escaped or over-long form, for example 100 for a 100-character example that needs no
// escapes.
int TMEField::ValueLength() const { return FIsPrimitive ? int(valueSource_->GetEffectiveExample().size()) : 0; }

// Wrapped as comma text of one line, the form the note editors exchange.
QString TMEField::Regex() const { return QvText::commaText({valueSource_->VSRegExp()}); }

void TMEField::SetRegex(const QString& commaText) {
    // Joins the editor's lines with CR LF, so lines "a" and "b" give a CR LF b; saveLines later
    // writes those breaks as escapes.
    valueSource_->SetVSRegExpDirect(QvText::trim(QvText::fromCommaText(commaText).join(QStringLiteral("\r\n"))));
}

void TMEField::saveLines(QStringList& lines) {
    TMsgElement::saveLines(lines);
    // Only primitive fields write a value source; composite fields stop after the base lines.
    if (!FIsPrimitive)
        return;
    const TValueSource& vs = *valueSource_;
    // The link index goes through VSLinkIndex, so it is the node's current position, or -1 once
    // the node is removed. The pattern goes through patternAsOneLine and the other texts through
    // oneLine.
    lines << QStringLiteral("fVSValued=") + QvText::flagText(vs.VSValued)
          << QStringLiteral("fVSFixedValue=") + QvText::flagText(vs.VSFixedValue())
          << QStringLiteral("fVSType=") + QString::number(int(vs.VSType))
          << QStringLiteral("fVSDBName=") + QvText::oneLine(vs.VSDBName)
          << QStringLiteral("fVSDataSetName=") + QvText::oneLine(vs.VSDataSetName)
          << QStringLiteral("fVSDataSetType=") + QString::number(int(vs.VSDataSetType))
          << QStringLiteral("fVSFieldName=") + QvText::oneLine(vs.VSFieldName)
          << QStringLiteral("fVSFieldAlias=") + QvText::oneLine(vs.VSFieldAlias)
          << QStringLiteral("fVSConstantValue=") + QvText::oneLine(vs.VSConstantValue)
          << QStringLiteral("fVSLinkIndex=") + QString::number(vs.VSLinkIndex())
          << QStringLiteral("fVSExample=") + QvText::oneLine(vs.VSExample())
          << QStringLiteral("fVSEscExample=") + QvText::oneLine(vs.VSEscExample)
          << QStringLiteral("fVSOflowExample=") + QvText::oneLine(vs.VSOflowExample)
          << QStringLiteral("fVSRegExp=") + patternAsOneLine(vs.VSRegExp())
          << QStringLiteral("fVSCharset=") + QvText::oneLine(vs.VSCharset);
}

void TMEField::LoadFromStream(QIODevice& stream) {
    // The keys are read once and shared by the element part and the value-source part.
    const QvText::QvNameValueIndex keys = QvStorageLayer::readStreamKeys(stream);
    loadFromKeys(keys);
    loadValueSourceFromKeys(keys);
}

void TMEField::LoadValueSourceFromList(const QStringList& lines) { loadValueSourceFromKeys(QvText::QvNameValueIndex(lines)); }

void TMEField::loadValueSourceFromKeys(const QvText::QvNameValueIndex& keys) {
    const auto text = [&](const char16_t* key) { return keys.value(QString::fromUtf16(key)); };
    const auto number = [&](const char16_t* key) { return text(key).trimmed().toInt(); };  // 0 when malformed
    TValueSource& vs = *valueSource_;
    // A flag is true only for the exact text "1".
    vs.VSValued = text(u"fVSValued") == u"1";
    vs.SetVSFixedValueDirect(text(u"fVSFixedValue") == u"1");
    // Out-of-range type numbers are clamped; for example, 9 reads as vsNone.
    vs.VSType = TValueSourceType(std::clamp(number(u"fVSType"), 0, int(vsNone)));
    vs.VSDBName = text(u"fVSDBName");
    vs.VSDataSetName = text(u"fVSDataSetName");
    vs.VSDataSetType = QvValueSource::clampDataSetType(number(u"fVSDataSetType"));
    vs.VSFieldName = text(u"fVSFieldName");
    vs.VSFieldAlias = text(u"fVSFieldAlias");
    vs.VSConstantValue = text(u"fVSConstantValue");
    // A node cannot be stored in the stream, so the reference is cleared and only the saved index
    // is kept.
    vs.SetLinkNode(nullptr);
    vs.SetVSLinkIndex(number(u"fVSLinkIndex"));
    // The direct setters keep the example and pattern exactly as saved, with no re-escaping, no
    // trimming and no mirroring into a compact copy.
    vs.SetVSExampleDirect(text(u"fVSExample"));
    vs.VSEscExample = text(u"fVSEscExample");
    vs.VSOflowExample = text(u"fVSOflowExample");
    vs.SetVSRegExpDirect(text(u"fVSRegExp"));
    vs.VSCharset = text(u"fVSCharset");
}

void UnlinkValueSource(TMsgElement& element) {
    auto* field = dynamic_cast<TMEField*>(&element);
    // Non-field and composite elements are left unchanged.
    if (!field || !field->IsPrimitive())
        return;
    TValueSource& vs = field->ValueSource();
    vs.VSValued = false;
    vs.VSType = vsNone;
    vs.VSDataSetType = vsDSTNA;
    vs.VSDBName.clear();
    vs.VSDataSetName.clear();
    vs.VSFieldName.clear();
    vs.VSFieldAlias.clear();
    vs.VSConstantValue.clear();
    vs.SetVSLinkIndex(-1);
    vs.SetLinkNode(nullptr);
    // With an empty value this also clears the escaped and over-long forms, and mirrors the change
    // when the old example was non-empty.
    vs.SetVSExample(QString());
    field->RefreshLinks(false);
}

void LinkValueSource(TMsgElement& element, TValueSourceType type, const QString& dbName, QvTreeNode* dataNode,
                     const QString& example, const QString& constantValue, const QString& fieldAlias,
                     const QString& fieldName, const QString& dataSetName, TVSDSType dataSetType) {
    auto* field = dynamic_cast<TMEField*>(&element);
    if (!field || !field->IsPrimitive())
        return;
    TValueSource& vs = field->ValueSource();
    vs.VSValued = true;
    vs.VSType = type;
    vs.VSDBName = dbName;
    vs.VSConstantValue = constantValue;
    vs.VSFieldAlias = fieldAlias;
    vs.VSFieldName = fieldName;
    vs.VSDataSetName = dataSetName;
    vs.VSDataSetType = dataSetType;
    // The example goes through SetVSExample, so it is escaped, or kept aside as over-long, as for
    // any edit.
    vs.SetVSExample(example);
    vs.SetLinkNode(dataNode);
    // The index is taken from the node straight away; without a node it is -1.
    vs.SetVSLinkIndex(dataNode ? dataNode->absoluteIndex() : -1);
    field->RefreshLinks(true);
}

bool QvValueSource::hasExample(const TMsgElement& element) {
    const auto* field = dynamic_cast<const TMEField*>(&element);
    // False for non-field elements and for fields whose typed example is empty; an over-long
    // example still counts, through its placeholder.
    return field && !field->ValueSource().VSExample().isEmpty();
}
