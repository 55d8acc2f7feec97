/*
 * Checks the table-constraint session that a field profile's tables are edited in. SetUp writes a
 * small master table file, attaches it through QvMasterTables and builds a profile whose fields
 * name tables. FillTableConstraintTrees then builds a local tree of the tables the profile uses
 * and a master tree of the whole master file. The tests copy codes from master to local, with link
 * states on both sides; edit, batch-add and delete codes; and save the local library through
 * QvMasterTables and read it back. The session must be filled before any edit, and tables must be
 * named before a save succeeds.
 */
#include "libraries/QvTableConstraint.h"

#include "engine/profile/QvProfileTree.h"
#include "libraries/QvTableEditing.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/text/TextRoutines.h"
#include "tests/QvEngineFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The master file: 0001 with F and M, 0002 with S.
void writeMaster(const QString& path) {
    QvTree tree;
    // Each table node is given ownership of its THL7Table, and its codes become child nodes whose
    // text is derived from code and description (for example "F - Female").
    const auto add = [&](const char* id, const char* name, std::initializer_list<std::pair<const char*, const char*>> codes) {
        auto table = std::make_unique<THL7Table>();
        table->TID = QString::fromUtf8(id);
        table->Name = QString::fromUtf8(name);
        QvTreeNode* node = QvTableFiles::addTableNode(tree, std::move(table), false);
        for (const auto& [code, description] : codes) {
            auto* data = new QvTableElementNodeData;
            data->element.Code = QString::fromUtf8(code);
            data->element.Description = QString::fromUtf8(description);
            tree.addChild(node, QvTableFiles::tableElementNodeText(data->element), data);
        }
    };
    add("0001", "Administrative Sex", {{"F", "Female"}, {"M", "Male"}});
    add("0002", "Marital Status", {{"S", "Single"}});
    // clearTableTree frees the nodes' data once the file is written.
    QvTableFiles::save(path, tree);
    QvTableFiles::clearTableTree(tree);
}

class TableConstraintTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // LibDir and the master file path must be set before the master is written and attached,
        // since both are read through settings.
        settings.LibDir = dir.filePath(QStringLiteral("Lib")) + u'/';
        settings.HL7Table = dir.filePath(QStringLiteral("HL7Master.qvt"));
        ASSERT_TRUE(QDir().mkpath(settings.LibDir));
        writeMaster(settings.HL7Table);
        tables.settings = &settings;
        tables.AttachMasterTables(&header, nullptr);
        ASSERT_TRUE(header.DeafaultTableStg);
        // The profile: PID uses 0001, 0002 and 9999; 0003 only inside the not-supported ZNS.
        profile.setOwnsData(true);
        QvTreeNode* root = add(nullptr, meMsg, "ADT_A01", "", meRequired);
        QvTreeNode* pid = add(root, meSeg, "PID", "", meRequired);
        // "1" and "0001" name the same table: the local tree gets a single 0001 node for both
        // fields.
        add(pid, meFld, "Sex", "1", meOptional);
        add(pid, meFld, "Marital", "0002", meOptional);
        add(pid, meFld, "Site", "9999", meOptional);
        add(pid, meFld, "Sex again", "0001", meOptional);
        // ZNS is not used, so its table 0003 never reaches the local tree.
        add(add(root, meSeg, "ZNS", "", meNotUsed), meFld, "Event", "0003", meOptional);
        NormaliseProfileTree(profile, false);
    }

    // Every node, message and segments included, is a TMEField whose kind is set afterwards; the
    // node text is the element's name.
    QvTreeNode* add(QvTreeNode* parent, TMEType kind, const char* name, const char* table, TMEOption usage) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(QString::fromUtf8(name));
        e->SetTable(QString::fromUtf8(table));
        SetOptionalityDirect(*e, usage);
        return profile.addChild(parent, e->Name(), e);
    }

    // The name passed here is compared with header.MasterTableLib; a mismatch prompts, as the last
    // test shows.
    void fill() { ASSERT_TRUE(session.FillTableConstraintTrees(profile, header, QStringLiteral("HL7Master.qvt"))); }
    QvTreeNode* localTable(int i) const { return session.local.topLevel(i); }

    QTemporaryDir dir;
    QvMasterTables tables;
    QvTree profile;
    QvTableConstraint session;
};

TEST_F(TableConstraintTest, UsedTablesGiveLocalNodesWithoutCodesAndAPlaceholder) {
    fill();
    EXPECT_EQ(session.local.outlineLines(),
              (QStringList{"0001 - Administrative Sex", "0002 - Marital Status", "9999 - ?????"}));
    EXPECT_EQ(session.master.outlineLines(), (QStringList{"0001 - Administrative Sex", "\tF - Female", "\tM - Male",
                                                          "0002 - Marital Status", "\tS - Single"}));
    EXPECT_EQ(QvTableFiles::nodeTable(localTable(2))->TType, ttLocal);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();

    QvTreeNode* unnamed = nullptr;
    // The save refuses while 9999 has no name, and hands that node back through the out pointer.
    EXPECT_FALSE(tables.SaveLocalTableLibrary(session.local, &header, &unnamed));
    EXPECT_EQ(unnamed, localTable(2));
    EXPECT_EQ(prompter.messages(), QStringList{"All Local Tables must be named"});
}

TEST_F(TableConstraintTest, CopiedCodesAreAddedOnceLinkedAndDeletedOnBothSides) {
    fill();
    // Child 1 of master table 0001 is "M - Male".
    QvTreeNode* male = session.master.topLevel(0)->child(1);
    EXPECT_EQ(session.CopyMasterTableElements({male}), localTable(0));
    // Copying the same code twice returns the same local table, and the second copy adds nothing.
    EXPECT_EQ(session.CopyMasterTableElements({male}), localTable(0));
    ASSERT_EQ(localTable(0)->childCount(), 1);  // the second copy found "M - Male" there
    QvTreeNode* copy = localTable(0)->child(0);
    EXPECT_EQ(copy->text(), QStringLiteral("M - Male"));
    EXPECT_EQ(copy->stateIndex(), QvTableStates::InBoth);
    EXPECT_EQ(male->stateIndex(), QvTableStates::InBoth);
    // The last row of codeRows is the main-table membership: "True" on the local copy and "NA" on
    // the master side.
    EXPECT_EQ(session.codeRows(copy).last(), QStringLiteral("True"));
    EXPECT_EQ(session.codeRows(male).last(), QStringLiteral("NA"));
    EXPECT_TRUE(session.localChanged);

    // A main-table member cannot be edited.
    EXPECT_FALSE(session.setCodeAttribute(copy, QvCodeRow::Description, QStringLiteral("Man")));

    // A selection with a table node removes nothing; the code alone goes, with both links.
    EXPECT_EQ(session.deleteTableElements({copy, localTable(0)}), 0);
    EXPECT_EQ(session.deleteTableElements({copy}), 1);
    EXPECT_EQ(localTable(0)->childCount(), 0);
    EXPECT_EQ(male->stateIndex(), -1);
    EXPECT_EQ(session.CopyMasterTableElements({male}), localTable(0));
    EXPECT_EQ(localTable(0)->childCount(), 1);

    // A whole master table copies its missing codes and completes it.
    session.CopyMasterTableElements({session.master.topLevel(0)});
    EXPECT_EQ(localTable(0)->childCount(), 2);
    EXPECT_EQ(session.master.topLevel(0)->stateIndex(), QvTableStates::InBoth);
}

TEST_F(TableConstraintTest, NotValidatedMarksBothTableNodes) {
    fill();
    // setNoLookup sets the table's NoLookup flag and marks the local and master table nodes
    // together; clearing it resets both to -1.
    session.setNoLookup(localTable(0), true);
    EXPECT_TRUE(QvTableFiles::nodeTable(localTable(0))->NoLookup);
    EXPECT_EQ(localTable(0)->stateIndex(), QvTableStates::NotValidated);
    EXPECT_EQ(session.master.topLevel(0)->stateIndex(), QvTableStates::NotValidated);
    session.setNoLookup(localTable(0), false);
    EXPECT_EQ(localTable(0)->stateIndex(), -1);
    EXPECT_EQ(session.master.topLevel(0)->stateIndex(), -1);
}

TEST_F(TableConstraintTest, EditingRules) {
    fill();
    // Only a table that is no main-library member takes a name.
    EXPECT_FALSE(session.setTableName(localTable(0), QStringLiteral("Renamed")));
    ASSERT_TRUE(session.setTableName(localTable(2), QStringLiteral("Site codes")));
    EXPECT_EQ(localTable(2)->text(), QStringLiteral("9999 - Site codes"));

    const QDateTime now(QDate(2026, 3, 4), QTime(10, 0));
    // The new code is stamped with the given time. The master tree takes no new codes, so that
    // call returns null.
    QvTreeNode* code = session.addNewTableElement(localTable(2), now);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->parent(), localTable(2));
    EXPECT_EQ(QvDayNumbers::toDateTime(QvTableFiles::nodeTableElement(code)->CreateDate), now);
    EXPECT_EQ(session.addNewTableElement(session.master.topLevel(0), now), nullptr);

    struct Case {
        const char* fault;
        QvCodeRow row;
        QString text;
        bool changes;
        QString nodeText;
    };
    const QString shortDate = QLocale().toString(QDate(2025, 1, 2), QLocale::ShortFormat);
    // Cases run in order on the same code. Each result says whether the stored value changed, and
    // the node text always reads "code - description". Source and usage accept only their
    // pick-list texts, and a text that is not a date leaves the create date unchanged.
    const std::vector<Case> cases{
        {"code stored", QvCodeRow::Code, "A", true, "A - "},
        {"an unchanged code changes nothing", QvCodeRow::Code, "A", false, "A - "},
        {"description in the node text", QvCodeRow::Description, "Alpha", true, "A - Alpha"},
        {"source by its pick-list text", QvCodeRow::Source, "SDO", true, "A - Alpha"},
        {"a source outside the list", QvCodeRow::Source, "Nobody", false, "A - Alpha"},
        {"usage by its pick-list text", QvCodeRow::Usage, "Withdrawn", true, "A - Alpha"},
        {"create date in the short format", QvCodeRow::CreateDate, shortDate, true, "A - Alpha"},
        {"no date is no change", QvCodeRow::CreateDate, "not a date", false, "A - Alpha"},
        {"deprecated is read-only", QvCodeRow::Deprecated, "True", false, "A - Alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(session.setCodeAttribute(code, c.row, c.text), c.changes);
        EXPECT_EQ(code->text(), c.nodeText);
    }
    const QStringList rows = session.codeRows(code);
    EXPECT_EQ(rows.at(int(QvCodeRow::Source)), QStringLiteral("SDO"));
    EXPECT_EQ(rows.at(int(QvCodeRow::Usage)), QStringLiteral("Withdrawn"));
    EXPECT_EQ(rows.at(int(QvCodeRow::CreateDate)), shortDate);
    // A code added in the session is no main-table member, so this row reads "False".
    EXPECT_EQ(rows.at(int(QvCodeRow::MemberMainTable)), QStringLiteral("False"));
    // A two-digit year (en_US writes "1/2/25") is this century's, as the report's filter reads it.
    const QLocale was;
    // The default locale is switched to en_US for a two-digit-year short date. It is restored
    // before the ASSERT, so a failure cannot leave the locale changed.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDate recent(QDate::currentDate().year() - 1, 1, 2);
    const bool stored = session.setCodeAttribute(code, QvCodeRow::CreateDate, QLocale().toString(recent, QLocale::ShortFormat));
    QLocale::setDefault(was);
    ASSERT_TRUE(stored);
    EXPECT_EQ(QvDayNumbers::toDateTime(QvTableFiles::nodeTableElement(code)->CreateDate).date(), recent);
    EXPECT_EQ(QvTableConstraint::tableRows(*QvTableFiles::nodeTable(localTable(2)), false),
              (QStringList{"9999", "Site codes", "Local", "Local General Code - 99zzz or L", "False", "", "False"}));
}

TEST_F(TableConstraintTest, BatchLinesBecomeCodesAndATableWithoutCodesSavesItsLine) {
    fill();
    const QDateTime now(QDate(2026, 3, 4), QTime(9, 30));
    const QChar sep = QvTableEditing::kBatchSeparator;
    // Each line is a description, the separator, then a code; the code is trimmed, so " N "
    // becomes "N", and the node reads "N - North".
    const QList<QvTreeNode*> added = session.addBatchElements(
        localTable(2), {QStringLiteral("North") + sep + QStringLiteral(" N "), QStringLiteral("South") + sep + u'S'},
        nullptr, now);
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added.at(0)->text(), QStringLiteral("N - North"));
    EXPECT_EQ(QvDayNumbers::toDateTime(QvTableFiles::nodeTableElement(added.at(1))->CreateDate), now);
    THL7TableElement defaults;
    defaults.Usage = tuRequired;
    defaults.CreatorName = QStringLiteral("ana");
    const QList<QvTreeNode*> more = session.addBatchElements(localTable(2), {QStringLiteral("East") + sep + u'E'},
                                                             &defaults, now);
    ASSERT_EQ(more.size(), 1);
    EXPECT_EQ(QvTableFiles::nodeTableElement(more.at(0))->Usage, tuRequired);
    // With a defaults record, usage comes from the defaults and the create date stays 0 instead of
    // the given time.
    EXPECT_EQ(QvTableFiles::nodeTableElement(more.at(0))->CreateDate, 0);

    session.setTableName(localTable(2), QStringLiteral("Site codes"));
    ASSERT_TRUE(tables.SaveLocalTableLibrary(session.local, &header));
    QStringList lines;
    // 0002 was never given codes; its Elements stream holds a single "No suggested values=" line.
    LoadListFromStream(OpenSubStorage(header.LocalTableStg, QStringLiteral("0002")), QStringLiteral("Elements"), lines);
    EXPECT_EQ(lines, QStringList{"No suggested values="});
}

TEST_F(TableConstraintTest, AnInstalledLibraryIsReadBackAndMatched) {
    fill();
    session.CopyMasterTableElements({session.master.topLevel(0)->child(1)});
    session.setTableName(localTable(2), QStringLiteral("Site codes"));
    // The library is saved with M copied into 0001 and 9999 named, then read back by a new
    // session.
    ASSERT_TRUE(tables.SaveLocalTableLibrary(session.local, &header));

    QvTableConstraint again;
    ASSERT_TRUE(again.FillTableConstraintTrees(profile, header, QStringLiteral("HL7Master.qvt")));
    EXPECT_EQ(again.local.outlineLines(),
              (QStringList{"0001 - Administrative Sex", "\tM - Male", "0002 - Marital Status", "9999 - Site codes"}));
    // Every table of the library counts as the main library's: none can be renamed.
    EXPECT_FALSE(again.setTableName(again.local.topLevel(2), QStringLiteral("Other")));
    EXPECT_EQ(again.local.topLevel(0)->child(0)->stateIndex(), QvTableStates::InBoth);
    EXPECT_EQ(again.master.topLevel(0)->child(1)->stateIndex(), QvTableStates::InBoth);
    // Only M was copied, so master 0001 is incomplete and its node stays at -1.
    EXPECT_EQ(again.master.topLevel(0)->stateIndex(), -1);  // F is not in the library
}

TEST_F(TableConstraintTest, ADifferentMasterLibraryAsksAndCancelStops) {
    // The header names a different master library than the one passed to the fill, which triggers
    // the prompt.
    header.MasterTableLib = QStringLiteral("Older.qvt");
    prompter.queueAnswer(QvPrompter::Answer::Cancel);
    // Cancel stops the fill: it returns false and the local tree stays empty.
    EXPECT_FALSE(session.FillTableConstraintTrees(profile, header, QStringLiteral("HL7Master.qvt")));
    EXPECT_TRUE(session.local.isEmpty());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().at(0),
              QStringLiteral("Current Master Table Lib (HL7Master.qvt) is different\rfrom the one originally used to "
                             "initialize thelocalized lib (Older.qvt)\rThis may result in changes to the local table "
                             "lib definition\r\rClick OK to continue or Cancel to exit and change Master Table Library"));
    prompter.queueAnswer(QvPrompter::Answer::Ok);
    // After Ok the fill goes ahead and builds all three used tables.
    EXPECT_TRUE(session.FillTableConstraintTrees(profile, header, QStringLiteral("HL7Master.qvt")));
    EXPECT_EQ(session.local.topLevelCount(), 3);
}

}  // namespace
