#pragma once
// The one checksum of the system: CRC-32 over the reflected polynomial EDB88320 with the start
// value chosen by each caller and no final inversion. Checksum texts are 8 upper-case hex digits,
// except "0" for a stream with no content and "FFFFFFFF" for no storage at all.

#include "platform/QvCompoundFile.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

class QvTree;
class QvTreeNode;

void UpdateCrc32(const void* bytes, qsizetype count, quint32& value);
// Start value FFFFFFFF over the text's 8-bit bytes, no final inversion.
quint32 StringCrc32(const QString& text);

namespace QvChecksums {

QString crc32Text(quint32 value);
// The checksum text StreamChecksum gives a stream holding these bytes.
QString bytesChecksum(const QByteArray& bytes);
// The checksum text StorageChecksum gives a storage whose elements, in enumeration order, have
// these checksum texts.
QString foldedChecksum(const QStringList& elementChecksums);

}  // namespace QvChecksums

// Start value 0 over the whole content from the first byte; the stream then stands at its end.
// "0" for no stream, an empty stream or a failed read.
QString StreamChecksum(QIODevice* stream);
// Folds the checksum texts of the storage's elements, in enumeration order, into a running value
// from 0; elements that cannot be opened add nothing. "FFFFFFFF" for no storage.
QString StorageChecksum(const QvStorageRef& storage);
// StorageChecksum that also adds one node per element under parent, reading name "=" checksum
// text ("<None>" when the element cannot be opened); a sub-storage's elements become its children.
QString FillStorageChecksumTree(const QvStorageRef& storage, QvTree& tree, QvTreeNode* parent);
// Inventory lines: name "=" checksum text, or name "=" alone when the element cannot be opened.
void AddStreamChecksumLine(const QvStorageRef& storage, const QString& name, QStringList& list);
void AddStorageChecksumLine(const QvStorageRef& storage, const QString& name, QStringList& list);
