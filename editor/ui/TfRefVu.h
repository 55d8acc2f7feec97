#pragma once
// The attribute index: every element sharing one attribute with the element selected in the main
// tree (or having it at all), rebuilt at every activation. "Select" or a double-click selects the
// line's element in the main tree.

#include "editor/QvNoteIndexes.h"
#include "ui_fRefVu.h"

#include <QDialog>

#include <functional>

class TfRefVu : public QDialog {
    Q_OBJECT
public:
    // selected gives the element selected in the main tree at the time of asking.
    TfRefVu(const QvTree* tree, std::function<const TMsgElement*()> selected, QWidget* parent = nullptr);
    void setKind(int kind) { kind_ = kind; }
    int kind() const { return kind_; }
    std::function<void(QvTreeNode*)> selectNode;

    void FormActivate();
    void sbSelClick();

    Ui::fRefVu ui;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const QvTree* tree_;
    std::function<const TMsgElement*()> selected_;
    int kind_ = 0;
    std::vector<QvIndexRow> rows_;
};
