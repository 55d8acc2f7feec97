/*
 * Drives the notes window. On the first show the tab list comes from the settings' doc set list.
 * Each tab's data holds a note kind name and its text holds the caption. The active tab's note is
 * read and written through a QvNoteAccessor built for the selected element or, with the level
 * toggle down, for the header. loadNote fills the editor with loading_ set, and reChange records
 * only comma text that differs from lastText_. Tab switches, editor focus and reEnter all reload.
 * Closing sets closing_, closes any spell dialog and unlocks the host's note editors; viewer mode
 * skips all of this.
 */
#include "editor/ui/TfDocEd.h"

#include "editor/QvNoteTabs.h"
#include "editor/ui/QvNotebookHost.h"
#include "editor/ui/QvSpellCheckDialog.h"
#include "model/element/QvNoteAccessor.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvSpellChecker.h"
#include "platform/QvText.h"
#include "platform/widgets/QvHighlightColour.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

TfDocEd::TfDocEd(QvNotebookHost* host, TQVNSettings* settings, QWidget* parent)
    : QDialog(parent), host_(host), settings_(settings) {
    ui.setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    ui.pc->setExpanding(false);
    ui.tbSave->hide();
    ui.tbPrint->hide();
    ui.re->installEventFilter(this);
    // buildTabs and rebuildTabs block this signal, so a tab switch loads only when the user makes
    // it.
    connect(ui.pc, &QTabBar::currentChanged, this, [this] { loadNote(); });
    connect(ui.re, &QTextEdit::textChanged, this, &TfDocEd::reChange);
    connect(ui.tbAllDoc, &QToolButton::clicked, this, &TfDocEd::tbAllDocClick);
    connect(ui.tbCloseDoc, &QToolButton::clicked, this, &TfDocEd::tbCloseDocClick);
    connect(ui.tbWordWrap, &QToolButton::clicked, this, [this](bool on) { setWrap(on); });
    connect(ui.tbSpell, &QToolButton::clicked, this, &TfDocEd::tbSpellClick);
    connect(ui.tbFS, &QToolButton::clicked, this, &TfDocEd::tbFSClick);
    connect(ui.tbSave, &QToolButton::clicked, this, &TfDocEd::tbSaveClick);
    connect(ui.tbPrint, &QToolButton::clicked, this, &TfDocEd::tbPrintClick);
    connect(ui.bbClose, &QPushButton::clicked, this, &QDialog::close);
}

TfDocEd::~TfDocEd() = default;

void TfDocEd::setViewer(const QString& text, const QString& printTitle) {
    viewer_ = true;
    viewerText_ = text;
    printTitle_ = printTitle;
}

QStringList TfDocEd::noteKinds() const { return QvNoteTabs::names(tabList_); }

QvNoteAccessor TfDocEd::accessor() const {
    TMsgStats* header = host_ ? host_->notebookHeader() : nullptr;
    // The element is passed only at element level. With the toggle down, or with no host, it is
    // null and the accessor works on the header alone, which is itself null without a host.
    return QvNoteAccessor(ui.tbFS->isChecked() || !host_ ? nullptr : host_->notebookElement(), header);
}

bool TfDocEd::hasObject() const {
    // The object that must exist follows the toggle: the header at spec level, the element
    // otherwise. Without a host nothing can be edited, and every load and record stops here.
    return host_ && (ui.tbFS->isChecked() ? host_->notebookHeader() != nullptr : host_->notebookElement() != nullptr);
}

QString TfDocEd::activeName() const {
    const int i = ui.pc->currentIndex();
    return i < 0 ? QString() : ui.pc->tabData(i).toString();
}

// Tab data is compared ignoring case, so "review" finds a tab named "Review".
int TfDocEd::tabNamed(const QString& name) const {
    for (int i = 0; i < ui.pc->count(); ++i)
        if (ui.pc->tabData(i).toString().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---- showing -------------------------------------------------------------------------------------

void TfDocEd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (viewer_) {
        for (QWidget* w : std::initializer_list<QWidget*>{ui.tbSpell, ui.tbAllDoc, ui.tbCloseDoc, ui.tbFS, ui.pc})
            w->hide();
        ui.tbSave->show();
        ui.tbPrint->show();
        ui.re->setReadOnly(true);
        setWrap(false);
        ui.re->setPlainText(viewerText_);
        ui.re->setFocus();
        return;
    }
    if (!tabList_.isEmpty())
        return;  // shown again after being hidden: the tabs stand
    // Set only on the first real show: from then on, closing the window deletes it. Viewer mode
    // returns before reaching this line.
    setAttribute(Qt::WA_DeleteOnClose);
    showWhere();
    const QString docSetList = settings_ ? settings_->DocSetListInUse : QString();
    tabList_ = QvNoteTabs::fromDocSetList(docSetList);
    internalReview_ = QvNoteTabs::internalReviewAllowed(tabList_);
    ui.tbAllDoc->setEnabled(!tabList_.isEmpty());
    // A requested kind replaces the whole list with its single fixed element entry. tbAllDoc's
    // enabled state was already set from the full list, so All can still bring back the other
    // kinds.
    if (!requestedKind_.isEmpty())
        tabList_ = QStringList{QvNoteTabs::entryNamed(QvNoteTabs::fixedElementList(internalReview_), requestedKind_)};
    // Empty entries are dropped so that no tab gets an empty name or kind.
    tabList_.removeAll(QString());
    buildTabs(tabList_, QString());
    ui.tbSpell->setEnabled(settings_ && settings_->DocViewSpellLang != 0);
    const bool wrap = settings_ && settings_->EditorWordWrap;
    ui.tbWordWrap->setChecked(wrap);
    setWrap(wrap);
    // loading_ starts true, so textChanged and the focus filter do nothing until the tabs exist;
    // it is cleared just before the first load.
    loading_ = false;
    ui.re->setFocus();
    loadNote();
}

void TfDocEd::showWhere() {
    TMsgElement* e = host_ ? host_->notebookElement() : nullptr;
    if (ui.tbFS->isChecked()) {
        const TMsgStats* header = host_ ? host_->notebookHeader() : nullptr;
        ui.sb->showMessage(header ? header->SpecName : QString());
    } else if (!e) {
        ui.sb->clearMessage();
    } else if (e->Kind() >= meFld) {
        // Elements of kind meFld and above show a dot-separated path followed by their name in
        // brackets; the other kinds show the name path.
        ui.sb->showMessage(e->GetPathRep(QStringLiteral(".")) + QStringLiteral(" [") + e->Name() + u']');
    } else {
        ui.sb->showMessage(e->GetNamePath());
    }
}

void TfDocEd::buildTabs(const QStringList& list, const QString& activate) {
    const QSignalBlocker block(ui.pc);
    // Entries have the form "kind=caption": the part before the first '=' becomes the tab data and
    // everything after it becomes the caption. For example, "Review=Review Notes" gives data
    // "Review" and caption "Review Notes". Tabs are added only when the bar has fewer tabs than
    // the list. Otherwise the existing tabs are just made visible again, which is why rebuildTabs
    // empties the bar first.
    if (ui.pc->count() < list.size()) {
        for (const QString& entry : list) {
            const int i = ui.pc->addTab(entry.section(u'=', 1));
            ui.pc->setTabData(i, entry.section(u'=', 0, 0));
        }
    } else {
        for (int i = 0; i < ui.pc->count(); ++i)
            ui.pc->setTabVisible(i, true);
    }
    ui.tbCloseDoc->setEnabled(list.size() > 1);
    highlightTabs();
    // An empty activate name picks the first tab, and a name with no matching tab falls back to
    // index 0. Signals are blocked here, so callers that need the note must load it themselves.
    const QString name = activate.isEmpty() && ui.pc->count() ? ui.pc->tabData(0).toString() : activate;
    const int at = tabNamed(name);
    ui.pc->setCurrentIndex(at >= 0 ? at : 0);
    // The host locks its note editors on the kinds listed here; closeEvent unlocks them.
    if (host_)
        host_->LockNoteEditors(QvNoteTabs::names(list));
}

void TfDocEd::rebuildTabs(const QStringList& list, const QString& activate) {
    {
        // Blocked so that removing tabs one by one does not fire currentChanged and load notes
        // into a half-emptied bar.
        const QSignalBlocker block(ui.pc);
        while (ui.pc->count())
            ui.pc->removeTab(0);
    }
    buildTabs(list, activate);
}

void TfDocEd::setTabHighlight(int index, bool on) {
    // Without settings the highlight colour is looked up with index -1; an unhighlighted tab gets
    // the normal window text colour.
    ui.pc->setTabTextColor(index, on ? QvHighlight::colour(settings_ ? settings_->HiliteColor : -1) : palette().color(QPalette::WindowText));
}

void TfDocEd::highlightTabs() {
    if (!hasObject())
        return;
    const QvNoteAccessor notes = accessor();
    for (int i = 0; i < ui.pc->count(); ++i) {
        // A missing note counts as empty here; the message comes when it is loaded.
        setTabHighlight(i, !notes.isEmpty(ui.pc->tabData(i).toString()));
    }
}

// ---- loading and recording -----------------------------------------------------------------------

void TfDocEd::reEnter() { loadNote(); }

bool TfDocEd::eventFilter(QObject* watched, QEvent* event) {
    // Focusing the editor reloads the note, which picks up a selection changed elsewhere. The
    // check on loading_ keeps a load that moves focus from starting another load.
    if (watched == ui.re && event->type() == QEvent::FocusIn && !loading_)
        loadNote();
    return QDialog::eventFilter(watched, event);
}

void TfDocEd::loadNote() {
    if (viewer_ || closing_ || !hasObject())
        return;
    host_->notebookHeaderEdit();
    loading_ = true;
    ui.re->clear();
    const QString name = activeName();
    QStringList lines;
    // A missing kind or a failed load leaves the editor empty. setPlainText runs with loading_
    // set, so it records nothing, and lastText_ then becomes the baseline that later edits are
    // compared against.
    if (!name.isEmpty() && accessor().loadLines(name, lines))
        ui.re->setPlainText(lines.join(u'\n'));
    lastText_ = editorCommaText();
    loading_ = false;
    showWhere();
    highlightTabs();
}

QString TfDocEd::editorCommaText() const {
    const QString text = ui.re->toPlainText();
    // An empty editor gives an empty string rather than the comma text of one empty line, so
    // clearing the editor compares equal to a note that is empty.
    return text.isEmpty() ? QString() : QvText::commaText(text.split(u'\n'));
}

void TfDocEd::reChange() {
    if (viewer_ || loading_ || !hasObject())
        return;
    const QString name = activeName();
    const QString text = editorCommaText();
    if (name.isEmpty() || text == lastText_)
        return;
    if (name.compare(QStringLiteral("messagenote"), Qt::CaseInsensitive) == 0) {
        ui.re->viewport()->update();  // derived from the profile: nothing to record
        return;
    }
    // If the accessor refuses the write, lastText_ keeps its old value, so the next change tries
    // again. On success the tab highlight follows whether the editor now has text.
    if (!accessor().record(name, text))
        return;
    lastText_ = text;
    setTabHighlight(ui.pc->currentIndex(), !ui.re->toPlainText().isEmpty());
}

// ---- commands ------------------------------------------------------------------------------------

void TfDocEd::tbAllDocClick() {
    // At spec level All only unhides closed tabs. At element level the list is reread from the
    // settings and the requested kind's entry is taken out. requestedRemoved_ records that, so the
    // header toggle can put the entry back.
    if (ui.tbFS->isChecked()) {
        for (int i = 0; i < ui.pc->count(); ++i)
            ui.pc->setTabVisible(i, true);
        return;
    }
    tabList_ = QvNoteTabs::fromDocSetList(settings_ ? settings_->DocSetListInUse : QString());
    if (!requestedKind_.isEmpty()) {
        tabList_ = QvNoteTabs::without(tabList_, requestedKind_);
        requestedRemoved_ = true;
    }
    const QString active = activeName();
    buildTabs(tabList_, active);
}

void TfDocEd::tbCloseDocClick() {
    const int i = ui.pc->currentIndex();
    if (i < 0)
        return;
    // Closing only hides the tab. Once one visible tab is left the button is disabled, so the last
    // tab cannot be hidden. Afterwards the note of whichever tab is current is loaded.
    ui.pc->setTabVisible(i, false);
    int visible = 0;
    for (int t = 0; t < ui.pc->count(); ++t)
        visible += ui.pc->isTabVisible(t) ? 1 : 0;
    if (visible <= 1)
        ui.tbCloseDoc->setEnabled(false);
    loadNote();
}

void TfDocEd::tbFSClick() {
    if (viewer_)
        return;
    const bool toHeader = ui.tbFS->isChecked();
    // Both directions need a selected element. Without one the toggle is set back to its previous
    // state after a beep and a message.
    if (!host_ || !host_->notebookElement()) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Messagetree element must be selected first"));
        ui.tbFS->setChecked(!toHeader);
        return;
    }
    // The clear is done with loading_ set, so emptying the editor records nothing.
    loading_ = true;
    ui.re->clear();
    loading_ = false;
    const QString active = activeName();
    if (toHeader) {
        // Going to the header saves the element list, with the requested kind's entry put back in
        // front if All removed it, and shows the header list. Going back restores the saved list
        // and clears requestedRemoved_. rebuildTabs then tries to keep the same kind active.
        savedElementList_ = tabList_;
        if (requestedRemoved_)
            savedElementList_.prepend(
                QvNoteTabs::entryNamed(QvNoteTabs::fixedElementList(internalReview_), requestedKind_));
        tabList_ = QvNoteTabs::headerList(internalReview_);
        ui.tbFS->setToolTip(QStringLiteral("Toggle to element Level Notes"));
    } else {
        tabList_ = savedElementList_;
        requestedRemoved_ = false;
        ui.tbFS->setToolTip(QStringLiteral("Toggle to Spec Level Notes"));
    }
    rebuildTabs(tabList_, active);
    loadNote();
}

void TfDocEd::setWrap(bool wrap) {
    ui.re->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    ui.re->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ui.re->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TfDocEd::tbSpellClick() {
    if (ui.re->toPlainText().isEmpty())
        return;
    auto checker = std::make_unique<QvSpellChecker>();
    QString error;
    // Without settings, language code 1033 is passed. On failure the checker's error text is shown
    // and no dialog opens.
    if (!checker->open(settings_ ? settings_->DocViewSpellLang : 1033, wordListFile_, error)) {
        QvPrompter::current().showMessage(QStringLiteral("Spell Check Error: ") + error);
        return;
    }
    // Only one spell dialog exists at a time. The old one is closed, and WA_DeleteOnClose deletes
    // it, which turns the QPointer null. The new dialog then takes ownership of the checker.
    if (spellDialog_)
        spellDialog_->close();
    spellDialog_ = new QvSpellCheckDialog(std::move(checker), ui.re, this);
    spellDialog_->setAttribute(Qt::WA_DeleteOnClose);
    spellDialog_->show();
    spellDialog_->start();
}

void TfDocEd::tbSaveClick() {
    const QString path = askSaveFile ? askSaveFile()
                                     : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                                    QStringLiteral("Text Files (*.txt);;All Files (*.*)"));
    if (path.isEmpty())
        return;
    QString file = path;
    // A name without a suffix gets ".txt", so "notes" becomes "notes.txt" while "notes.log" stays
    // as it is. Every line, the last one included, ends in CRLF, and the text is converted with
    // toWin1252 before writing.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        QvPrompter::current().showMessage(out.fileName() + QStringLiteral(": ") + out.errorString());
        return;
    }
    QStringList lines = ui.re->toPlainText().split(u'\n');
    out.write(QvText::toWin1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

void TfDocEd::tbPrintClick() {
    QPrinter printer;
    printer.setDocName(printTitle_);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument document;
    // The title is printed above the text, separated from it by a blank line.
    document.setPlainText(printTitle_ + QStringLiteral("\n\n") + ui.re->toPlainText());
    document.print(&printer);
}

void TfDocEd::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The layout re-flows the text; its content stays as it is.
}

void TfDocEd::closeEvent(QCloseEvent* event) {
    // Set first, so focus or tab signals fired during closing do not load notes. The host is
    // unlocked only outside viewer mode, matching the lock taken in buildTabs.
    closing_ = true;
    if (spellDialog_)
        spellDialog_->close();
    if (!viewer_ && host_) {
        host_->UnlockNoteEditors();
        host_->notebookClosed();
    }
    QDialog::closeEvent(event);
}
