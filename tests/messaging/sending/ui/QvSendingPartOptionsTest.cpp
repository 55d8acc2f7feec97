// Test messages' part over a headless program and a test frame: the generation options read from
// "QVN.ini" at creation, the options dialog's OK, the script menu with the script window, the
// repository menu and filter window, the collection of values from message instances and the
// clipboard's values pasted into the repository.

#include "SendingPartFixture.h"

#include "messaging/sending/ui/TfMGScript.h"
#include "messaging/sending/ui/TfMVRFilt.h"
#include "messaging/sending/ui/TfMsgGenOpt.h"
#include "platform/QvFiles.h"
#include "platform/QvIniFile.h"
#include "tests/messaging/sending/AdmissionMessages.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTreeView>

namespace {

// Returns the first action in the menu whose text matches exactly, ampersands included, or null
// when none does.
QAction* menuAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Collects the action texts in menu order, so a test can compare the whole menu with one list.
QStringList actionTexts(const QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// Null both when no action has the title and when the matching action carries no submenu.
QMenu* submenu(QMenu* menu, const QString& title) {
    QAction* action = menuAction(menu, title);
    return action ? action->menu() : nullptr;
}

// This test builds its own program instead of using the fixture, because the ini file has to be
// written before create() reads it.
TEST(SendingPartOptions, TheOptionsAreReadFromTheIniAtCreation) {
    ProgramFolder folder;
    // Only "Use Value Sets" is named in the bits section, and only the odds item is named in the
    // values section.
    folder.writeIni("[fMsgGenOpt\\MGBO_Items]\r\nUse Value Sets=Y\r\n"
                    "[fMsgGenOpt\\vLOpts_Strings]\r\nCount=1\r\nItem0=Odds/100 of No value=5\r\n");
    // The recording prompter, installed by the scope, takes any message the program shows at
    // start-up instead of a real box.
    QvRecordingPrompter prompter;
    const QvPrompterScope scope(&prompter);
    QvProgram program(folder.startFrom());
    program.create();
    // With "Use Value Sets" as bit 5 and the only item set to Y, the bits come out as 1 << 5 = 32.
    EXPECT_EQ(program.generationOptions().Bits, 32);
    EXPECT_EQ(program.generationOptions().NoValueOdds(), 5);
    // The values section names only the odds, yet the repetition maximum still reads 6, which is
    // its entry in the default values.
    EXPECT_EQ(program.generationOptions().RepetitionMaximum(), 6);
    program.shutDown();
}

using SendingPartOptionsTest = SendingPartFixture;

// The fixture's folder has no ini sections, so all nine bits are set (511) and the values are the
// defaults.
TEST_F(SendingPartOptionsTest, WithoutTheSectionsEveryOptionIsOn) {
    EXPECT_EQ(options().Bits, 511);
    EXPECT_EQ(options().Values, QvGenerationOptions::DefaultValues());
}

TEST_F(SendingPartOptionsTest, TheOptionsDialogsOkReachesTheProgramsOptions) {
    // runDialog takes the place of the modal run. The lambda plays the user: it creates and
    // activates the dialog, leaves only item 1 checked, presses OK and hands back the dialog's
    // result.
    frame.runDialog = [](QDialog& run) {
        QDialog* dialog = &run;
        auto* dialogOptions = qobject_cast<TfMsgGenOpt*>(dialog);
        EXPECT_NE(dialogOptions, nullptr);
        if (!dialogOptions)
            return int(QDialog::Rejected);
        dialogOptions->FormCreate();
        dialogOptions->FormActivate();
        for (int i = 0; i < dialogOptions->ui.MGBO->count(); ++i)
            dialogOptions->ui.MGBO->item(i)->setCheckState(i == 1 ? Qt::Checked : Qt::Unchecked);
        dialogOptions->bbOKClick();
        return dialogOptions->result();
    };
    part->sbMGenOptsClick();
    // Only item 1 is checked, so the bits are 1 << 1 = 2, and the ini records item 1, "Fixed
    // Values from Profile", as Y.
    EXPECT_EQ(options().Bits, 2);
    EXPECT_EQ(program->ini().readString(QStringLiteral("fMsgGenOpt\\MGBO_Items"), QStringLiteral("Fixed Values from Profile")),
              "Y");
}

TEST_F(SendingPartOptionsTest, TheScriptMenuMakesAScriptThroughTheScriptWindow) {
    QMenu* script = submenu(part->mMsgGen(), QStringLiteral("Script"));
    ASSERT_NE(script, nullptr);
    // The texts are compared exactly, including the ellipses.
    EXPECT_EQ(actionTexts(script), (QStringList{"New...", "Open...", "Edit...", "Save", "SaveAs...", "View..."}));
    const QString profile = folder.path() + QStringLiteral("p.qvn");
    // This creates an empty profile file so that it exists. The script window puts entries whose
    // files are missing in its unavailable list.
    QFile(profile).open(QIODevice::WriteOnly);
    frame.runDialog = [&](QDialog& run) {
        QDialog* dialog = &run;
        auto* window = qobject_cast<TfMGScript*>(dialog);
        EXPECT_NE(window, nullptr);
        if (!window)
            return int(QDialog::Rejected);
        // The window's file dialog is replaced so that adding picks up the one profile without
        // opening a real dialog.
        window->FilesDialog = [&](const QString&, const QString&) { return QStringList{profile}; };
        window->sbAddClick();
        return int(QDialog::Accepted);
    };
    menuAction(script, QStringLiteral("New..."))->trigger();
    ASSERT_TRUE(part->GenScript.ScriptList.has_value());
    ASSERT_EQ(part->GenScript.ScriptList->size(), 1);
    EXPECT_EQ(part->GenScript.ScriptList->first().Value, profile);
    // A script that has not been saved yet is shown under a fixed placeholder name in the caption.
    EXPECT_EQ(part->GenScript.UseScript.caption, "Use Profile Script: \"UNSAVED LOCAL SCRIPT\"");
    const QString saved = folder.path() + QStringLiteral("run.mgs");
    // fileAnswers supplies the path the frame's next file dialog returns, and fileQuestions and
    // fileSuffixes record what was asked.
    frame.fileAnswers = {saved};
    menuAction(script, QStringLiteral("Save"))->trigger();
    ASSERT_FALSE(frame.fileQuestions.isEmpty());
    EXPECT_TRUE(frame.fileQuestions.last().startsWith(QStringLiteral("save: "))) << "a save dialog";
    EXPECT_EQ(frame.fileSuffixes.last(), "mgs");
    // The saved script holds one "name=path" line per entry, where the name is the profile's file
    // name.
    EXPECT_EQ(QvFiles::readTextLines(saved), QStringList{"p.qvn=" + profile});
}

TEST_F(SendingPartOptionsTest, TheRepositoryMenuAndTheFilterWindowWorkOnTheDocumentsRepository) {
    QMenu* file = submenu(part->mMsgGen(), QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    // The texts are compared exactly, spacing included.
    EXPECT_EQ(actionTexts(file), (QStringList{"Open Repository File", "Save As  Repository File", "Add Element Values from Profile",
                                  "Get Values from Message Instances", "Merge with Another Repository",
                                  "Save Repository with Profile", "Remove Repository from Profile"}));
    const QString mvr = folder.path() + QStringLiteral("r.mvr");
    // In the .mvr text, an element key sits on an unindented line and its values on tab-indented
    // lines below it. Here that gives two keys with one value each.
    QvFiles::writeTextLines(mvr, {"Family Name", "\tDOE", "Zed", "\tz"});
    frame.fileAnswers = {mvr};
    part->OpenRepositoryFile1Click();
    EXPECT_EQ(document().ValueRepository.topLevelCount(), 2);
    EXPECT_NE(document().ValueRepositoryIndex.Find(QStringLiteral("Zed")), nullptr);
    EXPECT_EQ(part->ODMVRFileName, mvr);
    // Emitting aboutToShow runs the menu's refresh of its enabled and checked states, just as
    // opening the menu would.
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(part->miRepImp->isEnabled());
    // Checking "Remove" after "Save to Profile" must clear the first check, and the document's two
    // flags follow the checks.
    part->miSavetoProfile->setChecked(true);
    part->miRemRep->setChecked(true);
    EXPECT_FALSE(part->miSavetoProfile->isChecked()) << "each choice unchecks the other";
    EXPECT_TRUE(document().repositoryRemoved);
    EXPECT_FALSE(document().repositoryWithProfile);
    part->sbFiltClick();
    ASSERT_FALSE(part->RepositoryFilterWindow.isNull());
    TfMVRFilt* filter = part->RepositoryFilterWindow;
    // A second click while the filter window is still open must return the same window, not build
    // another.
    part->sbFiltClick();
    EXPECT_EQ(part->RepositoryFilterWindow.data(), filter) << "made once, kept while open";
}

// The menu's checks show the document's repository choice, however the document came by it.
TEST_F(SendingPartOptionsTest, TheRepositoryChecksShowTheDocumentsChoice) {
    QMenu* file = submenu(part->mMsgGen(), QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    document().repositoryWithProfile = true;
    // Emitting documentOpened makes the part read the document's flag into the checks. The second
    // half of the test does the same through aboutToShow.
    Q_EMIT frame.documentOpened();
    EXPECT_TRUE(part->miSavetoProfile->isChecked());
    document().repositoryWithProfile = false;
    document().repositoryRemoved = true;
    Q_EMIT file->aboutToShow();
    EXPECT_FALSE(part->miSavetoProfile->isChecked());
    EXPECT_TRUE(part->miRemRep->isChecked());
}

TEST_F(SendingPartOptionsTest, ReleasingTheRightButtonOverTheRepositoryPastesTheClipboardsLines) {
    const QString mvr = folder.path() + QStringLiteral("r.mvr");
    QvFiles::writeTextLines(mvr, {"Family Name", "\tDOE"});
    frame.fileAnswers = {mvr};
    part->OpenRepositoryFile1Click();
    QvTree& tree = document().ValueRepository;
    // The clipboard holds CRLF lines, one indented duplicate of the existing value, and one empty
    // line.
    QGuiApplication::clipboard()->setText(QStringLiteral("ROE\r\n  DOE\r\n\r\nPOE"));
    // When no node is selected, the right-button release adds nothing, so the tree still has one
    // key and one value, a count of 2.
    QTest::mouseRelease(tab().ui.tvValRep->viewport(), Qt::RightButton);
    EXPECT_EQ(tree.count(), 2) << "nothing without a selection";
    // Selecting the existing value under "Family Name" gives the paste its target element.
    tree.setSelected(tree.first()->firstChild());
    QTest::mouseRelease(tab().ui.tvValRep->viewport(), Qt::RightButton);
    QStringList values;
    for (QvTreeNode* v = tree.first()->firstChild(); v; v = v->nextSibling())
        values << v->text();
    // Worked through: "ROE" is added, "  DOE" trimmed matches the existing DOE and is skipped, the
    // empty line is skipped, and "POE" is added after ROE.
    EXPECT_EQ(values, (QStringList{"DOE", "ROE", "POE"}));
}

// Only nodes that have a parent, meaning values, are collected. The top-level element keys are
// left out.
QStringList allValues(const QvTree& tree) {
    QStringList values;
    tree.forEach([&](QvTreeNode* node) {
        if (node->parent())
            values << node->text();
    });
    return values;
}

// The part collecting the values of three admissions, after the first has been collected.
class SendingPartValueCollectionTest : public SendingPartFixture {
protected:
    // Collection runs in turns of the event loop, so the fixture starts it over a file of three
    // admission messages and lets exactly one turn pass.
    void SetUp() override {
        SendingPartFixture::SetUp();
        const QString file = folder.path() + QStringLiteral("msgs.txt");
        // The tests look for message values "999001" to "999003", one for each message, and expect
        // them to appear only once that message has been collected.
        QvFiles::writeTextLines(file, admissionMessages(3));
        frame.fileAnswers = {file};
        part->miInstValsClick();
        ASSERT_TRUE(part->ValueCollectionActive());
        // The first message is collected at the first turn of the event loop.
        QCoreApplication::processEvents();
    }
    QStringList values() const { return allValues(document().ValueRepository); }
};

TEST_F(SendingPartValueCollectionTest, HaltingAfterTheFirstMessageKeepsItsValuesOnly) {
    // The queued Yes answers the "Discontinue" question, so collection stops after the message
    // already collected.
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    part->jvSColClick();
    EXPECT_TRUE(frame.recorder.messages().contains("Discontinue Repository Value Processing?"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(part->ValueCollectionActive());
    EXPECT_TRUE(values().contains("999001"));
    EXPECT_FALSE(values().contains("999002"));
    // After the halt, the index must hold one entry for each top-level key in the repository.
    EXPECT_EQ(document().ValueRepositoryIndex.Count(), document().ValueRepository.topLevelCount());
}

TEST_F(SendingPartValueCollectionTest, AnsweringNoToTheHaltCollectsEveryMessage) {
    // No answer is queued here, so the halt question does not get Yes and collection goes on.
    part->jvSColClick();
    // The loop is capped at ten turns, so collection that never ends makes the test fail instead
    // of hang.
    for (int turn = 0; turn < 10 && part->ValueCollectionActive(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(part->ValueCollectionActive());
    EXPECT_TRUE(values().contains("999003"));
}

}  // namespace
