// The Java class generation: the model folder by the HL7 version and its question, the question
// before a run, the shipped sample's files with the zip read back by python3's zipfile and unzip -t
// and parsed by the JDK, the sample stylesheet's text for a fixture Z segment, Z-only runs, segment
// names that are no Java class names, a broken registry stylesheet and an empty profile.
#include "publishing/export/QvHapiClassGenerator.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "model/element/TMEField.h"
#include "platform/QvFiles.h"
#include "platform/QvTree.h"
#include "tests/PythonScript.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Messages use a bare carriage return as a line break; finalMessage appends the names and the
// folder.
const QString kFinalMessage = QStringLiteral("Java classes have been generated for the following segments:\r\r");
// Shown when the version is not of the form 2.n.n; answering Yes writes to the v2X folder and No
// writes nothing.
const QString kVersionQuestion = QStringLiteral(
    "The \"HL7 Version\" attribute for the profile must be in the form of \"2.n.n\" or the literal \"2X\" will be "
    "assigned.\rClick \"No\" to revise the \"HL7 Version\" or \"Yes\" to accept a \"2X\" assignment");
const QString kPatience = QStringLiteral("This may take several minutes, please be patient.");

// Each entry as name=hex of its bytes, after "bad:" the first damaged member.
const char* kListEntries = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print('bad:' + str(z.testzip()))
for n in z.namelist():
    print(n + '=' + z.read(n).hex())
)";

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below folder, relative to it, sorted.
QStringList filesBelow(const QString& folder) {
    // Paths come back relative to folder and sorted, so a list of them can be compared directly
    // with an expected list.
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Records the progress a run shows.
class ProgressPrompter : public QvRecordingPrompter {
public:
    // Keeps every (position, max) pair in call order, so the test can check the first,
    // next-to-last and last steps.
    void setProgress(int position, int max) override { steps << qMakePair(position, max); }
    QList<QPair<int, int>> steps;
};

// One field of a fixture segment: max is passed to SetQuantity and length to SetLength.
struct FieldSpec {
    const char* name;
    const char* dataType;
    TMEOption usage;
    bool repeatable;
    int max;
    int length;
};

class HapiGenTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The tree owns the elements created in addElement and frees them; header.MsgTree points
        // at this same tree.
        tree.setOwnsData(true);
        header.MsgTree = &tree;
        projects = dir.path() + QStringLiteral("/Projects/");
        ASSERT_TRUE(QDir().mkpath(projects));
    }

    QString generation() const { return projects + QStringLiteral("QVN HAPI Java Class Gen"); }
    // E.g. the folder name "v25" gives ".../source/ca/uhn/hl7v2/model/v25/segment/".
    QString segmentFolder(const QString& version) const {
        return generation() + QStringLiteral("/source/ca/uhn/hl7v2/model/") + version + QStringLiteral("/segment/");
    }

    // Fixture segments are always required; with no parent the segment is placed at the top level,
    // after any earlier ones.
    QvTreeNode* addSegment(const QString& name, const QList<FieldSpec>& fields = {}, QvTreeNode* parent = nullptr) {
        QvTreeNode* segment = addElement(parent, meSeg, name, meRequired);
        for (const FieldSpec& f : fields) {
            TMEField* field = element(addElement(segment, meFld, QString::fromUtf8(f.name), f.usage));
            field->SetDataType(QString::fromUtf8(f.dataType));
            field->SetRepeatable(f.repeatable);
            field->SetQuantity(f.max);
            field->SetLength(f.length);
        }
        return segment;
    }
    QvTreeNode* addGroup(const QString& name) {
        QvTreeNode* group = addElement(nullptr, meGrp, name, meOptional);
        element(group)->SetRepeatable(true);
        return group;
    }
    // The static_cast holds because addElement creates a TMEField for every node, including
    // segments and groups.
    static TMEField* element(QvTreeNode* node) { return static_cast<TMEField*>(TMsgElement::Of(node)); }

    // The hooks record each segment XML shown and each proposed zip path; the zip dialog answers
    // with zipAnswer, which is empty, and so taken as cancelled, unless a test sets it.
    QvHapiClassGenerator generator(const QString& version, const QString& libDir = QvTestPaths::kLib) {
        QvHapiSources sources;
        sources.versionText = version;
        sources.profilePath = profilePath;
        sources.projectDir = projects;
        sources.libDir = libDir;
        sources.xmlSubstitute = QStringLiteral("_");
        sources.xml = QvProfileXml::fromSettings(&header, settings, {});
        QvHapiHooks hooks;
        hooks.showSegmentXml = [this](const QString& xml) { shownXml << xml; };
        hooks.askZipPath = [this](const QString& proposal) {
            zipProposals << proposal;
            return zipAnswer;
        };
        return QvHapiClassGenerator(sources, hooks);
    }
    // Runs a generation; the files written below the projects folder.
    QStringList run(const QString& version, bool zOnly, const QString& libDir = QvTestPaths::kLib) {
        QvHapiClassGenerator gen = generator(version, libDir);
        gen.GenerateHapiClasses(tree, zOnly);
        generated = gen.generated();
        return filesBelow(projects);
    }
    QString finalMessage(const QString& names) const {
        // E.g. the names "ZAB" give the final text, then "ZAB", then the located line naming the
        // generation folder in quotes.
        return kFinalMessage + names + QStringLiteral("\r\rThey are located in \"") + generation() + u'"';
    }

    QTemporaryDir dir;
    QvTree tree;
    QString projects;
    QString profilePath;
    QString zipAnswer;
    QStringList zipProposals;
    QStringList shownXml;
    QStringList generated;

private:
    // The element and its node are linked both ways, since the tests reach elements back from
    // nodes.
    QvTreeNode* addElement(QvTreeNode* parent, TMEType kind, const QString& name, TMEOption usage) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(name);
        SetOptionalityDirect(*e, usage);
        QvTreeNode* node = tree.addChild(parent, name, e);
        e->SetTreeNode(node);
        return node;
    }
};

TEST(HapiGenNames, TheVersionSuffixAndJavaClassNames) {
    const struct {
        const char* version;
        const char* suffix;
    } versions[] = {
        {"2.5", "5"}, {"2.5.1", "5.1"}, {"2.4", "4"}, {"2", ""}, {"", ""}, {"2.", ""},
        {"2.5/../../x", ""},  // a folder name: a profile from outside must not lead out of the model folder
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        EXPECT_EQ(QvHapiClassGenerator::versionSuffix(QString::fromLatin1(v.version)), QString::fromLatin1(v.suffix));
    }
    const struct {
        const char* name;
        bool java;
    } names[] = {{"MSH", true}, {"zzz1", true}, {"Z_1", true}, {"1ZA", false}, {"_ZA", false},
                 {"../../x", false}, {"Z A", false}, {"", false}, {"Z\xc3\xa9", false}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(QvHapiClassGenerator::isJavaClassName(QString::fromUtf8(n.name)), n.java);
    }
}

TEST_F(HapiGenTest, TheVersionPicksTheModelFolderOrAsksFor2X) {
    const struct {
        const char* version;
        bool asked;
        QvPrompter::Answer answer;
        const char* folder;  // empty: nothing written
    } rows[] = {
        {"2.4", false, QvPrompter::Answer::No, "v24"},
        {"2.5.1", false, QvPrompter::Answer::No, "v25.1"},  // as the model folder is named: one "." kept
        {"2", true, QvPrompter::Answer::Yes, "v2X"},
        {"", true, QvPrompter::Answer::Yes, "v2X"},
        {"2", true, QvPrompter::Answer::No, ""},
        {"", true, QvPrompter::Answer::No, ""},
    };
    // One segment with one field is enough for each row to write a ZAB.java file.
    addSegment(QStringLiteral("ZAB"), {{"Text", "ST", meOptional, false, 1, 10}});
    for (const auto& r : rows) {
        SCOPED_TRACE(r.version);
        // Removing the previous row's output keeps a file left from an earlier row from passing
        // the existence checks.
        QDir(generation()).removeRecursively();
        prompter.clear();
        // The queued answer is used only by the version question; the rows that are not asked
        // never read it.
        prompter.queueAnswer(r.answer);
        const QStringList files = run(QString::fromLatin1(r.version), false);
        EXPECT_EQ(prompter.messages().contains(kVersionQuestion), r.asked);
        if (*r.folder) {
            EXPECT_TRUE(QFile::exists(segmentFolder(QString::fromLatin1(r.folder)) + QStringLiteral("ZAB.java")));
            for (const char* sub : {"message", "group", "datatype"})
                EXPECT_TRUE(QDir(segmentFolder(QString::fromLatin1(r.folder)) + QStringLiteral("../") + QLatin1String(sub)).exists());
            EXPECT_EQ(prompter.messages().constLast(), finalMessage(QStringLiteral("ZAB")));
        } else {
            // A refused 2X assignment writes nothing and shows only the question, without a final
            // message.
            EXPECT_EQ(files, QStringList());
            EXPECT_EQ(prompter.messages(), QStringList{kVersionQuestion});
        }
    }
}

TEST_F(HapiGenTest, AnEarlierRunsFolderIsAskedAboutBeforeARun) {
    // With no earlier generation folder, only the patience note is shown and the run goes ahead.
    EXPECT_TRUE(QvHapiClassGenerator::confirmGeneration(projects));
    EXPECT_EQ(prompter.messages(), QStringList{kPatience});
    ASSERT_TRUE(QDir().mkpath(generation()));
    const QString question = kPatience + QStringLiteral("\r\rJava files in \"") + generation() +
                             QStringLiteral("\" may be overwritten. Continue?");
    for (const QvPrompter::Answer answer : {QvPrompter::Answer::No, QvPrompter::Answer::Yes}) {
        prompter.clear();
        prompter.queueAnswer(answer);
        EXPECT_EQ(QvHapiClassGenerator::confirmGeneration(projects), answer == QvPrompter::Answer::Yes);
        EXPECT_EQ(prompter.messages(), QStringList{question});
    }
}

TEST_F(HapiGenTest, AnEmptyProfileIsRefused) {
    // The tree is empty, so the run writes nothing, beeps once and never offers a zip.
    EXPECT_EQ(run(QStringLiteral("2.5"), false), QStringList());
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("No Message Profile Defined")});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_TRUE(zipProposals.isEmpty());
}

// The shipped sample: every distinct segment name once, in walk order, with groups entered.
class HapiSampleTest : public HapiGenTest {
protected:
    void SetUp() override {
        HapiGenTest::SetUp();
        // The tables are opened before the sample is loaded, and TearDown releases them
        // afterwards.
        ASSERT_TRUE(openTables(QvTestPaths::kLib + QStringLiteral("HL7TableFile25.qvt")));
        ASSERT_TRUE(loadShippedSample(dir.path(), tree));
        // The profile's base name gives the zip proposal "profiles/TitleHAPI" checked below.
        profilePath = dir.path() + QStringLiteral("/profiles/Title.qvn");
    }
    void TearDown() override { header.HL7TableStg.reset(); }
    // The segment names of the sample in walk order, groups entered; inGroup tells whether one lies in a group.
    static void walkNames(QvTreeNode* first, QStringList& order, bool grouped, bool& inGroup) {
        for (QvTreeNode* node = first; node; node = node->nextSibling()) {
            const TMsgElement* e = TMsgElement::Of(node);
            if (e->Kind() == meGrp) {
                walkNames(node->firstChild(), order, true, inGroup);
                continue;
            }
            order << e->Name();
            inGroup |= grouped;
        }
    }
};

TEST_F(HapiSampleTest, EveryDistinctSegmentIsWrittenOnceAndZipped) {
    QStringList order;
    bool inGroup = false;
    walkNames(tree.first(), order, false, inGroup);
    QStringList names = order;
    names.removeDuplicates();
    // These preconditions keep the test meaningful: it needs grouped segments, a repeated segment
    // and a known start to its order.
    ASSERT_TRUE(inGroup);                                 // the sample has segments inside groups
    ASSERT_GT(order.count(QStringLiteral("ROL")), 1);  // and a segment that occurs more than once
    ASSERT_EQ(names.mid(0, 3), QStringList({"MSH", "SFT", "EVN"}));
    zipAnswer = dir.path() + QStringLiteral("/out.zip");
    ProgressPrompter progress;
    // The scope sends the run's prompts to the progress recorder, which is why the messages are
    // then read from progress.
    const QvPrompterScope scope(&progress);
    const QStringList files = run(QStringLiteral("2.5"), false);
    EXPECT_EQ(generated, names);
    QStringList expected;
    for (const QString& name : names)
        expected << QStringLiteral("QVN HAPI Java Class Gen/source/ca/uhn/hl7v2/model/v25/segment/") + name + QStringLiteral(".java");
    expected.sort();
    EXPECT_EQ(files, expected);  // the temporary registry files are gone too
    EXPECT_EQ(progress.messages(), QStringList{finalMessage(names.join(u','))});
    EXPECT_EQ(zipProposals, QStringList{dir.path() + QStringLiteral("/profiles/TitleHAPI")});
    int segments = 0;
    tree.forEach([&segments](QvTreeNode* n) { segments += TMsgElement::Of(n)->Kind() == meSeg; });
    ASSERT_FALSE(progress.steps.isEmpty());
    // The progress count runs over every segment node, repeats included, which is more than the
    // number of distinct names written.
    EXPECT_EQ(progress.steps.first(), qMakePair(0, segments));
    EXPECT_EQ(progress.steps.at(progress.steps.size() - 2), qMakePair(segments, segments));
    // The last step, (0, 0), resets the progress display after it has reached (segments,
    // segments).
    EXPECT_EQ(progress.steps.last(), qMakePair(0, 0));
    EXPECT_EQ(shownXml.size(), names.size());
    EXPECT_TRUE(shownXml.first().contains(QStringLiteral("<Segment Name=\"MSH\"")));

    // testzip gives None when no member is damaged; each entry's bytes are then compared as hex
    // with the file on disk.
    const PythonRun read = runPython(QString::fromLatin1(kListEntries), {zipAnswer});
    ASSERT_TRUE(read.finished && read.exitCode == 0) << read.err.toStdString();
    QStringList lines = read.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("bad:None"));
    ASSERT_EQ(lines.size(), names.size());
    for (const QString& line : lines) {
        const QString entry = line.section(u'=', 0, 0);
        SCOPED_TRACE(entry.toStdString());
        EXPECT_TRUE(entry.startsWith(QStringLiteral("ca/uhn/hl7v2/model/v25/segment/")));
        EXPECT_FALSE(entry.contains(QStringLiteral("..")));
        const QByteArray bytes = bytesOf(generation() + QStringLiteral("/source/") + entry);
        EXPECT_FALSE(bytes.isEmpty());
        EXPECT_EQ(line.section(u'=', 1).toLatin1(), bytes.toHex());
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("ca/uhn/hl7v2/model/v25/segment/MSH.java=") +
                               QString::fromLatin1(bytesOf(segmentFolder(QStringLiteral("v25")) + "MSH.java").toHex())));
    QProcess unzip;
    // unzip -t gives a second reading of the archive, independent of the Python one.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), zipAnswer});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

TEST_F(HapiSampleTest, EveryGeneratedFileIsJavaAsTheJdkParsesIt) {
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (java.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("javac")).isEmpty())
        GTEST_SKIP() << "No JDK installed: the Java parse check needs Debian's default-jdk-headless";
    run(QStringLiteral("2.5"), false);
    QStringList files;
    for (const QString& name : generated)
        files << segmentFolder(QStringLiteral("v25")) + name + QStringLiteral(".java");
    const QString checker = QvTestPaths::sourceDir() + QStringLiteral("/tests/publishing/export/java/ParseJava.java");
    // The checker itself must be able to fail: a file that does not parse is refused.
    const QString broken = dir.path() + QStringLiteral("/Broken.java");
    QvFiles::writeTextLines(broken, {QStringLiteral("public class Broken { void f( { }")});
    const struct {
        QStringList files;
        int exitCode;
    } rows[] = {{files, 0}, {{files.first(), broken}, 1}};
    for (const auto& r : rows) {
        QProcess parse;
        parse.start(java, QStringList{checker} + r.files);
        ASSERT_TRUE(parse.waitForFinished(120000));
        EXPECT_EQ(parse.exitCode(), r.exitCode) << parse.readAllStandardError().toStdString();
        // The checker's summary counts the files it was given in both rows; only the exit code
        // tells success from failure.
        EXPECT_EQ(QString::fromUtf8(parse.readAllStandardOutput()).trimmed(),
                  QStringLiteral("parsed %1 of %1").arg(r.files.size()));
    }
}

TEST_F(HapiGenTest, AFixtureZSegmentGivesTheGoldenJavaFile) {
    addSegment(QStringLiteral("ZPI"), {{"Nickname", "ST", meOptional, false, 1, 20},
                                       {"Codes", "CE", meOptional, true, 0, 250},
                                       {"Visit Count", "NM", meRequired, false, 1, 10}});
    // PID does not start with Z, so the Z-only run leaves it out and writes ZPI alone.
    addSegment(QStringLiteral("PID"));  // a following segment: the stylesheet reads the first only
    header.Version = QStringLiteral("2.5");  // the package's version
    run(QStringLiteral("2.5"), true);
    EXPECT_EQ(generated, QStringList{QStringLiteral("ZPI")});
    EXPECT_EQ(bytesOf(segmentFolder(QStringLiteral("v25")) + QStringLiteral("ZPI.java")),
              bytesOf(QvTestPaths::sourceDir() + QStringLiteral("/tests/publishing/export/java/ZPI.java")));
}

// Z-only matches a leading z or Z; zzz1 occurs twice, inside a group and at the top, yet is
// written once, in the order it is first met, while MSH is skipped.
TEST_F(HapiGenTest, ZOnlyTakesSegmentsBeginningWithZInEitherCase) {
    QvTreeNode* group = addGroup(QStringLiteral("EXTRA"));
    addSegment(QStringLiteral("MSH"));
    addSegment(QStringLiteral("zzz1"), {}, group);
    addSegment(QStringLiteral("ZPI"));
    addSegment(QStringLiteral("zzz1"));
    // An earlier run's file below "source" goes into the zip as well.
    ASSERT_TRUE(QDir().mkpath(segmentFolder(QStringLiteral("v24"))));
    QvFiles::writeTextLines(segmentFolder(QStringLiteral("v24")) + QStringLiteral("OLD.java"), {QStringLiteral("old")});
    zipAnswer = dir.path() + QStringLiteral("/z.zip");
    const QStringList files = run(QStringLiteral("2.5"), true);
    EXPECT_EQ(generated, QStringList({"zzz1", "ZPI"}));
    EXPECT_EQ(files, QStringList({"QVN HAPI Java Class Gen/source/ca/uhn/hl7v2/model/v24/segment/OLD.java",
                                  "QVN HAPI Java Class Gen/source/ca/uhn/hl7v2/model/v25/segment/ZPI.java",
                                  "QVN HAPI Java Class Gen/source/ca/uhn/hl7v2/model/v25/segment/zzz1.java"}));
    EXPECT_EQ(prompter.messages(), QStringList{finalMessage(QStringLiteral("zzz1,ZPI"))});
    const PythonRun read = runPython(QStringLiteral("import sys, zipfile\nprint(','.join(zipfile.ZipFile(sys.argv[1]).namelist()))"),
                                     {zipAnswer});
    EXPECT_EQ(read.out.trimmed(), QStringLiteral("ca/uhn/hl7v2/model/v24/segment/OLD.java,ca/uhn/hl7v2/model/v25/segment/ZPI.java,"
                                                 "ca/uhn/hl7v2/model/v25/segment/zzz1.java"));
}

// Without a Z segment nothing is written, but the zip is still offered; since profilePath is
// empty, it is proposed in the projects folder.
TEST_F(HapiGenTest, ZOnlyWithoutZSegmentsWritesNothingYetOffersTheZip) {
    addSegment(QStringLiteral("MSH"));
    addSegment(QStringLiteral("PID"));
    // A profile without a file: the zip dialog starts in the projects folder; cancelled, no archive.
    const QStringList files = run(QStringLiteral("2.5"), true);
    EXPECT_EQ(files, QStringList());
    EXPECT_EQ(zipProposals, QStringList{projects + QStringLiteral("HAPI")});
    // The list of names is empty, so the final message has nothing between the header and the
    // location.
    EXPECT_EQ(prompter.messages(), QStringList{kFinalMessage + QStringLiteral("\r\rThey are located in \"") + generation() + u'"'});
}

TEST_F(HapiGenTest, ANameThatIsNoJavaClassNameIsSkipped) {
    // The path-like name is refused with a message while the run goes on, and nothing is written
    // outside the projects folder.
    addSegment(QStringLiteral("../../x"), {{"Text", "ST", meOptional, false, 1, 10}});
    addSegment(QStringLiteral("ZAB"), {{"Text", "ST", meOptional, false, 1, 10}});
    const QStringList files = run(QStringLiteral("2.5"), false);
    EXPECT_EQ(files, QStringList{"QVN HAPI Java Class Gen/source/ca/uhn/hl7v2/model/v25/segment/ZAB.java"});
    EXPECT_EQ(filesBelow(dir.path()), QStringList{"Projects/" + files.first()});  // nothing outside the projects
    EXPECT_EQ(prompter.messages(), QStringList({"Segment name cannot be a Java class name: ../../x", finalMessage("ZAB")}));
}

TEST_F(HapiGenTest, ABrokenRegistryStylesheetIsReportedForEverySegment) {
    const QString lib = dir.path() + QStringLiteral("/Lib/");
    ASSERT_TRUE(QDir().mkpath(lib + QStringLiteral("RegistryTransforms")));
    ASSERT_TRUE(QDir().mkpath(lib + QStringLiteral("XSL HAPI")));
    ASSERT_TRUE(QFile::copy(QvTestPaths::kLib + QStringLiteral("XSL HAPI/javaZ.1.0.xsl"), lib + QStringLiteral("XSL HAPI/javaZ.1.0.xsl")));
    // The stylesheet has an unclosed root element, so transforming each segment fails.
    QvFiles::writeTextLines(lib + QStringLiteral("RegistryTransforms/ExportHL7RegTX.xsl"),
                            {QStringLiteral("<xsl:stylesheet version=\"1.0\"")});
    addSegment(QStringLiteral("ZAB"));
    addSegment(QStringLiteral("ZCD"));
    const QStringList files = run(QStringLiteral("2.5"), false, lib);
    EXPECT_EQ(files, QStringList());  // no Java file and no temporary file left
    const QStringList messages = prompter.messages();
    // There are two stylesheet errors, one per segment, and then a final message that still names
    // both segments.
    ASSERT_EQ(messages.size(), 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(messages.at(i).startsWith(QStringLiteral("The stylesheet ") + lib)) << messages.at(i).toStdString();
    EXPECT_EQ(messages.at(2), finalMessage(QStringLiteral("ZAB,ZCD")));
}

}  // namespace
