/*
 * Gives the profile page's note boxes, note tool windows, header notes, example pop-up and
 * spreadsheet-row transfer their behaviour in the main window. The constructor builds the buttons
 * and menu items, wires the boxes and labels, then offers the notes-editor callbacks to the frame
 * as a QvNotesService, which the destructor withdraws. Note-box edits go through editedNode() into
 * the selected element as comma text, and tvMsgChanging() commits the boxes into the element being
 * left. Tool windows are created on first use, kept in QPointer slots and reused. The notes editor
 * calls back through the QvNotebookHost overrides, which lock and unlock the page editors of the
 * kinds it shows.
 */
#include "editor/ui/QvNotesPart.h"

#include "editor/QvCharsetAssignment.h"
#include "editor/ui/QvEditCommands.h"
#include "libraries/ui/TfEncodSel.h"
#include "editor/QvNoteTransfer.h"
#include "editor/ui/QvElementEditing.h"
#include "editor/ui/TfAIR.h"
#include "editor/ui/TfDocEd.h"
#include "editor/ui/TfDocLink.h"
#include "editor/ui/TfEraseNotes.h"
#include "editor/ui/TfRNIndex.h"
#include "editor/ui/TfRefVu.h"
#include "editor/ui/TfTxtSrch.h"
#include "engine/profile/QvEditorState.h"
#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvHL7Lookup.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvText.h"
#include "platform/widgets/QvEventFilter.h"
#include "platform/widgets/QvFormStorage.h"
#include "platform/widgets/QvHighlightColour.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/TfUseCase.h"
#include "profileview/ui/QvProfileTreeView.h"

#include <QDateTime>
#include <QDragMoveEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// An empty box gives a null string rather than the comma text of one empty line; otherwise each
// line becomes one item, so "a\nb" is passed as the list ["a", "b"].
QString boxCommaText(const QPlainTextEdit* box) {
    const QString text = box->toPlainText();
    return text.isEmpty() ? QString() : QvText::commaText(text.split(u'\n'));
}

// Sets the comparison node the element already has, so its differences are found again with the
// edited notes; an element with no comparison node is left alone.
void compareAgain(TMsgElement& e) {
    if (e.ComparisonNode())
        e.SetComparisonNode(e.ComparisonNode());
}

// Runs a handler on double-clicks of a widget; the widget still gets them.
void onDoubleClick(QWidget* widget, std::function<void()> handler) {
    // Each call installs its own filter, so a widget given two handlers runs both; the handler is
    // moved into the filter's lambda.
    widget->installEventFilter(new QvEventFilter(widget, [handler = std::move(handler)](QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick)
            handler();
        return false;
    }));
}

// The first separator of a menu, or null: the end of its first section.
QAction* firstSeparator(QMenu* menu) {
    // Actions are scanned in menu order; the null result for a menu without a separator makes
    // insertAction append at the end.
    for (QAction* action : menu->actions())
        if (action->isSeparator())
            return action;
    return nullptr;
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
    // Every DragEnter and DragMove is consumed so the label's own handling never runs, but only
    // one carrying kCellMime is accepted; anything other than a drop passes on.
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
        // A drop without the cell format gives empty data, one empty part and so a rejected drop.
        // For "3\n12\nHello\nworld" the column is 3, the row 12 and the text "Hello\nworld",
        // because parts past the second are joined back with newlines.
        const QStringList parts = QString::fromUtf8(drop->mimeData()->data(kCellMime)).split(u'\n');
        bool columnOk = false, rowOk = false;
        const int column = parts.value(0).toInt(&columnOk);
        const int row = parts.value(1).toInt(&rowOk);
        // The row is only checked, not handed on; a malformed drop is still consumed without being
        // accepted.
        if (parts.size() >= 3 && columnOk && rowOk && column >= 0 && row >= 0) {
            // The cast holds because setupCellDrops installs this filter on labels only.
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

QvNotesPart::QvNotesPart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, QvIniFile& ini,
                         const QvActiveLibraries& libraries, const QString& wordListFile,
                         const QvProfilePageWidgets& page, QObject* parent)
    : QObject(parent),
      frame_(frame),
      document_(document),
      settings_(settings),
      ini_(ini),
      libraries_(libraries),
      wordListFile_(wordListFile),
      page_(page) {
    // Each setup step adds widgets or menu items that later handlers reach through the page and
    // the members it sets.
    setupNoteBoxes();
    setupToolButtons();
    setupToolsMenu();
    setupTreeMenu();
    setupExampleMenu();
    setupCellDrops();
    // The callbacks capture this, so the service is offered only after setup and withdrawn in the
    // destructor, before the part's members go away.
    service_.openNotesEditor = [this](const QString& kind) { OpenNotesEditor(kind); };
    service_.showAttributeIndex = [this](int kind) { ShowAttributeIndex(kind); };
    service_.selectionLeaving = [this] { tvMsgChanging(); };
    service_.showStandardDocument = [this] { muDocClick(); };
    service_.gridDrop = [this](QObject* grid, const QPoint& pos) { stringGridDrop(grid, pos); };
    frame.offer(&service_);
}

QvNotesPart::~QvNotesPart() { frame_.withdraw(&service_); }

void QvNotesPart::setupNoteBoxes() {
    // textChanged also fires when the page is filled from a node; noteBoxChange then finds no
    // edited node and writes nothing.
    connect(page_.memImp, &QPlainTextEdit::textChanged, this, &QvNotesPart::memImpChange);
    connect(page_.memPred, &QPlainTextEdit::textChanged, this, &QvNotesPart::memPredChange);
    connect(page_.memHL7, &QPlainTextEdit::textChanged, this, &QvNotesPart::memHL7Change);
    // A QPlainTextEdit receives its mouse events on its viewport, so the filter goes there;
    // leRegex is a line edit and takes it directly.
    onDoubleClick(page_.memImp->viewport(), [this] { OpenNotesEditor(QStringLiteral("UsageNote")); });
    onDoubleClick(page_.memHL7->viewport(), [this] { OpenNotesEditor(QStringLiteral("HL7Usage")); });
    onDoubleClick(page_.memPred->viewport(), [this] { OpenNotesEditor(QStringLiteral("Predicate")); });
    onDoubleClick(page_.leRegex, [this] {
        // In batch mode the double-click applies the batch instead (batch selection mode).
        if (!batchSelection())
            OpenNotesEditor(QStringLiteral("Regex"));
    });
}

void QvNotesPart::setupToolButtons() {
    QWidget* bar = page_.ControlBar1;
    // The buttons are parented to the bar and kept in public fields, which LockNoteEditors,
    // UnlockNoteEditors and EnableReviewNotes use later.
    sbSpecImpNote = new QToolButton(bar);
    sbSpecImpNote->setObjectName(QStringLiteral("sbSpecImpNote"));
    sbSpecImpNote->setText(QStringLiteral("Implementation note"));
    sbPRN = new QToolButton(bar);
    sbPRN->setObjectName(QStringLiteral("sbPRN"));
    sbPRN->setToolTip(QStringLiteral("Review Note"));
    sbPRN->setText(QStringLiteral("PRN"));
    sbERN = new QToolButton(bar);
    sbERN->setObjectName(QStringLiteral("sbERN"));
    sbERN->setToolTip(QStringLiteral("Add review Note"));
    sbERN->setText(QStringLiteral("ERN"));
    auto* tbTxSrch = new QToolButton(bar);
    tbTxSrch->setObjectName(QStringLiteral("tbTxSrch"));
    tbTxSrch->setToolTip(QStringLiteral("Find text in QVN libraries"));
    tbTxSrch->setText(QStringLiteral("Text Search"));
    // The buttons follow the bar's last profile command, in this order.
    const QList<QAction*> actions = page_.ControlBar1->actions();
    // value() gives null past the end, so when ControlBar1Last is the bar's last action the
    // buttons are appended; if it is not on the bar, indexOf gives -1 and the buttons go first.
    QAction* before = actions.value(actions.indexOf(page_.ControlBar1Last) + 1);
    for (QToolButton* b : {sbSpecImpNote, sbPRN, sbERN, tbTxSrch}) {
        // A widget on a toolbar is shown and hidden through the action insertWidget returns, which
        // is why visibility is set on it.
        QAction* action = page_.ControlBar1->insertWidget(before, b);
        // The review buttons show once "Enable Review Notes" asks for them.
        action->setVisible(b != sbPRN && b != sbERN);
    }
    connect(sbSpecImpNote, &QToolButton::clicked, this, &QvNotesPart::sbSpecImpNoteClick);
    connect(sbPRN, &QToolButton::clicked, this, &QvNotesPart::sbPRNClick);
    connect(sbERN, &QToolButton::clicked, this, [this] { OpenNotesEditor(QStringLiteral("ReviewNote")); });
    connect(tbTxSrch, &QToolButton::clicked, this, &QvNotesPart::openTextSearch);
}

void QvNotesPart::setupTreeMenu() {
    QMenu* tree = frame_.menu(QStringLiteral("Tree"));
    muDoc = new QAction(QStringLiteral("HL7 Lookup"), this);
    muDoc->setObjectName(QStringLiteral("muDoc"));
    // value(0) is null for an empty menu, which appends; otherwise muDoc becomes the first item.
    tree->insertAction(tree->actions().value(0), muDoc);
    connect(muDoc, &QAction::triggered, this, &QvNotesPart::muDocClick);
    // With no editing part or no shown state, muDoc keeps its previous enabled state.
    connect(&frame_, &QvMainFrame::elementShown, this, [this] {
        const QvElementEditing* editing = frame_.find<QvElementEditing>();
        if (const QvEditorState* state = editing && editing->shownState ? editing->shownState() : nullptr)
            muDoc->setEnabled(state->hl7LookupEnabled);
    });
    QAction* docLinks = new QAction(QStringLiteral("View/Add/Edit Doc Links"), tree);
    tree->insertAction(firstSeparator(tree), docLinks);
    connect(docLinks, &QAction::triggered, this, &QvNotesPart::openDocLinks);
}

void QvNotesPart::setupToolsMenu() {
    QMenu* tools = frame_.menu(QStringLiteral("Tools"));
    tools->addSeparator();
    // The items go after a new separator at the end of the Tools menu; the empty kind opens every
    // tab.
    tools->addAction(QStringLiteral("Annotation Notebook"), this, [this] { OpenNotesEditor(QString()); });
    tools->addAction(QStringLiteral("Enable Review Notes"), this, &QvNotesPart::EnableReviewNotes);
    tools->addAction(QStringLiteral("Review Note Index"), this, &QvNotesPart::openReviewIndex);
    tools->addAction(QStringLiteral("Remove Notes"), this, &QvNotesPart::tbNoteDelClick);
    tools->addAction(QStringLiteral("Text Search"), this, &QvNotesPart::openTextSearch);
}

// pmDV, the example value's pop-up menu, shown over ebExample.
void QvNotesPart::setupExampleMenu() {
    QMenu* pmDV = frame_.menu(QStringLiteral("Example"));
    // A custom context menu gives positions in ebExample's coordinates, which are mapped to the
    // screen for the pop-up.
    page_.ebExample->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page_.ebExample, &QWidget::customContextMenuRequested, pmDV,
            [this, pmDV](const QPoint& pos) { pmDV->popup(page_.ebExample->mapToGlobal(pos)); });
    QAction* aGetText = pmDV->addAction(QStringLiteral("Get/Set large text value"), this, &QvNotesPart::aGetTextExecute);
    aGetText->setObjectName(QStringLiteral("aGetText"));
    QAction* miAltCS = pmDV->addAction(QStringLiteral("Assign Alt Encoding to Value"), this, &QvNotesPart::miAltCSClick);
    miAltCS->setObjectName(QStringLiteral("miAltCS"));
    // Enabled for text values when the pop-up shows.
    miAltCS->setEnabled(false);
    // The items are re-enabled each time the pop-up opens, so they follow the current element and
    // box.
    connect(pmDV, &QMenu::aboutToShow, this, [this, aGetText, miAltCS] { pmDVPopup(aGetText, miAltCS); });
}

void QvNotesPart::setupCellDrops() {
    // A drop highlights the label, shows the cell text as its tool tip and tags it with the
    // column. With a current header it also records the column in ExportParams under the label's
    // key, so dropping column 4 on stExVal sets ExExVal to 4.
    auto* cellDrops = new CellDropFilter(this, [this](QLabel* label, int column, const QString& text) {
        const std::pair<QLabel*, const char*> keys[] = {
            {page_.lblImp, "ExImpNote"}, {page_.lblHL7, "ExLocNote"}, {page_.stExVal, "ExExVal"}, {page_.lblRef, "ExRef"}};
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QvHighlight::colour(settings_.HiliteColor));
        label->setPalette(p);
        label->setToolTip(text);
        label->setProperty(kColumnTag, column);
        if (TMsgStats* header = document_.CurrentHeader())
            for (const auto& [keyLabel, key] : keys)
                if (keyLabel == label)
                    QvText::setValue(header->ExportParams, QString::fromLatin1(key), QString::number(column));
    });
    // All four labels share one filter, which tells them apart by the watched object.
    for (QLabel* label : {page_.lblImp, page_.lblHL7, page_.stExVal, page_.lblRef}) {
        label->setAcceptDrops(true);
        label->installEventFilter(cellDrops);
    }
}

// The tree view's top-level window is the parent of the tool windows and dialogs.
QWidget* QvNotesPart::window() const { return page_.tvMsg->window(); }

void QvNotesPart::selectAndShow(QvTreeNode* node) {
    document_.MsgTree.setSelected(node);
    frame_.showElementDetails(node);
}

bool QvNotesPart::batchSelection() const {
    const QvElementEditing* editing = frame_.find<QvElementEditing>();
    return editing && editing->batchSelection();
}

// Null while the editors are filled or collect batch values, so those edits never reach an
// element.
QvTreeNode* QvNotesPart::editedNode() const {
    const QvElementEditing* editing = frame_.find<QvElementEditing>();
    if (editing && (editing->filling() || editing->batchSelection()))
        return nullptr;
    return document_.MsgTree.selected();
}

// ---- the tool windows -------------------------------------------------------------------------------

void QvNotesPart::openTextSearch() {
    // The QPointer turns null when the window is destroyed, so the next call builds a fresh one;
    // an existing window is only shown and raised.
    if (!TextSearchWindow) {
        TextSearchWindow = new TfTxtSrch(window());
        TextSearchWindow->activeLibraries = libraries_.ActiveLibraryList;
        TextSearchWindow->tableFile = settings_.HL7Table;
        // A callback rather than values, so the search reads the library folder, tree, header and
        // spec name when the window asks.
        TextSearchWindow->sources = [this] {
            QvTextSearchParams params;
            params.libraryFolder = LibraryFolder(settings_);
            params.tree = &document_.MsgTree;
            params.header = document_.CurrentHeader();
            params.specNameBox = page_.ebSpecname->text();
            return params;
        };
        TextSearchWindow->selectNode = [this](QvTreeNode* node) { selectAndShow(node); };
        // Size is stored and restored in the ini file under the "fTxtSrch\\" prefix.
        QvFormStorage::keepPlacement(ini_, TextSearchWindow, QStringLiteral("fTxtSrch\\"), QvFormStorage::Keep::Size);
    }
    TextSearchWindow->show();
    TextSearchWindow->raise();
}

void QvNotesPart::openReviewIndex() {
    if (!ReviewIndexWindow) {
        ReviewIndexWindow = new TfRNIndex(&document_.MsgTree, window());
        ReviewIndexWindow->selectNode = [this](QvTreeNode* node) { selectAndShow(node); };
    }
    ReviewIndexWindow->show();
}

void QvNotesPart::openDocLinks() {
    if (!DocLinkWindow) {
        // The window gets a getter instead of an element, so it follows the selection.
        DocLinkWindow = new TfDocLink([this] { return TMsgElement::Of(document_.MsgTree.selected()); }, window());
        QvFormStorage::keepPlacement(ini_, DocLinkWindow, QStringLiteral("fDocLink\\"), QvFormStorage::Keep::Size);
    }
    frame_.showElementDetails(document_.MsgTree.selected());
    DocLinkWindow->show();
}

// ---- note boxes -------------------------------------------------------------------------------------

void QvNotesPart::memImpChange() { noteBoxChange(page_.memImp, &TMsgElement::SetUsageNote); }

void QvNotesPart::memPredChange() { noteBoxChange(page_.memPred, &TMsgElement::SetPredicate); }

void QvNotesPart::memHL7Change() {
    // The notes editor owns this note while it shows it; while open without it, nothing is kept.
    if (NotesEditor && !NotesEditor->noteKinds().contains(QStringLiteral("HL7Usage")))
        return;
    noteBoxChange(page_.memHL7, &TMsgElement::SetHL7Usage);
}

// With no element to edit nothing happens; otherwise every change writes the box's comma text,
// compares again and marks the profile modified.
void QvNotesPart::noteBoxChange(QPlainTextEdit* box, void (TMsgElement::*set)(const QString&)) {
    TMsgElement* e = TMsgElement::Of(editedNode());
    if (!e)
        return;
    (e->*set)(boxCommaText(box));
    compareAgain(*e);
    frame_.markModified();
}

// Takes the editing part's current node, the one being left, rather than the tree's selection.
void QvNotesPart::tvMsgChanging() {
    const QvElementEditing* editing = frame_.find<QvElementEditing>();
    TMsgElement* e = editing ? TMsgElement::Of(editing->currentNode()) : nullptr;
    if (!e || editing->batchSelection() || editing->filling())
        return;
    const QStringList kinds = NotesEditor ? NotesEditor->noteKinds() : QStringList();
    struct Commit {
        const char* kind;
        QPlainTextEdit* box;
        void (TMsgElement::*set)(const QString&);
        bool applies;
    } commits[] = {
        {"Predicate", page_.memPred, &TMsgElement::SetPredicate, QvUsage::isConditional(e->Optionality())},
        {"UsageNote", page_.memImp, &TMsgElement::SetUsageNote, true},
        {"HL7Usage", page_.memHL7, &TMsgElement::SetHL7Usage, true},
    };
    // Without a notes editor all three commits run. With one showing ["Predicate", "HL7Usage"],
    // Predicate commits and UsageNote ends the loop, so HL7Usage is not committed. No modified
    // mark is set here.
    for (const Commit& c : commits) {
        if (NotesEditor && !kinds.contains(QString::fromLatin1(c.kind)))
            return;  // the first kind the notes editor does not show ends the commit
        if (c.applies && !c.box->toPlainText().isEmpty())
            (e->*c.set)(boxCommaText(c.box));
    }
}

// ---- the notes editor -------------------------------------------------------------------------------

void QvNotesPart::OpenNotesEditor(const QString& kind) {
    // Nothing without a selection; the profile is marked modified even when the editor is already
    // open, and an open editor is not given the new kind.
    if (!document_.MsgTree.selected())
        return;
    frame_.markModified();
    if (NotesEditor)
        return;
    // The part passes itself as the editor's host through its private QvNotebookHost base.
    NotesEditor = new TfDocEd(this, &settings_, window());
    NotesEditor->setWordListFile(wordListFile_);
    NotesEditor->setRequestedKind(kind);
    NotesEditor->show();
}

TMsgElement* QvNotesPart::notebookElement() { return TMsgElement::Of(document_.MsgTree.selected()); }

TMsgStats* QvNotesPart::notebookHeader() { return document_.CurrentHeader(); }

void QvNotesPart::notebookHeaderEdit() { frame_.markModified(); }

void QvNotesPart::notebookClosed() {
    // Cleared first, so memHL7Change writes HL7Usage from its box again.
    NotesEditor.clear();
    // Differences against a comparison profile are found again with the edited notes.
    if (TMsgElement* e = notebookElement())
        compareAgain(*e);
}

void QvNotesPart::LockNoteEditors(const QStringList& kinds) {
    // darker(120) divides the button colour's value by 1.2, so a value of 240 becomes 200.
    const QColor shadow = window()->palette().color(QPalette::Button).darker(120);
    auto lock = [&](QWidget* w) {
        w->setEnabled(false);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, shadow);
        w->setPalette(p);
    };
    // The predicate box and review buttons are locked only while a node is selected; the review
    // buttons are disabled but not recoloured.
    const bool selected = document_.MsgTree.selected() != nullptr;
    for (const QString& kind : kinds) {
        if (kind == u"HL7Usage")
            lock(page_.memHL7);
        else if (kind == u"UsageNote") {
            lock(page_.memImp);
            sbSpecImpNote->setEnabled(false);
        } else if (kind == u"Regex")
            lock(page_.leRegex);
        else if (kind == u"Description")
            lock(page_.ebDesc);
        else if (kind == u"Predicate" && selected)
            lock(page_.memPred);
        else if (kind == u"ReviewNote" && selected) {
            sbERN->setEnabled(false);
            sbPRN->setEnabled(false);
        }
    }
}

void QvNotesPart::UnlockNoteEditors() {
    // Resetting to a default QPalette drops the shadow set by LockNoteEditors.
    for (QWidget* w : std::initializer_list<QWidget*>{page_.memHL7, page_.memImp, page_.leRegex, page_.ebDesc}) {
        w->setEnabled(true);
        w->setPalette(QPalette());
    }
    sbSpecImpNote->setEnabled(true);
    // The review buttons stay disabled when review notes were never enabled.
    if (ReviewNotesEnabled) {
        sbPRN->setEnabled(true);
        sbERN->setEnabled(true);
    }
    QvTreeNode* node = document_.MsgTree.selected();
    // Without a selection the predicate box stays locked and no details are shown.
    if (!node)
        return;
    // The predicate box is re-enabled only for a conditional element.
    if (const TMsgElement* e = TMsgElement::Of(node); e && QvUsage::isConditional(e->Optionality())) {
        page_.memPred->setEnabled(true);
        page_.memPred->setPalette(QPalette());
    }
    frame_.showElementDetails(node);
}

void QvNotesPart::refreshNoteWindows() {
    if (NotesEditor)
        NotesEditor->reEnter();
    if (DocLinkWindow)
        DocLinkWindow->leDocLinkClick();
}

// ---- header notes and review commands ----------------------------------------------------------------

void QvNotesPart::EnableReviewNotes() {
    // The flag is read by UnlockNoteEditors. The actions are found through their widgets because
    // setupToolButtons kept only the buttons.
    ReviewNotesEnabled = true;
    QToolBar* bar = page_.ControlBar1;
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == sbPRN || bar->widgetForAction(a) == sbERN)
            a->setVisible(true);
}

// Nothing happens without a current header.
void QvNotesPart::sbSpecImpNoteClick() {
    if (TMsgStats* header = document_.CurrentHeader())
        editHeaderNote(QStringLiteral("QVN Profile Implementation Note"), header->ImplementationNote, QString());
}

void QvNotesPart::sbPRNClick() {
    // An empty review note starts with the date and time of the review.
    if (TMsgStats* header = document_.CurrentHeader())
        editHeaderNote(QStringLiteral("QVN Profile Review Notes"), header->ReviewNote,
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u'\n');
}

// The note is stored as comma text and edited one item per line; a cancel leaves it and the
// modified flag as they were.
void QvNotesPart::editHeaderNote(const QString& caption, QString& note, const QString& whenEmpty) {
    TfUseCase editor(settings_.EditorWordWrap, settings_.HiliteColor, window());
    editor.setWindowTitle(caption);
    editor.setText(note.isEmpty() ? whenEmpty : QvText::fromCommaText(note).join(u'\n'));
    if (frame_.execDialog(editor) != QDialog::Accepted)
        return;
    // The result is written straight into the header's field through the reference.
    note = QvText::commaText(editor.text().split(u'\n'));
    frame_.markModified();
}

void QvNotesPart::tbNoteDelClick() {
    // The signal depends only on the dialog's review check, read after the modal run whatever its
    // result.
    TfEraseNotes dialog(&document_.MsgTree, document_.CurrentHeader(), window());
    frame_.execDialog(dialog);
    if (dialog.reviewChecked())
        Q_EMIT reviewNotesErased();
}

// ---- the example value's pop-up ----------------------------------------------------------------------

void QvNotesPart::pmDVPopup(QAction* aGetText, QAction* miAltCS) {
    // A disabled example box disables both items; the encoding item also needs a selected element
    // of a text type.
    const bool enabled = page_.ebExample->isEnabled();
    const TMsgElement* e = TMsgElement::Of(document_.MsgTree.selected());
    aGetText->setEnabled(enabled);
    miAltCS->setEnabled(enabled && e && QvCharsetAssignment::isTextType(e->DataType()));
}

// The element's own character set; MSH-18's repetitions follow the sets in use. After "Remove" the
// assignment runs with no set, which tidies MSH-18 up.
void QvNotesPart::miAltCSClick() {
    // Only a field of a text type goes on; other nodes leave the command silent.
    QvTreeNode* node = document_.MsgTree.selected();
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(node));
    if (!field || !QvCharsetAssignment::isTextType(field->DataType()))
        return;
    const TMsgStats* header = document_.CurrentHeader();
    // Without a header the dialog gets an empty storage reference.
    TfEncodSel dialog(header ? header->HL7TableStg : QvStorageRef(), *field, frame_.dialogParent());
    // A choice needs OK and a non-empty set; "Remove" also goes on, with an empty chosen() set.
    const bool chosen = frame_.execDialog(dialog) == QDialog::Accepted && !dialog.chosen().isEmpty();
    if (!chosen && !dialog.removed())
        return;
    const QvEditCommands* commands = frame_.find<QvEditCommands>();
    // Without the edit-commands part, or its callbacks, the defaults are a default
    // QvFieldInsertion and false.
    const QvFieldInsertion values = commands && commands->fieldValues ? commands->fieldValues() : QvFieldInsertion{};
    const bool inUse = commands && commands->inUseChecked && commands->inUseChecked();
    // The node reference is taken before the tree update, so the selection is restored afterwards
    // only when it still holds a node.
    const QvNodeRef selected(node);
    // The assignment runs between beginUpdate and endUpdate on the tree.
    document_.MsgTree.beginUpdate();
    QvCharsetAssignment::assign(document_.MsgTree, *field, dialog.chosen(), values, inUse, settings_.AutoSGConsol);
    document_.MsgTree.endUpdate();
    frame_.markModified();
    if (selected) {
        document_.MsgTree.setSelected(selected.get());
        frame_.showElementDetails(selected.get());
    }
}

void QvNotesPart::aGetTextExecute() {
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(document_.MsgTree.selected()));
    if (!field)
        return;
    TValueSource& source = field->ValueSource();
    TfUseCase editor(settings_.EditorWordWrap, settings_.HiliteColor, window());
    editor.setWindowTitle(QStringLiteral("QVN Text Editor"));
    // A stored overflow example is edited in preference to the short example.
    editor.setText(source.VSOflowExample.isEmpty() ? source.VSExample() : source.VSOflowExample);
    if (frame_.execDialog(editor) != QDialog::Accepted)
        return;
    // The setter keeps texts over 80 characters as the overflow example.
    source.SetVSExample(editor.text());
    frame_.markModified();
    // The box shows what VSExample() gives after the setter, which may differ from the text just
    // typed.
    page_.ebExample->setText(source.VSExample());
}

// ---- documents --------------------------------------------------------------------------------------

void QvNotesPart::muDocClick() {
    // Nothing happens without a selected element.
    const TMsgElement* e = TMsgElement::Of(document_.MsgTree.selected());
    if (!e)
        return;
    const TMsgStats* header = document_.CurrentHeader();
    // The header's lookup library, or an empty one without a header, is passed with the active
    // libraries, the settings and HL7LookupFolder.
    const QString document = QvHL7Lookup::documentPath(*e, header ? header->HL7LkUpLib : QString(),
                                                        libraries_.ActiveLibraryList, settings_, HL7LookupFolder);
    // An empty path means no document was found, and nothing is shown.
    if (!document.isEmpty())
        frame_.showDocument(1, document);
}

void QvNotesPart::ShowAttributeIndex(int kind) {
    // The index is not opened in batch mode.
    if (batchSelection())
        return;
    if (!AttributeIndexWindow) {
        // The window gets the tree and a getter for the selected element, so it follows the
        // selection.
        AttributeIndexWindow = new TfRefVu(
            &document_.MsgTree, [this]() -> const TMsgElement* { return TMsgElement::Of(document_.MsgTree.selected()); },
            window());
        AttributeIndexWindow->selectNode = [this](QvTreeNode* node) { selectAndShow(node); };
    }
    // The kind is set on each call, so a reused window switches to the kind asked for.
    AttributeIndexWindow->setKind(kind);
    AttributeIndexWindow->show();
    AttributeIndexWindow->FormActivate();
}

// ---- spreadsheet rows -------------------------------------------------------------------------------

void QvNotesPart::stringGridDrop(QObject* source, const QPoint& pos) {
    // A source that is not a QTableWidget, or a point off any node, ends the drop quietly.
    auto* grid = qobject_cast<QTableWidget*>(source);
    QvTreeNode* node = QvTreeItemModel::nodeAt(page_.tvMsg->indexAt(pos));
    if (grid && node)
        TransferSpreadsheetRow(grid, node);
}

void QvNotesPart::TransferSpreadsheetRow(QTableWidget* grid, QvTreeNode* node) {
    TMsgElement* e = TMsgElement::Of(node);
    TMsgStats* header = document_.CurrentHeader();
    // The transfer needs an element, a current header and the user's confirmation.
    if (!e || !header || !QvNoteTransfer::confirmTransfer(*e))
        return;
    // The grid's current row is used, and the element records it.
    const int row = grid->currentRow();
    e->SetExcelRow(row);
    const QString elementColumn = QvText::valueOf(header->ExportParams, QStringLiteral("ExMsgElem"));
    // When an element column is set and not "-1", that cell gets the element's dotted path, " - "
    // and its name.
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
    const QvProfilePageWidgets& w = page_;
    const Label labels[] = {
        {w.lblImp, "Implementation notes", Target::NoteBox, [&w] { return w.memImp->toPlainText(); },
         [&w](const QString& t) { w.memImp->setPlainText(t); }},
        {w.lblHL7, "HL7/Local Element Definition", Target::NoteBox, [&w] { return w.memHL7->toPlainText(); },
         [&w](const QString& t) { w.memHL7->setPlainText(t); }},
        {w.stExVal, "Example Value", Target::ValueBox, [&w] { return w.ebExample->text(); },
         [&w](const QString& t) { w.ebExample->setText(t); }},
        {w.lblRef, "Reference", Target::ValueBox, [&w] { return w.ebRef->text(); },
         [&w](const QString& t) { w.ebRef->setText(t); }},
    };
    // Each label maps the row's cell onto its box, and the labels are worked in the order listed.
    for (const Label& label : labels) {
        // Only labels a cell was dropped on in this session are mapped.
        const int column = label.label->property(kColumnTag).isValid() ? label.label->property(kColumnTag).toInt() : -1;
        if (column < 0)
            continue;
        const QTableWidgetItem* item = grid->item(row, column);
        // A missing cell gives an empty string, which an empty box takes as it is.
        const QString cell = item ? QvText::trim(item->text()) : QString();
        const QString existing = label.get();
        if (existing.isEmpty()) {
            label.set(cell);
            continue;
        }
        // A box that already holds text goes through the dialog; a cancel keeps that text and
        // moves on to the next label.
        TfAIR dialog(window());
        dialog.setTexts(QString::fromLatin1(label.attribute), existing, cell);
        if (frame_.execDialog(dialog) != QDialog::Accepted)
            continue;
        // The dialog's choice is passed by its integer value as a QvNoteTransfer::Action, and
        // combine merges the texts according to the box's target.
        const auto action = static_cast<QvNoteTransfer::Action>(int(dialog.action()));
        label.set(QvNoteTransfer::combine(existing, cell, action, label.target));
    }
}
