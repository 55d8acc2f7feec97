#pragma once
// The working state of one validation walk, shared by its segment walk (ValidationWalk.cpp), its
// field and value checks (ValidationValues.cpp) and its profile extensions (ValidationColumns.cpp).
// Internal to the engine.

#include "engine/ValidationWalk.h"
#include "model/THL7Table.h"
#include "platform/QvRegex.h"
#include "platform/QvTree.h"

#include <QHash>
#include <QSet>

#include <functional>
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
// The value, else the instance text of the first child followed by its siblings' texts, each
// after the separator of its level.
QString text(const QvTreeNode* node);
// A field repetition: the parser marks every occurrence after the first with a state image.
bool isRepetition(const QvTreeNode* node);
}  // namespace QvInstance

struct QvValidationWalk::Impl {
    Impl(QvValidationWalk& owner, QvFindingList& findings, const TMsgStats* header);

    QvValidationWalk& owner;
    QvFindingList& findings;
    const TMsgStats* header;
    QStringList ownColumns;
    QStringList ownTrace;
    QvTree scratch;  // column fields are expanded here; it never owns their elements
    QvRegex regex;

    // ---- results ----
    QvNodeRef furthest;
    std::unordered_map<const TMsgElement*, QvBranchCounters> branchCounters;
    std::unordered_map<const TMsgElement*, int> met;
    QHash<const QvTreeNode*, QvNodeRef> boundProfile;

    // ---- segment walk ----
    enum class Step : quint8 { Enter, GroupInner, GroupEnd, ParentRepeat, SegmentEnd };
    struct Frame {
        QvTreeNode* p;
        QvTreeNode* i;
        Step step;
        int mark;         // findings count when the step began
        bool handedOver;  // a later occurrence of this group took the rest of the walk
    };
    std::vector<Frame> frames;
    int groupDepth = 0;
    bool furthestTaken = false;  // a profile segment took the furthest node
    // The current run of one segment in the message.
    QvTreeNode* runProfile = nullptr;
    const QvTreeNode* runLast = nullptr;
    int runCount = 0;
    QSet<const QvTreeNode*> reportedMissing;
    // Preorder position of every segment node, and the last position of each segment name.
    QHash<const QvTreeNode*, int> segmentOrdinal;
    QHash<QString, int> lastOrdinalOfName;

    void walk(QvTreeNode* p, QvTreeNode* i, quint8 flags);
    void indexSegments(QvTreeNode* first);
    bool nameFollows(QvTreeNode* p, const QString& name) const;
    void enter(size_t f, quint8 flags);
    void instanceExhausted(QvTreeNode* p);
    void enterGroup(size_t f, quint8 flags);
    void groupAfterInner(size_t f);
    void finishStep(size_t f, bool group);
    void namesDiffer(size_t f);
    bool enclosingGroupRepeats(size_t f);
    void previousSegmentRepeats(size_t f, TMsgElement& q);
    void matchSegment(size_t f, quint8 flags);
    QvTreeNode* segmentBranchStart(QvTreeNode* p, QvTreeNode* i);
    void afterSegmentMatch(size_t f, quint8 flags);
    void push(QvTreeNode* p, QvTreeNode* i);
    void handOver(QvTreeNode* group);
    bool occurrenceBegunAt(const QvTreeNode* group, const QvTreeNode* i) const;
    void reach(QvTreeNode* i);
    void take(const QvTreeNode* i);
    void countOccurrence(QvTreeNode* p, QvTreeNode* i);
    void bind(TMsgElement& e, QvTreeNode* i);
    void separator() { findings.add(QString()); }

    // ---- trace ----
    QStringList& traceList() { return owner.Trace ? *owner.Trace : ownTrace; }
    void trace(int code, const QvTreeNode* p, const QvTreeNode* i, const std::function<QString()>& text);

    // ---- fields and values (ValidationValues.cpp) ----
    void fieldWalk(QvTreeNode* p, quint8 flags, int level, QvTreeNode* i);
    QvTreeNode* fieldBranch(QvTreeNode* p, QvTreeNode* i);
    void consistencyRules(TMsgElement& e, QvTreeNode* p, QvTreeNode* i);
    void checkByDataType(QvTreeNode* p, TMsgElement& e, QvTreeNode* i, quint8 flags, int level);
    void captureCm(TMsgElement& e, QvTreeNode* p, QvTreeNode* i, quint8 flags);
    bool collectRdf(TMsgElement& e, QvTreeNode* p);
    void dataTypeDiscrepancy(TMsgElement& e, QvTreeNode* p, QvTreeNode* i);
    void leafStep(QvTreeNode* p, QvTreeNode* i, quint8 flags);
    void exampleValueCheck(QvTreeNode* first, QvTreeNode* i, const QString& value);
    void referenceCheck(TMsgElement& e, QvTreeNode* i);
    void cardinalityCheck(QvTreeNode* p, int occurrences);
    void lengthChecks(TMsgElement& e, QvTreeNode* i, quint8 flags, const QString& value);
    void requiredValue(TMsgElement& e, QvTreeNode* i, quint8 flags, const QString& value);
    void codeTable(TMsgElement& e, QvTreeNode* i, quint8 flags, const QString& value);
    void tableWarnings(TMsgElement& e, QvTreeNode* i, quint8 flags);
    void valuePattern(TMsgElement& e, QvTreeNode* i, quint8 flags, const QString& value);
    QStringList& columns() { return owner.Columns ? *owner.Columns : ownColumns; }

    // Tables read once per walk; a table that cannot be loaded is remembered as such.
    struct Table {
        std::unique_ptr<THL7Table> table;
        QSet<QString> codes;
    };
    std::unordered_map<QString, Table> tables;
    const Table* table(const QString& id);

    // ---- profile extensions (ValidationColumns.cpp) ----
    void extendSegment(QvTreeNode* segment, QvTreeNode* instanceSegment);
    void expandColumns(QvTreeNode* segment, QvTreeNode* instanceSegment, quint8 flags);
    QvTreeNode* appendPlaceholder(QvTreeNode* segment);
    QvTreeNode* buildColumn(QvTreeNode* placeholder, int definition, bool qpd);
    void rdtColumns(QvTreeNode* x, QvTreeNode* y, quint8 flags, bool siblings);

    void add(QvTreeNode* p, QvTreeNode* i, const QString& text, const QString& category, bool isError) {
        FormatFinding(findings, p, i, text, category, isError);
    }
};

// The header questions the walk asks, answered for a walk without header.
bool WalkReviewing(const TMsgStats* header);
