// Example and test message values on small hand-made profiles: repository keys, header values,
// the generation options one by one, value sets, data type defaults and the random generator.

#include "engine/generation/MessageValues.h"
#include "engine/generation/InstanceGeneration.h"

#include "tests/engine/QvTestProfile.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/generation/TRuleXML.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Bit = QvGenerationOptions::Bit;

// Each test builds a small profile in p, may add repository keys, and then builds a message with
// chosen option bits. The random generator has a fixed seed, so every draw repeats from run to
// run.
class MessageValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ER7 output and its escapes use the current delimiter set. Resetting it to the defaults
        // keeps tests from depending on one another.
        CurrentDelimiters() = QvDelimiterSet::defaults();
        // The MSH-21 assertions compare against this identifier, which the header carries into the
        // message.
        header.QVNProfileID = QStringLiteral("1D0B3A5C-0000-4000-8000-00000000ABCD");
        repository.addChild(nullptr, QStringLiteral("unused key"));  // a build needs a repository with nodes
    }

    // The repository key with its values, indexed again.
    void addKey(const QString& key, const QStringList& values) {
        // A key is a root node of the repository and its values are the key's children. The index
        // is rebuilt after each addition so that lookups see the new key.
        QvTreeNode* node = repository.addChild(nullptr, key);
        for (const QString& v : values)
            repository.addChild(node, v);
        IndexValueTree(repository, index);
    }

    // Sets the option bits, then builds with the shared repository, index, header and generator.
    // The result is an empty string when nothing is built.
    QString message(quint16 bits) {
        options.Bits = bits;
        TRuleER7 production;
        return BuildEr7Message(p.tree, repository, index, options, production, &header, random);
    }

    QvEngineContext context;
    // The scope is declared after the context it installs. Members are destroyed in reverse order,
    // so the scope ends before the context goes away.
    QvEngineContextScope scope{context};
    QvRecordingPrompter prompter;
    // Prompts raised during a build go to the recording prompter for the length of the test.
    QvPrompterScope prompterScope{&prompter};
    TMsgStats header;
    QvTestProfile p;
    QvTree repository;
    QvValueIndex index;
    QvGenerationOptions options;
    // A fixed seed, so the random choices in a build are the same on every run.
    QvRandom random{20240601};
};

TEST_F(MessageValuesTest, OptionDefaultsAreThoseOfAMissingIniFile) {
    const QvGenerationOptions defaults;
    // 511 is 2^9 - 1, one set bit for each of the nine option texts, so every option is on by
    // default.
    EXPECT_EQ(defaults.Bits, 511);
    EXPECT_EQ(defaults.Values, (QStringList{QStringLiteral("Repetition Maximum=6"),
                                            QStringLiteral("Odds/100 of No value=50"),
                                            QStringLiteral("Default Values Repository=[None]"),
                                            QStringLiteral("Lag time(sec) between messages sent from file=10")}));
    EXPECT_EQ(defaults.ValueSetTree, nullptr);
    EXPECT_EQ(QvGenerationOptions::OptionTexts().size(), 9);
    EXPECT_EQ(QvGenerationOptions::OptionTexts().at(8), QStringLiteral("Do not put QVN Reg ID in MSH.21"));
    EXPECT_EQ(defaults.NoValueOdds(), 50);
    EXPECT_EQ(defaults.RepetitionMaximum(), 6);

    // A value line that is not a number falls back to the default of 50. A line that is missing
    // altogether falls back to the default of 6.
    QvGenerationOptions odd;
    odd.Values = QStringList{QStringLiteral("Odds/100 of No value=many")};
    EXPECT_EQ(odd.NoValueOdds(), 50);  // not a number
    EXPECT_EQ(odd.RepetitionMaximum(), 6);  // missing
}

TEST_F(MessageValuesTest, RepositoryKeysOfLeaves) {
    QvTreeNode* pid = p.segment(QStringLiteral("PID"));
    QvTreeNode* plain = p.child(pid, QStringLiteral("Patient ID"));
    QvTreeNode* race = p.child(pid, QStringLiteral("Race"), QStringLiteral("CE"));
    QvTreeNode* identifier = p.child(race, QStringLiteral("Identifier"));
    QvTreeNode* name = p.child(pid, QStringLiteral("Patient Name"), QStringLiteral("CWE"));
    QvTreeNode* text = p.child(name, QStringLiteral("Text"));
    p.finish();
    // The repetition node is added after the first finish() and the tree is finished again, so the
    // new node is set up like the others.
    QvTreeNode* raceRep = AddRepetitionNode(race);
    p.finish();
    QvTreeNode* repIdentifier = raceRep->firstChild();

    EXPECT_EQ(ValueKeyOfNode(plain), QStringLiteral("Patient ID"));
    // A leaf below a composite is keyed as parent name, underscore, leaf name. A leaf directly
    // below the segment is keyed by its own name alone.
    EXPECT_EQ(ValueKeyOfNode(identifier), QStringLiteral("Race_Identifier"));
    EXPECT_EQ(ValueKeyOfNode(text), QStringLiteral("Patient Name_Text"));
    EXPECT_EQ(ValueKeyOfNode(repIdentifier), QStringLiteral("Race_Identifier"));  // a repetition goes by its principal
    // Renaming the repetition node leaves the key unchanged, since the key comes from the
    // principal.
    raceRep->setText(QStringLiteral("  Race_rep2"));
    EXPECT_EQ(ValueKeyOfNode(repIdentifier), QStringLiteral("Race_Identifier"));
    plain->setText(QStringLiteral("  Patient ID"));
    EXPECT_EQ(ValueKeyOfNode(plain), QStringLiteral("Patient ID"));  // leading blanks go
    EXPECT_EQ(ValueKeyOfNode(pid), QString());  // a root has no parent element
    EXPECT_EQ(ValueKeyOfNode(nullptr), QString());
}

TEST_F(MessageValuesTest, ControlIdsAreSixteenHexDigits) {
    const QRegularExpression hex(QStringLiteral("^[0-9A-F]{16}$"));
    const QString first = NewControlId();
    EXPECT_TRUE(hex.match(first).hasMatch()) << first.toStdString();
    // Two ids in a row must differ, so each message gets its own control id.
    EXPECT_NE(NewControlId(), first);
}

TEST_F(MessageValuesTest, NoValueDrawFollowsTheOdds) {
    QvGenerationOptions always, never;
    always.Values = QStringList{QStringLiteral("Odds/100 of No value=100")};
    never.Values = QStringList{QStringLiteral("Odds/100 of No value=0")};
    // With odds of 100 every draw gives no value, and with 0 none does. Two hundred draws make any
    // escape from the extremes show up.
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(NoValueDraw(always, random));
        EXPECT_FALSE(NoValueDraw(never, random));
    }
}

TEST_F(MessageValuesTest, FixedSeedRestartsTheSameSequence) {
    // Seed() restarts a generator from its construction seed. Two generators with seed 5 therefore
    // give the same fifty values, and reseeding a replays them.
    QvRandom a(5), b(5);
    a.Seed();
    b.Seed();
    QList<int> first, second;
    for (int i = 0; i < 50; ++i) {
        first << a.Below(1000);
        second << b.Below(1000);
    }
    EXPECT_EQ(first, second);
    a.Seed();
    QList<int> again;
    for (int i = 0; i < 50; ++i)
        again << a.Below(1000);
    EXPECT_EQ(again, first);
    for (int v : first)
        EXPECT_TRUE(v >= 0 && v < 1000);
    // Below(n) stays in the range 0 to n-1. For 1 the only value is 0, and 0 also gives 0 rather
    // than failing.
    EXPECT_EQ(a.Below(1), 0);
    EXPECT_EQ(a.Below(0), 0);
}

TEST_F(MessageValuesTest, AnEmptyRepositoryGivesNoMessage) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    p.child(zzz, QStringLiteral("Value"));
    p.finish();
    // The repository and index are emptied after the profile is finished. Every option set, from
    // none to all, must then build nothing.
    repository.clear();
    index.Clear();
    for (quint16 bits : {quint16(0), quint16(31), QvGenerationOptions::kAllBits})
        EXPECT_EQ(message(bits), QString()) << bits;
}

TEST_F(MessageValuesTest, RepositoryValuesProfileValuesAndKeysWithoutValues) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* name = p.child(zzz, QStringLiteral("Name"));
    QvTreeNode* town = p.child(zzz, QStringLiteral("Town"));
    QvTreeNode* silent = p.child(zzz, QStringLiteral("Silent"));
    p.finish();
    p.example(town, QStringLiteral("Springfield"));
    p.example(silent, QStringLiteral("spoken"));
    addKey(QStringLiteral("Name"), {QStringLiteral("Doe"), QStringLiteral("Roe"), QStringLiteral("Poe")});
    addKey(QStringLiteral("Silent"), {});  // a known key without values keeps the leaf empty

    QSet<QString> seen;
    for (int i = 0; i < 40; ++i) {
        // Each pass reseeds with its own number, so forty different draws pick among Name's three
        // values.
        random = QvRandom(quint32(i));
        const QString text = message(Bit::UseProfileValue);
        // chopped(1) drops the closing carriage return. The three pieces are the name, Name and
        // Town, since the empty Silent field comes last.
        const QStringList fields = text.chopped(1).split(u'|');
        ASSERT_EQ(fields.size(), 3) << text.toStdString();  // the empty last field leaves no separator
        seen << fields.at(1);
        // Town has no key, so the profile-value option supplies its example. Silent's key exists
        // but is empty, and this keeps its example "spoken" out.
        EXPECT_EQ(fields.at(2), QStringLiteral("Springfield"));
    }
    // Over the forty seeds every one of the three repository values is drawn at least once.
    EXPECT_EQ(seen, (QSet<QString>{QStringLiteral("Doe"), QStringLiteral("Roe"), QStringLiteral("Poe")}));
    // Without option 1 a leaf outside the repository stays empty.
    const QString bare = message(0);
    EXPECT_TRUE(bare.endsWith(u'\r'));
    // With no options only the repository value is written: ZZZ and Name. Town and Silent stay
    // empty and trailing, so no separator follows.
    EXPECT_EQ(bare.chopped(1).split(u'|').size(), 2) << bare.toStdString();
    // The values are gone after the build.
    EXPECT_TRUE(QvTestProfile::field(name).RepositoryValue.isEmpty());
}

TEST_F(MessageValuesTest, SetIdsCountPerParentPathAndRestartWithEachBuild) {
    QvTreeNode* obx = p.segment(QStringLiteral("OBX"));
    p.child(obx, QStringLiteral("Set ID - OBX"), QStringLiteral("SI"));
    p.child(obx, QStringLiteral("Value"));
    p.finish();
    // Two repetitions give three OBX segments, which CalculateSetIds numbers 1, 2 and 3.
    AddRepetitionNode(obx);
    AddRepetitionNode(obx);
    p.finish();
    const QString expected = QStringLiteral("OBX|1\rOBX|2\rOBX|3\r");
    EXPECT_EQ(message(Bit::CalculateSetIds), expected);
    // A second build gives the same numbers because the counters start again with each build.
    EXPECT_EQ(message(Bit::CalculateSetIds), expected);
    // Without the option the SI leaf stays empty, and so does Value, which leaves just OBX and one
    // separator per segment.
    EXPECT_EQ(message(0), QStringLiteral("OBX|\rOBX|\rOBX|\r"));
}

TEST_F(MessageValuesTest, RequiredOrEmptyLeavesFollowTheNoValueOdds) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* re = p.child(zzz, QStringLiteral("Sometimes"), QStringLiteral("ST"), meReqEmpty);
    QvTreeNode* last = p.child(zzz, QStringLiteral("Always"));
    p.finish();
    p.example(re, QStringLiteral("here"));
    p.example(last, QStringLiteral("end"));
    options.Values = QStringList{QStringLiteral("Odds/100 of No value=100")};
    // With odds of 100 the RE leaf draws no value and its place stays empty between separators.
    // The required leaf still gets "end". With odds of 0 the RE leaf keeps its example.
    EXPECT_EQ(message(Bit::UseProfileValue), QStringLiteral("ZZZ||end\r"));
    options.Values = QStringList{QStringLiteral("Odds/100 of No value=0")};
    EXPECT_EQ(message(Bit::UseProfileValue), QStringLiteral("ZZZ|here|end\r"));
}

TEST_F(MessageValuesTest, FixedValuesAndTruncation) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* fixed = p.child(zzz, QStringLiteral("Fixed"));
    QvTreeNode* longer = p.child(zzz, QStringLiteral("Longer"));
    p.finish();
    p.example(fixed, QStringLiteral("F1"));
    QvTestProfile::field(fixed).ValueSource().SetVSFixedValue(true);
    // A length of 3 only takes effect when TruncateLengths is set.
    QvTestProfile::field(longer).SetLength(3);
    addKey(QStringLiteral("Fixed"), {QStringLiteral("from repository")});
    addKey(QStringLiteral("Longer"), {QStringLiteral("abcdef")});

    // Without options the repository value wins over the fixed example, and "abcdef" is kept whole
    // despite the length of 3.
    EXPECT_EQ(message(0), QStringLiteral("ZZZ|from repository|abcdef\r"));
    // FixedValues makes the profile's fixed value F1 replace the repository value.
    EXPECT_EQ(message(Bit::FixedValues), QStringLiteral("ZZZ|F1|abcdef\r"));
    // Adding TruncateLengths cuts "abcdef" to the leaf's length of 3, giving "abc".
    EXPECT_EQ(message(Bit::FixedValues | Bit::TruncateLengths), QStringLiteral("ZZZ|F1|abc\r"));
}

// One field ZZZ-1 (data type, length, usage) and where its value comes from; each row is a value a
// test message used to get wrong.
TEST_F(MessageValuesTest, TestValuesKeepTheTypeOfTheirElementFillRequiredOnesAndAreEscaped) {
    // The ways ZZZ-1 gets a value: none, a key with no values, a key with one value, or an example
    // collected into the repository.
    enum class Source { None, EmptyKey, Values, CollectedExample };
    const QString longText(100, u'x');
    const struct {
        const char* fault;
        const char* dataType;
        int length;
        TMEOption usage;
        Source source;
        QString value;  // the repository's value, or the example collected into the repository
        QString field;  // ZZZ-1 as written
    } rows[] = {
        {"a text value in a numeric field", "NM", 4, meOptional, Source::Values, "AAAA", "9999"},
        {"a date that is no date", "DT", 8, meOptional, Source::Values, "tomorrow", "20070123"},
        {"a required field left empty", "ST", 2, meRequired, Source::None, {}, "AA"},
        {"a required field whose key holds no value left empty", "NM", 3, meRequired, Source::EmptyKey, {}, "999"},
        {"the placeholder of a long example collected", "ST", 200, meOptional, Source::CollectedExample, longText,
         longText},
        {"subcomponent and component separators written raw", "ST", 20, meOptional, Source::Values, "L&I^x",
         "L\\T\\I\\S\\x"},
    };
    // Each row starts from an empty tree, repository and index. The placeholder key is added again
    // because a build needs a repository with nodes.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        p.tree.clear();
        repository.clear();
        index.Clear();
        QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
        QvTreeNode* leaf = p.child(zzz, QStringLiteral("Value"), QString::fromLatin1(row.dataType), row.usage);
        p.finish();
        QvTestProfile::field(leaf).SetLength(row.length);
        repository.addChild(nullptr, QStringLiteral("unused key"));
        if (row.source == Source::EmptyKey)
            addKey(QStringLiteral("Value"), {});
        else if (row.source == Source::Values)
            addKey(QStringLiteral("Value"), {row.value});
        else if (row.source == Source::CollectedExample) {
            // The example is collected into the repository and then cleared, so the build can only
            // find the value through the repository.
            p.example(leaf, row.value);
            CollectInstanceValues(p.tree, repository, index);
            p.example(leaf, QString());
        }
        EXPECT_EQ(message(QvGenerationOptions::kAllBits), QStringLiteral("ZZZ|") + row.field + u'\r');
    }
}

// MSH-7 is the time of the message whatever the library names its first leaf: the header values
// used to go by the name "date/time" only.
TEST_F(MessageValuesTest, TheFirstLeafOfMsh7IsTheTimeWhateverItsName) {
    for (const char* name : {"Time", "Time Of An Event"}) {
        SCOPED_TRACE(name);
        p.tree.clear();
        QvTreeNode* msh = p.segment(QStringLiteral("MSH"));
        // Six placeholder fields put the TS field in seventh place, so it is MSH-7.
        for (int i = 1; i <= 6; ++i)
            p.child(msh, QStringLiteral("Field %1").arg(i));
        QvTreeNode* time = p.child(msh, QStringLiteral("Date/Time Of Message"), QStringLiteral("TS"), meRequired);
        p.child(time, QString::fromLatin1(name), QStringLiteral("DTM"), meRequired);
        p.child(time, QStringLiteral("Degree of Precision"), QStringLiteral("ID"));
        p.finish();
        // MSH-1 is the separator after the name: MSH-7 is the seventh piece.
        const QStringList pieces = message(Bit::ProfileMsh).split(u'\r').first().split(u'|');
        ASSERT_EQ(pieces.size(), 7);
        // The time is written as 14 digits, a dot, 3 digits, a sign and 4 digits, whichever name
        // its first leaf has.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}\\.\\d{3}[+-]\\d{4}$")).match(pieces.at(6)).hasMatch())
            << pieces.at(6).toStdString();
    }
}

// MSH with its delimiter fields, a control id and the profile identifier; a second MSH counts.
class HeaderValuesTest : public MessageValuesTest {
protected:
    void SetUp() override {
        MessageValuesTest::SetUp();
        // Two identical MSH segments, so the count and the control id can be compared between
        // them.
        for (int i = 0; i < 2; ++i) {
            QvTreeNode* msh = p.segment(QStringLiteral("MSH"));
            p.child(msh, QStringLiteral("Field Separator"), QStringLiteral("ST"), meRequired);
            p.child(msh, QStringLiteral("Encoding Characters"), QStringLiteral("ST"), meRequired);
            p.child(msh, QStringLiteral("Message Control ID"));
            p.child(msh, QStringLiteral("Batch Message Count"), QStringLiteral("NM"));
            QvTreeNode* profileId = p.child(msh, QStringLiteral("Message Profile Identifier"), QStringLiteral("EI"));
            p.child(profileId, QStringLiteral("Entity Identifier"));
            p.child(profileId, QStringLiteral("Namespace ID"), QStringLiteral("IS"));
        }
        QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
        p.child(zzz, QStringLiteral("Message Control ID"));  // not a header segment: no header value
        p.finish();
    }
    // The fields of the n-th line of a message.
    static QStringList fields(const QString& text, int n) { return text.split(u'\r').value(n).split(u'|'); }
};

TEST_F(HeaderValuesTest, TestMessagesTakeHeaderValuesWithTheOption) {
    const QRegularExpression hex(QStringLiteral("^[0-9A-F]{16}$"));
    const QString text = message(Bit::ProfileMsh);
    const QStringList msh = fields(text, 0);
    ASSERT_EQ(msh.size(), 5) << text.toStdString();  // MSH-1 is the separator after the name
    EXPECT_EQ(msh.at(1), QStringLiteral("^~\\&"));
    EXPECT_TRUE(hex.match(msh.at(2)).hasMatch()) << msh.at(2).toStdString();
    // Batch Message Count takes the number of MSH segments met so far: 1 here, 2 in the second
    // line.
    EXPECT_EQ(msh.at(3), QStringLiteral("1"));
    EXPECT_EQ(msh.at(4), header.QVNProfileID);
    EXPECT_EQ(fields(text, 1).at(3), QStringLiteral("2"));  // the MSH segments met so far
    // Each MSH gets a fresh control id.
    EXPECT_NE(fields(text, 1).at(2), msh.at(2));
    EXPECT_EQ(fields(text, 2), (QStringList{QStringLiteral("ZZZ"), QString()}));  // the name is always followed by the separator

    // Without the profile identifier in MSH-21.
    EXPECT_EQ(fields(message(Bit::ProfileMsh | Bit::NoProfileIdInMsh21), 0).size(), 4);  // the empty last field goes
}

TEST_F(HeaderValuesTest, ExamplesAlwaysNameTheProfile) {
    TRuleER7 production;
    // BuildEr7Example takes no options, so MSH-21 gets the profile identifier without any option
    // bit.
    const QString text = BuildEr7Example(p.tree, production, &header, random);
    const QStringList msh = fields(text, 0);
    ASSERT_EQ(msh.size(), 5) << text.toStdString();
    EXPECT_EQ(msh.at(1), QStringLiteral("^~\\&"));
    EXPECT_EQ(msh.at(3), QStringLiteral("1"));
    // The namespace has no example: its data type default follows the identifier.
    EXPECT_EQ(msh.at(4), header.QVNProfileID + QStringLiteral("^A"));
}

TEST_F(MessageValuesTest, DataTypeDefaults) {
    struct Case {
        const char* dataType;
        int length;
        QString value;
    };
    // The expected defaults: digits of 9 repeated to the length for NM, and "9" for SI even at
    // length 0. ST, ID and FT repeat A to the length. DT, DTM and TN have fixed samples. CE and an
    // empty data type repeat Z.
    const Case cases[] = {
        {"NM", 4, QStringLiteral("9999")},
        {"SI", 0, QStringLiteral("9")},
        {"ST", 3, QStringLiteral("AAA")},
        {"ID", 2, QStringLiteral("AA")},
        {"FT", 1, QStringLiteral("A")},
        {"DT", 8, QStringLiteral("20070123")},
        {"DTM", 24, QStringLiteral("20070123145608.1234+0600")},
        {"TN", 40, QStringLiteral("(999)199-9999")},
        {"CE", 2, QStringLiteral("ZZ")},
        {"", 2, QStringLiteral("ZZ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataType);
        TMEField leaf;
        leaf.SetDataType(QString::fromLatin1(c.dataType));
        leaf.SetLength(c.length);
        EXPECT_EQ(QvMessageValues::dataTypeDefault(leaf), c.value);
    }
    TMEField withExample;
    withExample.SetDataType(QStringLiteral("NM"));
    withExample.ValueSource().SetVSExample(QStringLiteral("12"));
    // An example takes precedence over the data type default.
    EXPECT_EQ(QvMessageValues::dataTypeDefault(withExample), QStringLiteral("12"));
}

TEST_F(MessageValuesTest, ExampleMessageFillsEveryLeafOutsideNotSupportedBranches) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* count = p.child(zzz, QStringLiteral("Count"), QStringLiteral("NM"), meRequired);
    QvTreeNode* when = p.child(zzz, QStringLiteral("When"), QStringLiteral("DTM"));
    p.child(zzz, QStringLiteral("Gone"), QStringLiteral("ST"), meNotUsed);
    QvTreeNode* named = p.child(zzz, QStringLiteral("Named"));
    p.finish();
    QvTestProfile::field(count).SetLength(4);
    QvTestProfile::field(when).SetLength(24);
    p.example(named, QStringLiteral("Smith"));
    TRuleER7 production;
    // Count gets the NM default for length 4 and When the DTM sample. Gone, with usage NS, stays
    // empty but keeps its separator because Named follows. Named takes its example.
    EXPECT_EQ(BuildEr7Example(p.tree, production, &header, random),
              QStringLiteral("ZZZ|9999|20070123145608.1234+0600||Smith\r"));
    // An example build puts nothing in the element's repository value.
    EXPECT_TRUE(QvTestProfile::field(count).RepositoryValue.isEmpty());
}

TEST_F(MessageValuesTest, ValueSetsDrawAValueForTheirLinkedElements) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* colour = p.child(zzz, QStringLiteral("Colour"));
    QvTreeNode* shade = p.child(zzz, QStringLiteral("Shade"));
    p.finish();
    addKey(QStringLiteral("Colour"), {QStringLiteral("from repository")});
    addKey(QStringLiteral("Shade"), {QStringLiteral("plain")});
    // Colour's values red (with a shade below it) and "no value"; the tree carries the profile
    // elements as LinkTreeToProfile leaves them.
    QvTree sets;
    // The node text names the profile element as segment.sequence - name. The asserts below check
    // that LinkTreeToProfile attached Colour and Shade to these nodes.
    QvTreeNode* colourSet = sets.addChild(nullptr, QStringLiteral("ZZZ.1 - Colour"));
    QvTreeNode* red = sets.addChild(colourSet, QStringLiteral("red"));
    sets.addChild(red, QStringLiteral("ZZZ.2 - Shade"));
    sets.addChild(red->firstChild(), QStringLiteral("dark"));
    LinkTreeToProfile(p.tree, colourSet);
    ASSERT_EQ(TMsgElement::Of(colourSet), TMsgElement::Of(colour));
    ASSERT_EQ(TMsgElement::Of(red->firstChild()), TMsgElement::Of(shade));
    options.ValueSetTree = &sets;

    // Without UseValueSets the set tree is ignored and both fields come from the repository.
    EXPECT_EQ(message(0), QStringLiteral("ZZZ|from repository|plain\r"));
    // With the option, red is the only choice for Colour, and the Shade node nested under red
    // gives "dark".
    EXPECT_EQ(message(Bit::UseValueSets), QStringLiteral("ZZZ|red|dark\r"));
    // Adding the no-value marker as a second choice makes both lines occur over thirty seeds. When
    // it is drawn, Colour stays empty and Shade falls back to its repository value "plain".
    sets.addChild(colourSet, kValueSetNoValue);
    QSet<QString> lines;
    for (int i = 0; i < 30; ++i) {
        random = QvRandom(quint32(i));
        lines << message(Bit::UseValueSets);
    }
    EXPECT_EQ(lines, (QSet<QString>{QStringLiteral("ZZZ|red|dark\r"), QStringLiteral("ZZZ||plain\r")}));
    // With "values only", an element of the value sets no longer keeps its repository value.
    QvTree colourOnly;
    QvTreeNode* bare = colourOnly.addChild(nullptr, QStringLiteral("ZZZ.2 - Shade"));
    LinkTreeToProfile(p.tree, bare);
    options.ValueSetTree = &colourOnly;
    // This set tree names Shade with no values under it, so Shade keeps its repository value
    // "plain".
    EXPECT_EQ(message(Bit::UseValueSets), QStringLiteral("ZZZ|from repository|plain\r"));
    // ValueSetValuesOnly makes Shade take only set values. It has none, so the field goes empty,
    // and as the last field its separator goes too.
    EXPECT_EQ(message(Bit::UseValueSets | Bit::ValueSetValuesOnly), QStringLiteral("ZZZ|from repository\r"));
}

TEST_F(MessageValuesTest, TestMessagesCanBeWrittenAsXml) {
    header.MsgStructuretype = QStringLiteral("ZZZ_Z01");
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    p.child(zzz, QStringLiteral("Name"));
    p.finish();
    addKey(QStringLiteral("Name"), {QStringLiteral("Doe & Roe")});
    TRuleXMLHL7 production;
    const QString text = BuildEr7Message(p.tree, repository, index, options, production, &header, random);
    // The XML production separates lines with carriage returns, escapes the ampersand, and names
    // the root after MsgStructuretype.
    EXPECT_EQ(text, XmlDeclarationLine() + QStringLiteral("\r<ZZZ_Z01>\r<ZZZ>\r<ZZZ.1>Doe &amp; Roe</ZZZ.1>\r</ZZZ>\r</ZZZ_Z01>\r"));
}

}  // namespace
