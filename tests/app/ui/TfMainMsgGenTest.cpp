// The "Msg Instance Gen" page on the main window offscreen: opening it, runs from the shipped
// sample profile, the tray's generation mode on a recording tray double (or none), TrayActive only
// for a run in the tray, and the client and the session at the window's close and when the
// document is dropped. Messages go to a receiving application of our own on 127.0.0.1.

#include "StartedProgram.h"
#include "QvRecordingTrayIcon.h"

#include "engine/profile/QvProfileDocument.h"
#include "messaging/sending/QvValueRepository.h"
#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/TfMVRFilt.h"
#include "messaging/sending/ui/TfMsgGenOpt.h"
#include "messaging/sending/ui/TftvMsgVu.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvFiles.h"
#include "platform/QvText.h"
#include "platform/widgets/QvTrayIcon.h"
#include "tests/messaging/sending/AdmissionMessages.h"
#include "tests/messaging/sending/Hl7RecordingServer.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class TfMainMsgGenTest : public ::testing::Test {
protected:
    void SetUp() override {
        program->MakeTrayIcon = [this](QObject* parent) {
            tray = new QvRecordingTrayIcon(trayAvailable, parent);
            return tray;
        };
        program->Terminate = [this] { terminated = true; };
    }
    QvMsgGenTab& tab() { return *program->MsgGenTab; }
    // The sample open, the page open with a repository of one key, the lag 0.
    void openPage() {
        ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
        QvText::setValue(program->GenerationOptions.Values, QvGenerationOptions::kLagTime, QStringLiteral("0"));
        showPage();
    }
    // The page opened (again), with a repository of one key when it has none.
    void showPage() {
        program->muMsgGen->trigger();
        if (program->Document().ValueRepository.isEmpty())
            program->Document().ValueRepository.addChild(nullptr, QStringLiteral("PID.3"));
    }
    // The client pointed at server and connected.
    bool connectTo(const Hl7RecordingServer& server) {
        tab().leSIP->setText(QStringLiteral("127.0.0.1"));
        tab().leSPRT->setText(QString::number(server.port()));
        tab().sbHL7Connect->click();
        return waitUntil([&] { return tab().Client().connected(); }, 5000);
    }
    bool runToEnd(int ms = 60000) {
        return waitUntil([this] { return !tab().Run().active(); }, ms);
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QvRecordingTrayIcon* tray = nullptr;
    bool trayAvailable = true;
    bool terminated = false;
};

TEST_F(TfMainMsgGenTest, GenerationTrayMenuHoldsEveryItemInOrder) {
    QStringList items;
    for (QAction* action : program->pmTrayGen->actions())
        items << action->objectName() + u' ' + action->text();
    EXPECT_EQ(items, (QStringList{"miGenTROpen Open Profile", "SetupMsgGen1 Setup Msg Gen", "miGenStatus Processed: (0)",
                                  "miGenStop Stop Msg Gen", "miGenExit Exit"}));
}

TEST_F(TfMainMsgGenTest, TrayPictureFiveIsTheFileBesideTheProgram) {
    const QImage file(folder.path() + QStringLiteral("Tray/TrayIcon5.png"));
    ASSERT_FALSE(file.isNull());
    const QImage icon = program->ilTrayIco.at(5).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    for (const QPoint at : {QPoint(16, 4), QPoint(6, 16), QPoint(12, 24)})
        EXPECT_EQ(icon.pixelColor(at), file.pixelColor(at)) << at.x() << ',' << at.y();
}

TEST_F(TfMainMsgGenTest, OpeningThePageNamesASessionAndShowsIt) {
    openPage();
    EXPECT_EQ(program->ui.pc1->currentWidget(), program->ui.tsMsgGen);
    EXPECT_TRUE(tab().Session().GenSessionFolder.startsWith(program->Settings().ProjectDir +
                                                            QStringLiteral("--MsgGenSessions/GenerationSession")));
    EXPECT_FALSE(QFileInfo::exists(tab().Session().GenSessionFolder));
    tab().sbEndGenSes->click();
    EXPECT_EQ(program->ui.pc1->currentWidget(), program->ui.tsDef);
    EXPECT_FALSE(program->ui.pc1->isTabVisible(program->ui.pc1->indexOf(program->ui.tsMsgGen)));
    EXPECT_TRUE(tab().Session().GenSessionFolder.isEmpty());
}

// A run in the tray: icon 5, the window hidden, the status line refreshed as the menu pops up.
TEST_F(TfMainMsgGenTest, TrayRunShowsProcessedOfPasses) {
    openPage();
    tab().leNoMsg->setText(QStringLiteral("5"));
    tab().sbGenTray->click();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->isVisible());
    EXPECT_FALSE(program->isVisible());
    EXPECT_EQ(program->TrayMode, 2);
    EXPECT_EQ(tray->icon().cacheKey(), program->ilTrayIco.at(5).cacheKey());
    const auto generate = tab().GenerateMessage;
    int built = 0;
    QString status;
    tab().GenerateMessage = [&](bool xml) {
        if (++built == 4) {
            Q_EMIT program->pmTrayGen->aboutToShow();
            status = program->miGenStatus->text();
        }
        return generate(xml);
    };
    tab().sbMsgBld->click();
    EXPECT_TRUE(program->TrayActive);
    EXPECT_TRUE(program->tmMsgGen->isActive());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(status, QStringLiteral("Processed: 3/5"));
    EXPECT_EQ(tab().stMsgGenCt->text(), QStringLiteral("5"));
    // Five messages of the sample pass the flush length: the first are in the session files.
    QString shown;
    const QString session = tab().Session().GenSessionFolder;
    for (const QString& name : QDir(session).entryList({QStringLiteral("GeneratedMsg?.tmp")}, QDir::Files, QDir::Name))
        shown += QvFiles::readTextLines(session + name).join(QLatin1Char('\n')) + QLatin1Char('\n');
    shown += tab().MemMsgInst->toPlainText();
    EXPECT_EQ(shown.count(QRegularExpression(QStringLiteral("^MSH\\|"), QRegularExpression::MultilineOption)), 5);
}

TEST_F(TfMainMsgGenTest, WithoutATrayTheWindowMinimisesAndTheRunCompletes) {
    trayAvailable = false;
    openPage();
    tab().leNoMsg->setText(QStringLiteral("5"));
    tab().sbGenTray->click();
    EXPECT_TRUE(program->isMinimized());
    EXPECT_EQ(program->TrayMode, 0);
    tab().sbMsgBld->click();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(tab().stMsgGenCt->text(), QStringLiteral("5"));
}

// A run outside the tray leaves TrayActive clear: set, it made later profile opens skip their
// questions and a later service window start in the tray.
TEST_F(TfMainMsgGenTest, RunOutsideTheTrayLeavesTrayActiveClear) {
    openPage();
    tab().sbMsgBld->click();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(tab().stMsgGenCt->text(), QStringLiteral("1"));
    EXPECT_FALSE(program->TrayActive);
    EXPECT_FALSE(program->GenerationRunning);
}

TEST_F(TfMainMsgGenTest, DroppingTheDocumentStopsTheClientUnlessKept) {
    Hl7RecordingServer server;
    ASSERT_TRUE(server.listen());
    openPage();
    ASSERT_TRUE(connectTo(server));
    program->DiscardDocument(true);
    EXPECT_TRUE(tab().Client().running());
    program->DiscardDocument(false);
    EXPECT_FALSE(tab().Client().running());
}

TEST_F(TfMainMsgGenTest, ClosingEndsARecordingSessionAndStopsTheClient) {
    Hl7RecordingServer server;
    ASSERT_TRUE(server.listen());
    openPage();
    ASSERT_TRUE(connectTo(server));
    tab().leNoMsg->setText(QStringLiteral("2"));
    tab().sbMsgBld->click();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(server.frames.size(), 2);
    EXPECT_TRUE(tab().Session().SessionRecording);
    const QString session = tab().Session().GenSessionFolder;
    program->ui.tbSave->setEnabled(false);
    program->close();
    EXPECT_FALSE(tab().Client().running());
    const QStringList parameters = QvFiles::readTextLines(session + QStringLiteral("Parameters.txt"));
    ASSERT_EQ(parameters.size(), 9);
    EXPECT_EQ(parameters.at(7), QStringLiteral("Number of Messages sent=2"));
    EXPECT_EQ(parameters.at(8), QStringLiteral("Number of ACKs received=2"));
}

TEST_F(TfMainMsgGenTest, ValueSetLabelFollowsTheOptionAndTheValueSets) {
    openPage();
    struct Case {
        const char* name;
        bool option;
        bool valueSets;
        bool shown;
    };
    for (const Case c : {Case{"option and sets", true, true, true}, Case{"no option", false, true, false},
                         Case{"no sets", true, false, false}}) {
        SCOPED_TRACE(c.name);
        program->GenerationOptions.Bits = c.option ? QvGenerationOptions::kAllBits
                                                   : quint16(QvGenerationOptions::kAllBits & ~QvGenerationOptions::UseValueSets);
        program->Document().ValueRelations.clear();
        if (c.valueSets)
            program->Document().ValueRelations.addChild(nullptr, QStringLiteral("PID.8"));
        tab().UpdateValueSetLabel();
        EXPECT_EQ(tab().stVSinUse->isVisibleTo(&tab()), c.shown);
    }
}

}  // namespace

namespace {

// The repository group of the page: its buttons work on the main window's repository model and
// the index follows every change.
TEST_F(TfMainMsgGenTest, RepositoryButtonsEditTheTreeAndTheIndexFollows) {
    openPage();
    QvProfileDocument& document = program->Document();
    QvTree& tree = document.ValueRepository;
    const auto indexIsTheElementNodes = [&] {
        if (document.ValueRepositoryIndex.Count() != tree.topLevelCount())
            return false;
        for (int i = 0; i < document.ValueRepositoryIndex.Count(); ++i) {
            const QvTreeNode* node = document.ValueRepositoryIndex.Node(i);
            if (!node || node->parent() || node->text() != document.ValueRepositoryIndex.Key(i))
                return false;
        }
        return true;
    };
    program.prompter.clear();
    tab().sbDelNode->click();
    EXPECT_EQ(program.prompter.messages(), QStringList{"Select a node first"});

    tab().sbAddTagNode->click();
    QTest::keyClicks(tab().leAddtxt, QStringLiteral("  PID.5"));
    QvTreeNode* element = document.ValueRepositoryIndex.Find(QStringLiteral("PID.5"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(), QStringLiteral("PID.5"));
    for (const QString value : {QStringLiteral("DOE"), QStringLiteral("ROE")}) {
        tab().sbAddValNode->click();
        EXPECT_TRUE(tab().leAddtxt->text().isEmpty());
        QTest::keyClicks(tab().leAddtxt, value);
    }
    QStringList values;
    for (QvTreeNode* v = element->firstChild(); v; v = v->nextSibling())
        values << v->text();
    EXPECT_EQ(values, (QStringList{"DOE", "ROE"}));
    EXPECT_TRUE(indexIsTheElementNodes());

    tab().leHLT->setText(QStringLiteral("3"));
    tab().sbTHHilite->click();
    EXPECT_EQ(element->imageIndex(), QvValueRepository::kHighlightImage);

    // Choosing a node in the view shows its text for editing.
    auto* view = program->ui.tvValRep;
    view->setCurrentIndex(view->model()->index(0, 0));
    EXPECT_EQ(tab().leAddtxt->text(), tree.topLevel(0)->text());
    tab().sbDelNode->click();
    EXPECT_EQ(tree.topLevelCount(), 1);
    EXPECT_TRUE(indexIsTheElementNodes());

    tab().sbPFilt->click();
    EXPECT_GT(tree.topLevelCount(), 1) << "the sample's leaves are added";
    EXPECT_TRUE(indexIsTheElementNodes());

    program.prompter.queueAnswer(QvPrompter::Answer::Yes);
    tab().sbClearRep->click();
    EXPECT_TRUE(program.prompter.messages().contains("Remove all loaded repository values?"));
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_EQ(document.ValueRepositoryIndex.Count(), 0);
}

TEST_F(TfMainMsgGenTest, FilterAndValueSetsFollowTheTreeAndOpenTheirWindows) {
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    QvTree& tree = program->Document().ValueRepository;
    tree.clear();
    EXPECT_FALSE(tab().sbFilt->isEnabled());
    EXPECT_FALSE(tab().sbMGConnect->isEnabled());
    EXPECT_FALSE(tab().jvSCol->isVisibleTo(&tab()));
    tree.addChild(nullptr, QStringLiteral("PID.3"));
    EXPECT_TRUE(tab().sbFilt->isEnabled());
    EXPECT_TRUE(tab().sbMGConnect->isEnabled());
    tab().sbFilt->click();
    ASSERT_FALSE(program->RepositoryFilterWindow.isNull());
    EXPECT_TRUE(program->RepositoryFilterWindow->isVisible());
    QString opened;
    program->ExecDialog = [&](QDialog* dialog) {
        opened = QString::fromLatin1(dialog->metaObject()->className());
        return int(QDialog::Rejected);
    };
    tab().sbMGConnect->click();
    EXPECT_EQ(opened, QStringLiteral("TftvMsgVu"));
    tab().sbMGenOpts->click();
    EXPECT_EQ(opened, QStringLiteral("TfMsgGenOpt"));
    tree.clear();
    EXPECT_FALSE(tab().sbFilt->isEnabled());
    EXPECT_FALSE(tab().sbMGConnect->isEnabled());
}

// The collection from message instances shows the halt switch while it runs.
TEST_F(TfMainMsgGenTest, TheHaltSwitchIsShownWhileValuesAreCollected) {
    const QString file = folder.path() + QStringLiteral("msgs.txt");
    QvFiles::writeTextLines(file, admissionMessages(2));
    program->FileDialog = [file](const TfMain::FileDialogRequest&) { return file; };
    program->miInstValsClick();
    ASSERT_TRUE(program->ValueCollectionActive());
    EXPECT_TRUE(tab().jvSCol->isVisibleTo(&tab()));
    EXPECT_TRUE(tab().jvSCol->isChecked());
    program->jvSColClick();  // answered No: the switch stays on
    EXPECT_TRUE(tab().jvSCol->isChecked());
    for (int turn = 0; turn < 10 && program->ValueCollectionActive(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(program->ValueCollectionActive());
    EXPECT_FALSE(tab().jvSCol->isVisibleTo(&tab()));
}

// A run with the script in use walks its entries (raw-text files here: a blank line each);
// missing files are dropped first, which unchecks the box, and the open profile is used.
TEST_F(TfMainMsgGenTest, ARunWithTheScriptCheckedWalksItsEntries) {
    struct Case {
        const char* name;
        bool useScript;
        bool secondMissing;
        const char* generated;
    };
    openPage();
    for (const Case c : {Case{"script checked", true, false, "2"}, Case{"box unchecked", false, false, "1"},
                         Case{"a file missing", true, true, "1"}}) {
        SCOPED_TRACE(c.name);
        showPage();
        const QString first = folder.path() + QStringLiteral("first.txt");
        const QString second = folder.path() + QStringLiteral("second.txt");
        QvFiles::writeTextLines(first, {QStringLiteral("MSH|^~\\&|RAW")});
        QvFiles::writeTextLines(second, {QStringLiteral("MSH|^~\\&|RAW2")});
        if (c.secondMissing)
            QFile::remove(second);
        program->GenScript.ScriptList = QList<TNameValuePair>{{QStringLiteral("first.txt"), first},
                                                              {QStringLiteral("second.txt"), second}};
        program->GenScript.ShowScriptInUse(folder.path() + QStringLiteral("run.mgs"));
        EXPECT_TRUE(tab().cbUseScript->isEnabled());
        EXPECT_EQ(tab().cbUseScript->text(), QStringLiteral("Use Profile Script: run.mgs"));
        tab().cbUseScript->setChecked(c.useScript);
        program.prompter.clear();
        tab().chkGenSes->setChecked(false);
        tab().stMsgGenCt->setText(QStringLiteral("0"));
        const QString profile = program->Document().ProfilePath;
        tab().sbMsgBld->click();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(tab().stMsgGenCt->text(), QString::fromLatin1(c.generated));
        // The profile open before the run is open again, in the window that ran it.
        EXPECT_TRUE(program->isVisible());
        EXPECT_EQ(program->Document().ProfilePath, profile);
        EXPECT_EQ(program.prompter.messages().contains(
                      QStringLiteral("The following script files are not available\rsecond.txt\r\n")),
                  c.secondMissing);
        if (c.secondMissing)
            EXPECT_FALSE(tab().cbUseScript->isChecked());
        tab().sbEndGenSes->click();
    }
}

// A Build/Send run: "Filter..." off while it runs and on again after, the filter window closed.
TEST_F(TfMainMsgGenTest, ARunTurnsFilterOffAndClosesTheFilterWindow) {
    openPage();
    ASSERT_TRUE(tab().sbFilt->isEnabled());
    program->sbFiltClick();
    ASSERT_TRUE(program->RepositoryFilterWindow && program->RepositoryFilterWindow->isVisible());
    const auto generate = tab().GenerateMessage;
    bool filterOnDuringRun = true;
    tab().GenerateMessage = [&](bool xml) {
        filterOnDuringRun = tab().sbFilt->isEnabled();
        return generate(xml);
    };
    tab().sbMsgBld->click();
    EXPECT_TRUE(!program->RepositoryFilterWindow || !program->RepositoryFilterWindow->isVisible());
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(filterOnDuringRun);
    EXPECT_TRUE(tab().sbFilt->isEnabled());
}

// The session's end: the script display cleared, the filter window closed and the repository kept
// for the next opening of the page when "Save Repository with Profile" is checked.
TEST_F(TfMainMsgGenTest, EndingTheSessionKeepsTheRepositoryOnlyWhenAsked) {
    // Not kept first: once a session of this run kept it, every later opening finds it.
    openPage();
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        showPage();
        program->miSavetoProfile->setChecked(keep);
        program->GenScript.ScriptList = QList<TNameValuePair>{};
        program->GenScript.ShowScriptInUse(folder.path() + QStringLiteral("run.mgs"));
        program->sbFiltClick();
        tab().sbEndGenSes->click();
        EXPECT_TRUE(!program->RepositoryFilterWindow || !program->RepositoryFilterWindow->isVisible());
        EXPECT_FALSE(tab().cbUseScript->isEnabled());
        EXPECT_FALSE(tab().cbUseScript->isChecked());
        EXPECT_EQ(tab().cbUseScript->text(), QStringLiteral("Use Message Profile Script"));
        // A tree emptied meanwhile (a document closed outside generation) gets the kept one back.
        program->Document().ValueRepository.clear();
        program->muMsgGen->trigger();
        QvTree& tree = program->Document().ValueRepository;
        EXPECT_EQ(tree.topLevelCount(), keep ? 1 : 0);
        if (keep && !tree.isEmpty())
            EXPECT_EQ(tree.topLevel(0)->text(), QStringLiteral("PID.3"));
        tab().sbEndGenSes->click();
    }
}

// "Value Set in use" is refreshed when the options dialog or the value set builder closes with OK.
TEST_F(TfMainMsgGenTest, DialogsClosedWithOkRefreshTheValueSetLabel) {
    openPage();
    struct Case {
        const char* name;
        bool accept;
        bool shown;
    };
    for (const bool builder : {false, true}) {
        for (const Case c : {Case{"OK", true, true}, Case{"Cancel", false, false}}) {
            SCOPED_TRACE(std::string(builder ? "builder " : "options ") + c.name);
            program->Document().ValueRelations.clear();
            program->GenerationOptions.Bits = quint16(QvGenerationOptions::kAllBits & ~QvGenerationOptions::UseValueSets);
            tab().UpdateValueSetLabel();
            ASSERT_FALSE(tab().stVSinUse->isVisibleTo(&tab()));
            program->Document().ValueRelations.addChild(nullptr, QStringLiteral("PID.8"));
            program->ExecDialog = [&](QDialog* dialog) {
                if (!c.accept)
                    return int(QDialog::Rejected);
                if (auto* options = qobject_cast<TfMsgGenOpt*>(dialog)) {
                    options->FormCreate();
                    options->FormActivate();
                    for (int i = 0; i < options->ui.MGBO->count(); ++i)
                        options->ui.MGBO->item(i)->setCheckState(Qt::Checked);
                    options->bbOKClick();
                    return options->result();
                }
                // The builder's "Save" switches "Use Value Sets" on; the window's close is its own.
                program->GenerationOptions.Bits |= QvGenerationOptions::UseValueSets;
                return int(QDialog::Accepted);
            };
            if (builder)
                program->sbMGConnectClick();
            else
                program->sbMGenOptsClick();
            EXPECT_EQ(tab().stVSinUse->isVisibleTo(&tab()), c.shown);
        }
    }
}

}  // namespace
