// The notes editor driven through its widgets over a host with two elements and a header.
#include "editor/ui/TfDocEd.h"

#include "editor/ui/QvNotebookHost.h"
#include "editor/ui/QvSpellCheckDialog.h"
#include "model/element/QvMessageNotes.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Pairs of kind and tab caption. Nine kinds are listed, which is the tab count that All reaches. A
// tab's caption is its value, so MessageNote's tab reads "Messaage".
const QString kDocSetList = QStringLiteral(
    "HL7Usage=Local,UsageNote=Implementation,Predicate=Predicate,DesignNote=Design,OtherNote=Other,Regex=Regex,"
    "ReviewNote=Review,LongDescription=Description,MessageNote=Messaage");

// Stands in for the window that owns the notebook. selected decides which of the two fields is
// edited, and may be set to null. The overrides record the locked kinds and count the unlocks and
// closes, which the tests check.
struct FakeHost : QvNotebookHost {
    TMEField first, second;
    TMsgStats header;
    TMsgElement* selected = &first;
    QStringList locked;
    int headerEdits = 0, unlocks = 0, closes = 0;
    FakeHost() {
        first.SetName(QStringLiteral("PID.3"));
        second.SetName(QStringLiteral("PID.5"));
    }
    TMsgElement* notebookElement() override { return selected; }
    TMsgStats* notebookHeader() override { return &header; }
    void notebookHeaderEdit() override { ++headerEdits; }
    void LockNoteEditors(const QStringList& kinds) override { locked = kinds; }
    void UnlockNoteEditors() override { ++unlocks; }
    void notebookClosed() override { ++closes; }
};

// Each test gets a recording prompter, installed for the test's whole life by scope. The settings
// hold the kind list and a nonzero spell language, the state in which All and spell check are
// enabled.
class DocEd : public ::testing::Test {
protected:
    void SetUp() override {
        settings.DocSetListInUse = kDocSetList;
        settings.DocViewSpellLang = 1033;
    }
    // A notebook opened for kind and shown; the window deletes itself on close.
    TfDocEd* open(const QString& kind) {
        // The window has no parent. window_ is a QPointer, so it becomes null once the window
        // deletes itself on close, and TearDown's delete then does nothing.
        auto* ed = new TfDocEd(&host, &settings);
        ed->setRequestedKind(kind);
        ed->show();
        window_ = ed;
        return ed;
    }
    QStringList tabNames(TfDocEd* ed) const {
        QStringList names;
        // Tabs that are hidden still count, so only visible ones are listed, by their tab data,
        // which names the kind.
        for (int i = 0; i < ed->ui.pc->count(); ++i)
            if (ed->ui.pc->isTabVisible(i))
                names << ed->ui.pc->tabData(i).toString();
        return names;
    }
    void TearDown() override { delete window_; }

    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    TQVNSettings settings;
    FakeHost host;
    QPointer<TfDocEd> window_;
};

// A comma-text note is shown one item per line. reEnter reloads the editor from the element now
// selected, and neither stored note changes on the switch.
TEST_F(DocEd, SelectingAnotherElementShowsItsNoteAndLeavesTheFirstAlone) {
    host.first.SetUsageNote(QStringLiteral("\"first line\",\"second line\""));  // comma text
    host.second.SetUsageNote(QStringLiteral("other"));
    TfDocEd* ed = open(QStringLiteral("UsageNote"));
    EXPECT_EQ(ed->ui.re->toPlainText(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(host.locked, QStringList{"UsageNote"});
    host.selected = &host.second;
    ed->reEnter();
    EXPECT_EQ(ed->ui.re->toPlainText(), QStringLiteral("other"));
    EXPECT_EQ(host.first.UsageNote(), QStringLiteral("\"first line\",\"second line\""));
    EXPECT_EQ(host.second.UsageNote(), QStringLiteral("other"));
    // The analyst's typing is recorded into the element now shown.
    ed->ui.re->setPlainText(QStringLiteral("typed"));
    EXPECT_EQ(host.second.UsageNote(), QStringLiteral("typed"));
    EXPECT_EQ(host.first.UsageNote(), QStringLiteral("\"first line\",\"second line\""));
}

// Tabs whose note has text are coloured. A regex read back as two quotes counts as empty, so its
// tab keeps the window's text colour.
TEST_F(DocEd, TwoQuoteRegexLeavesItsTabUnhighlighted) {
    host.first.ValueSource().SetVSRegExpDirect(QString());  // Regex gives "" (two quotes)
    host.first.SetDesignNote(QStringLiteral("design"));
    TfDocEd* ed = open(QString());
    const QColor normal = ed->palette().color(QPalette::WindowText);
    for (int i = 0; i < ed->ui.pc->count(); ++i) {
        const QString name = ed->ui.pc->tabData(i).toString();
        SCOPED_TRACE(name.toStdString());
        if (name == u"DesignNote") {
            EXPECT_NE(ed->ui.pc->tabTextColor(i), normal);
        } else if (name == u"Regex") {
            EXPECT_EQ(ed->ui.pc->tabTextColor(i), normal);
        }
    }
}

TEST_F(DocEd, TypingOnTheMessageTabRecordsNothing) {
    // The installed builder supplies the message note. It is removed at the end so later tests
    // don't see it.
    QvMessageNotes::install([](TMsgElement&, const TMsgStats*) { return QStringList{"MSH|^~\\&"}; }, nullptr);
    TfDocEd* ed = open(QStringLiteral("MessageNote"));
    ASSERT_EQ(tabNames(ed), QStringList{"MessageNote"});
    EXPECT_EQ(ed->ui.pc->tabText(0), QStringLiteral("Messaage"));
    ed->ui.re->setPlainText(QStringLiteral("typed"));
    // The message tab is generated text, so typing neither changes the element's note nor brings
    // up a message.
    EXPECT_TRUE(prompter.messages().isEmpty());  // no "Unable to record"
    EXPECT_EQ(host.first.MessageNoteText(), QStringLiteral("MSH|^~\\&"));
    QvMessageNotes::install(nullptr, nullptr);
}

// With only the requested tab showing, the close button is off. All adds the other kinds, and
// Predicate is not added twice, which makes nine tabs.
TEST_F(DocEd, AllAddsTheOtherTabsOnceAndTheHeaderLevelComesBack) {
    TfDocEd* ed = open(QStringLiteral("Predicate"));
    EXPECT_EQ(tabNames(ed), QStringList{"Predicate"});
    EXPECT_FALSE(ed->ui.tbCloseDoc->isEnabled());
    QTest::mouseClick(ed->ui.tbAllDoc, Qt::LeftButton);
    const QStringList all = tabNames(ed);
    EXPECT_EQ(all.count(QStringLiteral("Predicate")), 1);
    EXPECT_EQ(all.size(), 9);
    EXPECT_TRUE(ed->ui.tbCloseDoc->isEnabled());
    // The level button switches to the header's six tabs and its tooltip offers the way back.
    // Switching back brings back the same nine kinds, in an order that may differ, so both lists
    // are sorted before comparing.
    QTest::mouseClick(ed->ui.tbFS, Qt::LeftButton);
    EXPECT_EQ(tabNames(ed), (QStringList{"ImplementationNote", "ReviewNote", "LocalUsage", "DesignNote", "OtherNote",
                                         "MessageNote"}));
    EXPECT_EQ(ed->ui.tbFS->toolTip(), QStringLiteral("Toggle to element Level Notes"));
    QTest::mouseClick(ed->ui.tbFS, Qt::LeftButton);
    QStringList back = tabNames(ed);
    EXPECT_EQ(back.size(), 9);
    std::sort(back.begin(), back.end());
    QStringList sortedAll = all;
    std::sort(sortedAll.begin(), sortedAll.end());
    EXPECT_EQ(back, sortedAll);
}

TEST_F(DocEd, HeaderLevelEditsTheHeaderNotes) {
    TfDocEd* ed = open(QString());
    QTest::mouseClick(ed->ui.tbFS, Qt::LeftButton);
    // Header level opens on the implementation note; two typed lines are stored as the comma text
    // "a,b". The element's own note stays empty.
    ed->ui.re->setPlainText(QStringLiteral("a\nb"));
    EXPECT_EQ(host.header.ImplementationNote, QStringLiteral("a,b"));
    EXPECT_EQ(host.first.UsageNote(), QString());
}

TEST_F(DocEd, SwitchingLevelWithoutAnElementIsRefused) {
    TfDocEd* ed = open(QString());
    host.selected = nullptr;
    // With no element selected, the level switch is refused: the button stays unchecked and one
    // message is shown.
    QTest::mouseClick(ed->ui.tbFS, Qt::LeftButton);
    EXPECT_FALSE(ed->ui.tbFS->isChecked());
    EXPECT_EQ(prompter.messages(), QStringList{"Messagetree element must be selected first"});
}

// Both settings are read when a window opens. A language of zero disables spell check, and an
// empty kind list disables All. A window opened after they are restored has both enabled again.
TEST_F(DocEd, SettingsDisableSpellCheckAndAll) {
    settings.DocViewSpellLang = 0;
    settings.DocSetListInUse.clear();
    TfDocEd* ed = open(QStringLiteral("UsageNote"));
    EXPECT_FALSE(ed->ui.tbSpell->isEnabled());
    EXPECT_FALSE(ed->ui.tbAllDoc->isEnabled());
    ed->close();
    settings.DocViewSpellLang = 1033;
    settings.DocSetListInUse = kDocSetList;
    TfDocEd* again = open(QStringLiteral("UsageNote"));
    EXPECT_TRUE(again->ui.tbSpell->isEnabled());
    EXPECT_TRUE(again->ui.tbAllDoc->isEnabled());
}

TEST_F(DocEd, ClosingUnlocksAndTellsTheHost) {
    TfDocEd* ed = open(QStringLiteral("UsageNote"));
    ed->close();
    EXPECT_EQ(host.unlocks, 1);
    EXPECT_EQ(host.closes, 1);
    // The window deletes itself through a deferred delete, so posted deletes are flushed before
    // checking that the pointer has gone null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
}

TEST_F(DocEd, SpellCheckWalksTheIssuesAndAMissingDictionaryKeepsTheText) {
    QTemporaryDir dir;
    host.first.SetUsageNote(QStringLiteral("\"teh the the end\""));
    TfDocEd* ed = open(QStringLiteral("UsageNote"));
    // The word list points into an empty temporary folder, so no added words change the result.
    ed->setWordListFile(dir.filePath(QStringLiteral("QVNWords.txt")));
    QTest::mouseClick(ed->ui.tbSpell, Qt::LeftButton);
    auto* dialog = ed->findChild<QvSpellCheckDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("QVN Spell Check"));
    ASSERT_TRUE(dialog->current());
    EXPECT_EQ(dialog->current()->word, QStringLiteral("teh"));
    dialog->ebChange->setText(QStringLiteral("the"));
    // Replacing "teh" gives "the the the end". The next issue is the repeated word, and changing
    // it drops one repeat. The result is written back to the element as quoted comma text.
    dialog->change();
    ASSERT_TRUE(dialog->current());
    EXPECT_EQ(dialog->current()->kind, QvSpellChecker::IssueKind::RepeatedWord);
    dialog->change();
    EXPECT_EQ(ed->ui.re->toPlainText(), QStringLiteral("the the end"));
    EXPECT_EQ(host.first.UsageNote(), QStringLiteral("\"the the end\""));
    dialog->close();
    settings.DocViewSpellLang = 9999;  // no dictionary for it
    QTest::mouseClick(ed->ui.tbSpell, Qt::LeftButton);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("Spell Check Error: ")));
    EXPECT_EQ(ed->ui.re->toPlainText(), QStringLiteral("the the end"));
}

// Viewer mode needs no host. It is read-only, shows Save and hides spell check.
TEST_F(DocEd, ViewerModeShowsTheTextAndSavesIt) {
    QTemporaryDir dir;
    TfDocEd viewer(nullptr, &settings);
    viewer.setViewer(QStringLiteral("MSH|1\nPID|2"), QStringLiteral("Messages generated from Session x"));
    // The chosen name has no extension. The file is written as out.txt, with CR LF after every
    // line, the last one included.
    viewer.askSaveFile = [&] { return dir.filePath(QStringLiteral("out")); };
    viewer.show();
    EXPECT_TRUE(viewer.ui.tbSave->isVisible());
    EXPECT_FALSE(viewer.ui.tbSpell->isVisible());
    EXPECT_TRUE(viewer.ui.re->isReadOnly());
    QTest::mouseClick(viewer.ui.tbSave, Qt::LeftButton);
    QFile saved(dir.filePath(QStringLiteral("out.txt")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("MSH|1\r\nPID|2\r\n"));
}

}  // namespace
