/*
 * Tests UpdateFromLibrary, which copies attributes from a library copy of a field onto the field
 * in a profile tree and can report each change. In each case a clone of a field is altered to
 * serve as the library copy. The update then runs with a mode, a proposal flag, an optional work
 * tree and an optional property list. The checks cover the report lines, the field's values
 * afterwards, the node returned, and whether that node still maps to the field. A data type
 * library copied into a temporary folder lets a change of type build its new components.
 */
#include "engine/profile/LibraryUpdate.h"

#include "engine/profile/QvProfileTree.h"
#include "model/element/TMEField.h"
#include "platform/QvPaths.h"
#include "tests/QvEngineFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A segment PID with field 8 "Sex" (IS, no table) and field 3 "Patient ID" (CX with one
// component), each update run against a library copy of the field changed as a row says.
class LibraryUpdateTest : public ::testing::Test, public QvEngineFixture {
protected:
    // SetUp runs again inside the table test after TearDown, so the type library is copied only
    // when it is missing, because QFile::copy will not replace an existing file.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        types = dir.filePath(QStringLiteral("types.mdf"));
        if (!QFile::exists(types)) {
            // The type library supplies a type's components. In the CWE case it provides the new
            // first component, "Identifier".
            ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Lib/HL7 2-5 Datatypes.mdf"), types));
        }
        segment = add(nullptr, meSeg, "PID", "", 0);
        sex = add(segment->TreeNode(), meFld, "Sex", "IS", 8);
        id = add(segment->TreeNode(), meFld, "Patient ID", "CX", 3);
        add(id->TreeNode(), meComp, "ID Number", "ST", 1);
    }
    // Clearing the tree here is also what lets the table test call SetUp again on an empty tree.
    void TearDown() override { QvProfileTree::clear(tree); }

    // The element is created with new, added as a child of parent (null for a top-level node)
    // under its own name, and linked back to that node so that lookups work both ways.
    TMEField* add(QvTreeNode* parent, TMEType kind, const char* name, const char* type, int sequence) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(QString::fromUtf8(name));
        e->SetDataType(QString::fromUtf8(type));
        e->SetSequence(sequence);
        e->SetTreeNode(tree.addChild(parent, e->Name(), e));
        return e;
    }

    QTemporaryDir dir;
    QString types;
    QvTree tree;
    QvTree workTree;
    TMEField* segment = nullptr;
    TMEField* sex = nullptr;
    TMEField* id = nullptr;
};

TEST_F(LibraryUpdateTest, ReportLinesAndChangesFollowModeProposalAndPropertyList) {
    struct Row {
        const char* fault;  // what a wrong filter or text would do
        int mode;
        bool propose, withWorkTree;
        QStringList properties;  // empty: no list
        std::function<void(TMEField&)> own, library;
        QStringList report;
        std::function<bool(const TMEField&)> after;
    };
    // Every report line for the Sex field starts with this path: the segment, then the field's
    // sequence number, 8.
    const QString path = QStringLiteral("PID.8");
    // Builds a setter for a fixed table, so the same helper serves as a row's own change and as
    // its library change.
    const auto table = [](const char* t) { return [t](TMEField& e) { e.SetTable(QString::fromUtf8(t)); }; };
    const auto none = [](TMEField&) {};
    // As the rows show, mode 2 fills only empty attributes. Mode 1 skips library values that are
    // empty or 0. A property list limits the keys whatever their case. A proposal only reports. A
    // change of data type builds components only with a work tree and a type the library knows;
    // otherwise the report says to make the change by hand.
    const Row rows[] = {
        {"mode 2 fills a missing table", 2, false, false, {}, none, table("0005"),
         {path + " (Field) -Sex- attribute -TABLE- changed from -- to -0005- "},
         [](const TMEField& e) { return e.Table() == u"0005"; }},
        {"mode 2 keeps a table the element has", 2, false, false, {}, table("0002"), table("0005"), {},
         [](const TMEField& e) { return e.Table() == u"0002"; }},
        {"mode 1 leaves out empty and 0 library values", 1, false, false, {},
         [](TMEField& e) { e.SetDescription("Old"); e.SetLength(5); e.SetTable("0002"); },
         [](TMEField& e) { e.SetDescription("New"); e.SetLength(0); e.SetTable(""); },
         {path + " (Field) -Sex- attribute -DESCRIPTION- changed from -Old- to -New- "},
         [](const TMEField& e) { return e.Description() == u"New" && e.StoredLength() == 5 && e.Table() == u"0002"; }},
        {"the property list limits the keys, without case", 0, false, false, {"table"},
         none, [](TMEField& e) { e.SetDescription("New"); e.SetTable("0001"); },
         {path + " (Field) -Sex- attribute -TABLE- changed from -- to -0001- "},
         [](const TMEField& e) { return e.Table() == u"0001" && e.Description().isEmpty(); }},
        {"a proposal changes nothing; usages as codes, repeatability as Y or N", 0, true, false, {"Optionality", "Repeatable"},
         none, [](TMEField& e) { e.SetOptionality(meRequired); e.SetRepeatable(true); },
         {path + " (Field) -Sex- attribute -REPEATABLE- proposed change from -N- to -Y- ",
          path + " (Field) -Sex- attribute -OPTIONALITY- proposed change from -O- to -R- "},
         [](const TMEField& e) { return e.Optionality() == meOptional && !e.Repeatable(); }},
        {"\"Datatype\" selects fDataType; a known type proposed with a work tree", 0, true, true, {"Datatype"}, none,
         [](TMEField& e) { e.SetDataType("CWE"); }, {path + " (Field) -Sex- attribute -DATATYPE- proposed change from -IS- to -CWE- "},
         [](const TMEField& e) { return e.DataType() == u"IS"; }},
        {"a type change proposed without a work tree", 0, true, false, {"Datatype"}, none,
         [](TMEField& e) { e.SetDataType("CWE"); },
         {"- proposed changePID.8 *** Unable to change Datatype for field -Sex- from -IS- to -CWE- Will have to be done manually."},
         [](const TMEField& e) { return e.DataType() == u"IS"; }},
        {"an unknown type proposed with a work tree", 0, true, true, {"Datatype"}, none,
         [](TMEField& e) { e.SetDataType("ZZ9"); },
         {"- proposed changePID.8 *** Unable to change Datatype for field -Sex- from -IS- to -ZZ9- Unknown datatype. Correct by "
          "providing appropriate Data Type library."},
         [](const TMEField& e) { return e.DataType() == u"IS"; }},
        {"a type change without a work tree is made but not built", 0, false, false, {"Datatype"}, none,
         [](TMEField& e) { e.SetDataType("CWE"); },
         {"PID.8 *** Unable to change Datatype for field -Sex- from -IS- to -CWE- Must be done manually."},
         [](const TMEField& e) { return e.DataType() == u"CWE" && !e.TreeNode()->hasChildren(); }},
        {"an unknown type with a work tree", 0, false, true, {"Datatype"}, none, [](TMEField& e) { e.SetDataType("ZZ9"); },
         {"PID.8 *** Incomplete change Datatype for field -Sex- from -IS- to -ZZ9- Unknown datatype. Must be corrected manually."},
         [](const TMEField& e) { return e.DataType() == u"ZZ9" && !e.TreeNode()->hasChildren(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        // Each row starts from a fresh fixture, because earlier rows change the Sex field and may
        // add nodes.
        TearDown();
        SetUp();
        row.own(*sex);
        // The library copy is cloned after the row's own changes, so it differs from the field
        // only in what row.library sets.
        std::unique_ptr<TMEField> library = CloneElement(*sex);
        row.library(*library);
        QStringList report;
        // An empty property list in a row is passed as a null pointer, not as an empty list.
        QvTreeNode* node = UpdateFromLibrary(*sex, row.mode, *library, types, row.withWorkTree ? &workTree : nullptr, row.propose,
                                             &report, row.properties.isEmpty() ? nullptr : &row.properties);
        EXPECT_EQ(report, row.report);
        // In every row the Sex node is kept and still maps to the same element, whether or not the
        // type changed.
        EXPECT_EQ(node, sex->TreeNode());
        EXPECT_EQ(TMsgElement::Of(node), sex);
        EXPECT_TRUE(row.after(*sex));
        // The work tree is only scratch space for building components and must be empty again
        // afterwards.
        EXPECT_TRUE(workTree.isEmpty());
    }
}

TEST_F(LibraryUpdateTest, ATypeChangeMovesTheFieldToANodeWithTheNewComponents) {
    std::unique_ptr<TMEField> library = CloneElement(*id);
    library->SetDataType(QStringLiteral("CWE"));
    const QStringList properties{QStringLiteral("DATATYPE")};
    QStringList report;
    QvTreeNode* old = id->TreeNode();
    // Mode 1, a work tree, and DATATYPE as the only key: the type changes from CX to CWE and the
    // field gets the components of CWE.
    QvTreeNode* node = UpdateFromLibrary(*id, 1, *library, types, &workTree, false, &report, &properties);
    EXPECT_EQ(report, QStringList{QStringLiteral("PID.3 (Field) -Patient ID- attribute -DATATYPE- changed from -CX- to -CWE- ")});
    ASSERT_TRUE(node);
    // A new node replaces the old one, so callers must use the returned node and not the one they
    // held before.
    EXPECT_NE(node, old);
    EXPECT_EQ(TMsgElement::Of(node), id);  // the element survives the deletion of its old node
    EXPECT_EQ(id->DataType(), QStringLiteral("CWE"));
    EXPECT_EQ(node->parent(), segment->TreeNode());
    EXPECT_EQ(node->index(), 1);  // at the element's position, after Sex
    ASSERT_GT(node->childCount(), 1);
    // The new first component comes from the library's CWE definition and replaces the single "ID
    // Number" component.
    EXPECT_EQ(TMsgElement::Of(node->firstChild())->Name(), QStringLiteral("Identifier"));
    // The old node is gone, so the segment still has exactly two children: Sex and Patient ID.
    EXPECT_EQ(segment->TreeNode()->childCount(), 2);
    EXPECT_TRUE(workTree.isEmpty());
}

TEST_F(LibraryUpdateTest, ModeZeroWithoutReportReadsEveryLibraryValueAndKeepsTheLinkStatus) {
    // Link status 3 on the field against 0 in the library shows that the update does not copy this
    // attribute.
    sex->SetLinkStatusCode(3);
    std::unique_ptr<TMEField> library = CloneElement(*sex);
    library->SetDescription(QStringLiteral("Administrative Sex"));
    library->SetLinkStatusCode(0);
    library->SetTable(QStringLiteral("0001"));
    // Mode 0 with no property list copies every library value, and a null report pointer is
    // accepted.
    EXPECT_EQ(UpdateFromLibrary(*sex, 0, *library, types, nullptr, false, nullptr, nullptr), sex->TreeNode());
    EXPECT_EQ(sex->Description(), QStringLiteral("Administrative Sex"));
    EXPECT_EQ(sex->Table(), QStringLiteral("0001"));
    EXPECT_EQ(sex->LinkStatusCode(), 3);
}

}  // namespace
