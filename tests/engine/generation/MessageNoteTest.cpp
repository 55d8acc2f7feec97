// Message notes: the example encodings an element or the whole profile gives of itself, written
// by the ER7 and HL7 v2 XML productions and handed to the model through the installed builders.

#include "engine/generation/MessageNoteBuilder.h"

#include "model/element/QvMessageNotes.h"
#include "model/text/QvDelimiterSet.h"
#include "platform/QvText.h"
#include "tests/QvEngineFixture.h"
#include "tests/engine/generation/SmallProfile.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with the message note builders installed and ends by clearing both note hooks
// with null, so no test elsewhere in the binary sees them. The elements come from build(), which
// every test calls first.
class MessageNoteTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override { QvMessageNoteBuilder::install(); }
    void TearDown() override { QvMessageNotes::install(nullptr, nullptr); }

    // MSH (1 "|", 2 "^~\&"), PID (3 CX with components A and B, a repetition node X, 5 leaf),
    // ZZZ with usage NS.
    void build() {
        // MSH-1 and MSH-2 carry the field separator and the encoding characters as their examples.
        // The header note and the MSH-1 test below read these values.
        TMEField* msh = p.segment(nullptr, "MSH", meRequired);
        p.field(msh, 1, "ST", meRequired)->ValueSource().SetVSExample("|");
        p.field(msh, 2, "ST", meRequired)->ValueSource().SetVSExample("^~\\&");
        pid = p.segment(nullptr, "PID", meRequired);
        f3 = p.field(pid, 3, "CX", meOptional);
        c1 = p.field(f3, 1, "ST");
        c1->ValueSource().SetVSExample("A");
        c2 = p.field(f3, 2, "HD");
        s1 = p.field(c2, 1, "IS");
        s1->ValueSource().SetVSExample("B");
        // f3 and f3rep are both PID-3. Marking the second as a repetition makes the ER7 example
        // write X after the repetition separator, giving A^B~X.
        f3rep = p.field(pid, 3, "CX", meOptional);
        f3rep->SetIsRep(true);
        p.field(f3rep, 1, "ST")->ValueSource().SetVSExample("X");
        p.field(pid, 5, "ST")->ValueSource().SetVSExample("Doe");
        zzz = p.segment(nullptr, "ZZZ", meNotUsed);
        p.field(zzz, 1, "ST");
    }
    // MessageNote returns comma text for the profile header. Splitting it back into lines lets
    // every assertion compare whole lines.
    QStringList note(TMsgElement& e) { return QvText::fromCommaText(e.MessageNote(&p.header)); }

    SmallProfile p;
    // These stay null until build() fills them, so a test that skips build() would dereference
    // null.
    TMEField *pid = nullptr, *f3 = nullptr, *c1 = nullptr, *c2 = nullptr, *s1 = nullptr, *f3rep = nullptr, *zzz = nullptr;
};

}  // namespace

TEST_F(MessageNoteTest, EachLevelOpensAndClosesWithItsDelimiter) {
    build();
    const struct {
        const char* what;
        TMsgElement* element;
        QString er7;
    } cases[] = {
        {"a field: the field separator", f3, "\t|A^B|"},
        {"a field repetition node: the repetition separator", f3rep, "\t~X~"},
        {"a component: the component separator", c2, "\t^B^"},
        {"a subcomponent: the subcomponent separator", s1, "\t&B&"},
    };
    // Every note starts with two headed blocks: ER7 heading, dashes, example, then blank, XML
    // heading, dashes. The example is wrapped in the separator of its own level, so the field
    // gives |A^B| and the subcomponent gives &B&.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList lines = note(*c.element);
        // Six lines is the least the two headed blocks need before the XML body starts.
        ASSERT_GE(lines.size(), 6);
        EXPECT_EQ(lines.mid(0, 3), (QStringList{"ER7 Encoding:", "--------------", c.er7}));
        EXPECT_EQ(lines.mid(3, 3), (QStringList{"", "XML Encoding:", "--------------"}));
        // MessageNoteText must give the same comma text that note() split, so joining the lines
        // again has to round-trip.
        EXPECT_EQ(c.element->MessageNoteText(), QvText::commaText(lines));
    }
    const QStringList field = note(*f3);
    // The field's XML nests one tab deeper per level: PID.3 wraps CX.1 and CX.2, and CX.2 wraps
    // HD.1.
    EXPECT_EQ(field.mid(6), (QStringList{"\t<PID.3>", "\t\t<CX.1>A</CX.1>", "\t\t<CX.2>", "\t\t\t<HD.1>B</HD.1>",
                                         "\t\t</CX.2>", "\t</PID.3>"}));
    // A subcomponent's XML body is only its own element, indented three tabs as at its depth in
    // the field.
    EXPECT_EQ(note(*s1).mid(6), QStringList{"\t\t\t<HD.1>B</HD.1>"});
}

TEST_F(MessageNoteTest, FirstHeaderFieldIsTheFieldSeparator) {
    build();
    TMsgElement* msh1 = TMsgElement::Of(p.tree.first()->firstChild());
    EXPECT_EQ(note(*msh1).value(2), QStringLiteral("\t|"));
}

TEST_F(MessageNoteTest, SegmentsAndNotSupportedSegments) {
    build();
    // A segment with usage NS gives this single line, with neither the ER7 nor the XML block.
    EXPECT_EQ(note(*zzz), QStringList{"\tNo instance encoding: Segment ZZZ Not Supported in profile"});
    const QStringList lines = note(*pid);
    ASSERT_GE(lines.size(), 7);
    // The segment's example is one ER7 line that starts with the segment name, with the repetition
    // X after the repetition separator.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"ER7 Encoding:", "-------------", "PID|A^B~X|Doe"}));
    EXPECT_EQ(lines.mid(3, 3), (QStringList{"", "XML Encoding:", "-------------"}));
    EXPECT_EQ(lines.value(6), QStringLiteral("\t<PID>"));
    EXPECT_EQ(lines.last(), QStringLiteral("\t</PID>"));
}

TEST_F(MessageNoteTest, NoteLeavesReviewModeAsItIs) {
    build();
    // Both starting values are tried, so a note that switched review mode either way would be
    // caught.
    for (bool reviewing : {true, false}) {
        p.header.Reviewing = reviewing;
        note(*f3);
        EXPECT_EQ(p.header.Reviewing, reviewing);
        // The header note walks the whole tree, so MsgTree must be set before calling it.
        p.header.MsgTree = &p.tree;
        p.header.MessageNote();
        EXPECT_EQ(p.header.Reviewing, reviewing);
    }
}

TEST_F(MessageNoteTest, HeaderNoteAndElementXmlCarryTheEncodings) {
    build();
    p.header.MsgTree = &p.tree;
    // MsgStructuretype names the root of the XML encoding, hence the closing </ADT_A01> checked
    // below.
    p.header.MsgStructuretype = "ADT_A01";
    const QStringList lines = QvText::fromCommaText(p.header.MessageNote());
    ASSERT_GE(lines.size(), 5);
    // The header note has no dashed lines. MSH writes only the encoding characters, because MSH-1
    // is the separator after the name. The NS segment ZZZ writes no line, so the ER7 block ends
    // after PID.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"ER7 Encoding:", "MSH|^~\\&", "PID|A^B~X|Doe"}));
    EXPECT_EQ(lines.mid(3, 3), (QStringList{"", "XML Encoding:", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"}));
    EXPECT_EQ(lines.last(), QStringLiteral("</ADT_A01>"));

    QvXmlTextOptions options;
    // With this option set, WriteXml puts the element's ER7 note inside a MessageNote element of
    // the XML it writes.
    options.IncElemER7MsgNote = true;
    QStringList xml;
    QString text;
    f3->WriteXml(true, &xml, text, options, &p.header);
    const qsizetype at = xml.indexOf(QStringLiteral("<MessageNote>"));
    ASSERT_GE(at, 0);
    // The ER7 example paragraph sits three lines below the opening MessageNote tag, after the
    // heading lines.
    EXPECT_EQ(xml.value(at + 3), QStringLiteral("<Paragraph>\t|A^B|</Paragraph>"));
}
