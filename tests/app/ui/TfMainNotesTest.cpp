// The notes in the whole window: the Data Sources page's query box opens the notes editor, removing
// review notes offers the findings again, and the utility page's word wrap box. The notes part
// itself is tested over a test frame (tests/editor/ui/QvNotesPartTest.cpp).
#include "StartedProgram.h"

#include "editor/ui/QvNotesPart.h"
#include "editor/ui/QvTreePart.h"
#include "editor/ui/TfDocEd.h"
#include "editor/ui/TfEraseNotes.h"
#include "messaging/capture/ui/TfRemedList.h"
#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "messaging/datalinks/ui/QvDataSourcesTab.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class MainNotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
        pid = program.nodeAt("PID");
    }
    void TearDown() override {
        if (notes().NotesEditor)
            notes().NotesEditor->close();
    }
    QvNotesPart& notes() const { return program->NotesPart(); }
    // The selection moves as the view moves it.
    void select(QvTreeNode* node) {
        program->Document().MsgTree.setSelected(node);
        program->TreePart().tvMsgChange(node);
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QvTreeNode* pid = nullptr;
};

TEST_F(MainNotesTest, DoubleClickOnTheDataSourcesQueryOpensTheNotebookOnTheImplementationNote) {
    select(pid);
    QPlainTextEdit* query = program->DataLinksPart().DataSourcesTab->MbQuery;
    query->setEnabled(true);  // enabled once an alias is chosen
    QTest::mouseDClick(query->viewport(), Qt::LeftButton);
    ASSERT_TRUE(notes().NotesEditor);
    EXPECT_EQ(notes().NotesEditor->noteKinds(), QStringList{"UsageNote"});
    EXPECT_FALSE(program->ui.memImp->isEnabled());
}

TEST_F(MainNotesTest, RemovingReviewNotesOffersTheFindingsAgain) {
    struct Case {
        const char* label;
        int checkedRow;  // in "Select Type of Notes to Erase"
        bool hidden;     // the findings window closed (hidden, still kept)
        bool enabled;
    } cases[] = {{"Review, window shown", 3, false, true},
                 {"Review, window hidden", 3, true, true},
                 {"Implementation only", 0, false, false},
                 {"Internal Review only", 4, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TfRemedList* findings = program->RemedList();
        findings->setVisible(!c.hidden);
        findings->ui.sbADDRVNote->setEnabled(false);
        program->ExecDialog = [&](QDialog* dialog) {
            auto* erase = qobject_cast<TfEraseNotes*>(dialog);
            if (erase)
                erase->ui.clbNotes->item(c.checkedRow)->setCheckState(Qt::Checked);
            return int(QDialog::Rejected);
        };
        notes().tbNoteDelClick();
        EXPECT_EQ(findings->ui.sbADDRVNote->isEnabled(), c.enabled);
    }
}

TEST_F(MainNotesTest, WordWrapBoxSetsTheUtilityEditor) {
    auto* chkWW = program->findChild<QCheckBox*>(QStringLiteral("chkWW"));
    ASSERT_TRUE(chkWW);
    for (bool wrap : {true, false, true}) {
        chkWW->setChecked(wrap);
        EXPECT_EQ(program->ui.reDebugUtil->lineWrapMode() != QTextEdit::NoWrap, wrap);
    }
}

}  // namespace
