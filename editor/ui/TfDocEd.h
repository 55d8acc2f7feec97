#pragma once
// "QVN Annotations Editor": one tab per note kind of the selected element, or of the profile
// header while the level toggle is down. Only the analyst's own typing is recorded: loading a note
// never writes it back. In viewer mode the same window shows a long text read-only, with Save and
// Print, for windows that have one to show.

#include "ui_fDocEd.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class QvNotebookHost;
class QvNoteAccessor;
class QvSpellCheckDialog;
class TQVNSettings;

class TfDocEd : public QDialog {
    Q_OBJECT
public:
    // host may be null in viewer mode. settings: DocSetList's working copy, DocViewSpellLang,
    // EditorWordWrap.
    TfDocEd(QvNotebookHost* host, TQVNSettings* settings, QWidget* parent = nullptr);
    ~TfDocEd() override;

    // The note kind the notebook is opened for; empty for all tabs. Set before showing.
    void setRequestedKind(const QString& kind) { requestedKind_ = kind; }
    const QString& requestedKind() const { return requestedKind_; }
    // Viewer mode: text shown read-only, title printed with it. Set before showing.
    void setViewer(const QString& text, const QString& printTitle);
    // The user word list of the spell check (a file in the program folder).
    void setWordListFile(const QString& path) { wordListFile_ = path; }
    // Save's file dialog; returns the chosen path, empty when cancelled. A real dialog unless set.
    std::function<QString()> askSaveFile;

    // The note kinds shown (names of the current tab list).
    QStringList noteKinds() const;
    // The reload entry: the main window calls it whenever another element is selected.
    void reEnter();

    Ui::fDocEd ui;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QvNoteAccessor accessor() const;
    bool hasObject() const;
    QString activeName() const;
    int tabNamed(const QString& name) const;
    void buildTabs(const QStringList& list, const QString& activate);
    void rebuildTabs(const QStringList& list, const QString& activate);
    void highlightTabs();
    void setTabHighlight(int index, bool on);
    void loadNote();
    void reChange();
    void showWhere();
    void setWrap(bool wrap);
    void tbAllDocClick();
    void tbCloseDocClick();
    void tbSpellClick();
    void tbFSClick();
    void tbSaveClick();
    void tbPrintClick();
    QString editorCommaText() const;

    QvNotebookHost* host_;
    TQVNSettings* settings_;
    bool closing_ = false;
    bool loading_ = true;
    QString lastText_;
    QString requestedKind_;
    bool internalReview_ = false;
    bool requestedRemoved_ = false;  // "All" took the requested kind's entry out of the list
    QStringList tabList_, savedElementList_;
    bool viewer_ = false;
    QString viewerText_, printTitle_;
    QString wordListFile_;
    QPointer<QvSpellCheckDialog> spellDialog_;
};
