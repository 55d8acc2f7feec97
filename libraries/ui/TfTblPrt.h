#pragma once
// "QVN Table Print": the XML report of the table editor's open table or of all tables of its file,
// filtered by table type and by code attributes, shown as text and, through the specification
// stylesheet (XSLSpec), in the browser view, and printed from either.

#include "ui_fTblPrt.h"

#include <QDialog>

#include <functional>

class QPrinter;
class TfTableExt;

class TfTblPrt : public QDialog {
    Q_OBJECT
public:
    TfTblPrt(TfTableExt& editor, QWidget* parent = nullptr);

    Ui::fTblPrt ui;

    // The print dialog of the text page (true: print); a test answers it.
    std::function<bool(QPrinter& printer)> PrintDialog;
    // The browser page prints to the default printer; a test may set the printer up first.
    std::function<void(QPrinter& printer)> DefaultPrinter;

    void sbRptClick();
    void sbPrtClick();
    // The temporary file the browser view shows; empty before a run.
    const QString& reportFile() const { return reportFile_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void resetFilters();
    void filterChanged();
    QString title() const;
    void showInBrowser(const QString& xml);

    TfTableExt& editor_;
    const QString stylesheet_;
    QString reportFile_;
};
