#include "messaging/service/QvValidationService.h"

#include "engine/message/QvAck.h"
#include "engine/message/THLMessage.h"
#include "engine/message/TMsgInstProfileList.h"
#include "engine/profile/EngineHelpers.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvWorkerScope.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "messaging/capture/QvCaptureService.h"
#include "messaging/service/TMsgProcStats.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/NamedLocks.h"
#include "model/store/TempFiles.h"
#include "platform/QvIniFile.h"
#include "platform/QvRegex.h"
#include "platform/net/QvMllpClient.h"
#include "platform/net/QvMllpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(lcValidationService, "qv.messaging.service")

namespace {

constexpr int kLockRetryMs = 20;
constexpr int kAckWaitStepMs = 1000;
// The session's files written within this time become durable together, in one batch.
constexpr int kSessionSyncMs = 1000;

// What the relay sends: blanks and control characters trimmed at both ends, one CR after.
QByteArray relayText(const QByteArray& bytes) {
    qsizetype from = 0, to = bytes.size();
    while (from < to && quint8(bytes.at(from)) <= 0x20)
        ++from;
    while (to > from && quint8(bytes.at(to - 1)) <= 0x20)
        --to;
    return bytes.mid(from, to - from) + '\r';
}

// The received frame as text: Latin-1 unless MSH-18 names UTF-8, segments ended by CR.
// The findings of the list; the walk's empty separator lines are none.
int findingCount(const QvFindingList& list) {
    int count = 0;
    for (int i = 0; i < list.size(); ++i)
        count += list.line(i).isEmpty() ? 0 : 1;
    return count;
}

// Why an ER7 message is refused before it is parsed: more field, component and repetition
// separators than limit. The parse makes nodes for every one of them, so a frame of nothing but
// separators would take gigabytes. Empty: it is parsed (XML, whose size the parser limits itself,
// always is).
QString separatorRefusal(const QString& text, const QStringList& lines, qint64 limit) {
    if (lines.isEmpty() || QvMessageText::isXml(lines.first()))
        return {};
    const bool header = text.size() >= 6;
    const QChar field = header ? text.at(3) : QChar(u'|');
    const QChar component = header ? text.at(4) : QChar(u'^');
    const QChar repetition = header ? text.at(5) : QChar(u'~');
    qint64 count = 0;
    for (const QChar c : text)
        count += c == field || c == component || c == repetition ? 1 : 0;
    if (count <= limit)
        return {};
    return QStringLiteral("Message not parsed: %1 field, component and repetition separators, more than the %2 "
                          "the service parses")
        .arg(count)
        .arg(limit);
}

QString messageText(const QByteArray& bytes, QStringList& lines) {
    lines = QvMessageText::messageLines(bytes);
    QString text = lines.join(u'\r');
    if (bytes.endsWith('\r') || bytes.endsWith('\n'))
        text += u'\r';
    return text;
}

}  // namespace

QvValidationServiceSetup QvValidationServiceSetup::fromProgram(TQVNSettings& settings, const QvActiveLibraries& libraries,
                                                               QvIniFile& ini, const QString& serviceIp) {
    QvValidationServiceSetup setup;
    setup.Settings = &settings;
    bool number = false;
    const int port = settings.DefValPort.trimmed().toInt(&number);
    setup.Port = number ? port : -1;
    setup.ServiceIp = serviceIp;
    setup.Address = QvMllp::bindAddress(ini);
    setup.Options = QvValidationServiceOptions::read(ini);
    setup.Walk = QvWalkOptions::fromSettings(settings);
    setup.Registry = QvProfileRegistry(settings.ProfileDiretory);
    setup.ProjectDir = settings.ProjectDir;
    setup.RepValidDebug = QvEngine::context().RepValidDebug;
    setup.LibraryState = libraries;
    return setup;
}

// The options as the window last set them; the worker takes a copy at every message.
struct QvValidationService::SharedOptions {
    mutable QMutex mutex;
    QvValidationServiceOptions options;

    QvValidationServiceOptions get() const {
        const QMutexLocker lock(&mutex);
        return options;
    }
    void set(const QvValidationServiceOptions& value) {
        const QMutexLocker lock(&mutex);
        options = value;
    }
};

std::unique_ptr<QvProfileDocument> QvValidationService::loadServiceProfile(const QString& path, TQVNSettings& settings,
                                                                           QvProfileLibraries& libraries,
                                                                           QString& error) {
    auto document = std::make_unique<QvProfileDocument>(settings, libraries);
    document->askToApplyCardinalityRules = false;
    document->quietLibraryNotices = true;
    document->registerOnLoad = false;
    QvRecordingPrompter told;
    bool loaded = false;
    {
        QvPrompterScope prompts(&told);
        loaded = document->LoadProfile(path);
        if (loaded) {
            // Only the working values: the file is never compacted or written (finishOpen would).
            document->ProfilePath = path;
            document->finishOpenSettings();
        }
    }
    if (!loaded || document->MsgTree.isEmpty()) {
        error = told.messages().join(u'\r');
        return nullptr;
    }
    return document;
}

// ---- the service thread's side ------------------------------------------------------------------

class QvValidationService::Worker : public QObject {
public:
    Worker(const QvValidationServiceSetup& setup, std::shared_ptr<const SharedOptions> options,
           QvValidationService* owner)
        : setup_(setup), options_(std::move(options)), owner_(owner) {}
    ~Worker() override { keepLockFile(QString()); }

    // On the service thread: the scope, the profile, the session and the relay client. An error
    // text, or empty with folder set.
    QString openSession(QString& folder);
    // The listener on port (0: the system chooses); an error text, or empty with actual set.
    QString listen(int port, const QHostAddress& address, const QString& serviceIp, quint16& actual);
    void stopListening();
    // The header block, with the window's values or with the session's own.
    void activate(const QDateTime& start, const QString& port, const QString& profile, const QString& msgType,
                  const QString& eventType);
    void activateOwn(const QDateTime& start);
    // False when the instance profiles could not be saved.
    bool end(bool keep);
    // A session starts numbering parses from 0 and, with REPVALIDDEBUG, keeps branch schema copies
    // in its own "ValRepDebug" folder.
    void prepareSession();
    QString newSession(bool keep, bool newProfiling, bool& saved);  // the new folder
    // Profiling: a new list over options in the session folder (the old one saved first, false
    // when that failed), or off.
    bool startProfiling(const QvProfilingOptions& options);
    void stopProfiling() { profiling_ = false; }
    void ValidateMessagesInFile(const QString& path, int firstNumber);
    void setRegistry(const QvProfileRegistry& registry) { setup_.Registry = registry; }
    void setAckTimeout(int seconds) { setup_.Options.AckTimeoutSec = seconds; }
    // The relay's client: started, or stopped (the session files saved when save).
    void startRelay(const QString& host, quint16 port);
    void stopRelay(bool save);

private:
    struct Arrival {
        quint64 connection;
        QByteArray bytes;
        QString peer;
    };

    // A registered profile (not own) is kept under key, the registry id it was named by.
    QvProfileDocument* loadProfile(const QString& path, QString& error, bool own, const QString& key = QString());
    // The branch nodes kept for a loaded profile; null for a document the worker does not hold.
    QvBranchNodes* branchNodesOf(const QvProfileDocument* document);
    // The file of the lock every message takes stays open while the listener runs (none: empty).
    void keepLockFile(const QString& name);
    // The options of the next message.
    void refreshOptions();
    void arrived(quint64 connection, const QByteArray& bytes, const QString& peer);
    void schedule(int ms);
    void processNext();
    QByteArray MessageArrive(const QByteArray& bytes, const QString& peer, bool& replied, bool& relayed);
    bool relayRunning() const;
    void relayStatusChanged();
    void counts();
    void PassThroughSend(const QByteArray& bytes);
    void StorePassThroughReply(const QByteArray& bytes);
    void relayReceiveError(const QString& text);
    void listenerFault(quint64 connection, const QString& text);
    void recordReceiveError(const QString& record);
    // The wait for the endpoint's reply, one timer step at a time; the lock stays taken and the
    // queue waits meanwhile.
    void waitForRelay(quint64 connection);
    void relayWaitStep();
    void finishRelayWait(const QByteArray& reply, bool answered);
    void nextAfter();
    bool IsHL7Content(const QString& text, const QByteArray& bytes, TMsgProcStats& record);
    QString ownAck(const QString& text, const TMsgProcStats& record, const QString& refused);
    // A message with more separators than MaxSeparators is refused unparsed: refused then holds
    // why, and the record fails.
    TMsgProcStats ParseAndValidate(QStringList lines, bool validate, QString& refused);
    void validateAgainstChoice(TMsgProcStats& record);
    void showProfile(const QString& name, const TMsgStats& header);
    QvStatsRow AddStatsRow(const QString& client, qint64 size, const TMsgProcStats& record);
    void profileMessage();
    bool saveProfiles();
    void checkSyntax(const QString& text, TMsgProcStats& record);
    // logged: what the log gets in place of a text that holds message content.
    void report(const QString& text, bool relay = false, const QString& logged = QString());
    void status(const QString& text);
    // call runs on the window's thread with the service, after every call made before it.
    void toOwner(std::function<void(QvValidationService&)> call);
    // The captured message's parse and walk findings: what the reply, the row and the report take.
    QvFindingList findings() const {
        const QvValidationResult* result = capture_->Captured();
        return result ? result->Findings() : QvFindingList();
    }

    QvValidationServiceSetup setup_;
    std::shared_ptr<const SharedOptions> options_;
    QPointer<QvValidationService> owner_;
    // What waits for the window's thread. A message brings a row, the message shown and up to three
    // status texts; one post at a time carries them, each post waking that thread: the calls in
    // the order made, then the newest status text (only the last one is seen).
    struct OwnerMail {
        std::mutex mutex;
        std::deque<std::function<void(QvValidationService&)>> calls;
        QString status;
        bool statusSet = false;
        bool posted = false;
    };
    std::shared_ptr<OwnerMail> mail_ = std::make_shared<OwnerMail>();
    // put fills the mailbox under its lock; a post goes out unless one is on its way.
    void mail(const std::function<void(OwnerMail&)>& put);
    void postMail();
    // The service's own libraries when none were handed in.
    std::unique_ptr<QvMasterTables> ownTables_;
    std::unique_ptr<QvActiveProfileLibraries> ownLibraries_;
    std::unique_ptr<QvWorkerScope> scope_;
    std::unique_ptr<QvCaptureService> capture_;
    // A loaded profile with its branch nodes, which live and go with it: a profile loaded in place
    // of another starts without them.
    struct LoadedProfile {
        std::unique_ptr<QvProfileDocument> document;
        QvBranchNodes branchNodes;
    };
    LoadedProfile own_;
    // Registered profiles loaded by MSH-21, by identifier in upper case; loaded once, never saved.
    std::map<QString, LoadedProfile> loaded_;
    // The session's own profile; null: none (instance profiling only).
    QvProfileDocument* current_ = nullptr;
    QString currentPath_;
    QString profileName_;  // its name, for the records
    // The file of the registered profile MSH-21 chose for the message being processed; empty:
    // the session's own.
    QString usedPath_;
    QString shownProfile_;  // the profile name the window was last told
    std::unique_ptr<QvMllpServer> server_;
    std::map<quint64, QString> peers_;  // the listener's connections' peers
    int receiveErrors_ = 0;             // of the listener and the relay, since the session opened
    std::unique_ptr<QvValidationSession> session_;
    QvRegex syntax_;
    std::deque<Arrival> queue_;
    bool scheduled_ = false;
    QElapsedTimer lockWait_;
    QString lockName_;
    QString keptLock_;  // the lock whose file is kept open
    int nextRow_ = 1;
    // Instance profiling: the list stays after "Disable Profiling" until it is saved.
    std::unique_ptr<TMsgInstProfileList> profiles_;
    QvProfilingOptions profilingOptions_;
    bool profiling_ = false;
    // The relay.
    std::unique_ptr<QvMllpClient> relay_;
    bool relayLamp_ = false;
    int sent_ = 0, acked_ = 0;
    QString relayHost_;
    QString relayedText_;  // the message whose reply is awaited
    QByteArray relayReply_;
    bool waiting_ = false;
    quint64 waitingConnection_ = 0;
    int waitSteps_ = 0;
    QTimer* waitTimer_ = nullptr;  // made on the service thread
    QTimer* syncTimer_ = nullptr;  // the session's batch sync; made on the service thread
};

QvProfileDocument* QvValidationService::Worker::loadProfile(const QString& path, QString& error, bool own,
                                                          const QString& key) {
    // The load reports unknown data types into the thread's findings: they are the profile's, and
    // no message's reply or record reads them.
    std::unique_ptr<QvProfileDocument> document = loadServiceProfile(path, *setup_.Settings, *setup_.Libraries, error);
    scope_->context().DiscrepancyList.clear();
    if (!document)
        return nullptr;
    QvProfileDocument* kept = document.get();
    // Kept under the id it is looked up by: the file's own id may differ from the registry's.
    LoadedProfile& slot = own ? own_ : loaded_[key.toUpper()];
    slot = LoadedProfile{std::move(document), {}};
    return kept;
}

QvBranchNodes* QvValidationService::Worker::branchNodesOf(const QvProfileDocument* document) {
    if (!document)
        return nullptr;
    if (document == own_.document.get())
        return &own_.branchNodes;
    for (auto& [id, entry] : loaded_)
        if (entry.document.get() == document)
            return &entry.branchNodes;
    return nullptr;
}

void QvValidationService::Worker::refreshOptions() {
    const int ackTimeout = setup_.Options.AckTimeoutSec;
    setup_.Options = options_->get();
    // The ACK time-out changes only while the client is stopped (setAckTimeout).
    setup_.Options.AckTimeoutSec = ackTimeout;
    if (session_)
        session_->SaveFiles = setup_.Options.SaveSessionFiles;
}

QString QvValidationService::Worker::openSession(QString& folder) {
    scope_ = std::make_unique<QvWorkerScope>(QvWorkerScope::Prompts::Silent);
    capture_ = std::make_unique<QvCaptureService>();
    if (!setup_.Settings || (setup_.ProfileFile.isEmpty() && setup_.RequireProfile))
        return kNoProfileText;
    if (!setup_.Libraries) {
        ownTables_ = std::make_unique<QvMasterTables>();
        ownTables_->settings = setup_.Settings;
        ownLibraries_ = std::make_unique<QvActiveProfileLibraries>(setup_.LibraryState, *ownTables_, *setup_.Settings);
        setup_.Libraries = ownLibraries_.get();
    }
    if (!setup_.ProfileFile.isEmpty()) {
        QString error;
        current_ = loadProfile(setup_.ProfileFile, error, true);
        if (!current_)
            return kNoProfileText + (error.isEmpty() ? QString() : u'\r' + error);
        currentPath_ = setup_.ProfilePath.isEmpty() ? setup_.ProfileFile : setup_.ProfilePath;
        profileName_ = current_->CurrentHeader()->SpecName;
        shownProfile_ = profileName_;
    }
    capture_->Options = setup_.Walk;
    capture_->BranchFiles.projectDir = setup_.ProjectDir;

    session_ = std::make_unique<QvValidationSession>(setup_.ProjectDir);
    refreshOptions();
    folder = session_->folder();
    prepareSession();

    relay_ = std::make_unique<QvMllpClient>();
    QObject::connect(relay_.get(), &QvMllpClient::statusChanged, this, [this] { relayStatusChanged(); });
    QObject::connect(relay_.get(), &QvMllpClient::messageArrived, this,
                     [this](const QByteArray& bytes) { StorePassThroughReply(bytes); });
    QObject::connect(relay_.get(), &QvMllpClient::receiveError, this,
                     [this](const QString& text) { relayReceiveError(text); });
    waitTimer_ = new QTimer(this);
    waitTimer_->setInterval(kAckWaitStepMs);
    QObject::connect(waitTimer_, &QTimer::timeout, this, [this] { relayWaitStep(); });
    syncTimer_ = new QTimer(this);
    syncTimer_->setSingleShot(true);
    syncTimer_->setInterval(kSessionSyncMs);
    QObject::connect(syncTimer_, &QTimer::timeout, this, [this] {
        if (session_ && !session_->sync())
            report(QStringLiteral("The session files in %1 could not be synced to disk").arg(session_->folder()));
    });
    return {};
}

QString QvValidationService::Worker::listen(int port, const QHostAddress& address, const QString& serviceIp,
                                            quint16& actual) {
    refreshOptions();
    auto server = std::make_unique<QvMllpServer>();
    server->setMaxConnections(setup_.Options.MultiConnect ? 32 : 1);
    server->setReceiveTimeout(setup_.Options.ReceiveTimeoutSec * 1000);
    server->setIdleLimit(setup_.Options.IdleLimitSec * 1000);
    if (port < 0 || port > 65535 || address.isNull())
        return kPortRefusedText.arg(-1);
    if (!server->listen(address, quint16(port)))
        return kPortRefusedText.arg(port);
    QObject::connect(server.get(), &QvMllpServer::messageArrived, this,
                     [this](quint64 id, const QByteArray& bytes, const QString& peer) { arrived(id, bytes, peer); });
    QObject::connect(server.get(), &QvMllpServer::peerConnected, this,
                     [this](quint64 id, const QString& peer) { peers_[id] = peer; });
    QObject::connect(server.get(), &QvMllpServer::peerDisconnected, this,
                     [this](quint64 id, const QString&) { peers_.erase(id); });
    QObject::connect(server.get(), &QvMllpServer::idleClosed, this, [](quint64, const QString& peer) {
        qCInfo(lcValidationService, "An idle connection from %s was closed", qPrintable(peer));
    });
    QObject::connect(server.get(), &QvMllpServer::framingFault, this,
                     [this](quint64 id, QvMllpFault, const QString& text) { listenerFault(id, text); });
    QObject::connect(server.get(), &QvMllpServer::receiveTimedOut, this,
                     [this](quint64 id, const QString& text) { listenerFault(id, text); });
    server_ = std::move(server);
    actual = server_->port();
    setup_.Port = actual;
    setup_.Address = address;
    setup_.ServiceIp = serviceIp;
    lockName_ = QStringLiteral("LockVal_") + QString::number(actual) + u'_' + serviceIp;
    keepLockFile(lockName_);
    return {};
}

void QvValidationService::Worker::keepLockFile(const QString& name) {
    if (!keptLock_.isEmpty())
        QvLocks::endKeepingFile(keptLock_);
    keptLock_ = name;
    if (!keptLock_.isEmpty())
        QvLocks::keepFile(keptLock_);
}

void QvValidationService::Worker::stopListening() {
    if (waiting_) {
        waitTimer_->stop();
        waiting_ = false;
        relayedText_.clear();
        UnlockPath(lockName_);
    }
    queue_.clear();
    if (server_)
        server_->close();
    server_.reset();
    peers_.clear();
    keepLockFile(QString());
}

void QvValidationService::Worker::prepareSession() {
    capture_->ParseCounter().reset();
    if (!setup_.RepValidDebug)
        return;
    const QString debug = PrepareSessionSubfolder(session_->folder(), QStringLiteral("ValRepDebug"));
    capture_->Options.DebugFolder = debug;
    capture_->BranchFiles.debugFolder = debug;
}

void QvValidationService::Worker::activate(const QDateTime& start, const QString& port, const QString& profile,
                                           const QString& msgType, const QString& eventType) {
    if (session_)
        session_->activate(start, port, profile, msgType, eventType);
}

void QvValidationService::Worker::activateOwn(const QDateTime& start) {
    const TMsgStats* header = current_ ? current_->CurrentHeader() : nullptr;
    activate(start, server_ ? QString::number(server_->port()) : QString(), profileName_,
             header ? header->MsgType : QString(), header ? header->EventType : QString());
}

bool QvValidationService::Worker::end(bool keep) {
    stopListening();
    if (relay_) {
        relay_->disconnect(this);
        relay_->stop();
        relay_.reset();
        relayStatusChanged();
    }
    const bool saved = saveProfiles();
    if (session_)
        session_->close(keep, QDateTime::currentDateTime());
    session_.reset();
    capture_.reset();
    current_ = nullptr;
    loaded_.clear();
    own_ = {};
    ownLibraries_.reset();
    ownTables_.reset();
    scope_.reset();
    return saved;
}

QString QvValidationService::Worker::newSession(bool keep, bool newProfiling, bool& saved) {
    saved = true;
    if (!session_)
        return {};
    if (newProfiling && profiles_)
        saved = saveProfiles();
    session_->startNew(keep, QDateTime::currentDateTime());
    nextRow_ = 1;
    prepareSession();
    if (newProfiling && profiling_)
        startProfiling(profilingOptions_);
    return session_->folder();
}

// ---- instance profiling -----------------------------------------------------------------------

bool QvValidationService::Worker::startProfiling(const QvProfilingOptions& options) {
    const bool saved = saveProfiles();
    profilingOptions_ = options;
    profiles_ = std::make_unique<TMsgInstProfileList>();
    QvExtractSelection::applyTo(options, *profiles_);
    profiles_->ExtractFolder = session_ ? session_->folder() : QString();
    profiling_ = true;
    if (session_)
        session_->KeepFolder = true;
    return saved;
}

bool QvValidationService::Worker::saveProfiles() {
    if (!profiles_)
        return true;
    const bool saved = profiles_->SaveAll();
    profiles_.reset();
    return saved;
}

// Right after the parse: the message counts into the instance profile of its kind. Only the parse
// tree is read: no loaded profile's tree, nor its branch nodes, changes.
void QvValidationService::Worker::profileMessage() {
    const THLMessage* message = capture_->CapturedMessage();
    if (!profiling_ || !profiles_ || !message)
        return;
    ++profiles_->MessageCount;
    const QString key = MessageKeyName(message->MT, message->ET, message->Ver);
    TMsgInstanceProfile* profile = profiles_->ProfileFor(key, message->Ver);
    status(QStringLiteral("Profiling ") + key);
    profile->AddInstanceToProfile(capture_->CaptureTree(), profiles_->Flags);
}

void QvValidationService::Worker::report(const QString& text, bool relay, const QString& logged) {
    qCWarning(lcValidationService, "%s", qPrintable(logged.isNull() ? text : logged));
    toOwner([text, relay](QvValidationService& owner) {
        if (relay)
            Q_EMIT owner.relayError(text);
        else
            Q_EMIT owner.errorReported(text);
    });
}

void QvValidationService::Worker::status(const QString& text) {
    mail([&text](OwnerMail& box) {
        box.status = text;
        box.statusSet = true;
    });
}

void QvValidationService::Worker::toOwner(std::function<void(QvValidationService&)> call) {
    mail([&call](OwnerMail& box) { box.calls.push_back(std::move(call)); });
}

void QvValidationService::Worker::mail(const std::function<void(OwnerMail&)>& put) {
    if (!owner_)
        return;
    {
        std::lock_guard guard(mail_->mutex);
        put(*mail_);
        if (mail_->posted)
            return;
        mail_->posted = true;
    }
    postMail();
}

// Calls are taken one at a time, so what a call's slot does meanwhile cannot overtake the rest.
void QvValidationService::Worker::postMail() {
    QMetaObject::invokeMethod(owner_, [owner = owner_, mail = mail_] {
        for (;;) {
            std::function<void(QvValidationService&)> call;
            QString status;
            bool statusSet = false;
            {
                std::lock_guard guard(mail->mutex);
                if (mail->calls.empty()) {
                    std::swap(statusSet, mail->statusSet);
                    status = std::move(mail->status);
                    mail->posted = false;
                } else {
                    call = std::move(mail->calls.front());
                    mail->calls.pop_front();
                }
            }
            if (!owner)
                return;
            if (!call) {
                if (statusSet)
                    Q_EMIT owner->statusChanged(status);
                return;
            }
            call(*owner);
        }
    });
}

// ---- the queue --------------------------------------------------------------------------------

void QvValidationService::Worker::arrived(quint64 connection, const QByteArray& bytes, const QString& peer) {
    queue_.push_back({connection, bytes, peer});
    if (queue_.size() > 1 || scheduled_ || waiting_)
        return;
    // Alone in the queue: processed at once, from the listener's signal, not inside a nested loop.
    lockWait_.start();
    processNext();
}

void QvValidationService::Worker::schedule(int ms) {
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(ms, this, [this] {
        scheduled_ = false;
        processNext();
    });
}

// One message per call, the oldest first; the next one is scheduled, never processed inside.
void QvValidationService::Worker::processNext() {
    if (queue_.empty() || !server_ || waiting_)
        return;
    const Arrival item = queue_.front();
    refreshOptions();
    bool locked = false;
    QString failure;
    try {
        locked = TryLockPath(lockName_, 0);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!locked && failure.isEmpty()) {
        if (lockWait_.elapsed() < qint64(setup_.Options.ReceiveTimeoutSec) * 1000) {
            schedule(kLockRetryMs);
            return;
        }
        failure = QStringLiteral("Message from %1 not processed: the lock %2 was held by another for %3 s")
                      .arg(item.peer, lockName_)
                      .arg(setup_.Options.ReceiveTimeoutSec);
    }
    queue_.pop_front();
    QByteArray reply;
    bool replied = false;
    bool relayed = false;
    if (locked) {
        try {
            reply = MessageArrive(item.bytes, item.peer, replied, relayed);
        } catch (const std::exception& e) {
            replied = relayed = false;
            capture_->clear();
            failure = QString::fromUtf8(e.what());
        }
        if (relayed) {
            waitForRelay(item.connection);
            return;
        }
        UnlockPath(lockName_);
    }
    // Without a reply the sender resends; the failure goes to the window or the log, never a dialog.
    if (replied)
        server_->reply(item.connection, reply);
    else
        server_->noReply(item.connection);
    if (!failure.isEmpty())
        report(failure);
    nextAfter();
}

void QvValidationService::Worker::nextAfter() {
    if (!syncTimer_->isActive())
        syncTimer_->start();
    lockWait_.start();
    if (!queue_.empty())
        schedule(0);
}

// ---- the relay ----------------------------------------------------------------------------------

bool QvValidationService::Worker::relayRunning() const {
    return relay_ && relay_->status() != QvMllpClientStatus::Stopped &&
           relay_->status() != QvMllpClientStatus::Unusable;
}

void QvValidationService::Worker::counts() {
    toOwner([lamp = relayLamp_, sent = sent_, acked = acked_](QvValidationService& owner) {
        owner.setRelayState(lamp, sent, acked);
    });
}

void QvValidationService::Worker::relayStatusChanged() {
    const bool lamp = relayRunning();
    if (lamp == relayLamp_)
        return;
    relayLamp_ = lamp;
    counts();
}

void QvValidationService::Worker::startRelay(const QString& host, quint16 port) {
    if (!relay_)
        return;
    relayHost_ = host;
    sent_ = acked_ = 0;
    relay_->setReceiveTimeout(setup_.Options.AckTimeoutSec * 1000);
    relay_->start(host, port);
    counts();
    if (relay_->status() == QvMllpClientStatus::Unusable)
        report(kRelayStartupErrorText + QStringLiteral("%1:%2 is no address to connect to").arg(host).arg(port), true);
}

void QvValidationService::Worker::stopRelay(bool save) {
    if (!relay_)
        return;
    const bool unusable = relay_->status() == QvMllpClientStatus::Unusable;
    relay_->stop();
    relayStatusChanged();
    if (unusable)
        report(kRelayUnusableText, true);
    if (save && setup_.Options.SaveSessionFiles && session_)
        session_->SaveSessionFiles(QDateTime::currentDateTime());
}

void QvValidationService::Worker::PassThroughSend(const QByteArray& bytes) {
    relayReply_.clear();
    const QByteArray text = relayText(bytes);
    relayedText_ = QString::fromLatin1(text);
    // A message that could not be written (the endpoint down) is not counted; its sender gets the
    // time-out text all the same.
    if (relay_->send(text))
        ++sent_;
    counts();
}

// A reply that does not answer the relayed message (the late answer to an earlier one, or one
// that comes while nothing is awaited) is dropped: it must never reach the next sender.
void QvValidationService::Worker::StorePassThroughReply(const QByteArray& bytes) {
    const QString reply = QString::fromLatin1(bytes);
    if (!waiting_ || !relayReply_.isEmpty() || !QvAck::answers(reply, relayedText_)) {
        qCInfo(lcValidationService, "A reply of the pass-through endpoint that answers no awaited message "
                                    "was dropped (%lld bytes)", qlonglong(bytes.size()));
        return;
    }
    relayReply_ = bytes;
    finishRelayWait(relayReply_, true);
}

// The connection is kept; the record holds what arrived with the fault (at most 64 KiB), the
// fault and the message relayed last.
void QvValidationService::Worker::relayReceiveError(const QString& text) {
    if (relay_ && relay_->status() == QvMllpClientStatus::Unusable) {
        report(kRelayStartupErrorText + text, true);
        return;
    }
    const QByteArray left = relay_ ? relay_->lastReceived().left(kReceiveErrorRecordMax) : QByteArray();
    const QString record = QString::fromLatin1(left) + u'\r' + text + QStringLiteral("\r\r") + relayedText_;
    recordReceiveError(record);
    report(kReceiveErrorText + record, true, QStringLiteral("Receive error of the pass-through client: ") + text);
}

// A framing fault of a sender's connection: its reason and byte counts go to the receive-error
// record, never the bytes (they can be patient data); the connection goes on or was closed as the
// listener's rules say.
void QvValidationService::Worker::listenerFault(quint64 connection, const QString& text) {
    const auto peer = peers_.find(connection);
    const QString record = QStringLiteral("Listener, connection from %1: %2")
                               .arg(peer == peers_.end() ? QStringLiteral("?") : peer->second, text);
    qCInfo(lcValidationService, "%s", qPrintable(record));
    recordReceiveError(record);
}

// The record goes to the session's receive-error log at once (its file synced with the next batch);
// a file that cannot be written is told, and the error is counted all the same.
void QvValidationService::Worker::recordReceiveError(const QString& record) {
    try {
        if (session_)
            session_->addReceiveError(record);
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    }
    if (syncTimer_ && !syncTimer_->isActive())
        syncTimer_->start();
    ++receiveErrors_;
    toOwner([count = receiveErrors_](QvValidationService& owner) { Q_EMIT owner.receiveErrorsCounted(count); });
}

void QvValidationService::Worker::waitForRelay(quint64 connection) {
    waiting_ = true;
    waitingConnection_ = connection;
    waitSteps_ = 0;
    if (setup_.Options.AckTimeoutSec <= 0) {
        finishRelayWait(kAckTimedOutText.toLatin1(), false);
        return;
    }
    waitTimer_->start();
}

void QvValidationService::Worker::relayWaitStep() {
    if (!waiting_)
        return;
    if (++waitSteps_ >= setup_.Options.AckTimeoutSec)
        finishRelayWait(kAckTimedOutText.toLatin1(), false);
}

void QvValidationService::Worker::finishRelayWait(const QByteArray& reply, bool answered) {
    waitTimer_->stop();
    waiting_ = false;
    if (answered) {
        ++acked_;
        counts();
    }
    relayedText_.clear();
    if (server_)
        server_->reply(waitingConnection_, reply);
    status(QString());
    UnlockPath(lockName_);
    nextAfter();
}

// ---- one message ------------------------------------------------------------------------------

// Only what the service would answer goes on to the relay's endpoint: the content is checked and
// parsed first, and refused content gets our own answer (non-HL7 content none).
QByteArray QvValidationService::Worker::MessageArrive(const QByteArray& bytes, const QString& peer, bool& replied,
                                                      bool& relayed) {
    const QvValidationServiceOptions& options = setup_.Options;
    const bool relaying = relayRunning();
    relayed = replied = false;
    usedPath_.clear();
    QStringList lines;
    const QString text = messageText(bytes, lines);
    TMsgProcStats record;
    QString reply;
    QString refused;
    if (IsHL7Content(text, bytes, record)) {
        session_->addMessage(text);
        record = ParseAndValidate(lines, !options.NoValidation, refused);
        if (refused.isEmpty())
            checkSyntax(text, record);
        const bool parsed = refused.isEmpty() && capture_->Captured() && capture_->Captured()->HeaderUsable;
        if (relaying && parsed) {
            PassThroughSend(bytes);
            // The endpoint's reply is awaited after the row, by the caller.
            status(QStringLiteral("Pass through ACK from endpoint ") + relayHost_);
            relayed = true;
        } else if (options.AckReturn || relaying) {
            status(QStringLiteral("Returning Acknowledgment ") + relayHost_);
            reply = ownAck(text, record, refused);
            replied = true;
        }
    }
    const QvStatsRow row = AddStatsRow(peer, text.size(), record);
    session_->appendStatsLine(row);
    if (!record.Rejected)
        toOwner([text, chosen = usedPath_, validated = !options.NoValidation](QvValidationService& owner) {
            Q_EMIT owner.messageShown(text, chosen, validated);
        });
    if (options.SaveSessionFiles && !record.Rejected) {
        if (options.SaveDiscrete)
            session_->saveDiscreteMessage(row, lines);
        if (const QvFindingList found = findings(); findingCount(found) >= 2)
            session_->saveReport(found.lines(), record.ProfileUsed, text);
    }
    capture_->clear();
    if (!relayed)
        status(QString());
    return QvAck::replyBytes(reply);
}

// Our acknowledgement of the message just processed: a refusal when it was refused unparsed (for
// the reason refused) or could not be parsed.
QString QvValidationService::Worker::ownAck(const QString& text, const TMsgProcStats& record, const QString& refused) {
    const QvValidationServiceOptions& options = setup_.Options;
    const bool xml = record.Encoding == QLatin1String("XML");
    QvValidationResult* result = capture_->Captured();
    if (!refused.isEmpty() || !result)
        return QvAck::replyText(QvAck::refusal(
            text, refused.isEmpty() ? QStringLiteral("The message holds no line to parse") : refused, xml,
            options.UseAppAck));
    return QvAck::replyText(QvAck::ofResult(*result, options.UseAppAck, options.ForceAccept));
}

bool QvValidationService::Worker::IsHL7Content(const QString& text, const QByteArray& bytes, TMsgProcStats& record) {
    if (QvValidationSession::isHl7Content(text))
        return true;
    record.Rejected = true;
    record.ProfileUsed = QStringLiteral("Non HL7 Message Content");
    record.Result = QStringLiteral("NA");
    record.Encoding = QStringLiteral("Unk");
    record.MsgType = record.EventType = QStringLiteral("NA");
    record.Size = text.size();
    if (setup_.Options.SaveSessionFiles)
        session_->saveRejected(bytes);
    return false;
}

void QvValidationService::Worker::checkSyntax(const QString& text, TMsgProcStats& record) {
    THLMessage* message = capture_->CapturedMessage();
    if (!message)
        return;
    if (record.Encoding == QLatin1String("ER7") && setup_.Options.Er7WellFormed)
        message->SyntaxValid = CheckMessageSyntax(syntax_, *message, text);
    record.WellFormed = message->SyntaxValid;
}

TMsgProcStats QvValidationService::Worker::ParseAndValidate(QStringList lines, bool validate, QString& refused) {
    TMsgProcStats record;
    QElapsedTimer total;
    total.start();
    const QString text = lines.join(u'\r');
    record.Size = text.size();
    record.Encoding = QStringLiteral("ER7");
    refused = separatorRefusal(text, lines, setup_.Options.MaxSeparators);
    if (!refused.isEmpty()) {
        record.Result = QStringLiteral("Fail");
        return record;
    }
    capture_->ProfileTree = current_ ? &current_->MsgTree : nullptr;
    capture_->BranchNodes = nullptr;
    capture_->Header = current_ ? current_->CurrentHeader() : nullptr;
    capture_->parseMessage(false, true, lines);
    if (const THLMessage* message = capture_->CapturedMessage())
        record.Encoding = message->MsgEncoding;
    // A message whose header gave nothing to parse is refused: it fails whatever is checked.
    if (!capture_->Captured() || !capture_->Captured()->HeaderUsable)
        record.Result = QStringLiteral("Fail");
    profileMessage();
    record.ParseMs = total.elapsed();
    if (validate && !capture_->CaptureTree().isEmpty() && capture_->CapturedMessage())
        validateAgainstChoice(record);
    record.TotalMs = total.elapsed();
    return record;
}

// The profile MSH-21 names serves this message only: the next one without MSH-21 (or naming an
// unknown id) goes to the session's own profile again, whoever sent it.
void QvValidationService::Worker::validateAgainstChoice(TMsgProcStats& record) {
    QElapsedTimer clock;
    clock.start();
    const TMsgStats* own = current_ ? current_->CurrentHeader() : nullptr;
    const QvProfileChoice choice = SelectProfileByMsh21(*capture_->CapturedMessage(),
                                                        own ? own->QVNProfileID : QString(), currentPath_,
                                                        setup_.Registry);
    QvProfileDocument* used = current_;
    bool named = !choice.line.isEmpty();
    if (choice.registered) {
        const auto cached = loaded_.find(choice.id.toUpper());
        QString error;
        used = cached != loaded_.end() ? cached->second.document.get()
                                       : loadProfile(choice.path(), error, false, choice.id);
        if (!used) {
            report(QStringLiteral("The profile %1 named in MSH-21 could not be loaded: %2").arg(choice.path(), error));
            used = current_;
            named = false;
        }
    }
    usedPath_ = named && used != current_ ? choice.path() : QString();
    const QString name = named ? QFileInfo(choice.path()).fileName() : profileName_;
    record.ProfileUsed = named ? choice.line : u'=' + profileName_;
    if (!used) {
        // No profile open and none named: the message is parsed (and profiled) only.
        record.Result = QStringLiteral("NA");
        return;
    }
    showProfile(name, *used->CurrentHeader());
    status(QStringLiteral("Validating against profile: ") + name);
    const TMsgStats* header = used->CurrentHeader();
    record.MsgType = header->MsgType;
    record.EventType = header->EventType;
    capture_->Header = used->CurrentHeader();
    capture_->BranchFiles.tables = capture_->Header->HL7TableStg;
    QvFindingList walked;
    capture_->BranchNodes = branchNodesOf(used);
    capture_->ValidateInstance(false, &used->MsgTree, walked, capture_->CaptureTree());
    capture_->BranchNodes = nullptr;
    record.Result = findings().isEmpty() ? QStringLiteral("Success") : QStringLiteral("Fail");
    record.ValidateMs = clock.elapsed();
}

// "Validation Profile", "Msg Type" and "Event Type" follow the profile of the message just
// validated when it differs from the last one shown.
void QvValidationService::Worker::showProfile(const QString& name, const TMsgStats& header) {
    if (name == shownProfile_ || !owner_)
        return;
    shownProfile_ = name;
    toOwner([name, type = header.MsgType, event = header.EventType](QvValidationService& owner) {
        Q_EMIT owner.profileChanged(name, type, event);
    });
}

QvStatsRow QvValidationService::Worker::AddStatsRow(const QString& client, qint64 size, const TMsgProcStats& record) {
    QvStatsRow row;
    row.number = nextRow_++;
    row.client = client;
    row.result = QStringLiteral("NA");
    const THLMessage* message = capture_->CapturedMessage();
    if (!setup_.Options.NoValidation && !record.Rejected) {
        if (message) {
            row.msgType = message->MT;
            row.eventType = message->ET;
        }
        row.result = record.Result;
    }
    row.size = size;
    row.parseMs = record.ParseMs;
    row.validateMs = record.ValidateMs;
    row.totalMs = record.TotalMs;
    row.encoding = record.Encoding;
    if (record.Encoding == QLatin1String("ER7") && setup_.Options.Er7WellFormed)
        row.wellFormed = record.WellFormed ? QStringLiteral("Yes") : QStringLiteral("No");
    const QStringList failed = row.result == QLatin1String("Fail") ? findings().lines() : QStringList();
    toOwner([row, failed](QvValidationService& owner) { owner.addRow(row, failed); });
    return row;
}

void QvValidationService::Worker::ValidateMessagesInFile(const QString& path, int firstNumber) {
    if (waiting_) {
        // The relayed message's capture and findings stay until its reply is returned.
        QTimer::singleShot(kLockRetryMs, this, [this, path, firstNumber] {
            try {
                ValidateMessagesInFile(path, firstNumber);
            } catch (const std::exception& e) {
                report(QString::fromUtf8(e.what()));
            }
        });
        return;
    }
    Q_UNUSED(firstNumber)  // the parse counter of instance profiling, which stays off here
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("Messages file %1 could not be read: %2").arg(path, file.errorString()));
        return;
    }
    QStringList source = QvMessageText::split(file.readAll());
    QStringList block;
    int messages = 0;
    while (TakeNextBlock(source, block)) {
        if (block.isEmpty())
            continue;
        const QString text = block.join(u'\r');
        refreshOptions();
        session_->addMessage(text);
        ++messages;
        QString refused;
        TMsgProcStats record = ParseAndValidate(block, !setup_.Options.NoValidation, refused);
        if (refused.isEmpty())
            checkSyntax(text.trimmed() + u'\r', record);
        else
            report(QStringLiteral("Message %1 of %2: ").arg(messages).arg(path) + refused);
        const QvStatsRow row = AddStatsRow(QStringLiteral("NA"), text.size(), record);
        session_->appendStatsLine(row);
        if (const QvFindingList found = findings(); setup_.Options.SaveSessionFiles && findingCount(found) >= 2)
            session_->saveReport(found.lines());
        capture_->clear();
    }
    if (!syncTimer_->isActive())
        syncTimer_->start();
    toOwner([path, messages](QvValidationService& owner) { Q_EMIT owner.fileValidated(path, messages); });
}

// ---- the owner's side ---------------------------------------------------------------------------

QvValidationService::QvValidationService(QObject* parent)
    : QObject(parent), options_(std::make_shared<SharedOptions>()) {
    qRegisterMetaType<QvStatsRow>("QvStatsRow");
}

QvValidationService::~QvValidationService() {
    if (isOpen())
        close(options().SaveSessionFiles);
}

void QvValidationService::setOptions(const QvValidationServiceOptions& options) {
    QvValidationServiceOptions value = options;
    value.AckTimeoutSec = ackTimeoutSec_;
    options_->set(value);
}

QvValidationServiceOptions QvValidationService::options() const { return options_->get(); }

bool QvValidationService::open(const QvValidationServiceSetup& setup) {
    if (isOpen())
        return true;
    QvPrompter& prompter = QvPrompter::current();
    if (setup.ProfileFile.isEmpty() && setup.RequireProfile) {
        prompter.beep();
        prompter.showMessage(kNoProfileText);
        return false;
    }
    ackTimeoutSec_ = qBound(0, setup.Options.AckTimeoutSec, kMaxAckTimeoutSec);
    setOptions(setup.Options);
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("QvValidationService"));
    worker_ = new Worker(setup, options_, this);
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    QString folder, refusal;
    const QString thrown = runOnWorker([&] { refusal = worker_->openSession(folder); });
    const QString error = refusal.isEmpty() ? thrown : refusal;
    if (!error.isEmpty()) {
        runOnWorker([&] { worker_->end(false); });
        ended(QString(), true);
        prompter.beep();
        prompter.showMessage(error);
        return false;
    }
    sessionFolder_ = folder;
    if (relayWanted_)
        startRelayWorker();
    if (profilingPending_) {
        profilingPending_ = false;
        startProfiling(profilingOptions_, validateToo_);
    }
    return true;
}

bool QvValidationService::listen(int port, const QHostAddress& address, const QString& serviceIp) {
    if (!isOpen())
        return false;
    if (isRunning())
        return true;
    quint16 actual = 0;
    QString refusal;
    const QString error = runOnWorker([&] { refusal = worker_->listen(port, address, serviceIp, actual); });
    if (!refusal.isEmpty() || !error.isEmpty()) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(refusal.isEmpty() ? error : refusal);
        return false;
    }
    port_ = actual;
    address_ = address;
    return true;
}

QString QvValidationService::listeningText() const {
    return isRunning() ? QvMllp::listeningText(address_, port_) : QString();
}

void QvValidationService::stopListening() {
    if (!isRunning())
        return;
    const QString error = runOnWorker([&] { worker_->stopListening(); });
    port_ = 0;
    address_.clear();
    if (!error.isEmpty())
        Q_EMIT errorReported(error);
}

void QvValidationService::activate(const QDateTime& start, const QString& port, const QString& profile,
                                   const QString& msgType, const QString& eventType) {
    if (!isOpen())
        return;
    // Queued, not awaited: a window's activation never waits for a file being validated.
    QMetaObject::invokeMethod(worker_, [worker = worker_, start, port, profile, msgType, eventType] {
        worker->activate(start, port, profile, msgType, eventType);
    });
}

bool QvValidationService::start(const QvValidationServiceSetup& setup) {
    if (isRunning())
        return true;
    if (!open(setup))
        return false;
    if (!listen(setup.Port, setup.Address, setup.ServiceIp)) {
        close(false);
        return false;
    }
    QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->activateOwn(QDateTime::currentDateTime()); });
    return true;
}

void QvValidationService::close(bool keep) {
    if (!isOpen())
        return;
    bool saved = true;
    const QString error = runOnWorker([&] { saved = worker_->end(keep); });
    ended(error, saved);
}

// The service thread ends with the session; the relay and profiling stop with it.
void QvValidationService::ended(const QString& error, bool saved) {
    thread_->quit();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    worker_ = nullptr;
    port_ = 0;
    address_.clear();
    sessionFolder_.clear();
    setRelayState(false, relaySent_, relayAcked_);
    // The profiles were saved or lost with the worker: a new session begins without them.
    profiling_ = false;
    if (!saved)
        profilingSaveFailed();
    if (!error.isEmpty())
        Q_EMIT errorReported(error);
}

void QvValidationService::profilingSaveFailed() {
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(kProfilingSaveFailedText);
}

void QvValidationService::startNewSession(bool keep, bool newProfiling) {
    if (!isOpen())
        return;
    model_.clear();
    QString folder;
    bool saved = true;
    const QString error = runOnWorker([&] { folder = worker_->newSession(keep, newProfiling, saved); });
    if (!folder.isEmpty())
        sessionFolder_ = folder;
    if (!saved)
        profilingSaveFailed();
    if (!error.isEmpty())
        Q_EMIT errorReported(error);
}

void QvValidationService::validateFile(const QString& path, int firstNumber) {
    if (!isOpen())
        return;
    QMetaObject::invokeMethod(worker_, [worker = worker_, owner = QPointer<QvValidationService>(this), path,
                                        firstNumber] {
        try {
            worker->ValidateMessagesInFile(path, firstNumber);
        } catch (const std::exception& e) {
            if (owner)
                QMetaObject::invokeMethod(owner, [owner, text = QString::fromUtf8(e.what())] {
                    if (owner)
                        Q_EMIT owner->errorReported(text);
                });
        }
    });
}

void QvValidationService::setRegistry(const QvProfileRegistry& registry) {
    if (isOpen())
        QMetaObject::invokeMethod(worker_, [worker = worker_, registry] { worker->setRegistry(registry); });
}

void QvValidationService::addRow(const QvStatsRow& row, const QStringList& findings) {
    model_.append(row, findings);
    Q_EMIT messageProcessed(row);
}

// ---- the relay, owner's side --------------------------------------------------------------------

bool QvValidationService::connectRelay(const QString& host, const QString& port) {
    if (relayRunning_)
        return true;
    QvPrompter& prompter = QvPrompter::current();
    const QString refusal = port.trimmed().isEmpty() ? kEnterRelayPortText
                            : host.trimmed().isEmpty() ? kEnterRelayIpText
                                                       : QString();
    if (!refusal.isEmpty()) {
        prompter.beep();
        prompter.showMessage(refusal);
        return false;
    }
    bool number = false;
    const int value = port.trimmed().toInt(&number);
    relayWanted_ = true;
    relayHost_ = host.trimmed();
    relayPort_ = number && value > 0 && value <= 65535 ? quint16(value) : 0;
    relaySent_ = relayAcked_ = 0;
    Q_EMIT relayCountsChanged(0, 0);
    if (isOpen())
        startRelayWorker();
    return true;
}

void QvValidationService::startRelayWorker() {
    QMetaObject::invokeMethod(worker_, [worker = worker_, timeout = ackTimeoutSec_, host = relayHost_,
                                        port = relayPort_] {
        worker->setAckTimeout(timeout);
        worker->startRelay(host, port);
    });
}

void QvValidationService::disconnectRelay(bool saveSession) {
    relayWanted_ = false;
    if (!isOpen()) {
        setRelayState(false, relaySent_, relayAcked_);
        return;
    }
    const QString error = runOnWorker([&] { worker_->stopRelay(saveSession); });
    if (!error.isEmpty())
        Q_EMIT relayError(kRelayStopErrorText + error);
}

bool QvValidationService::setAckTimeout(int seconds) {
    if (relayRunning_) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(kAckTimeoutLockedText);
        return false;
    }
    ackTimeoutSec_ = qBound(0, seconds, kMaxAckTimeoutSec);
    if (isOpen())
        QMetaObject::invokeMethod(worker_, [worker = worker_, timeout = ackTimeoutSec_] { worker->setAckTimeout(timeout); });
    return true;
}

void QvValidationService::setRelayState(bool running, int sent, int acked) {
    const bool lamp = running != relayRunning_;
    const bool numbers = sent != relaySent_ || acked != relayAcked_;
    relayRunning_ = running;
    relaySent_ = sent;
    relayAcked_ = acked;
    if (lamp)
        Q_EMIT relayRunningChanged(running);
    if (numbers)
        Q_EMIT relayCountsChanged(sent, acked);
}

// ---- instance profiling, owner's side -----------------------------------------------------------

bool QvValidationService::startProfiling(const QvProfilingOptions& options, bool validateToo) {
    profilingOptions_ = options;
    validateToo_ = validateToo;
    if (!isOpen()) {
        profilingPending_ = true;
        return true;
    }
    bool saved = true;
    QvValidationServiceOptions current = this->options();
    current.NoValidation = !validateToo;
    setOptions(current);
    const QString error = runOnWorker([&] { saved = worker_->startProfiling(options); });
    profiling_ = error.isEmpty();
    if (!saved)
        profilingSaveFailed();
    if (!error.isEmpty())
        Q_EMIT errorReported(error);
    return saved && profiling_;
}

void QvValidationService::stopProfiling() {
    profilingPending_ = false;
    profiling_ = false;
    if (isOpen())
        QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->stopProfiling(); }, Qt::BlockingQueuedConnection);
}

QStringList QvValidationService::profilingElements() const {
    if (profilingOptions_.ids.isEmpty() && !profiling_ && !profilingPending_)
        return {};
    return QStringList{QStringLiteral("Msg#")} + profilingOptions_.ids;
}

QString QvValidationService::runOnWorker(const std::function<void()>& work) {
    QString error;
    QMetaObject::invokeMethod(
        worker_,
        [&] {
            try {
                work();
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        },
        Qt::BlockingQueuedConnection);
    return error;
}
