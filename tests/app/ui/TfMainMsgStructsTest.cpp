// The options dialog's "Msg Structs" page joined to the main window: a save as default rebuilds the
// structure menus, and "Gen Profile Rpts" works on the window's profile through its boxes.
#include "StartedProgram.h"

#include "editor/ui/QvMsgStructsPage.h"
#include "editor/ui/TfstructComp.h"
#include "engine/profile/ProfileStore.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvMasterTables.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/text/TextRoutines.h"
#include "platform/QvText.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvReportView.h"

#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Fixture that builds a standalone structures page from the program's settings, its settings path
// and the master tables' storage, and joins it to the window. Each test then starts with the "HL7
// 2.4" store listed and an empty prompter.
class MainMsgStructs : public ::testing::Test {
protected:
    void SetUp() override {
        page.load(program->Settings(), program->SettingsPath(), QvMasterTables::program().storage);
        program->connectStructurePage(&page);
        page.ui.cbSS->setCurrentIndex(page.ui.cbSS->findText("HL7 2.4"));
        // Setting the index does not emit activated. Emitting it here runs the page's handler as a
        // user's pick would, and that fills lbStruct.
        Q_EMIT page.ui.cbSS->activated(page.ui.cbSS->currentIndex());
        // The tests use rows 0 and 1, so the store must have loaded well beyond that.
        ASSERT_GT(page.ui.lbStruct->count(), 10);
        // Set-up messages are dropped, so a test sees only the prompts it caused.
        program.prompter.clear();
    }
    // Collects the data strings of the checked actions in miChngSTLst, in menu order. After a save
    // as default, exactly one is expected.
    QStringList checkedStores() const {
        QStringList out;
        for (QAction* a : program->ui.miChngSTLst->actions())
            if (a->isChecked())
                out << a->data().toString();
        return out;
    }

    // Members are built in declaration order, so folder exists before program is built from it,
    // and page is destroyed before program.
    ProgramFolder folder;
    StartedProgram program{folder};
    QvMsgStructsPage page;
};

TEST_F(MainMsgStructs, SavingAStoreAsDefaultRebuildsTheStructureMenus) {
    ASSERT_EQ(program->Settings().StructStoreDefault, "HL7 2.5");
    // The save dialog is replaced by a fixed path to the 2.4 store's file in the library folder.
    page.saveTextDialog = [this](QWidget*, const QString&) { return folder.lib() + "MsgStructs/HL724structs.txt"; };
    // With ckdef checked, the save also makes the store the default, which moves
    // StructStoreDefault from "HL7 2.5".
    page.ui.ckdef->setChecked(true);
    QTest::mouseClick(page.ui.sbSave, Qt::LeftButton);
    EXPECT_EQ(program->Settings().StructStoreDefault, "HL7 2.4");
    EXPECT_EQ(checkedStores(), QStringList({"HL7 2.4"}));
    EXPECT_TRUE(program->ui.miChngSTLst->isEnabled());
    // the structure menu holds the store's entries after the selection item and a separator
    const auto actions = program->ui.miMsgStruct->actions();
    // Two items lead the menu. With, say, 30 structures there are 32 actions, and index 2 is the
    // first structure.
    ASSERT_EQ(actions.size(), page.ui.lbStruct->count() + 2);
    EXPECT_EQ(actions.at(2)->data().toString(), GetNamePart(page.ui.lbStruct->item(0)->text()));
    EXPECT_EQ(program->Settings().CurrentStructStore, "HL7 2.4");
}

TEST_F(MainMsgStructs, GenerationSavesEachProfileThroughTheWindow) {
    const QString out = folder.lib() + "../gen/";
    ASSERT_TRUE(QDir().mkpath(out));
    // The active library list is kept so it can be checked as restored after generation.
    const QStringList libraries = QvActiveLibraries::program().ActiveLibraryList;
    QStringList names;
    for (int row : {0, 1}) {
        page.ui.lbStruct->item(row)->setSelected(true);
        names << GetNamePart(page.ui.lbStruct->item(row)->text());
    }
    // The dialog stub fills TfstructComp's boxes and accepts without showing anything.
    page.execDialog = [&](QDialog* dialog) {
        auto* d = qobject_cast<TfstructComp*>(dialog);
        d->ui.eof->setText(out);
        d->ui.leRN->clear();  // the store's name, with its ".", is the root
        d->ui.leOrg->setText("Org");
        d->ui.leSS->clear();
        d->ui.ckQVN->setChecked(true);
        return int(QDialog::Accepted);
    };
    // Every question asked during generation is answered Yes.
    program.prompter.setDefaultAnswer(QvPrompter::Answer::Yes);
    QTest::mouseClick(page.ui.sbStComp, Qt::LeftButton);
    QStringList ids;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto header = ReadProfileStats(out + name + ".qvn", nullptr);
        ASSERT_TRUE(header);
        // the window's name box holds the whole name, so its save keeps it
        EXPECT_EQ(header->SpecName, "HL7 2.4__" + name);
        EXPECT_EQ(header->OrgName, "Org");
        ids << header->QVNProfileID;
        EXPECT_TRUE(QFileInfo::exists(out + name + ".xml"));
    }
    // Each generated profile must get its own ID.
    EXPECT_NE(ids.at(0), ids.at(1));
    // Afterwards the window is left as before: no tree, no name, an empty report, and the
    // selection cleared.
    EXPECT_TRUE(program->Document().MsgTree.isEmpty());
    EXPECT_TRUE(program->ui.ebSpecname->text().isEmpty());
    EXPECT_TRUE(program->Frame().find<QvReportView>()->editor->toPlainText().isEmpty());
    EXPECT_EQ(QvActiveLibraries::program().ActiveLibraryList, libraries);
    EXPECT_TRUE(page.ui.lbStruct->selectedItems().isEmpty());
}

}  // namespace
