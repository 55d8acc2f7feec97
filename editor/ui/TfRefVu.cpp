/*
 * Lists the elements that share an attribute of kind kind_ with the main tree's selected element,
 * asking the selected callback again at each rebuild. The list is rebuilt on show and each time
 * the window becomes active, so coming back from the main window refreshes it. Select or a
 * double-click passes the chosen row's node to selectNode.
 */
#include "editor/ui/TfRefVu.h"

#include <QEvent>

TfRefVu::TfRefVu(const QvTree* tree, std::function<const TMsgElement*()> selected, QWidget* parent)
    : QDialog(parent), tree_(tree), selected_(std::move(selected)) {
    ui.setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    ui.lbRef->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ui.sbSel, &QPushButton::clicked, this, &TfRefVu::sbSelClick);
    connect(ui.lbRef, &QListWidget::itemDoubleClicked, this, &TfRefVu::sbSelClick);
    connect(ui.bbClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfRefVu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // checkAttributeIndex gets kind_ and the current selection before the first rebuild.
    QvNoteIndexes::checkAttributeIndex(kind_, selected_ ? selected_() : nullptr);
    FormActivate();
}

void TfRefVu::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // ActivationChange arrives both when the window gains and when it loses activation; only
    // gaining it rebuilds the list.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfRefVu::FormActivate() {
    setWindowTitle(QStringLiteral("QVN ") + QvNoteIndexes::captionWord(kind_) + QStringLiteral(" Attribute Index"));
    // Only the row index survives the rebuild. It is restored while the new list still has that
    // many rows, so it may now point at a different element.
    const int remembered = ui.lbRef->currentRow();
    ui.lbRef->clear();
    // A null tree gives an empty list and a count of 0.
    rows_ = tree_ ? QvNoteIndexes::attributeRows(*tree_, kind_, selected_ ? selected_() : nullptr)
                  : std::vector<QvIndexRow>();
    for (const QvIndexRow& row : rows_)
        ui.lbRef->addItem(row.text);
    ui.stCount->setText(QString::number(rows_.size()));
    if (remembered >= 0 && remembered < ui.lbRef->count())
        ui.lbRef->setCurrentRow(remembered);
}

void TfRefVu::sbSelClick() {
    if (QvTreeNode* node = QvNoteIndexes::rowNode(rows_, ui.lbRef->currentRow()); node && selectNode)
        selectNode(node);
}
