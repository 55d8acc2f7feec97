/*
 * Shows the review-note rows of a tree in a one-column, read-only grid. The rows are computed from
 * the tree on the first show only and kept in rows_. A double-click maps the grid's current row
 * back to its node through that same vector. The window deletes itself when closed.
 */
#include "editor/ui/TfRNIndex.h"

#include <QHeaderView>

TfRNIndex::TfRNIndex(const QvTree* tree, QWidget* parent) : QDialog(parent), tree_(tree) {
    ui.setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    ui.sg->setColumnCount(1);
    ui.sg->setHorizontalHeaderLabels({QStringLiteral("Review Note List")});
    ui.sg->setColumnWidth(0, 250);
    // These fifteen rows are what shows until the first show replaces the count.
    ui.sg->setRowCount(15);
    ui.sg->setWordWrap(true);
    ui.sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.sg->setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(ui.sg, &QTableWidget::cellDoubleClicked, this, &TfRNIndex::sgDblClick);
    connect(ui.bbClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfRNIndex::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows keep the first build. A null tree leaves the grid empty.
    if (built_ || !tree_)
        return;
    built_ = true;
    rows_ = QvNoteIndexes::reviewNoteRows(*tree_);
    // reviewGridRowCount turns the number of rows into the grid's row count.
    ui.sg->setRowCount(QvNoteIndexes::reviewGridRowCount(int(rows_.size())));
    for (size_t i = 0; i < rows_.size(); ++i)
        ui.sg->setItem(int(i), 0, new QTableWidgetItem(rows_[i].text));
    // Rows grow to show whole notes.
    ui.sg->resizeRowsToContents();
}

void TfRNIndex::sgDblClick() {
    // Nothing happens when the row maps to no node or when no selectNode callback is set.
    if (QvTreeNode* node = QvNoteIndexes::rowNode(rows_, ui.sg->currentRow()); node && selectNode)
        selectNode(node);
}
