/*
 * Edits plain text with an optional pattern check. In pattern mode every change recompiles the
 * text and shows it in the normal colour or the highlight colour. Line wrapping follows the
 * settings at each show.
 */
#include "editor/ui/TfUseCase.h"

#include "editor/QvDialogRules.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvHighlightColour.h"

TfUseCase::TfUseCase(const TQVNSettings* settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.bbCan, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.mUC, &QPlainTextEdit::textChanged, this, &TfUseCase::mUCChange);
}

void TfUseCase::setPatternMode(bool on) {
    patternMode_ = on;
    // Checking right away colours any text that is already there.
    mUCChange();
}

void TfUseCase::showEvent(QShowEvent* event) {
    const bool wrap = settings_ && settings_->EditorWordWrap;
    ui.mUC->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // With wrapping on there is no horizontal scrollbar; with it off, the scrollbar is always
    // shown.
    ui.mUC->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    QDialog::showEvent(event);
}

void TfUseCase::mUCChange() {
    // Outside pattern mode the palette is left as it is.
    if (!patternMode_)
        return;
    QPalette palette = ui.mUC->palette();
    const bool compiles = QvDialogRules::patternCompiles(ui.mUC->toPlainText());
    // Text that compiles takes the dialog's window-text colour; otherwise the highlight colour
    // from settings is used, or -1 when there are no settings.
    palette.setColor(QPalette::Text, compiles ? this->palette().color(QPalette::WindowText) : QvHighlight::colour(settings_ ? settings_->HiliteColor : -1));
    ui.mUC->setPalette(palette);
}
