/*
 * Shows the remediation items built from the findings list and lets the user tick them, reorder
 * them, print them, copy them and add them to element notes. Each reorder goes through showOrder,
 * which arranges a copy of findings_ and hands it to fillFrom. fillFrom applies the warnings check
 * box, excludes the categories selected in lbErrs, replaces items_ and recreates the rows
 * unchecked. Row i of clRemed matches items_[i], which the double-click, copy and note handlers
 * rely on. The sort button's caption records which order is on show.
 */
#include "messaging/capture/ui/TfRemedList.h"

#include "engine/validation/ValidationFindings.h"
#include "model/element/TMsgElement.h"
#include "platform/QvError.h"
#include "platform/QvTree.h"
#include "platform/widgets/QvFormFont.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// sortedOrder reads the caption 'Sort by Element' as meaning the list is currently in sorted
// order.
const QString kSortByError = QStringLiteral("Sort by Error");
const QString kSortByElement = QStringLiteral("Sort by Element");

}  // namespace

// A tool window kept above other windows. findings_ refers to the caller's list rather than
// holding a copy. The viewport filter passes mouse moves to clRemedMouseMove.
TfRemedList::TfRemedList(const QvFindingList& findings, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), findings_(findings) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    ui.clRemed->viewport()->installEventFilter(this);
    connect(ui.clRemed, &QListWidget::itemDoubleClicked, this, &TfRemedList::clRemedDblClick);
    connect(ui.sbSort, &QPushButton::clicked, this, &TfRemedList::sbSortClick);
    connect(ui.sbRefresh, &QPushButton::clicked, this, &TfRemedList::sbRefreshClick);
    connect(ui.sbCC, &QPushButton::clicked, this, &TfRemedList::sbCCClick);
    connect(ui.sbPrt, &QPushButton::clicked, this, &TfRemedList::sbPrtClick);
    connect(ui.sbClipBoard, &QPushButton::clicked, this, &TfRemedList::sbClipBoardClick);
    connect(ui.ckShowWarn, &QCheckBox::clicked, this, &TfRemedList::ckShowWarnClick);
    connect(ui.sbADDRVNote, &QPushButton::clicked, this, &TfRemedList::sbADDRVNoteClick);
    connect(ui.BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

bool TfRemedList::sortedOrder() const { return ui.sbSort->text() == kSortByElement; }

QvRemedChoice TfRemedList::choice() const {
    if (ui.rgDisplayed->isChecked())
        return QvRemedChoice::Displayed;
    return ui.rgUnchecked->isChecked() ? QvRemedChoice::Unchecked : QvRemedChoice::Checked;
}

// Excluded holds the text of each selected lbErrs row. A rebuild drops every check mark, because
// each row is recreated unchecked.
void TfRemedList::fillFrom(const QvFindingList& findings) {
    QvRemediationList rules;
    rules.ShowWarnings = ui.ckShowWarn->isChecked();
    for (const QListWidgetItem* selected : ui.lbErrs->selectedItems())
        rules.Excluded << selected->text();
    items_ = rules.fill(findings);
    ui.clRemed->clear();
    for (const QvRemedItem& entry : items_) {
        auto* row = new QListWidgetItem(entry.text, ui.clRemed);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
}

void TfRemedList::showOrder(bool sorted) {
    QvFindingList copy;
    ArrangeFindings(sorted, findings_, copy);
    fillFrom(copy);
}

// Runs on every show and first lists the items unsorted. When the items still match the findings
// and categories are already listed, it stops there. Otherwise the category list is refilled,
// which also clears its selection, and the window ends in sorted order.
void TfRemedList::FormShow() {
    showOrder(false);
    ui.sbSort->setText(kSortByError);
    if (!QvRemediationList::outOfStep(items_, findings_) && ui.lbErrs->count() > 0)
        return;
    ui.lbErrs->clear();
    ui.lbErrs->addItems(QvRemediationList::categories(findings_));
    fillFrom(findings_);
    showOrder(true);
    ui.sbSort->setText(kSortByElement);
}

// The caption names the order on show, so a click flips it: from 'Sort by Error' the list is
// sorted and the caption becomes 'Sort by Element', and the reverse.
void TfRemedList::sbSortClick() {
    const bool toSorted = ui.sbSort->text() == kSortByError;
    showOrder(toSorted);
    ui.sbSort->setText(toSorted ? kSortByElement : kSortByError);
}

void TfRemedList::sbRefreshClick() { showOrder(sortedOrder()); }

// Rebuilds under the new warnings setting. The unsorted pass always runs, and a sorted pass
// follows only when the caption says the list was sorted.
void TfRemedList::ckShowWarnClick() {
    showOrder(false);
    if (sortedOrder())
        showOrder(true);
}

// The row's position indexes items_; a row outside items_ returns without being checked. The parse
// tree selection is tried only when the tree is non-empty and the pair has an instance node.
void TfRemedList::clRemedDblClick(QListWidgetItem* row) {
    const int index = ui.clRemed->row(row);
    if (index < 0 || index >= int(items_.size()))
        return;
    const TMsgValidationNodePair* pair = items_[std::size_t(index)].pair.get();
    QvTreeNode* profileNode = pair ? pair->ProfileNode.get() : nullptr;
    if (profileNode) {
        // A failure on the way leaves the item to be checked all the same.
        try {
            if (ShowProfileNode)
                ShowProfileNode(profileNode);
            QvTree* parse = ParseTree ? ParseTree() : nullptr;
            if (parse && !parse->isEmpty() && pair->InstanceNode)
                parse->setSelected(pair->InstanceNode.get());
        } catch (const QvError&) {
        }
    }
    row->setCheckState(Qt::Checked);
}

void TfRemedList::clRemedMouseMove(const QPoint& pos) {
    if (const QListWidgetItem* row = ui.clRemed->itemAt(pos))
        ui.clRemed->setToolTip(QvRemediationList::hintOf(row->text()));
}

void TfRemedList::sbCCClick() {
    for (int i = 0; i < ui.clRemed->count(); ++i)
        ui.clRemed->item(i)->setCheckState(Qt::Unchecked);
}

void TfRemedList::sbPrtClick() {
    QPrinter printer;
    // A PrintDialog hook replaces the system dialog. After confirmation the list is rebuilt in
    // sorted order before printing, which clears the check marks.
    const bool confirmed = PrintDialog ? PrintDialog(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
    if (!confirmed)
        return;
    showOrder(true);
    if (PrintList)
        PrintList(ui.clRemed, printer);
}

// One entry per row in row order, so states[i] belongs to items_[i].
std::vector<bool> TfRemedList::checkStates() const {
    std::vector<bool> states;
    for (int i = 0; i < ui.clRemed->count(); ++i)
        states.push_back(ui.clRemed->item(i)->checkState() == Qt::Checked);
    return states;
}

void TfRemedList::sbClipBoardClick() {
    const QStringList lines = QvRemediationList::copyLines(items_, checkStates(), choice());
    // Lines are joined with CRLF and one more CRLF is added at the end, so lines a and b become
    // "a\r\nb\r\n".
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The internal-review hook is asked once per click. Each item that passes the current choice and
// has a pair whose profile node still has an element gets its text merged into IntRevNote or
// ReviewNote. The button is then disabled.
void TfRemedList::sbADDRVNoteClick() {
    const std::vector<bool> states = checkStates();
    const bool internal = InternalReview && InternalReview();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const TMsgValidationNodePair* pair = items_[i].pair.get();
        if (!pair || !QvRemediationList::chosen(choice(), states[i]))
            continue;
        TMsgElement* element = TMsgElement::Of(pair->ProfileNode.get());
        if (!element)
            continue;  // the element went with its node: nothing to note
        if (internal)
            element->SetIntRevNote(QvRemediationList::noteWithItem(element->IntRevNote(), items_[i].text));
        else
            element->SetReviewNote(QvRemediationList::noteWithItem(element->ReviewNote(), items_[i].text));
    }
    ui.sbADDRVNote->setEnabled(false);
}

void TfRemedList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Only mouse moves over the list's viewport update the tooltip; every event still goes on to
// QDialog's own handling.
bool TfRemedList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.clRemed->viewport() && event->type() == QEvent::MouseMove)
        clRemedMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QDialog::eventFilter(watched, event);
}
