#pragma once
// "QVN Customized Reports": adds, edits, orders and deletes custom reports, each a base (standard)
// report with a stylesheet and an output file type of its own. Works on copies of the caller's
// lists; after OK the caller takes customReports() and drops DeletedReports.

#include "publishing/reports/QvReportCatalogue.h"

#include "ui_fCustRpt.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class TQVNSettings;

class TfCustRpt : public QDialog {
    Q_OBJECT
public:
    TfCustRpt(const QvReportList& standard, const QvReportList& custom, int selected, const TQVNSettings& settings,
              QWidget* parent = nullptr);

    // The stylesheet browser (folder, filter); answers the chosen path, empty when cancelled.
    std::function<QString(const QString& folder, const QString& filter)> AskFile;

    const QvReportList& customReports() const { return custom_; }
    QStringList DeletedReports;

    // OK with an unsaved edit asks first; No keeps the dialog open.
    void done(int result) override;

    // The handlers, also driven by the tests.
    void sbAddClick();
    void sbDeleteClick();
    void sbUpClick();
    void sbDownClick();

    Ui::fCustRpt ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showReport(const TRptFileParamsPtr& report);
    void enableFields(bool on);
    void selectionChanged(int row);
    void baseChanged();
    void outputTypeClicked();
    void move(int step);
    void browse();
    TRptFileParamsPtr base() const;
    TRptFileParamsPtr selected() const;
    int outputType() const;
    void setOutputType(int index);
    bool abandonEdits();

    QvReportList standard_;
    QvReportList custom_;
    const TQVNSettings& settings_;
    QButtonGroup* oft_ = nullptr;
    bool changed_ = false;
    int row_ = -1;
    bool restoring_ = false;
};
