/*
 * Runs one generation run as a state machine on a single-shot timer and the client's signals.
 * step_ says what the next timeout or signal means, and each step sets it before it starts the
 * timer or a send. A build walks the entries within passes, building, showing and sending each
 * one. A read/send or a resend sends the messages of the file or the pane in turn. After a send,
 * the run waits for an ACK or goes on. It records the reply, then a lag leads back to advance.
 * finish clears the kind, which ends active().
 */
#include "messaging/sending/QvGenerationRun.h"

#include "messaging/sending/QvHl7Client.h"
#include "platform/QvText.h"

QvGenerationRun::QvGenerationRun(QvHl7Client& client, QObject* parent) : QObject(parent), client_(client) {
    timer_.setSingleShot(true);
    // One timer serves every wait, and step_ tells which wait ended; Lag and Next both just
    // advance.
    connect(&timer_, &QTimer::timeout, this, [this] {
        switch (step_) {
        case Step::AckWait:
            afterAck();
            break;
        case Step::ReadSendLag:
            finishReadSendMessage();
            break;
        case Step::Lag:
        case Step::Next:
            step_ = Step::Next;
            advance();
            break;
        default:
            break;
        }
    });
    connect(&client_, &QvHl7Client::sendFinished, this, [this](bool sent) {
        // A signal outside its matching step is ignored, so a late result from the client cannot
        // move a run that has already gone on.
        if (step_ == Step::Sending)
            afterSend(sent);
    });
    connect(&client_, &QvHl7Client::ackReplyChanged, this, [this] {
        if (step_ == Step::AckWait) {
            // A reply ends the ACK wait early, and stopping the timer keeps the pending timeout
            // from firing later.
            timer_.stop();
            afterAck();
        }
    });
}

QList<QStringList> QvGenerationRun::splitMessages(const QStringList& lines) {
    QList<QStringList> messages;
    QStringList current;
    for (const QString& line : lines) {
        // Example: the lines "A", "", " ", "B", "C" give two messages, [A] and [B, C].
        if (QvText::trim(line).isEmpty()) {
            if (!current.isEmpty())
                messages << current;
            current.clear();
        } else {
            current << line;
        }
    }
    if (!current.isEmpty())
        messages << current;
    return messages;
}

QString QvGenerationRun::messageText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += QvText::trim(line) + QLatin1Char('\r');
    return text;
}

bool QvGenerationRun::begin(Kind kind, const QvGenerationRunSettings& settings) {
    if (active())
        return false;
    kind_ = kind;
    settings_ = settings;
    pass_ = entry_ = processed_ = 0;
    return true;
}

bool QvGenerationRun::startBuild(const QStringList& entries, int passes, const QvGenerationRunSettings& settings) {
    if (!begin(Kind::Build, settings))
        return false;
    entries_ = entries;
    passes_ = passes;
    // A zero timer lets start return to its caller first, so the first step runs from the event
    // loop.
    schedule(0);
    return true;
}

bool QvGenerationRun::startReadSend(const QStringList& fileLines, int limit, const QvGenerationRunSettings& settings) {
    if (!begin(Kind::ReadSend, settings))
        return false;
    messages_ = splitMessages(fileLines);
    limit_ = limit <= 0 ? 9999 : limit;
    schedule(0);
    return true;
}

bool QvGenerationRun::startResend(const QStringList& paneLines, int limit) {
    if (!begin(Kind::Resend, QvGenerationRunSettings()))
        return false;
    messages_ = splitMessages(paneLines);
    limit_ = limit <= 0 ? 99999 : limit;
    schedule(0);
    return true;
}

void QvGenerationRun::schedule(int ms) {
    step_ = Step::Next;
    timer_.start(ms);
}

bool QvGenerationRun::stopSeen() {
    if (!StopRequested)
        return false;
    StopRequested = false;
    return true;
}

void QvGenerationRun::advance() {
    switch (kind_) {
    case Kind::Build:
        buildNext();
        break;
    case Kind::ReadSend:
        readSendNext();
        break;
    case Kind::Resend:
        resendNext();
        break;
    case Kind::None:
        break;
    }
}

void QvGenerationRun::buildNext() {
    // Past the last entry, the next pass begins at entry 0.
    if (entry_ >= entries_.size()) {
        entry_ = 0;
        ++pass_;
    }
    if (entry_ == 0) {
        // Example: with passes 2 and three entries, pass_ reaches 2 after the sixth entry, and the
        // run ends there.
        if (stopSeen() || pass_ >= passes_ || entries_.isEmpty()) {
            finish();
            return;
        }
        if (PassStarted)
            PassStarted();
    }
    if (stopSeen()) {
        finish();
        return;
    }
    QvBuiltEntry built;
    try {
        built = BuildEntry(entries_.at(entry_));
    } catch (...) {
        // The error goes on to the program's handler; the run's end steps still run.
        finish();
        throw;
    }
    ++entry_;
    if (!built.paneText.isEmpty())
        AppendGenerated(built.paneText);
    if (FlushCheck)
        FlushCheck();
    AppendGenerated(QString());
    ++processed_;
    if (MessageCounted)
        MessageCounted();
    // With the client not armed, the built message is only shown and counted, and the lag follows.
    if (!client_.ClientArmed) {
        finishMessage();
        return;
    }
    if (MessageSent)
        MessageSent(built.message.size());
    // The no-ACK text is set before the send, so afterSend can tell whether a reply came in
    // meanwhile.
    client_.AckReply = kNoAckText;
    step_ = Step::Sending;
    client_.SendHl7Message(built.message);
}

void QvGenerationRun::readSendNext() {
    if (entry_ >= messages_.size() || entry_ >= limit_) {
        finish();
        return;
    }
    sent_ = false;
    // Without a connection, nothing is sent: afterAck still counts the message, and after the lag
    // it is shown with sent_ false, so no reply is recorded.
    if (client_.connected()) {
        client_.AckReply = kNoAckText;
        step_ = Step::Sending;
        client_.SendHl7Message(messageText(messages_.at(entry_)));
        return;
    }
    afterAck();
}

void QvGenerationRun::resendNext() {
    if (entry_ >= messages_.size() || entry_ >= limit_) {
        finish();
        return;
    }
    // A resend waits neither for a reply nor for the lag.
    step_ = Step::Sending;
    client_.SendHl7Message(messageText(messages_.at(entry_)));
}

void QvGenerationRun::afterSend(bool sent) {
    sent_ = sent;
    if (kind_ == Kind::Resend) {
        ++entry_;
        ++processed_;
        if (stopSeen())
            finish();
        else
            schedule(0);
        return;
    }
    // A message that never went out has no reply to wait for; the no-ACK text stands.
    if (!settings_.AcceptAck || !sent || client_.AckReply != kNoAckText) {
        afterAck();
        return;
    }
    step_ = Step::AckWait;
    // Example: AckTimeoutSeconds 30 waits 30000 ms, and a negative value waits 0 ms.
    timer_.start(qMax(0, settings_.AckTimeoutSeconds) * 1000);
}

void QvGenerationRun::afterAck() {
    step_ = Step::Idle;
    if (kind_ == Kind::ReadSend) {
        ++processed_;
        if (MessagesShown)
            MessagesShown(processed_);
        // The rest of the message's steps follow the lag.
        step_ = Step::ReadSendLag;
        timer_.start(qMax(0, settings_.LagSeconds) * 1000);
        return;
    }
    if (settings_.AcceptAck) {
        QString reply = client_.AckReply;
        AppendAck(reply.replace(QLatin1Char('\r'), QLatin1String("\r\n")));
        if (AckCounted)
            AckCounted();
    }
    if (settings_.DisconnectAfter)
        client_.StopHl7Client();
    finishMessage();
}

void QvGenerationRun::finishReadSendMessage() {
    // entry_ still names the message just handled, because readSendNext left it there and only
    // this step moves it on.
    const QStringList& lines = messages_.at(entry_);
    ++entry_;
    AppendGenerated(lines.join(QLatin1Char('\n')));
    AppendGenerated(QString());
    if (sent_ && settings_.AcceptAck) {
        QString reply = client_.AckReply;
        AppendAck(reply.replace(QLatin1Char('\r'), QLatin1String("\r\n")));
        if (AckCounted)
            AckCounted();
    }
    if (settings_.DisconnectAfter)
        client_.StopHl7Client();
    if (stopSeen())
        finish();
    else
        schedule(0);
}

void QvGenerationRun::finishMessage() {
    step_ = Step::Lag;
    timer_.start(qMax(0, settings_.LagSeconds) * 1000);
}

void QvGenerationRun::finish() {
    // Stopping the timer drops any pending wait, so no step runs after the end.
    timer_.stop();
    step_ = Step::Idle;
    kind_ = Kind::None;
    if (Finished)
        Finished();
}
