// The segment walk: which profile segment or group each instance segment belongs to, repetitions
// of segments and groups, missing, unexpected and wrongly repeated segments. Each pending step of
// the recursive walk is a frame on a heap stack; a step that ends by continuing elsewhere without
// anything left to do reuses its frame, so a long run of skipped elements costs no memory.

#include "engine/validation/QvValidationWalkImpl.h"
#include "model/element/ElementPaths.h"
#include "model/element/ModelRecords.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"

#include <algorithm>
#include <atomic>

namespace {

QString nameOf(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    return e ? e->Name() : QString();
}

QString pathOf(const QvTreeNode* node, bool withRepetitions) {
    const TMsgElement* e = TMsgElement::Of(node);
    return e ? e->GetPath(QStringLiteral("."), withRepetitions) : QString();
}

QvTreeNode* principalNode(QvTreeNode* node) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e || !e->IsRep())
        return node;
    TMsgElement* principal = GetPrincipalElement(*e);
    return principal && principal->TreeNode() ? principal->TreeNode() : node;
}

}  // namespace

QvTreeNode* LastRepetitionNode(QvTreeNode* node) {
    if (!node)
        return nullptr;
    while (QvTreeNode* next = node->nextSibling()) {
        if (!QvWalk::isRepetitionNode(next))
            break;
        node = next;
    }
    return node;
}

// ---- the walk object -------------------------------------------------------------------------------

// A new walk looks at the table file once more before it trusts the tables kept from the last.
QvValidationWalk::Impl::Impl(QvValidationWalk& o, QvFindingList& f, const TMsgStats* h, const QvWalkOptions& opt)
    : owner(o), findings(f), header(h), options(opt) {
    shapeChanged();
    QvEngine::context().TableCodes.begin();
}

QvValidationWalk::QvValidationWalk(QvFindingList& findings, const TMsgStats* header, const QvWalkOptions& options)
    : d(std::make_unique<Impl>(*this, findings, header, options)) {}

QvValidationWalk::~QvValidationWalk() = default;

void QvValidationWalk::ValidateSegments(QvTreeNode* profileNode, QvTreeNode* instanceNode, quint8 flags) {
    d->shapeChanged();
    d->unicodeClasses = QvInstance::namesUtf8(instanceNode);
    d->walk(profileNode, instanceNode, flags);
}

// The caller may have changed the profile since the last call.
void QvValidationWalk::ValidateFields(QvTreeNode* profileNode, quint8 flags, int level, QvTreeNode* instanceNode) {
    d->shapeChanged();
    d->unicodeClasses = QvInstance::namesUtf8(instanceNode);
    d->fieldWalk(profileNode, flags, level, instanceNode);
}

void QvValidationWalk::ValidateRdtColumns(QvTreeNode* column, QvTreeNode* instanceColumn, quint8 flags) {
    d->unicodeClasses = QvInstance::namesUtf8(instanceColumn);
    d->rdtColumns(column, instanceColumn, flags, false);
}

QvTreeNode* QvValidationWalk::FurthestNode() const { return d->furthest.get(); }

QvBranchCounters QvValidationWalk::BranchCounters(const TMsgElement* principal) const {
    const auto it = d->branchCounters.find(principal);
    return it == d->branchCounters.end() ? QvBranchCounters{} : it->second;
}

int QvValidationWalk::MetCount(const TMsgElement* element) const {
    return d->met.count(element);
}

void ValidateSegments(QvTreeNode* profileNode, QvTreeNode* instanceNode, quint8 flags, QvNodeRef& furthest,
                      const QvRepBranchList* branches, QStringList& columns, QvFindingList& findings,
                      const TMsgStats* header, const QvWalkOptions& options) {
    QvValidationWalk walk(findings, header, options);
    walk.Branches = branches;
    walk.Columns = &columns;
    walk.ValidateSegments(profileNode, instanceNode, flags);
    furthest = QvNodeRef(walk.FurthestNode());
}

// ---- bookkeeping -----------------------------------------------------------------------------------

void QvValidationWalk::Impl::push(QvTreeNode* p, QvTreeNode* i) {
    frames.push_back({p, i, Step::Enter, 0, false, nullptr, 0});
}

// Instance segments are roots: their index orders them without numbering the whole parse tree.
void QvValidationWalk::Impl::reach(QvTreeNode* i) {
    const QvTreeNode* current = furthest.get();
    const bool roots = current && !current->parent() && !i->parent();
    if (!current || (roots ? current->index() < i->index() : current->absoluteIndex() < i->absoluteIndex())) {
        furthest = QvNodeRef(i);
        furthestTaken = false;
    }
}

void QvValidationWalk::Impl::take(const QvTreeNode* i) {
    if (i == furthest.get())
        furthestTaken = true;
}

namespace {

quint64 newWalkTag() {
    static std::atomic<quint64> last{0};
    return ++last;
}

size_t hashSlot(const TMsgElement* e, size_t mask) {
    return size_t((quint64(reinterpret_cast<quintptr>(e)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

// Apart from the lookup, so that the lookup stays a leaf.
__attribute__((noinline)) void QvValidationWalk::Impl::MetCounts::grow() {
    std::vector<std::pair<const TMsgElement*, int>> old(std::max<size_t>(512, slots.size() * 2));
    old.swap(slots);
    used = 0;
    for (const auto& [element, slot] : old)
        if (element)
            slots[freeSlot(element)] = {element, slot};
}

// Where e goes in the table: its own entry or the free one its probe ends at.
size_t QvValidationWalk::Impl::MetCounts::freeSlot(const TMsgElement* e) {
    const size_t mask = slots.size() - 1;
    size_t k = hashSlot(e, mask);
    while (slots[k].first && slots[k].first != e)
        k = (k + 1) & mask;
    if (!slots[k].first)
        ++used;
    return k;
}

int QvValidationWalk::Impl::MetCounts::slotOf(const TMsgElement* e) {
    if ((used + 1) * 2 > slots.size())
        grow();
    auto& entry = slots[freeSlot(e)];
    if (!entry.first) {
        entry = {e, int(counts.size())};
        counts.push_back(0);
    }
    return entry.second;
}

int QvValidationWalk::Impl::MetCounts::count(const TMsgElement* e) const {
    if (slots.empty() || !e)
        return 0;
    const size_t mask = slots.size() - 1;
    for (size_t k = hashSlot(e, mask);; k = (k + 1) & mask) {
        if (slots[k].first == e)
            return counts[size_t(slots[k].second)];
        if (!slots[k].first)
            return 0;
    }
}

// Every walk takes a tag of its own: an element's slot is trusted only under the tag it was
// found by.
void QvValidationWalk::Impl::MetCounts::clear() {
    std::fill(slots.begin(), slots.end(), std::pair<const TMsgElement*, int>{});
    used = 0;
    counts.clear();
    tag = newWalkTag();
}

void QvValidationWalk::Impl::shapeChanged() {
    shapeTag = newWalkTag();
    forgetNsParent();
}

// The answers are found as the plain questions find them, with the same side effect (an element
// with repetition nodes is made repeatable): asking again under the same shape changes nothing,
// so the callers ask only when the element's answers are not for this shape. FieldRepeats is put
// together from answers of this shape: a part asks about its field, which the walk has nearly
// always met already, and nothing is asked twice.
void QvValidationWalk::Impl::knowShape(TMsgElement& e) {
    const bool has = HasRepetitionNodes(e);
    bool repeats = has || e.IsRep();
    if (!repeats) {
        TMsgElement* field = QvElementPaths::owningField(e);
        repeats = field && (field->IsRep() || hasRepetitionNodes(*field));
    }
    e.ShapeHasRepetitionNodes = has;
    e.ShapeFieldRepeats = repeats;
    e.ShapeTag = shapeTag;
}

// The elements above a segment keep their usage while its fields are walked, except where the
// walk makes the ancestors of example values required: then every check climbs to the top.
bool QvValidationWalk::Impl::climbIsNS(const TMsgElement* from) const {
    for (const TMsgElement* x = from; x; x = x->TreeParent()) {
        if (QvUsage::isNotSupported(x->Optionality()))
            return true;
        if (x == nsAnchor)
            return nsAnchorValue;
    }
    return false;
}

void QvValidationWalk::Impl::walkSegmentFields(TMsgElement& segment, QvTreeNode* start, quint8 flags, QvTreeNode* i) {
    const bool anchored = !(flags & kWalkExamplesRequired);
    if (anchored) {
        nsAnchor = &segment;
        nsAnchorValue = segment.BranchIsNS();
    }
    fieldWalk(start, flags, 2, i);
    nsAnchor = nullptr;
}

// Group and segment positions in tree order, so that "does this name come later" is a lookup. The
// walk adds fields and field repetitions, never segments or groups, so the positions hold for the
// whole walk.
void QvValidationWalk::Impl::indexSegments(QvTreeNode* first) {
    ordinal.clear();
    subtreeEnd.clear();
    ordinalsOfName.clear();
    int next = 0;
    for (QvTreeNode* n = first; n;) {
        const TMsgElement* e = TMsgElement::Of(n);
        const int at = next++;
        ordinal.insert(n, at);
        if (e && e->Kind() == meSeg)
            ordinalsOfName[e->Name()].push_back(at);
        if ((!e || e->Kind() < meSeg) && n->firstChild()) {
            n = n->firstChild();
            continue;
        }
        subtreeEnd.insert(n, at);
        while (n && !n->nextSibling()) {
            n = n->parent();
            if (n)
                subtreeEnd.insert(n, next - 1);
        }
        n = n ? n->nextSibling() : nullptr;
    }
}

// A segment of that name stands at p or after it in tree order.
bool QvValidationWalk::Impl::nameFollows(QvTreeNode* p, const QString& name) const {
    const auto at = ordinal.constFind(p);
    if (at != ordinal.constEnd()) {
        const auto named = ordinalsOfName.constFind(name);
        return named != ordinalsOfName.constEnd() && named->back() >= *at;
    }
    for (QvTreeNode* n = p; n; n = n->next()) {
        const TMsgElement* e = TMsgElement::Of(n);
        if (e && e->Kind() == meSeg && e->Name() == name)
            return true;
    }
    return false;
}

// Where a segment of that name may stand from first on among its siblings: as one of them, or as
// the start of a group; the strongest of these.
QvValidationWalk::Impl::Later QvValidationWalk::Impl::standsFrom(QvTreeNode* first, const QString& name) {
    Later found = Later::None;
    for (QvTreeNode* s = first; s; s = LastRepetitionNode(s)->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(s);
        if (!e)
            continue;
        if (e->Kind() == meSeg && e->Name() == name)
            return Later::Segment;
        if (e->Kind() == meGrp && startNames(s).contains(name))
            found = std::max(found, e->Optionality() == meRequired ? Later::RequiredGroup : Later::OptionalGroup);
    }
    return found;
}

// The group's first element that a segment of that name may begin an occurrence with stands before
// until (one of body's children; null: anywhere).
bool QvValidationWalk::Impl::beginsBefore(const QvTreeNode* body, const QvTreeNode* until, const QString& name) {
    for (QvTreeNode* c = body->firstChild(); c && c != until; c = c->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(c);
        if (!e || e->IsRep())
            continue;
        if (e->Kind() == meSeg ? e->Name() == name : e->Kind() == meGrp && startNames(c).contains(name))
            return true;
        if ((e->Kind() != meSeg && e->Kind() != meGrp) || e->Optionality() == meRequired)
            return false;
    }
    return false;
}

// A segment of that name stands in the profile after p and p's repetition nodes.
bool QvValidationWalk::Impl::comesAfter(QvTreeNode* p, const QString& name) const {
    const auto at = subtreeEnd.constFind(LastRepetitionNode(p));
    if (at == subtreeEnd.constEnd())
        return nameFollows(p, name);
    const auto named = ordinalsOfName.constFind(name);
    return named != ordinalsOfName.constEnd() && named->back() > *at;
}

// A segment of that name may begin another occurrence of a repeating group around the walk.
bool QvValidationWalk::Impl::beginsEnclosingOccurrence(const QString& name) {
    for (size_t k = open.size(); k > 0; --k) {
        const Frame& occurrence = frames[open[k - 1]];
        const TMsgElement* g = TMsgElement::Of(occurrence.p);
        if (g && g->Kind() == meGrp && g->Repeatable() && startNames(occurrence.body).contains(name))
            return true;
    }
    return false;
}

// The segments that may begin an occurrence of the group: its first element's, and the next one's
// as long as those before are not required, through leading groups too.
const QSet<QString>& QvValidationWalk::Impl::startNames(const QvTreeNode* group) {
    if (const auto it = starts.find(group); it != starts.end())
        return it->second;
    QSet<QString> names;
    for (QvTreeNode* c = group->firstChild(); c; c = c->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(c);
        if (!e || e->IsRep())
            continue;
        if (e->Kind() == meSeg)
            names.insert(e->Name());
        else if (e->Kind() == meGrp)
            names.unite(startNames(c));
        else
            break;
        if (e->Optionality() == meRequired)
            break;
    }
    return starts.emplace(group, std::move(names)).first->second;
}

// Counts the occurrence in the current run of its profile segment; the first occurrence past the
// maximum of a repeatable segment is reported.
void QvValidationWalk::Impl::countOccurrence(QvTreeNode* p, QvTreeNode* i) {
    QvTreeNode* principal = principalNode(p);
    if (runProfile == principal && runLast && runLast->nextSibling() == i) {
        ++runCount;
    } else {
        runProfile = principal;
        runCount = 1;
    }
    runLast = i;
    const TMsgElement* e = TMsgElement::Of(principal);
    if (e && e->Repeatable() && e->Quantity() > 0 && runCount == e->Quantity() + 1)
        add(p, i, QStringLiteral("Segment MAX CARDINALITY (") + i->text() + QStringLiteral(") exceeded in message instance"),
            QStringLiteral("Max segment cardinality"), true);
}

// ---- the walk --------------------------------------------------------------------------------------

void QvValidationWalk::Impl::walk(QvTreeNode* p, QvTreeNode* i, quint8 flags) {
    furthest = QvNodeRef();
    furthestTaken = false;
    nsAnchor = nullptr;
    runProfile = nullptr;
    runLast = nullptr;
    runCount = 0;
    reportedMissing.clear();
    frames.clear();
    open.clear();
    begun = 0;
    held.clear();
    clock = 0;
    starts.clear();
    indexSegments(p ? p->tree()->first() : nullptr);
    met.clear();
    branchCounters.clear();
    push(p, i);
    while (!frames.empty()) {
        const size_t f = frames.size() - 1;
        switch (frames[f].step) {
        case Step::Enter:
            enter(f, flags);
            break;
        case Step::GroupInner:
            groupAfterInner(f);
            break;
        case Step::StepEnd:
            finishStep(f);
            break;
        }
    }
    if (p && i)
        leftOver(p);
}

void QvValidationWalk::Impl::enter(size_t f, quint8 flags) {
    QvTreeNode* p = frames[f].p;
    QvTreeNode* i = frames[f].i;
    if (p && !i)
        instanceExhausted(p);
    TMsgElement* e = TMsgElement::Of(p);
    if (!e || !i) {
        frames.pop_back();
        return;
    }
    if (e->Kind() == meMsg) {  // a message node only holds the structure
        frames[f].p = p->firstChild();
        return;
    }
    reach(i);
    frames[f].mark = findings.size();
    frames[f].stamp = ++clock;
    if (e->Kind() == meGrp)
        enterGroup(f, flags);
    else if (e->Name() != i->text())
        namesDiffer(f, flags);
    else
        matchSegment(f, flags);
}

// The message ended before the profile: what is still required is missing, each element once.
void QvValidationWalk::Impl::instanceExhausted(QvTreeNode* p) { reportMissingFrom(p, true); }

// Every element from p on among its siblings that its occurrence requires is missing; a group is
// reported as a whole.
void QvValidationWalk::Impl::reportMissingFrom(QvTreeNode* p, bool oncePerWalk) {
    for (QvTreeNode* n = p; n; n = LastRepetitionNode(n)->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(n);
        size_t depth = 0;
        if (!e || e->IsRep() || e->Kind() < meGrp || e->Kind() > meSeg || missingDue(n, depth) == Due::Never)
            continue;
        if (oncePerWalk) {
            if (reportedMissing.contains(n))
                continue;
            reportedMissing.insert(n);
        }
        if (e->Kind() == meGrp)
            reportMissing(n, nullptr, QStringLiteral("MISSING SegGroup"),
                          QStringLiteral("Missing or ill-formed required seg group"), true, oncePerWalk ? n : nullptr);
        else
            reportMissing(n, nullptr, QStringLiteral("Required SEGMENT not present in captured message"),
                          QStringLiteral("Missing Segment"), true, oncePerWalk ? n : nullptr);
    }
}

// A required element is missing from the occurrence whose children it is: now when the message has
// begun that occurrence, else once it does (an absent group is missing as a whole, never its
// parts). An element outside every walked occurrence is missing when it is required up to the root.
QvValidationWalk::Impl::Due QvValidationWalk::Impl::missingDue(const QvTreeNode* n, size_t& depth) const {
    const TMsgElement* e = TMsgElement::Of(n);
    if (!e || e->Optionality() != meRequired)
        return Due::Never;
    const QvTreeNode* parent = n->parent();
    for (size_t k = open.size(); k > 0; --k) {
        if (frames[open[k - 1]].body != parent)
            continue;
        if (k - 1 < begun)
            return Due::Now;
        depth = k - 1;
        return Due::Held;
    }
    return IsRequiredToRoot(*e) ? Due::Now : Due::Never;
}

// Adds the finding that n is missing (for instance node i, after a separator line), or holds it for
// its occurrence; nothing when n's occurrence does not require it.
void QvValidationWalk::Impl::reportMissing(QvTreeNode* n, QvTreeNode* i, const QString& text, const QString& category,
                                           bool separatorFirst, const QvTreeNode* remembered) {
    size_t depth = 0;
    switch (missingDue(n, depth)) {
    case Due::Never:
        return;
    case Due::Now:
        if (separatorFirst)
            separator();
        add(n, i, text, category, true);
        return;
    case Due::Held:
        break;
    }
    QvFindingList lines;
    if (separatorFirst)
        lines.add(QString());
    FormatFinding(lines, n, i, text, category, true);
    held.push_back({depth, findings.size(), ++clock, std::move(lines.entries()), remembered});
}

// A segment of the message was matched: every open occurrence is begun, and what they held goes
// where it belongs, as if it had been added then. Steps begun after a held finding count it as
// before them.
void QvValidationWalk::Impl::beginOccurrences() {
    begun = open.size();
    if (held.empty())
        return;
    auto& lines = findings.entries();
    int shift = 0;
    for (HeldFinding& h : held) {
        const int count = int(h.lines.size());
        lines.insert(lines.begin() + h.at + shift, std::make_move_iterator(h.lines.begin()),
                     std::make_move_iterator(h.lines.end()));
        for (Frame& frame : frames)
            if (frame.stamp > h.stamp)
                frame.mark += count;
        shift += count;
    }
    held.clear();
}

// The occurrences from open[depth] on end; what those not begun held is dropped.
void QvValidationWalk::Impl::closeOccurrences(size_t depth) {
    begun = std::min(begun, depth);
    const auto dropped =
        std::stable_partition(held.begin(), held.end(), [&](const HeldFinding& h) { return h.depth < depth; });
    for (auto it = dropped; it != held.end(); ++it)
        if (it->remembered)
            reportedMissing.remove(it->remembered);
    held.erase(dropped, held.end());
    open.resize(depth);
}

// Instance segments after the last one the walk reached or took have no place left in the
// profile: each is unexpected, in the vicinity of the last element of the walked profile.
void QvValidationWalk::Impl::leftOver(QvTreeNode* start) {
    QvTreeNode* at = furthest.get();
    QvTreeNode* n = at && furthestTaken ? at->nextSibling() : at;
    if (!n)
        return;
    QvTreeNode* vicinity = start;
    if (const TMsgElement* e = TMsgElement::Of(vicinity); e && e->Kind() == meMsg && vicinity->firstChild())
        vicinity = vicinity->firstChild();
    while (vicinity->nextSibling())
        vicinity = vicinity->nextSibling();
    for (; n; n = n->nextSibling()) {
        reach(n);
        separator();
        add(vicinity, n,
            QStringLiteral("profile vicinity of UNEXPECTED SEGMENT (") + n->text() +
                QStringLiteral(") encountered in message instance"),
            QStringLiteral("Unexpected Segment"), true);
        trace(5, vicinity, n, [&] { return QStringLiteral("Msg Seg not in profile (") + n->text() + u')'; });
        take(n);
    }
}

// A group step or a matched-segment step ends after everything it continued with.
void QvValidationWalk::Impl::finishStep(size_t f) {
    if (findings.size() > frames[f].mark)
        separator();
    frames.pop_back();
}

// ---- groups ----------------------------------------------------------------------------------------

// Another occurrence of the repeating group begins at instance segment n. When n is the group's
// first segment and also the next element's, the segment after n decides.
bool QvValidationWalk::Impl::startsRepetition(QvTreeNode* group, QvTreeNode* n) {
    const TMsgElement* g = TMsgElement::Of(group);
    QvTreeNode* first = group->firstChild();
    if (!g || !g->Repeatable() || !first || !startNames(group).contains(n->text()))
        return false;
    if (nameOf(first) != n->text())
        return true;
    QvTreeNode* s = group->nextSibling();
    if (!s || nameOf(s) != n->text() || !first->nextSibling() || !n->nextSibling())
        return true;
    return nameOf(group->child(1)) == n->nextSibling()->text();
}

void QvValidationWalk::Impl::enterGroup(size_t f, quint8 flags) {
    QvTreeNode* p = frames[f].p;
    QvTreeNode* i = frames[f].i;
    TMsgElement& g = *TMsgElement::Of(p);
    QvTreeNode* at = furthest.get();
    const bool consistency = flags & kWalkConsistency;
    if (consistency && g.Description().isEmpty())
        add(p, at, QStringLiteral("Missing SegGroup DESCRIPTION"), QStringLiteral("Missing description"), true);
    QvTreeNode* start = p->firstChild();
    if (const TMsgElement* first = TMsgElement::Of(start); first && first->Kind() != meGrp) {
        const QvTreeNode* looked = pastUnexpected(p, i);
        if (!looked || !startNames(p).contains(looked->text()))
            reportMissing(p, at, QStringLiteral("MISSING SegGroup"),
                          QStringLiteral("Missing or ill-formed required seg group"), false);
        if (consistency && first->Optionality() != meRequired)
            add(p, at, QStringLiteral("ILL-DEFINED SegGroup"), QStringLiteral("Seg Group must begin with required segment"),
                true);
    }
    const QString key = !consistency && hasBranches() ? pathOf(p, false) : QString();
    if (!key.isEmpty() && owner.Branches->find(key)) {
        QString report;
        QvBranchCounters& counters = branchCounters[TMsgElement::Of(principalNode(p))];
        if (QvTreeNode* selected = MatchGroupRepBranch(key, *owner.Branches, p, report, i, options)) {
            ++counters.selected;
            start = selected->firstChild();
            trace(9997, p, i, [&] { return QStringLiteral("SG Rep Branch Selected ") + pathOf(start, true) + u')'; });
        } else {
            ++counters.notFound;
            trace(9997, p, i, [&] { return QStringLiteral("No SG Rep Branch found ") + key + u')'; });
            add(p, i, QStringLiteral("Captured message Group does not match allowed Pattern(s) :") + report,
                QStringLiteral("Illegal SegGroup Rep Format"), true);
        }
    }
    bind(g, i);
    trace(1, p, i, [&] { return QStringLiteral("branch is SG (") + pathOf(p, true) + u')'; });
    frames[f].step = Step::GroupInner;
    frames[f].body = start ? start->parent() : p;
    open.push_back(f);
    push(start, i);
}

// The instance segment at which an occurrence of the group is looked for: i, or the first after
// those the walk will step over as unexpected (named nowhere from the group on and beginning no
// enclosing occurrence).
const QvTreeNode* QvValidationWalk::Impl::pastUnexpected(QvTreeNode* group, const QvTreeNode* i) {
    while (i && !startNames(group).contains(i->text()) && !nameFollows(group, i->text()) &&
           !beginsEnclosingOccurrence(i->text()))
        i = i->nextSibling();
    return i;
}

void QvValidationWalk::Impl::groupAfterInner(size_t f) {
    frames[f].step = Step::StepEnd;
    if (frames[f].handedOver)
        return;
    if (!open.empty() && open.back() == f)
        closeOccurrences(open.size() - 1);
    QvTreeNode* p = frames[f].p;
    QvTreeNode* at = furthest.get();
    if (!at)
        return;
    QvTreeNode* n = furthestTaken ? at->nextSibling() : at;
    // An occurrence that took nothing is not begun again at the segment it began at.
    if (n && n != frames[f].i && startsRepetition(p, n)) {
        trace(2, p, n, [&] { return QStringLiteral("Msg seg is start of SG Rep (") + n->text() + u')'; });
        push(p, n);
        return;
    }
    QvTreeNode* last = p;
    while (QvWalk::isRepetitionNode(last->nextSibling())) {
        last = last->nextSibling();
        trace(9998, last, at, [&] { return QStringLiteral("Index past SG rep(") + pathOf(last, true) + u')'; });
    }
    QvTreeNode* s = last->nextSibling();
    if (!s)
        return;
    trace(3, p, at, [&] {
        return QStringLiteral("Branch SG (") + pathOf(p, true) + QStringLiteral(") has sibling (") + pathOf(s, true) + u')';
    });
    push(s, n);
}

// ---- segments whose name differs from the instance segment ------------------------------------------

void QvValidationWalk::Impl::namesDiffer(size_t f, quint8 flags) {
    if (enclosingGroupRepeats(f))
        return;
    QvTreeNode* p = frames[f].p;
    QvTreeNode* i = frames[f].i;
    const TMsgElement& e = *TMsgElement::Of(p);
    QvTreeNode* q = principalNode(p->prevSibling());
    if (TMsgElement* qe = TMsgElement::Of(q); qe && qe->Kind() == meSeg && qe->Name() == i->text()) {
        previousSegmentRepeats(f, *qe, flags);
        return;
    }
    if (nameFollows(p, i->text())) {
        reportMissing(p, nullptr, QStringLiteral("Required SEGMENT not present in captured message"),
                      QStringLiteral("Missing Segment"), true);
    } else {
        separator();
        add(p, i,
            QStringLiteral("profile vicinity of UNEXPECTED SEGMENT (") + i->text() +
                QStringLiteral(") encountered in message instance"),
            QStringLiteral("Unexpected Segment"), true);
        trace(5, p, i, [&] { return QStringLiteral("Msg Seg not in profile (") + i->text() + u')'; });
        take(i);
        frames[f].i = i->nextSibling();
        return;
    }
    QvTreeNode* last = LastRepetitionNode(p);
    trace(6, last, i, [&] { return e.Name() + QStringLiteral("<>") + i->text(); });
    frames[f].p = last->nextSibling();
}

// The segment begins an enclosing repeating group again: the walk goes on in a new occurrence.
// The occurrences the message has begun are asked innermost first; those entered only to look for
// the segment claim nothing, and the one around them is asked as if the walk stood before them.
// At each: the group's own first segment begins it again when the walk stands right in it; a later
// segment of the occurrence, or a segment that can begin a later required group in it, keeps to the
// current occurrence; a segment that may begin the group at an element before where the walk stands
// begins it again. One that can only begin a later optional group lets the occurrences further out
// be asked first, so a group's next occurrence goes before an optional group that its segment
// could also begin; when none begins again, it keeps to the current occurrence.
bool QvValidationWalk::Impl::enclosingGroupRepeats(size_t f) {
    QvTreeNode* p = frames[f].p;
    QvTreeNode* i = frames[f].i;
    const QString& name = i->text();
    QvTreeNode* x = p;
    bool lookedInto = false;  // x is an occurrence entered only to look for the segment
    size_t level = open.size();
    for (; level > 0; --level) {
        const Frame& occurrence = frames[open[level - 1]];
        QvTreeNode* body = occurrence.body;
        if (x->parent() != body)
            return false;  // the walk began inside this group: it walks no occurrence of it
        if (level - 1 >= begun) {
            x = body;
            lookedInto = true;
            continue;
        }
        const TMsgElement* g = TMsgElement::Of(occurrence.p);
        // An occurrence is never begun again at the segment it began at.
        const bool repeats = g && g->Kind() == meGrp && g->Repeatable() && occurrence.i != i;
        if (repeats && x == p && nameOf(body->firstChild()) == name)
            break;
        QvTreeNode* next = lookedInto ? x : LastRepetitionNode(x)->nextSibling();
        if (standsFrom(next, name) >= Later::RequiredGroup)
            return false;
        if (repeats && beginsBefore(body, next, name))
            break;
        x = body;
        lookedInto = false;
    }
    if (level == 0)
        return false;
    trace(4, p, i, [&] { return QStringLiteral("Msg Seg is start of rep SG (") + name + u')'; });
    // What the interrupted occurrences still required is missing: from p on in its own group, and
    // after each inner group in the one around it.
    reportMissingFrom(p, false);
    for (size_t k = open.size() - 1; k >= level; --k)
        reportMissingFrom(LastRepetitionNode(frames[open[k]].body)->nextSibling(), false);
    // Nothing of the old occurrences is left to do: the new one takes the rest of the walk.
    for (size_t k = level - 1; k < open.size(); ++k)
        frames[open[k]].handedOver = true;
    frames[f].p = frames[open[level - 1]].p;
    closeOccurrences(level - 1);
    return true;
}

void QvValidationWalk::Impl::previousSegmentRepeats(size_t f, TMsgElement& q, quint8 flags) {
    QvTreeNode* i = frames[f].i;
    QvTreeNode* qNode = q.TreeNode();
    beginOccurrences();
    countOccurrence(qNode, i);
    if (!q.Repeatable())
        add(qNode, i,
            QStringLiteral("Illegal SEGMENT REPETITION (") + i->text() + QStringLiteral(") encountered in message instance"),
            QStringLiteral("Illegal Segment Repetition"), true);
    trace(555, qNode, i, [&] { return QStringLiteral("MI Seg repetition (") + i->text() + u')'; });
    take(i);
    bind(q, i);
    walkSegmentFields(q, qNode->firstChild(), flags, i->child(1));
    frames[f].i = i->nextSibling();
}

// ---- a segment of the instance segment's name ---------------------------------------------------------

namespace {

// The number a field node's text reads as, false when it reads as none (a repetition's "3(1)").
// A parse-tree field whose text is still to be made is read from its record, as its text would
// be written: the walk asks this of every segment.
bool fieldNumberShown(const QvTreeNode* node, int& n) {
    const TCapResults* r = TCapResults::Of(node);
    if (r && node->textPending() && r->NodeKind == TCapResults::Kind::Field) {
        n = r->FieldNumberValue();
        return !r->IsRepetition && n >= 0;
    }
    bool numeric = false;
    n = node->text().toInt(&numeric);
    return numeric;
}

}  // namespace

void QvValidationWalk::Impl::matchSegment(size_t f, quint8 flags) {
    QvTreeNode* p = frames[f].p;
    QvTreeNode* i = frames[f].i;
    TMsgElement& e = *TMsgElement::Of(p);
    beginOccurrences();
    countOccurrence(p, i);
    take(i);
    bind(e, i);
    if ((flags & kWalkConsistency) && e.Description().isEmpty())
        add(p, furthest.get(), QStringLiteral("Missing Segment DESCRIPTION"), QStringLiteral("Missing description"), true);
    trace(999, p, i, [&] { return QStringLiteral("Processing first field of ") + pathOf(p, true) + u'/' + i->text(); });
    QvTreeNode* start = (flags & kWalkConsistency) ? p->firstChild() : segmentBranchStart(p, i);
    if (start)
        walkSegmentFields(e, start, flags, i->child(1));

    int n = 0;
    const QvTreeNode* lastWithData = QvInstance::lastChildWithData(i);
    const bool numeric = lastWithData && fieldNumberShown(lastWithData, n);
    const TMsgElement* lastField = TMsgElement::Of(p->lastChild());
    const int sequence = lastField ? lastField->Sequence() : 0;
    if (numeric && sequence < n) {
        const bool columns = e.Name() == u"RDT" || e.Name() == u"QPD";
        if (!columns)
            add(p, i,
                QStringLiteral("Captured message seg has ") + QString::number(n - sequence) +
                    QStringLiteral(" MORE FIELDS than expected"),
                QStringLiteral("Extra Fields"), true);
        if (!(flags & kWalkInstance)) {
            if (columns)
                expandColumns(p, i, flags);
            else
                extendSegment(p, i);
            shapeChanged();
        }
    }
    afterSegmentMatch(f, flags);
}

QvTreeNode* QvValidationWalk::Impl::segmentBranchStart(QvTreeNode* p, QvTreeNode* i) {
    if (!hasBranches())
        return p->firstChild();
    const QString key = pathOf(p, false);
    if (!owner.Branches->find(key))
        return p->firstChild();
    QString report;
    QvBranchCounters& counters = branchCounters[TMsgElement::Of(principalNode(p))];
    if (QvTreeNode* selected = MatchSegRepBranch(key, *owner.Branches, i, report, options)) {
        ++counters.selected;
        trace(9996, p, i, [&] { return QStringLiteral("Seg Rep Branch Selected ") + key + u')'; });
        return selected->firstChild();
    }
    ++counters.notFound;
    add(p, i, QStringLiteral("Captured message seg does not match allowed Pattern(s) :") + report,
        QStringLiteral("Illegal Seg Rep Format"), true);
    trace(9996, p, i, [&] { return QStringLiteral("No Seg Rep Branch found ") + key + u')'; });
    return p->firstChild();
}

namespace {

// The instance segment after i is another occurrence of the profile segment p.
bool nextIsOccurrence(QvTreeNode* p, QvTreeNode* i) {
    QvTreeNode* n = i->nextSibling();
    if (!n)
        return false;
    TMsgElement& e = *TMsgElement::Of(p);
    // A repeatable segment takes its own next occurrence; its maximum is counted on the run.
    if (n->text() == e.Name() && (e.Repeatable() || HasRepetitionNodes(e)))
        return true;
    QvTreeNode* s = p->nextSibling();
    if (!s)
        return n->text() == i->text();
    if (n->text() != i->text() || i->text() == nameOf(s))
        return false;
    // A later profile segment of the same name, or a required one in between, decides.
    for (QvTreeNode* x = s; x; x = x->nextSibling()) {
        const TMsgElement* xe = TMsgElement::Of(x);
        const bool required = xe && xe->Optionality() == meRequired && !xe->IsRep();
        if (required || (x != s && nameOf(x) == i->text()))
            return nameOf(x) != n->text();
    }
    return false;
}

}  // namespace

// The next instance segment, another of p's name, is no repetition of p: p does not repeat but its
// group does, and the segment begins another occurrence of a group around the walk or stands later
// in the profile. (A segment that does not repeat never repeats within one occurrence.)
bool QvValidationWalk::Impl::repetitionBelongsElsewhere(QvTreeNode* p, QvTreeNode* i) {
    const TMsgElement* parent = TMsgElement::Of(p->parent());
    if (TMsgElement::Of(p)->Repeatable() || !parent || !parent->Repeatable())
        return false;
    const QString& name = i->nextSibling()->text();
    return beginsEnclosingOccurrence(name) || comesAfter(p, name);
}

void QvValidationWalk::Impl::afterSegmentMatch(size_t f, quint8 flags) {
    QvTreeNode* p = frames[f].p;
    QvTreeNode* i = frames[f].i;
    const TMsgElement& e = *TMsgElement::Of(p);
    frames[f].step = Step::StepEnd;
    if (!(flags & kWalkConsistency) && nextIsOccurrence(p, i) && !repetitionBelongsElsewhere(p, i)) {
        if (e.Repeatable()) {
            trace(8, p, i, [&] { return QStringLiteral("Process Msg Seg Rep (") + i->text() + u')'; });
            push(p, i->nextSibling());
            return;
        }
        const QString repeated = i->nextSibling()->text();
        QvTreeNode* last = i;
        int k = 0;
        for (QvTreeNode* s = i->nextSibling(); s && s->text() == repeated; s = s->nextSibling()) {
            last = s;
            ++k;
        }
        reach(last);
        take(last);
        add(p, last,
            QStringLiteral("REPEATING SEGMENT(s) (") + QString::number(k) + QStringLiteral(") not allowed here in captured message"),
            QStringLiteral("Illegal Repeating Segments"), true);
        QvTreeNode* lastRep = LastRepetitionNode(p);
        trace(7, lastRep, last,
              [&] { return QStringLiteral("Illegal Msg Seg Reps: ") + last->text() + u'(' + QString::number(k) + u')'; });
        push(lastRep->nextSibling(), last->nextSibling());
        return;
    }
    if (!p->nextSibling())
        return;
    QvTreeNode* q = (flags & kWalkConsistency) ? p : LastRepetitionNode(p);
    QvTreeNode* next = q->nextSibling();
    trace(9, q, i, [&] {
        return next ? QStringLiteral("Process Next Profile seg (") + nameOf(next) + u')'
                    : QStringLiteral("No next sibling segment)");
    });
    push(next, i->nextSibling());
}
