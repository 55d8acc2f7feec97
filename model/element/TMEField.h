#pragma once
// Field elements: segments, fields, components and subcomponents, which add a value source to
// the element: where an example or test value comes from, and the example itself as typed,
// escaped for HL7 text and, when too long, in full.

#include "model/element/TMsgElement.h"

enum TValueSourceType : int { vsODBC, vsKorviConnect, vsCom, vsCORBA, vsConstant, vsNone };
enum TVSDSType : int {
    vsDSTTable,
    vsDSTQuery,
    vsDSTProc,
    vsDSTNA,
    vsDSTKorviObj,
    vsDSTCOMObj,
    vsDSTCORBAObj,
    vsDSTConstant,
    vsDSTExecute,
    vsDSTInfo,
    vsDSTNone
};

namespace QvValueSource {

QString typeText(TValueSourceType type);
TVSDSType clampDataSetType(int ordinal);
// "DSTTable", "DSTQuery", ...; vsDSTNone, which has no name of its own, reads "None".
QString dataSetTypeText(TVSDSType type);

}  // namespace QvValueSource

// The ordinal whose display text equals text exactly; vsODBC when empty or unknown.
TValueSourceType ValueSourceTypeFromText(const QString& text);

constexpr int kMaxExampleLength = 80;
inline const QString kExampleTooLongText = QStringLiteral("<Max Value length Exceeded>");
inline const QString kDefaultValuePattern = QStringLiteral("^((?>\\w+)|(?>\\s+)|([?[:punct:]]))*$");

class TMEField;

class TValueSource {
public:
    explicit TValueSource(TMEField* owner) : Owner(owner) {}
    TValueSource(const TValueSource&) = delete;
    TValueSource& operator=(const TValueSource&) = delete;

    // Copies everything but the character set and the owner.
    void Assign(const TValueSource& source);

    bool VSValued = false;
    TValueSourceType VSType = vsODBC;
    QString VSDBName;
    QString VSDataSetName;
    TVSDSType VSDataSetType = vsDSTNone;
    QString VSFieldName;
    QString VSFieldAlias;
    QString VSConstantValue;
    QString VSEscExample;    // the example escaped for HL7 text; empty when escaping changes nothing
    QString VSOflowExample;  // an example longer than 80 characters, in full
    QString VSCharset;
    QStringList QueryText;
    TMEField* Owner;

    // With a link node: its absolute index, or -1 (the node forgotten) once it has been removed.
    int VSLinkIndex() const;
    void SetVSLinkIndex(int index) { linkIndex_ = index; }
    QvTreeNode* LinkNode() const { return linkNode_.get(); }
    void SetLinkNode(QvTreeNode* node) { linkNode_ = QvNodeRef(node); }

    const QString& VSExample() const { return example_; }
    // Keeps an over-long example aside, makes the escaped form, mirrors into a compact copy.
    void SetVSExample(const QString& value);
    void SetVSExampleDirect(const QString& value) { example_ = value; }
    const QString& VSRegExp() const { return regExp_; }
    void SetVSRegExp(const QString& value);
    void SetVSRegExpDirect(const QString& value) { regExp_ = value; }
    bool VSFixedValue() const { return fixed_; }
    void SetVSFixedValue(bool value);
    void SetVSFixedValueDirect(bool value) { fixed_ = value; }

    // The escaped example, else the over-long one, else the example.
    QString GetEffectiveExample() const;
    // The example as typed: the over-long one in full, never the placeholder shown for it.
    QString FullExample() const { return VSOflowExample.isEmpty() ? example_ : VSOflowExample; }

private:
    TValueSource* compactCopySource() const;

    QString example_;
    QString regExp_ = kDefaultValuePattern;
    bool fixed_ = false;
    mutable int linkIndex_ = -1;
    mutable QvNodeRef linkNode_;
};

class TMEField : public TMsgElement {
public:
    TMEField();
    ~TMEField() override;

    void Assign(const TMsgElement& source) override;
    void LoadFromStream(QIODevice& stream) override;
    void LoadValueSourceFromList(const QStringList& lines);
    void loadValueSourceFromKeys(const QvText::QvNameValueIndex& keys);

    TValueSource& ValueSource() { return *valueSource_; }
    const TValueSource& ValueSource() const { return *valueSource_; }
    bool ValueIsNull = false;
    bool ValueIsOmitted = false;
    QString RepositoryValue;

    // The effective example as 8-bit text.
    QString Value() const override;
    int ValueLength() const;
    bool Linked() const override { return valueSource_->VSValued; }
    // VSRegExp as comma text of one line; the setter takes comma text, joins its lines with line
    // breaks, trims, and stores without mirroring.
    QString Regex() const;
    void SetRegex(const QString& commaText);
    bool stringProperty(const QString& name, QString& value) const override;

protected:
    void saveLines(QStringList& lines) override;

private:
    std::unique_ptr<TValueSource> valueSource_;
};

namespace QvValueSource {

// True for a field element whose value source has an example value.
bool hasExample(const TMsgElement& element);

}  // namespace QvValueSource

// For a primitive field element: clears the link and the example, then recounts the links.
void UnlinkValueSource(TMsgElement& element);
// For a primitive field element: links it to a data-source node and sets it in use.
void LinkValueSource(TMsgElement& element, TValueSourceType type, const QString& dbName, QvTreeNode* dataNode,
                     const QString& example, const QString& constantValue, const QString& fieldAlias,
                     const QString& fieldName, const QString& dataSetName, TVSDSType dataSetType);
