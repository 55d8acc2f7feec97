#pragma once
// HL7 table files (".qvt") and the table storages the program looks codes up in.
//
// A table file is a compound file whose root holds one sub-storage per code table, named by the
// table id and laid out by THL7Table::SaveToStorage, and the list stream "index" of
// name "=" id lines. Line order in "index" carries no meaning; readers sort.
//
// The master table file (setting HL7Table) is never used directly: lookups go to a working copy
// in the library folder (setting LibDir), made anew whenever the profile headers are made anew.
// A profile's constrained table library (its "Tables" storage) is likewise worked on in an
// editing copy; once installed it takes the master storage's place for that profile.
//
// Messages go through QvPrompter::current(). Not thread-safe: the GUI thread owns these.

#include "model/store/StorageLayer.h"
#include "model/library/THL7Table.h"
#include "platform/QvTree.h"

#include <QList>
#include <QString>

#include <memory>

class TMsgStats;
class TQVNSettings;

// ---- table trees ------------------------------------------------------------------------------------
// A table tree has one top-level node per table carrying a QvTableNodeData and, below it, one node
// per code carrying a QvTableElementNodeData. The data objects own their table or code; as for
// every tree, whoever removes a node deletes its data (QvTableFiles::clearTableTree does both).

class QvTableNodeData : public QvNodeData {
public:
    explicit QvTableNodeData(std::unique_ptr<THL7Table> table);
    THL7Table& table() const { return *table_; }

    // Working flags of the constraint trees, never stored: the table's attributes are the master
    // file's and cannot be edited; the same table's node in the other tree.
    bool mainLibMember = false;
    QvNodeRef link;

private:
    std::unique_ptr<THL7Table> table_;
};

class QvTableElementNodeData : public QvNodeData {
public:
    QvTableElementNodeData() = default;
    explicit QvTableElementNodeData(const THL7TableElement& element) : element(element) {}

    THL7TableElement element;
    // Working flags, never stored: the code was taken over from the master table and cannot be
    // edited; the same code's node in the other tree.
    bool mainTableMember = false;
    QvNodeRef link;
};

namespace QvTableFiles {

// The table or code a node carries; null when the node carries something else.
THL7Table* nodeTable(const QvTreeNode* node);
THL7TableElement* nodeTableElement(const QvTreeNode* node);
// Node texts: id " - " name, and code " - " description.
QString tableNodeText(const THL7Table& table);
QString tableElementNodeText(const THL7TableElement& element);
// Adds a top-level node for the table and, with codes set, a child for every code that is not
// empty. Returns the table's node.
QvTreeNode* addTableNode(QvTree& tree, std::unique_ptr<THL7Table> table, bool codes);
// Deletes the data of every node, then the nodes.
void clearTableTree(QvTree& tree);
// The name of a placeholder table made for an id that no library has; it must be renamed before
// the constrained library is saved.
QString placeholderTableName();  // "?????"

}  // namespace QvTableFiles

// ---- table files ------------------------------------------------------------------------------------

// One line of "index": the name is the text before the first "=", the id the text after it,
// normalised by FormatTableId.
struct QvTableIndexEntry {
    QString name;
    QString id;
};

namespace QvTableFiles {

// Opens a table file with the storage layer's messages; null when it cannot be opened.
QvStorageRef open(const QString& path);
// A new table file holding an empty "index"; null, after the storage layer's message, when it
// cannot be created. The file is written when the returned root is released.
QvStorageRef create(const QString& path);
// The tables the file lists, sorted by id, as the table windows take them: the sub-storages are the
// truth, so a line with an empty name, a second line for an id already listed and a line whose id
// has no sub-storage are left out. A missing "index" lists nothing.
QList<QvTableIndexEntry> readTableIndex(const QvStorageRef& file);
// Fills the tree (emptied first with QvTableFiles::clearTableTree) with the tables
// QvTableFiles::readTableIndex lists, each with its codes. A table whose stored id is not the
// listed one is left out, and so is one whose streams are broken (after the storage layer's
// message).
void loadTableTree(const QvStorageRef& file, QvTree& tree);

}  // namespace QvTableFiles

// Writes the tree into the storage as a table file; nothing for an empty tree. For each
// top-level node its table's code list is rebuilt from the child nodes (one line description "="
// code per child, with a copy of the child's code), its id normalised by FormatTableId, and the
// table written into the sub-storage of that id; then "index" is destroyed and written whole from
// the name "=" id lines. A table the storage layer refuses (an id that cannot name an element) is
// reported by the storage layer and left out of "index". Nodes without table data are skipped.
// Returns false when a table was left out (every one, for a null storage). A failure the storage
// layer raises (QvStorageError, already shown) is raised on.
bool SaveTableTree(const QvTree& tree, const QvStorageRef& storage);

// False, with unnamed (when given) set to its node, when a table of the tree that is not a
// main-library member is still named "?????".
bool AllLocalTablesNamed(const QvTree& tree, QvTreeNode** unnamed = nullptr);

namespace QvTableFiles {

// Creates the file (replacing one of that name) and writes the tree into it. When the file cannot
// be created: a beep, "Unable to create storage file", false. Also false when a table was left out
// or the file could not be written ("Storage File Save Error: " and the reason).
bool save(const QString& path, const QvTree& tree);
// A profile's name (SpecName) made fit for a file name: letters, digits, "-" and "_" kept, every
// other character "_", at most 64 characters; so it never names a folder.
QString safeFileNamePart(const QString& text);

}  // namespace QvTableFiles

// ---- master tables and the constrained table library ----------------------------------------------

// The table state the main window and every table window share. The program uses the one of
// QvMasterTables::program() (app/ only); tests make their own.
//
// storage is the master table storage: the working copy's root, or the editing copy of an
// installed constrained library, or null when neither could be opened. copyPath is the main
// window's record of the working copy's file; it may name a file that failed to open, and is
// cleared when a constrained library is saved (the copy is then deleted). localLibPath is the
// editing copy of the constrained library last installed or saved.
//
// Reads HL7Table and LibDir from settings; without a settings object both are empty, so copies are
// made in the temporary folder and nothing is recorded for the purge.
class QvMasterTables {
public:
    static QvMasterTables& program();

    TQVNSettings* settings = nullptr;  // not owned; outlives the tables while set

    QvStorageRef storage;
    QString copyPath;
    QString localLibPath;

    // State the main window shows: whether "Import Constrained Table Lib" and "Remove Constrained
    // Tbl Lib" are enabled, and whether the "Table" label is drawn highlighted with the hint
    // "Localized Table Library in Use" (else in the normal text colour without hint).
    bool importLibEnabled = true;
    bool removeLibEnabled = false;
    bool localTablesInUse = false;

    // Makes a new working copy of the master file (library folder + master title + "Copy" + n +
    // ".tmp"), records it as temporary, releases the previous copy and deletes its file unless it
    // is still held open (the purge removes it later), and opens the new copy as storage. When the
    // copy opens neither at its path nor under its name in the library folder: "Cannot locate HL7
    // table definition file " + HL7Table, storage stays null. Returns the copy's path, also kept
    // in copyPath. A failed byte copy shows CopyFileContents' message and the steps go on.
    QString OpenMasterTableCopy();
    // Re-attaches the master tables to freshly made headers (either may be null): a new working
    // copy when the master file exists (else storage is null and copyPath stays); HL7TableStg of
    // both and DeafaultTableStg of current become storage; current loses its LocalTableStg and
    // gets the master file's name as MasterTableLib. Import enabled, removal disabled, label normal.
    void AttachMasterTables(TMsgStats* current, TMsgStats* comparison);
    // Replaces the working copy after the master file changed; copyPath in, the new path out.
    // When the new copy does not open, the master file's name in the library folder is tried; when
    // that fails too: "Cannot locate HL7 table definition file " + HL7Table + CR + "Table change
    // not completed", false, and nothing changes (the new copy stays on disk, recorded). Otherwise
    // current's DeafaultTableStg becomes the new storage; unless current has a LocalTableStg, so do
    // storage and HL7TableStg of both headers. The previous copy is deleted (unless held open)
    // and recorded once more.
    bool RefreshMasterTableCopy(QString& copyPath, TMsgStats* current, TMsgStats* comparison);

    // Called by the profile loader: resets the "Table" label; installs the profile's "Tables"
    // sub-storage when it has one, else enables the import item.
    void LoadLocalTableLibrary(const QvStorageRef& profileRoot, TMsgStats* current);
    // Copies the library into a new editing copy (library folder + "LocTblLib_" + the header's
    // SpecName reduced to safe characters + n + ".tmp", recorded as temporary) and makes it storage
    // and current's LocalTableStg and HL7TableStg; the comparison header is not changed. Enables
    // removal, disables import, highlights the label. False, changing nothing but the recorded
    // name, when the copy cannot be made (the storage layer has shown why).
    bool InstallLocalTableLib(const QvStorageRef& library, TMsgStats* current);
    // The import: refuses, with a beep and "Unable to access table library within file", a file
    // that is no compound file or cannot be opened, and a ".qvn" file (in any case) without "Tables".
    static bool CanImportTableLibrary(const QString& path);
    // Opens the file with messages and installs its root, or for a ".qvn" profile file its
    // "Tables" storage; MasterTableLib becomes the master file's name.
    bool ImportLocalTableLib(const QString& path, TMsgStats* current);
    // Saves the constrained tree as the profile's library: an empty tree gives a beep and "No
    // Localized tables to save"; a table that is not a main-library member and still named
    // "?????" gives a beep and "All Local Tables must be named", with its node in unnamed for the
    // window to select. Otherwise the working copy is released and deleted (copyPath cleared),
    // the previous editing copy deleted (recorded when that fails), and the tree written into a new
    // editing copy that becomes storage, LocalTableStg and HL7TableStg; MasterTableLib becomes the
    // master file's name; removal enabled, import disabled, label highlighted.
    bool SaveLocalTableLibrary(const QvTree& tree, TMsgStats* current, QvTreeNode** unnamed = nullptr);
    // AttachMasterTables.
    void RemoveLocalTableLib(TMsgStats* current, TMsgStats* comparison);
    // True when path names the master table file (HL7Table): both are compared as canonical absolute
    // paths, so a relative setting or a link still matches. False without settings.
    bool isMasterTableFile(const QString& path) const;

private:
    QString newWorkingCopyName(const QString& master) const;
    void showInstalled();
};
