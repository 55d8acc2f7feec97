#pragma once
// A library set: a segment library compiled from the segments of profile files (its constituents)
// and kept in step with its data type library. This is the library set window without the window:
// its state, what its controls show and every step of its buttons.
//
// A library file of a set holds, beside its segment storages, the streams "Constituents" (the
// constituents' paths), "LibID" (the library's identity) and "DatatypeFile" (the link to its data
// type library, the six lines of a TDTFileID whose EditDateTime is the time of the last save).
//
// Work files ("mcf" compile results, the "flt" data type expansion) are made in the library folder
// and registered as temporary files of this instance; the destructor deletes those still there.
// Messages, beeps, status texts and the hourglass go through the calling thread's prompter.
// Used on one thread.

#include "model/library/LibraryRecords.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TQVNSettings;
struct QvActiveLibraries;

// What the window's controls show and which of them are enabled.
struct QvLibrarySetControls {
    QStringList lbSrc;  // the constituents shown, full paths (the list shows their file names)
    QStringList lbSeg;  // segment names, sorted
    int rgOps = 1;      // 0 "Overwrite Existing", 1 "Add New Only", 2 "Replace File"
    bool replaceFileOffered = false;
    int rgComp = 0;  // element defaults from: 0 "Constituent Segs", 1 "Data type file"
    bool chkRepSeg = false;
    bool cbFReg = false;
    QString leHL7Ver;
    QString stDTF;
    QString stHTML;
    QString stFile;  // shown only while editing
    bool rgOpsEnabled = false;
    bool bbDel = false;
    bool bbComp = false;
    bool bbSave = false;
    bool bbSaveAs = false;
};

inline const QString kLibSetNoDatatypeToCompile =
    QStringLiteral("Before compilation, a data type file must be \rassociated with this segment library");
inline const QString kLibSetNoDatatypeToSave =
    QStringLiteral("A datatype file must be attached to this library before it can be saved");
inline const QString kLibSetNoDatatypeLinked =
    QStringLiteral("There is no datatype file associated with this library\rUse the Attach DT option to link one");
inline const QString kLibSetNoDatatypeId = QStringLiteral("Unable to get Data type ID information from this file");
inline const QString kLibSetSelectFile = QStringLiteral("Select file to remove");
inline const QString kLibSetAbandon = QStringLiteral("Abandon work without saving?");

class QvLibrarySet {
public:
    // libraryPath empty: a new library. libraries: where HL7DocFolder is set on Save.
    QvLibrarySet(TQVNSettings& settings, QvActiveLibraries& libraries, const QString& libraryPath);
    ~QvLibrarySet();
    QvLibrarySet(const QvLibrarySet&) = delete;
    QvLibrarySet& operator=(const QvLibrarySet&) = delete;

    QStringList ConstituentList;
    QStringList LoadedConstituents;
    QString CompiledFile;
    QString ExpansionFile;
    bool Saved = false;
    TDTFileID DatatypeIdentity;
    TDTFileID LibraryLink;
    QString DocFolder;
    QvNamedObjects<TDataTypes> DataTypes;
    bool DatatypeOnlyCompile = false;
    QString LibraryPath;
    QString LibraryName;  // relative to the library folder; editing exactly when not empty
    QString LibID;
    bool PlainLibrary = false;

    QvLibrarySetControls controls;
    // Runs before each rename that puts a finished file in place (from, to): a seam for tests.
    std::function<void(const QString& from, const QString& to)> beforeRename;

    bool editing() const { return !LibraryName.isEmpty(); }
    // The opening steps of an edited library (none for a new one): constituents, link, segments,
    // identity written when missing, compaction with the ".~mcf" backup. False when the library
    // cannot be opened (the storage layer's message shown).
    bool open();
    // The link is older than the data type library (or either date is unknown): the segments are
    // to be rebuilt from the data type library.
    bool datatypesNewerThanLink() const;

    // "Add Spec": the chosen files; non-library and compact files refused with one message.
    void addSpecs(const QStringList& files);
    // "Delete Spec": the constituent shown at row; -1 asks for a selection.
    void deleteSpec(int row);
    // "Compile". False when nothing was compiled: then no work file is left and the controls are
    // as before.
    bool compile();
    // "DT Compile Only": a compile that always rebuilds the fields from the data type library.
    bool compileDatatypesOnly();
    // "Save" of an edited library. False (after a message) when it was not saved.
    bool save();
    // The check Save As makes before its dialog: false, after a beep and a message, without a
    // data type library.
    bool maySaveAs();
    // "Save As" to path. False (after a message) when nothing was written there.
    bool saveAs(const QString& path);
    // "Attach DT" with the chosen data type library. False when its identity cannot be read.
    bool attachDatatypes(const QString& path);
    // "Doc Path" with the chosen folder.
    void setDocFolder(const QString& folder);
    // "Element defaults from:".
    void setDefaultsFrom(int choice);
    // "Done": true when the window may close (saved, or the user abandons the work).
    bool mayClose();

    QString libraryFolder() const;
    QString projectFolder() const;  // where Add Spec starts

private:
    QString newWorkFile(const QString& prefix);
    static void removeWorkFile(QString& path);
    void readConstituents(const QvStorageRef& root);
    void readLink();
    bool writeLibraryId();
    void afterConstituentsChange();
    void compileInto(const QString& target);
    void writeBackup();
    void mergeConstituents(const QvStorageRef& target, int mode);
    void mergeConstituent(const QString& path, const QvStorageRef& target, int mode, QHash<QString, int>& repetitions);
    QString reexpand(const QString& compiled);
    void writeExpansionFile();
    void rebuildFields(const QString& compiled, const QString& expanded);
    void expandField(TMEField& field, const QvStorageRef& expansion, const QvStorageRef& segment, int& next);
    QString takeDefaultsFromConstituents(const QString& compiled, QString expanded);
    TDTFileID linkToWrite(bool newId, const QString& version) const;
    static bool writeLink(const QString& file, TDTFileID link);
    bool copyToNewFile(const QString& source, const QString& target, const TDTFileID* link);

    TQVNSettings& settings_;
    QvActiveLibraries& libraries_;
    QStringList made_;  // the work files of the step running, removed when it fails
};
