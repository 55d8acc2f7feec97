// "QVN Build Msg Value Set" over real widgets and a three-field profile: what the window shows
// when it opens, drops, value lists and assignment, in-place editing, deleting, the commands of
// its "File" menu and what each way of closing leaves in the profile's value set.

#include "messaging/sending/ui/TftvMsgVu.h"

#include "model/element/TMsgElement.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "tests/messaging/sending/ValueSetProfile.h"
#include "tests/WidgetTexts.h"

#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Answer = QvPrompter::Answer;
using Bit = QvGenerationOptions::Bit;

// shape gives a tree as outline lines with one leading tab per level below the top, which is how
// every expected list in these tests is written.
const auto shape = ValueSetProfile::shape;

// The fixture's repository holds one key, Colour, with the values red and blue. Options start at
// TableValues alone. The window is not built in SetUp, so a test can fill relations before
// openWindow copies it.
class TftvMsgVuTest : public ::testing::Test, protected ValueSetProfile {
protected:
    void SetUp() override {
        QvTreeNode* key = repository.addChild(nullptr, QStringLiteral("Colour"));
        repository.addChild(key, QStringLiteral("red"));
        repository.addChild(key, QStringLiteral("blue"));
        // TableValues alone is the starting point, so the closing cases can tell when a way of
        // closing added UseValueSets.
        options.Bits = Bit::TableValues;
    }
    void openWindow() {
        // The window gets the profile tree, relations, repository and options by address. What it
        // writes back on closing therefore lands in these fixture members, where the tests check
        // it after window.reset().
        window = std::make_unique<TftvMsgVu>(QvValueSetBuilder::Context{&p.tree, &relations, &repository, &options, {}});
        window->LibraryFolder = dir.path();
        // Each file dialog is recorded as folder|filter|suffix, with |save added for a save
        // dialog, and answers chosenFile. An empty chosenFile therefore plays a cancelled dialog.
        window->FileDialog = [this](const QString& folder, const QString& filter, const QString& suffix, bool save) {
            dialogs << folder + u'|' + filter + u'|' + suffix + (save ? QStringLiteral("|save") : QString());
            return chosenFile;
        };
    }
    // The node of the window's copy of the profile that belongs to a profile element. This is what
    // a drag from the copy carries.
    QvTreeNode* copyOf(QvTreeNode* profileNode) { return TMsgElement::Of(profileNode)->CloneNode(); }
    QvTree& set() { return window->Builder().valueSet(); }
    // A node chosen in the value set as the user chooses it.
    void choose(QvTreeNode* node) {
        // The model of the value set view is taken to be a QvTreeItemModel. Setting the current
        // index stands in for the user's click, so the window reacts as it would to a real choice.
        auto* model = static_cast<QvTreeItemModel*>(window->ui.tvValSet->model());
        window->ui.tvValSet->setCurrentIndex(model->indexOf(node));
    }
    QvTreeNode* drop(QvTreeNode* profileNode) {
        EXPECT_TRUE(window->tvValSetDragOver(copyOf(profileNode), QPoint(50, 50)));
        window->tvValSetDragDrop(copyOf(profileNode), nullptr);
        return set().last()->parent() ? set().last()->parent() : set().last();
    }
    // The association is chosen once, and then each value is typed and added in the given order,
    // so the values follow that order in the set.
    void assignLocal(QvTreeNode* association, const QStringList& values) {
        choose(association);
        for (const QString& v : values) {
            window->ui.ebLocVal->setText(v);
            window->sbAddValClick();
        }
    }

    QvRecordingPrompter prompter;
    // The scope installs the recording prompter. Both are declared before window, so the window is
    // destroyed while the prompter is still in place.
    QvPrompterScope scope{&prompter};
    QTemporaryDir dir;
    QvTree relations;
    QvTree repository;
    QvGenerationOptions options;
    std::unique_ptr<TftvMsgVu> window;
    QStringList dialogs;
    QString chosenFile;
};

// One relation holding Colour=red is present before opening. The window must show copies: the
// copy's outline equals the profile's, and the profile element and options.ValueSetTree point into
// the window's set. Save is enabled because the set is not empty, and the local list starts with
// the no-value text and "".
TEST_F(TftvMsgVuTest, OpensOverCopiesOfTheProfileAndItsValueSet) {
    relations.addChild(relations.addChild(nullptr, QStringLiteral("ZZZ.1 -  Colour")), QStringLiteral("red"));
    openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("QVN Build Msg Value Set"));
    EXPECT_EQ(window->Builder().clone().outlineLines(), p.tree.outlineLines());
    EXPECT_EQ(shape(set()), (QStringList{"ZZZ.1 -  Colour", "\tred"}));
    EXPECT_EQ(TMsgElement::Of(colour)->ValueSetNode(), set().first());
    EXPECT_EQ(options.ValueSetTree, &set());
    EXPECT_TRUE(window->ui.bbSave->isEnabled());
    EXPECT_EQ(itemTexts(window->ui.lbLocVal), (QStringList{kValueSetNoValue, QStringLiteral("\"\"")}));
    QStringList menu;
    // The first action of the menu bar carries the File menu, whose commands are compared in
    // order.
    for (QAction* a : window->ui.MainMenu1->actions().first()->menu()->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{"Save to Profile", "Save to File", "Clear Value Set", "Open External MVS",
                                 "Open Values Repository", "Exit"}));
}

TEST_F(TftvMsgVuTest, DroppedLeavesBecomeAssociationsWhoseListsFillWhenChosen) {
    openWindow();
    EXPECT_FALSE(window->ui.bbSave->isEnabled());
    // A segment, the first node of the copy, cannot be dragged; an element can.
    EXPECT_FALSE(window->tvMsgCloneMouseDown(window->Builder().clone().first()));  // a segment
    EXPECT_TRUE(window->tvMsgCloneMouseDown(copyOf(colour)));
    EXPECT_FALSE(window->tvValSetDragOver(window->Builder().clone().first(), QPoint(50, 50)));
    QvTreeNode* a = drop(colour);
    EXPECT_EQ(shape(set()), (QStringList{"ZZZ.1 -  Colour", "\t<none>"}));
    EXPECT_TRUE(window->ui.bbSave->isEnabled());
    // An element that already has an association is refused a second time.
    EXPECT_FALSE(window->tvValSetDragOver(copyOf(colour), QPoint(50, 50)));  // already there

    choose(a);
    // Choosing the association lists the repository values of its element, sorted, and selects the
    // element in the copy.
    EXPECT_EQ(itemTexts(window->ui.lbmvr), (QStringList{"blue", "red"}));
    EXPECT_EQ(window->Builder().clone().selected(), copyOf(colour));
    // Both repository lines, then a local one: choosing in one list clears the others.
    window->ui.lbmvr->selectAll();
    window->ui.lbLocVal->item(1)->setSelected(true);
    window->listClick(window->ui.lbmvr);
    EXPECT_TRUE(window->ui.lbLocVal->selectedItems().isEmpty());
    window->sbValToTreeClick();
    EXPECT_EQ(shape(set()), (QStringList{"ZZZ.1 -  Colour", "\tblue", "\tred"}));
    // Clicking the element in the copy chooses its association.
    choose(a->firstChild());
    // A click on the element in the copy moves the choice from one of its values to its
    // association.
    window->tvMsgCloneClick(copyOf(colour));
    EXPECT_EQ(set().selected(), a);
}

TEST_F(TftvMsgVuTest, AddValAssignsTypedValuesAndAnEmptiedValueGoesWhenLeft) {
    openWindow();
    QvTreeNode* a = drop(colour);
    assignLocal(a, {QStringLiteral("red"), QStringLiteral("blue")});
    EXPECT_EQ(shape(set()), (QStringList{"ZZZ.1 -  Colour", "\tred", "\tblue"}));
    EXPECT_EQ(itemTexts(window->ui.lbLocVal), (QStringList{kValueSetNoValue, "\"\"", "red", "blue"}));

    choose(a->firstChild());
    // Only value nodes open the in-place editor. When the emptied value is left by choosing
    // another node, the value is removed and the editor is gone.
    EXPECT_FALSE(window->tvValSetEditing(a));  // associations are not edited
    ASSERT_TRUE(window->tvValSetEditing(a->firstChild()));
    window->valueEditor()->setText(QString());
    choose(a);
    EXPECT_EQ(shape(set()), (QStringList{"ZZZ.1 -  Colour", "\tblue"}));
    EXPECT_EQ(window->valueEditor(), nullptr);
    // The only value emptied becomes the no-value text.
    choose(a->firstChild());
    window->tvValSetEditing(a->firstChild());
    window->valueEditor()->setText(QString());
    choose(a);
    EXPECT_EQ(shape(set()), (QStringList{"ZZZ.1 -  Colour", "\t<none>"}));
}

// The selected local line "" is assigned before the typed red, and afterwards the local selection
// is cleared.
TEST_F(TftvMsgVuTest, AddValAssignsTheChosenLocalLinesWithTheTypedOne) {
    openWindow();
    QvTreeNode* a = drop(colour);
    choose(a);
    window->ui.lbLocVal->item(1)->setSelected(true);
    window->ui.ebLocVal->setText(QStringLiteral("red"));
    window->sbAddValClick();
    EXPECT_EQ(shape(set()), (QStringList{"ZZZ.1 -  Colour", "\t\"\"", "\tred"}));
    EXPECT_TRUE(window->ui.lbLocVal->selectedItems().isEmpty());
}

TEST_F(TftvMsgVuTest, NestingByDragAndDeletingThroughTheWindow) {
    openWindow();
    QvTreeNode* a = drop(colour);
    assignLocal(a, {QStringLiteral("red"), QStringLiteral("blue")});
    QvTreeNode* b = drop(shade);
    // The window must be shown and exposed so that visualRect gives real geometry for the
    // drag-over position check.
    window->resize(900, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect target = window->ui.tvValSet->visualRect(
        static_cast<QvTreeItemModel*>(window->ui.tvValSet->model())->indexOf(a));
    EXPECT_TRUE(window->tvValSetDragOver(b, target.center()));
    window->tvValSetDragDrop(b, a);
    EXPECT_EQ(shape(set()), (QStringList{"ZZZ.1 -  Colour", "\tred", "\t\tZZZ.3 -  Shade", "\t\t\t<none>", "\tblue",
                                         "\t\tZZZ.3 -  Shade", "\t\t\t<none>"}));
    choose(a->firstChild()->firstChild());
    prompter.queueAnswer(Answer::Yes);
    // Delete on one nested Shade asks once, through the prompter, and on Yes removes every Shade
    // node in the set.
    QTest::keyClick(window->ui.tvValSet, Qt::Key_Delete);
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("All ZZZ.3 -  Shade nodes in Value Set will be deleted\r\t\tContinue?")});
    EXPECT_EQ(shape(set()), (QStringList{"ZZZ.1 -  Colour", "\tred", "\tblue"}));
    // A double-click on a value deletes it, but not the last one.
    choose(a->firstChild());
    window->tvValSetDblClick(a->firstChild());
    choose(a->firstChild());
    // The second double-click meets the only remaining value. It is refused with a message, so
    // blue stays.
    window->tvValSetDblClick(a->firstChild());
    EXPECT_EQ(shape(set()), (QStringList{"ZZZ.1 -  Colour", "\tblue"}));
    EXPECT_EQ(prompter.messages().last(), QStringLiteral("Can't delete last value node for an element."));
}

TEST_F(TftvMsgVuTest, ClosingKeepsTheWorkOnlyWithOk) {
    struct Case {
        // Each fault string says what a failing case would mean, so it is traced rather than the
        // case's name.
        const char* fault;
        std::function<void(TftvMsgVu&, QvRecordingPrompter&)> close;
        QStringList relations;
        quint16 bits;
    };
    const QStringList kept{"ZZZ.1 -  Colour", "\tred"};
    const std::vector<Case> cases = {
        {"Save does not keep the set or leaves value sets off", [](TftvMsgVu& w, QvRecordingPrompter&) { w.bbSaveClick(); },
         kept, Bit::TableValues | Bit::UseValueSets},
        {"Exit answered Yes drops the set",
         [](TftvMsgVu& w, QvRecordingPrompter& pr) {
             pr.queueAnswer(Answer::Yes);
             w.Exit1Click();
         },
         kept, Bit::TableValues},
        {"Exit answered No keeps the set",
         [](TftvMsgVu& w, QvRecordingPrompter& pr) {
             pr.queueAnswer(Answer::No);
             w.Exit1Click();
         },
         {}, Bit::TableValues},
        {"Ignore keeps the set", [](TftvMsgVu& w, QvRecordingPrompter&) { w.ui.bbIgnore->click(); }, {}, Bit::TableValues},
        {"Clear Value Set answered No loses the set or the option",
         [](TftvMsgVu& w, QvRecordingPrompter& pr) {
             pr.queueAnswer(Answer::No);
             w.ClearValueSet1->trigger();
             w.bbSaveClick();
         },
         kept, Bit::TableValues | Bit::UseValueSets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case starts from empty relations and TableValues alone, on a fresh window with
        // Colour assigned red.
        relations.clear();
        options.Bits = Bit::TableValues;
        openWindow();
        assignLocal(drop(colour), {QStringLiteral("red")});
        c.close(*window, prompter);
        EXPECT_EQ(shape(relations), c.relations);
        EXPECT_EQ(options.Bits, c.bits);
        // However the window closes, the options point back at relations and the element's clone
        // link is cleared. The element's value set node is the first relation, or null when
        // nothing was kept.
        EXPECT_EQ(options.ValueSetTree, &relations);
        EXPECT_EQ(TMsgElement::Of(colour)->CloneNode(), nullptr);
        EXPECT_EQ(TMsgElement::Of(colour)->ValueSetNode(), relations.isEmpty() ? nullptr : relations.first());
        // Each case's window is destroyed before the next case opens another over the same
        // fixture.
        window.reset();
    }
}

TEST_F(TftvMsgVuTest, AnMvsFileSavedAndOpenedAgainIsLinkedToTheProfile) {
    openWindow();
    QvTreeNode* a = drop(colour);
    assignLocal(a, {QStringLiteral("red"), QStringLiteral("blue")});
    // The Shade association is dropped at the top and then dragged onto Colour, so the saved file
    // holds a nested value set.
    window->tvValSetDragDrop(drop(shade), a);
    const QStringList saved = shape(set());
    chosenFile = dir.filePath(QStringLiteral("colours.mvs"));
    window->SavetoFile1->trigger();
    ASSERT_TRUE(QFile::exists(chosenFile));

    prompter.queueAnswer(Answer::Yes);
    window->OpenExternalMVS1->trigger();
    // The save dialog is recorded first and the open dialog second, both in the library folder and
    // with the mvs suffix.
    EXPECT_EQ(dialogs, (QStringList{dir.path() + "|QVN Values Set (*.mvs)|mvs|save", dir.path() + "|QVN Value Set (*.mvs)|mvs"}));
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Current changes will be lost.  Continue?")});
    EXPECT_EQ(shape(set()), saved);
    // After reopening, the file's nodes are linked to the profile's own elements: the top node to
    // Colour and the nested one to Shade.
    EXPECT_EQ(TMsgElement::Of(set().first()), TMsgElement::Of(colour));
    EXPECT_EQ(TMsgElement::Of(set().first()->firstChild()->firstChild()), TMsgElement::Of(shade));
    EXPECT_TRUE(window->ui.bbSave->isEnabled());

    // Cancelling the dialog leaves the value set empty.
    prompter.queueAnswer(Answer::Yes);
    // An empty answer plays a cancelled open dialog. The changes were already given up by the Yes,
    // so the set stays empty and Save is disabled.
    chosenFile.clear();
    window->OpenExternalMVS1->trigger();
    EXPECT_TRUE(set().isEmpty());
    EXPECT_FALSE(window->ui.bbSave->isEnabled());
}

TEST_F(TftvMsgVuTest, ListsFromTheClipboardAnOpenedRepositoryAndClearVals) {
    openWindow();
    window->ClipboardLines = [] { return QStringList{"one", "two"}; };
    // A mouse-up on the local list replaces its lines with the clipboard lines. SpeedButton2
    // brings back the two default lines.
    window->lbLocValMouseUp();
    EXPECT_EQ(itemTexts(window->ui.lbLocVal), (QStringList{"one", "two"}));
    window->ui.SpeedButton2->click();
    EXPECT_EQ(itemTexts(window->ui.lbLocVal), (QStringList{kValueSetNoValue, "\"\""}));

    chosenFile = dir.filePath(QStringLiteral("other.mvr"));
    QFile file(chosenFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The repository file has one key, Colour, with one tab-indented value, and uses CRLF line
    // ends.
    file.write("Colour\r\n\tgreen\r\n");
    file.close();
    QvTreeNode* a = drop(colour);
    choose(a);
    // The association of Colour is chosen, so the repository list shows the values that the opened
    // file holds for Colour.
    window->OpenValuesRepository1->trigger();
    EXPECT_EQ(dialogs.last(), dir.path() + "|QVN Values Repository (*.mvr *.MVR)|mvr");
    EXPECT_EQ(itemTexts(window->ui.lbmvr), QStringList{"green"});
}

}  // namespace
