#pragma once
// An open profile: its tree and headers, the value repository, the element-value relations, the
// parts carried for later subsystems and the diagram store, with the rules that make, load, save
// and discard them. The file work is the profile store's (ProfileStore.h); what is here decides
// which parts go where and which questions are asked, in the order the user sees them.
//
// Headless: the main window holds one and shows it through the hooks; tests, the validation
// service and comparisons load more beside it. Every message goes through the calling thread's
// prompter. The libraries and the settings are the program's, handed in at construction; the
// library state behind QvProfileLibraries is shared by every document that uses it. Used on one
// thread at a time, like its trees.

#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvValueIndex.h"
#include "model/element/TMsgStats.h"
#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QvGenerationOptions;
class QvProfileLibraries;
class QvReadChecksums;
class TQVNSettings;

class QvProfileDocument {
public:
    // What a window showing the document does while the document works. Each is called in the
    // middle of the work, where the window's part belongs, so that questions and notices keep
    // their order; any of them may be left empty, as a document without a window leaves them all.
    struct Hooks {
        // The header is about to be written (a save, a new diagram store): the window copies its
        // editors into it.
        std::function<void(TMsgStats& header)> beforeHeaderWrite;
        // A header was read from a file and the working cardinality flag settled: the window shows it.
        std::function<void(TMsgStats& header)> headerRead;
        // The active data type library changed: the window lists its names again.
        std::function<void()> datatypesChanged;
        // A comparison header's tree was loaded: the window applies the conformance type it offers
        // to that header, without the usage check.
        std::function<void(TMsgStats& header, QvTree& tree)> applyConformance;
        // A tree was loaded for header (the current one, a comparison header, or null): the window
        // shows the current header's conformance type and offers the usages of the one it shows.
        std::function<void(const TMsgStats* header)> treeLoaded;
        // The current header's compact flag may have changed (a load dropped it, a save set it).
        std::function<void()> compactStateChanged;
        // The loaded tree was checked for unknown data types; found: findings were made.
        std::function<void(bool found)> unknownDatatypesChecked;
        // The load could not restore the tree ("Unable to restore message definition" was shown).
        std::function<void()> treeNotRestored;
        // The loaded tree's links are counted: its structure text, for the window to show.
        std::function<void(const QString& structure)> structureLoaded;
        // Cancel on the compact-profile warning: the program is to end.
        std::function<void()> closeRequested;
        // The window shows this node of the profile tree in its element editors: the first node
        // once a tree is loaded, the selected one once a save has normalised the tree.
        std::function<void(QvTreeNode* node)> showElementDetails;
    };

    // generation: the options whose "Default Values Repository" a new or loaded document without
    // a repository of its own starts with; null for none. None of them is owned; all outlive the
    // document. A new document holds empty headers and no profile.
    QvProfileDocument(TQVNSettings& settings, QvProfileLibraries& libraries,
                      const QvGenerationOptions* generation = nullptr);
    // Frees the tree's elements. The diagram store is a recorded temporary file: the program's
    // purge removes it.
    ~QvProfileDocument();
    QvProfileDocument(const QvProfileDocument&) = delete;
    QvProfileDocument& operator=(const QvProfileDocument&) = delete;

    Hooks hooks;

    TQVNSettings& Settings() const { return settings_; }
    QvProfileLibraries& Libraries() const { return libraries_; }

    // ---- state ----------------------------------------------------------------------------------
    QvTree MsgTree;              // the profile tree; the current header's MsgTree
    // The header of the profile, and the one a comparison profile is read into; null after discard().
    TMsgStats* CurrentHeader() const { return currentHeader_.get(); }
    TMsgStats* ComparisonHeader() const { return comparisonHeader_.get(); }
    QString ProfilePath;         // the profile's file; empty for a new one
    bool ProfileModified = false;
    bool IgnoreCardinalityRules = false;  // the working flag the tree is loaded with
    QStringList MissingDatatypes;          // sorted, no duplicates
    QStringList InventoryList;             // the parts the last save wrote ("StreamIDList")
    QvTree ValueRepository;                // the element value repository
    QvValueIndex ValueRepositoryIndex;     // its working list
    QString ValueRepositoryCaption;        // the caption of the repository's group
    // The save's repository choice: write the repository into the profile, or remove it from the
    // profile (which wins); neither leaves the file's as it is. A load sets the first when the
    // profile keeps its own.
    bool repositoryWithProfile = false;
    bool repositoryRemoved = false;
    // The element-value relations; its nodes carry the profile elements they stand for, so it is
    // unlinked before the profile tree's elements are freed.
    QvTree ValueRelations;
    QvCarriedParts CarriedParts;           // the parts of later subsystems no handler claims
    QString DiagramStore;                  // the diagram store; empty without a document
    // Passed to every save: called with a node's index before its element is written.
    std::function<void(int index)> BeforeNodeWrite;

    // ---- parts kept by other subsystems ----------------------------------------------------------
    // A handler (not owned) reads its parts after the tree and writes them in place of carried ones;
    // registered by the program for its document. A load reads the parts the handlers claim only
    // through them.
    void addPartHandler(QvProfilePartHandler* handler);
    void removePartHandler(QvProfilePartHandler* handler);
    const std::vector<QvProfilePartHandler*>& partHandlers() const { return partHandlers_; }

    // ---- load options, set by whoever loads ------------------------------------------------------
    // Whether a load of a profile that ignores the cardinality rules, where the settings adhere to
    // them, asks to apply them (not where nobody answers, as in the tray).
    bool askToApplyCardinalityRules = true;
    // Whether the notice of unavailable libraries is left out (the developer switch
    // "MissingLibWarning"); the compact-profile warning is always shown.
    bool quietLibraryNotices = false;
    // Whether a load enters the file in the local profile registry (which may write a new
    // identifier into it). Off for copies that must stay as they are on disk: the validation
    // service's profiles.
    bool registerOnLoad = true;

    // ---- new, reset, discard ---------------------------------------------------------------------
    // Discards what is held, then starts a new profile: fresh headers with a new identifier, the
    // settings' cardinality rule, encoding ER7, a diagram store, the default segment library as
    // the only active one, the default value repository.
    void newDocument();
    // The fresh profile of "Derive Specification": the tree emptied, new headers with the master
    // tables, the settings' cardinality rule, encoding ER7, a diagram store and a new identifier.
    // Unlike newDocument it keeps the path, the active libraries and the value repository.
    void startDerivedProfile();
    // Frees the tree's elements (the relation nodes forget them first).
    void ClearProfileTrees();
    // Empties the trees, the path and the carried parts; with keepRepository false also the value
    // repository, the relations and the repository choice.
    void reset(bool keepRepository);
    // reset, then drops both headers and deletes the diagram store.
    void discard(bool keepRepository);
    // Lets both headers and their table storages go (the program's shut-down).
    void releaseHeaders();

    // ---- loading ----------------------------------------------------------------------------------
    // Reads the profile file into the document; true when its tree was restored. Refused, with a
    // beep and a message, for a file that cannot be opened (naming why, when the file is there) or
    // is read-only. Every other failure shows one message naming the file, the part being read and
    // the reader's reason ("Error restoring message def: ..."); no exception of a damaged file
    // leaves the load. A profile whose parts no longer match the checksums stored at its last save
    // opens all the same, with one notice naming those parts (also in the debug log, when it is
    // on); only the parts the load reads are compared, from the bytes it reads, and the check
    // changes nothing on disk. Holds the profile's lock while reading. ProfilePath is the caller's.
    bool LoadProfile(const QString& path);
    // What an interactive open does after the load: the file is compacted with a backup, then
    // finishOpenSettings.
    void finishOpen(const QString& path);
    // Lengths recomputed when the setting "AutoAdjMaxLen" is on; repetition cardinality applied.
    void finishOpenSettings();
    // The profile tree follows the settings AutoAdjMaxLen, AutoTableAssign and AllowEmptyReps
    // (QvTreeSettings);
    // made on construction and each load, again after the settings changed.
    void applyTreeSettings();
    // The library part of a load (also for comparison profiles): the profile's libraries that
    // exist in the library folder replace libraries (the default library when none does), and
    // the data type library follows the active list. Unavailable libraries are noticed (unless
    // quiet); for a compact profile they are a warning whose Cancel asks to close the program,
    // and the header records them missing. The library list read is counted into sums, when given.
    void LoadProfileLibraries(const QvStorageRef& root, QStringList& libraries, bool quiet,
                              QvReadChecksums* sums = nullptr);
    // A compact profile's tree rebuilt with the libraries, for the current header.
    bool LoadCompactTree(const QvStorageRef& root, QvTree& tree, const QStringList& libraries, const QString& structure,
                         QvReadChecksums* sums = nullptr);
    // A full profile's tree for header: the current one, a comparison header (which takes the
    // window's conformance choice; without a window it keeps its own) or null.
    bool LoadFullTree(const QvStorageRef& root, QvTree& tree, TMsgStats* header, QvReadChecksums* sums = nullptr);
    // Reads "MsgStats" into header and makes the profile tree its tree; the header stream is counted
    // into sums, when given.
    void ReadMsgStatsStream(const QvStorageRef& root, TMsgStats& header, QvReadChecksums* sums = nullptr);

    // ---- importing ---------------------------------------------------------------------------------
    // Discards what is held, then reads the registry profile at path (RegistryImport.h) into fresh
    // headers: the current one with the master tables, the settings' cardinality rule and
    // noValidate as its NoValidateXMLSpec. On success the tree is normalised (with the settings'
    // AutoSGConsol) and the active libraries become those the
    // settings' "VerLibAssoc" names for the header's Version, when it names any. A scratch work
    // tree is used and emptied in every case. A failure leaves the fresh headers with an empty tree
    // (the next import takes their NoValidateXMLSpec). ProfilePath stays empty, so the first save
    // is a Save As. True on success.
    bool importXmlProfile(const QString& path, bool noValidate);

    // ---- saving -----------------------------------------------------------------------------------
    // True when nothing is missing; else missing holds the missing items (the header's fields).
    bool CheckSpecification(QString& missing) const;
    // True, after a beep and kCompactTreeDiffers, when a compact save is asked of a tree that was
    // not opened compact and that its structure and libraries cannot rebuild node for node.
    bool refuseCompactSave(bool compact);
    // True when a save goes into ProfilePath: it names an existing file and the name is unchanged.
    bool savesInPlace() const;
    // The compact choice of a save into the profile's own file: a compact profile asks
    // "Continue saving as Compact Profile?".
    bool continueCompact();
    // Writes the profile into path (fresh: a new file replacing any of that name); registerFile
    // false keeps the copy out of the registry, as a registered copy of a profile whose original
    // exists would give the open profile a new identifier.
    QvSaveResult writeProfile(const QString& path, bool compact, bool fresh, bool registerFile = true);
    // Writes the profile into the existing file at path.
    QvSaveResult SaveProfile(const QString& path, bool compact) { return writeProfile(path, compact, false); }
    // Save: the required items checked, the structure taken from the tree, then a save into the
    // profile's own file. False when refused or failed, and when the profile has no file of its
    // own yet (savesInPlace false): saving it needs a name (saveAs).
    bool save();
    // Save As into path: refused for compact as refuseCompactSave says; a new name gives a new
    // identifier (not for a profile derived from a captured message); a profile opened compact is
    // asked "Save as Compact Profile?". True when saved; only then does ProfilePath become path,
    // and a failed write leaves the header's file name and identifier as they were.
    bool saveAs(const QString& path, bool compact);
    // The validation service's copy of the profile in a temporary file (never registered), and its
    // return; RestoreProfileSnapshot is true when the copy was loaded.
    void SaveProfileSnapshot();
    bool RestoreProfileSnapshot();

    // ---- value repository and diagram store -------------------------------------------------------
    QvRepositorySave repositorySave() const;
    void LoadDefaultValueRepository();
    void LoadValueRepositoryFile(const QString& path);
    // The diagram store of the document, made (with the diagrams of the profile at profilePath,
    // when given) when there is none.
    QString GetDiagramStorageFile(const QString& profilePath);

private:
    void newHeaders();
    void prepareHeaderWrite(bool compact);
    void settleCardinalityRules(TMsgStats& header);
    void askCardinalityRules();
    bool loadProfileParts(const QvStorageRef& root, const QString& path);
    void readValueRepository(const QvStorageRef& root, QvReadChecksums* sums);

    TQVNSettings& settings_;
    QvProfileLibraries& libraries_;
    const QvGenerationOptions* generation_ = nullptr;
    std::vector<QvProfilePartHandler*> partHandlers_;
    std::unique_ptr<TMsgStats> currentHeader_;
    std::unique_ptr<TMsgStats> comparisonHeader_;
};
