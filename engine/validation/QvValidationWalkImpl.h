#pragma once
// The working state of one validation walk, shared by its segment walk (ValidationWalk.cpp), its
// field and value checks (ValidationValues.cpp) and its profile extensions (ValidationColumns.cpp).
// Internal to the engine.

#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvTableCodeCache.h"
#include "engine/validation/QvValidationWalk.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/library/THL7Table.h"
#include "platform/QvRegex.h"
#include "platform/QvTree.h"

#include <QHash>
#include <QSet>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class TMEField;

// ---- instance tree questions ----
namespace QvInstance {
// The node holds a value: its first child is a value node.
bool holdsValue(const QvTreeNode* node);
// Has component or subcomponent nodes below it.
bool isComposite(const QvTreeNode* node);
// The value of a node that holds one (empty otherwise). The parser keeps the whole value in the
// value node's record and shows long values shortened in its text; the field separator of MSH-1
// is only in the text.
QString value(const QvTreeNode* node);
// The value in place, for reading only: valid while the tree stands and the node keeps its text.
QStringView valueView(const QvTreeNode* node);
// The value, else the instance text of the first child followed by its siblings' texts, each
// after the separator of its level.
QString text(const QvTreeNode* node);
// A field repetition: the parser marks every occurrence after the first with a state image.
bool isRepetition(const QvTreeNode* node);
// No value anywhere in or below the node (true for null).
bool isEmpty(const QvTreeNode* node);
// The last child of the node that is not empty, null when none: delimiters at the end of a
// segment or field hold no data, as HL7 reads them.
const QvTreeNode* lastChildWithData(const QvTreeNode* node);
// A later sibling of the node holds a value somewhere.
bool dataFollows(const QvTreeNode* node);
// The node's tree is a message whose MSH-18 names UTF-8 (QvMessageText::namesUtf8 of its first
// repetition): its bytes were decoded as UTF-8.
bool namesUtf8(const QvTreeNode* node);
}  // namespace QvInstance

struct QvValidationWalk::Impl {
    Impl(QvValidationWalk& owner, QvFindingList& findings, const TMsgStats* header, const QvWalkOptions& options);

    QvValidationWalk& owner;
    QvFindingList& findings;
    const TMsgStats* header;
    const QvWalkOptions options;
    QStringList ownColumns;
    QStringList ownTrace;
    QvTree scratch;  // column fields are expanded here; it never owns their elements
    QvRegex regex;
    QString regexPattern;  // the pattern regex holds, compiled once per change
    bool regexCaseless = true;
    bool regexUnicode = false;
    bool regexValid = false;
    // Patterns match with Unicode classes in a message decoded as UTF-8, so "\w" takes "é" as a
    // Latin-1 reader of the same letters would not. Set at each entry from the instance tree.
    bool unicodeClasses = false;

    // ---- results ----
    QvNodeRef furthest;
    std::unordered_map<const TMsgElement*, QvBranchCounters> branchCounters;
    // How often each element was bound: a walk binds one for every value it meets, so the counts
    // are kept in one vector, found by an open-addressed table the first time and then by the slot
    // the element keeps under this walk's tag.
    struct MetCounts {
        std::vector<std::pair<const TMsgElement*, int>> slots;  // a power of two, at most half used
        size_t used = 0;
        std::vector<int> counts;  // by slot
        quint64 tag = 0;          // this walk's, new at every clear
        MetCounts() { clear(); }
        int slotOf(const TMsgElement* e);
        size_t freeSlot(const TMsgElement* e);
        int count(const TMsgElement* e) const;
        void clear();
        void grow();
    };
    MetCounts met;

    // ---- segment walk ----
    enum class Step : quint8 { Enter, GroupInner, StepEnd };
    struct Frame {
        QvTreeNode* p;
        QvTreeNode* i;
        Step step;
        int mark;         // findings count when the step began
        bool handedOver;  // a later occurrence of an enclosing group took the rest of the walk
        QvTreeNode* body; // a group's occurrence: the node whose children it walks (a selected branch)
        quint64 stamp;    // when mark was taken, against the stamps of held findings
    };
    std::vector<Frame> frames;
    // The group occurrences being walked, outermost first: one frame index per enclosing group of
    // the current profile node. An occurrence leaves when its inner walk ends or is handed over.
    std::vector<size_t> open;
    // The occurrences open[0 .. begun-1] hold a segment of the message; the others were entered
    // looking for one. A matched segment begins every open occurrence.
    size_t begun = 0;
    // A missing element of an occurrence not begun yet: its lines are added where they belong
    // once the occurrence is begun, and dropped when it ends without a segment of the message.
    struct HeldFinding {
        size_t depth;  // the index in open of the occurrence it waits for
        int at;        // its place among the findings
        quint64 stamp;
        std::vector<QvFindingList::Line> lines;
        const QvTreeNode* remembered;  // in reportedMissing while held
    };
    std::vector<HeldFinding> held;
    quint64 clock = 0;
    bool furthestTaken = false;  // a profile segment took the furthest node
    // The current run of one segment in the message.
    QvTreeNode* runProfile = nullptr;
    const QvTreeNode* runLast = nullptr;
    int runCount = 0;
    QSet<const QvTreeNode*> reportedMissing;
    // Preorder position of every group and segment node, the last position inside each one's
    // subtree, and the positions of each segment name in order.
    QHash<const QvTreeNode*, int> ordinal;
    QHash<const QvTreeNode*, int> subtreeEnd;
    QHash<QString, std::vector<int>> ordinalsOfName;
    // The names of the segments that may begin each group, made when first asked.
    std::unordered_map<const QvTreeNode*, QSet<QString>> starts;

    void walk(QvTreeNode* p, QvTreeNode* i, quint8 flags);
    void indexSegments(QvTreeNode* first);
    bool nameFollows(QvTreeNode* p, const QString& name) const;
    const QSet<QString>& startNames(const QvTreeNode* group);
    bool startsRepetition(QvTreeNode* group, QvTreeNode* n);
    void enter(size_t f, quint8 flags);
    void instanceExhausted(QvTreeNode* p);
    void reportMissingFrom(QvTreeNode* p, bool oncePerWalk);
    enum class Due : quint8 { Now, Held, Never };
    Due missingDue(const QvTreeNode* n, size_t& depth) const;
    void reportMissing(QvTreeNode* n, QvTreeNode* i, const QString& text, const QString& category, bool separatorFirst,
                       const QvTreeNode* remembered = nullptr);
    void beginOccurrences();
    void closeOccurrences(size_t depth);
    enum class Later : quint8 { None, OptionalGroup, RequiredGroup, Segment };
    Later standsFrom(QvTreeNode* first, const QString& name);
    bool beginsBefore(const QvTreeNode* body, const QvTreeNode* until, const QString& name);
    bool comesAfter(QvTreeNode* p, const QString& name) const;
    bool beginsEnclosingOccurrence(const QString& name);
    bool repetitionBelongsElsewhere(QvTreeNode* p, QvTreeNode* i);
    void leftOver(QvTreeNode* start);
    void enterGroup(size_t f, quint8 flags);
    const QvTreeNode* pastUnexpected(QvTreeNode* group, const QvTreeNode* i);
    void groupAfterInner(size_t f);
    void finishStep(size_t f);
    void namesDiffer(size_t f, quint8 flags);
    bool enclosingGroupRepeats(size_t f);
    void previousSegmentRepeats(size_t f, TMsgElement& q, quint8 flags);
    void matchSegment(size_t f, quint8 flags);
    QvTreeNode* segmentBranchStart(QvTreeNode* p, QvTreeNode* i);
    void afterSegmentMatch(size_t f, quint8 flags);
    void push(QvTreeNode* p, QvTreeNode* i);
    void reach(QvTreeNode* i);
    void take(const QvTreeNode* i);
    void countOccurrence(QvTreeNode* p, QvTreeNode* i);
    // Inline: the walk binds an element for every value it meets.
    void bind(TMsgElement& e, QvTreeNode* i) {
        e.SetCapTreeNode(i);
        if (e.WalkTag != met.tag) {
            e.WalkSlot = met.slotOf(&e);
            e.WalkTag = met.tag;
        }
        ++met.counts[size_t(e.WalkSlot)];
    }
    // The tag under which elements keep their repetition answers for this walk: new at every
    // entry and after every change the walk makes to the profile's shape.
    quint64 shapeTag = 0;
    void shapeChanged();
    void knowShape(TMsgElement& e);
    bool hasRepetitionNodes(TMsgElement& e) {  // HasRepetitionNodes, found once per shape
        if (e.ShapeTag != shapeTag)
            knowShape(e);
        return e.ShapeHasRepetitionNodes;
    }
    bool fieldRepeats(TMsgElement& e) {  // FieldRepeats, found once per shape
        if (e.ShapeTag != shapeTag)
            knowShape(e);
        return e.ShapeFieldRepeats;
    }
    // The segment whose fields are being walked and whether its branch is not supported, so that
    // a value's check climbs only up to it (null: climb to the top).
    const TMsgElement* nsAnchor = nullptr;
    bool nsAnchorValue = false;
    // The answers for the parents last asked about below an anchor, one per place of a small
    // table: siblings and later occurrences share them. An anchored walk changes no usage; the
    // table is emptied whenever the walk may have changed the profile's shape.
    struct NsParent {
        const TMsgElement* parent = nullptr;
        bool value = false;  // for no parent: what a climb from none answers
    };
    mutable std::array<NsParent, 64> nsParents;
    // Inline: asked for every value.
    bool branchIsNS(const TMsgElement& e) const {
        if (!nsAnchor || &e == nsAnchor || QvUsage::isNotSupported(e.Optionality()))
            return climbIsNS(&e);
        const TMsgElement* parent = e.TreeParent();
        NsParent& kept = nsParents[(quint64(reinterpret_cast<quintptr>(parent)) * 0x9E3779B97F4A7C15ull) >> 58];
        if (kept.parent != parent) {
            kept.parent = parent;
            kept.value = climbIsNS(parent);
        }
        return kept.value;
    }
    bool climbIsNS(const TMsgElement* from) const;
    void forgetNsParent() { nsParents.fill({}); }
    void walkSegmentFields(TMsgElement& segment, QvTreeNode* start, quint8 flags, QvTreeNode* i);
    void separator() { findings.add(QString()); }

    // ---- trace ----
    QStringList& traceList() { return owner.Trace ? *owner.Trace : ownTrace; }
    // The text is made only while the trace switch is on.
    template <typename Text>
    void trace(int code, const QvTreeNode* p, const QvTreeNode* i, Text&& text) {
        if (QvEngine::context().TraceSegmentWalk)
            TraceStep(traceList(), code, p, i, text(), furthest.get());
    }

    // ---- fields and values (ValidationValues.cpp) ----
    void fieldWalk(QvTreeNode* p, quint8 flags, int level, QvTreeNode* i);
    QvTreeNode* fieldBranch(QvTreeNode* p, QvTreeNode* i);
    void consistencyRules(TMsgElement& e, QvTreeNode* p, QvTreeNode* i);
    void checkByDataType(QvTreeNode* p, TMsgElement& e, QvTreeNode* i, quint8 flags, int level);
    void captureCm(TMsgElement& e, QvTreeNode* p, QvTreeNode* i, quint8 flags);
    bool collectRdf(TMsgElement& e, QvTreeNode* p);
    void dataTypeDiscrepancy(QvTreeNode* p, QvTreeNode* i);
    void leafStep(QvTreeNode* p, QvTreeNode* i, quint8 flags);
    void exampleValueCheck(QvTreeNode* first, QvTreeNode* i, const QString& value);
    void referenceCheck(TMsgElement& e, QvTreeNode* i);
    bool requiredWhole(TMsgElement& e);
    void cardinalityCheck(QvTreeNode* p, QvTreeNode* last, int occurrences);
    void checkValue(TMsgElement& e, QvTreeNode* i, quint8 flags, QStringView value);
    // requiredAsked false: the required-value check is left out, its answer given elsewhere.
    void checkValueHere(TMsgElement& e, QvTreeNode* i, quint8 flags, QStringView value, bool requiredAsked = true);
    void lengthChecks(TMsgElement& e, QvTreeNode* i, quint8 flags, QStringView value);
    void requiredValue(TMsgElement& e, QvTreeNode* i, quint8 flags, QStringView value);
    void codeTable(TMsgElement& e, QvTreeNode* i, quint8 flags, QStringView value);
    void tableWarnings(TMsgElement& e, QvTreeNode* i, quint8 flags);
    void valuePattern(TMsgElement& e, QvTreeNode* i, quint8 flags, QStringView value);
    QStringList& columns() { return owner.Columns ? *owner.Columns : ownColumns; }

    // The tables this walk has asked for, from the engine context's cache: the cache keeps them
    // from walk to walk, these keep them alive for this one.
    using Table = QvTableCodeCache::Table;
    // How a table's codes are accepted besides its list: decided once per table, not per value.
    enum class Acceptance : quint8 { Listed, Any, OneOfLmn, KnownPrefix, AckType };
    struct WalkTable {
        std::shared_ptr<const Table> shared;
        Acceptance acceptance = Acceptance::Listed;
    };
    std::unordered_map<QString, WalkTable> tables;
    // The ids last asked for, found by their text's storage: the same element asks for every value.
    struct TableMemo {
        QString id;  // shares the storage it was found by, which therefore cannot change under it
        const WalkTable* entry = nullptr;
    };
    std::array<TableMemo, 64> tableMemo;
    // Null when the table cannot be loaded.
    const WalkTable* table(const QString& id);

    // ---- profile extensions (ValidationColumns.cpp) ----
    void extendSegment(QvTreeNode* segment, QvTreeNode* instanceSegment);
    void expandColumns(QvTreeNode* segment, QvTreeNode* instanceSegment, quint8 flags);
    QvTreeNode* appendPlaceholder(QvTreeNode* segment);
    QvTreeNode* buildColumn(QvTreeNode* placeholder, int definition, bool qpd);
    void rdtColumns(QvTreeNode* x, QvTreeNode* y, quint8 flags, bool siblings);

    // The branch lookups build element paths: without branches there is nothing to look up.
    bool hasBranches() const { return owner.Branches && !owner.Branches->isEmpty(); }

    void add(QvTreeNode* p, QvTreeNode* i, const QString& text, const QString& category, bool isError) {
        FormatFinding(findings, p, i, text, category, isError);
    }
    void add(QvTreeNode* p, QvTreeNode* i, std::initializer_list<QvFindingPiece> text, const QString& category, bool isError) {
        FormatFinding(findings, p, i, text, category, isError);
    }
};

namespace QvWalk {

// The header questions the walk asks, answered for a walk without header. Inline: asked for
// every value.
inline bool reviewing(const TMsgStats* header) { return header && header->Reviewing; }

// A repetition node: an element that repeats the principal before it.
inline bool isRepetitionNode(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    return e && e->IsRep();
}

}  // namespace QvWalk
