// "QVN Profile Repository" over real widgets: the registry of the program's settings with profile
// files written by the tests, files added through a scripted file choice, and what reaches the
// settings on OK, "Save and Close" and Cancel.

#include "messaging/service/ui/TfQVNProfReg.h"

#include "platform/QvIniFile.h"
#include "platform/QvPrompter.h"
#include "tests/QvSettingsScope.h"
#include "tests/messaging/service/ServiceProfiles.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An ID that no profile file here carries, used for a registry entry whose file does not exist.
const QString kOtherId = QStringLiteral("11111111-2222-3333-4444-555555555555");

// Fixture: two profile files in a temporary folder, with A and B given the service profiles' two
// IDs. The dialog is wired to the fixture's settings and ini file, and to a file choice that
// returns the chosen list. The dir is declared before ini, whose path it supplies, and each scope
// follows the object it installs.
class TfQVNProfRegTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        profileA = dir.path() + QStringLiteral("/A.qvn");
        profileB = dir.path() + QStringLiteral("/B.qvn");
        ASSERT_TRUE(writeServiceProfile(profileA, kProfileAId, true));
        ASSERT_TRUE(writeServiceProfile(profileB, kProfileBId, false));
        // Takes the place of the file chooser and returns the chosen list, which is empty unless a
        // test fills it.
        dialog.FilesDialog = [this](const QString&, const QString&) { return chosen; };
        dialog.Ini = &ini;
        dialog.Settings = &settings;
    }
    // The registry is stored as its comma text in ProfileDiretory, which is where the dialog reads
    // it.
    void registerEntries(const QvProfileRegistry& registry) { settings.ProfileDiretory = registry.commaText(); }
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = dialog.ui.VLProfReg->item(row, column);
        // Empty for a cell that has no item.
        return item ? item->text() : QString();
    }

    QTemporaryDir dir;
    QString profileA, profileB;
    TQVNSettings settings;
    QvSettingsScope settingsScope{&settings};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvIniFile ini{dir.path() + QStringLiteral("/QVN.ini")};
    TfQVNProfReg dialog;
    QStringList chosen;
};

// FormCreate drops the entry whose file is missing, so only A's row is left, and OK stores that
// one entry as "id=path".
TEST_F(TfQVNProfRegTest, AListedFileDeletedOnDiskIsGoneWhenTheDialogOpens) {
    QvProfileRegistry registry;
    registry.add(kOtherId, dir.path() + QStringLiteral("/gone.qvn"));
    registry.add(kProfileAId, profileA);
    registerEntries(registry);
    dialog.FormCreate();
    ASSERT_EQ(dialog.ui.VLProfReg->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), kProfileAId);
    EXPECT_EQ(cell(0, 1), profileA);
    EXPECT_EQ(dialog.ui.VLProfReg->horizontalHeaderItem(0)->text(), QStringLiteral("UUID/GUID"));
    EXPECT_EQ(dialog.ui.VLProfReg->horizontalHeaderItem(1)->text(), QStringLiteral("Profile"));
    dialog.bbOKClick();
    EXPECT_EQ(settings.ProfileDiretory, kProfileAId + u'=' + profileA) << "and from the registry when stored";
}

// CurrentId and CurrentPath are set before show so the row for B, the second entry, is selected.
// The profile field shows only the file name.
TEST_F(TfQVNProfRegTest, TheCurrentProfilesRowIsSelectedAtShow) {
    QvProfileRegistry registry;
    registry.add(kProfileAId, profileA);
    registry.add(kProfileBId, profileB);
    registerEntries(registry);
    dialog.CurrentId = kProfileBId;
    dialog.CurrentPath = profileB;
    dialog.show();
    EXPECT_EQ(dialog.ui.leUUID->text(), kProfileBId);
    EXPECT_EQ(dialog.ui.leProfile->text(), QStringLiteral("B.qvn"));
    EXPECT_EQ(dialog.selectedRow(), 1);
    dialog.reject();
}

// Each case starts from a fresh dialog whose registry holds only A. The selection is cleared
// before the add, so the selected row, or -1 for none, is the one the add chose.
TEST_F(TfQVNProfRegTest, AddingFiles) {
    const QString copyOfA = dir.path() + QStringLiteral("/copy of A.qvn");
    ASSERT_TRUE(QFile::copy(profileA, copyOfA));
    const QString notAProfile = dir.path() + QStringLiteral("/notes.qvn");
    {
        QFile file(notAProfile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no compound file");
    }
    const struct {
        const char* name;
        QStringList files;
        QStringList entries;
        int selected;
        QStringList messages;
    } cases[] = {
        {"a new profile is appended and selected", {profileB}, {kProfileAId + u'=' + profileA, kProfileBId + u'=' + profileB}, 1, {}},
        {"a listed id only selects its row, its path kept", {copyOfA}, {kProfileAId + u'=' + profileA}, 0, {}},
        {"the listed file itself", {profileA}, {kProfileAId + u'=' + profileA}, 0, {}},
        {"several files at once", {profileB, copyOfA}, {kProfileAId + u'=' + profileA, kProfileBId + u'=' + profileB}, 0, {}},
        {"a file that is no profile is reported and adds nothing", {notAProfile}, {kProfileAId + u'=' + profileA}, -1,
         {QStringLiteral("File: ") + notAProfile + QStringLiteral("\ris not a well formed .QVN file.")}},
    };
    // For "several files", B is appended first and then copyOfA, which carries A's ID, selects row
    // 0. The last file decides the selection.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QvProfileRegistry registry;
        registry.add(kProfileAId, profileA);
        registerEntries(registry);
        prompter.clear();
        TfQVNProfReg fresh;
        fresh.Settings = &settings;
        fresh.FilesDialog = [&](const QString&, const QString&) { return c.files; };
        fresh.FormCreate();
        // Cleared so that a row left selected by FormCreate cannot pass for one the add selected.
        fresh.ui.VLProfReg->clearSelection();
        fresh.sbAddClick();
        EXPECT_EQ(fresh.registry().entries(), c.entries);
        EXPECT_EQ(fresh.ui.VLProfReg->rowCount(), c.entries.size());
        EXPECT_EQ(fresh.selectedRow(), c.selected);
        EXPECT_EQ(prompter.messages(), c.messages);
    }
}

// In each case B is added and A's row 0 is deleted, so only B's entry is left to store. OK and
// "Save and Close" store it, and Cancel leaves the setting as it was before.
TEST_F(TfQVNProfRegTest, OkAndSaveAndCloseStoreCancelStoresNothing) {
    const struct {
        const char* name;
        std::function<void(TfQVNProfReg&)> close;
        bool stored;
    } cases[] = {
        {"OK", [](TfQVNProfReg& d) { d.ui.bbOK->click(); }, true},
        {"Save and Close", [](TfQVNProfReg& d) { d.ui.SpeedButton1->click(); }, true},
        {"Cancel", [](TfQVNProfReg& d) { d.ui.bbCan->click(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QvProfileRegistry registry;
        registry.add(kProfileAId, profileA);
        registerEntries(registry);
        // Taken after A is registered, so Cancel is checked against the registry that holds only
        // A.
        const QString before = settings.ProfileDiretory;
        TfQVNProfReg fresh;
        fresh.Settings = &settings;
        fresh.FilesDialog = [&](const QString&, const QString&) { return QStringList{profileB}; };
        fresh.show();
        fresh.sbAddClick();
        fresh.ui.VLProfReg->selectRow(0);
        fresh.ui.sbDelete->click();
        c.close(fresh);
        EXPECT_FALSE(fresh.isVisible());
        EXPECT_EQ(settings.ProfileDiretory, c.stored ? kProfileBId + u'=' + profileB : before);
    }
}

// The clipboard holds the entries in registry order, one per line.
TEST_F(TfQVNProfRegTest, CopyToClipboardGivesOneEntryPerLine) {
    QvProfileRegistry registry;
    registry.add(kProfileAId, profileA);
    registry.add(kProfileBId, profileB);
    registerEntries(registry);
    dialog.FormCreate();
    dialog.ui.cbCB->click();
    EXPECT_EQ(QApplication::clipboard()->text(), registry.entries().join(u'\n'));
}

// Rejecting writes the size to the shared ini file, and a second dialog's FormCreate reads it
// back.
TEST_F(TfQVNProfRegTest, TheWindowSizeIsKept) {
    dialog.FormCreate();
    dialog.resize(555, 333);
    dialog.reject();
    TfQVNProfReg again;
    again.Ini = &ini;
    again.Settings = &settings;
    again.FormCreate();
    EXPECT_EQ(again.size(), QSize(555, 333));
}

}  // namespace
