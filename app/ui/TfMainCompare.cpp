// The main window's part of profile comparison and reconciliation: its widgets handed to the
// comparison mode, the menu items placed, and the mode's questions answered by the window.
#include "app/ui/TfMain.h"
#include "editor/ui/QvConformancePart.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "messaging/compare/ui/QvComparisonMode.h"
#include "model/store/StorageLayer.h"
#include "engine/validation/QvFindingList.h"

#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

// Collects the main window's editors into the comparison mode's widget set, creates the mode, and
// then supplies the callbacks through which it asks the window for files, dialogs and rule
// changes.
void TfMain::setupComparison() {
    QvComparisonMode::Widgets w;
    w.sbMain = ui.sbMain;
    w.pbMain = pbMain_;
    w.pc1 = ui.pc1;
    w.tsReconcile = ui.tsReconcile;
    w.Editor = ui.Editor;
    w.elementEditors = {ui.ebName, ui.cbET,  ui.cbOT,    ui.ckRep,   ui.seQuant, ui.sePos,     ui.ebItem,
                        ui.ckUse,  ui.cbDT,  ui.ebLen,   ui.ebTable, ui.ebDLink, ui.seQuantMin};
    // Several editors, among them ckPrim and ebLenMin, share caName as their hover target.
    w.hoverEditors = {{ui.ebName, caName},   {ui.seQuant, caQuantity}, {ui.sePos, caSequence},
                      {ui.ebTable, caTable}, {ui.ckRep, caRepeatable}, {ui.ckUse, caInUse},
                      {ui.ckPrim, caName},   {ui.seQuantMin, caQuantityMin}, {ui.ebLen, caLength},
                      {ui.ebDesc, caDescription}, {ui.ebLenMin, caName}, {ui.ebItem, caItemNo}};
    w.enterEditors = {{ui.cbET, caKind}, {ui.cbOT, caUsage}, {ui.cbDT, caDataType}};
    w.clickEditors = {ui.ckRep, ui.ckUse};
    // Header editors are paired with their object names as text.
    w.headerEditors = {{ui.ebSpecname, "ebSpecname"}, {ui.ebMT, "ebMT"},   {ui.ebET, "ebET"},
                       {ui.ebOC, "ebOC"},             {ui.ebOrg, "ebOrg"}, {ui.ebEDesc, "ebEDesc"},
                       {ui.ebVer, "ebVer"},           {ui.ebStruct, "ebStruct"}, {ui.ebStatus, "ebStatus"},
                       {ui.ebSver, "ebSver"}};
    w.ckQryMsg = ui.ckQryMsg;
    Comparison = new QvComparisonMode(w, Document(), Settings(), program_.libraries(), this);
    Comparison->SelectedNode = [this] { return Document().MsgTree.selected(); };
    Comparison->ExecDialog = [this](QDialog* dialog) { return ExecDialog(dialog); };
    // A single profile is chosen through the FileDialog hook, while ChooseProfiles calls Qt's
    // multi-file dialog directly; both start in od1Folder with the same title and filter.
    Comparison->ChooseProfile = [this] {
        FileDialogRequest request;
        request.title = OpenDialogTitle();
        request.folder = od1Folder;
        request.filter = OpenDialogFilter();
        return FileDialog(request);
    };
    Comparison->ChooseProfiles = [this] {
        return QFileDialog::getOpenFileNames(this, OpenDialogTitle(), od1Folder, OpenDialogFilter());
    };
    // As a click on the group would: the open profile takes the type with its rules.
    Comparison->ApplyConformanceType = [this](TConformanceType type) {
        // Sets the radio index first, because the conformance part's click handler reads the type
        // from the group.
        QvWindows::setRadioIndex(ui.rgConf, int(type));
        conformancePart_->rgConfClick();
    };
    // The report grows only when the check returns true: an 80-dash separator is added, followed
    // by the finding lines; otherwise the report is left untouched.
    Comparison->CheckDatatypes = [this](QStringList& report) {
        QStringList unknown;
        QvFindingList findings;
        if (!program_.libraries().checkUnknownDatatypes(Document().MsgTree, unknown, findings))
            return;
        report << QString(80, u'-') << findings.lines();
    };
    Comparison->InstallTableLibrary = [this](const QString& path) {
        // The table library is loaded only if the storage file opens.
        if (const QvStorageRef root = OpenStorageFile(path))
            QvMasterTables::program().LoadLocalTableLibrary(root, CurrentHeader());
    };

    // The comparison actions go into a new Compare menu, and the node-difference action goes into
    // the tree's popup menu.
    auto* compare = menuBar()->addMenu(QStringLiteral("&Compare"));
    compare->setObjectName(QStringLiteral("pmCompare"));
    compare->addActions({Comparison->GetCompSpec, Comparison->pmCompOn, Comparison->pmAutoComp, Comparison->muRec,
                         Comparison->mubtchRecon, Comparison->muCodes});
    pmTree->addAction(Comparison->muCNDiff);
}

// Does nothing when comparison mode has not been set up.
void TfMain::colourHeaderChoice(QWidget* control, bool different) {
    if (Comparison)
        Comparison->colourHeaderChoice(control, different);
}
