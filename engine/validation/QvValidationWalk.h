#pragma once
// The validation walk: a parsed message (its parse tree) compared with a profile tree, every
// discrepancy appended to a findings list. The segment walk matches instance segments to profile
// segments and groups; the field walk checks fields, components, subcomponents and values. In
// profile-consistency mode the same walk checks a profile against an instance built from its own
// examples and reports structural rules of the profile itself.
//
// The walk changes the profile it is given: example values (with kWalkCaptureExamples), in-use
// states, lengths (kWalkAdjustLength), usage (kWalkExamplesRequired), repetition nodes, fields the
// profile lacks, the columns of RDT and QPD segments, and each element's bound capture node.
// It never throws for a bad message; exceptions come only from storage failures.
//
// The walk's rules:
// - A group occurrence is begun by the first segment of the message matched in it. The walk
//   enters groups to look for the segment at hand, so what an occurrence requires counts only
//   once the message has begun it: a required element missing from a begun occurrence is
//   reported (an element outside every occurrence the walk entered when it is required up to the
//   root). Findings about an occurrence not begun yet are held, added where they belong once it
//   is begun, and dropped when it ends without a segment: an absent optional group gives nothing,
//   an absent required group is reported once as a whole, never its segments as well.
// - When the message ends before the profile does, every remaining segment that is so required
//   is reported as "Missing Segment", and a remaining required group once as "Missing or
//   ill-formed required seg group" without descending into it. An element is reported so at most
//   once per walk. This takes the place of the "Missing Required Seg group" check, whose cases it
//   covers.
// - Segment cardinality counts the occurrences of a run in the message: the first occurrence
//   past the maximum of a repeatable segment gets one "Max segment cardinality" finding, whether
//   the walk still stands on that profile segment or has moved past it. In instance validation a
//   field is checked against the number of its occurrences in the message, so a non-repeatable
//   field that repeats gets "Repeatability", right after its last occurrence was checked; every
//   field is checked against its minimum, also one that occurs once or not at all (an empty field
//   has no occurrence; a required one missing is reported as such instead).
// - A required field absent at the end of its segment, composite or primitive, is "Captured Msg
//   missing required element - truncated"; one present but empty is "MISSING required value", a
//   composite one once at the field, not at its parts.
// - The walk keeps its pending steps on a heap stack, never on the call stack: siblings are
//   walked in loops, only the depth of the profile is recursion. Findings and separator lines
//   come in the order the recursive walk gives them.
// - A step that starts another occurrence of a group (a group repetition, or a segment that
//   begins an enclosing repeating group again) hands the rest of the walk to that occurrence:
//   the steps of the interrupted occurrences do not go on after it, so no part of the message is
//   walked twice. An occurrence is never begun again at the instance segment it began at.
// - A group occurrence may begin only with a segment that can stand first in it: one of its
//   leading optional segments and groups up to and including its first required element. A
//   segment that does not fit where the walk stands asks the occurrences the message has begun,
//   innermost first; those entered only to look for it claim nothing, and the one around them is
//   asked as if the walk stood before them. At each: the group's own first segment begins it
//   again when the walk stands right in it; a later segment of the occurrence, or a segment that
//   can begin a later required group in it, belongs to the current occurrence; a segment that may
//   begin the group at an element before where the walk stands begins it again. A segment that
//   can only begin a later optional group lets the occurrences further out be asked, and belongs
//   to the current occurrence when none of them begins again: a group's next occurrence goes
//   before an optional group that the segment could also begin. What the interrupted occurrences
//   still required is reported missing, as at the end of the message, for each occurrence. A
//   required group is ill-formed only when its segment cannot begin it; segments the walk steps
//   over as unexpected do not count, the one after them does.
// - A repeatable segment takes its next occurrence in the message itself, whatever follows it in
//   the profile. A segment that does not repeat never repeats within one occurrence of its group:
//   its next occurrence begins another occurrence of a group around it or stands later in the
//   profile, else it gets "Illegal Repeating Segments".
// - Instance segments left over when the profile is done are each an "Unexpected Segment" in the
//   vicinity of the walked profile's last element, after the rest of the walk's findings.
// - After a group, the walk looks for another occurrence of it and goes on with its next sibling
//   from the furthest node reached while no profile segment has taken it, else from the node
//   after it.
// - Whether a segment name comes later in the profile is asked of segments only.
// - A run of illegally repeated segments counts as reached: the walk goes on after its last one.
//
// Thread safety: a walk is used by one thread; it reads the delimiters and the trace and debug
// switches of the calling thread's engine context, and its settings from its options, never from
// the program's settings object.

#include "engine/validation/QvFindingList.h"
#include "engine/validation/QvWalkOptions.h"
#include "engine/validation/ValidationFindings.h"

#include <QString>
#include <QStringList>

#include <memory>

class TMsgElement;
class TMsgStats;
class QvTree;
class QvTreeNode;

// The node itself unless it is a repetition node or is followed by some; then the last
// repetition node of its run.
QvTreeNode* LastRepetitionNode(QvTreeNode* node);

// How often the repetition branches of a principal element were selected and found lacking.
struct QvBranchCounters {
    int selected = 0;
    int notFound = 0;
};

class QvValidationWalk {
public:
    // header gives RoundOffTo, Reviewing, the conformance type, the case option of value patterns
    // and the open table library (HL7TableStg); null: no rounding, no tables, caseless patterns.
    // Both must outlive the walk; options are copied (their Flags are not read: each call takes
    // its own).
    QvValidationWalk(QvFindingList& findings, const TMsgStats* header, const QvWalkOptions& options);
    ~QvValidationWalk();
    QvValidationWalk(const QvValidationWalk&) = delete;
    QvValidationWalk& operator=(const QvValidationWalk&) = delete;

    // ---- inputs; set before the walk ----
    const QvRepBranchList* Branches = nullptr;  // repetition branches of the profile; null: none
    // RDT column definitions (name=type=width), collected from RDF; the QPD parameters for QPD.
    // Null: the walk keeps its own list.
    QStringList* Columns = nullptr;
    // The trace list ("NavSegTree" switch of the engine context); null: the walk keeps its own.
    QStringList* Trace = nullptr;

    // ---- the walk ----
    // Each entry reads from the instance node's tree whether the message's MSH-18 names UTF-8:
    // its patterns then match with Unicode character classes.
    // Walks profileNode and its following siblings against instanceNode and the following
    // instance segments. Starts afresh: counters, furthest node, missing-element memory.
    void ValidateSegments(QvTreeNode* profileNode, QvTreeNode* instanceNode, quint8 flags);
    // The field walk from profileNode and instanceNode at a level (2 fields, 3 components,
    // 4 subcomponents), with their following siblings.
    void ValidateFields(QvTreeNode* profileNode, quint8 flags, int level, QvTreeNode* instanceNode);
    // The checks of one value of the element; instanceNode is the node it was read at.
    void ValidateValue(TMsgElement& element, QvTreeNode* instanceNode, quint8 flags, const QString& value);
    // A column field against an instance field, in parallel (RDT and QPD).
    void ValidateRdtColumns(QvTreeNode* column, QvTreeNode* instanceColumn, quint8 flags);

    // ---- results ----
    // The instance node with the highest position the walk reached; null before a walk.
    QvTreeNode* FurthestNode() const;
    QvBranchCounters BranchCounters(const TMsgElement* principal) const;
    // How often the walk met an instance occurrence of the element (segments, groups, fields,
    // components and subcomponents); each element's CapTreeNode is the last one it met.
    int MetCount(const TMsgElement* element) const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// The walk as one call: furthest receives the furthest node; columns is the RDT column list.
void ValidateSegments(QvTreeNode* profileNode, QvTreeNode* instanceNode, quint8 flags, QvNodeRef& furthest,
                      const QvRepBranchList* branches, QStringList& columns, QvFindingList& findings,
                      const TMsgStats* header, const QvWalkOptions& options);
