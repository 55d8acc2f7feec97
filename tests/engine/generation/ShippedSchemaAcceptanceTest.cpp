// The DTD and the XML schema of real profiles, checked by libxml2 twice: by xmllint, an
// independent client of the library, and by platform/xml. The shipped sample profile and the
// ORU^R01 and OML^O21 messages of the shipped 2.5 library each give a DTD and a schema that are
// accepted, and a test message written by TRuleXMLHL7 validates against both; a message with two
// segments swapped or an unknown field element is refused by both.

#include "engine/generation/MessageNoteBuilder.h"
#include "engine/generation/MessageValues.h"
#include "engine/generation/TRuleDTDHL7.h"
#include "engine/generation/TRuleXML.h"
#include "engine/generation/TRuleXSDHL7.h"
#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/store/StorageLayer.h"
#include "model/element/QvMessageNotes.h"
#include "model/text/QvDelimiterSet.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPaths.h"
#include "platform/xml/QvXml.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using QvTestPaths::kLib;

class ShippedSchemaAcceptanceTest : public ::testing::TestWithParam<const char*>, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.LibDir = kLib;
        CurrentDelimiters() = QvDelimiterSet::defaults();
        profile.setOwnsData(true);
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        const QString message = QString::fromLatin1(GetParam());
        if (message == u"sample")
            loadSample();
        else
            build(message);
    }
    void TearDown() override { header.HL7TableStg.reset(); }

    // The shipped sample, read from a copy (profile files are opened exclusively).
    void loadSample() {
        const QString copy = dir.filePath(QStringLiteral("sample.qvn"));
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), copy));
        QvStorageRef root = OpenStorageFile(copy);
        ASSERT_TRUE(root);
        const QvStorageRef tables = header.HL7TableStg;
        QvProfileFile::readHeader(root, header);
        header.HL7TableStg = tables;
        ASSERT_TRUE(LoadFullTree(root, profile, false));
    }
    void build(const QString& message) {
        const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), message);
        ASSERT_FALSE(structure.isEmpty());
        ASSERT_TRUE(BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5.mcf=")}, structure, profile));
        NormaliseProfileTree(profile, false);
        header.MsgType = message.section(u'_', 0, 0);
        header.EventType = message.section(u'_', 1, 1);
        header.MsgStructuretype = message;
        header.Version = QStringLiteral("2.5");
        header.SpecName = message;
    }

    QString write(const QString& name, const QString& text) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }
    // xmllint's output for the arguments; empty when it has nothing to say and succeeds.
    static QString xmllint(const QStringList& arguments) {
        QProcess lint;
        lint.setProcessChannelMode(QProcess::MergedChannels);
        lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout"), QStringLiteral("--quiet")} + arguments);
        if (!lint.waitForFinished(60000))
            return QStringLiteral("xmllint did not finish");
        const QString output = QString::fromLocal8Bit(lint.readAll()).trimmed();
        if (lint.exitCode() != 0 && output.isEmpty())
            return QStringLiteral("xmllint exit code %1").arg(lint.exitCode());
        return output;
    }
    QString testMessage() {
        TRuleXMLHL7 production;
        production.Header = &header;
        QvValueIndex index;
        QvGenerationOptions options;
        QvRandom random(11);
        QvMessageValues::assignTestValues(profile, index, options, &header, random);
        // Test values leave leaves without examples empty; a required one gets its type's filler.
        profile.forEach([](QvTreeNode* node) {
            auto* leaf = dynamic_cast<TMEField*>(TMsgElement::Of(node));
            if (leaf && !node->hasChildren() && RequiresValue(*leaf) &&
                (leaf->RepositoryValue.isEmpty() || leaf->RepositoryValue == QChar(kNoValueChar)))
                leaf->RepositoryValue = QvMessageValues::dataTypeDefault(*leaf);
        });
        QString declaration;
        production.ProduceWithCondition(profile, mgMiGen, declaration);
        QvMessageValues::clearRepositoryValues(profile);
        return production.Output.join(u'\r');
    }
    // Both validators' verdicts on the message: empty when both accept it.
    void verdicts(const QString& name, const QString& message, QString& dtdLint, QString& xsdLint, bool& dtdOk,
                  bool& xsdOk) {
        const QString path = write(name + QStringLiteral(".xml"), message);
        dtdLint = xmllint({QStringLiteral("--dtdvalid"), dtdPath, path});
        xsdLint = xmllint({QStringLiteral("--schema"), xsdPath, path});
        QvXml::Document document;
        ASSERT_TRUE(document.loadXml(message)) << document.parseError().reason.toStdString();
        QvXml::ParseError error;
        dtdOk = document.validateWithDtd(dtdPath, error);
        QvXml::SchemaCache schemas;
        QString reason;
        ASSERT_TRUE(schemas.add(xsdPath, reason)) << reason.toStdString();
        xsdOk = schemas.validate(document, error);
    }
    void produce() {
        TRuleDTDHL7 dtd;
        dtd.Header = &header;
        QString text;
        dtd.Generate(profile, QString(), text, mgTest);
        dtdPath = write(QStringLiteral("profile.dtd"), text);
        TRuleXSDHL7 xsd;
        xsd.Header = &header;
        xsd.Generate(profile, QString(), text, mgTest);
        xsdPath = write(QStringLiteral("profile.xsd"), text);
    }

    QTemporaryDir dir;
    QvTree profile;
    QString dtdPath, xsdPath;
};

}  // namespace

TEST_P(ShippedSchemaAcceptanceTest, DtdAndSchemaAcceptATestMessageAndRefuseBrokenOnes) {
    produce();
    // The schema on its own: xmllint compiles it against a document that names no element of it.
    const QString bare = write(QStringLiteral("bare.xml"), QStringLiteral("<x/>"));
    EXPECT_EQ(xmllint({QStringLiteral("--schema"), xsdPath, bare}).contains(QStringLiteral("failed to compile")), false);

    const QString message = testMessage();
    ASSERT_FALSE(message.isEmpty());
    QString dtdLint, xsdLint;
    bool dtdOk = false, xsdOk = false;
    verdicts(QStringLiteral("message"), message, dtdLint, xsdLint, dtdOk, xsdOk);
    EXPECT_EQ(dtdLint, QString());
    EXPECT_EQ(xsdLint, QString());
    EXPECT_TRUE(dtdOk);
    EXPECT_TRUE(xsdOk);

    // Two segments swapped: the first two segment elements of the message trade places.
    QStringList lines = message.split(u'\r', Qt::SkipEmptyParts);
    QList<qsizetype> starts;
    for (qsizetype i = 2; i < lines.size(); ++i)
        if (lines.at(i).startsWith(u'\t') && !lines.at(i).startsWith(QStringLiteral("\t\t")) && !lines.at(i).startsWith(QStringLiteral("\t</")))
            starts << i;
    ASSERT_GE(starts.size(), 3);
    QStringList swapped = lines.mid(0, starts[0]);
    swapped << lines.mid(starts[1], starts[2] - starts[1]) << lines.mid(starts[0], starts[1] - starts[0])
            << lines.mid(starts[2]);
    verdicts(QStringLiteral("swapped"), swapped.join(u'\r'), dtdLint, xsdLint, dtdOk, xsdOk);
    EXPECT_NE(dtdLint, QString());
    EXPECT_NE(xsdLint, QString());
    EXPECT_FALSE(dtdOk);
    EXPECT_FALSE(xsdOk);

    // An unknown field element inside the first segment.
    QStringList unknown = lines;
    const QString segment = lines.at(starts[0]).trimmed().mid(1).chopped(1);
    unknown.insert(starts[0] + 1, QStringLiteral("\t\t<") + segment + QStringLiteral(".99>x</") + segment +
                                      QStringLiteral(".99>"));
    verdicts(QStringLiteral("unknown"), unknown.join(u'\r'), dtdLint, xsdLint, dtdOk, xsdOk);
    EXPECT_NE(dtdLint, QString());
    EXPECT_NE(xsdLint, QString());
    EXPECT_FALSE(dtdOk);
    EXPECT_FALSE(xsdOk);
}


// The element texts of the whole tree, nested as the profile document XML nests them in the
// header's elements, make a document libxml2 parses, notes with markup characters, blank runs and an empty
// line, message notes and an over-long example included.
TEST_P(ShippedSchemaAcceptanceTest, ElementTextsNestedInTheHeaderParse) {
    QvMessageNoteBuilder::install();
    const QString note = QStringLiteral("\"a & b < c > d \"\"e\"\" 'f'\",\"\",\"   g    h\"");
    header.ImplementationNote = note;
    header.EventDesc = QStringLiteral("Admit & <visit>");
    header.Actors = QStringLiteral("Nurse,\"Lab & Co=sends <results>\"");
    header.EncodeList = QStringLiteral("ER7,XML");
    header.MsgTree = &profile;
    TMEField* leaf = nullptr;
    profile.forEach([&](QvTreeNode* node) {
        TMsgElement* e = TMsgElement::Of(node);
        e->SetDesignNote(note);
        if (!leaf && !node->hasChildren() && e->Kind() == meComp)
            leaf = dynamic_cast<TMEField*>(e);
    });
    ASSERT_TRUE(leaf);
    leaf->SetIsPrimitive(true);
    leaf->ValueSource().SetVSExample(QString(100, u'x'));
    leaf->ValueSource().VSDataSetType = vsDSTConstant;

    QvXmlTextOptions options;
    options.IncElemER7MsgNote = true;
    options.IncProfER7MsgNote = true;
    QStringList lines{XmlDeclarationLine()};
    lines << header.GetSpecificationXml(true, options);
    QString text;
    header.GetConformanceXml(text);
    lines << text;
    header.GetUseCaseXml(text);
    lines << text;
    header.GetMessageXml(true, text);
    lines << text;
    const std::function<void(QvTreeNode*)> writeNodes = [&](QvTreeNode* node) {
        for (; node; node = node->nextSibling()) {
            TMsgElement* e = TMsgElement::Of(node);
            e->WriteXml(true, &lines, text, options, &header);
            writeNodes(node->firstChild());
            e->WriteXml(false, &lines, text, options);
        }
    };
    writeNodes(profile.first());
    header.GetMessageXml(false, text);
    lines << text << header.GetSpecificationXml(false, options);
    QvMessageNotes::install(nullptr, nullptr);

    const QString document = lines.join(QStringLiteral("\r\n"));
    QvXml::Document parsed;
    EXPECT_TRUE(parsed.loadXml(document)) << parsed.parseError().reason.toStdString() << " line "
                                          << parsed.parseError().line;
    EXPECT_EQ(xmllint({write(QStringLiteral("profile.xml"), document)}), QString());
    EXPECT_TRUE(document.contains(QStringLiteral(" ExValue=\"") + QString(100, u'x') + u'"'));
    EXPECT_TRUE(document.contains(QStringLiteral("<Paragraph>&#160;&#160;&#160;g&#160;&#160;&#160;&#160;h</Paragraph>")));
    EXPECT_GT(document.count(QStringLiteral("<MessageNote>")), 1);
}

// WriteDtd's declarations of the whole tree under a root declaration of the test's make parse as a
// DTD: every name declared once, and a segment whose fields are all not supported holds text.
TEST_P(ShippedSchemaAcceptanceTest, WriteDtdDeclarationsParse) {
    QvTreeNode* last = nullptr;  // the last top-level segment
    for (QvTreeNode* n = profile.first(); n; n = n->nextSibling())
        if (TMsgElement::Of(n)->Kind() == meSeg)
            last = n;
    ASSERT_TRUE(last);
    for (QvTreeNode* n = last->firstChild(); n; n = n->nextSibling())
        SetOptionalityDirect(*TMsgElement::Of(n), meNotUsed);
    QvXmlTextOptions options;
    options.AttsInDTD = true;
    QStringList lines, declared, members;
    for (QvTreeNode* n = profile.first(); n; n = n->nextSibling()) {
        QString name;
        TMsgElement::Of(n)->WriteDtd(true, lines, name, declared, options);
        members << name + TMsgElement::Of(n)->OccurrenceSign();
    }
    lines.prepend(QStringLiteral("<!ELEMENT ROOT (") + members.join(u',') + QStringLiteral(")>"));
    const QString lastName = MakeXmlName(TMsgElement::Of(last)->Name());
    EXPECT_TRUE(lines.contains(QStringLiteral("<!ELEMENT ") + lastName + QStringLiteral("  (#PCDATA)>"))) << lastName.toStdString();
    QStringList elements = lines.filter(QRegularExpression(QStringLiteral("^<!ELEMENT ")));
    for (QString& line : elements)
        line = line.section(u' ', 1, 1);
    EXPECT_EQ(QSet<QString>(elements.begin(), elements.end()).size(), elements.size()) << "a name declared twice";

    const QString dtd = write(QStringLiteral("elements.dtd"), lines.join(QStringLiteral("\r\n")));
    const QString output = xmllint({QStringLiteral("--dtdvalid"), dtd, write(QStringLiteral("root.xml"), QStringLiteral("<ROOT/>"))});
    EXPECT_FALSE(output.contains(QStringLiteral("parser error"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("determinist"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Element ROOT content does not follow the DTD"))) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ShippedProfiles, ShippedSchemaAcceptanceTest,
                         ::testing::Values("sample", "ORU_R01", "OML_O21"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
