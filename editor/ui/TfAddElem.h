#pragma once
// "QVN Add Segment": a modeless tool window of the main window that inserts a segment from the
// segment libraries beside the node selected in the profile tree (InsertSegment), or several
// segments and repetitions from several libraries through the segment selector ("sbSegLkUp").
// Freed when closed.

#include "platform/QvTree.h"
#include "ui_fAddElem.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class TfAddElem : public QDialog {
    Q_OBJECT
public:
    // tree: the main profile tree; libraries: the active segment library list; libDir: the
    // library folder (ends with "/"); compact: the open profile is a compact profile.
    TfAddElem(QWidget* mainWindow, QvTree& tree, QStringList libraries, QString libDir, bool compact);

    Ui::fAddElem ui;
    bool IgnoreCardinalityRules = false;
    // Asks for a segment library file in the folder; empty when cancelled.
    std::function<QString(const QString& folder)> FileDialog;
    // Runs the segment selector modally (QDialog::exec when unset).
    std::function<int(QDialog&)> RunDialog;

    // A node selected in the main tree: a message, group or segment becomes the insertion point.
    void offerNode(QvTreeNode* node);
    QvTreeNode* referenceNode() const { return reference_.get(); }
    void bbOKClick();
    // The segment selector on the reference node; the reference moves past what it inserted.
    void sbSegLkUpClick();

Q_SIGNALS:
    // A segment was inserted: the main window shows it, takes the description and the structure.
    void segmentAdded(QvTreeNode* node, const QString& description, const QString& structureText);

private:
    void fillLibraries();
    void cbASChange(int index);
    void sbOthClick();
    void ebSegChange(const QString& text);
    bool ebSegKeyPress(QKeyEvent* event);
    QStringList lookupLibraries() const;

    QvTree& tree_;
    QStringList libraries_;
    QString libDir_;
    QvNodeRef reference_;
    QString firstEntry_;
    QString otherLibrary_;  // a library path followed by "=", or empty
};
