/*
 * Tests the XSL transformation entry point and the XML parse-error box. Each fixture test writes a
 * small stylesheet into a temporary directory and runs XslTransformText over a fixed list of
 * source lines. It then checks the returned kind, the error text and the bytes written to the
 * output path. A recording prompter is installed for the fixture's lifetime, so errors shown to
 * the user instead of written to the file can be compared exactly. The cases cover HTML output,
 * XML output, a malformed source, a missing stylesheet, and the exact layout of the parse-error
 * message.
 */
#include "engine/generation/XslTransform.h"

#include "platform/QvPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class XslTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    // Members are built in declaration order, so prompter exists before this scope hands its
    // address on, and the scope is destroyed before prompter.
    QvPrompterScope scope{&prompter};
    // Shared out-parameters for every XslTransformText call within one test.
    QString kind, error;

    // Wraps output (an xsl:output element, or empty) and body (the content of the root template)
    // into a version 1.0 stylesheet, and returns its path inside the temporary directory.
    QString stylesheet(const QString& name, const QString& output, const QString& body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">%1"
                               "<xsl:template match=\"/\">%2</xsl:template></xsl:stylesheet>")
                    .arg(output, body)
                    .toUtf8());
        return path;
    }
    // Yields an empty array when the file cannot be opened, which lets a test assert that nothing
    // was written at all.
    QByteArray read(const QString& name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// A well-formed source whose Specification/Name text, ADT A01, both stylesheets select into their
// output.
const QStringList kSpec{"<?xml version=\"1.0\"?>", "<Specification>", "  <Name>ADT A01</Name>", "</Specification>"};

}  // namespace

TEST_F(XslTest, HtmlAndXmlResultsAreWrittenWithTheirKind) {
    const QString html = stylesheet("h.xsl", "<xsl:output method=\"html\"/>",
                                    "<html><body><xsl:value-of select=\"Specification/Name\"/></body></html>");
    ASSERT_TRUE(XslTransformText(kSpec, html, dir.filePath(QStringLiteral("out.htm")), kind, error, false));
    EXPECT_EQ(kind, QStringLiteral("html"));
    EXPECT_TRUE(read(QStringLiteral("out.htm")).contains("<body>ADT A01</body>"));
    EXPECT_TRUE(read(QStringLiteral("out.htm")).endsWith("\r\n"));

    const QString utf16 = stylesheet("x.xsl", "<xsl:output method=\"xml\" encoding=\"UTF-16\"/>",
                                     "<Report note=\"UTF-16 stays here\"><xsl:value-of select=\"Specification/Name\"/></Report>");
    ASSERT_TRUE(XslTransformText(kSpec, utf16, dir.filePath(QStringLiteral("out.xml")), kind, error, false));
    EXPECT_EQ(kind, QStringLiteral("xml"));
    const QByteArray written = read(QStringLiteral("out.xml"));
    // The stylesheet asks for UTF-16, yet the written declaration is expected to name UTF-8.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << written.toStdString();
    EXPECT_TRUE(written.contains("note=\"UTF-16 stays here\""));  // only the declaration is rewritten
    EXPECT_TRUE(written.contains("<Report note=\"UTF-16 stays here\">ADT A01</Report>"));
}

TEST_F(XslTest, BrokenSourceIsReportedWithLineAndCaret) {
    const QString xsl = stylesheet("h.xsl", QString(), "<x/>");
    // The Name element is never closed, so parsing fails before any transformation happens.
    const QStringList broken{"<Specification>", "  <Name>ADT", "</Specification>"};
    EXPECT_FALSE(XslTransformText(broken, xsl, dir.filePath(QStringLiteral("err.txt")), kind, error, false));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Invalid XML: ")));
    // Parts of the error text are separated by carriage returns; the quoted source line sits
    // between blank lines, and the text ends in a caret.
    EXPECT_TRUE(error.contains(QStringLiteral("\rOn line 2 pos ")));
    EXPECT_TRUE(error.contains(QStringLiteral(":\r\r</Specification>\r")));
    EXPECT_TRUE(error.endsWith(u'^'));
    const QByteArray file = read(QStringLiteral("err.txt"));
    // When the error is not shown, it is written to the output file under a banner of 30 asterisks
    // on each side of ERROR, and kind stays empty.
    EXPECT_TRUE(file.startsWith(QByteArray(30, '*') + " ERROR " + QByteArray(30, '*') + "\r\n"));
    EXPECT_TRUE(kind.isEmpty());

    QString shown;
    // With the last argument true, the same text goes to the prompter as its only message, and the
    // output file is never created.
    EXPECT_FALSE(XslTransformText(broken, xsl, dir.filePath(QStringLiteral("none.txt")), kind, shown, true));
    EXPECT_EQ(prompter.messages(), QStringList{shown});
    EXPECT_TRUE(read(QStringLiteral("none.txt")).isEmpty());
}

// A stylesheet path that does not exist throws QvXml::XmlError instead of returning false.
TEST_F(XslTest, MissingStylesheetThrows) {
    EXPECT_THROW(XslTransformText(kSpec, dir.filePath(QStringLiteral("none.xsl")), dir.filePath(QStringLiteral("o")), kind,
                                  error, false),
                 QvXml::XmlError);
}

TEST(XmlErrorBox, ShowsEveryPart) {
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    QvXml::ParseError e;
    e.line = 3;
    e.column = 7;
    e.reason = QStringLiteral("Opening and ending tag mismatch");
    e.sourceText = QStringLiteral("</a>");
    e.code = 76;
    // The expected box puts the heading, a blank line, then reason, line, column (labelled
    // Character), source text and code, each on its own line.
    ShowXmlParseError(e);
    EXPECT_EQ(prompter.messages().value(0), QStringLiteral("Invalid XML file!\n\nReason: Opening and ending tag mismatch\n"
                                                            "Line#: 3\nCharacter: 7\nSource Text: </a>\nError Code: 76"));
}
