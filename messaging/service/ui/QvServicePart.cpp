/*
 * Puts the validation service on the main frame's Tools menu and tray menu and builds a TfValServ
 * window for each run. Each window gets a host carrying settings, its own library objects and
 * callbacks into the frame and the capture tab. ServiceMode runs the window modally with the main
 * window hidden. If the window goes to the tray, the service keeps running after the modal run
 * returns, until "Stop Validation" or "Exit". ValServ is the current window and is shared by every
 * handler. A profile snapshot saved at the start is restored and removed when the service stops.
 */
#include "messaging/service/ui/QvServicePart.h"

#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvFindingList.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/capture/ui/TfMIProf.h"
#include "messaging/service/QvValidationService.h"
#include "messaging/service/ui/TfValServ.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormStorage.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"
#include "platform/widgets/TfUseCase.h"

#include <QAction>
#include <QFile>
#include <QMenu>

namespace {

// The tray mode of the validation service.
constexpr int kServiceTrayMode = 1;

// Without an open profile there is nothing to validate against: beep and text, true.
bool refusedWithoutProfile(const QvProfileDocument& document, QvPrompter& prompter, const QString& text) {
    // An empty message tree stands for "no profile open".
    if (!document.MsgTree.isEmpty())
        return false;
    prompter.beep();
    prompter.showMessage(text);
    return true;
}

// Service mode is over: the service's copy of the profile goes.
void removeSnapshot(TQVNSettings& settings) {
    // The path is cleared too, so later checks of ValidationSnapshotFile see no snapshot.
    QFile::remove(settings.ValidationSnapshotFile);
    settings.ValidationSnapshotFile.clear();
}

}  // namespace

QvServicePart::QvServicePart(QvMainFrame& frame, const QvServicePartContext& context, QObject* parent)
    : QObject(parent), frame_(frame), context_(context) {
    setupToolsMenu();
    setupTrayMenu();
}

QvServicePart::~QvServicePart() {
    // Windows already deleted show up here as null, and deleting null does nothing.
    for (const QPointer<TfValServ>& window : windows_)
        delete window.data();
    // The tray menu's parent is the dialog parent, not this object, so it is deleted here
    // explicitly.
    delete pmTrayVal;
}

void QvServicePart::setupToolsMenu() {
    muValSrv = QvWindows::namedAction(QStringLiteral("muValSrv"), QStringLiteral("Run as Validation Server"), this);
    miMsgInstProf =
        QvWindows::namedAction(QStringLiteral("miMsgInstProf"), QStringLiteral("Initiate Msg Inst Profiling"), this);
    miMsgInstProf->setEnabled(context_.switches.MInstProf);
    // Before "Review Msg Instance Profile", the last of the Tools menu's service commands.
    QMenu* tools = frame_.menu(QStringLiteral("Tools"));
    // If the named action is not found, insertActions appends the two actions at the end of the
    // menu.
    tools->insertActions(QvWindows::findAction(tools, QStringLiteral("miReviewInstProf")), {muValSrv, miMsgInstProf});
    connect(muValSrv, &QAction::triggered, this, &QvServicePart::muValSrvClick);
    connect(miMsgInstProf, &QAction::triggered, this, &QvServicePart::miMsgInstProfClick);
}

void QvServicePart::setupTrayMenu() {
    // A pop-up of the window, where there is one.
    pmTrayVal = new QMenu(frame_.dialogParent());
    pmTrayVal->setObjectName(QStringLiteral("pmTrayVal"));
    const auto item = [this](const QString& name, const QString& text) {
        QAction* action = QvWindows::namedAction(name, text, pmTrayVal);
        pmTrayVal->addAction(action);
        return action;
    };
    miValTROpen = item(QStringLiteral("miValTROpen"), QStringLiteral("&Open Profile"));
    pmTrayVal->addSeparator();
    miValSetup = item(QStringLiteral("miValSetup"), QStringLiteral("&Setup Validation"));
    miValStatus = item(QStringLiteral("miValStatus"), QStringLiteral("Processed: (0)"));
    // This entry only displays a count; its text and visibility come from the host's
    // SetTrayStatus.
    miValStatus->setEnabled(false);
    miValStatus->setToolTip(QStringLiteral("How many messages the service has processed"));
    pmTrayVal->addSeparator();
    miValStop = item(QStringLiteral("miValStop"), QStringLiteral("Stop Validation"));
    miValExitTR = item(QStringLiteral("miValExitTR"), QStringLiteral("&Exit"));
    pmTrayVal->addSeparator();
    connect(miValTROpen, &QAction::triggered, this, &QvServicePart::miValTROpenClick);
    connect(miValSetup, &QAction::triggered, this, &QvServicePart::miValSetupClick);
    // The action is passed as the caller, so miValStopClick treats it as an outside stop and
    // closes the window.
    connect(miValStop, &QAction::triggered, this, [this] { miValStopClick(miValStop); });
    connect(miValExitTR, &QAction::triggered, this, &QvServicePart::miValExitTRClick);
}

TfValServ* QvServicePart::makeServiceWindow() {
    // Loaded over the libraries replaced below.
    serviceChosenProfiles_.clear();
    TQVNSettings& settings = context_.settings;
    // There are two separate pairs: one for the service itself and one for profiles loaded only to
    // show processed messages (serviceChosenProfile).
    serviceLibraryState_ = std::make_unique<QvActiveLibraries>(context_.libraries);
    serviceLibraries_ = std::make_unique<QvActiveProfileLibraries>(*serviceLibraryState_, context_.masterTables, settings);
    chosenLibraryState_ = std::make_unique<QvActiveLibraries>(context_.libraries);
    chosenLibraries_ = std::make_unique<QvActiveProfileLibraries>(*chosenLibraryState_, context_.masterTables, settings);
    QvValServHost host;
    host.Settings = &settings;
    host.Ini = &context_.ini;
    host.Libraries = serviceLibraries_.get();
    // LibraryState points at the shared libraries, not at the service's own copy.
    host.LibraryState = &context_.libraries;
    host.Switches = context_.switches;
    const TMsgStats* header = context_.document.CurrentHeader();
    const QString file = header ? header->ProfileFile : QString();
    // The service validates against the snapshot when there is one: it holds unsaved edits too.
    host.ProfileFile = settings.ValidationSnapshotFile.isEmpty() ? file : settings.ValidationSnapshotFile;
    // ProfilePath stays the real profile file even when validation uses the snapshot.
    host.ProfilePath = file;
    const QvShownHeader shown = frame_.shownHeader();
    host.ProfileName = shown.specName;
    host.MsgType = shown.messageType;
    host.EventType = shown.eventType;
    host.NetworkInfo = context_.networkInfo;
    host.TrayActive = frame_.trayActive();
    fillWindowHooks(host);
    auto* window = new TfValServ(std::move(host), frame_.dialogParent());
    // Entries for deleted windows are pruned so the list does not grow with every run.
    windows_.removeIf([](const QPointer<TfValServ>& gone) { return gone.isNull(); });
    windows_.append(window);
    // Replacing the storage drops the previous window's storage. It is restored right after
    // creation and saved through the Closing hook.
    fsValServ_ = std::make_unique<QvFormStorage>(context_.ini, window, QStringLiteral("fValServ\\"), QvFormStorage::Keep::Size,
                                                 TfValServ::StoredProperties());
    fsValServ_->Restore();
    return window;
}

void QvServicePart::fillWindowHooks(QvValServHost& host) {
    host.OpenFile = [this](const QString& title, const QString& folder, const QString& filter) {
        // false asks for a file to open, as opposed to the save flag the profiling dialog passes.
        return frame_.askFile(title, folder, filter, false);
    };
    host.ShowTextFile = [this](const QString& path) {
        // A file that cannot be opened is silently not shown. The text is read as Latin-1.
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return;
        const TQVNSettings& settings = context_.settings;
        TfUseCase editor(settings.EditorWordWrap, settings.HiliteColor, ValServ ? ValServ.data() : frame_.dialogParent());
        editor.setText(QString::fromLatin1(in.readAll()));
        frame_.execDialog(editor);
    };
    host.ShowRemediationList = [this](const QStringList& findings) {
        QvFindingList& list = context_.discrepancies;
        // The discrepancy list is replaced, not added to.
        list.clear();
        for (const QString& line : findings)
            list.add(line);
        if (context_.captureTab.RemediationWindow)
            context_.captureTab.RemediationWindow();
    };
    host.ShowProcessedMessage = [this](const QString& text, const QString& profilePath, bool validated) {
        // With no path, the message is shown without a profile tree or header.
        QvProfileDocument* chosen = profilePath.isEmpty() ? nullptr : serviceChosenProfile(profilePath);
        context_.captureTab.ShowServiceMessage(text, validated, chosen ? &chosen->MsgTree : nullptr,
                                               chosen ? chosen->CurrentHeader() : nullptr);
    };
    host.ClearCaptureTab = [this] { context_.captureTab.ClearForService(); };
    host.ShowInTray = [this] { frame_.showInTray(kServiceTrayMode, pmTrayVal); };
    host.TrayAvailable = [this] { return frame_.trayAvailable(); };
    host.SetTrayIcon = [this](int index) { frame_.setTrayPicture(index); };
    host.SetTrayStatus = [this](const QString& caption, bool visible) {
        miValStatus->setText(caption);
        miValStatus->setVisible(visible);
    };
    // ValServ is passed as the caller, so this counts as the window stopping itself.
    host.StopValidation = [this] { miValStopClick(ValServ); };
    host.Closing = [this] {
        if (fsValServ_)
            fsValServ_->Save();
    };
    host.PrepareProfilingSetup = [this](TfMIProf& setup) {
        setup.ProfileTree = &context_.document.MsgTree;
        setup.CaptureTree = &context_.captureTab.Service().CaptureTree();
        setup.FileDialog = [this](const QString& caption, const QString& folder, const QString& filter, bool save) {
            return frame_.askFile(caption, folder, filter, save);
        };
        setup.RunDialog = [this](QDialog& child) { frame_.execDialog(child); };
    };
    host.RunDialog = [this](QDialog& dialog) { return frame_.execDialog(dialog); };
}

// Loaded once per service window, as the service loads it: never registered or written. A profile
// that cannot be loaded leaves the message validated against the open one.
QvProfileDocument* QvServicePart::serviceChosenProfile(const QString& path) {
    auto found = serviceChosenProfiles_.find(path);
    // The result is cached whatever it is, so each path is loaded at most once per window; the
    // error text is dropped.
    if (found == serviceChosenProfiles_.end()) {
        QString error;
        found = serviceChosenProfiles_
                    .emplace(path, QvValidationService::loadServiceProfile(path, context_.settings, *chosenLibraries_, error))
                    .first;
    }
    return found->second.get();
}

void QvServicePart::muValSrvClick() {
    if (refusedWithoutProfile(context_.document, frame_.prompter(), kNoProfileText))
        return;
    // The modified state is noted before the snapshot so that stopping the service can give it
    // back.
    serviceModified_ = context_.document.ProfileModified || frame_.saveEnabled();
    // The snapshot is saved before the window is built, so makeServiceWindow points the host at
    // it.
    frame_.saveProfileSnapshot();
    ServiceMode(false);
}

// Profiling neither checks for an open profile nor saves a snapshot.
void QvServicePart::miMsgInstProfClick() { ServiceMode(true); }

void QvServicePart::ServiceMode(bool startProfiling) {
    TfValServ* window = makeServiceWindow();
    ValServ = window;
    frame_.setMainWindowVisible(false);
    window->ProfilingPending = startProfiling;
    // This flag is set only while the modal run is executing, so miValStopClick can tell whether
    // the run is still on the stack.
    serviceModal_ = true;
    window->setModal(true);
    frame_.execDialog(*window);
    serviceModal_ = false;
    // Hidden into the tray the modal run ends, but the service goes on until "Stop Validation".
    if (ValServ && ValServ->ServiceTrayMode)
        return;
    finishServiceMode();
}

void QvServicePart::finishServiceMode() {
    // The snapshot is removed here only when the run ends without going to the tray.
    if (!context_.settings.ValidationSnapshotFile.isEmpty())
        removeSnapshot(context_.settings);
    frame_.setMainWindowVisible(true);
    if (ValServ) {
        // deleteLater is used because this can run while the window's own code is still on the
        // stack.
        ValServ->deleteLater();
        ValServ = nullptr;
    }
}

void QvServicePart::miValTROpenClick() {
    const QString path = frame_.askProfileToOpen();
    if (path.isEmpty())
        return;
    frame_.setSaveEnabled(false);
    frame_.closeDocument();
    frame_.openProfile(path);
    // Setup is enabled again now that a profile is open.
    miValSetup->setEnabled(true);
}

void QvServicePart::miValSetupClick() {
    if (refusedWithoutProfile(context_.document, frame_.prompter(), QStringLiteral("No profile to validate against")))
        return;
    if (!ValServ)
        ValServ = makeServiceWindow();
    ValServ->show();
}

void QvServicePart::releaseServiceWindow(bool close) {
    TfValServ* window = ValServ;
    window->ServiceTrayMode = false;
    if (close)
        window->close();
    window->deleteLater();
    // ValServ is cleared so later handlers see no window and Setup builds a new one.
    ValServ = nullptr;
}

void QvServicePart::miValStopClick(QObject* caller) {
    if (TfValServ* window = ValServ) {
        // The modal run that closes itself is ended by ServiceMode.
        if (caller == window && serviceModal_)
            window->ServiceTrayMode = false;
        else
            releaseServiceWindow(caller != window);
    }
    frame_.removeTrayIcon();
    TQVNSettings& settings = context_.settings;
    if (!settings.ValidationSnapshotFile.isEmpty()) {
        // The snapshot brings back the profile as it was when the service started, unsaved edits
        // included.
        frame_.restoreProfileSnapshot();
        removeSnapshot(settings);
        // The modified state noted in muValSrvClick is given back, along with the save command.
        if (serviceModified_) {
            context_.document.ProfileModified = true;
            frame_.setSaveEnabled(true);
        }
    }
    frame_.setMainWindowVisible(true);
}

void QvServicePart::miValExitTRClick() {
    // During the modal run the window is not released here; ending the run is left to ServiceMode.
    if (ValServ && !serviceModal_)
        releaseServiceWindow(true);
    frame_.removeTrayIcon();
    frame_.quit();
}
