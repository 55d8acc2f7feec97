// Test messages that another HL7 reader takes as the generator meant them: 25 messages of fixed
// seeds each from the shipped sample profile and from an ORU^R01 profile of the 2.5.1 library, with
// the default options and a repository of the profile's own values plus a few that test the
// writing. python3-hl7 reads every message and gives back every value the generator put in, whole;
// MSH-7 holds the time; no value is the display placeholder of a long example; every NM value is a
// number; our own walk finds no missing required value and no value too long.

#include "engine/generation/InstanceGeneration.h"
#include "engine/generation/MessageValues.h"
#include "engine/profile/EngineHelpers.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationResult.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/text/QvDelimiterSet.h"
#include "tests/ProfileTestSupport.h"
#include "tests/PythonScript.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;

// Every value of each message in order, unescaped, MSH-1 and MSH-2 left out: one JSON list a line.
const QString kReadValues = QStringLiteral(R"(
import hl7, json, sys
def leaves(x):
    if isinstance(x, str):
        yield x
    else:
        for y in x:
            yield from leaves(y)
for text in open(sys.argv[1], encoding='latin-1', newline='').read().split('\n'):
    if not text:
        continue
    message = hl7.parse(text)
    values = []
    for segment in message:
        fields = segment[3:] if str(segment[0]) == 'MSH' else segment[1:]
        values += [message.unescape(v) for f in fields for v in leaves(f) if v]
    print(json.dumps(values))
)");

// Values a repository may hold that break a message written raw: each delimiter of the set.
const QString kDelimiterValue = QStringLiteral("O&Neil^Jr~x|y\\z");
const QString kLongExample = QString(100, u'L');

struct Generated {
    QString text;
    QStringList values;  // the leaves' values in message order, MSH-1 and MSH-2 left out
    QStringList notNumbers;  // NM values that do not read as numbers
};

class GeneratedMessageInterchangeTest : public ::testing::TestWithParam<const char*>, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.LibDir = kLib;
        CurrentDelimiters() = QvDelimiterSet::defaults();
        profile.setOwnsData(true);
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        if (QString::fromLatin1(GetParam()) == u"sample")
            ASSERT_TRUE(loadShippedSample(dir.path(), profile));
        else
            buildOru();
        header.QVNProfileID = QStringLiteral("1D0B3A5C-0000-4000-8000-00000000ABCD");
    }
    void TearDown() override { header.HL7TableStg.reset(); }

    void buildOru() {
        const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL7251structs.txt"),
                                                    QStringLiteral("ORU_R01"));
        ASSERT_FALSE(structure.isEmpty());
        ASSERT_TRUE(BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5-1.mcf=")}, structure, profile));
        NormaliseProfileTree(profile, false);
        header.MsgType = QStringLiteral("ORU");
        header.EventType = QStringLiteral("R01");
        header.MsgStructuretype = QStringLiteral("ORU_R01");
        header.Version = QStringLiteral("2.5.1");
        header.MsgTree = &profile;
    }
    TMEField& leafAt(const QString& path) { return fieldAt(profile, path); }

    // The profile's own values, as "Add Element Values from Profile" takes them, with a long example
    // of an address line, every delimiter in a family name and a text under the key of an NM leaf
    // (the repository is keyed by element name: NM and ST elements share names).
    void collectRepository() {
        leafAt(QStringLiteral("PID.11.1.1")).ValueSource().SetVSExample(kLongExample);
        CollectInstanceValues(profile, repository, index);
        const auto addValue = [&](const QString& path, const QString& value) {
            const QString key = ValueKeyOfNode(leafAt(path).TreeNode());
            QvTreeNode* node = index.Find(key);
            if (!node)
                node = repository.addChild(nullptr, key);
            repository.addChild(node, value);
            IndexValueTree(repository, index);
        };
        addValue(QStringLiteral("PID.5.1.1"), kDelimiterValue);
        addValue(QStringLiteral("PID.13.6"), QStringLiteral("AAAA"));
        ASSERT_EQ(leafAt(QStringLiteral("PID.13.6")).DataType(), "NM");
    }

    // One message as BuildEr7Message makes it, with the values looked at before they are written.
    Generated generate(quint32 seed) {
        QvRandom random(seed);
        QvGenerationOptions options;
        QvTree instance;
        GenerateInstanceTree(profile, instance, options, random);
        LoadDelimitersFromProfile(instance);
        random.Seed();
        QvMessageValues::assignTestValues(instance, index, options, &header, random);
        Generated out;
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
        for (QvTreeNode* node = instance.first(); node; node = node->next()) {
            const auto* leaf = dynamic_cast<const TMEField*>(TMsgElement::Of(node));
            const QString value = leaf && !node->hasChildren() ? leaf->RepositoryValue : QString();
            if (value.isEmpty() || value == QChar(kNoValueChar) || isDelimiterField(*leaf))
                continue;
            out.values << value;
            if (leaf->DataType() == u"NM" && !number.match(value).hasMatch())
                out.notNumbers << leaf->GetSegmentPath(QStringLiteral("."), false) + u'=' + value;
        }
        TRuleER7 production;
        production.Header = &header;
        QString ignored;
        production.ProduceWithCondition(instance, mgMiGen, ignored);
        out.text = JoinLinesCr(production.Output);
        QvMessageValues::clearRepositoryValues(instance);
        FreeGenerationTree(instance);
        return out;
    }
    static bool isDelimiterField(const TMEField& leaf) {
        const TMsgElement* segment = leaf.TreeParent();
        return leaf.Kind() == meFld && segment && segment->Name() == u"MSH" && leaf.Sequence() <= 2;
    }

    QTemporaryDir dir;
    QvTree profile;
    QvTree repository;
    QvValueIndex index;
};

TEST_P(GeneratedMessageInterchangeTest, AnotherReaderGetsEveryValueAndOurWalkFindsNoneMissingOrTooLong) {
    collectRepository();
    std::vector<Generated> messages;
    QByteArray file;
    for (quint32 seed = 1; seed <= 25; ++seed) {
        messages.push_back(generate(seed));
        file += messages.back().text.toLatin1() + '\n';
    }
    const QString path = dir.filePath(QStringLiteral("generated.txt"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    const PythonRun read = runPython(kReadValues, {path});
    ASSERT_TRUE(read.finished && read.exitCode == 0) << read.err.toStdString();
    const QStringList lines = read.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), int(messages.size()));

    bool delimitersWritten = false, longWritten = false;
    for (size_t i = 0; i < messages.size(); ++i) {
        const Generated& m = messages.at(i);
        SCOPED_TRACE(m.text.toStdString());
        EXPECT_FALSE(m.text.split(u'\r').first().section(u'|', 6, 6).isEmpty()) << "MSH-7";
        EXPECT_FALSE(m.text.contains(kExampleTooLongText));
        EXPECT_TRUE(m.notNumbers.isEmpty()) << m.notNumbers.join(u' ').toStdString();
        QStringList readBack;
        for (const QJsonValue& v : QJsonDocument::fromJson(lines.at(i).toUtf8()).array())
            readBack << v.toString();
        EXPECT_EQ(readBack, m.values);
        delimitersWritten |= m.values.contains(kDelimiterValue);
        longWritten |= m.values.contains(kLongExample);

        const QvValidationResult result = ValidateMessage(m.text.toLatin1(), profile, &header, walkOptions());
        ASSERT_TRUE(result.HeaderUsable);
        for (const QString& line : result.WalkFindings.lines()) {
            EXPECT_FALSE(line.startsWith(QStringLiteral("Required Element="))) << line.toStdString();
            EXPECT_FALSE(line.startsWith(QStringLiteral("Length="))) << line.toStdString();
        }
    }
    EXPECT_TRUE(delimitersWritten);  // the fixture's values reached some messages
    EXPECT_TRUE(longWritten);
}

INSTANTIATE_TEST_SUITE_P(Profiles, GeneratedMessageInterchangeTest, ::testing::Values("sample", "ORU_R01"));

}  // namespace
