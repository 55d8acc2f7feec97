/*
 * Steps through a text editor's plain text one issue at a time. Each step runs the checker again
 * on the whole current text and takes the first issue at or after a given offset, so positions
 * always match the text as it now stands. showIssue fills the label, the suggestion list and the
 * replacement box, and selects the issue's span in the editor. change, ignore and add each act on
 * the shown issue, then call next with the offset just past the span they handled.
 */
#include "editor/ui/QvSpellCheckDialog.h"

#include "platform/QvPrompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Every kind other than the two named here, Misspelled included, is labelled as not in the
// dictionary.
QString kindText(QvSpellChecker::IssueKind kind) {
    switch (kind) {
    case QvSpellChecker::IssueKind::RepeatedWord:
        return QStringLiteral("Repeated word: ");
    case QvSpellChecker::IssueKind::SpaceBeforePunctuation:
        return QStringLiteral("Space before punctuation: ");
    default:
        return QStringLiteral("Not in dictionary: ");
    }
}

}  // namespace

QvSpellCheckDialog::QvSpellCheckDialog(std::unique_ptr<QvSpellChecker> checker, QTextEdit* editor, QWidget* parent)
    : QDialog(parent), checker_(std::move(checker)), editor_(editor) {
    setWindowTitle(QStringLiteral("QVN Spell Check"));
    auto* layout = new QVBoxLayout(this);
    stWord = new QLabel(this);
    ebChange = new QLineEdit(this);
    lbSuggestions = new QListWidget(this);
    layout->addWidget(stWord);
    layout->addWidget(ebChange);
    layout->addWidget(lbSuggestions);
    auto* buttons = new QHBoxLayout;
    bbChange = new QPushButton(QStringLiteral("Change"), this);
    bbIgnore = new QPushButton(QStringLiteral("Ignore"), this);
    bbAdd = new QPushButton(QStringLiteral("Add"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {bbChange, bbIgnore, bbAdd, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Picking a suggestion copies it into the replacement box, so Change applies whatever the box
    // holds, whether a suggestion or the user's own text.
    connect(lbSuggestions, &QListWidget::currentTextChanged, ebChange, &QLineEdit::setText);
    connect(bbChange, &QPushButton::clicked, this, &QvSpellCheckDialog::change);
    connect(bbIgnore, &QPushButton::clicked, this, &QvSpellCheckDialog::ignore);
    connect(bbAdd, &QPushButton::clicked, this, &QvSpellCheckDialog::add);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

QvSpellCheckDialog::~QvSpellCheckDialog() = default;

void QvSpellCheckDialog::start() { next(0); }

// The editor's text is read afresh on each call because a change shifts every later position; with
// no editor the checker sees an empty string. The first issue returned whose position is at least
// from is taken, so the issues are expected in text order.
void QvSpellCheckDialog::next(qsizetype from) {
    hasIssue_ = false;
    const QString text = editor_ ? editor_->toPlainText() : QString();
    for (const QvSpellChecker::Issue& issue : checker_->check(text))
        if (issue.position >= from) {
            issue_ = issue;
            hasIssue_ = true;
            break;
        }
    showIssue();
}

void QvSpellCheckDialog::showIssue() {
    lbSuggestions->clear();
    ebChange->clear();
    for (QPushButton* b : {bbChange, bbIgnore, bbAdd})
        b->setEnabled(hasIssue_);
    if (!hasIssue_) {
        stWord->setText(QStringLiteral("Spell check complete"));
        return;
    }
    stWord->setText(kindText(issue_.kind) + issue_.word);
    // Only a misspelled word can be added to the word list; the other kinds have nothing to add.
    bbAdd->setEnabled(issue_.kind == QvSpellChecker::IssueKind::Misspelled);
    if (issue_.kind == QvSpellChecker::IssueKind::Misspelled) {
        lbSuggestions->addItems(issue_.suggestions);
        if (lbSuggestions->count())
            lbSuggestions->setCurrentRow(0);
    } else if (issue_.kind == QvSpellChecker::IssueKind::SpaceBeforePunctuation) {
        // The offered correction is the issue's text with its surrounding blanks removed; for
        // example, a word of " ," offers ",".
        ebChange->setText(issue_.word.trimmed());
    }  // a repeated word is changed to nothing
    // Selecting the issue's span shows the user where it is in the editor.
    QTextCursor cursor(editor_->document());
    cursor.setPosition(int(issue_.position));
    cursor.setPosition(int(issue_.position + issue_.length), QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
}

void QvSpellCheckDialog::change() {
    if (!hasIssue_)
        return;
    QString replacement = ebChange->text();
    qsizetype start = issue_.position, length = issue_.length;
    // For a repeated word the span grows leftward over the spaces before it, and the replacement
    // is forced empty. In "the  the", with the second "the" at 5 and length 3, start backs up to 3
    // and length becomes 5, which leaves "the".
    if (issue_.kind == QvSpellChecker::IssueKind::RepeatedWord) {
        // The repetition goes with the blanks before it.
        const QString text = editor_->toPlainText();
        while (start > 0 && text[start - 1] == u' ') {
            --start;
            ++length;
        }
        replacement.clear();
    }
    QTextCursor cursor(editor_->document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
    editor_->setTextCursor(cursor);
    // The search resumes just past the inserted text, so the replacement is not checked again;
    // after a deleted repetition, that is where the blanks began.
    next(start + replacement.size());
}

void QvSpellCheckDialog::ignore() {
    if (!hasIssue_)
        return;
    // Only a misspelled word is remembered by the checker as ignored; other kinds are just stepped
    // past, and a later run finds them again.
    if (issue_.kind == QvSpellChecker::IssueKind::Misspelled)
        checker_->ignore(issue_.word);
    next(issue_.position + issue_.length);
}

void QvSpellCheckDialog::add() {
    if (!hasIssue_)
        return;
    QString error;
    // A failure to add the word is reported through the prompter, but the dialog moves past the
    // word either way.
    if (!checker_->addWord(issue_.word, error))
        QvPrompter::current().showMessage(QStringLiteral("Spell Check Error: ") + error);
    next(issue_.position + issue_.length);
}
