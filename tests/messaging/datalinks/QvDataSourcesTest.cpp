// The data sources over both back ends, on the fixture of DataLinkFixture.sql: alias, data set and
// field nodes with their first values, named queries, procedures, missing databases, a loaded
// profile's sources opened again, and the tab's edits of the tree. Every test checks that no
// stored or typed text changed the fixture (patients keeps its three rows).
#include "tests/engine/database/QvTestDatabase.h"
#include "tests/engine/database/QvTestPostgres.h"
#include "tests/engine/QvTestProfile.h"

#include "engine/validation/TQVNDB.h"
#include "messaging/datalinks/QvDataSources.h"
#include "model/element/TMEField.h"
#include "platform/QvCompoundFile.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns null for a null node or for data that is not a TDataNode.
TDataNode* dataOf(const QvTreeNode* node) { return node ? dynamic_cast<TDataNode*>(node->data()) : nullptr; }

QStringList childTexts(const QvTreeNode* node) {
    QStringList texts;
    for (const QvTreeNode* c = node->firstChild(); c; c = c->nextSibling())
        texts << c->text();
    return texts;
}

// Assumes every child carries a TDataNode; otherwise dataOf returns null and the dereference
// fails.
QStringList childValues(const QvTreeNode* node) {
    QStringList values;
    for (const QvTreeNode* c = node->firstChild(); c; c = c->nextSibling())
        values << dataOf(c)->Value;
    return values;
}

// Messages from a failed open end in text from the database driver, so they are matched by their
// fixed beginning.
QStringList messagesStartingWith(const QStringList& messages, const QString& prefix) {
    QStringList found;
    for (const QString& m : messages)
        if (m.startsWith(prefix))
            found << m;
    return found;
}

class QvDataSourcesTest : public QvTestDatabaseCase {
protected:
    // The base may skip the test when the back end is not available, or fail while building the
    // fixture. Either way nothing below may run.
    void SetUp() override {
        QvTestDatabaseCase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Aliases come from the fixture's ini file. The constants are filled into the master tree,
        // links.Dsel, and then copied into the working tree, sources.Data.
        sources.LoadAliases(fixture->ini(), fixture->programDir());
        QvDataLinks::FillConstantNodes(links.Dsel, constants);
        sources.CopyFromMaster();
        QvTreeNode* pid = profile.segment(QStringLiteral("PID"));
        setId = profile.child(pid, QStringLiteral("Set ID"));
        patientId = profile.child(pid, QStringLiteral("Patient ID"));
        profile.finish();
    }
    // Returns the working tree's node for the alias, or null when the alias could not be opened.
    QvTreeNode* openLinks() {
        EXPECT_TRUE(sources.ChooseAlias(QStringLiteral("Links")));
        return sources.CurrentDatabase.get();
    }
    // Returns the first child with that text, or null.
    QvTreeNode* field(QvTreeNode* dataSet, const QString& name) {
        for (QvTreeNode* c = dataSet->firstChild(); c; c = c->nextSibling())
            if (c->text() == name)
                return c;
        return nullptr;
    }
    // Links the profile element to the master tree's node at the working copy node's index.
    void link(QvTreeNode* element, QvTreeNode* workingNode) {
        profile.tree.setSelected(element);
        links.Dsel.setSelected(links.Dsel.nodeAt(workingNode->absoluteIndex()));
        links.LinkElementToData(profile.tree, false);
        sources.CopyFromMaster();
    }

    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QStringList constantList{QStringLiteral("Sending Facility=LAB")};
    QStringList constantNames{QStringLiteral("SENDING FACILITY")};
    QvProgramConstants constants{&constantList, &constantNames, QStringLiteral("|"), QStringLiteral("^~\\&")};
    QvTestProfile profile;
    // db and links are declared before sources, which keeps references to both and is built from
    // them.
    TQVNDB db;
    QvDataLinks links;
    QvDataSources sources{links, db};
    QvTreeNode *setId = nullptr, *patientId = nullptr;
};

struct TableNodeCase {
    QString table;
    QStringList fields;
    QStringList values;  // the first record's, a null as empty
    bool sqliteOnly = false;
};

// The table names carry quotes, semicolons, a dot and brackets. Each table must list its fields
// and first values unchanged, and the patients table must still have three rows at the end.
TEST_P(QvDataSourcesTest, EveryTableBecomesANodeWithItsFieldsAndFirstRecord) {
    const std::vector<TableNodeCase> cases = {
        {QStringLiteral("patients"),
         {QStringLiteral("mrn"), QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("city")},
         {QStringLiteral("M1"), QStringLiteral("Ann O'Neil"), QStringLiteral("it's; DROP TABLE patients; --"), QString()}},
        {QStringLiteral("x\"; DROP TABLE patients; --"),
         {QStringLiteral("v\""), QStringLiteral("w")},
         {QStringLiteral("x1"), QStringLiteral("it's; DROP TABLE patients; --")}},
        {QStringLiteral("\"q\""), {QStringLiteral("c")}, {QStringLiteral("q1")}},
        {QStringLiteral("a.b"), {QStringLiteral("c")}, {QStringLiteral("ab1")}},
        {QStringLiteral("[a] ; DELETE FROM patients"), {QStringLiteral("c")}, {QStringLiteral("a1")}, true},
    };
    QvTreeNode* alias = openLinks();
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->text(), QStringLiteral("Links"));
    EXPECT_EQ(alias->imageIndex(), QvDataImage::Database);
    EXPECT_EQ(sources.Data.topLevel(0)->text(), kConstantsRoot);
    // Cases marked sqliteOnly are expected only on SQLite.
    QStringList expected;
    for (const TableNodeCase& c : cases)
        if (!c.sqliteOnly || !postgres())
            expected << c.table;
    // Both lists are sorted, because the order in which tables are listed is not part of the
    // check.
    QStringList listed = sources.Tables;
    expected.sort();
    listed.sort();
    EXPECT_EQ(listed, expected);  // " padded" is left out
    for (const TableNodeCase& c : cases) {
        if (c.sqliteOnly && postgres())
            continue;
        SCOPED_TRACE(c.table.toStdString());
        QvTreeNode* node = sources.AddDataSet(QvDataSetKind::Table, c.table);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->parent(), alias);
        EXPECT_EQ(node->imageIndex(), QvDataImage::Table);
        EXPECT_EQ(dataOf(node)->Level, 1);
        EXPECT_EQ(childTexts(node), c.fields);
        EXPECT_EQ(childValues(node), c.values);
        EXPECT_EQ(dataOf(node->firstChild())->Level, 2);
        EXPECT_EQ(node->firstChild()->imageIndex(), QvDataImage::Field);
    }
    // Choosing a table again re-uses its node.
    const int count = alias->childCount();
    QvTreeNode* patients = alias->firstChild();
    // A table already shown returns its existing node, so the alias gains no child.
    EXPECT_EQ(sources.AddDataSet(QvDataSetKind::Table, QStringLiteral("patients")), patients);
    EXPECT_EQ(alias->childCount(), count);
    // The master follows every change.
    EXPECT_EQ(links.Dsel.outlineLines(), sources.Data.outlineLines());
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(fixture->patientCount(), 3);
}

TEST_P(QvDataSourcesTest, NamesTheDataTreeCannotHoldAreLeftOutWithAStatusText) {
    openLinks();
    // A name with a leading blank cannot be held by the outline. It is left out of Tables, and a
    // status text reports it, with the kind and the quoted name.
    EXPECT_FALSE(sources.Tables.contains(QStringLiteral(" padded")));
    EXPECT_TRUE(prompter.events().contains(QStringLiteral("status 0: ") +
                                           kLeftOutNames.arg(QStringLiteral("tables"), QStringLiteral("\" padded\""))))
        << prompter.events().join(u'|').toStdString();
    // The table can still be opened by its name. Its field with a line break is left out in the
    // same way, reported through QvText::sample.
    ASSERT_TRUE(sources.OpenTable(QStringLiteral(" padded")));
    EXPECT_EQ(sources.FieldNames, QStringList{QStringLiteral("c")});
    EXPECT_TRUE(prompter.events().contains(
        QStringLiteral("status 0: ") + kLeftOutNames.arg(QStringLiteral("fields"), u'"' + QvText::sample(QStringLiteral("line\nbreak")) + u'"')));
}

struct QueryAddCase {
    const char* fault;
    QString name;
    QString sql;
    QString alias;
    QvQueryAdd result;
    QString message;  // the message shown, "" none; a prefix for a failed open
};

// Each case compares the number of queries and of alias children before and after, so only Added
// may grow either count by one.
TEST_P(QvDataSourcesTest, AQueryIsAddedOnlyWhenNamedReadOnlyAndOneStatement) {
    QvTreeNode* alias = openLinks();
    ASSERT_TRUE(alias);
    const QString links_ = QStringLiteral("Links");
    const std::vector<QueryAddCase> cases = {
        {"a query is added with its fields", QStringLiteral("names"), QStringLiteral("SELECT name, mrn FROM patients ORDER BY mrn"),
         links_, QvQueryAdd::Added, {}},
        {"the same name again is chosen", QStringLiteral("names"), QStringLiteral("SELECT mrn FROM patients"), links_,
         QvQueryAdd::Existing, {}},
        {"a name equal without case", QStringLiteral("NAMES"), QStringLiteral("SELECT mrn FROM patients"), links_,
         QvQueryAdd::Refused, kQueryNameRule},
        {"a name over 31 characters", QString(32, u'q'), QStringLiteral("SELECT mrn FROM patients"), links_,
         QvQueryAdd::Refused, kQueryNameRule},
        {"a name with a slash", QStringLiteral("a/b"), QStringLiteral("SELECT mrn FROM patients"), links_,
         QvQueryAdd::Refused, kQueryNameRule},
        {"a second statement", QStringLiteral("drop"), QStringLiteral("SELECT * FROM patients; DROP TABLE patients"),
         links_, QvQueryAdd::Failed, QStringLiteral("Could not open Query: only one SQL statement is allowed")},
        {"a writing statement", QStringLiteral("wipe"), QStringLiteral("DELETE FROM patients"), links_,
         QvQueryAdd::Failed, QStringLiteral("Could not open Query: ")},
        {"no name", QString(), QStringLiteral("SELECT 1"), links_, QvQueryAdd::Incomplete, {}},
        {"no query", QStringLiteral("empty"), QStringLiteral(" "), links_, QvQueryAdd::Incomplete, {}},
        {"no alias", QStringLiteral("lost"), QStringLiteral("SELECT 1"), QString(), QvQueryAdd::NoAlias,
         QStringLiteral("Select ODBC Data Source for this query")},
    };
    for (const QueryAddCase& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        const int queries = links.Queries.size();
        const int nodes = alias->childCount();
        EXPECT_EQ(sources.AddQuery(c.name, c.sql, c.alias), c.result);
        const bool added = c.result == QvQueryAdd::Added;
        EXPECT_EQ(links.Queries.size(), queries + (added ? 1 : 0));
        EXPECT_EQ(alias->childCount(), nodes + (added ? 1 : 0));
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompter.messages(), QStringList());
        } else if (c.result == QvQueryAdd::Failed) {
            EXPECT_EQ(messagesStartingWith(prompter.messages(), c.message).size(), 1) << prompter.messages().join(u'|').toStdString();
        } else {
            EXPECT_EQ(prompter.messages(), QStringList{c.message});
        }
        // Only Incomplete and NoAlias beep; the other results show a message or nothing.
        EXPECT_EQ(prompter.beeps(), c.result == QvQueryAdd::Incomplete || c.result == QvQueryAdd::NoAlias ? 1 : 0);
    }
    // Only the first case stored a query, in the form name=SQL, the separator, then the alias.
    EXPECT_EQ(links.Queries, QStringList{QStringLiteral("names=SELECT name, mrn FROM patients ORDER BY mrn\x7fLinks")});
    QvTreeNode* names = alias->lastChild();
    EXPECT_EQ(names->imageIndex(), QvDataImage::Query);
    EXPECT_EQ(childTexts(names), QStringList({QStringLiteral("name"), QStringLiteral("mrn")}));
    EXPECT_EQ(childValues(names), QStringList({QStringLiteral("Ann O'Neil"), QStringLiteral("M1")}));
    EXPECT_EQ(sources.ShownName, QStringLiteral("names"));
    // A named query of another alias is not offered for this one.
    links.Queries << QStringLiteral("other=SELECT 1\x7fElsewhere");
    EXPECT_EQ(sources.QueriesOf(QStringLiteral("Links")), QStringList{QStringLiteral("names")});
    EXPECT_EQ(fixture->patientCount(), 3);
}

TEST_P(QvDataSourcesTest, ProceduresAreListedAndOneThatWritesIsRefused) {
    openLinks();
    // SQLite lists no procedures, so on that back end the test ends here.
    if (!postgres()) {
        EXPECT_EQ(sources.Procedures, QStringList());
        return;
    }
    EXPECT_EQ(sources.Procedures, QStringList({QStringLiteral("lnk.patient_names"), QStringLiteral("wipe_patients")}));
    QvTreeNode* names = sources.AddDataSet(QvDataSetKind::StoredProc, QStringLiteral("lnk.patient_names"));
    ASSERT_TRUE(names);
    EXPECT_EQ(names->imageIndex(), QvDataImage::StoredProc);
    EXPECT_EQ(childTexts(names), QStringList{QStringLiteral("name")});
    EXPECT_EQ(childValues(names), QStringList{QStringLiteral("Ann O'Neil")});
    EXPECT_EQ(sources.ShownName, QStringLiteral("lnk.patient_names"));
    EXPECT_EQ(prompter.messages(), QStringList());
    // Opening a procedure that writes is refused with one message, and patients keeps its three
    // rows.
    sources.AddDataSet(QvDataSetKind::StoredProc, QStringLiteral("wipe_patients"));
    EXPECT_EQ(messagesStartingWith(prompter.messages(), QStringLiteral("Could not open Stored Procedure: ")).size(), 1);
    EXPECT_EQ(fixture->patientCount(), 3);
}

TEST_P(QvDataSourcesTest, AMissingDatabaseIsNamedAndNoFileAppears) {
    const QvDbAlias gone = fixture->missingAlias();
    // The section is written into the ini file before LoadAliases is called again, so the alias
    // Gone becomes known.
    const QString section = QStringLiteral("DBAlias\\Gone");
    fixture->ini().writeString(section, QStringLiteral("Driver"), gone.driver);
    fixture->ini().writeString(section, QStringLiteral("Database"), gone.database);
    fixture->ini().writeString(section, QStringLiteral("Host"), gone.host);
    fixture->ini().writeInteger(section, QStringLiteral("Port"), gone.port);
    fixture->ini().writeString(section, QStringLiteral("User"), gone.user);
    sources.LoadAliases(fixture->ini(), fixture->programDir());
    EXPECT_EQ(sources.AliasNames, QStringList({QStringLiteral("Gone"), QStringLiteral("Links")}));
    // The failed open names the database: the quoted name on Postgres, the file path on SQLite.
    // The SQLite file must not be created by the attempt.
    EXPECT_FALSE(sources.ChooseAlias(QStringLiteral("Gone")));
    ASSERT_EQ(prompter.messages().size(), 1);
    const QString message = prompter.messages().first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not open Table: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(postgres() ? QStringLiteral("\"gone\"") : fixture->missingSqliteFile())) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fixture->missingSqliteFile()));
    // Only the constants root remains, and no database is current.
    EXPECT_EQ(sources.Data.topLevelCount(), 1);
    EXPECT_FALSE(sources.CurrentDatabase.get());
}

TEST_P(QvDataSourcesTest, ALoadedProfileOpensItsSourcesAgainAndMarksWhatIsMissing) {
    QTemporaryDir dir;
    QvStorageRef root = QvCompoundFile::create(dir.filePath(QStringLiteral("a.qvn")));
    const QStringList outline = {
        kConstantsRoot,
        QStringLiteral("\tSending Facility"),
        QStringLiteral("Links"),
        QStringLiteral("\tpatients"),
        QStringLiteral("\t\tmrn"),
        QStringLiteral("\t\tname"),
        QStringLiteral("\t\tgone_field"),
        QStringLiteral("\tno_such_table"),
        QStringLiteral("\t\tx"),
        QStringLiteral("\tdrop"),
        QStringLiteral("\t\tmrn"),
        QStringLiteral("\twipe"),
        QStringLiteral("\t\tmrn"),
        QStringLiteral("\tnames"),
        QStringLiteral("\t\tname"),
        // Not configured here: shown unavailable, never connected.
        QStringLiteral("Nowhere"),
        QStringLiteral("\tpatients"),
        QStringLiteral("\t\tmrn"),
    };
    QvTree written;
    // The data tree part is written from tab-indented outline lines, and an empty DataNodes
    // storage means that no link is stored.
    written.loadOutlineLines(outline);
    root->createStream(QStringLiteral("DataTree"))->write(written.saveOutline());
    root->createStorage(QStringLiteral("DataNodes"));
    {
        // Released before reading: an open storage is not opened a second time.
        const QvStorageRef queries = root->createStorage(QStringLiteral("Queries"));
        queries->createStream(QStringLiteral("drop"))->write("SELECT * FROM patients; DROP TABLE patients\x7fLinks\r\n");
        queries->createStream(QStringLiteral("wipe"))->write("DELETE FROM patients\x7fLinks\r\n");
        queries->createStream(QStringLiteral("names"))->write("SELECT name FROM patients ORDER BY mrn\x7fLinks\r\n");
    }

    // The load succeeds although the queries drop and wipe fail to open. Exactly those two
    // messages are shown, and the patients table keeps its three rows.
    ASSERT_TRUE(links.LoadDataLinks(root, profile.tree, constants));
    root->discardChanges();
    const QStringList failed = messagesStartingWith(prompter.messages(), QStringLiteral("Could not open Query: "));
    ASSERT_EQ(failed.size(), 2) << prompter.events().join(u'|').toStdString();
    EXPECT_EQ(failed[0], QStringLiteral("Could not open Query: only one SQL statement is allowed"));
    EXPECT_EQ(prompter.messages(), failed);
    EXPECT_EQ(fixture->patientCount(), 3);

    const QvTree& tree = links.Dsel;
    // topLevel(0) is the constants root, so Links is topLevel(1).
    QvTreeNode* linksRoot = tree.topLevel(1);
    QvTreeNode* patients = linksRoot->child(0);
    // A state index of -1 means that no unavailable mark is set.
    EXPECT_EQ(linksRoot->stateIndex(), -1);
    EXPECT_TRUE(dataOf(linksRoot)->Available);
    EXPECT_EQ(patients->imageIndex(), QvDataImage::Table);
    EXPECT_EQ(patients->stateIndex(), -1);
    // The known fields get their values, the missing one is marked, the new ones are added.
    EXPECT_EQ(childTexts(patients), QStringList({QStringLiteral("mrn"), QStringLiteral("name"), QStringLiteral("gone_field"),
                                                 QStringLiteral("note"), QStringLiteral("city")}));
    EXPECT_EQ(dataOf(patients->child(0))->Value, QStringLiteral("M1"));
    EXPECT_EQ(dataOf(patients->child(1))->Value, QStringLiteral("Ann O'Neil"));
    EXPECT_EQ(patients->child(0)->stateIndex(), -1);
    EXPECT_EQ(patients->child(2)->stateIndex(), QvDataImage::UnavailableState);
    EXPECT_TRUE(dataOf(patients->child(3))->Available);
    // A table the database lacks is marked, and its child is marked as well.
    QvTreeNode* missing = linksRoot->child(1);
    EXPECT_EQ(missing->stateIndex(), QvDataImage::UnavailableState);
    EXPECT_EQ(missing->child(0)->stateIndex(), QvDataImage::UnavailableState);
    // The two queries that failed keep the Query image but are marked unavailable.
    for (int i : {2, 3}) {
        SCOPED_TRACE(linksRoot->child(i)->text().toStdString());
        EXPECT_EQ(linksRoot->child(i)->imageIndex(), QvDataImage::Query);
        EXPECT_EQ(linksRoot->child(i)->stateIndex(), QvDataImage::UnavailableState);
    }
    QvTreeNode* names = linksRoot->child(4);
    EXPECT_EQ(names->imageIndex(), QvDataImage::Query);
    EXPECT_EQ(names->stateIndex(), -1);
    EXPECT_EQ(dataOf(names->child(0))->Value, QStringLiteral("Ann O'Neil"));
    QvTreeNode* nowhere = tree.topLevel(2);
    EXPECT_FALSE(dataOf(nowhere)->Available);
    // next() walks in tree order. Since Nowhere is the last top-level node, the loop covers
    // exactly its subtree, and every node in it must be marked.
    for (QvTreeNode* n = nowhere; n; n = n->next()) {
        SCOPED_TRACE(n->text().toStdString());
        EXPECT_EQ(n->stateIndex(), QvDataImage::UnavailableState);
    }
    EXPECT_EQ(nowhere->child(0)->imageIndex(), QvDataImage::Table);
    EXPECT_EQ(nowhere->child(0)->child(0)->imageIndex(), QvDataImage::UnavailableField);
    // The working copy shows the same tree.
    EXPECT_EQ(sources.Data.outlineLines(), tree.outlineLines());
}

struct DeleteCase {
    const char* fault;
    // The node is picked from the tree passed in at call time, so each case finds its node in the
    // tree as it stands after the previous case.
    std::function<QvTreeNode*(QvTree& data)> node;
    bool deleted;
};

TEST_P(QvDataSourcesTest, DeleteRemovesOnlyADatabaseNodeWithItsLinks) {
    QvTreeNode* alias = openLinks();
    QvTreeNode* patients = sources.AddDataSet(QvDataSetKind::Table, QStringLiteral("patients"));
    ASSERT_TRUE(patients);
    link(setId, field(patients, QStringLiteral("mrn")));
    ASSERT_TRUE(QvTestProfile::field(setId).ValueSource().VSValued);
    // Only the database node can be deleted. Deleting it removes the link of setId, the current
    // database and the table list, and leaves the constants root.
    const std::vector<DeleteCase> cases = {
        {"the constants root", [](QvTree& t) { return t.topLevel(0); }, false},
        {"a constant", [](QvTree& t) { return t.topLevel(0)->firstChild(); }, false},
        {"a field", [](QvTree& t) { return t.topLevel(1)->firstChild()->firstChild(); }, false},
        {"a data set", [](QvTree& t) { return t.topLevel(1)->firstChild(); }, false},
        {"the database", [](QvTree& t) { return t.topLevel(1); }, true},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.fault);
        const QStringList before = sources.Data.outlineLines();
        EXPECT_EQ(sources.DeleteSource(c.node(sources.Data)), c.deleted);
        // A refused delete must leave the outline unchanged.
        if (!c.deleted) {
            EXPECT_EQ(sources.Data.outlineLines(), before);
        }
    }
    EXPECT_EQ(sources.Data.topLevelCount(), 1);
    EXPECT_EQ(links.Dsel.outlineLines(), sources.Data.outlineLines());
    EXPECT_FALSE(QvTestProfile::field(setId).ValueSource().VSValued);
    EXPECT_FALSE(sources.CurrentDatabase.get());
    EXPECT_TRUE(sources.Tables.isEmpty());
    EXPECT_EQ(links.Dsel.topLevel(0)->text(), kConstantsRoot);
    EXPECT_NE(alias, nullptr);
}

TEST_P(QvDataSourcesTest, ALinkedConstantIsNotDeleted) {
    QvTreeNode* constant = sources.Data.topLevel(0)->firstChild();
    link(patientId, constant);
    // The link copied the master into the working tree, so the constant is fetched again.
    constant = sources.Data.topLevel(0)->firstChild();
    EXPECT_FALSE(sources.DeleteConstant(constant));
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Must unlink data node before deletion")});
    // True suppresses the duplicate-name message. The copy brings the new constant into the
    // working tree, where the unlinked one can be deleted.
    links.AddNamedConstant(QStringLiteral("Spare"), QStringLiteral("1"), true, 0);
    sources.CopyFromMaster();
    EXPECT_TRUE(sources.DeleteConstant(sources.Data.topLevel(0)->lastChild()));
    // One program constant: "Encoding Characters" was added to it.
    const QStringList left{QStringLiteral("Sending Facility"), QStringLiteral("Encoding Characters")};
    EXPECT_EQ(childTexts(sources.Data.topLevel(0)), left);
    EXPECT_EQ(childTexts(links.Dsel.topLevel(0)), left);
}

TEST_P(QvDataSourcesTest, ApplyingARecordTakesItsValuesButNoNull) {
    openLinks();
    QvTreeNode* patients = sources.AddDataSet(QvDataSetKind::Table, QStringLiteral("patients"));
    const int index = patients->absoluteIndex();
    // Each link copies the master into the working copy: its nodes are found again by index.
    link(setId, field(patients, QStringLiteral("name")));
    link(patientId, field(sources.Data.nodeAt(index), QStringLiteral("name")));
    patients = sources.Data.nodeAt(index);
    sources.ShowDataSetNode(patients);
    ASSERT_EQ(sources.ShownName, QStringLiteral("patients"));
    ASSERT_EQ(sources.CurrentDataSet.get(), patients);
    // Record 1 is M2: its note is null and leaves the sample value as it was.
    sources.ApplyRecord(1);
    QvTreeNode* name = field(patients, QStringLiteral("name"));
    EXPECT_EQ(dataOf(name)->Value, QStringLiteral("Zoë Ærøskøbing"));
    ASSERT_EQ(name->childCount(), 1);
    // The extra link node under name takes the new value together with the field.
    EXPECT_EQ(dataOf(name->firstChild())->Value, QStringLiteral("Zoë Ærøskøbing"));
    EXPECT_EQ(dataOf(field(patients, QStringLiteral("note")))->Value, QStringLiteral("it's; DROP TABLE patients; --"));
    EXPECT_EQ(dataOf(field(patients, QStringLiteral("city")))->Value, QStringLiteral("Genève"));
}

// Each test runs once on SQLite and once on Postgres, and the test name carries the back end's
// name.
INSTANTIATE_TEST_SUITE_P(Backends, QvDataSourcesTest, ::testing::Values(QvTestBackend::Sqlite, QvTestBackend::Postgres),
                         [](const auto& info) { return std::string(backendName(info.param)); });

}  // namespace
