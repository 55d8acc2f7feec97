#pragma once
// "QVN Add Field": a modeless tool window of the main window that inserts a field of a data type
// beside the field selected in the profile tree (QvInsertion::addField), from the active data type
// library or a substitute one. Freed when closed.

#include "model/element/TMsgElement.h"
#include "platform/QvTree.h"
#include "ui_fAddFld.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class TDataTypes;

class TfAddFld : public QDialog {
    Q_OBJECT
public:
    // dataTypes: the main window's data type list (the active library's records, sorted);
    // usageKind: the conformance type's usage list (FillUsageList).
    TfAddFld(QWidget* mainWindow, QvTree& tree, QList<std::shared_ptr<const TDataTypes>> dataTypes,
             QString activeDatatypeFile, QString libDir, int usageKind, bool compact);

    Ui::fAddFld ui;
    bool IgnoreCardinalityRules = false;
    std::function<QString(const QString& folder)> FileDialog;

    // A field node selected in the main tree becomes the insertion point.
    void offerNode(QvTreeNode* node);
    int referenceIndex() const { return reference_; }
    const QString& substituteLibrary() const { return substitute_; }
    void bbOKClick();
    void cbDTChange(int index);
    void cbDTExit();

Q_SIGNALS:
    void fieldAdded(QvTreeNode* node);

private:
    void fillDataTypes(const QList<std::shared_ptr<const TDataTypes>>& records);
    void sbLibClick();
    void resetControls();
    std::shared_ptr<const TDataTypes> chosen() const;

    QvTree& tree_;
    QList<std::shared_ptr<const TDataTypes>> active_;
    QString activeFile_;
    QString libDir_;
    QString substitute_;
    int reference_ = -1;  // the absolute index of the reference node, -1 none
};
