// Texts of many messages cut into messages and into session-file frames, and the wire frame with
// the faults its unframer names.

#include "platform/net/QvMllpFraming.h"

#include <gtest/gtest.h>

namespace {

// VT begins and FS ends a frame; they are kept as strings to build the session-file frames
// expected below.
const QString kVt = QStringLiteral("\x0B");
const QString kFs = QStringLiteral("\x1C");

// ---- texts of many messages --------------------------------------------------------------------

// Three messages separated by single empty lines; the last has no empty line after it.
const QStringList kThreeMessages{"MSH|^~\\&|A|1", "PID|1", "", "MSH|^~\\&|A|2", "PID|2", "", "MSH|^~\\&|A|3", "PID|3"};

// Each message comes out as its lines with CR LF endings; lines holding only whitespace count as
// empty, and separators in a row never yield an empty message.
TEST(SplitMessages, EmptyLinesAndHeaderSegmentsStartMessages) {
    struct Case {
        const char* fault;
        QStringList lines;
        QStringList messages;
    };
    const Case cases[] = {
        {"the last line belongs to the last message", kThreeMessages,
         {"MSH|^~\\&|A|1\r\nPID|1\r\n", "MSH|^~\\&|A|2\r\nPID|2\r\n", "MSH|^~\\&|A|3\r\nPID|3\r\n"}},
        {"an MSH line starts a message without an empty line", {"MSH|1", "PID|1", "MSH|2", "PID|2"},
         {"MSH|1\r\nPID|1\r\n", "MSH|2\r\nPID|2\r\n"}},
        {"empty and blank lines in a row make no empty message", {"", "MSH|1", "", " \t", "", "MSH|2", ""},
         {"MSH|1\r\n", "MSH|2\r\n"}},
        {"lines before the first MSH form a message of their own", {"junk", "MSH|1"}, {"junk\r\n", "MSH|1\r\n"}},
        {"nothing gives nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QStringList messages;
        // SplitMessages fills the list passed by reference rather than returning one.
        SplitMessages(c.lines, messages);
        EXPECT_EQ(messages, c.messages);
    }
}

// Unlike SplitMessages, only empty lines separate frames here; each line is trimmed and ended by a
// single CR, and each frame is VT, its lines, then FS CR CR.
TEST(FrameMessagesMllp, SessionFramesEndInFsCrCr) {
    struct Case {
        const char* fault;
        QStringList lines;
        QStringList frames;
    };
    const Case cases[] = {
        {"three messages give three frames, the last with its last line", kThreeMessages,
         {kVt + "MSH|^~\\&|A|1\rPID|1\r" + kFs + "\r\r", kVt + "MSH|^~\\&|A|2\rPID|2\r" + kFs + "\r\r",
          kVt + "MSH|^~\\&|A|3\rPID|3\r" + kFs + "\r\r"}},
        {"two empty lines in a row give no empty frame", {"MSH|1", "", "", "MSH|2", ""},
         {kVt + "MSH|1\r" + kFs + "\r\r", kVt + "MSH|2\r" + kFs + "\r\r"}},
        {"MSH does not separate frames; lines are trimmed", {"  MSH|1  ", "MSH|2"},
         {kVt + "MSH|1\rMSH|2\r" + kFs + "\r\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QStringList frames;
        FrameMessagesMllp(c.lines, frames);
        EXPECT_EQ(frames, c.frames);
    }
}

// ---- the wire frame ----------------------------------------------------------------------------

const QByteArray kMessage = QByteArrayLiteral("MSH|^~\\&|A|B\rPID|1||12345\r");

// The wire frame is VT, the message and FS CR, without the second CR that session-file frames
// carry.
TEST(MllpWireFrame, FrameThenUnframeGivesTheMessage) {
    const QByteArray frame = QvMllp::frameMessage(kMessage);
    EXPECT_EQ(frame, QByteArray("\x0B") + kMessage + QByteArray("\x1C\r"));
    const QvMllpUnframed back = QvMllp::unframeMessage(frame);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.message, kMessage);
    // Empty and binary messages too; only FS ends a frame (VT, which begins one, is the only byte a
    // message cannot hold).
    for (const QByteArray& message : {QByteArray(), QByteArray("\x00\r\n\xFF", 4)}) {
        const QvMllpUnframed again = QvMllp::unframeMessage(QvMllp::frameMessage(message));
        ASSERT_TRUE(again.ok) << again.error.toStdString();
        EXPECT_EQ(again.message, message);
    }
    // A session-file frame reads back the same: the second CR lies between frames.
    QStringList frames;
    // Two lines give one frame, VT then "MSH|1" CR "PID|1" CR then FS CR CR, read back here
    // through Latin-1.
    FrameMessagesMllp({"MSH|1", "PID|1"}, frames);
    const QvMllpUnframed session = QvMllp::unframeMessage(frames.at(0).toLatin1());
    ASSERT_TRUE(session.ok) << session.error.toStdString();
    EXPECT_EQ(session.message, QByteArray("MSH|1\rPID|1\r"));
}

// The stray CR LF between the first two frames must be skipped silently; chunk sizes run from
// single bytes to 1000, more than the whole stream, which then arrives in one feed.
TEST(MllpWireFrame, FramesSplitAnywhereAreReadWhole) {
    const QByteArray stream = QvMllp::frameMessage(kMessage) + "\r\n" + QvMllp::frameMessage("MSH|2\r") + QvMllp::frameMessage("MSH|3\r");
    for (int chunk : {1, 2, 5, 13, 1000}) {
        SCOPED_TRACE(chunk);
        QvMllpUnframer unframer;
        QList<QByteArray> messages;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            // The last chunk is shortened to what remains; for example, a 50-byte stream in chunks
            // of 13 ends with a chunk of 11.
            for (const QvMllpEvent& event : unframer.feed(QByteArrayView(stream).sliced(at, qMin<qsizetype>(chunk, stream.size() - at)))) {
                ASSERT_TRUE(event.isFrame) << event.text.toStdString();
                messages << event.message;
            }
        }
        // After the last FS CR the unframer is back outside a frame, so finish has nothing left to
        // report.
        EXPECT_FALSE(unframer.inFrame());
        EXPECT_TRUE(unframer.finish().empty());
        EXPECT_EQ(messages, (QList<QByteArray>{kMessage, "MSH|2\r", "MSH|3\r"}));
    }
}

// Feeds input in chunks of the given size, then finishes, and checks the events in order: a frame's
// message, or "!" + the fault's number and some of its text.
void expectEvents(const QByteArray& input, qsizetype chunk, qsizetype maxFrameSize, const QStringList& expected) {
    // The unframer is built with the row's maximum so oversize rows can use a small limit such as
    // 8.
    QvMllpUnframer unframer(maxFrameSize);
    std::vector<QvMllpEvent> events;
    for (qsizetype at = 0; at < input.size(); at += chunk)
        for (QvMllpEvent& e : unframer.feed(QByteArrayView(input).sliced(at, qMin(chunk, input.size() - at))))
            events.push_back(std::move(e));
    for (QvMllpEvent& e : unframer.finish())
        events.push_back(std::move(e));
    // Asserting the count first keeps the index loop below within events.
    ASSERT_EQ(int(events.size()), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QvMllpEvent& event = events[size_t(i)];
        const QString& want = expected.at(i);
        if (!want.startsWith(u'!')) {
            EXPECT_TRUE(event.isFrame) << event.text.toStdString();
            EXPECT_EQ(QString::fromLatin1(event.message), want);
            continue;
        }
        ASSERT_FALSE(event.isFrame);
        // The fault number is the single digit after "!" and the text starts at the fourth
        // character, so "!2 frame larger" checks fault 2 and the text "frame larger"; the expected
        // text need only be part of the event's text.
        EXPECT_EQ(int(event.fault), want.mid(1, 1).toInt());
        EXPECT_TRUE(event.text.contains(want.mid(3))) << event.text.toStdString();
    }
}

TEST(MllpWireFrame, EachFaultIsNamed) {
    struct Case {
        const char* fault;
        QByteArray input;
        qsizetype maxFrameSize;
        // The events in order: a frame's message, or "!" + the fault's number and some of its text.
        QStringList events;
        // Skipped bytes are reported at the end of every feed, so their count depends on the chunks:
        // such a row is fed whole only.
        bool anyChunks = true;
    };
    // This frame holds six message bytes, "MSH|1" CR, and follows most faulty inputs so each row
    // shows the unframer recovering.
    const QByteArray ok = QvMllp::frameMessage("MSH|1\r");
    // In the first FS row the byte after FS is ok's VT, so the six-byte frame is dropped while
    // that VT still opens the next frame; in the last row chopped(2) removes the oversized frame's
    // FS CR, so ok's VT ends it and begins the next frame, and the fault stays oversize rather
    // than restart.
    const Case cases[] = {
        {"bytes before the start block are skipped and reported", "junk" + ok, kMllpMaxFrameSize,
         {"!0 no start block (VT, 0x0B) where a frame should begin: 4 byte(s) skipped", "MSH|1\r"}, false},
        {"FS followed by another byte than CR drops the frame; the byte starts the next search",
         "\x0BMSH|1\r\x1C" + ok, kMllpMaxFrameSize,
         {"!1 end block (FS, 0x1C) followed by 0x0B instead of CR (0x0D): the frame of 6 bytes was dropped", "MSH|1\r"}},
        {"FS followed by a letter", "\x0BMSH|1\r\x1CX", kMllpMaxFrameSize,
         {"!1 followed by 0x58 instead of CR", "!0 1 byte(s) skipped"}},
        {"a frame over the maximum is dropped up to its end block", QvMllp::frameMessage("0123456789") + ok, 8,
         {"!2 frame larger than the maximum of 8 bytes", "MSH|1\r"}},
        {"a frame of exactly the maximum passes", QvMllp::frameMessage("01234567"), 8, {"01234567"}},
        {"the input ends inside a frame", "\x0BMSH|1\r", kMllpMaxFrameSize,
         {"!3 the input ended inside a frame after 6 message bytes"}},
        {"the input ends after FS", "\x0BMSH|1\r\x1C", kMllpMaxFrameSize,
         {"!1 followed by the end of the input instead of CR"}},
        {"CR and LF between frames are no fault", "\r\n" + ok + "\r\r\n" + ok, kMllpMaxFrameSize, {"MSH|1\r", "MSH|1\r"}},
        // A sender that cut a frame short and began it again: merged, the two would pass as one message.
        {"a start block inside a frame drops the unfinished frame and begins a new one", "\x0B" "abc" + ok,
         kMllpMaxFrameSize,
         {"!4 start block (VT, 0x0B) inside a frame, before its end block (FS, 0x1C): frame restarted, 3 byte(s) "
          "dropped",
          "MSH|1\r"}},
        {"a start block right after a start block", "\x0B" + ok, kMllpMaxFrameSize,
         {"!4 frame restarted, 0 byte(s) dropped", "MSH|1\r"}},
        {"a restarted frame is measured from its new start", "\x0B" "0123" + QvMllp::frameMessage("01234567"), 8,
         {"!4 frame restarted, 4 byte(s) dropped", "01234567"}},
        {"a start block inside a frame over the maximum begins the next frame",
         QvMllp::frameMessage("0123456789").chopped(2) + ok, 8, {"!2 frame larger than the maximum of 8 bytes", "MSH|1\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Whole, in chunks, byte by byte: the events never depend on how the bytes arrive.
        for (const qsizetype chunk : {c.input.size(), qsizetype(3), qsizetype(1)}) {
            // Rows whose skipped-byte count would change with chunking are fed whole only.
            if (chunk != c.input.size() && !c.anyChunks)
                continue;
            SCOPED_TRACE(chunk);
            expectEvents(c.input, chunk, c.maxFrameSize, c.events);
        }
    }
}

// unframeMessage demands that its input be one complete frame; each case fails with an empty
// message and an error holding the named text.
TEST(MllpWireFrame, AWholeFrameMustBeExactlyOneFrame) {
    const QByteArray frame = QvMllp::frameMessage("MSH|1\r");
    const struct {
        const char* fault;
        QByteArray input;
        const char* error;
    } cases[] = {
        {"nothing", QByteArray(), "the input holds no frame"},
        {"no start block", "MSH|1\r\x1C\r", "no start block (VT, 0x0B) where a frame should begin"},
        {"two frames", frame + frame, "the input holds 2 frames where one was expected"},
        {"no CR after FS", "\x0BMSH|1\r\x1C", "end block (FS, 0x1C) followed by the end of the input"},
        {"no end block", "\x0BMSH|1\r", "the input ended inside a frame"},
        {"oversize", QvMllp::frameMessage(QByteArray(20, 'x')), "frame larger than the maximum of 10 bytes"},
        {"a start block inside the frame", "\x0B" "abc" + frame, "frame restarted, 3 byte(s) dropped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // A maximum of 10 makes the 20-byte message of the oversize row fail while the six-byte
        // "MSH|1" CR frame still fits.
        const QvMllpUnframed result = QvMllp::unframeMessage(c.input, 10);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.isEmpty());
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.error))) << result.error.toStdString();
    }
}

}  // namespace
