// The notes part over a test frame and a profile page of its own: the note boxes, the notes
// editor's openers and gating, header notes, the example value's pop-up and the spreadsheet
// transfer, on the shipped sample profile.
#include "ProfilePageFixture.h"

#include "editor/ui/QvNotesPart.h"
#include "editor/ui/TfAIR.h"
#include "editor/ui/TfDocEd.h"
#include "editor/ui/TfEraseNotes.h"
#include "engine/profile/QvEditorState.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh QvNotesPart built over the fixture's frame, document, settings, ini and
// active libraries and attached to the fixture's profile page, so the part's boxes are the page's
// own widgets.
class NotesPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded());
        part = std::make_unique<QvNotesPart>(world.frame, world.document(), world.program.settings(), world.program.ini(),
                                             world.program.activeLibraries(), QString(), world.page);
        // The leaving hook runs tvMsgChanging before the selection moves, which is the commit of
        // the boxes into the element being left; tests below select evn to force that commit for
        // pid.
        world.leaving = [this] { part->tvMsgChanging(); };
        // After a node is shown, refreshNoteWindows brings an open notebook over to the new
        // element, which the notebook tests rely on.
        world.shown = [this] { part->refreshNoteWindows(); };
        // Two top-level segment nodes of the sample profile, used as "the element being edited"
        // and "somewhere else to go".
        pid = world.at("PID");
        evn = world.at("EVN");
    }
    // A notebook a test leaves open is closed here while the part still exists, since the part is
    // destroyed before the world.
    void TearDown() override {
        if (part && part->NotesEditor)
            part->NotesEditor->close();
    }
    void select(QvTreeNode* node) { world.select(node); }
    // Text put into a box without its change handler (as a disabled or locked box holds it).
    static void quietly(QPlainTextEdit* box, const QString& text) {
        const QSignalBlocker block(box);
        box->setPlainText(text);
    }
    // Assumes the node carries a TMsgElement and dereferences it without a check.
    static TMsgElement& element(QvTreeNode* n) { return *TMsgElement::Of(n); }
    const QvProfilePageWidgets& page() const { return world.page; }

    // world is declared before part, so the part is destroyed first and never outlives the frame
    // and page it was built over.
    ProfilePageFixture world;
    std::unique_ptr<QvNotesPart> part;
    QvTreeNode* pid = nullptr;
    QvTreeNode* evn = nullptr;
};

// "HL7 Lookup" is enabled as the state of the element shown says, and opens its page.
TEST_F(NotesPartTest, TheLookupFollowsTheShownElementsState) {
    EXPECT_EQ(part->muDoc->text(), "HL7 Lookup");
    // The hook returns this local state, so each select reads the flag set just before it.
    QvEditorState state;
    world.editing().shownState = [&state] { return &state; };
    // false, true, false checks that the menu item follows the state both ways, not just once.
    for (const bool enabled : {false, true, false}) {
        state.hl7LookupEnabled = enabled;
        world.select(pid);
        EXPECT_EQ(part->muDoc->isEnabled(), enabled);
    }
    // The hook captures a local by reference, so it is removed before the state goes out of scope.
    world.editing().shownState = nullptr;
}

// The example value's pop-up shows where ebExample asks for its context menu.
TEST_F(NotesPartTest, TheExampleBoxAsksForTheExamplePopUp) {
    EXPECT_EQ(world.page.ebExample->contextMenuPolicy(), Qt::CustomContextMenu);
    QMenu* pmDV = world.frame.menu(QStringLiteral("Example"));
    QSignalSpy shown(pmDV, &QMenu::aboutToShow);
    world.select(pid);
    // Emitting the signal directly stands for a right click on the box at (1, 1).
    Q_EMIT world.page.ebExample->customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(shown.count(), 1);
    // The menu is hidden so it does not stay up after the test.
    pmDV->hide();
}

// The predicate box is committed on leaving only when the usage is conditional; for required usage
// the stored predicate stays empty.
TEST_F(NotesPartTest, LeavingAnElementCommitsThePredicateOnlyForConditionalUsage) {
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
        // The predicate is cleared before each case so an earlier case's value cannot pass for
        // this one's.
        element(pid).SetPredicate(QString());
        select(pid);
        quietly(page().memPred, QStringLiteral("when admitted"));
        select(evn);
        EXPECT_EQ(element(pid).Predicate(), QString::fromLatin1(c.stored));
    }
}

TEST_F(NotesPartTest, EmptyingTheImplementationBoxStoresAnEmptyNoteAndLeavingSkipsIt) {
    element(pid).SetUsageNote(QStringLiteral("old"));
    select(pid);
    ASSERT_EQ(page().memImp->toPlainText(), QStringLiteral("old"));
    // The frame's modified mark count is taken so that clearing the box can be shown to add
    // exactly one mark.
    const int marks = world.frame.modifiedMarks;
    // The cleared box stores an empty note at once and marks the document modified.
    page().memImp->clear();  // through the change handler
    EXPECT_EQ(element(pid).UsageNote(), QString());
    EXPECT_EQ(world.frame.modifiedMarks, marks + 1);
    // Text put back quietly then emptied quietly: the commit on leaving skips the empty box.
    element(pid).SetUsageNote(QStringLiteral("kept"));
    quietly(page().memImp, QString());
    select(evn);
    EXPECT_EQ(element(pid).UsageNote(), QStringLiteral("kept"));
    // A box with lines is committed on leaving.
    select(pid);
    quietly(page().memImp, QStringLiteral("line one\nline two"));
    select(evn);
    // Each line is quoted and the lines joined by commas: "line one\nline two" becomes "\"line
    // one\",\"line two\"".
    EXPECT_EQ(element(pid).UsageNote(), QStringLiteral("\"line one\",\"line two\""));
}

// With the notebook open on UsageNote, the implementation box and its button are disabled, while
// the HL7 usage box stays enabled but does not store what is typed.
TEST_F(NotesPartTest, NotebookOnUsageNoteOnlyGatesTheBoxes) {
    SetOptionalityDirect(element(pid), meConditional);
    element(pid).SetHL7Usage(QStringLiteral("local"));
    select(pid);
    // The notebook is opened for one note kind only, which is what noteKinds reports.
    part->OpenNotesEditor(QStringLiteral("UsageNote"));
    ASSERT_TRUE(part->NotesEditor);
    EXPECT_EQ(part->NotesEditor->noteKinds(), QStringList{"UsageNote"});
    EXPECT_FALSE(page().memImp->isEnabled());
    EXPECT_FALSE(part->sbSpecImpNote->isEnabled());
    EXPECT_TRUE(page().memHL7->isEnabled());
    page().memHL7->setPlainText(QStringLiteral("typed"));
    EXPECT_EQ(element(pid).HL7Usage(), QStringLiteral("local"));  // not stored while the notebook is open
    quietly(page().memPred, QStringLiteral("pred"));
    quietly(page().memImp, QStringLiteral("imp"));
    select(evn);
    // The commit stops at the predicate, the first kind the notebook does not show.
    EXPECT_EQ(element(pid).Predicate(), QString());
    EXPECT_EQ(element(pid).UsageNote(), QString());
    // Closing the notebook clears the part's NotesEditor pointer and enables the gated box and
    // button again.
    part->NotesEditor->close();
    EXPECT_FALSE(part->NotesEditor);
    EXPECT_TRUE(page().memImp->isEnabled());
    EXPECT_TRUE(part->sbSpecImpNote->isEnabled());
}

// The notebook shows the selected element's review note unquoted, moves with the selection and
// stores typing at once; only on closing are differences against the comparison partner worked out
// again.
TEST_F(NotesPartTest, NotebookFollowsTheSelectionAndClosingComparesAgain) {
    // A one-node comparison tree whose PID has the same review note, so before editing the
    // difference list is empty.
    QvTree comparison;
    TMsgElement partner;
    partner.SetKind(meSeg);
    partner.SetName(QStringLiteral("PID"));
    partner.SetReviewNote(QStringLiteral("theirs"));
    QvTreeNode* partnerNode = comparison.addChild(nullptr, QStringLiteral("PID"), &partner);
    TMsgElement& e = element(pid);
    // Only the review note field is compared for this element.
    e.OwnCompareList() = {QStringLiteral("fReviewNote")};
    e.SetReviewNote(QStringLiteral("theirs"));
    e.SetComparisonNode(partnerNode);
    ASSERT_TRUE(e.DifferenceList().isEmpty());
    element(evn).SetReviewNote(QStringLiteral("\"evn note\""));  // comma text
    select(evn);
    part->OpenNotesEditor(QStringLiteral("ReviewNote"));
    ASSERT_TRUE(part->NotesEditor);
    // The stored comma text "\"evn note\"" is shown unquoted as "evn note".
    EXPECT_EQ(part->NotesEditor->ui.re->toPlainText(), QStringLiteral("evn note"));
    select(pid);
    EXPECT_EQ(part->NotesEditor->ui.re->toPlainText(), QStringLiteral("theirs"));
    // Moving the notebook to pid leaves evn's stored note exactly as it was.
    EXPECT_EQ(element(evn).ReviewNote(), QStringLiteral("\"evn note\""));
    part->NotesEditor->ui.re->setPlainText(QStringLiteral("mine"));
    EXPECT_EQ(e.ReviewNote(), QStringLiteral("mine"));
    part->NotesEditor->close();
    // After closing, the one difference names the field in lower case with the partner's value:
    // "reviewnote=theirs".
    EXPECT_EQ(e.DifferenceList(), QStringList{"reviewnote=theirs"});
    // The element is detached from the partner node before the local tree and element go out of
    // scope.
    e.SetComparisonNode(nullptr);
    comparison.clear();
}

TEST_F(NotesPartTest, TheNotesEditorIsOfferedToTheOtherParts) {
    select(pid);
    // The part registers a notes service with the frame, through which other parts open the same
    // notebook.
    const QvNotesService* notes = world.frame.find<QvNotesService>();
    ASSERT_TRUE(notes);
    notes->openNotesEditor(QStringLiteral("UsageNote"));
    ASSERT_TRUE(part->NotesEditor);
    EXPECT_EQ(part->NotesEditor->noteKinds(), QStringList{"UsageNote"});
    EXPECT_FALSE(page().memImp->isEnabled());
    part->NotesEditor->close();
    // Destroying the part removes its service from the frame.
    part.reset();
    EXPECT_FALSE(world.frame.find<QvNotesService>());
}

TEST_F(NotesPartTest, RemovingReviewNotesSaysSoOnlyWhenReviewNotesWereChosen) {
    struct Case {
        const char* label;
        int checkedRow;  // in "Select Type of Notes to Erase"
        int signals;
    } cases[] = {{"Review", 3, 1}, {"Implementation only", 0, 0}, {"Internal Review only", 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh spy per case keeps the counts from adding up across cases.
        QSignalSpy erased(part.get(), &QvNotesPart::reviewNotesErased);
        // The frame's dialog runner is replaced: it ticks the case's row in the erase dialog and
        // then returns Rejected, yet the Review case still expects one signal.
        world.frame.runDialog = [&](QDialog& run) {
        QDialog* dialog = &run;
            // qobject_cast yields null for any other dialog, which is then rejected untouched.
            if (auto* erase = qobject_cast<TfEraseNotes*>(dialog))
                erase->ui.clbNotes->item(c.checkedRow)->setCheckState(Qt::Checked);
            return int(QDialog::Rejected);
        };
        part->tbNoteDelClick();
        EXPECT_EQ(erased.count(), c.signals);
    }
}

TEST_F(NotesPartTest, EmptyProfileReviewNoteStartsWithTheDateAndTime) {
    // With the header's review note empty, the dialog's text is a "yyyy-MM-dd hh:mm:ss" stamp and
    // then an empty line, so splitting on newlines gives two parts.
    world.document().CurrentHeader()->ReviewNote.clear();
    QString shown;
    world.frame.runDialog = [&](QDialog& run) {
        QDialog* dialog = &run;
        shown = dialog->findChild<QPlainTextEdit*>()->toPlainText();
        return int(QDialog::Rejected);
    };
    part->sbPRNClick();
    const QStringList lines = shown.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QDateTime::fromString(lines[0], QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid()) << shown.toStdString();
    EXPECT_EQ(lines[1], QString());
    // A stored note is comma text; the dialog shows it unquoted and without the stamp.
    world.document().CurrentHeader()->ReviewNote = QStringLiteral("\"kept note\"");
    part->sbPRNClick();
    EXPECT_EQ(shown, QStringLiteral("kept note"));
    // Each of the two clicks ran one dialog with that title.
    EXPECT_EQ(world.frame.dialogs, QStringList(2, QStringLiteral("QVN Profile Review Notes")));
}

TEST_F(NotesPartTest, TransferToAnNSElementAsksFirstAndCombinesWithTheDialog) {
    // Row 1, column 2 holds the value with spaces around it; the current cell puts the transfer on
    // row 1, and the label's qvColumn property maps the implementation note to column 2.
    QTableWidget grid(3, 3);
    grid.setItem(1, 2, new QTableWidgetItem(QStringLiteral(" from sheet ")));
    grid.setCurrentCell(1, 0);
    page().lblImp->setProperty("qvColumn", 2);
    // Not-used usage makes the transfer ask first; a No answer leaves the note untouched.
    SetOptionalityDirect(element(pid), meNotUsed);
    select(pid);
    QvRecordingPrompter& prompter = world.frame.recorder;
    prompter.clear();
    prompter.queueAnswer(QvPrompter::Answer::No);
    part->TransferSpreadsheetRow(&grid, pid);
    EXPECT_EQ(prompter.messages(), QStringList{"Message Element usage indicates not supported\rContinue with transfer anyway?"});
    EXPECT_EQ(element(pid).UsageNote(), QString());

    prompter.queueAnswer(QvPrompter::Answer::Yes);
    part->TransferSpreadsheetRow(&grid, pid);
    // The cell text is trimmed and stored as comma text, and the element remembers spreadsheet row
    // 1.
    EXPECT_EQ(element(pid).UsageNote(), QStringLiteral("\"from sheet\""));
    EXPECT_EQ(element(pid).ExcelRow(), 1);

    // With a note already present the transfer runs the combine dialog; choosing add gives old
    // text, a blank line, then the new text.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    world.frame.runDialog = [](QDialog& run) {
        QDialog* dialog = &run;
        // static_cast assumes the only dialog this transfer runs is the TfAIR combine dialog.
        static_cast<TfAIR*>(dialog)->ui.rbAdd->setChecked(true);
        return int(QDialog::Accepted);
    };
    part->TransferSpreadsheetRow(&grid, pid);
    EXPECT_EQ(page().memImp->toPlainText(), QStringLiteral("from sheet\n\nfrom sheet"));
}

TEST_F(NotesPartTest, ExamplePopupFollowsTheBoxAndTheDataType) {
    // Stand-alone actions take the place of the menu's own, so pmDVPopup's enabling can be read
    // directly.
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
        QvTreeNode* node = world.at(QString::fromLatin1(c.path));
        select(node);
        element(node).SetDataType(QString::fromLatin1(c.dataType));
        page().ebExample->setEnabled(c.boxEnabled);
        part->pmDVPopup(&getText, &altCS);
        EXPECT_EQ(getText.isEnabled(), c.getTextEnabled);
        EXPECT_EQ(altCS.isEnabled(), c.altEnabled);
    }
}

TEST_F(NotesPartTest, TheExampleMenuFollowsTheBoxWhenItShows) {
    QvTreeNode* node = world.at("PID.5.1.1");
    select(node);
    element(node).SetDataType(QStringLiteral("ST"));
    page().ebExample->setEnabled(true);
    QAction* altCS = world.frame.action(QStringLiteral("Example"), QStringLiteral("miAltCS"));
    ASSERT_TRUE(altCS);
    ASSERT_TRUE(world.frame.action(QStringLiteral("Example"), QStringLiteral("aGetText")));
    EXPECT_FALSE(altCS->isEnabled());  // until the pop-up shows
    // Emitting aboutToShow runs the same update as a real pop-up, which enables the alternate item
    // for an ST value in an enabled box.
    Q_EMIT world.frame.menu(QStringLiteral("Example"))->aboutToShow();
    EXPECT_TRUE(altCS->isEnabled());
}

TEST_F(NotesPartTest, LargeTextEditKeepsALongExampleAsItsOverflow) {
    QvTreeNode* node = world.at("PID.5.1.1");
    select(node);
    auto& field = static_cast<TMEField&>(element(node));
    // A 100-character value, which the test expects to be kept whole as the overflow example.
    const QString longText(100, u'x');
    world.frame.runDialog = [&](QDialog& run) {
        QDialog* dialog = &run;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("QVN Text Editor"));
        dialog->findChild<QPlainTextEdit*>()->setPlainText(longText);
        return int(QDialog::Accepted);
    };
    part->aGetTextExecute();
    // The full text goes to VSOflowExample while the box shows whatever VSExample() returns for
    // it.
    EXPECT_EQ(field.ValueSource().VSOflowExample, longText);
    EXPECT_EQ(page().ebExample->text(), field.ValueSource().VSExample());
    // Opened again, the editor shows the whole text, not the marker.
    QString shown;
    world.frame.runDialog = [&](QDialog& run) {
        QDialog* dialog = &run;
        shown = dialog->findChild<QPlainTextEdit*>()->toPlainText();
        return int(QDialog::Rejected);
    };
    part->aGetTextExecute();
    EXPECT_EQ(shown, longText);
}

TEST_F(NotesPartTest, ItsCommandsGoToTheToolsMenuTheTreeMenuAndTheToolBar) {
    // Separators are skipped, so the list is just the command texts in menu order.
    const QStringList tools{"Annotation Notebook", "Enable Review Notes", "Review Note Index", "Remove Notes", "Text Search"};
    QStringList texts;
    for (QAction* action : world.frame.menu(QStringLiteral("Tools"))->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts, tools);
    // The Tree menu starts with the part's own HL7 Lookup action, followed by the doc links
    // command.
    EXPECT_EQ(world.frame.menu(QStringLiteral("Tree"))->actions().value(0), part->muDoc);
    EXPECT_EQ(world.frame.menu(QStringLiteral("Tree"))->actions().value(1)->text(), QStringLiteral("View/Add/Edit Doc Links"));
    // The buttons follow the bar's last profile command; the review buttons wait for "Enable Review Notes".
    QToolBar* bar = page().ControlBar1;
    QStringList buttons;
    for (QAction* action : bar->actions())
        buttons << (action == page().ControlBar1Last ? action->text() : bar->widgetForAction(action)->objectName());
    EXPECT_EQ(buttons, QStringList({"aCondTree", "sbSpecImpNote", "sbPRN", "sbERN", "tbTxSrch"}));
    // Index 2 is sbPRN; it and sbERN at index 3 stay hidden until EnableReviewNotes.
    EXPECT_FALSE(bar->actions().at(2)->isVisible());
    part->EnableReviewNotes();
    EXPECT_TRUE(bar->actions().at(2)->isVisible());
    EXPECT_TRUE(bar->actions().at(3)->isVisible());
}

}  // namespace
