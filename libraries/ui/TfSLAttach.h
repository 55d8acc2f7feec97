#pragma once
// "QVN Assign Seg Lib": a modeless window on top of the main window that records, for segments
// selected in the profile tree, which segment library defines them (SegLib). Closing it gives the
// tree back the node selected when it opened.

#include "platform/QvTree.h"

#include "ui_fSLAttach.h"

#include <QDialog>

#include <functional>

class TfSLAttach : public QDialog {
    Q_OBJECT
public:
    // tree: the main profile tree, which outlives the window (its nodes may go meanwhile).
    TfSLAttach(QvTree& tree, const QString& libraryFolder, QWidget* parent = nullptr);

    // The open dialog od (start folder in, chosen path out, empty when cancelled); tests replace it.
    std::function<QString(const QString& folder)> OpenDialog;
    QvNodeRef FormerSelection;
    // The node of each line of the assignment list.
    const QList<QvNodeRef>& assignedNodes() const { return nodes_; }

    Ui::fSLAttach ui;

    void sbLibSelClick();
    void sbAssignClick();
    void sbAutoSelClick();

Q_SIGNALS:
    // Segments got a library: the profile changed.
    void assigned();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showAssignments();

    QvTree& tree_;
    QString libraryFolder_;
    QList<QvNodeRef> nodes_;
};
