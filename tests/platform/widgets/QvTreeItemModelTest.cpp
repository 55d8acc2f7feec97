/*
 * Checks that QvTreeItemModel mirrors a QvTree through Qt's item-model interface. A parameterised
 * test applies each tree edit to a model watched by QAbstractItemModelTester, with the tester's
 * warnings caught as failures. It then compares the model's outline with the tree's, counts
 * resets, and checks that persistent indexes taken before the edit still name their nodes.
 * Separate tests cover decoration from image indexes, dataChanged for a node's own change and for
 * selection, index-to-node lookup, the state image role and drag flags.
 */
#include "tests/TreeTestSupport.h"
#include "platform/widgets/QvTreeItemModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// A and B have children and A2 a grandchild, so moves can go up, down, across and out a level.
const QStringList kOutline{"A", "\tA1", "\tA2", "\t\tA2a", "\tA3", "B", "\tB1", "C"};

// The tree as the model shows it, in the outline form of QvTree::outlineLines, checking on the
// way that every index names its parent.
void collect(const QvTreeItemModel& model, const QModelIndex& parent, int depth, QStringList& out) {
    // Recurses depth first, so lines come out in preorder with one tab per level, the same shape
    // as tree.outlineLines(). The parent check compares nodeAt results, so a top-level row's
    // parent must map to the same node as the invalid root index.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        EXPECT_EQ(QvTreeItemModel::nodeAt(model.parent(index)), QvTreeItemModel::nodeAt(parent))
            << "parent of " << index.data().toString().toStdString();
        out << QString(depth, u'\t') + index.data().toString();
        collect(model, index, depth + 1, out);
    }
}

QStringList outlineOf(const QvTreeItemModel& model) {
    QStringList lines;
    collect(model, QModelIndex(), 0, lines);
    return lines;
}

// The model tester reports through qt.modeltest warnings; each one fails the test that caused it.
class ModelTestWarnings {
public:
    // Installing a handler returns the one already in place. It is kept in previous() so the
    // destructor can restore it and handle() can pass other messages on.
    ModelTestWarnings() { previous() = qInstallMessageHandler(&ModelTestWarnings::handle); }
    ~ModelTestWarnings() { qInstallMessageHandler(previous()); }
    // The message list is a function static that outlives each test, so it is emptied here so that
    // a later test does not see this one's warnings.
    QStringList take() { return std::exchange(messages(), {}); }

private:
    static QStringList& messages() {
        static QStringList list;
        return list;
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    // Only warnings and worse in categories starting with qt.modeltest are kept. Debug and info
    // messages, and everything else, go to the previous handler, or are dropped if there was none.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg &&
            QLatin1String(context.category).startsWith(QLatin1String("qt.modeltest")))
            messages() << text;
        else if (previous())
            previous()(type, context, text);
    }
};

// A wrong row in a begin call shows up as a persistent index that no longer names its node.
struct Tracked {
    // The model moves index on every begin/end pair. expectFollow treats a null node.get() as a
    // removed node.
    QPersistentModelIndex index;
    QvNodeRef node;
};

std::vector<Tracked> trackAll(const QvTreeItemModel& model, const QvTree& tree) {
    std::vector<Tracked> tracked;
    tree.forEach([&](QvTreeNode* n) { tracked.push_back({QPersistentModelIndex(model.indexOf(n)), QvNodeRef(n)}); });
    return tracked;
}

// After a reset every persistent index must be invalid, and so must the index of a removed node.
// Otherwise the index must still map to its node, at the node's current row under its current
// parent. For example, after MoveUpSameParent A3 is row 0 of A, so its index's row must be 0.
void expectFollow(const std::vector<Tracked>& tracked, bool wasReset) {
    for (const Tracked& t : tracked) {
        QvTreeNode* node = t.node.get();
        if (wasReset || !node) {
            EXPECT_FALSE(t.index.isValid()) << "index of a node removed or reset";
            continue;
        }
        SCOPED_TRACE(node->text().toStdString());
        ASSERT_TRUE(t.index.isValid());
        EXPECT_EQ(QvTreeItemModel::nodeAt(t.index), node);
        EXPECT_EQ(t.index.row(), node->index());
        EXPECT_EQ(QvTreeItemModel::nodeAt(t.index.parent()), node->parent());
    }
}

struct EditCase {
    const char* name;
    std::function<void(QvTree&)> edit;
    bool resets;  // a batch or a clear: views reread everything
};

// gtest uses a PrintTo found for the parameter type, so failures name the case instead of dumping
// its bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class QvTreeItemModelEditTest : public ::testing::TestWithParam<EditCase> {};

// A null target text passes a null target, which MoveToTopLevel uses to attach under the root. The
// ASSERT inside the lambda records a failure if the tree refuses the move.
auto moveCase(const char* name, const char* node, const char* target, QvAttach mode) {
    return EditCase{name, [=](QvTree& t) {
        ASSERT_TRUE(t.move(findByText(t, node), target ? findByText(t, target) : nullptr, mode));
    }, false};
}

// Single inserts, removes and moves must arrive as row signals with no reset. Sorting, batches,
// loading and clearing must give exactly one reset.
const EditCase kEdits[] = {
    {"InsertFirstTopLevel", [](QvTree& t) { t.addChildFirst(nullptr, "N"); }, false},
    {"InsertLastChild", [](QvTree& t) { t.addChild(findByText(t, "A"), "N"); }, false},
    {"InsertBeforeMiddleChild", [](QvTree& t) { t.insertBefore(findByText(t, "A2"), "N"); }, false},
    {"InsertUnderLeaf", [](QvTree& t) { t.addChild(findByText(t, "B1"), "N"); }, false},
    {"RemoveLeaf", [](QvTree& t) { t.remove(findByText(t, "A1")); }, false},
    {"RemoveSubtree", [](QvTree& t) { t.remove(findByText(t, "A")); }, false},
    {"RemoveChildren", [](QvTree& t) { t.removeChildren(findByText(t, "A")); }, false},
    moveCase("MoveUpSameParent", "A3", "A1", QvAttach::Insert),
    // Down among its own siblings: the destination row Qt wants is one more than the tree's.
    moveCase("MoveDownOneSameParent", "A1", "A2", QvAttach::InsertAfter),
    moveCase("MoveDownToLastSameParent", "A1", "A", QvAttach::AddChild),
    moveCase("MoveTopLevelDown", "A", "C", QvAttach::InsertAfter),
    moveCase("MoveTopLevelUp", "C", "A", QvAttach::Insert),
    moveCase("MoveAcrossParents", "A2", "B1", QvAttach::InsertAfter),
    moveCase("MoveIntoLaterSubtree", "A", "B1", QvAttach::AddChild),
    moveCase("MoveToTopLevel", "A2a", nullptr, QvAttach::AddChild),
    moveCase("MoveUpToAncestor", "A2a", "A", QvAttach::AddChildFirst),
    {"MoveIntoOwnSubtreeRefused",
     [](QvTree& t) { ASSERT_FALSE(t.move(findByText(t, "A"), findByText(t, "A2a"), QvAttach::AddChild)); }, false},
    {"SortRecursive",
     [](QvTree& t) {
         // Sorts by descending text at every level, so the top level becomes C, B, A and A's
         // children A3, A2, A1.
         t.sortChildren(nullptr, true, [](const QvTreeNode* a, const QvTreeNode* b) { return a->text() > b->text(); });
     },
     true},
    {"Batch",
     [](QvTree& t) {
         // Three edits between beginUpdate and endUpdate must give one reset, not three sets of
         // row signals.
         t.beginUpdate();
         t.addChild(findByText(t, "C"), "N");
         t.remove(findByText(t, "A1"));
         t.move(findByText(t, "B"), nullptr, QvAttach::AddChildFirst);
         t.endUpdate();
     },
     true},
    {"NestedBatch",
     [](QvTree& t) {
         // The expected single reset shows that the inner endUpdate does not end the batch; only
         // the outer one does.
         t.beginUpdate();
         t.beginUpdate();
         t.remove(findByText(t, "B"));
         t.endUpdate();
         t.addChild(nullptr, "N");
         t.endUpdate();
     },
     true},
    {"LoadOutline", [](QvTree& t) { t.loadOutlineLines({"X", "\tY", "\t\tZ", "W"}); }, true},
    {"Clear", [](QvTree& t) { t.clear(); }, true},
};

INSTANTIATE_TEST_SUITE_P(Edits, QvTreeItemModelEditTest, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the edit, the model tester sees no broken begin/end pair, the model reads back as
// the tree, and persistent indexes follow their nodes (or are dropped by a reset).
TEST_P(QvTreeItemModelEditTest, FollowsTheTree) {
    QvTree tree;
    tree.loadOutlineLines(kOutline);
    QvTreeItemModel model(tree);
    // The handler is installed before the tester is made, because the tester checks the model as
    // soon as it is created and its first warnings must be caught too.
    ModelTestWarnings warnings;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Persistent indexes are taken before the edit, one for each node that forEach visits.
    const auto tracked = trackAll(model, tree);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    GetParam().edit(tree);

    EXPECT_EQ(warnings.take(), QStringList());
    EXPECT_EQ(outlineOf(model), tree.outlineLines());
    EXPECT_EQ(resets.count(), GetParam().resets ? 1 : 0);
    expectFollow(tracked, GetParam().resets);
}

// Icons: the selected image stands in only while the node is selected and has one.
TEST(QvTreeItemModelTest, DecorationFollowsImageIndexes) {
    // Three solid-colour pixmaps give icons with distinct cacheKeys, so the comparison shows which
    // index was chosen.
    QList<QIcon> icons;
    for (const auto color : {Qt::red, Qt::green, Qt::blue}) {
        QPixmap pixmap(4, 4);
        pixmap.fill(color);
        icons << QIcon(pixmap);
    }
    struct Case {
        const char* name;
        int image, selectedImage;
        bool selected;
        int expected;  // -1: no decoration
    };
    // ImageOutOfRange uses index 3 with only three icons (0 to 2) and expects no decoration.
    const Case cases[] = {
        {"NoImage", -1, -1, false, -1},
        {"Image", 1, 2, false, 1},
        {"SelectedUsesSelectedImage", 1, 2, true, 2},
        {"SelectedWithoutSelectedImage", 1, -1, true, 1},
        {"ImageOutOfRange", 3, -1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QvTree tree;
        // Each case builds its own tree and model, so no state carries over between cases.
        QvTreeNode* node = tree.addChild(nullptr, "N");
        QvTreeItemModel model(tree);
        model.setImageList(icons);
        node->setImageIndex(c.image);
        node->setSelectedIndex(c.selectedImage);
        node->setSelected(c.selected);
        const QVariant decoration = model.indexOf(node).data(Qt::DecorationRole);
        if (c.expected < 0)
            EXPECT_FALSE(decoration.isValid());
        else
            EXPECT_EQ(decoration.value<QIcon>().cacheKey(), icons.at(c.expected).cacheKey());
    }
}

// A node's own change repaints exactly its row; a selection change repaints both rows, since
// either may switch to or from its selected image.
TEST(QvTreeItemModelTest, NodeChangesReachViewsAsDataChanged) {
    // B1 is selected before the spy starts. Selecting A2a must then repaint B1, which loses the
    // selection, and then A2a. Each signal must cover a single index, with top-left equal to
    // bottom-right.
    QvTree tree;
    tree.loadOutlineLines(kOutline);
    QvTreeItemModel model(tree);
    QvTreeNode* a2a = findByText(tree, "A2a");
    QvTreeNode* b1 = findByText(tree, "B1");
    tree.setSelected(b1);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    auto changedNodes = [&] {
        QList<QvTreeNode*> nodes;
        for (const QList<QVariant>& args : changed) {
            EXPECT_EQ(args.at(0).value<QModelIndex>(), args.at(1).value<QModelIndex>());
            nodes << QvTreeItemModel::nodeAt(args.at(0).value<QModelIndex>());
        }
        changed.clear();
        return nodes;
    };

    a2a->setText("renamed");
    EXPECT_EQ(changedNodes(), QList<QvTreeNode*>{a2a});
    EXPECT_EQ(model.indexOf(a2a).data().toString(), "renamed");

    tree.setSelected(a2a);
    EXPECT_EQ(changedNodes(), (QList<QvTreeNode*>{b1, a2a}));
}

TEST(QvTreeItemModelTest, IndexesCarryTheirNode) {
    QvTree tree;
    tree.loadOutlineLines(kOutline);
    QvTreeItemModel model(tree);
    QvTreeNode* a2a = findByText(tree, "A2a");
    // Walks down by rows: top-level row 0 is A, A's row 1 is A2, and A2's row 0 is A2a.
    const QModelIndex index = model.index(0, 0, model.index(1, 0, model.index(0, 0)));
    EXPECT_EQ(QvTreeItemModel::nodeAt(index), a2a);
    EXPECT_EQ(model.indexOf(a2a), index);
    EXPECT_EQ(index.data(QvTreeItemModel::NodeRole).value<QvTreeNode*>(), a2a);
    // The top level has three rows (A, B, C), so row 3 is past the end. The model has a single
    // column.
    EXPECT_FALSE(model.index(3, 0).isValid()) << "row past the top level";
    EXPECT_FALSE(model.index(0, 1).isValid()) << "second column";
    EXPECT_EQ(model.indexOf(nullptr), QModelIndex());
}

// The state image index reaches the view by its own role; drag flags only when asked for.
TEST(QvTreeItemModelTest, StateImageAndDragFlags) {
    QvTree tree;
    tree.loadOutlineLines(kOutline);
    QvTreeItemModel model(tree);
    QvTreeNode* b = findByText(tree, "B");
    // -1 is the state index before any is set.
    EXPECT_EQ(model.indexOf(b).data(QvTreeItemModel::StateIndexRole).toInt(), -1);
    b->setStateIndex(3);
    EXPECT_EQ(model.indexOf(b).data(QvTreeItemModel::StateIndexRole).toInt(), 3);

    // Drag is off until asked for. After setDragEnabled(true) the flags also carry drop and
    // select.
    EXPECT_FALSE(model.flags(model.indexOf(b)).testFlag(Qt::ItemIsDragEnabled));
    model.setDragEnabled(true);
    EXPECT_TRUE(model.flags(model.indexOf(b)).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_TRUE(model.flags(model.indexOf(b)).testFlag(Qt::ItemIsDropEnabled));
    EXPECT_TRUE(model.flags(model.indexOf(b)).testFlag(Qt::ItemIsSelectable));
}

}  // namespace
