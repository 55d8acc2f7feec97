#pragma once
// The checksums of a profile's parts counted from the bytes a load reads, for comparison with the
// inventory "StreamIDList" its last save stored: a part whose content no longer matches its stored
// checksum was changed outside the program, most likely damaged.
//
// Counting reads nothing of its own: each reader hands in the bytes it has just read. A part that
// no reader read whole is not counted, and so never compared. The checksums are those of the
// inventory (model/store/Checksums.h), so that like is compared with like.

#include <QString>
#include <QStringList>

class QvReadChecksums {
public:
    // A stream part, read whole.
    void addStream(const QString& part, const QByteArray& bytes);
    // A storage part, every element read: their checksum texts in enumeration order.
    void addStorage(const QString& part, const QStringList& elementChecksums);
    // A part whose checksum text the reader counted itself.
    void addChecksum(const QString& part, const QString& checksum);
    // A part the reader looked for and could not open: it differs from any stored checksum, so a
    // part the inventory lists and the directory lost is named like a changed one.
    void addUnreadable(const QString& part);
    // The checksum text counted for part; empty when it was not counted.
    QString checksum(const QString& part) const;

    // The parts of inventory (lines part "=" checksum) whose stored checksum differs from the one
    // counted, in the inventory's order. A line without a checksum (a part the save did not write)
    // and a part that was not counted are left out.
    QStringList differingParts(const QStringList& inventory) const;

private:
    QStringList parts_;
    QStringList checksums_;
};
