// The profile tree view: what a point hits (the drop and press rules depend on it), the state image
// in front of the image, its settings for large trees, and events handed to the owner.
#include "profileview/ui/QvProfileTreeView.h"

#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "profileview/ui/QvNodeDelegate.h"
#include "profileview/ui/QvNodeImages.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Members go in reverse order: the binder before the view, the view before the tree.
struct Shown {
    QvTree tree;
    QvProfileTreeView view;
    std::unique_ptr<QvTreeViewBinder> binder;

    // Tabs give the depth: MSG holds PID and PV1, PID holds PID.1 and PID.2. Nodes with children
    // get image 7 and leaves 3; the tree is expanded so all five rows show, and the view is shown
    // and exposed before any geometry is read.
    Shown() {
        tree.loadOutlineLines({"MSG", "\tPID", "\t\tPID.1", "\t\tPID.2", "\tPV1"});
        tree.forEach([](QvTreeNode* n) { n->setImageIndex(n->hasChildren() ? 7 : 3); });
        binder = std::make_unique<QvTreeViewBinder>(&view, tree);
        binder->model()->setImageList(QvNodeImages::images());
        tree.first()->setExpanded(true, true);
        view.resize(300, 200);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Walks the whole tree; the last node with that text wins, and nullptr comes back when none
    // matches.
    QvTreeNode* node(const QString& text) const {
        QvTreeNode* found = nullptr;
        tree.forEach([&](QvTreeNode* n) {
            if (n->text() == text)
                found = n;
        });
        return found;
    }
    QModelIndex index(const QString& text) const { return binder->model()->indexOf(node(text)); }
    // Hit-tests the centre of one part of a row, checking that the part exists and that the hit
    // lands on that same row, and returns the part the view names.
    QvTreeHit hitAt(const QString& text, QvTreeHit part) const {
        const QRect r = view.partRect(index(text), part);
        EXPECT_TRUE(r.isValid()) << text.toStdString() << " has no such part";
        const QvProfileTreeView::Hit hit = view.hitTest(r.center());
        EXPECT_EQ(hit.index, index(text));
        return hit.part;
    }
};

// A view with no tree: uniform row heights, no editing, dragging and mouse tracking on, and the
// same highlight whether active or inactive.
TEST(QvProfileTreeView, SettingsForLargeReadOnlyTrees) {
    QvProfileTreeView view;
    EXPECT_TRUE(view.uniformRowHeights());
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(view.dragEnabled());
    EXPECT_TRUE(view.hasMouseTracking());
    EXPECT_EQ(view.palette().color(QPalette::Inactive, QPalette::Highlight),
              view.palette().color(QPalette::Active, QPalette::Highlight))
        << "the selection shows without the focus";
}

// PID has children, so its row has all four parts, each hit at its own centre.
TEST(QvProfileTreeView, HitTestNamesEveryPartOfARow) {
    Shown s;
    const QvTreeHit parts[] = {QvTreeHit::Icon, QvTreeHit::Label, QvTreeHit::Button, QvTreeHit::Indent};
    for (QvTreeHit part : parts) {
        SCOPED_TRACE(int(part));
        EXPECT_EQ(s.hitAt("PID", part), part);
    }
    // A leaf has no button: its whole indent is indent.
    EXPECT_FALSE(s.view.partRect(s.index("PID.1"), QvTreeHit::Button).isValid());
    EXPECT_EQ(s.hitAt("PID.1", QvTreeHit::Indent), QvTreeHit::Indent);
    // Right of the text, and below the last row.
    const QRect label = s.view.partRect(s.index("PID.1"), QvTreeHit::Label);
    // 20 pixels right of the label is Right; 2 pixels above the viewport's bottom lies below the
    // five rows, which is Nowhere.
    EXPECT_EQ(s.view.hitTest(QPoint(label.right() + 20, label.center().y())).part, QvTreeHit::Right);
    EXPECT_EQ(s.view.hitTest(QPoint(label.center().x(), s.view.viewport()->height() - 2)).part, QvTreeHit::Nowhere);
    EXPECT_EQ(s.view.nodeAt(label.center()), s.node("PID.1"));
}

// Setting a state index adds a state image where the icon stood and pushes the icon to its right;
// both parts are hit on their own.
TEST(QvProfileTreeView, AStateImageStandsBeforeTheImage) {
    Shown s;
    const QRect iconBefore = s.view.partRect(s.index("PID.2"), QvTreeHit::Icon);
    EXPECT_FALSE(s.view.partRect(s.index("PID.2"), QvTreeHit::StateIcon).isValid());
    s.node("PID.2")->setStateIndex(3);
    const QRect state = s.view.partRect(s.index("PID.2"), QvTreeHit::StateIcon);
    const QRect icon = s.view.partRect(s.index("PID.2"), QvTreeHit::Icon);
    ASSERT_TRUE(state.isValid());
    EXPECT_LE(state.left(), iconBefore.left());
    EXPECT_GT(icon.left(), state.right());
    EXPECT_GT(icon.left(), iconBefore.left()) << "the image moves right to make room";
    EXPECT_EQ(s.hitAt("PID.2", QvTreeHit::StateIcon), QvTreeHit::StateIcon);
    EXPECT_EQ(s.hitAt("PID.2", QvTreeHit::Icon), QvTreeHit::Icon);
    // The state image is painted there.
    const QImage shot = s.view.viewport()->grab().toImage();
    bool painted = false;
    for (int x = state.left(); x <= state.right() && !painted; ++x)
        for (int y = state.top(); y <= state.bottom() && !painted; ++y)
            painted = shot.pixelColor(x, y) != s.view.palette().color(QPalette::Base);
    EXPECT_TRUE(painted);
}

// With multiple selection on, a click right of a text or below the rows neither selects nor
// clears, leaving one node selected; a click on a row's indent selects that row.
TEST(QvProfileTreeView, APressBesideTheTextSelectsAndClearsNothing) {
    Shown s;
    s.binder->setMultipleSelection(true);
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, s.view.partRect(s.index("PID.1"), QvTreeHit::Label).center());
    ASSERT_EQ(s.tree.selected(), s.node("PID.1"));
    const QRect label = s.view.partRect(s.index("PV1"), QvTreeHit::Label);
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, QPoint(label.right() + 30, label.center().y()));
    EXPECT_EQ(s.tree.selected(), s.node("PID.1")) << "right of a text";
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, QPoint(label.center().x(), s.view.viewport()->height() - 2));
    EXPECT_EQ(s.tree.selected(), s.node("PID.1")) << "below the last row";
    EXPECT_EQ(s.tree.selectionCount(), 1);
    // The indent of a row counts.
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, s.view.partRect(s.index("PID.2"), QvTreeHit::Indent).center());
    EXPECT_EQ(s.tree.selected(), s.node("PID.2"));
}

// keyDown hears every key first and returning true ends it: X is answered, so no press follows,
// while Y goes on to keyPress; keyUp hears both. mouseDown runs once the click has already
// selected PV1.
TEST(QvProfileTreeView, KeysAndMouseGoToTheOwnerFirst) {
    Shown s;
    QStringList heard;
    s.view.events.keyDown = [&](QKeyEvent* e) {
        heard << "down " + e->text();
        return e->key() == Qt::Key_X;  // answered: nothing more
    };
    s.view.events.keyPress = [&](QKeyEvent* e) {
        heard << "press " + e->text();
        return true;
    };
    s.view.events.keyUp = [&](QKeyEvent* e) { heard << "up " + e->text(); };
    s.view.events.mouseDown = [&](QMouseEvent*) { heard << "mouse down, selected " + s.tree.selected()->text(); };
    QTest::keyClick(&s.view, Qt::Key_X);
    QTest::keyClick(&s.view, Qt::Key_Y);
    QTest::mouseClick(s.view.viewport(), Qt::LeftButton, {}, s.view.partRect(s.index("PV1"), QvTreeHit::Label).center());
    EXPECT_EQ(heard, QStringList({"down x", "up x", "down y", "press y", "up y", "mouse down, selected PV1"}));
}

}  // namespace
