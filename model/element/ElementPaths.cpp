/*
 * Builds text paths for profile elements by following parent links, and answers questions about
 * repetitions using sibling nodes, where a principal node is followed by IsRep siblings. It finds
 * nodes by scanning the whole tree in order, decides whether a value is required and which code
 * table applies, and maps property names to text members. It also sums lengths over subtrees,
 * either to record findings or to raise stored lengths. Several queries are not read-only:
 * HasRepetitionNodes marks elements repeatable, and CheckLengths and GetTreeStats rewrite stored
 * lengths when adjust is set.
 */
#include "model/element/ElementPaths.h"

#include "model/library/THL7Table.h"
#include "model/element/TMEField.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QVarLengthArray>

namespace {

// Returned by the path functions when the element has no tree node, so callers get this text
// rather than an empty path.
const QString kNilNode = QStringLiteral("nil node");

// Relies on the kind order: field, component and subcomponent compare at or above meFld, while
// segments and groups compare below it.
bool isFieldOrBelow(const TMsgElement& e) { return e.Kind() >= meFld; }

// Field-level elements are named by sequence number and others by name: field 3 gives "3", a
// segment gives "PID".
QString ownPart(const TMsgElement& e) { return isFieldOrBelow(e) ? QString::number(e.Sequence()) : e.Name(); }

// Gives "(2)" for the second repetition node, and nothing for a principal element or when
// repetitions are not wanted.
QString repetitionSuffix(const TMsgElement& e, bool withRepetitions) {
    if (!withRepetitions || !e.IsRep())
        return {};
    return u'(' + QString::number(GetRepetitionNumber(e)) + u')';
}

TMsgElement* elementOf(const QvTreeNode* node) { return TMsgElement::Of(node); }

// The element and its ancestors, the element first. Paths are built from it in one string: a
// finding line builds two of them.
using ElementChain = QVarLengthArray<const TMsgElement*, 16>;
// The inline capacity of 16 keeps the chain off the heap for usual depths.
ElementChain chainOf(const TMsgElement& element) {
    ElementChain chain;
    for (const TMsgElement* e = &element; e; e = e->TreeParent())
        chain.append(e);
    return chain;
}

// Calls fn for every node of the element's tree in order until it returns true; that node is the
// result.
template <typename Fn>
QvTreeNode* findInTree(const TMsgElement& element, Fn&& fn) {
    // Only the tree is taken from the element: the scan starts at the tree's first node, not at
    // the element, and gives null when the element has no node.
    QvTreeNode* node = element.TreeNode();
    if (!node)
        return nullptr;
    for (QvTreeNode* n = node->tree()->first(); n; n = n->next())
        if (fn(n))
            return n;
    return nullptr;
}

}  // namespace

// ---- paths ---------------------------------------------------------------------------------------

QString TMsgElement::GetPath(const QString& separator, bool withRepetitions) const {
    // Recurses up to the root, so a second repetition of field 3 in segment PID under message M
    // gives "M.PID.3(2)" with separator "." and repetitions on.
    if (!TreeNode())
        return kNilNode;
    const QString part = ownPart(*this) + repetitionSuffix(*this, withRepetitions);
    const TMsgElement* parent = TreeParent();
    return parent ? parent->GetPath(separator, withRepetitions) + separator + part : part;
}

// Climbs only while the current element is a field or below, so the path starts at the segment:
// component 1 of field 3 gives "PID.3.1", and a segment or group gives only its own part.
QString TMsgElement::GetSegmentPath(const QString& separator, bool withRepetitions) const {
    if (!TreeNode())
        return kNilNode;
    const QString part = ownPart(*this) + repetitionSuffix(*this, withRepetitions);
    const TMsgElement* parent = TreeParent();
    if (!isFieldOrBelow(*this) || !parent)
        return part;
    return parent->GetSegmentPath(separator, withRepetitions) + separator + part;
}

// Unlike the other path functions this needs no tree node; names are joined root first with dots
// and carry no repetition suffix.
QString TMsgElement::GetNamePath() const {
    const ElementChain chain = chainOf(*this);
    // The start value is one per element for the dots, one more than are written.
    qsizetype size = chain.size();
    for (const TMsgElement* e : chain)
        size += e->Name().size();
    QString path;
    path.reserve(size);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            path += u'.';
        path += QStringView((*it)->Name());
    }
    return path;
}

// Components and subcomponents get only their number; the suffix goes on the field level alone.
QString CaptureNodePath(const TMsgElement& element, const QString& separator, const QvTreeNode* captureNode) {
    if (!element.TreeNode())
        return kNilNode;
    QString fieldSuffix;
    if (captureNode) {
        const QString& text = captureNode->text();
        const qsizetype open = text.indexOf(u'(');
        const qsizetype close = open < 0 ? -1 : text.indexOf(u')', open + 1);
        // Empty parentheses add nothing: capture text "x(2)" gives suffix "(2)", while "x()" gives
        // none because close must lie beyond open + 1.
        if (open >= 0 && close > open + 1)
            fieldSuffix = text.mid(open, close - open + 1);
    }
    const ElementChain chain = chainOf(element);
    // Room for every part at once (a number takes at most 11 characters), so the path never grows.
    qsizetype size = 0;
    // The separator is counted once per element, one more than the joins need.
    for (const TMsgElement* e : chain)
        size += separator.size() + (isFieldOrBelow(*e) ? 11 + fieldSuffix.size() : e->Name().size());
    QString path;
    path.reserve(size);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            path += QStringView(separator);
        if (isFieldOrBelow(**it))
            path += QString::number((*it)->Sequence());
        else
            path += QStringView((*it)->Name());
        // Exact kind test: with capture "x(2)", component 1 of field 3 becomes "M.PID.3(2).1".
        if ((*it)->Kind() == meFld)
            path += QStringView(fieldSuffix);
    }
    return path;
}

// ---- repetitions ---------------------------------------------------------------------------------

bool HasRepetitionNodes(TMsgElement& element) {
    // Components, subcomponents and repetition nodes themselves are never principals.
    if (element.Kind() >= meComp || element.IsRep())
        return false;
    QvTreeNode* node = element.TreeNode();
    if (!node)
        return false;
    const TMsgElement* next = elementOf(node->nextSibling());
    if (!next || !next->IsRep())
        return false;
    // A same-named previous sibling means this node is not first in its run, so it is not the
    // principal.
    if (const TMsgElement* prev = elementOf(node->prevSibling()); prev && prev->Name() == element.Name())
        return false;
    // A side effect of asking: the principal is marked repeatable, so even a read-only caller
    // changes the element.
    element.SetRepeatableDirect(true);
    return true;
}

// The read-only counterpart of HasRepetitionNodes, usable where elements must not change.
bool IsOrPrecedesRepetition(const QvTreeNode* node) {
    const TMsgElement* e = elementOf(node);
    if (!e)
        return false;
    const TMsgElement* next = elementOf(node->nextSibling());
    return e->IsRep() || (next && next->IsRep());
}

// A component's parent is its field and a subcomponent's grandparent is; a subcomponent without a
// parent gives null.
TMsgElement* QvElementPaths::owningField(const TMsgElement& element) {
    if (element.Kind() == meComp)
        return element.TreeParent();
    if (element.Kind() == meSub && element.TreeParent())
        return element.TreeParent()->TreeParent();
    return nullptr;
}

// True for a principal or repetition node, and for a component or subcomponent whose field
// repeats; it may mark the element or that field repeatable.
bool FieldRepeats(TMsgElement& element) {
    if (HasRepetitionNodes(element) || element.IsRep())
        return true;
    TMsgElement* field = QvElementPaths::owningField(element);
    return field && (field->IsRep() || HasRepetitionNodes(*field));
}

// Counts back through consecutive IsRep siblings, this node included. The principal stops the
// count, so for principal, rep, rep the last node gets 2.
int GetRepetitionNumber(const TMsgElement& element) {
    const QvTreeNode* node = element.TreeNode();
    if (!element.IsRep() || element.Kind() > meFld || !node)
        return 0;
    int count = 0;
    for (const QvTreeNode* n = node; n; n = n->prevSibling()) {
        const TMsgElement* e = elementOf(n);
        if (!e || !e->IsRep())
            break;
        ++count;
    }
    return count;
}

// A repetition node walks back past its fellow repetitions, for which HasRepetitionNodes is false,
// to the principal. A non-repeating element gives null.
TMsgElement* GetPrincipalElement(TMsgElement& element) {
    if (HasRepetitionNodes(element))
        return &element;
    if (!element.IsRep() || !element.TreeNode())
        return nullptr;
    for (QvTreeNode* n = element.TreeNode()->prevSibling(); n; n = n->prevSibling())
        if (TMsgElement* e = elementOf(n); e && HasRepetitionNodes(*e))
            return e;
    return nullptr;
}

// Stops with false on reaching a segment or anything above it, so only repetitions of fields,
// components or subcomponents make a branch repeated.
bool IsInRepeatedBranch(TMsgElement& element) {
    for (TMsgElement* e = &element; e; e = e->TreeParent()) {
        if (e->Kind() <= meSeg)
            return false;
        if (HasRepetitionNodes(*e) || e->IsRep())
            return true;
    }
    return false;
}

// ---- finding nodes -------------------------------------------------------------------------------

QvTreeNode* FindNodeByRepPath(const TMsgElement& element, const QString& path) {
    // The path must be in the dotted form GetPathRep builds with "."; the first match in tree
    // order wins.
    return findInTree(element, [&](QvTreeNode* n) {
        const TMsgElement* e = elementOf(n);
        return e && e->GetPathRep(QStringLiteral(".")) == path;
    });
}

// Gives the first segment of that name anywhere in the element's tree, in tree order.
QvTreeNode* FindSegmentNode(const TMsgElement& element, const QString& name) {
    return findInTree(element, [&](QvTreeNode* n) {
        const TMsgElement* e = elementOf(n);
        return e && e->Kind() == meSeg && e->Name() == name;
    });
}

// The four strings are captured by reference and persist between calls. This works because tree
// order visits a segment before its fields and a field before its components.
QvTreeNode* FindNodeByPosition(const TMsgElement& element, const QString& position) {
    QString segment, field, component, sub;
    return findInTree(element, [&](QvTreeNode* n) {
        const TMsgElement* e = elementOf(n);
        if (!e)
            return false;
        // Each level clears the deeper ones: visiting PID, then field 3, then component 1 builds
        // "PID" + ".3" + ".1", which matches position "PID.3.1".
        const QString seq = u'.' + QString::number(e->Sequence());
        switch (e->Kind()) {
        case meSeg: segment = e->Name(), field.clear(), component.clear(), sub.clear(); break;
        case meFld: field = seq, component.clear(), sub.clear(); break;
        case meComp: component = seq, sub.clear(); break;
        case meSub: sub = seq; break;
        // Other kinds never match and leave the running position as it was.
        default: return false;
        }
        return segment + field + component + sub == position;
    });
}

// ---- branch, value and table questions ------------------------------------------------------------

bool TMsgElement::BranchIsNS() const {
    // True when the element or any ancestor has a not-supported usage.
    for (const TMsgElement* e = this; e; e = e->TreeParent())
        if (QvUsage::isNotSupported(e->Optionality()))
            return true;
    return false;
}

TMsgElement* TMsgElement::ParentSeg() const {
    // A segment returns itself, cast to non-const so callers get a mutable pointer.
    if (FKind == meSeg)
        return const_cast<TMsgElement*>(this);
    // Kinds above a segment in the tree have no owning segment.
    if (FKind < meSeg)
        return nullptr;
    const TMsgElement* parent = TreeParent();
    return parent ? parent->ParentSeg() : nullptr;
}

// Lists the children's names, each followed by a comma, with nested groups as "-sg-": MSH, a group
// and PID give "MSH,-sg-,PID,". Kinds past group, or nodes without children, give the element's
// name.
QString TMsgElement::GroupCharacter() const {
    QvTreeNode* node = TreeNode();
    if (FKind > meGrp || !node || !node->hasChildren())
        return FName;
    QString out;
    for (QvTreeNode* c = node->firstChild(); c; c = c->nextSibling())
        if (const TMsgElement* e = elementOf(c))
            out += (e->Kind() == meGrp ? QStringLiteral("-sg-") : e->Name()) + u',';
    return out;
}

namespace {

// Recursive form: a nested group contributes its contents in angle brackets followed by its own
// name, so MSH and group G1 holding PID and PV1 give "MSH,<PID,PV1,>G1,".
QString deepCharacter(const QvTreeNode* node) {
    QString out;
    for (const QvTreeNode* c = node->firstChild(); c; c = c->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(c);
        if (!e)
            continue;
        if (e->Kind() == meGrp)
            out += u'<' + deepCharacter(c) + u'>';
        out += e->Name() + u',';
    }
    return out;
}

bool isRequiredPrimitive(const TMsgElement& e) { return e.IsPrimitive() && e.Optionality() == meRequired; }

// The usage is one that carries a value: R, C, RE or CE.
bool valueBearing(const TMsgElement* e) { return e && QvUsage::isValueBearing(e->Optionality()); }

// The first cases of RequiresValue, shared with the instance-tree form; the last case is passed in.
template <typename LastCase>
bool requiresValue(const TMsgElement& element, LastCase&& lastCase) {
    // Only required primitives can require a value, and any other kind answers false.
    if (!isRequiredPrimitive(element))
        return false;
    const TMsgElement* parent = element.TreeParent();
    switch (element.Kind()) {
    case meFld:
        // A required primitive field always needs a value.
        return true;
    case meComp:
        if (parent && parent->Optionality() == meRequired)
            return true;
        // The parent is the field; it must be value-bearing, and the caller's last case decides.
        return valueBearing(parent) && lastCase(*parent);
    case meSub:
        // A subcomponent needs both its component and that component's field to be required.
        return parent && parent->Optionality() == meRequired && parent->TreeParent() &&
               parent->TreeParent()->Optionality() == meRequired;
    default:
        return false;
    }
}

}  // namespace

QString TMsgElement::GroupCharacterDeep() const {
    QvTreeNode* node = TreeNode();
    if (FKind > meGrp || !node || !node->hasChildren())
        return FName;
    return deepCharacter(node);
}

bool RequiresValue(const TMsgElement& element) {
    // Last case: walks the field's descendants in tree order, stopping once next() leaves the
    // subtree. It answers true when another descendant has an example value and a value-bearing
    // usage.
    return requiresValue(element, [&](const TMsgElement& field) {
        for (QvTreeNode* n = field.TreeNode() ? field.TreeNode()->next() : nullptr;
             n && n->isDescendantOf(field.TreeNode()); n = n->next()) {
            const TMsgElement* other = TMsgElement::Of(n);
            if (other && other != &element && QvValueSource::hasExample(*other) && valueBearing(other))
                return true;
        }
        return false;
    });
}

bool RequiresValueInTree(const TMsgElement& element, const QvTreeNode* instanceNode) {
    // Last case on an instance tree, ignoring the field. The instance node text must contain a dot
    // and the node must have a next sibling. It is then true when any other sibling, or top-level
    // node when it has no parent, has a first child with text or with children.
    return requiresValue(element, [&](const TMsgElement&) {
        if (!instanceNode || !instanceNode->text().contains(u'.') || !instanceNode->nextSibling())
            return false;
        const QvTreeNode* parent = instanceNode->parent();
        for (const QvTreeNode* s = parent ? parent->firstChild() : instanceNode->tree()->first(); s;
             s = s->nextSibling()) {
            if (s == instanceNode)
                continue;
            const QvTreeNode* first = s->firstChild();
            if (first && (!first->text().isEmpty() || first->hasChildren()))
                return true;
        }
        return false;
    });
}

// A group the structure left unnamed gets "G", its number and "O" or "R" as its name, and its name
// path as its description ("G1O", "PATIENT.G3R"): the description's last part tells, in any case.
bool IsGeneratedGroup(const TMsgElement& element) {
    if (element.Kind() != meGrp)
        return false;
    const QString& d = element.Description();
    // Without a dot lastIndexOf gives -1, so the whole description is tested.
    const QStringView last = QStringView(d).mid(d.lastIndexOf(u'.') + 1);
    if (last.size() < 3 || last.front().toUpper() != u'G')
        return false;
    const QChar usage = last.back().toUpper();
    if (usage != u'O' && usage != u'R')
        return false;
    // Only the middle must be digits, so "G3R" and "g12o" pass while "GR" fails the size test and
    // "G3X" fails the usage test.
    for (QChar c : last.mid(1, last.size() - 2))
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

namespace {

// The coding-system table: on a third or sixth component it is kept back as a last resort.
const QString kCodingSystemTable = QStringLiteral("0396");

QString childTable(const QvTreeNode* parentNode, int index) {
    // Gives an empty id when there is no parent node or no child at that index.
    const TMsgElement* child = parentNode ? TMsgElement::Of(parentNode->child(index)) : nullptr;
    return child ? child->Table() : QString();
}

QString elementTableId(const TMsgElement& element) {
    const QvTreeNode* node = element.TreeNode();
    // The index is zero-based among siblings, so 2 and 5 are the third and sixth components.
    const int index = node ? node->index() : -1;
    QString id = element.Table();
    QString held;
    // The coding-system table is held and used only if nothing else is found.
    if (id == kCodingSystemTable && (index == 2 || index == 5)) {
        held = id;
        id.clear();
    }
    const TMsgElement* parent = element.TreeParent();
    // A component or subcomponent without its own table inherits its parent's table.
    if (id.isEmpty() && element.Kind() >= meComp && parent) {
        id = parent->Table();
        if (id.isEmpty()) {
            const QString& type = parent->DataType();
            const bool coded = type == u"CE" || type == u"CNE" || type == u"CWE";
            // For coded parents, components from the fourth on take the fourth component's table
            // and earlier ones the first's: component 5 (index 4) of a CWE field takes index 3.
            id = childTable(parent->TreeNode(), coded && index >= 3 ? 3 : 0);
        }
    }
    return id.isEmpty() ? held : id;
}

}  // namespace

std::unique_ptr<THL7Table> GetElementTable(const TMsgElement& element, const QvStorageRef& tableStorage) {
    // Only fields and below have tables; null is also returned without storage, without an id, or
    // when LoadTable reports failure.
    if (element.Kind() < meFld || !tableStorage)
        return nullptr;
    const QString id = elementTableId(element);
    std::unique_ptr<THL7Table> table;
    if (id.isEmpty() || !LoadTable(tableStorage, id, table))
        return nullptr;
    return table;
}

// ---- named string properties -------------------------------------------------------------------------

bool TMsgElement::stringProperty(const QString& name, QString& value) const {
    // Names match case-insensitively; "LongName" reads the same member as "Description", and an
    // unknown name returns false with value untouched.
    static const std::pair<const char16_t*, QString TMsgElement::*> kTexts[] = {
        {u"Name", &TMsgElement::FName},
        {u"Description", &TMsgElement::FDescription},
        {u"LongDescription", &TMsgElement::FLongDescription},
        {u"LongName", &TMsgElement::FDescription},
        {u"DataType", &TMsgElement::FDataType},
        {u"Table", &TMsgElement::FTable},
        {u"ItemNo", &TMsgElement::FItemNo},
        {u"Reference", &TMsgElement::FReference},
        {u"Predicate", &TMsgElement::FPredicate},
        {u"UsageNote", &TMsgElement::FUsageNote},
        {u"HL7Usage", &TMsgElement::FHL7Usage},
        {u"ReviewNote", &TMsgElement::FReviewNote},
        {u"DesignNote", &TMsgElement::FDesignNote},
        {u"OtherNote", &TMsgElement::FOtherNote},
        {u"IntRevNote", &TMsgElement::FIntRevNote},
        {u"UsageExtension", &TMsgElement::FUsageExtension},
        {u"DocLink", &TMsgElement::FDocLink},
        {u"SegLib", &TMsgElement::FSegLib},
    };
    for (const auto& [key, field] : kTexts)
        if (name.compare(QString::fromUtf16(key), Qt::CaseInsensitive) == 0) {
            value = this->*field;
            return true;
        }
    if (name.compare(QStringLiteral("Value"), Qt::CaseInsensitive) == 0) {
        value = Value();
        return true;
    }
    return false;
}

bool TMEField::stringProperty(const QString& name, QString& value) const {
    // Adds "Regex" for fields and defers every other name to the element table.
    if (name.compare(QStringLiteral("Regex"), Qt::CaseInsensitive) == 0) {
        value = Regex();
        return true;
    }
    return TMsgElement::stringProperty(name, value);
}

bool HasStringProperty(const QvNamedStrings& object, const QString& name) {
    QString value;
    // Goes through the object's own stringProperty, so a field's "Regex" is seen.
    if (!object.stringProperty(name, value) || value.isEmpty())
        return false;
    return !(name.compare(QStringLiteral("Regex"), Qt::CaseInsensitive) == 0 && value == u"\"\"");
}

void GetNoteLines(const QvNamedStrings& object, const QString& name, QStringList& lines) {
    QString value;
    // On failure the current prompter beeps and shows the message, and lines keep their old
    // content; on success they are replaced, not appended to.
    if (!object.stringProperty(name, value)) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Unable to retreive ") + name + QStringLiteral("Note"));
        return;
    }
    lines = QvText::fromCommaText(value);
}

// ---- length statistics -------------------------------------------------------------------------------

void TMsgElemStats::addSeparator() {
    // A delimiter adds one to each length sum, including OwnLength, but is not an element, so
    // ElementCount stays.
    ++StoredLengthSum;
    ++SupportedLengthSum;
    ++ValueLengthSum;
    ++OwnLength;
    ++TotalLengthSum;
}

bool TMsgElemStats::hasFindingFor(const QvTreeNode* node) const {
    // Linear search comparing node pointers.
    for (const auto& finding : Findings)
        if (finding.second.get() == node)
            return true;
    return false;
}

namespace {

// Shared by one CheckLengths call: adjust picks raising over reporting, and every finding goes to
// result whichever stats are being counted.
struct LengthCheck {
    bool adjust;
    int roundOffTo;
    TMsgElemStats& result;  // where every finding goes

    // Sum 23 with roundOffTo 10 gives 30; 0 leaves the sum unchanged.
    int raised(int sum) const { return roundOffTo == 0 ? sum : NextMultipleAbove(sum, roundOffTo); }

    // Only TMEField elements have a value length; others count 0.
    static int valueLength(const TMsgElement& e) {
        const auto* field = dynamic_cast<const TMEField*>(&e);
        return field ? field->ValueLength() : 0;
    }

    void count(TMsgElement& e, TMsgElemStats& stats) const {
        stats.StoredLengthSum += e.StoredLength();
        stats.OwnLength += e.Length();
        stats.TotalLengthSum += e.Length();
        stats.ElementCount += 1;
        // Not-supported elements still count toward stored and total lengths, but not toward
        // supported or value sums.
        const bool supported = !QvUsage::isNotSupported(e.Optionality());
        if (supported) {
            stats.SupportedLengthSum += e.Length();
            stats.ValueLengthSum += valueLength(e);
        }
        if (!e.IsPrimitive())
            return;
        stats.PrimitiveCount += 1;
        if (e.InUse())
            stats.InUsePrimitiveCount += 1;
        const int value = valueLength(e);
        // Only supported primitives outside a not-supported branch are checked: stored 10 with a
        // value of 14 and roundOffTo 5 is raised to 15, or reported.
        if (e.StoredLength() < value && !e.BranchIsNS() && supported) {
            if (adjust)
                e.SetStoredLength(raised(value));
            else
                result.Findings.emplace_back(QStringLiteral("Values Length=Example VALUE LENGTH(s) [%1] exceeds maximum specified [%2]")
                                                 .arg(value)
                                                 .arg(e.StoredLength()),
                                             QvNodeRef(e.TreeNode()));
        }
    }

    // A chain of sibling nodes: each node's children are summed apart and compared with it.
    void walk(TMsgElemStats& totals, TMsgElemStats& direct, QvTreeNode* first) const {
        // totals receives only this sibling level. Deeper levels go to a fresh children stats,
        // used only to check the parent, while direct collects every component and subcomponent at
        // any depth.
        for (QvTreeNode* node = first; node; node = node->nextSibling()) {
            TMsgElement* e = TMsgElement::Of(node);
            if (!e)
                continue;
            if (QvTreeNode* child = node->firstChild()) {
                TMsgElemStats children;
                walk(children, direct, child);
                const TMsgElement* firstChild = TMsgElement::Of(child);
                const bool childSupported = firstChild && !QvUsage::isNotSupported(firstChild->Optionality());
                // A node with a supported first child adds one separator at this level for its
                // children.
                if (childSupported)
                    totals.addSeparator();
                // Three supported components of length 5 sum to 15 plus 2 separators, 17, so a
                // field of Length 15 is raised or reported with "[17] ... [15]".
                if (e->Length() < children.SupportedLengthSum && childSupported && !e->BranchIsNS()) {
                    if (adjust)
                        e->SetStoredLength(raised(children.SupportedLengthSum));
                    else
                        result.Findings.emplace_back(
                            QStringLiteral("Specified Length=CHILD ELEMENT LENGTH SUM [%1] exceeds maximum specified [%2]")
                                .arg(children.SupportedLengthSum)
                                .arg(e->Length()),
                            QvNodeRef(node));
                }
            }
            count(*e, totals);
            if (e->Kind() >= meComp)
                count(*e, direct);
            const TMsgElement* next = TMsgElement::Of(node->nextSibling());
            // A separator sits between a node and a next sibling that is supported.
            if (next && !QvUsage::isNotSupported(next->Optionality()))
                totals.addSeparator();
        }
    }
};

}  // namespace

std::unique_ptr<TMsgElemStats> CheckLengths(TMsgElement& element, bool adjust, int roundOffTo) {
    auto stats = std::make_unique<TMsgElemStats>();
    LengthCheck check{adjust, roundOffTo, *stats};
    // A primitive has no subtree, so only itself is counted and checked.
    if (element.IsPrimitive()) {
        check.count(element, *stats);
        return stats;
    }
    TMsgElemStats direct;
    if (QvTreeNode* node = element.TreeNode())
        check.walk(*stats, direct, node->firstChild());
    // A not-supported element contributes no supported or value length, whatever its children
    // gave.
    if (QvUsage::isNotSupported(element.Optionality())) {
        stats->SupportedLengthSum = 0;
        stats->ValueLengthSum = 0;
    }
    // OwnLength becomes the element's stored length, replacing what walk summed.
    stats->OwnLength = element.StoredLength();
    // Groups, segments and not-supported branches are summed but not compared.
    if (element.Kind() < meFld || element.BranchIsNS())
        return stats;
    // In adjust mode OwnLength is updated, so the second check uses the raised length: sums 17 and
    // 25 with roundOffTo 0 raise it to 17, then to 25.
    const auto overSum = [&](int sum, const QString& finding) {
        if (stats->OwnLength >= sum)
            return;
        if (adjust) {
            element.SetStoredLength(check.raised(sum));
            stats->OwnLength = element.StoredLength();
        } else {
            stats->Findings.emplace_back(finding.arg(sum).arg(stats->OwnLength), QvNodeRef(element.TreeNode()));
        }
    };
    overSum(stats->SupportedLengthSum, QStringLiteral("Specified Length=CHILD LENGTH SUM [%1] exceeds maximum specified [%2]"));
    overSum(stats->ValueLengthSum, QStringLiteral("Actual Length=VALUE LENGTH SUM [%1] exceeds maximum specified [%2]"));
    return stats;
}

// Top-level siblings only; not-supported ones are skipped entirely.
std::unique_ptr<TMsgElemStats> GetTreeStats(const QvTree& tree, bool adjust, int roundOffTo) {
    if (tree.isEmpty())
        return nullptr;
    auto total = std::make_unique<TMsgElemStats>();
    for (QvTreeNode* node = tree.first(); node; node = node->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e || QvUsage::isNotSupported(e->Optionality()))
            continue;
        const auto stats = CheckLengths(*e, adjust, roundOffTo);
        total->StoredLengthSum += stats->StoredLengthSum;
        total->SupportedLengthSum += stats->SupportedLengthSum;
        total->ValueLengthSum += stats->ValueLengthSum;
        total->OwnLength += stats->OwnLength;
        total->TotalLengthSum += stats->TotalLengthSum;
        total->ElementCount += stats->ElementCount;
        total->PrimitiveCount += stats->PrimitiveCount;
        total->InUsePrimitiveCount += stats->InUsePrimitiveCount;
        // Only the first finding for a node is kept, within one element's list or across elements,
        // even when a later one has different text.
        for (auto& finding : stats->Findings)
            if (!total->hasFindingFor(finding.second.get()))
                total->Findings.push_back(finding);
    }
    return total;
}
