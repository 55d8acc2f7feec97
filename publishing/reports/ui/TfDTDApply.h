#pragma once
// "QVN Apply DTD" / "QVN Apply XSL": the file to attach to the selected report (a DTD or schema,
// or a stylesheet), or "Remove reference" to run the report once without the one it has.

#include "publishing/reports/TRptFileParams.h"

#include "ui_fDTDApply.h"

#include <QDialog>

#include <functional>

class TQVNSettings;

class TfDTDApply : public QDialog {
    Q_OBJECT
public:
    // kind: "DTD" or "XSL"; report: the main window's selected report (null for none).
    TfDTDApply(const QString& kind, TRptFileParamsPtr report, const TQVNSettings& settings, QWidget* parent = nullptr);

    // The browse button's file dialog (folder or start file, filter, default suffix); answers the
    // chosen path, empty when cancelled. A file dialog unless replaced.
    std::function<QString(const QString& start, const QString& filter, const QString& suffix)> AskFile;

    // OK needs a report and a file; stays open otherwise.
    void done(int result) override;
    // After OK: "Remove reference" sets the report's one-shot flag of the kind, else the chosen
    // path becomes its stylesheet or DTD.
    void apply() const;
    bool removeReference() const { return !ui.ckRemove->isHidden() && ui.ckRemove->isChecked(); }

    Ui::fDTDApply ui;

private:
    void browse();

    QString kind_;
    TRptFileParamsPtr report_;
    const TQVNSettings& settings_;
};
