// ER7 and XML productions on small hand-made profiles: the worked examples of the templates, the
// delimiters taken from the header's examples, empty repetitions, escaping, not-supported
// branches and the three XML renderings.

#include "engine/generation/TRuleProduction.h"

#include "tests/engine/QvTestProfile.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/generation/TRuleXML.h"
#include "model/element/ElementPaths.h"
#include "model/element/QvTreeSettings.h"
#include "model/element/TMsgStats.h"
#include "platform/QvError.h"
#include "platform/xml/QvXml.h"
#include "tests/QvEngineFixture.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture, so p starts as an empty tree every time; header and settings
// come from QvEngineFixture and are what the productions below read.
class ProductionsTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override { CurrentDelimiters() = QvDelimiterSet::defaults(); }

    // The ER7 lines of the profile under the condition.
    QStringList er7(TMgCondition condition = mgTest, bool expanded = false) {
        // Runs the ER7 production over p's tree; expanded selects the form that keeps trailing
        // empty positions.
        TRuleER7 production;
        production.ExpandedMsg = expanded;
        production.Header = &header;
        QString result;
        production.ProduceWithCondition(p.tree, condition, result);
        // The ER7 production hands back nothing through result (the XML productions return their
        // declaration there); its lines come only from Output.
        EXPECT_TRUE(result.isEmpty());
        return production.Output;
    }

    QvTestProfile p;
};

// PID: field 1 empty, field 2 with components A and B, field 3 empty.
TEST_F(ProductionsTest, CompactOutputDropsTrailingEmptyPositionsExpandedKeepsThem) {
    QvTreeNode* pid = p.segment(QStringLiteral("PID"));
    p.child(pid, QStringLiteral("Set ID"));
    QvTreeNode* f2 = p.child(pid, QStringLiteral("Patient ID"), QStringLiteral("CX"));
    QvTreeNode* a = p.child(f2, QStringLiteral("ID Number"));
    QvTreeNode* b = p.child(f2, QStringLiteral("Check Digit"));
    p.child(pid, QStringLiteral("Patient Identifier List"));
    // The tests here call finish after the tree is built and before any example is set.
    p.finish();
    p.example(a, QStringLiteral("A"));
    p.example(b, QStringLiteral("B"));

    // Compact: PID, empty field 1, then A^B; field 3 is empty and trailing, so it and its
    // separator are dropped.
    EXPECT_EQ(er7(mgTest, false), QStringList{QStringLiteral("PID||A^B")});
    // Expanded keeps field 3 as a final empty position, hence the closing |.
    EXPECT_EQ(er7(mgTest, true), QStringList{QStringLiteral("PID||A^B|")});
}

// The header's examples name the delimiters every line is written with.
TEST_F(ProductionsTest, DelimitersComeFromTheHeaderExamples) {
    struct Case {
        const char* name;
        QString msh2;
        QString line;
    };
    const Case cases[] = {
        {"four encoding characters replace the defaults", QStringLiteral("$%*!"),
         QStringLiteral("MSH#$%*!#x!y$B#r1%r2#a*F*b")},
        // Three characters are no encoding characters: the defaults stay, the field is written
        // as it stands.
        {"three encoding characters leave the defaults", QStringLiteral("$%*"),
         QStringLiteral("MSH|$%*|x&y^B|r1~r2|a#b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QvTestProfile profile;
        QvTreeNode* msh = profile.segment(QStringLiteral("MSH"));
        QvTreeNode* f1 = profile.child(msh, QStringLiteral("Field Separator"));
        QvTreeNode* f2 = profile.child(msh, QStringLiteral("Encoding Characters"));
        QvTreeNode* f3 = profile.child(msh, QStringLiteral("Sending Application"), QStringLiteral("HD"));
        QvTreeNode* c1 = profile.child(f3, QStringLiteral("Namespace ID"), QStringLiteral("HD"));
        QvTreeNode* s1 = profile.child(c1, QStringLiteral("Part 1"));
        QvTreeNode* s2 = profile.child(c1, QStringLiteral("Part 2"));
        QvTreeNode* c2 = profile.child(f3, QStringLiteral("Universal ID"));
        QvTreeNode* f4 = profile.child(msh, QStringLiteral("Sending Facility"));
        QvTreeNode* f5 = profile.child(msh, QStringLiteral("Receiving Application"));
        profile.finish();
        // Gives Sending Facility a second repetition, which finish has to take in before examples
        // are set.
        QvTreeNode* rep = AddRepetitionNode(f4);
        profile.finish();
        // The examples are set with the default delimiters in force, as a profile is edited.
        CurrentDelimiters() = QvDelimiterSet::defaults();
        QvTestProfile::example(f1, QStringLiteral("#"));
        QvTestProfile::example(f2, c.msh2);
        QvTestProfile::example(s1, QStringLiteral("x"));
        QvTestProfile::example(s2, QStringLiteral("y"));
        QvTestProfile::example(c2, QStringLiteral("B"));
        QvTestProfile::example(f4, QStringLiteral("r1"));
        QvTestProfile::example(rep, QStringLiteral("r2"));
        QvTestProfile::example(f5, QStringLiteral("a#b"));
        ASSERT_EQ(msh->text(), QStringLiteral("MSH"));

        // No Header is set, so the delimiters can come only from the MSH examples in the tree.
        TRuleER7 production;
        QString result;
        production.ProduceWithCondition(profile.tree, mgTest, result);
        EXPECT_EQ(production.Output, QStringList{c.line});
        // After the run the production's field separator agrees with the current delimiter set, in
        // both cases.
        EXPECT_EQ(production.FieldSep, CurrentDelimiters().fieldSep);
    }
}

// A field whose first repetition holds a and whose second is empty, followed by a field holding b.
TEST_F(ProductionsTest, EmptyRepetitionsVanishUnlessAllowed) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* f1 = p.child(zzz, QStringLiteral("Repeating"));
    QvTreeNode* f2 = p.child(zzz, QStringLiteral("Following"));
    p.finish();
    // f1 now has two repetitions; only the first receives an example, so the second is empty.
    AddRepetitionNode(f1);
    p.finish();
    p.example(f1, QStringLiteral("a"));
    p.example(f2, QStringLiteral("b"));

    struct Case {
        const char* name;
        bool allowEmptyReps;
        QString line;
    };
    for (const Case& c : {Case{"not allowed: no trace of the empty repetition", false, QStringLiteral("ZZZ|a|b")},
                          Case{"allowed: the empty repetition keeps its separator", true, QStringLiteral("ZZZ|a~|b")}}) {
        SCOPED_TRACE(c.name);
        // The fixture's settings take effect only once applied to the tree.
        settings.AllowEmptyReps = c.allowEmptyReps;
        QvTreeSettings::apply(p.tree, settings);
        EXPECT_EQ(er7(), QStringList{c.line});
    }
    // A tree nobody gave settings does not allow them.
    p.tree.setTag(0);
    // settings still allows empty repetitions from the last case, so this compact line shows that
    // the tree's own settings, not the fixture's, decide.
    EXPECT_EQ(er7(), QStringList{QStringLiteral("ZZZ|a|b")});
}

TEST_F(ProductionsTest, LeafTextsAreEscapedExceptDelimitersCompositesAndConsistency) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* text = p.child(zzz, QStringLiteral("Text"));
    QvTreeNode* cm = p.child(zzz, QStringLiteral("Composite"), QStringLiteral("CM"));
    QvTreeNode* raw = p.child(zzz, QStringLiteral("Raw"));
    p.finish();
    p.example(text, QStringLiteral("a|b\\c"));
    // A CM example keeps its ^ as a component separator, unescaped.
    p.example(cm, QStringLiteral("a^b"));
    // A stored example that never went through the setter: no escaped form beside it.
    QvTestProfile::field(raw).ValueSource().SetVSExampleDirect(QStringLiteral("a&b"));

    // The raw a&b is escaped when written, & giving \T\; the other two fields come out as they do
    // under mgConsistency too.
    EXPECT_EQ(er7(mgTest), QStringList{QStringLiteral("ZZZ|a\\F\\b\\E\\c|a^b|a\\T\\b")});
    // A message written back from its parse tree keeps its texts as they were read.
    EXPECT_EQ(er7(mgConsistency), QStringList{QStringLiteral("ZZZ|a\\F\\b\\E\\c|a^b|a&b")});
}

TEST_F(ProductionsTest, MessageGenerationWritesRepositoryValuesAndDelAsNothing) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* f1 = p.child(zzz, QStringLiteral("One"));
    QvTreeNode* f2 = p.child(zzz, QStringLiteral("Two"));
    QvTreeNode* f3 = p.child(zzz, QStringLiteral("Three"));
    p.finish();
    // Under mgMiGen this example is ignored; only RepositoryValue is written.
    p.example(f1, QStringLiteral("example"));
    QvTestProfile::field(f1).RepositoryValue = QStringLiteral("x|y");  // escaped as an example is
    QvTestProfile::field(f2).RepositoryValue = QString(QChar(kNoValueChar));
    QvTestProfile::field(f3).RepositoryValue = QStringLiteral("z");

    // x|y is escaped to x\F\y, the kNoValueChar value of field 2 leaves an empty position and z
    // follows.
    EXPECT_EQ(er7(mgMiGen), QStringList{QStringLiteral("ZZZ|x\\F\\y||z")});
}

TEST_F(ProductionsTest, NotSupportedBranchesAreEmptyUnlessReviewing) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* f1 = p.child(zzz, QStringLiteral("Supported"));
    // An NS field whose child carries an example; outside review that child is not written.
    QvTreeNode* ns = p.child(zzz, QStringLiteral("Not supported"), QStringLiteral("XX"), meNotUsed);
    QvTreeNode* inNs = p.child(ns, QStringLiteral("Inside"));
    QvTreeNode* f3 = p.child(zzz, QStringLiteral("Last"));
    QvTreeNode* nsSegment = p.segment(QStringLiteral("ZNS"), meNotUsed);
    p.child(nsSegment, QStringLiteral("Field"));
    QvTreeNode* nsGroup = p.group(QStringLiteral("GROUP"), meNotUsed);
    p.segment(QStringLiteral("ZIN"), meRequired, nsGroup);
    p.finish();
    p.example(f1, QStringLiteral("a"));
    p.example(inNs, QStringLiteral("n"));
    p.example(f3, QStringLiteral("c"));

    // The NS field keeps its empty position between a and c; the output holds one line, so neither
    // ZNS nor ZIN in the NS group gives a line here.
    EXPECT_EQ(er7(), QStringList{QStringLiteral("ZZZ|a||c")});
    header.Reviewing = true;
    // In review mode the child's example n is written though its parent field is NS.
    EXPECT_EQ(er7(), QStringList{QStringLiteral("ZZZ|a|n|c")});
    // In review mode an element whose own usage is NS still gives nothing.
    QvTestProfile::field(inNs).SetOptionality(meNotUsed);
    EXPECT_EQ(er7(), QStringList{QStringLiteral("ZZZ|a||c")});
}

// One NM leaf with example a|b, read under each generation condition.
TEST_F(ProductionsTest, LeafValueOfEachCondition) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* f1 = p.child(zzz, QStringLiteral("One"), QStringLiteral("NM"));
    p.finish();
    p.example(f1, QStringLiteral("a|b"));
    const TMEField& field = QvTestProfile::field(f1);
    struct Case {
        TMgCondition condition;
        QString value;
    };
    // mgTest and mgConsistency give the example unescaped, mgVerify wraps the data type NM in
    // three pairs of parentheses, mgRun gives the escaped form and mgMiGen gives the empty
    // RepositoryValue.
    const Case cases[] = {{mgTest, QStringLiteral("a|b")},
                          {mgVerify, QStringLiteral("(((NM)))")},
                          {mgRun, QStringLiteral("a\\F\\b")},  // the effective example
                          {mgConsistency, QStringLiteral("a|b")},
                          {mgMiGen, QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.condition));
        TRuleER7 production;
        // Preset so that a condition leaving value untouched would show up as stale, which also
        // proves mgMiGen clears it.
        QString value = QStringLiteral("stale");
        production.GetLeafValue(field, c.condition, value);
        EXPECT_EQ(value, c.value);
        // GetLeafValue records the condition it was called with on the production.
        EXPECT_EQ(production.MsgGenerateCondition, c.condition);
    }
}

TEST_F(ProductionsTest, OccurrenceMarks) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* required = p.child(zzz, QStringLiteral("Required"), QStringLiteral("ST"), meRequired);
    QvTreeNode* optional = p.child(zzz, QStringLiteral("Optional"));
    p.finish();
    TRuleER7 production;
    // Required and single gives no mark, optional gives ?, and once repeatable required gives +
    // and optional gives *.
    EXPECT_EQ(production.GetOccurrenceMark(required), QString());
    EXPECT_EQ(production.GetOccurrenceMark(optional), QStringLiteral("?"));
    QvTestProfile::field(required).SetRepeatableDirect(true);
    QvTestProfile::field(optional).SetRepeatableDirect(true);
    EXPECT_EQ(production.GetOccurrenceMark(required), QStringLiteral("+"));
    EXPECT_EQ(production.GetOccurrenceMark(optional), QStringLiteral("*"));
}

// The base TRuleXML has no ProduceWithCondition of its own; calling it throws a QvError naming the
// class and the method.
TEST_F(ProductionsTest, AnExtensionPointAClassDoesNotImplementThrowsNamingIt) {
    TRuleXML production;
    QString result;
    try {
        production.ProduceWithCondition(p.tree, mgTest, result);
        // Reached only if no exception was thrown; FAIL ends the test there.
        FAIL() << "no exception";
    } catch (const QvError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TRuleXML does not implement ProduceWithCondition"));
    }
}

// ---- XML ---------------------------------------------------------------------------------------

class XmlProductionsTest : public ProductionsTest {
protected:
    // ZZZ: field 1 with components (only the first with an example), field 2 whose components
    // are all empty, an NS field with an example; a group GRP around segment ZGR.
    void SetUp() override {
        // The base SetUp runs first so the delimiters are reset before the examples below are set.
        ProductionsTest::SetUp();
        QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
        QvTreeNode* f1 = p.child(zzz, QStringLiteral("Coded"), QStringLiteral("CE"));
        c1 = p.child(f1, QStringLiteral("Identifier"));
        p.child(f1, QStringLiteral("Text"));
        QvTreeNode* f2 = p.child(zzz, QStringLiteral("Empty"), QStringLiteral("CE"));
        p.child(f2, QStringLiteral("Identifier"));
        ns = p.child(zzz, QStringLiteral("Unused"), QStringLiteral("ST"), meNotUsed);
        QvTreeNode* grp = p.group(QStringLiteral("PROCEDURE"), meOptional);
        QvTreeNode* zgr = p.segment(QStringLiteral("ZGR"), meRequired, grp);
        zgrField = p.child(zgr, QStringLiteral("Value"));
        p.finish();
        // The < in this example is what the XML lines escape as &lt;.
        p.example(c1, QStringLiteral("a<b"));
        p.example(ns, QStringLiteral("n"));
        p.example(zgrField, QStringLiteral("v"));
        // The HL7 rendering names its root and group elements from MsgStructuretype.
        header.MsgType = QStringLiteral("ADT");
        header.EventType = QStringLiteral("A01");
        header.MsgStructuretype = QStringLiteral("ADT_A01");
    }

    // Builds with the given root name, element naming mode and DTD file name; the declaration line
    // comes back in result and also heads Output.
    template <typename Production>
    QStringList generate(const QString& root, bool verbose = false, const QString& dtd = {}) {
        Production production;
        production.Header = &header;
        production.VerbosePath = verbose;
        production.DTD = dtd;
        QString result;
        production.Generate(p.tree, root, result, mgTest);
        EXPECT_EQ(result, XmlDeclarationLine());
        wellFormed(production.Output);
        return production.Output;
    }

    // Lines are joined with newlines and parsed, so each rendering is also checked to be
    // well-formed XML.
    static void wellFormed(const QStringList& lines) {
        QvXml::Document document;
        EXPECT_TRUE(document.loadXml(lines.join(u'\n'))) << document.parseError().reason.toStdString();
    }

    QvTreeNode* c1 = nullptr;
    QvTreeNode* ns = nullptr;
    QvTreeNode* zgrField = nullptr;
};

TEST_F(XmlProductionsTest, PlainRenderingByPathsWithoutNotSupportedOrEmptyElements) {
    // Elements are named by path; field 2, whose components are all empty, and the NS field 3 give
    // no element; the group's segment and field carry the group's name as prefix.
    const QStringList expected = {
        XmlDeclarationLine(),
        QStringLiteral("<MSG>"),
        QStringLiteral("\t<ZZZ>"),
        QStringLiteral("\t<ZZZ.1>"),
        QStringLiteral("\t\t<ZZZ.1.1>a&lt;b</ZZZ.1.1>"),
        QStringLiteral("\t</ZZZ.1>"),
        QStringLiteral("\t</ZZZ>"),
        QStringLiteral("<PROCEDURE>"),
        QStringLiteral("\t<PROCEDURE.ZGR>"),
        QStringLiteral("\t<PROCEDURE.ZGR.1>v</PROCEDURE.ZGR.1>"),
        QStringLiteral("\t</PROCEDURE.ZGR>"),
        QStringLiteral("</PROCEDURE>"),
        QStringLiteral("</MSG>"),
    };
    EXPECT_EQ(generate<TRuleXML>(QString()), expected);
}

TEST_F(XmlProductionsTest, PlainRenderingWithNamesRootAndDocumentType) {
    const QStringList lines = generate<TRuleXML>(QStringLiteral("my root"), true, QStringLiteral("msg.dtd"));
    ASSERT_GE(lines.size(), 4);
    // The root name my root becomes my_root, and the DTD name gives the DOCTYPE line just after
    // the declaration.
    EXPECT_EQ(lines.at(1), QStringLiteral("<!DOCTYPE my_root SYSTEM \"msg.dtd\">"));
    EXPECT_EQ(lines.at(2), QStringLiteral("<my_root>"));
    // With verbose paths the element takes the component's name instead of ZZZ.1.1.
    EXPECT_TRUE(lines.contains(QStringLiteral("\t\t<Identifier>a&lt;b</Identifier>")));
    EXPECT_EQ(lines.last(), QStringLiteral("</my_root>"));
}

TEST_F(XmlProductionsTest, GenericRenderingKeepsSegmentsAndWritesNotSupportedValues) {
    // The generic rendering writes Segment, Field and Component elements with path attributes and
    // a Value for leaves, and here it does include the NS field ZZZ.3 with its value n.
    const QStringList expected = {
        XmlDeclarationLine(),
        QStringLiteral("<MSG>"),
        QStringLiteral("\t<Segment path=\"ZZZ\">"),
        QStringLiteral("\t<Field Path=\"ZZZ.1\">"),
        QStringLiteral("\t\t<Component Path=\"ZZZ.1.1\" Value=\"a&lt;b\">"),
        QStringLiteral("\t\t\t\ta&lt;b"),
        QStringLiteral("\t\t</Component>"),
        QStringLiteral("\t</Field>"),
        QStringLiteral("\t<Field Path=\"ZZZ.3\" Value=\"n\">"),
        QStringLiteral("\t\t\tn"),
        QStringLiteral("\t</Field>"),
        QStringLiteral("\t</Segment>"),
        QStringLiteral("<Group path=\"PROCEDURE\">"),
        QStringLiteral("\t<Segment path=\"ZGR\">"),
        QStringLiteral("\t<Field Path=\"PROCEDURE.ZGR.1\" Value=\"v\">"),
        QStringLiteral("\t\t\tv"),
        QStringLiteral("\t</Field>"),
        QStringLiteral("\t</Segment>"),
        QStringLiteral("</Group>"),
        QStringLiteral("</MSG>"),
    };
    EXPECT_EQ(generate<TRuleXMLGen>(QString()), expected);
    // Verbose mode builds the Path attribute from element names, e.g. ZZZ.Coded.Identifier.
    const QStringList verbose = generate<TRuleXMLGen>(QString(), true);
    EXPECT_TRUE(verbose.contains(QStringLiteral("\t\t<Component Path=\"ZZZ.Coded.Identifier\" Value=\"a&lt;b\">")));
}

TEST_F(XmlProductionsTest, Hl7RenderingNamesGroupsByMessageAndParts) {
    // The root is the message structure ADT_A01 and the group becomes ADT_A01.PROCEDURE; the
    // component is named by its data type (CE.1), and ZGR inside the group has no group prefix.
    const QStringList expected = {
        XmlDeclarationLine(),
        QStringLiteral("<ADT_A01>"),
        QStringLiteral("\t<ZZZ>"),
        QStringLiteral("\t<ZZZ.1>"),
        QStringLiteral("\t\t<CE.1>a&lt;b</CE.1>"),
        QStringLiteral("\t</ZZZ.1>"),
        QStringLiteral("\t</ZZZ>"),
        QStringLiteral("<ADT_A01.PROCEDURE>"),
        QStringLiteral("\t<ZGR>"),
        QStringLiteral("\t<ZGR.1>v</ZGR.1>"),
        QStringLiteral("\t</ZGR>"),
        QStringLiteral("</ADT_A01.PROCEDURE>"),
        QStringLiteral("</ADT_A01>"),
    };
    TRuleXMLHL7 production;
    production.Header = &header;
    QString result;
    production.ProduceWithCondition(p.tree, mgTest, result);
    EXPECT_EQ(result, XmlDeclarationLine());
    EXPECT_EQ(production.Output, expected);
    wellFormed(production.Output);

    // Through Generate, as reports use it, the root is the document's own.
    QStringList generated = generate<TRuleXMLHL7>(QString());
    // Of the 13 expected lines, mid(2, 10) drops the declaration, <ADT_A01> and </ADT_A01>,
    // leaving the 10 inner lines to wrap in MSG.
    QStringList inner = expected.mid(2, expected.size() - 3);
    const QStringList wrapped =
        QStringList{XmlDeclarationLine(), QStringLiteral("<MSG>")} + inner + QStringList{QStringLiteral("</MSG>")};
    EXPECT_EQ(generated, wrapped);

    // Without a Header there is no structure name, so the root falls back to XXX_XXX.
    TRuleXMLHL7 noHeader;  // no message structure
    noHeader.ProduceWithCondition(p.tree, mgTest, result);
    EXPECT_EQ(noHeader.Output.at(1), QStringLiteral("<XXX_XXX>"));
    EXPECT_EQ(noHeader.Output.last(), QStringLiteral("</XXX_XXX>"));
}

TEST_F(XmlProductionsTest, Hl7RenderingUnderMessageGenerationWritesRepositoryValues) {
    // Under mgMiGen this RepositoryValue replaces the example a<b.
    QvTestProfile::field(c1).RepositoryValue = QStringLiteral("code");
    // kNoValueChar makes the ZGR field give no element at all, which the check on ZGR.1 shows.
    QvTestProfile::field(zgrField).RepositoryValue = QString(QChar(kNoValueChar));
    TRuleXMLHL7 production;
    production.Header = &header;
    QString result;
    production.ProduceWithCondition(p.tree, mgMiGen, result);
    EXPECT_TRUE(production.Output.contains(QStringLiteral("\t\t<CE.1>code</CE.1>")));
    EXPECT_FALSE(production.Output.join(QString()).contains(QStringLiteral("ZGR.1")));
    wellFormed(production.Output);
}

}  // namespace
