#pragma once
// The data sources without their page: the working copy of the data-source tree that the
// "Data Sources" tab shows as tvData, the aliases, tables, procedures and named queries it offers,
// the data sets opened on the program's data module, and the steps of the tab's handlers.
//
// tvData shares its nodes' data with the master tree (QvDataLinks::Dsel), which owns it: after
// each change here the working copy is copied into the master (CopyDataTree), and the linked
// elements keep pointing at the master's nodes. Database failures are shown through the prompter
// ("Could not open Table: ", ...); nothing here writes to a database (QvDbConnection's rules).
// Used on the user-interface thread only.

#include "engine/database/QvDataSet.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

#include <functional>

class QvIniFile;
class TQVNDB;

// The status text naming tables, procedures or fields left out of the lists: "DataTree" holds one
// name a line, indented by TABs, so a line break or a leading blank or TAB would change the tree
// read back. %1 the kind ("tables", "procedures", "fields"), %2 the names.
inline const QString kLeftOutNames = QStringLiteral("Left out %1 whose names would break the data tree: %2");

// What adding a named query came to.
enum class QvQueryAdd {
    Added,       // opened, named and its node made
    Existing,    // a named query has that name: it is chosen, nothing else
    Incomplete,  // no name or no query text: a beep
    NoAlias,     // no alias chosen: a beep and a message
    Refused,     // the name cannot name a stream (kQueryNameRule)
    Failed,      // the query did not open (its message shown)
};

class QvDataSources {
public:
    // Hooks itself into links: it lets go of the working copy before the master is cleared, and
    // refreshes the sources once a profile's links were read.
    QvDataSources(QvDataLinks& links, TQVNDB& db);
    ~QvDataSources();
    QvDataSources(const QvDataSources&) = delete;
    QvDataSources& operator=(const QvDataSources&) = delete;

    QvTree Data;              // tvData
    QStringList AliasNames;   // cbdb: the configured aliases, sorted
    QStringList Tables;       // cbtb
    QStringList Procedures;   // cbSp
    QStringList FieldNames;   // lbFld: the field names of the data set opened last
    QvNodeRef CurrentDatabase;
    QvNodeRef CurrentDataSet;
    QString ShownName;        // lDSrecs' data set; empty while no data set is shown
    QvDataSet* Shown = nullptr;  // the data set the record grid shows (the data module's dsf)
    // The open profile's tree, whose elements a deleted source unlinks.
    std::function<QvTree*()> ProfileTree;

    // Reads the aliases of the settings file into AliasNames; with none configured the default
    // SQLite alias is configured first. Throws QvIoError when its file cannot be made.
    void LoadAliases(QvIniFile& ini, const QString& programDir);

    // Connects to the alias and lists its tables and procedures; false after a failure (shown).
    bool OpenDatabase(const QString& alias);
    // Each opens its data set (closing the one of its kind first) and lists its field names in
    // FieldNames; false after a failure, which is shown, and FieldNames is kept.
    bool OpenTable(const QString& name);
    bool OpenStoredProc(const QString& name);
    bool OpenQuery(const QString& sql);
    // With a name the data set is shown; without, nothing is and the current data set is cleared.
    void ShowDataSet(const QString& name, QvDataSet* dataSet = nullptr);

    // The names of the named queries of that alias.
    QStringList QueriesOf(const QString& alias) const;
    // The SQL text of a named query, trimmed; empty when there is none.
    QString QueryText(const QString& name) const;

    // cbdbChange step 3: connects and makes the alias's root the current database node (added
    // when missing). False when the alias did not connect.
    bool ChooseAlias(const QString& alias);
    // cbtbClick and cbSpClick: opens the data set and adds its node with its fields under the
    // current database node, or re-uses the node there. The node, null without a database node.
    QvTreeNode* AddDataSet(QvDataSetKind kind, const QString& name);
    // bAddQClick's steps after the checks of the page: sql is the query lines joined by blanks.
    QvQueryAdd AddQuery(const QString& name, const QString& sql, const QString& alias);
    // A click on a data set node: reconnects when it belongs to another alias, opens and shows it.
    void ShowDataSetNode(QvTreeNode* node);
    // "Apply as e.g.": the shown data set's record becomes the sample values of the current data
    // set node's fields (a null or empty value leaves a field as it is).
    void ApplyRecord(int record);
    // Delete on tvData: only a database node goes, with every link below it. True when deleted.
    bool DeleteSource(QvTreeNode* node);
    // sbDelConClick: a linked constant is refused ("Must unlink data node before deletion").
    bool DeleteConstant(QvTreeNode* node);

    // Re-opens the sources of the master tree after a profile's links were read, marks what is
    // missing as unavailable, then copies the master into the working copy.
    void RefreshDataSources();

    // The working copy into the master, and back; linked elements keep the master's nodes.
    void CopyToMaster();
    void CopyFromMaster();
    // Empties the working copy without freeing data (the master owns it): before the master is
    // cleared.
    void ForgetWorkingCopy();

    // Closes every data set and drops the connection.
    void CloseAll();

private:
    QvDataSet& dataSetOf(QvDataSetKind kind);
    bool openDataSet(QvDataSetKind kind, const QString& name, const QString& sql);
    void listFields(const QvDataSet& dataSet);
    // A data set node under the current database node with one node per listed field, current,
    // selected and copied into the master.
    QvTreeNode* addDataSetNode(QvDataSetKind kind, const QString& name, QvDataSet& dataSet);
    void refreshSource(QvTreeNode* source);
    void refreshDataSet(QvTreeNode* dataSetNode);
    void repointLinks();
    void leaveOutUnsafe(QStringList& names, const QString& kind);

    QvDataLinks& links_;
    TQVNDB& db_;
    QvIniFile* ini_ = nullptr;
    QString programDir_;
};
