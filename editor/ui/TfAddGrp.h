#pragma once
// "QVN Add Seg Group": a modeless tool window of the main window that wraps a run of segments
// into a new segment group (QvInsertion::addGroup). Its two boxes take the first and last node from
// tree selections only. Freed when closed.

#include "platform/QvTree.h"
#include "ui_fAddGrp.h"

#include <QDialog>

class TfAddGrp : public QDialog {
    Q_OBJECT
public:
    TfAddGrp(QWidget* mainWindow, QvTree& tree);

    Ui::fAddGrp ui;
    bool Consolidate = false;  // the setting AutoSGConsol

    // A group or segment selected in the main tree goes to the box that has the focus; false when
    // neither box has it (the main window then says how to pick a node).
    bool offerNode(QvTreeNode* node);
    QvTreeNode* firstNode() const { return first_.get(); }
    QvTreeNode* lastNode() const { return last_.get(); }
    void bbOKClick();

Q_SIGNALS:
    void groupAdded(QvTreeNode* group, const QString& structureText);

private:
    QvTree& tree_;
    QvNodeRef first_, last_;
};
