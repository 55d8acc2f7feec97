#pragma once
// The validation service without its window: an MLLP listener on its own thread that checks each
// received message for HL7 content, parses it as the capture tab would, validates it against the
// service's own copy of the profile (or the registered profile its MSH-21 names), answers with our
// acknowledgement or not at all, and records it in the grid's row model and the session files.
//
// Threads: the object, its row model and its signals belong to the thread that made it. Everything
// else (the listener, the queue, the profiles, the capture trees, the session) lives on the
// service's thread under a QvWorkerScope and is reached only through queued calls: the service
// never touches the user's document, a widget or the program's prompter. The settings and the
// libraries handed in are read there while the service runs; the caller must not change them
// meanwhile.
//
// A message is parsed and validated through the capture service's entry points, exactly as the
// capture tab would (branch schemas included): the profile is chosen by the MSH-21 of the parsed
// message, and parse and validation are timed apart, which one ValidateMessage call cannot give.
// Profiles are loaded unregistered and never written, compacted or put among the recent files.
//
// Order: messages are processed one at a time in the order they arrived (one FIFO for every
// connection), without a nested event loop. Every wait is bounded: the lock "LockVal_" + port +
// "_" + service address is tried without blocking until the receive time-out has passed; a
// message that could not take it is dropped without a reply (its sender resends) and logged.

#include "engine/validation/QvWalkOptions.h"
#include "messaging/service/QvProfileRegistry.h"
#include "messaging/service/QvValidationServiceOptions.h"
#include "messaging/service/QvValidationSession.h"
#include "messaging/service/QvValidationStatsModel.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

class QThread;
class QvIniFile;
class QvProfileLibraries;
class TQVNSettings;

inline const QString kNoProfileText = QStringLiteral("A profile to validate against must be opened first");
inline const QString kPortRefusedText = QStringLiteral("Port %1 in use or invalid. Try another port");

// What a start needs, taken as a copy: later changes of the window reach the service only by a
// new start.
struct QvValidationServiceSetup {
    TQVNSettings* Settings = nullptr;        // the program's; not owned, read on the service thread
    QvProfileLibraries* Libraries = nullptr; // for the profiles the service loads; not owned
    // The profile file the service loads as its own copy (the open profile, or a snapshot of it);
    // empty: no profile is open.
    QString ProfileFile;
    // The path the records name for it; empty: ProfileFile.
    QString ProfilePath;
    QvValidationServiceOptions Options;
    QvWalkOptions Walk;
    QvProfileRegistry Registry;
    QHostAddress Address = QHostAddress(QHostAddress::LocalHost);
    // The listener's port ("Service Port", DefValPort); 0 lets the system choose one (tests).
    int Port = 0;
    QString ServiceIp;  // "Service IP": it names the lock
    QString ProjectDir; // where session folders go, ending with "/"
    // The hidden switch REPVALIDDEBUG: each session folder gets a "ValRepDebug" sub-folder where the
    // walk keeps copies of its branch schemas.
    bool RepValidDebug = false;

    // The program's values: DefValPort (a text that is no number gives -1, a port that cannot be
    // set), "BindAddress" of "QVN.ini" section "fValServ\", the window's stored options, the
    // registry and the walk options of settings.
    static QvValidationServiceSetup fromProgram(TQVNSettings& settings, QvIniFile& ini, const QString& serviceIp);
};

class QvValidationService : public QObject {
    Q_OBJECT
public:
    explicit QvValidationService(QObject* parent = nullptr);
    // Closes a running service as close(Options.SaveSessionFiles) would.
    ~QvValidationService() override;

    // Loads the profile, makes the session folder and starts the listener on the service thread.
    // A missing or unloadable profile or a port that cannot be listened on is told through the
    // calling thread's prompter (beep and kNoProfileText / kPortRefusedText) and gives false,
    // leaving nothing running.
    bool start(const QvValidationServiceSetup& setup);
    bool isRunning() const { return running_; }
    // The port listened on (the one the system chose for 0); 0 when stopped.
    quint16 port() const { return port_; }
    // The session folder, ending with "/"; empty when stopped.
    QString sessionFolder() const { return sessionFolder_; }

    // Stops the listener and ends the session: its files saved (keep), or its folder to the trash.
    // Waits for the message being processed.
    void close(bool keep);
    // New Session: rows emptied, the old folder saved into (keep) or trashed, a new folder made.
    void startNewSession(bool keep);
    // ValidateMessagesInFile on the service thread: rows with client "NA", no lock, no reply, no
    // discrete files; fileValidated follows.
    void validateFile(const QString& path, int firstNumber = 0);
    // The registry as the dialog stored it, for later messages.
    void setRegistry(const QvProfileRegistry& registry);

    QvValidationStatsModel& model() { return model_; }

Q_SIGNALS:
    // A row was added to model() (its number is row.number).
    void messageProcessed(const QvStatsRow& row);
    // The text of an HL7 message just processed from the network (after its row), for the capture
    // tab to show as if it had been pasted there.
    void messageShown(const QString& text);
    // The status bar's activity text; empty clears it.
    void statusChanged(const QString& text);
    // MSH-21 named the profile a message was validated against (later messages without MSH-21 go
    // to it too): its file name, message type and event, for "Validation Profile", "Msg Type" and
    // "Event Type".
    void profileChanged(const QString& name, const QString& msgType, const QString& eventType);
    // What went wrong with one message, or a message dropped for want of the lock: the window
    // shows it without a modal dialog, a tray run logs it. Processing goes on.
    void errorReported(const QString& text);
    void fileValidated(const QString& path, int messages);

private:
    class Worker;
    void addRow(const QvStatsRow& row, const QStringList& findings);

    QThread* thread_ = nullptr;
    Worker* worker_ = nullptr;  // lives on thread_
    QvValidationStatsModel model_;
    bool running_ = false;
    bool saveOnClose_ = true;
    quint16 port_ = 0;
    QString sessionFolder_;
};
