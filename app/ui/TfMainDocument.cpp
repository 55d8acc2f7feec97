// The main window's document commands: New, Open, Close, Save, Save As, Save Compact, the
// recently-used list's opens, Restore Backup and the validation snapshot. The rules are the
// document's (engine/profile/QvProfileDocument.h); what is here asks for file names, moves the
// window's editors into the header and shows what the document did.
#include "app/ui/TfMain.h"
#include "app/ui/QvWindowFrame.h"
#include "editor/ui/QvAddPart.h"
#include "editor/ui/QvConformancePart.h"
#include "editor/ui/QvEditPart.h"
#include "editor/ui/QvHeaderPart.h"
#include "editor/ui/QvStructurePart.h"
#include "editor/ui/QvTreePart.h"
#include "platform/widgets/QvMainFrame.h"

#include "platform/widgets/QvWidgetHelpers.h"

#include "libraries/QvMasterTables.h"
#include "model/store/QvShellOp.h"
#include "profileview/ui/QvElementEditorPanel.h"
#include "editor/ui/TfStSel.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/message/THLMessage.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/ui/TfLibRem.h"
#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "model/library/LibraryRecords.h"
#include "model/text/ModelHelpers.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/StartupServices.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "model/text/TextRoutines.h"
#include "model/element/UsageList.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStatusBar>

#include <algorithm>
#include <optional>

namespace {

// Status text shown while a profile loads, used by OpenDocExecute and miMRUClick.
const QString kLoading = QStringLiteral("Loading Message Definition ...");

using QvWindows::radioIndex;
using QvWindows::setRadioIndex;

// The int holds red in its low byte, green in the middle byte and blue in the third: 0x0000FF
// gives (255,0,0) and 0xFF0000 gives (0,0,255).
QColor colourOf(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The usage names in usage order: an extension's name is classified by its place among them.
TMEOption usageOfName(const QString& name) {
    // The first usage whose name equals name wins; a name matching none gives meUnknown.
    for (int i = 0; i < kMEOptionCount; ++i)
        if (QvUsage::name(TMEOption(i)) == name)
            return TMEOption(i);
    return meUnknown;
}

// Tells the window when the tree gains nodes, one by one or as a whole (a load, a rebuild).
class QvTreeAdditions : public QvTreeObserver {
public:
    // Registers on the tree when built and unregisters in the destructor, so it must not outlive
    // the tree it watches.
    QvTreeAdditions(QvTree& tree, std::function<void()> added) : tree_(tree), added_(std::move(added)) {
        tree_.addObserver(this);
    }
    ~QvTreeAdditions() override { tree_.removeObserver(this); }
    void inserted(QvTreeNode*) override { added_(); }
    // An update that only changed nodes (a length recount) adds nothing.
    void beginBatch() override { countBefore_ = tree_.count(); }
    // Reports only when a batch leaves more nodes than it began with: 10 before and 12 after
    // reports once, while 10 and 10 reports nothing.
    void endBatch() override {
        if (tree_.count() > countBefore_)
            afterWhole();
    }
    // A reset reports only if the tree holds nodes afterwards, so clearing the tree does not
    // enable Tools or Save.
    void reset() override { afterWhole(); }

private:
    void afterWhole() {
        if (!tree_.isEmpty())
            added_();
    }
    QvTree& tree_;
    std::function<void()> added_;
    // Node count taken at beginBatch and compared by endBatch.
    int countBefore_ = 0;
};

}  // namespace

// ---- the document and its actions -----------------------------------------------------------------

void TfMain::hookDocument() {
    // Connects the document's hooks to the window: the document calls them while reading, writing
    // and loading, and the window shows each result in its editors. Before each write the header
    // editors are copied into the header. A read applies the usage extensions before the header is
    // shown.
    QvProfileDocument::Hooks& hooks = program_.document()->hooks;
    hooks.beforeHeaderWrite = [this](TMsgStats& header) { headerPart_->copyEditorsToHeader(header); };
    hooks.headerRead = [this](TMsgStats& header) {
        applyUsageExtensions();
        showHeader(header);
    };
    hooks.datatypesChanged = [this] { applyDatatypeNames(); };
    hooks.applyConformance = [this](TMsgStats& header, QvTree& tree) {
        conformancePart_->ApplyConformanceType(header, tree, true);
    };
    hooks.treeLoaded = [this](const TMsgStats* header) { showConformanceOf(header); };
    hooks.compactStateChanged = [this] { showCompactState(); };
    hooks.unknownDatatypesChecked = [this](bool found) { ui.sbDisc->setEnabled(found); };
    hooks.treeNotRestored = [this] { showCorruptStructure(); };
    hooks.structureLoaded = [this](const QString& structure) { ui.ebStruct->setText(structure); };
    // The close is queued through the event loop, so the window closes after the hook's caller has
    // returned rather than in the middle of it.
    hooks.closeRequested = [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); };
    hooks.showElementDetails = [this](QvTreeNode* node) { ShowElementDetails(node); };
    // Starts watching the message tree for additions, replacing any watcher from an earlier call.
    followTreeAdditions();
}

void TfMain::setupDocumentActions() {
    // The document commands reach dialogs through FileDialog and ExecDialog, which are set here to
    // a real QFileDialog and to exec().
    FileDialog = [this](const FileDialogRequest& request) { return showFileDialog(request); };
    ExecDialog = [](QDialog* dialog) { return dialog->exec(); };
    for (QAction* action : {ui.NewDoc, ui.OpenDoc, ui.CloseDoc, ui.SaveAsDoc, ui.SaveCmpct, ui.RestoreBackup1, ui.ImportXMLSpec1})
        action->setEnabled(true);
    connect(ui.ImportXMLSpec1, &QAction::triggered, this, &TfMain::ImportXMLSpec1Click);
    connect(ui.NewDoc, &QAction::triggered, this, &TfMain::NewDocExecute);
    connect(ui.OpenDoc, &QAction::triggered, this, &TfMain::OpenDocExecute);
    connect(ui.CloseDoc, &QAction::triggered, this, &TfMain::CloseDocExecute);
    connect(ui.tbSave, &QAction::triggered, this, &TfMain::SaveCurrentProfile);
    // Save As keeps the compact form only when a header exists and is condensed; Save Compact
    // always saves compact.
    connect(ui.SaveAsDoc, &QAction::triggered, this, [this] { SaveProfileAs(CurrentHeader() && CurrentHeader()->CondensedSpec()); });
    connect(ui.SaveCmpct, &QAction::triggered, this, [this] { SaveProfileAs(true); });
    connect(ui.RestoreBackup1, &QAction::triggered, this, &TfMain::RestoreBackup1Click);
}

// Returns the first selected file, or an empty string on cancel, which callers treat as no file. A
// save dialog accepts new names; an open dialog accepts only existing files.
QString TfMain::showFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(this, request.title, request.folder, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// ---- headers and editors ------------------------------------------------------------------------------

void TfMain::showHeader(const TMsgStats& h) {
    // EditorsFilling is held true while the editors are filled and set back to its earlier value
    // on return.
    QScopedValueRollback<bool> filling(EditorsFilling, true);
    // Only the file's base name is shown: StripPath, then TextBeforeDot, so a path ending in
    // Orders.qvn shows Orders.
    ui.ebSpecname->setText(TextBeforeDot(StripPath(h.SpecName)));
    ui.ebOrg->setText(h.OrgName);
    ui.ebMT->setText(h.MsgType);
    ui.ebET->setText(h.EventType);
    ui.ebOC->setText(h.OrderControl);
    ui.ebVer->setText(h.Version);
    ui.ebStatus->setText(h.Status);
    ui.ebStruct->setText(h.MsgStruct);
    ui.ebStructID->setText(h.MsgStructuretype);
    ui.ebEDesc->setText(h.EventDesc);
    ui.ebSver->setText(h.SpecVersion);
    setRadioIndex(ui.rgRole, h.Role);
    setRadioIndex(ui.rgConf, h.ConformanceType());
    // The conformance info button is enabled for every conformance type except mcHL7.
    conformancePart_->sbConfInfo->setEnabled(h.ConformanceType() != mcHL7);
    // Any processing rule other than mrStrict checks ckPRule, and any query status other than
    // mQNon checks ckQryMsg.
    ui.ckPRule->setChecked(h.ProcRule != mrStrict);
    ui.ckQryMsg->setChecked(h.QueryStatus != mQNon);
    // EncodeList is comma text: an empty or one-item list shows a single encoding, and two or more
    // items show multiple.
    const bool oneEncoding = QvText::fromCommaText(h.EncodeList).size() <= 1;
    ui.sbEncod->setText(oneEncoding ? QStringLiteral("Encoding - ER7") : QStringLiteral("Encodings - multiple"));
    showCompactState();
}

// Rebuilds cbOT's usage choices from the header's WorkUsageSet; without UsageExt nothing changes.
// Built-in choices whose code is not in the set are removed, and each entry whose name is not yet
// shown is added. Unknown is appended last. The final list is copied into UsageExtensionList and
// the program's user usage list.
void TfMain::applyUsageExtensions() {
    const TMsgStats& h = *CurrentHeader();
    if (h.UsageExt.isEmpty())
        return;
    // Entries are code=name pairs: "X=Custom" gives code X and name Custom.
    const QStringList entries = QvText::fromCommaText(h.WorkUsageSet);
    QStringList codes, names;
    for (const QString& entry : entries) {
        const bool named = entry.contains(u'=');  // an entry without "=" is a code without name
        codes << (named ? GetNamePart(entry) : entry);
        names << (named ? GetValuePart(entry) : QString());
    }
    // Walks backwards so that removing an item does not shift the indexes still to visit. Items
    // whose data is negative are removed too.
    for (int i = ui.cbOT->count() - 1; i >= 0; --i) {
        const int usage = ui.cbOT->itemData(i).toInt();
        if (usage < 0 || !codes.contains(QvUsage::code(TMEOption(usage))))
            ui.cbOT->removeItem(i);
    }
    // An extension's code is kept beside its classification; one classified "Unknown" is marked.
    const auto addChoice = [this](const QString& code, const QString& name) {
        const TMEOption usage = usageOfName(name);
        ui.cbOT->addItem(name, int(usage));
        ui.cbOT->setItemData(ui.cbOT->count() - 1, code, Qt::UserRole + 1);
        ui.cbOT->setItemData(ui.cbOT->count() - 1, usage == meUnknown, Qt::UserRole + 2);
    };
    // A name already in cbOT is skipped, so a kept built-in usage is not added twice.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (ui.cbOT->findText(names.at(i)) < 0)
            addChoice(codes.at(i), names.at(i));
    // Unknown is always appended with code U. It is flagged, because usageOfName gives meUnknown
    // for its name.
    addChoice(QStringLiteral("U"), QvUsage::name(meUnknown));
    ui.sbUsageExt->setEnabled(true);
    // The extended conformance type offers these choices from now on (FillUsageList kind 3).
    UsageExtensionList.clear();
    QvUsageList& extensions = QvUsage::userList();
    extensions.clear();
    for (int i = 0; i < ui.cbOT->count(); ++i) {
        const TMEOption usage = TMEOption(ui.cbOT->itemData(i).toInt());
        // Items added here carry their code in UserRole+1. Items without that role take the code
        // of their usage.
        const QString code = ui.cbOT->itemData(i, Qt::UserRole + 1).isValid() ? ui.cbOT->itemData(i, Qt::UserRole + 1).toString()
                                                                            : QvUsage::code(usage);
        auto element = std::make_unique<TUsageListElement>(usage, code, ui.cbOT->itemText(i));
        element->Flag = ui.cbOT->itemData(i, Qt::UserRole + 2).toBool();
        UsageExtensionList << element->GetCodeNameText();
        // The user list takes the item text as key and takes ownership of the element.
        extensions.push_back({ui.cbOT->itemText(i), std::move(element)});
    }
}

void TfMain::showConformanceOf(const TMsgStats* header) {
    // The window shows the current header's conformance type; a comparison header has taken the
    // window's.
    if (header && header == CurrentHeader())
        setRadioIndex(ui.rgConf, header->ConformanceType());
    // The usage choices follow the radio group, so a header that is not the current one leaves the
    // choices for the type already shown.
    conformancePart_->fillUsageChoices(radioIndex(ui.rgConf));
}

// A compact profile colours the message tree label with Lists.DiffColor and gives it a tooltip.
// Otherwise the label gets its parent's palette back, which clears an earlier colour.
void TfMain::showCompactState() {
    const bool compact = CurrentHeader() && CurrentHeader()->CondensedSpec();
    QPalette palette = ui.lblMsgTree->parentWidget() ? ui.lblMsgTree->parentWidget()->palette() : QPalette();
    if (compact)
        palette.setColor(QPalette::WindowText, colourOf(Lists.DiffColor));
    ui.lblMsgTree->setPalette(palette);
    ui.lblMsgTree->setToolTip(compact ? QStringLiteral("Compact Profile loaded") : QString());
    addPart_->showCompactState(compact);
}

void TfMain::showCorruptStructure() {
    // Asks only when the debug log is enabled; otherwise the page control is left as it is.
    if (QvDebugLog::enabled() &&
        QvPrompter::current().askYesNo(QStringLiteral("Try to view corrupt message structure?\r\r"
                                           "This file is most likely corrupt, and may not display at all, but might "
                                           "provide clues to QVN support personnel.\r"
                                           "It is recommended that you answer yes to this question only at the direction "
                                           "of an QVN support person")))
        ui.pc1->show();
}

// The document's libraries are the program's: their records are the active library's.
void TfMain::applyDatatypeNames() { elementPanel_->setDataTypes(QvActiveLibraries::program().DatatypeRecords); }

// ---- saving ---------------------------------------------------------------------------------------------

bool TfMain::CheckSpecification(QString& missing) {
    // Checks the editors' current text rather than the header's fields, which take the editors'
    // values only before a write. missing receives the absent items and is empty when nothing is
    // missing.
    QvSpecificationCheck check;
    check.specName = ui.ebSpecname->text();
    check.msgType = ui.ebMT->text();
    check.msgStruct = ui.ebStruct->text();
    check.encodeList = CurrentHeader() ? CurrentHeader()->EncodeList : QString();
    check.treeEmpty = Document().MsgTree.isEmpty();
    missing = QvProfileFile::missingSpecificationItems(check);
    return missing.isEmpty();
}

// NotOpened falls back to Save As with the same compact choice; Failed gives false.
bool TfMain::SaveProfile(const QString& path, bool compact) {
    switch (Document().SaveProfile(path, compact)) {
    case QvSaveResult::Saved:
        return true;
    case QvSaveResult::NotOpened:
        return SaveProfileAs(compact);
    case QvSaveResult::Failed:
        break;
    }
    return false;
}

bool TfMain::SaveCurrentProfile() {
    QString missing;
    // Nothing is saved while required items are missing; the list of missing items is appended to
    // the message.
    if (!CheckSpecification(missing)) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("The following required fields are missing:") + missing);
        return false;
    }
    QvProfileDocument& document = Document();
    // The structure editor is rewritten from the tree's first node before the save, and the header
    // takes the editors' text before a write.
    ui.ebStruct->setText(StructureTextFromTree(document.MsgTree.first()));
    if (document.savesInPlace()) {
        // A save that failed leaves Save enabled: the edits are still only in the window.
        if (!SaveProfile(document.ProfilePath, document.continueCompact()))
            return false;
        SetWindowCaption(document.ProfilePath);
        SaveProgramSettings();
        ui.tbSave->setEnabled(false);
        document.ProfileModified = false;
        return true;
    }
    // A document that does not save in place goes through Save As, keeping its compact state.
    // NameChanged is cleared only after that succeeds.
    if (!SaveProfileAs(CurrentHeader()->CondensedSpec()))
        return false;
    CurrentHeader()->NameChanged = false;
    return true;
}

bool TfMain::SaveProfileAs(bool compact) {
    QString missing;
    if (!CheckSpecification(missing)) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("The following required fields are missing: ") + missing);
        return false;
    }
    QvProfileDocument& document = Document();
    // Refused before the dialog, so that nothing (name, caption, identifier) changes for a save
    // that cannot be made.
    if (document.refuseCompactSave(compact))
        return false;
    FileDialogRequest request;
    request.save = true;
    request.title = SaveDialogTitle();
    // An unsaved profile's dialog opens in the project folder; otherwise it opens in the profile's
    // own folder.
    request.folder = document.ProfilePath.isEmpty() ? Settings().ProjectDir : QFileInfo(document.ProfilePath).absolutePath();
    request.fileName = QvProfileFile::proposedFileName(document.ProfilePath, CurrentHeader()->NameChanged, ui.ebSpecname->text(),
                                                       ui.ebMT->text(), ui.ebET->text(), ui.ebOC->text());
    request.filter = SaveDialogFilter();
    request.defaultSuffix = QStringLiteral("qvn");
    const QString chosen = FileDialog(request);
    if (chosen.isEmpty())
        return false;
    if (!document.saveAs(chosen, compact))
        return false;
    // Only after a successful save does the chosen file become the caption and join the recent
    // list; then settings are stored and Save is disabled.
    SetWindowCaption(chosen);
    AddToMru(chosen);
    SaveProgramSettings();
    ui.tbSave->setEnabled(false);
    document.ProfileModified = false;
    return true;
}

void TfMain::SaveProfileSnapshot() { Document().SaveProfileSnapshot(); }

// Load options are applied before the restore, and the caption is set only when the snapshot was
// restored.
void TfMain::RestoreProfileSnapshot() {
    applyLoadOptions();
    const bool restored = Document().RestoreProfileSnapshot();
    if (restored)
        SetWindowCaption(CurrentHeader()->ProfileFile);
}

// ---- loading --------------------------------------------------------------------------------------------

// In the tray nobody answers: a load asks no cardinality question there.
void TfMain::applyLoadOptions() { program_.applyLoadOptions(tray_.active()); }

// Load options and program constants are refreshed before the document reads the file. The data
// links part is told of loaded links whatever the result. Compiling a message is enabled only when
// the tree came back empty.
bool TfMain::LoadProfile(const QString& path) {
    applyLoadOptions();
    program_.refreshConstants();
    // The nodes a load adds are the file's, not changes to save.
    const QScopedValueRollback loading(LoadingProfile, true);
    const bool restored = Document().LoadProfile(path);
    dataLinksPart_->linksLoaded();
    structurePart_->SetCompileMessageEnabled(Document().MsgTree.isEmpty());
    return restored;
}

// Closes the current document first; if that close was refused (DocClosed false), nothing else
// happens. A cancelled file dialog hides the page control and toolbar, leaving an empty window.
void TfMain::OpenDocExecute() {
    if (batchSelection())
        editPart_->LeaveBatchSelection();
    CloseDocExecute();
    if (!DocClosed)
        return;
    ResetDocumentView(false);
    FileDialogRequest request;
    request.title = OpenDialogTitle();
    request.folder = od1Folder;
    request.filter = OpenDialogFilter();
    const QString file = FileDialog(request);
    if (file.isEmpty()) {
        ui.pc1->hide();
        ui.ControlBar1->hide();
        return;
    }
    // The folder is remembered with a trailing slash for the next Open dialog.
    od1Folder = QvPaths::withTrailingSlash(QFileInfo(file).absolutePath());
    QvPrompter::current().setStatus(kLoading);
    // The busy state and status text are set around the load and cleared whether it succeeded or
    // not.
    QvPrompter::current().setBusy(true);
    if (LoadProfile(file)) {
        // ProfilePath is set only after a successful load, and finishOpen runs before the frame
        // hears that a document opened.
        Document().ProfilePath = file;
        SetWindowCaption(file);
        AddToMru(file);
        ui.pc1->show();
        ui.ControlBar1->show();
        Document().finishOpen(file);
        Q_EMIT Frame().documentOpened();
    }
    QvPrompter::current().setBusy(false);
    QvPrompter::current().setStatus(QString());
}

// ---- document commands ----------------------------------------------------------------------------------

void TfMain::ClearProfileTrees() {
    // Hides the condensed view before the document clears its trees. It then re-enables compiling,
    // resets the data trees and tells the frame.
    treePart_->hideCondensedView();
    Document().ClearProfileTrees();
    structurePart_->SetCompileMessageEnabled(true);
    dataLinksPart_->resetDataTrees();
    Q_EMIT Frame().documentDiscarded();
}

// Clears the trees and every header and element editor, and returns the radio groups, check boxes
// and usage choices to defaults: first conformance type and role, processing rule checked, not a
// query, single ER7 encoding. A true keepGeneration keeps the table status colour and sends no
// generationDropped.
void TfMain::ResetDocumentView(bool keepGeneration) {
    ClearProfileTrees();
    ui.tbSave->setEnabled(false);
    for (QLineEdit* editor : {ui.ebSpecname, ui.ebMT, ui.ebET, ui.ebOC, ui.ebOrg, ui.ebEDesc, ui.ebVer, ui.ebSver,
                              ui.ebStatus, ui.ebStruct, ui.ebStructID})
        editor->clear();
    // Discrepancies from an earlier check are dropped with the view.
    QvEngine::context().DiscrepancyList.clear();

    elementPanel_->clear();
    ui.ebLen->setText(QStringLiteral("0"));
    for (QWidget* editor : std::initializer_list<QWidget*>{ui.ebName, ui.ebDesc, ui.cbET, ui.cbOT, ui.ebRef, ui.memImp, ui.memHL7,
                                                           ui.ckRep, ui.sePos, ui.ckUse, ui.ckPrim, ui.ebLen, ui.ebTable})
        editor->setEnabled(false);
    // The datatype box and link editor stay enabled while the other element editors are disabled.
    ui.cbDT->setEnabled(true);
    ui.ebDLink->setEnabled(true);
    ui.leRegex->setEnabled(false);

    setRadioIndex(ui.rgConf, 0);
    ui.ckPRule->setChecked(true);
    ui.ckQryMsg->setChecked(false);
    setRadioIndex(ui.rgRole, 0);
    conformancePart_->fillUsageChoices(0);
    ui.sbUsageExt->setEnabled(false);
    ui.sbEncod->setText(QStringLiteral("Encoding - ER7"));

    dataLinksPart_->resetLinks();
    // The path, the carried parts and, unless kept, the repository, the relations and the
    // repository choice.
    Document().reset(keepGeneration);

    if (!keepGeneration) {
        ui.stTable->setPalette(QPalette());
        ui.stTable->setToolTip(QString());
    }
    Q_EMIT Frame().viewReset();
    if (!keepGeneration)
        Q_EMIT Frame().generationDropped();
}

// Resets the view, lets the document discard its data, frees the user usage list and announces
// documentDropped last.
void TfMain::DiscardDocument(bool keepGeneration) {
    ResetDocumentView(keepGeneration);
    Document().discard(keepGeneration);
    FreeUserUsageList();
    update();
    Q_EMIT Frame().documentDropped();
}

// Returns whether the close may go on, and an empty tree needs no question. With Yes the profile
// is saved, and if Save is still enabled afterwards the close is refused. With No or Cancel
// nothing is saved and Cancel refuses. Except after a refused save, an existing profile file is
// added to the recent list.
bool TfMain::ConfirmSaveBeforeClose() {
    if (Document().MsgTree.isEmpty())
        return true;
    const QvPrompter::Answer answer = QvPrompter::current().messageDialog(
        QStringLiteral("Save specification before closing?"), QvPrompter::Kind::Confirmation, QvPrompter::Buttons::YesNoCancel);
    if (answer == QvPrompter::Answer::Yes) {
        SaveCurrentProfile();
        SaveProgramSettings();
        if (ui.tbSave->isEnabled())
            return false;
    }
    const QString& path = Document().ProfilePath;
    if (!path.isEmpty() && QFileInfo::exists(path))
        AddToMru(path);
    return answer != QvPrompter::Answer::Cancel;
}

// DocClosed is the result callers read, and it is false unless the document was discarded. The
// frame may refuse first. The save question comes only when Save is enabled and the profile has a
// path, so a profile with no path is discarded without asking.
void TfMain::CloseDocExecute() {
    if (batchSelection())
        editPart_->LeaveBatchSelection();
    DocClosed = false;
    if (!frame_->mayDiscardDocument())
        return;
    if (ui.tbSave->isEnabled() && !Document().ProfilePath.isEmpty() && !ConfirmSaveBeforeClose())
        return;
    DocClosed = true;
    ui.pc1->hide();
    DiscardDocument(false);
}

// Does nothing when the close was refused. Otherwise it starts from a reset view with Save enabled
// and "MSH," in the structure editor.
void TfMain::NewDocExecute() {
    CloseDocExecute();
    if (!DocClosed)
        return;
    ResetDocumentView(false);
    ui.ControlBar1->show();
    ui.pc1->show();
    ui.tbSave->setEnabled(true);
    SetWindowCaption(kNewProfilePlaceholder);
    Document().newDocument();
    ui.ebStruct->setText(QStringLiteral("MSH,"));
    Q_EMIT Frame().documentOpened();
}

// With batch or QuietOpens the load leaves the recent list, caption, pages and frame alone; the
// status text is cleared in every case.
bool TfMain::OpenProfilePath(const QString& path, bool batch) {
    if (!LoadProfile(path)) {
        QvPrompter::current().setStatus(QString());
        return false;
    }
    if (!batch && !QuietOpens) {
        AddToMru(path);
        SetWindowCaption(path);
        ui.pc1->show();
        ui.ControlBar1->show();
        Document().finishOpen(path);
        Q_EMIT Frame().documentOpened();
    }
    QvPrompter::current().setStatus(QString());
    return true;
}

// Opens a temporary copy, so the compaction an open makes happens on the copy; the header then
// points back to the original path. The copy is recorded as a temp file and removed whether or not
// the open succeeded.
void TfMain::OpenProfileCopy(const QString& path) {
    const QString copy = UniqueTempFileName(Settings().ProjectDir, QStringLiteral("tmp"));
    Settings().RecordTempFile(copy);
    if (CopyFileContents(path, copy) && OpenProfilePath(copy, false) && CurrentHeader())
        CurrentHeader()->ProfileFile = path;
    QFile::remove(copy);
    // An open outside a generation run compacts the copy and keeps its backup; neither is wanted.
    QFile::remove(QvStorageLayer::compactBackupPath(copy));
}

// The recent file's path comes from the triggering action's data. A read-only file is refused with
// a beep, but only after the current document was closed.
void TfMain::miMRUClick() {
    const auto* item = qobject_cast<QAction*>(sender());
    if (!item)
        return;
    const QString path = item->data().toString();
    QvPrompter::current().setBusy(true);
    CloseDocExecute();
    if (DocClosed) {
        if (QvCompoundFile::isReadOnlyFile(path)) {
            QvPrompter::current().beep();
            QvPrompter::current().showMessage(path + QStringLiteral(" is READ ONLY"));
        } else {
            ResetDocumentView(false);
            QvPrompter::current().setStatus(kLoading);
            update();
            // ProfilePath is set before the open here, whereas OpenDocExecute sets it after a
            // successful load.
            Document().ProfilePath = path;
            OpenProfilePath(path, false);
        }
    }
    QvPrompter::current().setBusy(false);
}

// Starts a new profile from a structure name held in the action's data, after the library reminder
// if it is enabled. "ADT_A01" gives message type ADT and event A01; a name without an underscore
// fills only the event. The structure text is the part after the first = of the matching
// ActiveStructList entry.
void TfMain::miSLClick() {
    const auto* item = qobject_cast<QAction*>(sender());
    if (!item)
        return;
    if (Settings().ShowLibReminder) {
        TfLibRem reminder(&Settings(), this);
        ExecDialog(&reminder);
    }
    const QString name = item->data().toString();
    NewDocExecute();
    if (!DocClosed)
        return;
    const int at = QvText::indexOfName(ActiveStructList, name);
    if (at >= 0)
        ui.ebStruct->setText(ActiveStructList.at(at).section(u'=', 1, 1));
    const qsizetype underscore = name.indexOf(u'_');
    ui.ebMT->setText(underscore < 0 ? QString() : name.left(underscore));
    ui.ebET->setText(underscore < 0 ? name : name.mid(underscore + 1));
    ui.ebSver->setText(Settings().CurrentStructStore);
}

// The dialog lists the structures loaded from the current store. Only an accepted dialog creates a
// new document, which is then filled from its choices.
void TfMain::miMsgStructClick() {
    QStringList lines;
    Settings().LoadMsgStructures(program_.settingsPath(), Settings().CurrentStructStore, lines);
    const QvMasterTables& tables = QvMasterTables::program();
    TfStSel dialog(&Settings(), lines, tables.storage, QFileInfo(Settings().HL7Table).fileName(), this);
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return;
    NewDocExecute();
    if (!DocClosed)
        return;
    ui.ebStruct->setText(dialog.Structure);
    ui.ebMT->setText(dialog.MsgType);
    ui.ebET->setText(dialog.Event);
    ui.ebVer->setText(dialog.Version);
    ui.ebEDesc->setText(dialog.Description);
    ui.ebStruct->setFocus();
    // When segment libraries are configured they become the active list, the first one's datatype
    // file is applied and its path is recorded in the header. The structure is compiled afterwards
    // when AutoStructCompile is set.
    const QStringList storeLibraries = QvText::fromCommaText(Settings().ActiveSegmentLibs);
    if (!storeLibraries.isEmpty()) {
        QvActiveLibraries& libraries = QvActiveLibraries::program();
        libraries.ActiveLibraryList = storeLibraries;
        ApplyLibraryDatatypeFile(libraries, storeLibraries.first(), Settings());
        applyDatatypeNames();
        CurrentHeader()->HL7LkUpLib = QvLibraryFiles::libraryLinePath(storeLibraries.first());
    }
    if (Settings().AutoStructCompile)
        structurePart_->tbMsgCompileClick();
}

void TfMain::CompactWithBackup(const QString& path) { ::CompactWithBackup(path); }

// A cancelled dialog restores nothing.
void TfMain::RestoreBackup1Click() {
    FileDialogRequest request;
    request.title = QStringLiteral("Restore Backup");
    request.folder = Settings().ProjectDir;
    request.filter = BackupDialogFilter();
    const QString backup = FileDialog(request);
    if (!backup.isEmpty())
        QvProfileFile::restoreBackupFile(backup);
}

void TfMain::ImportXMLSpec1Click() {
    // Read before closing, since the close discards the current header.
    const bool noValidate = CurrentHeader() && CurrentHeader()->NoValidateXMLSpec;
    CloseDocExecute();
    if (!DocClosed)
        return;
    FileDialogRequest request;
    request.title = ui.ImportXMLSpec1->text().remove(u'&');
    request.folder = Settings().ProjectDir;
    request.filter = ImportDialogFilter();
    const QString file = FileDialog(request);
    if (file.isEmpty())
        return;
    QvPrompter::current().setBusy(true);
    ImportXmlProfile(file, noValidate);
    QvPrompter::current().setBusy(false);
}

// On success the imported header fills the editors and conformance and the caption becomes the
// spec name. The definition page is then shown with Save enabled, and the tree's first node is
// shown.
bool TfMain::ImportXmlProfile(const QString& path, bool noValidate) {
    QvProfileDocument& document = Document();
    if (!document.importXmlProfile(path, noValidate))
        return false;
    TMsgStats& header = *CurrentHeader();
    showHeader(header);
    showConformanceOf(&header);
    SetWindowCaption(header.SpecName);
    ui.pc1->show();
    ui.pc1->setCurrentWidget(ui.tsDef);
    ui.ControlBar1->show();
    ui.tbSave->setEnabled(true);
    ShowElementDetails(document.MsgTree.first());
    return true;
}

// ReportName is the path's base name, and the caption is the application name, " - ", then
// ReportName.
void TfMain::SetWindowCaption(const QString& path) {
    ReportName = TextBeforeDot(StripPath(path));
    setWindowTitle(QStringLiteral("%1 - %2").arg(QApplication::applicationDisplayName(), ReportName));
}

void TfMain::followTreeAdditions() {
    treeAdditions_ = std::make_unique<QvTreeAdditions>(Document().MsgTree, [this] { tvMsgAddition(); });
}

// Each addition enables the Tools menu. Save is enabled only outside a load, because LoadProfile
// holds LoadingProfile true while the file's nodes arrive.
void TfMain::tvMsgAddition() {
    ui.Tools->setEnabled(true);
    if (!LoadingProfile)
        ui.tbSave->setEnabled(true);
}
