/*
 * Tests for QvTree: placing and moving nodes, cached sibling and absolute indexes, navigation,
 * QvNodeRef weak references, node data detaching and ownership, single and multiple selection,
 * expansion, outline save and load, observers and batches, sorting, and the arena mode with lazy
 * nodes, text and child sources and deferred children. The helpers build a tree from a bracket
 * shape such as "A[B C[D]] E" and read it back through public navigation only. expectConsistent
 * compares every cached number with a fresh preorder walk, so most tests call it after their
 * edits.
 */
#include "platform/QvTree.h"
#include "tests/TreeTestSupport.h"

#include "platform/QvError.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <malloc.h>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// Builds a tree from "A[B C[D]] E": names separated by blanks, brackets hold children.
void build(QvTree& tree, const QString& shape) {
    // The back of parents is where names are added; nullptr stands for the top level.
    std::vector<QvTreeNode*> parents{nullptr};
    QvTreeNode* last = nullptr;
    QString name;
    // Adds any pending name under the current parent and remembers it as last, so a following '['
    // can make it a parent.
    auto flush = [&] {
        if (!name.isEmpty())
            last = tree.addChild(parents.back(), name);
        name.clear();
    };
    for (QChar c : shape) {
        // The pending name is added before a bracket changes the parent. For "A[B C[D]] E", A is
        // added, '[' pushes A, B and C go under A, '[' pushes C, D goes under C, the two ']' pop
        // back to the top, and E is added there.
        if (c == u' ' || c == u'[' || c == u']')
            flush();
        if (c == u'[')
            parents.push_back(last);
        else if (c == u']')
            parents.pop_back();
        else if (c != u' ')
            name += c;
    }
    // Adds a final name that no separator follows, such as E.
    flush();
}

// The inverse of build, read through the public navigation only (not the cached indexes).
QString shapeOf(const QvTreeNode* first) {
    QStringList parts;
    for (const QvTreeNode* n = first; n; n = n->nextSibling())
        parts << (n->hasChildren() ? n->text() + u'[' + shapeOf(n->firstChild()) + u']' : n->text());
    return parts.join(u' ');
}

QString shapeOf(const QvTree& tree) { return shapeOf(tree.first()); }

QString textsOf(const std::vector<QvTreeNode*>& nodes) {
    QStringList texts;
    for (const QvTreeNode* n : nodes)
        texts << n->text();
    return texts.join(u' ');
}

std::vector<QvTreeNode*> preorder(const QvTree& tree) {
    std::vector<QvTreeNode*> nodes;
    // forEach visits in preorder, which is the order absoluteIndex and nodeAt are checked against.
    tree.forEach([&](QvTreeNode* n) { nodes.push_back(n); });
    return nodes;
}

// Checks every cached number against the structure: index among siblings, absolute index,
// nodeAt and count. Stale caches after an edit show up here.
void expectConsistent(const QvTree& tree) {
    const auto nodes = preorder(tree);
    // ASSERT because the loop below indexes by the walk's size.
    ASSERT_EQ(tree.count(), int(nodes.size()));
    for (int i = 0; i < int(nodes.size()); ++i) {
        QvTreeNode* n = nodes[i];
        SCOPED_TRACE(n->text().toStdString());
        EXPECT_EQ(n->absoluteIndex(), i);
        EXPECT_EQ(tree.nodeAt(i), n);
        const QvTreeNode* p = n->parent();
        // A top-level node's index is checked through topLevel, any other node's through its
        // parent's child().
        EXPECT_EQ(p ? p->child(n->index()) : tree.topLevel(n->index()), n);
    }
    // Both ends past the range must give null rather than a node.
    EXPECT_EQ(tree.nodeAt(int(nodes.size())), nullptr);
    EXPECT_EQ(tree.nodeAt(-1), nullptr);
}

using Convenience = QvTreeNode* (QvTree::*)(QvTreeNode*, const QString&, QvNodeData*);

// fault describes the failure that the case would show.
struct AttachCase {
    const char* fault;
    QString target;  // empty: null target
    QvAttach mode;
    Convenience convenience;  // the short form that must behave as attach with this mode
    QString expected;
};

// Every mode is run twice, through attach and through the short form, and both must give the same
// shape. A null target means the top level.
TEST(QvTree, AttachModesPlaceNodeWhereTheModeSays) {
    const QString start = QStringLiteral("A[B C] D");
    const std::vector<AttachCase> cases = {
        {"AddChild not last child", "C", QvAttach::AddChild, &QvTree::addChild, "A[B C[X]] D"},
        {"AddChild null not top level end", "", QvAttach::AddChild, &QvTree::addChild, "A[B C] D X"},
        {"AddChildFirst not first child", "A", QvAttach::AddChildFirst, &QvTree::addChildFirst, "A[X B C] D"},
        {"AddChildFirst null not top front", "", QvAttach::AddChildFirst, &QvTree::addChildFirst, "X A[B C] D"},
        {"Insert not before target", "C", QvAttach::Insert, &QvTree::insertBefore, "A[B X C] D"},
        {"Insert null not top level end", "", QvAttach::Insert, &QvTree::insertBefore, "A[B C] D X"},
        {"InsertAfter not after target", "B", QvAttach::InsertAfter, &QvTree::insertAfter, "A[B X C] D"},
        {"InsertAfter null not top level end", "", QvAttach::InsertAfter, &QvTree::insertAfter, "A[B C] D X"},
        {"Add not last sibling", "B", QvAttach::Add, &QvTree::add, "A[B C X] D"},
        {"Add null not last top level", "", QvAttach::Add, &QvTree::add, "A[B C] D X"},
        {"AddFirst not first sibling", "C", QvAttach::AddFirst, &QvTree::addFirst, "A[X B C] D"},
        {"AddFirst null not top front", "", QvAttach::AddFirst, &QvTree::addFirst, "X A[B C] D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        for (bool shortForm : {false, true}) {
            SCOPED_TRACE(shortForm ? "short form" : "attach");
            QvTree tree;
            build(tree, start);
            QvTreeNode* target = c.target.isEmpty() ? nullptr : findByText(tree, c.target);
            // Calls the short form through its member-function pointer, with no node data.
            QvTreeNode* x = shortForm ? (tree.*c.convenience)(target, "X", nullptr)
                                      : tree.attach(target, c.mode, "X");
            EXPECT_EQ(shapeOf(tree), c.expected);
            // The returned node must be the X now in the tree.
            EXPECT_EQ(findByText(tree, "X"), x);
            expectConsistent(tree);
        }
    }
}

struct MoveCase {
    const char* fault;
    QString node;
    QString target;  // empty: null target
    QvAttach mode;
    bool accepted;
    QString expected;
};

// move refuses, returning false and leaving the tree as it was, when the target is the node itself
// or lies inside its subtree, whatever the mode. Otherwise the node goes with its subtree. For B
// InsertAfter C in A[B C[D] F], taking B out moves C to index 0, so B lands at 1: A[C[D] B F].
TEST(QvTree, MovePlacesSubtreeAndRefusesItsOwnSubtree) {
    const QString start = QStringLiteral("A[B C[D] F] E");
    const std::vector<MoveCase> cases = {
        {"target inside subtree accepted", "A", "D", QvAttach::AddChild, false, start},
        {"target child accepted as sibling", "C", "D", QvAttach::Insert, false, start},
        {"target self accepted", "C", "C", QvAttach::AddChild, false, start},
        {"target self accepted as sibling", "C", "C", QvAttach::InsertAfter, false, start},
        {"subtree left behind", "C", "", QvAttach::AddChild, true, "A[B F] E C[D]"},
        {"same parent forward off by one", "B", "C", QvAttach::InsertAfter, true, "A[C[D] B F] E"},
        {"same parent forward to end off by one", "B", "F", QvAttach::Add, true, "A[C[D] F B] E"},
        {"same parent backward off by one", "F", "B", QvAttach::Insert, true, "A[F B C[D]] E"},
        {"same parent backward to front", "F", "C", QvAttach::AddFirst, true, "A[F B C[D]] E"},
        {"top level forward off by one", "A", "E", QvAttach::InsertAfter, true, "E A[B C[D] F]"},
        {"move to own place changes tree", "C", "B", QvAttach::InsertAfter, true, start},
        {"first child of other parent", "E", "C", QvAttach::AddChildFirst, true, "A[B C[E D] F]"},
        {"into sibling's subtree", "B", "C", QvAttach::AddChild, true, "A[C[D B] F] E"},
        {"up to grandparent level", "D", "A", QvAttach::Insert, true, "D A[B C F] E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QvTree tree;
        build(tree, start);
        QvTreeNode* node = findByText(tree, c.node);
        QvTreeNode* target = c.target.isEmpty() ? nullptr : findByText(tree, c.target);
        tree.nodeAt(0);  // builds the cache, so a stale one after the move is caught
        EXPECT_EQ(tree.move(node, target, c.mode), c.accepted);
        // Refused moves expect the unchanged start shape.
        EXPECT_EQ(shapeOf(tree), c.expected);
        expectConsistent(tree);
    }
}

// In preorder A0 B1 C2 D3. X before B pushes D to 4; moving D to the top front makes it 0 and C 4
// (D A X B C); removing A leaves D alone.
TEST(QvTree, AbsoluteIndexNotStaleAfterInsertMoveRemove) {
    QvTree tree;
    build(tree, "A[B C] D");
    QvTreeNode* d = findByText(tree, "D");
    EXPECT_EQ(d->absoluteIndex(), 3);
    tree.insertBefore(findByText(tree, "B"), "X");
    EXPECT_EQ(d->absoluteIndex(), 4);
    EXPECT_EQ(tree.nodeAt(1)->text(), "X");
    tree.move(d, nullptr, QvAttach::AddChildFirst);
    EXPECT_EQ(d->absoluteIndex(), 0);
    EXPECT_EQ(tree.nodeAt(4)->text(), "C");
    tree.remove(findByText(tree, "A"));
    EXPECT_EQ(tree.count(), 1);
    EXPECT_EQ(tree.nodeAt(0), d);
    EXPECT_EQ(tree.nodeAt(1), nullptr);
}

// From A[B C D E]: X first makes E 4, removing C makes it 3, and moving E before B gives A[X E B
// D], with E at 1 and D at 3.
TEST(QvTree, IndexOfLaterSiblingsRenumberedAfterEdits) {
    QvTree tree;
    build(tree, "A[B C D E]");
    QvTreeNode* a = findByText(tree, "A");
    QvTreeNode* e = findByText(tree, "E");
    tree.addChildFirst(a, "X");
    EXPECT_EQ(e->index(), 4);
    tree.remove(findByText(tree, "C"));
    EXPECT_EQ(e->index(), 3);
    tree.move(e, findByText(tree, "B"), QvAttach::Insert);
    EXPECT_EQ(e->index(), 1);
    EXPECT_EQ(findByText(tree, "D")->index(), 3);
    expectConsistent(tree);
}

TEST(QvTree, NextAndPrevWalkEqualsPreorder) {
    QvTree tree;
    // Deep last children force next() to climb several levels at once.
    build(tree, "A[B[C[D]] E] F[G[H[I]]] J K[L]");
    const auto expected = preorder(tree);
    std::vector<QvTreeNode*> forward, backward;
    for (QvTreeNode* n = tree.first(); n; n = n->next())
        forward.push_back(n);
    for (QvTreeNode* n = tree.last(); n; n = n->prev())
        backward.insert(backward.begin(), n);
    EXPECT_EQ(textsOf(forward), textsOf(expected));
    EXPECT_EQ(textsOf(backward), textsOf(expected));
    // last() is the last node in preorder, the deepest last descendant L, not the last top-level
    // node K.
    EXPECT_EQ(tree.last()->text(), "L");
}

TEST(QvTree, NavigationHelpersReportLevelAncestryAndLastDescendant) {
    QvTree tree;
    build(tree, "A[B[C] D[E[F]]] G");
    QvTreeNode* a = findByText(tree, "A");
    QvTreeNode* f = findByText(tree, "F");
    // level() counts from 0 at the top, so F under A, D and E is 3. isDescendantOf counts a node
    // as its own descendant.
    EXPECT_EQ(a->parent(), nullptr);  // the hidden root must not show
    EXPECT_EQ(a->level(), 0);
    EXPECT_EQ(f->level(), 3);
    EXPECT_TRUE(f->isDescendantOf(a));
    EXPECT_TRUE(f->isDescendantOf(f));
    EXPECT_FALSE(a->isDescendantOf(f));
    EXPECT_FALSE(findByText(tree, "G")->isDescendantOf(a));
    // lastDescendant returns the last node of the subtree in preorder, and the node itself when it
    // has no children.
    EXPECT_EQ(a->lastDescendant(), f);
    EXPECT_EQ(f->lastDescendant(), f);
    EXPECT_EQ(a->nextSibling()->text(), "G");
    EXPECT_EQ(a->prevSibling(), nullptr);
    EXPECT_EQ(a->child(2), nullptr);
    EXPECT_EQ(tree.topLevel(2), nullptr);
}

TEST(QvTree, WeakRefNullOnceNodeOrAncestorRemoved) {
    QvTree tree;
    build(tree, "A[B[C] D] E");
    QvNodeRef c(findByText(tree, "C"));
    QvNodeRef c2(findByText(tree, "C"));  // a second ref shares the cell
    QvNodeRef d(findByText(tree, "D"));
    QvNodeRef e(findByText(tree, "E"));
    // Removing B takes C with it, so both refs to C read null while D and E stay reachable.
    tree.remove(findByText(tree, "B"));
    EXPECT_FALSE(c);
    EXPECT_EQ(c2.get(), nullptr);
    EXPECT_EQ(d.get(), findByText(tree, "D"));
    EXPECT_EQ(e->text(), "E");
    // clear nulls every remaining reference, and a ref built from null reads false.
    tree.clear();
    EXPECT_FALSE(d);
    EXPECT_FALSE(e);
    EXPECT_FALSE(QvNodeRef(nullptr));
}

TEST(QvTree, WeakRefNullAfterTreeDestroyed) {
    auto tree = std::make_unique<QvTree>();
    QvNodeRef a(tree->addChild(nullptr, "A"));
    // Destroying the tree nulls references into it.
    tree.reset();
    EXPECT_FALSE(a);
}

// Logs each detach it is told about and flips its flag only in its destructor, so a test can tell
// detaching from deleting.
class RecordingData : public QvNodeData {
public:
    RecordingData(QStringList* log, bool* alive) : log_(log), alive_(alive) { *alive_ = true; }
    ~RecordingData() override { *alive_ = false; }
    void nodeDetached(QvTreeNode* node) override { *log_ << node->text(); }

private:
    QStringList* log_;
    bool* alive_;
};

// Detaches run in reverse preorder, D, C, B, A, so each node comes after its descendants. The
// data-less node is skipped. The flags stay true because a default tree owns no data.
TEST(QvTree, RemoveDetachesEveryNodeDataChildrenFirstAndDeletesNone) {
    QStringList log;
    bool alive[5] = {};
    std::vector<std::unique_ptr<RecordingData>> data;
    for (bool& a : alive)
        data.push_back(std::make_unique<RecordingData>(&log, &a));
    QvTree tree;
    QvTreeNode* a = tree.addChild(nullptr, "A", data[0].get());
    QvTreeNode* b = tree.addChild(a, "B", data[1].get());
    tree.addChild(b, "C", data[2].get());
    tree.addChild(a, "D", data[3].get());
    tree.addChild(nullptr, "E", data[4].get());
    tree.addChild(b, "nodata");  // a node without data must not be dereferenced
    tree.remove(a);
    EXPECT_EQ(log, QStringList({"D", "C", "B", "A"}));
    for (bool on : alive)
        EXPECT_TRUE(on);
    log.clear();
    // A null parent removes all top-level nodes, leaving the tree empty.
    tree.removeChildren(nullptr);
    EXPECT_EQ(log, QStringList({"E"}));
    EXPECT_TRUE(tree.isEmpty());
}

// The node keeps its data's family, so that each way of giving a node data must set it.
TEST(QvTree, NodeTellsTheFamilyOfWhatItCarries) {
    // Overrides dataFamily so a node's cached family can be told from the default 0.
    struct Tagged : QvNodeData {
        quint8 dataFamily() const override { return 'T'; }
    } tagged;
    struct Plain : QvNodeData {
    } plain;
    QvTree tree;
    QvTreeNode* heap = tree.addChild(nullptr, "heap", &tagged);
    EXPECT_EQ(heap->dataFamily(), 'T');
    // Each setter stores the family of the new data: Plain gives 0, and so does null data.
    heap->setData(&plain);
    EXPECT_EQ(heap->dataFamily(), 0);
    heap->setData(&tagged);
    heap->setData(nullptr);
    EXPECT_EQ(heap->dataFamily(), 0);
    EXPECT_EQ(tree.addChild(nullptr, "none")->dataFamily(), 0);

    QvTree parse;
    // In an arena tree, addLazyChild is tried both inside an update and outside one; each path
    // must store the family.
    parse.useArena();
    parse.beginUpdate();
    QvTreeNode* top = parse.addChild(nullptr, "top", &tagged);
    QvTreeNode* lazy = parse.addLazyChild(top, &tagged, 1, 1);
    parse.endUpdate();
    QvTreeNode* told = parse.addLazyChild(top, &plain, 1, 1);  // outside an update: the told path
    EXPECT_EQ(top->dataFamily(), 'T');
    EXPECT_EQ(lazy->dataFamily(), 'T');
    EXPECT_EQ(told->dataFamily(), 0);
    told->setData(&tagged);
    EXPECT_EQ(told->dataFamily(), 'T');
}

// Destroying the tree must not call nodeDetached, so the log stays empty.
TEST(QvTree, DestructorDoesNotTellDataThatMayAlreadyBeGone) {
    QStringList log;
    bool alive = false;
    RecordingData data(&log, &alive);
    {
        QvTree tree;
        tree.addChild(nullptr, "A", &data);
    }
    EXPECT_TRUE(log.isEmpty());
}

TEST(QvTree, RemoveChildrenKeepsTheNodeItself) {
    QvTree tree;
    build(tree, "A[B C[D]] E");
    // The node stays, only its subtree goes.
    tree.removeChildren(findByText(tree, "A"));
    EXPECT_EQ(shapeOf(tree), "A E");
    expectConsistent(tree);
}

// Selecting C drops B: setSelected keeps a single selection. Deselecting a node that is not
// selected leaves C selected.
TEST(QvTree, SelectionSingleAndClearedWhenSelectedNodeRemoved) {
    QvTree tree;
    build(tree, "A[B C]");
    QvTreeNode* b = findByText(tree, "B");
    QvTreeNode* c = findByText(tree, "C");
    b->setSelected(true);
    c->setSelected(true);
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(c->isSelected());
    EXPECT_EQ(tree.selected(), c);
    b->setSelected(false);  // deselecting another node must not drop the selection
    EXPECT_EQ(tree.selected(), c);
    // Removing A removes the selected C, so selected() becomes null.
    tree.remove(findByText(tree, "A"));
    EXPECT_EQ(tree.selected(), nullptr);
}

namespace {

// The selected nodes in tree order, the primary one marked with "*".
QString selectionOf(const QvTree& tree) {
    // Walks selectionList in tree order and marks the primary with "*".
    QStringList names;
    for (const QvTreeNode* n : tree.selectionList())
        names << (n == tree.selected() ? "*" : "") + n->text();
    // Also counts the per-node flags, so the list, the flags and selectionCount must agree.
    int flagged = 0;
    tree.forEach([&](QvTreeNode* n) { flagged += n->isSelected() ? 1 : 0; });
    EXPECT_EQ(flagged, tree.selectionCount()) << "flags and count disagree";
    return names.join(' ');
}

}  // namespace

// Each case starts from a fresh A[B C[D]] E and compares the selection with its expected text, for
// example "B *D E" for the list E, B, D with primary D.
TEST(QvTree, MultipleSelectionKeepsFlagsPrimaryAndTreeOrder) {
    struct Case {
        const char* name;
        std::function<void(QvTree&)> act;
        const char* expected;
    };
    // Looks up nodes by text, keeping the order given, to show that setSelection reorders them.
    auto nodes = [](QvTree& t, std::initializer_list<const char*> names) {
        std::vector<QvTreeNode*> list;
        for (const char* n : names)
            list.push_back(findByText(t, n));
        return list;
    };
    const Case cases[] = {
        {"list comes in tree order, not in the order given",
         [&](QvTree& t) { t.setSelection(nodes(t, {"E", "B", "D"}), findByText(t, "D")); }, "B *D E"},
        {"primary outside the list is selected too",
         [&](QvTree& t) { t.setSelection(nodes(t, {"B"}), findByText(t, "E")); }, "B *E"},
        {"setSelected drops the others",
         [&](QvTree& t) {
             t.setSelection(nodes(t, {"B", "C", "E"}), findByText(t, "C"));
             t.setSelected(findByText(t, "B"));
         },
         "*B"},
        {"setSelected of the primary itself still drops the others",
         [&](QvTree& t) {
             t.setSelection(nodes(t, {"B", "C", "E"}), findByText(t, "C"));
             t.setSelected(findByText(t, "C"));
         },
         "*C"},
        {"deselecting the primary hands primacy to the first remaining node",
         [&](QvTree& t) {
             t.setSelection(nodes(t, {"B", "D", "E"}), findByText(t, "E"));
             findByText(t, "E")->setSelected(false);
         },
         "*B D"},
        {"deselecting another node keeps the primary",
         [&](QvTree& t) {
             t.setSelection(nodes(t, {"B", "D", "E"}), findByText(t, "E"));
             findByText(t, "B")->setSelected(false);
         },
         "D *E"},
        {"removing a subtree drops its selected nodes",
         [&](QvTree& t) {
             t.setSelection(nodes(t, {"B", "D", "E"}), findByText(t, "D"));
             t.remove(findByText(t, "C"));
         },
         "B E"},
        {"clearing the tree empties the selection",
         [&](QvTree& t) {
             t.setSelection(nodes(t, {"B", "D"}), findByText(t, "B"));
             t.clear();
         },
         ""},
        {"an empty selection with no primary", [&](QvTree& t) { t.setSelection({}, nullptr); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QvTree tree;
        build(tree, "A[B C[D]] E");
        c.act(tree);
        EXPECT_EQ(selectionOf(tree), c.expected);
        expectConsistent(tree);
    }
}

// A recursive expand reaches C and D under B. A non-recursive collapse of A leaves B still
// expanded.
TEST(QvTree, SetExpandedRecursiveReachesEveryDescendant) {
    QvTree tree;
    build(tree, "A[B[C] D] E");
    findByText(tree, "A")->setExpanded(true, true);
    EXPECT_TRUE(findByText(tree, "C")->isExpanded());
    EXPECT_TRUE(findByText(tree, "D")->isExpanded());
    EXPECT_FALSE(findByText(tree, "E")->isExpanded());
    findByText(tree, "A")->setExpanded(false);
    EXPECT_FALSE(findByText(tree, "A")->isExpanded());
    EXPECT_TRUE(findByText(tree, "B")->isExpanded());
}

// An empty tree saves as empty bytes. Otherwise each node writes one line in preorder, a tab per
// level and CRLF after every line, including the last.
TEST(QvTree, SaveOutlineBytesExact) {
    QvTree tree;
    EXPECT_EQ(tree.saveOutline(), QByteArray());
    build(tree, "A[B[C] D]");
    EXPECT_EQ(tree.saveOutline(), QByteArray("A\r\n\tB\r\n\t\tC\r\n\tD\r\n"));
}

// The bytes are Windows-1252: U+00E9 writes as 0xE9 and the euro sign as 0x80. Loading the bytes
// back gives the same lines.
TEST(QvTree, OutlineRoundTripKeepsWindows1252Characters) {
    QvTree tree;
    QvTreeNode* a = tree.addChild(nullptr, QStringLiteral("Caf\u00e9"));
    tree.addChild(a, QStringLiteral("Preis \u20ac"));
    const QByteArray bytes = tree.saveOutline();
    EXPECT_EQ(bytes, QByteArray("Caf\xe9\r\n\tPreis \x80\r\n"));
    QvTree back;
    back.loadOutline(bytes);
    EXPECT_EQ(back.outlineLines(), QStringList({QStringLiteral("Caf\u00e9"), QStringLiteral("\tPreis \u20ac")}));
}

TEST(QvTree, LoadOutlineCountsBlanksAsLevelsAndSkipsEmptyLines) {
    QvTree tree;
    // A leading blank and a tab each count as one level, so " \tC" is level 2. The empty line is
    // skipped, and a lone \r ends a line just as \n and CRLF do.
    tree.loadOutline("A\n B\r\n \tC\r\n\r\nD\rE\n\tF");
    EXPECT_EQ(shapeOf(tree), "A[B[C]] D E[F]");
    expectConsistent(tree);
}

TEST(QvTree, LoadOutlineReplacesPreviousContent) {
    QvTree tree;
    build(tree, "Old[Stuff]");
    tree.loadOutlineLines({"New"});
    EXPECT_EQ(shapeOf(tree), "New");
}

// Earlier versions wrote a top-level node without text as an empty line; the writer now refuses
// that node, and the reader takes such a line for the node where the next line needs a parent.
TEST(QvTree, AnEmptyTopLevelLineIsANodeOnlyWhereTheNextLineNeedsItsParent) {
    const struct {
        const char* fault;
        QByteArray outline;
        const char* shape;
    } rows[] = {
        {"the group's children land under the segment before it", "MSH\r\n\tF1\r\n\r\n\tPID\r\n\t\tF2\r\n",
         "MSH[F1] [PID[F2]]"},
        {"an empty line before a top-level line is a node", "A\r\n\r\nB\r\n", "A B"},
        {"a trailing empty line is a node", "A\r\n\r\n", "A"},
    };
    // In the first row the empty line becomes a text-less top-level node, because the indented PID
    // needs a parent. shapeOf prints that node's empty text before its brackets.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        QvTree tree;
        tree.loadOutline(row.outline);
        EXPECT_EQ(shapeOf(tree), row.shape);
        expectConsistent(tree);
    }
    QvTree tree;
    build(tree, "MSH[F1]");
    // A top-level node with an empty text and a child: saving it throws QvFormatError, whose
    // message names the line and the text of the line before it.
    tree.addChild(tree.addChild(nullptr, QString()), QStringLiteral("PID"));
    try {
        tree.saveOutline();
        ADD_FAILURE() << "no QvFormatError";
    } catch (const QvFormatError& e) {
        EXPECT_EQ(e.message(), "Outline line 3 (after \"F1\") is a node without text; it would not read back");
    }
}

struct OutlineErrorCase {
    const char* fault;
    QStringList lines;
    QStringList inMessage;
};

// Each bad outline throws QvFormatError, and the message must hold every listed piece. The tree
// held "Old" before and must end empty and out of update mode.
TEST(QvTree, LoadOutlineRejectsJumpOfMoreThanOneLevelAndLeavesTreeEmpty) {
    const QString longText(80, u'x');
    const std::vector<OutlineErrorCase> cases = {
        {"two-level jump accepted", {"MSH", "\tEVN", "\t\t\tPID"}, {"line 3", "\"PID\"", "2 levels below"}},
        {"indented first line accepted", {"\tPID"}, {"line 1", "\"PID\"", "first line"}},
        {"empty line not counted in line number", {"A", "", "\t\tB"}, {"line 3", "\"B\""}},
        {"text not cut", {"A", "\t\t" + longText}, {"\"" + QString(60, u'x') + "...\""}},
        // A "%1" in the text would be replaced by chained arg() calls.
        {"placeholders in text expanded", {"A", "\t\t%2 %1"}, {"\"%2 %1\"", "line 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QvTree tree;
        build(tree, "Old");
        try {
            tree.loadOutlineLines(c.lines);
            ADD_FAILURE() << "no QvFormatError";
        } catch (const QvFormatError& e) {
            for (const QString& part : c.inMessage)
                EXPECT_TRUE(e.message().contains(part)) << e.what() << " lacks " << part.toStdString();
            // Long text is cut to 60 characters plus "...", so the full 80-character text never
            // appears in the message.
            EXPECT_FALSE(e.message().contains(longText));
        }
        EXPECT_TRUE(tree.isEmpty());
        EXPECT_EQ(tree.first(), nullptr);
        EXPECT_FALSE(tree.isUpdating());
    }
}

// i % 4 tabs cycle the levels 0 to 3, so every fourth line is top level: 100000 lines give 25000
// top-level nodes. The lines must read back unchanged.
TEST(QvTree, LoadOutlineOfManyLines) {
    QStringList lines;
    for (int i = 0; i < 100000; ++i)
        lines << QString(i % 4, u'\t') + QString::number(i);
    QvTree tree;
    tree.loadOutlineLines(lines);
    EXPECT_EQ(tree.count(), 100000);
    EXPECT_EQ(tree.topLevelCount(), 25000);
    EXPECT_EQ(tree.outlineLines(), lines);
    EXPECT_EQ(tree.nodeAt(99999)->text(), "99999");
}

// A 200000-level chain. Each call here (last, absoluteIndex, level, a recursive sort, a recursive
// expand and remove) must cope with that depth without overflowing the stack.
TEST(QvTree, DeepChainDoesNotOverflowStack) {
    constexpr int kDepth = 200000;
    QvTree tree;
    QvTreeNode* n = nullptr;
    for (int i = 0; i < kDepth; ++i)
        n = tree.addChild(n, "n");
    EXPECT_EQ(tree.last(), n);
    EXPECT_EQ(n->absoluteIndex(), kDepth - 1);
    EXPECT_EQ(n->level(), kDepth - 1);
    tree.sortChildren(nullptr, true);
    tree.first()->setExpanded(true, true);
    EXPECT_TRUE(n->isExpanded());
    // Removing the only child of the top node takes the whole chain below it, leaving a count of
    // 1.
    tree.remove(tree.first()->firstChild());
    EXPECT_EQ(tree.count(), 1);
}

// Records every observer call as a line of text, with "-" standing for a null node.
struct LogObserver : QvTreeObserver {
    QStringList log;
    static QString name(const QvTreeNode* n) { return n ? n->text() : QStringLiteral("-"); }
    void beginBatch() override { log << "beginBatch"; }
    void endBatch() override { log << "endBatch"; }
    void aboutToInsert(QvTreeNode* p, int row) override { log << QString("aboutToInsert %1 %2").arg(name(p)).arg(row); }
    void inserted(QvTreeNode* n) override { log << "inserted " + name(n); }
    void aboutToRemove(QvTreeNode* n) override { log << "aboutToRemove " + name(n); }
    void removed(QvTreeNode* p, int row) override { log << QString("removed %1 %2").arg(name(p)).arg(row); }
    void aboutToMove(QvTreeNode* n, QvTreeNode* p, int row) override {
        log << QString("aboutToMove %1 %2 %3").arg(name(n), name(p)).arg(row);
    }
    void moved(QvTreeNode* n) override { log << "moved " + name(n); }
    void aboutToReset() override { log << "aboutToReset"; }
    void reset() override { log << "reset"; }
    void nodeChanged(QvTreeNode* n) override { log << "changed " + name(n); }
};

// Going from {B, C} with primary B to {C, D} with primary D tells B (deselected) and then D; C
// stays selected and is not told. Setting the same selection again tells nobody.
TEST(QvTree, SelectionChangesAreToldNodeByNodeClearedFirst) {
    QvTree tree;
    build(tree, "A[B C] D");
    tree.setSelection({findByText(tree, "B"), findByText(tree, "C")}, findByText(tree, "B"));
    LogObserver obs;
    tree.addObserver(&obs);
    tree.setSelection({findByText(tree, "C"), findByText(tree, "D")}, findByText(tree, "D"));
    EXPECT_EQ(obs.log, QStringList({"changed B", "changed D"}));
    obs.log.clear();
    // The primary moves to a node that was selected already: only it is told.
    tree.setSelection({findByText(tree, "C"), findByText(tree, "D")}, findByText(tree, "C"));
    EXPECT_EQ(obs.log, QStringList({"changed C"}));
    obs.log.clear();
    tree.setSelection({findByText(tree, "C"), findByText(tree, "D")}, findByText(tree, "C"));
    EXPECT_TRUE(obs.log.isEmpty());
    tree.removeObserver(&obs);
}

TEST(QvTree, ObserversToldEachEditOutsideBatch) {
    QvTree tree;
    build(tree, "A[B C]");
    LogObserver obs;
    tree.addObserver(&obs);
    QvTreeNode* a = findByText(tree, "A");
    // X goes in at row 0 under A. The later move reports row 2, X's final index in A[B C X].
    tree.addChildFirst(a, "X");
    tree.move(findByText(tree, "X"), findByText(tree, "C"), QvAttach::InsertAfter);
    findByText(tree, "B")->setText("B2");
    // Setting the same text makes no call.
    findByText(tree, "B2")->setText("B2");  // no change, no call
    // C is at row 1 under A when it is removed, hence "removed A 1". The clear after it is
    // reported as one reset pair.
    tree.remove(findByText(tree, "C"));
    tree.clear();
    EXPECT_EQ(obs.log, QStringList({"aboutToInsert A 0", "inserted X", "aboutToMove X A 2", "moved X",
                                    "changed B2", "aboutToRemove C", "removed A 1", "aboutToReset",
                                    "reset"}));
    tree.removeObserver(&obs);
    tree.addChild(nullptr, "Y");
    // After removeObserver no more calls arrive, so the log stays at 9 entries.
    EXPECT_EQ(obs.log.size(), 9);
}

TEST(QvTree, BatchSuppressesFineGrainedCallsAndNests) {
    QvTree tree;
    LogObserver obs;
    tree.addObserver(&obs);
    // Updates nest: only the outermost begin and end are told. The move and clear after the inner
    // endUpdate, while the tree is still updating, report nothing either.
    tree.beginUpdate();
    tree.beginUpdate();
    QvTreeNode* a = tree.addChild(nullptr, "A");
    tree.addChild(a, "B")->setSelected(true);
    tree.endUpdate();
    tree.move(findByText(tree, "B"), nullptr, QvAttach::Add);
    tree.clear();
    EXPECT_TRUE(tree.isUpdating());
    tree.endUpdate();
    EXPECT_FALSE(tree.isUpdating());
    EXPECT_EQ(obs.log, QStringList({"beginBatch", "endBatch"}));
}

TEST(QvTree, SortChildrenStableCaseInsensitiveAndRecursiveOnlyWhenAsked) {
    QvTree tree;
    build(tree, "r[b a[z y] B A]");
    QvTreeNode* r = findByText(tree, "r");
    LogObserver obs;
    tree.addObserver(&obs);
    // By default the sort ignores case and is stable, and it covers only r's direct children. The
    // whole sort is told as one batch.
    tree.sortChildren(r);
    // "a" before "A" and "b" before "B": equal without case, so the old order stays.
    EXPECT_EQ(shapeOf(tree), "r[a[z y] A b B]");
    EXPECT_EQ(obs.log, QStringList({"beginBatch", "endBatch"}));
    // A null parent with recursion sorts from the top down, which reorders a's children to y z.
    tree.sortChildren(nullptr, true);
    EXPECT_EQ(shapeOf(tree), "r[a[y z] A b B]");
    // A custom comparator replaces the default. Descending by raw text gives b a B A, because
    // lower-case letters compare greater.
    tree.sortChildren(r, false, [](const QvTreeNode* x, const QvTreeNode* y) { return x->text() > y->text(); });
    EXPECT_EQ(shapeOf(tree), "r[b a[y z] B A]");
    expectConsistent(tree);
}

TEST(QvTree, SortChildrenKeepsOrderOfEqualTextsInLongLists) {
    // Short ranges are insertion-sorted, which is stable anyway: an unstable sort only shows
    // with more than 16 children.
    QvTree tree;
    // 40 top-level nodes tagged 0 to 39. 14 are "z" and the rest alternate "k" and "K", which
    // compare equal without case.
    for (int i = 0; i < 40; ++i)
        tree.addChild(nullptr, i % 3 == 0 ? "z" : (i % 2 ? "k" : "K"))->setTag(i);
    tree.sortChildren(nullptr);
    qint64 lastTag = -1;
    // Up to the first "z", the k and K nodes must keep their tag order, which shows the sort kept
    // equal texts in place.
    for (QvTreeNode* n = tree.first(); n && n->text() != "z"; n = n->nextSibling()) {
        EXPECT_GT(n->tag(), lastTag) << "equal texts reordered";
        lastTag = n->tag();
    }
    // The 14 "z" nodes sort last, ending at index 39.
    EXPECT_EQ(tree.topLevel(39)->text(), "z");
    expectConsistent(tree);
}

}  // namespace

// The tree keeps the tags: a node's tag goes with it, so a node made later where a removed one
// was never reads the old tag.
TEST(QvTree, ATagStaysWithItsNodeAndGoesWithIt) {
    // The same checks run on a heap tree and an arena tree.
    for (const bool arena : {false, true}) {
        SCOPED_TRACE(arena ? "arena tree" : "heap tree");
        QvTree tree;
        if (arena)
            ASSERT_TRUE(tree.useArena());
        QvTreeNode* a = tree.addChild(nullptr, "a");
        QvTreeNode* b = tree.addChild(a, "b");
        EXPECT_EQ(a->tag(), 0);
        a->setTag(7);
        b->setTag(-3);
        EXPECT_EQ(a->tag(), 7);
        EXPECT_EQ(b->tag(), -3);
        b->setTag(0);
        EXPECT_EQ(b->tag(), 0);
        b->setTag(5);
        tree.move(b, nullptr, QvAttach::AddChild);
        EXPECT_EQ(b->tag(), 5) << "moved";
        tree.remove(b);
        // The new nodes may take the memory of the removed b, yet each reads tag 0.
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(tree.addChild(a, "c")->tag(), 0) << "a later node read a removed node's tag";
        EXPECT_EQ(a->tag(), 7);
    }
}

// With setOwnsData the tree deletes a node's data when the node goes. Removing a takes a and b (5
// to 3), and removeChildren(c) takes d (to 2).
TEST(QvTree, ATreeThatOwnsItsDataDeletesItWithTheNodes) {
    struct Counted : QvNodeData {
        int* alive;
        explicit Counted(int* a) : alive(a) { ++*alive; }
        ~Counted() override { --*alive; }
    };
    int alive = 0;
    {
        QvTree tree;
        tree.setOwnsData(true);
        QvTreeNode* a = tree.addChild(nullptr, QStringLiteral("a"), new Counted(&alive));
        tree.addChild(a, QStringLiteral("b"), new Counted(&alive));
        QvTreeNode* c = tree.addChild(nullptr, QStringLiteral("c"), new Counted(&alive));
        tree.addChild(c, QStringLiteral("d"), new Counted(&alive));
        tree.addChild(nullptr, QStringLiteral("e"), new Counted(&alive));
        EXPECT_EQ(alive, 5);
        tree.remove(a);
        EXPECT_EQ(alive, 3);
        tree.removeChildren(c);
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);  // the rest went with the tree
}

// An arena tree must behave as a heap tree under every edit: the same shapes, the same cached
// numbers, and weak references that turn null when their node, its ancestor or the tree goes.
TEST(QvTree, AnArenaTreeEditsAndLetsGoOfNodesLikeAHeapTree) {
    for (const bool arena : {false, true}) {
        SCOPED_TRACE(arena ? "arena" : "heap");
        // Built on the heap so it can be destroyed in the middle of the test, to check that y
        // reads null afterwards.
        auto tree = std::make_unique<QvTree>();
        if (arena) {
            ASSERT_TRUE(tree->useArena());
        }
        build(*tree, "A[b C[D] e] F G[h]");
        QvNodeRef d(findByText(*tree, "D"));
        QvNodeRef f(findByText(*tree, "F"));
        QvNodeRef h(findByText(*tree, "h"));
        EXPECT_TRUE(tree->move(findByText(*tree, "G"), findByText(*tree, "A"), QvAttach::AddChildFirst));
        // A's children sort without case: b, C, e, G.
        tree->sortChildren(findByText(*tree, "A"));
        EXPECT_EQ(shapeOf(*tree), "A[b C[D] e G[h]] F");
        expectConsistent(*tree);
        tree->remove(findByText(*tree, "C"));
        EXPECT_FALSE(d);
        EXPECT_TRUE(d.expired());
        EXPECT_EQ(h.get(), findByText(*tree, "h"));
        findByText(*tree, "e")->setText("E");
        EXPECT_EQ(shapeOf(*tree), "A[b E G[h]] F");
        expectConsistent(*tree);
        tree->clear();
        EXPECT_FALSE(h);
        EXPECT_FALSE(f);
        // After clear the arena setting stays as it was.
        EXPECT_EQ(tree->usesArena(), arena);  // a cleared arena tree takes new nodes from it again
        build(*tree, "X[Y]");
        EXPECT_FALSE(f);  // new nodes may take the memory of the old ones
        QvNodeRef y(findByText(*tree, "Y"));
        expectConsistent(*tree);
        tree.reset();
        EXPECT_FALSE(y);
    }
}

// Referring to an arena node takes no heap of its own: a validation walk refers to thousands of
// parse-tree nodes per message. Heap references made one cell each, 32 bytes or more.
TEST(QvTree, ReferencesToArenaNodesTakeNoHeapEach) {
    // 1000 lazy top-level nodes, with no data and no parent.
    QvTree tree;
    ASSERT_TRUE(tree.useArena());
    std::vector<QvTreeNode*> nodes;
    for (int i = 0; i < 1000; ++i)
        nodes.push_back(tree.addLazyChild(nullptr, nullptr, 0, 0));
    std::vector<QvNodeRef> refs;
    // Reserved before the measurement, so the vector's own growth does not count.
    refs.reserve(nodes.size());
    // mallinfo2().uordblks is glibc's count of bytes in use. 1000 references must add less than
    // 1000 bytes, under one byte each.
    const qint64 before = qint64(mallinfo2().uordblks);
    for (QvTreeNode* n : nodes)
        refs.emplace_back(n);
    const qint64 held = qint64(mallinfo2().uordblks) - before;
    EXPECT_LT(held, 1000);
    EXPECT_EQ(refs[500].get(), nodes[500]);
    // Removing node 500 nulls only its own reference; node 501's still resolves.
    tree.remove(nodes[500]);
    EXPECT_FALSE(refs[500]);
    EXPECT_EQ(refs[501].get(), nodes[501]);
}

// Moving a reference with assign leaves it as a new reference to the node would be: to a node of
// the same arena, of another tree, of the tree refilled after a clear, or to none; each reads null
// once its node or tree goes.
TEST(QvTree, AnAssignedReferenceReadsAsANewReference) {
    for (const bool arena : {false, true}) {
        SCOPED_TRACE(arena ? "arena" : "heap");
        auto first = std::make_unique<QvTree>();
        auto second = std::make_unique<QvTree>();
        if (arena) {
            ASSERT_TRUE(first->useArena());
            ASSERT_TRUE(second->useArena());
        }
        build(*first, "A[b c] D");
        build(*second, "X[y]");
        QvNodeRef ref(findByText(*first, "b"));
        ref.assign(findByText(*first, "c"));
        EXPECT_EQ(ref.get(), findByText(*first, "c"));
        first->remove(findByText(*first, "c"));
        EXPECT_FALSE(ref);
        EXPECT_TRUE(ref.expired());
        ref.assign(findByText(*first, "D"));
        EXPECT_EQ(ref.get(), findByText(*first, "D"));
        ref.assign(findByText(*second, "y"));
        EXPECT_EQ(ref.get(), findByText(*second, "y"));
        ref.assign(findByText(*first, "A"));
        first->clear();
        EXPECT_FALSE(ref);
        build(*first, "E[f]");
        EXPECT_FALSE(ref);  // the old node's memory may hold a new node
        ref.assign(findByText(*first, "f"));
        EXPECT_EQ(ref.get(), findByText(*first, "f"));
        QvNodeRef other(findByText(*second, "X"));
        other.assign(nullptr);
        EXPECT_FALSE(other);
        // A reference assigned null reads false but is not expired: expired() holds only for a
        // reference whose node went away.
        EXPECT_FALSE(other.expired());
        first.reset();
        EXPECT_FALSE(ref);
        ref.assign(findByText(*second, "X"));
        EXPECT_EQ(ref.get(), findByText(*second, "X"));
        second.reset();
        EXPECT_FALSE(ref);
    }
}

// A parse tree has about two nodes for every value of a message, so what an arena node and its
// place in a list cost is what a parse costs per byte of message. Unpacked nodes took 136 bytes
// (88 with a text of their own each); a long list (a segment of thousands of fields) left each
// array it outgrew in the arena; a list of one took an array of its own, and every node a tag
// that parse trees never set.
TEST(QvTree, ArenaNodesAndTheirListsTakeAtMost76BytesEach) {
    // 1 << 17 is 131072 nodes. Reserved arena bytes divided by that count must stay at or under
    // 76.
    constexpr int kNodes = 1 << 17;  // the long list fills its last array exactly
    struct Case {
        const char* fault;
        int leavesPerParent;
    };
    const Case cases[] = {
        {"unpacked nodes: fields of one value each", 1},
        {"outgrown arrays kept: one segment of fields", kNodes - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvTree tree;
        ASSERT_TRUE(tree.useArena());
        // The first case makes pairs of a parent and one leaf. The second makes one parent with
        // every other node as its leaf.
        for (int made = 0; made < kNodes;) {
            QvTreeNode* parent = tree.addLazyChild(nullptr, nullptr, 1, 6);
            ++made;
            // made < kNodes stops the last parent's leaves at exactly kNodes nodes.
            for (int i = 0; i < c.leavesPerParent && made < kNodes; ++i, ++made)
                tree.addLazyChild(parent, nullptr, 4, 4);
        }
        ASSERT_EQ(tree.count(), kNodes);
        EXPECT_LE(double(tree.arena()->reserved()) / kNodes, 76.0);
    }
}

// useArena refuses a tree that already has nodes. An empty tree takes it, and then owns its data.
TEST(QvTree, OnlyAnEmptyTreeTakesAnArena) {
    QvTree tree;
    tree.addChild(nullptr, "A");
    EXPECT_FALSE(tree.useArena());
    EXPECT_FALSE(tree.usesArena());
    EXPECT_FALSE(tree.ownsData());
    QvTree empty;
    EXPECT_TRUE(empty.useArena());
    EXPECT_TRUE(empty.ownsData());  // its data is made in the arena and goes with it
}

// A lazy node's text comes from the text source on first reading, once; a text set later wins.
TEST(QvTree, ALazyTextIsMadeOnceWhenFirstRead) {
    static int made = 0;
    made = 0;
    QvTree tree;
    ASSERT_TRUE(tree.useArena());
    // The source counts its calls. A top-level node reads "S", any other node its parent's text
    // plus "." and its 1-based index.
    tree.setTextSource([](const QvTreeNode* n) {
        ++made;
        return n->parent() ? n->parent()->text() + u'.' + QString::number(n->index() + 1) : QStringLiteral("S");
    });
    QvTreeNode* s = tree.addLazyChild(nullptr, nullptr, 0, 4);
    QvTreeNode* c = tree.addLazyChild(s, nullptr, 1, 6, 3);
    tree.addLazyChild(s, nullptr, 1, 6);
    EXPECT_EQ(made, 0);
    // The fifth argument comes back as stateIndex (3) and the fourth as selectedIndex (6).
    EXPECT_EQ(c->stateIndex(), 3);
    EXPECT_EQ(c->selectedIndex(), 6);
    // Printing the shape reads all three texts, so the source has been called 3 times; reading c
    // again does not call it.
    EXPECT_EQ(shapeOf(tree), "S[S.1 S.2]");
    EXPECT_EQ(made, 3);
    EXPECT_EQ(c->text(), "S.1");
    EXPECT_EQ(made, 3);
    // A text set on the node wins over the source, as the outline shows.
    c->setText("own");
    EXPECT_EQ(tree.outlineLines(), QStringList({"S", "\town", "\tS.2"}));
    expectConsistent(tree);
}

// Children made on demand: a top-level node gets two children, the second of them deferred again.
int childrenMade = 0;

// Called by the tree to make a node's children. A top-level node's second child is deferred again,
// so the nesting reaches two levels.
void makeTwoChildren(QvTreeNode* node) {
    ++childrenMade;
    QvTree* tree = node->tree();
    tree->addLazyChild(node, nullptr, 1, 1);
    QvTreeNode* second = tree->addLazyChild(node, nullptr, 1, 1);
    if (!node->parent())
        tree->deferChildren(second);
}

// Top-level nodes read "S" and their 1-based index, any other node its parent's text plus ".n",
// giving names such as S1.2.1.
QString numberedText(const QvTreeNode* n) {
    return n->parent() ? n->parent()->text() + u'.' + QString::number(n->index() + 1)
                       : QStringLiteral("S") + QString::number(n->index() + 1);
}

// Two top-level nodes whose children are still to be made.
void buildDeferred(QvTree& tree) {
    ASSERT_TRUE(tree.useArena());
    tree.setTextSource(numberedText);
    tree.setChildSource(makeTwoChildren);
    tree.deferChildren(tree.addLazyChild(nullptr, nullptr, 0, 0));
    tree.deferChildren(tree.addLazyChild(nullptr, nullptr, 0, 0));
    // Reset after setup, so the counter holds only the child makes caused by the look under test.
    childrenMade = 0;
}

// Every look below a deferred node makes its children first, as many times as it reaches
// deferred nodes, without telling observers (to them the children were always there).
TEST(QvTree, DeferredChildrenAreMadeAtTheFirstLookBelowTheirNode) {
    struct Case {
        const char* look;
        std::function<void(QvTree&)> run;
        int made;
        QStringList told;
    };
    const auto s1 = [](QvTree& t) { return t.topLevel(0); };
    // made counts calls to the child source. A look below S1 makes 1 list, one reaching S1.2's
    // children too makes 2, and a look over the whole tree makes all 4. The 10 nodes are 2
    // top-level, 4 below them and 4 below S1.2 and S2.2, so S2 sits at absolute index 5.
    const std::vector<Case> cases = {
        {"childCount", [&](QvTree& t) { EXPECT_EQ(s1(t)->childCount(), 2); }, 1, {}},
        {"hasChildren", [&](QvTree& t) { EXPECT_TRUE(s1(t)->hasChildren()); }, 1, {}},
        {"firstChild", [&](QvTree& t) { EXPECT_EQ(s1(t)->firstChild()->text(), "S1.1"); }, 1, {}},
        {"lastChild", [&](QvTree& t) { EXPECT_EQ(s1(t)->lastChild()->text(), "S1.2"); }, 1, {}},
        {"child", [&](QvTree& t) { EXPECT_EQ(s1(t)->child(1)->text(), "S1.2"); }, 1, {}},
        {"next", [&](QvTree& t) { EXPECT_EQ(s1(t)->next()->text(), "S1.1"); }, 1, {}},
        {"lastDescendant", [&](QvTree& t) { EXPECT_EQ(s1(t)->lastDescendant()->text(), "S1.2.2"); }, 2, {}},
        {"prev", [&](QvTree& t) { EXPECT_EQ(t.topLevel(1)->prev()->text(), "S1.2.2"); }, 2, {}},
        {"last", [&](QvTree& t) { EXPECT_EQ(t.last()->text(), "S2.2.2"); }, 2, {}},
        {"count", [&](QvTree& t) { EXPECT_EQ(t.count(), 10); }, 4, {}},
        {"absoluteIndex", [&](QvTree& t) { EXPECT_EQ(t.topLevel(1)->absoluteIndex(), 5); }, 4, {}},
        {"nodeAt", [&](QvTree& t) { EXPECT_EQ(t.nodeAt(9)->text(), "S2.2.2"); }, 4, {}},
        {"outline", [&](QvTree& t) { EXPECT_EQ(t.outlineLines().size(), 10); }, 4, {}},
        {"addChild", [&](QvTree& t) { EXPECT_EQ(t.addChild(s1(t), "new")->index(), 2); }, 1,
         {"aboutToInsert S1 2", "inserted new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        QvTree tree;
        buildDeferred(tree);
        LogObserver observer;
        tree.addObserver(&observer);
        c.run(tree);
        EXPECT_EQ(childrenMade, c.made);
        EXPECT_EQ(observer.log, c.told);
        tree.removeObserver(&observer);
        expectConsistent(tree);
        // expectConsistent walks the whole tree, so by then all four lists are made.
        EXPECT_EQ(childrenMade, 4);
        EXPECT_TRUE(shapeOf(tree).startsWith("S1[S1.1 S1.2[S1.2.1 S1.2.2]"));
    }
}

// Removing or clearing a node whose children were never made makes none; nodes made on demand
// are let go like the others.
TEST(QvTree, DeferredChildrenAreNotMadeToBeRemoved) {
    QvTree tree;
    buildDeferred(tree);
    EXPECT_FALSE(tree.isEmpty());
    // Reading S2's first child makes S2's children, which is the first make.
    QvNodeRef made(tree.topLevel(1)->child(0));
    ASSERT_TRUE(made);
    EXPECT_EQ(childrenMade, 1);
    // S1's deferred children are not made just to remove them.
    tree.remove(tree.topLevel(0));
    EXPECT_EQ(childrenMade, 1);
    // count makes S2.2's two children, so the tree holds 5 nodes after the second make.
    EXPECT_EQ(tree.count(), 5);  // S2, S2.1, S2.2 and S2.2's two, made now
    EXPECT_EQ(childrenMade, 2);
    tree.clear();
    EXPECT_FALSE(made);
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_EQ(tree.count(), 0);
    buildDeferred(tree);
    QvNodeRef later(tree.topLevel(0)->child(1)->child(0));
    ASSERT_TRUE(later);
    {
        QvTree gone;
        buildDeferred(gone);
        // The reference is pointed into a second tree, and destroying that tree nulls it.
        later = QvNodeRef(gone.topLevel(0)->child(1)->child(0));
        ASSERT_TRUE(later);
    }
    EXPECT_FALSE(later);
}

// What an arena keeps with a destructor is destroyed at release, newest first.
TEST(QvTree, AnArenaDestroysWhatItMadeAtRelease) {
    QStringList log;
    struct Logged {
        QStringList* log;
        QString name;
        ~Logged() { *log << name; }
    };
    // make records a destructor to run at release; makeUnmanaged records none. 5000 arrays of 64
    // bytes (320000) push past the first block.
    QvTreeArena arena;
    arena.make<Logged>(&log, QStringLiteral("first"));
    for (int i = 0; i < 5000; ++i)  // past the first block
        arena.makeUnmanaged<std::array<char, 64>>();
    arena.make<Logged>(&log, QStringLiteral("second"));
    EXPECT_GT(arena.reserved(), size_t(5000 * 64));
    // The destructors run newest first and the arena gives back all its memory.
    arena.release();
    EXPECT_EQ(log, QStringList({"second", "first"}));
    EXPECT_EQ(arena.reserved(), size_t(0));
}

// A node added with room for its children, while the tree updates, takes its child list with it;
// a list that outgrows its room, and the lists of a removed subtree given back to other lists,
// must still hold every child once and in order.
TEST(QvTree, ChildrenAddedIntoTheRoomOfTheirNodeStayInOrder) {
    struct Case {
        const char* fault;
        int room;
        int children;
    };
    const Case cases[] = {
        {"room filled exactly", 4, 4},
        {"room of three rounds to four", 3, 4},
        {"list outgrows its room", 2, 7},
        {"room left unused", 8, 1},
        {"room of one outgrown", 1, 3},
        {"no room given", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvTree tree;
        ASSERT_TRUE(tree.useArena());
        tree.setTextSource(numberedText);
        QvTreeNode* top = tree.addLazyChild(nullptr, nullptr, 0, 0);
        QString expected;
        tree.beginUpdate();
        for (int round = 0; round < 2; ++round) {
            // The last argument gives the parent room for its children. In round 0 the parent is
            // removed inside the update, and its lists are handed on to the next round's.
            QvTreeNode* parent = tree.addLazyChild(top, nullptr, 1, 6, -1, c.room);
            for (int i = 0; i < c.children; ++i)
                tree.addLazyChild(tree.addLazyChild(parent, nullptr, 2, 7, -1, 1), nullptr, 4, 4);
            if (round == 0)
                tree.remove(parent);  // its lists serve the next round's
        }
        tree.endUpdate();
        QStringList leaves;
        for (int i = 1; i <= c.children; ++i)
            leaves << QStringLiteral("S1.1.%1[S1.1.%1.1]").arg(i);
        // The round-0 parent is gone, so the round-1 parent is S1.1, and its children must appear
        // once each and in order, each with one leaf.
        EXPECT_EQ(shapeOf(tree), QStringLiteral("S1[S1.1[%1]]").arg(leaves.join(u' ')));
        expectConsistent(tree);
    }
}
