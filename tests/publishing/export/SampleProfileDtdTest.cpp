// The document of the shipped sample profile against the shipped DTD, validated as the report
// commands validate and by xmllint.

#include "engine/generation/ProfileXmlWriter.h"
#include "platform/QvRegex.h"
#include "platform/QvTree.h"
#include "platform/xml/QvXml.h"
#include "publishing/export/XmlValidation.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QString kLib = QvTestPaths::libDir() + QStringLiteral("/");

class SampleProfileXmlTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tree.setOwnsData(true);
        settings.ProjectDir = dir.path() + u'/';
        settings.LibDir = kLib;
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        ASSERT_TRUE(loadShippedSample(dir.path(), tree));
    }
    void TearDown() override { header.HL7TableStg.reset(); }

    // The document with tables, cleaned up.
    QStringList cleanDocument() {
        QStringList lines;
        WriteSpecificationXml(tree, lines, {}, {}, qtmBodyAndTables, QvProfileXml::fromSettings(&header, settings, {}));
        QvRegex regex;
        EXPECT_TRUE(ReplaceNonPrintableChars(lines, regex, settings.XmlSubstitute));
        return lines;
    }

    QTemporaryDir dir;
    QvTree tree;
};

TEST_F(SampleProfileXmlTest, DocumentIsValidAgainstTheShippedDtd) {
    const QString dtd = kLib + QStringLiteral("XSL Spec/QVNSpecification.dtd");
    ASSERT_TRUE(QFile::exists(dtd));
    const QStringList lines = cleanDocument();
    // platform/xml, as the report commands validate; the DTD's folder name has a blank in it.
    QvXml::ParseError failure;
    EXPECT_TRUE(ValidateProfileXml(lines, dtd, false, &failure)) << failure.reason.toStdString() << " line " << failure.line;
    EXPECT_TRUE(prompter.messages().isEmpty());

    // xmllint, an independent client of libxml2, reads the DTD by its URI.
    const QString document = dir.filePath(QStringLiteral("sample.xml"));
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    file.close();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--dtdvalid"),
                   QString::fromUtf8(QUrl::fromLocalFile(dtd).toEncoded()), document});
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
}

TEST_F(SampleProfileXmlTest, ShippedDtdRefusesAnUnknownElement) {
    // The DTD is no catch-all: a profile document with an element it does not declare fails.
    QStringList lines = cleanDocument();
    const qsizetype close = lines.lastIndexOf(QStringLiteral("</Specification>"));
    ASSERT_GT(close, 0);
    lines.insert(close, QStringLiteral("<Stray/>"));
    EXPECT_FALSE(ValidateProfileXml(lines, kLib + QStringLiteral("XSL Spec/QVNSpecification.dtd"), false));
}

}  // namespace
