/*
 * Turns a viewer grid into sheet cells. elementRows builds one QvSheetRow per tree node from
 * FillElementRow. ExportGridToSheet writes the visible columns packed to the left, so hidden
 * columns leave no gap, with the caption row first. In the element grid the first column is
 * indented and formatted by element kind, and not-supported rows take format 4 in every column.
 * Format numbers index exportSheetFormats.
 */
#include "viewer/SheetExport.h"

#include "model/element/TMsgElement.h"
#include "platform/QvTree.h"
#include "viewer/QvBiff5Writer.h"
#include "viewer/ViewerRows.h"

namespace {

constexpr int kCaptionFormat = 0;
constexpr int kNotSupportedFormat = 4;

// The format of the first column of an element row.
int firstColumnFormat(const QvSheetRow& row) {
    // Not-supported is tested before kind, so even a message row in such a branch gets format 4.
    if (row.notSupported)
        return kNotSupportedFormat;
    switch (row.kind) {
    case meMsg:
        return 5;
    case meGrp:
    case meSeg:
        return 3;
    case meComp:
        return 1;
    case meSub:
        return 2;
    default:
        return QvBiff5Writer::kNoFormat;
    }
}

// Fields and below are indented by three blanks a level below the segment.
QString firstColumnText(const QvSheetRow& row) {
    const QString& text = row.texts.value(0);
    // Kinds from meFld on get (kind - 2) * 3 leading blanks; for example, a kind of 4 gets six.
    return row.kind >= meFld ? QString((row.kind - 2) * 3, u' ') + text : text;
}

}  // namespace

QList<QvSheetFormat> QvSheetExport::exportSheetFormats() {
    // The black of the default palette is index 8.
    return {{true, 8}, {false, 13}, {false, 22}, {true, 8}, {false, 23}, {true, 16}};
}

int ExportGridToSheet(const QvSheetGrid& grid, QvBiff5Writer& sheet, int firstRow) {
    QList<int> shown;
    for (int c = 0; c < grid.columns.size(); ++c)
        if (grid.columns[c].visible)
            shown << c;
    // s is the sheet column and c the grid column. Texts are looked up by c because they include
    // hidden columns.
    for (int s = 0; s < shown.size(); ++s) {
        const QvSheetColumn& column = grid.columns[shown[s]];
        // Characters are twice the pixel width over the width of "W". For example, 120 px with an
        // 8 px W gives 30, written as 7680. The max keeps a zero width from dividing.
        const int chars = column.pixelWidth * 2 / std::max(1, column.charPixelWidth);
        sheet.setColumnWidth(s, chars * 256);
        sheet.writeText(firstRow, s, column.caption, kCaptionFormat);
    }
    int row = firstRow + 1;
    for (const QvSheetRow& gridRow : grid.rows) {
        for (int s = 0; s < shown.size(); ++s) {
            const int c = shown[s];
            QString text = gridRow.texts.value(c);
            int format = QvBiff5Writer::kNoFormat;
            if (grid.elementGrid && c == 0) {
                text = firstColumnText(gridRow);
                format = firstColumnFormat(gridRow);
            } else if (grid.elementGrid && gridRow.notSupported) {
                format = kNotSupportedFormat;
            }
            if (!text.isEmpty())
                sheet.writeText(row, s, text, format);
        }
        ++row;
    }
    return row;
}

QList<QvSheetRow> QvSheetExport::elementRows(const QvTree& tree) {
    QList<QvSheetRow> rows;
    tree.forEach([&rows](QvTreeNode* node) {
        QvSheetRow row;
        row.texts = FillElementRow(node).texts;
        if (const TMsgElement* e = TMsgElement::Of(node)) {
            row.kind = e->Kind();
            row.notSupported = e->BranchIsNS();
        }
        rows << row;
    });
    return rows;
}
