#include "engine/validation/QvTableCodeCache.h"

#include "model/store/StorageLayer.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// Table files a session switches between; more are read again when needed.
constexpr size_t kFilesKept = 4;

}  // namespace

// FNV-1a over the code units: codes are short, and a hash seeded per process buys nothing here
// (the codes come from the profile's own table file).
quint32 QvTableCodeCache::CodeSet::hashOf(QStringView code) {
    quint32 h = 2166136261u;
    for (const QChar c : code)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

QvTableCodeCache::CodeSet::CodeSet(const QStringList& codes) {
    size_t capacity = 8;
    while (capacity < size_t(codes.size()) * 2)
        capacity *= 2;
    slots_.resize(capacity);
    qsizetype room = 0;
    for (const QString& code : codes)
        room += code.size();
    chars_.reserve(room);
    const size_t mask = capacity - 1;
    for (const QString& code : codes) {
        if (contains(code))
            continue;  // a code listed twice
        const quint32 h = hashOf(code);
        size_t k = h & mask;
        while (slots_[k].length >= 0)
            k = (k + 1) & mask;
        slots_[k] = Slot{h, quint32(chars_.size()), qint32(code.size())};
        chars_ += code;
        order_.push_back(quint32(k));
        ++count_;
    }
}

bool QvTableCodeCache::CodeSet::contains(QStringView code) const {
    if (slots_.empty())
        return false;
    const quint32 h = hashOf(code);
    const size_t mask = slots_.size() - 1;
    for (size_t k = h & mask;; k = (k + 1) & mask) {
        const Slot& slot = slots_[k];
        if (slot.length < 0)
            return false;
        if (slot.hash == h && slot.length == code.size() &&
            QStringView(chars_).sliced(slot.offset, slot.length) == code)
            return true;
    }
}

QStringList QvTableCodeCache::CodeSet::codes() const {
    QStringList out;
    out.reserve(count_);
    for (const quint32 k : order_)
        out.append(chars_.sliced(slots_[k].offset, slots_[k].length));
    return out;
}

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
    if (entry->table) {
        QStringList codes;
        codes.reserve(entry->table->ElementCount());
        for (int k = 0; k < entry->table->ElementCount(); ++k) {
            const QString& line = entry->table->ElementLine(k);
            codes.append(line.mid(line.lastIndexOf(u'=') + 1));
        }
        entry->codes = CodeSet(codes);
    }
    return file.tables[id] = std::move(entry);
}
