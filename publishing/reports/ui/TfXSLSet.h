#pragma once
// "QVN Set Active Style Sheet:": the three active stylesheets (specification, message example,
// comparison), each with a browse button and "Set as default" for the settings.

#include "ui_fXSLSet.h"

#include <QDialog>

#include <functional>

class QvReportRunner;
class TQVNSettings;

class TfXSLSet : public QDialog {
    Q_OBJECT
public:
    TfXSLSet(const QvReportRunner& runner, TQVNSettings& settings, QWidget* parent = nullptr);

    // The browse buttons' file dialog (folder, filter); answers the chosen path, empty when
    // cancelled. A file dialog unless replaced.
    std::function<QString(const QString& folder, const QString& filter)> AskFile;

    // After OK: the fields become the active stylesheets; ticked ones also the settings' defaults.
    void apply(QvReportRunner& runner) const;

    Ui::fXSLSet ui;

private:
    void browse(QLineEdit* field, const QString& subFolder);

    TQVNSettings& settings_;
};
