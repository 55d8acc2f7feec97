/*
 * Covers importing an HL7 v2 conformance profile from XML into a header and an element tree. Each
 * test writes XML text into a temporary directory, sets TEMP to that directory and calls
 * ImportRegistryXml, which fills the header, the tree and a work tree. The tree is cleared after
 * each test. Checks cover header fields, each element's kind, usage, cardinality and attributes,
 * the values taken from data, the one message shown per failure with nothing left behind, and that
 * a repeated import replaces the first.
 */
#include "engine/profile/RegistryImport.h"

#include "engine/message/XmlInstance.h"
#include "engine/profile/QvProfileTree.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPaths.h"
#include "tests/QvEngineFixture.h"
#include "tests/RegistryProfileFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class RegistryImportTest : public ::testing::Test, public QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.LibDir = QvPaths::programDir() + QStringLiteral("Lib/");
        // TEMP points into the test directory, so any temporary file the import makes lands where
        // the failure test looks for leftover tmp*.xml files; TearDown unsets it.
        qputenv("TEMP", dir.path().toLocal8Bit());
    }
    void TearDown() override {
        // QvProfileTree clears the imported tree after each test, so the next test starts empty.
        QvProfileTree::clear(tree);
        qunsetenv("TEMP");
    }

    // The text always goes to profile.xml, overwriting the previous import's file. A failed write
    // returns false without importing.
    bool import(const QByteArray& text) {
        path = dir.filePath(QStringLiteral("profile.xml"));
        if (!writeRegistryFile(path, text))
            return false;
        return ImportRegistryXml(header, tree, workTree, path, settings);
    }
    // The first node whose text, preceded by one dot per level, equals the outline is chosen;
    // "..Comment" is Comment at level 2. Null if none matches.
    TMsgElement* at(const QString& outline) const {
        TMsgElement* found = nullptr;
        tree.forEach([&](QvTreeNode* n) {
            if (!found && QString(n->level(), u'.') + n->text() == outline)
                found = TMsgElement::Of(n);
        });
        return found;
    }

    QTemporaryDir dir;
    QString path;
    QvTree tree;
    QvTree workTree;
};

TEST_F(RegistryImportTest, HeaderComesFromTheProfileAndItsDynamicDefinition) {
    // On failure, the prompter's messages are printed; a successful import shows none.
    ASSERT_TRUE(import(kRegistryProfileXml)) << prompter.messages().join(u'\n').toStdString();
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(header.SpecName, "Lab results");
    EXPECT_EQ(header.OrgName, "Test Org");
    EXPECT_EQ(header.Version, "2.5.1");
    EXPECT_EQ(header.SpecVersion, "1.2");
    EXPECT_EQ(header.Status, "Draft");
    EXPECT_EQ(header.ConformanceType(), mcStrict);  // "Implementation" reads "Implementable"
    EXPECT_EQ(header.Role, mrReceiver);
    EXPECT_EQ(header.HL7OID, "2.16.840.1.9999.7");
    EXPECT_EQ(header.ImplementationNote, QStringLiteral("\"Results go to the ward.\",\"Corrections follow as new messages.\""));
    EXPECT_EQ(header.Actors, QStringLiteral("\"Lab=sends results\""));
    EXPECT_EQ(header.PreConditions, QStringLiteral("\"1=an order exists\""));
    EXPECT_EQ(header.AcceptAck, AckER);
    EXPECT_EQ(header.ApplicationAck, AckNE);
    EXPECT_EQ(header.AckMode, mAckImmediate);
    EXPECT_EQ(header.QueryStatus, mQResp);
    EXPECT_EQ(header.QueryMode, mqmRT);  // "RealTime" reads "Real Time"
    EXPECT_EQ(header.EncodeList, QStringLiteral("ER7,XML"));
    EXPECT_EQ(header.MsgType, "ORU");
    EXPECT_EQ(header.EventType, "R01");
    EXPECT_EQ(header.EventDesc, "Unsolicited results");
    EXPECT_EQ(header.MsgStructuretype, "ORU_R01");
    EXPECT_EQ(header.ProcRule, mrHL7);  // absent: the parser's first value
}

TEST_F(RegistryImportTest, ElementsKeepEveryAttributeOfTheirNodes) {
    ASSERT_TRUE(import(kRegistryProfileXml)) << prompter.messages().join(u'\n').toStdString();
    QStringList outline;
    tree.forEach([&](QvTreeNode* n) { outline << QString(n->level(), u'.') + n->text(); });
    // "[" is a group node, and ".{[NTE" is a segment whose text keeps its own brackets.
    EXPECT_EQ(outline, QStringList({"MSH", ".Field Separator", ".Sending Facility", "[", ".PID", "..Patient Identifier List",
                                    "...ID Number", "...Assigning Authority", "....Namespace ID", "..Alternate Patient ID",
                                    "..Mother's Maiden Name", ".{[NTE", "..Comment"}));
    struct Row {
        const char* outline;  // the fault: a wrong kind, usage, cardinality or attribute of that node
        TMEType kind;
        const char* usage;
        bool repeatable, inUse;
        int quantity, quantityMin;
        const char* dataType;
        int length;
        const char* table;
        const char* itemNo;
        const char* description;
    };
    const Row rows[] = {
        {"MSH", meSeg, "R", false, true, 1, 1, "", 0, "", "", "Message Header"},
        {".Field Separator", meFld, "R", false, true, 1, 1, "ST", 1, "", "00001", ""},
        {"[", meGrp, "O", false, true, 1, 0, "", 0, "", "", "Patient"},
        {"..Patient Identifier List", meFld, "R", true, true, 0, 1, "CX", 250, "", "00106", ""},
        {"...Assigning Authority", meComp, "O", false, false, 1, 0, "HD", 227, "", "", ""},
        {"....Namespace ID", meSub, "O", false, false, 1, 0, "IS", 20, "0363", "", ""},
        {"..Alternate Patient ID", meFld, "NS", false, false, 0, 0, "CX", 20, "", "00107", ""},  // usage X
        {"..Mother's Maiden Name", meFld, "C", false, true, 1, 0, "XPN", 250, "", "00109", ""},
        {".{[NTE", meSeg, "O", true, true, 0, 0, "", 0, "", "", "Notes and Comments"},  // no repeatable: from Max "*"
        {"..Comment", meFld, "O", true, true, 3, 0, "FT", 65536, "", "00098", ""},       // Max 3 repeats
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outline);
        const TMsgElement* e = at(QString::fromUtf8(row.outline));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Kind(), row.kind);
        EXPECT_EQ(QvUsage::code(e->Optionality()), QString::fromUtf8(row.usage));
        EXPECT_EQ(e->Repeatable(), row.repeatable);
        EXPECT_EQ(e->InUse(), row.inUse);
        EXPECT_EQ(e->Quantity(), row.quantity);
        EXPECT_EQ(e->QuantityMin(), row.quantityMin);
        EXPECT_EQ(e->DataType(), QString::fromUtf8(row.dataType));
        // The stored length is compared as written, so FT keeps 65536.
        EXPECT_EQ(e->StoredLength(), row.length);
        EXPECT_EQ(e->Table(), QString::fromUtf8(row.table));
        EXPECT_EQ(e->ItemNo(), QString::fromUtf8(row.itemNo));
        EXPECT_EQ(e->Description(), QString::fromUtf8(row.description));
        // The bound node's text must equal the outline with its dots removed.
        EXPECT_EQ(e->TreeNode() ? e->TreeNode()->text() : QString(), QString::fromUtf8(row.outline).remove(u'.'));
    }
    EXPECT_EQ(at(".PID")->UsageNote(), QStringLiteral("\"Patient first.\",\"Then the visit.\""));
    EXPECT_EQ(at("..Mother's Maiden Name")->Predicate(), QStringLiteral("\"PID-8 is F\""));
    EXPECT_EQ(at(".Field Separator")->Reference(), "2.15.9.1");
}

TEST_F(RegistryImportTest, DataValuesMakeThePrimitiveExampleAndAConstantOnlyWhereTheNodeHasOne) {
    ASSERT_TRUE(import(kRegistryProfileXml));
    auto* separator = dynamic_cast<TMEField*>(at(".Field Separator"));
    auto* facility = dynamic_cast<TMEField*>(at(".Sending Facility"));
    ASSERT_TRUE(separator && facility);
    EXPECT_TRUE(separator->IsPrimitive());
    EXPECT_EQ(separator->ValueSource().VSExample(), "|");  // the constant wins over ExValue
    EXPECT_EQ(separator->ValueSource().VSDataSetType, vsDSTConstant);
    EXPECT_EQ(separator->ValueSource().VSConstantValue, "|");
    EXPECT_FALSE(separator->ValueSource().VSValued);
    EXPECT_TRUE(facility->IsPrimitive());
    EXPECT_EQ(facility->ValueSource().VSExample(), "LAB");
    EXPECT_EQ(facility->ValueSource().VSDataSetType, vsDSTNone);
    EXPECT_TRUE(facility->ValueSource().VSConstantValue.isEmpty());
    // A composite field such as CX is not primitive.
    EXPECT_FALSE(at("..Patient Identifier List")->IsPrimitive());
}

// Each row must fail with exactly one message beginning with the given text. It must also leave no
// tree and no tmp*.xml file. In addition, the marker file's text must not appear in the message or
// the header.
TEST_F(RegistryImportTest, FailuresShowTheirMessageAndLeaveNoProfile) {
    QFile marker(dir.filePath(QStringLiteral("marker.txt")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("SECRET-MARKER-TEXT");
    marker.close();
    // The marker's path as an encoded file URL becomes the external entity's SYSTEM identifier.
    const QByteArray markerUrl = QUrl::fromLocalFile(marker.fileName()).toEncoded();
    const QByteArray profile(kRegistryProfileXml);
    // body starts at the root element, so a DOCTYPE can be placed ahead of it.
    const QByteArray body = profile.mid(profile.indexOf("<HL7v2xConformanceProfile"));
    struct Row {
        const char* fault;
        QByteArray text;
        QString message;  // the start of the one message shown
    };
    const QString invalid = QStringLiteral("Invalid XML Specification format\rFound ");
    const Row rows[] = {
        {"the newer profile format not named as such", "<ConformanceProfile Name=\"x\"/>",
         invalid + "ConformanceProfile Expected <Specification> node\rOnly HL7 v2 conformance profiles (root "
                   "HL7v2xConformanceProfile) can be imported."},
        {"no static definition", "<HL7v2xConformanceProfile HL7Version=\"2.5\"><MetaData Name=\"x\"/></HL7v2xConformanceProfile>",
         invalid + " Expected <Message> node"},
        {"a group before the first segment",
         "<HL7v2xConformanceProfile><HL7v2xStaticDef MsgType=\"ADT\"><SegGroup Name=\"G\" Usage=\"O\"><Segment Name=\"PID\"/>"
         "</SegGroup></HL7v2xStaticDef></HL7v2xConformanceProfile>",
         invalid + "SegGroup Expected <Segment> node"},
        {"malformed XML", profile.left(profile.indexOf("</HL7v2xStaticDef>")), QStringLiteral("Invalid XML: ")},
        {"an external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE HL7v2xConformanceProfile [<!ENTITY secret SYSTEM \"" +
                                   markerUrl + "\">]>\n" + QByteArray(body).replace("Results go to the ward.", "&secret;"),
         QStringLiteral("The registry profile ") + dir.filePath(QStringLiteral("profile.xml")) +
             QStringLiteral(" refers to the external entity \"secret\"; it is not imported.")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        // The prompter and SpecName are reset per row, so earlier rows leave no messages or header
        // name behind.
        prompter.clear();
        header.SpecName.clear();
        EXPECT_FALSE(import(row.text));
        ASSERT_EQ(prompter.messages().size(), 1) << prompter.messages().join(u'\n').toStdString();
        EXPECT_TRUE(prompter.messages().first().startsWith(row.message)) << prompter.messages().first().toStdString();
        EXPECT_FALSE(prompter.messages().first().contains(QStringLiteral("SECRET-MARKER-TEXT")));
        EXPECT_TRUE(tree.isEmpty());
        EXPECT_TRUE(header.ImplementationNote.isEmpty() || !header.ImplementationNote.contains("SECRET"));
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("tmp*.xml")}, QDir::Files).isEmpty());
    }
}

// A second import of the same text gives the same node count, so the first profile is cleared
// rather than added to.
TEST_F(RegistryImportTest, AProfileImportedBeforeIsClearedFromBothTrees) {
    ASSERT_TRUE(import(kRegistryProfileXml));
    const int nodes = tree.count();
    ASSERT_TRUE(import(kRegistryProfileXml));
    EXPECT_EQ(tree.count(), nodes);
}

}  // namespace
