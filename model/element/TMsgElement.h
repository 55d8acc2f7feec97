#pragma once
// One element of a profile: the message, a segment group, a segment, a field, a component or a
// subcomponent, carried as the data of one tree node. The setters keep usage and cardinality
// consistent while the author edits, drive the use and link counts that pick the node images, and
// record every change of an element of a compact profile in its compact copy. The order of each
// setter's side effects is part of the behaviour: stored values and later rules depend on it.
//
// Ownership: an element owns its difference list, compact copy and base copy. A node never owns
// its element: whoever deletes a node frees its element. Node links are weak: they read null
// once their node is gone. Used on one thread.

#include "model/element/QvNamedStrings.h"
#include "model/element/QvXmlTextOptions.h"
#include "model/store/StorageLayer.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

enum TMEType : int { meMsg, meGrp, meSeg, meFld, meComp, meSub };
enum TMEOption : int {
    meRequired,
    meOptional,
    meConditional,
    meNotUsed,
    meBackward,
    meUnknown,
    meReqEmpty,
    meCondEmpty,
    meWithdrawn
};
enum TDataLinkType : int {
    dlPnolnk,
    dlPreqlnk,
    dlPrequnlnk,
    dlPoptlnk,
    dlPoptunlnk,
    dlCnolnk,
    dlCreqlnk,
    dlCrequnlnk,
    dlCoptlnk,
    dlCoptunlnk
};

constexpr int kMETypeCount = 6;
// The keys a comparison looks at when the settings name none.
inline const QString kDefaultCompareKeys =
    QStringLiteral("fName,fSequence,fDatatype,fLength,fOptionality,fTable,fRepeatable,fQuantity,fQuantityMin");
constexpr int kMEOptionCount = 9;
constexpr quint8 kUnknownParentKind = 255;

namespace QvElement {

QString typeText(TMEType kind);   // "Message", "SegGroup", ...

}  // namespace QvElement

namespace QvUsage {

QString name(TMEOption usage);    // "Required", "Optional", ...
QString code(TMEOption usage);    // "R", "O", ...

// Usage groups. Inline: the walks ask them for every element they pass.
inline bool isInUse(TMEOption u) { return u == meRequired || u == meReqEmpty; }  // R, RE
inline bool isNotSupported(TMEOption u) {  // NS, B, U, W
    return u == meNotUsed || u == meBackward || u == meUnknown || u == meWithdrawn;
}
inline bool isConditional(TMEOption u) { return u == meConditional || u == meCondEmpty; }  // C, CE
inline bool isValueBearing(TMEOption u) { return isInUse(u) || isConditional(u); }         // R, C, RE, CE

}  // namespace QvUsage

class TMEField;
class TMsgStats;

class TMsgElement : public QvNodeData, public QvStreamObject, public QvNamedStrings {
public:
    TMsgElement();
    ~TMsgElement() override;
    TMsgElement(const TMsgElement&) = delete;
    TMsgElement& operator=(const TMsgElement&) = delete;

    // Copies the attributes and working links listed for copies; no setter runs.
    virtual void Assign(const TMsgElement& source);

    // ---- stream form ----
    virtual void SaveToStream(QIODevice& stream);
    virtual void LoadFromStream(QIODevice& stream);
    // Binds the element to node first (without the setter's side effects), then reads it, so
    // use counts and images are built while reading.
    virtual void LoadFromStreamAt(QIODevice& stream, QvTreeNode* node);
    void LoadFromList(const QStringList& lines);
    // The element keys from lines already indexed.
    void loadFromKeys(const QvText::QvNameValueIndex& keys);
    // The element's stream lines (with SaveToStream's side effects).
    void GetPropertyList(QStringList& lines);
    void writeToStream(QIODevice& stream) const override;

    // ---- attributes ----
    TMEType Kind() const { return FKind; }
    void SetKind(TMEType kind);
    quint8 ParentKind() const { return FParentKind; }
    void SetParentKind(quint8 kind) { FParentKind = kind; }
    const QString& Name() const { return FName; }
    void SetName(const QString& v);
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& v);
    const QString& LongDescription() const { return FLongDescription; }
    void SetLongDescription(const QString& v) { FLongDescription = v; }
    const QString& LongName() const { return FDescription; }
    int Sequence() const { return FSequence; }
    void SetSequence(int v) { FSequence = v; }
    bool Repeatable() const { return FRepeatable; }
    void SetRepeatable(bool v);
    void SetRepeatableDirect(bool v) { FRepeatable = v; }
    int Quantity() const { return FQuantity; }
    void SetQuantity(int v);
    int QuantityMin() const { return FQuantityMin; }
    void SetQuantityMin(int v);
    TMEOption Optionality() const { return FOptionality; }
    void SetOptionality(TMEOption v);
    bool InUse() const { return FInUse; }
    // The validation walk asks this for every value, and nearly always nothing changes: that case
    // is answered here, the rest by setInUse.
    void SetInUse(bool v) {
        const bool same = v ? FInUse && FOptionality != meNotUsed && FUseCount != 0
                            : !FInUse && !QvUsage::isInUse(FOptionality);
        if (!same || !FImageReady)
            setInUse(v);
    }
    bool IsPrimitive() const { return FIsPrimitive; }
    void SetIsPrimitive(bool v);
    bool IsRep() const { return FIsRep; }
    void SetIsRep(bool v);
    // The stored length, or raised to the sum of the children's when the element's tree says so
    // (QvTreeSettings::autoAdjustLengths).
    int Length() const;
    void SetLength(int v);
    int LengthMin();  // corrects and stores the minimum against Length
    void SetLengthMin(int v);
    // The same with the raising rule given rather than read from the element's tree, for callers
    // that carry their own options. Inline: the validation walk asks both for every value.
    int Length(bool autoAdjust) const { return autoAdjust ? adjustedLength() : FLength; }
    void SetLength(int v, bool autoAdjust);
    int LengthMin(bool autoAdjust) {
        const int length = Length(autoAdjust);
        if (length == 0 || length < FLengthMin)
            FLengthMin = length;
        else if (length > 0 && FLengthMin <= 0)
            FLengthMin = 1;
        return FLengthMin;
    }
    const QString& DataType() const { return FDataType; }
    void SetDataType(const QString& v);
    const QString& Table() const { return FTable; }
    void SetTable(const QString& v);
    const QString& ItemNo() const { return FItemNo; }
    void SetItemNo(const QString& v);
    const QString& Reference() const { return FReference; }
    void SetReference(const QString& v);
    const QString& Predicate() const { return FPredicate; }
    void SetPredicate(const QString& v);
    const QString& UsageNote() const { return FUsageNote; }
    void SetUsageNote(const QString& v);
    const QString& HL7Usage() const { return FHL7Usage; }
    void SetHL7Usage(const QString& v);
    const QString& ReviewNote() const { return FReviewNote; }
    void SetReviewNote(const QString& v);
    const QString& DesignNote() const { return FDesignNote; }
    void SetDesignNote(const QString& v);
    const QString& OtherNote() const { return FOtherNote; }
    void SetOtherNote(const QString& v);
    const QString& IntRevNote() const { return FIntRevNote; }
    void SetIntRevNote(const QString& v);
    const QString& UsageExtension() const { return FUsageExtension; }
    void SetUsageExtension(const QString& v) { FUsageExtension = v; }
    const QString& DocLink() const { return FDocLink; }
    void SetDocLink(const QString& v) { FDocLink = v; }
    const QString& SegLib() const { return FSegLib; }
    void SetSegLib(const QString& v) { FSegLib = v; }
    int ExcelRow() const { return FExcelRow; }
    void SetExcelRow(int v) { FExcelRow = v; }
    bool IgnoreCardinalityRules() const { return FIgnoreCardinalityRules; }
    void SetIgnoreCardinalityRules(bool v);
    // Stored as a read stores it: the cardinality rules are not applied.
    void StoreIgnoreCardinalityRules(bool v) { FIgnoreCardinalityRules = v; }
    // The free value text; a field element gives its effective example instead.
    virtual QString Value() const { return FValue; }
    void SetValue(const QString& v) { FValue = v; }
    int ValueCount() const { return FValueCount; }
    int UseCount() const { return FUseCount; }
    int UnLinkCount() const { return FUnLinkCount; }
    TDataLinkType LinkStatus() const;
    quint8 LinkStatusCode() const { return FLinkStatusCode; }
    void SetLinkStatusCode(quint8 v) { FLinkStatusCode = v; }
    bool StubSeg() const { return FStubSeg; }
    void SetStubSeg(bool v) { FStubSeg = v; }
    bool CompactProfile() const { return FCompactProfile; }
    void SetCompactProfile(bool v) { FCompactProfile = v; }
    bool ImageReady() const { return FImageReady; }

    // ---- links ----
    TMsgElement* Parent() const { return FParent; }
    void SetParent(TMsgElement* parent) { FParent = parent; }
    QvTreeNode* TreeNode() const { return FTreeNode.get(); }
    // The reference itself: copying it binds another reference to the node without a lookup.
    const QvNodeRef& TreeNodeRef() const { return FTreeNode; }
    void SetTreeNode(QvTreeNode* node);
    QvTreeNode* CapTreeNode() const { return FCapTreeNode.get(); }
    void SetCapTreeNode(QvTreeNode* node) { FCapTreeNode.assign(node); }
    QvTreeNode* ComparisonNode() const { return FComparisonNode.get(); }
    // Stores the node and compares with its element (ElementComparison.cpp): Differences tells
    // whether the difference list is not empty. Null records every own key as "(np)".
    void SetComparisonNode(QvTreeNode* node);
    QvTreeNode* CloneNode() const { return FCloneNode.get(); }
    void SetCloneNode(QvTreeNode* node) { FCloneNode = QvNodeRef(node); }
    QvTreeNode* ValueSetNode() const { return FValueSetNode.get(); }
    void SetValueSetNode(QvTreeNode* node) { FValueSetNode = QvNodeRef(node); }

    // ---- comparison ----
    bool Differences() const { return FDifferences; }
    void SetDifferences(bool v) { FDifferences = v; }
    QStringList& DifferenceList() { return FDifferenceList; }
    const QStringList& DifferenceList() const { return FDifferenceList; }
    // The keys a comparison looks at: the element's own list until a comparison run shares its
    // list (not owned) with the elements of a compared subtree; null restores the own list.
    const QStringList& CompareList() const { return FCompareList ? *FCompareList : FOwnCompareList; }
    QStringList& OwnCompareList() { return FOwnCompareList; }
    void ShareCompareList(const QStringList* keys) { FCompareList = keys; }
    // Rebuilds DifferenceList against ComparisonNode: entries "key=other value", the key without
    // its "f" in lower case, "(np)" for a value the other lacks, plus "structure" and "complexity"
    // when the other node has more children. Does not touch Differences.
    void Compare();
    void ClearComparison() { SetComparisonNode(nullptr); }
    // The recorded value of a difference named as Compare names it; false and empty when none.
    bool GetDifference(const QString& name, QString& text) const;
    const QStringList* ExtAttNameList() const { return FExtAttNameList; }
    void SetExtAttNameList(const QStringList* map) { FExtAttNameList = map; }

    // ---- compact profiles ----
    TMEField* CompactCopy() const { return FCompactCopy.get(); }
    void SetCompactCopy(std::unique_ptr<TMEField> copy);
    // The compact copy, made on first use as a copy of the element as it stands.
    TMEField& EnsureCompactCopy();
    TMEField* BaseCopy() const { return FBaseCopy.get(); }
    void SetBaseCopy(std::unique_ptr<TMEField> copy);
    // How often a repetition branch check selected this element's branch.
    int BranchSelections = 0;
    // Set by the branch-schema builders: the node of the element whose schema file this element's
    // branch uses (its own node when its schema was the first of that text), and that
    // representative's use count. Null until branch schemas are built.
    QvNodeRef BranchRepresentative;
    int BranchUseCount = 0;
    // The validation walk that bound this element last and where that walk keeps its count of the
    // element, so that it counts without a lookup; another walk keeps its own count elsewhere.
    quint64 WalkTag = 0;
    int WalkSlot = 0;
    // Repetition answers a validation walk keeps on the element: trusted only under the tag they
    // were found by, which the walk renews whenever it may have changed the profile's shape.
    quint64 ShapeTag = 0;
    bool ShapeHasRepetitionNodes = false;
    bool ShapeFieldRepeats = false;
    const QString& MessageNoteText() const { return FMessageNoteText; }
    void SetMessageNoteText(const QString& v) { FMessageNoteText = v; }

    // ---- rules and bookkeeping ----
    void ApplyCardinalityRules();
    QString GetLinkStatusKey() const;
    void UpdateUseCount(bool increase);
    // Recounts the unlinked parts of this element and its following siblings, with their subtrees.
    void RecountLinks();
    void AddUnlinked(int delta);
    void RefreshNodeImage();
    void RefreshLinks(bool setInUse);
    // True for a field element whose value source is valued; a plain element has no value source.
    virtual bool Linked() const { return false; }

    QString GetUsageText(bool asName) const;
    QString GetKindText() const { return QvElement::typeText(FKind); }
    // style "T": "True"/"False", "Y": "Yes"/"No"; only the first letter unless full.
    QString GetRepeatableText(const QString& style, bool full) const;
    QString GetUsageExtCode() const;

    // ---- XML, DTD and listing texts (ElementXml.cpp) ----
    // Opening: the opening tag line, the note elements, the differences and, for a primitive field
    // element, the data values line are added to lines (when given); text gets the opening tag (and
    // the data values line). Closing: "</" + kind text + ">". Notes are kept in their normalised
    // comma text as they are written.
    void WriteXml(bool opening, QStringList* lines, QString& text, const QvXmlTextOptions& options,
                  const TMsgStats* header = nullptr);
    void GetXmlText(bool opening, QString& text, const QvXmlTextOptions& options);
    // "Element Type", the column heads and the element's row.
    QStringList GetListing() const;
    // The stream lines into lines; text: one blank, then key-without-"f"="escaped value" per line.
    void GetXmlAttributes(QStringList& lines, QString& text);
    // Only the lines whose key without its "f" is in keys (without case; all lines for none);
    // values are not escaped.
    void GetXmlAttributesOf(QStringList& lines, const QStringList* keys, QString& text);
    void GetXmlAttributesNamed(QStringList& lines, const QString& commaKeys, QString& text);
    // DTD declarations of the subtree, each before those of its children; every name is declared
    // once (declared collects them). name gets the element's DTD name.
    void WriteDtd(bool useNames, QStringList& lines, QString& name, QStringList& declared,
                  const QvXmlTextOptions& options);
    // The DTD occurrence sign of the usage: R "+"/"", W "", the others "*"/"?" (repeatable/not).
    QString OccurrenceSign() const;
    // The example encodings of the element (the engine's note builder), kept in MessageNoteText.
    QString MessageNote(const TMsgStats* header = nullptr);
    // The element's attribute-name map: ExtAttNameList, else the default map.
    QString XmlAttributeName(const QString& key) const;

    // The element carried by node, or null.
    static TMsgElement* Of(const QvTreeNode* node) {
        return node && node->dataFamily() == kDataFamily ? static_cast<TMsgElement*>(node->data()) : nullptr;
    }
    static constexpr quint8 kDataFamily = 'E';
    quint8 dataFamily() const final { return kDataFamily; }

    // ---- paths and tree questions (ElementPaths.cpp) ----
    // Names of groups and segments and sequence numbers of fields and below from the top of the
    // tree, joined by separator; with repetitions a repetition node adds "(n)" after its part.
    // "nil node" for an element without a tree node.
    QString GetPath(const QString& separator, bool withRepetitions) const;
    QString GetPathRep(const QString& separator) const { return GetPath(separator, true); }
    // As GetPath, but starting at the nearest segment (or group, or message).
    QString GetSegmentPath(const QString& separator, bool withRepetitions) const;
    QString GetSegmentPathRep(const QString& separator) const { return GetSegmentPath(separator, true); }
    // The names from the top of the tree down to the element, joined by ".".
    QString GetNamePath() const;
    // The usage of the element or of an ancestor is in the not-supported group.
    bool BranchIsNS() const;
    // Null for the message and groups, the element for a segment, else its parent's.
    TMsgElement* ParentSeg() const;
    QString GroupCharacter() const;
    QString GroupCharacterDeep() const;
    // The parent element through the tree (the stored Parent when the element has no node).
    // Inline: the walks climb the tree through it for every value.
    TMsgElement* TreeParent() const {
        const QvTreeNode* node = TreeNode();
        return node ? Of(node->parent()) : FParent;
    }

    bool stringProperty(const QString& name, QString& value) const override;

    // Direct access to the stored length, for the length checks that raise it.
    int StoredLength() const { return FLength; }
    void SetStoredLength(int length) { FLength = length; }

protected:
    // Writes the element keys; a field element appends its value-source keys.
    virtual void saveLines(QStringList& lines);
    // Records a change of an element of a compact profile: the copy is made on the first change
    // as a copy of the element at that moment, then apply writes the new value into it.
    template <typename Apply>
    void mirror(Apply&& apply);

    // What a validation walk reads of every element it passes comes first, in a few cache lines:
    // the walk goes over thousands of elements per message.
    TMEType FKind = meMsg;
    quint8 FParentKind = 0;
    bool FRepeatable = false;
    TMEOption FOptionality = meOptional;
    bool FInUse = false;
    bool FIsPrimitive = false;
    bool FIsRep = false;
    bool FIgnoreCardinalityRules = false;
    quint8 FLinkStatusCode = 0;
    bool FStubSeg = false;
    bool FCompactProfile = false;
    bool FImageReady = false;
    bool FOwnUnlinkedCounted = false;  // FUnLinkCount holds the share of this element's own value
    int FSequence = 0;
    int FQuantity = 0;
    int FQuantityMin = 0;
    int FLength = 0;
    int FLengthMin = 0;
    int FUseCount = 0;
    int FUnLinkCount = 0;
    int FValueCount = 0;
    TMsgElement* FParent = nullptr;
    QvNodeRef FTreeNode, FCapTreeNode;
    QString FName, FDataType, FTable;
    QString FDescription, FLongDescription;
    QString FItemNo, FReference, FPredicate, FUsageNote, FHL7Usage;
    QString FReviewNote, FDesignNote, FOtherNote, FIntRevNote, FUsageExtension, FDocLink, FSegLib;
    int FExcelRow = -1;
    QString FValue;
    QvNodeRef FComparisonNode, FCloneNode, FValueSetNode;
    bool FDifferences = false;
    QStringList FDifferenceList;
    QStringList FOwnCompareList;
    const QStringList* FCompareList = nullptr;
    const QStringList* FExtAttNameList = nullptr;
    std::unique_ptr<TMEField> FCompactCopy, FBaseCopy;
    QString FMessageNoteText;

private:
    friend void ApplyUsageInUse(TMsgElement& element, bool value);
    friend void SetOptionalityDirect(TMsgElement& element, TMEOption usage);
    friend void MakeAncestorsRequired(TMsgElement& element);
    friend void CopyElementValues(TMsgElement& target, const TMsgElement& source);
    friend int SumChildLengths(QvTreeNode* node);
    void setTrimmedText(QString TMsgElement::*field, const QString& value);
    void setInUse(bool v);
    int adjustedLength() const;
    bool autoAdjustsLength() const;
    void refreshImageOnce() {
        if (!FImageReady) {
            RefreshNodeImage();
            FImageReady = true;
        }
    }
    void recountChain(bool parentWasReset);
    void recountOwnShare();
    void shareUnlinkedChange(int delta);
};

// The element attribute copy as a free routine: the stored attributes only, no notes other than
// UsageNote, no compact-profile handling.
void CopyElementValues(TMsgElement& target, const TMsgElement& source);
TMEOption UsageFromName(const QString& name);  // meRequired when empty or unknown
TMEOption UsageFromCode(const QString& code);  // meOptional when empty or unknown
QString GetUsageExtDescription(const TMsgElement& element);
void ApplyUsageInUse(TMsgElement& element, bool value);
void SetOptionalityDirect(TMsgElement& element, TMEOption usage);
void MakeAncestorsRequired(TMsgElement& element);
bool IsRequiredToRoot(const TMsgElement& element);
bool HasReferenceUpward(const TMsgElement& element);
// Reads a plain element from a stream of a sub-storage of a compound file; null when the file or
// the sub-storage cannot be opened (the storage layer has shown its message).
std::unique_ptr<TMsgElement> LoadElementFromStorageFile(const QString& file, const QString& storageName,
                                                        const QString& streamName);
// Pairs element with node (comparing), then its first child with the node's first child and its
// following siblings with the node's following siblings; a repetition node is paired only with a
// repetition node, so a side without the repetition stays on the same node. Every paired element
// shares element's CompareList, which must outlive the pairing.
void SetComparisonTree(TMsgElement& element, QvTreeNode* node);
// RecountLinks from the first node of the element's tree.
void RecountTreeLinks(TMsgElement& element);
// The sum of the lengths of node and its following siblings; raises the stored length of every
// supported node to the sum of its children's on the way.
int SumChildLengths(QvTreeNode* node);
