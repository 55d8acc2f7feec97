#pragma once
// The records that travel in library files and their readers and writers: the identity of a library
// file (TDTFileID), a data type (TDataTypes) and a component row (TMsgComponents) of a data type
// library, the node data of the data-source tree (TDataNode); listing a data type library, expanding
// a data type into element nodes, and writing a segment library (".mcf").
//
// Data type library layout: per data type a root sub-storage named by its mnemonic holding one
// stream of the same name (the TDataTypes record); a sub-storage "Components" with one sub-storage
// per composite type holding its rows as the streams "0", "1", ... without gaps; the stream
// "DatatypeFileID" with the library's identity.
//
// Records are name=value lines (CR LF); keys are looked up without case, the first line winning.
// Not thread-safe.

#include "model/store/StorageLayer.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "platform/QvTree.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A list of names, each with an object the list owns: the string list with objects that the
// library readers fill. Names are found without case; order is the order of adding.
template <typename T>
class QvNamedObjects {
public:
    void add(const QString& name, std::unique_ptr<T> object) { items_.emplace_back(name, std::move(object)); }
    int indexOf(const QString& name) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    int size() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    const QString& name(int i) const { return items_.at(size_t(i)).first; }
    T* object(int i) const { return items_.at(size_t(i)).second.get(); }
    QStringList names() const {
        QStringList out;
        for (const auto& item : items_)
            out.append(item.first);
        return out;
    }
    void clear() { items_.clear(); }

private:
    std::vector<std::pair<QString, std::unique_ptr<T>>> items_;
};

// ---- identity of a library file ----------------------------------------------------------------

// Six positional lines: ID (braced GUID), FilePath, Version, EditDateTime (a day number as
// FloatToDotStr text), DocPath, CaseLessRegex ("1"/"0"). Every setter writes its line and its
// cached field together.
class TDTFileID {
public:
    TDTFileID();  // the lines "", "", "", "0", "", "1": CaseLessRegex reads true, as its line says
    // A new identity: a new braced GUID, the given path and version, EditDateTime now.
    static std::unique_ptr<TDTFileID> CreateNew(const QString& filePath, bool caseLess, const QString& docFolder,
                                                const QString& version);

    const QStringList& Lines() const { return lines_; }
    const QString& ID() const { return id_; }
    void SetID(const QString& value);
    const QString& FilePath() const { return filePath_; }
    void SetFilePath(const QString& value);
    const QString& Version() const { return version_; }
    void SetVersion(const QString& value);
    double EditDateTime() const { return editDateTime_; }  // 0: none
    void SetEditDateTime(double value);
    // The stored folder when it exists; otherwise libDir (the settings' LibDir) + "HL7HTML", which
    // then stays cached.
    QString DocPath(const QString& libDir) const;
    void SetDocPath(const QString& value);
    bool CaseLessRegex() const { return caseLess_; }
    void SetCaseLessRegex(bool value);

    // Reads the lines (empty ones kept); a short identity is completed: an empty DocPath line
    // below five lines, a "1" CaseLessRegex line unless there are exactly six. An empty or
    // unreadable date gives 0.
    void LoadFromStream(QIODevice& stream);
    // Drops lines beyond the sixth, then writes the lines as a list stream, empty lines included.
    void SaveToStream(QIODevice& stream);
    // Creates (replacing) the stream and saves into it; CreateStream's message when it cannot.
    void SaveToStorage(const QvStorageRef& storage, const QString& streamName);
    // False when the file does not open quietly or has no such stream. Otherwise loads it; the
    // FilePath becomes libDir (the settings' LibDir) + the stored path's file name when that file
    // exists, else empty.
    bool LoadFromLibraryFile(const QString& file, const QString& streamName, const QString& libDir);

private:
    void setLine(int line, const QString& text) { lines_[line] = text; }
    void readFields();

    QStringList lines_;
    QString id_, filePath_, version_;
    double editDateTime_ = 0;
    mutable QString docPath_;
    bool caseLess_ = true;
};

// ---- data type records -------------------------------------------------------------------------

// One data type of a data type library.
class TDataTypes : public QvNodeData, public QvStreamObject {
public:
    QString DT;  // mnemonic
    QString Name;
    bool Composite = false;
    QString Usage;  // usage notes, as comma text of their lines
    QString Comment;
    int MaxLength = 0;
    bool Deleted = false;
    QString Regexp = kDefaultValuePattern;
    QString DocLink;  // key "fFDocLink"; read from "fDocLink" when that is missing
    QString ExValue;

    // Keys in order: fDT fName fComposite fUsage fComment fMaxLength fDeleted fRegexp fFDocLink fExValue.
    void SaveToStream(QIODevice& stream) const;
    // A missing key gives the empty text; flags are true only for "1"; fMaxLength is 0 when it is
    // no number.
    void LoadFromStream(QIODevice& stream);
    void Assign(const TDataTypes& other);  // through the stream form, as a copy of the stored record
    void writeToStream(QIODevice& stream) const override { SaveToStream(stream); }
};

// One component row of a composite data type.
class TMsgComponents : public QvNodeData {
public:
    QString Name;
    bool Repeatable = false;
    int Order = 0;  // from 1
    QString DT;
    QString Comment;  // becomes the usage note of the element made from the row
    QString Predicate;
    TMEOption Optionality = meRequired;
    int Qty = 0;
    bool Composite = false;  // the row's own type has components
    int Length = 0;
    QString Reference;
    QString Table;
    QString ExValue;
    QString RegExp;
    QString DocLink;
    QvNodeRef Node;  // the tree node made from the row, while in memory

    // Keys in order: fName fRepeatable fOrder fDT fComment fPredicate fOptionality fQty
    // fComposite flength fReference fTable fExValue fRegExp fDocLink.
    void SaveToStream(QIODevice& stream) const;
    // fOrder, fOptionality and fQty must be numbers: QvFormatError ("'x' is not a valid integer
    // value") otherwise; flength reads 0 when it is no number.
    void LoadFromStream(QIODevice& stream);
};

// ---- data-source tree node data ----------------------------------------------------------------

// Data of one node of the data-source tree: a database (level 0), data set (1) or field or named
// constant (2). The linked profile node is a weak reference: once that node is removed the link
// reads as none and the link index as -1.
class TDataNode : public QvNodeData {
public:
    // The data of a data-source tree node; null for none or another kind of data.
    static TDataNode* Of(const QvTreeNode* node) { return node ? dynamic_cast<TDataNode*>(node->data()) : nullptr; }

    QString Name;       // display name
    QString Value;      // data-set name or sample value; a named constant's value
    QString ExtraText;  // a named constant's name
    int Level = 0;
    TValueSourceType SourceType = vsODBC;  // vsConstant for the constants branch
    TVSDSType DataSetType = vsDSTTable;
    bool ExtraLink = false;
    bool Available = false;

    void Assign(const TDataNode& other);
    // The linked profile node's absolute index when it is linked; -1 once that node is removed;
    // otherwise the stored index.
    int GetLinkIndex() const;
    void SetLinkIndex(int index) { linkIndex_ = index; }
    QvTreeNode* LinkNode() const { return linkNode_.get(); }
    void SetLinkNode(QvTreeNode* node) { linkNode_ = QvNodeRef(node); }

private:
    mutable int linkIndex_ = -1;
    mutable QvNodeRef linkNode_;
};

// The copy tree becomes a copy of the source (texts, images and node data shared, not copied).
// Then, from the last node to the first, a node without data is removed from both trees (its
// subtree with it: the data of removed descendants is freed, as whoever removes a node frees its
// data), and a profile element linked from a node's TDataNode gets its value source pointed at the
// copy's node.
void CopyDataTree(QvTree& source, QvTree& copy);

// ---- reading data type libraries ---------------------------------------------------------------

namespace QvLibraryFiles {

// The record of a data type of an open library; null when there is no sub-storage of that name
// holding a stream of its name.
std::unique_ptr<TDataTypes> loadDataTypeRecord(const QvStorageRef& library, const QString& dataType);
// The rows "0", "1", ... of a composite type, up to the first missing one; none when the library
// has no such type under "Components". Throws QvFormatError for a row that cannot be read.
std::vector<std::unique_ptr<TMsgComponents>> loadComponentRows(const QvStorageRef& library, const QString& dataType);

}  // namespace QvLibraryFiles

// With an empty path nothing happens. The identity's FilePath becomes the path; when the file
// opens quietly the list is emptied and gets, in enumeration order, each root sub-storage that
// holds a stream of its own name, with its record (deleted types only when asked for); the
// identity is read from "DatatypeFileID" (FilePath set to the path again), or gets a new ID.
void LoadDataTypeLibrary(const QString& path, QvNamedObjects<TDataTypes>& list, TDTFileID& identity,
                         bool withDeleted);
// Maps each non-composite component type to the composite types whose rows use it: a line per
// simple type (added when missing), its object the list of composite names (each once).
void ListComponentUsage(const QvStorageRef& library, QvNamedObjects<QStringList>& list);
// The library (OpenStorageFile) holds a sub-storage of that name.
bool DataTypeInLibrary(const QString& path, const QString& dataType);
// The identity stored in "DatatypeFile" of the segment library the entry names (its
// libraryLinePath, opened quietly), its FilePath made libDir (the settings' LibDir) + the stored
// file name; a fresh identity when there is no such file or stream. The caller owns the result.
std::unique_ptr<TDTFileID> ReadLibraryDatatypeFile(const QString& entry, const QString& libDir);

// ---- library lines -----------------------------------------------------------------------------

namespace QvLibraryFiles {

// A line naming a segment library, as the active list and the "ConformanceFiles" streams hold
// them: path "=" identity. A line without "=" is a path alone, with no identity.
QString libraryLinePath(const QString& line);
QString libraryLineIdentity(const QString& line);

}  // namespace QvLibraryFiles

// ---- expanding a data type into element nodes --------------------------------------------------

// Reads a TDataTypes from the stream. A primitive type makes the node's element primitive. A
// composite type adds one field element per row of "Components"/dataType as the node's last
// children (the top level without node), each remembered in its row; with a list the rows go
// there (owned by the list), else they are freed. A child's kind is one below its parent's (a
// component at the top level). Returns the nodes made. A row that cannot be read shows the row
// number, " - " and the last element's name, and the rows after it are not read.
// Our rule: a subcomponent never gets components: a composite type met there makes no nodes.
std::vector<QvTreeNode*> AddDataTypeComponentNodes(const QvStorageRef& library, QIODevice& stream,
                                                   const QString& dataType, QvTree& tree, QvTreeNode* node,
                                                   QvNamedObjects<TMsgComponents>* list);
// Expands the data type below node (the top of the tree without node), then each new node by its
// own data type where the library holds it. False when the file does not open, when the library
// has no sub-storage of the type (the node's element then becomes primitive) or no record in it.
// Our rule: expansion stops at the subcomponent level, and a type already being expanded on the
// path from the start node is not expanded again, so a self-containing type cannot loop.
bool LoadDataTypeComponents(const QString& path, const QString& dataType, QvTree& tree,
                            QvNamedObjects<TMsgComponents>* list, QvTreeNode* node);

// ---- segment libraries -------------------------------------------------------------------------

// Writes the element's stream text followed by one more CR LF into a new stream of that name
// (CreateStream's message when it cannot be created: false). A field element is written with the
// data-link index -1. The element itself is left as it is: a copy made from its stream is written.
bool WriteElementStream(TMsgElement& element, const QString& name, const QvStorageRef& storage);
// Nothing without storage. Walks the tree in preorder: each segment gets a sub-storage named by
// it (replacing one of that name, so a repeated segment name keeps its last occurrence) with the
// segment as stream "0", written with usage R and not repeatable, and the fields, components and
// subcomponents below it as "1", "2", ...; groups and elements before the first segment are not
// written. Then the list stream "Constituents" when given, a new braced GUID as string stream
// "LibID" when asked, and the identity's six lines as "DatatypeFile" when given.
// The source tree's elements are not changed: copies made from their streams are written.
void WriteSegmentLibrary(const QvTree& tree, const QvStorageRef& storage, const QStringList* constituents,
                         const TDTFileID* identity, bool makeLibraryId);

namespace QvLibraryFiles {

// The backup name of a segment library: x.mcf gives x.~mcf.
QString segmentLibraryBackupPath(const QString& path);
// WriteSegmentLibrary into a new file that then takes path, the previous file kept as its backup
// (QvLibraryFiles::writeStorageFileKeepingBackup). False, with a message, when a step fails.
bool writeSegmentLibraryFile(const QString& path, const QvTree& tree, const QStringList* constituents,
                             const TDTFileID* identity, bool makeLibraryId);

}  // namespace QvLibraryFiles

// ---- whole-file writes with a backup -----------------------------------------------------------

namespace QvLibraryFiles {

// Puts the complete file newPath in place of path, the previous file becoming backupPath
// (replacing an older backup; no backup when path did not exist).
// Our rule: the new file is written before anything is moved, and files are only renamed, never
// deleted first: when a step fails the previous file is back at path (or stays at backupPath) and
// the new one is removed, so nothing is lost. False, with a message naming the step, on failure.
bool replaceKeepingBackup(const QString& newPath, const QString& path, const QString& backupPath);
// Writes a new compound file beside path, one of path's temporaries (held until it has taken path's
// place), through write (false from write: failed, no message is added), then
// QvLibraryFiles::replaceKeepingBackup. A temporary file left by a failure is removed.
bool writeStorageFileKeepingBackup(const QString& path, const QString& backupPath,
                                   const std::function<bool(const QvStorageRef&)>& write);

}  // namespace QvLibraryFiles
