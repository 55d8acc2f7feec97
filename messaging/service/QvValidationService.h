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
// libraries handed in are read there while the session is open; the caller must not change them
// meanwhile.
//
// Lifecycle: one session (folder, logs, grid numbering, profiles) lives from open() to close() or
// a new session; the listener is started and stopped within it as often as the window's switch
// asks, and file validation works whether it listens or not. The options are read afresh for
// every message: a change while listening applies to the next message.
//
// A message is parsed and validated through the capture service's entry points, ValidateMessage's
// parse and walk steps, exactly as the capture tab would (branch schemas included): the profile is
// chosen by the MSH-21 of the parsed message between the two. The reply, the row and the report
// take the result's findings, never the thread's DiscrepancyList.
// Profiles are loaded unregistered and never written, compacted or put among the recent files.
//
// Order: messages are processed one at a time in the order they arrived (one FIFO for every
// connection), without a nested event loop. Every wait is bounded: the lock "LockVal_" + port +
// "_" + service address is tried without blocking until the receive time-out has passed; a
// message that could not take it is dropped without a reply (its sender resends) and logged.

#include "engine/message/QvExtractSelection.h"
#include "engine/validation/QvWalkOptions.h"
#include "libraries/QvActiveLibraries.h"
#include "messaging/service/QvProfileRegistry.h"
#include "messaging/service/QvValidationServiceOptions.h"
#include "messaging/service/QvValidationSession.h"
#include "messaging/service/QvValidationStatsModel.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;
class QvIniFile;
class QvProfileDocument;
class QvProfileLibraries;
class TQVNSettings;

inline const QString kNoProfileText = QStringLiteral("A profile to validate against must be opened first");
inline const QString kPortRefusedText = QStringLiteral("Port %1 in use or invalid. Try another port");
// The pass-through relay's texts.
inline const QString kEnterRelayPortText = QStringLiteral("Enter Server Port");
inline const QString kEnterRelayIpText = QStringLiteral("Enter Pass through IP");
inline const QString kRelayStartupErrorText = QStringLiteral("Client Startup Error: ");
inline const QString kRelayStopErrorText = QStringLiteral("Client Stop Error: ");
inline const QString kRelayUnusableText =
    QStringLiteral("Client is unusable. Please close this window and start a new session.");
inline const QString kAckTimeoutLockedText =
    QStringLiteral("Must disconnect pass through client to change ACK timeout. \rRestart after change is made.");
inline const QString kReceiveErrorText = QStringLiteral("Receive error: \r");
inline const QString kAckTimedOutText = QStringLiteral("Time Out on ACK response\r");
// The receive-error record keeps at most this much of what arrived with the fault.
inline constexpr qsizetype kReceiveErrorRecordMax = 64 * 1024;
inline constexpr int kMaxAckTimeoutSec = 300;
inline const QString kProfilingSaveFailedText = QStringLiteral("Unable to save profiling session");

// What a session needs, taken as a copy when it opens; later option changes reach it through
// setOptions(), the listener's address and port through listen().
struct QvValidationServiceSetup {
    TQVNSettings* Settings = nullptr;        // the program's; not owned, read on the service thread
    // For the profiles the service loads; not owned. Null: the service makes its own over a copy of
    // LibraryState and master tables of its own, so that its loads never replace the program's
    // active libraries or table copy.
    QvProfileLibraries* Libraries = nullptr;
    QvActiveLibraries LibraryState;  // the program's active libraries when the start was asked for
    // The profile file the service loads as its own copy (the open profile, or a snapshot of it);
    // empty: no profile is open.
    QString ProfileFile;
    // False: a session without a profile is opened all the same (instance profiling needs none);
    // its messages are parsed and profiled, and validated only against a profile MSH-21 names.
    bool RequireProfile = true;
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
    // set), "BindAddress" of "QVN.ini" section "fValServ\" (every interface unless it narrows it),
    // the window's stored options, the
    // registry and the walk options of settings, a copy of libraries.
    static QvValidationServiceSetup fromProgram(TQVNSettings& settings, const QvActiveLibraries& libraries, QvIniFile& ini,
                                                const QString& serviceIp);
};

class QvValidationService : public QObject {
    Q_OBJECT
public:
    explicit QvValidationService(QObject* parent = nullptr);
    // Closes an open session as close() with the current "Save session files" would.
    ~QvValidationService() override;

    // Opens the session on the service thread: the profile loaded, the session folder made, the
    // options taken. A missing (when setup.RequireProfile) or unloadable profile is told through
    // the calling thread's prompter (beep and kNoProfileText) and gives false, leaving nothing open.
    bool open(const QvValidationServiceSetup& setup);
    bool isOpen() const { return worker_ != nullptr; }
    // Starts the listener of the open session; MultiConnect, ReceiveTimeoutSec and IdleLimitSec of
    // the current options apply until it stops. A port that cannot be listened on is told (beep and
    // kPortRefusedText) and gives false; the session stays open.
    bool listen(int port, const QHostAddress& address, const QString& serviceIp);
    // Stops the listener; the session goes on. A relayed message still awaiting its reply gets none.
    void stopListening();
    // The header block of the statistics log, at every activation of the window: the session's
    // start moves to start.
    void activate(const QDateTime& start, const QString& port, const QString& profile, const QString& msgType,
                  const QString& eventType);
    // open(), listen() and activate() with the session's own profile: the service without a window.
    // A refusal leaves nothing open.
    bool start(const QvValidationServiceSetup& setup);
    // The listener runs.
    bool isRunning() const { return port_ != 0; }
    // The port listened on (the one the system chose for 0); 0 when stopped.
    quint16 port() const { return port_; }
    // The address listened on; null when stopped.
    QHostAddress address() const { return address_; }
    // QvMllp::listeningText of the running listener; empty when stopped.
    QString listeningText() const;
    // The session folder, ending with "/"; empty when no session is open.
    QString sessionFolder() const { return sessionFolder_; }

    // The options the next message is processed with (the ACK time-out has setAckTimeout).
    void setOptions(const QvValidationServiceOptions& options);
    QvValidationServiceOptions options() const;

    // Stops the listener and ends the session: its files saved (keep), or its folder to the trash.
    // Waits for the message being processed.
    void close(bool keep);

    // The profile the service validates against, loaded as its own copy: unregistered, never
    // written or compacted. Null with the loader's messages in error.
    static std::unique_ptr<QvProfileDocument> loadServiceProfile(const QString& path, TQVNSettings& settings,
                                                                 QvProfileLibraries& libraries, QString& error);
    // New Session: rows emptied, the old folder saved into (keep) or trashed, a new folder made.
    // With newProfiling ("Start new profiling session too?" answered Yes) the instance profiles
    // are saved into the old folder and profiling goes on with the same set-up in the new one.
    // A failed save: beep and kProfilingSaveFailedText through the prompter.
    void startNewSession(bool keep, bool newProfiling = false);
    // ValidateMessagesInFile on the service thread, listening or not: rows with client "NA", no
    // lock, no reply, no discrete files; fileValidated follows.
    void validateFile(const QString& path, int firstNumber = 0);
    // The registry as the dialog stored it, for later messages.
    void setRegistry(const QvProfileRegistry& registry);

    // ---- the pass-through relay ----
    // Every received message is also sent to host:port, and the endpoint's reply (not our
    // acknowledgement) goes back to its sender; without one within the ACK time-out the sender
    // gets kAckTimedOutText. An empty port or host is refused (beep, kEnterRelayPortText /
    // kEnterRelayIpText through the prompter) with false. Otherwise "#Sent" and "#Ack" go to 0 and
    // the client starts on the service thread (when the next session opens, if none is open);
    // a client that cannot start gives relayError(kRelayStartupErrorText + why).
    bool connectRelay(const QString& host, const QString& port);
    // Stops the client; with saveSession and "Save session files" the session files are saved.
    // A client found unusable gives relayError(kRelayUnusableText). The address box's change
    // stops it without saving.
    void disconnectRelay(bool saveSession = true);
    // The client runs (its lamp is on): it is neither stopped nor unusable.
    bool isRelayRunning() const { return relayRunning_; }
    // Refused while the client runs (false, beep and kAckTimeoutLockedText through the prompter);
    // otherwise 0..kMaxAckTimeoutSec seconds for the next relayed messages.
    bool setAckTimeout(int seconds);
    int ackTimeout() const { return ackTimeoutSec_; }
    int relaySent() const { return relaySent_; }
    int relayAcked() const { return relayAcked_; }

    // ---- instance profiling ----
    // "Initialize Profiling" answered OK: every later message is added to the instance profile of
    // its type, event and version (and its chosen values extracted), saved into the session folder
    // at close() or at a new profiling session, never trashed with it. options is the set-up
    // dialog's; validateToo false ("Validate message instances too?" answered No) turns
    // validation off for the later messages, as "No Validation" does. Profiles of an earlier set-up
    // are saved first (false after the beep and kProfilingSaveFailedText). Without an open session,
    // profiling begins when the next one opens.
    bool startProfiling(const QvProfilingOptions& options, bool validateToo);
    // "Disable Profiling": later messages are not profiled; what was collected is saved at close()
    // or at a new profiling session.
    void stopProfiling();
    bool isProfiling() const { return profiling_ || profilingPending_; }
    // The set-up dialog's starting element list: "Msg#", then the ids of the last set-up.
    QStringList profilingElements() const;

    QvValidationStatsModel& model() { return model_; }

Q_SIGNALS:
    // A row was added to model() (its number is row.number).
    void messageProcessed(const QvStatsRow& row);
    // The text of an HL7 message just processed from the network (after its row), for the capture
    // tab to show as if it had been pasted there; one signal per message, in order. profilePath:
    // the file of the profile it was validated against when its MSH-21 named one other than the
    // session's own, else empty; validated false: it was parsed only.
    void messageShown(const QString& text, const QString& profilePath, bool validated);
    // The status bar's activity text; empty clears it.
    void statusChanged(const QString& text);
    // A message was validated against another profile than the one before it (MSH-21 named one,
    // or the next message went back to the session's own): its name (the file name when MSH-21
    // named it), message type and event, for "Validation Profile", "Msg Type" and "Event Type".
    void profileChanged(const QString& name, const QString& msgType, const QString& eventType);
    // What went wrong with one message, or a message dropped for want of the lock: the window
    // shows it without a modal dialog, a tray run logs it. Processing goes on.
    void errorReported(const QString& text);
    void fileValidated(const QString& path, int messages);
    // The relay's lamp: the client runs.
    void relayRunningChanged(bool running);
    // "#Sent" (messages written to the endpoint) and "#Ack" (its replies returned to senders).
    void relayCountsChanged(int sent, int acked);
    // Receive errors since the session opened: framing faults of the listener's connections and
    // receive errors of the relay, each recorded for "SessionRcvErrors".
    void receiveErrorsCounted(int count);
    // A relay text to show without a modal dialog: a client that cannot start or stop or is
    // unusable, or kReceiveErrorText + the receive-error record (also kept for "SessionRcvErrors").
    void relayError(const QString& text);

private:
    class Worker;
    void addRow(const QvStatsRow& row, const QStringList& findings);
    void startRelayWorker();
    void setRelayState(bool running, int sent, int acked);
    void profilingSaveFailed();
    void ended(const QString& error, bool saved);
    // Runs work on the service thread and waits for it: the text of what it threw, else empty.
    QString runOnWorker(const std::function<void()>& work);

    QThread* thread_ = nullptr;
    Worker* worker_ = nullptr;  // lives on thread_
    QvValidationStatsModel model_;
    struct SharedOptions;
    std::shared_ptr<SharedOptions> options_;  // read by the worker at every message
    quint16 port_ = 0;
    QHostAddress address_;
    QString sessionFolder_;
    // The relay as the owner asked for it; the worker's client follows it while running.
    bool profiling_ = false;
    bool profilingPending_ = false;  // asked for while stopped
    bool validateToo_ = true;
    QvProfilingOptions profilingOptions_;
    bool relayWanted_ = false;
    QString relayHost_;
    quint16 relayPort_ = 0;
    bool relayRunning_ = false;
    int ackTimeoutSec_ = 30;
    int relaySent_ = 0;
    int relayAcked_ = 0;
};
