#pragma once
// Compound files (structured storage): a file of nested storages and streams.
//
// A file is read whole into an in-memory tree when its root is opened; storages and streams work on
// that tree; the change is committed when the root is released (or on commit()) by writing a new
// file beside the old one and renaming it over: a crash never leaves a half-written file. A root
// released without a change is not rewritten.
//
// Every open is exclusive: while a root is open its file carries an exclusive flock, so a second
// open, in this process or another, fails; inside a file an element can be open once at a time.
// Opening and committing remove the leftover temporary files of the file's killed commits
// (QvFiles::removeLeftoverTemporaries).
// Handles are reference counted: the root stays open, and its file locked, until the last storage
// handle or stream object of it is gone.
//
// Element names: at most 31 characters, none of / \ : !, compared without case. Elements are
// enumerated in the format's order: shorter names first, then by upper-cased name.
// Not thread-safe: one file is used by one thread at a time.

#include "platform/QvError.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// Failure codes of the storage layer; the values are those of the compound-file format's platform.
enum class QvStorageCode : quint32 {
    FileNotFound = 0x80030002,
    AccessDenied = 0x80030005,
    InsufficientMemory = 0x80030008,
    InvalidPointer = 0x80030009,
    WriteFault = 0x8003001D,
    ReadFault = 0x8003001E,
    ShareViolation = 0x80030020,
    FileAlreadyExists = 0x80030050,
    InvalidParameter = 0x80030057,
    MediumFull = 0x80030070,
    InvalidHeader = 0x800300FB,
    InvalidName = 0x800300FC,
    DocFileCorrupt = 0x80030109,
};

namespace QvCompoundFiles {

// The system's description of a failure, naming the element or file it concerns.
QString storageCodeText(QvStorageCode code, const QString& name);
[[noreturn]] void throwStorage(QvStorageCode code, const QString& name);

}  // namespace QvCompoundFiles

enum class QvElementType { Storage = 1, Stream = 2 };

struct QvElementStat {
    QString name;
    QvElementType type;
};

constexpr int kQvMaxElementName = 31;

namespace QvCompoundFiles {

// True when name may name an element: 1 to 31 characters, none of / \ : !
bool isValidElementName(const QString& name);
// The format's enumeration order.
bool elementNameLess(const QString& a, const QString& b);
bool elementNameEqual(const QString& a, const QString& b);

}  // namespace QvCompoundFiles

// Where a stream's content still lies in the file it was read from, so that opening a large
// file costs the directory only and a stream is copied out when it is first used.
class QvCfStreamSource {
public:
    virtual ~QvCfStreamSource() = default;
    virtual QByteArray load(quint32 start, quint64 size) const = 0;
};

// One element of the in-memory tree. Children are kept in enumeration order.
struct QvCfNode {
    QString name;
    bool isStorage = false;
    QvCfNode* parent = nullptr;
    std::vector<std::unique_ptr<QvCfNode>> children;
    int openCount = 0;

    QvCfNode* find(const QString& childName) const;
    // Inserts child in order; an element of the same name must not exist.
    QvCfNode* insert(std::unique_ptr<QvCfNode> child);
    std::unique_ptr<QvCfNode> take(QvCfNode* child);
    bool anyOpen() const;  // this element or one inside it is open
    std::unique_ptr<QvCfNode> clone() const;
    // Sorts children after a bulk build (the reader); recursive.
    void sortChildren();

    // Stream content (read from the file on first use).
    const QByteArray& bytes() const;
    QByteArray& mutableBytes();
    void setBytes(QByteArray content);
    qsizetype byteSize() const { return source_ ? qsizetype(sourceSize_) : data_.size(); }
    void setSource(std::shared_ptr<const QvCfStreamSource> source, quint32 start, quint64 size);

private:
    mutable QByteArray data_;
    mutable std::shared_ptr<const QvCfStreamSource> source_;
    quint32 sourceStart_ = 0;
    quint64 sourceSize_ = 0;
};

class QvCompoundFile;
class QvStorage;
class QvOleStream;
using QvStorageRef = std::shared_ptr<QvStorage>;

// A storage handle: the root of an open file or a sub-storage. Every element operation throws
// QvStorageError on failure.
class QvStorage : public std::enable_shared_from_this<QvStorage> {
public:
    enum class Access { ReadWrite, ReadOnly };

    ~QvStorage();
    QvStorage(const QvStorage&) = delete;
    QvStorage& operator=(const QvStorage&) = delete;

    QString name() const;  // the file path for a root
    bool isRoot() const;
    bool isReadOnly() const;
    QvCompoundFile& file() const { return *file_; }

    QvStorageRef openStorage(const QString& name);
    QvStorageRef createStorage(const QString& name);  // replaces an element of the same name
    std::unique_ptr<QvOleStream> openStream(const QString& name, Access access = Access::ReadWrite);
    std::unique_ptr<QvOleStream> createStream(const QString& name);  // replaces an element of the same name
    bool hasElement(const QString& name) const;
    QList<QvElementStat> elements() const;  // enumeration order
    void destroyElement(const QString& name);
    // Copies every element into dest: storages are merged, streams replace those of the same name.
    void copyTo(QvStorage& dest) const;
    // Writes the file now when it has changes (the root also commits when released).
    void commit();
    // Drops the changes made since the last commit from the file's writing: the file on disk stays
    // as it was and releasing the root writes nothing (a file create() made is removed again).
    // The open elements still show the changes; the caller then releases the root.
    void discardChanges();

private:
    friend class QvCompoundFile;
    QvStorage(std::shared_ptr<QvCompoundFile> file, QvCfNode* node);
    QvCfNode* childForCreate(const QString& name, bool isStorage);
    void requireWritable() const;

    std::shared_ptr<QvCompoundFile> file_;
    QvCfNode* node_;
};

// The stream object over one stream element: a random-access QIODevice. Freeing it releases the
// element. Writes go straight into the file's tree and are committed with the root.
class QvOleStream : public QIODevice {
    Q_OBJECT
public:
    ~QvOleStream() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    QString name() const;
    // Sets the stream's length; a longer stream is padded with zero bytes.
    bool resize(qint64 newSize);
    const QByteArray& content() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    friend class QvStorage;
    QvOleStream(std::shared_ptr<QvCompoundFile> file, QvCfNode* node, bool readOnly);

    std::shared_ptr<QvCompoundFile> file_;
    QvCfNode* node_;
};

// An open compound file: owns the in-memory tree and the file's lock.
class QvCompoundFile : public std::enable_shared_from_this<QvCompoundFile> {
public:
    // True when path names a readable file that begins with the compound-file signature.
    static bool isCompoundFile(const QString& path);
    // True when the file's mode bits allow no write at all.
    static bool isReadOnlyFile(const QString& path);

    // Opens the file's root; read-only access refuses every change. Throws QvStorageError.
    static QvStorageRef open(const QString& path, QvStorage::Access access);
    // A new, empty root for path. An existing file is replaced only when the root is committed.
    static QvStorageRef create(const QString& path);
    // A new, empty root on a new temporary file of path (QvFiles::createHeldTemporary), for a file
    // that is to take path's place by a rename of the caller's; path's leftover temporaries are
    // removed first, as by any save of path. The file is held from its creation until the root is
    // released, so the caller renames it before releasing the root. Released without a commit, the
    // file is removed. root->name() is its path.
    static QvStorageRef createTemporary(const QString& path);
    // A read-only root over the file as it stands, without taking its lock: for files that are
    // only ever replaced whole (libraries), whose readers need not wait for one another. The
    // parsed file is kept for the next call while the file stays the same (same inode, size and
    // time); at most a few files are kept. Throws QvStorageError like open().
    static QvStorageRef openSnapshot(const QString& path);

    ~QvCompoundFile();  // commits a change; a failure then is shown through the prompter
    QvCompoundFile(const QvCompoundFile&) = delete;
    QvCompoundFile& operator=(const QvCompoundFile&) = delete;

    const QString& path() const { return path_; }
    bool isReadOnly() const { return readOnly_; }
    bool isModified() const { return modified_; }
    void markModified() {
        modified_ = true;
        ++changes_;
    }
    // How often the file's tree was changed since it was opened: readers that keep what they read
    // from it compare this to know whether it still holds.
    quint64 changeCount() const { return changes_; }
    // Writes the tree to the file when it has changes. Throws QvStorageError; the file on disk
    // then stays as it was.
    void commit();
    void discardChanges() { modified_ = false; }

private:
    QvCompoundFile(QString path, int fd, bool readOnly, bool createdEmpty);
    static QvStorageRef emptyRoot(const QString& path, int fd, bool createdEmpty);
    static std::unique_ptr<QvCfNode> parse(const QString& path, int fd);
    static int lockFile(const QString& path, bool writable, bool create, bool& createdEmpty);

    QString path_;
    int fd_;  // holds the flock
    bool readOnly_;
    bool modified_ = false;
    quint64 changes_ = 0;
    bool createdEmpty_;  // the file did not exist before create(): removed again if never written
    std::unique_ptr<QvCfNode> root_;
    friend class QvStorage;
};
