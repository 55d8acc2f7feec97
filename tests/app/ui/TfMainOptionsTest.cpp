// "&Options..." from the main window: the dialog edits the program's settings, OK writes the
// settings file, and the constants reach the data-source tree.
#include "StartedProgram.h"

#include "app/QvSettingsFile.h"
#include "app/ui/TfOptSet.h"
#include "editor/ui/QvMsgStructsPage.h"
#include "libraries/QvActiveLibraries.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "model/program/TQVNSettings.h"

#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TfMainOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = std::make_unique<StartedProgram>(folder);
        (*program)->show();
    }
    TfMain& main() { return *program->window; }
    // Runs "&Options..." with edit applied to the open dialog, then OK (or Cancel).
    void runOptions(const std::function<void(TfOptSet&)>& edit, bool ok = true) {
        main().ExecDialog = [&](QDialog* d) {
            auto* dialog = qobject_cast<TfOptSet*>(d);
            EXPECT_TRUE(dialog);
            EXPECT_EQ(TfOptSet::Global().data(), dialog);
            dialog->FormActivate();
            edit(*dialog);
            if (ok)
                dialog->bbOKClick();
            else
                dialog->reject();
            return dialog->result();
        };
        main().DirSet->trigger();
        main().ExecDialog = nullptr;
        EXPECT_TRUE(TfOptSet::Global().isNull());
    }
    QStringList constantNodes() {
        QStringList out;
        QvTree& tree = main().Program().dataLinks().Dsel;
        for (QvTreeNode* c = tree.topLevel(0)->firstChild(); c; c = c->nextSibling())
            out << c->text();
        return out;
    }
    ProgramFolder folder;
    std::unique_ptr<StartedProgram> program;
};

TEST_F(TfMainOptionsTest, OkWritesTheSettingsFileWhichReadsBackEqual) {
    runOptions([](TfOptSet& d) {
        d.ui.seMRU->setValue(7);
        d.ui.ebTool->setText(QStringLiteral("http://forum.example/"));
        d.ui.chkWW->setChecked(true);
    });
    EXPECT_EQ(main().Settings().MRUSize, 7);
    TQVNSettings read;
    QvActiveLibraries libraries;
    QvSettingsLists lists;
    QvSettingsFile(folder.path(), folder.path()).LoadProgramSettings(false, read, libraries, lists);
    QStringList written, expected;
    read.SaveToList(written);
    main().Settings().SaveToList(expected);
    // The temporary files of this run are the program's to purge; reading the file starts a new list.
    const auto withoutTempFiles = [](QStringList& lines) {
        lines.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("TempFileList=")); });
    };
    withoutTempFiles(written);
    withoutTempFiles(expected);
    ASSERT_GT(expected.size(), 70);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(read.URLToolForum, QStringLiteral("http://forum.example/"));
    EXPECT_TRUE(read.EditorWordWrap);
}

// The "Msg Structs" page sits in the dialog with the stores of the settings file, and OK takes
// its switches.
TEST_F(TfMainOptionsTest, TheStructurePageIsPartOfTheDialog) {
    const bool before = main().Settings().AutoStructCompile;
    int stores = -1;
    runOptions([&](TfOptSet& d) {
        auto* page = d.ui.tsMStruct->findChild<QvMsgStructsPage*>();
        ASSERT_TRUE(page);
        stores = page->ui.cbSS->count();
        page->ui.ckAutoComp->setChecked(!before);
    });
    EXPECT_GT(stores, 0);
    EXPECT_EQ(main().Settings().AutoStructCompile, !before);
}

// The "Reports" and "Auto Reg" pages come from the publishing parts through the window's frame, the
// "Fld Comp" page from the comparison part, the "Usage Ext" page from the editor's conformance part,
// the "Constants" page from the data links' part with the editor's regular-expression section.
TEST_F(TfMainOptionsTest, ThePublishingPagesArePartOfTheDialog) {
    runOptions([](TfOptSet& d) {
        EXPECT_TRUE(d.ui.pcOpts->findChild<QWidget*>(QStringLiteral("tsReps")));
        EXPECT_TRUE(d.ui.pcOpts->findChild<QWidget*>(QStringLiteral("tsAreg")));
        EXPECT_TRUE(d.use.sgExtUse);
        EXPECT_TRUE(d.cmp.clComp);
        EXPECT_TRUE(d.cst.sgConst);
        EXPECT_TRUE(d.rgx.sgRegex);
        EXPECT_GT(d.rep.cLBRep->count(), 0);
        EXPECT_EQ(d.reg.rbLocReg->isChecked(), d.Model.localRegistry);
    });
}

TEST_F(TfMainOptionsTest, CancelWritesNothing) {
    const int before = main().Settings().MRUSize;
    runOptions([before](TfOptSet& d) { d.ui.seMRU->setValue(before == 3 ? 4 : 3); }, false);
    EXPECT_EQ(main().Settings().MRUSize, before);
}

TEST_F(TfMainOptionsTest, ConstantsReachTheDataSourceTree) {
    ASSERT_GT(main().Program().dataLinks().Dsel.topLevelCount(), 0);
    const QStringList before = constantNodes();
    ASSERT_FALSE(before.isEmpty());
    runOptions([](TfOptSet& d) {
        d.cst.sgConst->setItem(0, 0, new QTableWidgetItem(QStringLiteral("City")));
        d.cst.sgConst->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Rome")));
        for (int r = 1; r < d.cst.sgConst->rowCount(); ++r)
            d.cst.sgConst->setRowHidden(r, true);
    });
    EXPECT_EQ(main().Lists.ConstantsList, QStringList{QStringLiteral("City=Rome")});
    EXPECT_EQ(main().Lists.ConstantNames, QStringList{QStringLiteral("CITY")});
    EXPECT_TRUE(constantNodes().contains(QStringLiteral("City")));
    EXPECT_FALSE(constantNodes().contains(before.first())) << "an unlinked constant loses its node";
}

}  // namespace
