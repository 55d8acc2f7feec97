// The profile document through a stylesheet into lines: the registry export re-indented, HTML that
// is no XML kept as written, a broken stylesheet's error with the document lines kept, and the
// temporary file registered and gone afterwards.
#include "publishing/export/QvSpecTransform.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "platform/QvFiles.h"
#include "platform/QvTree.h"
#include "publishing/export/QvProfilePackage.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture takes header, settings, openTables and loadShippedSample from QvEngineFixture. SetUp
// fills the tree with the shipped sample over the table file from the test library, so every test
// transforms the same document.
class SpecTransformTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tree.setOwnsData(true);
        ASSERT_TRUE(QDir().mkpath(dir.filePath("projects")));
        // ProjectDir ends with a slash because the temporary file is expected at the plain
        // concatenation ProjectDir + "tmp0.tmp".
        settings.ProjectDir = dir.filePath("projects") + u'/';
        ASSERT_TRUE(openTables(QvTestPaths::kLib + QStringLiteral("HL7TableFile25.qvt")));
        ASSERT_TRUE(loadShippedSample(dir.path(), tree));
    }
    // Releases the table storage that openTables set up in SetUp.
    void TearDown() override { header.HL7TableStg.reset(); }
    QvSpecTransformResult run(const QString& stylesheet) {
        // Writes into the fixture's lines, which start as "left over". Each test can then tell
        // whether the result replaced the list or was added to it.
        return TransformSpecToRichEdit(tree, lines, stylesheet, false, QvProfileXml::fromSettings(&header, settings, {}),
                                       settings);
    }
    QString stylesheet(const QString& name, const QStringList& text) {
        // Writes the given lines into the temporary directory and returns the full path, which run
        // takes as its stylesheet.
        const QString path = dir.filePath(name);
        QvFiles::writeTextLines(path, text);
        return path;
    }
    // Only plain files count. The tests expect none, which shows the transform leaves no temporary
    // file in the project folder.
    QStringList projectFiles() const { return QDir(settings.ProjectDir).entryList(QDir::Files); }

    QTemporaryDir dir;
    QvTree tree;
    QStringList lines{"left over"};
};

}  // namespace

TEST_F(SpecTransformTest, WithoutStylesheetTheDocumentLines) {
    // An empty stylesheet path means no transform and no error, yet the lines are refilled with
    // the document, starting at its XML declaration.
    const QvSpecTransformResult result = run({});
    EXPECT_FALSE(result.transformed);
    EXPECT_TRUE(result.error.isEmpty());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE(lines.contains("left over"));
    EXPECT_TRUE(projectFiles().isEmpty());
}

TEST_F(SpecTransformTest, TheRegistryExportIsReindentedAndTheTemporaryFileGoes) {
    const QvSpecTransformResult result = run(QvProfilePackage::exportStylesheet(QvTestPaths::kLib));
    EXPECT_TRUE(result.transformed) << result.error.toStdString();
    EXPECT_EQ(result.kind, QStringLiteral("xml"));
    // More than three lines are needed so that the declaration, the root and one child can each be
    // checked.
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(lines[1].startsWith("<HL7v2xConformanceProfile"));
    // Two leading blanks mean the root's first child sits one two-blank level in.
    EXPECT_TRUE(lines[2].startsWith("  <")) << lines[2].toStdString();
    EXPECT_TRUE(projectFiles().isEmpty()) << projectFiles().join(',').toStdString();
    // No file is left in the folder, but the temporary file's path stays registered in
    // TempFileList as ProjectDir + "tmp0.tmp".
    EXPECT_TRUE(settings.TempFileList.contains(settings.ProjectDir + "tmp0.tmp"));
}

TEST_F(SpecTransformTest, HtmlThatIsNoXmlIsKeptAsWritten) {
    const QString html = stylesheet("html.xsl", {
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">",
        "<xsl:output method=\"html\"/>",
        "<xsl:template match=\"/\"><html><body><p>Spec<br></br>end</p></body></html></xsl:template>",
        "</xsl:stylesheet>"});
    const QvSpecTransformResult result = run(html);
    EXPECT_TRUE(result.transformed) << result.error.toStdString();
    EXPECT_EQ(result.kind, QStringLiteral("html"));
    // With method="html" the output is not XML. The empty br pair comes back as a lone <br>, and
    // the whole page stays on the single line it was written on.
    EXPECT_EQ(lines, QStringList({"<html><body><p>Spec<br>end</p></body></html>"}));
}

TEST_F(SpecTransformTest, ABrokenStylesheetKeepsTheDocumentAndGivesItsError) {
    const QString broken = stylesheet("broken.xsl", {
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">",
        "<xsl:template match=\"/\"><xsl:value-of select=\"(\"/></xsl:template>"});
    const QvSpecTransformResult result = run(broken);
    EXPECT_FALSE(result.transformed);
    EXPECT_FALSE(result.error.isEmpty());
    // After a failed transform the lines still hold the untransformed document, starting at its
    // declaration.
    EXPECT_EQ(lines.first(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(projectFiles().isEmpty());
}
