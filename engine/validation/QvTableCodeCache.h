#pragma once
// The code tables a validation reads, kept from one walk to the next: loading a table from its
// file costs more than walking a message. A table is read again once its file has changed: on
// disk (another inode, size or time), or in memory through the handle it was read from (the
// file's change count). A table that cannot be loaded is remembered as such, under the same rule.
//
// Thread safety: none; each engine context has its own cache and a context serves one thread.

#include "model/library/THL7Table.h"
#include "platform/QvCompoundFile.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <unordered_map>
#include <vector>

class QvTableCodeCache {
public:
    // The codes of one table, asked for every coded value of a walk: one open-addressed array over
    // one block of characters, so that a lookup reads two places at most instead of a hash node
    // and a string of its own.
    class CodeSet {
    public:
        CodeSet() = default;
        explicit CodeSet(const QStringList& codes);
        bool contains(QStringView code) const;
        qsizetype size() const { return count_; }
        QStringList codes() const;  // in the order given, each once

    private:
        struct Slot {
            quint32 hash = 0;
            quint32 offset = 0;  // into chars_
            qint32 length = -1;  // -1: empty slot
        };
        static quint32 hashOf(QStringView code);
        std::vector<Slot> slots_;
        std::vector<quint32> order_;  // slots in the order given
        QString chars_;
        qsizetype count_ = 0;
    };

    struct Table {
        std::unique_ptr<THL7Table> table;  // null: the table cannot be loaded
        CodeSet codes;  // the code of every entry
    };

    // The table id of library (a table file's root); its table is null when it cannot be loaded,
    // and the answer is null without a library. The file's state is checked on the first call after
    // begin(), so a walk pays for one look at the file. What the cache hands out stays as it was for
    // whoever holds it, even once the cache has read the table again.
    std::shared_ptr<const Table> table(const QvStorageRef& library, const QString& id);
    // A new walk: the next call checks the file again.
    void begin() { checked_ = false; }
    void clear() { files_.clear(); }

private:
    // What a file's content is known by.
    struct Stamp {
        quint64 device = 0, inode = 0;
        qint64 size = -1, modified = -1;
        const QvCompoundFile* file = nullptr;  // the handle the tables were read through
        quint64 changes = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct File {
        QString path;
        Stamp stamp;
        std::unordered_map<QString, std::shared_ptr<const Table>> tables;
    };
    static Stamp stampOf(const QvCompoundFile& file);
    File& fileFor(const QvCompoundFile& file);

    std::vector<File> files_;  // the most recently used first; a few at most
    bool checked_ = false;
};
