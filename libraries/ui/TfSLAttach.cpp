/*
 * A modeless tool window that assigns a segment library to the segments selected in the main tree.
 * It remembers the tree's selection when it opens and restores it on close. Each successful
 * assignment refreshes the list, where `nodes_` keeps one node per line, and emits `assigned`.
 * `sbAutoSelClick` hands the tree and library folder to `selectUnassigned`.
 */
#include "libraries/ui/TfSLAttach.h"

#include "libraries/QvSegmentLibraries.h"
#include "platform/widgets/QvFormFont.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>

TfSLAttach::TfSLAttach(QvTree& tree, const QString& libraryFolder, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), tree_(tree), libraryFolder_(libraryFolder) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    setModal(false);
    // The window deletes itself once closed, so callers must keep no pointer to it past that.
    setAttribute(Qt::WA_DeleteOnClose);
    ui.stLib->clear();
    // The selection is held as a `QvNodeRef` because the tree's nodes may go while the window is
    // open.
    FormerSelection = QvNodeRef(tree.selected());
    OpenDialog = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QString(), folder, QStringLiteral("QVN Segment library (*.mcf)"));
    };
    connect(ui.sbLibSel, &QPushButton::clicked, this, &TfSLAttach::sbLibSelClick);
    connect(ui.sbAssign, &QPushButton::clicked, this, &TfSLAttach::sbAssignClick);
    connect(ui.sbAutoSel, &QPushButton::clicked, this, &TfSLAttach::sbAutoSelClick);
}

void TfSLAttach::showEvent(QShowEvent* event) {
    showAssignments();
    QDialog::showEvent(event);
}

void TfSLAttach::closeEvent(QCloseEvent* event) {
    // Clearing first makes the restore a change from no selection, even when the former node is
    // the one still selected.
    tree_.setSelected(nullptr);
    tree_.setSelected(FormerSelection.get());
    QDialog::closeEvent(event);
}

void TfSLAttach::sbLibSelClick() {
    const QString path = OpenDialog(libraryFolder_);
    if (!path.isEmpty())
        ui.stLib->setText(QFileInfo(path).fileName());
}

void TfSLAttach::sbAssignClick() {
    // A failed assignment leaves the list as it was and emits nothing.
    if (!QvLibraryAssignment::assign(tree_, ui.stLib->text()))
        return;
    showAssignments();
    Q_EMIT assigned();
}

void TfSLAttach::sbAutoSelClick() { QvLibraryAssignment::selectUnassigned(tree_, libraryFolder_); }

void TfSLAttach::showAssignments() {
    ui.lbAssign->clear();
    nodes_.clear();
    // Each line and its node are added together, so `nodes_` stays index-aligned with the list.
    for (const auto& [line, node] : QvLibraryAssignment::assignments(tree_)) {
        ui.lbAssign->addItem(line);
        nodes_ << node;
    }
}
