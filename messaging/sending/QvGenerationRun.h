#pragma once
// One run of the generation tab as a timer-driven state machine: a build over entries and passes,
// a read/send of the messages of a file, or a resend of the "Generated Messages" pane. Each step
// returns to the event loop (the connect wait, the ACK wait and the lag are timers and the
// client's signals), so no nested event loop runs and Stop, the tray and the client buttons stay
// usable. StopRequested is seen where the run tests it: before each pass and each entry of a
// build, after each message of a read/send or resend; it is cleared when seen.
//
// The run knows the steps and their order; what a step shows or builds is the tab's, through the
// hooks. One run at a time; start answers false while one is active.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QvHl7Client;

struct QvGenerationRunSettings {
    bool AcceptAck = true;       // "Accept Ack": wait for a reply and record it
    int AckTimeoutSeconds = 30;  // the rounded "ACK Timeout"
    bool DisconnectAfter = false;
    int LagSeconds = 0;          // "Lag time(sec) between messages sent from file"
};

// What a build entry gives: the message to send and the production's output for the pane (empty
// for a raw-text entry, whose pane gets only the blank line).
struct QvBuiltEntry {
    QString message;
    QString paneText;
};

class QvGenerationRun : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, Build, ReadSend, Resend };

    explicit QvGenerationRun(QvHl7Client& client, QObject* parent = nullptr);

    // ---- hooks of the tab ----
    std::function<QvBuiltEntry(const QString& entry)> BuildEntry;
    std::function<void(const QString& text)> AppendGenerated;  // a text (or "" for an empty line)
    std::function<void(const QString& text)> AppendAck;
    std::function<void()> FlushCheck;        // after a build entry's output: flush the panes when due
    std::function<void()> MessageCounted;    // "#Msg Gen" + 1
    std::function<void(int)> MessagesShown;  // read/send: "#Msg Gen" := n
    std::function<void()> AckCounted;        // "#ACK Rec'd" + 1 and the session counter
    std::function<void(qint64 size)> MessageSent;  // the message's size into the statistics
    std::function<void()> PassStarted;
    std::function<void()> Finished;

    bool StopRequested = false;
    Kind kind() const { return kind_; }
    bool active() const { return kind_ != Kind::None; }
    // The messages handled so far in this run.
    int processed() const { return processed_; }

    bool startBuild(const QStringList& entries, int passes, const QvGenerationRunSettings& settings);
    // limit 0 or less: 9999.
    bool startReadSend(const QStringList& fileLines, int limit, const QvGenerationRunSettings& settings);
    // limit 0 or less: 99999.
    bool startResend(const QStringList& paneLines, int limit);

    // Runs of lines that are not empty once trimmed, in order; empty lines only separate.
    static QList<QStringList> splitMessages(const QStringList& lines);
    // Each line trimmed and followed by CR.
    static QString messageText(const QStringList& lines);

private:
    enum class Step { Idle, Next, Sending, AckWait, Lag, ReadSendLag };
    // A run of kind starts unless one is active.
    bool begin(Kind kind, const QvGenerationRunSettings& settings);
    void schedule(int ms);
    void advance();
    void buildNext();
    void readSendNext();
    void resendNext();
    void afterSend(bool sent);
    void afterAck();
    void finishMessage();
    void finishReadSendMessage();
    void finish();
    bool stopSeen();

    QvHl7Client& client_;
    QTimer timer_;
    Kind kind_ = Kind::None;
    Step step_ = Step::Idle;
    QvGenerationRunSettings settings_;
    QStringList entries_;
    QList<QStringList> messages_;
    int passes_ = 0, pass_ = 0, entry_ = 0, limit_ = 0, processed_ = 0;
    bool sent_ = false;
};
