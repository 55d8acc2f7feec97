#pragma once
// "QVN Usage Discrepancy List": the elements whose usage the profile's conformance type does not
// offer, and the usages it does; "Make Change" gives the selected elements the chosen usage. The
// window stays open for further changes.

#include "editor/QvConformance.h"
#include "model/element/UsageList.h"

#include "ui_fUsageChk.h"

#include <QDialog>

#include <functional>

class TfUsageChk : public QDialog {
    Q_OBJECT
public:
    explicit TfUsageChk(QWidget* parent = nullptr);

    void setElements(std::vector<QvConformance::QvUsageDiscrepancy> lines);
    bool hasElements() const { return !lines_.empty(); }
    // The usage choices of a conformance type (FillUsageList).
    void setUsages(int conformanceType);
    // Shows a changed element's details in the main window.
    std::function<void(QvTreeNode*)> ShowDetails;

    Ui::fUsageChk ui;

private:
    std::vector<QvConformance::QvUsageDiscrepancy> lines_;
    QvUsageList usages_;
    void fillElements();
    void sbChangeClick();
};
