// The main window's note boxes, the notes editor's openers and gating, header notes and the
// spreadsheet transfer, on the shipped sample profile.
#include "StartedProgram.h"

#include "editor/ui/TfAIR.h"
#include "editor/ui/TfDocEd.h"
#include "editor/ui/TfEraseNotes.h"
#include "messaging/capture/ui/TfRemedList.h"
#include "messaging/datalinks/ui/QvDataSourcesTab.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class MainNotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
        pid = at("PID");
        evn = at("EVN");
    }
    void TearDown() override {
        if (program->NotesEditor)
            program->NotesEditor->close();
    }
    QvTree& tree() const { return program->Document().MsgTree; }
    QvTreeNode* at(const QString& path) const { return program.nodeAt(path); }
    // The selection moves as the view moves it.
    void select(QvTreeNode* node) {
        tree().setSelected(node);
        program->tvMsgChange(node);
    }
    // Text put into a box without its change handler (as a disabled or locked box holds it).
    static void quietly(QPlainTextEdit* box, const QString& text) {
        const QSignalBlocker block(box);
        box->setPlainText(text);
    }
    static TMsgElement& element(QvTreeNode* n) { return *TMsgElement::Of(n); }

    ProgramFolder folder;
    StartedProgram program{folder};
    QvTreeNode* pid = nullptr;
    QvTreeNode* evn = nullptr;
};

TEST_F(MainNotesTest, LeavingAnElementCommitsThePredicateOnlyForConditionalUsage) {
    struct Case {
        const char* label;
        TMEOption usage;
        const char* stored;
    } cases[] = {{"required: no predicate", meRequired, ""},
                 {"conditional: the box's lines", meConditional, "\"when admitted\""},
                 {"conditional empty: the box's lines", meCondEmpty, "\"when admitted\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetOptionalityDirect(element(pid), c.usage);
        element(pid).SetPredicate(QString());
        select(pid);
        quietly(program->ui.memPred, QStringLiteral("when admitted"));
        select(evn);
        EXPECT_EQ(element(pid).Predicate(), QString::fromLatin1(c.stored));
    }
}

TEST_F(MainNotesTest, EmptyingTheImplementationBoxStoresAnEmptyNoteAndLeavingSkipsIt) {
    element(pid).SetUsageNote(QStringLiteral("old"));
    select(pid);
    ASSERT_EQ(program->ui.memImp->toPlainText(), QStringLiteral("old"));
    program->ui.memImp->clear();  // through the change handler
    EXPECT_EQ(element(pid).UsageNote(), QString());
    // Text put back quietly then emptied quietly: the commit on leaving skips the empty box.
    element(pid).SetUsageNote(QStringLiteral("kept"));
    quietly(program->ui.memImp, QString());
    select(evn);
    EXPECT_EQ(element(pid).UsageNote(), QStringLiteral("kept"));
    // A box with lines is committed on leaving.
    select(pid);
    quietly(program->ui.memImp, QStringLiteral("line one\nline two"));
    select(evn);
    EXPECT_EQ(element(pid).UsageNote(), QStringLiteral("\"line one\",\"line two\""));
}

TEST_F(MainNotesTest, NotebookOnUsageNoteOnlyGatesTheBoxes) {
    SetOptionalityDirect(element(pid), meConditional);
    element(pid).SetHL7Usage(QStringLiteral("local"));
    select(pid);
    program->OpenNotesEditor(QStringLiteral("UsageNote"));
    ASSERT_TRUE(program->NotesEditor);
    EXPECT_EQ(program->NotesEditor->noteKinds(), QStringList{"UsageNote"});
    EXPECT_FALSE(program->ui.memImp->isEnabled());
    EXPECT_FALSE(program->sbSpecImpNote->isEnabled());
    EXPECT_TRUE(program->ui.memHL7->isEnabled());
    program->ui.memHL7->setPlainText(QStringLiteral("typed"));
    EXPECT_EQ(element(pid).HL7Usage(), QStringLiteral("local"));  // not stored while the notebook is open
    quietly(program->ui.memPred, QStringLiteral("pred"));
    quietly(program->ui.memImp, QStringLiteral("imp"));
    select(evn);
    // The commit stops at the predicate, the first kind the notebook does not show.
    EXPECT_EQ(element(pid).Predicate(), QString());
    EXPECT_EQ(element(pid).UsageNote(), QString());
    program->NotesEditor->close();
    EXPECT_FALSE(program->NotesEditor);
    EXPECT_TRUE(program->ui.memImp->isEnabled());
    EXPECT_TRUE(program->sbSpecImpNote->isEnabled());
}

TEST_F(MainNotesTest, NotebookFollowsTheSelectionAndClosingComparesAgain) {
    QvTree comparison;
    TMsgElement partner;
    partner.SetKind(meSeg);
    partner.SetName(QStringLiteral("PID"));
    partner.SetReviewNote(QStringLiteral("theirs"));
    QvTreeNode* partnerNode = comparison.addChild(nullptr, QStringLiteral("PID"), &partner);
    TMsgElement& e = element(pid);
    e.OwnCompareList() = {QStringLiteral("fReviewNote")};
    e.SetReviewNote(QStringLiteral("theirs"));
    e.SetComparisonNode(partnerNode);
    ASSERT_TRUE(e.DifferenceList().isEmpty());
    element(evn).SetReviewNote(QStringLiteral("\"evn note\""));  // comma text
    select(evn);
    program->OpenNotesEditor(QStringLiteral("ReviewNote"));
    ASSERT_TRUE(program->NotesEditor);
    EXPECT_EQ(program->NotesEditor->ui.re->toPlainText(), QStringLiteral("evn note"));
    select(pid);
    EXPECT_EQ(program->NotesEditor->ui.re->toPlainText(), QStringLiteral("theirs"));
    EXPECT_EQ(element(evn).ReviewNote(), QStringLiteral("\"evn note\""));
    program->NotesEditor->ui.re->setPlainText(QStringLiteral("mine"));
    EXPECT_EQ(e.ReviewNote(), QStringLiteral("mine"));
    program->NotesEditor->close();
    EXPECT_EQ(e.DifferenceList(), QStringList{"reviewnote=theirs"});
    e.SetComparisonNode(nullptr);
    comparison.clear();
}

TEST_F(MainNotesTest, DoubleClickOnTheDataSourcesQueryOpensTheNotebookOnTheImplementationNote) {
    select(pid);
    QPlainTextEdit* query = program->DataSourcesTab->MbQuery;
    query->setEnabled(true);  // enabled once an alias is chosen
    QTest::mouseDClick(query->viewport(), Qt::LeftButton);
    ASSERT_TRUE(program->NotesEditor);
    EXPECT_EQ(program->NotesEditor->noteKinds(), QStringList{"UsageNote"});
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
        program->tbNoteDelClick();
        EXPECT_EQ(findings->ui.sbADDRVNote->isEnabled(), c.enabled);
    }
}

TEST_F(MainNotesTest, EmptyProfileReviewNoteStartsWithTheDateAndTime) {
    program->CurrentHeader()->ReviewNote.clear();
    QString shown;
    program->ExecDialog = [&](QDialog* dialog) {
        shown = dialog->findChild<QPlainTextEdit*>()->toPlainText();
        return int(QDialog::Rejected);
    };
    program->sbPRNClick();
    const QStringList lines = shown.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QDateTime::fromString(lines[0], QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid()) << shown.toStdString();
    EXPECT_EQ(lines[1], QString());
    program->CurrentHeader()->ReviewNote = QStringLiteral("\"kept note\"");
    program->sbPRNClick();
    EXPECT_EQ(shown, QStringLiteral("kept note"));
}

TEST_F(MainNotesTest, TransferToAnNSElementAsksFirstAndCombinesWithTheDialog) {
    QTableWidget grid(3, 3);
    grid.setItem(1, 2, new QTableWidgetItem(QStringLiteral(" from sheet ")));
    grid.setCurrentCell(1, 0);
    program->ui.lblImp->setProperty("qvColumn", 2);
    SetOptionalityDirect(element(pid), meNotUsed);
    select(pid);
    program.prompter.clear();
    program.prompter.queueAnswer(QvPrompter::Answer::No);
    program->TransferSpreadsheetRow(&grid, pid);
    EXPECT_EQ(program.prompter.messages(),
              QStringList{"Message Element usage indicates not supported\rContinue with transfer anyway?"});
    EXPECT_EQ(element(pid).UsageNote(), QString());

    program.prompter.queueAnswer(QvPrompter::Answer::Yes);
    program->TransferSpreadsheetRow(&grid, pid);
    EXPECT_EQ(element(pid).UsageNote(), QStringLiteral("\"from sheet\""));
    EXPECT_EQ(element(pid).ExcelRow(), 1);

    program.prompter.queueAnswer(QvPrompter::Answer::Yes);
    program->ExecDialog = [](QDialog* dialog) {
        static_cast<TfAIR*>(dialog)->ui.rbAdd->setChecked(true);
        return int(QDialog::Accepted);
    };
    program->TransferSpreadsheetRow(&grid, pid);
    EXPECT_EQ(program->ui.memImp->toPlainText(), QStringLiteral("from sheet\n\nfrom sheet"));
}

TEST_F(MainNotesTest, ExamplePopupFollowsTheBoxAndTheDataType) {
    QAction getText(nullptr), altCS(nullptr);
    struct Case {
        const char* path;
        const char* dataType;
        bool boxEnabled, getTextEnabled, altEnabled;
    } cases[] = {{"PID.5.1.1", "ST", true, true, true},
                 {"PID.5.1.1", "NM", true, true, false},
                 {"PID.5.1.1", "TX", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataType);
        QvTreeNode* node = at(QString::fromLatin1(c.path));
        select(node);
        element(node).SetDataType(QString::fromLatin1(c.dataType));
        program->ui.ebExample->setEnabled(c.boxEnabled);
        program->pmDVPopup(&getText, &altCS);
        EXPECT_EQ(getText.isEnabled(), c.getTextEnabled);
        EXPECT_EQ(altCS.isEnabled(), c.altEnabled);
    }
}

TEST_F(MainNotesTest, LargeTextEditKeepsALongExampleAsItsOverflow) {
    QvTreeNode* node = at("PID.5.1.1");
    select(node);
    auto& field = static_cast<TMEField&>(element(node));
    const QString longText(100, u'x');
    program->ExecDialog = [&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("QVN Text Editor"));
        dialog->findChild<QPlainTextEdit*>()->setPlainText(longText);
        return int(QDialog::Accepted);
    };
    program->aGetTextExecute();
    EXPECT_EQ(field.ValueSource().VSOflowExample, longText);
    EXPECT_EQ(program->ui.ebExample->text(), field.ValueSource().VSExample());
    // Opened again, the editor shows the whole text, not the marker.
    QString shown;
    program->ExecDialog = [&](QDialog* dialog) {
        shown = dialog->findChild<QPlainTextEdit*>()->toPlainText();
        return int(QDialog::Rejected);
    };
    program->aGetTextExecute();
    EXPECT_EQ(shown, longText);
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
