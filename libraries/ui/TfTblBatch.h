#pragma once
// "QVN Table Element Batch Add": pasted description and code pairs become lines description, the
// byte 0x7F, code (QvTableEditing::kBatchSeparator), with default attributes for the new codes.
// The caller runs it modally and, on OK, reads lines() and, with ckUseDef checked, defaults().

#include "model/library/THL7Table.h"

#include "ui_fTblBatch.h"

#include <QDialog>

class TfTblBatch : public QDialog {
    Q_OBJECT
public:
    explicit TfTblBatch(QWidget* parent = nullptr);

    Ui::fTblBatch ui;

    QStringList lines() const;
    THL7TableElement defaults() const;
    void bbOKClick();
};
