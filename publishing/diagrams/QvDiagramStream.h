#pragma once
// A diagram as its store keeps it: the "Diagram" stream (the canvas window and its objects in the
// binary form format) and the "Lines" stream (one text line of twelve numbers per connector).

#include "publishing/diagrams/QvDiagramCanvas.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

// A picture's stored data: its class ("TBitmap": a BMP file, "TJPEGImage": a JPEG file) and bytes.
struct QvStoredPicture {
    QString className;
    QByteArray bytes;
    bool isEmpty() const { return bytes.isEmpty(); }
    bool operator==(const QvStoredPicture&) const = default;
};

// What the "Diagram" stream holds.
struct QvDiagramContent {
    QRect formGeometry{0, 0, 640, 480};
    QString formCaption = QStringLiteral("fDraw");
    quint32 formColor = 0xFFFFFF;
    QvFontRecord formFont{QStringLiteral("Arial Black"), -14, QvFontRecord::kBold, 0};
    QvFontRecord labelFont = QvDiagramCanvas::designLabel0().Font;                    // Label0's
    QvFontRecord shapeTemplateFont = QvDiagramCanvas::designShapeO1().Props.Font;     // jvShapeO1's
    QvStoredPicture templatePicture;  // Image0's: a picture-only diagram's picture
    // The objects back to front; a stream's Tags as read, a written stream's Tags are positions.
    QList<QvCanvasObject> objects;
    QHash<qint32, QvStoredPicture> pictures;  // by Tag
};

namespace QvDiagramStream {

// The root's template components come first, so the first object's Tag is kFirstTag.
constexpr qint32 kFirstTag = 4;
inline const QString kCorrupted = QStringLiteral("Corrupted file: unable to load diagram");

// Writes each object with Tag = its position among the root's components.
QByteArray write(const QvDiagramContent& content);
// Throws QvFormatError "Corrupted file: unable to load diagram" with the reason.
QvDiagramContent read(const QByteArray& bytes);

// The picture data property: class name, 32-bit size, then the file.
QByteArray pictureData(const QvStoredPicture& picture);
// Any class but "TBitmap" and "TJPEGImage" reads as an empty picture.
QvStoredPicture pictureFromData(const QByteArray& data);

// "Lines": one line per connector of twelve integers each followed by ","; shape references are
// written as given.
QString writeLines(const std::vector<std::unique_ptr<TLineObject>>& lines);
// Throws QvFormatError "'x' is not a valid integer value" for a bad value in positions 1-5;
// positions 6-12 take their defaults.
std::vector<TLineObject> readLines(const QStringList& lines);

}  // namespace QvDiagramStream
