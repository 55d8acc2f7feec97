// Acknowledgements on a one-segment profile and one-line headers: every field of the ER7 header,
// the codes, ERR segments for findings with node pairs and for parse findings, escaping with the
// received message's own delimiters, the XML form, the ACK read back by the ER7 parser, and the
// refusal of a text that could not be parsed.

#include "engine/message/QvAck.h"

#include "tests/engine/ParsedMessage.h"
#include "tests/engine/QvTestProfile.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/message/THLMessage.h"
#include "engine/validation/ValidationFindings.h"
#include "model/element/ModelRecords.h"
#include "platform/QvPrompter.h"
#include "platform/xml/QvXml.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Received header: sender LAB/MAIN, receiver HIS/ICU, type ADT^A01^ADT_A01, control id 123,
// version 2.5. The ACKs below swap sender and receiver, and answer 123 in MSA-2.
const QString kHeader = QStringLiteral("MSH|^~\\&|LAB|MAIN|HIS|ICU|20240101120000||ADT^A01^ADT_A01|123|P|2.5");

// A message read by the ER7 parser, with its own engine context so its findings stay apart.
struct OwnContext {
    QvEngineContext context;
    // Declared after context, so it is built on a live context and released before that context
    // goes away.
    QvEngineContextScope scope{context};
};
// OwnContext comes first among the bases, so its context and scope are in place before
// ParsedMessage parses the text. Reversing the base order would record the parse findings in
// whatever context was current.
struct Parsed : OwnContext, ParsedMessage {
    explicit Parsed(const QString& text) : ParsedMessage(text) {}
};


class AckBuilderTest : public ::testing::Test {
protected:
    // PID with an identifier (number, check digit) and a repeating name (principal and one
    // repetition node); the received message is parsed from kHeader.
    void SetUp() override {
        // Resets the delimiter set returned by reference from CurrentDelimiters to the defaults,
        // so each test builds its profile from the same set.
        CurrentDelimiters() = QvDelimiterSet::defaults();
        pid = p.segment(QStringLiteral("PID"));
        QvTreeNode* id = p.child(pid, QStringLiteral("Patient Id"), QStringLiteral("CX"));
        p.child(id, QStringLiteral("Id Number"));
        checkDigit = p.child(id, QStringLiteral("Check Digit"));
        p.child(pid, QStringLiteral("Names"), QStringLiteral("ST"), meRequired);
        // Two Names children are added. Only the second, kept as nameRep, is flagged as a
        // repetition after the first finish, and the profile is finished again once the flag
        // changes.
        nameRep = p.child(pid, QStringLiteral("Names"), QStringLiteral("ST"), meRequired);
        p.finish();
        QvTestProfile::field(nameRep).SetIsRep(true);
        p.finish();
    }
    // A fatal failure here only leaves this helper; the calling test keeps running after receive
    // returns.
    void receive(const QString& text) {
        received = std::make_unique<Parsed>(text);
        ASSERT_TRUE(received->ok);
    }
    // Three findings tied to elements, one without a pair, and separator lines.
    void threeFindings(const QString& componentText) {
        findings.add(QString());
        // Only this finding carries a received node (top-level 1, the PID after MSH), and it is
        // the only one whose expected ERR-2 gives a non-zero occurrence.
        FormatFinding(findings, pid, received->tree.topLevel(1), QStringLiteral("Segment out of place"),
                      QStringLiteral("Unexpected Segment"), true);
        FormatFinding(findings, nullptr, nullptr, QStringLiteral("not tied to an element"),
                      QStringLiteral("Initialization"), true);
        // The tail " - "extra" (9)" appended here never appears in the expected ERR-7, which holds
        // only componentText, escaped.
        FormatFinding(findings, checkDigit, nullptr, componentText + QStringLiteral(" - \"extra\" (9)"),
                      QStringLiteral("Length"), true);
        findings.add(QString());
        FormatFinding(findings, nameRep, nullptr, QStringLiteral("repetition \x01\x03 of Names"),
                      QStringLiteral("Illegal Fld Rep Format"), true);
    }

    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvTestProfile p;
    QvTreeNode* pid = nullptr;
    QvTreeNode* checkDigit = nullptr;
    QvTreeNode* nameRep = nullptr;
    std::unique_ptr<Parsed> received;
    QvFindingList findings;
};

TEST_F(AckBuilderTest, ACleanMessageGetsAaOrCaAndEveryHeaderField) {
    receive(kHeader);
    for (const bool appAck : {true, false}) {
        SCOPED_TRACE(appAck);
        // Taken one second early, then cut to whole seconds below, because MSH-7 is compared only
        // to the second.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const QStringList ack = BuildAck(findings, received->msg, false, appAck);
        ASSERT_EQ(ack.size(), 1);
        const QStringList segments = ack.at(0).split(QStringLiteral("\r\n"));
        ASSERT_EQ(segments.size(), 2);
        const QStringList msh = segments.at(0).split(u'|');
        ASSERT_EQ(msh.size(), 21);  // MSH-1 is the separator itself: 20 texts after "MSH"
        const QString controlId = received->msg.AckControlID;
        // The ACK's own control id, read back from the received message, must be exactly 16
        // upper-case hex digits.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(controlId).hasMatch());
        // Expected MSH: sender and receiver pairs swapped, MSH-7 taken from the ACK itself, A01
        // carried into ACK^A01^ACK, D in MSH-11, the version copied, then NE, NE, USA and the
        // profile id in MSH-21.
        const QStringList expected{"MSH", "^~\\&", "HIS", "ICU", "LAB", "MAIN", msh.at(6), "", "ACK^A01^ACK", controlId,
                                   "D", "2.5", "", "", "NE", "NE", "USA", "", "", "", "QVNGENACK"};
        EXPECT_EQ(msh, expected);
        const QDateTime sent = QDateTime::fromString(msh.at(6).left(14), QStringLiteral("yyyyMMddhhmmss"));
        // Milliseconds are dropped from before since only 14 characters of MSH-7 are parsed.
        // Without that, a send time within the same second could compare as earlier.
        EXPECT_TRUE(sent >= before.addMSecs(-before.time().msec()) && sent <= QDateTime::currentDateTime()) << msh.at(6).toStdString();
        // With no findings, the code is AA for application acknowledgement and CA otherwise,
        // followed by the received control id.
        EXPECT_EQ(segments.at(1), (appAck ? QStringLiteral("MSA|AA|123") : QStringLiteral("MSA|CA|123")));

        // replyText joins the segment list into one text. Reading it back through the ER7 parser,
        // with an empty discrepancy list in its own context, shows the ACK parses without
        // complaint.
        const Parsed back(QvAck::replyText(ack));
        ASSERT_TRUE(back.ok);
        EXPECT_TRUE(back.context.DiscrepancyList.isEmpty()) << back.context.DiscrepancyList.lines().join(u'\n').toStdString();
        EXPECT_EQ(back.msg.SendApp, QStringLiteral("HIS"));
        EXPECT_EQ(back.msg.RecFac, QStringLiteral("MAIN"));
        EXPECT_EQ(back.msg.MT + u'^' + back.msg.ET + u'^' + back.msg.MS, QStringLiteral("ACK^A01^ACK"));
        EXPECT_EQ(back.msg.ControlID, controlId);
        EXPECT_EQ(back.msg.ProfileID, QStringLiteral("QVNGENACK"));
        EXPECT_EQ(back.msg.MSAAckCode, appAck ? QStringLiteral("AA") : QStringLiteral("CA"));
        EXPECT_EQ(back.msg.MSAControlID, QStringLiteral("123"));
    }
}

TEST_F(AckBuilderTest, FindingsTiedToElementsGetOneErrEach) {
    receive(kHeader + QStringLiteral("\rPID|1"));
    threeFindings(QStringLiteral("value a|b^c too long"));
    // Findings without a pair alone change nothing.
    QvFindingList untied;
    FormatFinding(untied, nullptr, nullptr, QStringLiteral("x"), QStringLiteral("Initialization"), true);
    EXPECT_FALSE(HasNodePairFindings(untied));
    EXPECT_TRUE(BuildAck(untied, received->msg, false, true).at(0).endsWith(QStringLiteral("MSA|AA|123")));

    ASSERT_TRUE(HasNodePairFindings(findings));
    for (const bool appAck : {true, false}) {
        SCOPED_TRACE(appAck);
        const QStringList ack = BuildAck(findings, received->msg, false, appAck);
        // One header item holding MSH and MSA, plus one ERR item for each of the three paired
        // findings.
        ASSERT_EQ(ack.size(), 4);
        // Any finding tied to a node turns the code into AE or CE.
        EXPECT_TRUE(ack.at(0).endsWith(appAck ? QStringLiteral("\r\nMSA|AE|123") : QStringLiteral("\r\nMSA|CE|123")));
        // Location: segment, its occurrence (known for a segment finding only), field, field
        // repetition, component, subcomponent.
        EXPECT_EQ(ack.at(1), QStringLiteral("ERR||PID^2^^^^|207|E|||Segment out of place"));
        EXPECT_EQ(ack.at(2), QStringLiteral("ERR||PID^0^1^^2^|207|E|||value a\\F\\b\\S\\c too long"));
        EXPECT_EQ(ack.at(3), QStringLiteral("ERR||PID^0^2^1^^|207|E|||repetition 1 of Names"));

        const Parsed back(QvAck::replyText(ack));
        ASSERT_TRUE(back.ok);
        // Top-level nodes are MSH, MSA and three ERR. Index 3 is therefore the second ERR, the
        // component finding, and its ERR-7 reads back as the unescaped original.
        ASSERT_EQ(back.tree.topLevelCount(), 5);
        EXPECT_EQ(back.value(3, QStringLiteral("2.1")), QStringLiteral("PID"));
        EXPECT_EQ(back.value(3, QStringLiteral("2.3")), QStringLiteral("1"));
        EXPECT_EQ(back.value(3, QStringLiteral("2.5")), QStringLiteral("2"));
        EXPECT_EQ(back.value(3, QStringLiteral("3")), QStringLiteral("207"));
        EXPECT_EQ(back.value(3, QStringLiteral("4")), QStringLiteral("E"));
        EXPECT_EQ(back.value(3, QStringLiteral("7")), QStringLiteral("value a|b^c too long"));
        EXPECT_EQ(back.msg.MSAAckCode, appAck ? QStringLiteral("AE") : QStringLiteral("CE"));
    }
}

// The ACK speaks the received delimiter set throughout, escaping included.
TEST_F(AckBuilderTest, TheReceivedDelimiterSetIsDeclaredAndUsedThroughout) {
    receive(QStringLiteral("MSH!@*\\#!LAB!MAIN!HIS!ICU!20240101120000!!ADT@A01@ADT_A01!123!P!2.5\rPID!1"));
    ASSERT_EQ(received->msg.FieldSep, QStringLiteral("!"));
    // The value holds every received delimiter plus the default | and ^, so escaping by the
    // received set can be told apart from escaping by the defaults.
    threeFindings(QStringLiteral("value a!b@c*d#e\\f|g^h too long"));
    const QStringList ack = BuildAck(findings, received->msg, false, false);
    ASSERT_EQ(ack.size(), 4);
    const QString reply = QvAck::replyText(ack);
    // No default separator outside the one value that holds them as text.
    QString separators = reply;
    separators.remove(QStringLiteral("|g^h"));
    EXPECT_FALSE(separators.contains(u'|') || separators.contains(u'^') || separators.contains(u'~') ||
                 separators.contains(u'&'))
        << reply.toStdString();
    // Sender and receiver are swapped here too, written with ! and @.
    EXPECT_TRUE(ack.at(0).startsWith(QStringLiteral("MSH!@*\\#!HIS!ICU!LAB!MAIN!"))) << ack.at(0).toStdString();
    EXPECT_TRUE(ack.at(0).contains(QStringLiteral("!!ACK@A01@ACK!") + received->msg.AckControlID +
                                   QStringLiteral("!D!2.5!!!NE!NE!USA!!!!QVNGENACK\r\nMSA!CE!123")))
        << ack.at(0).toStdString();
    EXPECT_EQ(ack.at(1), QStringLiteral("ERR!!PID@2@@@@!207!E!!!Segment out of place"));
    // Each received delimiter gets its own escape sequence (\F\, \S\, \R\, \T\, \E\). The default
    // | and ^ stay literal, being plain text under this set.
    EXPECT_EQ(ack.at(2), QStringLiteral("ERR!!PID@0@1@@2@!207!E!!!value a\\F\\b\\S\\c\\R\\d\\T\\e\\E\\f|g^h too long"));
    EXPECT_EQ(ack.at(3), QStringLiteral("ERR!!PID@0@2@1@@!207!E!!!repetition 1 of Names"));

    const Parsed back(reply);
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(back.context.DiscrepancyList.isEmpty()) << back.context.DiscrepancyList.lines().join(u'\n').toStdString();
    // The reply's own header declared the received characters, so the parser reads the same
    // delimiter set back.
    EXPECT_EQ(back.msg.DelimiterSet, QStringLiteral("\n!@*\\#\r"));
    EXPECT_EQ(back.msg.MT + u'/' + back.msg.ET + u'/' + back.msg.MS, QStringLiteral("ACK/A01/ACK"));
    EXPECT_EQ(back.msg.ProfileID, QStringLiteral("QVNGENACK"));
    EXPECT_EQ(back.msg.MSAAckCode, QStringLiteral("CE"));
    EXPECT_EQ(back.value(3, QStringLiteral("2.1")), QStringLiteral("PID"));
    EXPECT_EQ(back.value(3, QStringLiteral("2.5")), QStringLiteral("2"));
    EXPECT_EQ(back.value(3, QStringLiteral("7")), QStringLiteral("value a!b@c*d#e\\f|g^h too long"));
}

TEST_F(AckBuilderTest, AHeaderTooShortForAFieldSeparatorGetsTheDefaults) {
    THLMessage message;  // a header that could not be read leaves every delimiter empty
    message.ControlID = QStringLiteral("77");
    // QvAck::delimiters falls back to | when the message carries no field separator.
    EXPECT_EQ(QvAck::delimiters(message).fieldSep, QStringLiteral("|"));
    const QStringList ack = BuildAck(findings, message, false, false);
    // Sender and receiver fields are all empty, since the bare message sets none of them.
    EXPECT_TRUE(ack.at(0).startsWith(QStringLiteral("MSH|^~\\&|||||"))) << ack.at(0).toStdString();
    // The control id set above is still answered in MSA-2, with CA because there are no findings.
    EXPECT_TRUE(ack.at(0).endsWith(QStringLiteral("\r\nMSA|CA|77")));
}

TEST_F(AckBuilderTest, ValuesThatLookLikeTokensAreWrittenAsTheyStand) {
    receive(QStringLiteral("MSH|^~\\&|#ACK#|#MCIDO#|HIS|ICU|20240101120000||ADT^A01|123|P|2.5"));
    const QStringList ack = BuildAck(findings, received->msg, false, false);
    // Sender values that look like #...# tokens are copied verbatim into the swapped receiver
    // fields rather than replaced.
    EXPECT_TRUE(ack.at(0).startsWith(QStringLiteral("MSH|^~\\&|HIS|ICU|#ACK#|#MCIDO#|"))) << ack.at(0).toStdString();
    EXPECT_EQ(ReplaceToken(QStringLiteral("a #tok# b #TOK#"), QStringLiteral("#TOK#"), QStringLiteral("x|<y>"), true,
                           true, QvDelimiterSet::defaults()),
              QStringLiteral("a x\\F\\&lt;y&gt; b x\\F\\&lt;y&gt;"));
    QvDelimiterSet bang = QvDelimiterSet::defaults();
    bang.fieldSep = QStringLiteral("!");
    // Under a set whose field separator is !, only ! is escaped as \F\, and | stays literal.
    EXPECT_EQ(ReplaceToken(QStringLiteral("#T#"), QStringLiteral("#T#"), QStringLiteral("a!b|c"), true, false, bang),
              QStringLiteral("a\\F\\b|c"));
}

TEST_F(AckBuilderTest, TheXmlFormIsWellFormedAndEscaped) {
    receive(QStringLiteral("MSH!@*\\#!LAB!MAIN!HIS!ICU!20240101120000!!ADT@A04@ADT_A01!123!P!2.5\rPID!1"));
    threeFindings(QStringLiteral("value <a> & b!c"));
    const QStringList ack = BuildAck(findings, received->msg, true, true);
    // The XML form adds a closing root item, giving 5 items where ER7 gives 4.
    ASSERT_EQ(ack.size(), 5);
    const QStringList header = ack.at(0).split(QStringLiteral("\r\n"));
    // The header item holds the declaration, the root, MSH and MSA, each on its own CRLF line.
    ASSERT_EQ(header.size(), 4);
    EXPECT_TRUE(header.at(0).startsWith(QStringLiteral("<?xml version=")));
    // The root name is ACK_ followed by the received trigger event, A04.
    EXPECT_EQ(header.at(1), QStringLiteral("<ACK_A04>"));
    // MSH.1 and MSH.2 carry the received delimiters as text, and the swapped sender and receiver
    // values sit in HD.1.
    EXPECT_TRUE(header.at(2).startsWith(QStringLiteral(
        "<MSH><MSH.1>!</MSH.1><MSH.2>@*\\#</MSH.2><MSH.3><HD.1>HIS</HD.1></MSH.3><MSH.4><HD.1>ICU</HD.1></MSH.4>"
        "<MSH.5><HD.1>LAB</HD.1></MSH.5><MSH.6><HD.1>MAIN</HD.1></MSH.6><MSH.7><TS.1>")))
        << header.at(2).toStdString();
    // Empty MSH fields are left out: MSH.13, MSH.14 and MSH.18 to MSH.20 do not appear.
    EXPECT_TRUE(header.at(2).endsWith(QStringLiteral(
        "<MSH.9><MSG.1>ACK</MSG.1><MSG.2>A04</MSG.2><MSG.3>ACK</MSG.3></MSH.9><MSH.10>") + received->msg.AckControlID +
        QStringLiteral("</MSH.10><MSH.11><PT.1>D</PT.1></MSH.11><MSH.12><VID.1>2.5</VID.1></MSH.12><MSH.15>NE</MSH.15>"
                       "<MSH.16>NE</MSH.16><MSH.17>USA</MSH.17><MSH.21>QVNGENACK</MSH.21></MSH>")))
        << header.at(2).toStdString();
    EXPECT_EQ(header.at(3), QStringLiteral("<MSA><MSA.1>AE</MSA.1><MSA.2>123</MSA.2></MSA>"));
    EXPECT_EQ(ack.at(2), QStringLiteral(
        "<ERR><ERR.2><ERL.1>PID</ERL.1><ERL.2>0</ERL.2><ERL.3>1</ERL.3><ERL.4></ERL.4><ERL.5>2</ERL.5><ERL.6></ERL.6>"
        "</ERR.2><ERR.3><CWE.1>207</CWE.1></ERR.3><ERR.4>E</ERR.4><ERR.7>value &lt;a&gt; &amp; b\\F\\c</ERR.7></ERR>"));
    EXPECT_EQ(ack.last(), QStringLiteral("</ACK_A04>"));
    QvXml::Document document;
    // Joining the items with CRLF must give a document the XML loader accepts.
    EXPECT_TRUE(document.loadXml(ack.join(QStringLiteral("\r\n")))) << document.parseError().reason.toStdString();
}

// ---- which message a reply answers ----

struct AnswerCase {
    const char* name;
    QString reply, message;
    // Expected result of QvAck::answers for reply and message; name labels a failing case.
    bool answers;
};

TEST(AckAnswers, AReplyAnswersTheMessageItsMsaNamesOrAnyWithoutMsa) {
    const QString message = kHeader + QStringLiteral("\rPID|1");
    const QString ack = QStringLiteral("MSH|^~\\&|HIS|ICU|LAB|MAIN|20240101120001||ACK^A01|9|P|2.5\r");
    // A reply answers when its MSA-2 equals the message's MSH-10, and also when no MSA segment is
    // found, including non-HL7 text or MSA as a field of another segment. An empty MSA-2, or a
    // message without MSH-10, answers nothing. Each side is read with its own separator and form,
    // ER7 or XML, and LF ends segments as well.
    const std::vector<AnswerCase> cases = {
        {"MSA-2 equals MSH-10", ack + QStringLiteral("MSA|AA|123\r"), message, true},
        {"MSA-2 of an earlier message", ack + QStringLiteral("MSA|AA|122\r"), message, false},
        {"MSA-2 empty", ack + QStringLiteral("MSA|AA\r"), message, false},
        {"no MSA answers anything", ack, message, true},
        {"a reply that is no HL7 at all", QStringLiteral("garbage"), message, true},
        {"the reply's own separator", QStringLiteral("MSH!^~\\&!HIS\rMSA!CA!123\r"), message, true},
        {"the message's own separator", ack + QStringLiteral("MSA|CA|77\r"),
         QStringLiteral("MSH#^~\\&#A#B#C#D#2024##ADT^A01#77#P#2.5\r"), true},
        {"segments ended by LF", ack + QStringLiteral("\nMSA|CA|123\n"), message, true},
        {"a message without MSH-10", ack + QStringLiteral("MSA|CA|123\r"),
         QStringLiteral("MSH|^~\\&|LAB|MAIN\r"), false},
        {"an MSA-like PID field is no MSA", ack + QStringLiteral("PID|MSA|122\r"), message, true},
        {"XML reply naming the message",
         QStringLiteral("<?xml version=\"1.0\"?><ACK><MSH><MSH.10>9</MSH.10></MSH>"
                        "<MSA><MSA.1>AA</MSA.1><MSA.2>123</MSA.2></MSA></ACK>"), message, true},
        {"XML reply naming another",
         QStringLiteral("<?xml version=\"1.0\"?><ACK><MSA><MSA.1>AA</MSA.1><MSA.2>124</MSA.2></MSA></ACK>"),
         message, false},
        {"XML message and ER7 reply", ack + QStringLiteral("MSA|AA|55\r"),
         QStringLiteral("<?xml version=\"1.0\"?><ADT_A01><MSH><MSH.10>55</MSH.10></MSH></ADT_A01>"), true},
    };
    for (const AnswerCase& c : cases)
        EXPECT_EQ(QvAck::answers(c.reply, c.message), c.answers) << c.name;
}

TEST_F(AckBuilderTest, OurOwnAcknowledgementAnswersItsMessage) {
    receive(kHeader + QStringLiteral("\rPID|1"));
    // Built without findings, the reply carries MSA-2 123. It answers this message but not one
    // whose MSH-10 is changed to 124.
    const QString reply = QvAck::replyText(BuildAck(findings, received->msg, false, false));
    EXPECT_TRUE(QvAck::answers(reply, kHeader + QStringLiteral("\rPID|1")));
    EXPECT_FALSE(QvAck::answers(reply, QString(kHeader).replace(QStringLiteral("|123|"), QStringLiteral("|124|"))));
}

}  // namespace

namespace {

// Parse findings make ERR segments like walk findings, placed in the segment their text names.
TEST_F(AckBuilderTest, ParseFindingsMakeErrSegmentsInTheirSegment) {
    receive(kHeader);
    QvFindingList parse;
    // This text names PID, so its ERR-2 holds just PID. The second finding names no segment and
    // leaves ERR-2 empty.
    FormatFinding(parse, nullptr, nullptr, QStringLiteral("Illegal Character(|,#124) detected in PID at offset 3"),
                  QStringLiteral("PARSE"), true);
    FormatFinding(parse, nullptr, nullptr, QStringLiteral("Unmatched escape sequence at - \\E"),
                  QStringLiteral("Unmatched ESCAPE SEQUENCE"), true);
    for (const bool appAck : {false, true}) {
        SCOPED_TRACE(appAck);
        // Walk findings are empty and the parse findings go in the fifth argument, yet they still
        // turn the code into CE or AE.
        const QStringList ack = BuildAck(QvFindingList(), received->msg, false, appAck, parse);
        ASSERT_EQ(ack.size(), 3);
        EXPECT_TRUE(ack.at(0).endsWith(appAck ? QStringLiteral("\r\nMSA|AE|123") : QStringLiteral("\r\nMSA|CE|123")));
        EXPECT_EQ(ack.at(1), QStringLiteral("ERR||PID|207|E|||Illegal Character(\\F\\,#124) detected in PID at offset 3"));
        // The backslash in the message text is escaped, so \E becomes \E\E.
        EXPECT_EQ(ack.at(2), QStringLiteral("ERR|||207|E|||Unmatched escape sequence at - \\E\\E"));
    }
}

// A refusal answers what the text shows of its header, never with an accept.
TEST(AckRefusal, TheRefusalReadsWhatTheTextShowsOfItsHeader) {
    struct Case {
        const char* fault;
        QString text;
        bool xml;
        // start and msa are the expected beginning and end of the header item, err the ERR item,
        // and end the closing root line of the XML form.
        QString start, msa, err, end;
    };
    const QString errXml = QStringLiteral("<ERR><ERR.2><ERL.1></ERL.1><ERL.2></ERL.2><ERL.3></ERL.3><ERL.4></ERL.4>"
                                          "<ERL.5></ERL.5><ERL.6></ERL.6></ERR.2><ERR.3><CWE.1>207</CWE.1></ERR.3>"
                                          "<ERR.4>E</ERR.4><ERR.7>why \\F\\ \\T\\ not</ERR.7></ERR>");
    // A bare MSH yields the defaults and an empty MSA-2. An empty MSH-2 still yields the swapped
    // sender fields and the control id. A header with its own delimiters is answered in them, so |
    // stays literal and & becomes \T\. An unfinished XML text still gives 79 to MSA-2, under root
    // ACK.
    const Case cases[] = {
        {"nothing to read: the defaults", QStringLiteral("MSH"), false, QStringLiteral("MSH|^~\\&|||||"),
         QStringLiteral("MSA|CR|"), QStringLiteral("ERR|||207|E|||why \\F\\ \\T\\ not"), QString()},
        {"no encoding characters: sender, receiver and control id all the same",
         QStringLiteral("MSH||LAB|MAIN|HIS|ICU|2024||ADT^A01|77|P|2.5"), false,
         QStringLiteral("MSH|^~\\&|HIS|ICU|LAB|MAIN|"), QStringLiteral("MSA|CR|77"),
         QStringLiteral("ERR|||207|E|||why \\F\\ \\T\\ not"), QString()},
        {"its own delimiters", QStringLiteral("MSH#@*\\&#LAB#MAIN#HIS#ICU#2024##ADT@A04#78#P#2.5\rPID"), false,
         QStringLiteral("MSH#@*\\&#HIS#ICU#LAB#MAIN#"), QStringLiteral("MSA#CR#78"),
         QStringLiteral("ERR###207#E###why | \\T\\ not"), QString()},
        {"XML without an event has the root ACK",
         QStringLiteral("<?xml version=\"1.0\"?>\n<ADT_A01><MSH><MSH.10>79</MSH.10>"), true,
         QStringLiteral("<?xml version="), QStringLiteral("<MSA><MSA.1>CR</MSA.1><MSA.2>79</MSA.2></MSA>"), errXml,
         QStringLiteral("</ACK>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The last argument false yields CR in MSA-1.
        const QStringList ack = QvAck::refusal(c.text, QStringLiteral("why | & not"), c.xml, false);
        // The ER7 form is a header item and one ERR item; the XML form adds the closing root.
        ASSERT_EQ(ack.size(), c.xml ? 3 : 2);
        EXPECT_TRUE(ack.at(0).startsWith(c.start)) << ack.at(0).toStdString();
        EXPECT_TRUE(ack.at(0).endsWith(c.msa)) << ack.at(0).toStdString();
        EXPECT_EQ(ack.at(1), c.err);
        if (c.xml) {
            // Without an event, the root is plain ACK on its own line between the declaration and
            // MSH.
            EXPECT_TRUE(ack.at(0).contains(QStringLiteral("\r\n<ACK>\r\n")));
            EXPECT_EQ(ack.at(2), c.end);
        }
    }
    // With the last argument true, the code is AR instead of CR.
    EXPECT_TRUE(QvAck::refusal(QStringLiteral("MSH"), QStringLiteral("why"), false, true).at(0).endsWith(
        QStringLiteral("MSA|AR|")));
}

}  // namespace
