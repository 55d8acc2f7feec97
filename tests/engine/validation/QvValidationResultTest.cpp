// ValidateMessage on a three-segment profile made by hand: what the result holds and how long its
// nodes live, the decoding rule, an unusable header, the session count, and validations on worker
// threads, each in a QvWorkerScope of its own.

#include "engine/validation/QvValidationResult.h"

#include "engine/validation/QvValidationStats.h"
#include "model/element/TMsgElement.h"
#include "tests/QvEngineFixture.h"
#include "tests/engine/QvTestProfile.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

const QByteArray kResultMsh = "MSH|^~\\&|SEND|FAC|RECV|FAC|20240101||ADT^A01^ADT_A01|C1|P|2.5";

// MSH with its first two fields, PID with an identifier of at most 5 characters, then PV1; all
// required.
struct SmallProfile : QvTestProfile {
    SmallProfile() {
        QvTreeNode* msh = segment(QStringLiteral("MSH"));
        child(msh, QStringLiteral("Field Separator"));
        child(msh, QStringLiteral("Encoding Characters"));
        QvTreeNode* pid = segment(QStringLiteral("PID"));
        field(child(pid, QStringLiteral("Identifier"))).SetStoredLength(5);
        segment(QStringLiteral("PV1"));
        finish();
    }
};

// The profile's MSH holds two fields only: the header's others are extra.
const QStringList kTwoSegmentLines{
    "Msg Data Unaccounted for in Profile=Warning: MSH.2 [Encoding Characters][1.2] - Msg has data UNACCOUNTED for "
    "in profile (3). Data elements beyond 2 will be ignored",
    "Extra Fields=Error: MSH [MSH][1] - Captured message seg has 10 MORE FIELDS than expected",
    "Length=Error: PID.1 [Identifier][2.1] - specified value LENGTH (5) exceeded - \"1234567\" (7)",
    "",
    "Missing Segment=Error: PV1 [PV1] - Required SEGMENT not present in captured message",
    "",
    "",
};

class ValidationResultTest : public ::testing::Test, protected QvEngineFixture {};

TEST_F(ValidationResultTest, TheResultHoldsEachStepsFindingsTheHeaderAndTheTree) {
    SmallProfile profile;
    std::optional<QvValidationResult> kept;
    {
        QvValidationResult result = ValidateMessage(kResultMsh + "\rPID|1234567\r", profile.tree, nullptr, QvWalkOptions());
        ASSERT_TRUE(result.HeaderUsable);
        EXPECT_TRUE(result.ParseFindings.isEmpty()) << result.ParseFindings.lines().join('|').toStdString();
        EXPECT_EQ(result.WalkFindings.lines(), kTwoSegmentLines);
        EXPECT_EQ(result.Message.MT, QStringLiteral("ADT"));
        EXPECT_EQ(result.Message.ET, QStringLiteral("A01"));
        EXPECT_EQ(result.Message.ControlID, QStringLiteral("C1"));
        EXPECT_EQ(result.Message.SendApp, QStringLiteral("SEND"));
        EXPECT_EQ(result.Message.SimpleMsgStruct, QStringLiteral("MSH,PID"));
        EXPECT_EQ(result.Message.ParseTree, &result.ParseTree());
        kept.emplace(std::move(result));
    }
    // Moved, the result still holds its tree: the furthest node and the pairs lead into it.
    const QvValidationResult& result = *kept;
    ASSERT_EQ(result.ParseTree().topLevelCount(), 2);
    EXPECT_EQ(result.FurthestNode(), result.ParseTree().topLevel(1));
    const TMsgValidationNodePair* pair = result.WalkFindings.pair(2);
    ASSERT_TRUE(pair);
    ASSERT_TRUE(pair->InstanceNode.get());
    EXPECT_EQ(pair->InstanceNode->tree(), &result.ParseTree());
    EXPECT_EQ(result.Message.ParseTree, &result.ParseTree());
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

// The decoding is QvMessageText::split's: Latin-1 unless MSH-18 names UTF-8. A character outside
// the printable range is a parse finding that shows it and its code, unless the message was
// decoded from UTF-8: its letters beyond ASCII are its own.
TEST_F(ValidationResultTest, BytesAreDecodedAsLatin1UnlessMsh18NamesUtf8) {
    const QByteArray utf8Header = kResultMsh + "||||||UNICODE UTF-8";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString pid;        // the segment line as decoded
        QString character;  // shown by the first finding; empty: no finding
    } cases[] = {
        {"Latin-1 without MSH-18", kResultMsh + "\rPID|12\xe9\r", QString::fromUtf8("PID|12\xc3\xa9"),
         QString::fromUtf8("\xc3\xa9,#233")},
        {"UTF-8 named by MSH-18", utf8Header + "\rPID|12\xc3\xa9\r", QString::fromUtf8("PID|12\xc3\xa9"), QString()},
        {"UTF-8 without MSH-18 is read byte by byte", kResultMsh + "\rPID|12\xc3\xa9\r",
         QString::fromUtf8("PID|12\xc3\x83\xc2\xa9"), QString::fromUtf8("\xc3\x83,#195")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallProfile profile;
        const QvValidationResult result = ValidateMessage(c.bytes, profile.tree, nullptr, QvWalkOptions());
        ASSERT_TRUE(result.HeaderUsable);
        ASSERT_EQ(result.Message.Lines.size(), 2);
        EXPECT_EQ(result.Message.Lines.at(1), c.pid);
        if (c.character.isEmpty()) {
            EXPECT_TRUE(result.ParseFindings.isEmpty()) << result.ParseFindings.lines().join('|').toStdString();
        } else {
            ASSERT_FALSE(result.ParseFindings.isEmpty());
            EXPECT_TRUE(
                result.ParseFindings.line(0).startsWith(QStringLiteral("PARSE=Error: Illegal Character(") + c.character))
                << result.ParseFindings.line(0).toStdString();
        }
        EXPECT_EQ(result.Findings().lines().mid(0, result.ParseFindings.size()), result.ParseFindings.lines());
        EXPECT_EQ(result.Findings().size(), result.ParseFindings.size() + result.WalkFindings.size());
    }
}

// A message whose header gives no delimiters is not walked: its one finding says why, and the
// program is not asked to show it.
TEST_F(ValidationResultTest, AnUnusableHeaderIsOneFindingAndNoWalk) {
    SmallProfile profile;
    const QvValidationResult result = ValidateMessage("MSH|^~\rPID|1\r", profile.tree, nullptr, QvWalkOptions());
    EXPECT_FALSE(result.HeaderUsable);
    EXPECT_EQ(result.ParseFindings.lines(),
              QStringList{"Initialization=Error: Encoding characters must follow the Field Separator in MSH"});
    EXPECT_TRUE(result.WalkFindings.isEmpty());
    EXPECT_EQ(result.FurthestNode(), nullptr);
    EXPECT_EQ(result.ParseTree().topLevelCount(), 0);
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
    EXPECT_TRUE(context.DiscrepancyList.isEmpty());
}

TEST_F(ValidationResultTest, EachValidatedMessageCountsOnceInTheSessionStatistics) {
    SmallProfile profile;
    QvValidationStats stats;
    QvWalkOptions options;
    options.Stats = &stats;
    ValidateMessage(kResultMsh + "\rPID|1\rPV1\r", profile.tree, nullptr, options);
    ValidateMessage("MSH|^~\r", profile.tree, nullptr, options);  // refused, but received and counted
    EXPECT_EQ(stats.ValidatedCount(), 2);
    ValidateMessage(kResultMsh + "\rPID|1\rPV1\r", profile.tree, nullptr, QvWalkOptions());
    EXPECT_EQ(stats.ValidatedCount(), 2);
}

// Two workers validate at the same time, each in a scope of its own, against profiles of their
// own: their results are the calling thread's, and nothing of theirs reaches the calling thread's
// or the program's context, delimiters or prompters.
TEST_F(ValidationResultTest, WorkersValidateInScopesOfTheirOwn) {
    const QByteArray message = kResultMsh + "\rPID|12345\xe9\r";
    SmallProfile reference;
    const QvValidationResult expected = ValidateMessage(message, reference.tree, nullptr, QvWalkOptions());
    ASSERT_FALSE(expected.ParseFindings.isEmpty());
    ASSERT_FALSE(expected.WalkFindings.isEmpty());

    QvRecordingPrompter program;
    QvPrompter::setDefault(&program);
    const int programFindings = QvEngine::programContext().DiscrepancyList.size();
    CurrentDelimiters() = QvDelimiterSet::defaults();
    struct Worker {
        SmallProfile profile;
        std::optional<QvValidationResult> result;
        QStringList recorded;
        QString fieldSep;
        bool ownContext = false;
    } workers[2];
    std::vector<std::thread> threads;
    for (Worker& w : workers)
        threads.emplace_back([&w, &message] {
            QvDelimiterSet own = QvDelimiterSet::defaults();
            own.fieldSep = QStringLiteral("#");
            QvWorkerScope scope(QvWorkerScope::Prompts::Recorded, own);
            w.ownContext = &QvEngine::context() == &scope.context();
            w.result.emplace(ValidateMessage(message, w.profile.tree, nullptr, QvWalkOptions()));
            QvPrompter::current().showMessage(QStringLiteral("from the worker"));
            w.fieldSep = CurrentDelimiters().fieldSep;
            w.recorded = scope.recorder()->messages();
        });
    for (std::thread& t : threads)
        t.join();
    QvPrompter::setDefault(nullptr);

    for (const Worker& w : workers) {
        ASSERT_TRUE(w.result);
        EXPECT_TRUE(w.ownContext);
        EXPECT_EQ(w.result->ParseFindings.lines(), expected.ParseFindings.lines());
        EXPECT_EQ(w.result->WalkFindings.lines(), expected.WalkFindings.lines());
        EXPECT_EQ(w.result->FurthestNode()->text(), expected.FurthestNode()->text());
        EXPECT_EQ(w.recorded, QStringList{QStringLiteral("from the worker")});
        EXPECT_EQ(w.fieldSep, QStringLiteral("#"));
    }
    EXPECT_TRUE(program.events().isEmpty()) << program.events().join('|').toStdString();
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
    EXPECT_EQ(QvEngine::programContext().DiscrepancyList.size(), programFindings);
    EXPECT_TRUE(context.DiscrepancyList.isEmpty());
    EXPECT_EQ(CurrentDelimiters().fieldSep, QStringLiteral("|"));
    EXPECT_EQ(&QvEngine::context(), &context);
}

}  // namespace

TEST_F(ValidationResultTest, AnXmlMessageIsValidatedAsItsEr7FormIs) {
    const QByteArray xml =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<ADT_A01><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2>"
        "<MSH.3>SEND</MSH.3><MSH.4>FAC</MSH.4><MSH.5>RECV</MSH.5><MSH.6>FAC</MSH.6><MSH.7>20240101</MSH.7>"
        "<MSH.9><MSG.1>ADT</MSG.1><MSG.2>A01</MSG.2><MSG.3>ADT_A01</MSG.3></MSH.9><MSH.10>C1</MSH.10>"
        "<MSH.11>P</MSH.11><MSH.12>2.5</MSH.12></MSH>\n<PID><PID.1>1234567</PID.1></PID></ADT_A01>\n";
    SmallProfile profile;
    const QvValidationResult result = ValidateMessage(xml, profile.tree, nullptr, QvWalkOptions());
    ASSERT_TRUE(result.HeaderUsable);
    EXPECT_EQ(result.Message.MsgEncoding, "XML");
    EXPECT_TRUE(result.ParseFindings.isEmpty()) << result.ParseFindings.lines().join('|').toStdString();
    EXPECT_EQ(result.WalkFindings.lines(), kTwoSegmentLines);
    EXPECT_EQ(result.Message.MT, QStringLiteral("ADT"));
    EXPECT_EQ(result.Message.ControlID, QStringLiteral("C1"));
    EXPECT_EQ(result.Message.SimpleMsgStruct, QStringLiteral("MSH,PID"));
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();

    const QvValidationResult broken =
        ValidateMessage("<?xml version=\"1.0\"?>\n<ADT_A01><MSH>", profile.tree, nullptr, QvWalkOptions());
    EXPECT_FALSE(broken.HeaderUsable);
    EXPECT_EQ(broken.Message.MsgEncoding, "XML");
    EXPECT_TRUE(broken.WalkFindings.isEmpty());
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

// Only a declaration on the first line makes a message XML: without one it is ER7 text, whose
// header is read from the first line's characters, a byte-order mark and blanks notwithstanding.
TEST_F(ValidationResultTest, AnXmlDocumentWithoutDeclarationIsEr7Text) {
    SmallProfile profile;
    for (const QByteArray& text : {QByteArray("<ADT_A01><MSH>"), QByteArray("\xEF\xBB\xBF  <ADT_A01><MSH>\n<PID/>")}) {
        const QvValidationResult result = ValidateMessage(text, profile.tree, nullptr, QvWalkOptions());
        EXPECT_EQ(result.Message.MsgEncoding, "ER7");
        EXPECT_TRUE(result.HeaderUsable);
        EXPECT_EQ(result.Message.FieldSep, "T");
    }
    const QvValidationResult tooShort = ValidateMessage("<ADT/>", profile.tree, nullptr, QvWalkOptions());
    EXPECT_EQ(tooShort.Message.MsgEncoding, "ER7");
    EXPECT_FALSE(tooShort.HeaderUsable);
    EXPECT_EQ(tooShort.ParseFindings.lines(),
              QStringList{"Initialization=Error: Encoding characters must follow the Field Separator in MSH"});
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}
