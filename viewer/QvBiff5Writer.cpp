#include "viewer/QvBiff5Writer.h"

#include "platform/QvCompoundFile.h"
#include "platform/QvError.h"
#include "platform/QvText.h"

#include <QtEndian>

#include <algorithm>

namespace {

// Readers tell Excel 5.0 from Excel 95 (same version number) by the build and year of the BOF.
constexpr quint16 kBiff5 = 0x0500;
constexpr quint16 kBuild = 2412;
constexpr quint16 kYear = 1993;
constexpr quint16 kCodePage = 1252;
constexpr int kFontHeight = 200;  // 10 points in twips
// Excel expects fifteen style formats before the first cell format; the sixteenth is the default
// cell format and ours follow it.
constexpr int kStyleXfs = 15;
constexpr int kDefaultXf = 15;
// The font of index 4 does not exist in the format: the first font of ours after the four default
// fonts has index 5.
constexpr int kFirstOwnFont = 5;

class Record {
public:
    explicit Record(quint16 type) : type_(type) {}
    Record& u8(int v) {
        data_.append(char(v & 0xFF));
        return *this;
    }
    Record& u16(int v) {
        u8(v);
        return u8(v >> 8);
    }
    Record& u32(quint32 v) {
        u16(int(v & 0xFFFF));
        return u16(int(v >> 16));
    }
    Record& f64(double v) {
        char bytes[8];
        qToLittleEndian(v, bytes);
        data_.append(bytes, 8);
        return *this;
    }
    // A text of at most 255 bytes after its one-byte length.
    Record& shortText(const QByteArray& text) {
        u8(int(text.size()));
        data_.append(text);
        return *this;
    }
    Record& bytes(const QByteArray& text) {
        data_.append(text);
        return *this;
    }
    QByteArray done() const {
        QByteArray out;
        out.append(char(type_ & 0xFF)).append(char(type_ >> 8));
        out.append(char(data_.size() & 0xFF)).append(char(data_.size() >> 8));
        return out + data_;
    }

private:
    quint16 type_;
    QByteArray data_;
};

QByteArray bof(int streamType) {
    return Record(0x0809).u16(kBiff5).u16(streamType).u16(kBuild).u16(kYear).done();
}

QByteArray font(bool bold, int colour) {
    return Record(0x0031)
        .u16(kFontHeight)
        .u16(bold ? 1 : 0)
        .u16(colour)
        .u16(bold ? 700 : 400)
        .u16(0)   // escapement
        .u8(0)    // underline
        .u8(2)    // family: swiss
        .u8(0)    // character set: ANSI
        .u8(0)
        .shortText("Arial")
        .done();
}

// Top-aligned, general horizontal alignment, not wrapped.
constexpr int kTopAligned = 0 << 4;

QByteArray xf(int fontIndex, bool style, int parent) {
    const int typeAndParent = style ? (0x0004 | 0x0001 | (0xFFF << 4)) : (0x0001 | (parent << 4));
    // A cell format says its font and alignment are its own; a style format leaves the flags clear.
    const int used = style ? 0 : (0x02 | 0x04) << 2;
    return Record(0x00E0)
        .u16(fontIndex)
        .u16(0)  // number format: General
        .u16(typeAndParent)
        .u8(kTopAligned)
        .u8(used)
        .u32(0x40u | (0x41u << 7))  // no fill: pattern colour 64, background 65
        .u32(0)
        .done();
}

}  // namespace

QvBiff5Writer::QvBiff5Writer(QList<QvSheetFormat> formats, QString sheetName)
    : formats_(std::move(formats)), sheetName_(std::move(sheetName)) {}

void QvBiff5Writer::writeText(int row, int column, const QString& text, int format) {
    QByteArray bytes = QvText::toWin1252(text);
    if (bytes.size() > kMaxCellBytes)
        throw QvFormatError(QStringLiteral("Cell R%1,C%2: String length more than 255 bytes").arg(row + 1).arg(column + 1));
    cells_[{row, column}] = Cell{std::move(bytes), format};
}

void QvBiff5Writer::setColumnWidth(int column, int width) { widths_[column] = std::clamp(width, 0, 0xFFFF); }

QByteArray QvBiff5Writer::globals(quint32 sheetOffset) const {
    QByteArray out = bof(0x0005);
    out += Record(0x0042).u16(kCodePage).done();
    out += Record(0x003D).u16(0).u16(0).u16(0x3000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258).done();
    for (int i = 0; i < 4; ++i)
        out += font(false, 0x7FFF);
    for (const QvSheetFormat& f : formats_)
        out += font(f.bold, f.colourIndex);
    for (int i = 0; i < kStyleXfs; ++i)
        out += xf(0, true, 0);
    out += xf(0, false, 0);
    for (int i = 0; i < formats_.size(); ++i)
        out += xf(kFirstOwnFont + i, false, 0);
    out += Record(0x0293).u16(0x8000).u8(0).u8(0xFF).done();  // the built-in style "Normal"
    out += Record(0x0085).u32(sheetOffset).u8(0).u8(0).shortText(QvText::toWin1252(sheetName_).left(31)).done();
    out += Record(0x000A).done();
    return out;
}

QByteArray QvBiff5Writer::sheet() const {
    int rows = 0, columns = 0;
    for (const auto& [at, cell] : cells_) {
        rows = std::max(rows, at.first + 1);
        columns = std::max(columns, at.second + 1);
    }
    QByteArray out = bof(0x0010);
    out += Record(0x0200).u16(0).u16(rows).u16(0).u16(columns).u16(0).done();
    out += Record(0x002A).u16(1).done();  // print row and column headings
    out += Record(0x002B).u16(1).done();  // print grid lines
    // Paper A4, 100 %, portrait; half-inch margins for header and footer.
    out += Record(0x00A1).u16(9).u16(100).u16(1).u16(1).u16(1).u16(0x0002).u16(600).u16(600).f64(0.5).f64(0.5).u16(1).done();
    for (const auto& [column, width] : widths_)
        out += Record(0x007D).u16(column).u16(column).u16(width).u16(kDefaultXf).u16(0).u16(0).done();
    for (const auto& [at, cell] : cells_) {
        const int xfIndex = cell.format == kNoFormat ? kDefaultXf : kDefaultXf + 1 + cell.format;
        out += Record(0x0204).u16(at.first).u16(at.second).u16(xfIndex).u16(int(cell.text.size())).bytes(cell.text).done();
    }
    // Grid lines and headings shown, zeros shown, default grid colour, outline symbols, the sheet
    // selected and active.
    out += Record(0x023E).u16(0x0002 | 0x0004 | 0x0010 | 0x0020 | 0x0080 | 0x0200 | 0x0400).u16(0).u16(0).u32(0).done();
    out += Record(0x000A).done();
    return out;
}

QByteArray QvBiff5Writer::bookBytes() const {
    // The sheet's place is written into the globals, whose length does not depend on it.
    const QByteArray first = globals(0);
    return globals(quint32(first.size())) + sheet();
}

void QvBiff5Writer::save(const QString& path) const {
    const QByteArray book = bookBytes();
    QvStorageRef root = QvCompoundFile::create(path);
    root->createStream(QStringLiteral("Book"))->write(book);
    root->commit();
}
