#pragma once
// "QVN Capture - Replace VARIES Data type": the VARIES elements of a derived profile that the
// message did not settle, one at a time. The user picks a data type (or "Ignore" for ST); for the
// user parameters of a QPD the grid describes each parameter, and OK stores the lines the derive
// walk builds the QPD columns from. Stays on top of the main window while the user looks at the
// profile. The work list is QvVariesList's, made and settled from the message by the derive.

#include "messaging/capture/QvVariesList.h"

#include "ui_fFixVaries.h"

#include <QDialog>

class TfFixVaries : public QDialog {
    Q_OBJECT
public:
    explicit TfFixVaries(QWidget* parent = nullptr);
    ~TfFixVaries() override;

    Ui::fFixVaries ui;

    // ---- inputs, set by the opener before show ----
    QvVariesList* Varies = nullptr;        // the entries left, with the main window's hooks; not owned
    const QvTree* CaptureTree = nullptr;   // the capture tree; not owned
    QStringList* QpdParameterList = nullptr;  // where the QPD lines go; not owned

    // The data type list from the work list, then the first entry.
    void FormShow();
    // Beep; the entry's node selected and shown; its path and name in stNode; the QPD grid when the
    // element lies in a QPD.
    void PresentVariesEntry();
    void FillQpdGrid();
    // The grid's rows into QpdParameterList; false when the user keeps the dialog to fill them.
    bool StoreQpdParameters();
    // The disposition of the entry shown; the next one, or the dialog closes after the last.
    void bbOKClick();
    void cbDTClick();
    void sgQPDDblClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool disposeEntry();
    void writeChosenType(int row);
    int currentDataRow() const;

    bool presentedIsRep_ = false;
};
