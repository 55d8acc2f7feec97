#include "tests/TreeTestSupport.h"
#include "platform/widgets/QvTreeViewBinder.h"

#include "platform/widgets/QvTreeItemModel.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A has children and a grandchild, so a hidden node needs two ancestors expanded to be seen.
const QStringList kNestedOutline{"A", "\tA1", "\tA2", "\t\tA2a", "\tA3", "B", "\tB1", "C"};

// Members go in reverse order: the binder before the view, the view before the tree.
struct Bound {
    QvTree tree;
    QTreeView view;
    std::unique_ptr<QvTreeViewBinder> binder;

    explicit Bound(const QStringList& outline = kNestedOutline) {
        tree.loadOutlineLines(outline);
        binder = std::make_unique<QvTreeViewBinder>(&view, tree);
    }
    QvTreeNode* node(const char* text) const { return findByText(tree, text); }
    QModelIndex index(const char* text) const { return binder->model()->indexOf(node(text)); }
    QvTreeNode* current() const { return QvTreeItemModel::nodeAt(view.currentIndex()); }
    void show() {
        view.resize(240, 320);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Nodes with children, in preorder, whose rows the view shows expanded / whose flag is set.
    QStringList expandedInView() const {
        QStringList names;
        tree.forEach([&](QvTreeNode* n) {
            if (n->hasChildren() && view.isExpanded(binder->model()->indexOf(n)))
                names << n->text();
        });
        return names;
    }
    QStringList expandedInTree() const {
        QStringList names;
        tree.forEach([&](QvTreeNode* n) {
            if (n->hasChildren() && n->isExpanded())
                names << n->text();
        });
        return names;
    }
};

TEST(QvTreeViewBinderTest, SetsUpTheView) {
    Bound b;
    EXPECT_EQ(b.view.model(), b.binder->model());
    EXPECT_TRUE(b.view.uniformRowHeights());
    EXPECT_EQ(b.view.selectionMode(), QAbstractItemView::SingleSelection);
}

struct UserCase {
    const char* name;
    std::function<void(Bound&)> prepare;  // from code: sends no nodeSelected
    std::function<void(Bound&)> act;      // what the user does
    const char* expected;
};

TEST(QvTreeViewBinderTest, UserChoiceSelectsTheNode) {
    auto click = [](Bound& b, const char* text) {
        const QRect rect = b.view.visualRect(b.index(text));
        ASSERT_TRUE(rect.isValid()) << text << " is not shown";
        QTest::mouseClick(b.view.viewport(), Qt::LeftButton, {}, rect.center());
    };
    const UserCase cases[] = {
        {"ClickOnTopLevelRow", [](Bound&) {}, [&](Bound& b) { click(b, "B"); }, "B"},
        {"ClickOnChildRow", [](Bound& b) { b.node("A")->setExpanded(true); }, [&](Bound& b) { click(b, "A2"); }, "A2"},
        {"KeyDownFromCodeSelection", [](Bound& b) { b.tree.setSelected(b.node("A")); },
         [](Bound& b) { QTest::keyClick(&b.view, Qt::Key_Down); }, "B"},
    };
    for (const UserCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bound b;
        b.show();
        c.prepare(b);
        QSignalSpy selected(b.binder.get(), &QvTreeViewBinder::nodeSelected);
        c.act(b);
        EXPECT_EQ(b.tree.selected(), b.node(c.expected));
        ASSERT_EQ(selected.count(), 1);
        EXPECT_EQ(selected.at(0).at(0).value<QvTreeNode*>(), b.node(c.expected));
    }
}

// A node chosen from code becomes the view's current row, and its collapsed ancestors open in
// both the tree and the view. The user chose nothing, so no nodeSelected.
TEST(QvTreeViewBinderTest, CodeSelectionMovesTheView) {
    Bound b;
    QSignalSpy selected(b.binder.get(), &QvTreeViewBinder::nodeSelected);

    b.tree.setSelected(b.node("A2a"));
    EXPECT_EQ(b.current(), b.node("A2a"));
    EXPECT_TRUE(b.view.selectionModel()->isSelected(b.index("A2a")));
    EXPECT_EQ(b.expandedInTree(), QStringList({"A", "A2"}));
    EXPECT_EQ(b.expandedInView(), QStringList({"A", "A2"}));

    b.tree.setSelected(nullptr);
    EXPECT_EQ(b.current(), nullptr);
    EXPECT_TRUE(b.view.selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(selected.count(), 0);
}

// The tree's selection is the truth: Qt moves the current row off a removed row on its own,
// and that must neither select a neighbour in the tree nor pass as the user's choice.
TEST(QvTreeViewBinderTest, RemovalKeepsSelectionInStep) {
    struct Case {
        const char* name;
        const char* removed;
        const char* selectedAfter;  // null: nothing
    };
    const Case cases[] = {
        {"SelectedNodeRemoved", "A2", nullptr},
        {"AncestorOfSelectedRemoved", "A", nullptr},
        {"SiblingBeforeSelectedRemoved", "A1", "A2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bound b;
        b.tree.setSelected(b.node("A2"));
        QSignalSpy selected(b.binder.get(), &QvTreeViewBinder::nodeSelected);
        b.tree.remove(b.node(c.removed));
        QvTreeNode* expected = c.selectedAfter ? b.node(c.selectedAfter) : nullptr;
        EXPECT_EQ(b.tree.selected(), expected);
        EXPECT_EQ(b.current(), expected);
        EXPECT_EQ(selected.count(), 0);
    }
}

struct ExpandCase {
    const char* name;
    std::function<void(Bound&)> act;
    QStringList expanded;  // nodes with children shown expanded, in preorder
};

// Each row names the direction it checks; both sides must end the same.
TEST(QvTreeViewBinderTest, ExpansionInStepBothWays) {
    const ExpandCase cases[] = {
        {"ViewKeyRightSetsFlag",
         [](Bound& b) {
             b.view.setCurrentIndex(b.index("A"));
             QTest::keyClick(&b.view, Qt::Key_Right);
         },
         {"A"}},
        {"ViewKeyLeftClearsFlag",
         [](Bound& b) {
             b.node("A")->setExpanded(true);
             b.view.setCurrentIndex(b.index("A"));
             QTest::keyClick(&b.view, Qt::Key_Left);
         },
         {}},
        {"ViewExpandCallSetsFlag", [](Bound& b) { b.view.expand(b.index("B")); }, {"B"}},
        {"NodeFlagExpandsView", [](Bound& b) { b.node("B")->setExpanded(true); }, {"B"}},
        {"NodeFlagCollapsesView",
         [](Bound& b) {
             b.node("A")->setExpanded(true);
             b.node("A")->setExpanded(false);
         },
         {}},
        {"NodeFlagRecursive", [](Bound& b) { b.node("A")->setExpanded(true, true); }, {"A", "A2"}},
        // The view cannot hold a leaf expanded; the flag must still show once a child arrives.
        {"LeafFlagShownWhenChildArrives",
         [](Bound& b) {
             b.node("B")->setExpanded(true);
             b.node("B1")->setExpanded(true);
             b.tree.addChild(b.node("B1"), "B1x");
         },
         {"B", "B1"}},
        {"MovedSubtreeKeepsExpansion",
         [](Bound& b) {
             b.node("A")->setExpanded(true, true);
             b.tree.move(b.node("A2"), nullptr, QvAttach::AddChild);
         },
         {"A", "A2"}},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bound b;
        b.show();
        c.act(b);
        EXPECT_EQ(b.expandedInTree(), c.expanded);
        EXPECT_EQ(b.expandedInView(), c.expanded);
    }
}

// A reset makes the view forget expansion and its current row; the binder puts both back from
// the tree, including flags set on nodes built inside the batch (no nodeChanged reaches it then).
TEST(QvTreeViewBinderTest, ResetReappliesTreeState) {
    struct Case {
        const char* name;
        std::function<void(Bound&)> act;
        QStringList expanded;
        const char* selected;
    };
    const Case cases[] = {
        {"SortKeepsExpandedAndSelected",
         [](Bound& b) {
             b.node("A")->setExpanded(true, true);
             b.tree.setSelected(b.node("B1"));
             b.tree.sortChildren(nullptr, true,
                                 [](const QvTreeNode* x, const QvTreeNode* y) { return x->text() > y->text(); });
         },
         {"B", "A", "A2"},
         "B1"},
        {"LoadOutlineWithFlagsInBatch",
         [](Bound& b) {
             b.tree.beginUpdate();
             b.tree.loadOutlineLines({"X", "\tY", "\t\tZ", "W", "\tV"});
             b.node("X")->setExpanded(true);
             b.node("Y")->setExpanded(true);
             b.tree.setSelected(b.node("V"));
             b.tree.endUpdate();
         },
         {"X", "Y", "W"},  // W opens because its child V is selected
         "V"},
        {"ClearDropsSelection",
         [](Bound& b) {
             b.tree.setSelected(b.node("A2a"));
             b.tree.clear();
         },
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bound b;
        b.show();
        c.act(b);
        EXPECT_EQ(b.expandedInTree(), c.expanded);
        EXPECT_EQ(b.expandedInView(), c.expanded);
        QvTreeNode* expected = c.selected ? b.node(c.selected) : nullptr;
        EXPECT_EQ(b.tree.selected(), expected);
        EXPECT_EQ(b.current(), expected);
    }
}

// ---- multiple selection --------------------------------------------------------------------------

// The rows the view selects, in preorder, the current row marked "*"; and the same read from the
// tree's flags with its primary node. The two must agree after every step.
QString viewSelection(const Bound& b) {
    QStringList names;
    b.tree.forEach([&](QvTreeNode* n) {
        if (b.view.selectionModel()->isSelected(b.binder->model()->indexOf(n)))
            names << (n == b.current() ? "*" : "") + n->text();
    });
    return names.join(' ');
}

QString treeSelection(const Bound& b) {
    QStringList names;
    for (const QvTreeNode* n : b.tree.selectionList())
        names << (n == b.tree.selected() ? "*" : "") + n->text();
    return names.join(' ');
}

TEST(QvTreeViewBinderTest, MultipleSelectionFollowsCtrlAndShiftBothWays) {
    auto click = [](Bound& b, const char* text, Qt::KeyboardModifiers modifiers = {}) {
        const QRect rect = b.view.visualRect(b.index(text));
        ASSERT_TRUE(rect.isValid()) << text << " is not shown";
        QTest::mouseClick(b.view.viewport(), Qt::LeftButton, modifiers, rect.center());
    };
    struct Case {
        const char* name;
        std::function<void(Bound&)> act;
        const char* expected;  // the selection, primary marked
        int signals;           // nodeSelected sent: the primary changed by the user's hand; -1 any
        const char* shown = nullptr;  // the view's rows when its current row is not the primary
    };
    const Case cases[] = {
        {"CtrlClickAddsAndLeads", [&](Bound& b) { click(b, "A"); click(b, "C", Qt::ControlModifier); }, "A *C", 2},
        {"ShiftClickSelectsTheRange", [&](Bound& b) { click(b, "A2"); click(b, "B", Qt::ShiftModifier); },
         "A2 A3 *B", 2},
        {"CtrlClickOnASelectedRowDropsIt",
         [&](Bound& b) {
             click(b, "A");
             click(b, "C", Qt::ControlModifier);
             click(b, "A", Qt::ControlModifier);
         },
         // Qt makes A current before it drops it, so A leads for a moment; the view's current row
         // stays on the unselected A.
         "*C", -1, "C"},
        {"PlainClickLeavesOneRow",
         [&](Bound& b) {
             click(b, "A");
             click(b, "C", Qt::ControlModifier);
             click(b, "B");
         },
         "*B", 3},
        {"SelectionFromCode",
         [](Bound& b) { b.tree.setSelection({b.node("A2a"), b.node("C"), b.node("A1")}, b.node("C")); }, "A1 A2a *C", 0},
        {"SetSelectedFromCodeDropsTheRest",
         [](Bound& b) {
             b.tree.setSelection({b.node("A1"), b.node("C")}, b.node("C"));
             b.tree.setSelected(b.node("B"));
         },
         "*B", 0},
        {"ResetPutsTheRowsBack",
         [](Bound& b) {
             b.tree.setSelection({b.node("A1"), b.node("C")}, b.node("A1"));
             b.tree.beginUpdate();
             b.tree.endUpdate();
         },
         "*A1 C", 0},
        {"RemovedRowsLeaveTheSelection",
         [](Bound& b) {
             b.tree.setSelection({b.node("A1"), b.node("B1"), b.node("C")}, b.node("C"));
             b.tree.remove(b.node("B"));
         },
         "A1 *C", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bound b;
        b.binder->setMultipleSelection(true);
        b.node("A")->setExpanded(true);
        b.show();
        QSignalSpy selected(b.binder.get(), &QvTreeViewBinder::nodeSelected);
        c.act(b);
        EXPECT_EQ(b.view.selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_EQ(treeSelection(b), c.expected);
        EXPECT_EQ(viewSelection(b), c.shown ? c.shown : c.expected);
        if (c.signals >= 0) {
            EXPECT_EQ(selected.count(), c.signals);
        }
        if (!selected.isEmpty()) {
            EXPECT_EQ(selected.last().at(0).value<QvTreeNode*>(), b.tree.selected());
        }
    }
}

// The view may outlive the binder; the binder takes its model away so the view never reads a
// deleted model, and the tree stops calling the binder.
TEST(QvTreeViewBinderTest, BinderGoesBeforeViewAndTree) {
    QvTree tree;
    tree.loadOutlineLines(kNestedOutline);
    QTreeView view;
    {
        QvTreeViewBinder binder(&view, tree);
    }
    EXPECT_EQ(view.model(), nullptr);
    tree.addChild(nullptr, "after");
    tree.setSelected(tree.first());
}

}  // namespace
