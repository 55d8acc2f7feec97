// Templates, example and test messages of a profile built from the shipped 2.5 library for
// ADT^A01: ER7 and XML under every generation condition, the example message read back by the
// ER7 parser and validated against its profile, reproducible test values and table draws.

#include "engine/generation/MessageValues.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/message/THLMessage.h"
#include "engine/validation/QvValidationResult.h"
#include "engine/generation/TRuleXML.h"
#include "model/text/ModelHelpers.h"
#include "model/store/StorageLayer.h"
#include "model/library/THL7Table.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/xml/QvXml.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/engine/ParsedMessage.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using QvTestPaths::kLib;
const TMgCondition kConditions[] = {mgTest, mgVerify, mgRun, mgConsistency, mgMiGen};


// Each test gets the ADT_A01 profile tree built from the shipped 2.5 library and normalised
// without consolidation, together with a header for ADT^A01 and the opened 2.5 tables.
class ShippedProfileProductionsTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        settings.LibDir = kLib;
        CurrentDelimiters() = QvDelimiterSet::defaults();
        profile.setOwnsData(true);
        // An empty structure means the list had no ADT_A01 entry, and the build would then have
        // nothing to work from.
        const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), QStringLiteral("ADT_A01"));
        ASSERT_FALSE(structure.isEmpty());
        ASSERT_TRUE(BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5.mcf=")}, structure, profile));
        NormaliseProfileTree(profile, false);
        header.MsgType = QStringLiteral("ADT");
        header.EventType = QStringLiteral("A01");
        header.MsgStructuretype = QStringLiteral("ADT_A01");
        // A fresh identifier for each test; the tests compare MSH-21 of the produced messages
        // against it.
        header.QVNProfileID = NewGuidText();
        // The table file is needed for table draws, for code lookups in the validation walk and
        // for the checks of drawn codes.
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
    }

    // Resolves a dotted path such as "PID.5.1.1" to the profile's field element at that path.
    TMEField& leaf(const QString& path) {
        QvTreeNode* node = FindNodeByPath(profile, path);
        EXPECT_TRUE(node) << path.toStdString();
        return *static_cast<TMEField*>(TMsgElement::Of(node));
    }
    // Counts the segment nodes of the whole tree, which is the number of lines an ER7 production
    // writes and the number of top-level nodes its parse gives.
    int segmentCount() const {
        int n = 0;
        profile.forEach([&](QvTreeNode* node) { n += TMsgElement::Of(node)->Kind() == meSeg; });
        return n;
    }
    // Lines are joined with line feeds and parsed as one document, and the parser's reason is
    // reported when parsing fails.
    static bool wellFormed(const QStringList& lines) {
        QvXml::Document document;
        const bool ok = document.loadXml(lines.join(u'\n'));
        EXPECT_TRUE(ok) << document.parseError().reason.toStdString();
        return ok;
    }
    // Calls fn for every leaf outside not-supported branches with its node.
    void forEachLeaf(const std::function<void(QvTreeNode*, TMEField&)>& fn) const {
        // A leaf here is a field node without children that does not lie in a not-supported
        // branch.
        profile.forEach([&](QvTreeNode* node) {
            auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(node));
            if (field && !node->hasChildren() && !field->BranchIsNS())
                fn(node, *field);
        });
    }

    QvTree profile;
};

TEST_F(ShippedProfileProductionsTest, Er7TemplatesUnderEachCondition) {
    leaf(QStringLiteral("MSH.1")).ValueSource().SetVSExample(QStringLiteral("|"));
    leaf(QStringLiteral("MSH.2")).ValueSource().SetVSExample(QStringLiteral("^~\\&"));
    leaf(QStringLiteral("PID.3.1")).ValueSource().SetVSExample(QStringLiteral("12345"));
    leaf(QStringLiteral("PID.5.1.1")).ValueSource().SetVSExample(QStringLiteral("Doe"));
    leaf(QStringLiteral("PID.5.2")).ValueSource().SetVSExample(QStringLiteral("John"));
    // A stored example without its escaped form: written raw only when a message is written back.
    leaf(QStringLiteral("PID.5.3")).ValueSource().SetVSExampleDirect(QStringLiteral("P&Q"));
    leaf(QStringLiteral("PID.8")).ValueSource().SetVSExample(QStringLiteral("M"));
    // The repository values are what the mgMiGen condition writes; the examples above are what the
    // other conditions write.
    leaf(QStringLiteral("MSH.1")).RepositoryValue = QStringLiteral("|");
    leaf(QStringLiteral("MSH.2")).RepositoryValue = QStringLiteral("^~\\&");
    leaf(QStringLiteral("PID.3.1")).RepositoryValue = QStringLiteral("R1");
    // The no-value marker makes PID-8 empty under mgMiGen, even though PID-8 has the example "M".
    leaf(QStringLiteral("PID.8")).RepositoryValue = QString(QChar(kNoValueChar));
    leaf(QStringLiteral("PID.18.1")).RepositoryValue = QStringLiteral("ACC");

    // Under test, verify and run, the raw "&" of PID.5.3 is escaped as \T\; under consistency it
    // is written as stored.
    const QString pidTest = QStringLiteral("PID|||12345||Doe^John^P\\T\\Q|||M");
    const struct {
        TMgCondition condition;
        QString pid;
    } expected[] = {{mgTest, pidTest},
                    {mgVerify, pidTest},
                    {mgRun, pidTest},
                    {mgConsistency, QStringLiteral("PID|||12345||Doe^John^P&Q|||M")},
                    {mgMiGen, QStringLiteral("PID|||R1|||||||||||||||ACC")}};
    for (const auto& c : expected) {
        SCOPED_TRACE(int(c.condition));
        TRuleER7 compact;
        QString result;
        compact.ProduceWithCondition(profile, c.condition, result);
        // The compact production writes one line per profile segment, including segments without
        // values, such as the bare "EVN|".
        ASSERT_EQ(compact.Output.size(), segmentCount());
        EXPECT_EQ(compact.Output.at(0), QStringLiteral("MSH|^~\\&"));
        const QStringList pid = compact.Output.filter(QRegularExpression(QStringLiteral("^PID\\|")));
        ASSERT_EQ(pid.size(), 1);
        EXPECT_EQ(pid.at(0), c.pid);
        EXPECT_EQ(compact.Output.filter(QRegularExpression(QStringLiteral("^EVN\\|"))), QStringList{QStringLiteral("EVN|")});

        TRuleER7 expanded;
        expanded.ExpandedMsg = true;
        expanded.ProduceWithCondition(profile, c.condition, result);
        ASSERT_EQ(expanded.Output.size(), segmentCount());
        const QString expandedPid = expanded.Output.filter(QRegularExpression(QStringLiteral("^PID\\|"))).value(0);
        EXPECT_EQ(expandedPid.count(u'|'), 39);  // every field of PID keeps its separator
        // The expanded PID-3 begins with the compact value followed by "^", so components keep
        // their separators as well; under mgMiGen that is "R1^".
        EXPECT_TRUE(expandedPid.section(u'|', 3, 3).startsWith(c.pid.section(u'|', 3, 3) + u'^')) << expandedPid.toStdString();
        // The expanded template is a message the parser reads.
        const ParsedMessage parsed(expanded.Output.join(u'\r') + u'\r');
        EXPECT_TRUE(parsed.ok);
        EXPECT_EQ(parsed.tree.topLevelCount(), segmentCount());
    }
}

TEST_F(ShippedProfileProductionsTest, XmlTemplatesUnderEachConditionAreWellFormed) {
    // The example contains "<" and the repository value contains "&", to check XML escaping as
    // &lt; and &amp;.
    leaf(QStringLiteral("PID.3.1")).ValueSource().SetVSExample(QStringLiteral("12<345"));
    leaf(QStringLiteral("PR1.3.1")).ValueSource().SetVSExample(QStringLiteral("P1"));
    leaf(QStringLiteral("PID.3.1")).RepositoryValue = QStringLiteral("R&1");

    QStringList plain, generic;
    for (TMgCondition condition : kConditions) {
        SCOPED_TRACE(int(condition));
        TRuleXMLHL7 hl7;
        hl7.Header = &header;
        QString result;
        hl7.ProduceWithCondition(profile, condition, result);
        ASSERT_TRUE(wellFormed(hl7.Output));
        // Index 1 is checked because the second output line is the structure's root element.
        EXPECT_EQ(hl7.Output.at(1), QStringLiteral("<ADT_A01>"));
        EXPECT_TRUE(hl7.Output.contains(QStringLiteral("<ADT_A01.PROCEDURE>")));
        EXPECT_TRUE(hl7.Output.contains(QStringLiteral("<ADT_A01.INSURANCE>")));
        // CX.1 carries the repository value under mgMiGen and the example under every other
        // condition, escaped in both cases.
        EXPECT_TRUE(hl7.Output.contains(QStringLiteral("\t\t<CX.1>") +
                                        (condition == mgMiGen ? QStringLiteral("R&amp;1") : QStringLiteral("12&lt;345")) +
                                        QStringLiteral("</CX.1>")));
        // PR1.3.1 has an example but no repository value, so under mgMiGen it produces no CE.1
        // line.
        EXPECT_EQ(hl7.Output.contains(QStringLiteral("\t\t<CE.1>P1</CE.1>")), condition != mgMiGen);

        TRuleXML xml;
        xml.Generate(profile, QStringLiteral("ADT_A01"), result, condition);
        ASSERT_TRUE(wellFormed(xml.Output));
        TRuleXMLGen gen;
        // The generic rendering is given an empty structure name.
        gen.Generate(profile, QString(), result, condition);
        ASSERT_TRUE(wellFormed(gen.Output));
        // The plain and generic renderings do not depend on the condition.
        if (plain.isEmpty()) {
            plain = xml.Output;
            generic = gen.Output;
        }
        EXPECT_EQ(xml.Output, plain);
        EXPECT_EQ(gen.Output, generic);
    }
    // The plain rendering writes the example value even though PID.3.1 also has a repository
    // value.
    EXPECT_TRUE(plain.contains(QStringLiteral("\t\t<PID.3.1>12&lt;345</PID.3.1>")));
    EXPECT_TRUE(generic.contains(QStringLiteral("\t\t<Component Path=\"PID.3.1\" Value=\"12&lt;345\">")));
}

TEST_F(ShippedProfileProductionsTest, ExampleMessageParsesAndValidatesAgainstItsProfile) {
    TRuleER7 production;
    QvRandom random(7);
    // Seed 7 fixes the example message's random choices.
    const QString text = BuildEr7Example(profile, production, &header, random);
    ASSERT_FALSE(text.isEmpty());
    // ASCII without line feeds: its bytes read back as exactly its segment lines.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'\n'; }));
    const QvValidationResult result = ValidateMessage(text.toLatin1(), profile, &header, walkOptions());
    ASSERT_TRUE(result.HeaderUsable);
    EXPECT_TRUE(result.ParseFindings.isEmpty()) << result.ParseFindings.lines().join(u'\n').toStdString();
    // The engine context's discrepancy list must also stay empty after validation, not only the
    // parse findings.
    EXPECT_TRUE(context.DiscrepancyList.isEmpty()) << context.DiscrepancyList.lines().join(u'\n').toStdString();
    EXPECT_EQ(result.ParseTree().topLevelCount(), segmentCount());
    EXPECT_EQ(result.Message.ProfileID.section(u'^', 0, 0), header.QVNProfileID);
    // The generated control id is 16 uppercase hexadecimal digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(result.Message.ControlID).hasMatch());
    EXPECT_EQ(result.Message.MT, QStringLiteral("AAA"));  // header leaves without examples get their defaults

    const QvFindingList& findings = result.WalkFindings;
    // The findings the building rules predict, and only those:
    // - header segment leaves take header values and data type defaults, never table codes, so
    //   the coded leaves of MSH are unknown codes (MSH-9.1 among them);
    // - a coded leaf without a table of its own draws from the table met last before it, without
    //   regard to its length (MO.2 after UVC.1 in UB1 and UB2).
    const QRegularExpression headerCode(QStringLiteral("^Unknown HL7 Code=Error: MSH\\.[0-9.]+ \\["));
    const QRegularExpression length(QStringLiteral("^Length=Error: ([A-Z0-9]+\\.[0-9.]+) \\["));
    // Lines matching headerCode are counted and skipped, Length findings must fall on coded leaves
    // without a table of their own, and any other line fails the test.
    int headerCodes = 0;
    for (const QString& line : findings.lines()) {
        if (line.isEmpty())
            continue;
        if (headerCode.match(line).hasMatch()) {
            ++headerCodes;
            continue;
        }
        if (const QRegularExpressionMatch m = length.match(line); m.hasMatch()) {
            const TMsgElement* e = TMsgElement::Of(FindNodeByPath(profile, m.captured(1)));
            ASSERT_TRUE(e) << line.toStdString();
            const bool codeLeaf = e->DataType() == u"ID" || e->DataType() == u"IS" ||
                                  e->Name().contains(QStringLiteral("identifier"), Qt::CaseInsensitive);
            EXPECT_TRUE(e->Table().isEmpty() && codeLeaf) << line.toStdString();
            continue;
        }
        ADD_FAILURE() << "unexpected finding: " << line.toStdString();
    }
    // At least one header code finding is required, and the one for MSH-9.1 with the default "AAA"
    // is required by name.
    EXPECT_GE(headerCodes, 1);
    EXPECT_TRUE(findings.lines().contains(QStringLiteral(
        "Unknown HL7 Code=Error: MSH.9.1 [Message Type.Message Code][1.9.1] - HL7 CODE value (AAA) not an element of "
        "HL7 table 0076 - Message type")));
}

TEST_F(ShippedProfileProductionsTest, TestValuesAreReproducibleWithAFixedSeed) {
    leaf(QStringLiteral("MSH.1")).ValueSource().SetVSExample(QStringLiteral("|"));
    leaf(QStringLiteral("MSH.2")).ValueSource().SetVSExample(QStringLiteral("^~\\&"));
    QvTree repository;
    // The repository is a tree of key nodes with their values as children, and IndexValueTree
    // makes those keys searchable for the generator.
    for (const auto& [key, values] :
         {std::pair{QStringLiteral("Surname"), QStringList{"Doe", "Roe", "Poe", "Smith"}},
          std::pair{QStringLiteral("Given Name"), QStringList{"John", "Jane", "Alex"}},
          std::pair{QStringLiteral("ID Number"), QStringList{"1001", "1002", "1003", "1004", "1005"}}}) {
        QvTreeNode* node = repository.addChild(nullptr, key);
        for (const QString& v : values)
            repository.addChild(node, v);
    }
    QvValueIndex index;
    IndexValueTree(repository, index);
    QvGenerationOptions options;  // all nine options, as with no ini file
    const auto build = [&](quint32 seed) {
        QvRandom random(seed);
        TRuleER7 production;
        // Every segment ends with a CR, so the split leaves an empty last element, which is why a
        // message has segmentCount() + 1 entries.
        QStringList lines = BuildEr7Message(profile, repository, index, options, production, &header, random).split(u'\r');
        // The control id and the time are new in every message.
        QStringList msh = lines.at(0).split(u'|');
        // After splitting on "|", index 0 is "MSH" and index 1 is the encoding characters, so
        // index 9 is MSH-10 (the control id) and index 6 is MSH-7 (the time).
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(msh.value(9)).hasMatch());
        msh[9] = QStringLiteral("<control id>");
        // For example, "20240101120000.000+0100": fourteen digits, three fraction digits and a
        // signed four-digit offset.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\.\\d{3}[+-]\\d{4}$")).match(msh.value(6)).hasMatch())
            << msh.value(6).toStdString();
        msh[6] = QStringLiteral("<time>");
        lines[0] = msh.join(u'|');
        return lines;
    };
    const QStringList first = build(99);
    EXPECT_EQ(build(99), first);
    // A different seed must change at least one value.
    EXPECT_NE(build(100), first);
    EXPECT_EQ(first.size(), segmentCount() + 1);  // each segment followed by CR
    const ParsedMessage parsed(first.join(u'\r'));
    EXPECT_TRUE(parsed.ok);
    // Without the profile identifier in MSH-21.
    options.Bits &= ~QvGenerationOptions::NoProfileIdInMsh21;
    EXPECT_EQ(ParsedMessage(build(99).join(u'\r')).msg.ProfileID.section(u'^', 0, 0), header.QVNProfileID);
    options.Bits |= QvGenerationOptions::NoProfileIdInMsh21;
    EXPECT_EQ(ParsedMessage(build(99).join(u'\r')).msg.ProfileID, QString());
}

TEST_F(ShippedProfileProductionsTest, EveryDrawnCodeBelongsToItsTable) {
    QvValueIndex index;
    QvGenerationOptions options;
    // Only the table-values option is set, so coded leaves draw from their tables.
    options.Bits = QvGenerationOptions::TableValues;
    const auto check = [&](const char* build) {
        SCOPED_TRACE(build);
        int checked = 0;
        forEachLeaf([&](QvTreeNode* node, TMEField& field) {
            const QString name = field.Name().toLower();
            const bool codeType = field.DataType() == u"ID" || field.DataType() == u"IS";
            // Leaves are skipped when they have no table, are not of type ID or IS, name a coding
            // system, or belong to MSH, whose leaves take header values.
            if (field.Table().isEmpty() || !codeType || name.contains(QStringLiteral("coding system")) ||
                field.ParentSeg()->Name() == u"MSH")
                return;
            std::unique_ptr<THL7Table> table;
            // Tables that fail to load, are marked as having no elements, or are empty give
            // nothing to check.
            if (!LoadTable(header.HL7TableStg, field.Table(), table) || table->NoElements || table->ElementCount() == 0)
                return;
            const QvTableLookup found = FindTableElementByCode(header.HL7TableStg, FormatTableId(field.Table()),
                                                               field.RepositoryValue);
            EXPECT_TRUE(found.found) << field.GetPath(QStringLiteral("."), true).toStdString() << " table "
                                     << field.Table().toStdString() << " value " << field.RepositoryValue.toStdString();
            ++checked;
        });
        // Requiring more than 50 checked leaves keeps the check from passing when nothing is
        // checked.
        EXPECT_GT(checked, 50);
    };
    for (quint32 seed : {1u, 2u, 3u}) {
        QvRandom random(seed);
        random.Seed();
        QvMessageValues::assignTestValues(profile, index, options, &header, random);
        check("test values");
        // Repository values are cleared between the assignments, so the example pass is not
        // checked against values left over from the test pass.
        QvMessageValues::clearRepositoryValues(profile);
        QvMessageValues::assignExampleValues(profile, &header, random);
        check("example values");
        QvMessageValues::clearRepositoryValues(profile);
    }
}

// A CE field bound to table 0001: a code of the table, its description and the table's coding
// system name.
TEST_F(ShippedProfileProductionsTest, CodedElementsTakeCodeDescriptionAndCodingSystem) {
    // PID.10 must be a CE field, whose first three components are code, description and coding
    // system.
    TMEField& race = leaf(QStringLiteral("PID.10"));
    ASSERT_EQ(race.DataType(), QStringLiteral("CE"));
    race.SetTable(QStringLiteral("0001"));
    QvValueIndex index;
    QvGenerationOptions options;
    options.Bits = QvGenerationOptions::TableValues;
    QSet<QString> codes;
    for (quint32 seed = 0; seed < 20; ++seed) {
        QvRandom random(seed);
        random.Seed();
        QvMessageValues::assignTestValues(profile, index, options, &header, random);
        const QString code = leaf(QStringLiteral("PID.10.1")).RepositoryValue;
        const QvTableLookup entry = FindTableElementByCode(header.HL7TableStg, QStringLiteral("0001"), code);
        ASSERT_TRUE(entry.found) << code.toStdString();
        // The description is the one the table lookup gives for the drawn code.
        EXPECT_EQ(leaf(QStringLiteral("PID.10.2")).RepositoryValue, entry.description);
        // For table 0001 the coding system name is "HL70001".
        EXPECT_EQ(leaf(QStringLiteral("PID.10.3")).RepositoryValue, QStringLiteral("HL70001"));
        codes << code;
        // Values are cleared after each seed, so the next seed's assignment starts from empty
        // leaves.
        QvMessageValues::clearRepositoryValues(profile);
    }
    EXPECT_GT(codes.size(), 1);  // drawn, not always the first entry
}

}  // namespace
