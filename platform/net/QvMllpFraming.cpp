/*
 * Helpers for HL7 text and MLLP frames. SplitMessages groups text lines into messages.
 * FrameMessagesMllp wraps groups of trimmed lines into framed strings, and frameMessage frames one
 * byte message. QvMllpUnframer is a state machine that keeps its state across feed calls, so a
 * frame may arrive in any number of chunks. It goes from Idle to InFrame, then AfterEnd, then back
 * to Idle; an oversize frame passes through Discarding and AfterDiscardEnd instead. finish reports
 * whatever the input left open and resets, and unframeMessage runs one unframer over a single
 * buffer that must hold exactly one frame.
 */
#include "platform/net/QvMllpFraming.h"

#include "platform/QvText.h"

#include <cstring>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The position of the first c in [from, to); -1 when there is none.
qsizetype indexOfByte(QByteArrayView bytes, char c, qsizetype from, qsizetype to) {
    // An empty or reversed range finds nothing and never reaches memchr.
    if (from >= to)
        return -1;
    const void* found = std::memchr(bytes.data() + from, c, size_t(to - from));
    return found ? static_cast<const char*>(found) - bytes.data() : -1;
}

// Where the frame being read stops in bytes from i on: at its end block, at a start block before
// that, or at the end of the bytes (both -1).
struct FrameStop {
    qsizetype end;
    qsizetype restart;
    // Scanning "ab", start block, "cd", end block from 0 gives end 5 and restart 2, so at is 2 and
    // the two bytes before the start block are taken.
    qsizetype at(qsizetype n) const { return restart >= 0 ? restart : end >= 0 ? end : n; }
};

FrameStop findFrameStop(QByteArrayView bytes, qsizetype i) {
    const qsizetype end = indexOfByte(bytes, kMllpEndBlock, i, bytes.size());
    // The start block is searched for only before the end block, so restart is set only when it
    // comes first.
    return {end, indexOfByte(bytes, kMllpStartBlock, i, end < 0 ? bytes.size() : end)};
}

QString hexByte(char c) {
    // A byte of 10 gives "a", then "A", then "0A", and so "0x0A".
    return QStringLiteral("0x") + QString::number(uint(uchar(c)), 16).toUpper().rightJustified(2, u'0');
}

}  // namespace

// A blank line or a line beginning "MSH" closes the current message; the lines "MSH|a", "PID|b",
// "MSH|c" give "MSH|a\r\nPID|b\r\n" and "MSH|c\r\n". Lines are kept untrimmed.
void SplitMessages(const QStringList& lines, QStringList& messages) {
    QString current;
    for (const QString& line : lines) {
        const bool blank = QvText::trim(line).isEmpty();
        const bool header = line.startsWith(QStringLiteral("MSH"));
        if (blank || header) {
            if (!current.isEmpty())
                messages << current;
            current.clear();
        }
        if (!blank)
            current += line + kCrLf;
    }
    if (!current.isEmpty())
        messages << current;
}

// Only blank lines separate frames here. Each line is trimmed and ends in a carriage return, and
// each frame closes with the end block and two carriage returns.
void FrameMessagesMllp(const QStringList& lines, QStringList& frames) {
    QString current;
    const auto flush = [&] {
        if (!current.isEmpty())
            frames << QChar(kMllpStartBlock) + current + QChar(kMllpEndBlock) + QChar(kMllpCarriageReturn) +
                          QChar(kMllpCarriageReturn);
        current.clear();
    };
    for (const QString& line : lines) {
        const QString text = QvText::trim(line);
        if (text.isEmpty())
            flush();
        else
            current += text + QChar(kMllpCarriageReturn);
    }
    flush();
}

QByteArray QvMllp::frameMessage(QByteArrayView message) {
    QByteArray frame;
    // Three bytes are added: the start block, the end block and the carriage return.
    frame.reserve(message.size() + 3);
    frame += kMllpStartBlock;
    frame += message;
    frame += kMllpEndBlock;
    frame += kMllpCarriageReturn;
    return frame;
}

QvMllpEvent QvMllpUnframer::fault(QvMllpFault kind, const QString& text) {
    QvMllpEvent event;
    event.fault = kind;
    event.text = text;
    return event;
}

// Bytes skipped outside frames are reported as one fault, then counted again from zero.
void QvMllpUnframer::flushSkipped(std::vector<QvMllpEvent>& events) {
    if (skipped_ == 0)
        return;
    events.push_back(fault(QvMllpFault::NoStartBlock,
                           QStringLiteral("no start block (VT, 0x0B) where a frame should begin: %1 byte(s) skipped")
                               .arg(skipped_)));
    skipped_ = 0;
}

std::vector<QvMllpEvent> QvMllpUnframer::feed(QByteArrayView bytes) {
    std::vector<QvMllpEvent> events;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        switch (state_) {
        case State::Idle: {
            const char c = bytes[i++];
            if (c == kMllpStartBlock) {
                flushSkipped(events);
                buffer_.clear();
                state_ = State::InFrame;
            } else if (c != '\r' && c != '\n') {
                ++skipped_;
            }
            break;
        }
        case State::InFrame: {
            const FrameStop stop = findFrameStop(bytes, i);
            const qsizetype take = stop.at(n) - i;
            // The size is checked before appending: with maxFrameSize_ 10, a buffer of 8 and 5
            // bytes to take, 13 exceeds it. i does not move, so Discarding scans these bytes
            // again.
            if (buffer_.size() + take > maxFrameSize_) {
                events.push_back(fault(QvMllpFault::Oversize,
                                       QStringLiteral("frame larger than the maximum of %1 bytes: dropped up to its "
                                                      "end block (FS, 0x1C) or the next start block (VT, 0x0B)")
                                           .arg(maxFrameSize_)));
                buffer_.clear();
                state_ = State::Discarding;
                break;
            }
            buffer_.append(bytes.data() + i, take);
            i += take;
            if (stop.restart >= 0) {
                // Steps past the start block; the state stays InFrame with an empty buffer, which
                // begins the new frame.
                ++i;
                events.push_back(fault(QvMllpFault::FrameRestarted,
                                       QStringLiteral("start block (VT, 0x0B) inside a frame, before its end block "
                                                      "(FS, 0x1C): frame restarted, %1 byte(s) dropped")
                                           .arg(buffer_.size())));
                buffer_.clear();
            } else if (stop.end >= 0) {
                // Steps past the end block; the next byte must be the carriage return.
                ++i;
                state_ = State::AfterEnd;
            }
            break;
        }
        case State::AfterEnd:
            if (bytes[i] == kMllpCarriageReturn) {
                ++i;
                QvMllpEvent frame;
                frame.isFrame = true;
                // The buffer is moved into the event, and clear() below leaves the moved-from
                // buffer empty for the next frame.
                frame.message = std::move(buffer_);
                events.push_back(std::move(frame));
            } else {
                // The byte is read again outside a frame: it may be the start of the next one.
                events.push_back(fault(QvMllpFault::EndWithoutCr,
                                       QStringLiteral("end block (FS, 0x1C) followed by %1 instead of CR (0x0D): the "
                                                      "frame of %2 bytes was dropped")
                                           .arg(hexByte(bytes[i]))
                                           .arg(buffer_.size())));
            }
            buffer_.clear();
            state_ = State::Idle;
            break;
        case State::Discarding: {
            // The oversize fault has reported this frame; a start block begins the next one.
            const FrameStop stop = findFrameStop(bytes, i);
            // Every byte up to the next block is dropped without being counted.
            i = stop.at(n);
            if (stop.restart >= 0) {
                ++i;
                state_ = State::InFrame;
            } else if (stop.end >= 0) {
                ++i;
                state_ = State::AfterDiscardEnd;
            }
            break;
        }
        case State::AfterDiscardEnd:
            // A missing carriage return is not reported here, and the byte is read again while
            // Idle.
            if (bytes[i] == kMllpCarriageReturn)
                ++i;
            state_ = State::Idle;
            break;
        }
    }
    // Skipped bytes are reported once per feed call while Idle; in other states they were reported
    // when the start block came.
    if (state_ == State::Idle)
        flushSkipped(events);
    return events;
}

std::vector<QvMllpEvent> QvMllpUnframer::finish() {
    std::vector<QvMllpEvent> events;
    flushSkipped(events);
    // Discarding and AfterDiscardEnd add nothing here, since the oversize fault already reported
    // that frame.
    if (state_ == State::InFrame)
        events.push_back(fault(QvMllpFault::IncompleteFrame,
                               QStringLiteral("the input ended inside a frame after %1 message bytes, before its end "
                                              "block (FS, 0x1C, then CR)")
                                   .arg(buffer_.size())));
    else if (state_ == State::AfterEnd)
        events.push_back(fault(QvMllpFault::EndWithoutCr,
                               QStringLiteral("end block (FS, 0x1C) followed by the end of the input instead of CR "
                                              "(0x0D): the frame of %1 bytes was dropped")
                                   .arg(buffer_.size())));
    reset();
    return events;
}

void QvMllpUnframer::reset() {
    state_ = State::Idle;
    buffer_.clear();
    skipped_ = 0;
}

QvMllpUnframed QvMllp::unframeMessage(QByteArrayView frame, qsizetype maxFrameSize) {
    QvMllpUnframer unframer(maxFrameSize);
    std::vector<QvMllpEvent> events = unframer.feed(frame);
    for (QvMllpEvent& event : unframer.finish())
        events.push_back(std::move(event));
    QvMllpUnframed result;
    int frames = 0;
    // The first fault becomes the error and ends the reading at once.
    for (QvMllpEvent& event : events) {
        if (!event.isFrame) {
            result.error = event.text;
            return result;
        }
        if (++frames == 1)
            result.message = std::move(event.message);
    }
    if (frames == 0)
        result.error = QStringLiteral("no start block (VT, 0x0B): the input holds no frame");
    else if (frames > 1)
        result.error = QStringLiteral("the input holds %1 frames where one was expected").arg(frames);
    // Zero frames or more than one fail, and the message is then cleared.
    result.ok = frames == 1;
    if (!result.ok)
        result.message.clear();
    return result;
}
