#pragma once
// The reference record a profile element carries when it is dragged out of the profile tree:
// which profile, which element (its path with repetition numbers) and the node's place in the
// tree. A fixed block of 520 bytes, read only inside this program:
//
//   offset  size  content
//        0     1  record kind, 1 for a profile element
//        1   256  the profile file's path: a length byte, then up to 255 characters
//      257   256  the element path, "." between the parts: a length byte, then up to 255 characters
//      513     3  zero
//      516     4  the node's absolute index in the tree, 32-bit little-endian
//
// The texts are 8-bit (Windows-1252, as every stored text); a longer text is cut to 255 characters,
// and unused bytes are zero.

#include <QByteArray>
#include <QString>

#include <optional>

class QvTreeNode;

struct QvReferenceRecord {
    static constexpr int kSize = 520;
    static constexpr quint8 kProfileElement = 1;
    static constexpr int kMaxText = 255;
    // The drag format's name, and the MIME type that carries it.
    static inline const QString kFormatName = QStringLiteral("QVNRefRec");
    static inline const QString kMimeType = QStringLiteral("application/x-qvnrefrec");

    quint8 kind = kProfileElement;
    QString profilePath;
    QString elementPath;
    qint32 nodeIndex = -1;

    // The record of a node of the open profile; the element path is "nil node" for a node without
    // an element.
    static QvReferenceRecord forNode(const QvTreeNode& node, const QString& profilePath);
    QByteArray toBytes() const;
    // None unless bytes is exactly one record.
    static std::optional<QvReferenceRecord> fromBytes(const QByteArray& bytes);
};
