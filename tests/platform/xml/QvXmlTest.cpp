/*
 * Tests the XML wrapper end to end: loading text into a Document and walking its Nodes, parse
 * errors with their position and source line, external entities, DTD and XSD validation, and XSLT
 * transforms. The fixture writes the files the documents point to into a temporary folder of its
 * own, so each test sees only its own files. Validation goes two ways: a Document checks itself on
 * parse or against a chosen DTD file, while a SchemaCache holds compiled schemas that then
 * validate loaded documents.
 */
#include "platform/xml/QvXml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The temporary folder lives as long as one test, and write puts a file there and returns its full
// path.
class XmlTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The open is expected, not asserted, so a failed open lets the test go on and fail later on
    // the missing content.
    QString write(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
};

// A PID element must hold one or more PID.3 in order, then an optional PID.5; a PID that starts
// with PID.5 breaks the sequence.
const QByteArray kSchema = R"(<?xml version="1.0"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <xsd:element name="PID">
    <xsd:complexType>
      <xsd:sequence>
        <xsd:element name="PID.3" type="xsd:string" maxOccurs="unbounded"/>
        <xsd:element name="PID.5" type="xsd:string" minOccurs="0"/>
      </xsd:sequence>
    </xsd:complexType>
  </xsd:element>
</xsd:schema>
)";

}  // namespace

TEST_F(XmlTest, LoadsAndWalksADocument) {
    QvXml::Document doc;
    ASSERT_TRUE(doc.loadXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                           "<ADT_A01 ver=\"2.5\">\n  <MSH><MSH.1>|</MSH.1></MSH>\n  <PID>caf\u00E9</PID>\n</ADT_A01>")));
    const QvXml::Node root = doc.documentElement();
    EXPECT_EQ(root.name(), QStringLiteral("ADT_A01"));
    EXPECT_EQ(root.attributeCount(), 1);
    EXPECT_EQ(root.attributeName(0), QStringLiteral("ver"));
    EXPECT_EQ(root.attribute(QStringLiteral("ver")), QStringLiteral("2.5"));
    ASSERT_EQ(root.childCount(), 2);  // whitespace between elements is dropped
    // child(0) of the root is MSH, whose child(0) is MSH.1, whose text is the single bar.
    EXPECT_EQ(root.child(0).child(0).text(), QStringLiteral("|"));
    EXPECT_EQ(root.child(1).text(), QStringLiteral("caf\u00E9"));  // the declared encoding is ignored for text
    // The text of an element lives in its own Text node under it.
    EXPECT_EQ(root.child(1).child(0).type(), QvXml::Node::Type::Text);
}

TEST_F(XmlTest, ParseErrorsSayWhereAndWhy) {
    QvXml::Document doc;
    EXPECT_FALSE(doc.loadXml(QStringLiteral("<a>\n  <b>\n</a>")));
    const QvXml::ParseError& e = doc.parseError();
    EXPECT_EQ(e.line, 3);
    EXPECT_GT(e.column, 0);
    EXPECT_TRUE(e.isError());
    EXPECT_FALSE(e.reason.isEmpty());
    EXPECT_EQ(e.sourceText, QStringLiteral("</a>"));
    // A failed load leaves the document unloaded.
    EXPECT_FALSE(doc.isLoaded());
}

// A file with marker text is named as an external entity, once as a file URI and once as a bare
// path; whether or not the load succeeds, with validation on or off, the marker must appear
// neither in the element's text nor in the serialised document.
TEST_F(XmlTest, ExternalEntitiesAreNeverRead) {
    const QString secret = write(QStringLiteral("secret.txt"), "TOP-SECRET-CONTENT");
    for (const char* doctype : {"<!DOCTYPE r [<!ENTITY e SYSTEM \"file://%1\">]>", "<!DOCTYPE r [<!ENTITY e SYSTEM \"%1\">]>"}) {
        SCOPED_TRACE(doctype);
        const QString text = QString::fromLatin1(doctype).arg(secret) + QStringLiteral("<r>&e;</r>");
        for (bool validate : {false, true}) {
            QvXml::Document doc;
            doc.setValidateOnParse(validate);
            if (doc.loadXml(text)) {
                EXPECT_FALSE(doc.documentElement().text().contains(QStringLiteral("TOP-SECRET")));
                EXPECT_FALSE(doc.toString().contains(QStringLiteral("TOP-SECRET")));
            }
        }
        // The same text also goes through load from a file path, the other way in.
        const QString file = write(QStringLiteral("doc.xml"), text.toUtf8());
        QvXml::Document fromFile;
        if (fromFile.load(file)) {
            EXPECT_FALSE(fromFile.toString().contains(QStringLiteral("TOP-SECRET")));
        }
    }
    // A URL given in place of a path must not load.
    QvXml::Document remote;
    EXPECT_FALSE(remote.load(QStringLiteral("http://127.0.0.1:9/x.xml")));
}

// externalEntities names every entity that points outside the document: external ones declared
// whether used or not, general or parameter, and ones referred to without a declaration in the
// internal subset; internal and built-in entities give no names.
TEST_F(XmlTest, ExternalEntitiesAreNamedWhetherDeclaredOrOnlyReferred) {
    const struct {
        const char* fault;  // an entity that would slip through unnamed
        const char* text;
        QStringList names;
    } rows[] = {
        {"an external general entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"x.txt\">]><r>&e;</r>", {"e"}},
        {"declared but never referred to", "<!DOCTYPE r [<!ENTITY e SYSTEM \"x.txt\">]><r/>", {"e"}},
        {"an external parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"x.dtd\">]><r/>", {"p"}},
        {"referred to without a declaration of ours", "<!DOCTYPE r SYSTEM \"r.dtd\"><r><a>&u;</a></r>", {"u"}},
        {"an internal entity is text of the document", "<!DOCTYPE r [<!ENTITY i \"inside\">]><r>&i;&amp;</r>", {}},
        {"no document type", "<r>&amp;&lt;</r>", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        QvXml::Document doc;
        // Every row must still load, so naming an entity never rejects the document by itself.
        ASSERT_TRUE(doc.loadXml(QString::fromLatin1(row.text))) << doc.parseError().reason.toStdString();
        EXPECT_EQ(doc.externalEntities(), row.names);
    }
}

// With validation on parse, the internal DTD decides whether loadXml succeeds: c stands where the
// model requires b.
TEST_F(XmlTest, DtdValidationOfOwnAndChosenDtds) {
    QvXml::Document own;
    own.setValidateOnParse(true);
    EXPECT_TRUE(own.loadXml(QStringLiteral("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b (#PCDATA)>]><a><b>x</b></a>")));
    EXPECT_FALSE(own.loadXml(QStringLiteral("<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b (#PCDATA)>]><a><c/></a>")));
    EXPECT_FALSE(own.parseError().reason.isEmpty());

    // The chosen DTD requires MSH first, so a MSG holding only a PID fails, and the reason names
    // MSG.
    const QString dtd = write(QStringLiteral("msg.dtd"), "<!ELEMENT MSG (MSH, PID*)>\n<!ELEMENT MSH (#PCDATA)>\n<!ELEMENT PID (#PCDATA)>\n");
    QvXml::Document valid, invalid;
    ASSERT_TRUE(valid.loadXml(QStringLiteral("<MSG><MSH>x</MSH><PID>y</PID></MSG>")));
    ASSERT_TRUE(invalid.loadXml(QStringLiteral("<MSG><PID>y</PID></MSG>")));
    QvXml::ParseError error;
    EXPECT_TRUE(valid.validateWithDtd(dtd, error));
    EXPECT_FALSE(invalid.validateWithDtd(dtd, error));
    EXPECT_TRUE(error.reason.contains(QStringLiteral("MSG"))) << error.reason.toStdString();

    // libxml2 reports a content model that is not deterministic and still calls the document
    // valid; the DTD is refused all the same.
    const QString ambiguous = write(QStringLiteral("ambiguous.dtd"),
                                    "<!ELEMENT MSG (OBX*, OBX*)>\n<!ELEMENT OBX (#PCDATA)>\n");
    QvXml::Document matching;
    ASSERT_TRUE(matching.loadXml(QStringLiteral("<MSG><OBX>x</OBX></MSG>")));
    EXPECT_FALSE(matching.validateWithDtd(ambiguous, error));
    // The fragment determinist matches both deterministic and determinism in the library's
    // message.
    EXPECT_TRUE(error.reason.contains(QStringLiteral("determinist"))) << error.reason.toStdString();
}

// add compiles a schema file into the cache once; validate then checks loaded documents against it
// and fills the reason and line.
TEST_F(XmlTest, SchemaValidationGivesTheReason) {
    QvXml::SchemaCache cache;
    QString addError;
    ASSERT_TRUE(cache.add(write(QStringLiteral("pid.xsd"), kSchema), addError)) << addError.toStdString();
    QvXml::Document valid, invalid;
    ASSERT_TRUE(valid.loadXml(QStringLiteral("<PID><PID.3>1</PID.3><PID.3>2</PID.3></PID>")));
    ASSERT_TRUE(invalid.loadXml(QStringLiteral("<PID>\n<PID.5>x</PID.5>\n</PID>")));
    QvXml::ParseError error;
    EXPECT_TRUE(cache.validate(valid, error));
    EXPECT_FALSE(cache.validate(invalid, error));
    EXPECT_TRUE(error.reason.contains(QStringLiteral("PID.5"))) << error.reason.toStdString();
    EXPECT_EQ(error.line, 2);

    // The unknown xsd:bogus element makes the schema fail to compile, and add reports why in its
    // string.
    EXPECT_FALSE(cache.add(write(QStringLiteral("bad.xsd"), "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><xsd:bogus/></xsd:schema>"), addError));
    EXPECT_FALSE(addError.isEmpty());
    EXPECT_FALSE(cache.validate(valid, error));  // the failed add left no schema behind
}

// transform applies a loaded stylesheet Document to a source Document and returns the output text
// with the encoding named by xsl:output; a stylesheet that would write files, or a document that
// is no stylesheet, throws XmlError.
TEST_F(XmlTest, StylesheetsTransformAndMayNotWriteFiles) {
    QvXml::Document source, html, xml, writer;
    ASSERT_TRUE(source.loadXml(QStringLiteral("<profile><name>ADT</name></profile>")));
    ASSERT_TRUE(html.loadXml(QStringLiteral(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body><xsl:value-of select=\"profile/name\"/></body></html>"
        "</xsl:template></xsl:stylesheet>")));
    // The html result is checked by containment, as the html method may add a declaration or other
    // markup around it.
    const QvXml::TransformResult result = QvXml::transform(source, html);
    EXPECT_TRUE(result.text().contains(QStringLiteral("<html><body>ADT</body></html>")));

    ASSERT_TRUE(xml.loadXml(QStringLiteral(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"xml\" encoding=\"UTF-16\"/><xsl:template match=\"/\"><out><xsl:value-of select=\"profile/name\"/></out>"
        "</xsl:template></xsl:stylesheet>")));
    const QvXml::TransformResult utf16 = QvXml::transform(source, xml);
    // The encoding named in xsl:output is reported back, and text() still contains the plain
    // markup.
    EXPECT_EQ(utf16.encoding, QStringLiteral("UTF-16"));
    EXPECT_TRUE(utf16.text().contains(QStringLiteral("<out>ADT</out>")));

    const QString target = dir.filePath(QStringLiteral("written.txt"));
    // An EXSLT document element would write a file at target; the transform must throw and the
    // file must not exist afterwards.
    ASSERT_TRUE(writer.loadXml(QStringLiteral(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
        "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">"
        "<xsl:template match=\"/\"><exsl:document href=\"%1\"><x/></exsl:document></xsl:template>"
        "</xsl:stylesheet>").arg(target)));
    EXPECT_THROW(QvXml::transform(source, writer), QvXml::XmlError);
    EXPECT_FALSE(QFile::exists(target));

    QvXml::Document notAStylesheet;
    ASSERT_TRUE(notAStylesheet.loadXml(QStringLiteral("<plain/>")));
    EXPECT_THROW(QvXml::transform(source, notAStylesheet), QvXml::XmlError);
}

// Each folder name holds a character that changes meaning in a URI, a blank or a percent sign;
// both DTD validation and schema compilation must still find the file by its plain path.
TEST_F(XmlTest, ChosenFilesInFoldersWithBlanksAndPercentSigns) {
    // The library folder "XSL Spec" has a blank: taken for a URI, its name did not resolve.
    for (const QString& folder : {QStringLiteral("XSL Spec"), QStringLiteral("100% sure")}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        // The name is relative to the fixture's folder, so the file lands inside the new
        // subfolder.
        const QString dtd = write(folder + QStringLiteral("/msg.dtd"), "<!ELEMENT MSG (#PCDATA)>\n");
        QvXml::Document doc;
        ASSERT_TRUE(doc.loadXml(QStringLiteral("<MSG>x</MSG>")));
        QvXml::ParseError error;
        EXPECT_TRUE(doc.validateWithDtd(dtd, error)) << error.reason.toStdString();

        QvXml::SchemaCache cache;
        QString addError;
        EXPECT_TRUE(cache.add(write(folder + QStringLiteral("/pid.xsd"), kSchema), addError)) << addError.toStdString();
    }
}
