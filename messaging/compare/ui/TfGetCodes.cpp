/*
 * Shows the coded elements of the profile tree in a grid, together with those of the comparison
 * tree when one is given, and prints or saves them as text. The collection and the grid are filled
 * once, on the first show. Printing and saving both borrow the main window's report editor through
 * withTextInEditor, which puts the editor's former text back afterwards. PrintDialog and
 * SaveDialog replace the real dialogs when set.
 */
#include "messaging/compare/ui/TfGetCodes.h"

#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextEdit>

TfGetCodes::TfGetCodes(const QvTree& primary, const QvTree* comparison, QString primarySpecName,
                       QString comparisonSpecName, QTextEdit* editor, QWidget* parent)
    : QDialog(parent, Qt::Tool),
      primary_(primary),
      comparison_(comparison),
      primarySpecName_(std::move(primarySpecName)),
      comparisonSpecName_(std::move(comparisonSpecName)),
      editor_(editor) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    const int widths[] = {64, 78, 171, 51, 55};
    for (int c = 0; c < 5; ++c)
        ui.sg->setColumnWidth(c, widths[c]);
    connect(ui.sbprt, &QPushButton::clicked, this, &TfGetCodes::sbprtClick);
    connect(ui.sbSav, &QPushButton::clicked, this, &TfGetCodes::sbSavClick);
}

void TfGetCodes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // shown_ keeps later shows, such as after the window is hidden, from collecting the elements
    // and filling the grid again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfGetCodes::FormShow() {
    // Overrides the width the constructor gave column 0.
    ui.sg->setColumnWidth(0, 35);
    const QStringList header = QvCodedElements::headerRow();
    for (int c = 0; c < 5; ++c)
        ui.sg->setItem(0, c, new QTableWidgetItem(header.at(c)));
    // The four legend labels show only while comparison is on.
    const bool on = comparison_ != nullptr;
    for (QLabel* legend : {ui.st1, ui.st2, ui.st3, ui.st4})
        legend->setVisible(on);
    codes_.collect(primary_, comparison_);
    const std::vector<QStringList> rows = codes_.rows(on);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row 0 holds the header, so data row i goes to grid row i + 1. When the grid runs out of
        // rows it grows by ten at a time.
        const int row = int(i) + 1;
        if (row >= ui.sg->rowCount())
            ui.sg->setRowCount(ui.sg->rowCount() + 10);
        for (int c = 0; c < 5; ++c)
            ui.sg->setItem(row, c, new QTableWidgetItem(rows[i].at(c)));
    }
}

void TfGetCodes::withTextInEditor(const std::function<void(const QStringList& lines)>& output) {
    // Rich text is turned off so the lines go in as plain text. Both the flag and the former text
    // are restored after output runs.
    const bool rich = editor_->acceptRichText();
    editor_->setAcceptRichText(false);
    const QString kept = editor_->toPlainText();
    editor_->clear();
    const QStringList lines = codes_.textLines(comparison_ != nullptr, primarySpecName_, comparisonSpecName_);
    editor_->setPlainText(lines.join(u'\n'));
    output(lines);
    editor_->clear();
    if (!kept.isEmpty())
        editor_->setPlainText(kept);
    editor_->setAcceptRichText(rich);
}

void TfGetCodes::sbprtClick() {
    QPrinter printer;
    // A set PrintDialog hook replaces the real dialog. Cancelling returns before the editor is
    // touched.
    const bool confirmed = PrintDialog ? PrintDialog(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
    if (!confirmed)
        return;
    withTextInEditor([&](const QStringList&) {
        printer.setDocName(QvCodedElements::title(primarySpecName_));
        editor_->print(&printer);
    });
}

void TfGetCodes::sbSavClick() {
    const QString proposed = QvCodedElements::title(primarySpecName_);
    // The hook receives the title without an extension, while the real dialog proposes it with
    // ".txt".
    const QString path = SaveDialog ? SaveDialog(proposed)
                                    : QFileDialog::getSaveFileName(this, QString(), proposed + QStringLiteral(".txt"),
                                                                   QStringLiteral("text (*.txt);;any (*.*)"));
    if (path.isEmpty())
        return;
    withTextInEditor([&](const QStringList& lines) {
        // A write error is shown as a message inside the callback, so the editor is still restored
        // afterwards.
        try {
            QvFiles::writeTextLines(path, lines);
        } catch (const QvError& e) {
            QvPrompter::current().showMessage(e.message());
        }
    });
}
