#pragma once
// The active segment libraries and the active data type library: which libraries the program
// builds profiles from, in priority order, and the operations that choose them.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataTypes;
class TQVNSettings;

// Library state: the program's (program(), for app/ only) or a session's copy.
struct QvActiveLibraries {
    // One line per library: its ".mcf" path, "=", its library identity (or nothing). Earlier lines
    // win: a segment comes from the first library that holds it, and the first line's library
    // decides the active data type library.
    QStringList ActiveLibraryList;
    QString ActiveDatatypeFile;
    QString HL7DocFolder;
    // The data type names of the active data type library, sorted (the main window's list), and
    // their records in the same order.
    QStringList DatatypeNames;
    QList<std::shared_ptr<const TDataTypes>> DatatypeRecords;

    static QvActiveLibraries& program();
};

// The library folder of the settings (ends with "/"), empty when LibDir is.
QString LibraryFolder(const TQVNSettings& settings);

namespace QvLibraries {

// The name the data type library falls back to when a library names none that exists.
QString fallbackDatatypeFile(const TQVNSettings& settings);
// Lists the data types of the active data type library again (deleted ones only when asked for),
// sorted by name without case. Returns the library's version.
QString listDatatypeNames(QvActiveLibraries& state, bool withDeleted = false);

}  // namespace QvLibraries

// Reads the identity of the library's data type file: its documentation folder becomes the HL7
// documentation folder (or the library folder's "HL7HTML" when that folder does not exist); the
// file it names becomes the active data type library when it exists, else the fallback; the data
// type names of that file are listed, sorted. Returns the active data type library.
QString ApplyLibraryDatatypeFile(QvActiveLibraries& state, const QString& libraryEntry, const TQVNSettings& settings);
// The documentation folder of the library's data type file when it exists; else DBHTMLDir with the
// folder's last name appended when that setting is set; else the library folder's "HL7HTML" with
// that name.
QString GetLibraryDocPath(const QString& libraryEntry, const TQVNSettings& settings);
// Adds the local default library (else the standard one) as path "=" to the active list, applies
// its data type file and stores the active data type library in the settings; false, changing
// nothing, when neither default is set.
bool AddDefaultSegmentLibrary(QvActiveLibraries& state, TQVNSettings& settings);

namespace QvLibraries {

// The message listing the active libraries, the data type library and the master table library.
QString activeLibrariesMessage(const QvActiveLibraries& state, const QString& masterTableFile, bool localTablesInUse);
// Every segment name of the active libraries once, from the first library that holds it, joined
// by "," (the structure that rebuilds a library holding them all).
QString activeLibrarySegmentStructure(const QvActiveLibraries& state);
// Renames from over to, replacing to in one step; false when the rename failed.
using QvRename = std::function<bool(const QString& from, const QString& to)>;
bool renameOver(const QString& from, const QString& to);
// Restores a library backup (".~mcf") to its ".mcf" name; an existing library is replaced (by
// replace) only when the prompter's "Replace existing library?" is answered Yes. False when
// nothing changed: then both files are as they were.
bool restoreBackup(const QString& backupPath, const QvRename& replace = renameOver);

// The selection window's lists: the available libraries of the library folder not yet chosen
// (file name "=" identity, or the file name alone when the file is no compound file), and the
// chosen list made from the window's result (library folder + file name "=" identity).
QStringList available(const QStringList& chosen, const TQVNSettings& settings);
QStringList chosenLines(const QList<std::pair<QString, QString>>& fileNamesAndIds, const TQVNSettings& settings);
// Applies the window's OK: the active list becomes the chosen lines; with any chosen, the data
// type library of the first becomes active (and the setting DatatypeFile).
void applySelection(QvActiveLibraries& state, TQVNSettings& settings, const QStringList& chosenLines);

}  // namespace QvLibraries
