// The "Msg Instance Gen" page of test messages' part over a headless program and a test frame:
// opening it, runs from the shipped sample profile, the tray's generation mode (or none), the tray
// picture blinking only while a run is active, and the client and the session at the window's
// close and when the document is reset. Messages go to a receiving application of our own on
// 127.0.0.1.

#include "SendingPartFixture.h"

#include "messaging/sending/ui/TfMVRFilt.h"
#include "messaging/sending/ui/TfMsgGenOpt.h"
#include "platform/QvFiles.h"
#include "platform/QvText.h"
#include "tests/messaging/sending/AdmissionMessages.h"
#include "tests/messaging/sending/Hl7RecordingServer.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

namespace {

class SendingPartMsgGenTest : public SendingPartFixture {
protected:
    // The sample open, the page open with a repository of one key, the lag 0.
    void openPage() {
        ASSERT_FALSE(openShippedSample().isEmpty());
        QvText::setValue(options().Values, QvGenerationOptions::kLagTime, QStringLiteral("0"));
        showPage();
    }
    // The page opened (again), with a repository of one key when it has none.
    void showPage() {
        part->muMsgGen->trigger();
        if (document().ValueRepository.isEmpty())
            document().ValueRepository.addChild(nullptr, QStringLiteral("PID.3"));
    }
    // The client pointed at server and connected.
    bool connectTo(const Hl7RecordingServer& server) {
        tab().ui.leSIP->setText(QStringLiteral("127.0.0.1"));
        tab().ui.leSPRT->setText(QString::number(server.port()));
        tab().ui.sbHL7Connect->click();
        return waitUntil([&] { return tab().Client().connected(); }, 5000);
    }
    bool runToEnd(int ms = 60000) {
        return waitUntil([this] { return !tab().Run().active(); }, ms);
    }
};

TEST_F(SendingPartMsgGenTest, GenerationTrayMenuHoldsEveryItemInOrder) {
    QStringList items;
    for (QAction* action : part->pmTrayGen()->actions())
        items << action->objectName() + u' ' + action->text();
    EXPECT_EQ(items, (QStringList{"miGenTROpen Open Profile", "SetupMsgGen1 Setup Msg Gen", "miGenStatus Processed: (0)",
                                  "miGenStop Stop Msg Gen", "miGenExit Exit"}));
}

TEST_F(SendingPartMsgGenTest, TheTrayMenusSetupShowsThePageAndExitEndsTheProgram) {
    openPage();
    tab().ui.sbGenTray->click();
    ASSERT_EQ(frame.trayMode(), 2);
    part->SetupMsgGen1->trigger();
    EXPECT_TRUE(frame.mainWindowVisible);
    EXPECT_EQ(frame.trayMode(), 0);
    EXPECT_EQ(frame.pages.currentWidget(), &tab());
    part->pmTrayGen()->actions().last()->trigger();
    EXPECT_EQ(frame.requests.mid(frame.requests.size() - 2), (QStringList{"remove tray", "quit"}));
    EXPECT_EQ(frame.trayMode(), 0);
}

TEST_F(SendingPartMsgGenTest, OpeningThePageNamesASessionAndShowsIt) {
    openPage();
    EXPECT_EQ(frame.pages.currentWidget(), &tab());
    EXPECT_EQ(frame.shownPageMenu(), part->mMsgGen());
    EXPECT_TRUE(tab().Session().GenSessionFolder.startsWith(program->settings().ProjectDir +
                                                            QStringLiteral("--MsgGenSessions/GenerationSession")));
    EXPECT_FALSE(QFileInfo::exists(tab().Session().GenSessionFolder));
    tab().ui.sbEndGenSes->click();
    EXPECT_EQ(frame.profilePageShown, 1);
    EXPECT_FALSE(frame.pageVisible(&tab()));
    EXPECT_NE(frame.shownPageMenu(), part->mMsgGen());
    EXPECT_TRUE(tab().Session().GenSessionFolder.isEmpty());
}

// A run in the tray: mode 2 (picture 5), the window hidden, the status line refreshed as the menu
// pops up, the picture blinking while the run is active.
TEST_F(SendingPartMsgGenTest, TrayRunShowsProcessedOfPasses) {
    openPage();
    tab().ui.leNoMsg->setText(QStringLiteral("5"));
    tab().ui.sbGenTray->click();
    EXPECT_FALSE(frame.mainWindowVisible);
    EXPECT_EQ(frame.trayMode(), 2);
    EXPECT_EQ(frame.trayMenu, part->pmTrayGen());
    const auto generate = tab().GenerateMessage;
    int built = 0;
    QString status;
    tab().GenerateMessage = [&](bool xml) {
        if (++built == 4) {
            Q_EMIT part->pmTrayGen()->aboutToShow();
            status = part->miGenStatus->text();
        }
        return generate(xml);
    };
    tab().ui.sbMsgBld->click();
    EXPECT_TRUE(frame.quietOpens);
    EXPECT_TRUE(part->tmMsgGen.isActive());
    part->tmMsgGenTimer();
    part->tmMsgGenTimer();
    EXPECT_EQ(frame.trayPictures, (QList<int>{5, 2}));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(status, QStringLiteral("Processed: 3/5"));
    EXPECT_EQ(tab().ui.stMsgGenCt->text(), QStringLiteral("5"));
    part->tmMsgGenTimer();
    EXPECT_EQ(frame.trayPictures.last(), 5) << "after the run the picture stays";
    EXPECT_FALSE(part->tmMsgGen.isActive());
    // Five messages of the sample pass the flush length: the first are in the session files.
    QString shown;
    const QString session = tab().Session().GenSessionFolder;
    for (const QString& name : QDir(session).entryList({QStringLiteral("GeneratedMsg?.tmp")}, QDir::Files, QDir::Name))
        shown += QvFiles::readTextLines(session + name).join(QLatin1Char('\n')) + QLatin1Char('\n');
    shown += tab().ui.MemMsgInst->toPlainText();
    EXPECT_EQ(shown.count(QRegularExpression(QStringLiteral("^MSH\\|"), QRegularExpression::MultilineOption)), 5);
}

TEST_F(SendingPartMsgGenTest, WithoutATrayTheWindowMinimisesAndTheRunCompletes) {
    frame.desktopHasTray = false;
    openPage();
    tab().ui.leNoMsg->setText(QStringLiteral("5"));
    tab().ui.sbGenTray->click();
    EXPECT_TRUE(frame.minimised);
    EXPECT_EQ(frame.trayMode(), 0);
    tab().ui.sbMsgBld->click();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(tab().ui.stMsgGenCt->text(), QStringLiteral("5"));
}

// A run outside the tray leaves the tray alone and opens profiles as usual once it ends.
TEST_F(SendingPartMsgGenTest, RunOutsideTheTrayLeavesTheTrayAlone) {
    openPage();
    tab().ui.sbMsgBld->click();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(tab().ui.stMsgGenCt->text(), QStringLiteral("1"));
    EXPECT_EQ(frame.trayMode(), 0);
    EXPECT_FALSE(part->tmMsgGen.isActive());
    EXPECT_FALSE(frame.quietOpens);
}

TEST_F(SendingPartMsgGenTest, DroppingTheGenerationStopsTheClientAndClearsThePanes) {
    Hl7RecordingServer server;
    ASSERT_TRUE(server.listen());
    openPage();
    ASSERT_TRUE(connectTo(server));
    tab().ui.memAck->setPlainText(QStringLiteral("MSA|AA"));
    Q_EMIT frame.viewReset();
    EXPECT_TRUE(tab().Client().running()) << "a view reset alone keeps the session";
    Q_EMIT frame.generationDropped();
    EXPECT_FALSE(tab().Client().running());
    EXPECT_TRUE(tab().ui.memAck->toPlainText().isEmpty());
}

TEST_F(SendingPartMsgGenTest, ClosingEndsARecordingSessionAndStopsTheClient) {
    Hl7RecordingServer server;
    ASSERT_TRUE(server.listen());
    openPage();
    ASSERT_TRUE(connectTo(server));
    tab().ui.leNoMsg->setText(QStringLiteral("2"));
    tab().ui.sbMsgBld->click();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(server.frames.size(), 2);
    EXPECT_TRUE(tab().Session().SessionRecording);
    const QString session = tab().Session().GenSessionFolder;
    part->mainWindowClosing();
    EXPECT_FALSE(tab().Client().running());
    const QStringList parameters = QvFiles::readTextLines(session + QStringLiteral("Parameters.txt"));
    ASSERT_EQ(parameters.size(), 9);
    EXPECT_EQ(parameters.at(7), QStringLiteral("Number of Messages sent=2"));
    EXPECT_EQ(parameters.at(8), QStringLiteral("Number of ACKs received=2"));
}

TEST_F(SendingPartMsgGenTest, ValueSetLabelFollowsTheOptionAndTheValueSets) {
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
        options().Bits = c.option ? QvGenerationOptions::kAllBits
                                  : quint16(QvGenerationOptions::kAllBits & ~QvGenerationOptions::UseValueSets);
        document().ValueRelations.clear();
        if (c.valueSets)
            document().ValueRelations.addChild(nullptr, QStringLiteral("PID.8"));
        tab().UpdateValueSetLabel();
        EXPECT_EQ(tab().ui.stVSinUse->isVisibleTo(&tab()), c.shown);
    }
}

// The repository group of the page: its buttons work on the program's repository model and the
// index follows every change.
TEST_F(SendingPartMsgGenTest, RepositoryButtonsEditTheTreeAndTheIndexFollows) {
    openPage();
    QvTree& tree = document().ValueRepository;
    const auto indexIsTheElementNodes = [&] {
        if (document().ValueRepositoryIndex.Count() != tree.topLevelCount())
            return false;
        for (int i = 0; i < document().ValueRepositoryIndex.Count(); ++i) {
            const QvTreeNode* node = document().ValueRepositoryIndex.Node(i);
            if (!node || node->parent() || node->text() != document().ValueRepositoryIndex.Key(i))
                return false;
        }
        return true;
    };
    frame.recorder.clear();
    tab().ui.sbDelNode->click();
    EXPECT_EQ(frame.recorder.messages(), QStringList{"Select a node first"});

    tab().ui.sbAddTagNode->click();
    QTest::keyClicks(tab().ui.leAddtxt, QStringLiteral("  PID.5"));
    QvTreeNode* element = document().ValueRepositoryIndex.Find(QStringLiteral("PID.5"));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(), QStringLiteral("PID.5"));
    for (const QString& value : {QStringLiteral("DOE"), QStringLiteral("ROE")}) {
        tab().ui.sbAddValNode->click();
        EXPECT_TRUE(tab().ui.leAddtxt->text().isEmpty());
        QTest::keyClicks(tab().ui.leAddtxt, value);
    }
    QStringList values;
    for (QvTreeNode* v = element->firstChild(); v; v = v->nextSibling())
        values << v->text();
    EXPECT_EQ(values, (QStringList{"DOE", "ROE"}));
    EXPECT_TRUE(indexIsTheElementNodes());

    tab().ui.leHLT->setText(QStringLiteral("3"));
    tab().ui.sbTHHilite->click();
    EXPECT_EQ(element->imageIndex(), QvValueRepository::kHighlightImage);

    // Choosing a node in the view shows its text for editing.
    QTreeView* view = tab().ui.tvValRep;
    view->setCurrentIndex(view->model()->index(0, 0));
    EXPECT_EQ(tab().ui.leAddtxt->text(), tree.topLevel(0)->text());
    tab().ui.sbDelNode->click();
    EXPECT_EQ(tree.topLevelCount(), 1);
    EXPECT_TRUE(indexIsTheElementNodes());

    tab().ui.sbPFilt->click();
    EXPECT_GT(tree.topLevelCount(), 1) << "the sample's leaves are added";
    EXPECT_TRUE(indexIsTheElementNodes());

    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    tab().ui.sbClearRep->click();
    EXPECT_TRUE(frame.recorder.messages().contains("Remove all loaded repository values?"));
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_EQ(document().ValueRepositoryIndex.Count(), 0);
}

TEST_F(SendingPartMsgGenTest, FilterAndValueSetsFollowTheTreeAndOpenTheirWindows) {
    ASSERT_FALSE(openShippedSample().isEmpty());
    QvTree& tree = document().ValueRepository;
    tree.clear();
    EXPECT_FALSE(tab().ui.sbFilt->isEnabled());
    EXPECT_FALSE(tab().ui.sbMGConnect->isEnabled());
    EXPECT_FALSE(tab().ui.jvSCol->isVisibleTo(&tab()));
    tree.addChild(nullptr, QStringLiteral("PID.3"));
    EXPECT_TRUE(tab().ui.sbFilt->isEnabled());
    EXPECT_TRUE(tab().ui.sbMGConnect->isEnabled());
    tab().ui.sbFilt->click();
    ASSERT_FALSE(part->RepositoryFilterWindow.isNull());
    EXPECT_TRUE(part->RepositoryFilterWindow->isVisible());
    tab().ui.sbMGConnect->click();
    EXPECT_EQ(frame.dialogClasses.last(), QStringLiteral("TftvMsgVu"));
    tab().ui.sbMGenOpts->click();
    EXPECT_EQ(frame.dialogClasses.last(), QStringLiteral("TfMsgGenOpt"));
    tree.clear();
    EXPECT_FALSE(tab().ui.sbFilt->isEnabled());
    EXPECT_FALSE(tab().ui.sbMGConnect->isEnabled());
}

// The collection from message instances shows the halt switch while it runs.
TEST_F(SendingPartMsgGenTest, TheHaltSwitchIsShownWhileValuesAreCollected) {
    const QString file = folder.path() + QStringLiteral("msgs.txt");
    QvFiles::writeTextLines(file, admissionMessages(2));
    frame.fileAnswers = {file};
    part->miInstValsClick();
    ASSERT_TRUE(part->ValueCollectionActive());
    EXPECT_TRUE(tab().ui.jvSCol->isVisibleTo(&tab()));
    EXPECT_TRUE(tab().ui.jvSCol->isChecked());
    part->jvSColClick();  // answered No: the switch stays on
    EXPECT_TRUE(tab().ui.jvSCol->isChecked());
    for (int turn = 0; turn < 10 && part->ValueCollectionActive(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(part->ValueCollectionActive());
    EXPECT_FALSE(tab().ui.jvSCol->isVisibleTo(&tab()));
}

// A run with the script in use walks its entries (raw-text files here: a blank line each);
// missing files are dropped first, which unchecks the box, and the open profile is used.
TEST_F(SendingPartMsgGenTest, ARunWithTheScriptCheckedWalksItsEntries) {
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
        part->GenScript.ScriptList = QList<TNameValuePair>{{QStringLiteral("first.txt"), first},
                                                           {QStringLiteral("second.txt"), second}};
        part->GenScript.ShowScriptInUse(folder.path() + QStringLiteral("run.mgs"));
        EXPECT_TRUE(tab().ui.cbUseScript->isEnabled());
        EXPECT_EQ(tab().ui.cbUseScript->text(), QStringLiteral("Use Profile Script: run.mgs"));
        tab().ui.cbUseScript->setChecked(c.useScript);
        frame.recorder.clear();
        frame.openedProfiles.clear();
        tab().ui.chkGenSes->setChecked(false);
        tab().ui.stMsgGenCt->setText(QStringLiteral("0"));
        const QString profile = document().ProfilePath;
        tab().ui.sbMsgBld->click();
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(tab().ui.stMsgGenCt->text(), QString::fromLatin1(c.generated));
        // The profile open before the run is open again, in the window that ran it.
        EXPECT_TRUE(frame.mainWindowVisible);
        EXPECT_EQ(document().ProfilePath, profile);
        if (c.useScript && !c.secondMissing) {
            EXPECT_EQ(frame.openedProfiles, QStringList{profile});
        }
        EXPECT_EQ(frame.recorder.messages().contains(
                      QStringLiteral("The following script files are not available\rsecond.txt\r\n")),
                  c.secondMissing);
        if (c.secondMissing) {
            EXPECT_FALSE(tab().ui.cbUseScript->isChecked());
        }
        tab().ui.sbEndGenSes->click();
    }
}

// A Build/Send run: "Filter..." off while it runs and on again after, the filter window closed.
TEST_F(SendingPartMsgGenTest, ARunTurnsFilterOffAndClosesTheFilterWindow) {
    openPage();
    ASSERT_TRUE(tab().ui.sbFilt->isEnabled());
    part->sbFiltClick();
    ASSERT_TRUE(part->RepositoryFilterWindow && part->RepositoryFilterWindow->isVisible());
    const auto generate = tab().GenerateMessage;
    bool filterOnDuringRun = true;
    tab().GenerateMessage = [&](bool xml) {
        filterOnDuringRun = tab().ui.sbFilt->isEnabled();
        return generate(xml);
    };
    tab().ui.sbMsgBld->click();
    EXPECT_TRUE(!part->RepositoryFilterWindow || !part->RepositoryFilterWindow->isVisible());
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(filterOnDuringRun);
    EXPECT_TRUE(tab().ui.sbFilt->isEnabled());
}

// The session's end: the script display cleared, the filter window closed and the repository kept
// for the next opening of the page when "Save Repository with Profile" is checked.
TEST_F(SendingPartMsgGenTest, EndingTheSessionKeepsTheRepositoryOnlyWhenAsked) {
    // Not kept first: once a session of this run kept it, every later opening finds it.
    openPage();
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        showPage();
        part->miSavetoProfile->setChecked(keep);
        part->GenScript.ScriptList = QList<TNameValuePair>{};
        part->GenScript.ShowScriptInUse(folder.path() + QStringLiteral("run.mgs"));
        part->sbFiltClick();
        tab().ui.sbEndGenSes->click();
        EXPECT_TRUE(!part->RepositoryFilterWindow || !part->RepositoryFilterWindow->isVisible());
        EXPECT_FALSE(tab().ui.cbUseScript->isEnabled());
        EXPECT_FALSE(tab().ui.cbUseScript->isChecked());
        EXPECT_EQ(tab().ui.cbUseScript->text(), QStringLiteral("Use Message Profile Script"));
        // A tree emptied meanwhile (a document closed outside generation) gets the kept one back.
        document().ValueRepository.clear();
        part->muMsgGen->trigger();
        QvTree& tree = document().ValueRepository;
        EXPECT_EQ(tree.topLevelCount(), keep ? 1 : 0);
        if (keep && !tree.isEmpty()) {
            EXPECT_EQ(tree.topLevel(0)->text(), QStringLiteral("PID.3"));
        }
        tab().ui.sbEndGenSes->click();
    }
}

// "Value Set in use" is refreshed when the options dialog or the value set builder closes with OK.
TEST_F(SendingPartMsgGenTest, DialogsClosedWithOkRefreshTheValueSetLabel) {
    openPage();
    struct Case {
        const char* name;
        bool accept;
        bool shown;
    };
    for (const bool builder : {false, true}) {
        for (const Case c : {Case{"OK", true, true}, Case{"Cancel", false, false}}) {
            SCOPED_TRACE(std::string(builder ? "builder " : "options ") + c.name);
            document().ValueRelations.clear();
            options().Bits = quint16(QvGenerationOptions::kAllBits & ~QvGenerationOptions::UseValueSets);
            tab().UpdateValueSetLabel();
            ASSERT_FALSE(tab().ui.stVSinUse->isVisibleTo(&tab()));
            document().ValueRelations.addChild(nullptr, QStringLiteral("PID.8"));
            frame.runDialog = [&](QDialog& run) {
        QDialog* dialog = &run;
                if (!c.accept)
                    return int(QDialog::Rejected);
                if (auto* dialogOptions = qobject_cast<TfMsgGenOpt*>(dialog)) {
                    dialogOptions->FormCreate();
                    dialogOptions->FormActivate();
                    for (int i = 0; i < dialogOptions->ui.MGBO->count(); ++i)
                        dialogOptions->ui.MGBO->item(i)->setCheckState(Qt::Checked);
                    dialogOptions->bbOKClick();
                    return dialogOptions->result();
                }
                // The builder's "Save" switches "Use Value Sets" on; the window's close is its own.
                options().Bits |= QvGenerationOptions::UseValueSets;
                return int(QDialog::Accepted);
            };
            if (builder)
                part->sbMGConnectClick();
            else
                part->sbMGenOptsClick();
            EXPECT_EQ(tab().ui.stVSinUse->isVisibleTo(&tab()), c.shown);
        }
    }
}

// The page brings "&Msg Gen" into the menu bar and the default port; another page takes it out.
TEST_F(SendingPartMsgGenTest, ThePageBringsItsMenuAndServerPort) {
    program->settings().DefValPort = QStringLiteral("2575");
    tab().ui.leSPRT->clear();
    frame.showPage(&part->GenNormPage());
    EXPECT_NE(frame.shownPageMenu(), part->mMsgGen());
    frame.showPage(&tab());
    EXPECT_EQ(frame.shownPageMenu(), part->mMsgGen());
    EXPECT_EQ(tab().ui.leSPRT->text(), QStringLiteral("2575"));
    frame.showPage(&part->GenNormPage());
    EXPECT_NE(frame.shownPageMenu(), part->mMsgGen());
    tab().ui.leSPRT->setText(QStringLiteral("3000"));
    frame.showPage(&tab());
    EXPECT_EQ(frame.shownPageMenu(), part->mMsgGen());
    EXPECT_EQ(tab().ui.leSPRT->text(), QStringLiteral("3000")) << "a port already given stays";
}

}  // namespace
