#pragma once
// The viewer's spreadsheet export: a grid as the window shows it (captions, column widths, the
// hidden columns, every row expanded or not) written into a sheet.

#include <QList>
#include <QString>
#include <QStringList>

class QvBiff5Writer;
class QvTree;
struct QvSheetFormat;

struct QvSheetColumn {
    QString caption;
    int pixelWidth = 0;
    int charPixelWidth = 1;  // the pixel width of "W" in the column's font
    bool visible = true;
};

struct QvSheetRow {
    QStringList texts;     // one per column of the grid, hidden ones included
    int kind = -1;         // the element's kind (0 message .. 5 subcomponent); -1 without one
    bool notSupported = false;
};

struct QvSheetGrid {
    bool elementGrid = false;  // the element tree: its first column is formatted and indented
    QList<QvSheetColumn> columns;
    QList<QvSheetRow> rows;
};

namespace QvSheetExport {

// The formats of the export, in the order their numbers name: 0 captions, 1 components, 2
// subcomponents, 3 groups and segments, 4 not-supported rows, 5 the message.
QList<QvSheetFormat> exportSheetFormats();

}  // namespace QvSheetExport

// Writes the grid's visible columns into the sheet from firstRow: the caption row, then one row
// per grid row; empty texts write no cell. The column widths replace those set before. Returns the
// row after the last one written. Throws QvFormatError for a text too long for a cell.
int ExportGridToSheet(const QvSheetGrid& grid, QvBiff5Writer& sheet, int firstRow);

namespace QvSheetExport {

// The rows of the element tree in tree order, every node expanded or not.
QList<QvSheetRow> elementRows(const QvTree& tree);

}  // namespace QvSheetExport
