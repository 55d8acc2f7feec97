/*
 * Computes CRC-32 checksum texts for byte buffers, strings, streams and nested storages, all
 * through UpdateCrc32 and one table built at compile time. Streams start from 0 and strings from
 * FFFFFFFF. A storage's checksum folds the Windows-1252 bytes of each element's own checksum text
 * into a running value, recursing into sub-storages. FillStorageChecksumTree does the same while
 * mirroring the elements as tree nodes.
 */
#include "model/store/Checksums.h"

#include "model/store/StorageLayer.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <array>

namespace {

// Entry i is byte i shifted through eight rounds of the reflected polynomial, so UpdateCrc32 can
// process one byte per lookup.
constexpr std::array<quint32, 256> makeTable() {
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> kCrcTable = makeTable();

// Folds a checksum text, not the data behind it. An empty text adds no bytes and leaves value
// unchanged.
void foldText(const QString& text, quint32& value) {
    const QByteArray bytes = QvText::toWin1252(text);
    UpdateCrc32(bytes.constData(), bytes.size(), value);
}

// The checksum text of one element, or an empty text when it cannot be opened.
template <typename OnSubStorage>
QString elementChecksum(const QvStorageRef& storage, const QvElementStat& element, OnSubStorage&& onSub) {
    if (element.type == QvElementType::Storage) {
        QvStorageRef sub;
        if (!OpenSubStorageQuiet(storage, element.name, sub))
            return {};
        return onSub(sub);
    }
    TOleStreamPtr stream;
    if (!OpenStreamQuiet(storage, element.name, stream))
        return {};
    return StreamChecksum(stream.get());
}

}  // namespace

// Neither sets a start value nor inverts the result, so callers can fold several buffers into one
// running value.
void UpdateCrc32(const void* bytes, qsizetype count, quint32& value) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    quint32 v = value;
    for (qsizetype i = 0; i < count; ++i)
        v = kCrcTable[(v ^ p[i]) & 0xFF] ^ (v >> 8);
    value = v;
}

quint32 StringCrc32(const QString& text) {
    quint32 value = 0xFFFFFFFFu;
    foldText(text, value);
    return value;
}

QString QvChecksums::crc32Text(quint32 value) {
    // Zero-padded to 8 digits: 0xABC gives "00000ABC".
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QString QvChecksums::bytesChecksum(const QByteArray& bytes) {
    // Matches StreamChecksum, which also gives "0" for no content rather than an 8-digit text.
    if (bytes.isEmpty())
        return QStringLiteral("0");
    quint32 value = 0;
    UpdateCrc32(bytes.constData(), bytes.size(), value);
    return crc32Text(value);
}

QString QvChecksums::foldedChecksum(const QStringList& elementChecksums) {
    quint32 value = 0;
    for (const QString& text : elementChecksums)
        foldText(text, value);
    return crc32Text(value);
}

QString StreamChecksum(QIODevice* stream) {
    // A stream that cannot rewind counts as unreadable.
    if (!stream || !stream->seek(0))
        return QStringLiteral("0");
    quint32 value = 0;
    qint64 total = 0;
    char buffer[65536];
    for (;;) {
        const qint64 n = stream->read(buffer, sizeof buffer);
        if (n < 0)
            return QStringLiteral("0");
        if (n == 0)
            break;
        UpdateCrc32(buffer, n, value);
        total += n;
    }
    // Only an empty stream gives "0". A single zero byte leaves value at 0 but gives "00000000".
    return total == 0 ? QStringLiteral("0") : QvChecksums::crc32Text(value);
}

QString StorageChecksum(const QvStorageRef& storage) {
    if (!storage)
        return QStringLiteral("FFFFFFFF");
    quint32 value = 0;
    for (const QvElementStat& element : EnumStorageElements(storage))
        foldText(elementChecksum(storage, element, [](const QvStorageRef& sub) { return StorageChecksum(sub); }), value);
    return QvChecksums::crc32Text(value);
}

QString FillStorageChecksumTree(const QvStorageRef& storage, QvTree& tree, QvTreeNode* parent) {
    if (!storage)
        return QStringLiteral("FFFFFFFF");
    quint32 value = 0;
    for (const QvElementStat& element : EnumStorageElements(storage)) {
        // The node is added before recursing, so a sub-storage's elements become its children.
        QvTreeNode* node = tree.addChild(parent, element.name);
        const QString text = elementChecksum(
            storage, element, [&](const QvStorageRef& sub) { return FillStorageChecksumTree(sub, tree, node); });
        node->setText(element.name + u'=' + (text.isEmpty() ? QStringLiteral("<None>") : text));
        foldText(text, value);
    }
    return QvChecksums::crc32Text(value);
}

void AddStreamChecksumLine(const QvStorageRef& storage, const QString& name, QStringList& list) {
    TOleStreamPtr stream;
    if (OpenStreamQuiet(storage, name, stream))
        list.append(name + u'=' + StreamChecksum(stream.get()));
    else
        list.append(name + u'=');
}

void AddStorageChecksumLine(const QvStorageRef& storage, const QString& name, QStringList& list) {
    QvStorageRef sub;
    if (OpenSubStorageQuiet(storage, name, sub))
        list.append(name + u'=' + StorageChecksum(sub));
    else
        list.append(name + u'=');
}
