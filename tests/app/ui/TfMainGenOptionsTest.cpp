// The main window's generation options, script and repository commands: the options read from
// "QVN.ini" at creation, the options dialog's OK, the script menu with the script window, and the
// repository filter window.

#include "StartedProgram.h"

#include "engine/profile/QvProfileDocument.h"
#include "messaging/sending/QvValueRepository.h"
#include "messaging/sending/ui/TfMGScript.h"
#include "messaging/sending/ui/TfMVRFilt.h"
#include "messaging/sending/ui/TfMsgGenOpt.h"
#include "platform/QvFiles.h"
#include "platform/QvIniFile.h"
#include "tests/messaging/sending/AdmissionMessages.h"

#include <QAction>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Returns the first action whose text equals the given text exactly, including any & mnemonic, or
// null when there is none.
QAction* menuAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

QStringList actionTexts(const QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// Null when no action has that title or when the matching action has no submenu.
QMenu* submenu(QMenu* menu, const QString& title) {
    QAction* action = menuAction(menu, title);
    return action ? action->menu() : nullptr;
}

TEST(TfMainGenOptionsTest, TheOptionsAreReadFromTheIniAtCreation) {
    ProgramFolder folder;
    // The options are read when the window is created, so the ini must be written before
    // StartedProgram is built. The "Odds/100 of No value=5" string item gives NoValueOdds 5.
    folder.writeIni("[fMsgGenOpt\\MGBO_Items]\r\nUse Value Sets=Y\r\n"
                    "[fMsgGenOpt\\vLOpts_Strings]\r\nCount=1\r\nItem0=Odds/100 of No value=5\r\n");
    StartedProgram program(folder);
    ASSERT_FALSE(program->Terminated());
    EXPECT_EQ(program->GenerationOptions.Bits, 32);
    EXPECT_EQ(program->GenerationOptions.NoValueOdds(), 5);
    EXPECT_EQ(program->GenerationOptions.RepetitionMaximum(), 6);
}

TEST(TfMainGenOptionsTest, WithoutTheSectionsEveryOptionIsOn) {
    ProgramFolder folder;
    StartedProgram program(folder);
    // With neither section present, Bits has its low nine bits set (511), matching the test's name
    // that every option is on.
    EXPECT_EQ(program->GenerationOptions.Bits, 511);
    EXPECT_EQ(program->GenerationOptions.Values, QvGenerationOptions::DefaultValues());
}

TEST(TfMainGenOptionsTest, TheOptionsDialogsOkReachesTheWindowsOptions) {
    ProgramFolder folder;
    StartedProgram program(folder);
    program->ExecDialog = [](QDialog* dialog) {
        auto* options = qobject_cast<TfMsgGenOpt*>(dialog);
        EXPECT_NE(options, nullptr);
        if (!options)
            return int(QDialog::Rejected);
        options->FormCreate();
        options->FormActivate();
        for (int i = 0; i < options->ui.MGBO->count(); ++i)
            options->ui.MGBO->item(i)->setCheckState(i == 1 ? Qt::Checked : Qt::Unchecked);
        options->bbOKClick();
        return options->result();
    };
    program->sbMGenOptsClick();
    // Only the item at index 1 was checked, so Bits is expected to be 1 << 1 = 2. The OK also
    // writes that item's entry as "Y" into the ini.
    EXPECT_EQ(program->GenerationOptions.Bits, 2);
    EXPECT_EQ(program->Ini().readString(QStringLiteral("fMsgGenOpt\\MGBO_Items"), QStringLiteral("Fixed Values from Profile")),
              "Y");
}

TEST(TfMainGenOptionsTest, TheScriptMenuMakesAScriptThroughTheScriptWindow) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QMenu* script = submenu(program->mMsgGen, QStringLiteral("Script"));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(actionTexts(script), (QStringList{"New...", "Open...", "Edit...", "Save", "SaveAs...", "View..."}));
    const QString profile = folder.path() + QStringLiteral("p.qvn");
    // An empty file is enough, since only its path goes into the script.
    QFile(profile).open(QIODevice::WriteOnly);
    program->ExecDialog = [&](QDialog* dialog) {
        auto* window = qobject_cast<TfMGScript*>(dialog);
        EXPECT_NE(window, nullptr);
        if (!window)
            return int(QDialog::Rejected);
        // The file chooser returns the one profile path and sbAddClick adds it. Accepted makes the
        // "New..." command keep the resulting list.
        window->FilesDialog = [&](const QString&, const QString&) { return QStringList{profile}; };
        window->sbAddClick();
        return int(QDialog::Accepted);
    };
    menuAction(script, QStringLiteral("New..."))->trigger();
    ASSERT_TRUE(program->GenScript.ScriptList.has_value());
    ASSERT_EQ(program->GenScript.ScriptList->size(), 1);
    EXPECT_EQ(program->GenScript.ScriptList->first().Value, profile);
    EXPECT_EQ(program->GenScript.UseScript.caption, "Use Profile Script: \"UNSAVED LOCAL SCRIPT\"");
    const QString saved = folder.path() + QStringLiteral("run.mgs");
    // Save must ask for a save path with the "mgs" suffix. The script is written as one "file
    // name=full path" line per profile.
    program->FileDialog = [&](const TfMain::FileDialogRequest& request) {
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.defaultSuffix, "mgs");
        return saved;
    };
    menuAction(script, QStringLiteral("Save"))->trigger();
    EXPECT_EQ(QvFiles::readTextLines(saved), QStringList{"p.qvn=" + profile});
}

TEST(TfMainGenOptionsTest, TheRepositoryMenuAndTheFilterWindowWorkOnTheDocumentsRepository) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QMenu* file = submenu(program->mMsgGen, QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(actionTexts(file), (QStringList{"Open Repository File", "Save As  Repository File", "Add Element Values from Profile",
                                  "Get Values from Message Instances", "Merge with Another Repository",
                                  "Save Repository with Profile", "Remove Repository from Profile"}));
    const QString mvr = folder.path() + QStringLiteral("r.mvr");
    // Top-level lines are element names and tab-indented lines are their values. The two names
    // give topLevelCount 2, and the index finds "Zed".
    QvFiles::writeTextLines(mvr, {"Family Name", "\tDOE", "Zed", "\tz"});
    program->FileDialog = [&](const TfMain::FileDialogRequest&) { return mvr; };
    program->OpenRepositoryFile1Click();
    QvProfileDocument& document = program->Document();
    EXPECT_EQ(document.ValueRepository.topLevelCount(), 2);
    EXPECT_NE(document.ValueRepositoryIndex.Find(QStringLiteral("Zed")), nullptr);
    EXPECT_EQ(program->ODMVRFileName, mvr);
    // The signal is emitted by hand to run the handler that sets the items' enabled state before
    // the menu shows.
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(program->miRepImp->isEnabled());
    program->miSavetoProfile->setChecked(true);
    // Checking the removal choice must uncheck the save-with-profile choice.
    program->miRemRep->setChecked(true);
    EXPECT_FALSE(program->miSavetoProfile->isChecked()) << "each choice unchecks the other";
    program->sbFiltClick();
    ASSERT_FALSE(program->RepositoryFilterWindow.isNull());
    TfMVRFilt* filter = program->RepositoryFilterWindow;
    // A second click while the filter window is open reuses it instead of making another.
    program->sbFiltClick();
    EXPECT_EQ(program->RepositoryFilterWindow.data(), filter) << "made once, kept while open";
}

}  // namespace

namespace {

// Collects the text of every node that has a parent, so top-level element names are left out and
// only values remain.
QStringList allValues(const QvTree& tree) {
    QStringList values;
    tree.forEach([&](QvTreeNode* node) {
        if (node->parent())
            values << node->text();
    });
    return values;
}

// A main window collecting the values of three admissions, after the first has been collected.
class TfMainValueCollectionTest : public ::testing::Test {
protected:
    // Three admission messages are written and the file dialog returns them. Collection starts,
    // and one event-loop turn collects the first message before each test runs.
    void SetUp() override {
        const QString file = folder.path() + QStringLiteral("msgs.txt");
        QvFiles::writeTextLines(file, admissionMessages(3));
        program->FileDialog = [file](const TfMain::FileDialogRequest&) { return file; };
        program->miInstValsClick();
        ASSERT_TRUE(program->ValueCollectionActive());
        // The first message is collected at the first turn of the event loop.
        QCoreApplication::processEvents();
    }
    QStringList values() const { return allValues(program->Document().ValueRepository); }

    ProgramFolder folder;
    StartedProgram program{folder};
};

TEST_F(TfMainValueCollectionTest, HaltingAfterTheFirstMessageKeepsItsValuesOnly) {
    // Yes is queued for the halt question. The extra event-loop turn lets the halt take effect
    // before the checks. The index is expected to stay in step with the repository's top-level
    // entries.
    program.prompter.queueAnswer(QvPrompter::Answer::Yes);
    program->jvSColClick();
    EXPECT_TRUE(program.prompter.messages().contains("Discontinue Repository Value Processing?"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(program->ValueCollectionActive());
    EXPECT_TRUE(values().contains("999001"));
    EXPECT_FALSE(values().contains("999002"));
    EXPECT_EQ(program->Document().ValueRepositoryIndex.Count(), program->Document().ValueRepository.topLevelCount());
}

TEST_F(TfMainValueCollectionTest, AnsweringNoToTheHaltCollectsEveryMessage) {
    // No answer is queued here, so the halt is not confirmed and collection goes on. The loop is
    // bounded at ten turns so a stuck collection fails the test instead of hanging.
    program->jvSColClick();
    for (int turn = 0; turn < 10 && program->ValueCollectionActive(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(program->ValueCollectionActive());
    EXPECT_TRUE(values().contains("999003"));
}

}  // namespace

namespace {

TEST(TfMainGenOptionsTest, ReleasingTheRightButtonOverTheRepositoryPastesTheClipboardsLines) {
    ProgramFolder folder;
    StartedProgram program(folder);
    const QString mvr = folder.path() + QStringLiteral("r.mvr");
    QvFiles::writeTextLines(mvr, {"Family Name", "\tDOE"});
    program->FileDialog = [&](const TfMain::FileDialogRequest&) { return mvr; };
    program->OpenRepositoryFile1Click();
    QvTree& tree = program->Document().ValueRepository;
    QGuiApplication::clipboard()->setText(QStringLiteral("ROE\r\n  DOE\r\n\r\nPOE"));
    // With no selection, a right-button release adds nothing: the count 2 is the one name and its
    // one value.
    QTest::mouseRelease(program->ui.tvValRep->viewport(), Qt::RightButton);
    EXPECT_EQ(tree.count(), 2) << "nothing without a selection";
    // With DOE selected, the clipboard lines are expected after it as DOE, ROE, POE. The indented
    // DOE adds no second entry and the empty line adds nothing.
    tree.setSelected(tree.first()->firstChild());
    QTest::mouseRelease(program->ui.tvValRep->viewport(), Qt::RightButton);
    QStringList values;
    for (QvTreeNode* v = tree.first()->firstChild(); v; v = v->nextSibling())
        values << v->text();
    EXPECT_EQ(values, (QStringList{"DOE", "ROE", "POE"}));
}

}  // namespace
