#pragma once
// "QVN Validation Service": the window over the headless service core (QvValidationService). The
// window opens the core's session when it is made and closes it with itself (or "New Session"
// begins the next); the switch starts and stops only the listener. Every change of an option is
// handed to the core at once, for the next message. The window shows what the core reports: the grid over the core's row model, the status panels, the profile
// the messages are validated against. Nothing on the network road opens a modal dialog: the core's
// errors go to the status bar and one non-modal message (in the tray, to the log only).
//
// What the window reaches of the main window goes through QvValServHost; the main window fills it
// when it makes the window. The pass-through controls drive the core's relay client.

#include "messaging/service/QvValidationGridModel.h"
#include "messaging/service/QvValidationService.h"
#include "model/program/QvProgramSwitches.h"

#include "ui_fValServ.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QMessageBox;
class QTimer;
class QvProfileLibraries;
struct QvActiveLibraries;
class QvIniFile;
class TQVNSettings;
class TfMIProf;

// The main window's side of the service window. Settings, Ini and Libraries outlive the window.
struct QvValServHost {
    TQVNSettings* Settings = nullptr;
    QvIniFile* Ini = nullptr;
    QvProfileLibraries* Libraries = nullptr;
    // The library state a session starts from, copied at each start; set before the window is made.
    const QvActiveLibraries* LibraryState = nullptr;
    QvProgramSwitches Switches;  // set once at the program's start
    // The profile the core loads as its own copy (empty: none open) and the path the records name.
    QString ProfileFile, ProfilePath;
    // ebSpecname, ebMT, ebET of the main window.
    QString ProfileName, MsgType, EventType;
    // The machine's network description: "HostName=", "DomainName=", "QVN_IP_List=" lines.
    QStringList NetworkInfo;
    bool TrayActive = false;  // the program is in the tray: the window starts in tray mode

    // A file dialog (open): the chosen path, empty when cancelled.
    std::function<QString(const QString& title, const QString& folder, const QString& filter)> OpenFile;
    // Shows a text file's content in a text editor window, modally.
    std::function<void(const QString& path)> ShowTextFile;
    // DiscrepancyList := findings, then the remediation list opens.
    std::function<void(const QStringList& findings)> ShowRemediationList;
    // Each processed message in turn, to show in the capture tab as if pasted there: validated
    // (unless validated is false) against the open profile, or against profilePath when MSH-21
    // chose another (QvValidationService::messageShown).
    std::function<void(const QString& text, const QString& profilePath, bool validated)> ShowProcessedMessage;
    // Closing: the capture tab is emptied.
    std::function<void()> ClearCaptureTab;
    // Tray: put the program in the tray in mode 1; set the tray icon (2, 3 or 4); the status
    // item's caption and visibility; "Stop Validation" with the window as caller.
    std::function<void()> ShowInTray;
    // False where the desktop has no tray: "System Tray" then minimises the window instead.
    std::function<bool()> TrayAvailable;
    // The window begins to close (the form storage is written).
    std::function<void()> Closing;
    std::function<void(int)> SetTrayIcon;
    std::function<void(const QString& caption, bool visible)> SetTrayStatus;
    std::function<void()> StopValidation;
    // "Initialize Profiling": the set-up dialog gets the main window's trees and file dialogs, and
    // is run modally (tests answer it). Unset: the dialog runs as it is.
    std::function<void(TfMIProf&)> PrepareProfilingSetup;
    std::function<int(QDialog&)> RunDialog;
};

class TfValServ : public QDialog {
    Q_OBJECT
public:
    explicit TfValServ(QvValServHost host, QWidget* parent = nullptr);
    ~TfValServ() override;

    Ui::fValServ ui;

    // The form storage's properties under "fValServ\" (the window size besides).
    static QStringList StoredProperties();
    static QString ProcessedStatusCaption() { return QStringLiteral("Processed: "); }

    // ---- window state ----
    int NextRow() { return int(service_.model().total()) + 1; }
    QDateTime SessionStart;
    int ReceiveTimeoutSec = 30;
    int AckTimeoutSec = 30;
    bool ListenerStoppedByUser = false;
    bool ServiceTrayMode = false;
    bool TrayBlinkPhase = false;
    bool ProfilingPending = false;

    QvValidationService& Service() { return service_; }
    bool ListenerRunning() const { return service_.isRunning(); }
    QTimer* Timer1 = nullptr;  // listener lamp, 500 ms
    QTimer* Timer2 = nullptr;  // pass-through lamp, 1000 ms
    QTimer* Timer3 = nullptr;  // tray blink, 2000 ms
    // 1 "Processed:", 2 the count, 3 the activity, 4 where the listener listens, 5 the receive
    // errors counted (empty before the first)
    QLabel* StatusPanel(int index) const;
    QMessageBox* ErrorBox() const { return errorBox_; }

    // ---- handlers ----
    void FormShow();
    void FormActivate();
    void jSWLisClick();
    void lePortxChange();
    void cbSIPChange();
    void seRTOChange();
    void ckmultiClick();
    void sbFileClick();
    void sgDblClick();
    void SpeedButton2Click();
    void sbtstextClick();
    void Timer1Timer();
    void Timer3Timer();
    void bbHideClick();
    void bbEndClick();
    void sbNewSessionClick();
    void SpeedButton1Click();
    void sbConnectClick();
    void sbDisconClick();
    void lePTIPChange();
    void sePTACKTOChange();
    void Timer2Timer();
    void sbProfilingClick();

    static QString WellFormednessNote();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The address boxes show the longest IPv4 address whole in the window's font.
    void fitAddressBoxes();
    bool startListener();
    void stopListener();
    void showTrayStatus();
    QvValidationServiceSetup setup() const;
    QvValidationServiceOptions optionsFromControls() const;
    bool openSession();
    void messageProcessed(const QvStatsRow& row);
    void reportError(const QString& text);
    void relayError(const QString& text);
    void FormClose();
    void setLamp(QLabel* lamp, bool on);

    QvValServHost host_;
    QvValidationService service_;
    QvValidationGridModel grid_{service_.model()};
    QList<QLabel*> panels_;
    QMessageBox* errorBox_ = nullptr;
    bool shownOnce_ = false;
    bool closed_ = false;
    int previousPort_ = 0;
    bool previousMulti_ = false;
    int timingRunsLeft_ = 0;
    qint64 timingStartMs_ = 0;
    QString timingFile_;
    // Name, message type and event of the profile the core last named (the one of the last
    // validated message); empty: none named yet, the open profile.
    QStringList chosenProfile_;
};
