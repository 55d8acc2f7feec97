#pragma once
// The data type library file (".mdf") as the editor, the import and the profile checks use it:
// writing one data type, flagging and expunging types, writing a whole library, the identity
// rewrite of a library save, the editing backup ".mbk", and the check for data types a profile
// uses that the active library does not know. The readers and the file layout are in
// model/library/LibraryRecords.h. A library file is opened and released by each operation;
// nothing holds it open in between. Not thread-safe.

#include "engine/validation/QvFindingList.h"
#include "model/library/LibraryRecords.h"

#include <QString>
#include <QStringList>

#include <vector>

// One data type with its component rows (composite types only, in order).
struct QvDataTypeDefinition {
    TDataTypes Type;
    std::vector<TMsgComponents> Rows;
};

// ---- writing data types ----

namespace QvDataTypeLibrary {

// Writes one data type into an open library: its root sub-storage (named by Type.DT) is made
// anew with the record; its sub-storage under "Components" is replaced by the rows "0", "1", ...
// for a composite type and removed for a primitive one. Every stream is written whole. False
// when an element cannot be created (the storage layer has shown why).
bool writeEntry(const QvStorageRef& library, const TDataTypes& type, const std::vector<TMsgComponents>& rows);
// The operations below open the file themselves and answer false, without a message of their
// own, when it cannot be opened: the editor names the failure in its own words.
bool saveDataType(const QString& path, const TDataTypes& type, const std::vector<TMsgComponents>& rows);
// Rewrites the type's record with fDeleted set or cleared; its rows stay. False also when the
// library holds no such type.
bool setDataTypeDeleted(const QString& path, const QString& dataType, bool deleted);
// Removes the type for good: its root element and its element under "Components". Rows of other
// types that name it are left as they are.
bool expungeDataType(const QString& path, const QString& dataType);
// The library save: the file is compacted (the previous file kept as ".~mdf"), then the identity
// gets the version, an ID (kept; new when empty), FilePath = path, EditDateTime now and the case
// rule, and is written as "DatatypeFileID".
bool saveIdentity(const QString& path, TDTFileID& identity, const QString& version, bool caseLess);
// Writes a complete library (the types in order, then the identity as "DatatypeFileID") as a new
// file that then takes path; the previous file becomes the backup ".mbk" (see below).
bool writeFile(const QString& path, const std::vector<QvDataTypeDefinition>& types,
               const TDTFileID& identity);

}  // namespace QvDataTypeLibrary

// ---- the editing backup ".mbk" ----

namespace QvDataTypeLibrary {

// Our rule: a backup is made by writing the new file first and then renaming (the old file
// becomes the backup, replacing an older one; the new file takes the path), and a restore renames
// the backup over the library in one step: no file is deleted first, so a failed step loses nothing.
QString dataTypeBackupPath(const QString& path);  // the path with the extension ".mbk"
// On opening a library for editing: a compacted copy is written and takes path; the file as it
// was becomes the backup. False, with a message, when a step fails.
bool backup(const QString& path);
// Leaving the editor without saving: the backup (backupPath when it exists, else the path's
// ".mbk") takes the library's place. "Unable to restore original file" when there is none.
bool restore(const QString& path, const QString& backupPath);
// "Restore Backup": the chosen backup takes the name of its library (".mdf" beside it). Returns
// the library path; empty, with a message, on failure.
QString restoreBackupFile(const QString& backupPath);
// "Save As": the edited library is copied to newPath, then the old path gets its backup back
// (QvDataTypeLibrary::restore's choice of backup) or, with none, is removed. False when the copy
// fails.
bool move(const QString& oldPath, const QString& newPath, const QString& backupPath);

}  // namespace QvDataTypeLibrary

// ---- unknown data types of a profile ----
// An empty tree: false, nothing touched. Otherwise the unknown list is emptied and every field,
// component and subcomponent whose data type is not among knownTypes (compared without case; an
// empty data type is unknown) adds its data type to the unknown list (repeats kept) and an error
// finding "Unkown data type - " + type of category "Bogus Data Type" for its node; the first one
// is preceded by the heading lines "Unknown datatypes discovered in message: ",
// "   using Datatype File: " + libraryPath and " ". True when the findings list is not empty.
bool CheckUnknownDatatypes(const QvTree& tree, const QStringList& knownTypes, const QString& libraryPath,
                           QStringList& unknown, QvFindingList& findings);
