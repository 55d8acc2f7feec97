// The "Msg Instance Gen" page on the main window: opening it, the entries of a run, the tray's
// generation mode and the client's part in closing and in dropping the document.

#include "app/ui/TfMain.h"

#include "editor/ui/TfDocEd.h"
#include "engine/generation/InstanceGeneration.h"
#include "engine/generation/TRuleProduction.h"
#include "engine/generation/TRuleXML.h"
#include "messaging/sending/QvValueRepository.h"
#include "messaging/sending/ui/QvGenNormPage.h"
#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/TfMVRFilt.h"
#include "messaging/service/ui/QvServicePart.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvTrayIcon.h"
#include "platform/widgets/QvTreeViewBinder.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Sets up the message-generation page of the main window. setupMsgGenTab builds a QvMsgGenTab from
// the designer's controls and fills its callback slots with lambdas that reach the document,
// settings, dialogs and tray, so the tab drives a run and calls back into this class. For a script
// run, confirmScriptRun offers to save and stores the profile path that ReopenProfile later
// reopens and clears, openScriptEntry loads each entry, and generateMessage builds each message.
// Tray behaviour is shared through TrayMode, TrayActive, GenerationRunning and BlinkPhase, and
// tmMsgGen swaps the tray icon between two indexes of ilTrayIco (kGenerationTrayIcon and
// kBlinkTrayIcon) while a run is going. closeMsgGenTab either keeps or clears the value repository
// and hides the page.
constexpr int kGenerationTrayIcon = 5;
constexpr int kBlinkTrayIcon = 2;

}  // namespace

void TfMain::setupMsgGenTab() {
    // The tab takes pointers to the designer's controls in one bundle. It is then added as a new
    // last row of the page's grid layout, spanning every column.
    QvMsgGenWidgets widgets;
    widgets.chkGenSes = ui.chkGenSes;
    widgets.chkMLLPtxt = ui.chkMLLPtxt;
    widgets.rgGEnc0 = ui.rgGEnc0;
    widgets.rgGEnc1 = ui.rgGEnc1;
    widgets.cbGAck = ui.cbGAck;
    widgets.seAckTO = ui.seAckTO;
    widgets.chkDisconnect = ui.chkDisconnect;
    widgets.leSIP = ui.leSIP;
    widgets.leSPRT = ui.leSPRT;
    widgets.MemMsgInst = ui.MemMsgInst;
    widgets.memAck = ui.memAck;
    MsgGenTab = new QvMsgGenTab(widgets, ui.tsMsgGen);
    ui.glMsgGen->addWidget(MsgGenTab, ui.glMsgGen->rowCount(), 0, 1, ui.glMsgGen->columnCount());

    // This callback and the others that read the document return null or false when no document is
    // loaded, so the tab has to handle that case.
    MsgGenTab->Repository = [this]() -> const QvTree* { return program_.document() ? &program_.document()->ValueRepository : nullptr; };
    MsgGenTab->OpenScriptEntry = [this](const QString& path) { return openScriptEntry(path); };
    MsgGenTab->GenerateMessage = [this](bool xml) { return generateMessage(xml); };
    MsgGenTab->ConfirmScriptRun = [this] { return confirmScriptRun(); };
    MsgGenTab->ReopenProfile = [this] {
        // The remembered path is taken and cleared before opening, so a second call does nothing.
        // An empty path, which happens when No is answered for an unnamed profile, opens nothing.
        const QString path = scriptReopenPath_;
        scriptReopenPath_.clear();
        // The open within a run skips the steps that name the document: its path is set here.
        if (!path.isEmpty() && OpenProfilePath(path, false))
            Document().ProfilePath = path;
    };
    // The blink timer is started here only in a tray mode; it is never stopped here, because
    // tmMsgGenTimer stops itself once GenerationRunning turns false.
    MsgGenTab->RunningChanged = [this](bool running) {
        GenerationRunning = running;
        if (running && TrayMode != 0)
            tmMsgGen->start();
    };
    MsgGenTab->PassStarted = [this] {
        // Only a run in the tray is the tray's: set for every run, it made every later profile
        // open skip its questions and a later service window start in the tray.
        if (TrayMode != 0) {
            TrayActive = true;
            tmMsgGen->start();
        }
    };
    MsgGenTab->ShowInTray = [this] { sbGenTrayClick(); };
    MsgGenTab->ShowMainWindow = [this] {
        // Blinking stops as the window returns. Mode 2 falls back to 0, and any other nonzero tray
        // mode is kept.
        tmMsgGen->stop();
        show();
        if (TrayMode == 2)
            TrayMode = 0;
    };
    MsgGenTab->CloseTab = [this] { closeMsgGenTab(); };
    MsgGenTab->ShowViewer = [this](const QString& title, const QString& text, int width) {
        // Word wrap in the shared settings is switched off only while the modal viewer runs, since
        // the viewer is handed that same settings object. The saved value is put back after
        // ExecDialog returns.
        TQVNSettings& settings = Settings();
        const bool wrap = settings.EditorWordWrap;
        settings.EditorWordWrap = false;
        TfDocEd viewer(nullptr, &settings, this);
        viewer.setViewer(text, title);
        viewer.setWindowTitle(title);
        viewer.resize(width, viewer.height());
        ExecDialog(&viewer);
        settings.EditorWordWrap = wrap;
    };
    MsgGenTab->FileDialog = [this](bool save, const QString& title, const QString& filter, const QString& suffix) {
        // Every file dialog of the tab starts in sdMsgFolder with no preset file name.
        return FileDialog({save, title, sdMsgFolder, QString(), filter, suffix});
    };
    // A lag option with no number counts as 0 seconds.
    MsgGenTab->LagSeconds = [this] { return GenerationOptions.NumberValue(QvGenerationOptions::kLagTime, 0); };
    // True only when the option is set, a document is loaded and it has at least one value
    // relation.
    MsgGenTab->ValueSetsInUse = [this] {
        return GenerationOptions.Has(QvGenerationOptions::UseValueSets) && program_.document() &&
               !program_.document()->ValueRelations.isEmpty();
    };
    MsgGenTab->RepositoryModel = [this] { return program_.valueRepository(); };
    MsgGenTab->CloseFilterWindow = [this] {
        if (RepositoryFilterWindow)
            RepositoryFilterWindow->close();
    };
    connect(MsgGenTab->sbFilt, &QPushButton::clicked, this, &TfMain::sbFiltClick);
    connect(MsgGenTab->sbMGConnect, &QPushButton::clicked, this, &TfMain::sbMGConnectClick);
    connect(MsgGenTab->sbMGenOpts, &QPushButton::clicked, this, &TfMain::sbMGenOptsClick);
    connect(MsgGenTab->jvSCol, &QCheckBox::clicked, this, &TfMain::jvSColClick);

    // The script's check box is the tab's; a run walks the script after its missing files are dropped.
    GenScript.UseScriptChanged = [this] {
        MsgGenTab->ShowUseScript(GenScript.UseScript.enabled, GenScript.UseScript.checked, GenScript.UseScript.caption);
    };
    connect(MsgGenTab->cbUseScript, &QCheckBox::toggled, this, [this](bool on) { GenScript.UseScript.checked = on; });
    MsgGenTab->ScriptEntries = [this] {
        // Missing script files are dropped on every request before listing. An unset script list
        // yields an empty list of paths.
        GenScript.CheckScriptFiles();
        QStringList paths;
        for (const TNameValuePair& pair : GenScript.ScriptList.value_or(QList<TNameValuePair>()))
            paths.append(pair.Value);
        return paths;
    };

    // The normalisation page gets a vertical layout of its own on tsGenNorm.
    GenNormPage = new QvGenNormPage(ui.tsGenNorm);
    (new QVBoxLayout(ui.tsGenNorm))->addWidget(GenNormPage);
    GenNormPage->ProfileTree = [this]() -> const QvTree* { return program_.document() ? &program_.document()->MsgTree : nullptr; };
    GenNormPage->Options = [this] { return GenerationOptions; };
    // The Part's "C:\A  SeeTree" is read from the home folder here.
    GenNormPage->HomeFolder = [this] { return QvPaths::withTrailingSlash(Settings().HomeDir); };

    muMsgGen = ui.Tools->addAction(QStringLiteral("Generate Msg Instances"), this, &TfMain::muMsgGenClick);
    muMsgGen->setObjectName(QStringLiteral("muMsgGen"));

    tmMsgGen = new QTimer(this);
    tmMsgGen->setObjectName(QStringLiteral("tmMsgGen"));
    // With a 3000 ms interval each icon shows for 3 seconds, so one blink cycle takes 6 seconds.
    tmMsgGen->setInterval(3000);
    connect(tmMsgGen, &QTimer::timeout, this, &TfMain::tmMsgGenTimer);
    // This has to run after MsgGenTab exists, because the tray menu's stop command is connected to
    // the tab.
    setupGenerationTrayMenu();
}

void TfMain::setupGenerationTrayMenu() {
    // Each item is owned by pmTrayGen and gets an object name so it can be found by name.
    const auto item = [this](const QString& name, const QString& text) {
        auto* action = new QAction(text, pmTrayGen);
        action->setObjectName(name);
        pmTrayGen->addAction(action);
        return action;
    };
    // "Open Profile" is the service tray's own command.
    QAction* open = item(QStringLiteral("miGenTROpen"), QStringLiteral("Open Profile"));
    SetupMsgGen1 = item(QStringLiteral("SetupMsgGen1"), QStringLiteral("Setup Msg Gen"));
    miGenStatus = item(QStringLiteral("miGenStatus"), QStringLiteral("Processed: (0)"));
    miGenStatus->setEnabled(false);
    miGenStatus->setToolTip(QStringLiteral("How many messages the generation has sent"));
    QAction* stop = item(QStringLiteral("miGenStop"), QStringLiteral("Stop Msg Gen"));
    QAction* exit = item(QStringLiteral("miGenExit"), QStringLiteral("Exit"));
    connect(open, &QAction::triggered, this, [this] { servicePart_->miValTROpenClick(); });
    // Brings the window back on the generation page and leaves tray mode.
    connect(SetupMsgGen1, &QAction::triggered, this, [this] {
        show();
        ui.pc1->setCurrentWidget(ui.tsMsgGen);
        TrayMode = 0;
    });
    connect(stop, &QAction::triggered, MsgGenTab, &QvMsgGenTab::sbStopGenClick);
    connect(exit, &QAction::triggered, this, &TfMain::miGenExitClick);
    connect(pmTrayGen, &QMenu::aboutToShow, this, &TfMain::pmTrayGenPopup);
}

// The processed count is refreshed only when the menu is about to open, not while it stays open.
void TfMain::pmTrayGenPopup() { miGenStatus->setText(MsgGenTab->trayStatusText()); }

void TfMain::miGenExitClick() {
    // The tray icon is removed before exiting. A Terminate hook runs when one is set; otherwise
    // the application quits.
    RemoveTrayIcon();
    if (Terminate)
        Terminate();
    else
        QApplication::quit();
}

void TfMain::sbGenTrayClick() {
    // Without a tray a hidden window could never be reached again: it is minimised instead.
    if (!trayObject()->isAvailable()) {
        showMinimized();
        return;
    }
    ShowInTray(2);
}

void TfMain::tmMsgGenTimer() {
    // With no tray icon the tick does nothing.
    if (!trayIcon_)
        return;
    if (!GenerationRunning) {
        tmMsgGen->stop();
        trayIcon_->setIcon(ilTrayIco.value(kGenerationTrayIcon));
        return;
    }
    // Trace while running: with BlinkPhase false the tick shows index 5 and sets the flag, and the
    // next tick shows index 2 and clears it. When the run has ended, index 5 is restored and the
    // timer stops.
    trayIcon_->setIcon(ilTrayIco.value(BlinkPhase ? kBlinkTrayIcon : kGenerationTrayIcon));
    BlinkPhase = !BlinkPhase;
}

void TfMain::muMsgGenClick() {
    // The page is shown first. The tab gets the settings pointer before it opens in the project
    // folder, and the repository is loaded for the tab only when one exists. pc1Change is called
    // directly after switching pages.
    ui.pc1->setTabVisible(ui.pc1->indexOf(ui.tsMsgGen), true);
    MsgGenTab->Settings = &Settings();
    MsgGenTab->muMsgGenClick(Settings().ProjectDir);
    if (program_.valueRepository())
        program_.valueRepository()->LoadForGenerationTab();
    ui.pc1->setCurrentWidget(ui.tsMsgGen);
    pc1Change(ui.tsMsgGen);
}

void TfMain::bindRepositoryControls() {
    connect(valRepBinder_.get(), &QvTreeViewBinder::nodeSelected, MsgGenTab, &QvMsgGenTab::tvValRepClick);
    QAbstractItemModel* model = ui.tvValRep->model();
    // The tab re-reads the repository on inserted or removed rows, a reset or a layout change, but
    // not on dataChanged. The direct call after these connections syncs it once at once.
    connect(model, &QAbstractItemModel::rowsInserted, MsgGenTab, &QvMsgGenTab::RepositoryChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, MsgGenTab, &QvMsgGenTab::RepositoryChanged);
    connect(model, &QAbstractItemModel::modelReset, MsgGenTab, &QvMsgGenTab::RepositoryChanged);
    connect(model, &QAbstractItemModel::layoutChanged, MsgGenTab, &QvMsgGenTab::RepositoryChanged);
    MsgGenTab->RepositoryChanged();
}

void TfMain::closeMsgGenTab() {
    // The repository is kept for the next session only when a repository model exists and "save to
    // profile" is checked. Otherwise the document's repository, if there is one, is emptied. The
    // page is then hidden, and the definition page and control bar return.
    if (program_.valueRepository() && miSavetoProfile->isChecked())
        program_.valueRepository()->KeepForNextSession();
    else if (program_.document())
        program_.document()->ValueRepository.clear();
    GenScript.ClearScriptInUse();
    ui.pc1->setCurrentWidget(ui.tsDef);
    ui.pc1->setTabVisible(ui.pc1->indexOf(ui.tsMsgGen), false);
    mergeMenu(mMsgGen, false);
    ui.ControlBar1->show();
}

bool TfMain::confirmScriptRun() {
    const QString path = Document().ProfilePath;
    QString question;
    // The question depends on the profile's state: unnamed, changed (modified flag or Save
    // enabled), or unchanged.
    if (path.isEmpty())
        question = QStringLiteral("The current profile will be lost if not saved.\r\t Save now?");
    else if (Document().ProfileModified || ui.tbSave->isEnabled())
        question = QStringLiteral("Changes to the profile made during this session will be lost unless saved.\r\t Save now?");
    else
        question = QStringLiteral("Save profile first (recommended)?");
    switch (QvPrompter::current().messageDialog(question, QvPrompter::Kind::Confirmation, QvPrompter::Buttons::YesNoCancel)) {
    case QvPrompter::Answer::Yes:
        // Yes saves with Save As for an unnamed profile and with a plain save otherwise. A failed
        // save, like Cancel, refuses the run.
        if (!(path.isEmpty() ? SaveProfileAs(false) : SaveCurrentProfile()))
            return false;
        break;
    case QvPrompter::Answer::No:
        break;
    default:
        return false;
    }
    // The path is read again after saving, so a profile first named by Save As is the one
    // reopened. Example: an unnamed profile saved as X stores X here.
    scriptReopenPath_ = Document().ProfilePath;
    return true;
}

bool TfMain::openScriptEntry(const QString& path) {
    // The current document is discarded for every entry, so an entry that fails or is skipped
    // leaves no document and returns false.
    DiscardDocument(true);
    const QString ext = QFileInfo(path).suffix().toLower();
    bool profile = false;
    // The Part's own test: the extension with its dot within ",.qvn,.xml".
    if (!ext.isEmpty() && QStringLiteral(",.qvn,.xml").contains(QStringLiteral(".") + ext)) {
        // The extension is lower-cased, so "A.QVN" counts. A .qvn entry is opened as a copy and
        // always counts as loaded. Any other extension that passes the test goes to the XML
        // import, whose result is returned.
        if (ext == QStringLiteral("qvn")) {
            OpenProfileCopy(path);
            profile = true;
        } else {
            profile = ImportXmlProfile(path, true);
        }
    }
    // Pending events are handled so the window updates between entries.
    QApplication::processEvents();
    return profile;
}

QvBuiltEntry TfMain::generateMessage(bool xml) {
    // The XML flag picks an XML HL7 production; otherwise ER7 is used.
    std::unique_ptr<TRuleProduction> production;
    if (xml)
        production = std::make_unique<TRuleXMLHL7>();
    else
        production = std::make_unique<TRuleER7>();
    QvRandom random;
    // The options are copied so the value-set tree is attached to this call only and not to
    // GenerationOptions. The document is dereferenced without a check, so one must be loaded.
    QvGenerationOptions options = GenerationOptions;
    options.ValueSetTree = &program_.document()->ValueRelations;
    const QString message =
        QvGeneration::generateTestMessage(program_.document()->MsgTree, GenNormPage->InstanceTree(), program_.document()->ValueRepository,
                                          program_.document()->ValueRepositoryIndex, options, *production, CurrentHeader(), random);
    // Returns the message along with the production's output lines, joined by newlines.
    return {message, production->Output.join(QLatin1Char('\n'))};
}
