/*
 * Defines what a profile element does when it is edited, counted, drawn and stored. Text tables
 * give usage and kind names and codes. A small shared pool lets elements share short data-type and
 * table texts. The setters apply the cardinality rules and record each change in the compact copy
 * through mirror. Use counts climb from an element through its ancestors, and unlinked counts
 * climb through parents; both feed LinkStatus, which picks the node image. saveLines writes a
 * fixed list of key=value lines, and loadFromKeys reads them back, mostly without setters.
 */
#include "model/element/TMsgElement.h"

#include "model/element/LinkStatus.h"
#include "model/element/QvTreeSettings.h"
#include "model/text/ModelHelpers.h"
#include "model/element/TMEField.h"
#include "platform/QvText.h"

#include <QBuffer>
#include <QMutex>
#include <QSet>

#include <mutex>

namespace {

// Indexed by TMEType, so the order must follow the enum from meMsg to meSub.
const char16_t* const kKindTexts[kMETypeCount] = {u"Message", u"SegGroup", u"Segment",
                                                  u"Field",   u"Component", u"SubComponent"};
// Indexed by TMEOption in enum order; UsageFromName searches it with a case-sensitive match.
const char16_t* const kUsageNames[kMEOptionCount] = {
    u"Required", u"Optional",           u"Conditional",          u"Not Supported", u"Backward",
    u"Unknown",  u"Required or Empty", u"Conditional or Empty", u"Withdrawn"};
// Indexed by TMEOption like the names; UsageFromCode compares an upper-cased input against these
// codes.
const char16_t* const kUsageCodes[kMEOptionCount] = {u"R", u"O", u"C", u"NS", u"B", u"U", u"RE", u"CE", u"W"};

// Node images by link status: the first row for most elements, the second for a composite
// element whose node is selected or already shows a selected-style image.
constexpr int kImageRow[10] = {4, 3, 9, 12, 17, 8, 7, 10, 13, 15};
// Both rows are indexed by the status RefreshNodeImage clamps to 0..9; for example, status 5 shows
// image 8 in the first row and 6 in the second.
constexpr int kSelectedImageRow[10] = {8, 7, 10, 13, 15, 6, 5, 11, 14, 16};
// State image for repetition nodes, set by SetIsRep and put back by RefreshNodeImage after each
// image change.
constexpr int kRepetitionStateImage = 3;


// A note of only blanks is written as empty; any other note is returned untrimmed.
QString blankAsEmpty(const QString& note) { return QvText::trim(note).isEmpty() ? QString() : note; }


// Only the exact text "1" reads as true; "true", "01" or any other value reads as false.
bool readBool(const QvText::QvNameValueIndex& keys, const char16_t* key) {
    return keys.value(QString::fromUtf16(key)) == u"1";
}

QString readText(const QvText::QvNameValueIndex& keys, const char16_t* key) {
    return keys.value(QString::fromUtf16(key));
}

// Data types and table ids are a few hundred short texts that thousands of elements hold: each
// element holding the pool's copy of its text, a validation walk reads one string where it would
// read one per element, and finds a table by the storage of its id. Longer texts, and new ones
// once the pool is full, are kept as they are.
QString pooledText(const QString& text) {
    // Texts of up to 8 characters are pooled: "ST" is pooled, while a 9-character text is returned
    // as given.
    constexpr qsizetype kLongest = 8;
    constexpr qsizetype kMostTexts = 8192;
    if (text.isEmpty() || text.size() > kLongest)
        return text;
    // One set serves every caller, so each lookup and insert runs under the lock.
    static QBasicMutex mutex;
    static QSet<QString>& pool = *new QSet<QString>;  // never freed: a thread may still load at exit
    const std::lock_guard<QBasicMutex> lock(mutex);
    // Returns the pooled instance, so the caller's string shares its storage instead of keeping
    // its own.
    if (const auto it = pool.constFind(text); it != pool.constEnd())
        return *it;
    // Once 8192 texts are held, new texts are returned unpooled, but texts already in the pool are
    // still found.
    if (pool.size() < kMostTexts)
        pool.insert(text);
    return text;
}

}  // namespace

// Kinds outside 0..kMETypeCount-1 give an empty text rather than reading past the table.
QString QvElement::typeText(TMEType kind) {
    return kind >= 0 && kind < kMETypeCount ? QString::fromUtf16(kKindTexts[kind]) : QString();
}
// Out-of-range usages give an empty name.
QString QvUsage::name(TMEOption usage) {
    return usage >= 0 && usage < kMEOptionCount ? QString::fromUtf16(kUsageNames[usage]) : QString();
}
// Out-of-range usages give an empty code.
QString QvUsage::code(TMEOption usage) {
    return usage >= 0 && usage < kMEOptionCount ? QString::fromUtf16(kUsageCodes[usage]) : QString();
}

// ---- construction and copies ---------------------------------------------------------------------

TMsgElement::TMsgElement() = default;
TMsgElement::~TMsgElement() = default;

// Copies the fields one by one with no setter and no mirroring. The compact and base copies, the
// compact-profile flag, the cap node, the compare lists, the row number, the stub flag and
// FDifferences keep their values.
void TMsgElement::Assign(const TMsgElement& s) {
    FKind = s.FKind;
    FParent = s.FParent;
    FParentKind = s.FParentKind;
    FName = s.FName;
    FDataType = s.FDataType;
    FOptionality = s.FOptionality;
    FRepeatable = s.FRepeatable;
    FIsPrimitive = s.FIsPrimitive;
    FSequence = s.FSequence;
    FValueCount = s.FValueCount;
    FValue = s.FValue;
    FQuantity = s.FQuantity;
    FQuantityMin = s.FQuantityMin;
    FInUse = s.FInUse;
    FUnLinkCount = s.FUnLinkCount;
    FOwnUnlinkedCounted = s.FOwnUnlinkedCounted;
    // The copy refers to the same tree node as the source without going through SetTreeNode, so no
    // use counts or images are built.
    FTreeNode = s.FTreeNode;
    FLinkStatusCode = s.FLinkStatusCode;
    FDescription = s.FDescription;
    FLongDescription = s.FLongDescription;
    FPredicate = s.FPredicate;
    FUsageNote = s.FUsageNote;
    FHL7Usage = s.FHL7Usage;
    FReviewNote = s.FReviewNote;
    FDesignNote = s.FDesignNote;
    FOtherNote = s.FOtherNote;
    FIntRevNote = s.FIntRevNote;
    FReference = s.FReference;
    FDocLink = s.FDocLink;
    FIsRep = s.FIsRep;
    FUsageExtension = s.FUsageExtension;
    FItemNo = s.FItemNo;
    FIgnoreCardinalityRules = s.FIgnoreCardinalityRules;
    FUseCount = s.FUseCount;
    FTable = s.FTable;
    FLength = s.FLength;
    FLengthMin = s.FLengthMin;
    FSegLib = s.FSegLib;
    FImageReady = s.FImageReady;
    FComparisonNode = s.FComparisonNode;
    FCloneNode = s.FCloneNode;
    FValueSetNode = s.FValueSetNode;
    FDifferenceList = s.FDifferenceList;
}

// Narrower than Assign: the parent, value, use and unlink counts, node links and all notes except
// the usage note keep their values.
void CopyElementValues(TMsgElement& t, const TMsgElement& s) {
    t.FKind = s.FKind;
    t.FParentKind = s.FParentKind;
    t.FName = s.FName;
    t.FDescription = s.FDescription;
    t.FDataType = s.FDataType;
    t.FOptionality = s.FOptionality;
    t.FRepeatable = s.FRepeatable;
    t.FIsPrimitive = s.FIsPrimitive;
    t.FSequence = s.FSequence;
    t.FQuantity = s.FQuantity;
    t.FQuantityMin = s.FQuantityMin;
    t.FInUse = s.FInUse;
    t.FIsRep = s.FIsRep;
    t.FUsageNote = s.FUsageNote;
    t.FUsageExtension = s.FUsageExtension;
    t.FItemNo = s.FItemNo;
    t.FTable = s.FTable;
    t.FLength = s.FLength;
    t.FLengthMin = s.FLengthMin;
    t.FReference = s.FReference;
    t.FSegLib = s.FSegLib;
    t.FIgnoreCardinalityRules = s.FIgnoreCardinalityRules;
}

// The first call builds the copy from the element's current state via Assign; later calls return
// that same copy unchanged.
TMEField& TMsgElement::EnsureCompactCopy() {
    if (!FCompactCopy) {
        FCompactCopy = std::make_unique<TMEField>();
        FCompactCopy->Assign(*this);
    }
    return *FCompactCopy;
}

template <typename Apply>
void TMsgElement::mirror(Apply&& apply) {
    // Elements outside a compact profile skip apply entirely, so a setter's lambda only runs when
    // the flag is set.
    if (FCompactProfile)
        apply(EnsureCompactCopy());
}

// Replacing the pointer frees any previous copy.
void TMsgElement::SetCompactCopy(std::unique_ptr<TMEField> copy) { FCompactCopy = std::move(copy); }
void TMsgElement::SetBaseCopy(std::unique_ptr<TMEField> copy) { FBaseCopy = std::move(copy); }

// ---- rules -----------------------------------------------------------------------------------------

void TMsgElement::ApplyCardinalityRules() {
    // R and RE force the element into use. RE allows a minimum of 0, while R keeps a minimum of at
    // least 1. For example, R, repeatable, quantity 1, minimum 0 becomes minimum 1, quantity 0.
    if (QvUsage::isInUse(FOptionality)) {
        // With a node, the full setter runs so use counts and images follow; without a node, only
        // the flag is set.
        if (TreeNode())
            SetInUse(true);
        else
            FInUse = true;
        FQuantityMin = FOptionality == meReqEmpty ? 0 : std::max(FQuantityMin, 1);
        if (!FRepeatable)
            FQuantity = 1;
        else if (FQuantity == 1)
            FQuantity = 0;
    } else if (QvUsage::isNotSupported(FOptionality)) {
        // Usages in the not-supported group clear every cardinality value and the repeat flag.
        SetInUse(false);
        FQuantityMin = 0;
        FQuantity = 0;
        FRepeatable = false;
    } else {
        // For O, C, CE and the rest: a repeatable element at 1 is raised to 2 (0 stays 0), a
        // non-repeatable element at 0 or less becomes 1, and the minimum is always 0.
        if (FRepeatable && FQuantity != 0 && FQuantity < 2)
            FQuantity = 2;
        if (!FRepeatable && FQuantity <= 0)
            FQuantity = 1;
        FQuantityMin = 0;
    }
}

void TMsgElement::SetOptionality(TMEOption v) {
    // A data type of "-" forces NS, whatever usage was asked for.
    if (FDataType == u"-")
        v = meNotUsed;
    // The predicate is cleared even when the usage does not change.
    if (!QvUsage::isConditional(v))
        FPredicate.clear();
    // An unchanged usage only ensures the node image has been drawn once, with no rules, recount
    // or mirroring.
    if (v == FOptionality) {
        refreshImageOnce();
        return;
    }
    FOptionality = v;
    // The usage extension survives only a change to U.
    if (v != meUnknown)
        FUsageExtension.clear();
    // The rules run first, because they may change InUse, and the link recount below must see the
    // result.
    if (!FIgnoreCardinalityRules)
        ApplyCardinalityRules();
    if (TreeNode())
        RecountLinks();
    // Only the usage is written into the compact copy here.
    mirror([&](TMEField& c) { c.FOptionality = v; });
}

void TMsgElement::SetRepeatable(bool v) {
    // Returns before the rules and mirroring. The quantity is 0 only for NS itself, and 1 for
    // every other usage, including B, U and W.
    if (FKind > meFld) {  // components and subcomponents never repeat
        FRepeatable = false;
        FQuantity = FOptionality == meNotUsed ? 0 : 1;
        return;
    }
    // With the rules on, turning repetition off sets the quantity to 1 (unless NS) and caps the
    // minimum at 1 (for example, 3 becomes 1). Turning it on sets the quantity to 0.
    const bool old = FRepeatable;
    FRepeatable = v;
    if (!FIgnoreCardinalityRules) {
        if (!v) {
            if (FOptionality != meNotUsed)
                FQuantity = 1;
            FQuantityMin = std::min(FQuantityMin, 1);
        } else {
            FQuantity = 0;
        }
    }
    // Only the flag is mirrored, and only when it actually changed.
    if (old != v)
        mirror([&](TMEField& c) { c.FRepeatable = v; });
}

// Negative requests become 0.
void TMsgElement::SetQuantity(int v) {
    const int old = FQuantity;
    if (v < 0)
        v = 0;
    // A repeatable element holding more than 1 that is asked for 1 gets 0; for example, 3 asked
    // for 1 gives 0.
    if (FRepeatable && FQuantity > 1 && v == 1)
        v = 0;
    FQuantity = v;
    if (!FIgnoreCardinalityRules) {
        if (FOptionality == meNotUsed)
            FQuantity = 0;
        // The minimum follows a lower bounded quantity: quantity 2 with minimum 5 gives minimum 2.
        if (FQuantity != 0 && FQuantity < FQuantityMin)
            FQuantityMin = FQuantity;
        // A repeatable element asked for 1 while at 0 or 1 ends at 2, since it is not lowered to 0
        // first.
        if (FRepeatable && FQuantity == 1)
            FQuantity = 2;
    }
    // The final quantity is mirrored only if it differs from the value before the call.
    if (FQuantity != old)
        mirror([&](TMEField& c) { c.FQuantity = FQuantity; });
}

// Only R keeps a positive minimum. For O with quantity 1, a request for 2 raises the quantity to 2
// and then resets the minimum to 0.
void TMsgElement::SetQuantityMin(int v) {
    const int old = FQuantityMin;
    if (v < 0)
        v = 0;
    FQuantityMin = v;
    if (!FIgnoreCardinalityRules) {
        if (FOptionality == meRequired && v <= 0) {
            FQuantityMin = 1;
        } else if (FOptionality == meNotUsed && v != 0) {
            FQuantityMin = 0;
        } else {
            if (FQuantity != 0 && FQuantity < v)
                FQuantity = v;
            if (v > 0 && FOptionality != meRequired)
                FQuantityMin = 0;
        }
    }
    if (FQuantityMin != old)
        mirror([&](TMEField& c) { c.FQuantityMin = FQuantityMin; });
}

// The quantity is 0 for any usage in the not-supported group; the minimum is 1 only for R. Nothing
// is mirrored.
void TMsgElement::SetKind(TMEType kind) {
    FKind = kind;
    if (kind == meComp || kind == meSub) {
        FQuantity = QvUsage::isNotSupported(FOptionality) ? 0 : 1;
        FQuantityMin = FOptionality == meRequired ? 1 : 0;
    }
}

// R and RE force true and NS forces false; B, U and W take the value asked for.
void TMsgElement::setInUse(bool v) {
    if (!v && QvUsage::isInUse(FOptionality))
        v = true;
    else if (v && FOptionality == meNotUsed)
        v = false;
    // Nothing to do, with or without a node (SetInUse answers most of these itself).
    if (v == FInUse && FImageReady && !(FInUse && FUseCount == 0))
        return;
    // Without a node, only the flag changes: no counts, images or mirroring.
    if (!TreeNode()) {
        FInUse = v;
        return;
    }
    // An unchanged flag still draws the image once, and an element in use with a zero count adds
    // its use up the chain.
    if (v == FInUse) {
        refreshImageOnce();
        if (FInUse && FUseCount == 0)
            UpdateUseCount(true);
        return;
    }
    // The flag is set before UpdateUseCount so its check of InUse sees the new value and does not
    // call back into this setter for this element.
    FInUse = v;
    UpdateUseCount(v);
    // Only this element's own unlinked value can have changed: its children and siblings keep their
    // shares, so neither is recounted (the validation walk toggles elements once per occurrence).
    recountOwnShare();
    // The compact copy receives only the flag; the counts stay on the element.
    mirror([&](TMEField& c) { c.FInUse = v; });
}

// Reapplying the current flag rebuilds counts and images, because the primitive bit changes the
// link status and the own unlinked share.
void TMsgElement::SetIsPrimitive(bool v) {
    FIsPrimitive = v;
    SetInUse(FInUse);
}

// A null node clears the reference but leaves the stored parent; a node with a parent sets the
// parent to that node's element.
void TMsgElement::SetTreeNode(QvTreeNode* node) {
    FTreeNode = QvNodeRef(node);
    if (!node)
        return;
    if (QvTreeNode* parentNode = node->parent())
        FParent = Of(parentNode);
    // On a fresh element FImageReady is false, so this always runs setInUse and builds counts and
    // the image.
    SetInUse(FInUse);
}

// A repetition node is never repeatable itself: SetRepeatable(false) applies the rules. Clearing
// the flag removes the state image with -1.
void TMsgElement::SetIsRep(bool v) {
    FIsRep = v;
    if (v) {
        if (QvTreeNode* node = TreeNode())
            node->setStateIndex(kRepetitionStateImage);
        SetRepeatable(false);
    } else if (QvTreeNode* node = TreeNode()) {
        node->setStateIndex(-1);
    }
}

// Turning the rules back on applies them at once; turning them off keeps the current values.
void TMsgElement::SetIgnoreCardinalityRules(bool v) {
    FIgnoreCardinalityRules = v;
    if (!v)
        ApplyCardinalityRules();
}

// The value is trimmed and then pooled. The copy is mirrored before the element's field is set, so
// both end with the same text.
void TMsgElement::SetDataType(const QString& v) {
    const QString trimmed = pooledText(QvText::trim(v));
    if (trimmed != FDataType) {
        mirror([&](TMEField& c) { c.FDataType = trimmed; });
        FDataType = trimmed;
    }
    // Sets the usage field directly: the rules, link recount and mirroring of SetOptionality do
    // not run.
    if (FDataType == u"-")
        FOptionality = meNotUsed;
}

// One body serves every text setter through a member pointer, which is applied to the element and
// to its compact copy alike. An unchanged trimmed value writes nothing.
void TMsgElement::setTrimmedText(QString TMsgElement::*field, const QString& value) {
    const QString trimmed = QvText::trim(value);
    if (trimmed == this->*field)
        return;
    mirror([&](TMEField& c) { c.*field = trimmed; });
    this->*field = trimmed;
}

void TMsgElement::SetName(const QString& v) { setTrimmedText(&TMsgElement::FName, v); }
void TMsgElement::SetDescription(const QString& v) { setTrimmedText(&TMsgElement::FDescription, v); }
void TMsgElement::SetItemNo(const QString& v) { setTrimmedText(&TMsgElement::FItemNo, v); }
// Trimming the pool's copy again keeps it shared.
void TMsgElement::SetTable(const QString& v) { setTrimmedText(&TMsgElement::FTable, pooledText(QvText::trim(v))); }
void TMsgElement::SetUsageNote(const QString& v) { setTrimmedText(&TMsgElement::FUsageNote, v); }
void TMsgElement::SetDesignNote(const QString& v) { setTrimmedText(&TMsgElement::FDesignNote, v); }
void TMsgElement::SetOtherNote(const QString& v) { setTrimmedText(&TMsgElement::FOtherNote, v); }
void TMsgElement::SetIntRevNote(const QString& v) { setTrimmedText(&TMsgElement::FIntRevNote, v); }
void TMsgElement::SetPredicate(const QString& v) { setTrimmedText(&TMsgElement::FPredicate, v); }
void TMsgElement::SetReviewNote(const QString& v) { setTrimmedText(&TMsgElement::FReviewNote, v); }
void TMsgElement::SetReference(const QString& v) { setTrimmedText(&TMsgElement::FReference, v); }
void TMsgElement::SetHL7Usage(const QString& v) { setTrimmedText(&TMsgElement::FHL7Usage, v); }

// ---- lengths ---------------------------------------------------------------------------------------

int SumChildLengths(QvTreeNode* node) {
    // Recursive, depth first, over node and its following siblings. Nodes without an element, and
    // not-supported elements, add 0. For example, a field stored at 4 with components of 5 and 3
    // is raised to 8 and adds 8.
    int sum = 0;
    for (QvTreeNode* n = node; n; n = n->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(n);
        if (!e || QvUsage::isNotSupported(e->Optionality()))
            continue;
        e->FLength = std::max(e->FLength, SumChildLengths(n->firstChild()));
        sum += e->FLength;
    }
    return sum;
}

// An element outside a tree has no children to raise its length to.
bool TMsgElement::autoAdjustsLength() const {
    // The setting is read from the tree the node belongs to.
    const QvTreeNode* node = TreeNode();
    return node && QvTreeSettings::autoAdjustLengths(*node->tree());
}

int TMsgElement::Length() const { return Length(autoAdjustsLength()); }

// Leaves this element's stored length alone, but the walk raises the stored lengths of its
// descendants.
int TMsgElement::adjustedLength() const {
    QvTreeNode* node = TreeNode();
    if (!node)
        return FLength;
    return std::max(FLength, SumChildLengths(node->firstChild()));
}

void TMsgElement::SetLength(int v) { SetLength(v, autoAdjustsLength()); }

// Only fields, components and subcomponents are raised to their children's sum; messages, groups
// and segments keep the given value.
void TMsgElement::SetLength(int v, bool autoAdjust) {
    const int old = FLength;
    FLength = v;
    QvTreeNode* node = TreeNode();
    if (autoAdjust && FKind >= meFld && node)
        FLength = std::max(FLength, SumChildLengths(node->firstChild()));
    // The final length, after any raising, is the one mirrored.
    if (FLength != old)
        mirror([&](TMEField& c) { c.FLength = FLength; });
}

// With length 10: a request for 0 gives 1, 4 gives 4, and 12 gives 10. With length 0, the minimum
// is always 0.
void TMsgElement::SetLengthMin(int v) {
    const int length = Length();
    if (length != 0 && length >= v)
        FLengthMin = (v <= 0 && length > 0) ? 1 : v;
    else
        FLengthMin = length;
}

// Not const: the correction made against Length is stored in FLengthMin.
int TMsgElement::LengthMin() { return LengthMin(autoAdjustsLength()); }

// ---- use and link counts ---------------------------------------------------------------------------

QString TMsgElement::GetLinkStatusKey() const {
    // Four flag characters in the same order as the bits of LinkStatus: in use, R, unlinked,
    // primitive. For example, an in-use primitive O field with an unlinked value gives "1011".
    QString key(4, u'0');
    if (FInUse)
        key[0] = u'1';
    if (FOptionality == meRequired)
        key[1] = u'1';
    if (FUnLinkCount > 0)
        key[2] = u'1';
    if (FIsPrimitive)
        key[3] = u'1';
    return key;
}

TDataLinkType TMsgElement::LinkStatus() const {
    // In use is 8, R is 4, unlinked is 2 and primitive is 1; an in-use primitive R element with
    // unlinked parts gives 15 for the status lookup.
    const unsigned bits = (FInUse ? 8u : 0u) | (FOptionality == meRequired ? 4u : 0u) | (FUnLinkCount > 0 ? 2u : 0u) |
                          (FIsPrimitive ? 1u : 0u);
    return TDataLinkType(QvLinkStatus::lookUp(bits));
}

// The change goes on to every ancestor in turn (a loop: every value the walk toggles climbs here).
void TMsgElement::UpdateUseCount(bool increase) {
    // Each step moves to the parent of the element's node and stops at the first element without a
    // node. SetInUse calls made on the way can themselves update counts from that element upward.
    for (TMsgElement* e = this; e;) {
        QvTreeNode* node = e->TreeNode();
        if (!node)
            return;
        e->FUseCount += increase ? 1 : -1;
        if (!e->FInUse && e->FUseCount > 0)
            e->SetInUse(true);
        // A count is never left below 0.
        if (e->FUseCount < 0)
            e->FUseCount = 0;
        // A primitive leaves use when its count reaches 0. A composite at 2 that loses a use drops
        // to 1, is set to 0 and is taken out of use; R and RE are forced back in by setInUse.
        if (e->FIsPrimitive && e->FInUse && e->FUseCount == 0) {
            e->SetInUse(false);
        } else if (!e->FIsPrimitive && e->FInUse && e->FUseCount == 1 && !increase) {
            e->FUseCount = 0;
            e->SetInUse(false);
        }
        e = Of(node->parent());
    }
}

// A stored negative count is treated as 0, and the result never drops below 0; the image follows
// every change.
void TMsgElement::AddUnlinked(int delta) {
    if (FUnLinkCount < 0)
        FUnLinkCount = 0;
    FUnLinkCount = std::max(0, FUnLinkCount + delta);
    RefreshNodeImage();
}

// The parent of the first element is not reset, so it only receives changes of the shares.
void TMsgElement::RecountLinks() { recountChain(false); }

// Recounts this element and its following siblings, each with its subtree. A parent's count is
// the number of its children with unlinked parts (plus one for its own unlinked value): when the
// parent is being recounted too it was reset and takes each child's share afresh; otherwise it
// takes the change of each child's share, and passes a change of its own share further up.
void TMsgElement::recountChain(bool parentWasReset) {
    for (QvTreeNode* node = TreeNode(); node; node = node->nextSibling()) {
        TMsgElement* e = Of(node);
        if (!e)
            continue;
        // Kept so that, when the parent was not reset, only a change of this element's share is
        // passed up.
        const bool hadUnlinked = e->FUnLinkCount > 0;
        e->FUnLinkCount = 0;
        // Children are recounted first with reset true; each child with unlinked parts then adds 1
        // to this count.
        if (TMsgElement* child = Of(node->firstChild()))
            child->recountChain(true);
        // The own share counts only for a primitive in use whose value is not linked;
        // recountOwnShare relies on this flag later.
        e->FOwnUnlinkedCounted = e->FIsPrimitive && e->FInUse && !e->Linked();
        if (e->FOwnUnlinkedCounted)
            e->FUnLinkCount += 1;
        const bool hasUnlinked = e->FUnLinkCount > 0;
        if (TMsgElement* parent = Of(node->parent())) {
            // With the parent at 2 and this child losing its unlinked parts, the parent receives
            // -1 and drops to 1.
            if (parentWasReset && hasUnlinked)
                parent->AddUnlinked(1);
            else if (!parentWasReset && hasUnlinked != hadUnlinked)
                parent->shareUnlinkedChange(hasUnlinked ? 1 : -1);
        }
        // The image is drawn after the count is final, since LinkStatus reads it.
        e->RefreshNodeImage();
    }
}

// This element's count from its children's shares as they stand and its own unlinked value; a
// change of whether it has unlinked parts goes on up. The children's shares are what the count
// held without its own share (the walk flips thousands of elements per message, so they are not
// read again); a count that cannot stand for them, below nothing or above what its children can
// give, is made afresh from the children.
void TMsgElement::recountOwnShare() {
    // Only setInUse calls this, after it has found a node, so node is not null.
    QvTreeNode* node = TreeNode();
    const bool had = FUnLinkCount > 0;
    const bool own = FIsPrimitive && FInUse && !Linked();
    int count = FUnLinkCount - (FOwnUnlinkedCounted ? 1 : 0);
    // With 3 children and a stored count of 5, or a count of -1 left by an own share on a zero
    // count, the children's shares are counted again.
    if (count < 0 || count > node->childCount()) {
        count = 0;
        for (QvTreeNode* child = node->firstChild(); child; child = child->nextSibling())
            if (TMsgElement* c = Of(child); c && c->FUnLinkCount > 0)
                ++count;
    }
    // The own share is added back according to the current state.
    FUnLinkCount = count + (own ? 1 : 0);
    FOwnUnlinkedCounted = own;
    RefreshNodeImage();
    const bool has = FUnLinkCount > 0;
    // Only a change between none and some unlinked parts reaches the parent.
    if (had != has)
        if (TMsgElement* parent = Of(node->parent()))
            parent->shareUnlinkedChange(has ? 1 : -1);
}

// The climb stops at the first element whose count stays on the same side of zero: for example, a
// parent going from 1 to 2.
void TMsgElement::shareUnlinkedChange(int delta) {
    const bool had = FUnLinkCount > 0;
    AddUnlinked(delta);
    const bool has = FUnLinkCount > 0;
    if (had != has)
        if (TMsgElement* parent = Of(TreeNode() ? TreeNode()->parent() : nullptr))
            parent->shareUnlinkedChange(has ? 1 : -1);
}

void RecountTreeLinks(TMsgElement& element) {
    QvTreeNode* node = element.TreeNode();
    // An element outside a tree, or a node with no tree, recounts nothing.
    if (!node || !node->tree())
        return;
    if (TMsgElement* first = TMsgElement::Of(node->tree()->first()))
        first->RecountLinks();
}

// The flag is set directly, with no use count and no usage forcing, and then the links are
// recounted.
void TMsgElement::RefreshLinks(bool setInUse) {
    if (setInUse)
        FInUse = true;
    RecountLinks();
}

void TMsgElement::RefreshNodeImage() {
    QvTreeNode* node = TreeNode();
    if (!node)
        return;
    // Statuses outside 0..9 are clamped so they cannot index past the image rows.
    const int status = std::clamp(int(LinkStatus()), 0, 9);
    const int shown = node->imageIndex();
    // An image already showing one of these indices keeps a composite on the second row even when
    // its node is not selected.
    const bool selectedStyle = shown == 5 || shown == 6 || shown == 11 || shown == 14 || shown == 16;
    // Primitive elements always use the first row.
    const bool second = !FIsPrimitive && (node->isSelected() || selectedStyle);
    node->setImageIndex(second ? kSelectedImageRow[status] : kImageRow[status]);
    // An image change would otherwise leave a repetition node without its state image.
    if (FIsRep)
        node->setStateIndex(kRepetitionStateImage);
}

// ---- texts -------------------------------------------------------------------------------------------

QString TMsgElement::GetUsageText(bool asName) const { return asName ? QvUsage::name(FOptionality) : QvUsage::code(FOptionality); }

// "Y" in any case selects Yes/No; any other style gives True/False. The short form is the first
// letter, for example "Y" or "F".
QString TMsgElement::GetRepeatableText(const QString& style, bool full) const {
    QString text;
    if (style.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0)
        text = FRepeatable ? QStringLiteral("Yes") : QStringLiteral("No");
    else
        text = FRepeatable ? QStringLiteral("True") : QStringLiteral("False");
    return full ? text : text.left(1);
}

// For "X=Extra" this gives "X"; an extension without "=" gives an empty code.
QString TMsgElement::GetUsageExtCode() const {
    const qsizetype eq = FUsageExtension.indexOf(u'=');
    return eq < 0 ? QString() : FUsageExtension.left(eq);
}

QString GetUsageExtDescription(const TMsgElement& element) {
    const QString& ext = element.UsageExtension();
    const qsizetype eq = ext.indexOf(u'=');
    // For "X=Extra" this gives "Extra"; without "=" the result is empty.
    return eq < 0 ? QString() : ext.mid(eq + 1);
}

// The match is case-sensitive, so "required" finds nothing and gives meRequired.
TMEOption UsageFromName(const QString& name) {
    for (int i = 0; i < kMEOptionCount; ++i)
        if (name == QString::fromUtf16(kUsageNames[i]))
            return TMEOption(i);
    return meRequired;
}

// The match ignores case, so "re" gives meReqEmpty; an unknown code gives meOptional.
TMEOption UsageFromCode(const QString& code) {
    const QString upper = code.toUpper();
    for (int i = 0; i < kMEOptionCount; ++i)
        if (upper == QString::fromUtf16(kUsageCodes[i]))
            return TMEOption(i);
    return meOptional;
}

// Sets the flag only: no use counts, images, recount or mirroring.
void ApplyUsageInUse(TMsgElement& element, bool value) {
    if (QvUsage::isNotSupported(element.FOptionality))
        element.FInUse = false;
    else if (QvUsage::isInUse(element.FOptionality))
        element.FInUse = true;
    else
        element.FInUse = value;
}

// Stores the usage with none of the setter's rules, recount or mirroring.
void SetOptionalityDirect(TMsgElement& element, TMEOption usage) { element.FOptionality = usage; }

void MakeAncestorsRequired(TMsgElement& element) {
    // The element itself is always set to R. The climb goes through the stored Parent and stops at
    // an ancestor with no node or with a top node.
    for (TMsgElement* e = &element; e; e = e->Parent()) {
        QvTreeNode* node = e->TreeNode();
        if (e != &element && (!node || !node->parent()))
            break;  // the root keeps its usage
        e->FOptionality = meRequired;
    }
}

bool IsRequiredToRoot(const TMsgElement& element) {
    // RE counts as not required, so one RE ancestor gives false.
    for (const TMsgElement* e = &element; e; e = e->Parent())
        if (e->Optionality() != meRequired)
            return false;
    return true;
}

bool HasReferenceUpward(const TMsgElement& element) {
    for (const TMsgElement* e = &element; e; e = e->Parent())
        if (!e->Reference().isEmpty())
            return true;
    return false;
}

// ---- stream form -----------------------------------------------------------------------------------

void TMsgElement::saveLines(QStringList& lines) {
    // Saving changes the element: "0000" and "0" become an empty table, and any other id is
    // normalised and pooled in place.
    if (FTable == u"0000" || FTable == u"0")
        FTable.clear();
    else
        FTable = pooledText(FormatTableId(FTable));
    // LengthMin stores its correction before it is written.
    const int length = Length();
    const int lengthMin = LengthMin();
    // Keys follow a fixed order; notes made only of blanks are written as empty, except the
    // internal review note.
    lines = {
        QStringLiteral("fTable=") + FTable,
        QStringLiteral("fKind=") + QString::number(int(FKind)),
        QStringLiteral("fParentKind=") + QString::number(int(FParentKind)),
        QStringLiteral("fName=") + QvText::oneLine(FName),
        QStringLiteral("fRepeatable=") + QvText::flagText(FRepeatable),
        QStringLiteral("fSequence=") + QString::number(FSequence),
        QStringLiteral("fValue=") + QvText::oneLine(Value()),
        QStringLiteral("fInUse=") + QvText::flagText(FInUse),
        QStringLiteral("fDataType=") + QvText::oneLine(FDataType),
        QStringLiteral("fLength=") + QString::number(length),
        QStringLiteral("fLengthMin=") + QString::number(lengthMin),
        QStringLiteral("fIsPrimitive=") + QvText::flagText(FIsPrimitive),
        QStringLiteral("fLinkStatus=") + QString::number(int(FLinkStatusCode)),
        QStringLiteral("fOptionality=") + QString::number(int(FOptionality)),
        QStringLiteral("fQuantity=") + QString::number(FQuantity),
        QStringLiteral("fQuantityMin=") + QString::number(FQuantityMin),
        QStringLiteral("fDescription=") + QvText::oneLine(FDescription),
        QStringLiteral("fLongDesc=") + QvText::oneLine(blankAsEmpty(FLongDescription)),
        QStringLiteral("fPredicate=") + QvText::oneLine(blankAsEmpty(FPredicate)),
        QStringLiteral("fUsageNote=") + QvText::oneLine(blankAsEmpty(FUsageNote)),
        QStringLiteral("fHL7Usage=") + QvText::oneLine(blankAsEmpty(FHL7Usage)),
        QStringLiteral("fReviewNote=") + QvText::oneLine(blankAsEmpty(FReviewNote)),
        QStringLiteral("fDesignNote=") + QvText::oneLine(blankAsEmpty(FDesignNote)),
        QStringLiteral("fOtherNote=") + QvText::oneLine(blankAsEmpty(FOtherNote)),
        QStringLiteral("fIntRevNote=") + QvText::oneLine(FIntRevNote),
        QStringLiteral("fReference=") + QvText::oneLine(FReference),
        QStringLiteral("fIgnoreCardinalityRules=") + QvText::flagText(FIgnoreCardinalityRules),
        QStringLiteral("fItemNo=") + QvText::oneLine(FItemNo),
        QStringLiteral("fUsageExtension=") + QvText::oneLine(FUsageExtension),
        QStringLiteral("fIsRep=") + QvText::flagText(FIsRep),
        QStringLiteral("fDocLink=") + QvText::oneLine(FDocLink),
        QStringLiteral("fExcelRow=") + QString::number(FExcelRow),
        QStringLiteral("fSegLib=") + QvText::oneLine(FSegLib),
    };
}

void TMsgElement::SaveToStream(QIODevice& stream) {
    QStringList lines;
    saveLines(lines);
    // The whole key list goes to the device as one write of the storage layer's bytes.
    stream.write(QvStorageLayer::listStreamBytes(lines));
}

void TMsgElement::writeToStream(QIODevice& stream) const {
    // Writing normalises the table id and stores the length minimum's correction, as saving does.
    const_cast<TMsgElement*>(this)->SaveToStream(stream);
}

void TMsgElement::GetPropertyList(QStringList& lines) { saveLines(lines); }

void TMsgElement::LoadFromStream(QIODevice& stream) {
    // Reads everything that remains on the device as this element's lines.
    const QStringList lines = QvStorageLayer::listFromStreamBytes(stream.readAll());
    LoadFromList(lines);
}

void TMsgElement::LoadFromStreamAt(QIODevice& stream, QvTreeNode* node) {
    FTreeNode = QvNodeRef(node);
    LoadFromStream(stream);
}

void TMsgElement::LoadFromList(const QStringList& lines) { loadFromKeys(QvText::QvNameValueIndex(lines)); }

void TMsgElement::loadFromKeys(const QvText::QvNameValueIndex& keys) {
    // Stored directly: no setter runs, so a stored NS stays NS and "-" leaves the usage alone.
    const QString table = QvText::trim(readText(keys, u"fTable"));
    // Ids "0000" and "0" load as empty, matching how saveLines writes them.
    FTable = (table == u"0000" || table == u"0") ? QString() : pooledText(table);
    // A missing kind reads as 0, the message; out-of-range values are clamped to the last kind.
    FKind = TMEType(std::clamp(keys.number(u"fKind", 0), 0, kMETypeCount - 1));
    // A missing key gives -1, which becomes 255 as quint8, the value of kUnknownParentKind.
    FParentKind = quint8(keys.number(u"fParentKind", -1));
    FName = readText(keys, u"fName");
    // The name is cut at its first "_rep", so "PID_rep2" loads as "PID".
    if (const qsizetype rep = FName.indexOf(QStringLiteral("_rep")); rep >= 0)
        FName.truncate(rep);
    FRepeatable = readBool(keys, u"fRepeatable");
    FSequence = keys.number(u"fSequence", 0);
    FInUse = readBool(keys, u"fInUse");
    FDataType = pooledText(readText(keys, u"fDataType"));
    FLength = keys.number(u"fLength", 0);
    FLengthMin = keys.number(u"fLengthMin", 0);
    FLinkStatusCode = quint8(keys.number(u"fLinkStatus", 0));
    // A missing usage reads as 0, which is R.
    FOptionality = TMEOption(std::clamp(keys.number(u"fOptionality", 0), 0, kMEOptionCount - 1));
    FQuantity = keys.number(u"fQuantity", 0);
    FQuantityMin = keys.number(u"fQuantityMin", 0);
    FDescription = readText(keys, u"fDescription");
    FLongDescription = readText(keys, u"fLongDesc");
    // Through the setter: the usage forcing of InUse applies, and use counts are built.
    SetIsPrimitive(readBool(keys, u"fIsPrimitive"));
    // The predicate is read only for C and CE; other usages keep their previous predicate.
    if (QvUsage::isConditional(FOptionality))
        FPredicate = readText(keys, u"fPredicate");
    FUsageNote = readText(keys, u"fUsageNote");
    FHL7Usage = readText(keys, u"fHL7Usage");
    FReviewNote = readText(keys, u"fReviewNote");
    FDesignNote = readText(keys, u"fDesignNote");
    FOtherNote = readText(keys, u"fOtherNote");
    FIntRevNote = readText(keys, u"fIntRevNote");
    FReference = readText(keys, u"fReference");
    // A missing key means the rules are ignored; a key that is present gives its own value.
    FIgnoreCardinalityRules =
        !keys.contains(QStringLiteral("fIgnoreCardinalityRules")) || readBool(keys, u"fIgnoreCardinalityRules");
    FItemNo = readText(keys, u"fItemNo");
    FUsageExtension = readText(keys, u"fUsageExtension");
    FIsRep = readBool(keys, u"fIsRep");
    FDocLink = readText(keys, u"fDocLink");
    // A missing row reads as -1, the same as a new element.
    FExcelRow = keys.number(u"fExcelRow", -1);
    FSegLib = readText(keys, u"fSegLib");
    // Working links and the base copy are cleared; the compact copy is kept.
    FCloneNode.reset();
    FValueSetNode.reset();
    FCapTreeNode.reset();
    FComparisonNode.reset();
    FBaseCopy.reset();
}

std::unique_ptr<TMsgElement> LoadElementFromStorageFile(const QString& file, const QString& storageName,
                                                        const QString& streamName) {
    QvStorageRef root = OpenStorageFile(file);
    if (!root)
        return nullptr;
    QvStorageRef storage = OpenSubStorage(root, storageName);
    if (!storage)
        return nullptr;
    auto element = std::make_unique<TMsgElement>();
    element->LoadFromStream(*OpenStream(storage, streamName));
    QString name = element->Name();
    // The characters U+2019, U+00B4 and U+0092 become plain apostrophes; SetName then trims the
    // name and mirrors it if needed.
    name.replace(QChar(0x2019), u'\'').replace(QChar(0x00B4), u'\'').replace(QChar(0x0092), u'\'');
    element->SetName(name);
    return element;
}
