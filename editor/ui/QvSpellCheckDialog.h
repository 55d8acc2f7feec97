#pragma once
// "QVN Spell Check": walks the issues of a text editor's text one by one, non-modal. A misspelled
// word offers the checker's suggestions with Change, Ignore (for this session) and Add (to the
// user word list); a repeated word and a blank before punctuation offer their correction.

#include "platform/QvSpellChecker.h"

#include <QDialog>

#include <memory>

class QLabel;
class QListWidget;
class QLineEdit;
class QPushButton;
class QTextEdit;

class QvSpellCheckDialog : public QDialog {
    Q_OBJECT
public:
    QvSpellCheckDialog(std::unique_ptr<QvSpellChecker> checker, QTextEdit* editor, QWidget* parent = nullptr);
    ~QvSpellCheckDialog() override;

    // Finds the first issue from the start of the text.
    void start();
    // The issue shown now; null when the check is done.
    const QvSpellChecker::Issue* current() const { return hasIssue_ ? &issue_ : nullptr; }
    void change();
    void ignore();
    void add();

    QLabel* stWord = nullptr;
    QListWidget* lbSuggestions = nullptr;
    QLineEdit* ebChange = nullptr;
    QPushButton* bbChange = nullptr;
    QPushButton* bbIgnore = nullptr;
    QPushButton* bbAdd = nullptr;

private:
    void next(qsizetype from);
    void showIssue();

    std::unique_ptr<QvSpellChecker> checker_;
    QTextEdit* editor_;
    QvSpellChecker::Issue issue_{};
    bool hasIssue_ = false;
};
