// The conformance profile export of the shipped sample as xmllint reads it, a broken stylesheet's
// error, the package's files in their order with their status texts, the zip package's temporary
// folder, and a new profile identifier in the header, the file and the registry.
#include "publishing/export/QvProfilePackage.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "engine/profile/ProfileStore.h"
#include "model/element/TMsgStats.h"
#include "model/text/TextRoutines.h"
#include "platform/QvFiles.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kLibFolder = QvTestPaths::kLib;

// The function returns xmllint's trimmed standard output. Standard error is not read, so an XPath
// failure compares as an empty string, and a timeout gives a readable marker instead of hanging.
QString xpath(const QString& file, const QString& expression) {
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file});
    if (!xmllint.waitForFinished(60000))
        return QStringLiteral("(xmllint did not finish)");
    return QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed();
}

// The header, settings and prompter used by these tests come from QvEngineFixture. The shipped
// sample is loaded into tree after the tables are opened.
class ConformanceExportTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tree.setOwnsData(true);
        // ProjectDir and LibDir are used as prefixes, so the project path gets a trailing
        // separator.
        settings.ProjectDir = dir.path() + u'/';
        settings.LibDir = kLibFolder;
        ASSERT_TRUE(openTables(kLibFolder + QStringLiteral("HL7TableFile25.qvt")));
        ASSERT_TRUE(loadShippedSample(dir.path(), tree));
    }
    // This drops the table storage that the header holds after openTables, so it does not outlive
    // this test.
    void TearDown() override { header.HL7TableStg.reset(); }
    // The result is the export's error text, which is empty on success. The profile XML is built
    // from the fixture's header and settings.
    QString exportTo(const QString& path, const QString& stylesheet) {
        return QvProfilePackage::exportConformanceProfile(tree, QvProfileXml::fromSettings(&header, settings, {}), stylesheet,
                                                         path, settings.XmlSubstitute);
    }

    QTemporaryDir dir;
    QvTree tree;
};

TEST_F(ConformanceExportTest, TheExportIsWellFormedWithItsRootTypesAndSegments) {
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    // The stylesheet shipped in the library folder must export without an error.
    EXPECT_EQ(exportTo(path, QvProfilePackage::exportStylesheet(kLibFolder)), QString());
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    EXPECT_EQ(xpath(path, QStringLiteral("name(/*)")), QStringLiteral("HL7v2xConformanceProfile"));
    EXPECT_EQ(xpath(path, QStringLiteral("string(/*/HL7v2xStaticDef/@MsgType)")), header.MsgType);
    EXPECT_EQ(xpath(path, QStringLiteral("string(/*/HL7v2xStaticDef/@EventType)")), header.EventType);
    int segments = 0;
    // Every node whose element kind is meSeg adds one, because the bool converts to 0 or 1.
    for (QvTreeNode* node = tree.first(); node; node = node->next())
        segments += TMsgElement::Of(node)->Kind() == meSeg;
    // Requiring more than five segments keeps the count check from passing on a near-empty sample.
    ASSERT_GT(segments, 5);
    EXPECT_EQ(xpath(path, QStringLiteral("count(//Segment)")), QString::number(segments));
}

TEST_F(ConformanceExportTest, ABrokenStylesheetGivesTheTransformsError) {
    const QString broken = dir.filePath(QStringLiteral("broken.xsl"));
    // The select expression "(" is unbalanced, so the transform itself fails.
    QvFiles::writeTextLines(broken, {"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">",
                                     "<xsl:template match=\"/\"><xsl:value-of select=\"(\"/></xsl:template>"});
    const QString error = exportTo(dir.filePath(QStringLiteral("out.xml")), broken);
    EXPECT_FALSE(error.isEmpty());
    // The error is returned as text and never shown through the prompter.
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
}

TEST(PackageNames, AReportNameBecomesAFileName) {
    const struct {
        const char* name;
        const char* file;
    } rows[] = {
        {"Spec XML w/ Tables", "Spec XML w_ Tables"},  // the slash would make a folder
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"tab\there", "tab_here"},
        {"  blanks kept ", "  blanks kept "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(QvProfilePackage::safeFileName(QString::fromLatin1(r.name)), QString::fromLatin1(r.file));
    }
    // Only the folder and the last extension are removed, so inner dots stay.
    EXPECT_EQ(QvProfilePackage::profileTitle(QStringLiteral("/p/My.Profile.qvn")), QStringLiteral("My.Profile"));
}

// A package's sources in a folder of their own: a profile file, two segment libraries of one name
// in two folders, both naming one data type library, and a table file.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Each source holds its own relative path as content, so copies can be told apart.
        for (const char* name : {"Projects/Title.qvn", "Lib/X.mcf", "Other/X.mcf", "Lib/Types.mdf", "Lib/Tables.qvt"})
            put(QString::fromLatin1(name), name);
        // Both entries have the form path= with an empty value. The two libraries share the name
        // X.mcf.
        sources.activeLibraries = {at("Lib/X.mcf") + u'=', at("Other/X.mcf") + u'='};
        sources.libDir = at("Lib/");
        sources.hl7Table = at("Lib/Tables.qvt");
        hooks.saveProfile = [this] { log << "save"; };
        hooks.profilePath = [this] { return at("Projects/Title.qvn"); };
        hooks.setStatus = [this](const QString& text) { log << "status " + text; };
        hooks.reportNames = [] { return QStringList{"Spec XML", "Spec Rich Txt"}; };
        hooks.writeReport = [this](const QString& name, const QString& stem) {
            log << "report " + name;
            // The stem arrives absolute. Cutting the temporary folder's path and its separator
            // gives the relative name that put expects.
            put(stem.mid(dir.path().size() + 1) + ".txt", name.toUtf8());
            return stem + ".txt";
        };
        ASSERT_TRUE(QDir().mkpath(at("pkg")));
    }
    QString at(const QString& name) const { return dir.filePath(name); }
    void put(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(at(name)).absolutePath());
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }
    // This sets the list, writes the package into "pkg" and returns the base names in the order
    // WritePackageFiles reported them. The count check catches any file on disk that was not
    // reported, and any reported file that was not written.
    QStringList written(const QString& list) {
        sources.packageList = list;
        QStringList files;
        QvProfilePackage::WritePackageFiles(at("pkg"), files, sources, hooks);
        QStringList names;
        for (const QString& file : files)
            names << QFileInfo(file).fileName();
        EXPECT_EQ(QDir(at("pkg")).entryList(QDir::Files).size(), names.size());
        return names;
    }

    QTemporaryDir dir;
    QvPackageSources sources;
    QvPackageHooks hooks;
    QStringList log;
};

TEST_F(PackageTest, EveryItemOfTheListInItsOrder) {
    // The data type library is attached to neither library file here: only the segment libraries,
    // the table file and the listed reports of the box come; "Not A Report" is ignored.
    const QStringList names =
        written("\"Spec Rich Txt\",PkgSaveTableLib,Not A Report,PkgSaveSegLibs,PkgSaveQVNFile,spec xml");
    // The order is fixed and not the list's: profile, segment libraries, table, then reports in
    // list order. The second X.mcf gets " - Copy". Report names match regardless of case and lose
    // their quotes, but the file name keeps the list's spelling ("Title_spec xml.txt").
    EXPECT_EQ(names, QStringList({"Title.qvn", "X.mcf", "X - Copy.mcf", "Tables.qvt", "Title_Spec Rich Txt.txt",
                                  "Title_spec xml.txt"}));
    // The profile is saved before any copying. Each segment library reports its own status, and
    // the final empty status clears the text.
    EXPECT_EQ(log, QStringList({"status Saving Profile to package...", "save", "status Saving seg libs to package...",
                                "status Saving Profile to package...X.mcf", "status Saving Profile to package...X.mcf",
                                "status Saving table lib to package...", "status Saving Profile to package...",
                                "report Spec Rich Txt", "report spec xml", "status "}));
}

TEST_F(PackageTest, DataTypeLibrariesComeOnlyWithTheSegmentLibraries) {
    // Listed alone, the data type library brings nothing, and the profile is not even saved.
    EXPECT_EQ(written("PkgSaveDTLib"), QStringList());
    EXPECT_FALSE(log.contains("save"));
}

TEST_F(PackageTest, ACopyThatFailsLeavesThePackageWithoutIt) {
    QFile::remove(at("Lib/Tables.qvt"));
    // The failed table copy is simply left out. The helper's count check confirms that no partial
    // file remains.
    EXPECT_EQ(written("PkgSaveTableLib,PkgSaveQVNFile"), QStringList({"Title.qvn"}));
}

// The zip command's temporary folder goes when it is empty afterwards, and stays while another
// instance packages beside it.
TEST_F(PackageTest, TheZipPackageFolderGoesUnlessAnotherInstanceUsesIt) {
    // The first pass runs alone. The second places another instance's folder under the same
    // temporary root first.
    for (const bool other : {false, true}) {
        SCOPED_TRACE(other ? "another instance's folder beside it" : "alone");
        const QString projects = at(other ? "P2/" : "P1/");
        if (other)
            put((other ? "P2/" : "P1/") + QStringLiteral("--ProfPkg_temp/Other0/a.txt"), "theirs");
        const QvZipPackageFolder package = QvProfilePackage::makeZipPackageFolder(projects, "Title");
        // The package folder is the title plus "0" under "--ProfPkg_temp" in the projects folder.
        EXPECT_EQ(package.folder, projects + "--ProfPkg_temp/Title0");
        EXPECT_TRUE(QFileInfo(package.folder).isDir());
        sources.packageList = "PkgSaveQVNFile,PkgSaveTableLib";
        QStringList files;
        QvProfilePackage::WritePackageFiles(package.folder, files, sources, hooks);
        ASSERT_EQ(files.size(), 2);
        // Removal deletes the package folder, and the temporary root only when nothing else is
        // left in it. The source profile stays.
        QvProfilePackage::removeZipPackage(package, files);
        EXPECT_FALSE(QFileInfo::exists(package.folder));
        EXPECT_EQ(QFileInfo::exists(package.tempRoot), other);
        EXPECT_EQ(QFileInfo::exists(package.tempRoot + "/Other0/a.txt"), other);
        EXPECT_TRUE(QFileInfo::exists(at("Projects/Title.qvn")));
    }
}

TEST_F(ConformanceExportTest, ANewIdentifierGoesIntoTheHeaderTheFileAndTheRegistry) {
    const QString path = dir.filePath(QStringLiteral("sample.qvn"));
    const QString before = header.QVNProfileID;
    QString registry = QStringLiteral("OTHER=/p/other.qvn");
    // The new identifier has no braces and 36 characters. It is stored both in the file and in the
    // registry as ID=path, and other registry entries stay.
    ASSERT_TRUE(QvProfilePackage::changeProfileId(path, header, registry));
    EXPECT_NE(header.QVNProfileID, before);
    EXPECT_FALSE(header.QVNProfileID.contains(u'{'));
    EXPECT_EQ(header.QVNProfileID.size(), 36);
    const auto stored = ReadProfileStats(path, nullptr);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->QVNProfileID, header.QVNProfileID);
    const QStringList entries = QvText::fromCommaText(registry);
    EXPECT_TRUE(entries.contains("OTHER=/p/other.qvn"));
    EXPECT_TRUE(entries.contains(header.QVNProfileID + u'=' + path));

    const QString kept = header.QVNProfileID;
    // A missing file makes the change fail and leaves the header's identifier as it was.
    EXPECT_FALSE(QvProfilePackage::changeProfileId(dir.filePath(QStringLiteral("gone.qvn")), header, registry));
    EXPECT_EQ(header.QVNProfileID, kept);
}

}  // namespace
