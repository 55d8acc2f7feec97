// "QVN Message Generation Options" over real widgets and a real ini file.

#include "messaging/sending/ui/TfMsgGenOpt.h"

#include "engine/generation/QvGenerationOptions.h"
#include "messaging/sending/GenerationOptionStore.h"
#include "platform/QvIniFile.h"
#include "platform/QvPrompter.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TfMsgGenOptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        iniPath = dir.path() + QStringLiteral("/QVN.ini");
    }
    // The ini file, the options and the library folder must be set on the dialog before FormCreate
    // and FormActivate, because activation reads the ini into the checks.
    void open() {
        ini = std::make_unique<QvIniFile>(iniPath);
        dialog = std::make_unique<TfMsgGenOpt>();
        dialog->Ini = ini.get();
        dialog->Options = &options;
        dialog->LibraryFolder = dir.path();
        dialog->FormCreate();
        dialog->FormActivate();
    }
    void writeIni(const QByteArray& text) {
        QFile file(iniPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Item i of MGBO gives bit 1 << i, the same layout as QvGenerationOptions::Bits.
    quint16 checkedBits() const {
        quint16 bits = 0;
        for (int i = 0; i < dialog->ui.MGBO->count(); ++i)
            if (dialog->ui.MGBO->item(i)->checkState() == Qt::Checked)
                bits |= quint16(1u << i);
        return bits;
    }

    QTemporaryDir dir;
    QString iniPath;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QvGenerationOptions options;
    std::unique_ptr<QvIniFile> ini;
    std::unique_ptr<TfMsgGenOpt> dialog;
};

TEST_F(TfMsgGenOptTest, TheChecksFollowTheIniAtEachActivation) {
    open();
    EXPECT_EQ(checkedBits(), 511) << "no section: all nine";
    EXPECT_EQ(dialog->ui.MGBO->item(5)->text(), "Use Value Sets");
    writeIni("[fMsgGenOpt\\MGBO_Items]\r\nUse Value Sets=Y\r\n");
    // Activating again reads the ini afresh. Only "Use Value Sets", item 5, is Y, so the result is
    // 32.
    dialog->FormActivate();
    EXPECT_EQ(checkedBits(), 32);
}

TEST_F(TfMsgGenOptTest, AnUnreadableIniChecksTheFirstSix) {
    // A directory at the ini's path makes the file unreadable. The checks then fall back to bits 0
    // to 5, which is 63.
    ASSERT_TRUE(QDir().mkpath(iniPath));
    open();
    EXPECT_EQ(checkedBits(), 63);
}

TEST_F(TfMsgGenOptTest, TheValueEditorKeepsEachValuesLimits) {
    open();
    ASSERT_EQ(dialog->ui.vLOpts->rowCount(), 4);
    EXPECT_EQ(dialog->ui.vLOpts->horizontalHeaderItem(0)->text(), "Option");
    EXPECT_EQ(dialog->ui.vLOpts->horizontalHeaderItem(1)->text(), "Value");
    struct Row {
        int row;
        const char* typed;
        const char* kept;
    };
    // Row 0 takes only digits, at most three ("12a345" keeps "123"). Row 1 takes at most two
    // ("x9876" keeps "98"). Row 3 keeps free text as typed.
    for (const Row& r : {Row{0, "12a345", "123"}, Row{1, "x9876", "98"}, Row{3, "2.5 s", "2.5 s"}}) {
        SCOPED_TRACE(r.row);
        QLineEdit* edit = dialog->ValueEditor(r.row);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(r.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(r.kept));
    }
    QLineEdit* repository = dialog->ValueEditor(2);
    repository->clear();
    // The repository row stops at 60 characters, so 70 typed keys leave 60.
    QTest::keyClicks(repository, QString(70, u'r'));
    EXPECT_EQ(repository->text().size(), 60);
}

TEST_F(TfMsgGenOptTest, OkWritesYesAndNoAndTheValues) {
    open();
    dialog->ui.MGBO->item(0)->setCheckState(Qt::Unchecked);
    dialog->ui.MGBO->item(8)->setCheckState(Qt::Unchecked);
    dialog->ValueEditor(1)->setText(QStringLiteral("20"));
    dialog->ValueEditor(3)->setText(QStringLiteral("  0 "));
    dialog->bbOKClick();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Unchecking items 0 and 8 takes 1 and 256 off 511, which leaves 254.
    EXPECT_EQ(options.Bits, 511 - 1 - 256);
    // The lag typed as "  0 " is stored trimmed as "0". The untouched rows keep their defaults,
    // and the repository's default is "[None]".
    EXPECT_EQ(options.Values, (QStringList{"Repetition Maximum=6", "Odds/100 of No value=20",
                                           "Default Values Repository=[None]",
                                           "Lag time(sec) between messages sent from file=0"}));
    QvIniFile again(iniPath);
    EXPECT_EQ(again.readString(QvGenerationOptionStore::kBitsSection, QStringLiteral("Use Profile Value if none in Repository")), "N");
    EXPECT_EQ(again.readString(QvGenerationOptionStore::kBitsSection, QStringLiteral("Fixed Values from Profile")), "Y");
    // Reading the ini back through the store's loaders must give exactly what OK set on the
    // options.
    EXPECT_EQ(LoadGenerationOptionBits(again), options.Bits);
    EXPECT_EQ(LoadGenerationOptionValues(again), options.Values);
}

TEST_F(TfMsgGenOptTest, CancelChangesNothing) {
    open();
    dialog->ui.MGBO->item(0)->setCheckState(Qt::Unchecked);
    dialog->ValueEditor(0)->setText(QStringLiteral("1"));
    // Rejecting leaves the options at their defaults and writes no bits section to the ini.
    dialog->reject();
    EXPECT_EQ(options.Bits, 511);
    EXPECT_EQ(options.Values, QvGenerationOptions::DefaultValues());
    EXPECT_FALSE(ini->sectionExists(QvGenerationOptionStore::kBitsSection));
}

// Browse opens the repository dialog at LastRepositoryFile. The editor then shows only the chosen
// file's name, while LoadRepositoryWhenEmpty receives the full path.
TEST_F(TfMsgGenOptTest, BrowseTakesTheFileNameAndOffersTheFileToAnEmptyRepository) {
    open();
    dialog->LastRepositoryFile = dir.path() + QStringLiteral("/last.mvr");
    QString started;
    dialog->RepositoryDialog = [&](const QString& start, const QString& filter, const QString& suffix) {
        started = start;
        EXPECT_EQ(filter, "QVN Values Repository (*.mvr)|*.mvr");
        EXPECT_EQ(suffix, "mvr");
        return dir.path() + QStringLiteral("/sub/chosen.mvr");
    };
    QString loaded;
    dialog->LoadRepositoryWhenEmpty = [&](const QString& path) { loaded = path; };
    auto* browse = dialog->ui.vLOpts->findChild<QToolButton*>(QStringLiteral("vLOptsBrowse"));
    ASSERT_NE(browse, nullptr);
    browse->click();
    EXPECT_EQ(started, dialog->LastRepositoryFile);
    EXPECT_EQ(dialog->ValueEditor(2)->text(), "chosen.mvr");
    EXPECT_EQ(loaded, dir.path() + QStringLiteral("/sub/chosen.mvr"));
}

}  // namespace
