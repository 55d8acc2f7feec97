// The libraries' share of the main window on a test frame: its pages are added hidden, the
// table constraint page keeps the user when the question is answered No, and the table editor's
// menu command takes batch-added codes into the master table file.
#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "libraries/QvMasterTables.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "libraries/ui/QvTableCommands.h"
#include "libraries/ui/TfTableExt.h"
#include "libraries/ui/TfTableLk.h"
#include "libraries/ui/TfTblBatch.h"
#include "model/program/TQVNSettings.h"

#include <QAction>

#include <gtest/gtest.h>

TEST(LibrariesPart, AddsItsPagesHiddenAndAsksBeforeTheConstraintPageIsLeft) {
    TestFrame frame;
    QvLibrariesPart part(frame);
    const QList<QWidget*> pages{part.segmentImportPage(), part.datatypeImportPage(), part.tableFilePage(),
                                part.tableImportPage(), part.tableConstraintPage()};
    ASSERT_EQ(frame.pages.count(), pages.size());
    for (QWidget* page : pages) {
        EXPECT_NE(frame.pages.indexOf(page), -1);
        EXPECT_FALSE(frame.pageVisible(page)) << page->windowTitle().toStdString();
        EXPECT_FALSE(page->windowTitle().isEmpty());
    }
    EXPECT_TRUE(frame.mayLeave(part.segmentImportPage()));
    EXPECT_TRUE(frame.recorder.messages().isEmpty());

    frame.recorder.queueAnswer(QvPrompter::Answer::No);
    EXPECT_FALSE(frame.mayLeave(part.tableConstraintPage()));
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    EXPECT_TRUE(frame.mayLeave(part.tableConstraintPage()));
    EXPECT_EQ(frame.recorder.messages(), QStringList(2, QStringLiteral("Abandon changes from this table constraint session?")));
}

// "Add/Edit/Delete Table Elements" on the master table file: rows from "Batch" are saved with the
// table, and the next lookup, on the working copy made anew, lists them.
TEST(LibrariesPart, BatchCodesAddedThroughTheTableElementsCommandReachTheLookup) {
    ProgramFolder folder;
    QvProgram program(folder.startFrom());
    program.create();
    TestFrame frame;
    QvLibrariesPart part(frame);
    part.makeTableCommands({program.settings(), program.ini(), program.masterTables(), *program.document()});
    frame.runDialog = [&](QDialog& dialog) {
        if (auto* batch = dynamic_cast<TfTblBatch*>(&dialog)) {
            batch->ui.mUC->setPlainText(QStringLiteral("Batch one, B1\nBatch two,B2"));
            batch->bbOKClick();
            return batch->result();
        }
        auto& editor = dynamic_cast<TfTableExt&>(dialog);
        editor.show();
        EXPECT_TRUE(editor.openTableFile(program.settings().HL7Table));
        editor.ui.ebTID->setText(QStringLiteral("1"));
        editor.ui.sbOpen->click();
        editor.ui.bbBatch->click();
        frame.recorder.queueAnswer(QvPrompter::Answer::No);  // "Edit another table?"
        editor.ui.bbSelect->click();
        return editor.result();
    };
    QAction* edit = frame.action(QStringLiteral("Maint/HL7 Tables"), QStringLiteral("muTblEdit"));
    ASSERT_TRUE(edit);
    const QString copy = program.masterTables().copyPath;
    edit->trigger();
    EXPECT_EQ(frame.dialogClasses, QStringList({"TfTableExt", "TfTblBatch"}));
    EXPECT_NE(program.masterTables().copyPath, copy);  // a new working copy
    part.tableCommands()->ShowTableLookup(QStringLiteral("0001"));
    TfTableLk* lookup = part.tableCommands()->tableLookup();
    ASSERT_TRUE(lookup);
    QStringList codes;
    for (int row = 1; row < lookup->ui.sgTable->rowCount(); ++row) {
        if (const QTableWidgetItem* item = lookup->ui.sgTable->item(row, 1))
            codes << item->text();
    }
    EXPECT_TRUE(codes.contains(QStringLiteral("B1"))) << codes.join(u' ').toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("B2"))) << codes.join(u' ').toStdString();
    lookup->close();
}
