// The main window's commands that open the add-segment, add-field and add-group windows, and the
// tree selections that feed them.
#include "app/ui/TfMain.h"
#include "app/ui/QvWindowFrame.h"

#include "editor/ui/QvEditCommands.h"
#include "editor/ui/TfAddElem.h"
#include "editor/ui/TfAddFld.h"
#include "editor/ui/TfAddGrp.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormStorage.h"
#include "profileview/ui/QvElementEditorPanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QToolBar>

namespace {

// Placement kept for the field and group windows: size, window state and position; the segment
// window keeps only its size.
const QvFormStorage::Keeps kAddWindowPlacement =
    QvFormStorage::Keep::Size | QvFormStorage::Keep::State | QvFormStorage::Keep::Position;

// Message shown, with a beep, whenever an add or replicate command is refused because the
// condensed message tree view is on.
const QString kCondensedView = QStringLiteral("Option not available with condensed message tree view");

}  // namespace

// Gives the toolbar buttons of the four add actions fixed object names, so they can be looked up
// by name, and connects each action to its command.
void TfMain::setupAddCommands() {
    ui.ControlBar1->widgetForAction(ui.AddSeg)->setObjectName(QStringLiteral("tbAddSeg"));
    ui.ControlBar1->widgetForAction(ui.addFld)->setObjectName(QStringLiteral("tbAddFld"));
    ui.ControlBar1->widgetForAction(ui.addGRP)->setObjectName(QStringLiteral("tbSegGrp"));
    connect(ui.AddSeg, &QAction::triggered, this, &TfMain::AddSegExecute);
    connect(ui.addFld, &QAction::triggered, this, &TfMain::addFldExecute);
    ui.ControlBar1->widgetForAction(ui.addRep)->setObjectName(QStringLiteral("tbReplicate"));
    connect(ui.addGRP, &QAction::triggered, this, &TfMain::addGRPExecute);
    connect(ui.addRep, &QAction::triggered, this, &TfMain::addRepExecute);
}

// Keeps the window's size (and, as asked, its state and position) in the ini file under its path.
void TfMain::keepFormPlacement(QDialog* form, const QString& path, QvFormStorage::Keeps keep) {
    QvFormStorage::keepPlacement(Ini(), form, path, keep);
}

// Used as the first guard of each add command: when CondensedTreeView is set it beeps, shows
// kCondensedView and returns true so the caller stops; otherwise it returns false and does
// nothing.
bool TfMain::condensedViewRefuses() {
    if (!CondensedTreeView)
        return false;
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(kCondensedView);
    return true;
}

// Flags the profile as changed and enables Save; each add command calls it once its window is
// shown, before anything has been added.
void TfMain::markModified() {
    Document().ProfileModified = true;
    ui.tbSave->setEnabled(true);
}

// Uses the FileDialog hook when one is set and falls back to showFileDialog otherwise, so every
// add window's library picker goes through one path.
QString TfMain::askLibraryFile(const QString& folder, const QString& filter, const QString& suffix) {
    FileDialogRequest request;
    request.folder = folder;
    request.filter = filter;
    request.defaultSuffix = suffix;
    return FileDialog ? FileDialog(request) : showFileDialog(request);
}

// Only one segment window is opened at a time: while addElem_ is set, the command returns without
// doing anything.
void TfMain::AddSegExecute() {
    if (condensedViewRefuses() || addElem_)
        return;
    const QStringList& libraries = QvActiveLibraries::program().ActiveLibraryList;
    // The first active library decides whether the window may open; an empty list gives an empty
    // path, which fails the existence check below.
    const QString first = libraries.isEmpty() ? QString() : QvLibraryFiles::libraryLinePath(libraries.first());
    if (!QFileInfo::exists(first)) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(u'"' + first + u'"' + QStringLiteral(" Segment library does not exist.") +
                                          QStringLiteral("\r\r") + QStringLiteral("            Select new segment librarie(s)"));
        return;
    }
    // With no current header the window opens in the non-condensed layout.
    const bool compact = CurrentHeader() && CurrentHeader()->CondensedSpec();
    addElem_ = new TfAddElem(this, Document().MsgTree, libraries, LibraryFolder(Settings()), compact);
    addElem_->IgnoreCardinalityRules = Settings().IgnoreCardinalityRules;
    // The window's library picker is limited to segment libraries (.mcf).
    addElem_->FileDialog = [this](const QString& folder) {
        return askLibraryFile(folder, QStringLiteral("QVN Segment Lib (*.mcf)"), QStringLiteral("mcf"));
    };
    connect(addElem_, &TfAddElem::segmentAdded, this, &TfMain::onSegmentAdded);
    keepFormPlacement(addElem_, QStringLiteral("fAddElem\\"), QvFormStorage::Keep::Size);
    addElem_->show();
    // The tree refresh, the modified flag and the repetition cardinality are applied right after
    // the window opens, not after a segment is added.
    frame_->refreshTree();
    markModified();
    if (TMsgStats* header = CurrentHeader())
        header->ApplyRepetitionCardinality();
}

// After a segment is added, the description editor is overwritten only by a non-empty description,
// while the structure text is always replaced; conformance rules are applied whenever there is a
// header, without checking AutoConfUsage.
void TfMain::onSegmentAdded(QvTreeNode* node, const QString& description, const QString& structureText) {
    ShowElementDetails(node);
    if (!description.isEmpty())
        ui.ebDesc->setText(description);
    ui.ebStruct->setText(structureText);
    if (TMsgStats* header = CurrentHeader())
        header->ApplyConformanceRules();
}

void TfMain::addFldExecute() {
    if (condensedViewRefuses() || addFld_)
        return;
    const QvActiveLibraries& state = QvActiveLibraries::program();
    const TMsgStats* header = CurrentHeader();
    // Without a current header the field window gets conformance type 0 and the non-condensed
    // layout.
    addFld_ = new TfAddFld(this, Document().MsgTree, state.DatatypeRecords, state.ActiveDatatypeFile, LibraryFolder(Settings()),
                           header ? int(header->ConformanceType()) : 0, header && header->CondensedSpec());
    addFld_->IgnoreCardinalityRules = Settings().IgnoreCardinalityRules;
    addFld_->FileDialog = [this](const QString& folder) {
        return askLibraryFile(folder, QStringLiteral("QVN Data type Lib (*.mdf)"), QStringLiteral("mdf"));
    };
    // After a field is added, the structure text is rebuilt from the tree's first node, and the
    // details show the tree's selection, or the new node when nothing is selected.
    connect(addFld_, &TfAddFld::fieldAdded, this, [this](QvTreeNode* node) {
        ui.ebStruct->setText(StructureTextFromTree(Document().MsgTree.first()));
        ShowElementDetails(Document().MsgTree.selected() ? Document().MsgTree.selected() : node);
        if (Settings().AutoConfUsage && CurrentHeader())
            CurrentHeader()->ApplyConformanceRules();
    });
    keepFormPlacement(addFld_, QStringLiteral("fAddFld\\"), kAddWindowPlacement);
    addFld_->show();
    // Note editors are cleared once the field window is shown.
    frame_->find<QvEditCommands>()->clearNoteEditors();
    markModified();
}

void TfMain::addGRPExecute() {
    if (condensedViewRefuses() || addGrp_)
        return;
    // Only one group window at a time; its consolidation follows the AutoSGConsol setting.
    addGrp_ = new TfAddGrp(this, Document().MsgTree);
    addGrp_->Consolidate = Settings().AutoSGConsol;
    // Here the structure text comes from the group window itself rather than being rebuilt from
    // the tree.
    connect(addGrp_, &TfAddGrp::groupAdded, this, [this](QvTreeNode*, const QString& structureText) {
        ui.ebStruct->setText(structureText);
        if (Settings().AutoConfUsage && CurrentHeader())
            CurrentHeader()->ApplyConformanceRules();
    });
    keepFormPlacement(addGrp_, QStringLiteral("fAddGrp\\"), kAddWindowPlacement);
    addGrp_->show();
    markModified();
}

void TfMain::addRepExecute() {
    // The selection is checked before the condensed view, so with nothing selected the command
    // returns silently, without a beep.
    QvTreeNode* node = Document().MsgTree.selected();
    if (!node || condensedViewRefuses())
        return;
    // Fields are replicated through the edit commands' addReplicate; a false result means nothing
    // changed, so no rules are applied and the profile is not marked modified.
    if (!QvInsertion::addRepeat(node, [this](QvTreeNode* field) { return frame_->find<QvEditCommands>()->addReplicate(field); }))
        return;
    if (TMsgStats* header = CurrentHeader())
        header->ApplyConformanceRules();
    // A cloned segment or group leaves the selection where it was, now repeatable.
    ShowElementDetails(Document().MsgTree.selected());
    markModified();
}

// Hands a newly selected tree node to every open add window. Only the group window's refusal is
// reported, with instructions; the segment and field windows' results are ignored.
void TfMain::offerToAddDialogs(QvTreeNode* node) {
    if (addElem_)
        addElem_->offerNode(node);
    if (addFld_)
        addFld_->offerNode(node);
    if (addGrp_ && !addGrp_->offerNode(node))
        QvPrompter::current().showMessage(
            QStringLiteral("Indicate with cursor in the First or Last insertion point edit box\rin QVN Add Seg Group, "
                           "and reselect segment from tree"));
}
