// The tree part over a test frame, the shipped sample profile in a tree view of its own and the
// edit part beside it: the tree's keys, collapsing, the path label, the reference drag and the
// drops that move a field.
#include "ProfilePageFixture.h"

#include "editor/QvReferenceRecord.h"
#include "editor/QvTreeDrop.h"
#include "editor/ui/QvEditPart.h"
#include "editor/ui/QvTreePart.h"
#include "engine/generation/MessageNoteBuilder.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/QvMessageNotes.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvText.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "profileview/ui/QvNodeImages.h"
#include "profileview/ui/QvProfileTreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets its own fixture. The binder joins the page's tree view to the document's tree,
// with multiple selection, node images and dragging turned on. The edit part and the tree part are
// then built over the same frame, document, settings and page, so what the tree does shows in the
// edit boxes. The host is shown last so that row rectangles and mouse positions have real
// geometry.
class TreePartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops before any part is built when the sample profile did not load, so later failures
        // don't hide the real cause.
        ASSERT_TRUE(world.loaded());
        // The builder installed here stays global until TearDown installs nullptr, so no other
        // test sees it.
        QvMessageNoteBuilder::install();
        binder = std::make_unique<QvTreeViewBinder>(view(), tree());
        binder->setMultipleSelection(true);
        binder->model()->setImageList(QvNodeImages::images());
        binder->model()->setDragEnabled(true);
        edit = std::make_unique<QvEditPart>(world.frame, world.document(), world.program.settings(),
                                            world.program.activeLibraries(), switches, world.panel(), world.page);
        part = std::make_unique<QvTreePart>(world.frame, world.document(), world.program.settings(), *binder, world.page);
        world.host.resize(600, 900);
        world.host.show();
        // partRect and the synthetic mouse events need a laid-out, exposed viewport, so the test
        // waits for exposure before any test runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&world.host));
    }
    void TearDown() override { QvMessageNotes::install(nullptr, nullptr); }

    QvTree& tree() const { return world.tree(); }
    QvProfileTreeView* view() const { return world.page.tvMsg; }
    QvTreeItemModel* model() const { return binder->model(); }
    QvTreeNode* at(const QString& path) const { return world.at(path); }
    // The centre of a part of the node's row, the row made visible first.
    QPoint centreOf(QvTreeNode* node, QvTreeHit hitPart) const {
        // A row under a collapsed ancestor has no rectangle in the view. Opening every ancestor
        // and then scrolling to the row makes partRect valid; the node's text is printed if it
        // still is not.
        for (QvTreeNode* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        const QModelIndex index = model()->indexOf(node);
        view()->scrollTo(index);
        const QRect r = view()->partRect(index, hitPart);
        EXPECT_TRUE(r.isValid()) << node->text().toStdString();
        return r.center();
    }
    // Clicks the label part of the row, the part that selects a node.
    void click(QvTreeNode* node) { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, centreOf(node, QvTreeHit::Label)); }
    void select(QvTreeNode* node) { world.select(node); }
    void moveMouse(const QPoint& pos) {
        // A synthetic move with no buttons is sent straight to the viewport, so hover handling
        // runs without moving the real cursor.
        QMouseEvent move(QEvent::MouseMove, pos, view()->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &move);
    }
    QvRecordingPrompter& prompter() { return world.frame.recorder; }

    ProfilePageFixture world;
    QvProgramSwitches switches;
    std::unique_ptr<QvTreeViewBinder> binder;
    std::unique_ptr<QvEditPart> edit;
    std::unique_ptr<QvTreePart> part;
};

// Return toggles the selected node's expansion, and the view's expansion follows the node's; a
// second Return restores the first state.
TEST_F(TreePartTest, EnterOpensAndClosesTheSelectedNode) {
    QvTreeNode* pid = at("PID");
    click(pid);
    const bool before = pid->isExpanded();
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_NE(pid->isExpanded(), before);
    EXPECT_EQ(view()->isExpanded(model()->indexOf(pid)), pid->isExpanded());
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(pid->isExpanded(), before);
    // Other characters search nothing: the selection stays.
    QTest::keyClick(view(), Qt::Key_M);
    EXPECT_EQ(tree().selected(), pid);
}

// One click updates the tree's selection, the frame's list of detailed nodes, the fixture's
// current node and the name box, which shows the element's long name.
TEST_F(TreePartTest, ASelectionOrAClickShowsTheNode) {
    QvTreeNode* pid3 = at("PID.3");
    click(pid3);
    EXPECT_EQ(tree().selected(), pid3);
    EXPECT_EQ(world.frame.detailed.last(), pid3);
    EXPECT_EQ(world.current.get(), pid3);
    EXPECT_EQ(world.editors.ebName->text(), "Patient Identifier List");
}

// Collapsing a node whose descendant is selected moves the selection to the collapsed node, and
// the name box follows it. Expanding it again changes its image index.
TEST_F(TreePartTest, CollapsingSelectsTheNodeUnlessTheWholeTreeIsFolding) {
    QvTreeNode* pid = at("PID");
    select(at("PID.3.1"));
    pid->setExpanded(true);
    ASSERT_TRUE(pid->isExpanded());
    view()->collapse(model()->indexOf(pid));
    EXPECT_EQ(tree().selected(), pid);
    EXPECT_EQ(world.editors.ebName->text(), "PID");
    // Its closed folder.
    const int closed = pid->imageIndex();
    view()->expand(model()->indexOf(pid));
    EXPECT_NE(pid->imageIndex(), closed);

    select(at("PID.3.1"));
    // While ExpandingAll is set, the same collapse leaves the selection and the name box on the
    // component. The flag is cleared straight after, before the checks.
    part->ExpandingAll = true;
    view()->collapse(model()->indexOf(pid));
    part->ExpandingAll = false;
    EXPECT_EQ(tree().selected(), at("PID.3.1"));
    EXPECT_EQ(world.editors.ebName->text(), "ID Number");
}

// Focus moves only in an active window. Each focus change is awaited for up to 2000 ms because it
// arrives through the event loop, not at once.
TEST_F(TreePartTest, ALetterTypedInTheTreeGoesOnInTheBoxEditedLast) {
    world.host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&world.host));
    QLineEdit* reference = world.editors.ebRef;
    click(at("PID.3"));
    reference->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reference->hasFocus(); }, 2000));
    reference->setText("Chapter 3");
    view()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->hasFocus(); }, 2000));
    // Once focus has left the reference box for the tree, that box is recorded as the last edit
    // box.
    EXPECT_EQ(edit->LastEditBox, reference);

    // An unshifted letter key in the tree is appended to that box as "a" and moves focus there,
    // while the tree's selection stays.
    QTest::keyClick(view(), Qt::Key_A);
    EXPECT_EQ(reference->text(), "Chapter 3a");
    EXPECT_TRUE(reference->hasFocus());
    EXPECT_EQ(tree().selected(), at("PID.3"));

    // Arrows stay with the tree.
    view()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->hasFocus(); }, 2000));
    // The row below is read before the key press, while PID.3's expansion still decides which row
    // that is.
    const QModelIndex below = view()->indexBelow(model()->indexOf(at("PID.3")));
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(tree().selected(), QvTreeItemModel::nodeAt(below));
    EXPECT_TRUE(view()->hasFocus());

    // Leaving the name box of a segment writes the structure again.
    click(at("PID"));
    // The structure box is set to "stale" first, so a rewrite can be seen.
    world.page.ebStruct->setText("stale");
    world.editors.ebName->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.editors.ebName->hasFocus(); }, 2000));
    view()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->hasFocus(); }, 2000));
    EXPECT_EQ(world.page.ebStruct->text(), StructureTextFromTree(tree().first()));
    EXPECT_EQ(edit->LastEditBox, world.editors.ebName);

    // A box that is not an edit box leaves none to type in.
    world.editors.cbOT->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.editors.cbOT->hasFocus(); }, 2000));
    view()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->hasFocus(); }, 2000));
    EXPECT_EQ(edit->LastEditBox, nullptr);
}

TEST_F(TreePartTest, ThePathLabelShowsOnlyWhenTheSettingAsks) {
    QLabel* label = world.page.lbTreePath;
    // The point is taken once, with the row scrolled into view, and reused in both settings
    // states.
    const QPoint overField = centreOf(at("PID.3.4.1"), QvTreeHit::Label);
    TQVNSettings& settings = world.program.settings();

    settings.ShowMsgTreePaths = false;
    moveMouse(overField);
    // With the setting off, neither the label part nor the icon part brings the label up.
    moveMouse(centreOf(at("PID.3.4.1"), QvTreeHit::Icon));
    EXPECT_TRUE(label->isHidden());

    settings.ShowMsgTreePaths = true;
    moveMouse(overField);
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "PID.3.4.1");
    // At the mouse's height, just right of the tree.
    const QPoint placed = label->mapToGlobal(QPoint(0, 0));
    // The label's left edge sits one pixel past the tree view's width, and its top matches the
    // mouse's global y.
    EXPECT_EQ(placed.x(), view()->mapToGlobal(QPoint(view()->width() + 1, 0)).x());
    EXPECT_EQ(placed.y(), view()->viewport()->mapToGlobal(overField).y());

    // Right of the text there is no node part: the label goes.
    moveMouse(QPoint(view()->viewport()->width() - 3, overField.y()));
    EXPECT_TRUE(label->isHidden());
}

// A label left behind would name a node the mouse has left, or one deleted since.
TEST_F(TreePartTest, ThePathLabelGoesWhenTheMouseLeavesTheTreeOrTheTreeChanges) {
    QLabel* label = world.page.lbTreePath;
    world.program.settings().ShowMsgTreePaths = true;
    const QPoint overField = centreOf(at("PID.3.4.1"), QvTreeHit::Label);
    // The two ways of leaving: a Leave event on the viewport, and removing the hovered node from
    // the document's tree. Each is run after moving over the field, so the label is showing when
    // it starts.
    const std::function<void()> leaves[] = {
        [this] {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(view()->viewport(), &leave);
        },
        [this] { world.document().MsgTree.remove(at("PID.3.4.1")); },
    };
    for (const auto& leave : leaves) {
        moveMouse(overField);
        ASSERT_FALSE(label->isHidden());
        leave();
        EXPECT_TRUE(label->isHidden());
    }
}

// Object names in action order, so menus and toolbars are compared by command and not by caption.
QStringList namesOf(const QList<QAction*>& actions) {
    QStringList names;
    for (const QAction* action : actions)
        names << action->objectName();
    return names;
}

// The expand, collapse and condensed-view commands are the part's, around the edit part's "Refresh
// Tree View"; the condensed tree's pop-up offers them and the refresh.
TEST_F(TreePartTest, ItsCommandsSitAroundTheRefresh) {
    // The Tree menu puts the two batch commands first, then the part's commands around the
    // refresh.
    EXPECT_EQ(namesOf(world.frame.menu("Tree")->actions()),
              QStringList({"tbBatchSel", "tbBatchApply", "Expand", "Collapse", "TreeRefresh", "aCondTree"}));
    EXPECT_EQ(namesOf(world.frame.menu("Tools/Tree Manipulation")->actions()),
              QStringList({"Expand", "Collapse", "TreeRefresh"}));
    EXPECT_EQ(world.frame.action("Tools", "aCondTree"), part->aCondTree);
    const QList<QAction*> bar = world.page.ControlBar1->actions();
    // The condensed-view action goes on the control bar straight after the action marked as its
    // last.
    EXPECT_EQ(bar.indexOf(part->aCondTree), bar.indexOf(world.page.ControlBar1Last) + 1);
    EXPECT_EQ(part->Expand->text(), "Expand Tree");
    EXPECT_EQ(part->Collapse->text(), "Collapse Tree");
    EXPECT_EQ(part->aCondTree->text(), "Condensed Tree View");
    const auto* condensedMenu = world.page.tvNoNS->findChild<QMenu*>("pmNoNS");
    ASSERT_TRUE(condensedMenu);
    EXPECT_EQ(namesOf(condensedMenu->actions()), QStringList({"aCondTree", "Expand", "Collapse", "TreeRefresh"}));
}

TEST_F(TreePartTest, ThePopUpIsTheFramesTreeMenu) {
    QMenu* menu = world.frame.menu("Tree");
    // The added action shows that the pop-up is this same menu object.
    menu->addAction("probe");
    const QPoint at = centreOf(this->at("PID"), QvTreeHit::Label);
    // Emitting the signal directly runs the part's handler without a real right click. The menu
    // only shows through the event loop, so the test waits for it and then hides it.
    Q_EMIT view()->customContextMenuRequested(at);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    menu->hide();
}

TEST_F(TreePartTest, TheReferenceDragCarriesTheRecord) {
    QvTreeNode* node = at("PID.3.4.1");
    // The record carries the document's profile path, so the path is set as opening a file would
    // set it.
    world.document().ProfilePath = world.sample;  // as the window's Open names it
    const std::unique_ptr<QMimeData> data = part->ReferenceDragData(node);
    ASSERT_TRUE(data->hasFormat(QvReferenceRecord::kMimeType));
    const QByteArray bytes = data->data(QvReferenceRecord::kMimeType);
    // The record's bytes have a fixed size of 520, which fromBytes decodes.
    ASSERT_EQ(bytes.size(), 520);
    const std::optional<QvReferenceRecord> record = QvReferenceRecord::fromBytes(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->profilePath, world.sample);
    EXPECT_EQ(record->elementPath, TMsgElement::Of(node)->GetPathRep("."));
    // The node is identified twice: by the element's dot-separated path and by the node's absolute
    // index in the tree.
    EXPECT_EQ(record->nodeIndex, node->absoluteIndex());
    // The text is the element's message note, one line per entry.
    EXPECT_TRUE(data->hasText());
    const QStringList lines = data->text().split(u'\n');
    ASSERT_GE(lines.size(), 4) << data->text().toStdString();
    EXPECT_EQ(lines.mid(0, 2), QStringList({"ER7 Encoding:", "--------------"}));
    EXPECT_TRUE(lines.at(2).startsWith(u'\t') && lines.at(2).endsWith(u'&')) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.contains("XML Encoding:"));
    // The whole text is the element's comma-text note split into items and joined with newlines.
    EXPECT_EQ(data->text(), QvText::fromCommaText(TMsgElement::Of(node)->MessageNoteText()).join(u'\n'));
}

TEST_F(TreePartTest, DropsMoveFieldsAmongFieldsOnly) {
    // A drop moves the selected node, so PID.5 is selected again before each drop. The outline and
    // the count of modified marks taken here let each refused drop be checked for no effect.
    QvTreeNode* moved = at("PID.5");
    QvTreeNode* target = at("PID.3");
    select(moved);
    const QStringList before = tree().outlineLines();
    const TMsgElement* movedElement = TMsgElement::Of(moved);
    const int marks = world.frame.modifiedMarks;

    struct Refusal {
        const char* name;
        QvTreeNode* target;
        QvTreeHit part;
        QStringList messages;
        int beeps;
    };
    // Each refusal names where the drop lands and what the prompter must record. A group gives the
    // kDropOnGroup message and one beep. A segment's icon gives a beep only. A field's label or a
    // component gives neither.
    const Refusal refusals[] = {
        {"a group target", at("PROCEDURE"), QvTreeHit::Icon, {kDropOnGroup}, 1},
        {"the label of a field", target, QvTreeHit::Label, {}, 0},
        {"the icon of a segment", at("PV1"), QvTreeHit::Icon, {}, 1},
        {"a component", at("PID.3.1"), QvTreeHit::Icon, {}, 0},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        prompter().clear();
        select(moved);
        part->tvMsgDragDrop(centreOf(r.target, r.part), view());
        EXPECT_EQ(prompter().messages(), r.messages);
        EXPECT_EQ(prompter().beeps(), r.beeps);
        EXPECT_EQ(tree().outlineLines(), before);
        EXPECT_EQ(world.frame.modifiedMarks, marks);
    }

    prompter().clear();
    select(moved);
    // Only the icon part of a field accepts the drop. PID.5 is placed before PID.3 and takes
    // sequence 3, and PID.3 becomes 4. The structure text is rebuilt, one modified mark is added
    // and the moved node is shown.
    part->tvMsgDragDrop(centreOf(target, QvTreeHit::Icon), view());
    EXPECT_TRUE(prompter().messages().isEmpty());
    EXPECT_EQ(moved->nextSibling(), target);
    EXPECT_EQ(movedElement->Sequence(), 3) << "numbered by its new place";
    EXPECT_EQ(TMsgElement::Of(target)->Sequence(), 4);
    EXPECT_EQ(world.page.ebStruct->text(), StructureTextFromTree(tree().first()));
    EXPECT_EQ(world.frame.modifiedMarks, marks + 1) << "kept as an edit";
    EXPECT_EQ(world.frame.detailed.last(), moved);
    // Drags are accepted only when they start from the tree view itself.
    EXPECT_TRUE(part->tvMsgDragOver(view()));
    EXPECT_FALSE(part->tvMsgDragOver(world.editors.ebName));
}

}  // namespace
