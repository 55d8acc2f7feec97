#pragma once
// The attribute differences of one element against its comparison element: the comparison
// profile's name and the element's difference lines, attribute and value, as they are.

#include "ui_fDiffList.h"

#include <QDialog>

class TfDiffList : public QDialog {
    Q_OBJECT
public:
    explicit TfDiffList(QWidget* parent = nullptr);

    Ui::fDiffList ui;

    // Shows specName in stCProf and one row per "attribute=value" line.
    void showDifferences(const QString& specName, const QStringList& lines);
};
