#pragma once
// A one-sheet workbook in the Excel 5.0 format (BIFF5): text cells, column widths and a few cell
// formats, written as the stream "Book" of a compound file.
//
// Every format is Arial 10, top-aligned and not wrapped, with its own weight and colour; colours
// are indexes into the format's default palette (no palette of ours is written). The sheet shows
// grid lines and row and column headings and prints portrait.

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <utility>

struct QvSheetFormat {
    bool bold = false;
    int colourIndex = 0x7FFF;  // the palette index of the font colour; 0x7FFF: the window text
};

class QvBiff5Writer {
public:
    // The longest text a cell of the format holds, in bytes.
    static constexpr int kMaxCellBytes = 255;
    static constexpr int kNoFormat = -1;

    explicit QvBiff5Writer(QList<QvSheetFormat> formats, QString sheetName = QStringLiteral("Sheet1"));

    // Replaces the cell's text. format is an index into the formats or kNoFormat. Throws
    // QvFormatError "Cell R<row>,C<col>: String length more than 255 bytes" (both counted from 1)
    // when the text takes 256 bytes or more in the code page.
    void writeText(int row, int column, const QString& text, int format = kNoFormat);
    // The width of a column in 1/256 of a character.
    void setColumnWidth(int column, int width);

    // The workbook stream.
    QByteArray bookBytes() const;
    // A new compound file at path holding the workbook as "Book", replacing a file of that name
    // only once it is complete. Throws QvStorageError.
    void save(const QString& path) const;

private:
    struct Cell {
        QByteArray text;
        int format;
    };
    QByteArray globals(quint32 sheetOffset) const;
    QByteArray sheet() const;

    QList<QvSheetFormat> formats_;
    QString sheetName_;
    std::map<std::pair<int, int>, Cell> cells_;  // (row, column)
    std::map<int, int> widths_;
};
