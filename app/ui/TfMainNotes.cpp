// The main window's side of notes and documents: the three note boxes and their commit when the
// selection moves, the notes editor and its openers, the header's notes, the tool windows of
// notes (document links, erasing, review note and attribute indexes, text search), the HL7 lookup,
// find and replace in the report editor and the transfer of spreadsheet rows.
#include "app/ui/TfMain.h"

#include "editor/QvCharsetAssignment.h"
#include "editor/QvNoteTransfer.h"
#include "editor/QvTextFind.h"
#include "profileview/ui/QvElementEditorPanel.h"
#include "editor/ui/QvFindDialog.h"
#include "editor/ui/QvNotebookHost.h"
#include "editor/ui/TfAIR.h"
#include "editor/ui/TfDocEd.h"
#include "editor/ui/TfDocLink.h"
#include "editor/ui/TfDocView.h"
#include "editor/ui/TfEraseNotes.h"
#include "editor/ui/TfRNIndex.h"
#include "editor/ui/TfRefVu.h"
#include "editor/ui/TfTxtSrch.h"
#include "platform/widgets/TfUseCase.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvHL7Lookup.h"
#include "messaging/capture/ui/TfRemedList.h"
#include "messaging/datalinks/ui/QvDataSourcesTab.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvEventFilter.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QLabel>
#include <QDragMoveEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

namespace {

// The notes editor's view of the main window.
class MainNotebookHost : public QvNotebookHost {
public:
    // Links the main window to notes. setupNotes creates the toolbar buttons, Tools and tree menu
    // entries, find and replace actions and event filters, and MainNotebookHost gives the notes
    // editor the selected element, the header and lock and unlock calls back into TfMain. Text
    // typed in the three note boxes is written to the edited element through noteBoxChange, and
    // tvMsgChanging commits the boxes again before the selection moves. While the notes editor is
    // open it owns the note kinds it shows: LockNoteEditors disables the matching boxes and
    // UnlockNoteEditors restores them. Tool windows are created on first use and then reused. A
    // grid cell dropped on one of four note labels records a column for that label, which
    // TransferSpreadsheetRow reads to copy a grid row into the boxes, asking how to merge with
    // existing text.
    explicit MainNotebookHost(TfMain& main) : main_(main) {}
    TMsgElement* notebookElement() override { return TMsgElement::Of(main_.Document().MsgTree.selected()); }
    TMsgStats* notebookHeader() override { return main_.CurrentHeader(); }
    void notebookHeaderEdit() override { main_.ebSpecnameEnter(); }
    void LockNoteEditors(const QStringList& kinds) override { main_.LockNoteEditors(kinds); }
    void UnlockNoteEditors() override { main_.UnlockNoteEditors(); }
    void notebookClosed() override {
        // Clearing the pointer lets OpenNotesEditor create a fresh editor, and makes memHL7Change
        // and tvMsgChanging stop deferring to an editor.
        main_.NotesEditor.clear();
        // Differences against a comparison profile are found again with the edited notes.
        if (TMsgElement* e = notebookElement(); e && e->ComparisonNode())
            e->SetComparisonNode(e->ComparisonNode());
    }

private:
    TfMain& main_;
};

// Each line of the box becomes one item of the comma text. An empty box gives a null string rather
// than the comma text of one empty line.
QString boxCommaText(const QPlainTextEdit* box) {
    const QString text = box->toPlainText();
    return text.isEmpty() ? QString() : QvText::commaText(text.split(u'\n'));
}

// The element's own comparison node is assigned again so the comparison runs on its new values.
// Elements without one are left alone.
void compareAgain(TMsgElement& e) {
    if (e.ComparisonNode())
        e.SetComparisonNode(e.ComparisonNode());
}

// Runs a handler on double-clicks of a widget; the widget still gets them.
void onDoubleClick(QWidget* widget, std::function<void()> handler) {
    // The filter is parented to the widget, so it is deleted with it. Returning false passes every
    // event on, so the widget still gets the double-click.
    widget->installEventFilter(new QvEventFilter(widget, [handler = std::move(handler)](QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick)
            handler();
        return false;
    }));
}

// The tag of a note label: the spreadsheet column mapped onto it in this session.
constexpr const char* kColumnTag = "qvColumn";

// A cell dragged from a grid: "column\nrow\ntext" in UTF-8.
const QString kCellMime = QStringLiteral("application/x-quorvane-grid-cell");

// stExValDragOver / stExValDragDrop on the four note labels.
class CellDropFilter : public QObject {
public:
    CellDropFilter(QObject* parent, std::function<void(QLabel*, int, const QString&)> onDrop)
        : QObject(parent), onDrop_(std::move(onDrop)) {}
    // Enter and move events are always consumed, but a drag is accepted only when it carries the
    // cell format.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasFormat(kCellMime))
                drag->acceptProposedAction();
            return true;
        }
        if (event->type() != QEvent::Drop)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        // Example: "3\n7\nfoo\nbar" gives column 3, row 7 and the text "foo\nbar", since the parts
        // after the second are joined again. Too few parts, non-numbers or negative numbers are
        // ignored, but the drop is still consumed. The row is only checked and is not passed on.
        const QStringList parts = QString::fromUtf8(drop->mimeData()->data(kCellMime)).split(u'\n');
        bool columnOk = false, rowOk = false;
        const int column = parts.value(0).toInt(&columnOk);
        const int row = parts.value(1).toInt(&rowOk);
        if (parts.size() >= 3 && columnOk && rowOk && column >= 0 && row >= 0) {
            onDrop_(static_cast<QLabel*>(watched), column, parts.mid(2).join(u'\n'));
            drop->acceptProposedAction();
        }
        return true;
    }

private:
    std::function<void(QLabel*, int, const QString&)> onDrop_;
};

}  // namespace

// ---- set-up -----------------------------------------------------------------------------------------

void TfMain::setupNotes() {
    // The host has to exist before any double-click opens the notes editor, because
    // OpenNotesEditor passes it in.
    notebookHost_ = std::make_unique<MainNotebookHost>(*this);
    // Each keystroke in these boxes writes the note straight to the element through noteBoxChange.
    connect(ui.memImp, &QPlainTextEdit::textChanged, this, &TfMain::memImpChange);
    connect(ui.memPred, &QPlainTextEdit::textChanged, this, &TfMain::memPredChange);
    connect(ui.memHL7, &QPlainTextEdit::textChanged, this, &TfMain::memHL7Change);
    onDoubleClick(ui.memImp->viewport(), [this] { OpenNotesEditor(QStringLiteral("UsageNote")); });
    // The Data Sources page's query box shares the implementation box's double-click.
    onDoubleClick(DataSourcesTab->MbQuery->viewport(), [this] { OpenNotesEditor(QStringLiteral("UsageNote")); });
    onDoubleClick(ui.memHL7->viewport(), [this] { OpenNotesEditor(QStringLiteral("HL7Usage")); });
    onDoubleClick(ui.memPred->viewport(), [this] { OpenNotesEditor(QStringLiteral("Predicate")); });
    onDoubleClick(ui.leRegex, [this] {
        // In batch mode the double-click applies the batch instead (batch selection mode).
        if (!BatchSelection)
            OpenNotesEditor(QStringLiteral("Regex"));
    });

    sbSpecImpNote = new QToolButton(this);
    sbSpecImpNote->setObjectName(QStringLiteral("sbSpecImpNote"));
    sbSpecImpNote->setText(QStringLiteral("Implementation note"));
    sbPRN = new QToolButton(this);
    sbPRN->setObjectName(QStringLiteral("sbPRN"));
    sbPRN->setToolTip(QStringLiteral("Review Note"));
    sbPRN->setText(QStringLiteral("PRN"));
    sbERN = new QToolButton(this);
    sbERN->setObjectName(QStringLiteral("sbERN"));
    sbERN->setToolTip(QStringLiteral("Add review Note"));
    sbERN->setText(QStringLiteral("ERN"));
    auto* tbTxSrch = new QToolButton(this);
    tbTxSrch->setObjectName(QStringLiteral("tbTxSrch"));
    tbTxSrch->setToolTip(QStringLiteral("Find text in QVN libraries"));
    tbTxSrch->setText(QStringLiteral("Text Search"));
    // All four buttons go on ControlBar1. The actions for PRN and ERN start hidden until
    // EnableReviewNotes shows them.
    for (QToolButton* b : {sbSpecImpNote, sbPRN, sbERN, tbTxSrch}) {
        QAction* action = ui.ControlBar1->addWidget(b);
        // The review buttons show once "Enable Review Notes" asks for them.
        action->setVisible(b != sbPRN && b != sbERN);
    }
    connect(sbSpecImpNote, &QToolButton::clicked, this, &TfMain::sbSpecImpNoteClick);
    connect(sbPRN, &QToolButton::clicked, this, &TfMain::sbPRNClick);
    connect(sbERN, &QToolButton::clicked, this, [this] { OpenNotesEditor(QStringLiteral("ReviewNote")); });

    // The toolbar button and the Tools menu share this opener, so there is only one search window.
    // The library list and table file are set only when the window is created. sources is a
    // callback, so it hands over the document, header and spec name at the moment it is called.
    auto openTextSearch = [this] {
        if (!TextSearchWindow) {
            TextSearchWindow = new TfTxtSrch(this);
            TextSearchWindow->activeLibraries = QvActiveLibraries::program().ActiveLibraryList;
            TextSearchWindow->tableFile = Settings().HL7Table;
            TextSearchWindow->sources = [this] {
                QvTextSearchParams params;
                params.libraryFolder = LibraryFolder(Settings());
                params.tree = &Document().MsgTree;
                params.header = CurrentHeader();
                params.specNameBox = ui.ebSpecname->text();
                return params;
            };
            TextSearchWindow->selectNode = [this](QvTreeNode* node) {
                Document().MsgTree.setSelected(node);
                ShowElementDetails(node);
            };
            // The window's size is kept under the given storage key.
            keepFormPlacement(TextSearchWindow, QStringLiteral("fTxtSrch\\"), QvFormStorage::Keep::Size);
        }
        TextSearchWindow->show();
        TextSearchWindow->raise();
    };
    connect(tbTxSrch, &QToolButton::clicked, this, openTextSearch);

    ui.Tools->addSeparator();
    ui.Tools->addAction(QStringLiteral("Annotation Notebook"), this, [this] { OpenNotesEditor(QString()); });
    ui.Tools->addAction(QStringLiteral("Enable Review Notes"), this, &TfMain::EnableReviewNotes);
    ui.Tools->addAction(QStringLiteral("Review Note Index"), this, [this] {
        if (!ReviewIndexWindow) {
            // The review index is built once over the document's message tree, and picking an
            // entry in it selects and shows that node.
            ReviewIndexWindow = new TfRNIndex(&Document().MsgTree, this);
            ReviewIndexWindow->selectNode = [this](QvTreeNode* node) {
                Document().MsgTree.setSelected(node);
                ShowElementDetails(node);
            };
        }
        ReviewIndexWindow->show();
    });
    ui.Tools->addAction(QStringLiteral("Remove Notes"), this, &TfMain::tbNoteDelClick);
    ui.Tools->addAction(QStringLiteral("Text Search"), this, openTextSearch);

    QAction* docLinks = pmTree->addAction(QStringLiteral("View/Add/Edit Doc Links"));
    connect(docLinks, &QAction::triggered, this, [this] {
        if (!DocLinkWindow) {
            // The doc link window gets a callback to the current selection rather than a fixed
            // element. The details are refreshed before it shows.
            DocLinkWindow = new TfDocLink([this] { return TMsgElement::Of(Document().MsgTree.selected()); }, this);
            keepFormPlacement(DocLinkWindow, QStringLiteral("fDocLink\\"), QvFormStorage::Keep::Size);
        }
        ShowElementDetails(Document().MsgTree.selected());
        DocLinkWindow->show();
    });

    // The report editor's find and replace.
    auto* muFind = new QAction(QStringLiteral("Find ..."), ui.Editor);
    muFind->setShortcut(QKeySequence::Find);
    auto* muFindNext = new QAction(QStringLiteral("Find Next"), ui.Editor);
    muFindNext->setShortcut(QKeySequence::FindNext);
    auto* replace1 = new QAction(QStringLiteral("Replace..."), ui.Editor);
    replace1->setShortcut(QKeySequence::Replace);
    for (QAction* a : {muFind, muFindNext, replace1}) {
        // The actions belong to the editor, and their shortcuts fire only while the focus is in
        // the editor or its children. They are added to the reports menu as well when that menu
        // exists.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ui.Editor->addAction(a);
        if (mReports)
            mReports->addAction(a);
    }
    connect(muFind, &QAction::triggered, this, [this] {
        if (!FindDialog)
            FindDialog = new QvFindDialog(ui.Editor, this);
        // Each time it opens, the find dialog is centred over the editor.
        FindDialog->move(ui.Editor->mapToGlobal(ui.Editor->rect().center()) - FindDialog->rect().center());
        FindDialog->show();
    });
    connect(muFindNext, &QAction::triggered, this, [this] {
        // Find Next does nothing until the find dialog has been opened once.
        if (FindDialog)
            FindDialog->FindDialogFind();
    });
    connect(replace1, &QAction::triggered, this, [this] {
        if (!ReplaceDialog)
            ReplaceDialog = new QvReplaceDialog(ui.Editor, this);
        // The replace dialog's top-right corner is placed at the editor's top-right corner.
        ReplaceDialog->move(ui.Editor->mapToGlobal(ui.Editor->rect().topRight()) - QPoint(ReplaceDialog->width(), 0));
        ReplaceDialog->show();
    });
    // EditorMouseDown: where the caret stands.
    class CaretStatus : public QObject {
    public:
        explicit CaretStatus(TfMain* main) : QObject(main), main_(main) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonRelease) {
                const QTextCursor c = main_->ui.Editor->textCursor();
                // On mouse release the status bar shows the caret's line and column, both counted
                // from 1, and the total length of the text. The event is still passed on.
                main_->ui.sbMain->showMessage(QvTextFind::caretStatus(c.blockNumber() + 1, c.positionInBlock() + 1,
                                                                      main_->ui.Editor->toPlainText().size()));
            }
            return false;
        }

    private:
        TfMain* main_;
    };
    ui.Editor->viewport()->installEventFilter(new CaretStatus(this));

    // chkWW on the utility page: word wrap of its rich edit.
    auto* chkWW = new QCheckBox(QStringLiteral("Word Wrap"), ui.reDebugUtil->parentWidget());
    chkWW->setObjectName(QStringLiteral("chkWW"));
    // The check box goes just before the rich edit only when its parent's layout is a box layout.
    // Its starting state follows the current wrap mode.
    if (auto* layout = qobject_cast<QBoxLayout*>(ui.reDebugUtil->parentWidget()->layout()))
        layout->insertWidget(layout->indexOf(ui.reDebugUtil), chkWW);
    chkWW->setChecked(ui.reDebugUtil->lineWrapMode() != QTextEdit::NoWrap);
    connect(chkWW, &QCheckBox::toggled, this, [this](bool wrap) {
        ui.reDebugUtil->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    });

    // pmDV, the example value's pop-up menu.
    ui.ebExample->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.ebExample, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu is built again on each request, and pmDVPopup sets which items are enabled
        // before it shows. miAltCS is connected to nothing.
        QMenu pmDV(this);
        QAction* aGetText = pmDV.addAction(QStringLiteral("Get/Set large text value"), this, &TfMain::aGetTextExecute);
        // The character set chooser comes with the encoding selection dialog; until then nothing opens.
        QAction* miAltCS = pmDV.addAction(QStringLiteral("Assign Alt Encoding to Value"));
        pmDVPopup(aGetText, miAltCS);
        pmDV.exec(ui.ebExample->mapToGlobal(pos));
    });

    // A drop colours the label, shows the cell text as its tooltip and tags the label with the
    // column. When a header exists, the column is also stored in its export settings under the
    // label's key; for example, dropping column 4 on stExVal stores ExExVal=4.
    auto* cellDrops = new CellDropFilter(this, [this](QLabel* label, int column, const QString& text) {
        static const std::pair<QLabel* Ui::fMain::*, const char*> keys[] = {
            {&Ui::fMain::lblImp, "ExImpNote"}, {&Ui::fMain::lblHL7, "ExLocNote"},
            {&Ui::fMain::stExVal, "ExExVal"},  {&Ui::fMain::lblRef, "ExRef"}};
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, HighlightColour());
        label->setPalette(p);
        label->setToolTip(text);
        label->setProperty(kColumnTag, column);
        if (TMsgStats* header = CurrentHeader())
            for (const auto& [member, key] : keys)
                if (ui.*member == label)
                    QvText::setValue(header->ExportParams, QString::fromLatin1(key), QString::number(column));
    });
    for (QLabel* label : {ui.lblImp, ui.lblHL7, ui.stExVal, ui.lblRef}) {
        label->setAcceptDrops(true);
        label->installEventFilter(cellDrops);
    }
}

// ---- note boxes -------------------------------------------------------------------------------------

void TfMain::memImpChange() { noteBoxChange(ui.memImp, &TMsgElement::SetUsageNote); }

void TfMain::memPredChange() { noteBoxChange(ui.memPred, &TMsgElement::SetPredicate); }

void TfMain::memHL7Change() {
    // The notes editor owns this note while it shows it; while open without it, nothing is kept.
    if (NotesEditor && !NotesEditor->noteKinds().contains(QStringLiteral("HL7Usage")))
        return;
    // The usage and predicate boxes have no such check and always write through.
    noteBoxChange(ui.memHL7, &TMsgElement::SetHL7Usage);
}

void TfMain::noteBoxChange(QPlainTextEdit* box, void (TMsgElement::*set)(const QString&)) {
    // With no edited node, nothing is written. The text is converted once, before setAttribute
    // applies the setter and refreshes the comparison.
    QvTreeNode* node = editedNode();
    if (!node)
        return;
    const QString text = boxCommaText(box);
    setAttribute(node, [&](TMsgElement& e) {
        (e.*set)(text);
        compareAgain(e);
    });
}

void TfMain::tvMsgChanging() {
    TMsgElement* e = TMsgElement::Of(CurrentNode.get());
    // No commit happens during batch selection, while the editors are being filled, or with no
    // element. These setters go to the element directly, not through setAttribute.
    if (BatchSelection || EditorsFilling || !e)
        return;
    const QStringList kinds = NotesEditor ? NotesEditor->noteKinds() : QStringList();
    struct Commit {
        const char* kind;
        QPlainTextEdit* box;
        void (TMsgElement::*set)(const QString&);
        bool applies;
    } commits[] = {
        {"Predicate", ui.memPred, &TMsgElement::SetPredicate, QvUsage::isConditional(e->Optionality())},
        {"UsageNote", ui.memImp, &TMsgElement::SetUsageNote, true},
        {"HL7Usage", ui.memHL7, &TMsgElement::SetHL7Usage, true},
    };
    for (const Commit& c : commits) {
        // The order matters: if the open editor shows Predicate and HL7Usage but not UsageNote,
        // Predicate is committed and the loop stops before HL7Usage.
        if (NotesEditor && !kinds.contains(QString::fromLatin1(c.kind)))
            return;  // the first kind the notes editor does not show ends the commit
        // Empty boxes are skipped, so emptying a box does not clear the note at this point.
        if (c.applies && !c.box->toPlainText().isEmpty())
            (e->*c.set)(boxCommaText(c.box));
    }
}

// ---- the notes editor -------------------------------------------------------------------------------

void TfMain::OpenNotesEditor(const QString& kind) {
    // Needs a selection. The header name is committed even when an editor is already open, and
    // only one editor exists at a time. The word list is read from the folder of the settings
    // file.
    if (!Document().MsgTree.selected())
        return;
    ebSpecnameEnter();
    if (NotesEditor)
        return;
    NotesEditor = new TfDocEd(notebookHost_.get(), &Settings(), this);
    NotesEditor->setWordListFile(QFileInfo(program_.settingsPath()).dir().filePath(QStringLiteral("QVNWords.txt")));
    NotesEditor->setRequestedKind(kind);
    NotesEditor->show();
}

void TfMain::LockNoteEditors(const QStringList& kinds) {
    // Locked boxes are disabled and shaded with the button colour darkened to 120%. Predicate and
    // ReviewNote are locked only with a selection, and unknown kinds are ignored.
    const QColor shadow = palette().color(QPalette::Button).darker(120);
    auto lock = [&](QWidget* w) {
        w->setEnabled(false);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, shadow);
        w->setPalette(p);
    };
    const bool selected = Document().MsgTree.selected() != nullptr;
    for (const QString& kind : kinds) {
        if (kind == u"HL7Usage")
            lock(ui.memHL7);
        else if (kind == u"UsageNote") {
            lock(ui.memImp);
            sbSpecImpNote->setEnabled(false);
        } else if (kind == u"Regex")
            lock(ui.leRegex);
        else if (kind == u"Description")
            lock(ui.ebDesc);
        else if (kind == u"Predicate" && selected)
            lock(ui.memPred);
        else if (kind == u"ReviewNote" && selected) {
            sbERN->setEnabled(false);
            sbPRN->setEnabled(false);
        }
    }
}

void TfMain::UnlockNoteEditors() {
    // Default palettes come back for these four boxes. memPred is not in this list and is
    // re-enabled below only for a conditional element. The review buttons return only once review
    // notes are enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.memHL7, ui.memImp, ui.leRegex, ui.ebDesc}) {
        w->setEnabled(true);
        w->setPalette(QPalette());
    }
    sbSpecImpNote->setEnabled(true);
    if (ReviewNotesEnabled) {
        sbPRN->setEnabled(true);
        sbERN->setEnabled(true);
    }
    QvTreeNode* node = Document().MsgTree.selected();
    if (!node)
        return;
    if (const TMsgElement* e = TMsgElement::Of(node); e && QvUsage::isConditional(e->Optionality())) {
        ui.memPred->setEnabled(true);
        ui.memPred->setPalette(QPalette());
    }
    // The details are shown again, so the boxes reflect notes changed in the editor.
    ShowElementDetails(node);
}

void TfMain::refreshNoteWindows() {
    // Open note windows reload from the current selection; closed ones are skipped.
    if (NotesEditor)
        NotesEditor->reEnter();
    if (DocLinkWindow)
        DocLinkWindow->leDocLinkClick();
}

// ---- header notes and review commands ----------------------------------------------------------------

void TfMain::EnableReviewNotes() {
    ReviewNotesEnabled = true;
    // The review buttons are found by matching the widget of each toolbar action. No path here
    // hides them again.
    for (QAction* a : ui.ControlBar1->actions())
        if (ui.ControlBar1->widgetForAction(a) == sbPRN || ui.ControlBar1->widgetForAction(a) == sbERN)
            a->setVisible(true);
}

void TfMain::sbSpecImpNoteClick() {
    if (TMsgStats* header = CurrentHeader())
        editHeaderNote(QStringLiteral("QVN Profile Implementation Note"), header->ImplementationNote, QString());
}

void TfMain::sbPRNClick() {
    // An empty review note starts with the date and time of the review.
    if (TMsgStats* header = CurrentHeader())
        editHeaderNote(QStringLiteral("QVN Profile Review Notes"), header->ReviewNote,
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u'\n');
}

void TfMain::editHeaderNote(const QString& caption, QString& note, const QString& whenEmpty) {
    // The note is stored as comma text and shown one item per line. An empty note starts with
    // whenEmpty, for example "2024-01-31 09:15:00\n" for a review. On cancel the note is
    // unchanged; on OK it is rewritten and the header name is committed.
    TfUseCase editor(Settings().EditorWordWrap, Settings().HiliteColor, this);
    editor.setWindowTitle(caption);
    editor.setText(note.isEmpty() ? whenEmpty : QvText::fromCommaText(note).join(u'\n'));
    if (ExecDialog(&editor) != QDialog::Accepted)
        return;
    note = QvText::commaText(editor.text().split(u'\n'));
    ebSpecnameEnter();
}

void TfMain::tbNoteDelClick() {
    TfEraseNotes dialog(&Document().MsgTree, CurrentHeader(), this);
    // The dialog works on the whole tree and the current header.
    ExecDialog(&dialog);
    // Erased review notes can take the findings again; the findings window is kept while hidden.
    if (remedList_ && dialog.reviewChecked())
        remedList_->ui.sbADDRVNote->setEnabled(true);
}

// ---- the example value's pop-up ----------------------------------------------------------------------

void TfMain::pmDVPopup(QAction* aGetText, QAction* miAltCS) {
    // Both items follow whether the example box is enabled. The encoding item also needs a
    // selected element of a text type.
    const bool enabled = ui.ebExample->isEnabled();
    const TMsgElement* e = TMsgElement::Of(Document().MsgTree.selected());
    aGetText->setEnabled(enabled);
    miAltCS->setEnabled(enabled && e && QvCharsetAssignment::isTextType(e->DataType()));
}

void TfMain::aGetTextExecute() {
    // Only fields have a value source. The editor shows the overflow example when it has one, and
    // the short example otherwise.
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(Document().MsgTree.selected()));
    if (!field)
        return;
    TValueSource& source = field->ValueSource();
    TfUseCase editor(Settings().EditorWordWrap, Settings().HiliteColor, this);
    editor.setWindowTitle(QStringLiteral("QVN Text Editor"));
    editor.setText(source.VSOflowExample.isEmpty() ? source.VSExample() : source.VSOflowExample);
    if (ExecDialog(&editor) != QDialog::Accepted)
        return;
    // The setter keeps texts over 80 characters as the overflow example.
    setAttribute(field->TreeNode(), [&](TMsgElement&) { source.SetVSExample(editor.text()); });
    // The box is refilled from the setter's result, not from the editor's text.
    ui.ebExample->setText(source.VSExample());
}

// ---- documents --------------------------------------------------------------------------------------

void TfMain::ShowDocument(int kind, const QString& path) {
    // A single shared viewer is reused; its address and mode are set before it shows.
    TfDocView* viewer = DocViewer();
    viewer->setAddress(path);
    viewer->setMode(kind);
    viewer->show();
}

void TfMain::muDocClick() {
    const TMsgElement* e = TMsgElement::Of(Document().MsgTree.selected());
    if (!e)
        return;
    const TMsgStats* header = CurrentHeader();
    // The library list, header lookup library (empty without a header), settings and lookup folder
    // decide the path. An empty result opens nothing.
    const QString document = QvHL7Lookup::documentPath(*e, header ? header->HL7LkUpLib : QString(),
                                                        QvActiveLibraries::program().ActiveLibraryList, Settings(), HL7LookupFolder);
    if (!document.isEmpty())
        ShowDocument(1, document);
}

void TfMain::ShowAttributeIndex(int kind) {
    // Nothing opens during batch selection. The window is created once, and its kind is changed on
    // every call before it shows and activates.
    if (BatchSelection)
        return;
    if (!AttributeIndexWindow) {
        AttributeIndexWindow = new TfRefVu(&Document().MsgTree,
                                           [this]() -> const TMsgElement* { return TMsgElement::Of(Document().MsgTree.selected()); },
                                           this);
        AttributeIndexWindow->selectNode = [this](QvTreeNode* node) {
            Document().MsgTree.setSelected(node);
            ShowElementDetails(node);
        };
    }
    AttributeIndexWindow->setKind(kind);
    AttributeIndexWindow->show();
    AttributeIndexWindow->FormActivate();
}

// ---- spreadsheet rows -------------------------------------------------------------------------------

void TfMain::stringGridDrop(QObject* source, const QPoint& pos) {
    // The drop point is mapped to a node of tvMsg. A source that is not a table, or empty space,
    // does nothing.
    auto* grid = qobject_cast<QTableWidget*>(source);
    QvTreeNode* node = QvTreeItemModel::nodeAt(ui.tvMsg->indexAt(pos));
    if (grid && node)
        TransferSpreadsheetRow(grid, node);
}

void TfMain::TransferSpreadsheetRow(QTableWidget* grid, QvTreeNode* node) {
    TMsgElement* e = TMsgElement::Of(node);
    TMsgStats* header = CurrentHeader();
    // Needs an element, a header and the user's confirmation. The grid's current row, not the
    // dropped row, is the one used.
    if (!e || !header || !QvNoteTransfer::confirmTransfer(*e))
        return;
    const int row = grid->currentRow();
    e->SetExcelRow(row);
    const QString elementColumn = QvText::valueOf(header->ExportParams, QStringLiteral("ExMsgElem"));
    // An empty or "-1" element column means none. Otherwise that cell gets the element's dotted
    // path and name.
    if (!elementColumn.isEmpty() && elementColumn != u"-1")
        grid->setItem(row, elementColumn.toInt(),
                      new QTableWidgetItem(e->GetPathRep(QStringLiteral(".")) + QStringLiteral(" - ") + e->Name()));
    using QvNoteTransfer::Target;
    struct Label {
        QLabel* label;
        const char* attribute;
        Target target;
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };
    const Label labels[] = {
        {ui.lblImp, "Implementation notes", Target::NoteBox, [this] { return ui.memImp->toPlainText(); },
         [this](const QString& t) { ui.memImp->setPlainText(t); }},
        {ui.lblHL7, "HL7/Local Element Definition", Target::NoteBox, [this] { return ui.memHL7->toPlainText(); },
         [this](const QString& t) { ui.memHL7->setPlainText(t); }},
        {ui.stExVal, "Example Value", Target::ValueBox, [this] { return ui.ebExample->text(); },
         [this](const QString& t) { ui.ebExample->setText(t); }},
        {ui.lblRef, "Reference", Target::ValueBox, [this] { return ui.ebRef->text(); },
         [this](const QString& t) { ui.ebRef->setText(t); }},
    };
    for (const Label& label : labels) {
        // Only labels a cell was dropped on in this session are mapped.
        const int column = label.label->property(kColumnTag).isValid() ? label.label->property(kColumnTag).toInt() : -1;
        if (column < 0)
            continue;
        const QTableWidgetItem* item = grid->item(row, column);
        // A missing cell reads as empty.
        const QString cell = item ? QvText::trim(item->text()) : QString();
        const QString existing = label.get();
        if (existing.isEmpty()) {
            // An empty box takes the cell without asking, even when the cell is empty too. Setting
            // a note box this way fires its textChanged, so the element's note is written as well.
            label.set(cell);
            continue;
        }
        TfAIR dialog(this);
        dialog.setTexts(QString::fromLatin1(label.attribute), existing, cell);
        if (ExecDialog(&dialog) != QDialog::Accepted)
            continue;
        const auto action = static_cast<QvNoteTransfer::Action>(int(dialog.action()));
        label.set(QvNoteTransfer::combine(existing, cell, action, label.target));
    }
}
