/*
 * Keeps part names and checksum texts in two parallel lists, with one entry per name regardless of
 * case. Every add goes through addChecksum, and differingParts reads back through checksum.
 */
#include "engine/profile/QvReadChecksums.h"

#include "model/store/Checksums.h"
#include "model/text/TextRoutines.h"

namespace {

// Part names are element names, which compare without case.
qsizetype indexOfPart(const QStringList& parts, const QString& part) {
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts.at(i).compare(part, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

void QvReadChecksums::addChecksum(const QString& part, const QString& checksum) {
    const qsizetype at = indexOfPart(parts_, part);
    // A part counted again keeps its first position and takes the latest text, so both lists stay
    // aligned.
    if (at >= 0) {
        checksums_[at] = checksum;
        return;
    }
    parts_ << part;
    checksums_ << checksum;
}

void QvReadChecksums::addUnreadable(const QString& part) { addChecksum(part, QStringLiteral("<None>")); }

void QvReadChecksums::addStream(const QString& part, const QByteArray& bytes) {
    addChecksum(part, QvChecksums::bytesChecksum(bytes));
}

void QvReadChecksums::addStorage(const QString& part, const QStringList& elementChecksums) {
    addChecksum(part, QvChecksums::foldedChecksum(elementChecksums));
}

QString QvReadChecksums::checksum(const QString& part) const {
    const qsizetype at = indexOfPart(parts_, part);
    return at < 0 ? QString() : checksums_.at(at);
}

QStringList QvReadChecksums::differingParts(const QStringList& inventory) const {
    QStringList differing;
    for (const QString& line : inventory) {
        const QString part = GetNamePart(line);
        const QString stored = GetValuePart(line);
        const QString counted = checksum(part);
        // A line is dropped when either side is empty. The text addUnreadable stores is not empty,
        // so an unreadable part is still compared and is named unless the stored text matches it.
        if (stored.isEmpty() || counted.isEmpty())
            continue;
        // Compared without case, so "AB12" and "ab12" match.
        if (counted.compare(stored, Qt::CaseInsensitive) != 0)
            differing << part;
    }
    return differing;
}
