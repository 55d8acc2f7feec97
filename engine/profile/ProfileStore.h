#pragma once
// The profile file (".qvn") and the routines that write and read it.
//
// A compound file whose root holds the header "MsgStats", the segment libraries
// "ConformanceFiles", the tree as an outline "Tree" with one element stream per node in the storage
// "Nodes" named by the node's index (a full profile) or only the changed elements in "CNodes" (a
// compact profile, rebuilt from its structure and libraries when read), the data links "DataTree",
// "DataNodes" and "Queries", the diagrams "Diagrams", the value repository "ValueRepository", the
// element-value relations "MEValRelate", the local code tables "Tables", the reviews "Reviews",
// and the inventory "StreamIDList": one line part "=" checksum per part this save wrote.
//
// Saves are atomic: the whole profile is written into the file's in-memory tree and the file is
// replaced in one rename, or, when any part fails, left exactly as it was. The profile's named lock
// is held while it is written, so no other instance loads or compacts a half-saved profile.
//
// Messages go through the calling thread's prompter. Used on one thread at a time, like the trees.

#include "model/store/StorageLayer.h"
#include "platform/QvError.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QvReadChecksums;
class QvTree;
class QvValueIndex;
class TMEField;
class TMsgStats;
class TQVNSettings;

namespace QvProfilePart {
inline const QString StreamIDList = QStringLiteral("StreamIDList");
inline const QString MsgStats = QStringLiteral("MsgStats");
inline const QString ConformanceFiles = QStringLiteral("ConformanceFiles");
inline const QString Tree = QStringLiteral("Tree");
inline const QString Nodes = QStringLiteral("Nodes");
inline const QString CNodes = QStringLiteral("CNodes");
inline const QString DataTree = QStringLiteral("DataTree");
inline const QString DataNodes = QStringLiteral("DataNodes");
inline const QString Queries = QStringLiteral("Queries");
inline const QString Diagrams = QStringLiteral("Diagrams");
inline const QString ValueRepository = QStringLiteral("ValueRepository");
inline const QString MEValRelate = QStringLiteral("MEValRelate");
inline const QString Tables = QStringLiteral("Tables");
inline const QString Reviews = QStringLiteral("Reviews");
}  // namespace QvProfilePart

// The name a profile derived from a captured message carries until its first save.
inline const QString kNewProfilePlaceholder = QStringLiteral("NewMsgSpec.qvn");
// ---- parts kept by other subsystems --------------------------------------------------------------
// A subsystem above the engine that keeps parts of its own in the profile file (the data links:
// "DataTree", "DataNodes", "Queries") registers a handler on the document; the engine reads and
// writes those parts through it without knowing them.
class QvProfilePartHandler {
public:
    virtual ~QvProfilePartHandler() = default;
    // The parts it reads and writes, in the order of their inventory lines.
    virtual QStringList partNames() const = 0;
    // Reads its parts of the profile whose tree msg holds, counting each part it read whole into
    // sums; reports its own errors.
    virtual void readParts(const QvStorageRef& root, QvTree& msg, QvReadChecksums& sums) = 0;
    // Writes its parts (removing those that stay unwritten) and returns their inventory lines part
    // "=" checksum, one per name of partNames() in that order. Throws QvStorageError.
    virtual QStringList writeParts(const QvStorageRef& root) const = 0;
};

// The parts of later subsystems a loaded profile holds and no handler claims ("DataTree",
// "DataNodes", "Queries", "Reviews") are held here as they were read and written back unchanged,
// so that no save loses them.
class QvCarriedParts {
public:
    // The parts carried, in the order the inventory lists them.
    static const QStringList& Names();

    // Holds a copy of every carried part the profile holds that is not claimed (by a handler);
    // what was held before is dropped. Each part read is counted into sums when given. A part that
    // cannot be read throws QvProfilePartError.
    void ReadFrom(const QvStorageRef& root, QvReadChecksums* sums = nullptr, const QStringList& claimed = {});
    // Replaces the held copy of one carried part with root's (none when root holds none), counted
    // into sums when given: a handler that wrote the part keeps what a later save carries current.
    void ReadPart(const QvStorageRef& root, const QString& part, QvReadChecksums* sums = nullptr);
    void Clear() { parts_.clear(); }
    bool Holds(const QString& part) const;
    // Writes the part into root, replacing an element of that name, and returns its checksum text;
    // an empty text, and nothing written, when the part is not held. Throws QvStorageError.
    QString WriteTo(const QvStorageRef& root, const QString& part) const;

private:
    struct Element {
        QString name;
        bool isStorage = false;
        QByteArray bytes;
        std::vector<Element> children;
    };
    static Element read(const QvStorageRef& storage, const QvElementStat& stat);
    // The checksum text of what was read, as the inventory counts that element.
    static QString checksum(const Element& element);
    static void write(const QvStorageRef& storage, const Element& element);
    std::vector<Element> parts_;
};

// ---- saving ---------------------------------------------------------------------------------------------

// What a save does with the value repository: leaves the file's as it is (and lists nothing),
// writes the repository tree, or removes it from the file.
enum class QvRepositorySave { Unchanged, WithProfile, Removed };

struct QvProfileSaveJob {
    TMsgStats* header = nullptr;  // its MsgTree is the profile tree written
    QStringList libraries;        // the active segment library list: path "=" identity lines
    bool compact = false;
    QvRepositorySave repository = QvRepositorySave::Unchanged;
    const QvTree* valueRepository = nullptr;
    const QvTree* relations = nullptr;       // the element-value relation tree; null or empty: none
    const QvCarriedParts* carried = nullptr;
    // The handlers' parts are written by them, in place of carried ones of the same name.
    std::vector<const QvProfilePartHandler*> handlers;
    QString diagramStore;                    // the diagram store file; empty: the profile has none
    bool consolidate = false;                // the setting "AutoSGConsol" for the normalisation
    // False for a temporary file (".tmp", the validation snapshot): the local profile registry and
    // the profile's identifier stay as they are.
    bool registerFile = true;
    QString* registry = nullptr;  // the settings' ProfileDiretory; null: nothing is registered
    // Called with a node's index before its element is written; whatever it throws fails the save
    // at that node. A seam for tests, which simulate a write fault with it.
    std::function<void(int index)> beforeNodeWrite;
    // How long the save waits for the profile's lock. Another instance loads or compacts a profile
    // in a few seconds at most; a save that cannot get the lock in this time gives up rather than
    // freeze the window. Tests that hold the lock elsewhere shorten it.
    int lockWaitMs = 5000;
};

enum class QvSaveResult {
    Saved,
    Failed,     // the file is as it was; the reason has been shown
    NotOpened,  // the file is no compound file that can be opened (shown); the caller saves as
};

namespace QvProfileFile {

// True when the tree may be saved compact: its first element belongs to a profile opened compact
// (an empty tree has nothing to refuse).
bool canSaveCompact(const QvTree& tree);

}  // namespace QvProfileFile

// Writes the open profile into the file at path, with the status text "Saving <path>...". Without
// fresh the file must exist: the parts this save does not write keep their content (a repository
// left unchanged). With fresh the profile goes into a new, empty file that replaces any file of
// that name.
//
// Refused, before anything is touched, when the profile's lock stays taken for job.lockWaitMs ("File
// currently locked by another process. Try later") and for a compact save of a profile not opened
// compact whose tree its structure and libraries cannot rebuild node for node (kCompactTreeDiffers;
// QvCompactProfiles::markCompactDifferences marks the others first). A compact save removes the
// "Tree" and "Nodes" of an earlier full save, which would make the loader read the file as full. A
// node whose element cannot be written fails the save with the node's index as the whole message.
// Either every part is written and the file replaced, or the file stays as it was. inventory
// receives the lines stored as "StreamIDList". After the parts are written the tree is normalised
// (keeping its selected node), as every save does.
QvSaveResult SaveProfileFile(const QString& path, bool fresh, QvProfileSaveJob& job, QStringList& inventory);

// ---- loading --------------------------------------------------------------------------------------------
// The readers below count each part they read whole into the QvReadChecksums given, if any, from the
// bytes they read (for the comparison with the stored inventory).

// A part of a profile file that a load cannot read: the part's name and the reader's reason.
class QvProfilePartError : public QvError {
public:
    QvProfilePartError(QString part, const QString& reason) : QvError(reason), part_(std::move(part)) {}
    const QString& part() const { return part_; }

private:
    QString part_;
};

namespace QvProfileFile {

// Runs read, which reads part of a profile file: a QvError it throws comes back as a
// QvProfilePartError naming part (one that names its part already passes unchanged).
template <typename Read>
decltype(auto) readingPart(const QString& part, Read&& read) {
    try {
        return read();
    } catch (const QvProfilePartError&) {
        throw;
    } catch (const QvError& e) {
        throw QvProfilePartError(part, e.message());
    }
}

// The message of a load that stopped: "Error restoring message def: " and the reason, then CR,
// "operating on:" and where the reading stopped (left out when where is empty), then CR, "File: "
// and the file.
QString restoreErrorText(const QString& reason, const QString& where, const QString& file);

// Reads "MsgStats" into header (keys as stored, no setter rule). A compact header in a file that
// also holds "Nodes" is read as full. Throws QvStorageError or QvFormatError when the stream is
// missing or cannot be read.
void readHeader(const QvStorageRef& root, TMsgStats& header, QvReadChecksums* sums = nullptr);

}  // namespace QvProfileFile

// A full profile's tree: the outline "Tree" gives the nodes, and each node's element is read from
// the stream of "Nodes" named by the node's index, bound to its node (so use counts and images are
// built while reading); the typographic apostrophes of a name become "'". Then the tree is
// normalised. A stream that is missing for some node (a gap) or cut short inside a line refuses the
// file, as does an outline line more than one level below the line before it. False, with the tree
// emptied, after "Corrupted Message File" (no "Tree") or "Error restoring message def: ...", naming
// the reason, the failing element's path and node (or the outline) and the file; no exception of
// a damaged file leaves it. The tree's earlier content is freed first.
// With ignoreCardinalityRules every element takes that flag (the program's working flag) as if it
// had been stored so: no cardinality rule is applied, so stored cardinalities come back as stored.
// Without it each element keeps the flag of its stream.
bool LoadFullTree(const QvStorageRef& root, QvTree& tree, bool consolidate,
                  std::optional<bool> ignoreCardinalityRules = std::nullopt, QvReadChecksums* sums = nullptr);
// ---- element trees of a message's working profile -----------------------------------------------------
// The tree of a profile built from messages, written into a storage of its own in the profile
// file's layout (writeTreeParts).

// False when a node cannot be written: the whole tree fails, "Tree" and "Nodes" are removed from
// the storage, and unless quiet the node's index is shown as the whole message. beforeNode is
// handed to writeTreeParts (a seam for tests).
bool WriteElementTree(const QvStorageRef& storage, const QvTree& tree, bool quiet,
                      const std::function<void(int index)>& beforeNode = {});
// Reads the tree back, each element taking ignoreCardinalityRules (the program's working flag),
// then normalises it without consolidation. False, with the tree emptied, when "Tree" is missing
// ("Corrupted Message File" unless quiet) or a part cannot be read ("Error restoring message def: ",
// the reason, CR, "operating on:", the element's path, " Node#: ", its index, " of " and the
// number of nodes, unless quiet).
bool ReadElementTree(const QvStorageRef& storage, QvTree& tree, bool quiet, bool ignoreCardinalityRules);

// A compact profile's tree: rebuilt from the structure text with the libraries, the stored
// differences of "CNodes" laid over it, then normalised. False when the structure cannot be built.
bool LoadCompactTree(const QvStorageRef& root, QvTree& tree, const QStringList& libraries,
                     const QString& structure, const TMsgStats* header, bool consolidate,
                     QvReadChecksums* sums = nullptr);

namespace QvProfileFile {

// A node whose element could not be written: its index in tree order and the reason.
class QvNodeWriteError : public QvError {
public:
    QvNodeWriteError(int index, const QString& reason) : QvError(reason), index_(index) {}
    int index() const { return index_; }

private:
    int index_;
};

struct QvTreeSums {
    QString tree;   // checksum of the "Tree" stream
    QString nodes;  // checksum of the "Nodes" storage
};

// The layout a profile file and an element tree share: the outline "Tree" and, in a new "Nodes"
// replacing any, one stream per node named by its index in tree order holding its element (empty
// for a node without one). beforeNode runs with each index before that node is written. Whatever a
// node's write throws, beforeNode's included, comes out as QvNodeWriteError naming the node; the
// parts written before it stay in the storage.
QvTreeSums writeTreeParts(const QvStorageRef& root, const QvTree& tree,
                          const std::function<void(int index)>& beforeNode = {});

// Every line of a node's stream ends with a line end, the last one too: a stream whose last line
// has none was cut short, by a copy or a disk that lost its end, and what it lost cannot be told.
// Throws QvFormatError naming the stream (index) and its last line.
void requireWholeLines(const QByteArray& bytes, int index);

enum class QvTreeRead { Read, NoTree, Failed };
// Why a read failed: the reader's reason, and where it stopped ("Tree", or the element's path,
// " Node#: ", its index, " of " and the number of nodes).
struct QvTreeReadStop {
    QString reason;
    QString where;
};
// Reads what writeTreeParts writes into tree (its earlier content freed first), each node's
// element a new TMEField bound to its node, with ignoreCardinalityRules replacing the stored flag
// when given. NoTree: there is no "Tree", the tree is empty. Failed: stop says why, the tree is
// emptied, so no node is left without its element. The tree is not normalised.
QvTreeRead readTreeParts(const QvStorageRef& root, QvTree& tree, std::optional<bool> ignoreCardinalityRules,
                         QvReadChecksums* sums, QvTreeReadStop& stop);

// What a reader of the layout does beyond binding each stream to its node by name.
struct QvTreeReadRules {
    // Replaces each element's stored flag without applying the cardinality rules.
    std::optional<bool> ignoreCardinalityRules;
    // Runs on each element once it is read (a viewer applies its own rules there).
    std::function<void(TMEField& element)> afterRead;
    // A node whose stream is missing keeps no element and the read goes on; without "Nodes" every
    // node keeps none. Off: a missing stream fails the read, as a program that saves the file needs.
    bool missingStreamLeavesNode = false;
};
// readTreeParts with the rules given.
QvTreeRead readTreeParts(const QvStorageRef& root, QvTree& tree, const QvTreeReadRules& rules, QvReadChecksums* sums,
                         QvTreeReadStop& stop);

// The outline of the stream fills the tree (emptied first; a tree whose nodes carry no data of
// their own). False when there is no such stream. QvFormatError for a line indented more than one
// level below the line before it.
bool readOutlineStream(const QvStorageRef& root, const QString& name, QvTree& tree, QvReadChecksums* sums = nullptr);
// The profile's value repository into values, indexed; true when it gave nodes. An empty
// "ValueRepository" stream is removed from the file.
bool readValueRepository(const QvStorageRef& root, QvTree& values, QvValueIndex& index,
                         QvReadChecksums* sums = nullptr);
// The element-value relations into relations, each node linked to the profile element of its
// path; true when it gave nodes. An empty "MEValRelate" stream is removed from the file.
bool readValueRelations(const QvStorageRef& root, QvTree& relations, const QvTree& profile,
                        QvReadChecksums* sums = nullptr);

}  // namespace QvProfileFile

// A new header read from the file's "MsgStats" and registered in registry, the settings' local
// profile registry (not with registry null: the registry's own dialog stores only what its user
// keeps); null, after
// a beep and "File: <path>\ris not a well formed .QVN file.", when the file cannot be opened or its
// header cannot be read.
std::unique_ptr<TMsgStats> ReadProfileStats(const QString& path, QString* registry);

// ---- document helpers -----------------------------------------------------------------------------------

// What the pre-save check looks at.
struct QvSpecificationCheck {
    QString specName;
    QString msgType;
    QString msgStruct;
    QString encodeList;
    bool treeEmpty = true;
};

namespace QvProfileFile {

// The missing items, each as the check words it (CR before the named fields); empty when nothing
// is missing.
QString missingSpecificationItems(const QvSpecificationCheck& check);

// The file name Save As proposes: the file name of profilePath, or, without a path or after the
// specification name changed, the name, "-", the message type, and "_" with the event type and
// "_" with the order control each when not empty.
QString proposedFileName(const QString& profilePath, bool nameChanged, const QString& specName,
                         const QString& msgType, const QString& eventType, const QString& orderControl);

}  // namespace QvProfileFile

// Compacts the profile in place under its named lock, keeping the previous file as ".~qvn" beside
// it; nothing for a read-only file, nor when the lock stays taken for lockWaitMs (compaction only
// saves space: it is left for the next open). True when the file is the compacted copy.
bool CompactWithBackup(const QString& path, int lockWaitMs = 5000);

// The message of a profile that another holder kept locked for the whole wait.
QString lockedProfileText(const QString& path, int lockWaitMs);

namespace QvProfileFile {

// The file a backup restores: the same name with ".qvn" for a profile backup and ".mcf" for a
// segment library backup (".~mcf"); ".qvn" for any other name.
QString restoredBackupPath(const QString& backupPath);
// Moves the backup over the file it restores in one rename: when the move fails the file stays as
// it was, and "Unable to restore <backup>: <reason>" is shown. Returns the restored file's path,
// empty on failure.
QString restoreBackupFile(const QString& backupPath);

}  // namespace QvProfileFile

// ---- diagram store --------------------------------------------------------------------------------------
// While a profile is open its diagrams live in a temporary compound file of the projects folder (the
// diagram store), holding "MsgStats" and "Diagrams"; saving copies them back into the profile.

namespace QvProfileFile {

// A new store "tmp<n>.tmp" in the settings' ProjectDir holding header's "MsgStats" when a header is
// given, recorded as a temporary file in settings. Empty when it cannot be made (shown).
QString createDiagramStore(TQVNSettings& settings, TMsgStats* header);
// Replaces the store's "Diagrams" with the profile's. False, changing nothing, when the profile has
// no "Diagrams" or the store cannot be opened.
bool copyDiagramsToStore(const QvStorageRef& profileRoot, const QString& storePath);

}  // namespace QvProfileFile
