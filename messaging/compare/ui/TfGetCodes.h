#pragma once
// The coded elements window: the list of QvCodedElements in the grid sg, printed or saved as
// tab-delimited text through the main window's report editor, whose content is kept aside and
// put back around each output.

#include "messaging/compare/QvCodedElements.h"
#include "ui_fGetCodes.h"

#include <QDialog>

#include <functional>

class QPrinter;
class QTextEdit;

class TfGetCodes : public QDialog {
    Q_OBJECT
public:
    // comparison: the comparison tree while comparison is on, else null. None is owned; all
    // outlive the window.
    TfGetCodes(const QvTree& primary, const QvTree* comparison, QString primarySpecName, QString comparisonSpecName,
               QTextEdit* editor, QWidget* parent = nullptr);

    Ui::fGetCodes ui;
    // The print dialog (a real one unless a test replaces it): true when confirmed.
    std::function<bool(QPrinter& printer)> PrintDialog;
    // The save dialog proposing a file name: the chosen path, empty when cancelled.
    std::function<QString(const QString& proposed)> SaveDialog;

    // The header row, the legend, the collection and the grid.
    void FormShow();
    void sbprtClick();
    void sbSavClick();
    const QvCodedElements& codes() const { return codes_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs output with the editor holding the text lines, then puts its content back.
    void withTextInEditor(const std::function<void(const QStringList& lines)>& output);

    const QvTree& primary_;
    const QvTree* comparison_;
    QString primarySpecName_, comparisonSpecName_;
    QTextEdit* editor_;
    QvCodedElements codes_;
    bool shown_ = false;
};
