/*
 * Binds the data type maintenance window to a QvDataTypeEditor, and data flows both ways.
 * refresh() copies the editor's file fields, type list and selected component row into the
 * widgets. takeFields() and storeRow() copy them back: the file fields go into editor_.fields, and
 * the shown top-level row goes through editor_.storeRow. Most commands run takeFields (and
 * storeRow when a row could be lost), then an editor call, then refresh, so no typed text is lost
 * and the view matches the model. loading_ is set while the widgets are filled, so change signals
 * neither mark edits nor check patterns halfway through a fill.
 */
#include "libraries/ui/TfDTMaint.h"

#include "libraries/ui/TfDTMne.h"
#include "model/element/TMEField.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvHighlightColour.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "platform/widgets/TfUseCase.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>

namespace {

const QString kLibraryFilter = QStringLiteral("Data Type Files (*.mdf);;All Files (*.*)");

// Starting from the parent's palette means a field that is not highlighted loses any earlier
// highlight instead of keeping it.
void paint(QWidget* field, bool highlighted, int hiliteColor) {
    QPalette look = field->parentWidget()->palette();
    if (highlighted)
        look.setColor(QPalette::Base, QvHighlight::colour(hiliteColor));
    field->setPalette(look);
}

// Checks pattern and, with a valid one, the example: false for an invalid pattern.
bool checkPattern(QLineEdit* pattern, QLineEdit* example, bool caseLess, int hiliteColor) {
    QvRegex regex;
    // An empty pattern counts as valid and is never compiled, so an empty field is never
    // highlighted.
    const bool valid = pattern->text().isEmpty() || regex.compile(pattern->text(), caseLess);
    paint(pattern, !valid, hiliteColor);
    // The example is highlighted only when the pattern is valid, both fields have text and
    // regex.exactMatch rejects the example; an invalid pattern highlights the pattern field alone.
    paint(example, valid && !pattern->text().isEmpty() && !example->text().isEmpty() && !regex.exactMatch(example->text()),
          hiliteColor);
    return valid;
}

}  // namespace

TfDTMaint::TfDTMaint(const Options& options, QWidget* parent)
    : QDialog(parent), options_(options), editor_(options.libraryFolder, options.allowExpunge) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // The binder needs ui.tvDT, so it is made after setupUi; it views the editor's definition
    // tree.
    binder_ = std::make_unique<QvTreeViewBinder>(ui.tvDT, editor_.definition());
    // The combo entries are added in usages_ order, so a combo index picks the matching usages_
    // entry in showRow and storeRow.
    FillUsageList(4, usages_);
    for (const QvUsageListEntry& usage : usages_)
        ui.cbOpt->addItem(usage.Text);
    // The deleted checkbox is shown only when expunging is allowed.
    ui.chkDelDT->setVisible(options.allowExpunge);
    ui.sbAdd->setEnabled(false);
    // The default runs nested dialogs modally; like askFile, it can be replaced.
    runDialog = [](QDialog& dialog) { return dialog.exec(); };
    // The menus must exist before the first refresh, which enables the Data Type actions and fills
    // muEdit.
    makeMenus();
    connectFields();
    refresh();
}

// The binder goes before the editor's tree.
TfDTMaint::~TfDTMaint() { binder_.reset(); }

void TfDTMaint::makeMenus() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mmDTMaint"));
    // Setting the bar through the layout puts it above the form's widgets.
    layout()->setMenuBar(menuBar);
    QMenu* file = menuBar->addMenu(QStringLiteral("File"));
    // Each menu command takes the widget fields first, so the editor works on the current text.
    FileNew = file->addAction(QStringLiteral("New"), this, [this] {
        takeFields();
        editor_.fileNew();
        refresh();
        ui.eVer->setFocus();
    });
    FileOpen = file->addAction(QStringLiteral("Open"), this, &TfDTMaint::FileOpenClick);
    FileRestore = file->addAction(QStringLiteral("Restore Backup"), this, &TfDTMaint::FileRestoreClick);
    FileSave = file->addAction(QStringLiteral("Save"), this, &TfDTMaint::FileSaveClick);
    FileSaveAs = file->addAction(QStringLiteral("Save As"), this, &TfDTMaint::FileSaveAsClick);
    FileExit = file->addAction(QStringLiteral("Exit"), this, &QWidget::close);
    QMenu* type = menuBar->addMenu(QStringLiteral("Data Type"));
    type->setObjectName(QStringLiteral("muDT"));
    DTNew = type->addAction(QStringLiteral("New"), this, [this] { newType(false); });
    muEdit = type->addMenu(QStringLiteral("Edit"));
    muEdit->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    DTClone = type->addAction(QStringLiteral("Clone"), this, [this] { newType(true); });
    DTSave = type->addAction(QStringLiteral("Save"), this, &TfDTMaint::DTSaveClick);
    DTDelete = type->addAction(QStringLiteral("Delete"), this, [this] {
        takeFields();
        editor_.deleteType(true);
        refresh();
    });
    DTUndelete = type->addAction(QStringLiteral("Undelete"), this, [this] {
        takeFields();
        editor_.deleteType(false);
        refresh();
    });
    DTClear = type->addAction(QStringLiteral("Clear"), this, &TfDTMaint::DTClearClick);
    // The action is always created; refresh enables it only when allowExpunge is set.
    DTExpunge = type->addAction(QStringLiteral("Expunge"), this, [this] {
        takeFields();
        editor_.expungeType();
        refresh();
    });
    DTInitRegex = type->addAction(QStringLiteral("Init Regex"), this, &TfDTMaint::DTInitRegexClick);
    DTInitRegex->setToolTip(QStringLiteral("Initialize Regex for data types"));
}

void TfDTMaint::connectFields() {
    // "touched" marks file-level fields (version, name, type pattern and example, usage) and
    // "edited" marks component row fields. Both ignore signals while loading_ is set, so refresh
    // never sets the flags.
    const auto touched = [this] {
        if (!loading_)
            editor_.fileTouched = true;
    };
    const auto edited = [this] {
        if (!loading_)
            editor_.componentEdited = true;
    };
    for (QLineEdit* field : {ui.eVer, ui.eCName, ui.leRegExPat, ui.lePVal})
        connect(field, &QLineEdit::textEdited, this, touched);
    connect(ui.mUsage, &QPlainTextEdit::textChanged, this, touched);
    for (QLineEdit* field : {ui.eName, ui.eLen, ui.eTable, ui.eVal, ui.leRegExp, ui.eRef})
        connect(field, &QLineEdit::textEdited, this, edited);
    for (QPlainTextEdit* field : {ui.memPred, ui.memcom})
        connect(field, &QPlainTextEdit::textChanged, this, edited);
    // Renaming the shown row updates its tree node at once; a blank name is not copied into the
    // tree.
    connect(ui.eName, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QvTreeNode* node = shownRow_.get(); node && !text.trimmed().isEmpty())
            node->setText(text.trimmed());
    });
    // Return in the mnemonic field moves focus to the name field.
    connect(ui.eMne, &QLineEdit::returnPressed, ui.eCName, qOverload<>(&QWidget::setFocus));
    connect(ui.leRegExPat, &QLineEdit::textChanged, this, &TfDTMaint::checkPatterns);
    connect(ui.lePVal, &QLineEdit::textChanged, this, &TfDTMaint::checkPatterns);
    connect(ui.leRegExp, &QLineEdit::textChanged, this, &TfDTMaint::checkPatterns);
    connect(ui.eVal, &QLineEdit::textChanged, this, &TfDTMaint::checkPatterns);
    // The case-less box changes how patterns compile, so toggling it checks them again.
    connect(ui.chkCR, &QCheckBox::toggled, this, &TfDTMaint::checkPatterns);
    connect(ui.cbDT->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Calling setText would put the cursor at the end; saving and restoring it lets typing in
        // the middle go on in place.
        const int cursor = ui.cbDT->lineEdit()->cursorPosition();
        ui.cbDT->lineEdit()->setText(text.toUpper());
        ui.cbDT->lineEdit()->setCursorPosition(cursor);
    });
    // The name is checked only when editing finishes, so a half-typed name is not refused.
    connect(ui.cbDT->lineEdit(), &QLineEdit::editingFinished, this, &TfDTMaint::checkTypeChoice);
    connect(ui.cbDT, &QComboBox::activated, this, &TfDTMaint::typeChosen);
    connect(ui.sbAdd, &QToolButton::clicked, this, &TfDTMaint::sbAddClick);
    connect(ui.sbSave, &QToolButton::clicked, this, &TfDTMaint::DTSaveClick);
    connect(ui.sbClear, &QToolButton::clicked, this, &TfDTMaint::DTClearClick);
    connect(ui.sbDelete, &QToolButton::clicked, this, [this] {
        // shownRow_ is cleared and the view refreshed only when the editor actually removed the
        // row.
        if (QvTreeNode* node = editor_.definition().selected(); node && editor_.removeRow(node)) {
            shownRow_.reset();
            refresh();
        }
    });
    connect(ui.sbUp, &QToolButton::clicked, this, [this] { editor_.moveRow(editor_.definition().selected(), -1); });
    connect(ui.sbDown, &QToolButton::clicked, this, [this] { editor_.moveRow(editor_.definition().selected(), 1); });
    connect(ui.sbRegProp, &QToolButton::clicked, this, [this] {
        takeFields();
        editor_.propagatePatterns();
        refresh();
    });
    // The old top-level row is stored before the new node is shown. If storeRow refuses it, the
    // widgets keep the old row and focus stays on its name.
    connect(binder_.get(), &QvTreeViewBinder::nodeSelected, this, [this](QvTreeNode* node) {
        if (storeRow())
            showRow(node);
    });
    // Double-clicks on these widgets are handled in eventFilter. A QPlainTextEdit gets mouse
    // events on its viewport, so the viewports are filtered rather than the memos.
    for (QWidget* field : std::initializer_list<QWidget*>{ui.mUsage->viewport(), ui.memPred->viewport(),
                                                          ui.memcom->viewport(), ui.leRegExPat, ui.leRegExp, ui.eTable,
                                                          ui.cbDT->lineEdit()})
        field->installEventFilter(this);
}

// ---- showing the model ---------------------------------------------------------------------------

void TfDTMaint::refresh() {
    // loading_ covers the whole fill and is cleared before checkPatterns, which would otherwise
    // return at once.
    loading_ = true;
    const QvDataTypeFields& f = editor_.fields;
    // The edit panel stays hidden until a file is open.
    ui.pEdit->setVisible(!editor_.path().isEmpty());
    ui.stFile->setText(QFileInfo(editor_.path()).fileName());
    ui.eVer->setText(f.version);
    ui.chkCR->setChecked(f.caseLess);
    ui.eMne->setText(f.mnemonic);
    ui.eCName->setText(f.name);
    ui.mUsage->setPlainText(f.usage);
    ui.seMax->setValue(f.maxLength);
    ui.chkAutoLen->setChecked(f.autoLength);
    ui.leRegExPat->setText(f.pattern);
    ui.lePVal->setText(f.example);
    ui.leHtML->setText(f.docLink);
    ui.chkDelDT->setChecked(f.deleted);
    // A type with an empty definition tree counts as primitive. Only such a type takes its own
    // pattern and example, and only once it has a mnemonic.
    const bool primitive = editor_.definition().isEmpty();
    ui.leRegExPat->setEnabled(primitive && !f.mnemonic.isEmpty());
    ui.lePVal->setEnabled(primitive && !f.mnemonic.isEmpty());
    ui.sbSave->setEnabled(!f.mnemonic.isEmpty());
    ui.sbAdd->setEnabled(!editor_.path().isEmpty());
    ui.stTop->setText(f.mnemonic.isEmpty() ? QStringLiteral("DT Root") : f.mnemonic);
    // The combo text is saved before clear() and chosen again; an empty text falls back to "ST".
    const QString chosen = ui.cbDT->currentText();
    ui.cbDT->clear();
    for (const TDataTypes& t : editor_.types())
        ui.cbDT->addItem(t.DT);
    chooseType(chosen.isEmpty() ? QStringLiteral("ST") : chosen);
    const TDataTypes* listed = editor_.type(f.mnemonic);
    // Delete and Undelete follow the listed type's Deleted flag; when the current mnemonic is not
    // listed, neither is enabled.
    DTDelete->setEnabled(listed && !listed->Deleted);
    DTUndelete->setEnabled(listed && listed->Deleted);
    // value(1) is the Data Type menu, from the order in makeMenus. Its actions, the Edit submenu's
    // included, need an open file, and Expunge also needs allowExpunge.
    for (QAction* action : menuBar->actions().value(1)->menu()->actions())
        action->setEnabled(!editor_.path().isEmpty() && (action != DTExpunge || options_.allowExpunge));
    buildEditMenu();
    // The selected row is shown again because the widgets were refilled.
    showRow(editor_.definition().selected());
    loading_ = false;
    checkPatterns();
}

void TfDTMaint::takeFields() {
    // Only file-level fields are copied; the mnemonic field is not read back here.
    QvDataTypeFields& f = editor_.fields;
    f.version = ui.eVer->text();
    f.caseLess = ui.chkCR->isChecked();
    f.name = ui.eCName->text();
    f.usage = ui.mUsage->toPlainText();
    f.maxLength = ui.seMax->value();
    f.autoLength = ui.chkAutoLen->isChecked();
    f.pattern = ui.leRegExPat->text();
    f.example = ui.lePVal->text();
    f.docLink = ui.leHtML->text();
    f.deleted = ui.chkDelDT->isChecked();
}

// One item per listed type; Qt menus have no columns, so a long list scrolls.
void TfDTMaint::buildEditMenu() {
    muEdit->clear();
    for (const TDataTypes& t : editor_.types()) {
        QAction* item = muEdit->addAction(t.DT);
        // Only deleted types are checkable, so a check mark flags a deleted type.
        item->setCheckable(t.Deleted);
        item->setChecked(t.Deleted);
        if (t.Deleted)
            item->setToolTip(QStringLiteral("Deleted Data type"));
        // The mnemonic is copied for the lambda because the menu outlives this loop over types().
        const QString mnemonic = t.DT;
        connect(item, &QAction::triggered, this, [this, mnemonic] {
            takeFields();
            // Switching stops if the shown row cannot be stored or the editor's switch check
            // declines.
            if (!storeRow() || !editor_.switchCheck())
                return;
            editor_.openType(mnemonic);
            shownRow_.reset();
            refresh();
        });
    }
}

void TfDTMaint::showRow(QvTreeNode* node) {
    // Keeping the caller's loading_ lets refresh stay in loading mode, while a direct call from
    // the tree still suppresses edit marks during the fill.
    const bool wasLoading = loading_;
    loading_ = true;
    shownRow_ = QvNodeRef(node);
    // A null node or a node that is not a field blanks every row field. The component panel is
    // enabled only for top-level field rows, the same rows storeRow stores.
    const auto* e = dynamic_cast<const TMEField*>(TMsgElement::Of(node));
    ui.pComp->setEnabled(e && !node->parent());
    ui.eName->setText(e ? e->Name() : QString());
    ui.stDT->setText(e ? e->DataType() : QString());
    ui.memPred->setPlainText(e ? e->Predicate() : QString());
    ui.memcom->setPlainText(e ? e->UsageNote() : QString());
    // With auto length on and a node that has children, the length shows editor_.lengthSum()
    // instead of the stored length.
    const bool autoSum = e && node->hasChildren() && ui.chkAutoLen->isChecked();
    ui.eLen->setText(e ? QString::number(autoSum ? editor_.lengthSum() : e->StoredLength()) : QString());
    ui.eTable->setText(e ? e->Table() : QString());
    ui.eVal->setText(e ? e->ValueSource().VSExample() : QString());
    // A top-level row with children shows no regex.
    ui.leRegExp->setText(e && !(node->hasChildren() && !node->parent()) ? e->ValueSource().VSRegExp() : QString());
    ui.eRef->setText(e ? e->Reference() : QString());
    // Setting -1 first means an optionality missing from usages_ leaves the combo empty, and
    // storeRow then keeps the node's own optionality.
    ui.cbOpt->setCurrentIndex(-1);
    for (size_t i = 0; e && i < usages_.size(); ++i)
        if (usages_[i].Object->Usage == e->Optionality())
            ui.cbOpt->setCurrentIndex(int(i));
    // The predicate is editable only for conditional usage.
    ui.memPred->setEnabled(e && QvUsage::isConditional(e->Optionality()));
    loading_ = wasLoading;
}

// The shown top-level row takes the parameter fields; false keeps the focus on an empty name.
bool TfDTMaint::storeRow() {
    QvTreeNode* node = shownRow_.get();
    // When nothing is shown or the row is a child row, there is nothing to store and the caller
    // goes on.
    if (!node || node->parent())
        return true;
    QvComponentFields row;
    row.name = ui.eName->text();
    row.description = ui.memcom->toPlainText();
    row.predicate = ui.memPred->toPlainText();
    const int usage = ui.cbOpt->currentIndex();
    row.usage = usage >= 0 ? usages_[size_t(usage)].Object->Usage : TMsgElement::Of(node)->Optionality();
    // toInt gives 0 for text that is not a number.
    row.length = ui.eLen->text().toInt();
    row.table = ui.eTable->text();
    row.reference = ui.eRef->text();
    row.example = ui.eVal->text();
    row.pattern = ui.leRegExp->text();
    if (editor_.storeRow(node, row))
        return true;
    ui.eName->setFocus();
    return false;
}

void TfDTMaint::checkPatterns() {
    // This is skipped during a fill; refresh calls it once at the end.
    if (loading_)
        return;
    const bool caseLess = ui.chkCR->isChecked();
    const bool valid = checkPattern(ui.leRegExPat, ui.lePVal, caseLess, options_.hiliteColor);
    // Propagating needs a valid, non-empty type pattern.
    ui.sbRegProp->setEnabled(valid && !ui.leRegExPat->text().isEmpty());
    if (!ui.leRegExp->text().isEmpty())
        checkPattern(ui.leRegExp, ui.eVal, caseLess, options_.hiliteColor);
}

// A typed name that is not listed is refused; "ST" is chosen instead.
void TfDTMaint::checkTypeChoice() {
    const QString typed = ui.cbDT->currentText();
    // An empty name is accepted without a message.
    if (typed.isEmpty() || editor_.type(typed))
        return;
    QvPrompter::current().showMessage(typed + QStringLiteral(" is not a valid datatype"));
    chooseType(QStringLiteral("ST"));
}

// A listed type also becomes the current item, so that the arrow keys move on from the type shown.
void TfDTMaint::chooseType(const QString& mnemonic) {
    const int index = ui.cbDT->findText(mnemonic);
    if (index >= 0)
        ui.cbDT->setCurrentIndex(index);
    // setCurrentText also shows a name that findText did not find.
    ui.cbDT->setCurrentText(mnemonic);
}

// Choosing another type while a definition without a mnemonic is being built adds it as a row.
void TfDTMaint::typeChosen() {
    if (!editor_.definition().isEmpty() && editor_.fields.mnemonic.isEmpty())
        sbAddClick();
}

bool TfDTMaint::eventFilter(QObject* watched, QEvent* event) {
    // Only double-clicks are handled here; every other event passes on.
    if (event->type() != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, event);
    if (watched == ui.cbDT->lineEdit()) {
        // Double-clicking the type box adds that type as a component once a file is open; the
        // click is consumed either way.
        if (!editor_.path().isEmpty())
            sbAddClick();
        return true;
    }
    if (watched == ui.eTable) {
        if (showTable)
            showTable(ui.eTable->text());
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // For a memo viewport the parent QPlainTextEdit is edited, and for a line edit the widget
    // itself.
    editText(widget && qobject_cast<QPlainTextEdit*>(widget->parentWidget()) ? widget->parentWidget() : widget);
    return true;
}

// The long texts are edited in the text editor window; OK writes the text back.
void TfDTMaint::editText(QWidget* field) {
    auto* memo = qobject_cast<QPlainTextEdit*>(field);
    auto* line = qobject_cast<QLineEdit*>(field);
    // Disabled fields and other widgets do not open the editor.
    if ((!memo && !line) || !field->isEnabled())
        return;
    TfUseCase text(options_.editorWordWrap, options_.hiliteColor, this);
    text.setWindowTitle(QStringLiteral("QVN Text Editor"));
    // Line fields open in pattern mode.
    text.setPatternMode(line != nullptr);
    text.setText(memo ? memo->toPlainText() : line->text());
    if (runDialog(text) != QDialog::Accepted)
        return;
    if (memo)
        memo->setPlainText(text.text());
    else
        line->setText(text.text());
    (line == ui.leRegExp || memo != ui.mUsage ? editor_.componentEdited : editor_.fileTouched) = true;
}

// ---- commands ------------------------------------------------------------------------------------

void TfDTMaint::FileOpenClick() {
    takeFields();
    // When the unsaved check declines, the view is refreshed and nothing is opened.
    if (!editor_.unsavedCheck())
        return refresh();
    // Open mode, with no default extension and no proposed file.
    const QString path = askFile(QString(), kLibraryFilter, false, QString(), QString());
    if (!path.isEmpty() && editor_.fileOpen(path))
        ui.cbDT->setCurrentText(QStringLiteral("ST"));
    refresh();
    if (ui.eVer->text().isEmpty())
        ui.eVer->setFocus();
}

void TfDTMaint::FileRestoreClick() {
    takeFields();
    if (!editor_.unsavedCheck())
        return refresh();
    const QString path =
        askFile(QString(), QStringLiteral("Data Type Backup Files (*.mbk);;All Files (*.*)"), false, QString(), QString());
    if (!path.isEmpty())
        editor_.restoreBackup(path);
    refresh();
}

void TfDTMaint::FileSaveClick() {
    if (!storeRow())
        return;
    takeFields();
    // A failed save of a new file that has a version goes on to Save As. Without a version it only
    // refreshes.
    const bool asNew = editor_.isNew() && !editor_.fields.version.trimmed().isEmpty();
    if (!editor_.fileSave() && asNew)
        return FileSaveAsClick();
    refresh();
}

void TfDTMaint::FileSaveAsClick() {
    if (!storeRow())
        return;
    takeFields();
    // The version is checked before asking for a path, and no refresh follows a refusal.
    if (editor_.fields.version.trimmed().isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("HL7 Version Required"));
        return;
    }
    // Save mode, with "mdf" as the default extension and the current path proposed.
    const QString path = askFile(QString(), kLibraryFilter, true, QStringLiteral("mdf"), editor_.path());
    if (!path.isEmpty())
        editor_.fileSaveAs(path);
    refresh();
}

// The close box, File Exit and Escape all leave through the unsaved-work check.
bool TfDTMaint::mayLeave() {
    // The fields are taken first, so editor_.exit judges the text as shown.
    takeFields();
    return editor_.exit();
}

// Ignoring the event keeps the window open when exit declines.
void TfDTMaint::closeEvent(QCloseEvent* event) { event->setAccepted(mayLeave()); }

void TfDTMaint::reject() {
    if (mayLeave())
        QDialog::reject();
}

void TfDTMaint::newType(bool clone) {
    takeFields();
    // Every early exit still refreshes, so the widgets reflect the fields just taken.
    if (!storeRow() || !editor_.switchCheck())
        return refresh();
    QStringList names;
    for (const TDataTypes& t : editor_.types())
        names << t.DT;
    TfDTMne prompt(names, clone, this);
    if (runDialog(prompt) != QDialog::Accepted)
        return refresh();
    // The source is passed only when cloning; TfDTMne accepts in clone mode only with a source
    // chosen.
    editor_.newType(prompt.mnemonic(), clone ? prompt.cloneSource() : QString());
    shownRow_.reset();
    refresh();
    // The pattern fields are enabled after refresh, which would otherwise decide from the new
    // type's definition.
    ui.leRegExPat->setEnabled(true);
    ui.lePVal->setEnabled(true);
    ui.eCName->setFocus();
}

void TfDTMaint::DTSaveClick() {
    if (!storeRow())
        return;
    takeFields();
    // shownRow_ is cleared only when the type was saved.
    if (editor_.saveType())
        shownRow_.reset();
    refresh();
}

// "Erase changes to component definition?" No keeps the component parameter fields.
void TfDTMaint::DTClearClick() {
    // The question is asked only when the component was edited; answering No sets keepRow.
    const bool keepRow = editor_.componentEdited &&
                         !QvPrompter::current().askYesNo(QStringLiteral("Erase changes to component definition?"));
    const QList<QLineEdit*> lines{ui.eName, ui.eLen, ui.eTable, ui.eVal, ui.leRegExp, ui.eRef};
    // The row fields are saved before clear() because refresh blanks them through showRow.
    QStringList kept;
    for (QLineEdit* line : lines)
        kept << line->text();
    const QString predicate = ui.memPred->toPlainText();
    const QString description = ui.memcom->toPlainText();
    editor_.clear();
    shownRow_.reset();
    // The type box is set before refresh, so refresh's chooseType keeps "ST".
    ui.cbDT->setCurrentText(QStringLiteral("ST"));
    refresh();
    if (!keepRow)
        return;
    // loading_ is false by now: setText emits no textEdited, but setPlainText emits textChanged,
    // so restoring the memos marks the component edited again.
    for (int i = 0; i < lines.size(); ++i)
        lines[i]->setText(kept[i]);
    ui.memPred->setPlainText(predicate);
    ui.memcom->setPlainText(description);
}

void TfDTMaint::DTInitRegexClick() {
    const QString path = askFile(QString(), QStringLiteral("txt (*.txt);;all (*.*)"), false, QString(),
                                 options_.libraryFolder + QStringLiteral("Primitive DT Regex.txt"));
    if (path.isEmpty())
        return;
    QFile file(path);
    QStringList lines;
    // A file that cannot be opened leaves lines empty, and initPatterns still runs with that empty
    // list.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(file.readAll()).split(u'\n');
    takeFields();
    QvPrompter::current().setBusy(true);
    editor_.initPatterns(lines);
    QvPrompter::current().setBusy(false);
    refresh();
}

void TfDTMaint::sbAddClick() {
    if (!storeRow())
        return;
    takeFields();
    // shownRow_ is cleared only when the component was added.
    if (editor_.addComponent(ui.cbDT->currentText()))
        shownRow_.reset();
    refresh();
}
