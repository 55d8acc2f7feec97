#pragma once
// "QVN Auto Upgrade Conformance Type": asks whether an HL7 profile whose usages qualify it for
// another conformance type takes that type. Accepted is Yes; the two check boxes are read after.

#include "editor/QvConformance.h"

#include "ui_fConfTypeUpgrade.h"

#include <QDialog>

class TfConfTypeUpgrade : public QDialog {
    Q_OBJECT
public:
    explicit TfConfTypeUpgrade(QWidget* parent = nullptr);
    // Puts the type text in place of every "%ms" of the question.
    void setTypeText(const QString& typeText);
    QvConformance::QvUpgradeAnswer answer() const;

    Ui::fConfTypeUpgrade ui;

private:
    void chkAskClick(bool checked);
};
