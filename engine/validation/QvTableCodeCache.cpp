#include "engine/validation/QvTableCodeCache.h"

#include "model/store/StorageLayer.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// Table files a session switches between; more are read again when needed.
constexpr size_t kFilesKept = 4;

}  // namespace

QvTableCodeCache::Stamp QvTableCodeCache::stampOf(const QvCompoundFile& file) {
    Stamp stamp;
    stamp.file = &file;
    stamp.changes = file.changeCount();
    struct stat st {};
    if (::stat(QFile::encodeName(file.path()).constData(), &st) == 0) {
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return stamp;
}

// A file whose stamp differs is dropped with its tables: the handle may be another one reading
// the same unchanged file, but a handle's change count is its own, so only equality is trusted.
QvTableCodeCache::File& QvTableCodeCache::fileFor(const QvCompoundFile& file) {
    auto it = files_.begin();
    while (it != files_.end() && it->path != file.path())
        ++it;
    if (it != files_.end() && it != files_.begin())
        std::rotate(files_.begin(), it, it + 1);
    else if (it == files_.end()) {
        files_.insert(files_.begin(), File{file.path(), {}, {}});
        if (files_.size() > kFilesKept)
            files_.pop_back();
    }
    File& entry = files_.front();
    if (!checked_ || entry.stamp.file != &file || entry.stamp.changes != file.changeCount()) {
        const Stamp now = stampOf(file);
        if (!(now == entry.stamp)) {
            entry.tables.clear();
            entry.stamp = now;
        }
        checked_ = true;
    }
    return entry;
}

std::shared_ptr<const QvTableCodeCache::Table> QvTableCodeCache::table(const QvStorageRef& library, const QString& id) {
    if (!library)
        return {};
    File& file = fileFor(library->file());
    if (const auto it = file.tables.find(id); it != file.tables.end())
        return it->second;
    auto entry = std::make_shared<Table>();
    std::unique_ptr<THL7Table> loaded;
    try {
        if (QvTables::loadTableCodes(library, id, loaded))
            entry->table = std::move(loaded);
    } catch (const QvStorageError&) {
        // The storage layer has shown why; the table counts as one that cannot be loaded.
    }
    if (entry->table)
        for (int k = 0; k < entry->table->ElementCount(); ++k) {
            const QString& line = entry->table->ElementLine(k);
            entry->codeTexts.append(line.mid(line.lastIndexOf(u'=') + 1));
            entry->codes.insert(entry->codeTexts.constLast());
        }
    return file.tables[id] = std::move(entry);
}
