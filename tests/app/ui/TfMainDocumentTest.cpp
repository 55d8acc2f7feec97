// The main window's document commands: Save As and Open with their dialogs, caption and
// recently-used list, what the window shows of a compact profile and of a failed save, the
// repository menus, compaction and Restore Backup, New and Close, the recently-used opens and the
// command line's opens. The document's own rules are tested without a window
// (tests/libraries/QvProfileDocumentTest.cpp).
#include "StartedProgram.h"

#include "engine/profile/CompactProfiles.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/ProfileStore.h"
#include "engine/generation/QvGenerationOptions.h"
#include "messaging/sending/ui/QvSendingPart.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/profile/RegistryImport.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/ui/TfLibRem.h"
#include "editor/ui/TfStSel.h"
#include "model/store/StorageLayer.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvText.h"
#include "publishing/diagrams/ui/TfDrawMain.h"
#include "tests/ProfileTestSupport.h"
#include "tests/engine/CompactProfileFixture.h"
#include "tests/engine/ProfileDamage.h"
#include "tests/RegistryProfileFixture.h"
#include "tests/WidgetTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

namespace P = QvProfilePart;

// Looks up a field by dotted path, such as "PID.3", in the window's current document tree.
TMEField& fieldAt(TfMain& w, const QString& path) { return fieldAt(w.Document().MsgTree, path); }

class ProfileDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window is shown before each test, so visibility checks such as pc1->isVisible() have
        // meaning.
        program->show();
        // Each request is kept for later checks. Answers are used first in, first out; once none
        // are queued, the empty string comes back, which the commands take as a cancel.
        program->FileDialog = [this](const TfMain::FileDialogRequest& request) {
            requests.push_back(request);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        projects = program->Settings().ProjectDir;
        // Save As answers point into this folder, so it must exist before any save.
        QDir().mkpath(projects);
        // Modal dialogs of the commands are recorded and answered by the test (Cancel unless told).
        program->ExecDialog = [this](QDialog* dialog) {
            dialogs << dialog->objectName();
            // The dialog's objectName is recorded before the answer is given; without an onDialog
            // handler every dialog is cancelled.
            return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        };
    }

    // A new document whose tree is the message's structure in the shipped 2.5 library.
    void newDocument(const QString& message, const QString& specName) {
        program->NewDocExecute();
        // The tree is built from the message's line in the shipped structure list against the
        // active libraries, then normalised, so it matches what a save and reload will produce.
        ASSERT_TRUE(BuildTreeFromStructure(QvActiveLibraries::program().ActiveLibraryList, structureFromList(folder.lib() + "MsgStructs/HL725structs.txt", message),
                                           program->Document().MsgTree));
        NormaliseProfileTree(program->Document().MsgTree, false);
        program->ui.ebSpecname->setText(specName);
        // "ADT_A01" splits at the underscore: section 0 gives "ADT" for the message type and
        // section 1 gives "A01" for the event.
        program->ui.ebMT->setText(message.section('_', 0, 0));
        program->ui.ebET->setText(message.section('_', 1, 1));
        program->ui.ebStruct->setText(StructureTextFromTree(program->Document().MsgTree.first()));
    }
    // Save As into the projects folder under name.
    bool saveAs(const QString& name, bool compact = false) {
        // Queued for the file dialog that SaveProfileAs opens; the answer is a full path in the
        // projects folder.
        answers << projects + name;
        return program->SaveProfileAs(compact);
    }
    bool open(const QString& path) {
        // The current document is closed first, and ProfilePath is set before loading, as the Open
        // command does.
        program->CloseDocExecute();
        program->Document().ProfilePath = path;
        return program->OpenProfilePath(path, false);
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QString projects;
    QStringList answers;
    std::vector<TfMain::FileDialogRequest> requests;
    QStringList dialogs;
    std::function<int(QDialog*)> onDialog;
};

// Picks the structure of key in the selection dialog and presses OK.
int pickStructure(QDialog* dialog, const QString& key) {
    auto* select = qobject_cast<TfStSel*>(dialog);
    if (!select)
        return QDialog::Rejected;
    // The dialog is shown so the mouse click reaches a visible OK button.
    select->show();
    // MatchRecursive also finds keys nested below group items. A missing key, like a dialog of
    // another type, gives Rejected.
    const auto found = select->ui.tvStSel->findItems(key, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return QDialog::Rejected;
    select->ui.tvStSel->setCurrentItem(found.first());
    QTest::mouseClick(select->ui.bbOK, Qt::LeftButton);
    return select->result();
}

QAction* selectionItem(TfMain& w) {
    // The first action of the structure menu; a later test checks it is "Select Msg Structure...".
    const auto actions = w.ui.miMsgStruct->actions();
    return actions.isEmpty() ? nullptr : actions.first();
}

}  // namespace

// ---- saving and opening ---------------------------------------------------------------------------------

TEST_F(ProfileDocumentTest, SaveAsProposesANameAndOpenShowsTheSavedProfile) {
    newDocument("ADT_A01", "Admit Visit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().title, "Quorvane Save Specification");
    EXPECT_EQ(requests.front().folder, projects);
    // The proposed name joins the spec name and the message, "Admit Visit" and "ADT_A01", with a
    // hyphen.
    EXPECT_EQ(requests.front().fileName, "Admit Visit-ADT_A01");
    EXPECT_FALSE(program->ui.tbSave->isEnabled());
    // The caption uses the saved file's base name, "adt" from adt.qvn.
    EXPECT_EQ(program->windowTitle(), "Quorvane - adt");
    EXPECT_EQ(program->Lists.MruList.value(0), path);

    ASSERT_TRUE(open(path));
    EXPECT_EQ(program->ui.ebSpecname->text(), "Admit Visit");
    EXPECT_EQ(program->ui.ebET->text(), "A01");
    EXPECT_EQ(program->ui.ebStruct->text(), StructureTextFromTree(program->Document().MsgTree.first()));
    EXPECT_TRUE(program.prompter.messages().isEmpty()) << program.prompter.messages().join('|').toStdString();
}

TEST_F(ProfileDocumentTest, ACompactProfileIsMarkedOnTheTreeLabelUntilItIsSavedFull) {
    const QString path = projects + "compact.qvn";
    writeOldCompactProfile(path, "MSH,EVN,PID,[PV1]");
    ASSERT_TRUE(program->LoadProfile(path));
    program->Document().ProfilePath = path;
    EXPECT_EQ(program->ui.lblMsgTree->toolTip(), "Compact Profile loaded");

    // Queued so that any question raised during the following save gets No.
    program.prompter.queueAnswer(QvPrompter::Answer::No);
    ASSERT_TRUE(saveAs("expanded.qvn", true));
    EXPECT_TRUE(program->ui.lblMsgTree->toolTip().isEmpty());
}

TEST_F(ProfileDocumentTest, CancelOnTheCompactProfileWarningClosesTheProgram) {
    const QString path = projects + "compact.qvn";
    writeOldCompactProfile(path, "MSH,EVN,PID,[PV1]", "C:\\QVN\\Lib\\HL7 2-9.mcf=");
    program.prompter.queueAnswer(QvPrompter::Answer::Cancel);
    ASSERT_TRUE(program->LoadProfile(path));
    ASSERT_EQ(program.prompter.messages().size(), 1);
    EXPECT_TRUE(program.prompter.messages().first().startsWith("Library files necessary to reconstruct this profile"));
    // The close waits for the load to end.
    EXPECT_FALSE(program->IsClosed());
    // The close is posted and not done inside the load, so it happens only when posted events are
    // delivered.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(program->IsClosed());
}

// A repetition node is a node the structure does not build: "CNodes" would load back shifted.
TEST_F(ProfileDocumentTest, ACompactSaveOfATreeItsStructureDoesNotRebuildIsRefusedBeforeTheDialog) {
    newDocument("ADT_A01", "Admit");
    // PID.3 gets a repetition node, so the tree now differs from what the structure alone
    // rebuilds.
    AddRepetitionNode(fieldAt(*program.window, "PID.3").TreeNode());
    ASSERT_TRUE(saveAs("full.qvn"));
    program.prompter.clear();
    // A compact save of this tree is refused with a single message.
    EXPECT_FALSE(program->SaveProfileAs(true));
    EXPECT_EQ(program.prompter.messages(), QStringList{kCompactTreeDiffers});
    // Still one file request, which shows the refusal comes before the Save As dialog opens.
    EXPECT_EQ(requests.size(), 1u);  // no second dialog
    EXPECT_EQ(program->Document().ProfilePath, projects + "full.qvn");
}

TEST_F(ProfileDocumentTest, ASaveThatFailsLeavesSaveEnabled) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    fieldAt(*program.window, "PID.3").SetUsageNote("an edit that is never saved");
    // Save is enabled by hand, as the edit would leave it, so SaveCurrentProfile has a change to
    // write.
    program->ui.tbSave->setEnabled(true);
    // Makes the write of node 40 fail with a storage error; the single message recorded is "40".
    program->Document().BeforeNodeWrite = [](int index) {
        if (index == 40)
            throw QvStorageError(int(QvStorageCode::WriteFault), "write fault");
    };
    program.prompter.clear();
    EXPECT_FALSE(program->SaveCurrentProfile());
    EXPECT_EQ(program.prompter.messages(), QStringList{"40"});
    // The change was not written, so Save stays available.
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
}

TEST_F(ProfileDocumentTest, ASaveAsThatFailsKeepsTheCaption) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    program->Document().BeforeNodeWrite = [](int index) {
        if (index == 40)
            throw QvStorageError(int(QvStorageCode::WriteFault), "write fault");
    };
    program.prompter.clear();
    EXPECT_FALSE(saveAs("other.qvn"));
    EXPECT_EQ(program.prompter.messages(), QStringList{"40"});
    // After the failed Save As, the caption, ProfilePath and most-recent entry still name adt.qvn,
    // not other.qvn.
    EXPECT_EQ(program->windowTitle(), "Quorvane - adt");
    EXPECT_EQ(program->Document().ProfilePath, projects + "adt.qvn");
    EXPECT_EQ(program->Lists.MruList.value(0), projects + "adt.qvn");
}

TEST_F(ProfileDocumentTest, RestoringTheValidationSnapshotShowsTheProfilesName) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    program->SaveProfileSnapshot();
    ASSERT_TRUE(IsStorageFile(program->Settings().ValidationSnapshotFile));
    // The caption is set to the new-profile placeholder first, so the restore is seen to set the
    // profile's name again.
    program->SetWindowCaption(kNewProfilePlaceholder);
    program->RestoreProfileSnapshot();
    EXPECT_EQ(program->windowTitle(), "Quorvane - adt");
    EXPECT_FALSE(program->Document().MsgTree.isEmpty());
}

TEST_F(ProfileDocumentTest, CompactionKeepsABackupThatRestoreBringsBack) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    const QByteArray first = fileBytes(path);
    ASSERT_TRUE(open(path));
    // Opening the saved file leaves a backup beside it (.~qvn) holding the file's bytes from
    // before the open.
    EXPECT_EQ(fileBytes(projects + "adt.~qvn"), first);
    fieldAt(*program.window, "PID.3").SetUsageNote("second version");
    program->ui.tbSave->setEnabled(true);
    ASSERT_TRUE(program->SaveCurrentProfile());
    ASSERT_NE(fileBytes(path), first);

    // Chosen in the file dialog of Restore Backup, whose filter is checked next.
    answers << projects + "adt.~qvn";
    program->RestoreBackup1Click();
    EXPECT_EQ(requests.back().filter, TfMain::BackupDialogFilter());
    EXPECT_EQ(fileBytes(path), first);
    // The restore moves the backup into place, so the backup file no longer exists.
    EXPECT_FALSE(QFileInfo::exists(projects + "adt.~qvn"));

    // A backup that cannot be moved in leaves the profile file as it is.
    program.prompter.clear();
    // No such backup file exists, so the move fails; gone.qvn keeps its copied bytes and one
    // message starts with "Unable to restore" and the backup's path.
    answers << projects + "gone.~qvn";
    QFile::copy(path, projects + "gone.qvn");
    program->RestoreBackup1Click();
    EXPECT_EQ(fileBytes(projects + "gone.qvn"), first);
    ASSERT_EQ(program.prompter.messages().size(), 1);
    EXPECT_TRUE(program.prompter.messages().first().startsWith("Unable to restore " + projects + "gone.~qvn"));

    // A library backup gets its library extension back.
    QFile backup(projects + "HL7 local.~mcf");
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write("library");
    backup.close();
    answers << backup.fileName();
    program->RestoreBackup1Click();
    // "HL7 local.~mcf" comes back as "HL7 local.mcf": the tilde extension maps back to the
    // library's extension.
    EXPECT_EQ(fileBytes(projects + "HL7 local.mcf"), "library");
}

TEST_F(ProfileDocumentTest, TheRepositoryMenusAreTheDocumentsRepositoryChoice) {
    const QString defaultFile = program->Settings().LibDir + "Values.txt";
    {
        QFile file(defaultFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A value file in the library folder: the element path on one line and its two values each
        // on a tab-indented line after it.
        file.write("PID.5.1\r\n\tSmith\r\n\tJones\r\n");
    }
    QStringList& options = program->Program().generationOptions().Values;
    // The generation options keep "name=value" lines; the default-repository line is replaced to
    // point at the file written above.
    options[QvText::indexOfName(options, QvGenerationOptions::kDefaultRepository)] =
        QvGenerationOptions::kDefaultRepository + "=" + defaultFile;

    newDocument("ADT_A01", "Admit");
    ASSERT_EQ(program->Document().ValueRepository.count(), 3);
    // Kept with the profile: the file's own repository comes back as the local one.
    program->SendingPart().miSavetoProfile->setChecked(true);
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    EXPECT_TRUE(OpenStorageFile(path)->hasElement(P::ValueRepository));
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(program->SendingPart().miSavetoProfile->isChecked());
    EXPECT_EQ(program->Document().ValueRepositoryCaption, "Element Value Repository [LOCAL]");

    // Removed from the profile: the next open falls back on the default repository.
    program->SendingPart().miRemRep->setChecked(true);
    program->ui.tbSave->setEnabled(true);
    ASSERT_TRUE(program->SaveCurrentProfile());
    EXPECT_FALSE(OpenStorageFile(path)->hasElement(P::ValueRepository));
    ASSERT_TRUE(open(path));
    EXPECT_FALSE(program->SendingPart().miSavetoProfile->isChecked());
    EXPECT_FALSE(program->SendingPart().miRemRep->isChecked());
}

// ---- document commands ----------------------------------------------------------------------------------

TEST_F(ProfileDocumentTest, NewStartsAnUnsavedDocumentThatClosesWithoutAQuestion) {
    program->NewDocExecute();
    // "NewMsgSpec" is the placeholder name of a document that has not been saved yet.
    EXPECT_EQ(program->windowTitle(), "Quorvane - NewMsgSpec");
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    EXPECT_TRUE(program->ui.pc1->isVisible());
    // A new document starts from the structure "MSH," alone.
    EXPECT_EQ(program->ui.ebStruct->text(), "MSH,");
    ASSERT_TRUE(program->CurrentHeader());
    EXPECT_FALSE(program->CurrentHeader()->QVNProfileID.isEmpty());
    EXPECT_EQ(program->CurrentHeader()->EncodeList, "ER7");
    EXPECT_EQ(QvActiveLibraries::program().ActiveLibraryList.size(), 1);
    const QString store = program->Document().DiagramStore;
    EXPECT_TRUE(IsStorageFile(store));

    // An edit to a document that has never been saved; closing asks nothing, as the empty messages
    // show.
    program->Document().MsgTree.addChild(nullptr, "MSH", new TMEField);  // an edit
    program->CloseDocExecute();
    EXPECT_TRUE(program->DocClosed);
    EXPECT_TRUE(program.prompter.messages().isEmpty());
    EXPECT_TRUE(program->Document().MsgTree.isEmpty());
    EXPECT_FALSE(program->CurrentHeader());
    // The document's diagram store file is removed when the document closes.
    EXPECT_FALSE(QFileInfo::exists(store));
    EXPECT_FALSE(program->ui.pc1->isVisible());
}

TEST_F(ProfileDocumentTest, CloseAsksToSaveAnOpenedProfileWithChanges) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    ASSERT_TRUE(open(path));
    struct Case {
        const char* name;
        QvPrompter::Answer answer;
        bool closes;
        bool saved;
    };
    // Cancel runs first and leaves the document open; Yes then saves and closes.
    const Case cases[] = {
        {"Cancel keeps the document", QvPrompter::Answer::Cancel, false, false},
        {"Yes saves, then closes", QvPrompter::Answer::Yes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (program->Document().MsgTree.isEmpty()) {
            ASSERT_TRUE(open(path));
        }
        // Each case writes its own name as the usage note, so after the reopen the note shows
        // whether that case saved.
        fieldAt(*program.window, "PID.3").SetUsageNote(c.name);
        program->ui.tbSave->setEnabled(true);
        program.prompter.clear();
        program.prompter.queueAnswer(c.answer);
        program->CloseDocExecute();
        EXPECT_EQ(program.prompter.messages().value(0), "Save specification before closing?");
        EXPECT_EQ(program->DocClosed, c.closes);
        EXPECT_EQ(program->Document().MsgTree.isEmpty(), c.closes);
        ASSERT_TRUE(open(path));
        // The note survives the reopen only when the answer was Yes.
        EXPECT_EQ(fieldAt(*program.window, "PID.3").UsageNote() == c.name, c.saved);
    }
}

TEST_F(ProfileDocumentTest, CloseAsksTheDiagramBenchFirstAndNoKeepsTheProfile) {
    newDocument("ADT_A01", "Admit");
    auto* tbDiag = program->findChild<QAction*>("tbDiag");
    ASSERT_TRUE(tbDiag);
    tbDiag->trigger();
    QPointer<TfDrawMain> bench = program->findChild<TfDrawMain*>();
    ASSERT_TRUE(bench);
    // Makes a change on the diagram bench that has not been committed, so closing the document
    // first asks about the diagram.
    bench->NewExecute();  // an uncommitted change
    program.prompter.clear();
    // No to abandoning the diagram change stops the close: the profile and the bench's one window
    // stay.
    program.prompter.queueAnswer(QvPrompter::Answer::No);
    program->CloseDocExecute();
    EXPECT_EQ(program.prompter.messages().value(0), "Abandon changes to diagram file?");
    EXPECT_FALSE(program->DocClosed);
    EXPECT_FALSE(program->Document().MsgTree.isEmpty());
    ASSERT_TRUE(bench);
    EXPECT_EQ(bench->openWindows().size(), 1);
    program.prompter.clear();
    program.prompter.setDefaultAnswer(QvPrompter::Answer::Yes);
    program->CloseDocExecute();
    EXPECT_TRUE(program->DocClosed);
    // Asked once: the dropped document closes the bench again, which has nothing left to ask.
    EXPECT_EQ(program.prompter.messages().count("Abandon changes to diagram file?"), 1);
    // The bench is deleted later, so deferred deletes are delivered before the QPointer is checked
    // for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(bench);
}

TEST_F(ProfileDocumentTest, RecentFilesOpenTheirProfileAndRefuseAReadOnlyOne) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    program->CloseDocExecute();
    ASSERT_TRUE(program->Document().MsgTree.isEmpty());
    const auto item = [&](const QString& name) { return program->ui.mnuFile->findChild<QAction*>(name); };
    ASSERT_TRUE(item("miMRU0"));
    // miMRU0 is the first recent-files entry, which after this Save As names adt.qvn.
    item("miMRU0")->trigger();
    EXPECT_EQ(program->Document().ProfilePath, path);
    EXPECT_FALSE(program->Document().MsgTree.isEmpty());
    EXPECT_EQ(program->windowTitle(), "Quorvane - adt");
    ASSERT_TRUE(open(path));  // opening the same file again keeps one entry
    EXPECT_EQ(program->Lists.MruList.count(path), 1);

    program->CloseDocExecute();
    // Read-only for owner, group and others, so the recent-file open refuses the file.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    program.prompter.clear();
    item("miMRU0")->trigger();
    // The refusal beeps, then shows the path followed by " is READ ONLY", and opens nothing.
    EXPECT_EQ(program.prompter.events(), QStringList({"beep", "message: " + path + " is READ ONLY"}));
    EXPECT_TRUE(program->Document().MsgTree.isEmpty());
}

TEST_F(ProfileDocumentTest, AProfileOpenedThroughACopyLeavesItsFileAlone) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    const QByteArray before = fileBytes(path);
    program->CloseDocExecute();
    // The file list is taken after the close, so only files made by OpenProfileCopy can differ.
    const QStringList projectFiles = QDir(projects).entryList(QDir::Files);
    program->OpenProfileCopy(path);
    EXPECT_FALSE(program->Document().MsgTree.isEmpty());
    EXPECT_EQ(program->CurrentHeader()->ProfileFile, path);
    EXPECT_EQ(fileBytes(path), before);  // not compacted, no backup of it
    QStringList now = QDir(projects).entryList(QDir::Files);
    // The diagram store of the open document is the one file allowed to remain.
    now.removeAll(QFileInfo(program->Document().DiagramStore).fileName());
    EXPECT_EQ(now, projectFiles);  // the copy and its backup are gone again
}

TEST_F(ProfileDocumentTest, AStructureEntryStartsANewDocumentWithItsStructure) {
    // Fills the structure menu from the named list; each entry's data holds its structure key,
    // such as "ADT_A01".
    program->SelectStructureList("HL7 2.5");
    QAction* entry = nullptr;
    for (QAction* a : program->ui.miMsgStruct->actions())
        if (a->data().toString() == "ADT_A01")
            entry = a;
    ASSERT_TRUE(entry);
    entry->trigger();
    EXPECT_EQ(program->ui.ebStruct->text(), structureFromList(folder.lib() + "MsgStructs/HL725structs.txt", "ADT_A01"));
    EXPECT_EQ(program->ui.ebMT->text(), "ADT");
    EXPECT_EQ(program->ui.ebET->text(), "A01");
    EXPECT_EQ(program->ui.ebSver->text(), "HL7 2.5");
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
}

TEST_F(ProfileDocumentTest, TheLibraryReminderComesFirstUntilSwitchedOff) {
    program->SelectStructureList("HL7 2.5");
    // The reminder is switched on, so the first structure entry shows it before anything else.
    program->Settings().ShowLibReminder = true;
    onDialog = [](QDialog* dialog) {
        auto* reminder = qobject_cast<TfLibRem*>(dialog);
        if (!reminder)
            return int(QDialog::Rejected);
        reminder->show();
        // The "do not show" box is checked and OK is pressed, so the dialog's handling clears
        // ShowLibReminder.
        reminder->ui.ckNoSHow->setChecked(true);
        QTest::mouseClick(reminder->ui.bbOK, Qt::LeftButton);
        return reminder->result();
    };
    QAction* entry = program->ui.miMsgStruct->findChild<QAction*>("miSL0");
    ASSERT_TRUE(entry);
    entry->trigger();
    EXPECT_EQ(dialogs, QStringList{"fLibRem"});
    EXPECT_FALSE(program->Settings().ShowLibReminder);
    EXPECT_FALSE(program->ui.ebStruct->text().isEmpty());
    entry->trigger();
    EXPECT_EQ(dialogs, QStringList{"fLibRem"});  // switched off: not shown again
}

TEST_F(ProfileDocumentTest, SelectMsgStructureFillsANewDocumentsHeaderEditors) {
    program->SelectStructureList("HL7 2.5");
    QAction* select = selectionItem(*program.window);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->objectName(), "miMsgStructSel");
    EXPECT_EQ(select->text(), "Select Msg Structure...");
    // No onDialog is set yet, so the selection dialog is cancelled and the header editors stay
    // empty.
    select->trigger();  // cancelled: no new document
    EXPECT_EQ(dialogs, QStringList{"fStSel"});
    EXPECT_TRUE(program->ui.ebMT->text().isEmpty());

    onDialog = [](QDialog* dialog) { return pickStructure(dialog, "ADT_A01"); };
    select->trigger();
    EXPECT_EQ(program->ui.ebStruct->text(), structureFromList(folder.lib() + "MsgStructs/HL725structs.txt", "ADT_A01"));
    EXPECT_EQ(program->ui.ebMT->text(), "ADT");
    EXPECT_EQ(program->ui.ebET->text(), "A01");
    EXPECT_EQ(program->ui.ebEDesc->text(), "ADT/ACK - Admit/visit notification");  // the line's own
    EXPECT_EQ(program->ui.ebVer->text(), "");  // the shipped list names no libraries
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
}

TEST_F(ProfileDocumentTest, AStoreNamingLibrariesMakesThemActive) {
    // A library of its own name, so that the active list visibly changes to it.
    ASSERT_TRUE(QFile::copy(folder.lib() + "HL7 2-5.mcf", folder.lib() + "Mine 2-5.mcf"));
    {
        // Writes a structure list named "Mine" into the settings storage; its SEGMENTLIBS line
        // names the copied library and its one line gives ADT_A01's structure.
        QvStorageRef root = OpenStorageFile(program->SettingsPath());
        ASSERT_TRUE(root);
        QvStorageRef stores;
        ASSERT_TRUE(OpenSubStorageQuiet(root, "MsgStructures", stores));
        QStringList lines{"SEGMENTLIBS=\"Mine 2-5.mcf\"", "ADT_A01=MSH,EVN,PID,PV1="};
        SaveListToStream(stores, "Mine", lines);
    }
    program->SelectStructureList("Mine");
    onDialog = [](QDialog* dialog) { return pickStructure(dialog, "ADT_A01"); };
    selectionItem(*program.window)->trigger();
    const QString library = program->Settings().LibDir + "Mine 2-5.mcf";
    EXPECT_EQ(program->ui.ebStruct->text(), "MSH,EVN,PID,PV1");
    EXPECT_EQ(program->ui.ebVer->text(), "2.5");
    EXPECT_EQ(program->ui.ebEDesc->text(), "Admit/visit notification");  // from table 0003
    // The active list now holds the copied library alone, as a "path=" entry.
    EXPECT_EQ(QvActiveLibraries::program().ActiveLibraryList, QStringList{library + "="});
    EXPECT_EQ(program->CurrentHeader()->HL7LkUpLib, library);
    EXPECT_FALSE(QvActiveLibraries::program().DatatypeNames.isEmpty());
}

TEST_F(ProfileDocumentTest, OpenThroughTheDialog) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    program->CloseDocExecute();
    // An empty answer cancels the Open dialog, so the pages stay hidden.
    answers << "";  // cancelled
    program->OpenDocExecute();
    EXPECT_FALSE(program->ui.pc1->isVisible());
    EXPECT_EQ(requests.back().title, "Quorvane Open Specification");
    answers << projects + "adt.qvn";
    program->OpenDocExecute();
    EXPECT_EQ(program->Document().ProfilePath, projects + "adt.qvn");
    EXPECT_TRUE(program->ui.pc1->isVisible());
    EXPECT_FALSE(program->Document().MsgTree.isEmpty());
    EXPECT_TRUE(program.prompter.events().contains("status 0: Loading Message Definition ..."));
}

TEST_F(ProfileDocumentTest, AnExtendedProfileOffersItsOwnUsages) {
    newDocument("ADT_A01", "Local");
    // Both the radio button and the header are set to the extended conformance type before saving.
    program->ui.rgConf->findChild<QRadioButton*>("rgConf3")->setChecked(true);
    program->CurrentHeader()->SetConformanceType(mcExt);
    program->CurrentHeader()->UsageExt = "L=Local";
    program->CurrentHeader()->WorkUsageSet = QvText::commaText({"R=Required", "L=Local"});
    ASSERT_TRUE(saveAs("local.qvn"));
    ASSERT_TRUE(open(projects + "local.qvn"));
    const QStringList choices = itemTexts(program->ui.cbOT);
    // The reopened profile offers the usages of its work set; "Unknown" is added after them though
    // the set names only R and L.
    EXPECT_EQ(choices, QStringList({"Required", "Local", "Unknown"}));
    EXPECT_EQ(program->UsageExtensionList, QStringList({"R=Required", "L=Local", "U=Unknown"}));
    EXPECT_TRUE(program->ui.sbUsageExt->isEnabled());
    EXPECT_TRUE(program->ui.rgConf->findChild<QRadioButton*>("rgConf3")->isChecked());
}

// ---- damaged files ------------------------------------------------------------------------------------------

TEST_F(ProfileDocumentTest, ADamagedFileOpensNothingAndSaysWhichFileAndWhy) {
    const QString path = projects + "damaged.qvn";
    // Each damage row starts from a fresh document: the old file is removed, saved again, then
    // damaged in place.
    for (const ProfileDamage& row : profileDamages()) {
        SCOPED_TRACE(row.fault);
        newDocument("ADT_A01", "Admit Visit");
        QFile::remove(path);
        ASSERT_TRUE(saveAs("damaged.qvn"));
        const QStringList expected = row.apply(path);
        program.prompter.clear();
        EXPECT_FALSE(open(path));
        expectDamageMessages(row, expected, program.prompter.messages());
        // A failed open leaves the tree view with no rows.
        EXPECT_EQ(program->ui.tvMsg->model()->rowCount(), 0);
    }
}

// ---- command line ---------------------------------------------------------------------------------------

TEST(ProfileCommandLine, AFileArgumentOpensTheShippedSampleInteractively) {
    ProgramFolder folder;
    // The argument is a bare file name, so it is looked up in the start folder the sample is
    // copied to.
    const QString sample = folder.startPath() + "ADT_A01 Sample.qvn";
    ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", sample));
    StartedProgram program(folder, {"ADT_A01 Sample.qvn"});
    program->show();
    EXPECT_TRUE(program.prompter.messages().isEmpty()) << program.prompter.messages().join('|').toStdString();
    EXPECT_EQ(program->Document().ProfilePath, sample);
    EXPECT_EQ(program->windowTitle(), "Quorvane - ADT_A01 Sample");
    EXPECT_EQ(program->Lists.MruList.value(0), sample);
    EXPECT_GT(program->Document().MsgTree.count(), 1000);
    EXPECT_EQ(program->Document().MsgTree.first()->text(), "MSH");
    EXPECT_EQ(program->ui.tvMsg->model()->rowCount(), program->Document().MsgTree.topLevelCount());  // shown
    EXPECT_TRUE(program->ui.pc1->isVisible());
    // Opening the file from the command line leaves a backup beside it.
    EXPECT_TRUE(QFileInfo::exists(folder.startPath() + "ADT_A01 Sample.~qvn"));
}

// ---- importing a registry profile -------------------------------------------------------------------------

TEST_F(ProfileDocumentTest, ImportShowsTheRegistryProfileWithItsCaptionAndSaveEnabled) {
    const QString path = projects + "lab.xml";
    ASSERT_TRUE(writeRegistryFile(path, kRegistryProfileXml));
    ASSERT_TRUE(program->ui.ImportXMLSpec1->isEnabled());
    answers << path;
    program->ui.ImportXMLSpec1->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().folder, projects);
    // The import's file dialog starts in the projects folder with an XML filter.
    EXPECT_EQ(requests.front().filter, "XML Files(*.xml);;All Files(*.*)");
    EXPECT_TRUE(program.prompter.messages().isEmpty()) << program.prompter.messages().join('|').toStdString();
    EXPECT_EQ(program->windowTitle(), "Quorvane - Lab results");
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    EXPECT_TRUE(program->ui.pc1->isVisible());
    EXPECT_EQ(program->ui.pc1->currentWidget(), program->ui.tsDef);
    EXPECT_EQ(program->ui.ebSpecname->text(), "Lab results");
    EXPECT_EQ(program->ui.ebMT->text(), "ORU");
    EXPECT_EQ(program->ui.ebStructID->text(), "ORU_R01");
    EXPECT_EQ(program->ui.ebStruct->text(), StructureTextFromTree(program->Document().MsgTree.first()));
    EXPECT_TRUE(program->ui.rgConf->findChild<QRadioButton*>("rgConf1")->isChecked());  // Implementable
    // An import has no file of its own yet, so ProfilePath stays empty.
    EXPECT_TRUE(program->Document().ProfilePath.isEmpty());

    // The same tree as the import itself makes of the file, refreshed.
    TMsgStats header;
    QvTree expected, work;
    // The import is repeated on the same file into local trees and normalised with the program's
    // own setting, which gives the tree the window should show.
    ASSERT_TRUE(ImportRegistryXml(header, expected, work, path, program->Settings()));
    NormaliseProfileTree(expected, program->Settings().AutoSGConsol);
    EXPECT_EQ(treeImage(program->Document().MsgTree), treeImage(expected));
    // The local tree's nodes are released, since it is never shown.
    QvProfileTree::clear(expected);

    // Without a file of its own, the first save asks for a name.
    answers << projects + "lab.qvn";
    EXPECT_TRUE(program->SaveCurrentProfile());
    ASSERT_EQ(requests.size(), 2u);
    // The second file request is a save dialog, asked for by the first save.
    EXPECT_TRUE(requests.back().save);
    EXPECT_TRUE(QFileInfo::exists(projects + "lab.qvn"));
}

TEST_F(ProfileDocumentTest, AFailedImportLeavesNoDocumentOpen) {
    const QByteArray profile(kRegistryProfileXml);
    const struct {
        const char* fault;
        QByteArray text;
        const char* message;
    } rows[] = {
        {"another root", "<Profile/>", "Invalid XML Specification format\rFound Profile Expected <Specification> node"},
        {"malformed XML", profile.left(profile.indexOf("</HL7v2xStaticDef>")), "Invalid XML: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        newDocument("ADT_A01", "Admit Visit");
        // Save is disabled first, so a failed import is seen not to enable it.
        program->ui.tbSave->setEnabled(false);
        program.prompter.clear();
        const QString path = projects + "bad.xml";
        QFile::remove(path);
        ASSERT_TRUE(writeRegistryFile(path, row.text));
        answers << path;
        program->ui.ImportXMLSpec1->trigger();
        ASSERT_EQ(program.prompter.messages().size(), 1);
        EXPECT_TRUE(program.prompter.messages().first().startsWith(QString::fromUtf8(row.message)));
        // The document opened by newDocument is gone as well: a failed import leaves no document
        // open.
        EXPECT_TRUE(program->Document().MsgTree.isEmpty());
        EXPECT_FALSE(program->ui.tbSave->isEnabled());
        EXPECT_FALSE(program->ui.pc1->isVisible());
    }
}

// The export commands follow "Import XML Conformance Profile" in the File menu; Close leaves them
// disabled, New and Open enabled.
TEST_F(ProfileDocumentTest, TheExportCommandsFollowTheDocumentCommands) {
    QStringList names;
    for (QAction* action : program->ui.mnuFile->actions())
        names << action->objectName();
    const qsizetype import = names.indexOf("ImportXMLSpec1");
    ASSERT_GE(import, 0);
    // The six commands starting at the import entry, in menu order.
    EXPECT_EQ(names.mid(import, 6), QStringList({"ImportXMLSpec1", "miExpConfProf", "miExpProfPkg", "miExpZipPkg", "SaveZip",
                                                 "RestoreBackup1"}));
    const auto enabled = [this] {
        QList<bool> states;
        // The three export commands only; their enabled states are compared as a list.
        for (const char* name : {"miExpConfProf", "miExpProfPkg", "miExpZipPkg"})
            states << program->findChild<QAction*>(QLatin1String(name))->isEnabled();
        return states;
    };
    EXPECT_EQ(enabled(), QList<bool>({false, false, false}));
    newDocument("ADT_A01", "Admit");
    EXPECT_EQ(enabled(), QList<bool>({true, true, true}));
    ASSERT_TRUE(saveAs("adt.qvn"));
    // Close disables all three again.
    program->CloseDocExecute();
    EXPECT_EQ(enabled(), QList<bool>({false, false, false}));
    answers << projects + "adt.qvn";
    program->OpenDocExecute();
    ASSERT_FALSE(program->Document().MsgTree.isEmpty());
    EXPECT_EQ(enabled(), QList<bool>({true, true, true}));
}
