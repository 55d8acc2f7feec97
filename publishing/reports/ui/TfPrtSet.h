#pragma once
// "Print Setup": the XML path style of the example message reports, Verbose or Compact, for this
// run and, with "Set as Default", for the next ones.

#include "ui_fPrtSet.h"

#include <QDialog>

class TQVNSettings;

class TfPrtSet : public QDialog {
    Q_OBJECT
public:
    explicit TfPrtSet(TQVNSettings& settings, QWidget* parent = nullptr);

    // After OK: the chosen style into reportVerbosePath, and into the settings when ticked.
    void apply(bool& reportVerbosePath) const;

    Ui::fPrtSet ui;

private:
    TQVNSettings& settings_;
};
