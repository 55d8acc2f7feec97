// The main window's profile document: New, Open, Close, Save, Save As, Save Compact, the
// recently-used list's opens, compaction with a backup, Restore Backup, the validation snapshot,
// the diagram store and the value repository. The file work itself is the profile store's
// (engine/profile/ProfileStore.h); what is here moves the window's editors and state around it.
#include "app/ui/TfMain.h"

#include "engine/profile/CompactProfiles.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/profile/ProfileTreeOps.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/message/THLMessage.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/DataTypeLibrary.h"
#include "libraries/TableFiles.h"
#include "model/store/FileOperations.h"
#include "model/text/ModelHelpers.h"
#include "model/store/NamedLocks.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/StartupServices.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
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

const QString kLoading = QStringLiteral("Loading Message Definition ...");
const QString kRepositoryCaption = QStringLiteral("Element Value Repository");

QvPrompter& prompter() { return QvPrompter::current(); }

// The radio groups of the form hold their buttons as <group>0, <group>1, ...
int radioIndex(const QGroupBox* group) {
    for (int i = 0;; ++i) {
        const auto* button = group->findChild<QRadioButton*>(group->objectName() + QString::number(i));
        if (!button)
            return 0;
        if (button->isChecked())
            return i;
    }
}

void setRadioIndex(QGroupBox* group, int index) {
    if (auto* button = group->findChild<QRadioButton*>(group->objectName() + QString::number(index)))
        button->setChecked(true);
}

// A library line's path part; older files name their libraries with "\" separators.
QString libraryFileName(const QString& line) {
    QString path = QvText::namePart(line);
    path.replace(u'\\', u'/');
    return StripPath(path);
}

QColor colourOf(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The usage names in usage order: an extension's name is classified by its place among them.
TMEOption usageOfName(const QString& name) {
    for (int i = 0; i < kMEOptionCount; ++i)
        if (MEOptionName(TMEOption(i)) == name)
            return TMEOption(i);
    return meUnknown;
}

}  // namespace

// ---- actions ---------------------------------------------------------------------------------------

void TfMain::setupDocumentActions() {
    FileDialog = [this](const FileDialogRequest& request) { return showFileDialog(request); };
    for (QAction* action : {ui.NewDoc, ui.OpenDoc, ui.CloseDoc, ui.SaveAsDoc, ui.SaveCmpct, ui.RestoreBackup1})
        action->setEnabled(true);
    // Importing an XML conformance profile comes with the registry import; it stays disabled.
    connect(ui.NewDoc, &QAction::triggered, this, &TfMain::NewDocExecute);
    connect(ui.OpenDoc, &QAction::triggered, this, &TfMain::OpenDocExecute);
    connect(ui.CloseDoc, &QAction::triggered, this, &TfMain::CloseDocExecute);
    connect(ui.tbSave, &QAction::triggered, this, &TfMain::SaveCurrentProfile);
    connect(ui.SaveAsDoc, &QAction::triggered, this, [this] { SaveProfileAs(currentHeader_ && currentHeader_->CondensedSpec()); });
    connect(ui.SaveCmpct, &QAction::triggered, this, [this] { SaveProfileAs(true); });
    connect(ui.RestoreBackup1, &QAction::triggered, this, &TfMain::RestoreBackup1Click);

    QMenu* file = mMsgGen->addMenu(QStringLiteral("&File"));
    miSavetoProfile = file->addAction(QStringLiteral("Save Repository with Profile"));
    miSavetoProfile->setObjectName(QStringLiteral("miSavetoProfile"));
    miSavetoProfile->setCheckable(true);
    miRemRep = file->addAction(QStringLiteral("Remove Repository from Profile"));
    miRemRep->setObjectName(QStringLiteral("miRemRep"));
    miRemRep->setCheckable(true);
    ValueRepositoryCaption = kRepositoryCaption;
}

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

void TfMain::newHeaders() {
    // The old headers go first, so that the master tables can let their working copy go.
    currentHeader_.reset();
    comparisonHeader_.reset();
    currentHeader_ = std::make_unique<TMsgStats>();
    comparisonHeader_ = std::make_unique<TMsgStats>();
    currentHeader_->MsgTree = &MsgTree;
    QvMasterTables::program().AttachMasterTables(currentHeader_.get(), comparisonHeader_.get());
}

void TfMain::copyEditorsToHeader(bool compact) {
    TMsgStats& h = *currentHeader_;
    h.SpecName = ui.ebSpecname->text();
    h.OrgName = ui.ebOrg->text();
    h.Version = ui.ebVer->text();
    h.Status = ui.ebStatus->text();
    h.MsgType = ui.ebMT->text();
    h.EventType = ui.ebET->text();
    h.OrderControl = ui.ebOC->text();
    h.EventDesc = ui.ebEDesc->text();
    h.MsgStruct = ui.ebStruct->text();
    h.SetCondensedSpec(compact);
    h.SetConformanceType(TConformanceType(radioIndex(ui.rgConf)));
    h.SpecVersion = ui.ebSver->text();
    h.MsgTree = &MsgTree;
}

void TfMain::showHeader() {
    QScopedValueRollback<bool> filling(EditorsFilling, true);
    TMsgStats& h = *currentHeader_;
    h.MsgTree = &MsgTree;
    IgnoreCardinalityRules = settings_->IgnoreCardinalityRules;
    if (!h.IgnoreCardinalityRules() && settings_->IgnoreCardinalityRules) {
        prompter().beep();
        if (prompter().askYesNo(QStringLiteral("This profile adheres to QVN cardinality rules, but\r"
                                               " the default for this QVN implementation is to ignore them.\r\r"
                                               "Do you want to keep cardinality rules in place for this profile (recommended)?")))
            IgnoreCardinalityRules = h.IgnoreCardinalityRules();
        else
            h.SetIgnoreCardinalityRules(true);
    }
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
    ui.ckPRule->setChecked(h.ProcRule != mrStrict);
    ui.ckQryMsg->setChecked(h.QueryStatus != mQNon);
    const bool oneEncoding = QvText::fromCommaText(h.EncodeList).size() <= 1;
    ui.sbEncod->setText(oneEncoding ? QStringLiteral("Encoding - ER7") : QStringLiteral("Encodings - multiple"));
    showCompactState();
}

void TfMain::fillUsageChoices(int kind) {
    TUsageList usages;
    FillUsageList(kind, usages);
    ui.cbOT->clear();
    for (const TUsageListEntry& entry : usages)
        ui.cbOT->addItem(entry.Text, entry.Object ? int(entry.Object->Usage) : -1);
    ui.cbOT->setCurrentIndex(-1);
}

void TfMain::applyUsageExtensions() {
    const TMsgStats& h = *currentHeader_;
    if (h.UsageExt.isEmpty())
        return;
    const QStringList entries = QvText::fromCommaText(h.WorkUsageSet);
    QStringList codes, names;
    for (const QString& entry : entries) {
        codes << QvText::namePart(entry);
        names << QvText::valuePart(entry);
    }
    for (int i = ui.cbOT->count() - 1; i >= 0; --i) {
        const int usage = ui.cbOT->itemData(i).toInt();
        if (usage < 0 || !codes.contains(MEOptionCode(TMEOption(usage))))
            ui.cbOT->removeItem(i);
    }
    // An extension's code is kept beside its classification; one classified "Unknown" is marked.
    const auto addChoice = [this](const QString& code, const QString& name) {
        const TMEOption usage = usageOfName(name);
        ui.cbOT->addItem(name, int(usage));
        ui.cbOT->setItemData(ui.cbOT->count() - 1, code, Qt::UserRole + 1);
        ui.cbOT->setItemData(ui.cbOT->count() - 1, usage == meUnknown, Qt::UserRole + 2);
    };
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (ui.cbOT->findText(names.at(i)) < 0)
            addChoice(codes.at(i), names.at(i));
    addChoice(QStringLiteral("U"), MEOptionName(meUnknown));
    ui.sbUsageExt->setEnabled(true);
    // The extended conformance type offers these choices from now on (FillUsageList kind 3).
    UsageExtensionList.clear();
    TUsageList& extensions = UserUsageList();
    extensions.clear();
    for (int i = 0; i < ui.cbOT->count(); ++i) {
        const TMEOption usage = TMEOption(ui.cbOT->itemData(i).toInt());
        const QString code = ui.cbOT->itemData(i, Qt::UserRole + 1).isValid() ? ui.cbOT->itemData(i, Qt::UserRole + 1).toString()
                                                                            : MEOptionCode(usage);
        auto element = std::make_unique<TUsageListElement>(usage, code, ui.cbOT->itemText(i));
        element->Flag = ui.cbOT->itemData(i, Qt::UserRole + 2).toBool();
        UsageExtensionList << element->GetCodeNameText();
        extensions.push_back({ui.cbOT->itemText(i), std::move(element)});
    }
}

void TfMain::showCompactState() {
    const bool compact = currentHeader_ && currentHeader_->CondensedSpec();
    QPalette palette = ui.lblMsgTree->parentWidget() ? ui.lblMsgTree->parentWidget()->palette() : QPalette();
    if (compact)
        palette.setColor(QPalette::WindowText, colourOf(Lists.DiffColor));
    ui.lblMsgTree->setPalette(palette);
    ui.lblMsgTree->setToolTip(compact ? QStringLiteral("Compact Profile loaded") : QString());
    // The Add Field button, which a compact profile disables, comes with the tree editing commands.
}

void TfMain::applyDatatypeNames() {
    ui.cbDT->clear();
    ui.cbDT->addItems(QvActiveLibraries::program().DatatypeNames);
}

// ---- saving ---------------------------------------------------------------------------------------------

bool TfMain::CheckSpecification(QString& missing) {
    QvSpecificationCheck check;
    check.specName = ui.ebSpecname->text();
    check.msgType = ui.ebMT->text();
    check.msgStruct = ui.ebStruct->text();
    check.encodeList = currentHeader_ ? currentHeader_->EncodeList : QString();
    check.treeEmpty = MsgTree.isEmpty();
    missing = MissingSpecificationItems(check);
    return missing.isEmpty();
}

QvSaveResult TfMain::writeProfile(const QString& path, bool compact, bool fresh) {
    copyEditorsToHeader(compact);
    QvProfileSaveJob job;
    job.header = currentHeader_.get();
    job.libraries = QvActiveLibraries::program().ActiveLibraryList;
    job.compact = compact;
    job.repository = miRemRep->isChecked()          ? QvRepositorySave::Removed
                     : miSavetoProfile->isChecked() ? QvRepositorySave::WithProfile
                                                    : QvRepositorySave::Unchanged;
    job.valueRepository = &ValueRepository;
    job.relations = &ValueRelations;
    job.carried = &CarriedParts;
    job.diagramStore = DiagramStore;
    job.consolidate = settings_->AutoSGConsol;
    job.registerFile = !path.endsWith(QStringLiteral(".tmp"));
    job.beforeNodeWrite = BeforeNodeWrite;
    const QvSaveResult result = SaveProfileFile(path, fresh, job, InventoryList);
    if (result == QvSaveResult::Saved)
        showCompactState();
    return result;
}

bool TfMain::SaveProfile(const QString& path, bool compact) {
    switch (writeProfile(path, compact, false)) {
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
    if (!CheckSpecification(missing)) {
        prompter().beep();
        prompter().showMessage(QStringLiteral("The following required fields are missing:") + missing);
        return false;
    }
    ui.ebStruct->setText(StructureTextFromTree(MsgTree.first()));
    const bool nameChanged = currentHeader_->NameChanged;
    if (!ProfilePath.isEmpty() && ProfilePath != kNewProfilePlaceholder && QFileInfo::exists(ProfilePath) && !nameChanged) {
        ui.miSendprof->setEnabled(true);
        const bool compact = currentHeader_->CondensedSpec() &&
                             prompter().askYesNo(QStringLiteral("Continue saving as Compact Profile?"));
        // A save that failed leaves Save enabled: the edits are still only in the window.
        if (!SaveProfile(ProfilePath, compact))
            return false;
        SetWindowCaption(ProfilePath);
        SaveProgramSettings();
        ui.tbSave->setEnabled(false);
        ProfileModified = false;
        return true;
    }
    if (!SaveProfileAs(currentHeader_->CondensedSpec()))
        return false;
    currentHeader_->NameChanged = false;
    return true;
}

bool TfMain::SaveProfileAs(bool compact) {
    QString missing;
    if (!CheckSpecification(missing)) {
        prompter().beep();
        prompter().showMessage(QStringLiteral("The following required fields are missing: ") + missing);
        return false;
    }
    // Refused before the dialog, so that nothing (name, caption, identifier) changes for a save
    // that cannot be made.
    if (compact && !CanSaveCompact(MsgTree)) {
        prompter().beep();
        prompter().showMessage(kCompactSaveRefused);
        return false;
    }
    FileDialogRequest request;
    request.save = true;
    request.title = SaveDialogTitle();
    request.folder = ProfilePath.isEmpty() ? settings_->ProjectDir : QFileInfo(ProfilePath).absolutePath();
    request.fileName = ProposedProfileFileName(ProfilePath, currentHeader_->NameChanged, ui.ebSpecname->text(),
                                               ui.ebMT->text(), ui.ebET->text(), ui.ebOC->text());
    request.filter = SaveDialogFilter();
    request.defaultSuffix = QStringLiteral("qvn");
    const QString chosen = FileDialog(request);
    if (chosen.isEmpty())
        return false;
    ui.miSendprof->setEnabled(true);
    if (chosen != ProfilePath) {
        currentHeader_->ProfileFile = chosen;
        // A profile derived from a captured message keeps the identifier it was given.
        if (ProfilePath != kNewProfilePlaceholder)
            currentHeader_->QVNProfileID = NewGuidText();
    }
    ProfilePath = chosen;
    SetWindowCaption(chosen);
    const TMsgElement* first = TMsgElement::Of(MsgTree.first());
    const bool saveCompact = compact && (!first || !first->CompactProfile() ||
                                         prompter().askYesNo(QStringLiteral("Save as Compact Profile?")));
    if (writeProfile(chosen, saveCompact, true) != QvSaveResult::Saved)
        return false;
    AddToMru(chosen);
    SaveProgramSettings();
    ui.tbSave->setEnabled(false);
    ProfileModified = false;
    return true;
}

void TfMain::SaveProfileSnapshot() {
    if (!currentHeader_)
        return;
    settings_->ValidationProfilePath = currentHeader_->ProfileFile;
    const QString path = UniqueTempFileName(settings_->ProjectDir, QStringLiteral("val"));
    settings_->RecordTempFile(path);
    if (writeProfile(path, false, true) == QvSaveResult::Saved)
        settings_->ValidationSnapshotFile = path;
}

void TfMain::RestoreProfileSnapshot() {
    const QString snapshot = settings_->ValidationSnapshotFile;
    if (snapshot.isEmpty() || !QFileInfo::exists(snapshot)) {
        settings_->ValidationSnapshotFile.clear();
        return;
    }
    if (!LoadProfile(snapshot))
        return;
    currentHeader_->ProfileFile = settings_->ValidationProfilePath;
    SetWindowCaption(currentHeader_->ProfileFile);
    if (settings_->AutoAdjMaxLen)
        RecomputeLengths(MsgTree);
    currentHeader_->ApplyRepetitionCardinality();
}

// ---- loading --------------------------------------------------------------------------------------------

void TfMain::ReadMsgStatsStream(const QvStorageRef& root, TMsgStats& header) {
    ReadProfileHeader(root, header);
    header.MsgTree = &MsgTree;
}

std::unique_ptr<TMsgStats> TfMain::ReadProfileStats(const QString& path) { return ::ReadProfileStats(path); }

void TfMain::LoadProfileLibraries(const QvStorageRef& root, QStringList& libraries, bool quiet) {
    QvActiveLibraries& state = QvActiveLibraries::program();
    const QString libDir = QvPaths::withTrailingSlash(settings_->LibDir);
    QStringList notices;
    if (StreamExists(root, QvProfilePart::ConformanceFiles)) {
        QStringList lines;
        LoadListFromStream(root, QvProfilePart::ConformanceFiles, lines);
        QStringList found;
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            const QString fileName = libraryFileName(lines.at(i));
            if (fileName.isEmpty())
                continue;
            const QString path = QvPaths::findNoCase(libDir, fileName);
            if (QFileInfo(path).isFile())
                found.prepend(path + u'=' + QvText::valuePart(lines.at(i)));
            else
                notices.prepend(QStringLiteral("Unavailable seg lib: [QVNRoot]\\Lib\\") + fileName);
        }
        if (!found.isEmpty()) {
            libraries = found;
        } else {
            // None of the profile's libraries is here: the default library takes their place.
            QvActiveLibraries fallbackLibraries;
            if (AddDefaultSegmentLibrary(fallbackLibraries, *settings_))
                libraries = fallbackLibraries.ActiveLibraryList;
            else
                notices << QStringLiteral("\r\r... and no default seg libs defined. You will have to manually select seg lib(s)");
        }
    }

    const QString fallback = StripPath(FallbackDatatypeFile());
    if (state.ActiveLibraryList.isEmpty()) {
        state.ActiveDatatypeFile = FallbackDatatypeFile();
    } else {
        for (const QString& line : state.ActiveLibraryList)
            if (StripPath(ApplyLibraryDatatypeFile(state, line)) != fallback)
                break;
    }
    applyDatatypeNames();
    if (StripPath(state.ActiveDatatypeFile) == fallback)
        notices << QStringLiteral("\r\rLimited non version specific data type library in effect");
    if (notices.isEmpty())
        return;

    if (currentHeader_ && currentHeader_->CondensedSpec()) {
        currentHeader_->MissingLibraries = true;
        prompter().beep();
        const QString text =
            QStringLiteral("Library files necessary to reconstruct this profile accurately are not\r"
                           "available in the Library directory:\r\r     ") +
            libDir +
            QStringLiteral("\r\rYou may want to get the appropriate library(s) before compiling the profile\r"
                           "or designate a new Library Directory and try opening it again.\r"
                           "If you continue, the profile will be reconstructed using the default active libraries.\r\r"
                           "This profile is no longer a compact profile. Use the \"Save Compact\" option to save it\r"
                           "as a compact profile with the active libraries.");
        if (prompter().messageDialog(text, QvPrompter::Kind::Warning, QvPrompter::Buttons::OkCancel) ==
            QvPrompter::Answer::Cancel)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (!quiet)
        prompter().showMessage(QStringLiteral("Segment and associated data type libraries named in profile unavailable locally:\r\r") +
                               notices.join(u'\r'));
}

bool TfMain::LoadCompactTree(const QvStorageRef& root, QvTree& tree, const QStringList& libraries, const QString& structure) {
    // Compiling the structure, which a failed rebuild enables, comes with the library services.
    if (!::LoadCompactTree(root, tree, libraries, structure, currentHeader_.get(), settings_->AutoSGConsol))
        return false;
    if (currentHeader_)
        setRadioIndex(ui.rgConf, currentHeader_->ConformanceType());
    fillUsageChoices(radioIndex(ui.rgConf));
    return true;
}

bool TfMain::LoadFullTree(const QvStorageRef& root, QvTree& tree, TMsgStats* header) {
    if (!::LoadFullTree(root, tree, settings_->AutoSGConsol, IgnoreCardinalityRules))
        return false;
    if (header == currentHeader_.get())
        setRadioIndex(ui.rgConf, header->ConformanceType());
    else if (header)
        header->SetConformanceType(TConformanceType(radioIndex(ui.rgConf)));
    fillUsageChoices(radioIndex(ui.rgConf));
    // Showing the first element's details comes with the element editors; it is selected.
    if (!tree.isEmpty() && &tree == &MsgTree)
        tree.setSelected(tree.first());
    return true;
}

void TfMain::readValueRepository(const QvStorageRef& root) {
    ValueRepositoryCaption = kRepositoryCaption;
    miSavetoProfile->setChecked(false);
    miRemRep->setChecked(false);
    ValueRepositoryIndex.Clear();
    if (ReadValueRepository(root, ValueRepository, ValueRepositoryIndex)) {
        miSavetoProfile->setChecked(true);
        ValueRepositoryCaption += QStringLiteral(" [LOCAL]");
    }
    if (ValueRepository.isEmpty())
        LoadDefaultValueRepository();
}

// Steps of a load that read the open file; any failure here is the caller's to catch.
bool TfMain::loadProfileParts(const QvStorageRef& root, const QString& path) {
    newHeaders();
    TMsgStats& header = *currentHeader_;
    ReadMsgStatsStream(root, header);
    if (header.EncodeList.isEmpty())
        header.EncodeList = QStringLiteral("ER7");
    applyUsageExtensions();
    showHeader();

    if (!path.endsWith(QStringLiteral(".tmp"))) {
        header.ProfileFile = path;
        RegisterProfileFile(root, header, path);
    }
    QvActiveLibraries& libraries = QvActiveLibraries::program();
    if (header.HL7LkUpLib.isEmpty() && !libraries.ActiveLibraryList.isEmpty()) {
        header.HL7LkUpLib = QvText::namePart(libraries.ActiveLibraryList.first());
        libraries.HL7DocFolder = GetLibraryDocPath(libraries.ActiveLibraryList.first());
    }
    LoadProfileLibraries(root, libraries.ActiveLibraryList, QvProgramSwitches::program().MissingLibWarning);
    if (DiagramStore.isEmpty())
        GetDiagramStorageFile(QString());
    CopyDiagramsToStore(root, DiagramStore);
    readValueRepository(root);
    QvMasterTables::program().LoadLocalTableLibrary(root, &header);

    bool restored;
    if (header.CondensedSpec()) {
        restored = LoadCompactTree(root, MsgTree, libraries.ActiveLibraryList, header.MsgStruct);
        if (header.MissingLibraries) {
            header.SetCondensedSpec(false);
            showCompactState();
        }
    } else {
        restored = LoadFullTree(root, MsgTree, &header);
    }

    if (restored) {
        // Compiling the structure, which an empty tree enables, comes with the library services.
        if (!MsgTree.isEmpty()) {
            const bool missing = CheckUnknownDatatypes(MsgTree, libraries.DatatypeNames, libraries.ActiveDatatypeFile,
                                                       MissingDatatypes, EngineContext().DiscrepancyList);
            MissingDatatypes.sort();
            MissingDatatypes.removeDuplicates();
            ui.sbDisc->setEnabled(missing);
        }
        // The data links are read by the data-link window, which comes with test messaging: until
        // then they are carried through unchanged, with the reviews.
        CarriedParts.ReadFrom(root);
        ReadValueRelations(root, ValueRelations, MsgTree);
        return true;
    }
    prompter().showMessage(QStringLiteral("Unable to restore message definition"));
    if (DebugLogEnabled() &&
        prompter().askYesNo(QStringLiteral("Try to view corrupt message structure?\r\r"
                                           "This file is most likely corrupt, and may not display at all, but might "
                                           "provide clues to QVN support personnel.\r"
                                           "It is recommended that you answer yes to this question only at the direction "
                                           "of an QVN support person")))
        ui.pc1->show();
    return false;
}

void TfMain::askCardinalityRules() {
    if (!currentHeader_ || !currentHeader_->IgnoreCardinalityRules() || settings_->IgnoreCardinalityRules || TrayActive)
        return;
    prompter().beep();
    if (prompter().askYesNo(QStringLiteral("This profile does not adhere to QVN cardinality rules, but\r"
                                           " the default for this QVN implementation is to adhere to them.\r\r"
                                           "Do you want to apply the cardinality rules for this profile (recommended)?")))
        currentHeader_->SetIgnoreCardinalityRules(false);
    else
        IgnoreCardinalityRules = true;
}

bool TfMain::LoadProfile(const QString& path) {
    bool restored = false;
    {
        LockPath(path);
        QvLockRelease release(path);
        QvStorageRef root;
        if (!OpenStorageFileQuiet(path, root)) {
            prompter().beep();
            prompter().showMessage(QStringLiteral("File: ") + path + QStringLiteral("\ris no longer available."));
            return false;
        }
        if (root->isReadOnly()) {
            prompter().beep();
            prompter().showMessage(path + QStringLiteral(" is READ ONLY"));
            return false;
        }
        // The relation tree points at the elements the load is about to free.
        ValueRelations.clear();
        MsgTree.beginUpdate();
        try {
            restored = loadProfileParts(root, path);
        } catch (const std::exception&) {
            restored = false;
        }
        MsgTree.endUpdate();
    }
    try {
        askCardinalityRules();
        if (TMsgElement* first = TMsgElement::Of(MsgTree.first())) {
            RecountTreeLinks(*first);
            ui.ebStruct->setText(StructureTextFromTree(MsgTree.first()));
            MsgTree.setSelected(MsgTree.first());
        }
    } catch (const std::exception&) {
        return false;
    }
    return restored;
}

void TfMain::OpenDocExecute() {
    // Batch-selection mode is left by the tree's batch commands; while it is on, nothing opens.
    if (BatchSelection)
        return;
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
    od1Folder = QvPaths::withTrailingSlash(QFileInfo(file).absolutePath());
    prompter().setStatus(kLoading);
    prompter().setBusy(true);
    if (LoadProfile(file)) {
        ProfilePath = file;
        SetWindowCaption(file);
        AddToMru(file);
        ui.pc1->show();
        ui.ControlBar1->show();
        CompactWithBackup(file);
        if (settings_->AutoAdjMaxLen)
            RecomputeLengths(MsgTree);
        currentHeader_->ApplyRepetitionCardinality();
    }
    prompter().setBusy(false);
    prompter().setStatus(QString());
}

// ---- document commands ----------------------------------------------------------------------------------

void TfMain::ClearProfileTrees() {
    // Relation nodes carry profile elements: they forget them before the elements are freed.
    ValueRelations.forEach([](QvTreeNode* node) { node->setData(nullptr); });
    ClearProfileTree(MsgTree);
    // The data trees (tvData and the data-link window's tvDsel) come with the data-link services.
    ClearingTrees = true;
    ClearingTrees = false;
}

void TfMain::ResetDocumentView(bool keepGeneration) {
    ClearProfileTrees();
    ui.tbSave->setEnabled(false);
    ProfilePath.clear();
    for (QLineEdit* editor : {ui.ebSpecname, ui.ebMT, ui.ebET, ui.ebOC, ui.ebOrg, ui.ebEDesc, ui.ebVer, ui.ebSver,
                              ui.ebStatus, ui.ebStruct, ui.ebStructID})
        editor->clear();
    EngineContext().DiscrepancyList.clear();

    for (QLineEdit* editor : {ui.ebName, ui.ebItem, ui.ebDesc, ui.ebTable, ui.ebDLink})
        editor->clear();
    for (QComboBox* box : {ui.cbET, ui.cbOT, ui.cbDT})
        box->setCurrentIndex(-1);
    for (QCheckBox* box : {ui.ckRep, ui.ckUse, ui.ckPrim})
        box->setChecked(false);
    for (QSpinBox* box : {ui.seQuant, ui.seQuantMin, ui.sePos})
        box->setValue(0);
    ui.ebLen->setText(QStringLiteral("0"));
    for (QWidget* editor : std::initializer_list<QWidget*>{ui.ebName, ui.ebDesc, ui.cbET, ui.cbOT, ui.ebRef, ui.memImp, ui.memHL7,
                                                           ui.ckRep, ui.sePos, ui.ckUse, ui.ckPrim, ui.ebLen, ui.ebTable})
        editor->setEnabled(false);
    ui.cbDT->setEnabled(true);
    ui.ebDLink->setEnabled(true);
    for (QPlainTextEdit* memo : {ui.memPred, ui.memImp, ui.memHL7})
        memo->clear();
    ui.leRegex->clear();
    ui.leRegex->setEnabled(false);

    ui.memMsg->clear();
    ui.memStruct->clear();
    CapturedMessage.reset();

    setRadioIndex(ui.rgConf, 0);
    ui.ckPRule->setChecked(true);
    ui.ckQryMsg->setChecked(false);
    setRadioIndex(ui.rgRole, 0);
    fillUsageChoices(0);
    ui.sbUsageExt->setEnabled(false);
    ui.sbEncod->setText(QStringLiteral("Encoding - ER7"));

    ui.Editor->clear();
    ui.cbRpt->setCurrentIndex(-1);

    DataLinkQueries.clear();
    CarriedParts.Clear();

    if (!keepGeneration) {
        ValueRepository.clear();
        ValueRelations.clear();
        ui.memAck->clear();
        ui.MemMsgInst->clear();
        miRemRep->setChecked(false);
        miSavetoProfile->setChecked(false);
        ValueRepositoryIndex.Clear();
        ui.stTable->setPalette(QPalette());
        ui.stTable->setToolTip(QString());
    }
}

void TfMain::DiscardDocument(bool keepGeneration) {
    ResetDocumentView(keepGeneration);
    currentHeader_.reset();
    comparisonHeader_.reset();
    FreeUserUsageList();
    if (!DiagramStore.isEmpty()) {
        QFile::remove(DiagramStore);
        DiagramStore.clear();
    }
    update();
}

bool TfMain::ConfirmSaveBeforeClose() {
    if (MsgTree.isEmpty())
        return true;
    const QvPrompter::Answer answer = prompter().messageDialog(
        QStringLiteral("Save specification before closing?"), QvPrompter::Kind::Confirmation, QvPrompter::Buttons::YesNoCancel);
    if (answer == QvPrompter::Answer::Yes) {
        SaveCurrentProfile();
        SaveProgramSettings();
        if (ui.tbSave->isEnabled())
            return false;
    }
    if (!ProfilePath.isEmpty() && QFileInfo::exists(ProfilePath))
        AddToMru(ProfilePath);
    return answer != QvPrompter::Answer::Cancel;
}

void TfMain::CloseDocExecute() {
    // Batch-selection mode is left by the tree's batch commands; while it is on, nothing closes.
    if (BatchSelection)
        return;
    DocClosed = false;
    if (ui.tbSave->isEnabled() && !ProfilePath.isEmpty() && !ConfirmSaveBeforeClose())
        return;
    DocClosed = true;
    ui.pc1->hide();
    DiscardDocument(false);
}

void TfMain::NewDocExecute() {
    CloseDocExecute();
    if (!DocClosed)
        return;
    ResetDocumentView(false);
    ProfilePath.clear();
    ui.ControlBar1->show();
    ui.pc1->show();
    ui.tbSave->setEnabled(true);
    SetWindowCaption(kNewProfilePlaceholder);

    newHeaders();
    currentHeader_->QVNProfileID = NewGuidText();
    currentHeader_->SetIgnoreCardinalityRules(settings_->IgnoreCardinalityRules);
    IgnoreCardinalityRules = settings_->IgnoreCardinalityRules;
    currentHeader_->EncodeList = QStringLiteral("ER7");
    GetDiagramStorageFile(QString());
    ui.ebStruct->setText(QStringLiteral("MSH,"));

    QvActiveLibraries& libraries = QvActiveLibraries::program();
    libraries.ActiveLibraryList.clear();
    AddDefaultSegmentLibrary(libraries, *settings_);
    applyDatatypeNames();
    if (!libraries.ActiveLibraryList.isEmpty()) {
        currentHeader_->HL7LkUpLib = QvText::namePart(libraries.ActiveLibraryList.first());
        libraries.HL7DocFolder = GetLibraryDocPath(libraries.ActiveLibraryList.first());
    }
    LoadDefaultValueRepository();
}

bool TfMain::OpenProfilePath(const QString& path, bool batch) {
    const bool exporting = batch && !ServerMode && !TrayActive;
    // A batch export has nobody to answer a dialog: the load's messages are kept for standard error.
    std::optional<QvRecordingPrompter> batchPrompter;
    std::optional<QvPrompterScope> batchScope;
    if (exporting) {
        batchPrompter.emplace();
        batchScope.emplace(&*batchPrompter);
    }
    const QString exportPath = batch ? CommandLine.ExportPath() : QString();
    const bool loaded = LoadProfile(path);
    if (!loaded) {
        if (exporting)
            BatchExportError = batchPrompter->messages().isEmpty() ? QStringLiteral("Unable to load ") + path
                                                                   : batchPrompter->messages().join(u'\n');
        prompter().setStatus(QString());
        return false;
    }
    ui.miSendprof->setEnabled(true);
    if (!batch && !GenerationRunning) {
        AddToMru(path);
        SetWindowCaption(path);
        ui.pc1->show();
        ui.ControlBar1->show();
        CompactWithBackup(path);
        if (settings_->AutoAdjMaxLen)
            RecomputeLengths(MsgTree);
        currentHeader_->ApplyRepetitionCardinality();
    } else if (ServerMode || TrayActive) {
        if (!TrayActive) {
            resize(1, 1);
            move(-10000, y());
        }
    } else {
        // The specification XML is written by the documentation services, which the program does
        // not have yet: the run ends without an export and says so.
        BatchExportError = QStringLiteral("The specification XML export is not available in this version; nothing was written to ") +
                           exportPath;
        close();
    }
    prompter().setStatus(QString());
    return true;
}

void TfMain::OpenProfileCopy(const QString& path) {
    const QString copy = UniqueTempFileName(settings_->ProjectDir, QStringLiteral("tmp"));
    settings_->RecordTempFile(copy);
    if (CopyFileContents(path, copy) && OpenProfilePath(copy, false) && currentHeader_)
        currentHeader_->ProfileFile = path;
    QFile::remove(copy);
    // An open outside a generation run compacts the copy and keeps its backup; neither is wanted.
    QFile::remove(CompactBackupPath(copy));
}

void TfMain::miMRUClick() {
    const auto* item = qobject_cast<QAction*>(sender());
    if (!item)
        return;
    const QString path = item->data().toString();
    prompter().setBusy(true);
    CloseDocExecute();
    if (DocClosed) {
        if (QvCompoundFile::isReadOnlyFile(path)) {
            prompter().beep();
            prompter().showMessage(path + QStringLiteral(" is READ ONLY"));
        } else {
            ResetDocumentView(false);
            prompter().setStatus(kLoading);
            update();
            ProfilePath = path;
            OpenProfilePath(path, false);
        }
    }
    prompter().setBusy(false);
}

void TfMain::miSLClick() {
    const auto* item = qobject_cast<QAction*>(sender());
    if (!item)
        return;
    // The library reminder shown first with "ShowLibReminder" comes with the library windows.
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
    ui.ebSver->setText(settings_->CurrentStructStore);
}

void TfMain::CompactWithBackup(const QString& path) { ::CompactWithBackup(path); }

void TfMain::RestoreBackup1Click() {
    FileDialogRequest request;
    request.title = QStringLiteral("Restore Backup");
    request.folder = settings_->ProjectDir;
    request.filter = BackupDialogFilter();
    const QString backup = FileDialog(request);
    if (!backup.isEmpty())
        RestoreBackupFile(backup);
}

void TfMain::SetWindowCaption(const QString& path) {
    ReportName = TextBeforeDot(StripPath(path));
    setWindowTitle(QStringLiteral("%1 - %2").arg(QApplication::applicationDisplayName(), ReportName));
}

// ---- value repository and diagram store -----------------------------------------------------------------

void TfMain::LoadDefaultValueRepository() {
    ValueRepositoryCaption = kRepositoryCaption;
    const int at = QvText::indexOfName(GenerationOptions.Values, QvGenerationOptions::kDefaultRepository);
    const QString value = at < 0 ? QString() : QvText::valuePart(GenerationOptions.Values.at(at));
    if (!value.isEmpty())
        LoadValueRepositoryFile(QvPaths::withTrailingSlash(settings_->LibDir) + StripPath(value));
}

void TfMain::LoadValueRepositoryFile(const QString& path) {
    ValueRepositoryCaption = kRepositoryCaption;
    if (!QFileInfo(path).isFile())
        return;
    ValueRepository.loadOutlineLines(ReadTextLines(path));
    IndexValueTree(ValueRepository, ValueRepositoryIndex);
    ValueRepositoryCaption += QStringLiteral(": ") + StripPath(path);
}

QString TfMain::GetDiagramStorageFile(const QString& profilePath) {
    if (!DiagramStore.isEmpty())
        return DiagramStore;
    if (currentHeader_)
        copyEditorsToHeader(currentHeader_->CondensedSpec());
    DiagramStore = CreateDiagramStore(settings_->ProjectDir, currentHeader_.get());
    QvStorageRef profile;
    if (!DiagramStore.isEmpty() && !profilePath.isEmpty() && OpenStorageFileQuiet(profilePath, profile))
        CopyDiagramsToStore(profile, DiagramStore);
    return DiagramStore;
}
