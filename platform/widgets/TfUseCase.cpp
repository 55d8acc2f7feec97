/*
 * Wraps the generated form in a dialog: OK accepts and Cancel rejects. Every text change reruns
 * the pattern check, which shows the text in the highlight colour while it does not compile as a
 * regular expression.
 */
#include "platform/widgets/TfUseCase.h"

#include "platform/QvRegex.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvHighlightColour.h"

TfUseCase::TfUseCase(bool wordWrap, int hiliteColor, QWidget* parent)
    : QDialog(parent), wordWrap_(wordWrap), hiliteColor_(hiliteColor) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.bbCan, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.mUC, &QPlainTextEdit::textChanged, this, &TfUseCase::mUCChange);
}

void TfUseCase::setPatternMode(bool on) {
    patternMode_ = on;
    // Checks at once so that text already in the editor is coloured as soon as pattern mode comes
    // on.
    mUCChange();
}

void TfUseCase::showEvent(QShowEvent* event) {
    // Wrapping is set when the dialog shows; without wrapping the horizontal scroll bar is always
    // shown.
    ui.mUC->setLineWrapMode(wordWrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    ui.mUC->setHorizontalScrollBarPolicy(wordWrap_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    QDialog::showEvent(event);
}

void TfUseCase::mUCChange() {
    if (!patternMode_)
        return;
    QPalette palette = ui.mUC->palette();
    const bool compiles = QvRegex(ui.mUC->toPlainText()).isValid();
    palette.setColor(QPalette::Text, compiles ? this->palette().color(QPalette::WindowText) : QvHighlight::colour(hiliteColor_));
    ui.mUC->setPalette(palette);
}
