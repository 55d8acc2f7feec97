/*
 * Edits structure stores: named lists of lines shaped MT_ET=structure=description, each with an
 * ordered list of segment library file names and an optional text file. load creates a
 * QvStructureStore from the settings and fills the store combo box in sorted order; choosing,
 * opening or loading a store fills the two list widgets, and every change of the lines ends in
 * validateList, which selects the malformed rows. Saving writes the text file if there is one,
 * asks for one if not, passes contents, pending removals and options to the store, then reloads
 * the page from it. Generation hands the selected rows and the libraries to a QvProfileGenerator.
 */
#include "editor/ui/QvMsgStructsPage.h"

#include "editor/ui/TfStructSave.h"
#include "editor/ui/TfstructComp.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileLibraries.h"
#include "engine/profile/StructureGrammar.h"
#include "model/program/TQVNSettings.h"
#include "model/store/QvShellOp.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/TfUseCase.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Collects each item's text in row order.
QStringList itemTexts(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

void refuse(const QString& text) {
    // Every refusal beeps and then shows its text through the current prompter.
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(text);
}

}  // namespace

QvMsgStructsPage::QvMsgStructsPage(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    // The file pickers and the dialog runner are held in std::function members, and the page calls
    // them rather than Qt directly.
    openTextDialog = [](QWidget* owner, const QString& start) {
        return QFileDialog::getOpenFileName(owner, QString(), start, QStringLiteral("Text (*.txt);;All (*.*)"));
    };
    saveTextDialog = [](QWidget* owner, const QString& start) {
        return QFileDialog::getSaveFileName(owner, QString(), start, QStringLiteral("Text fie (*.txt)"));
    };
    libraryDialog = [](QWidget* owner, const QString& start) {
        return QFileDialog::getOpenFileName(owner, QString(), start, QStringLiteral("Segment Library (*.mcf);;All (*.*)"));
    };
    execDialog = [](QDialog* dialog) { return dialog->exec(); };

    // activated fires only on a user choice, not on setCurrentIndex, so the index changes made by
    // load, chooseStore and emptyPage do not reload a store.
    connect(ui.cbSS, &QComboBox::activated, this, &QvMsgStructsPage::cbSSClick);
    connect(ui.eNewSt, &QLineEdit::textChanged, this, &QvMsgStructsPage::eNewStChange);
    connect(ui.bbAddST, &QPushButton::clicked, this, &QvMsgStructsPage::bbAddSTClick);
    connect(ui.lbStruct, &QListWidget::itemClicked, this, &QvMsgStructsPage::lbStructClick);
    connect(ui.sbAS, &QPushButton::clicked, this, &QvMsgStructsPage::sbASClick);
    connect(ui.sbES, &QPushButton::clicked, this, &QvMsgStructsPage::sbESClick);
    connect(ui.sbDS, &QPushButton::clicked, this, &QvMsgStructsPage::sbDSClick);
    connect(ui.sbvst, &QPushButton::clicked, this, &QvMsgStructsPage::sbvstClick);
    connect(ui.sbLoad, &QPushButton::clicked, this, &QvMsgStructsPage::sbLoadClick);
    connect(ui.sbSave, &QPushButton::clicked, this, &QvMsgStructsPage::sbSaveClick);
    connect(ui.sbSaveAs, &QPushButton::clicked, this, &QvMsgStructsPage::sbSaveAsClick);
    connect(ui.sbCancel, &QPushButton::clicked, this, &QvMsgStructsPage::sbCancelClick);
    connect(ui.sbRmv, &QPushButton::clicked, this, &QvMsgStructsPage::sbRmvClick);
    connect(ui.sbOpenStore, &QPushButton::clicked, this, &QvMsgStructsPage::sbOpenStoreClick);
    connect(ui.sbStComp, &QPushButton::clicked, this, &QvMsgStructsPage::sbStCompClick);
    connect(ui.sbAddSL, &QPushButton::clicked, this, &QvMsgStructsPage::sbAddSLClick);
    connect(ui.sbDelSL, &QPushButton::clicked, this, &QvMsgStructsPage::sbDelSLClick);
    connect(ui.sbUP, &QToolButton::clicked, this, &QvMsgStructsPage::sbUPClick);
    connect(ui.sbDown, &QToolButton::clicked, this, &QvMsgStructsPage::sbDownClick);
    // Add stays disabled until the new-store box has text.
    ui.bbAddST->setEnabled(false);
}

QvMsgStructsPage::~QvMsgStructsPage() = default;

void QvMsgStructsPage::load(TQVNSettings& settings, const QString& settingsPath, const QvStorageRef& tables) {
    // Must run before the store commands: until then store_ and settings_ are null, the commands
    // that need them return early, and the folder is empty.
    settings_ = &settings;
    settingsPath_ = settingsPath;
    tables_ = tables;
    store_ = std::make_unique<QvStructureStore>(settingsPath, settings);
    // Store events are relayed as the page's own signals.
    store_->structureMenuChanged = [this](const QString& name) { Q_EMIT structureMenuChanged(name); };
    store_->storeMenuChanged = [this] { Q_EMIT storeMenuChanged(); };
    ui.cbSS->clear();
    // storeList_ keeps every name the store reports; the combo box shows them sorted and without
    // duplicates.
    storeList_ = store_->storeNames();
    for (const QString& name : storeList_)
        addStoreName(name);
    // No store is chosen after loading, so the page starts empty.
    ui.cbSS->setCurrentIndex(-1);
    ui.ckAutoComp->setChecked(settings.AutoStructCompile);
    (settings.ShowStructOnly ? ui.rbStructOnly : ui.rbStructDesc)->setChecked(true);
}

QStringList QvMsgStructsPage::apply(TQVNSettings& settings) const {
    // Only the auto-compile option is written back here; the structure display choice is not, and
    // no messages are returned.
    settings.AutoStructCompile = ui.ckAutoComp->isChecked();
    return {};
}

// ---- helpers ------------------------------------------------------------------------------------------

QString QvMsgStructsPage::msgStructsFolder() const {
    return settings_ ? QvPaths::withTrailingSlash(settings_->LibDir) + QStringLiteral("MsgStructs") : QString();
}

void QvMsgStructsPage::addStoreName(const QString& name) {
    // Empty names and names already listed (exact, case-sensitive match) are skipped; any other
    // name goes before the first item that sorts after it by locale, e.g. "B" into "A","C": "A"
    // compares lower so at becomes 1, "C" stops the loop, and "B" lands at index 1.
    if (name.isEmpty() || ui.cbSS->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    int at = 0;
    while (at < ui.cbSS->count() && QString::localeAwareCompare(ui.cbSS->itemText(at), name) < 0)
        ++at;
    ui.cbSS->insertItem(at, name);
}

void QvMsgStructsPage::chooseStore(const QString& name) {
    addStoreName(name);
    // The edit text is set as well as the index, so the name shows even if the lookup returned -1.
    ui.cbSS->setCurrentIndex(ui.cbSS->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    ui.cbSS->setEditText(name);
}

QStringList QvMsgStructsPage::lines() const { return itemTexts(*ui.lbStruct); }

void QvMsgStructsPage::setLines(const QStringList& lines) {
    ui.lbStruct->clear();
    ui.lbStruct->addItems(lines);
}

QStringList QvMsgStructsPage::libraries() const { return itemTexts(*ui.lbSegLib); }

QList<int> QvMsgStructsPage::selectedRows() const {
    QList<int> rows;
    for (int i = 0; i < ui.lbStruct->count(); ++i)
        if (ui.lbStruct->item(i)->isSelected())
            rows << i;
    return rows;
}

bool QvMsgStructsPage::validateList() {
    // Returns true when some row is malformed, the reverse of a pass. malformedRows gets a
    // modifiable copy; if its length differs afterwards the widget is refilled from it, then
    // exactly the malformed rows are selected and all others deselected.
    QStringList list = lines();
    const QList<int> malformed = QvStructureStore::malformedRows(list);
    if (list.size() != ui.lbStruct->count())
        setLines(list);
    for (int i = 0; i < ui.lbStruct->count(); ++i)
        ui.lbStruct->item(i)->setSelected(malformed.contains(i));
    if (malformed.isEmpty())
        return false;
    refuse(QStringLiteral("Selected Message Structures in list are mal formed"));
    return true;
}

void QvMsgStructsPage::loadStore(const QString& name) {
    // The default mark is cleared first, so a name the store does not find leaves it unchecked;
    // only a found store replaces lines, libraries and text file, but the list is validated either
    // way.
    ui.ckdef->setChecked(false);
    if (!store_)
        return;
    bool found = false;
    const QvStoreContents contents = store_->load(name, &found);
    if (found) {
        setLines(contents.lines);
        ui.lbSegLib->clear();
        ui.lbSegLib->addItems(contents.libraries);
        // A stream names its text file without folder: it is the library folder's.
        textFile_ = contents.textFile.isEmpty() ? QString() : store_->storeTextPath(contents.textFile);
        addStoreName(name);
        // Checked only when this name equals the settings' StructStoreDefault.
        ui.ckdef->setChecked(settings_ && name == settings_->StructStoreDefault);
    }
    validateList();
}

void QvMsgStructsPage::emptyPage() {
    // The new-store box, storeList_ and deleted_ are left as they are.
    ui.lbStruct->clear();
    ui.eMT->clear();
    ui.eET->clear();
    ui.estruct->clear();
    ui.eEventDesc->clear();
    ui.cbSS->setCurrentIndex(-1);
    ui.cbSS->setEditText(QString());
    ui.ckdef->setChecked(false);
    ui.lbSegLib->clear();
    textFile_.clear();
}

bool QvMsgStructsPage::refused(const QString& name) {
    // An empty refusal text means the name is accepted; otherwise the reason is shown and true
    // returned.
    const QString refusal = QvStructureStore::nameRefusal(name);
    if (refusal.isEmpty())
        return false;
    refuse(refusal);
    return true;
}

// ---- store choice ---------------------------------------------------------------------------------------

void QvMsgStructsPage::cbSSClick() {
    // Clearing the new-store box makes a later save use the combo box's name, since a typed new
    // name takes precedence there.
    ui.eNewSt->clear();
    loadStore(storeName());
}

void QvMsgStructsPage::sbOpenStoreClick() {
    // Only names the store reported can be opened; a typed unknown name is refused.
    if (!storeList_.contains(storeName())) {
        refuse(QStringLiteral("Associate a message library text file first"));
        return;
    }
    loadStore(storeName());
}

void QvMsgStructsPage::eNewStChange() { ui.bbAddST->setEnabled(!ui.eNewSt->text().isEmpty()); }

void QvMsgStructsPage::bbAddSTClick() {
    const QString name = ui.eNewSt->text();
    // The name is checked first; then the current lines are offered for saving and both lists are
    // cleared, so a duplicate name is refused only after the page has been emptied.
    if (refused(name))
        return;
    askSaveFirst();
    ui.cbSS->setCurrentIndex(-1);
    ui.cbSS->setEditText(QString());
    if (storeList_.contains(name)) {
        refuse(QStringLiteral("Structure Store \"") + name + QStringLiteral("\" already exists"));
        return;
    }
    associateTextFile();
    // The new name stays in its box only when the chosen text file gave lines, so the next save
    // files them under it.
    if (ui.lbStruct->count() == 0)
        ui.eNewSt->clear();
}

// ---- lines ------------------------------------------------------------------------------------------------

void QvMsgStructsPage::lbStructClick() {
    QListWidgetItem* item = ui.lbStruct->currentItem();
    if (!item)
        return;
    // "ADT_A01=MSH PID=Admit" gives type ADT, event A01, structure "MSH PID" and description
    // Admit. Parts beyond the second '=' are ignored.
    const QString line = item->text();
    const QString name = line.section(u'=', 0, 0);
    ui.estruct->setText(line.section(u'=', 1, 1));
    ui.eMT->setText(name.section(u'_', 0, 0));
    ui.eET->setText(name.section(u'_', 1, 1));
    QString description = line.section(u'=', 2, 2);
    // A missing description is looked up by event and written back into the line, so clicking
    // alone changes the list; when the lookup finds nothing the line still gains a trailing '='.
    if (description.isEmpty() && !ui.eMT->text().isEmpty() && !ui.eET->text().isEmpty()) {
        description = QvStructureStore::selectedDescription(tables_, ui.eET->text());
        item->setText(name + u'=' + line.section(u'=', 1, 1) + u'=' + description);
    }
    ui.eEventDesc->setText(description);
}

bool QvMsgStructsPage::addOrEditLine(bool add) {
    // All three fields are required; a structure that normalises to empty is rejected with no
    // message here.
    if (ui.eMT->text().isEmpty() || ui.eET->text().isEmpty() || ui.estruct->text().isEmpty()) {
        refuse(QStringLiteral("Message Type, Event Type and structure are required"));
        return false;
    }
    if (NormaliseStructureText(ui.estruct->text(), false).isEmpty())
        return false;
    const QString line = QvStructureStore::buildLine(ui.eMT->text(), ui.eET->text(), ui.estruct->text(), ui.eEventDesc->text());
    // Add appends, clears the fields and makes the new last row current; edit replaces the current
    // row and changes nothing without one, yet still returns true.
    if (add) {
        ui.lbStruct->addItem(line);
        ui.eMT->clear();
        ui.eET->clear();
        ui.estruct->clear();
        ui.eEventDesc->clear();
        ui.lbStruct->clearSelection();
        ui.lbStruct->setCurrentRow(ui.lbStruct->count() - 1);
    } else if (QListWidgetItem* item = ui.lbStruct->currentItem()) {
        item->setText(line);
    }
    validateList();
    return true;
}

void QvMsgStructsPage::sbASClick() { addOrEditLine(true); }

void QvMsgStructsPage::sbESClick() { addOrEditLine(false); }

void QvMsgStructsPage::sbDSClick() {
    const QList<int> rows = selectedRows();
    // Removes from the highest selected row down so earlier removals do not shift the indices
    // still to come; takeItem gives up ownership, hence the delete.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        delete ui.lbStruct->takeItem(rows.at(i));
}

void QvMsgStructsPage::sbvstClick() {
    // The editor shows the structure without word wrap, whatever the settings say.
    TfUseCase editor(false, -1, this);
    editor.setWindowTitle(QStringLiteral("QVN Enter Multi Line Msg Struct"));
    if (execDialog(&editor) != QDialog::Accepted)
        return;
    // The editor's text is split on newlines and joined by the store's rule before it fills the
    // structure box.
    ui.estruct->setText(QvStructureStore::joinMultiLine(editor.text().split(u'\n')));
}

// ---- segment libraries --------------------------------------------------------------------------------------

void QvMsgStructsPage::sbAddSLClick() {
    // Opens in LibDir; the path is reduced by StripPath and a name already listed is not added
    // twice.
    const QString path = libraryDialog(this, settings_ ? settings_->LibDir : QString());
    if (path.isEmpty())
        return;
    const QString name = StripPath(path);
    if (!libraries().contains(name))
        ui.lbSegLib->addItem(name);
}

// With no current row, currentRow is -1, takeItem returns null and deleting null does nothing.
void QvMsgStructsPage::sbDelSLClick() { delete ui.lbSegLib->takeItem(ui.lbSegLib->currentRow()); }

void QvMsgStructsPage::moveLibrary(int step) {
    // Moves the current library one place, e.g. row 2 with step -1 goes to row 1; no current row
    // or a move past either end does nothing. Order matters because generation appends the
    // libraries in list order.
    const int row = ui.lbSegLib->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= ui.lbSegLib->count())
        return;
    ui.lbSegLib->insertItem(to, ui.lbSegLib->takeItem(row));
    ui.lbSegLib->setCurrentRow(to);
}

void QvMsgStructsPage::sbUPClick() { moveLibrary(-1); }

void QvMsgStructsPage::sbDownClick() { moveLibrary(1); }

// ---- text files ----------------------------------------------------------------------------------------------

void QvMsgStructsPage::askSaveFirst() {
    // Saving is offered only when there are lines; both lists are cleared whatever the answer.
    if (ui.lbStruct->count() > 0 && QvPrompter::current().askYesNo(QStringLiteral("Save changes first?")))
        sbSaveClick();
    ui.lbStruct->clear();
    ui.lbSegLib->clear();
}

void QvMsgStructsPage::sbLoadClick() {
    // A store name is required before a text file can be associated with it.
    if (storeName().isEmpty()) {
        refuse(QStringLiteral("Enter a name for the Structure Store first"));
        return;
    }
    askSaveFirst();
    associateTextFile();
}

void QvMsgStructsPage::associateTextFile() {
    // A cancelled choice or a read error leaves the page as it was.
    const QString path = openTextDialog(this, msgStructsFolder());
    if (path.isEmpty())
        return;
    QvStoreContents contents;
    try {
        contents = QvStructureStore::readTextFile(path);
    } catch (const QvIoError& e) {
        QvPrompter::current().showMessage(e.message());
        return;
    }
    setLines(contents.lines);
    // Libraries are replaced only when the file names some, otherwise the current library list
    // stays. textFile_ keeps the full path chosen here.
    if (!contents.libraries.isEmpty()) {
        ui.lbSegLib->clear();
        ui.lbSegLib->addItems(contents.libraries);
    }
    textFile_ = path;
    validateList();
}

// ---- store commands -------------------------------------------------------------------------------------------

void QvMsgStructsPage::sbSaveClick() {
    if (!store_)
        return;
    // validateList returns true on malformed rows; the user may still choose to save them.
    if (validateList() && !QvPrompter::current().askYesNo(QStringLiteral("Save anyway?")))
        return;
    // A name typed in the new-store box takes precedence over the combo box's name.
    const QString name = ui.eNewSt->text().isEmpty() ? storeName() : ui.eNewSt->text();
    if (refused(name))
        return;
    QvPrompter::current().setBusy(true);
    QStringList list = lines();
    // Missing descriptions are filled before saving and shown in the list as well.
    QvStructureStore::fillDescriptions(list, tables_);
    setLines(list);
    QvStoreContents contents{list, libraries(), textFile_};
    // The text file is written first; a write error is only reported and the store save still goes
    // ahead.
    if (!textFile_.isEmpty()) {
        try {
            QvStructureStore::writeTextFile(textFile_, contents);
        } catch (const QvIoError& e) {
            QvPrompter::current().showMessage(e.message());
        }
    }
    ui.eNewSt->clear();
    // Without a text file the user picks one; that path only goes into the request, as the write
    // above has already run.
    if (contents.textFile.isEmpty())
        contents.textFile = saveTextDialog(this, msgStructsFolder());
    // Cancelling the file choice abandons the save: the page is emptied and the store reloaded
    // under the name, so edits since the last save are dropped.
    if (contents.textFile.isEmpty()) {
        refuse(QStringLiteral("Message structure text file required"));
        emptyPage();
        QvPrompter::current().setBusy(false);
        chooseStore(name);
        loadStore(name);
        return;
    }
    // Pending removals travel with the request, so stores removed on the page are dropped only at
    // a save.
    QvStoreSaveRequest request{name, contents, deleted_, storeList_, ui.ckdef->isChecked(),
                               ui.rbStructOnly->isChecked(), ui.ckAutoComp->isChecked()};
    const bool saved = store_->save(request);
    // Pending removals are forgotten only after a successful save; a failed save keeps them for
    // the next one.
    if (saved)
        deleted_.clear();
    // A successfully saved default store also becomes the current one in the settings.
    if (saved && ui.ckdef->isChecked() && settings_)
        settings_->CurrentStructStore = name;
    emptyPage();
    QvPrompter::current().setBusy(false);
    // The name list is refreshed from the store before the page is reloaded under the saved name;
    // an empty name leaves the page empty.
    storeList_ = store_->storeNames();
    if (name.isEmpty())
        return;
    chooseStore(name);
    loadStore(name);
}

void QvMsgStructsPage::sbSaveAsClick() {
    TfStructSave dialog(this);
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.name();
    if (refused(name))
        return;
    // The new name is listed and chosen before saving; clearing the new-store box makes
    // sbSaveClick take it from the combo box.
    if (!storeList_.contains(name))
        storeList_.append(name);
    ui.eNewSt->clear();
    chooseStore(name);
    sbSaveClick();
}

void QvMsgStructsPage::sbCancelClick() { emptyPage(); }

void QvMsgStructsPage::sbRmvClick() {
    // Removal is only recorded: the name goes onto deleted_ and leaves both lists, and the store
    // acts on it at the next successful save.
    const QString name = storeName();
    if (name.isEmpty())
        return;
    ui.ckdef->setChecked(false);
    deleted_.append(name);
    storeList_.removeAll(name);
    const int at = ui.cbSS->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        ui.cbSS->removeItem(at);
    emptyPage();
}

// ---- generation --------------------------------------------------------------------------------------------------

void QvMsgStructsPage::sbStCompClick() {
    // Needs selected rows and a confirmation; without a document or settings it then does nothing,
    // silently.
    if (selectedRows().isEmpty()) {
        refuse(QStringLiteral("Select message structures for profile generation"));
        return;
    }
    if (!QvPrompter::current().askYesNo(QStringLiteral("This option will compile the structures selected in the list above\r"
                                            "creating and saving them as message profiles.\r\r"
                                            "Be aware that this procedure may take several minutes per profile.\r\r"
                                            "Continue?")))
        return;
    if (document && settings_)
        generateProfiles();
}

void QvMsgStructsPage::generateProfiles() {
    QvProfileLibraries& libraries = document->Libraries();
    // The guard is created before the appends and lives until this function returns. Each page
    // library is appended after what the active list already holds, as LibDir + name + '=', e.g.
    // "seg.mcf" becomes "<LibDir>seg.mcf=".
    const QvLibraryListGuard guard(libraries);
    const QString libDir = QvPaths::withTrailingSlash(settings_->LibDir);
    for (const QString& name : this->libraries())
        libraries.activeLibraryList().append(libDir + name + u'=');

    TfstructComp dialog(settings_, this);
    dialog.ui.leRN->setText(storeName());
    dialog.ui.leSS->setText(libDir + QStringLiteral("RegistryTransforms/ExportHL7RegTX.xsl"));
    dialog.setLibraries(libraries.activeLibraryList());
    // When selectLibraries is set, the dialog's library request runs it and then reads the
    // refreshed active list; libraries is captured by reference, which holds since the dialog
    // lives only inside this function.
    if (selectLibraries)
        dialog.libraryDialog = [this, &libraries](QStringList& lines) {
            if (!selectLibraries())
                return false;
            lines = libraries.activeLibraryList();
            return true;
        };
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    // The output folder must exist as a directory, at least one output type must be checked, and
    // the dialog must list at least one library, checked in that order.
    if (!QFileInfo(dialog.ui.eof->text()).isDir()) {
        refuse(QStringLiteral("Invalid output folder selected"));
        return;
    }
    if (!dialog.ui.ckQVN->isChecked() && !dialog.ui.ckHL7->isChecked()) {
        refuse(QStringLiteral("No output type selected"));
        return;
    }
    if (dialog.ui.lbLibs->count() == 0) {
        refuse(QStringLiteral("No segment libraries selected"));
        return;
    }
    // The dialog lists the active libraries by file name; their lines are the ones it shows.
    const QStringList chosen = libraries.activeLibraryList();
    TRptCompParms parms;
    parms.outFolder = dialog.ui.eof->text();
    parms.stylesheet = dialog.ui.leSS->text();
    // An empty root name falls back to the store name.
    parms.rootName = dialog.ui.leRN->text().isEmpty() ? storeName() : dialog.ui.leRN->text();
    parms.hl7Version = dialog.ui.leHVer->text();
    parms.specVersion = dialog.ui.leSVer->text();
    parms.orgName = dialog.ui.leOrg->text();
    // Two characters, QVN then HL7, e.g. only QVN checked gives "10".
    parms.flags = QString(dialog.ui.ckQVN->isChecked() ? u'1' : u'0') + QString(dialog.ui.ckHL7->isChecked() ? u'1' : u'0');

    QvProfileGenerator generator(*document, *settings_);
    generator.hooks = generatorHooks;
    // The hooks are copied first and the caller's own lineReached is chained behind scrolling the
    // list to the row being processed.
    const auto reached = generatorHooks.lineReached;
    generator.hooks.lineReached = [this, reached](int row) {
        ui.lbStruct->scrollToItem(ui.lbStruct->item(row));
        if (reached)
            reached(row);
    };
    // Each row that run returns is deselected; rows it does not return stay selected.
    for (int row : generator.run(lines(), selectedRows(), chosen, parms))
        ui.lbStruct->item(row)->setSelected(false);
}
