/*
 * Converts a dragged profile node to and from its fixed reference record. forNode gathers the
 * profile path, element path and absolute index. toBytes lays them out at fixed offsets in a
 * zeroed block, and fromBytes reads them back after checking the size.
 */
#include "editor/QvReferenceRecord.h"

#include "model/element/TMsgElement.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QtEndian>

namespace {

constexpr int kPathAt = 1;
constexpr int kElementAt = 257;
constexpr int kIndexAt = 516;

// A length byte and the text's bytes, cut to the field.
void putShortString(QByteArray& record, int at, const QString& text) {
    const QByteArray bytes = QvText::toWin1252(text.left(QvReferenceRecord::kMaxText));
    // The text is cut to 255 characters before encoding and its bytes cut again after, so the
    // length fits in one byte and the copy stays within its 256-byte field.
    const int length = int(qMin<qsizetype>(bytes.size(), QvReferenceRecord::kMaxText));
    record[at] = char(quint8(length));
    record.replace(at + 1, length, bytes.constData(), length);
}

QString shortString(const QByteArray& record, int at) {
    const int length = quint8(record.at(at));
    // At most 255 bytes are read after the length byte, so a read from either field stays inside
    // the 520-byte block.
    return QvText::fromWin1252(record.constData() + at + 1, length);
}

}  // namespace

QvReferenceRecord QvReferenceRecord::forNode(const QvTreeNode& node, const QString& profilePath) {
    QvReferenceRecord record;
    record.profilePath = profilePath;
    const TMsgElement* element = TMsgElement::Of(&node);
    record.elementPath = element ? element->GetPathRep(QStringLiteral(".")) : QStringLiteral("nil node");
    record.nodeIndex = node.absoluteIndex();
    return record;
}

QByteArray QvReferenceRecord::toBytes() const {
    QByteArray record(kSize, '\0');
    record[0] = char(kind);
    putShortString(record, kPathAt, profilePath);
    putShortString(record, kElementAt, elementPath);
    qToLittleEndian<qint32>(nodeIndex, record.data() + kIndexAt);
    return record;
}

std::optional<QvReferenceRecord> QvReferenceRecord::fromBytes(const QByteArray& bytes) {
    if (bytes.size() != kSize)
        return std::nullopt;
    QvReferenceRecord record;
    record.kind = quint8(bytes.at(0));
    record.profilePath = shortString(bytes, kPathAt);
    record.elementPath = shortString(bytes, kElementAt);
    record.nodeIndex = qFromLittleEndian<qint32>(bytes.constData() + kIndexAt);
    return record;
}
