/*
 * Tool window that lists one element's attribute differences: the constructor sizes the two grid
 * columns, and showDifferences refills the grid with one row per line.
 */
#include "messaging/compare/ui/TfDiffList.h"

#include "platform/widgets/QvFormFont.h"

TfDiffList::TfDiffList(QWidget* parent) : QDialog(parent, Qt::Tool) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    ui.vlAttDiffs->setColumnWidth(0, 150);
    ui.vlAttDiffs->setColumnWidth(1, 325);
}

void TfDiffList::showDifferences(const QString& specName, const QStringList& lines) {
    ui.stCProf->setText(specName);
    ui.vlAttDiffs->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const QString& line = lines.at(row);
        // Splits at the first '=', so "a=b=c" gives "a" and "b=c". A line without '=' fills only
        // the first column.
        const qsizetype at = line.indexOf(u'=');
        ui.vlAttDiffs->setItem(row, 0, new QTableWidgetItem(at < 0 ? line : line.left(at)));
        ui.vlAttDiffs->setItem(row, 1, new QTableWidgetItem(at < 0 ? QString() : line.mid(at + 1)));
    }
}
