#pragma once
// "QVN HL7 Table" as the modal lookup dialog: the caller sets the table id, runs the dialog and,
// after OK, reads chosenCode() and chosenDescription().

#include "libraries/ui/QvTableLookupSource.h"
#include "libraries/ui/QvTableWindow.h"

class TfTable : public QvTableWindow {
    Q_OBJECT
public:
    TfTable(QvTableLookupSource source, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void bbSelectClick() override;

private:
    // Every activation: the storage and caption again; the first one also the caller's table.
    void activate();

    QvTableLookupSource source_;
    bool opened_ = false;
};
