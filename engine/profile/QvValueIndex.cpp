/*
 * Keeps a key index over a value tree's roots, finds profile nodes by path, text or level, copies
 * and exports trees, and filters the value repository against a profile. A value tree holds keys
 * as roots and their values as children; IndexValueTree sets their images and rebuilds the index.
 * QvRepositoryFilter finds each profile leaf's key through that index, so the index must be
 * current. In delete mode the filter removes nodes as it goes and reindexes at the end; otherwise
 * it only fills the report.
 */
#include "engine/profile/QvValueIndex.h"

#include "engine/profile/EngineHelpers.h"
#include "engine/generation/MessageValues.h"
#include "engine/generation/TRuleXML.h"
#include "engine/profile/QvProfileTree.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/text/TextRoutines.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"

#include <algorithm>
#include <set>

namespace {

// Node images of value trees.
constexpr int kKeyWithValuesImage = 0;
constexpr int kKeyWithValuesSelectedImage = 1;
constexpr int kValueImage = 2;
constexpr int kKeyWithoutValuesImage = 10;
// Node images of a value-set tree linked to its profile.
constexpr int kLinkedElementImage = 4;
constexpr int kLinkedValueImage = 3;
constexpr int kRepeatedBranchState = 2;
constexpr int kRepetitionState = 1;

// Deeper levels get this many tabs at most: level 1 gets none, and level 14 gets 9.
constexpr int kMaxXmlIndent = 9;

const QString kAlphaNumerics = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
const QString kBracketTexts = QStringLiteral("{[,]},[{,}]");
// Two double-quote characters: the value the vfQuotes check treats as offending.
const QString kNullValue = QStringLiteral("\"\"");

// The number of a path piece; -1 when the piece is not a number.
int pathNumber(const QString& piece) {
    bool ok = false;
    const int n = piece.toInt(&ok);
    return ok ? n : -1;
}

// The field of the segment with that sequence number: only the segment's own fields count.
QvTreeNode* fieldOfSegment(QvTreeNode* segment, int sequence) {
    // Matches by sequence number, not by position, and looks only at the segment's direct
    // children.
    for (QvTreeNode* n = segment->firstChild(); n; n = n->nextSibling())
        if (const TMsgElement* e = TMsgElement::Of(n); e && e->Kind() == meFld && e->Sequence() == sequence)
            return n;
    return nullptr;
}

QvTreeNode* copySubtree(QvTreeNode* source, QvTree& tree, QvTreeNode* parent, bool first) {
    // Every copy is a new TMEField whatever the source's kind, carrying the source's attributes.
    auto* copy = new TMEField;
    if (const TMsgElement* e = TMsgElement::Of(source))
        copy->Assign(*e);
    // Only the top of the copy goes first under parent (it becomes the first root when parent is
    // null); its descendants keep source order.
    QvTreeNode* node = first ? tree.addChildFirst(parent, source->text(), copy) : tree.addChild(parent, source->text(), copy);
    // Assign copied the original's node and parent: a copy belongs to the new tree, and its use
    // counts must never reach into the source tree.
    copy->SetParent(TMsgElement::Of(parent));
    copy->SetTreeNode(node);
    for (QvTreeNode* child = source->firstChild(); child; child = child->nextSibling())
        copySubtree(child, tree, node, false);
    return node;
}

// A node with children becomes an element tagged with its text; a childless node is the text
// content of its parent.
void appendXmlNodes(QvTreeNode* node, QStringList& lines) {
    for (; node; node = node->nextSibling()) {
        if (!node->hasChildren()) {
            // A text: the content of its parent; whatever follows it at this level is not written.
            if (!lines.isEmpty())
                lines.last() += EscapeXmlText(node->text());
            return;
        }
        const QString indent(qMin(node->level() - 1, kMaxXmlIndent), u'\t');
        lines.append(indent + u'<' + node->text() + u'>');
        appendXmlNodes(node->firstChild(), lines);
        const QString closing = QStringLiteral("</") + node->text() + u'>';
        // An element holding only text closes on its own line (<a>text</a>); one with element
        // children closes on a new, indented line.
        if (node->firstChild()->hasChildren())
            lines.append(indent + closing);
        else
            lines.last() += closing;
    }
}

const char16_t* valueFilterName(quint32 bit) {
    switch (bit) {
    case vfRegex: return u"Regex";
    case vfLength: return u"Length";
    case vfQuotes: return u"Qoutes";  // the stored spelling
    case vfEmpty: return u"Empty";
    case vfTable: return u"Table";
    case vfNoRefInProfile: return u"No Ref in Profile";
    case vfNoValues: return u"No Values";
    default: return u"";
    }
}

// Call checkLeaf for every profile leaf before checkUnreached, which treats every key that
// checkLeaf never recorded as unreferenced; call finish last.
class QvRepositoryFilter {
public:
    QvRepositoryFilter(QvTree& values, QvValueIndex& index, quint32 bits, std::vector<QvFilterReportLine>* report)
        : values_(values), index_(index), bits_(bits), report_(report) {}

    void checkLeaf(QvTreeNode* leaf);
    void checkUnreached();
    void finish();

private:
    // A null report means offending nodes are removed instead of listed.
    bool deleting() const { return report_ == nullptr; }
    // Reports the node; in delete mode removes it (a key also from the index).
    void offend(quint32 bit, QvTreeNode* key, QvTreeNode* node);
    bool valueOffends(quint32 bit, const TMsgElement& leaf, const QString& value);

    QvTree& values_;
    QvValueIndex& index_;
    quint32 bits_;
    std::vector<QvFilterReportLine>* report_;
    // Keys already checked: a key shared by several leaves is checked against the first leaf only.
    std::set<const QvTreeNode*> reached_;
    QvRegex regex_;
};

void QvRepositoryFilter::offend(quint32 bit, QvTreeNode* key, QvTreeNode* node) {
    const QString line = QString::fromUtf16(valueFilterName(bit)) + u'=' + key->text() + u'=' + node->text();
    if (!deleting()) {
        report_->push_back({line, QvNodeRef(node)});
        return;
    }
    // Only a root is a key and has an index entry; a value node is just removed from the tree.
    if (!node->parent())
        index_.Remove(node);
    values_.remove(node);
}

bool QvRepositoryFilter::valueOffends(quint32 bit, const TMsgElement& leaf, const QString& value) {
    switch (bit) {
    case vfRegex: {
        const auto* field = dynamic_cast<const TMEField*>(&leaf);
        // A leaf that is not a TMEField never fails this test. A pattern that does not compile
        // counts as a mismatch, since RegexMatch then gives false.
        return field && !TextMatchesRegex(regex_, value, field->ValueSource().VSRegExp());
    }
    // With Length 5, "ABCDEF" offends and "ABCDE" does not.
    case vfLength: return value.size() > leaf.Length();
    case vfQuotes: return value == kNullValue;
    case vfEmpty: return value.isEmpty();
    case vfTable: return !leaf.Table().isEmpty();
    default: return false;
    }
}

void QvRepositoryFilter::checkLeaf(QvTreeNode* leafNode) {
    const TMsgElement* leaf = TMsgElement::Of(leafNode);
    QvTreeNode* key = index_.Find(ValueKeyOfNode(leafNode));
    // Skipped: a leaf without an element, a key missing from the index, and a key already reached.
    if (!leaf || !key || !reached_.insert(key).second)
        return;
    // A key without values is reported as the key itself, so its text appears twice in the line.
    if ((bits_ & vfNoValues) && !key->hasChildren()) {
        offend(vfNoValues, key, key);
        return;
    }
    static constexpr quint32 kValueBits[] = {vfRegex, vfLength, vfQuotes, vfEmpty, vfTable};
    for (QvTreeNode* value = key->firstChild(); value;) {
        // Taken first because offend may remove value in delete mode.
        QvTreeNode* next = value->nextSibling();
        for (quint32 bit : kValueBits) {
            if (!(bits_ & bit) || !valueOffends(bit, *leaf, value->text()))
                continue;
            offend(bit, key, value);
            if (deleting())
                break;  // the value is gone: go on with the one after it
        }
        value = next;
    }
}

void QvRepositoryFilter::checkUnreached() {
    if (!(bits_ & vfNoRefInProfile))
        return;
    for (QvTreeNode* key = values_.first(); key;) {
        QvTreeNode* next = key->nextSibling();
        if (!reached_.count(key))
            offend(vfNoRefInProfile, key, key);
        key = next;
    }
}

void QvRepositoryFilter::finish() {
    // Reindexing also resets the images, so a key that lost all its values shows as a key without
    // values.
    if (deleting())
        IndexValueTree(values_, index_);
}

}  // namespace

// ---- value index --------------------------------------------------------------------------------

void QvValueIndex::Add(const QString& key, QvTreeNode* node) {
    // Entries keep insertion order until Sort; sorted_ records whether that order is already
    // sorted.
    entries_.push_back({key, QvNodeRef(node)});
    // After "A" and "C", adding "B" clears sorted_ and Find searches linearly; adding "C" again
    // keeps it set.
    sorted_ = entries_.size() <= 1 || (sorted_ && !(key < entries_[entries_.size() - 2].key));
}

void QvValueIndex::Sort() {
    // Stable, so equal keys keep their insertion order and both searches find the same entry.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    sorted_ = true;
}

QvTreeNode* QvValueIndex::Find(const QString& key) const {
    if (sorted_) {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& e, const QString& k) { return e.key < k; });
        // Starting from the first entry with the key, entries whose node reference yields null are
        // passed over.
        for (; it != entries_.end() && it->key == key; ++it)
            if (QvTreeNode* node = it->node.get())
                return node;
        return nullptr;
    }
    for (const Entry& e : entries_)
        if (e.key == key && e.node)
            return e.node.get();
    return nullptr;
}

void QvValueIndex::Remove(const QvTreeNode* node) {
    // Removes every entry for the node. The remaining order is unchanged, so sorted_ still holds.
    std::erase_if(entries_, [&](const Entry& e) { return e.node.get() == node; });
}

// ---- small converters ---------------------------------------------------------------------------

QString BoolToBitText(bool flag) { return flag ? QStringLiteral("1") : QStringLiteral("0"); }
QString BoolToYesNoLetter(bool flag) { return flag ? QStringLiteral("Y") : QStringLiteral("N"); }
bool BitTextToBool(const QString& text) { return text == u"1"; }

QString TextBeforeDot(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? text : text.left(dot);
}

bool IsAlphaNumeric(const QString& text) { return !text.isEmpty() && kAlphaNumerics.contains(text); }

bool RegexMatch(QvRegex& regex, const QString& pattern, const QString& text) {
    // Gives false on a pattern that does not compile; the pattern is compiled again on every call.
    return regex.compile(pattern) && regex.match(text);
}

bool TextMatchesRegex(QvRegex& regex, const QString& text, const QString& pattern) {
    return RegexMatch(regex, pattern, text);
}

// ---- finding nodes ------------------------------------------------------------------------------

// Our rule, differing from the plain lookup steps: the field is looked up among the fields of its
// own segment only (the steps would run on into the next segment when this one lacks the field),
// and components and subcomponents count from 1 like every other path of the system.
QvTreeNode* FindNodeByPath(const QvTree& tree, const QString& path) {
    // "PID[2].3.1" finds segment PID with the repetition dropped, then its own field with sequence
    // 3, then that field's first child.
    const QStringList pieces = path.split(u'.');
    QString segmentName = pieces.value(0);
    if (const qsizetype bracket = segmentName.indexOf(u'['); bracket >= 0)
        segmentName.truncate(bracket);  // the repetition is read, not used
    QvTreeNode* node = QvPathSteps::findSegment(tree, segmentName);
    if (!node)
        return nullptr;
    for (int i = 1; i < pieces.size() && i <= 3; ++i) {  // field, component, subcomponent
        const int number = pathNumber(pieces.at(i));
        // A non-number piece returns the node reached so far; a missing field or child returns
        // null. Pieces after the third are ignored.
        if (number < 0)
            return node;
        node = i == 1 ? fieldOfSegment(node, number) : QvPathSteps::childAt(node, number - 1);
        if (!node)
            return nullptr;
    }
    return node;
}

QvTreeNode* FindNodeByElementPath(const QString& path, const QvTree& tree) {
    for (QvTreeNode* n = tree.first(); n; n = n->next())
        if (const TMsgElement* e = TMsgElement::Of(n); e && e->GetSegmentPathRep(QStringLiteral(".")) == path)
            return n;
    return nullptr;
}

QvTreeNode* FindNodeByText(const QvTree& tree, const QString& text, QvTreeNode* start, bool makeVisible) {
    // The search includes start itself, compares without case, and opens every ancestor when
    // asked.
    for (QvTreeNode* n = start ? start : tree.first(); n; n = n->next()) {
        if (n->text().compare(text, Qt::CaseInsensitive) != 0)
            continue;
        if (makeVisible)
            for (QvTreeNode* p = n->parent(); p; p = p->parent())
                p->setExpanded(true);
        return n;
    }
    return nullptr;
}

QvTreeNode* FindNextNodeAtLevel(const QString& text, int level, QvTreeNode* node) {
    // Starts after node, compares with case and skips nodes without data; the Prev variant mirrors
    // this going backwards.
    for (QvTreeNode* n = node ? node->next() : nullptr; n; n = n->next())
        if (n->level() == level && n->data() && n->text() == text)
            return n;
    return nullptr;
}

QvTreeNode* FindPrevNodeAtLevel(const QString& text, int level, QvTreeNode* node) {
    for (QvTreeNode* n = node ? node->prev() : nullptr; n; n = n->prev())
        if (n->level() == level && n->data() && n->text() == text)
            return n;
    return nullptr;
}

// ---- tree helpers -------------------------------------------------------------------------------

QvTreeNode* CopySegmentToTree(QvTreeNode* segment, QvTree& tree) {
    return segment ? copySubtree(segment, tree, nullptr, true) : nullptr;
}

QString StructureFromListing(const QStringList& lines) {
    QString text = QStringLiteral("MSH");
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QvText::trim(lines.at(i));
        const qsizetype tab = line.indexOf(u'\t');
        const QString element = QvText::trim(tab < 0 ? line : line.left(tab));
        const QString comment = tab < 0 ? QString() : QvText::trim(line.mid(tab + 1));
        QString description;
        const qsizetype open = comment.indexOf(QStringLiteral("--- "));
        const qsizetype close = comment.indexOf(QStringLiteral(" begin"));
        if (open >= 0 && close > open)
            description = u'(' + QvText::trim(comment.mid(open + 4, close - open - 4)) + u')';
        if (!element.isEmpty() && kBracketTexts.contains(element))
            text += element + description;
        else if (!element.isEmpty())
            text += u',' + element;
    }
    return text;
}

void XmlTextFromTree(const QvTree& tree, QStringList& lines) {
    QStringList out;
    // The first node is not written; output starts at the node after it in tree order, together
    // with that node's following siblings.
    if (QvTreeNode* first = tree.first(); first && first->next())
        appendXmlNodes(first->next(), out);
    out.prepend(XmlDeclarationLine());
    lines = out;
}

void AddQipValueElement(QvTreeNode* node) {
    if (!node)
        return;
    // Adds a required ST subcomponent of length 199 named value<n>. It becomes the last child of
    // node when node's parent has data type QIP, or goes after node when node's grandparent has
    // it; otherwise nothing changes.
    const TMsgElement* parent = TMsgElement::Of(node->parent());
    const TMsgElement* grandparent = node->parent() ? TMsgElement::Of(node->parent()->parent()) : nullptr;
    const bool below = parent && parent->DataType() == u"QIP";
    const bool after = !below && grandparent && grandparent->DataType() == u"QIP";
    if (!below && !after)
        return;
    auto* value = new TMEField;
    value->SetKind(meSub);
    value->SetDataType(QStringLiteral("ST"));
    value->SetLength(199);
    value->SetOptionality(meRequired);
    QvTree& tree = *node->tree();
    if (below) {
        // A node with two children gives "value3"; when adding after node, the parent's child
        // count before the add is used.
        value->SetName(QStringLiteral("value") + QString::number(node->childCount() + 1));
        tree.addChild(node, value->Name(), value);
    } else {
        value->SetName(QStringLiteral("value") + QString::number(node->parent()->childCount() + 1));
        tree.add(node, value->Name(), value);
    }
    NormaliseProfileTree(tree, false);
}

void LinkTreeToProfile(const QvTree& profileTree, QvTreeNode* node) {
    for (; node; node = node->nextSibling()) {
        const qsizetype dash = node->text().indexOf(QStringLiteral(" - "));
        // "PID.3 - Patient ID" is looked up as "PID.3"; a key with no matching profile node stays
        // unlinked.
        const QString path = dash < 0 ? node->text() : node->text().left(dash);
        QvTreeNode* profileNode = FindNodeByElementPath(path, profileTree);
        TMsgElement* element = TMsgElement::Of(profileNode);
        if (!element)
            continue;
        node->setImageIndex(kLinkedElementImage);
        node->setData(element);
        // Linked both ways: the node holds the element, and the element holds its value-set node.
        element->SetValueSetNode(node);
        if (IsInRepeatedBranch(*element))
            node->setStateIndex(node->text().contains(u'(') ? kRepetitionState : kRepeatedBranchState);
        for (QvTreeNode* value = node->firstChild(); value; value = value->nextSibling()) {
            value->setImageIndex(kLinkedValueImage);
            // A value's children are keys again and are linked by the same rule.
            LinkTreeToProfile(profileTree, value->firstChild());
        }
    }
}

void ResetTreeExpansion(QvTree& tree) {
    tree.beginUpdate();
    for (int i = 0; i < tree.topLevelCount(); ++i) {
        QvTreeNode* root = tree.topLevel(i);
        root->setExpanded(false, true);
        root->setExpanded(true);
    }
    tree.endUpdate();
}

// ---- value repository ---------------------------------------------------------------------------

void FilterValueRepository(const QvTree& profileTree, QvTree& values, QvValueIndex& index, quint32 bits,
                           std::vector<QvFilterReportLine>* report) {
    // A given report only ever holds this run's lines, but an empty tree leaves it untouched.
    if (profileTree.isEmpty() || values.isEmpty())
        return;
    if (report)
        report->clear();
    QvRepositoryFilter filter(values, index, bits, report);
    // Every childless profile node is a leaf, taken in tree order; the first leaf that reaches a
    // key decides which checks its values get.
    for (QvTreeNode* n = profileTree.first(); n; n = n->next())
        if (!n->hasChildren())
            filter.checkLeaf(n);
    filter.checkUnreached();
    filter.finish();
}

void IndexValueTree(QvTree& values, QvValueIndex& index) {
    // Rebuilt from scratch: every root enters the index under its text, and every non-root node is
    // a value that marks its parent as a key with values.
    index.Clear();
    values.forEach([&](QvTreeNode* node) {
        if (QvTreeNode* parent = node->parent()) {
            node->setImageIndex(kValueImage);
            parent->setImageIndex(kKeyWithValuesImage);
            parent->setSelectedIndex(kKeyWithValuesSelectedImage);
        } else {
            node->setImageIndex(kKeyWithoutValuesImage);
            index.Add(node->text(), node);
        }
    });
    values.sortChildren(nullptr, true);
    // Sorting once after all the adds lets Find use binary search.
    index.Sort();
}

void QvValueTrees::addValueLines(QvTree& values, const QStringList& lines) {
    // A selected value stands for its key, which is its parent; with no selection nothing is
    // added.
    QvTreeNode* key = values.selected();
    if (!key)
        return;
    if (key->parent())
        key = key->parent();
    for (const QString& line : lines) {
        const QString value = QvText::trimLeft(line);
        if (value.isEmpty())
            continue;
        bool known = false;
        // A value the key already has, compared with case, is not added again. This also covers
        // repeats within lines, since each new value is already a child when the next line comes.
        for (QvTreeNode* v = key->firstChild(); v && !known; v = v->nextSibling())
            known = v->text() == value;
        if (!known)
            values.addChild(key, value)->setImageIndex(kValueImage);
    }
}
