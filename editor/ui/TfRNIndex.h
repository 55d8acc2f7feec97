#pragma once
// "QVN Review Note Index": every element with a review note, built once when shown; a row's
// double-click selects its element in the main tree.

#include "editor/QvNoteIndexes.h"
#include "ui_fRNIndex.h"

#include <QDialog>

#include <functional>

class TfRNIndex : public QDialog {
    Q_OBJECT
public:
    explicit TfRNIndex(const QvTree* tree, QWidget* parent = nullptr);
    std::function<void(QvTreeNode*)> selectNode;
    void sgDblClick();

    Ui::fRNIndex ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const QvTree* tree_;
    std::vector<QvIndexRow> rows_;
    bool built_ = false;
};
