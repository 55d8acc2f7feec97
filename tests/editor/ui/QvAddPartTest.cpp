// The add part over a test frame and a profile page of its own: the add windows fed with the
// element shown, what they add to the shipped sample profile, their placement and the refusals.
#include "ProfilePageFixture.h"

#include "editor/ui/QvAddPart.h"
#include "editor/ui/QvCondensedView.h"
#include "editor/ui/QvEditCommands.h"
#include "editor/ui/TfAddElem.h"
#include "editor/ui/TfAddFld.h"
#include "editor/ui/TfAddGrp.h"
#include "libraries/ui/TfSegSelect.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMsgElement.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvIniFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The message every add command gives while the condensed view is on.
const QString kCondensedRefusal = QStringLiteral("Option not available with condensed message tree view");

class AddPartTest : public ::testing::Test {
protected:
    // SetUp needs the loaded sample. It offers the condensed view and edit commands to the frame,
    // puts Save on the bar, builds the part and then clears the recorder, so only prompts raised
    // by the test itself are counted.
    void SetUp() override {
        ASSERT_TRUE(world.loaded());
        world.frame.offer(&condensedView);
        // The edit part's commands, recorded: nothing is made here, the window builds the field.
        editCommands.addReplicate = [this](QvTreeNode*) -> QvTreeNode* {
            world.frame.asked << QStringLiteral("addReplicate");
            return nullptr;
        };
        editCommands.clearNoteEditors = [this] { world.frame.asked << QStringLiteral("clearNoteEditors"); };
        world.frame.offer(&editCommands);
        // The window's Save before the bar's last command, as on the window's bar.
        QToolBar* bar = world.page.ControlBar1;
        world.page.tbSave = new QAction(QStringLiteral("Save"), bar);
        world.page.tbSave->setObjectName(QStringLiteral("tbSave"));
        // Save goes before aCondTree, so the part's own commands are expected to land between Save
        // and aCondTree.
        bar->insertAction(world.page.ControlBar1Last, world.page.tbSave);
        world.page.ControlBar1Last->setObjectName(QStringLiteral("aCondTree"));
        part = std::make_unique<QvAddPart>(world.frame, world.document(), world.program.settings(),
                                           world.program.activeLibraries(), world.program.ini(), world.page);
        world.frame.recorder.clear();
    }
    // Withdraws in the reverse order of offering.
    void TearDown() override {
        world.frame.withdraw(&editCommands);
        world.frame.withdraw(&condensedView);
    }
    QvTree& tree() const { return world.tree(); }
    QvTreeNode* at(const QString& path) const { return world.at(path); }
    // True once the frame has received at least one modified mark.
    bool modified() const { return world.frame.modifiedMarks > 0; }
    template <typename Window>
    static int openWindows() {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<Window*>(widget) != nullptr;
        return count;
    }

    ProfilePageFixture world;
    bool condensed = false;
    // The view reads condensed through the lambda, so a test toggles the condensed view just by
    // setting the field.
    QvCondensedView condensedView{[this] { return condensed; }, {}};
    QvEditCommands editCommands;
    std::unique_ptr<QvAddPart> part;
};

TEST_F(AddPartTest, TheCommandsFollowSaveOnTheToolBar) {
    QStringList names;
    for (QAction* action : world.page.ControlBar1->actions())
        names << action->objectName();
    EXPECT_EQ(names, QStringList({"tbSave", "AddSeg", "addFld", "addGRP", "addRep", "aCondTree"}));
    EXPECT_EQ(world.page.ControlBar1->widgetForAction(part->addRep)->objectName(), "tbReplicate");
    EXPECT_EQ(part->addRep->toolTip(), "Copy selected field and add as a repeating field to profile");
}

TEST_F(AddPartTest, ACompactProfileTakesNoNewFields) {
    // While compact, Add Field is disabled but Add Segment stays enabled. Leaving compact enables
    // Add Field again.
    part->showCompactState(true);
    EXPECT_FALSE(part->addFld->isEnabled());
    EXPECT_TRUE(part->AddSeg->isEnabled());
    part->showCompactState(false);
    EXPECT_TRUE(part->addFld->isEnabled());
}

// For a field, addRep only asks the window, which returns nothing, so PID.4 still follows PID.3.
// For a segment, the part clones PV1 itself as a repeat right after it, keeps PV1 current and
// marks the profile modified.
TEST_F(AddPartTest, AddRepeatFieldAsksTheWindowForAFieldAndClonesASegmentItself) {
    QvTreeNode* pid3 = at("PID.3");
    world.select(pid3);
    part->addRep->trigger();
    EXPECT_TRUE(world.frame.asked.contains("addReplicate"));
    EXPECT_EQ(pid3->nextSibling(), at("PID.4")) << "the window builds the field";

    QvTreeNode* pv1 = at("PV1");
    world.select(pv1);
    part->addRep->trigger();
    ASSERT_TRUE(pv1->nextSibling());
    EXPECT_EQ(TMsgElement::Of(pv1->nextSibling())->Name(), "PV1");
    EXPECT_TRUE(TMsgElement::Of(pv1->nextSibling())->IsRep());
    EXPECT_EQ(world.current.get(), pv1);
    EXPECT_TRUE(modified());
}

// Opening Add Segment already marks the profile modified and asks for a tree refresh. A second
// trigger brings back the same window rather than a new one.
TEST_F(AddPartTest, AddSegmentWindowInsertsTheTypedSegmentAfterTheSelection) {
    part->AddSeg->trigger();
    ASSERT_TRUE(part->addElem_);
    TfAddElem* dialog = part->addElem_;
    EXPECT_EQ(dialog->windowTitle(), "QVN Add Segment");
    EXPECT_TRUE(modified());
    EXPECT_TRUE(world.frame.asked.contains("refreshTree"));
    part->AddSeg->trigger();
    EXPECT_EQ(part->addElem_, dialog);
    EXPECT_EQ(openWindows<TfAddElem>(), 1);
    EXPECT_TRUE(dialog->ui.sbSegLkUp->isEnabled());

    QvTreeNode* pv1 = at("PV1");
    world.select(pv1);
    EXPECT_EQ(dialog->ui.ebSelNode->text(), pv1->text());
    // Typed in lower case, the name shows as PV2, and its description is looked up and made
    // read-only.
    QTest::keyClicks(dialog->ui.ebSeg, "pv2");
    EXPECT_EQ(dialog->ui.ebSeg->text(), "PV2");
    EXPECT_FALSE(dialog->ui.ebDesc->text().isEmpty());
    EXPECT_FALSE(dialog->ui.ebDesc->isEnabled());
    const QString description = dialog->ui.ebDesc->text();

    // Inserting after PV1 makes the new segment the selection and the current node and updates the
    // structure text. The window is then cleared for the next entry.
    dialog->ui.rgInsAfter->setChecked(true);
    QTest::mouseClick(dialog->ui.bbOK, Qt::LeftButton);
    QvTreeNode* added = pv1->nextSibling();
    ASSERT_TRUE(added);
    EXPECT_EQ(TMsgElement::Of(added)->Name(), "PV2");
    EXPECT_EQ(TMsgElement::Of(added)->Description(), description);
    EXPECT_EQ(tree().selected(), added);
    EXPECT_EQ(world.current.get(), added);
    EXPECT_TRUE(world.page.ebStruct->text().contains("PV1,PV2")) << world.page.ebStruct->text().toStdString();
    EXPECT_EQ(dialog->ui.cbOT->currentIndex(), -1);
    EXPECT_TRUE(dialog->ui.ebSeg->text().isEmpty());
    EXPECT_TRUE(dialog->ui.ebDesc->isEnabled());
}

TEST_F(AddPartTest, SegmentSelectorInsertsAfterTheReferenceWhichMovesOn) {
    part->AddSeg->trigger();
    TfAddElem* dialog = part->addElem_;
    ASSERT_TRUE(dialog);
    QvTreeNode* pv1 = at("PV1");
    world.select(pv1);
    // Stands in for running the selector modally. It checks that the list panes are shown, ticks
    // NTE and OBX, moves them into the selection and adds them, then returns Accepted.
    world.frame.runDialog = [](QDialog& window) {
        window.show();
        auto& selector = dynamic_cast<TfSegSelect&>(window);
        EXPECT_TRUE(selector.ui.lbSegs->isHidden());
        EXPECT_FALSE(selector.ui.clbSegs->isHidden());
        EXPECT_FALSE(selector.ui.gbSel->isHidden());
        for (const char* name : {"NTE", "OBX"}) {
            const QList<QListWidgetItem*> items = selector.ui.clbSegs->findItems(QString::fromLatin1(name), Qt::MatchExactly);
            EXPECT_EQ(items.size(), 1);
            if (!items.isEmpty())
                items.first()->setCheckState(Qt::Checked);
        }
        QTest::mouseClick(selector.ui.sbSelSeg, Qt::LeftButton);
        EXPECT_EQ(selector.ui.lbSelSeg->count(), 2);
        QTest::mouseClick(selector.ui.sbAddSegs, Qt::LeftButton);
        EXPECT_EQ(selector.ui.lbSelSeg->count(), 0);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(dialog->ui.sbSegLkUp, Qt::LeftButton);
    EXPECT_EQ(world.frame.dialogClasses, QStringList{"TfSegSelect"});
    // The two segments go in order after PV1, and the window's reference moves on to the last one
    // inserted, OBX.
    QvTreeNode* nte = pv1->nextSibling();
    ASSERT_TRUE(nte && nte->nextSibling());
    EXPECT_EQ(TMsgElement::Of(nte)->Name(), "NTE");
    QvTreeNode* obx = nte->nextSibling();
    EXPECT_EQ(TMsgElement::Of(obx)->Name(), "OBX");
    EXPECT_EQ(dialog->referenceNode(), obx);
    EXPECT_EQ(dialog->ui.ebSelNode->text(), obx->text());
    EXPECT_TRUE(world.page.ebStruct->text().contains("PV1,NTE,OBX")) << world.page.ebStruct->text().toStdString();
}

TEST_F(AddPartTest, AddFieldWindowInsertsAFieldOfTheChosenType) {
    part->addFld->trigger();
    ASSERT_TRUE(part->addFld_);
    TfAddFld* dialog = part->addFld_;
    EXPECT_EQ(dialog->windowTitle(), "QVN Add Field");
    // Opening the field window asks the edit commands to clear the note editors.
    EXPECT_TRUE(world.frame.asked.contains("clearNoteEditors"));
    QvTreeNode* evn1 = at("EVN.1");
    world.select(evn1);
    EXPECT_EQ(dialog->ui.ebSelNode->text(), evn1->text());
    dialog->ui.ebFld->setText("Extra");
    const int st = dialog->ui.cbDT->findText("ST");
    ASSERT_GE(st, 0);
    dialog->ui.cbDT->setCurrentIndex(st);
    // The handler is called directly as well as setting the index, so the window takes ST as the
    // chosen type.
    dialog->cbDTChange(st);
    QTest::mouseClick(dialog->ui.bbOK, Qt::LeftButton);
    // The new field follows EVN.1, the reference moves to it, and the name box is cleared.
    QvTreeNode* added = evn1->nextSibling();
    ASSERT_TRUE(added);
    EXPECT_EQ(TMsgElement::Of(added)->Name(), "Extra");
    EXPECT_EQ(TMsgElement::Of(added)->DataType(), "ST");
    EXPECT_EQ(dialog->ui.ebSelNode->text(), added->text());
    EXPECT_TRUE(dialog->ui.ebFld->text().isEmpty());
}

TEST_F(AddPartTest, AddGroupWindowWrapsTheChosenRun) {
    QvTreeNode* evn = at("EVN");
    world.select(evn);
    part->addGRP->trigger();
    ASSERT_TRUE(part->addGrp_);
    TfAddGrp* dialog = part->addGrp_;
    EXPECT_EQ(dialog->windowTitle(), "QVN Add Seg Group");
    // First is taken from the selection when the window opens.
    EXPECT_EQ(dialog->ui.ebFirst->text(), evn->text());
    QvTreeNode* pid = at("PID");
    // With focus on Last, the next selection fills Last rather than First.
    dialog->ui.ebLast->setFocus();
    world.select(pid);
    EXPECT_EQ(dialog->ui.ebLast->text(), pid->text());
    dialog->ui.ckRep->setChecked(true);
    QTest::mouseClick(dialog->ui.bbOK, Qt::LeftButton);
    // OK wraps the run from EVN to PID in one new group, which becomes their common parent.
    ASSERT_TRUE(evn->parent());
    EXPECT_EQ(evn->parent(), pid->parent());
    EXPECT_EQ(TMsgElement::Of(evn->parent())->Kind(), meGrp);
    EXPECT_TRUE(dialog->ui.ebFirst->text().isEmpty());
}

TEST_F(AddPartTest, AddCommandsRefuseInTheCondensedViewAndWithoutALibrary) {
    // Under the condensed view, each of the four commands gives the refusal with exactly one beep.
    // No window opens and no replicate is asked.
    condensed = true;
    world.select(at("PID.3"));
    for (QAction* command : {part->AddSeg, part->addFld, part->addGRP, part->addRep}) {
        SCOPED_TRACE(command->objectName().toStdString());
        world.frame.recorder.clear();
        command->trigger();
        EXPECT_EQ(world.frame.recorder.messages(), QStringList{kCondensedRefusal});
        EXPECT_EQ(world.frame.recorder.beeps(), 1);
    }
    EXPECT_FALSE(part->addElem_ || part->addFld_ || part->addGrp_);
    EXPECT_FALSE(world.frame.asked.contains("addReplicate"));
    condensed = false;

    QStringList& libraries = world.program.activeLibraries().ActiveLibraryList;
    const QStringList kept = libraries;
    // An active-library line is a path followed by "=…"; the refusal quotes only the path. The
    // list is restored right after the trigger, so the program keeps its real libraries.
    libraries = QStringList{"/nonexistent/gone.mcf=x"};
    world.frame.recorder.clear();
    part->AddSeg->trigger();
    libraries = kept;
    EXPECT_FALSE(part->addElem_);
    EXPECT_EQ(world.frame.recorder.messages(),
              QStringList{"\"/nonexistent/gone.mcf\" Segment library does not exist.\r\r            Select new segment librarie(s)"});
    EXPECT_EQ(world.frame.recorder.beeps(), 1);
}

// Closing the field or group window writes Width, Left and Top to its ini section. The segment
// window writes Width but no Left. Rewriting Left and Top in the ini places the reopened window at
// 61,72.
TEST_F(AddPartTest, AddFieldAndGroupWindowsKeepTheirPlacementTheSegmentWindowItsSize) {
    struct Row {
        QAction* command;
        std::function<QDialog*()> window;
        const char* section;
        bool position;
    };
    const Row rows[] = {
        {part->addFld, [this] { return static_cast<QDialog*>(part->addFld_.data()); }, "fAddFld", true},
        {part->addGRP, [this] { return static_cast<QDialog*>(part->addGrp_.data()); }, "fAddGrp", true},
        {part->AddSeg, [this] { return static_cast<QDialog*>(part->addElem_.data()); }, "fAddElem", false},
    };
    world.select(at("PID"));
    for (const Row& row : rows) {
        row.command->trigger();
        QDialog* window = row.window();
        ASSERT_TRUE(window) << row.section;
        window->move(123, 145);
        // The width is grown by 41 and the height by 23, so the saved width differs from the
        // window's default.
        const int width = window->width() + 41;
        window->resize(width, window->height() + 23);
        window->close();
        // Lets the close handling run before the ini file is read.
        QApplication::processEvents();
        QvIniFile ini(world.folder.iniFile());
        EXPECT_EQ(ini.readInteger(row.section, "Width", 0), width) << row.section;
        EXPECT_EQ(ini.valueExists(row.section, "Left"), row.position) << row.section;
        if (!row.position)
            continue;
        EXPECT_EQ(ini.readInteger(row.section, "Left", 0), 123);
        EXPECT_EQ(ini.readInteger(row.section, "Top", 0), 145);
        ini.writeInteger(row.section, "Left", 61);
        ini.writeInteger(row.section, "Top", 72);
        delete row.window();  // unless closing freed it already
        row.command->trigger();
        ASSERT_TRUE(row.window());
        EXPECT_EQ(row.window()->pos(), QPoint(61, 72)) << row.section;
        row.window()->close();
    }
}

TEST_F(AddPartTest, OtherSegmentLibraryIsChosenThroughTheFileChooserAndReverted) {
    const QStringList& active = world.program.activeLibraries().ActiveLibraryList;
    ASSERT_FALSE(active.isEmpty());
    const QString other = QvLibraryFiles::libraryLinePath(active.first());
    // Queued answer for the one file question the first sbOth click asks.
    world.frame.fileAnswers.push_back(other);
    part->AddSeg->trigger();
    TfAddElem* dialog = part->addElem_;
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->ui.sbOth, Qt::LeftButton);
    ASSERT_EQ(world.frame.fileQuestions.size(), 1);
    EXPECT_TRUE(world.frame.fileQuestions.first().endsWith("|QVN Segment Lib (*.mcf)"))
        << world.frame.fileQuestions.first().toStdString();
    EXPECT_EQ(world.frame.fileSuffixes, QStringList{"mcf"});
    EXPECT_EQ(dialog->ui.cbAS->count(), 1);
    EXPECT_EQ(dialog->ui.cbAS->currentText(), QFileInfo(other).fileName());
    EXPECT_EQ(dialog->ui.sbOth->text(), "Revert to active libs");

    world.select(at("PV1"));
    QTest::keyClicks(dialog->ui.ebSeg, "pv2");
    EXPECT_FALSE(dialog->ui.ebDesc->text().isEmpty());  // found in the chosen library

    QTest::mouseClick(dialog->ui.sbOth, Qt::LeftButton);
    EXPECT_EQ(world.frame.fileQuestions.size(), 1);
    EXPECT_EQ(dialog->ui.cbAS->count(), active.size());
    EXPECT_EQ(dialog->ui.sbOth->text(), "Use other lib");
}

}  // namespace
