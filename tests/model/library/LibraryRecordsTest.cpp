/*
 * Checks the library record types: the six-line data type file identity, the key=value data type
 * and component rows, the expansion of composite data types into tree nodes, segment library files
 * with their backup and temporary files, and the data-source tree with its links back into the
 * profile. Each test runs inside the fixture, which installs settings whose LibDir is a temporary
 * folder, default delimiters and a recording prompter. The fixture builds profile nodes whose
 * elements it owns, and TearDown frees any element the code under test attached to the tree.
 * Records are compared byte for byte through in-memory buffers, and data type libraries are
 * compound storage files built by writeLibrary.
 */
#include "model/library/LibraryRecords.h"

#include "model/text/QvDelimiterSet.h"
#include "model/element/LinkStatus.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "tests/PythonScript.h"
#include "tests/QvSettingsScope.h"
#include "tests/platform/WriterProcess.h"
#include "tests/StorageTestSupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Saves the record into a fresh read-write buffer and returns every byte written, so a test can
// compare the exact saved form, CRLF line ends included.
template <typename Record>
QByteArray bytesOf(Record& record) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    record.SaveToStream(buffer);
    return buffer.data();
}

// The bytes are set before the buffer is opened, so LoadFromStream reads them from the first byte.
template <typename Record>
void readInto(Record& record, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    record.LoadFromStream(buffer);
}

// Settings whose LibDir is the test's folder, installed while the test runs.
struct LibDirScope {
    // Declared before the scope that points at it, so the settings exist when they are installed
    // and outlive the installation.
    TQVNSettings settings;
    QvSettingsScope installed{&settings};
    // A slash is appended, so a folder "/tmp/x" gives LibDir "/tmp/x/"; DocPath and
    // ReadLibraryDatatypeFile rely on this trailing slash when joining names.
    explicit LibDirScope(const QString& dir) { settings.LibDir = dir + u'/'; }
};

// Member order matters: dir precedes libDir, which reads dir.path(), and each scope follows the
// object it installs, so on destruction the scopes are undone before their objects go.
class LibraryRecordsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    LibDirScope libDir{dir.path()};
    QvDelimiterSet delimiters = QvDelimiterSet::defaults();
    QvDelimiterScope delimiterScope{&delimiters};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvTree tree;
    // Elements made by add; tree nodes only point at them, so they must outlive every node that
    // refers to them.
    std::vector<std::unique_ptr<QvNodeData>> owned;

    void SetUp() override { InitLinkStatusTable(); }
    // Elements the code under test made belong to whoever removes their nodes: the test.
    void TearDown() override {
        // Collects every node's element that add did not make; a node without data adds a null
        // pointer, which delete ignores.
        std::vector<QvNodeData*> made;
        tree.forEach([&](QvTreeNode* n) {
            if (std::none_of(owned.begin(), owned.end(), [&](const auto& o) { return o.get() == n->data(); }))
                made.push_back(n->data());
        });
        // The tree is cleared before the elements are deleted, so no node still points at freed
        // data while the tree is being cleared.
        tree.clear();
        for (QvNodeData* d : made)
            delete d;
    }

    // Creates an element, hangs it under parent (or at the top when parent is null) and keeps
    // ownership in owned.
    TMEField* add(QvTreeNode* parent, TMEType kind, const QString& name, const QString& dataType = {},
                  bool primitive = true) {
        auto e = std::make_unique<TMEField>();
        e->SetKind(kind);
        e->SetName(name);
        e->SetDataType(dataType);
        e->SetIsPrimitive(primitive);
        // Sequence is the 1-based place among the parent's children: a parent that already has two
        // children gives 3, and a top-level node always gets 1.
        e->SetSequence(parent ? parent->childCount() + 1 : 1);
        QvTreeNode* node = tree.addChild(parent, name, e.get());
        // Links the element back to its node, so TreeNode() and Parent() work on elements made
        // here.
        e->SetTreeNode(node);
        owned.push_back(std::move(e));
        return static_cast<TMEField*>(owned.back().get());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Lists the kind text of each node in the same order that outlineLines walks, so the two lists can
// be compared line by line.
QStringList kindsOf(const QvTree& tree) {
    QStringList kinds;
    tree.forEach([&](QvTreeNode* n) { kinds << QvElement::typeText(TMsgElement::Of(n)->Kind()); });
    return kinds;
}

}  // namespace

// ---- identity ------------------------------------------------------------------------------------

TEST_F(LibraryRecordsTest, IdentityLoadsShortAndLongFormsIntoSixLines) {
    struct Case {
        const char* what;
        QByteArray stored;
        QStringList lines;
        bool caseLess;
        double date;
        QByteArray saved;
    } cases[] = {
        {"four lines: an empty DocPath and a case-less line are added",
         "{G}\r\nC:\\Lib\\HL7 Datatypes.mdf\r\n2.5\r\n45000.5\r\n",
         {"{G}", "C:\\Lib\\HL7 Datatypes.mdf", "2.5", "45000.5", "", "1"}, true, 45000.5,
         "{G}\r\nC:\\Lib\\HL7 Datatypes.mdf\r\n2.5\r\n45000.5\r\n\r\n1\r\n"},
        {"five lines: DocPath from line 5", "{G}\r\np\r\n2.4\r\n0\r\n/docs\r\n",
         {"{G}", "p", "2.4", "0", "/docs", "1"}, true, 0, "{G}\r\np\r\n2.4\r\n0\r\n/docs\r\n1\r\n"},
        {"six lines with 0 read back unchanged", "{G}\r\np\r\n2.3\r\n1.25\r\n\r\n0\r\n",
         {"{G}", "p", "2.3", "1.25", "", "0"}, false, 1.25, "{G}\r\np\r\n2.3\r\n1.25\r\n\r\n0\r\n"},
        {"an empty date reads 0", "{G}\r\np\r\n2.3\r\n\r\n\r\n1\r\n", {"{G}", "p", "2.3", "", "", "1"}, true, 0,
         "{G}\r\np\r\n2.3\r\n\r\n\r\n1\r\n"},
        {"a date that is no number reads 0", "{G}\r\np\r\n2.3\r\nyesterday\r\n\r\n1\r\n",
         {"{G}", "p", "2.3", "yesterday", "", "1"}, true, 0, "{G}\r\np\r\n2.3\r\nyesterday\r\n\r\n1\r\n"},
        {"lines beyond the sixth are not saved", "{G}\r\np\r\n2.3\r\n0\r\n\r\n0\r\nextra\r\n",
         {"{G}", "p", "2.3", "0", "", "0", "extra", "1"}, true, 0, "{G}\r\np\r\n2.3\r\n0\r\n\r\n0\r\n"},
    };
    // For each stored form: the parsed lines, the fixed ID, the version taken from the third line,
    // the flag, the date (a missing or non-numeric date reads 0) and the exact bytes saved back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDTFileID id;
        readInto(id, c.stored);
        EXPECT_EQ(id.Lines(), c.lines);
        EXPECT_EQ(id.ID(), QStringLiteral("{G}"));
        EXPECT_EQ(id.Version(), c.lines.at(2));
        EXPECT_EQ(id.CaseLessRegex(), c.caseLess);
        EXPECT_DOUBLE_EQ(id.EditDateTime(), c.date);
        EXPECT_EQ(bytesOf(id), c.saved);
    }
}

TEST_F(LibraryRecordsTest, IdentitySettersWriteTheirLineAndDocPathFallsBackToLibDir) {
    TDTFileID id;
    // A new identity has six lines, with date "0" and flag "1".
    EXPECT_EQ(id.Lines(), QStringList({"", "", "", "0", "", "1"}));
    EXPECT_TRUE(id.CaseLessRegex());
    id.SetVersion(QStringLiteral("2.5"));
    id.SetEditDateTime(45000.25);
    id.SetCaseLessRegex(false);
    id.SetFilePath(QStringLiteral("/lib/x.mdf"));
    EXPECT_EQ(id.Lines(), QStringList({"", "/lib/x.mdf", "2.5", "45000.25", "", "0"}));

    // An existing folder is returned as stored.
    id.SetDocPath(dir.path());
    EXPECT_EQ(id.DocPath(libDir.settings.LibDir), dir.path());
    id.SetDocPath(path(QStringLiteral("missing")));
    // A folder that does not exist falls back to LibDir joined with "HL7HTML"; the trailing slash
    // of LibDir gives dir + "/HL7HTML".
    EXPECT_EQ(id.DocPath(libDir.settings.LibDir), dir.path() + QStringLiteral("/HL7HTML"));
    EXPECT_EQ(id.Lines().at(4), path(QStringLiteral("missing")));  // only the cache falls back

    // CreateNew sets a new braced ID, the file path and the version, and stamps the current date;
    // with the second argument false the sixth line reads "0".
    const auto made = TDTFileID::CreateNew(QStringLiteral("/lib/y.mdf"), false, dir.path(), QStringLiteral("2.6"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(made->ID()).hasMatch());
    EXPECT_EQ(made->Lines().mid(1, 2), QStringList({"/lib/y.mdf", "2.6"}));
    EXPECT_GT(made->EditDateTime(), 45000);  // a day number of this century
    EXPECT_EQ(made->Lines().at(5), QStringLiteral("0"));
}

// ---- data type records ----------------------------------------------------------------------------

TEST_F(LibraryRecordsTest, DataTypeRecordKeysOrderAndReadDefaults) {
    TDataTypes fresh;
    // A new record starts with this word, blank and punctuation pattern and is not composite.
    EXPECT_EQ(fresh.Regexp, QStringLiteral("^((?>\\w+)|(?>\\s+)|([?[:punct:]]))*$"));
    EXPECT_FALSE(fresh.Composite);

    TDataTypes cx;
    cx.DT = QStringLiteral("CX");
    cx.Name = QStringLiteral("Extended ID");
    cx.Composite = true;
    cx.Usage = QStringLiteral("\"a b\",c");
    cx.MaxLength = 250;
    cx.Regexp.clear();
    cx.DocLink = QStringLiteral("cx.htm");
    // Keys are saved in this fixed order with CRLF ends; a true flag is "1", values are written as
    // they are, quotes included, and the link key has the doubled F.
    EXPECT_EQ(bytesOf(cx), QByteArray("fDT=CX\r\nfName=Extended ID\r\nfComposite=1\r\nfUsage=\"a b\",c\r\nfComment=\r\n"
                                      "fMaxLength=250\r\nfDeleted=0\r\nfRegexp=\r\nfFDocLink=cx.htm\r\nfExValue=\r\n"));
    TDataTypes copy;
    // Assign copies every field, so the copy saves to the same bytes.
    copy.Assign(cx);
    EXPECT_EQ(copy.DocLink, QStringLiteral("cx.htm"));
    EXPECT_EQ(bytesOf(copy), bytesOf(cx));

    TDataTypes read;
    // Keys without case, the first line winning; only "1" is true; the link key holds the doubled F,
    // the single-F key is read when it is missing.
    readInto(read, "FDT=ST\r\nfdt=XX\r\nfComposite=yes\r\nfMaxLength=abc\r\nfDeleted=1\r\nfDocLink=single\r\n");
    // "FDT=ST" comes before "fdt=XX" and wins.
    EXPECT_EQ(read.DT, QStringLiteral("ST"));
    EXPECT_FALSE(read.Composite);
    EXPECT_TRUE(read.Deleted);
    // A MaxLength that is no number reads 0 and does not raise.
    EXPECT_EQ(read.MaxLength, 0);
    EXPECT_EQ(read.Regexp, QString());  // a missing key is the empty text
    EXPECT_EQ(read.DocLink, QStringLiteral("single"));
    // The doubled-F key wins even when the single-F key comes first.
    TDataTypes both;
    readInto(both, "fDocLink=single\r\nfFDocLink=doubled\r\n");
    EXPECT_EQ(both.DocLink, QStringLiteral("doubled"));
    TDataTypes none;
    readInto(none, "fDT=ST\r\n");
    EXPECT_EQ(none.DocLink, QString());
}

TEST_F(LibraryRecordsTest, ComponentRowKeysAndRequiredNumbers) {
    TMsgComponents row;
    row.Name = QStringLiteral("ID Number");
    row.Repeatable = true;
    row.Order = 1;
    row.DT = QStringLiteral("ST");
    // The optionality is saved as its number, 6 for meReqEmpty, as the bytes below show.
    row.Optionality = meReqEmpty;
    row.Qty = 1;
    row.Length = 15;
    row.Table = QStringLiteral("0203");
    row.RegExp = QStringLiteral("^\\d+$");
    const QByteArray bytes = bytesOf(row);
    EXPECT_EQ(bytes, QByteArray("fName=ID Number\r\nfRepeatable=1\r\nfOrder=1\r\nfDT=ST\r\nfComment=\r\nfPredicate=\r\n"
                                "fOptionality=6\r\nfQty=1\r\nfComposite=0\r\nflength=15\r\nfReference=\r\nfTable=0203\r\n"
                                "fExValue=\r\nfRegExp=^\\d+$\r\nfDocLink=\r\n"));
    // Reading the saved bytes back and saving again gives the same bytes.
    TMsgComponents back;
    readInto(back, bytes);
    EXPECT_TRUE(back.Repeatable);
    EXPECT_EQ(back.Optionality, meReqEmpty);
    EXPECT_EQ(bytesOf(back), bytes);

    // fOrder, fOptionality and fQty must be numbers, and reading raises QvFormatError when any is
    // missing or not numeric; flength is lenient and falls back to 0.
    struct Case {
        const char* what;
        QByteArray stored;
        bool throws;
    } cases[] = {
        {"fOrder missing", "fOptionality=1\r\nfQty=1\r\n", true},
        {"fOptionality no number", "fOrder=1\r\nfOptionality=O\r\nfQty=1\r\n", true},
        {"fQty no number", "fOrder=1\r\nfOptionality=1\r\nfQty=\r\n", true},
        {"flength no number reads 0", "fOrder=1\r\nfOptionality=1\r\nfQty=1\r\nflength=x\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMsgComponents r;
        if (c.throws) {
            EXPECT_THROW(readInto(r, c.stored), QvFormatError);
        } else {
            readInto(r, c.stored);
            EXPECT_EQ(r.Length, 0);
        }
    }
}

// ---- expansion ------------------------------------------------------------------------------------

namespace {

// A data type library written by hand; a type with rows is composite, each row named and typed.
struct TypeDef {
    // Type code, used both as the name of its sub-storage and as the name of its stream.
    const char* dt;
    // Component rows as (name, type code) pairs; an empty list makes the type primitive.
    std::vector<std::pair<const char*, const char*>> rows;
};

// Builds a compound file with one sub-storage per type, each holding a stream named after the
// type, and a "Components" sub-storage with one sub-storage per composite type whose rows are
// streams "0", "1", and so on.
void writeLibrary(const QString& file, const std::vector<TypeDef>& types) {
    QvStorageRef root = CreateStorageFile(file);
    QvStorageRef components = CreateSubStorage(root, QStringLiteral("Components"));
    // True when the code names a type in the list that has rows; for CX's row "Authority" of type
    // HD this gives true, and for "ID" of type ST it gives false.
    const auto composite = [&](const QString& dt) {
        return std::any_of(types.begin(), types.end(), [&](const TypeDef& t) { return dt == t.dt && !t.rows.empty(); });
    };
    for (const TypeDef& t : types) {
        TDataTypes record;
        record.DT = QString::fromLatin1(t.dt);
        record.Composite = !t.rows.empty();
        record.SaveToStream(*CreateStream(CreateSubStorage(root, record.DT), record.DT));
        if (t.rows.empty())
            continue;
        QvStorageRef rows = CreateSubStorage(components, record.DT);
        for (size_t n = 0; n < t.rows.size(); ++n) {
            TMsgComponents row;
            row.Name = QString::fromLatin1(t.rows[n].first);
            row.DT = QString::fromLatin1(t.rows[n].second);
            // Order is 1-based, while the stream names start at "0".
            row.Order = int(n) + 1;
            row.Optionality = meOptional;
            row.Qty = 1;
            row.Composite = composite(row.DT);
            row.SaveToStream(*CreateStream(rows, QString::number(n)));
        }
    }
}

// ST and IS are primitive; HD is composite, and CX nests HD.
const std::vector<TypeDef> kTypes = {
    {"ST", {}},
    {"IS", {}},
    {"HD", {{"Namespace", "IS"}, {"Universal", "ST"}}},
    {"CX", {{"ID", "ST"}, {"Authority", "HD"}}},
    {"DEEP", {{"X", "CX"}}},                       // CX's own composite component lands at subcomponent level
    {"SELF", {{"Name", "ST"}, {"Again", "SELF"}}},  // contains itself directly
    {"LOOPA", {{"B", "LOOPB"}}},                   // contains itself through LOOPB
    {"LOOPB", {{"A", "LOOPA"}}},
};

}  // namespace

TEST_F(LibraryRecordsTest, ExpansionMakesComponentsAndSubcomponentsAndNeverLoops) {
    const QString lib = path(QStringLiteral("types.mdf"));
    writeLibrary(lib, kTypes);
    struct Case {
        const char* what;
        // Only the case without a start node uses this value.
        TMEType startKind;  // meMsg: no start node, the top of the tree
        bool withNode;
        const char* type;
        QStringList outline;
        QStringList kinds;
    } cases[] = {
        {"a composite component gets its subcomponents", meFld, true, "CX",
         {"F", "\tID", "\tAuthority", "\t\tNamespace", "\t\tUniversal"},
         {"Field", "Component", "Component", "SubComponent", "SubComponent"}},
        {"a composite subcomponent gets no components", meFld, true, "DEEP", {"F", "\tX", "\t\tID", "\t\tAuthority"},
         {"Field", "Component", "SubComponent", "SubComponent"}},
        {"a type containing itself is expanded once along the path", meFld, true, "SELF", {"F", "\tName", "\tAgain"},
         {"Field", "Component", "Component"}},
        {"a loop through another type stops where the first type comes back, however deep the kinds allow",
         meMsg, true, "LOOPA", {"F", "\tB", "\t\tA"}, {"Message", "SegGroup", "Segment"}},
        {"without a node the top level holds components", meMsg, false, "CX",
         {"ID", "Authority", "\tNamespace", "\tUniversal"}, {"Component", "Component", "SubComponent", "SubComponent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the elements made by the previous case and empties the tree before owned is
        // cleared, so no node points at a freed element.
        TearDown();
        owned.clear();
        // The start node is a non-primitive field of the type under test; without a node,
        // expansion begins at the top of the tree.
        QvTreeNode* start = c.withNode ? add(nullptr, c.startKind, QStringLiteral("F"), c.type, false)->TreeNode() : nullptr;
        QvNamedObjects<TMsgComponents> rows;
        // In each case the child kinds go one level below the start kind: from a field come
        // components and then subcomponents. From a message come a segment group and then a
        // segment, so LOOPA's row B becomes a SegGroup and B's row A a Segment. A is not expanded
        // because LOOPA is already on its path.
        EXPECT_TRUE(LoadDataTypeComponents(lib, QString::fromLatin1(c.type), tree, &rows, start));
        EXPECT_EQ(tree.outlineLines(), c.outline);
        EXPECT_EQ(kindsOf(tree), c.kinds);
        // One row for each node made; the start node has no row.
        ASSERT_EQ(rows.size(), tree.count() - (c.withNode ? 1 : 0));
        for (int i = 0; i < rows.size(); ++i)  // each row remembers the node made from it
            EXPECT_EQ(rows.object(i)->Node->text(), rows.name(i));
    }
    // No case shows a prompt.
    EXPECT_TRUE(prompter.events().isEmpty());
}

TEST_F(LibraryRecordsTest, ExpandedElementsCarryTheRowAndFailuresAreReported) {
    const QString lib = path(QStringLiteral("types.mdf"));
    writeLibrary(lib, kTypes);
    TMEField* field = add(nullptr, meFld, QStringLiteral("F"), QStringLiteral("CX"), false);
    // A null row list is accepted.
    ASSERT_TRUE(LoadDataTypeComponents(lib, QStringLiteral("CX"), tree, nullptr, field->TreeNode()));
    // nodeAt follows tree order: 0 is the start field, 1 is ID and 2 is Authority.
    const auto* id = static_cast<TMEField*>(TMsgElement::Of(tree.nodeAt(1)));
    const auto* authority = TMsgElement::Of(tree.nodeAt(2));
    EXPECT_EQ(id->DataType(), QStringLiteral("ST"));
    // Sequence and optionality come from the row's order and optionality.
    EXPECT_EQ(id->Sequence(), 1);
    EXPECT_EQ(id->Optionality(), meOptional);
    EXPECT_TRUE(id->IsPrimitive());
    // Authority is of type HD, which writeLibrary marks composite, so it is not primitive.
    EXPECT_FALSE(authority->IsPrimitive());
    EXPECT_EQ(id->Parent(), field);

    // A type the library does not hold makes the element primitive.
    TMEField* plain = add(nullptr, meFld, QStringLiteral("P"), QStringLiteral("ZZ"), false);
    // A type missing from the library returns false and leaves the element primitive, with no
    // children.
    EXPECT_FALSE(LoadDataTypeComponents(lib, QStringLiteral("ZZ"), tree, nullptr, plain->TreeNode()));
    EXPECT_TRUE(plain->IsPrimitive());
    EXPECT_EQ(plain->TreeNode()->childCount(), 0);

    // A row without its order number ends the type's rows with the row number and the last name.
    {
        // Stream "1" is HD's second row, Universal, and is overwritten here; the scope closes the
        // file before the next load opens it.
        QvStorageRef root = OpenStorageFile(lib);
        QvStorageRef rows = OpenSubStorage(OpenSubStorage(root, QStringLiteral("Components")), QStringLiteral("HD"));
        CreateStream(rows, QStringLiteral("1"))->write("fName=Broken\r\nfOptionality=1\r\nfQty=1\r\n");
    }
    TMEField* hd = add(nullptr, meFld, QStringLiteral("H"), QStringLiteral("HD"), false);
    // The load still returns true because Namespace, read before the broken row, was made.
    EXPECT_TRUE(LoadDataTypeComponents(lib, QStringLiteral("HD"), tree, nullptr, hd->TreeNode()));
    EXPECT_EQ(hd->TreeNode()->childCount(), 1);
    EXPECT_EQ(prompter.messages(), QStringList{"1 - Namespace"});
}

// ---- segment libraries ------------------------------------------------------------------------------

TEST_F(LibraryRecordsTest, SegmentLibraryWrittenAndReadBack) {
    add(nullptr, meMsg, QStringLiteral("ADT"));
    // Tree order here: 0 ADT, 1 PATIENT, 2 PID, 3 Patient ID, 4 ID, 5 Authority, 6 Namespace, 7
    // Name, 8 ZZZ, 9 Z1.
    QvTreeNode* group = add(tree.first(), meGrp, QStringLiteral("PATIENT"))->TreeNode();
    TMEField* pid = add(group, meSeg, QStringLiteral("PID"), {}, false);
    pid->SetOptionality(meOptional);
    pid->SetRepeatable(true);
    TMEField* f3 = add(pid->TreeNode(), meFld, QStringLiteral("Patient ID"), QStringLiteral("CX"), false);
    add(f3->TreeNode(), meComp, QStringLiteral("ID"), QStringLiteral("ST"))->SetLength(20);
    TMEField* authority = add(f3->TreeNode(), meComp, QStringLiteral("Authority"), QStringLiteral("HD"), false);
    add(authority->TreeNode(), meSub, QStringLiteral("Namespace"), QStringLiteral("IS"))->SetLength(5);
    TMEField* name = add(pid->TreeNode(), meFld, QStringLiteral("Name"), QStringLiteral("ST"));
    QvTree dataTree;
    // Links the Name field to a data-tree node, so its link index reads 0.
    name->ValueSource().SetLinkNode(dataTree.addChild(nullptr, QStringLiteral("col")));
    TMEField* zzz = add(tree.first(), meSeg, QStringLiteral("ZZZ"), {}, false);
    add(zzz->TreeNode(), meFld, QStringLiteral("Z1"), QStringLiteral("ST"));

    TDTFileID identity;
    identity.SetID(QStringLiteral("{ID}"));
    identity.SetFilePath(QStringLiteral("C:\\Libs\\HL7 Datatypes.mdf"));
    identity.SetVersion(QStringLiteral("2.5"));
    const QStringList constituents{"a.qvn", "b.qvn"};
    const QString lib = path(QStringLiteral("seg.mcf"));
    ASSERT_TRUE(QvLibraryFiles::writeSegmentLibraryFile(lib, tree, &constituents, &identity, true));

    QvStorageRef root = OpenStorageFile(lib);
    ASSERT_TRUE(root);
    QStringList rootNames;
    for (const QvElementStat& e : EnumStorageElements(root))
        rootNames << e.name;
    // One storage per segment in tree order, then the three library streams; the message and the
    // group get no entry.
    EXPECT_EQ(rootNames, QStringList({"PID", "ZZZ", "LibID", "Constituents", "DatatypeFile"}));
    // The elements of PID's subtree in tree order, with 4 being ID and 6 being Namespace, matched
    // against streams "0" to "5".
    const std::vector<TMsgElement*> pidElements{pid, f3, TMsgElement::Of(tree.nodeAt(4)), authority,
                                                TMsgElement::Of(tree.nodeAt(6)), name};
    {
        QvStorageRef seg = OpenSubStorage(root, QStringLiteral("PID"));
        // One stream per element of the segment's subtree.
        ASSERT_EQ(EnumStorageElements(seg).size(), qsizetype(pidElements.size()));
        for (size_t n = 0; n < pidElements.size(); ++n) {
            SCOPED_TRACE(n);
            const QByteArray bytes = streamBytes(seg, QString::number(n));
            EXPECT_TRUE(bytes.endsWith("\r\n\r\n"));  // the element's stream and one more line end
            QStringList expected;
            pidElements[n]->GetPropertyList(expected);
            QStringList stored = QvStorageLayer::listFromStreamBytes(bytes);
            // Drops the empty entries that the extra line end leaves.
            stored.removeAll(QString());
            // Whatever the profile says, the segment is saved as required, single and of quantity
            // 1.
            if (n == 0) {  // the segment is written required and single
                EXPECT_EQ(QvText::valueOf(stored, QStringLiteral("fOptionality")), QStringLiteral("0"));
                EXPECT_EQ(QvText::valueOf(stored, QStringLiteral("fRepeatable")), QStringLiteral("0"));
                EXPECT_EQ(QvText::valueOf(stored, QStringLiteral("fQuantity")), QStringLiteral("1"));
            } else if (pidElements[n] == name) {  // a field is written without its data link
                EXPECT_EQ(QvText::valueOf(stored, QStringLiteral("fVSLinkIndex")), QStringLiteral("-1"));
                EXPECT_EQ(QvText::valueOf(expected, QStringLiteral("fVSLinkIndex")), QStringLiteral("0"));
                QvText::setValue(expected, QStringLiteral("fVSLinkIndex"), QStringLiteral("-1"));
                EXPECT_EQ(stored, expected);
            } else {
                EXPECT_EQ(stored, expected);
            }
        }
    }
    // The profile itself is left as it was.
    EXPECT_EQ(pid->Optionality(), meOptional);
    EXPECT_TRUE(pid->Repeatable());
    EXPECT_EQ(name->ValueSource().VSLinkIndex(), 0);

    // The constituent names come back in the order written.
    QStringList back;
    LoadListFromStream(root, QStringLiteral("Constituents"), back);
    EXPECT_EQ(back, constituents);
    // LibID is a fresh braced ID; it is not taken from the identity's "{ID}".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"))
                    .match(ReadStreamString(root, QStringLiteral("LibID")))
                    .hasMatch());
    // The identity keeps all six lines, the empty DocPath line included.
    EXPECT_EQ(streamBytes(root, QStringLiteral("DatatypeFile")),
              QByteArray("{ID}\r\nC:\\Libs\\HL7 Datatypes.mdf\r\n2.5\r\n0\r\n\r\n1\r\n"));
    // Drops the handle the test holds, so the file can be read again below and by the external
    // reader.
    root.reset();

    // The folder of the stored file path is replaced by LibDir and the file name is kept:
    // "C:\Libs\HL7 Datatypes.mdf" becomes dir + "/HL7 Datatypes.mdf".
    const auto read = ReadLibraryDatatypeFile(lib + QStringLiteral("={LIB}"), libDir.settings.LibDir);
    EXPECT_EQ(read->ID(), QStringLiteral("{ID}"));
    EXPECT_EQ(read->FilePath(), dir.path() + QStringLiteral("/HL7 Datatypes.mdf"));
    // A library file that does not exist gives the default identity lines.
    EXPECT_EQ(ReadLibraryDatatypeFile(path(QStringLiteral("none.mcf")) + u'=', libDir.settings.LibDir)->Lines(),
              QStringList({"", "", "", "0", "", "1"}));

    // Another compound-file reader sees the same streams.
    const QString script = QStringLiteral(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "print(','.join(sorted('/'.join(e) for e in o.listdir(streams=True, storages=False))))\n");
    const PythonRun python = runPython(script, {lib});
    ASSERT_TRUE(python.finished);
    // On a non-zero exit, the script's error output is shown.
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    EXPECT_EQ(python.out.trimmed(),
              QStringLiteral("Constituents,DatatypeFile,LibID,PID/0,PID/1,PID/2,PID/3,PID/4,PID/5,ZZZ/0,ZZZ/1"));
}

TEST_F(LibraryRecordsTest, SegmentLibraryRewriteKeepsThePreviousFileAsBackup) {
    add(nullptr, meSeg, QStringLiteral("PID"), {}, false);
    const QString lib = path(QStringLiteral("seg.mcf"));
    const QString backup = path(QStringLiteral("seg.~mcf"));
    // Returns "<unreadable>" when the file cannot be opened, which tells a missing file apart from
    // an empty list.
    const auto constituentsOf = [](const QString& file) {
        QvStorageRef root;
        QStringList list{"<unreadable>"};
        if (OpenStorageFileQuiet(file, root))
            LoadListFromStream(root, QStringLiteral("Constituents"), list);
        return list;
    };
    // Before each write, the current file becomes the backup, so after v3 the backup holds v2.
    for (const char* version : {"v1", "v2", "v3"}) {
        const QStringList constituents{QString::fromLatin1(version)};
        ASSERT_TRUE(QvLibraryFiles::writeSegmentLibraryFile(lib, tree, &constituents, nullptr, false));
    }
    EXPECT_EQ(constituentsOf(lib), QStringList{"v3"});
    EXPECT_EQ(constituentsOf(backup), QStringList{"v2"});  // the older backup was replaced
    // Only the library and its one backup are left after three writes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"seg.mcf", "seg.~mcf"}));  // no temporary left
}

TEST_F(LibraryRecordsTest, ALibrarysLeftoverTemporariesGoWithItsNextWriteOrOpenAndNoOthers) {
    add(nullptr, meSeg, QStringLiteral("PID"), {}, false);
    const QString lib = path(QStringLiteral("seg.mcf"));
    // What a library write killed during its commit leaves: its new file and that file's own temporary.
    const QStringList leftovers{".seg.mcf.1a2b.tmp", "..seg.mcf.1a2b.tmp.3c.tmp"};
    const QString other = QStringLiteral(".other.mcf.1a2b.tmp");  // another library's, whose writer may still run
    // Creates empty files with the given names; a file that cannot be created ends the test.
    const auto plant = [&](const QStringList& names) {
        for (const QString& name : names) {
            QFile f(path(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    };
    // Includes hidden files, because these names start with a dot.
    const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    plant(leftovers + QStringList{other});
    const QStringList constituents{"v1"};
    ASSERT_TRUE(QvLibraryFiles::writeSegmentLibraryFile(lib, tree, &constituents, nullptr, false));
    // The write removes this library's leftovers and leaves the other library's temporary alone.
    EXPECT_EQ(files(), QStringList({other, "seg.mcf"}));  // nor a temporary of the write itself
    // Opening the library clears the same kind of leftovers.
    plant(leftovers);
    EXPECT_TRUE(OpenStorageFile(lib));
    EXPECT_EQ(files(), QStringList({other, "seg.mcf"}));
}

TEST_F(LibraryRecordsTest, ALibrarysTemporaryThatALiveWriteHoldsStaysUntilTheWriteEnds) {
    add(nullptr, meSeg, QStringLiteral("PID"), {}, false);
    const QString lib = path(QStringLiteral("seg.mcf"));
    const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    const QStringList constituents{"v1"};
    // The helper process creates a temporary of this library, keeps it open and prints its name.
    WriterProcess writer({QStringLiteral("hold"), lib});
    const QString held = writer.readLine();
    // An empty name means the helper failed; its errors are shown.
    ASSERT_FALSE(held.isEmpty()) << writer.errors().toStdString();
    ASSERT_TRUE(QvLibraryFiles::writeSegmentLibraryFile(lib, tree, &constituents, nullptr, false));
    EXPECT_TRUE(OpenStorageFile(lib));
    // While the helper runs, neither the write nor the open removes its temporary.
    EXPECT_EQ(files(), QStringList({held, "seg.mcf"}));
    writer.kill();
    // Once the helper is gone, the next open removes the temporary.
    EXPECT_TRUE(OpenStorageFile(lib));
    EXPECT_EQ(files(), QStringList({"seg.mcf"}));
}

// ---- data-source tree ------------------------------------------------------------------------------

TEST_F(LibraryRecordsTest, CopyDataTreeDropsNodesWithoutDataAndRepointsLinkedElements) {
    TMEField* field = add(nullptr, meFld, QStringLiteral("PID.5"), QStringLiteral("ST"));
    QvTree source, copy;
    std::vector<std::unique_ptr<TDataNode>> data;
    // Adds a source node whose data is owned by the data vector and whose Name equals its text.
    const auto node = [&](QvTreeNode* parent, const QString& text) {
        data.push_back(std::make_unique<TDataNode>());
        data.back()->Name = text;
        return source.addChild(parent, text, data.back().get());
    };
    QvTreeNode* constants = node(nullptr, QStringLiteral("Constant/Non-active Links"));
    QvTreeNode* k1 = node(constants, QStringLiteral("K1"));
    // Links K1 and the field both ways, so copying must move the field's link to the copied node.
    static_cast<TDataNode*>(k1->data())->SetLinkNode(field->TreeNode());
    field->ValueSource().SetLinkNode(k1);
    // A node without data, which the copy drops.
    source.addChild(constants, QStringLiteral("stray"));
    QvTreeNode* db = node(nullptr, QStringLiteral("DB"));
    // A data-less node; its child is dropped along with it, even though the child has data.
    QvTreeNode* table = source.addChild(db, QStringLiteral("table"));
    source.addChild(table, QStringLiteral("col"), new TDataNode);  // freed with its data-less parent
    // Old content in the target is replaced.
    copy.addChild(nullptr, QStringLiteral("old content"));

    CopyDataTree(source, copy);
    const QStringList expected{"Constant/Non-active Links", "\tK1", "DB"};
    // The source is pruned as well, so both trees have the same outline.
    EXPECT_EQ(source.outlineLines(), expected);
    EXPECT_EQ(copy.outlineLines(), expected);
    // The copy shares the source's data objects instead of duplicating them.
    for (int i = 0; i < copy.count(); ++i)
        EXPECT_EQ(copy.nodeAt(i)->data(), source.nodeAt(i)->data());
    // The field now points at the copy's K1, at index 1.
    EXPECT_EQ(field->ValueSource().LinkNode(), copy.nodeAt(1));
}

TEST_F(LibraryRecordsTest, DataNodeLinkReadsMinusOneOnceItsProfileNodeIsRemoved) {
    TDataNode fresh;
    EXPECT_EQ(fresh.GetLinkIndex(), -1);
    EXPECT_TRUE(fresh.Name.isEmpty() && fresh.Value.isEmpty() && fresh.ExtraText.isEmpty());
    EXPECT_FALSE(fresh.ExtraLink || fresh.Available);

    add(nullptr, meSeg, QStringLiteral("PID"), {}, false);
    // PID is at 0 and field "1" at 1, so field "2" sits at index 2; that is the number the link
    // reads.
    add(tree.first(), meFld, QStringLiteral("1"));
    TMEField* linked = add(tree.first(), meFld, QStringLiteral("2"));
    QvTree dataTree;
    TDataNode link;
    link.SetLinkNode(linked->TreeNode());
    QvTreeNode* dataNode = dataTree.addChild(nullptr, QStringLiteral("col"), &link);
    QvTreeNode* bare = dataTree.addChild(nullptr, QStringLiteral("bare"));
    TDataNode assigned;
    // Assign copies the link, so the copy reads 2 too.
    assigned.Assign(link);
    EXPECT_EQ(assigned.GetLinkIndex(), 2);

    QvStorageRef root = CreateStorageFile(path(QStringLiteral("p.qvn")));
    WriteObjectStream(root, dataNode, QStringLiteral("Linked"));
    WriteObjectStream(root, bare, QStringLiteral("Bare"));
    // Writes the link index as plain text; a node without data writes -1.
    EXPECT_EQ(streamBytes(root, QStringLiteral("Linked")), QByteArray("2"));
    EXPECT_EQ(streamBytes(root, QStringLiteral("Bare")), QByteArray("-1"));

    // Removing the profile node clears the link in the node and in its copy alike, and the next
    // write gives -1.
    tree.remove(linked->TreeNode());
    EXPECT_EQ(link.GetLinkIndex(), -1);
    EXPECT_EQ(link.LinkNode(), nullptr);
    EXPECT_EQ(assigned.GetLinkIndex(), -1);
    WriteObjectStream(root, dataNode, QStringLiteral("Linked"));
    EXPECT_EQ(streamBytes(root, QStringLiteral("Linked")), QByteArray("-1"));
}
