/*
 * Wraps compound-file operations (opening and creating files, sub-storages and streams, listing
 * elements, copying) so that a storage failure either shows a message made of a fixed prefix and
 * the error text, or is quietly turned into false. The shared wrappers reportAndRaise and
 * reportAndYieldNone run each operation as a lambda and decide whether a QvStorageError is raised
 * again or becomes a null result. Lists are stored as converted lines each ended by CR LF, and
 * single strings use a one-byte type tag, a length and the bytes. Compaction copies the file to a
 * ".$$$" sibling, checks the copy by checksum, then renames it into place, keeping the old file as
 * a backup unless told to delete it.
 */
#include "model/store/StorageLayer.h"

#include "model/store/Checksums.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The message is the Latin-1 prefix followed directly by the error's own text, shown through the
// current prompter.
void report(const char* prefix, const QvStorageError& e) {
    QvPrompter::current().showMessage(QString::fromLatin1(prefix) + e.message());
}

// Raising the ordinary storage error for a null storage lets the wrappers report it and return
// null or raise again, just as they do for a platform failure.
[[noreturn]] void throwNoStorage() {
    QvCompoundFiles::throwStorage(QvStorageCode::InvalidPointer, QStringLiteral("(none)"));
}

// Runs op; a storage failure is shown with prefix, then raised again.
template <typename Op>
auto reportAndRaise(const char* prefix, Op&& op) -> decltype(op()) {
    // Only QvStorageError is caught, so any other exception passes through without a message. The
    // bare throw raises the original object again, keeping its exact type.
    try {
        return op();
    } catch (const QvStorageError& e) {
        report(prefix, e);
        throw;
    }
}

// Runs op; a storage failure is shown with prefix and yields a default (null) result.
template <typename Op>
auto reportAndYieldNone(const char* prefix, Op&& op) -> decltype(op()) {
    // The braced return value-initialises the result, which gives a null QvStorageRef or
    // TOleStreamPtr.
    try {
        return op();
    } catch (const QvStorageError& e) {
        report(prefix, e);
        return {};
    }
}

// The loop walks backwards so that removeAt never shifts an entry not yet visited. For example, in
// ["a","","","b"] index 2 and then index 1 are removed, leaving ["a","b"].
void dropEmptyLines(QStringList& list) {
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list.at(i).isEmpty())
            list.removeAt(i);
}

// Any UTF-16 unit at 0x80 or above, surrogate halves included, rules out both single-byte forms.
bool isPlainAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The value is written low byte first, so 0x12345678 becomes 78 56 34 12.
void appendLe32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Reads four bytes starting at `at`. The caller must make sure that at + 4 does not pass the end.
quint32 readLe32(const QByteArray& in, qsizetype at) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(in.at(at + i))) << (8 * i);
    return v;
}

// The component-filer string forms: 6 short string, 12 long string, 20 UTF-8 string.
QByteArray encodeFilerString(const QString& text) {
    // "abc" becomes 06 03 61 62 63. ASCII text longer than 255 bytes takes tag 12 with a four-byte
    // length. "é" becomes 14 02 00 00 00 C3 A9, which is tag 20, length 2 and the UTF-8 bytes.
    QByteArray out;
    if (isPlainAscii(text)) {
        const QByteArray bytes = text.toLatin1();
        if (bytes.size() <= 255) {
            out.append(char(6));
            out.append(char(bytes.size()));
        } else {
            out.append(char(12));
            appendLe32(out, quint32(bytes.size()));
        }
        out.append(bytes);
    } else {
        const QByteArray bytes = text.toUtf8();
        out.append(char(20));
        appendLe32(out, quint32(bytes.size()));
        out.append(bytes);
    }
    return out;
}

// An empty input, an unknown tag or a header shorter than its form needs all yield an empty
// string.
QString decodeFilerString(const QByteArray& in) {
    if (in.isEmpty())
        return {};
    const int type = quint8(in.at(0));
    if (type == 6 && in.size() >= 2) {
        // The stored length is limited to the bytes actually present, so a short stream gives a
        // shorter text. For example, 06 05 61 62 gives n = min(5, 2) = 2, which is "ab".
        const qsizetype n = std::min<qsizetype>(quint8(in.at(1)), in.size() - 2);
        return QvText::fromWin1252(in.constData() + 2, n);
    }
    if ((type == 12 || type == 20) && in.size() >= 5) {
        const qsizetype n = std::min<qsizetype>(readLe32(in, 1), in.size() - 5);
        return type == 12 ? QvText::fromWin1252(in.constData() + 5, n) : QString::fromUtf8(in.constData() + 5, n);
    }
    return {};
}

}  // namespace

// ---- files -------------------------------------------------------------------------------------

bool IsStorageFile(const QString& path) { return QvCompoundFile::isCompoundFile(path); }

// root is cleared first so that every false return leaves it null.
bool OpenStorageFileQuiet(const QString& path, QvStorageRef& root) {
    root.reset();
    if (!QvCompoundFile::isCompoundFile(path))
        return false;
    // The file is opened read-only when it cannot be written, and read/write otherwise.
    const auto access =
        QvCompoundFile::isReadOnlyFile(path) ? QvStorage::Access::ReadOnly : QvStorage::Access::ReadWrite;
    try {
        root = QvCompoundFile::open(path, access);
    } catch (const QvStorageError&) {
        return false;
    }
    return true;
}

// Unlike the quiet variant, this always asks for read/write access.
QvStorageRef OpenStorageFile(const QString& path) {
    if (!QvCompoundFile::isCompoundFile(path)) {
        QvPrompter::current().showMessage(path + QStringLiteral(" is not a structured storage file."));
        return {};
    }
    return reportAndYieldNone("Message File Open Error: ",
                              [&] { return QvCompoundFile::open(path, QvStorage::Access::ReadWrite); });
}

QvStorageRef QvStorageLayer::openSnapshot(const QString& path) {
    if (!QvCompoundFile::isCompoundFile(path)) {
        QvPrompter::current().showMessage(path + QStringLiteral(" is not a structured storage file."));
        return {};
    }
    return reportAndYieldNone("Message File Open Error: ", [&] { return QvCompoundFile::openSnapshot(path); });
}

// Same pattern as OpenStorageFileQuiet, but with a snapshot open and no choice of access.
bool QvStorageLayer::openSnapshotQuiet(const QString& path, QvStorageRef& root) {
    root.reset();
    if (!QvCompoundFile::isCompoundFile(path))
        return false;
    try {
        root = QvCompoundFile::openSnapshot(path);
    } catch (const QvStorageError&) {
        return false;
    }
    return true;
}

QvStorageRef CreateStorageFile(const QString& path) {
    return reportAndYieldNone("Message File Creation Error: ", [&] { return QvCompoundFile::create(path); });
}

QvStorageRef QvStorageLayer::createTemporaryStorageFile(const QString& path) {
    return reportAndYieldNone("Message File Creation Error: ", [&] { return QvCompoundFile::createTemporary(path); });
}

// ---- sub-storages --------------------------------------------------------------------------------

bool OpenSubStorageQuiet(const QvStorageRef& storage, const QString& name, QvStorageRef& sub) {
    // An empty name is refused here before any open. TryOpenSubStorage passes any name through to
    // openStorage.
    sub.reset();
    if (!storage || name.isEmpty())
        return false;
    return TryOpenSubStorage(storage, name, sub);
}

bool TryOpenSubStorage(const QvStorageRef& storage, const QString& name, QvStorageRef& sub) {
    sub.reset();
    if (!storage)
        return false;
    try {
        sub = storage->openStorage(name);
    } catch (const QvStorageError&) {
        return false;
    }
    return true;
}

// A null storage is reported with the "(none)" name and yields null, like any failed open.
QvStorageRef OpenSubStorage(const QvStorageRef& storage, const QString& name) {
    return reportAndYieldNone("Storage File Open Error: ", [&] {
        if (!storage)
            throwNoStorage();
        return storage->openStorage(name);
    });
}

bool CreateSubStorageQuiet(const QvStorageRef& storage, const QString& name, QvStorageRef& sub) {
    sub.reset();
    if (!storage)
        return false;
    try {
        sub = storage->createStorage(name);
    } catch (const QvStorageError&) {
        return false;
    }
    return true;
}

QvStorageRef CreateSubStorage(const QvStorageRef& storage, const QString& name) {
    return reportAndYieldNone("Message File Storage Create Error: ", [&] {
        if (!storage)
            throwNoStorage();
        return storage->createStorage(name);
    });
}

// ---- streams ---------------------------------------------------------------------------------------

bool StreamExists(const QvStorageRef& storage, const QString& name) {
    // Existence is tested by opening the stream and dropping it at return, so a stream that exists
    // but cannot be opened counts as absent.
    TOleStreamPtr stream;
    return OpenStreamQuiet(storage, name, stream);
}

bool OpenStreamQuiet(const QvStorageRef& storage, const QString& name, TOleStreamPtr& stream) {
    stream.reset();
    if (!storage)
        return false;
    try {
        stream = storage->openStream(name);
    } catch (const QvStorageError&) {
        return false;
    }
    return true;
}

// Opens read/write. A failure is raised again after its message, whereas CreateStream returns null
// instead.
TOleStreamPtr OpenStream(const QvStorageRef& storage, const QString& name) { return OpenStreamEx(storage, name, false); }

TOleStreamPtr OpenStreamEx(const QvStorageRef& storage, const QString& name, bool readOnly) {
    return reportAndRaise("Storage File Open Error: ", [&] {
        if (!storage)
            throwNoStorage();
        return storage->openStream(name, readOnly ? QvStorage::Access::ReadOnly : QvStorage::Access::ReadWrite);
    });
}

TOleStreamPtr CreateStream(const QvStorageRef& storage, const QString& name) {
    return reportAndYieldNone("Storage File Open Error: ", [&] {
        if (!storage)
            throwNoStorage();
        return storage->createStream(name);
    });
}

TOleStreamPtr CreateOleStream(const QvStorageRef& storage, const QString& name) { return CreateStream(storage, name); }

// ---- elements ----------------------------------------------------------------------------------------

QList<QvElementStat> EnumStorageElements(const QvStorageRef& storage) {
    // The element list comes straight from the storage. A failure shows a message and is then
    // raised again.
    return reportAndRaise("Storage Iteration Error: ", [&] {
        if (!storage)
            throwNoStorage();
        return storage->elements();
    });
}

// Every storage error is swallowed, not only a missing element.
void DeleteStorageElement(const QvStorageRef& storage, const QString& name) {
    if (!storage)
        return;
    try {
        storage->destroyElement(name);
    } catch (const QvStorageError&) {
        // a missing element is what the caller wanted
    }
}

// Both ends must be non-null. Otherwise the "(none)" error is reported and raised.
void CopyStorageTo(const QvStorageRef& source, const QvStorageRef& destination) {
    reportAndRaise("Storage Stream Create Error: ", [&] {
        if (!source || !destination)
            throwNoStorage();
        source->copyTo(*destination);
    });
}

namespace {

// Writes a freshly copied root now, so the new file is on disk when the caller gets it.
QvStorageRef committed(QvStorageRef root) {
    // A failed commit shows its message and drops the root, giving null. root must be non-null,
    // which both callers ensure.
    return reportAndYieldNone("Message File Creation Error: ", [&] {
        root->commit();
        return root;
    });
}

}  // namespace

QvStorageRef CopyStorageFile(const QString& sourcePath, const QString& destinationPath) {
    QvStorageRef source = OpenStorageFile(sourcePath);
    if (!source)
        return {};
    QvStorageRef destination = CreateStorageFile(destinationPath);
    if (!destination)
        return {};
    // A copy failure is not turned into null: CopyStorageTo raises it after its own message, and
    // the destination file has already been created.
    CopyStorageTo(source, destination);
    return committed(destination);
}

QvStorageRef CopyStorageToFile(const QvStorageRef& storage, const QString& destinationPath) {
    // A null storage or an empty destination path returns null without any message.
    if (!storage || destinationPath.isEmpty())
        return {};
    QvStorageRef destination = CreateStorageFile(destinationPath);
    if (!destination)
        return {};
    CopyStorageTo(storage, destination);
    return committed(destination);
}

// The file is opened with messages on failure. EnumStorageElements may raise.
void ListSubStorages(const QString& path, QStringList& list) {
    const QvStorageRef root = OpenStorageFile(path);
    if (!root)
        return;
    for (const QvElementStat& element : EnumStorageElements(root)) {
        QvStorageRef sub;
        // Each sub-storage is opened only as a test and released again. Ones that cannot be opened
        // are left out of the list.
        if (QvStorageLayer::isSubStorage(element) && TryOpenSubStorage(root, element.name, sub))
            list.append(element.name);
    }
}

// ---- list and string streams -----------------------------------------------------------------------

QByteArray QvStorageLayer::listStreamBytes(const QStringList& list) {
    // ["a","b"] gives "a\r\nb\r\n", and an empty list gives no bytes.
    QByteArray out;
    for (const QString& line : list) {
        out += QvText::toWin1252(line);
        out += "\r\n";
    }
    return out;
}

QStringList QvStorageLayer::listFromStreamBytes(const QByteArray& bytes) {
    return QvText::splitLines(QvText::fromWin1252(bytes));
}

// The whole stream is read from its current position to its end.
QvText::QvNameValueIndex QvStorageLayer::readStreamKeys(QIODevice& stream) {
    return QvText::QvNameValueIndex(QvStorageLayer::listFromStreamBytes(stream.readAll()));
}

namespace {

QString saveList(const QvStorageRef& storage, const QString& name, QStringList& list, bool withCrc) {
    // Because reportAndRaise either raises or returns the stream, stream is never null past this
    // statement.
    TOleStreamPtr stream = reportAndRaise("Storage Stream Create Error: ", [&] {
        if (!storage)
            throwNoStorage();
        return storage->createStream(name);
    });
    // Empty lines are removed from the caller's own list before writing, so the caller sees the
    // trimmed list afterwards.
    dropEmptyLines(list);
    stream->write(QvStorageLayer::listStreamBytes(list));
    // The checksum is taken after the write, so it covers the bytes just written.
    return withCrc ? StreamChecksum(stream.get()) : QString();
}

}  // namespace

void SaveListToStream(const QvStorageRef& storage, const QString& name, QStringList& list) {
    saveList(storage, name, list, false);
}

QString SaveListToStreamWithCrc(const QvStorageRef& storage, const QString& name, QStringList& list) {
    return saveList(storage, name, list, true);
}

void LoadListFromStream(const QvStorageRef& storage, const QString& name, QStringList& list) {
    TOleStreamPtr stream;
    if (!OpenStreamQuiet(storage, name, stream))
        return;
    const QByteArray bytes = stream->readAll();
    // A short read is treated as a fault. For example, a 100-byte stream returning 60 bytes is
    // reported as ReadFault with the stream's name and then thrown.
    if (bytes.size() != stream->size()) {
        const QvStorageError e(int(QvStorageCode::ReadFault),
                               QvCompoundFiles::storageCodeText(QvStorageCode::ReadFault, name));
        report("Storage Stream Read Error: ", e);
        throw e;
    }
    // The list is replaced only after a full read. A missing stream returns earlier and leaves the
    // list untouched.
    list = QvStorageLayer::listFromStreamBytes(bytes);
    dropEmptyLines(list);
}

void WriteStreamString(const QvStorageRef& storage, const QString& name, const QString& text) {
    TOleStreamPtr stream;
    // An existing stream is reused, so it is written from its start. A failed create has already
    // shown its message and returns null, so nothing is written.
    if (!OpenStreamQuiet(storage, name, stream))
        stream = CreateStream(storage, name);
    if (!stream)
        return;
    stream->write(encodeFilerString(text));
}

QString ReadStreamString(const QvStorageRef& storage, const QString& name) {
    TOleStreamPtr stream;
    if (!OpenStreamQuiet(storage, name, stream))
        return {};
    // A missing stream or unreadable contents give an empty string, with no message.
    return decodeFilerString(stream->readAll());
}

// Uses the same line form as listStreamBytes: converted text followed by CR LF.
void WriteLineToStream(QIODevice& stream, const QString& text) {
    stream.write(QvText::toWin1252(text));
    stream.write("\r\n", 2);
}

// ---- objects --------------------------------------------------------------------------------------------

namespace {

// No message is shown here. A null storage or a platform error raises straight to the caller,
// before any checksum is taken.
template <typename Write>
QString writeObject(const QvStorageRef& storage, const QString& name, Write&& write) {
    if (!storage)
        throwNoStorage();
    TOleStreamPtr stream = storage->createStream(name);
    write(*stream);
    return StreamChecksum(stream.get());
}

}  // namespace

QString WriteObjectStream(const QvStorageRef& storage, const QvTree& tree, const QString& name) {
    return writeObject(storage, name, [&](QIODevice& s) { s.write(tree.saveOutline()); });
}

QString WriteObjectStream(const QvStorageRef& storage, const QStringList& list, const QString& name) {
    return writeObject(storage, name, [&](QIODevice& s) { s.write(QvStorageLayer::listStreamBytes(list)); });
}

QString WriteObjectStream(const QvStorageRef& storage, const QvStreamObject* object, const QString& name) {
    // A null object writes nothing, so the stream stays empty.
    return writeObject(storage, name, [&](QIODevice& s) {
        if (object)
            object->writeToStream(s);
    });
}

QString WriteObjectStream(const QvStorageRef& storage, const QvTreeNode* node, const QString& name) {
    // The link index is -1 when the node is null or its data is not a TDataNode. Index 7 is
    // written as the single byte "7".
    const auto* dataNode = node ? dynamic_cast<const TDataNode*>(node->data()) : nullptr;
    const int index = dataNode ? dataNode->GetLinkIndex() : -1;
    return writeObject(storage, name, [&](QIODevice& s) { s.write(QByteArray::number(index)); });
}

// ---- compaction ----------------------------------------------------------------------------------------

namespace {

// The path with its extension (the text after the file name's last point) replaced by ext.
QString withExtension(const QString& path, const QString& ext) {
    // A point counts only when it lies after the last slash. So "/d.v2/file" plus ".x" gives
    // "/d.v2/file.x", while "/d/a.lib" gives "/d/a.x".
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > slash ? path.left(dot) : path) + ext;
}

QString oldExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // Returns the extension without its point, or an empty string when there is none.
    return dot > slash ? path.mid(dot + 1) : QString();
}

}  // namespace

QString QvStorageLayer::compactBackupPath(const QString& path) {
    // Only the first three characters of the old extension are kept. "/d/a.library" gives
    // "/d/a.~lib", and a path without an extension just gains ".~".
    return withExtension(path, QStringLiteral(".~") + oldExtension(path).left(3));
}

namespace {

QString compactCopyPath(const QString& path) { return withExtension(path, QStringLiteral(".$$$")); }

// Copies the file's elements into copyPath and checks that the copy reads back with the same
// content. Returns false (the copy removed) when anything fails on the way.
bool writeVerifiedCopy(const QString& path, const QString& copyPath) {
    // The inner block releases source and copy before the copy is reopened for checking, so the
    // check reads what was committed to disk.
    QString sourceSum;
    {
        QvStorageRef source = OpenStorageFile(path);
        if (!source)
            return false;
        QvStorageRef copy = CreateStorageFile(copyPath);
        if (!copy)
            return false;
        try {
            // The commit is needed before the copy is closed. Without it the reopened file would
            // not hold the copied elements.
            source->copyTo(*copy);
            copy->commit();
        } catch (const QvStorageError& e) {
            report("Message File Creation Error: ", e);
            copy.reset();
            QFile::remove(copyPath);
            return false;
        }
        // The source's checksum is taken while the source is still open, after the copy has
        // succeeded.
        sourceSum = StorageChecksum(source);
    }
    QvStorageRef check;
    // The copy is read back from disk. Any failure to reopen it, or a different checksum, removes
    // the copy and returns false.
    const bool same = OpenStorageFileQuiet(copyPath, check) && StorageChecksum(check) == sourceSum;
    check.reset();
    if (!same)
        QFile::remove(copyPath);
    return same;
}

}  // namespace

bool CompactStorageFile(const QString& path, bool deleteOldFile) {
    struct stat before {};
    const QByteArray nativePath = QFile::encodeName(path);
    // The original's times are saved before anything changes. If stat fails, the times are simply
    // not restored.
    const bool haveTime = ::stat(nativePath.constData(), &before) == 0;
    const QString backupPath = QvStorageLayer::compactBackupPath(path);
    const QString copyPath = compactCopyPath(path);

    // The original stays untouched until a verified copy exists.
    if (!writeVerifiedCopy(path, copyPath))
        return false;

    // The copy is verified: an older backup may now give way to the file it replaces.
    bool moved;
    // This step either deletes the original or moves it to the backup name. In both cases the
    // original name is then free for the copy.
    if (deleteOldFile)
        moved = ::unlink(nativePath.constData()) == 0;
    else
        moved = ::rename(nativePath.constData(), QFile::encodeName(backupPath).constData()) == 0;
    // renameNoReplace does not overwrite an existing file, so the copy is placed only where the
    // original name is free.
    bool placed = moved && QvFiles::renameNoReplace(copyPath, path);
    // When placing fails after a backup rename, the backup is renamed back to the original path.
    if (moved && !placed && !deleteOldFile)
        QvFiles::renameNoReplace(backupPath, path);  // put the original back
    if (placed && haveTime) {
        // The compacted file is given the original's access and modification times.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, nativePath.constData(), times, 0);
    }
    // Removes a copy left behind when it could not be placed.
    if (QFile::exists(copyPath))
        QFile::remove(copyPath);
    return placed;
}
