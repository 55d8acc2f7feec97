// Validation of profile and message XML against a DTD or a schema: the result texts shown, the
// line of the first failure in the caller's lines, the DOCTYPE rules, and that nothing the
// document names is fetched.

#include "publishing/export/XmlValidation.h"
#include "tests/QvEngineFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text shown for a successful check when success is asked for. Failures start with "Invalid
// XML file!" instead.
const QString kSuccess = QStringLiteral("Validation Success");

// Each test validates against files the fixture writes into a temporary folder. These are a DTD
// and a schema with the same elements, for the profile root Specification and the message root
// ORU_R01.
class XmlValidationTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Message takes text only and declares no attributes, so a stray attribute fails. ORU_R01
        // declares xmlns as optional, so a message root with a namespace still passes the DTD.
        dtd = write(QStringLiteral("doc.dtd"),
                    "<!ELEMENT Specification (Message)>\n<!ATTLIST Specification SpecName CDATA #REQUIRED>\n"
                    "<!ELEMENT Message (#PCDATA)>\n"
                    "<!ELEMENT ORU_R01 (MSH)>\n<!ATTLIST ORU_R01 xmlns CDATA #IMPLIED>\n<!ELEMENT MSH (#PCDATA)>\n");
        // The schema declares no target namespace, so elements match it only without a namespace.
        // That is why the message checked against it drops the xmlns attribute.
        xsd = write(QStringLiteral("doc.xsd"),
                    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                    "<xs:element name=\"Specification\"><xs:complexType><xs:sequence>"
                    "<xs:element name=\"Message\" type=\"xs:string\"/></xs:sequence>"
                    "<xs:attribute name=\"SpecName\" use=\"required\"/></xs:complexType></xs:element>"
                    "<xs:element name=\"ORU_R01\"><xs:complexType><xs:sequence>"
                    "<xs:element name=\"MSH\" type=\"xs:string\"/></xs:sequence></xs:complexType></xs:element>"
                    "</xs:schema>");
    }
    // Returns the full path, used as the DTD or schema argument.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // The texts shown, in order.
    QStringList shown() const { return prompter.messages(); }

    QTemporaryDir dir;
    QString dtd, xsd;
};

// Matches both the DTD and the schema: the root carries its required SpecName and holds one text
// Message.
const QStringList kValidProfile = {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                                   QStringLiteral("<Specification SpecName=\"x\">"),
                                   QStringLiteral("<Message>text</Message>"), QStringLiteral("</Specification>")};
// The undeclared attribute is on the caller's line 4.
const QStringList kInvalidProfile = {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                                     QStringLiteral("<Specification SpecName=\"x\">"), QString(),
                                     QStringLiteral("<Message stray=\"1\">text</Message>"),
                                     QStringLiteral("</Specification>")};

TEST_F(XmlValidationTest, ProfileAgainstDtd) {
    struct Case {
        const char* name;
        QStringList lines;
        bool reportSuccess;
        bool valid;
        QString shownStart;  // empty: nothing shown
    };
    // The last case stops after the root's opening tag, so the document is not well formed and
    // fails even without a success report.
    const Case cases[] = {
        {"ValidReportsSuccessWhenAsked", kValidProfile, true, true, kSuccess},
        {"ValidSilentOtherwise", kValidProfile, false, true, QString()},
        {"UndeclaredAttributeRefused", kInvalidProfile, true, false, QStringLiteral("Invalid XML file!")},
        // A document type of its own: a second one would make every such document fail.
        {"OwnDoctypeKept",
         {kValidProfile[0], QStringLiteral("<!DOCTYPE Specification SYSTEM \"elsewhere.dtd\">"), kValidProfile[1],
          kValidProfile[2], kValidProfile[3]},
         true, true, kSuccess},
        {"NotWellFormedRefused", {kValidProfile[0], kValidProfile[1]}, false, false, QStringLiteral("Invalid XML file!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompter keeps messages across cases, so it is cleared before each one.
        prompter.clear();
        QvXml::ParseError failure;
        EXPECT_EQ(ValidateProfileXml(c.lines, dtd, c.reportSuccess, &failure), c.valid);
        const QStringList texts = shown();
        // An empty expectation means nothing may be shown. Otherwise exactly one text is shown,
        // and it starts as expected.
        if (c.shownStart.isEmpty()) {
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'|').toStdString();
        } else {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts[0].startsWith(c.shownStart)) << texts[0].toStdString();
        }
    }
}

// Lines count the caller's list from one: the declaration is 1, the root 2, the blank 3 and the
// stray attribute 4. The shown text carries both that line and the reason.
TEST_F(XmlValidationTest, FailureNamesReasonAndTheCallersLine) {
    QvXml::ParseError failure;
    EXPECT_FALSE(ValidateProfileXml(kInvalidProfile, dtd, false, &failure));
    EXPECT_EQ(failure.line, 4);
    EXPECT_FALSE(failure.reason.isEmpty());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].contains(QStringLiteral("Line#: 4"))) << shown()[0].toStdString();
    EXPECT_TRUE(shown()[0].contains(QStringLiteral("Reason: ") + failure.reason));
}

// Against a schema, the profile check shows nothing on success even when asked, while a failure
// still shows one box.
TEST_F(XmlValidationTest, ProfileAgainstSchemaIsSilentOnSuccess) {
    EXPECT_TRUE(ValidateProfileXml(kValidProfile, xsd, true));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(ValidateProfileXml(kInvalidProfile, xsd, true));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].startsWith(QStringLiteral("Invalid XML file!")));
}

TEST_F(XmlValidationTest, MessageRootNameFromTheSecondLine) {
    // With a namespace attribute the name ends at the blank; without, the ">" goes.
    EXPECT_EQ(QvXmlValidation::messageRootName({QString(), QStringLiteral("<ORU_R01 xmlns=\"urn:hl7-org:v2xml\">")}),
              QStringLiteral("ORU_R01"));
    EXPECT_EQ(QvXmlValidation::messageRootName({QString(), QStringLiteral("<ADT_A01>")}), QStringLiteral("ADT_A01"));
    // rootName skips the declaration, the comment line and the leading blanks, then stops before
    // the attribute.
    EXPECT_EQ(QvXmlValidation::rootName({QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<!-- c -->"),
                                         QStringLiteral("  <Specification SpecName=\"x\">")}),
              QStringLiteral("Specification"));
}

TEST_F(XmlValidationTest, MessageAgainstDtdAndSchema) {
    // The valid message's xmlns is allowed by the DTD's optional attribute. The invalid one's
    // stray attribute sits on its third line.
    const QStringList valid = {QStringLiteral("<?xml version=\"1.0\"?>"),
                               QStringLiteral("<ORU_R01 xmlns=\"urn:x\">"), QStringLiteral("<MSH>a</MSH>"),
                               QStringLiteral("</ORU_R01>")};
    const QStringList invalid = {QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<ORU_R01>"),
                                 QStringLiteral("<MSH stray=\"1\">a</MSH>"), QStringLiteral("</ORU_R01>")};
    EXPECT_TRUE(ValidateMessageXml(valid, dtd, true));
    // Asked to report, the DTD check shows the success text once.
    EXPECT_EQ(shown(), QStringList{kSuccess});
    prompter.clear();
    QvXml::ParseError seen;
    EXPECT_FALSE(ValidateMessageXml(invalid, dtd, true, [&seen](const QvXml::ParseError& e) { seen = e; }));
    EXPECT_EQ(seen.line, 3);  // the caller's show function gets the failure in place of the box
    // When a show function is given, the failure goes to it and nothing reaches the prompter.
    EXPECT_TRUE(shown().isEmpty());

    const QStringList plain = {valid[0], QStringLiteral("<ORU_R01>"), valid[2], valid[3]};
    EXPECT_TRUE(ValidateMessageXml(plain, xsd, false));  // the schema branch reports success always
    EXPECT_EQ(shown(), QStringList{kSuccess});
    prompter.clear();
    // Without a show function, the schema failure appears as the usual box.
    EXPECT_FALSE(ValidateMessageXml(invalid, xsd, false));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].startsWith(QStringLiteral("Invalid XML file!")));
}

TEST_F(XmlValidationTest, WhatTheDocumentNamesIsNeverFetched) {
    // Read, the entity's file would put an element where the DTD allows text only.
    const QString entity = write(QStringLiteral("entity.xml"), "<Stray/>");
    // The DOCTYPE names a remote DTD and an external entity file holding <Stray/>. Success with
    // the plain success text means the caller's DTD was used and neither of those was read.
    const QStringList lines = {
        QStringLiteral("<?xml version=\"1.0\"?>"),
        QStringLiteral("<!DOCTYPE Specification SYSTEM \"http://127.0.0.1:9/none.dtd\" [<!ENTITY e SYSTEM \"") +
            entity + QStringLiteral("\">]>"),
        QStringLiteral("<Specification SpecName=\"x\">"), QStringLiteral("<Message>&e;</Message>"),
        QStringLiteral("</Specification>")};
    EXPECT_TRUE(ValidateProfileXml(lines, dtd, true)) << shown().join(u'|').toStdString();
    EXPECT_EQ(shown(), QStringList{kSuccess});
}

}  // namespace
