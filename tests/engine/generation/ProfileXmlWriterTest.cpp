// The profile document XML: the whole document of an empty tree in each tables mode, the repair of
// a subcomponent with children, the diagrams section over a real diagram store, the clean-up of
// characters XML does not allow, and the document of the shipped sample profile read by libxml2.

#include "engine/generation/ProfileXmlWriter.h"
#include "engine/profile/ProfileStore.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPaths.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"
#include "platform/xml/QvXml.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;

// The tree is set to own its element data and the header points at it. ProjectDir ends in a slash
// because diagram temporary file paths are built from it.
class ProfileXmlWriterTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tree.setOwnsData(true);
        header.MsgTree = &tree;
        settings.ProjectDir = dir.path() + u'/';
    }
    // Builds the writer's inputs from the header and settings. The diagram store path is empty
    // unless a test gives one.
    QvProfileXmlSource source(const QString& diagramStore = {}) {
        return QvProfileXml::fromSettings(&header, settings, diagramStore);
    }
    // Runs the whole document writer on the tree. The stylesheet href and doctype are optional and
    // empty by default.
    QStringList write(int tablesMode, const QString& href = {}, const QString& doctype = {}) {
        QStringList lines;
        WriteSpecificationXml(tree, lines, href, doctype, tablesMode, source());
        return lines;
    }
    QvTreeNode* add(QvTreeNode* parent, TMEType kind, const QString& name, const QString& dataType = {}) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(name);
        e->SetDataType(dataType);
        return tree.addChild(parent, name, e);
    }

    QTemporaryDir dir;
    QvTree tree;
};

// ---- the whole document of an empty tree -------------------------------------------------------------

struct EmptyTreeCase {
    // For each case: the tables mode and conformance type passed in, and which optional parts the
    // document must then contain.
    const char* name;
    int tablesMode;
    TConformanceType type;
    bool useCaseLine;
    bool message;
    bool tables;
};

class EmptyTreeDocumentTest : public ProfileXmlWriterTest, public ::testing::WithParamInterface<EmptyTreeCase> {};

TEST_P(EmptyTreeDocumentTest, WritesTheSectionsOfItsModeInOrder) {
    const EmptyTreeCase& c = GetParam();
    header.SpecName = QStringLiteral("Lab & Co");
    header.OrgName = QStringLiteral("Org");
    header.Version = QStringLiteral("2.5");
    header.MsgType = QStringLiteral("ADT");
    header.EventType = QStringLiteral("A01");
    header.MsgStruct = QStringLiteral("MSH");
    header.MsgStructuretype = QStringLiteral("ADT_A01");
    header.SetConformanceType(c.type);
    const QString conformance = QvProfileHeader::conformanceTypeRegistryText(c.type);

    // With no href or doctype, the declaration is followed by two empty lines.
    const QStringList prolog = {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), QString(), QString()};
    const QStringList opening = {
        QStringLiteral("<Specification SpecName=\"Lab &amp; Co\" OrgName=\"Org\" HL7Version=\"2.5\" SpecVersion=\"\" "
                       "Status=\"\" ConformanceType=\"") + conformance +
            QStringLiteral("\" Role=\"Sender\" HL7OID=\"\" ProcRule=\"HL7\">"),
        QString()};
    // A type other than HL7 has the use-case line even for an empty use case: a lone TAB.
    const QStringList useCase = c.useCaseLine ? QStringList{QStringLiteral("\t")} : QStringList{};
    QString conformanceText;
    header.GetConformanceXml(conformanceText);
    // Only the start of the conformance text is checked here. The whole text is then expected
    // verbatim, one tab in, between empty lines.
    ASSERT_TRUE(conformanceText.startsWith(QStringLiteral("<Conformance AccAck=\"NE\" AppAck=\"AL\" StaticID=")));
    const QStringList conformanceLines = {QString(), QStringLiteral("\t") + conformanceText, QString()};
    const QStringList message =
        c.message ? QStringList{QStringLiteral("\t<Message MsgType=\"ADT\" EventType=\"A01\" EventDesc=\"\" "
                                               "Structure=\"MSH\" MsgStructID=\"ADT_A01\">"),
                                QString(), QString(), QStringLiteral("\t</Message>"), QString()}
                  : QStringList{};
    const QStringList tables =
        c.tables ? QStringList{QStringLiteral("<hl7tables>"), QStringLiteral("</hl7tables>")} : QStringList{};
    const QStringList closing = {QString(), QStringLiteral("</Specification>"), QString()};

    // The document must be exactly these parts concatenated in this order.
    EXPECT_EQ(write(c.tablesMode), prolog + opening + useCase + conformanceLines + message + tables + closing);
}

// Tables mode 0 writes the body only, 1 writes the body and tables, and 2 writes tables only. The
// two non-HL7 types add the use-case line.
INSTANTIATE_TEST_SUITE_P(
    Modes, EmptyTreeDocumentTest,
    ::testing::Values(EmptyTreeCase{"BodyOnlyHasNoTablesSection", 0, mcHL7, false, true, false},
                      EmptyTreeCase{"BodyAndTablesHasBoth", 1, mcHL7, false, true, true},
                      EmptyTreeCase{"TablesOnlyHasNoMessage", 2, mcHL7, false, false, true},
                      EmptyTreeCase{"ConstrainedTypeHasTheUseCaseLine", 0, mcStrict, true, true, false},
                      EmptyTreeCase{"ExtendedTypeTablesOnly", 2, mcExt, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileXmlWriterTest, StylesheetAndDoctypeLinesFollowTheDeclaration) {
    // The stylesheet and doctype lines take the places of the two empty lines after the
    // declaration, and an empty line still follows them.
    const QStringList lines = write(0, QStringLiteral("a.xsl"), QStringLiteral("b.dtd"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"a.xsl\"?>"));
    EXPECT_EQ(lines[2], QStringLiteral("<!DOCTYPE Specification SYSTEM \"b.dtd\">"));
    EXPECT_EQ(lines[3], QString());
}

// ---- the element walk ------------------------------------------------------------------------------

TEST_F(ProfileXmlWriterTest, ElementsAreIndentedOneTabPerLevelFromThree) {
    QvTreeNode* seg = add(nullptr, meSeg, QStringLiteral("PID"));
    QvTreeNode* fld = add(seg, meFld, QStringLiteral("Patient ID"), QStringLiteral("CX"));
    add(fld, meComp, QStringLiteral("ID Number"), QStringLiteral("ST"));
    add(nullptr, meSeg, QStringLiteral("PV1"));
    QStringList lines;
    // Writing starts at a three-tab indent. Only the first word of each tag line is kept, so
    // attributes do not matter.
    WriteSpecificationElements(tree.first(), lines, QStringLiteral("\t\t\t"), source());
    QStringList tags;
    for (const QString& line : std::as_const(lines))
        if (line.trimmed().startsWith(u'<'))
            tags.append(line.section(u' ', 0, 0));
    // Each level adds one tab, and a closing tag sits at the indent of its opening tag.
    EXPECT_EQ(tags, (QStringList{QStringLiteral("\t\t\t<Segment"), QStringLiteral("\t\t\t\t<Field"),
                                 QStringLiteral("\t\t\t\t\t<Component"), QStringLiteral("\t\t\t\t\t</Component>"),
                                 QStringLiteral("\t\t\t\t</Field>"), QStringLiteral("\t\t\t</Segment>"),
                                 QStringLiteral("\t\t\t<Segment"), QStringLiteral("\t\t\t</Segment>")}));
}

TEST_F(ProfileXmlWriterTest, SubcomponentChildrenAreDroppedAndTheLossNotedOnce) {
    QvTreeNode* seg = add(nullptr, meSeg, QStringLiteral("PID"));
    QvTreeNode* fld = add(seg, meFld, QStringLiteral("Patient ID"), QStringLiteral("CX"));
    QvTreeNode* comp = add(fld, meComp, QStringLiteral("Authority"), QStringLiteral("HD"));
    QvTreeNode* sub = add(comp, meSub, QStringLiteral("Namespace"), QStringLiteral("IS"));
    add(sub, meSub, QStringLiteral("SubSubChild"), QStringLiteral("ST"));
    TMsgElement& element = *TMsgElement::Of(sub);
    // The usage note already holds one line, so the test can see that the writer's note goes in
    // front of it.
    element.SetHL7Usage(QvText::commaText({QStringLiteral("Kept line")}));

    // The writer runs twice. The note is added once, but the first document lacks it, because the
    // note changes after the element's lines are written.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const QStringList lines = write(0);
        EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("SubSubChild")));
        EXPECT_EQ(QvText::fromCommaText(element.HL7Usage()),
                  (QStringList{QvProfileXml::illegalSubSubLine(), QStringLiteral("Kept line")}));
        // The note is changed after the element's own lines are written: the next document shows it.
        EXPECT_EQ(lines.filter(QStringLiteral("Illegal sub-sub")).size(), pass);
    }
    // The element keeps the line, so the saved profile has it.
    QStringList stored;
    // GetPropertyList gives the element's stored properties, which must hold the note line exactly
    // once.
    element.GetPropertyList(stored);
    EXPECT_EQ(stored.filter(QvProfileXml::illegalSubSubLine()).size(), 1);
}

TEST_F(ProfileXmlWriterTest, ComponentWithChildrenIsNotTouched) {
    QvTreeNode* seg = add(nullptr, meSeg, QStringLiteral("PID"));
    QvTreeNode* fld = add(seg, meFld, QStringLiteral("Patient ID"), QStringLiteral("CX"));
    QvTreeNode* comp = add(fld, meComp, QStringLiteral("Authority"), QStringLiteral("HD"));
    add(comp, meSub, QStringLiteral("Namespace"), QStringLiteral("IS"));
    // A subcomponent directly under a component is written once, and no note is added.
    const QStringList lines = write(0);
    EXPECT_EQ(lines.filter(QStringLiteral("<SubComponent Name=\"Namespace\"")).size(), 1);
    EXPECT_TRUE(TMsgElement::Of(comp)->HL7Usage().isEmpty());
}

// ---- diagrams ------------------------------------------------------------------------------------------

QByteArray jpegOf(int width, int height) {
    // A solid picture of a known size, so the test can check the size of the pictures decoded
    // after extraction.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

TEST_F(ProfileXmlWriterTest, DiagramsSectionIsWellFormedAndItsPicturesOpen) {
    const QByteArray first = jpegOf(40, 30), second = jpegOf(20, 10);
    ASSERT_FALSE(first.isEmpty());
    const QString store = dir.filePath(QStringLiteral("store.tmp"));
    {
        QvStorageRef root = CreateStorageFile(store);
        QvStorageRef diagrams = CreateSubStorage(root, QStringLiteral("Diagrams"));
        // The "&" and the quote are what broke every stylesheet report while titles went unescaped.
        QStringList index = {QStringLiteral("D1=Flow & \"main\" <A>"), QString(), QStringLiteral("D2=Second"),
                             QStringLiteral("D3=No storage"), QStringLiteral("D4=Not a picture")};
        SaveListToStream(diagrams, QStringLiteral("Index"), index);
        CreateStream(CreateSubStorage(diagrams, QStringLiteral("D1")), QStringLiteral("Jpeg"))->write(first);
        CreateStream(CreateSubStorage(diagrams, QStringLiteral("D2")), QStringLiteral("Jpeg"))->write(second);
        CreateStream(CreateSubStorage(diagrams, QStringLiteral("D4")), QStringLiteral("Jpeg"))->write("text");
        // The commit comes before the storage goes out of scope, so the file is written before the
        // writer reads it.
        root->commit();
    }
    QStringList lines;
    WriteDiagramsSection(lines, source(store));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("<Diagrams>"));

    QvXml::Document document;
    // The lines are joined with CRLF and parsed as one document, so unescaped titles would fail
    // here.
    ASSERT_TRUE(document.loadXml(lines.join(QStringLiteral("\r\n")))) << document.parseError().reason.toStdString();
    const QvXml::Node diagramsNode = document.documentElement();
    // Only D1 and D2 appear. The empty index line, D3 without storage and D4 with a stream that is
    // not a picture are all skipped.
    ASSERT_EQ(diagramsNode.childCount(), 2);
    const std::pair<QString, QSize> expected[] = {{QStringLiteral("Flow & \"main\" <A>"), QSize(40, 30)},
                                                  {QStringLiteral("Second"), QSize(20, 10)}};
    for (int i = 0; i < 2; ++i) {
        const QvXml::Node diagram = diagramsNode.child(i);
        EXPECT_EQ(diagram.name(), QStringLiteral("Diagram"));
        EXPECT_EQ(diagram.attribute(QStringLiteral("title")), expected[i].first);
        const QString path = diagram.child(0).attribute(QStringLiteral("src"));
        // Each picture is extracted to a file in ProjectDir named rptjpg...tmp and listed in
        // TempFileList.
        EXPECT_TRUE(path.startsWith(settings.ProjectDir + QStringLiteral("rptjpg")));
        EXPECT_TRUE(path.endsWith(QStringLiteral(".tmp")));
        EXPECT_TRUE(settings.TempFileList.contains(path));
        EXPECT_EQ(QImage(path).size(), expected[i].second);
    }
}

TEST_F(ProfileXmlWriterTest, NoDiagramsSectionWithoutStoreOrIndex) {
    const QString store = dir.filePath(QStringLiteral("store.tmp"));
    {
        QvStorageRef root = CreateStorageFile(store);
        CreateSubStorage(root, QStringLiteral("Diagrams"));
        root->commit();
    }
    // Three inputs that write nothing: an empty path, a missing file, and a store whose Diagrams
    // storage has no Index.
    for (const QString& path : {QString(), dir.filePath(QStringLiteral("missing.tmp")), store}) {
        SCOPED_TRACE(path.toStdString());
        QStringList lines;
        WriteDiagramsSection(lines, source(path));
        EXPECT_TRUE(lines.isEmpty());
    }
}

// ---- characters XML does not allow --------------------------------------------------------------------

TEST_F(ProfileXmlWriterTest, ReplaceNonPrintableChars) {
    struct Case {
        const char* name;
        QString line, substitute, expected;
    };
    // Anything outside printable ASCII is replaced, apart from tab, CR and LF. An empty substitute
    // falls back to an underscore.
    const Case cases[] = {
        {"LatinLetterReplaced", QStringLiteral("Ren\u00e9"), QStringLiteral("_"), QStringLiteral("Ren_")},
        {"ControlCharacterReplaced", QStringLiteral("a\x01" "b"), QStringLiteral("_"), QStringLiteral("a_b")},
        {"TabCrLfKept", QStringLiteral("a\tb\rc\nd"), QStringLiteral("_"), QStringLiteral("a\tb\rc\nd")},
        {"PrintableAsciiKept", QStringLiteral(" ~()[]&<"), QStringLiteral("_"), QStringLiteral(" ~()[]&<")},
        {"DeleteReplaced", QStringLiteral("a\x7f"), QStringLiteral("_"), QStringLiteral("a_")},
        {"OwnSubstitute", QStringLiteral("\u00e9\u00e8"), QStringLiteral("?"), QStringLiteral("??")},
        {"EmptySubstituteIsUnderscore", QStringLiteral("\u00e9"), QString(), QStringLiteral("_")},
    };
    QvRegex regex;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines = {c.line, QStringLiteral("plain")};
        EXPECT_TRUE(ReplaceNonPrintableChars(lines, regex, c.substitute));
        // The second line, which is plain ASCII, is left as it was.
        EXPECT_EQ(lines, (QStringList{c.expected, QStringLiteral("plain")}));
    }
}

// ---- the shipped sample profile -----------------------------------------------------------------------

class SampleProfileXmlTest : public ProfileXmlWriterTest {
protected:
    void SetUp() override {
        ProfileXmlWriterTest::SetUp();
        settings.LibDir = kLib;
        // The library directory and the 2.5 table file must be available, or the tables section
        // cannot be filled.
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        ASSERT_TRUE(loadShippedSample(dir.path(), tree));
    }
    // The header's table storage is released after each test.
    void TearDown() override { header.HL7TableStg.reset(); }

    // The document with tables, cleaned up.
    QStringList cleanDocument() {
        QStringList lines = write(qtmBodyAndTables);
        QvRegex regex;
        // Characters XML rejects are replaced with the project's substitute before the text is
        // parsed.
        EXPECT_TRUE(ReplaceNonPrintableChars(lines, regex, settings.XmlSubstitute));
        return lines;
    }
    void parse(QvXml::Document& document) {
        const QStringList lines = cleanDocument();
        ASSERT_TRUE(document.loadXml(lines.join(QStringLiteral("\r\n"))))
            << document.parseError().reason.toStdString() << " line " << document.parseError().line;
    }
};

// The first element below node named name whose attribute key is value; null when none.
QvXml::Node findElement(const QvXml::Node& node, const QString& name, const QString& key, const QString& value) {
    // A depth-first search of node's descendants, not node itself, that skips non-element children
    // and returns the first match in document order.
    for (int i = 0; i < node.childCount(); ++i) {
        const QvXml::Node child = node.child(i);
        if (child.type() != QvXml::Node::Type::Element)
            continue;
        if (child.name() == name && child.attribute(key) == value)
            return child;
        const QvXml::Node found = findElement(child, name, key, value);
        if (!found.isNull())
            return found;
    }
    return {};
}

TEST_F(SampleProfileXmlTest, DocumentParsesWithItsHeaderMessageAndTables) {
    QvXml::Document document;
    parse(document);
    const QvXml::Node root = document.documentElement();
    EXPECT_EQ(root.name(), QStringLiteral("Specification"));
    EXPECT_EQ(root.attribute(QStringLiteral("SpecName")), QStringLiteral("ADT_A01 Sample"));
    EXPECT_EQ(root.attribute(QStringLiteral("OrgName")), QStringLiteral("Quorvane"));
    EXPECT_EQ(root.attribute(QStringLiteral("HL7Version")), QStringLiteral("2.5"));
    EXPECT_EQ(root.attribute(QStringLiteral("ConformanceType")), QStringLiteral("HL7"));

    const QvXml::Node message = findElement(root, QStringLiteral("Message"), QStringLiteral("MsgType"), QStringLiteral("ADT"));
    ASSERT_FALSE(message.isNull());
    EXPECT_EQ(message.attribute(QStringLiteral("EventType")), QStringLiteral("A01"));
    EXPECT_EQ(message.attribute(QStringLiteral("MsgStructID")), QStringLiteral("ADT_A01"));

    const QvXml::Node pid = findElement(message, QStringLiteral("Segment"), QStringLiteral("Name"), QStringLiteral("PID"));
    ASSERT_FALSE(pid.isNull());
    const QvXml::Node pid3 = findElement(pid, QStringLiteral("Field"), QStringLiteral("Sequence"), QStringLiteral("3"));
    ASSERT_FALSE(pid3.isNull());
    EXPECT_EQ(pid3.attribute(QStringLiteral("Name")), QStringLiteral("Patient Identifier List"));
    EXPECT_EQ(pid3.attribute(QStringLiteral("Datatype")), QStringLiteral("CX"));
    EXPECT_EQ(pid3.attribute(QStringLiteral("Optionality")), QStringLiteral("R"));
    EXPECT_EQ(pid3.attribute(QStringLiteral("Repeatable")), QStringLiteral("True"));
    EXPECT_EQ(pid3.attribute(QStringLiteral("Max")), QStringLiteral("*"));
    // A primitive component carries its data values line.
    const QvXml::Node idNumber = findElement(pid3, QStringLiteral("Component"), QStringLiteral("Sequence"), QStringLiteral("1"));
    ASSERT_FALSE(idNumber.isNull());
    // The component must carry a DataValues element whose Fixed attribute reads empty.
    EXPECT_FALSE(findElement(idNumber, QStringLiteral("DataValues"), QStringLiteral("Fixed"), QString()).isNull());

    // Administrative sex (PID-8) names table 0001, which the tables section carries.
    const QvXml::Node sex = findElement(pid, QStringLiteral("Field"), QStringLiteral("Sequence"), QStringLiteral("8"));
    ASSERT_FALSE(sex.isNull());
    EXPECT_EQ(sex.attribute(QStringLiteral("Table")), QStringLiteral("0001"));
    QvXml::Node tables;
    // hl7tables is looked for only among the root's direct children, and the last one found is
    // kept.
    for (int i = 0; i < root.childCount(); ++i)
        if (root.child(i).name() == u"hl7tables")
            tables = root.child(i);
    ASSERT_FALSE(tables.isNull());
    // The sample names many tables, so more than ten must be written, each as an hl7table element.
    EXPECT_GT(tables.childCount(), 10);
    EXPECT_EQ(tables.child(0).name(), QStringLiteral("hl7table"));
}

}  // namespace
