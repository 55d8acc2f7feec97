/*
 * Implements compound-file storages on an in-memory QvCfNode tree: a file is read whole and parsed
 * by QvCfbCodec, edited through QvStorage and QvOleStream handles, and written back whole on
 * commit. QvCompoundFile owns the tree, the locked descriptor and the modified state; every handle
 * shares it through a shared_ptr, so the file object, whose destructor commits, lives until the
 * last handle goes. Each handle raises its node's openCount, which keeps an element from being
 * opened twice or replaced while in use. Failures are thrown as QvStorageError with a
 * QvStorageCode and text from storageCodeText.
 */
#include "platform/QvCompoundFile.h"

#include "platform/QvCfbCodec.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"

#include <QFile>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


// Maps errno to a storage code; anything not listed becomes WriteFault.
QvStorageCode codeForErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return QvStorageCode::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return QvStorageCode::AccessDenied;
    case EWOULDBLOCK:
        // The non-blocking flock in lockFile fails with this when another descriptor holds the
        // lock.
        return QvStorageCode::ShareViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QvStorageCode::MediumFull;
    case ENOMEM:
        return QvStorageCode::InsufficientMemory;
    default:
        return QvStorageCode::WriteFault;
    }
}

// Reads the size fstat reports, using pread so the descriptor's offset is left alone.
bool readWholeFile(int fd, QByteArray& bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    bytes.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        // An interrupted read is retried from the same offset.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before the size fstat gave, so a file that shrank mid-read
        // fails instead of keeping a zero-filled tail.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

}  // namespace

QString QvCompoundFiles::storageCodeText(QvStorageCode code, const QString& name) {
    switch (code) {
    case QvStorageCode::FileNotFound:
        return QStringLiteral("%1 could not be found.").arg(name);
    case QvStorageCode::AccessDenied:
        return QStringLiteral("Access Denied: \"%1\" cannot be changed or is already open.").arg(name);
    case QvStorageCode::InsufficientMemory:
        return QStringLiteral("There is insufficient memory available to complete operation on \"%1\".").arg(name);
    case QvStorageCode::InvalidPointer:
        return QStringLiteral("Invalid pointer error: no storage for \"%1\".").arg(name);
    case QvStorageCode::WriteFault:
        return QStringLiteral("A disk error occurred during a write operation on \"%1\".").arg(name);
    case QvStorageCode::ReadFault:
        return QStringLiteral("A disk error occurred during a read operation on \"%1\".").arg(name);
    case QvStorageCode::ShareViolation:
        return QStringLiteral("A share violation has occurred: \"%1\" is open elsewhere.").arg(name);
    case QvStorageCode::FileAlreadyExists:
        return QStringLiteral("%1 already exists.").arg(name);
    case QvStorageCode::InvalidParameter:
        return QStringLiteral("Invalid parameter error for \"%1\".").arg(name);
    case QvStorageCode::MediumFull:
        return QStringLiteral("There is insufficient disk space to complete operation on \"%1\".").arg(name);
    case QvStorageCode::InvalidHeader:
        return QStringLiteral("The file %1 is not a valid compound file.").arg(name);
    case QvStorageCode::InvalidName:
        return QStringLiteral("The name \"%1\" is not valid: at most %2 characters, none of / \\ : !")
            .arg(name)
            .arg(kQvMaxElementName);
    case QvStorageCode::DocFileCorrupt:
        return QStringLiteral("The compound file %1 is corrupt.").arg(name);
    }
    // Codes outside the switch are shown as 8 hex digits, e.g. 0x0000002a.
    return QStringLiteral("Storage error 0x%1 on \"%2\".").arg(quint32(code), 8, 16, QLatin1Char('0')).arg(name);
}

void QvCompoundFiles::throwStorage(QvStorageCode code, const QString& name) {
    throw QvStorageError(int(code), storageCodeText(code, name));
}

// Applied to every name before lookup and create, and by the reader to every parsed name.
bool QvCompoundFiles::isValidElementName(const QString& name) {
    if (name.isEmpty() || name.size() > kQvMaxElementName)
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!')
            return false;
    return true;
}

namespace {

// Names are compared often (every lookup); most are ASCII.
char16_t upper(QChar c) {
    // ASCII takes a direct range test; other characters go through QChar::toUpper.
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
    return c.toUpper().unicode();
}

}  // namespace

bool QvCompoundFiles::elementNameLess(const QString& a, const QString& b) {
    // Length first, then upper-cased UTF-16 units: "Zz" sorts before "abc", and "abc" and "ABC"
    // are equivalent.
    if (a.size() != b.size())
        return a.size() < b.size();
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t ux = upper(x[i]), uy = upper(y[i]);
        if (ux != uy)
            return ux < uy;
    }
    return false;
}

bool QvCompoundFiles::elementNameEqual(const QString& a, const QString& b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---- in-memory tree ----------------------------------------------------------------------------

QvCfNode* QvCfNode::find(const QString& childName) const {
    // Binary search, so children must already be sorted by elementNameLess.
    auto it = std::lower_bound(children.begin(), children.end(), childName, [](const auto& c, const QString& n) {
        return QvCompoundFiles::elementNameLess(c->name, n);
    });
    // A match is a child that neither precedes nor follows childName in that order.
    if (it != children.end() && !QvCompoundFiles::elementNameLess(childName, (*it)->name))
        return it->get();
    return nullptr;
}

QvCfNode* QvCfNode::insert(std::unique_ptr<QvCfNode> child) {
    child->parent = this;
    // Inserting after any equivalent names keeps children sorted; callers take an existing element
    // of the same name out first.
    auto it = std::upper_bound(children.begin(), children.end(), child->name, [](const QString& n, const auto& c) {
        return QvCompoundFiles::elementNameLess(n, c->name);
    });
    return children.insert(it, std::move(child))->get();
}

std::unique_ptr<QvCfNode> QvCfNode::take(QvCfNode* child) {
    // Matches by pointer; returns null when child does not belong here.
    auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children.end())
        return nullptr;
    std::unique_ptr<QvCfNode> out = std::move(*it);
    children.erase(it);
    out->parent = nullptr;
    return out;
}

// True when the element or anything below it has an open handle.
bool QvCfNode::anyOpen() const {
    if (openCount > 0)
        return true;
    for (const auto& c : children)
        if (c->anyOpen())
            return true;
    return false;
}

std::unique_ptr<QvCfNode> QvCfNode::clone() const {
    auto copy = std::make_unique<QvCfNode>();
    copy->name = name;
    copy->isStorage = isStorage;
    // The clone shares source_, so a stream still unloaded in either copy loads from the same
    // Layout; data_ is shared by Qt until one side writes.
    copy->data_ = data_;
    copy->source_ = source_;
    copy->sourceStart_ = sourceStart_;
    copy->sourceSize_ = sourceSize_;
    copy->children.reserve(children.size());
    for (const auto& c : children) {
        auto cc = c->clone();
        // Each copied child points at its new parent, not the original.
        cc->parent = copy.get();
        copy->children.push_back(std::move(cc));
    }
    return copy;
}

const QByteArray& QvCfNode::bytes() const {
    if (source_) {
        data_ = source_->load(sourceStart_, sourceSize_);
        // Dropping the source after loading marks the content as present; later calls return data_
        // directly.
        source_.reset();
    }
    return data_;
}

QByteArray& QvCfNode::mutableBytes() {
    // Loads any pending content first, so edits apply to the real bytes rather than an empty
    // buffer.
    bytes();
    return data_;
}

void QvCfNode::setBytes(QByteArray content) {
    source_.reset();
    data_ = std::move(content);
}

void QvCfNode::setSource(std::shared_ptr<const QvCfStreamSource> source, quint32 start, quint64 size) {
    // The old content is dropped; it is loaded from source on first use.
    data_.clear();
    source_ = std::move(source);
    sourceStart_ = start;
    sourceSize_ = size;
}

void QvCfNode::sortChildren() {
    // Stable, so equivalent names keep their relative order; recursion covers every storage below.
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return QvCompoundFiles::elementNameLess(a->name, b->name); });
    for (auto& c : children)
        if (c->isStorage)
            c->sortChildren();
}

// ---- the file --------------------------------------------------------------------------------------

bool QvCompoundFile::isCompoundFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char head[8] = {};
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    // True only when at least 8 bytes were read and they match the signature.
    return n == sizeof head && std::equal(head, head + 8, QvCfbCodec::kSignature);
}

bool QvCompoundFile::isReadOnlyFile(const QString& path) {
    struct stat st {};
    // Read-only means no write bit for owner, group or others.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 0222) == 0;
}

// Opens and locks the file. The lock is taken on the file the path names at that moment: when a
// commit renamed a new file over it meanwhile, the stale descriptor is dropped and the open retried.
int QvCompoundFile::lockFile(const QString& path, bool writable, bool create, bool& createdEmpty) {
    const QByteArray p = QFile::encodeName(path);
    createdEmpty = false;
    // Each failed identity check below retries; after 20 the file is reported as in use.
    for (int attempt = 0; attempt < 20; ++attempt) {
        int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
        if (create)
            flags |= O_CREAT | O_EXCL;
        int fd = ::open(p.constData(), flags, 0666);
        if (fd < 0 && create && errno == EEXIST) {
            // An existing file is reopened for writing; create then starts from an empty root, so
            // its old content is replaced on commit.
            fd = ::open(p.constData(), O_RDWR | O_CLOEXEC);
        } else if (fd >= 0 && create) {
            createdEmpty = true;
        }
        if (fd < 0)
            QvCompoundFiles::throwStorage(codeForErrno(errno), path);
        // Non-blocking, so a file locked elsewhere fails at once with ShareViolation instead of
        // waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            // A file this call created is removed again so a failed create leaves nothing behind.
            if (createdEmpty)
                ::unlink(p.constData());
            QvCompoundFiles::throwStorage(codeForErrno(err), path);
        }
        struct stat held {}, named {};
        // Same device and inode means the lock is held on the file the path names now.
        if (::fstat(fd, &held) == 0 && ::stat(p.constData(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    QvCompoundFiles::throwStorage(QvStorageCode::ShareViolation, path);
}

QvCompoundFile::QvCompoundFile(QString path, int fd, bool readOnly, bool createdEmpty)
    : path_(std::move(path)), fd_(fd), readOnly_(readOnly), createdEmpty_(createdEmpty) {}

std::unique_ptr<QvCfNode> QvCompoundFile::parse(const QString& path, int fd) {
    QByteArray bytes;
    if (!readWholeFile(fd, bytes))
        QvCompoundFiles::throwStorage(QvStorageCode::ReadFault, path);
    const auto* signature = reinterpret_cast<const char*>(QvCfbCodec::kSignature);
    // A wrong signature reports InvalidHeader; damage found by the codec reports DocFileCorrupt
    // with its reason appended.
    if (bytes.size() < 8 || !std::equal(bytes.constData(), bytes.constData() + 8, signature))
        QvCompoundFiles::throwStorage(QvStorageCode::InvalidHeader, path);
    QString error;
    auto root = QvCfbCodec::read(bytes, error);
    if (!root)
        throw QvStorageError(int(QvStorageCode::DocFileCorrupt),
                             QvCompoundFiles::storageCodeText(QvStorageCode::DocFileCorrupt, path) + u' ' + error);
    // The root's name is the path, which error messages use.
    root->name = path;
    return root;
}

QvStorageRef QvCompoundFile::open(const QString& path, QvStorage::Access access) {
    const bool readOnly = access == QvStorage::Access::ReadOnly;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        QvCompoundFiles::throwStorage(QvStorageCode::FileNotFound, path);
    if (S_ISDIR(st.st_mode))
        QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, path);
    // Read-only files are refused for write access before any lock is taken.
    if (!readOnly && (st.st_mode & 0222) == 0)
        QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, path);
    bool createdEmpty = false;
    const int fd = lockFile(path, !readOnly, false, createdEmpty);
    // The file object owns fd before parsing, so a throwing parse still releases descriptor and
    // lock in its destructor.
    std::shared_ptr<QvCompoundFile> file(new QvCompoundFile(path, fd, readOnly, false));
    file->root_ = parse(path, fd);
    // Leftover temporaries are cleared only after the file opened and parsed.
    QvFiles::removeLeftoverTemporaries(path);
    return QvStorageRef(new QvStorage(file, file->root_.get()));
}

namespace {

// Any change in device, inode, size or modification time makes a cached tree unusable for this
// file.
struct SnapshotKey {
    dev_t dev;
    ino_t ino;
    off_t size;
    qint64 mtimeNs;
    bool operator==(const SnapshotKey&) const = default;
};

struct Snapshot {
    QString path;
    SnapshotKey key;
    std::unique_ptr<QvCfNode> tree;
};

constexpr size_t kSnapshotCacheSize = 8;
QMutex g_snapshotMutex;
// Holds at most kSnapshotCacheSize trees, guarded by g_snapshotMutex.
std::vector<Snapshot> g_snapshots;  // most recently used first

}  // namespace

// Takes no lock; the descriptor is closed before returning.
QvStorageRef QvCompoundFile::openSnapshot(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        QvCompoundFiles::throwStorage(codeForErrno(errno), path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, path);
    }
    const SnapshotKey key{st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    std::unique_ptr<QvCfNode> tree;
    {
        QMutexLocker lock(&g_snapshotMutex);
        for (auto it = g_snapshots.begin(); it != g_snapshots.end(); ++it) {
            if (it->path != path || !(it->key == key))
                continue;
            // Callers get a clone, so edits never reach the cached tree; unloaded streams in the
            // clone still read the shared file bytes.
            tree = it->tree->clone();
            // Moves the hit to the front, keeping the most recently used order.
            std::rotate(g_snapshots.begin(), it, it + 1);
            break;
        }
    }
    if (!tree) {
        std::unique_ptr<QvCfNode> parsed;
        try {
            parsed = parse(path, fd);
        } catch (...) {
            ::close(fd);
            throw;
        }
        // The parsed tree goes to the cache and the caller gets a copy of it.
        tree = parsed->clone();
        QMutexLocker lock(&g_snapshotMutex);
        g_snapshots.insert(g_snapshots.begin(), Snapshot{path, key, std::move(parsed)});
        // The least recently used tree is dropped.
        if (g_snapshots.size() > kSnapshotCacheSize)
            g_snapshots.pop_back();
    }
    ::close(fd);
    tree->name = path;
    // Read-only with fd -1, so commit never writes and the destructor closes nothing.
    std::shared_ptr<QvCompoundFile> file(new QvCompoundFile(path, -1, true, false));
    file->root_ = std::move(tree);
    return QvStorageRef(new QvStorage(file, file->root_.get()));
}

QvStorageRef QvCompoundFile::create(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0)
            QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, path);
    }
    bool createdEmpty = false;
    const int fd = lockFile(path, true, true, createdEmpty);
    // Starts from an empty root even if the path already held a file.
    return emptyRoot(path, fd, createdEmpty);
}

QvStorageRef QvCompoundFile::createTemporary(const QString& path) {
    QvFiles::removeLeftoverTemporaries(path);  // this is a save of path
    QString tmpPath;
    const int fd = QvFiles::createHeldTemporary(path, tmpPath);
    if (fd < 0)
        QvCompoundFiles::throwStorage(codeForErrno(errno), path);
    // createdEmpty is true, so the temporary is removed if it is never committed.
    return emptyRoot(tmpPath, fd, true);
}

QvStorageRef QvCompoundFile::emptyRoot(const QString& path, int fd, bool createdEmpty) {
    std::shared_ptr<QvCompoundFile> file(new QvCompoundFile(path, fd, false, createdEmpty));
    file->root_ = std::make_unique<QvCfNode>();
    file->root_->isStorage = true;
    file->root_->name = path;
    file->markModified();  // a created file is written even when left empty
    return QvStorageRef(new QvStorage(file, file->root_.get()));
}

void QvCompoundFile::commit() {
    if (!modified_ || readOnly_)
        return;
    // The whole tree is written, including streams never loaded, which bytes() loads through their
    // source.
    const QByteArray bytes = QvCfbCodec::write(*root_);
    int newFd = -1;
    try {
        // On failure the old descriptor and lock stay in fd_ and the file stays modified.
        QvFiles::writeFileAtomically(path_, bytes, &newFd);
    } catch (const QvIoError& e) {
        throw QvStorageError(int(codeForErrno(e.sysErrno())), e.message());
    }
    ::close(fd_);  // releases the lock on the replaced file; newFd already holds the new one
    fd_ = newFd;
    modified_ = false;
    // The path now holds written content, so the destructor must not unlink it.
    createdEmpty_ = false;
}

QvCompoundFile::~QvCompoundFile() {
    try {
        // A destructor cannot let the error escape, so it is shown to the user instead.
        commit();
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(QStringLiteral("Storage File Save Error: ") + e.message());
    }
    if (createdEmpty_)
        ::unlink(QFile::encodeName(path_).constData());  // never written: leave no empty file behind
    if (fd_ >= 0)
        ::close(fd_);
}

// ---- storages ------------------------------------------------------------------------------------

QvStorage::QvStorage(std::shared_ptr<QvCompoundFile> file, QvCfNode* node) : file_(std::move(file)), node_(node) {
    // Counts open handles on the node; openStorage, openStream and anyOpen read it.
    ++node_->openCount;
}

QvStorage::~QvStorage() { --node_->openCount; }

QString QvStorage::name() const { return node_->name; }
bool QvStorage::isRoot() const { return node_ == file_->root_.get(); }
bool QvStorage::isReadOnly() const { return file_->readOnly_; }

void QvStorage::requireWritable() const {
    if (file_->readOnly_)
        QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, file_->path_);
}

bool QvStorage::hasElement(const QString& name) const { return node_->find(name) != nullptr; }

QvStorageRef QvStorage::openStorage(const QString& name) {
    if (!QvCompoundFiles::isValidElementName(name))
        QvCompoundFiles::throwStorage(QvStorageCode::InvalidName, name);
    QvCfNode* child = node_->find(name);
    if (!child || !child->isStorage)
        QvCompoundFiles::throwStorage(QvStorageCode::FileNotFound, name);
    // An element can have only one open handle at a time.
    if (child->openCount > 0)
        QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, name);
    return QvStorageRef(new QvStorage(file_, child));
}

// Makes room for a new element: an element of the same name is replaced unless it is in use.
QvCfNode* QvStorage::childForCreate(const QString& name, bool isStorage) {
    if (!QvCompoundFiles::isValidElementName(name))
        QvCompoundFiles::throwStorage(QvStorageCode::InvalidName, name);
    // The name is checked before write access, so an invalid name reports InvalidName even in a
    // read-only file.
    requireWritable();
    if (QvCfNode* old = node_->find(name)) {
        if (old->anyOpen())
            QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, name);
        // An existing element of either kind is discarded with its whole subtree.
        node_->take(old);
    }
    auto element = std::make_unique<QvCfNode>();
    element->name = name;
    element->isStorage = isStorage;
    file_->markModified();
    return node_->insert(std::move(element));
}

QvStorageRef QvStorage::createStorage(const QString& name) {
    return QvStorageRef(new QvStorage(file_, childForCreate(name, true)));
}

std::unique_ptr<QvOleStream> QvStorage::openStream(const QString& name, Access access) {
    if (!QvCompoundFiles::isValidElementName(name))
        QvCompoundFiles::throwStorage(QvStorageCode::InvalidName, name);
    QvCfNode* child = node_->find(name);
    if (!child || child->isStorage)
        QvCompoundFiles::throwStorage(QvStorageCode::FileNotFound, name);
    if (child->openCount > 0)
        QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, name);
    return std::unique_ptr<QvOleStream>(
        new QvOleStream(file_, child, access == Access::ReadOnly || file_->readOnly_));
}

std::unique_ptr<QvOleStream> QvStorage::createStream(const QString& name) {
    return std::unique_ptr<QvOleStream>(new QvOleStream(file_, childForCreate(name, false), false));
}

QList<QvElementStat> QvStorage::elements() const {
    QList<QvElementStat> out;
    out.reserve(qsizetype(node_->children.size()));
    // Listed in the children's sorted order.
    for (const auto& c : node_->children)
        out.append({c->name, c->isStorage ? QvElementType::Storage : QvElementType::Stream});
    return out;
}

void QvStorage::destroyElement(const QString& name) {
    requireWritable();
    QvCfNode* child = node_->find(name);
    if (!child)
        QvCompoundFiles::throwStorage(QvStorageCode::FileNotFound, name);
    // Refused while the element or anything inside it is open.
    if (child->anyOpen())
        QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, name);
    node_->take(child);
    file_->markModified();
}

namespace {

// Storages present on both sides merge recursively; anything else replaces the destination's
// element with a clone. Merging A/{x} into A/{y} gives A/{x, y}.
void mergeInto(const QvCfNode& source, QvCfNode& dest, const QString& destFile) {
    for (const auto& element : source.children) {
        QvCfNode* existing = dest.find(element->name);
        if (element->isStorage && existing && existing->isStorage) {
            mergeInto(*element, *existing, destFile);
            continue;
        }
        if (existing) {
            if (existing->anyOpen())
                QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, element->name);
            dest.take(existing);
        }
        dest.insert(element->clone());
    }
}

// Walks parent links, so a node counts as within itself.
bool isWithin(const QvCfNode* node, const QvCfNode* ancestor) {
    for (; node; node = node->parent)
        if (node == ancestor)
            return true;
    return false;
}

}  // namespace

void QvStorage::copyTo(QvStorage& dest) const {
    dest.requireWritable();
    // If dest lay inside the source, mergeInto would insert into the children it is iterating.
    if (dest.file_ == file_ && isWithin(dest.node_, node_))
        QvCompoundFiles::throwStorage(QvStorageCode::AccessDenied, dest.name());
    mergeInto(*node_, *dest.node_, dest.file_->path_);
    dest.file_->markModified();
}

// Commits the whole file, whichever storage is asked.
void QvStorage::commit() { file_->commit(); }

void QvStorage::discardChanges() { file_->discardChanges(); }

// ---- streams --------------------------------------------------------------------------------------

QvOleStream::QvOleStream(std::shared_ptr<QvCompoundFile> file, QvCfNode* node, bool readOnly)
    : file_(std::move(file)), node_(node) {
    ++node_->openCount;
    // Unbuffered, so every read and write goes straight to readData and writeData on the node's
    // bytes.
    QIODevice::open((readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite) | QIODevice::Unbuffered);
}

QvOleStream::~QvOleStream() {
    QIODevice::close();
    --node_->openCount;
}

qint64 QvOleStream::size() const { return node_->byteSize(); }
QString QvOleStream::name() const { return node_->name; }
const QByteArray& QvOleStream::content() const { return node_->bytes(); }

bool QvOleStream::resize(qint64 newSize) {
    if (!isWritable() || newSize < 0)
        return false;
    if (newSize != node_->byteSize()) {
        // Growing pads with zeros: 10 bytes resized to 16 adds six zero bytes; shrinking cuts the
        // tail.
        node_->mutableBytes().resize(qsizetype(newSize), '\0');
        file_->markModified();
    }
    return true;
}

qint64 QvOleStream::readData(char* data, qint64 maxSize) {
    const qint64 at = pos();
    const QByteArray& content = node_->bytes();
    // A position at or past the end gives 0, which QIODevice treats as end of data.
    const qint64 n = std::min(maxSize, qint64(content.size()) - at);
    if (n <= 0)
        return 0;
    std::copy_n(content.constData() + at, n, data);
    return n;
}

qint64 QvOleStream::writeData(const char* data, qint64 size) {
    if (file_->isReadOnly())
        return -1;
    const qint64 at = pos();
    QByteArray& buf = node_->mutableBytes();
    // Writing past the end fills the gap with zeros: size 10, position 12, writing 3 gives 15
    // bytes with 10 and 11 zero.
    if (at + size > buf.size())
        buf.resize(qsizetype(at + size), '\0');
    std::copy_n(data, size, buf.data() + at);
    file_->markModified();
    return size;
}
