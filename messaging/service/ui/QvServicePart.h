#pragma once
// The validation service's share of the main window: "Run as Validation Server" and "Initiate Msg
// Inst Profiling" (service mode: the service window run modally with the main window hidden), the
// service's tray menu, and what the service window reaches of the main window (the capture tab,
// the tray, the open profile and its snapshot). The tray, the window and the document commands
// stay the frame's; the part asks for them through it.
//
// Used on the user-interface thread.

#include "model/program/QvProgramSwitches.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QAction;
class QMenu;
class QvActiveProfileLibraries;
class QvCaptureTab;
class QvFindingList;
class QvFormStorage;
class QvIniFile;
class QvMainFrame;
class QvMasterTables;
class QvProfileDocument;
class TQVNSettings;
class TfValServ;
struct QvActiveLibraries;
struct QvValServHost;

// What the part works on; each outlives the part.
struct QvServicePartContext {
    QvProfileDocument& document;
    TQVNSettings& settings;
    QvIniFile& ini;
    // The program's library state and master tables: each service window loads its profiles over
    // copies of the state, so its loads never change the program's active library list.
    const QvActiveLibraries& libraries;
    QvMasterTables& masterTables;
    // The machine's network description: "HostName=", "DomainName=", "QVN_IP_List=" lines.
    const QStringList& networkInfo;
    QvCaptureTab& captureTab;
    // What the remediation list shows.
    QvFindingList& discrepancies;
    // The program's switches, as the service window reads them; "MINSTPROF" enables "Initiate Msg
    // Inst Profiling".
    QvProgramSwitches switches;
};

class QvServicePart : public QObject {
    Q_OBJECT
public:
    QvServicePart(QvMainFrame& frame, const QvServicePartContext& context, QObject* parent = nullptr);
    // Its service windows close first: they write their options and empty the capture tab.
    ~QvServicePart() override;

    // The one open service window, or none.
    QPointer<TfValServ> ValServ;

    // "Run as Validation Server": the snapshot, then ServiceMode(false).
    void muValSrvClick();
    // "Initiate Msg Inst Profiling": service mode with the profiling set-up at the window's first
    // show; no profile check and no snapshot.
    void miMsgInstProfClick();
    // The service window modally with the main window hidden; profiling at its first show.
    void ServiceMode(bool startProfiling);
    // The tray's "Open Profile": the open profile is replaced by the chosen one.
    void miValTROpenClick();
    void miValSetupClick();
    // "Stop Validation"; caller is the service window when it stops itself.
    void miValStopClick(QObject* caller = nullptr);
    void miValExitTRClick();

    QAction* muValSrv = nullptr;
    QAction* miMsgInstProf = nullptr;
    // The tray's menu in the validation service's mode; the part's own.
    QMenu* pmTrayVal = nullptr;
    QAction* miValTROpen = nullptr;
    QAction* miValSetup = nullptr;
    QAction* miValStatus = nullptr;
    QAction* miValStop = nullptr;
    QAction* miValExitTR = nullptr;

private:
    void setupToolsMenu();
    void setupTrayMenu();
    TfValServ* makeServiceWindow();
    // The tray, the capture tab and the dialogs the window reaches through the part.
    void fillWindowHooks(QvValServHost& host);
    void finishServiceMode();
    // The service window leaves tray mode, is closed (close) and released; the slot empties.
    void releaseServiceWindow(bool close);
    // The profile MSH-21 chose, loaded for the capture tab; null when it cannot be loaded.
    QvProfileDocument* serviceChosenProfile(const QString& path);

    QvMainFrame& frame_;
    QvServicePartContext context_;
    // Every window made, also one waiting for its deferred delete: each closes through the form
    // storage and the capture tab, so the part lets them go while those are here.
    QList<QPointer<TfValServ>> windows_;
    // The service loads its profiles with libraries of its own, so that its loads never change the
    // program's active library list.
    std::unique_ptr<QvActiveLibraries> serviceLibraryState_;
    std::unique_ptr<QvActiveProfileLibraries> serviceLibraries_;
    // The profiles MSH-21 chose for the service's messages, loaded for the capture tab by path on
    // this thread, over libraries of their own (the service's are its thread's).
    std::unique_ptr<QvActiveLibraries> chosenLibraryState_;
    std::unique_ptr<QvActiveProfileLibraries> chosenLibraries_;
    std::map<QString, std::unique_ptr<QvProfileDocument>> serviceChosenProfiles_;
    std::unique_ptr<QvFormStorage> fsValServ_;
    bool serviceModal_ = false;     // the service window's modal run is under way
    bool serviceModified_ = false;  // the profile had unsaved edits when service mode began
};
