#pragma once
// The settings file "QVNProps.qvp" of the main program: a compound file holding the settings
// object's key lines ("Props"), the recently-used profiles ("MRU"), the active segment libraries
// ("ConformanceFiles"), the named constants ("Constants") and the storages "MsgStructures" (one
// stream per message-structure list), "CustReports" (custom report definitions, written by the
// options dialog) and "Images" (the diagram editor's picture library).
//
// Failures to open or create the file are shown by the storage layer; reading then leaves the
// settings at their read defaults and writing does nothing. Used on the user-interface thread.

#include "model/store/StorageLayer.h"

#include <QString>
#include <QStringList>

class TQVNSettings;
struct QvActiveLibraries;

// The main window's lists that the settings file fills at start-up and writes back.
struct QvSettingsLists {
    QStringList MruList;        // newest first
    QStringList ConstantsList;  // name=value
    QStringList ConstantNames;  // the upper-cased names of ConstantsList
    QStringList RegexLibList;
    QStringList FieldCompareList;
    int DiffColor = 255;  // 0x00BBGGRR
    QString HelpFolder;   // the home folder and "HELP"
};

class QvSettingsFile {
public:
    // folder: where the file lies, the folder current at start-up (the program's folder);
    // programFolder: the executable's folder, which becomes "HomeDir". Both end with "/".
    QvSettingsFile(const QString& folder, const QString& programFolder);

    static QString FileName() { return QStringLiteral("QVNProps.qvp"); }
    const QString& path() const { return path_; }
    bool exists() const;

    // Creates the file (replacing one of that name) holding the first-run values and an empty
    // recently-used list. False when the file could not be created.
    bool WriteDefaultSettings() const;
    // Reads the file into the settings, the active libraries and the lists, and repairs the folder
    // settings (creating the projects and library folders when missing). On the first run it also
    // fills the defaults that need the library folder and imports the message-structure lists.
    void LoadProgramSettings(bool firstRun, TQVNSettings& settings, QvActiveLibraries& libraries, QvSettingsLists& lists) const;
    // Writes the settings, the recently-used list, the active libraries and the constants (the last
    // two only when they have lines; streams not written keep their content). An "MRUSize" of 0
    // becomes 12 in the settings object, so the file gets it with the next save.
    void SaveProgramSettings(TQVNSettings& settings, const QvActiveLibraries& libraries, const QvSettingsLists& lists) const;

    // True when "HL7Table" no longer names the master file the working copy at copyPath was made
    // from (the copy's name is the master's title, "Copy", a number and ".tmp"); the caller then
    // makes the working copy anew. False without a copy.
    static bool MasterTableChanged(const TQVNSettings& settings, const QString& copyPath);

    // Writes the lines of the text file libDir + fileName as the stream name of stores; returns
    // name, or nothing (and writes nothing) when the file does not exist.
    static QString ImportStructureList(const QvStorageRef& stores, const QString& name, const QString& libDir,
                                       const QString& fileName);
    // The active-library line of a library file: path "=" and the identity in its stream "LibID",
    // or path "=" alone when the file is no library or has no identity.
    static QString LibraryEntryWithId(const QString& path);
    // Fills "VerLibAssoc" with the default version-to-library map when it is empty.
    static void DefaultLibraryMap(TQVNSettings& settings);
    // The first-run report list and "RegexLib" entry.
    static QStringList DefaultReportList();
    static QString DefaultDateTimePattern();
    static QString DefaultDocSetList();

private:
    void repairFolders(TQVNSettings& settings) const;
    void applyFirstRunDefaults(const QvStorageRef& root, TQVNSettings& settings) const;
    static void readActiveLibraries(const QvStorageRef& root, const QString& libDir, QvActiveLibraries& libraries);

    QString folder_;
    QString programFolder_;
    QString path_;
};
