// "Gen Profile Rpts" over the shipped 2.5 library and structure list: profile files and HL7
// conformance profile XML per selected line, the identifiers and registrations of the files, the
// library list put back, names kept inside the output folder, the "Continue?" question.
#include "editor/QvProfileGenerator.h"

#include "engine/profile/ProfileStore.h"
#include "model/element/TMsgElement.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvText.h"
#include "platform/xml/QvXml.h"
#include "tests/libraries/FirstRunProfileFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

// The shipped stylesheet, as the build copies it into the program's library folder.
const QString kExportStylesheet = QvPaths::programDir() + "Lib/RegistryTransforms/ExportHL7RegTX.xsl";

class ProfileGeneratorTest : public FirstRunProfileFixture {
protected:
    void SetUp() override {
        FirstRunProfileFixture::SetUp();
        out = QvPaths::withTrailingSlash(dir.path()) + "out/";
        ASSERT_TRUE(QDir().mkpath(out));
        const QStringList shipped = QvFiles::readTextLines(lib + "MsgStructs/HL725structs.txt");
        for (const char* name : {"ACK", "ADT_A01", "ADT_A02"})
            lines << shipped.at(QvText::indexOfName(shipped, QString::fromLatin1(name)));
        parms.outFolder = out;
        parms.stylesheet = kExportStylesheet;
        parms.rootName = "Store";
        parms.hl7Version = "2.5";
        parms.specVersion = "1.0";
        parms.orgName = "Org";
        parms.flags = "11";
    }
    QStringList outFiles() const { return QDir(out).entryList(QDir::Files, QDir::Name); }

    QString out;
    QStringList lines;
    TRptCompParms parms;
};

TEST_F(ProfileGeneratorTest, TwoSelectedStructuresGiveProfilesAndXmlEachWithItsOwnIdentifier) {
    ASSERT_TRUE(QFileInfo::exists(kExportStylesheet));
    const QStringList before = state.ActiveLibraryList;
    // The run builds with other libraries than the active ones; they are put back afterwards.
    const QStringList chosen{lib + "HL7 2-5.mcf="};
    QvProfileGenerator generator(*document, settings);
    QList<int> reached;
    generator.hooks.lineReached = [&](int row) { reached << row; };
    QElapsedTimer timer;
    timer.start();
    const QList<int> passed = generator.run(lines, {1, 2}, chosen, parms);
    std::printf("[ time ] %.0f ms per profile (both formats)\n", double(timer.elapsed()) / 2.0);

    EXPECT_EQ(passed, QList<int>({1, 2}));
    EXPECT_EQ(reached, QList<int>({1, 2}));
    EXPECT_EQ(outFiles(), QStringList({"ADT_A01.qvn", "ADT_A01.xml", "ADT_A02.qvn", "ADT_A02.xml"}));
    QStringList ids;
    for (const char* name : {"ADT_A01", "ADT_A02"}) {
        SCOPED_TRACE(name);
        const QString path = out + name + ".qvn";
        const auto header = ReadProfileStats(path, nullptr);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->SpecName, QStringLiteral("Store__") + name);
        EXPECT_EQ(header->OrgName, "Org");
        ids << header->QVNProfileID;
        // The registry maps the file's own identifier to the file.
        const QStringList registry = QvText::fromCommaText(settings.ProfileDiretory);
        const int at = QvText::indexOfName(registry, header->QVNProfileID);
        ASSERT_GE(at, 0);
        EXPECT_EQ(GetValuePart(registry.at(at)), path);

        QvXml::Document xml;
        ASSERT_TRUE(xml.load(out + name + ".xml")) << xml.parseError().reason.toStdString();
        EXPECT_EQ(xml.documentElement().name(), "HL7v2xConformanceProfile");
    }
    EXPECT_NE(ids.at(0), ids.at(1));
    EXPECT_TRUE(document->MsgTree.isEmpty());
    EXPECT_TRUE(document->CurrentHeader()->SpecName.isEmpty());
    EXPECT_EQ(state.ActiveLibraryList, before);
}

// Every node of the published XML comes back through the import as the saved profile has it:
// names, usages and repetitions.
TEST_F(ProfileGeneratorTest, TheGeneratedXmlImportsAgainAsTheSavedProfile) {
    ASSERT_TRUE(QDir().mkpath(lib + "RegistryTransforms"));
    ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Lib/RegistryTransforms/ImportHL7RegTX.xsl",
                            lib + "RegistryTransforms/ImportHL7RegTX.xsl"));
    QvProfileGenerator generator(*document, settings);
    generator.run(lines, {1}, state.ActiveLibraryList, parms);
    // A group's text is the import's own (brackets alone): its element is compared instead. A
    // segment's length is the sum of its fields', which the document does not carry.
    const auto texts = [](const QvTree& tree) {
        QStringList out;
        for (QvTreeNode* node = tree.first(); node; node = node->next()) {
            const TMsgElement* e = TMsgElement::Of(node);
            out << QStringLiteral("%1%2 %3 %4 %5 %6..%7 %8 %9 %10")
                       .arg(QString(node->level(), u' '), e->Name(), QString::number(int(e->Kind())),
                            QString::number(int(e->Optionality())), QString::number(int(e->Repeatable())),
                            QString::number(e->QuantityMin()), QString::number(e->Quantity()), e->DataType(),
                            QString::number(e->Kind() >= meFld ? e->StoredLength() : 0), e->Table());
        }
        return out;
    };
    auto saved = makeDocument();
    ASSERT_TRUE(saved->LoadProfile(out + "ADT_A01.qvn"));
    ASSERT_TRUE(document->importXmlProfile(out + "ADT_A01.xml", true)) << prompter.messages().join(u'\n').toStdString();
    const QStringList expected = texts(saved->MsgTree);
    const QStringList imported = texts(document->MsgTree);
    EXPECT_GT(expected.size(), 500);
    EXPECT_EQ(imported.size(), expected.size());
    // the first node that differs, named with its place
    for (qsizetype i = 0; i < std::min(expected.size(), imported.size()); ++i)
        if (imported.at(i) != expected.at(i)) {
            ADD_FAILURE() << "node " << i << ": " << imported.at(i).toStdString() << " instead of " << expected.at(i).toStdString();
            break;
        }
    EXPECT_EQ(document->CurrentHeader()->SpecName, "Store__ADT_A01");
    EXPECT_EQ(document->CurrentHeader()->MsgType, "ADT");
    EXPECT_EQ(document->CurrentHeader()->EventType, "A01");
    EXPECT_EQ(document->CurrentHeader()->OrgName, "Org");
}

TEST_F(ProfileGeneratorTest, LineNamesBecomeSafeFileNamesInsideTheOutputFolder) {
    const struct {
        const char* line;
        const char* file;
    } rows[] = {
        {"../x=MSH,EVN=", "___x.qvn"},        // would leave the folder
        {"/tmp/y=MSH,EVN=", "_tmp_y.qvn"},    // an absolute path
        {"A B:C=MSH,EVN=", "A_B_C.qvn"},
    };
    parms.flags = "10";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        QvProfileGenerator generator(*document, settings);
        generator.run({QString::fromLatin1(r.line)}, {0}, state.ActiveLibraryList, parms);
        EXPECT_TRUE(QFileInfo::exists(out + r.file));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
    EXPECT_EQ(outFiles().size(), 3);
}

TEST_F(ProfileGeneratorTest, AFailedTranslationAsksWhetherToContinue) {
    // A stylesheet that does not compile: every translation fails.
    const QString broken = out + "broken.xsl";
    QvFiles::writeTextLines(broken, {"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">",
                                     "<xsl:template match=\"/\"><xsl:value-of select=\"(\"/></xsl:template>"});
    parms.stylesheet = broken;
    parms.flags = "01";
    const struct {
        QvPrompter::Answer answer;
        QList<int> passed;
    } rows[] = {{QvPrompter::Answer::No, {1}}, {QvPrompter::Answer::Yes, {1, 2}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.answer == QvPrompter::Answer::Yes ? "Yes" : "No");
        prompter.clear();
        prompter.setDefaultAnswer(r.answer);
        QvProfileGenerator generator(*document, settings);
        EXPECT_EQ(generator.run(lines, {1, 2}, state.ActiveLibraryList, parms), r.passed);
        EXPECT_EQ(prompter.messages(), QStringList(r.passed.size(), "Unable to translate document\r\rContinue?"));
    }
}

// The open profile's save question cancelled: the profile is left as it is.
TEST_F(ProfileGeneratorTest, AProfileThatStaysOpenIsLeftAlone) {
    newDocument("ADT_A01", "Mine");
    const QvTreeNode* first = document->MsgTree.first();
    QvProfileGenerator generator(*document, settings);
    generator.hooks.closeAndNew = [] { return false; };
    EXPECT_EQ(generator.run(lines, {1, 2}, state.ActiveLibraryList, parms), QList<int>());
    EXPECT_EQ(outFiles(), QStringList());
    EXPECT_EQ(document->MsgTree.first(), first);
    EXPECT_EQ(document->CurrentHeader()->SpecName, "Mine");
}

TEST_F(ProfileGeneratorTest, TheLibraryListComesBackWhenTheRunFails) {
    const QStringList before = state.ActiveLibraryList;
    parms.flags = "10";
    QvProfileGenerator generator(*document, settings);
    generator.hooks.saveProfile = [](const QString&) -> bool { throw QvError("disk gone"); };
    EXPECT_THROW(generator.run(lines, {1}, {lib + "HL7 2-5.mcf=", "/elsewhere/Other.mcf="}, parms), QvError);
    EXPECT_EQ(state.ActiveLibraryList, before);
}

}  // namespace
