// The validation service's commands on the main window: service mode, the tray menu of the
// service and the service window's link to the main window.

#include "app/ui/TfMain.h"

#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvEngineContext.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/capture/ui/TfMIProf.h"
#include "messaging/service/ui/TfValServ.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvTrayIcon.h"
#include "platform/widgets/TfUseCase.h"

#include <QApplication>
#include <QFile>
#include <QMenu>

namespace {

// Without an open profile there is nothing to validate against: beep and text, true.
bool refusedWithoutProfile(const QvProfileDocument& document, const QString& text) {
    // Returns false as soon as the profile tree has nodes; only an empty tree triggers the beep
    // and the message.
    if (!document.MsgTree.isEmpty())
        return false;
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(text);
    return true;
}

}  // namespace

// The tray menu items are created in menu order, with separators, each named so it can be found by
// object name.
void TfMain::setupServiceMenus() {
    const auto item = [this](const QString& name, const QString& text) {
        auto* action = new QAction(text, pmTrayVal);
        action->setObjectName(name);
        pmTrayVal->addAction(action);
        return action;
    };
    miValTROpen = item(QStringLiteral("miValTROpen"), QStringLiteral("&Open Profile"));
    pmTrayVal->addSeparator();
    miValSetup = item(QStringLiteral("miValSetup"), QStringLiteral("&Setup Validation"));
    miValStatus = item(QStringLiteral("miValStatus"), QStringLiteral("Processed: (0)"));
    // Disabled because it only shows the count; SetTrayStatus in makeServiceWindow rewrites its
    // text and visibility.
    miValStatus->setEnabled(false);
    miValStatus->setToolTip(QStringLiteral("How many messages the service has processed"));
    pmTrayVal->addSeparator();
    miValStop = item(QStringLiteral("miValStop"), QStringLiteral("Stop Validation"));
    miValExitTR = item(QStringLiteral("miValExitTR"), QStringLiteral("&Exit"));
    pmTrayVal->addSeparator();
    connect(miValTROpen, &QAction::triggered, this, &TfMain::miValTROpenClick);
    connect(miValSetup, &QAction::triggered, this, &TfMain::miValSetupClick);
    // The tray action is passed as caller so miValStopClick tells it apart from the service window
    // and closes that window itself.
    connect(miValStop, &QAction::triggered, this, [this] { miValStopClick(miValStop); });
    connect(miValExitTR, &QAction::triggered, this, &TfMain::miValExitTRClick);
    connect(ui.muValSrv, &QAction::triggered, this, &TfMain::muValSrvClick);
}

// Each call builds fresh library sets and a new window; callers keep the window in ValServ.
TfValServ* TfMain::makeServiceWindow() {
    // Loaded over the libraries replaced below.
    serviceChosenProfiles_.clear();
    // Two separate copies of the program's active libraries: one for the service's own validation,
    // one for the profiles chosen per message by serviceChosenProfile, so neither set changes the
    // program's.
    serviceLibraryState_ = std::make_unique<QvActiveLibraries>(QvActiveLibraries::program());
    serviceLibraries_ =
        std::make_unique<QvActiveProfileLibraries>(*serviceLibraryState_, QvMasterTables::program(), Settings());
    chosenLibraryState_ = std::make_unique<QvActiveLibraries>(QvActiveLibraries::program());
    chosenLibraries_ =
        std::make_unique<QvActiveProfileLibraries>(*chosenLibraryState_, QvMasterTables::program(), Settings());
    QvValServHost host;
    host.Settings = &Settings();
    host.Ini = &Ini();
    host.Libraries = serviceLibraries_.get();
    host.LibraryState = &program_.activeLibraries();
    host.Switches = QvProgramSwitches::program();
    const TMsgStats* header = CurrentHeader();
    // Without a current header the profile path is empty.
    const QString file = header ? header->ProfileFile : QString();
    // The service validates against the snapshot when there is one: it holds unsaved edits too.
    host.ProfileFile = Settings().ValidationSnapshotFile.isEmpty() ? file : Settings().ValidationSnapshotFile;
    // The path of the real profile file, even when the service validates against the snapshot.
    host.ProfilePath = file;
    host.ProfileName = ui.ebSpecname->text();
    host.MsgType = ui.ebMT->text();
    host.EventType = ui.ebET->text();
    host.NetworkInfo = NetworkInfo;
    host.TrayActive = TrayActive;
    host.OpenFile = [this](const QString& title, const QString& folder, const QString& filter) {
        return FileDialog({false, title, folder, QString(), filter, QString()});
    };
    host.ShowTextFile = [this](const QString& path) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return;
        // Read as Latin-1; a file that cannot be opened is skipped without a message. The viewer
        // is parented to the service window when there is one, else to the main window.
        TfUseCase editor(Settings().EditorWordWrap, Settings().HiliteColor, ValServ ? static_cast<QWidget*>(ValServ.data()) : this);
        editor.setText(QString::fromLatin1(in.readAll()));
        ExecDialog(&editor);
    };
    host.ShowRemediationList = [this](const QStringList& findings) {
        // The discrepancy list is emptied and refilled with these findings, one entry per line,
        // before the remediation window shows them.
        QvFindingList& list = QvEngine::context().DiscrepancyList;
        list.clear();
        for (const QString& line : findings)
            list.add(line);
        showRemediationWindow();
    };
    host.ShowProcessedMessage = [this](const QString& text, const QString& profilePath, bool validated) {
        // An empty profile path means the message was validated against the open profile, so the
        // capture tab gets no tree or header.
        QvProfileDocument* chosen = profilePath.isEmpty() ? nullptr : serviceChosenProfile(profilePath);
        CaptureTab->ShowServiceMessage(text, validated, chosen ? &chosen->MsgTree : nullptr,
                                       chosen ? chosen->CurrentHeader() : nullptr);
    };
    host.ClearCaptureTab = [this] { CaptureTab->ClearForService(); };
    host.ShowInTray = [this] { ShowInTray(1); };
    host.TrayAvailable = [this] { return trayObject()->isAvailable(); };
    host.SetTrayIcon = [this](int index) {
        if (trayIcon_)
            trayIcon_->setIcon(ilTrayIco.value(index));
    };
    host.SetTrayStatus = [this](const QString& caption, bool visible) {
        miValStatus->setText(caption);
        miValStatus->setVisible(visible);
    };
    host.StopValidation = [this] { miValStopClick(ValServ); };
    host.Closing = [this] {
        // Saves the window's stored size and properties when it closes, matching the Restore
        // below.
        if (fsValServ_)
            fsValServ_->Save();
    };
    host.PrepareProfilingSetup = [this](TfMIProf& setup) {
        setup.ProfileTree = program_.document() ? &program_.document()->MsgTree : nullptr;
        setup.CaptureTree = &CaptureTab->Service().CaptureTree();
        setup.FileDialog = [this](const QString& caption, const QString& folder, const QString& filter, bool save) {
            return FileDialog({save, caption, folder, QString(), filter, QString()});
        };
        setup.RunDialog = [this](QDialog& child) { ExecDialog(&child); };
    };
    host.RunDialog = [this](QDialog& dialog) { return ExecDialog(&dialog); };
    auto* window = new TfValServ(std::move(host), this);
    // Kept under the "fValServ\\" section of the ini file; Restore applies what was saved there
    // before the window is returned.
    fsValServ_ = std::make_unique<QvFormStorage>(Ini(), window, QStringLiteral("fValServ\\"), QvFormStorage::Keep::Size,
                                                 TfValServ::StoredProperties());
    fsValServ_->Restore();
    return window;
}

// Loaded once per service window, as the service loads it: never registered or written. A profile
// that cannot be loaded leaves the message validated against the open one.
QvProfileDocument* TfMain::serviceChosenProfile(const QString& path) {
    // Cached by path for the life of the service window: the entry is stored whatever
    // loadServiceProfile returns, even a null document, so each path is loaded at most once until
    // makeServiceWindow clears the map. The error text is not used here.
    auto found = serviceChosenProfiles_.find(path);
    if (found == serviceChosenProfiles_.end()) {
        QString error;
        found = serviceChosenProfiles_
                    .emplace(path, QvValidationService::loadServiceProfile(path, Settings(), *chosenLibraries_, error))
                    .first;
    }
    return found->second.get();
}

void TfMain::muValSrvClick() {
    if (refusedWithoutProfile(Document(), kNoProfileText))
        return;
    // Recorded before the snapshot is taken; miValStopClick uses it to mark the document modified
    // again after restoring the snapshot.
    serviceModified_ = Document().ProfileModified || ui.tbSave->isEnabled();
    SaveProfileSnapshot();
    ServiceMode(false);
}

// Unlike muValSrvClick, no profile check or snapshot is made before service mode starts.
void TfMain::miMsgInstProfClick() { ServiceMode(true); }

// Runs the service window modally with the main window hidden; serviceModal_ is true only for the
// length of that run, and miValStopClick and miValExitTRClick check it.
void TfMain::ServiceMode(bool startProfiling) {
    TfValServ* window = makeServiceWindow();
    ValServ = window;
    hide();
    // Set before the run so the window sees it when it starts.
    window->ProfilingPending = startProfiling;
    serviceModal_ = true;
    window->setModal(true);
    ExecDialog(window);
    serviceModal_ = false;
    // Hidden into the tray the modal run ends, but the service goes on until "Stop Validation".
    if (ValServ && ValServ->ServiceTrayMode)
        return;
    finishServiceMode();
}

void TfMain::finishServiceMode() {
    TQVNSettings& settings = Settings();
    // Unlike miValStopClick, the snapshot file is deleted without being restored; the window goes
    // through deleteLater, so deletion waits for the event loop.
    if (!settings.ValidationSnapshotFile.isEmpty()) {
        QFile::remove(settings.ValidationSnapshotFile);
        settings.ValidationSnapshotFile.clear();
    }
    if (isHidden())
        show();
    if (ValServ) {
        ValServ->deleteLater();
        ValServ = nullptr;
    }
}

void TfMain::miValTROpenClick() {
    const QString path = FileDialog({false, OpenDialogTitle(), od1Folder, QString(), OpenDialogFilter(), QStringLiteral("qvn")});
    // An empty path means the dialog was cancelled and nothing changes.
    if (path.isEmpty())
        return;
    ui.tbSave->setEnabled(false);
    CloseDocExecute();
    OpenProfilePath(path, false);
    // Setup Validation is enabled once a profile has been opened this way.
    miValSetup->setEnabled(true);
}

void TfMain::miValSetupClick() {
    if (refusedWithoutProfile(Document(), QStringLiteral("No profile to validate against")))
        return;
    // An existing service window is reused and shown without a modal run.
    if (!ValServ)
        ValServ = makeServiceWindow();
    ValServ->show();
}

// Requires ValServ to be set. Clearing ServiceTrayMode first means ServiceMode does not keep the
// service running in the tray; close() is called only when asked, that is when the window is not
// the one stopping itself.
void TfMain::releaseServiceWindow(bool close) {
    TfValServ* window = ValServ;
    window->ServiceTrayMode = false;
    if (close)
        window->close();
    window->deleteLater();
    ValServ = nullptr;
}

void TfMain::miValStopClick(QObject* caller) {
    // Three cases: the window stopping itself during the modal run only clears tray mode and lets
    // ServiceMode finish; the window stopping itself outside a modal run is released without
    // close(); a stop from the tray menu closes and releases it.
    if (TfValServ* window = ValServ) {
        // The modal run that closes itself is ended by ServiceMode.
        if (caller == window && serviceModal_)
            window->ServiceTrayMode = false;
        else
            releaseServiceWindow(caller != window);
    }
    RemoveTrayIcon();
    TQVNSettings& settings = Settings();
    // The snapshot is restored, deleted and forgotten; the modified flag and Save button come back
    // only when serviceModified_ was set as the service began. Because the file name is cleared,
    // finishServiceMode later finds nothing to remove.
    if (!settings.ValidationSnapshotFile.isEmpty()) {
        RestoreProfileSnapshot();
        QFile::remove(settings.ValidationSnapshotFile);
        settings.ValidationSnapshotFile.clear();
        if (serviceModified_) {
            Document().ProfileModified = true;
            ui.tbSave->setEnabled(true);
        }
    }
    show();
}

void TfMain::miValExitTRClick() {
    // During the modal run the window is left to ServiceMode; otherwise it is closed and released
    // before quitting. Terminate, when set, replaces QApplication::quit.
    if (ValServ && !serviceModal_)
        releaseServiceWindow(true);
    RemoveTrayIcon();
    if (Terminate)
        Terminate();
    else
        QApplication::quit();
}
