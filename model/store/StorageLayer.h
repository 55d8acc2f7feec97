#pragma once
// The storage helpers every subsystem uses for compound files: profiles, settings, libraries,
// table files, diagrams and reconcile results all go through these.
//
// Two families. A plain operation reports a storage failure in a message made of a fixed prefix
// and the system's text, then returns nothing (null) or raises the QvStorageError again, as each
// declaration says. An operation whose name ends in Quiet, and the tests IsStorageFile,
// StreamExists and TryOpenSubStorage, show nothing and return false.
// Every open is read/write and exclusive; every creation replaces an element of the same name.

#include "platform/QvCompoundFile.h"
#include "platform/QvText.h"

#include <QString>
#include <QStringList>

#include <memory>

class QvTree;
class QvTreeNode;

using TOleStream = QvOleStream;
using TOleStreamPtr = std::unique_ptr<QvOleStream>;

// An object that writes itself into a stream of its own (elements, data type entries).
class QvStreamObject {
public:
    virtual ~QvStreamObject() = default;
    virtual void writeToStream(QIODevice& stream) const = 0;
};

// ---- files ----
bool IsStorageFile(const QString& path);
// Opens read-only when the file's mode bits allow no write.
bool OpenStorageFileQuiet(const QString& path, QvStorageRef& root);
// Not a compound file (a missing file included): "<path> is not a structured storage file.";
// other failures: "Message File Open Error: " + text. Null on failure.
QvStorageRef OpenStorageFile(const QString& path);
// "Message File Creation Error: " + text; null on failure.
QvStorageRef CreateStorageFile(const QString& path);

namespace QvStorageLayer {

// Read-only opens of a library file as it stands, without waiting for its lock (libraries are
// only ever replaced whole); the parsed file is reused while it does not change. The same
// messages as OpenStorageFile, or quietly false.
QvStorageRef openSnapshot(const QString& path);
bool openSnapshotQuiet(const QString& path, QvStorageRef& root);
// A new file that is one of path's own temporaries, for a file that is to take path's place by
// rename: held until the root is released, so rename it first (QvCompoundFile::createTemporary).
// "Message File Creation Error: " + text; null on failure.
QvStorageRef createTemporaryStorageFile(const QString& path);

}  // namespace QvStorageLayer

// ---- sub-storages ----
bool OpenSubStorageQuiet(const QvStorageRef& storage, const QString& name, QvStorageRef& sub);
bool TryOpenSubStorage(const QvStorageRef& storage, const QString& name, QvStorageRef& sub);
// "Storage File Open Error: " + text; null on failure.
QvStorageRef OpenSubStorage(const QvStorageRef& storage, const QString& name);
bool CreateSubStorageQuiet(const QvStorageRef& storage, const QString& name, QvStorageRef& sub);
// "Message File Storage Create Error: " + text; null on failure.
QvStorageRef CreateSubStorage(const QvStorageRef& storage, const QString& name);

// ---- streams ----
bool StreamExists(const QvStorageRef& storage, const QString& name);
bool OpenStreamQuiet(const QvStorageRef& storage, const QString& name, TOleStreamPtr& stream);
// "Storage File Open Error: " + text, then the error is raised again.
TOleStreamPtr OpenStream(const QvStorageRef& storage, const QString& name);
TOleStreamPtr OpenStreamEx(const QvStorageRef& storage, const QString& name, bool readOnly);
// "Storage File Open Error: " + text; null on failure.
TOleStreamPtr CreateStream(const QvStorageRef& storage, const QString& name);
TOleStreamPtr CreateOleStream(const QvStorageRef& storage, const QString& name);

// ---- elements ----
// "Storage Iteration Error: " + text, then raised again.
QList<QvElementStat> EnumStorageElements(const QvStorageRef& storage);

namespace QvStorageLayer {

inline bool isSubStorage(const QvElementStat& element) { return element.type == QvElementType::Storage; }

}  // namespace QvStorageLayer

// A missing element, or one that cannot be deleted, is no error.
void DeleteStorageElement(const QvStorageRef& storage, const QString& name);
// Storages are merged, streams replaced. "Storage Stream Create Error: " + text, then raised again.
void CopyStorageTo(const QvStorageRef& source, const QvStorageRef& destination);
// Null when the source cannot be opened (nothing is then created) or the copy cannot be created.
QvStorageRef CopyStorageFile(const QString& sourcePath, const QString& destinationPath);
QvStorageRef CopyStorageToFile(const QvStorageRef& storage, const QString& destinationPath);
// Appends the names of the file's sub-storages that can be opened, in enumeration order.
void ListSubStorages(const QString& path, QStringList& list);

// ---- list and string streams ----
// Every line followed by CR LF; empty lines are first deleted from the caller's list.
// "Storage Stream Create Error: " + text, then raised again.
void SaveListToStream(const QvStorageRef& storage, const QString& name, QStringList& list);
QString SaveListToStreamWithCrc(const QvStorageRef& storage, const QString& name, QStringList& list);
// A missing stream leaves the list as it is, silently; CR, LF and CR LF end lines; empty lines are
// dropped. "Storage Stream Read Error: " + text, then raised again.
void LoadListFromStream(const QvStorageRef& storage, const QString& name, QStringList& list);
// One text in the component-filer string encoding; an existing stream is overwritten from its
// start and not shortened.
void WriteStreamString(const QvStorageRef& storage, const QString& name, const QString& text);
QString ReadStreamString(const QvStorageRef& storage, const QString& name);  // empty when missing
void WriteLineToStream(QIODevice& stream, const QString& text);

namespace QvStorageLayer {

// The bytes of a list stream and the lines read back from one.
QByteArray listStreamBytes(const QStringList& list);
QStringList listFromStreamBytes(const QByteArray& bytes);
// The name=value lines of a record stream, read to its end and indexed for lookups by key.
QvText::QvNameValueIndex readStreamKeys(QIODevice& stream);

}  // namespace QvStorageLayer

// ---- objects ----
// Writes the object into a new stream and returns the stream's checksum text; the platform error
// is raised without a message, the checksum text being "FFFFFFFF" until the write succeeds.
QString WriteObjectStream(const QvStorageRef& storage, const QvTree& tree, const QString& name);
QString WriteObjectStream(const QvStorageRef& storage, const QStringList& list, const QString& name);
// A null object (a class with no stream form) leaves an empty stream: checksum "0".
QString WriteObjectStream(const QvStorageRef& storage, const QvStreamObject* object, const QString& name);
// A data-source tree node: the decimal link index of its TDataNode (-1 when none), without line end.
QString WriteObjectStream(const QvStorageRef& storage, const QvTreeNode* node, const QString& name);

// ---- compaction ----
// Rewrites the file without its free space. Unless deleteOldFile is set the previous file is kept
// as the backup (extension ".~" and the three characters after the old extension's point).
// Returns true when the file at path is the compacted copy.
bool CompactStorageFile(const QString& path, bool deleteOldFile);

namespace QvStorageLayer {

QString compactBackupPath(const QString& path);

}  // namespace QvStorageLayer
