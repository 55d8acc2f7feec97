// The long-text editor driven through its widgets: how it shows a pattern, its word wrap, its font.
#include "platform/widgets/TfUseCase.h"

#include "platform/widgets/QvFormFont.h"

#include <gtest/gtest.h>

namespace {

// In pattern mode the text takes the given colour while a bracket or parenthesis stays open, and
// goes back to the window-text colour once it closes, as the three rows trace.
TEST(TfUseCase, PatternModeColoursTheText) {
    TfUseCase dialog(false, 0x00FF0000);  // blue as 0x00BBGGRR: the conversion must swap the bytes
    dialog.setPatternMode(true);
    const QColor normal = dialog.palette().color(QPalette::WindowText);
    const struct {
        const char* text;
        QColor colour;
    } rows[] = {{"a(b", QColor(0, 0, 255)}, {"a(b)", normal}, {"[x", QColor(0, 0, 255)}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        dialog.setText(QString::fromUtf8(r.text));
        // The colour is read from the text role of the editor widget itself, not from the dialog's
        // palette.
        EXPECT_EQ(dialog.ui.mUC->palette().color(QPalette::Text), r.colour);
    }
}

// With pattern mode off and colour -1, setText leaves the text colour untouched even for an
// unbalanced pattern.
TEST(TfUseCase, WithoutPatternModeKeepsTheColour) {
    TfUseCase dialog(false, -1);
    const QColor before = dialog.ui.mUC->palette().color(QPalette::Text);
    dialog.setText(QStringLiteral("a(b"));
    EXPECT_EQ(dialog.ui.mUC->palette().color(QPalette::Text), before);
}

// Wrapping at the widget's width turns the horizontal scroll bar off, and no wrap keeps it always
// on; the vertical bar is always on in both cases.
TEST(TfUseCase, WordWrapFollowsTheChoice) {
    for (bool wrap : {true, false}) {
        SCOPED_TRACE(wrap);
        TfUseCase dialog(wrap, -1);
        dialog.show();
        EXPECT_EQ(dialog.ui.mUC->lineWrapMode(), wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        EXPECT_EQ(dialog.ui.mUC->horizontalScrollBarPolicy(), wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(dialog.ui.mUC->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

// The applier records each form it is handed; the dialog's scope ends before the applier is reset,
// so only its construction is counted.
TEST(TfUseCase, TakesTheProgramFont) {
    QStringList applied;
    QvFormFont::setApplier([&applied](QWidget* form) { applied << form->objectName(); });
    { TfUseCase dialog(false, -1); }
    // An empty applier stops the recording from reaching later tests.
    QvFormFont::setApplier({});
    EXPECT_EQ(applied, QStringList{"fUseCase"});
}

}  // namespace
