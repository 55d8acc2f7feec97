#pragma once
// The table constraint session: the profile's tables as the master file has them (the master
// tree) beside the tables of its constrained library (the local tree), and the edits that make the
// local tree what the profile allows. Saving it is QvMasterTables::SaveLocalTableLibrary.
//
// Both trees are table trees (QvMasterTables.h); the session owns their node data. Messages go
// through QvPrompter::current(). Used on the user-interface thread.

#include "libraries/QvMasterTables.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TMsgStats;

// The state images of the trees' nodes.
namespace QvTableStates {
inline constexpr int InBoth = 0;        // a code linked to its node in the other tree
inline constexpr int Complete = 1;      // a master table whose every code is in the local table
inline constexpr int NotValidated = 2;  // a table whose codes are not looked up (NoLookup)
}  // namespace QvTableStates

// What AddTableNodes fills: the local tree from the constrained library, the local tree from the
// master file (tables without codes), or the master tree.
enum class QvTablePass { Local, Default, Master };

// The rows of the code editor, in the order it shows them.
enum class QvCodeRow { Code, Description, DisplayName, Source, Usage, CreateDate, Creator, Deprecated, Instruction,
                       MemberMainTable };

// Adds a top-level node per id, read from the storage: a table found is a main-library member; one
// not found is skipped in the master pass, else a "?????" placeholder of type Local. The local and
// master passes add the codes (master codes as main-table members); the default pass none.
void AddTableNodes(QvTree& tree, const QStringList& ids, const QvStorageRef& storage, QvTablePass pass);
// Links every local code whose text equals a master code's, both ways, as a main-table member in
// both; a master table with codes whose every code is linked shows complete; a local table that is
// not looked up shows not validated on both nodes.
void MatchTableElements(QvTreeNode* master, QvTreeNode* local);

class QvTableConstraint {
public:
    QvTableConstraint();
    ~QvTableConstraint();
    QvTableConstraint(const QvTableConstraint&) = delete;
    QvTableConstraint& operator=(const QvTableConstraint&) = delete;

    QvTree master;  // "General Table Library"
    QvTree local;   // "Localized Profile Table Library"
    // A node was added to or removed from the local tree since the trees were filled.
    bool localChanged = false;

    // The table ids of the profile's elements outside not-supported branches, each once, sorted.
    static QStringList usedTableIds(const QvTree& profile);
    // Fills both trees for the profile (nothing for an empty tree). When the header's MasterTableLib
    // is set and differs from the master file's name, asks first; Cancel: false, trees unchanged.
    bool FillTableConstraintTrees(const QvTree& profile, const TMsgStats& header, const QString& masterFileName);
    // Empties both trees.
    void clear();

    // ---- edits of the local tree ----
    // The table node of a node (itself, or a code's parent); null for none.
    static QvTreeNode* tableNodeOf(QvTreeNode* node);
    // A local table's new name; refused (false) for a main-library member.
    bool setTableName(QvTreeNode* tableNode, const QString& name);
    // An edit of a code row of a local code that is no main-table member. Source and Usage take
    // the chosen text of their pick list; Create Date a short date (empty: none). False when
    // nothing changed (an unchanged code, a row that cannot be edited, a text that is no date).
    bool setCodeAttribute(QvTreeNode* codeNode, QvCodeRow row, const QString& text);
    // "Don't validate table elements" for the local table of the node.
    void setNoLookup(QvTreeNode* node, bool noLookup);
    // "Add New Table Element": a new last code of the node's local table, created at now.
    QvTreeNode* addNewTableElement(QvTreeNode* node, const QDateTime& now);
    // Removes the code nodes among nodes with their codes; a selection holding a table node
    // removes nothing. The number removed.
    int deleteTableElements(const QList<QvTreeNode*>& nodes);
    // Copies the chosen master codes (or every code of the chosen master tables) into their linked
    // local tables, leaving out codes whose text is already there. The local table linked to the
    // first chosen node, for the window to select; null when it has none.
    QvTreeNode* CopyMasterTableElements(const QList<QvTreeNode*>& masterNodes);
    // The batch dialog's lines (description, 0x7F, code) as new codes of the node's local table;
    // each takes defaults when given, else only the create date now. The new nodes.
    QList<QvTreeNode*> addBatchElements(QvTreeNode* node, const QStringList& lines, const THL7TableElement* defaults,
                                        const QDateTime& now);

    // The texts the code editor shows for a code node; "Member Main Table" reads "NA" in the
    // master tree.
    QStringList codeRows(const QvTreeNode* codeNode) const;
    // The texts the table editor shows: "Table ID", "Table Name", "Table Type", "Code System",
    // "deprecated", "Notes", "Main Lib".
    static QStringList tableRows(const THL7Table& table, bool mainLibMember);

private:
    QvTreeNode* addCode(QvTreeNode* tableNode, std::unique_ptr<QvTableElementNodeData> data);
    void copyInto(QvTreeNode* masterCode, QvTreeNode* localTable);
    void match();
};
