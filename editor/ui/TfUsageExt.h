#pragma once
// "QVN Usage Extension List": chooses the profile's extended usage set; OK writes the header's
// WorkUsageSet and UsageExt and the working usage list (QvUsageExtModel holds the rules).

#include "editor/QvUsageExtModel.h"
#include "ui_fUsageExt.h"

#include <QDialog>

class TMsgStats;
class TQVNSettings;

class TfUsageExt : public QDialog {
    Q_OBJECT
public:
    TfUsageExt(const TQVNSettings* settings, TMsgStats* header, QvUsageList* workingList, QWidget* parent = nullptr);

    Ui::fUsageExt ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TQVNSettings* settings_;
    TMsgStats* header_;
    QvUsageList* workingList_;
    QvUsageExtModel model_;

    void refresh();
    void add(QvUsageExtModel::List from, const QListWidget* list);
    void bbOKClick();
};
