// The segment import from a database over both back ends, on ImportFixture.sql: the 2.5 segments
// imported and saved as a library equal to the shipped one, the conversions' edge values, a segment
// id that comes back, the link check, the reconcile of the shipped sample, and the faults.
#include "ImportTestFixture.h"
#include "tests/PythonScript.h"

#include "engine/profile/ProfileStore.h"
#include "libraries/QvSegmentImport.h"
#include "libraries/QvSegmentLibraries.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPaths.h"
#include "platform/QvText.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

namespace E = QvSegmentImportEdits;

// Expected top-level segment texts after importing seg_defs or the seg_rows procedure, in tree
// order; the library test also compares each of these segments against the shipped library.
const QStringList kSegments{"MSH", "EVN", "PID", "PV1", "NTE"};

// Follows only nextSibling from the first node, so fields and components never appear; an empty
// tree gives an empty list.
QStringList topLevelTexts(const QvTree& tree) {
    QStringList texts;
    for (QvTreeNode* n = tree.first(); n; n = n->nextSibling())
        texts << n->text();
    return texts;
}

// Index counts from 0 along the top-level siblings, so segmentAt(tree, 2) after the seg_defs
// import is PID, the third entry of kSegments.
TMsgElement* segmentAt(const QvTree& tree, int index) {
    QvTreeNode* n = tree.first();
    for (int i = 0; n && i < index; ++i)
        n = n->nextSibling();
    return TMsgElement::Of(n);
}

// The attributes the shipped library and an imported one must agree on, a line per node.
QStringList shape(QvTreeNode* segment) {
    // Collects one line per node, so a different node count or order already makes two segments
    // unequal.
    QStringList lines;
    // Levels are reported relative to the segment (segment 0, its fields 1, deeper nodes more), so
    // segments loaded into different trees compare equal whatever depth they sit at.
    const int top = segment->level();
    // next() walks in tree order into children; the walk stops at the first node not deeper than
    // the segment, which is the next segment. The n == segment test lets the first pass through,
    // since its own level equals top.
    for (QvTreeNode* n = segment; n && (n == segment || n->level() > top); n = n->next()) {
        const TMsgElement* e = TMsgElement::Of(n);
        // Nine placeholders hold nine values. Quantity and QuantityMin share one as "max/min", so
        // a segment with quantity 3 and minimum 1 gives "3/1" in the eighth place.
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                     .arg(n->level() - top)
                     .arg(e->Name())
                     .arg(e->Sequence())
                     .arg(e->DataType())
                     .arg(e->Length(false))
                     .arg(int(e->Optionality()))
                     .arg(e->Repeatable())
                     .arg(QStringLiteral("%1/%2").arg(e->Quantity()).arg(e->QuantityMin()))
                     .arg(e->Table());
    }
    return lines;
}

// Every node's text and every attribute of its element, in tree order.
QStringList treeState(const QvTree& tree) {
    // Used as a before/after snapshot: any change to a node's text or to any attribute of its
    // element makes two snapshots differ.
    QStringList lines;
    for (QvTreeNode* n = tree.first(); n; n = n->next()) {
        lines << n->text();
        QStringList attributes;
        // A node without an element adds only its text, since the attribute list stays empty.
        if (TMsgElement* e = TMsgElement::Of(n))
            e->GetPropertyList(attributes);
        lines << attributes;
    }
    return lines;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // An unopenable file yields the marker rather than an empty array, so a missing file does not
    // compare equal to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Each test runs once per back end. The import object writes into the fixture's tree and header,
// which the tests then inspect. header must stay declared before run, because run is built with a
// reference to it.
class SegmentImportTest : public ImportTestCase {
protected:
    // Every edit linked to its column of the fixture's tables; name: the column of "Field Name".
    static QvImportLinks allLinks(const QString& name = QStringLiteral("field_name")) {
        // Column i is linked to edit i of E::all(), so this order must follow that list, and
        // E::all() must have no more than these twenty entries or columns.at fails. The sixth
        // entry is the name parameter, so passing "local_name" links that edit to a different
        // column.
        const QStringList columns{"hl7_version", "seg_id", "seg_desc", "seg_chap", "seg_doc", name,     "item_no",
                                  "seq",         "len",    "data_type", "opt",     "rpt",     "tbl",    "max_card",
                                  "min_card",    "ref",    "example",  "field_doc", "in_use", "impl_note"};
        QvImportLinks links;
        // Recomputed on every call, so a test can remove links from its own copy without touching
        // the others.
        const QStringList edits = E::all();
        for (int i = 0; i < edits.size(); ++i)
            links.insert(edits.at(i), columns.at(i));
        return links;
    }
    // updateSpec true builds or changes the tree; false only reports. The alias "Links" is the
    // import alias whose name goes into the spec name, e.g. "Links - seg_defs".
    QvSegmentImportOptions options(bool updateSpec) const {
        QvSegmentImportOptions o;
        o.updateSpec = updateSpec;
        o.alias = QStringLiteral("Links");
        return o;
    }
    // When the table does not open, an empty result comes back without running the import. The
    // links default is a fresh allLinks() for each call.
    QvSegmentImportResult import(const QString& table, bool updateSpec, const QvImportLinks& links = allLinks()) {
        const QvDataSet* data = open(table);
        if (!data)
            return {};
        return run.Import(*data, links, options(updateSpec), datatypes());
    }
    // The shipped sample profile as the open profile.
    void openSample() {
        // The shipped sample is copied into the test directory, so every open and reconcile works
        // on the copy.
        const QString copy = dir.filePath(QStringLiteral("sample.qvn"));
        // QFile::copy will not overwrite an existing file, so an earlier copy is removed first, as
        // it would be when a test opens the sample once per case.
        QFile::remove(copy);
        // The ASSERTs here return only from this helper; tests that call it go on and fail on
        // their own checks.
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), copy));
        QvStorageRef root = OpenStorageFile(copy);
        ASSERT_TRUE(root);
        // Fills the header that run shares, so a reconcile sees the sample's spec header.
        QvProfileFile::readHeader(root, header);
        ASSERT_TRUE(LoadFullTree(root, tree, false));
        // Set on the loaded sample tree, as the library test does for both of its trees.
        QvTreeSettings::setAutoAdjustLengths(tree, false);
    }
    // Searches the segments under the first top-level element of the sample, the tree openSample
    // loaded.
    QvTreeNode* samplePid() const { return FindSegmentNode(*TMsgElement::Of(tree.first()), QStringLiteral("PID")); }

    TMsgStats header;
    QvSegmentImport run{tree, header};
};

// Checks three things: the report and header after an updating import of seg_defs, the saved
// library against the shipped one segment by segment, and the saved file's streams as read by an
// independent OLE reader.
TEST_P(SegmentImportTest, TheImportedSegmentsSavedAsALibraryEqualTheShippedLibrary) {
    const QvSegmentImportResult result = import(QStringLiteral("seg_defs"), true);
    // On failure, the prompter's messages are printed joined by '|', so the reason the import did
    // not run shows in the output.
    ASSERT_TRUE(result.ran) << prompter.messages().join(u'|').toStdString();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
    EXPECT_EQ(topLevelTexts(tree), kSegments);
    // Segments are reported in row order, so MSH comes first; five additions match the five
    // entries of kSegments.
    EXPECT_EQ(result.report.first(), QStringLiteral("Adding seg to spec: MSH"));
    EXPECT_EQ(result.report.filter(QStringLiteral("Adding seg to spec: ")).size(), 5);
    EXPECT_EQ(result.structureText, QStringLiteral("MSH,EVN,PID,PV1,NTE"));
    EXPECT_EQ(header.SpecName, QStringLiteral("Links - seg_defs"));
    EXPECT_EQ(header.MsgType, QStringLiteral("ZZZ"));
    EXPECT_EQ(header.EventType, QStringLiteral("ZZZ"));
    EXPECT_EQ(header.EventDesc, QStringLiteral("Import database segment definitions"));
    EXPECT_EQ(header.Version, QStringLiteral("2.5"));
    EXPECT_EQ(run.ImportVersion, QStringLiteral("2.5"));
    // Holds the first segment's doc link, MSH's, which the saved library's DatatypeFile stream
    // also carries.
    EXPECT_EQ(run.ImportDocFolder, QStringLiteral("seg/MSH.htm"));
    EXPECT_EQ(run.ImportDatatypeFile, datatypes());
    // Index 2 is PID in kSegments order.
    const TMsgElement* pid = segmentAt(tree, 2);
    EXPECT_EQ(pid->Description(), QStringLiteral("Patient Identification"));
    EXPECT_EQ(pid->Reference(), QStringLiteral("Ch 3"));
    EXPECT_EQ(pid->DocLink(), QStringLiteral("seg/PID.htm"));
    EXPECT_EQ(pid->Optionality(), meRequired);

    const QString saved = dir.filePath(QStringLiteral("Imported.mcf"));
    ASSERT_TRUE(run.SaveAsSegLib(saved, true));
    // Each segment is loaded into two fresh trees, one from the shipped "HL7 2-5.mcf" and one from
    // the saved file. Both trees are cleared at the end of each pass, so the next segment starts
    // empty.
    for (const QString& segment : kSegments) {
        SCOPED_TRACE(segment.toStdString());
        QvTree shipped, ours;
        QvTreeSettings::setAutoAdjustLengths(shipped, false);
        QvTreeSettings::setAutoAdjustLengths(ours, false);
        QvTreeNode* expected = ShowLibrarySegment(shipped, QvTestPaths::kLib + QStringLiteral("HL7 2-5.mcf"), segment);
        QvTreeNode* actual = ShowLibrarySegment(ours, saved, segment);
        // If a segment is missing from either library, the shape comparison would dereference
        // null, so the loop stops there.
        ASSERT_TRUE(expected && actual);
        EXPECT_EQ(shape(actual), shape(expected));
        QvProfileTree::clear(shipped);
        QvProfileTree::clear(ours);
    }
    const QvStorageRef root = QvStorageLayer::openSnapshot(saved);
    // LibID must be a braced 36-character string of uppercase hex digits and dashes, the GUID text
    // form.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(ReadStreamString(root, QStringLiteral("LibID"))).hasMatch());

    // The Python lines are, in order: sorted top-level storage names (single-element paths),
    // whether LibID holds a braced GUID, the DatatypeFile lines (the split on CRLF drops the empty
    // piece after the final CRLF), and whether a Constituents stream exists.
    const PythonRun python = runPython(QStringLiteral(
        "import olefile,re,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "print('|'.join(sorted(e[0] for e in o.listdir(streams=False,storages=True) if len(e)==1)))\n"
        "print('guid' if re.search(r'\\{[0-9A-F-]{36}\\}', o.openstream('LibID').read().decode('cp1252')) else '-')\n"
        "print('|'.join(o.openstream('DatatypeFile').read().decode('cp1252').split('\\r\\n')[:-1]))\n"
        "print('Constituents' if o.exists('Constituents') else '-')\n"), {saved});
    ASSERT_TRUE(python.finished && python.exitCode == 0) << python.err.toStdString();
    const QStringList out = python.out.split(u'\n', Qt::SkipEmptyParts);
    // Exactly four lines are expected, one per print, so extra output from the script also fails
    // here.
    ASSERT_EQ(out.size(), 4) << python.out.toStdString();
    EXPECT_EQ(out.at(0), QStringLiteral("EVN|MSH|NTE|PID|PV1"));
    EXPECT_EQ(out.at(1), QStringLiteral("guid"));
    const QStringList link = out.at(2).split(u'|');
    // DatatypeFile must have six lines. Indices 1, 2 and 4 carry the data type file, the version
    // and the doc folder checked above.
    ASSERT_EQ(link.size(), 6);
    EXPECT_EQ(link.at(1), datatypes());
    EXPECT_EQ(link.at(2), QStringLiteral("2.5"));
    EXPECT_EQ(link.at(4), QStringLiteral("seg/MSH.htm"));
    EXPECT_EQ(link.at(5), QStringLiteral("1"));
    // A segment library built this way has no Constituents stream.
    EXPECT_EQ(out.at(3), QStringLiteral("-"));
}

// Each row of seg_edges exercises one conversion. The Expected rows pair the value read back with
// the failure text SCOPED_TRACE prints if it differs.
TEST_P(SegmentImportTest, EdgeValuesConvertAsTheirRulesSay) {
    const QvSegmentImportResult result = import(QStringLiteral("seg_edges"), true);
    ASSERT_TRUE(result.ran) << prompter.messages().join(u'|').toStdString();
    // All rows of seg_edges belong to a single segment, ZED.
    EXPECT_EQ(topLevelTexts(tree), QStringList{QStringLiteral("ZED")});
    EXPECT_TRUE(result.report.contains(
        QStringLiteral("*** Data type not defined for field: Seq 1 - Größe- Substituting -ST- data type")));
    EXPECT_TRUE(result.report.contains(
        QStringLiteral("*** Unknown Data type (QQ): Seq 2 - Queer Type- Substituting -CM- data type")));
    QvTreeNode* zed = tree.first();
    // Fields are checked by position, so exactly five children are required first.
    ASSERT_EQ(zed->childCount(), 5);
    struct Expected {
        const char* fault;
        QString name, dataType, table;
        int length;
        bool repeatable;
        TMEOption usage;
        bool inUse;
    };
    // Worked examples: an empty type becomes ST, table "15" becomes "0015", length "abc" becomes 0
    // and "y" means repeatable. Unknown type QQ becomes CM, while tables "0" and "0000" become
    // empty. An unknown usage becomes optional, a table starting with a letter stays as written,
    // and a five-digit table stays whole.
    const Expected fields[] = {
        {"an empty data type was not ST, \"15\" not 0015, \"abc\" not 0, \"y\" not repeatable",
         QStringLiteral("Größe"), QStringLiteral("ST"), QStringLiteral("0015"), 0, true, meRequired, true},
        {"an unknown type was not CM, table \"0\" was kept", QStringLiteral("Queer Type"), QStringLiteral("CM"), QString(),
         10, false, meOptional, false},
        {"table \"0000\" was kept, an unknown usage was not O", QStringLiteral("No Table"), QStringLiteral("ST"), QString(),
         5, false, meOptional, true},
        {"a table beginning with a letter changed", QStringLiteral("Letter Table"), QStringLiteral("ST"),
         QStringLiteral("HL70001"), 5, false, meConditional, true},
        {"table 12345 lost its first digit", QStringLiteral("Long Table"), QStringLiteral("ST"), QStringLiteral("12345"), 5,
         false, meOptional, true},
    };
    for (int i = 0; i < 5; ++i) {
        const Expected& x = fields[i];
        SCOPED_TRACE(x.fault);
        const TMsgElement* e = TMsgElement::Of(zed->child(i));
        EXPECT_EQ(e->Name(), x.name);
        EXPECT_EQ(e->DataType(), x.dataType);
        EXPECT_EQ(e->Table(), x.table);
        EXPECT_EQ(e->Length(false), x.length);
        EXPECT_EQ(e->Repeatable(), x.repeatable);
        EXPECT_EQ(e->Optionality(), x.usage);
        EXPECT_EQ(e->InUse(), x.inUse);
    }
    // Reference, example and usage note are read through TMEField, so the first child must be a
    // field; the ASSERT stops the test before a null dereference.
    auto* first = dynamic_cast<TMEField*>(TMsgElement::Of(zed->child(0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Reference(), QStringLiteral("9.1"));
    EXPECT_EQ(first->ValueSource().VSExample(), QStringLiteral("ex1"));
    // The two note lines are stored as comma text. The second line holds a comma, so the stored
    // text must keep it inside one item.
    EXPECT_EQ(first->UsageNote(), QvText::commaText({QStringLiteral("first line"), QStringLiteral("second, line")}));
    EXPECT_EQ(TMsgElement::Of(zed)->DocLink(), QStringLiteral("seg/ZED.htm"));

    // Item numbers reach a segment that exists: a reconcile of the same records proposes them.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    const QvSegmentImportResult again =
        run.Reconcile(*source->ImportDataSet(), allLinks(), options(false), datatypes());
    ASSERT_TRUE(again.ran);
    EXPECT_EQ(again.report.filter(QStringLiteral("ITEMNO- proposed change from -- to -00012-")).size(), 1)
        << again.report.join(u'\n').toStdString();
    EXPECT_EQ(again.report.filter(QStringLiteral("ITEMNO- proposed change from -- to -23456-")).size(), 1);
    // Every report line must begin with "Segment: ZED ", so the reconcile reported nothing outside
    // the one segment.
    EXPECT_EQ(again.report.filter(QStringLiteral("Segment: ZED ")).size(), again.report.size());
}

TEST_P(SegmentImportTest, AValueALibraryCannotHoldStopsTheImportBeforeAnythingIsBuilt) {
    // Linking the sixth column to local_name brings in row 5's "Ω". The import must stop with the
    // row, column and value named, before any segment, header field or data type file is set.
    const QvSegmentImportResult result = import(QStringLiteral("seg_edges"), true, allLinks(QStringLiteral("local_name")));
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("Import stopped at row 5: local_name = Ω (characters a library file cannot hold)")});
    EXPECT_FALSE(tree.first());
    EXPECT_TRUE(run.ImportDatatypeFile.isEmpty());
    EXPECT_TRUE(header.SpecName.isEmpty());
    // The prompter's busy depth must be back at 0 after the stop.
    EXPECT_EQ(prompter.busyDepth(), 0);

    // A reconcile stopped so keeps the profile and its data links.
    ASSERT_TRUE(import(QStringLiteral("seg_edges"), true).ran);
    const QStringList before = treeState(tree);
    int unlinked = 0;
    QvSegmentImportHooks hooks;
    hooks.unlinkAllData = [&] { ++unlinked; };
    QvSegmentImportOptions o = options(true);
    o.addSegments = o.addFields = true;
    prompter.clear();
    prompter.setDefaultAnswer(QvPrompter::Answer::Yes);
    EXPECT_FALSE(run.Reconcile(*source->ImportDataSet(), allLinks(QStringLiteral("local_name")), o, datatypes(), hooks).ran);
    EXPECT_EQ(prompter.messages().last(),
              QStringLiteral("Import stopped at row 5: local_name = Ω (characters a library file cannot hold)"));
    EXPECT_EQ(unlinked, 0);
    EXPECT_EQ(treeState(tree), before);
}

TEST_P(SegmentImportTest, ASegmentIdThatComesBackIsASecondGroup) {
    // seg_split lists PID rows, then PV1, then PID again. The second run of PID rows becomes a
    // separate top-level segment rather than joining the first.
    const QvDataSet* split = open(QStringLiteral("seg_split"));
    ASSERT_TRUE(split);
    int groups = 0;
    QvSegmentImportHooks hooks;
    hooks.processEvents = [&] { ++groups; };
    ASSERT_TRUE(run.Import(*split, allLinks(), options(true), datatypes(), hooks).ran);
    EXPECT_EQ(topLevelTexts(tree), QStringList({QStringLiteral("PID"), QStringLiteral("PV1"), QStringLiteral("PID")}));
    // The processEvents hook runs once per group, so three groups give 3.
    EXPECT_EQ(groups, 3);  // the window is served once per group
    // The reconcile looks the second group up again: the first PID, whose Set ID is 4 long.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    // With updateSpec false the reconcile only proposes. Per the comment above, the second group
    // is matched to the first PID, whose Set ID length 4 differs from the database's 8. The tree
    // keeps its three segments.
    const QvSegmentImportResult again =
        run.Reconcile(*source->ImportDataSet(), allLinks(), options(false), datatypes());
    ASSERT_TRUE(again.ran);
    EXPECT_EQ(again.report.filter(QStringLiteral("LENGTH- proposed change from -4- to -8-")).size(), 1)
        << again.report.join(u'\n').toStdString();
    EXPECT_EQ(topLevelTexts(tree).size(), 3);
}

TEST_P(SegmentImportTest, TheLinkCheckRefusesAnImportWithoutARequiredLinkAndAsksOtherwise) {
    const QvDataSet* defs = open(QStringLiteral("seg_defs"));
    ASSERT_TRUE(defs);
    QvImportLinks noType = allLinks();
    noType.remove(E::DataType);
    noType.remove(E::Version);
    // Import mode (true) with no version text refuses outright and beeps. Item# is listed although
    // noType keeps its link, so the check also judges links against seg_defs itself, not just the
    // map.
    EXPECT_FALSE(QvSegmentImport::ConfirmLinks(*defs, noType, QString(), true));
    EXPECT_EQ(prompter.beeps(), 1);
    // List entries are separated by commas, and the lines of the message by "\r".
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("Select a data source and link its fields\r\rThe following fields are not linked: "
                                         "\rHL7 Version,Item#,Data Type")});
    // A reconcile goes on whatever is missing, once asked.
    prompter.clear();
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    // Passing "2.5" as the version drops HL7 Version from the list. Reconcile mode (false) asks
    // instead of refusing, does not beep, and a queued Yes lets it go on.
    EXPECT_TRUE(QvSegmentImport::ConfirmLinks(*defs, noType, QStringLiteral("2.5"), false));
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral(
                                       "The following fields are not linked:\rItem#,Data Type\r\rContinue anyway?")});
    EXPECT_EQ(prompter.beeps(), 0);
    // Asked also when every field is linked; No ends.
    const QvDataSet* edges = open(QStringLiteral("seg_edges"));
    ASSERT_TRUE(edges);
    prompter.clear();
    // No answer is queued here, and the false result shows the unqueued answer was No. The
    // question is still asked, with an empty list, even though every field is linked.
    EXPECT_FALSE(QvSegmentImport::ConfirmLinks(*edges, allLinks(), QString(), true));
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("The following fields are not linked:\r\r\rContinue anyway?")});
    // Import itself refuses too, for a caller that did not ask.
    prompter.clear();
    // Import runs the same link check itself and refuses the map without Data Type, beeping and
    // building nothing.
    EXPECT_FALSE(run.Import(*edges, noType, options(true), datatypes()).ran);
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_FALSE(tree.first());
}

TEST_P(SegmentImportTest, TheMissingLinksListEachAbsentLinkInItsOrder) {
    const QvDataSet* edges = open(QStringLiteral("seg_edges"));
    ASSERT_TRUE(edges);
    struct Case {
        QString edit;
        QString listed;
        bool importAllowed;
    };
    // Each case removes one link from an otherwise full map. Segment ID, Name/Description, Data
    // Type and Length are the ones whose absence forbids an import. A missing segment doc link is
    // not listed at all.
    const Case cases[] = {
        {E::Version, QStringLiteral("HL7 Version"), true},      {E::Segment, QStringLiteral("Segment ID"), false},
        {E::Name, QStringLiteral("Name/Description"), false},   {E::Item, QStringLiteral("Item#"), true},
        {E::Optionality, QStringLiteral("Optionality"), true},  {E::Repeatable, QStringLiteral("Repeatability"), true},
        {E::Sequence, QStringLiteral("Sequence#"), true},       {E::DataType, QStringLiteral("Data Type"), false},
        {E::Length, QStringLiteral("Length"), false},           {E::Table, QStringLiteral("Table"), true},
        {E::Max, QStringLiteral("Max cardinality"), true},      {E::Min, QStringLiteral("Min cardinality"), true},
        {E::Reference, QStringLiteral("Reference"), true},      {E::Example, QStringLiteral("Example Value"), true},
        {E::SegmentDoc, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit.toStdString());
        QvImportLinks links = allLinks();
        links.remove(c.edit);
        const QvMissingLinks missing = QvSegmentImport::CheckLinks(*edges, links, QString());
        EXPECT_EQ(missing.list, c.listed);
        EXPECT_EQ(missing.importAllowed, c.importAllowed);
    }
    // A version given as text stands in for the HL7 Version link, so nothing is listed.
    QvImportLinks noVersion = allLinks();
    noVersion.remove(E::Version);
    EXPECT_EQ(QvSegmentImport::CheckLinks(*edges, noVersion, QStringLiteral("2.5")).list, QString());
}

TEST_P(SegmentImportTest, AReportOnlyImportReportsEverySegmentAndBuildsNothing) {
    // updateSpec false: each segment is reported as not in the spec, in row order. Nothing is
    // built, the result is not marked modified, and no data type file is recorded.
    const QvSegmentImportResult result = import(QStringLiteral("seg_defs"), false);
    ASSERT_TRUE(result.ran);
    QStringList expected;
    for (const QString& segment : kSegments)
        expected << QStringLiteral("Seg not in spec: ") + segment;
    EXPECT_EQ(result.report, expected);
    EXPECT_FALSE(tree.first());
    EXPECT_FALSE(result.modified);
    EXPECT_TRUE(run.ImportDatatypeFile.isEmpty());
}

TEST_P(SegmentImportTest, AnImportNeedsADataTypeLibraryThatOpens) {
    const QvDataSet* defs = open(QStringLiteral("seg_defs"));
    ASSERT_TRUE(defs);
    // An empty data type path is refused with one beep and the "designation required" message.
    EXPECT_FALSE(run.Import(*defs, allLinks(), options(true), QString()).ran);
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Designation of data type file required for importing")});
    prompter.clear();
    const QString missing = dir.filePath(QStringLiteral("gone.mdf"));
    // A path to a file that does not exist also refuses. The message must name the path, and the
    // tree stays empty.
    EXPECT_FALSE(run.Import(*defs, allLinks(), options(true), missing).ran);
    // One message for the whole run, naming the file.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().contains(missing)) << prompter.messages().first().toStdString();
    EXPECT_FALSE(tree.first());
}

TEST_P(SegmentImportTest, AReconcileNeedsAProfileAndAsksBeforeItRemovesTheDataLinks) {
    const QvDataSet* changed = open(QStringLiteral("seg_changed"));
    ASSERT_TRUE(changed);
    int unlinked = 0;
    QvSegmentImportHooks hooks;
    hooks.unlinkAllData = [&] { ++unlinked; };
    const QvSegmentImportOptions o = options(true);
    // With no profile loaded the reconcile refuses, beeps, and asks the caller to show the first
    // page so a specification can be chosen.
    QvSegmentImportResult result = run.Reconcile(*changed, allLinks(), o, datatypes(), hooks);
    EXPECT_FALSE(result.ran);
    EXPECT_TRUE(result.showFirstPage);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Select a specification to reconcile")});
    EXPECT_EQ(prompter.beeps(), 1);

    openSample();
    const QStringList before = treeState(tree);
    prompter.clear();
    // Two questions in order. The first is answered Yes; the second, the data-links warning, is
    // answered No, which stops the run before unlinkAllData is called or any node changes.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    prompter.queueAnswer(QvPrompter::Answer::No);
    result = run.Reconcile(*changed, allLinks(), o, datatypes(), hooks);
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(prompter.messages().value(1), QStringLiteral("Any data links to spec fields will be lost. Continue?"));
    EXPECT_EQ(unlinked, 0);
    EXPECT_EQ(treeState(tree), before);

    // Answering Yes to both questions lets the reconcile run, and the data links are removed
    // exactly once.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    EXPECT_TRUE(run.Reconcile(*changed, allLinks(), o, datatypes(), hooks).ran);
    EXPECT_EQ(unlinked, 1);
}

TEST_P(SegmentImportTest, AReportOnlyReconcileOfTheSampleReportsAndChangesNothing) {
    openSample();
    const QvDataSet* changed = open(QStringLiteral("seg_changed"));
    ASSERT_TRUE(changed);
    const QStringList before = treeState(tree);
    // addSegments and addFields are set, but with updateSpec false the new field and segment are
    // only reported. The tree and the modified flag stay unchanged.
    QvSegmentImportOptions o = options(false);
    o.addSegments = o.addFields = true;
    prompter.setDefaultAnswer(QvPrompter::Answer::Yes);
    const QvSegmentImportResult result = run.Reconcile(*changed, allLinks(), o, datatypes());
    ASSERT_TRUE(result.ran);
    EXPECT_FALSE(result.modified);
    EXPECT_EQ(treeState(tree), before);
    // Worked numbers for PID.3: the sample has no table and length 250, while seg_changed has
    // table 0203 and length 99. These give the two proposals, table first, then length.
    const QStringList differences = result.report.filter(QStringLiteral("Segment: PID "));
    ASSERT_EQ(differences.size(), 2) << result.report.join(u'\n').toStdString();
    EXPECT_EQ(differences.at(0), QStringLiteral("Segment: PID PID.3 (Field) -Patient Identifier List- attribute -TABLE- "
                                                 "proposed change from -- to -0203- "));
    EXPECT_EQ(differences.at(1), QStringLiteral("Segment: PID PID.3 (Field) -Patient Identifier List- attribute -LENGTH- "
                                                 "proposed change from -250- to -99- "));
    EXPECT_TRUE(result.report.contains(QStringLiteral("Seg -PID- Field -Extra Field- not in specification")));
    EXPECT_TRUE(result.report.contains(QStringLiteral("Seg not in spec: ZXX")));
    // Four lines in all: the two PID.3 proposals, the extra field and the unknown segment ZXX.
    EXPECT_EQ(result.report.size(), 4) << result.report.join(u'\n').toStdString();
}

TEST_P(SegmentImportTest, AnUpdatingReconcileAppliesEachMethodAndMarksTheProfileModified) {
    struct Case {
        const char* fault;
        int method;
        int length;
        QString table;
    };
    // Each method is applied to PID.3's table (empty to 0203) and length (250 to 99). Methods 0
    // and 1 take both database values. Method 2 fills only the empty table, so the length stays
    // 250.
    const Case cases[] = {
        {"unconditional replacement kept a value", 0, 99, QStringLiteral("0203")},
        {"a database value did not replace the profile's", 1, 99, QStringLiteral("0203")},
        {"a value the profile has was replaced", 2, 250, QStringLiteral("0203")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The tree is cleared and the sample reopened for each case, so one method's changes never
        // carry into the next.
        QvProfileTree::clear(tree);
        openSample();
        const QvDataSet* changed = open(QStringLiteral("seg_changed"));
        ASSERT_TRUE(changed);
        QvSegmentImportOptions o = options(true);
        o.method = c.method;
        o.addSegments = o.addFields = true;
        prompter.setDefaultAnswer(QvPrompter::Answer::Yes);
        const QvSegmentImportResult result = run.Reconcile(*changed, allLinks(), o, datatypes());
        ASSERT_TRUE(result.ran);
        EXPECT_TRUE(result.modified);
        QvTreeNode* pid = samplePid();
        ASSERT_TRUE(pid);
        // 40 children: the sample's 39 PID fields (see the test below) plus Extra Field, which is
        // appended last at index 39.
        ASSERT_EQ(pid->childCount(), 40);
        const TMsgElement* pid3 = TMsgElement::Of(pid->child(2));
        EXPECT_EQ(pid3->Length(false), c.length);
        EXPECT_EQ(pid3->Table(), c.table);
        EXPECT_EQ(TMsgElement::Of(pid->child(39))->Name(), QStringLiteral("Extra Field"));
        EXPECT_TRUE(result.report.contains(QStringLiteral("Seg -PID- Field -Extra Field- added to specification")));
        EXPECT_TRUE(result.report.contains(QStringLiteral("Adding seg to spec: ZXX")));
        EXPECT_TRUE(FindSegmentNode(*TMsgElement::Of(tree.first()), QStringLiteral("ZXX")));
    }
}

// Without addSegments and addFields, an updating reconcile still runs, but PID keeps its 39 fields
// and ZXX is neither added nor mentioned in the report.
TEST_P(SegmentImportTest, AReconcileWithoutTheAddBoxesAddsNothing) {
    openSample();
    const QvDataSet* changed = open(QStringLiteral("seg_changed"));
    ASSERT_TRUE(changed);
    prompter.setDefaultAnswer(QvPrompter::Answer::Yes);
    const QvSegmentImportResult result =
        run.Reconcile(*changed, allLinks(), options(true), datatypes());
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(samplePid()->childCount(), 39);
    EXPECT_FALSE(FindSegmentNode(*TMsgElement::Of(tree.first()), QStringLiteral("ZXX")));
    EXPECT_TRUE(result.report.filter(QStringLiteral("ZXX")).isEmpty());
}

TEST_P(SegmentImportTest, TheHostileTableImportsAsTextAndTheOthersKeepTheirRows) {
    // The table name holds a double quote and a DROP statement. The import must read it as one
    // table name, give the single segment ZHX, keep the field name with its apostrophe as plain
    // text, and leave seg_defs with its row count.
    const QvSegmentImportResult result = import(QStringLiteral("seg\"; DROP TABLE seg_defs; --"), true);
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(topLevelTexts(tree), QStringList{QStringLiteral("ZHX")});
    EXPECT_EQ(TMsgElement::Of(tree.first()->child(0))->Name(), QStringLiteral("it's; DROP TABLE seg_defs; --"));
    EXPECT_EQ(segDefsRows(), 123);
}

TEST_P(SegmentImportTest, AProcedureImportsLikeATable) {
    QStringList tables, procedures, fields;
    // The alias lists both tables and procedures. On SQLite the procedure list is empty and the
    // test ends there.
    ASSERT_TRUE(source->OpenImportAlias(QStringLiteral("Links"), tables, procedures));
    if (!postgres()) {
        EXPECT_TRUE(procedures.isEmpty());  // SQLite has none
        return;
    }
    ASSERT_TRUE(source->OpenImportProcedure(QStringLiteral("seg_rows"), fields));
    // The procedure's rows come through ImportDataSet, the same path as a table. The spec name
    // takes the procedure's name in place of a table's.
    ASSERT_TRUE(run.Import(*source->ImportDataSet(), allLinks(), options(true), datatypes()).ran);
    EXPECT_EQ(topLevelTexts(tree), kSegments);
    EXPECT_EQ(header.SpecName, QStringLiteral("Links - seg_rows"));
}

TEST_P(SegmentImportTest, ASaveThatFailsLeavesTheExistingLibraryAsItWas) {
    ASSERT_TRUE(import(QStringLiteral("seg_defs"), true).ran);
    // A file already exists at the target and is filled with known bytes, so any change to it can
    // be seen.
    const QString path = dir.filePath(QStringLiteral("Kept.mcf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the library the user chose to replace");
    }
    const QByteArray before = fileBytes(path);
    // Files of this process may not grow past 16 KB while the library is written.
    rlimit saved{};
    // Lowering RLIMIT_FSIZE to 16 KB makes the library write fail partway. SIGXFSZ is ignored so
    // the failed write returns an error instead of ending the process. The hard limit is kept so
    // the soft limit can be raised back.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{16 * 1024, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = run.SaveAsSegLib(path, true);
    // The limit and the handler are restored straight after the save, so later writes in this
    // process, such as the next save, are not cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // The failed save must report false, leave the old bytes in place and show at least one
    // message.
    EXPECT_FALSE(written);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_FALSE(prompter.messages().isEmpty());
    // A save that succeeds keeps the replaced file as the backup.
    ASSERT_TRUE(run.SaveAsSegLib(path, true));
    // After a successful save, the bytes it replaced are found at the segment library backup path.
    EXPECT_EQ(fileBytes(QvLibraryFiles::segmentLibraryBackupPath(path)), before);
}

// Every test runs once per back end, named by backendName, so a failure shows which database it
// came from.
INSTANTIATE_TEST_SUITE_P(Backends, SegmentImportTest, ::testing::Values(QvTestBackend::Sqlite, QvTestBackend::Postgres),
                         [](const auto& info) { return std::string(backendName(info.param)); });

}  // namespace
