/*
 * Shows filter attributes as check boxes whose rows map to bit positions in bits_, asks the
 * repository for the entries that match that bit set, and lists each hit with its own check box.
 * hits_ holds the node of each listed hit at the same index as its row, and every change to the
 * list changes hits_ in step. Checked hits can be inverted, removed from both the list and the
 * repository, or double-clicked to select their node in the repository tree. The window deletes
 * itself on close, and it refers to the repository for its whole life.
 */
#include "messaging/sending/ui/TfMVRFilt.h"

#include "messaging/sending/QvValueRepository.h"
#include "platform/QvPrompter.h"


TfMVRFilt::TfMVRFilt(QvValueRepository& repository, QWidget* parent)
    : QDialog(parent, Qt::Tool), repository_(repository) {
    ui.setupUi(this);
    // With WA_DeleteOnClose, closing the window destroys this object.
    setAttribute(Qt::WA_DeleteOnClose);
    // The order of these texts fixes the bit each attribute sets: the first is bit 0 and the
    // seventh is bit 6.
    for (const char* text : {"Regex Failure", "Length Exceeded", "Double Quotes (\"\")", "Empty Value", "Has Table Ref",
                             "No Profile Ref", "No Values"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(text), ui.clbFilt);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(ui.clbFilt, &QListWidget::itemChanged, this, &TfMVRFilt::clbFiltClick);
    connect(ui.sbFilt, &QPushButton::clicked, this, &TfMVRFilt::sbFiltClick);
    connect(ui.sbInv, &QPushButton::clicked, this, &TfMVRFilt::sbInvClick);
    connect(ui.sbRem, &QPushButton::clicked, this, &TfMVRFilt::sbRemClick);
    connect(ui.clbElements, &QListWidget::itemDoubleClicked, this, &TfMVRFilt::clbElementsDblClick);
}

TfMVRFilt::~TfMVRFilt() = default;

void TfMVRFilt::clbFiltClick(QListWidgetItem* item) {
    // Example: checking "Empty Value" in row 3 sets bit 8 (1 << 3); unchecking it clears the same
    // bit.
    const quint32 bit = 1u << ui.clbFilt->row(item);
    if (item->checkState() == Qt::Checked)
        bits_ |= bit;
    else
        bits_ &= ~bit;
}

void TfMVRFilt::sbFiltClick() {
    QvPrompter& prompter = QvPrompter::current();
    // The busy state wraps the repository's Filter call, which runs synchronously.
    prompter.setBusy(true);
    ui.clbElements->clear();
    // hits_ is cleared together with the list, so each new row i is paired with hits_[i].
    hits_.clear();
    for (const QvFilterReportLine& line : repository_.Filter(bits_)) {
        auto* item = new QListWidgetItem(line.text, ui.clbElements);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        hits_.push_back(line.node);
    }
    prompter.setBusy(false);
}

void TfMVRFilt::sbInvClick() {
    for (int i = 0; i < ui.clbElements->count(); ++i) {
        QListWidgetItem* item = ui.clbElements->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TfMVRFilt::sbRemClick() {
    std::vector<QvNodeRef> checked;
    // The walk runs from the last row down, so taking out an item never shifts a row still to be
    // visited; inserting at the front keeps checked in list order. Example: rows 1 and 4 checked
    // gives checked = [hit 1, hit 4].
    for (int i = ui.clbElements->count() - 1; i >= 0; --i) {
        if (ui.clbElements->item(i)->checkState() != Qt::Checked)
            continue;
        checked.insert(checked.begin(), hits_.at(size_t(i)));
        delete ui.clbElements->takeItem(i);
        hits_.erase(hits_.begin() + i);
    }
    // RemoveNodes is also called with an empty vector when no row is checked.
    repository_.RemoveNodes(checked);
}

void TfMVRFilt::clbElementsDblClick(QListWidgetItem* item) {
    const int row = ui.clbElements->row(item);
    // A row outside hits_ is ignored.
    if (row < 0 || size_t(row) >= hits_.size())
        return;
    // Only a node that get() returns as non-null is selected in the repository tree.
    if (QvTreeNode* node = hits_.at(size_t(row)).get())
        repository_.Tree().setSelected(node);
}
