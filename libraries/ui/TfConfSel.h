#pragma once
// "QVN Select Conformance Specifications": the libraries of the library folder on the left, the
// chosen ones in priority order on the right. The lists are filled when the window is first shown,
// so a later activation keeps the user's moves; OK hands back the chosen lines.

#include "libraries/QvSegmentLibraries.h"

#include "ui_fConfSel.h"

#include <QDialog>

class TQVNSettings;

class TfConfSel : public QDialog {
    Q_OBJECT
public:
    // chosen: a copy of the active list.
    TfConfSel(const TQVNSettings& settings, QStringList chosen, QWidget* parent = nullptr);

    // After OK: library folder + file name "=" identity per chosen library, in priority order.
    const QStringList& chosenLines() const { return chosen_; }

    Ui::fConfSel ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    // Shows the lists and the button states, selecting the rows given (-1: none).
    void showLists(int leftRow, int rightRow);
    QList<int> selectedRows(const QListWidget* list) const;
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExAllBtnClick();
    void move(int step);
    void OKBtnClick();

    const TQVNSettings& settings_;
    QStringList chosen_;
    QvConfSelLists lists_;
    bool filled_ = false;
};
