#pragma once
// Cutting texts of many messages into messages, and MLLP frames in two forms:
// - the frames of the generation session files: VT, the message's lines each followed by CR, FS,
//   CR, CR (two carriage returns after FS: the form those files have always had);
// - the wire frame of the MLLP connection: VT, the message, FS, CR, and the unframer that reads
//   such frames back from a byte stream and names each fault it meets.
// Nothing here touches a socket or a file; one unframer per connection, used by one thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

inline constexpr char kMllpStartBlock = '\x0B';  // VT
inline constexpr char kMllpEndBlock = '\x1C';    // FS
inline constexpr char kMllpCarriageReturn = '\r';

// The largest message a peer may send in one frame. Messages that carry embedded documents run to
// several megabytes; a peer that never sends the end block must not take more memory than this.
inline constexpr qsizetype kMllpMaxFrameSize = 16 * 1024 * 1024;

// ---- texts of many messages ----
// Cuts lines into messages: a line whose first three characters are "MSH" starts a new message,
// an empty line (after trimming) ends the current one; lines belong to the message they follow.
// Each message is one text of its lines, each followed by CR LF. No message is made of nothing.
void SplitMessages(const QStringList& lines, QStringList& messages);
// The session-file frames: runs of non-empty lines (after trimming) separated by empty lines only
// (not by MSH); each run becomes VT + its trimmed lines each followed by CR + FS + CR + CR. The
// last line belongs to the last frame; empty runs make no frame.
void FrameMessagesMllp(const QStringList& lines, QStringList& frames);

// ---- the wire frame ----

namespace QvMllp {

// VT + message + FS + CR. An HL7 message holds neither VT nor FS; one that did would be cut there
// by the unframer.
QByteArray frameMessage(QByteArrayView message);

}  // namespace QvMllp

enum class QvMllpFault {
    NoStartBlock,        // bytes outside a frame that are not a start block; skipped to the next VT
    EndWithoutCr,        // FS followed by another byte than CR (or by the end of the input); frame dropped
    Oversize,            // a frame larger than the maximum; dropped up to its end block or the next start block
    IncompleteFrame,     // the input ended inside a frame
    FrameRestarted,      // a start block inside a frame; the unfinished frame dropped, a new one begun
};

// A frame read, or a fault met, in the order of the input.
struct QvMllpEvent {
    bool isFrame = false;
    QByteArray message;  // a frame's message, without VT and FS CR
    QvMllpFault fault = QvMllpFault::NoStartBlock;
    QString text;        // a fault's description: what was expected and what was found
};

// Reads wire frames from a byte stream fed in chunks of any size. Outside a frame, CR and LF are
// skipped without a fault: some senders end a frame with FS CR LF, and the session files with FS
// CR CR. A VT never belongs to a message: inside a frame it means the sender cut the frame short and
// began again, so the unfinished frame is dropped (a fault, unless it was already dropped as
// oversize) and a new one begins; kept as data, the two would be read as one message.
// Fault texts give counts and byte values, never message content (it can be patient data).
class QvMllpUnframer {
public:
    explicit QvMllpUnframer(qsizetype maxFrameSize = kMllpMaxFrameSize) : maxFrameSize_(maxFrameSize) {}

    // The frames and faults the bytes complete, in order.
    std::vector<QvMllpEvent> feed(QByteArrayView bytes);
    // The end of the input (the peer closed): the faults of what is left unfinished.
    std::vector<QvMllpEvent> finish();
    // A start block was read and its frame has not ended: a close or time-out now cuts it short.
    bool inFrame() const { return state_ == State::InFrame || state_ == State::AfterEnd; }
    // The message bytes of the frame begun so far.
    const QByteArray& partial() const { return buffer_; }
    void reset();

private:
    enum class State { Idle, InFrame, AfterEnd, Discarding, AfterDiscardEnd };
    void flushSkipped(std::vector<QvMllpEvent>& events);
    static QvMllpEvent fault(QvMllpFault kind, const QString& text);

    qsizetype maxFrameSize_;
    State state_ = State::Idle;
    QByteArray buffer_;
    qsizetype skipped_ = 0;  // bytes skipped outside a frame since the last report
};

// One whole wire frame. ok with the message when the bytes are exactly one frame (CR and LF after
// it allowed); otherwise error holds the first fault's text.
struct QvMllpUnframed {
    bool ok = false;
    QByteArray message;
    QString error;
};

namespace QvMllp {

QvMllpUnframed unframeMessage(QByteArrayView frame, qsizetype maxFrameSize = kMllpMaxFrameSize);

}  // namespace QvMllp
