// The header's XML texts for the profile document XML: golden lines for the Specification, Message,
// Conformance and UseCase elements and the message title.

#include "model/element/TMsgStats.h"

#include "platform/QvPrompter.h"

#include <gtest/gtest.h>

TEST(HeaderXml, MessageTitle) {
    const struct {
        const char* what;
        QString type, event, order, expected;
    } cases[] = {
        {"an empty type", "", "A01", "", "?\?\?/A01"},
        {"an empty event", "ADT", "", "", "ADT/???"},
        {"an order control is appended", "ORM", "O01", "NW", "ORM/O01/NW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMsgStats h;
        h.MsgType = c.type;
        h.EventType = c.event;
        h.OrderControl = c.order;
        QString text;
        h.GetMessageTitle(text);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(HeaderXml, UseCase) {
    const struct {
        const char* what;
        QString actors, flows, expected;
    } cases[] = {
        {"nothing to say gives the empty text", "", "", ""},
        {"an actor without value is a complete empty element", "Nurse,\"Lab & Co=sends <results>\"", "",
         "<UseCase>\t<Actor Name=\"Nurse\"/>\t<Actor Name=\"Lab &amp; Co\" Value=\"sends &lt;results&gt;\"/> </UseCase>"},
        {"an actor with an empty value", "Nurse=", "Step1=first",
         "<UseCase>\t<Actor Name=\"Nurse\"/> \t<EventFlow Name=\"Step1\" Value=\"first\"/> </UseCase>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMsgStats h;
        h.Actors = c.actors;
        h.Flows = c.flows;
        // The text starts out stale, so the empty case shows that the output replaces the text
        // instead of being appended to it.
        QString text = QStringLiteral("stale");
        // Actors and Flows are comma text of Name=Value entries. A missing or empty value gives an
        // element with no Value attribute, a tab precedes each child, and markup in names and
        // values is escaped.
        h.GetUseCaseXml(text);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(HeaderXml, MessageElementEscapesItsDifferences) {
    TMsgStats h;
    h.MsgType = QStringLiteral("ADT");
    h.EventType = QStringLiteral("A01");
    h.EventDesc = QStringLiteral("Admit & visit");
    h.MsgStruct = QStringLiteral("MSH EVN PID");
    h.MsgStructuretype = QStringLiteral("ADT_A01");
    QString text;
    // The true form writes the opening tag. OrderControl is left out while it is empty.
    h.GetMessageXml(true, text);
    const QString opening = QStringLiteral("<Message MsgType=\"ADT\" EventType=\"A01\" EventDesc=\"Admit &amp; visit\" "
                                           "Structure=\"MSH EVN PID\" MsgStructID=\"ADT_A01\">");
    EXPECT_EQ(text, opening);
    h.OrderControl = QStringLiteral("NW");
    // Differences are appended only while the flag is set. fStatus names no Message attribute and
    // is dropped.
    h.SetDifferences(true);
    // In the order of the keys, whatever the list's order; values escaped.
    h.DifferenceList = {QStringLiteral("fEventDesc=Admit & <stay>"), QStringLiteral("fStatus=x"),
                        QStringLiteral("fMsgType=ORU")};
    h.GetMessageXml(true, text);
    EXPECT_EQ(text, QStringLiteral("<Message MsgType=\"ADT\" EventType=\"A01\" OrderControl=\"NW\" EventDesc=\"Admit "
                                   "&amp; visit\" Structure=\"MSH EVN PID\" MsgStructID=\"ADT_A01\"><Differences "
                                   "MsgType=\"ORU\" EventDesc=\"Admit &amp; &lt;stay&gt;\" />"));
    // The false form gives only the closing tag.
    h.GetMessageXml(false, text);
    EXPECT_EQ(text, QStringLiteral("</Message>"));
}

TEST(HeaderXml, SpecificationElement) {
    TMsgStats h;
    h.SpecName = QStringLiteral("A & B");
    h.OrgName = QStringLiteral("Acme");
    h.Version = QStringLiteral("2.5");
    h.SpecVersion = QStringLiteral("1.0");
    h.Status = QStringLiteral("Draft");
    // The conformance type set here is written as ConformanceType="Implementable".
    h.SetConformanceType(mcStrict);
    h.Role = mrReceiver;
    h.ProcRule = mrStrict;
    h.ImplementationNote = QStringLiteral("\"a  b\",c<d");
    h.ReviewNote = QStringLiteral("r");
    h.SetDifferences(true);
    // fMsgType is not a Specification attribute and is dropped. The values written are lowercased,
    // so "Other & CO" becomes "other &amp; co" and "Sender" becomes "sender".
    h.DifferenceList = {QStringLiteral("fOrgName=Other & CO"), QStringLiteral("fMsgType=ORU"), QStringLiteral("fRole=Sender")};
    QvXmlTextOptions options;
    // The nbsp text "&#160;" is inserted as it stands and is not escaped again, so the two blanks
    // of "a  b" become two copies.
    options.nbsp = QStringLiteral("&#160;");
    const QStringList expected = {
        "<Specification SpecName=\"A &amp; B\" OrgName=\"Acme\" HL7Version=\"2.5\" SpecVersion=\"1.0\" Status=\"Draft\" "
        "ConformanceType=\"Implementable\" Role=\"Receiver\" HL7OID=\"\" ProcRule=\"Strict\">",
        "  <ImpNote> ",
        "     <Paragraph>a&#160;&#160;b</Paragraph>",
        "     <Paragraph>c&lt;d</Paragraph>",
        "</ImpNote> ",
        "<ReviewNote> ",
        "     <Paragraph>r</Paragraph>",
        "  </ReviewNote> ",
        "<Differences",
        " OrgName=\"other &amp; co\"",
        " Role=\"sender\"",
        "/>",
    };
    // The golden list fixes each line's exact text, indentation included.
    EXPECT_EQ(h.GetSpecificationXml(true, options), expected);
    EXPECT_EQ(h.GetSpecificationXml(false, options), QStringList{QStringLiteral("</Specification>")});
}

TEST(HeaderXml, ConformanceElement) {
    QvRecordingPrompter prompter;
    // The recording prompter is installed only for this test's scope.
    QvPrompterScope scope(&prompter);
    TMsgStats h;
    h.OrgName = QStringLiteral("Acme");
    h.Version = QStringLiteral("2.5");
    h.SpecVersion = QStringLiteral("1.0");
    h.MsgType = QStringLiteral("ADT");
    h.EventType = QStringLiteral("A01");
    h.AcceptAck = AckNE;
    h.ApplicationAck = AckAL;
    h.AckMode = mAckDeferred;
    h.QueryStatus = mQ;
    h.QueryMode = mqmRT;
    h.SetConformanceType(mcExt);
    h.UsageExt = QStringLiteral("\"X1=Local & use\"");
    h.EncodeList = QStringLiteral("ER7,XML");
    QString text;
    h.GetConformanceXml(text);
    // The golden StaticID and DynamicID fix the exact text built from the organisation, spec
    // version, ack settings and ack mode. Each empty part is written null(0).
    const QString opening =
        "<Conformance AccAck=\"NE\" AppAck=\"AL\" StaticID=\"{ConfSig(1) Acme(1) null(0) static-profile(1) null(0) "
        "null(0) null(0) null(0) 1.0(1) Sender(1)}\" DynamicID=\"{ConfSig(1) Acme(1) null(0) dynamic-profile(2) "
        "AccNE_AppAL(2) defer_mode_ack(1)}\" MsgAckMode=\"Deferred\" QueryStatus=\"Query\" QueryMode=\"Real Time\">";
    // UsageExt is comma text. "X1=Local & use" is split at '=' into Code and an escaped
    // Description.
    const QString extensions = "<UsageExtensions><UsageExt Code=\"X1\" Description=\"Local &amp; use\"/></UsageExtensions> ";
    // The Encodings element follows the closing Conformance tag, with one Encoding for each comma
    // entry of EncodeList.
    const QString closing = "</Conformance><Encodings><Encoding>ER7</Encoding><Encoding>XML</Encoding></Encodings>";
    EXPECT_EQ(text, opening + extensions + closing);

    // Differences: the recorded values escaped, the query settings as texts, and the comparison
    // header's identifiers ("(np)" for an HL7 standard one).
    TMsgStats other;
    h.ComparisonSpec = &other;
    h.SetDifferences(true);
    // The recorded QueryMode 1 is written as the text Batch, while AccAck keeps its recorded
    // value, escaped.
    h.DifferenceList = {QStringLiteral("fQueryMode=1"), QStringLiteral("fAccAck=<AL>")};
    h.GetConformanceXml(text);
    EXPECT_EQ(text, opening + extensions +
                        "<Differences AccAck=\"&lt;AL&gt;\" QueryMode=\"Batch\" StaticID=\"(np)\" DynamicID=\"(np)\" />" +
                        closing);
}
