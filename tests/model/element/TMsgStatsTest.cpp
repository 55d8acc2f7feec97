/*
 * Tests TMsgStats, the message profile header: how it saves and loads its key=value list, what its
 * setters change as a side effect, and how it walks an element tree to apply cardinality and
 * conformance rules and to gather table IDs. The fixture gives each test a default delimiter set,
 * a prompter that records messages, a temporary directory for compound files, and an element tree.
 * The add helper builds that tree from elements whose cardinality is stored exactly as given. A
 * test hands the finished tree to a header through MsgTree before it calls a tree-walking method.
 */
#include "model/element/TMsgStats.h"

#include "model/text/QvDelimiterSet.h"
#include "model/element/LinkStatus.h"
#include "model/store/StorageLayer.h"
#include "model/library/THL7Table.h"
#include "model/element/TMEField.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "tests/StorageTestSupport.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The 45 keys in the order SaveToList writes them. LoadFromList reads them in this same order, so
// a key that fails to parse stops every key listed after it.
const QStringList kStatsKeys{
    "fSpecName",      "fOrgName",       "fVersion",      "fStatus",         "fMsgType",
    "fEventType",     "fOrderControl",  "fEventDesc",    "fMsgStruct",      "fCondensedSpec",
    "fConformanceType", "fAccAck",      "fAppAck",       "fMsgAckMode",     "fMSgSTType",
    "fPreConds",      "fPostConds",     "fActors",       "fFlows",          "fDerivEvents",
    "fSpecVersion",   "fQueryStatus",   "fQueryMode",    "fQryAssocSpec",   "fImpNote",
    "fReviewNote",    "fIntRevNote",    "fLocalUsage",   "fDesignNote",     "fOtherNote",
    "fIgnoreCardinalityRules", "fHL7OID", "fRole",       "fEncodeList",     "fProcRule",
    "fUsageExt",      "fWorkUsageSet",  "fETDocLink",    "fExcelParams",    "fRevLastSubBy",
    "fRevLastRevBy",  "fHL7LkUpLib",    "fMasterTableLib", "fHasLocTable",  "fQVNProfileID",
};

// The text keys with the property each one carries.
const std::vector<std::pair<QString, QString TMsgStats::*>> kTextKeys{
    {"fSpecName", &TMsgStats::SpecName},
    {"fOrgName", &TMsgStats::OrgName},
    {"fVersion", &TMsgStats::Version},
    {"fStatus", &TMsgStats::Status},
    {"fMsgType", &TMsgStats::MsgType},
    {"fEventType", &TMsgStats::EventType},
    {"fOrderControl", &TMsgStats::OrderControl},
    {"fEventDesc", &TMsgStats::EventDesc},
    {"fMsgStruct", &TMsgStats::MsgStruct},
    {"fMSgSTType", &TMsgStats::MsgStructuretype},
    {"fPreConds", &TMsgStats::PreConditions},
    {"fPostConds", &TMsgStats::PostConditions},
    {"fActors", &TMsgStats::Actors},
    {"fFlows", &TMsgStats::Flows},
    {"fDerivEvents", &TMsgStats::DerivativeEvents},
    {"fSpecVersion", &TMsgStats::SpecVersion},
    {"fQryAssocSpec", &TMsgStats::QueryAssocSpec},
    {"fImpNote", &TMsgStats::ImplementationNote},
    {"fReviewNote", &TMsgStats::ReviewNote},
    {"fIntRevNote", &TMsgStats::IntRevNote},
    {"fLocalUsage", &TMsgStats::LocalUsage},
    {"fDesignNote", &TMsgStats::DesignNote},
    {"fOtherNote", &TMsgStats::OtherNote},
    {"fHL7OID", &TMsgStats::HL7OID},
    {"fEncodeList", &TMsgStats::EncodeList},
    {"fUsageExt", &TMsgStats::UsageExt},
    {"fWorkUsageSet", &TMsgStats::WorkUsageSet},
    {"fETDocLink", &TMsgStats::ETDocLink},
    {"fRevLastSubBy", &TMsgStats::RevLastSubBy},
    {"fRevLastRevBy", &TMsgStats::RevLastRevBy},
    {"fHL7LkUpLib", &TMsgStats::HL7LkUpLib},
    {"fMasterTableLib", &TMsgStats::MasterTableLib},
    {"fQVNProfileID", &TMsgStats::QVNProfileID},
};

// Snapshot of an element's cardinality. The defaulted == lets EXPECT_EQ compare snapshots, and
// PrintTo makes a failing comparison print its fields.
struct HeaderCardinality {
    bool repeatable;
    // Printed as the maximum; the tests use 0 for an element with no maximum.
    int quantity;
    int quantityMin;
    bool operator==(const HeaderCardinality&) const = default;
};
void PrintTo(const HeaderCardinality& c, std::ostream* os) {
    *os << "{rep " << c.repeatable << ", max " << c.quantity << ", min " << c.quantityMin << '}';
}
// Reads the three getters in field order, so the result compares directly with a braced literal
// such as {false, 1, 1}.
HeaderCardinality headerCardinalityOf(const TMsgElement& e) { return {e.Repeatable(), e.Quantity(), e.QuantityMin()}; }

// Fixture members are built in declaration order and destroyed in reverse. Each scope is declared
// after the object it points to, so that object exists for the scope's whole lifetime.
class MsgStatsTest : public ::testing::Test {
protected:
    QvDelimiterSet delimiters = QvDelimiterSet::defaults();
    QvDelimiterScope scope{&delimiters};
    // Collects the messages the code under test sends to the prompter; several tests expect this
    // to stay empty.
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QTemporaryDir dir;
    QvTree tree;
    // Owns the elements; the tree nodes only hold raw pointers to them. Tests that rebuild the
    // tree clear tree and owned together.
    std::vector<std::unique_ptr<TMsgElement>> owned;
    // The header shared by a test; tests that need untouched defaults make their own local
    // TMsgStats instead.
    TMsgStats stats;

    // Runs before every test, so each test starts with the link status table initialised.
    void SetUp() override { InitLinkStatusTable(); }

    // An element whose cardinality is set as given, with no rule applied, then bound to a new node.
    TMEField* add(QvTreeNode* parent, const QString& name, TMEType kind, TMEOption usage, HeaderCardinality c,
                  const QString& table = {}) {
        auto e = std::make_unique<TMEField>();
        // Set before the cardinality setters so the raw values below are kept. The cardinality
        // test also relies on every element starting with this flag true.
        e->SetIgnoreCardinalityRules(true);
        e->SetKind(kind);
        e->SetName(name);
        SetOptionalityDirect(*e, usage);
        e->SetRepeatable(c.repeatable);
        e->SetQuantity(c.quantity);
        e->SetQuantityMin(c.quantityMin);
        e->SetTable(table);
        // The node points to the element and the element points back to its node; tests reach
        // children through TreeNode(), so both links are needed.
        QvTreeNode* node = tree.addChild(parent, name, e.get());
        e->SetTreeNode(node);
        owned.push_back(std::move(e));
        // Returns the element through the owning vector after the unique_ptr has been moved into
        // it.
        return static_cast<TMEField*>(owned.back().get());
    }

    // Files made here live in the temporary directory and go away with it when the fixture ends.
    QString path(const QString& name) const { return dir.filePath(name); }
};

// ---- stream "MsgStats" ----------------------------------------------------------------------------

TEST_F(MsgStatsTest, StreamRoundTripThroughCompoundFileKeepsEveryKey) {
    // Each value holds its own key, a space and a comma, so a swapped, split or truncated value
    // shows up on read-back.
    for (const auto& [key, field] : kTextKeys)
        stats.*field = QStringLiteral("v %1,x").arg(key);
    stats.SetCondensedSpec(true);
    stats.SetConformanceType(mcLoose);
    stats.AcceptAck = AckSU;
    stats.ApplicationAck = AckER;
    stats.AckMode = mAckImmediate;
    stats.QueryStatus = mQResp;
    stats.QueryMode = mqmRT;
    stats.Role = mrReceiver;
    stats.ProcRule = mrStrict;
    stats.SetHasLocTable(mlcNo);
    stats.SetIgnoreCardinalityRules(false);
    stats.ExportParams = QStringList{"ExImpNote=0", "ExDocPath=/home/a b/c.xls"};
    stats.UsageExt = QStringLiteral("v fUsageExt,x");  // set after the conformance type, which clears it
    stats.WorkUsageSet = QStringLiteral("v fWorkUsageSet,x");

    {
        // The storage reference lives only in this block, so the file is released before it is
        // reopened below.
        QvStorageRef root = CreateStorageFile(path("p.qvn"));
        ASSERT_TRUE(root);
        stats.SaveToStorage(root);
    }
    QvStorageRef root = OpenStorageFile(path("p.qvn"));
    ASSERT_TRUE(root);
    // Opens the stream by the name "MsgStats", which checks that SaveToStorage wrote under that
    // name.
    TOleStreamPtr stream = OpenStream(root, QStringLiteral("MsgStats"));

    TMsgStats back;
    back.SetIgnoreCardinalityRules(true);  // so that a stored "0" has to be read to end up false
    back.LoadFromStream(*stream);

    // Each text property must come back exactly, comma and space included.
    for (const auto& [key, field] : kTextKeys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(back.*field, QStringLiteral("v %1,x").arg(key));
    }
    EXPECT_TRUE(back.CondensedSpec());
    EXPECT_EQ(back.ConformanceType(), mcLoose);
    EXPECT_EQ(back.AcceptAck, AckSU);
    EXPECT_EQ(back.ApplicationAck, AckER);
    EXPECT_EQ(back.AckMode, mAckImmediate);
    EXPECT_EQ(back.QueryStatus, mQResp);
    EXPECT_EQ(back.QueryMode, mqmRT);
    EXPECT_EQ(back.Role, mrReceiver);
    EXPECT_EQ(back.ProcRule, mrStrict);
    EXPECT_EQ(back.StoredHasLocTable(), mlcNo);
    EXPECT_FALSE(back.IgnoreCardinalityRules());
    EXPECT_EQ(back.ExportParams, stats.ExportParams);
    // Neither the save nor the load may prompt the user.
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'\n').toStdString();
}

// Appends to the list without clearing it: 46 lines are the 1 existing line plus the 45 keys, in
// kStatsKeys order.
TEST_F(MsgStatsTest, SaveToListAppendsTheKeysInStreamOrder) {
    QStringList lines{"before=1"};
    stats.SaveToList(lines);
    ASSERT_EQ(lines.size(), 46);
    EXPECT_EQ(lines.first(), u"before=1");
    EXPECT_EQ(keysOf(lines.mid(1)), kStatsKeys);
}

// Enumerations are written as ordinals and flags as 1 or 0. For example, mcAll is written as 4,
// AckER as 3, and the untouched ApplicationAck default AckAL as 0.
TEST_F(MsgStatsTest, SaveToListWritesOrdinalsAndFlags) {
    stats.SetConformanceType(mcAll);
    stats.AcceptAck = AckER;
    stats.SetCondensedSpec(true);
    stats.SetHasLocTable(mlcYes);
    QStringList lines;
    stats.SaveToList(lines);
    EXPECT_EQ(QvText::valueOf(lines, "fConformanceType"), u"4");
    EXPECT_EQ(QvText::valueOf(lines, "fAccAck"), u"3");
    EXPECT_EQ(QvText::valueOf(lines, "fAppAck"), u"0");
    EXPECT_EQ(QvText::valueOf(lines, "fCondensedSpec"), u"1");
    EXPECT_EQ(QvText::valueOf(lines, "fIgnoreCardinalityRules"), u"0");
    EXPECT_EQ(QvText::valueOf(lines, "fHasLocTable"), u"1");
}

TEST_F(MsgStatsTest, LoadFillsMissingAndMalformedKeysByTheirRules) {
    struct Case {
        const char* fault;
        QStringList lines;
        std::function<void(const TMsgStats&)> check;
    };
    // In order, these cases expect: no fIgnoreCardinalityRules key gives true, and "yes" gives
    // false. No fAccAck key gives AckAL, an empty fConformanceType gives mcHL7, and an empty
    // fMsgAckMode gives mAckDeferred. Keys match without regard to case, and of two keys differing
    // only in case the first one wins. A flag of "true" gives false, and no fExcelParams key
    // restores the default export parameters.
    const std::vector<Case> cases{
        {"absent fIgnoreCardinalityRules read as false", {"fSpecName=a"},
         [](const TMsgStats& s) { EXPECT_TRUE(s.IgnoreCardinalityRules()); }},
        {"fIgnoreCardinalityRules other than 1 read as true", {"fIgnoreCardinalityRules=yes"},
         [](const TMsgStats& s) { EXPECT_FALSE(s.IgnoreCardinalityRules()); }},
        // A new header starts with AckNE: the stream's own default must win.
        {"absent fAccAck kept at the new header's AckNE", {"fSpecName=a"},
         [](const TMsgStats& s) { EXPECT_EQ(s.AcceptAck, AckAL); }},
        {"empty fConformanceType not read as mcHL7", {"fConformanceType="},
         [](const TMsgStats& s) { EXPECT_EQ(s.ConformanceType(), mcHL7); }},
        {"empty fMsgAckMode not read as deferred", {"fMsgAckMode="},
         [](const TMsgStats& s) { EXPECT_EQ(s.AckMode, mAckDeferred); }},
        {"malformed loose number not read as 0", {"fQueryMode=x", "fRole=1.5", "fProcRule=", "fQueryStatus=2"},
         [](const TMsgStats& s) {
             // Loose keys never throw on bad text. "x", "1.5" and an empty value each turn into
             // the value shown, while a plain "2" is read as mQResp.
             EXPECT_EQ(s.QueryMode, mqmNA);
             EXPECT_EQ(s.Role, mrSender);
             EXPECT_EQ(s.ProcRule, mrHL7);
             EXPECT_EQ(s.QueryStatus, mQResp);
         }},
        {"ordinal outside its enumeration not clamped",
         {"fAccAck=9", "fConformanceType=-3", "fHasLocTable=7", "fQueryMode=99", "fRole=-1"},
         [](const TMsgStats& s) {
             // Out-of-range ordinals still load without an error. For example, fAccAck=9 gives
             // AckER, which is the ack type written as 3, and fRole=-1 gives mrSender.
             EXPECT_EQ(s.AcceptAck, AckER);
             EXPECT_EQ(s.ConformanceType(), mcHL7);
             EXPECT_EQ(s.StoredHasLocTable(), mlcNo);
             EXPECT_EQ(s.QueryMode, mqmBoth);
             EXPECT_EQ(s.Role, mrSender);
         }},
        {"key looked up with case", {"fMsgSTType=ADT_A01", "FSPECNAME=upper"},
         [](const TMsgStats& s) {
             // "FSPECNAME" fills SpecName, so keys are looked up without regard to case.
             EXPECT_EQ(s.MsgStructuretype, u"ADT_A01");
             EXPECT_EQ(s.SpecName, u"upper");
         }},
        {"later duplicate key wins", {"fSpecName=first", "fspecname=second"},
         [](const TMsgStats& s) { EXPECT_EQ(s.SpecName, u"first"); }},
        {"flag other than 1 read as true", {"fCondensedSpec=true"},
         [](const TMsgStats& s) { EXPECT_FALSE(s.CondensedSpec()); }},
        {"absent fExcelParams leaves no export settings", {"fSpecName=a"},
         [](const TMsgStats& s) { EXPECT_EQ(s.ExportParams, QvProfileHeader::defaultExportParams()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TMsgStats s;
        // These start values differ from what the cases expect, so a result that merely kept the
        // start value fails the check.
        s.SetCondensedSpec(true);
        s.SetConformanceType(mcExt);
        s.AckMode = mAckImmediate;
        s.QueryStatus = mQ;
        s.ExportParams.clear();
        s.LoadFromList(c.lines);
        c.check(s);
    }
}

TEST_F(MsgStatsTest, MalformedStrictNumberStopsTheLoad) {
    // These four keys are strict: a non-integer value throws QvFormatError instead of falling back
    // to a value as the loose keys do.
    for (const QString key : {"fConformanceType", "fAccAck", "fAppAck", "fMsgAckMode"}) {
        SCOPED_TRACE(key.toStdString());
        TMsgStats s;
        EXPECT_THROW(s.LoadFromList({key + QStringLiteral("=1.5")}), QvFormatError);
    }
}

TEST_F(MsgStatsTest, BadAccAckThrowsWithEarlierKeysKept) {
    // Start values that show which keys were applied before the throw.
    stats.SpecName = QStringLiteral("old");
    stats.Version = QStringLiteral("old");
    stats.MsgStructuretype = QStringLiteral("old");
    stats.ApplicationAck = AckNE;
    // Listed out of stream order on purpose. In kStatsKeys order, fSpecName, fVersion and
    // fConformanceType come before fAccAck, while fAppAck and fMSgSTType come after it.
    const QStringList lines{"fMSgSTType=new", "fAppAck=2", "fAccAck=abc", "fConformanceType=3", "fSpecName=new",
                            "fVersion=2.5"};
    try {
        stats.LoadFromList(lines);
        // Reached only if LoadFromList returned normally.
        FAIL() << "no exception";
    } catch (const QvFormatError& e) {
        // The message names both the bad value and its key.
        EXPECT_EQ(e.message(), u"'abc' is not a valid integer value (key fAccAck)");
    }
    // Read in stream order: everything before fAccAck is in, everything after it is not.
    EXPECT_EQ(stats.SpecName, u"new");
    EXPECT_EQ(stats.Version, u"2.5");
    // The stored 3 was read before the failing key and turns into mcExt.
    EXPECT_EQ(stats.ConformanceType(), mcExt);
    // fAppAck=2 and fMSgSTType=new come after fAccAck in stream order, so they were never applied.
    EXPECT_EQ(stats.ApplicationAck, AckNE);
    EXPECT_EQ(stats.MsgStructuretype, u"old");
}

TEST_F(MsgStatsTest, EmptyProfileIdGetsAnIdentifierThatStays) {
    QStringList first;
    stats.SaveToList(first);
    const QString id = QvText::valueOf(first, "fQVNProfileID");
    // An empty ID is replaced on save by an uppercase 8-4-4-4-12 hexadecimal identifier.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(id).hasMatch()) << id.toStdString();
    // The generated ID is kept in the property, so the second save writes the same value.
    EXPECT_EQ(stats.QVNProfileID, id);
    QStringList second;
    stats.SaveToList(second);
    EXPECT_EQ(QvText::valueOf(second, "fQVNProfileID"), id);

    TMsgStats loaded;
    // Loading an empty ID also creates a new one, different from the ID made above.
    loaded.LoadFromList({"fQVNProfileID="});
    EXPECT_FALSE(loaded.QVNProfileID.isEmpty());
    EXPECT_NE(loaded.QVNProfileID, id);
    // A list that carries an ID sets that ID, replacing the generated one.
    loaded.LoadFromList(second);
    EXPECT_EQ(loaded.QVNProfileID, id);
}

TEST_F(MsgStatsTest, ExportParamsSurviveSaveAndLoadAsCommaText) {
    // A new header's nine default export parameters.
    EXPECT_EQ(stats.ExportParams,
              (QStringList{"ExImpNote=-1", "ExLocNote=-1", "ExRef=-1", "ExExVal=-1", "ExMsgElem=-1", "ExQVNNote=-1",
                           "ExQVNQues=-1", "ExDocPath=", "ExSheet="}));
    // Values with a space, a comma and embedded quotes, to test the comma-text quoting.
    stats.ExportParams = QStringList{"ExImpNote=0", "ExDocPath=/home/a b/c,d.xls", "ExSheet=\"Q\""};
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    stats.SaveToStringStream(buffer);
    // An item with a space, comma or quote is wrapped in quotes, and inner quotes are doubled:
    // ExSheet="Q" is written as "ExSheet=""Q""", while ExImpNote=0 stays bare.
    EXPECT_EQ(QvText::valueOf(QvStorageLayer::listFromStreamBytes(buffer.data()), "fExcelParams"),
              u"ExImpNote=0,\"ExDocPath=/home/a b/c,d.xls\",\"ExSheet=\"\"Q\"\"\"");
    // Rewinds the buffer so the load reads from the start of what was just written.
    buffer.seek(0);
    TMsgStats back;
    back.LoadFromStream(buffer);
    EXPECT_EQ(back.ExportParams, stats.ExportParams);
}

// ---- setters with rules -------------------------------------------------------------------------------

TEST_F(MsgStatsTest, ConformanceTypeOtherThanExtendedClearsUsageExtensions) {
    // Tries every conformance type ordinal. Only mcExt keeps UsageExt and WorkUsageSet; each other
    // type empties both.
    for (int type = 0; type < kConformanceTypeCount; ++type) {
        SCOPED_TRACE(QvProfileHeader::conformanceTypeText(TConformanceType(type)).toStdString());
        TMsgStats s;
        s.UsageExt = QStringLiteral("X=Extra");
        s.WorkUsageSet = QStringLiteral("R,O,X");
        s.SetConformanceType(TConformanceType(type));
        EXPECT_EQ(s.ConformanceType(), type);
        const bool kept = type == mcExt;
        EXPECT_EQ(s.UsageExt, kept ? QStringLiteral("X=Extra") : QString());
        EXPECT_EQ(s.WorkUsageSet, kept ? QStringLiteral("R,O,X") : QString());
    }
}

TEST_F(MsgStatsTest, CondensedSpecClearsMissingLibraries) {
    // Turning condensed spec off also clears MissingLibraries.
    stats.MissingLibraries = true;
    stats.SetCondensedSpec(false);
    EXPECT_FALSE(stats.MissingLibraries);
    EXPECT_FALSE(stats.CondensedSpec());
}

TEST_F(MsgStatsTest, IgnoreCardinalityRulesReachesEveryElement) {
    // Each element's cardinality breaks a rule of its usage, so an applied rule shows.
    TMEField* msg = add(nullptr, "ADT_A01", meMsg, meRequired, {false, 1, 1});
    TMEField* seg = add(msg->TreeNode(), "PID", meSeg, meRequired, {false, 3, 0});
    TMEField* optional = add(seg->TreeNode(), "PID.2", meFld, meOptional, {true, 1, 1});
    TMEField* notUsed = add(seg->TreeNode(), "PID.3", meFld, meNotUsed, {true, 5, 2});
    const std::vector<TMEField*> all{msg, seg, optional, notUsed};
    std::vector<HeaderCardinality> stale;
    for (TMEField* e : all)
        stale.push_back(headerCardinalityOf(*e));
    tree.setSelected(optional->TreeNode());
    stats.MsgTree = &tree;

    // A new header already has the flag false, so setting false again changes nothing and every
    // element keeps the true that add gave it.
    stats.SetIgnoreCardinalityRules(false);  // unchanged: the elements are not touched
    for (TMEField* e : all)
        EXPECT_TRUE(e->IgnoreCardinalityRules());

    // Setting true copies the flag to each element in MsgTree and leaves every stored cardinality
    // as it was.
    stats.SetIgnoreCardinalityRules(true);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(all[i]->IgnoreCardinalityRules());
        EXPECT_EQ(headerCardinalityOf(*all[i]), stale[i]) << i;
    }

    // Setting false clears the flag on each element and rewrites cardinality by usage. The
    // required segment goes from {false,3,0} to {false,1,1}, the optional field from {true,1,1} to
    // {true,2,0}, and the not-used field from {true,5,2} to {false,0,0}.
    stats.SetIgnoreCardinalityRules(false);
    for (TMEField* e : all)
        EXPECT_FALSE(e->IgnoreCardinalityRules());
    EXPECT_EQ(headerCardinalityOf(*seg), (HeaderCardinality{false, 1, 1}));
    EXPECT_EQ(headerCardinalityOf(*optional), (HeaderCardinality{true, 2, 0}));
    EXPECT_EQ(headerCardinalityOf(*notUsed), (HeaderCardinality{false, 0, 0}));
    // The segment is left in use, and the tree selection is unchanged.
    EXPECT_TRUE(seg->InUse());
    EXPECT_EQ(tree.selected(), optional->TreeNode());
}

TEST_F(MsgStatsTest, ApplyRepetitionCardinalityTouchesOnlyRepeatedElements) {
    // Runs once with the rules applied and once with them ignored, rebuilding the tree each time.
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "rules ignored" : "rules applied");
        tree.clear();
        owned.clear();
        TMEField* msg = add(nullptr, "ADT_A01", meMsg, meRequired, {false, 1, 1});
        TMEField* pid = add(msg->TreeNode(), "PID", meSeg, meRequired, {false, 1, 1});
        // A second PID marked as a repetition, so the first PID counts as a repeated segment.
        TMEField* rep = add(msg->TreeNode(), "PID", meSeg, meRequired, {false, 1, 1});
        rep->SetIsRep(true);
        // Optional with no maximum breaks a rule: it must stay so, not being repeated.
        TMEField* nk1 = add(msg->TreeNode(), "NK1", meSeg, meOptional, {false, 0, 0});
        tree.setSelected(nk1->TreeNode());

        TMsgStats s;
        s.SetIgnoreCardinalityRules(ignored);
        s.MsgTree = &tree;
        s.ApplyRepetitionCardinality();

        // With the rules applied, the repeated PID becomes {true,0,1}; with the rules ignored it
        // keeps {false,1,1}.
        EXPECT_EQ(headerCardinalityOf(*pid), (ignored ? HeaderCardinality{false, 1, 1} : HeaderCardinality{true, 0, 1}));
        // NK1 has no repetition, so its rule-breaking {false,0,0} stays in both passes.
        EXPECT_EQ(headerCardinalityOf(*nk1), (HeaderCardinality{false, 0, 0}));
        EXPECT_EQ(tree.selected(), nk1->TreeNode());
    }
}

// ---- tables ---------------------------------------------------------------------------------------------

TEST_F(MsgStatsTest, CollectUsedTablesSkipsNotSupportedBranches) {
    // The tree places tables 0002, 0005 and 0001 under used elements, repeats 0002, and puts 0098
    // and 0099 under elements whose usage is not-used.
    TMEField* msg = add(nullptr, "ADT_A01", meMsg, meRequired, {false, 1, 1});
    TMEField* pid = add(msg->TreeNode(), "PID", meSeg, meRequired, {false, 1, 1});
    add(pid->TreeNode(), "PID.8", meFld, meOptional, {false, 1, 0}, "0002");
    TMEField* pid10 = add(pid->TreeNode(), "PID.10", meFld, meOptional, {false, 1, 0}, "0005");
    add(pid10->TreeNode(), "PID.10.1", meComp, meOptional, {false, 1, 0}, "0001");
    add(pid->TreeNode(), "PID.15", meFld, meOptional, {false, 1, 0}, "0002");
    add(pid->TreeNode(), "PID.16", meFld, meNotUsed, {false, 0, 0}, "0098");
    TMEField* nk1 = add(msg->TreeNode(), "NK1", meSeg, meNotUsed, {false, 0, 0});
    add(nk1->TreeNode(), "NK1.3", meFld, meOptional, {false, 1, 0}, "0099");
    stats.MsgTree = &tree;
    // A leftover entry that collection must drop.
    stats.AddUsedTable(QStringLiteral("stale"));

    stats.CollectUsedTables();
    // The result is the distinct tables in ascending order, not in tree order. The stale entry and
    // both not-used branches, including NK1.3 below the not-used NK1, are left out.
    EXPECT_EQ(stats.UsedTables(), (QStringList{"0001", "0002", "0005"}));
}

TEST_F(MsgStatsTest, ListUsedTablesAppendsTheXmlOfStoredTables) {
    // A table library holding only table 0001, with one element.
    QvStorageRef library = CreateStorageFile(path("tables.qvt"));
    ASSERT_TRUE(library);
    THL7Table sex;
    sex.TID = QStringLiteral("0001");
    sex.Name = QStringLiteral("Administrative Sex");
    auto male = std::make_unique<THL7TableElement>();
    male->Code = QStringLiteral("M");
    male->Description = QStringLiteral("Male");
    sex.AddElement(QStringLiteral("Male=M"), std::move(male));
    sex.SaveToStorage(library, sex.TID);

    TMEField* msg = add(nullptr, "ADT_A01", meMsg, meRequired, {false, 1, 1});
    add(msg->TreeNode(), "PID.8", meFld, meOptional, {false, 1, 0}, "1");  // found only once normalised
    add(msg->TreeNode(), "PID.9", meFld, meOptional, {false, 1, 0}, "0777");  // not in the library
    stats.MsgTree = &tree;
    stats.HL7TableStg = library;

    QStringList lines{"<head>"};
    // Appends after the existing "<head>" line, and only for tables found in HL7TableStg.
    stats.ListUsedTables(lines);

    std::unique_ptr<THL7Table> stored;
    ASSERT_TRUE(LoadTable(library, QStringLiteral("0001"), stored));
    // The expected lines are the head plus the XML of table 0001 as loaded back from the library;
    // nothing is added for 0777.
    QStringList expected{"<head>"};
    stored->WriteXml(expected);
    EXPECT_EQ(lines, expected);
    // Makes sure some XML was written, so the check above cannot pass on two lists that hold only
    // the head.
    EXPECT_GT(lines.size(), 2);
}

// ---- local tables ---------------------------------------------------------------------------------------

TEST_F(MsgStatsTest, HasLocTableLooksIntoTheProfileFileUnlessStored) {
    {
        // with.qvn holds a "Tables" sub-storage; without.qvn holds only a saved header.
        QvStorageRef withTables = CreateStorageFile(path("with.qvn"));
        ASSERT_TRUE(withTables);
        ASSERT_TRUE(CreateSubStorage(withTables, QStringLiteral("Tables")));
        QvStorageRef without = CreateStorageFile(path("without.qvn"));
        ASSERT_TRUE(without);
        stats.SaveToStorage(without);
    }
    struct Case {
        const char* fault;
        QString file;
        TMPHasLocTbl stored;
        TMPHasLocTbl expected;
    };
    // With mlcUnk stored, HasLocTable looks in ProfileFile: the file with Tables gives mlcYes, the
    // file without gives mlcNo, and a missing file gives mlcUnk. A stored mlcNo is returned
    // without looking at the file.
    const std::vector<Case> cases{
        {"sub-storage Tables not seen", path("with.qvn"), mlcUnk, mlcYes},
        {"file without Tables taken as having them", path("without.qvn"), mlcUnk, mlcNo},
        {"missing file not unknown", path("missing.qvn"), mlcUnk, mlcUnk},
        {"stored value not preferred", path("with.qvn"), mlcNo, mlcNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TMsgStats s;
        s.ProfileFile = c.file;
        s.SetHasLocTable(c.stored);
        EXPECT_EQ(s.HasLocTable(), c.expected);
        // The value worked out from the file is not stored; StoredHasLocTable still returns what
        // was set.
        EXPECT_EQ(s.StoredHasLocTable(), c.stored);
    }
    // Even the missing file raises no prompt.
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'\n').toStdString();
}

// ---- the rest ---------------------------------------------------------------------------------------------

TEST_F(MsgStatsTest, NewHeaderDefaults) {
    // A new header's starting values, including the three key lists, which are compared verbatim.
    EXPECT_EQ(stats.AcceptAck, AckNE);
    EXPECT_EQ(stats.ApplicationAck, AckAL);
    EXPECT_TRUE(stats.CaselessRegex);
    EXPECT_FALSE(stats.IgnoreCardinalityRules());
    EXPECT_EQ(stats.StoredHasLocTable(), mlcUnk);
    EXPECT_FALSE(stats.Differences());
    EXPECT_EQ(stats.ConformanceType(), mcHL7);
    EXPECT_EQ(stats.ConformanceKeys, u"fAccAck,fAppAck,fAppAck,fStatic,fDynamic,fMsgAckMode,fMsgStType");
    EXPECT_EQ(stats.SpecificationKeys,
              u"fOrgName,fVersion,fSpecVersion,fSpecName,fStatus,fConformanceType,fRole,fHL7OID,fProcRule");
    EXPECT_EQ(stats.MessageKeys, u"fMsgType,fEventType,fOrderControl,fEventDesc,fMsgStruct");
    // A new header returns no tree statistics.
    EXPECT_EQ(stats.GetTreeStats(false), nullptr);
}

TEST_F(MsgStatsTest, StringPropertyNamesCompareWithoutCase) {
    stats.ImplementationNote = QStringLiteral("impl");
    stats.UsageExt = QStringLiteral("X=Extra");
    QString value;
    // Property names match without regard to case.
    ASSERT_TRUE(stats.stringProperty(QStringLiteral("implementationnote"), value));
    EXPECT_EQ(value, u"impl");
    ASSERT_TRUE(stats.stringProperty(QStringLiteral("USAGEEXT"), value));
    EXPECT_EQ(value, u"X=Extra");
    // AcceptAck is not a string property, so the lookup fails.
    EXPECT_FALSE(stats.stringProperty(QStringLiteral("AcceptAck"), value));
}

TEST_F(MsgStatsTest, EnumerationTexts) {
    EXPECT_EQ(QvProfileHeader::conformanceTypeText(mcLoose), u"Conformance with Optionality");
    EXPECT_EQ(QvProfileHeader::conformanceTypeRegistryText(mcStrict), u"Implementable");
    EXPECT_EQ(QvProfileHeader::conformanceTypeRegistryText(mcAll), u"None");
    EXPECT_EQ(QvProfileHeader::msgAckTypeText(AckSU), u"SU");
    EXPECT_EQ(QvProfileHeader::msgAckModeText(mAckImmediate), u"Immediate");
    EXPECT_EQ(QvProfileHeader::msgQueryStatusText(mQResp), u"Response");
    EXPECT_EQ(QvProfileHeader::msgQueryModeText(mqmRT), u"Real Time");
    EXPECT_EQ(QvProfileHeader::roleTypeText(mrReceiver), u"Receiver");
    EXPECT_EQ(QvProfileHeader::processingRuleText(mrStrict), u"Strict");
    // An ack type ordinal past AckER, the type written as 3, has no text and gives an empty
    // string.
    EXPECT_EQ(QvProfileHeader::msgAckTypeText(TMsgAckType(4)), QString());
}

}  // namespace

// ---- conformance rules -----------------------------------------------------------------------------------

TEST_F(MsgStatsTest, ConformanceRulesOfEachTypeChangeUsageAndUse) {
    // Holds a conformance type, the starting usage of PID.3 and PID.3.1, and whether PID.3 starts
    // in use. Then come the usages and in-use states expected afterwards, plus the expected usage
    // of the optional NK1 segment.
    struct Row {
        const char* fault;
        TConformanceType type;
        TMEOption field, component;
        bool fieldInUse;
        TMEOption wantField, wantComponent;
        bool wantFieldInUse, wantComponentInUse;
        TMEOption wantSegment;
    };
    // Under mcLoose, mcAll and mcStrict, the optional NK1 becomes meReqEmpty. Under mcHL7 and
    // mcExt, every usage and in-use state stays as it was.
    const std::vector<Row> rows{
        {"a backward field is not made NS", mcLoose, meBackward, meOptional, false, meNotUsed, meOptional, false, false,
         meReqEmpty},
        {"a withdrawn component below a field in use keeps its usage", mcAll, meRequired, meWithdrawn, true, meRequired,
         meNotUsed, true, false, meReqEmpty},
        {"a conditional field is not set in use", mcLoose, meCondEmpty, meOptional, false, meCondEmpty, meReqEmpty, true,
         true, meReqEmpty},
        {"an optional component of a field used once keeps O", mcLoose, meRequired, meOptional, true, meRequired,
         meRequired, true, true, meReqEmpty},
        {"under strict an optional field out of use keeps O", mcStrict, meOptional, meOptional, false, meNotUsed,
         meOptional, false, false, meReqEmpty},
        {"under strict an optional field in use keeps O", mcStrict, meOptional, meOptional, true, meReqEmpty, meReqEmpty,
         true, true, meReqEmpty},
        {"HL7 profiles are changed", mcHL7, meBackward, meOptional, false, meBackward, meOptional, false, false,
         meOptional},
        {"extended profiles are changed", mcExt, meUnknown, meOptional, true, meUnknown, meOptional, true, false,
         meOptional},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        tree.clear();
        owned.clear();
        // A fresh tree for each row: message, PID with field PID.3 and component PID.3.1, and an
        // optional NK1 beside PID.
        TMEField* msg = add(nullptr, "ADT_A01", meMsg, meRequired, {false, 1, 1});
        TMEField* pid = add(msg->TreeNode(), "PID", meSeg, meRequired, {false, 1, 1});
        TMEField* field = add(pid->TreeNode(), "PID.3", meFld, row.field, {false, 1, 0});
        TMEField* component = add(field->TreeNode(), "PID.3.1", meComp, row.component, {false, 1, 0});
        TMEField* nk1 = add(msg->TreeNode(), "NK1", meSeg, meOptional, {false, 1, 0});
        // Set after add, since each row chooses whether the field starts in use.
        field->SetInUse(row.fieldInUse);
        tree.setSelected(component->TreeNode());
        // The type is set before MsgTree, and ApplyConformanceRules then reads both.
        stats.SetConformanceType(row.type);
        stats.MsgTree = &tree;

        stats.ApplyConformanceRules();

        // For example, mcStrict with an optional PID.3 in use gives meReqEmpty for both the field
        // and the component, and both end up in use.
        EXPECT_EQ(field->Optionality(), row.wantField);
        EXPECT_EQ(field->InUse(), row.wantFieldInUse);
        EXPECT_EQ(component->Optionality(), row.wantComponent);
        EXPECT_EQ(component->InUse(), row.wantComponentInUse);
        EXPECT_EQ(nk1->Optionality(), row.wantSegment);
        // Applying the rules keeps the selected node.
        EXPECT_EQ(tree.selected(), component->TreeNode());
    }
}

TEST_F(MsgStatsTest, ConformanceRulesToTreeWorkOnTheGivenTreeNotMsgTree) {
    TMEField* msg = add(nullptr, "ADT_A01", meMsg, meRequired, {false, 1, 1});
    TMEField* nk1 = add(msg->TreeNode(), "NK1", meSeg, meOptional, {false, 1, 0});
    QvTree other;
    // MsgTree points at an empty tree, so any change must come from the tree passed in below.
    stats.MsgTree = &other;
    stats.SetConformanceType(mcLoose);

    stats.ApplyConformanceRulesToTree(tree);
    // Under mcLoose, the optional NK1 in the passed tree becomes meReqEmpty.
    EXPECT_EQ(nk1->Optionality(), meReqEmpty);
}
