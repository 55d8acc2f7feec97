#pragma once
// "QVN Character Set Select": an alternate character set for a text element's value, chosen from
// table "0211" of the profile's table storage. The caller sets the element, runs the dialog and
// reads chosen(): the code, empty when nothing was chosen. removed() tells that "Remove" cleared
// the element's set.

#include "model/store/StorageLayer.h"

#include "ui_fEncodSel.h"

#include <QDialog>

class TMEField;

class TfEncodSel : public QDialog {
    Q_OBJECT
public:
    // tables: the current header's HL7TableStg.
    TfEncodSel(const QvStorageRef& tables, TMEField& element, QWidget* parent = nullptr);

    Ui::fEncodSel ui;

    const QString& chosen() const { return chosen_; }
    const QString& chosenDescription() const { return chosenDescription_; }
    bool removed() const { return removed_; }

    void bbSelectClick();
    void bbRemoveClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMEField& element_;
    QString chosen_;
    QString chosenDescription_;
    bool removed_ = false;
};
