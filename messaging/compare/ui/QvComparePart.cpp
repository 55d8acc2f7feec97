/*
 * Builds the comparison's share of the main window around one QvComparisonMode. The constructor
 * hands the mode the window's editors and fills the mode's callbacks with the open dialogs, the
 * data type check and the table library installation. It then puts the mode's actions into a new
 * menu and the tree menu, and offers the frame a QvComparisonService whose functions forward to
 * the mode. Most public methods also just forward to the mode, while makeOptionsPage builds the
 * options page from its form. The service stays registered with the frame until the destructor
 * withdraws it.
 */
#include "messaging/compare/ui/QvComparePart.h"

#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileLibraries.h"
#include "engine/validation/QvFindingList.h"
#include "libraries/QvMasterTables.h"
#include "platform/widgets/QvComparisonService.h"
#include "messaging/compare/QvComparisonPanels.h"
#include "messaging/compare/ui/QvComparisonMode.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/widgets/QvMainFrame.h"

#include "ui_fCompareOptionsPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

namespace {

// The single-file and the multi-file open dialogs share this title and filter.
const QString kOpenTitle = QStringLiteral("Quorvane Open Specification");
const QString kOpenFilter = QStringLiteral("Quorvane Files  (*.qvn);;All Files (*.*)");

// Maps the window's editors onto the mode's roles. elementEditors must follow attribute-number
// order, since the mode indexes it by number, and ckPrim and ebLenMin hover as caName. The click
// editors also appear among the hover editors, which the mode needs to find their numbers.
QvComparisonMode::Widgets modeWidgets(const QvElementEditorWidgets& e, const QvHeaderEditors& header) {
    QvComparisonMode::Widgets w;
    w.elementEditors = {e.ebName, e.cbET, e.cbOT,  e.ckRep,   e.seQuant, e.sePos,     e.ebItem,
                        e.ckUse,  e.cbDT, e.ebLen, e.ebTable, e.ebDLink, e.seQuantMin};
    w.hoverEditors = {{e.ebName, caName},     {e.seQuant, caQuantity},        {e.sePos, caSequence},
                      {e.ebTable, caTable},   {e.ckRep, caRepeatable},        {e.ckUse, caInUse},
                      {e.ckPrim, caName},     {e.seQuantMin, caQuantityMin},  {e.ebLen, caLength},
                      {e.ebDesc, caDescription}, {e.ebLenMin, caName},       {e.ebItem, caItemNo}};
    w.enterEditors = {{e.cbET, caKind}, {e.cbOT, caUsage}, {e.cbDT, caDataType}};
    w.clickEditors = {e.ckRep, e.ckUse};
    w.headerEditors = header.boxes;
    w.ckQryMsg = header.ckQryMsg;
    return w;
}

}  // namespace

QvComparePart::QvComparePart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings,
                             QvMasterTables& masterTables, const QvElementEditorWidgets& elementEditors,
                             const QvHeaderEditors& headerEditors, QObject* parent)
    : QObject(parent), frame_(frame), document_(document), settings_(settings), masterTables_(masterTables) {
    // The mode is a child of this part, so Qt deletes it with the part. It makes its actions,
    // panels and Reconcile page in its own constructor, and the steps below rely on them.
    mode_ = new QvComparisonMode(frame, modeWidgets(elementEditors, headerEditors), document, settings,
                                 document.Libraries(), this);
    hookMode();
    placeActions();
    offerAccess();
    frame.addOptionsPage(&QvComparePart::makeOptionsPage);
    // A view reset switches comparison fully off, which also hides the Reconcile page and shows
    // the profile page.
    connect(&frame, &QvMainFrame::viewReset, this, [this] { mode_->SetComparisonMode(false, false, false); });
}

// The service leaves the frame's registry here, before access_ destroys it.
QvComparePart::~QvComparePart() { frame_.withdraw(access_.get()); }

void QvComparePart::hookMode() {
    mode_->SelectedNode = [this] { return document_.MsgTree.selected(); };
    // Both dialogs start in profileFolder(); the multi-file dialog is parented to the Reconcile
    // page.
    mode_->ChooseProfile = [this] { return frame_.askFile(kOpenTitle, profileFolder(), kOpenFilter, false); };
    mode_->ChooseProfiles = [this] {
        return QFileDialog::getOpenFileNames(mode_->tab(), kOpenTitle, profileFolder(), kOpenFilter);
    };
    mode_->CheckDatatypes = [this](QStringList& report) { checkDatatypes(report); };
    mode_->InstallTableLibrary = [this](const QString& path) { installTableLibrary(path); };
}

void QvComparePart::placeActions() {
    menu_ = new QMenu(QStringLiteral("&Compare"));
    menu_->setObjectName(QStringLiteral("pmCompare"));
    menu_->addActions({mode_->GetCompSpec, mode_->pmCompOn, mode_->pmAutoComp, mode_->muRec, mode_->mubtchRecon,
                       mode_->muCodes});
    frame_.addMenu(menu_);
    // The difference action goes into the existing "Tree" menu, not into the Compare menu.
    frame_.menu(QStringLiteral("Tree"))->addAction(mode_->muCNDiff);
}

void QvComparePart::offerAccess() {
    access_ = std::make_unique<QvComparisonService>();
    access_->comparisonOn = [this] { return mode_->comparisonOn(); };
    access_->switchOff = [this] { mode_->SetComparisonMode(false, false, false); };
    access_->comparisonTree = [this]() -> QvTree& { return mode_->comparison().tree(); };
    access_->searchCodes = [this] { mode_->muCodesClick(); };
    access_->colourHeaderChoice = [this](QWidget* control, bool different) { colourHeaderChoice(control, different); };
    access_->compareNodeAttributes = [this](QvTreeNode* node) { CompareNodeAttributes(node); };
    frame_.offer(access_.get());
}

QWidget* QvComparePart::page() const { return mode_->tab(); }

QWidget* QvComparePart::makeOptionsPage() {
    auto* page = new QWidget;
    Ui::fCompareOptionsPage form;
    form.setupUi(page);
    return page;
}

bool QvComparePart::comparisonOn() const { return mode_->comparisonOn(); }

void QvComparePart::CompareNodeAttributes(QvTreeNode* node) { mode_->CompareNodeAttributes(node); }

void QvComparePart::colourHeaderChoice(QWidget* control, bool different) { mode_->colourHeaderChoice(control, different); }

// The open dialog starts in the open profile's folder, else in the projects folder.
QString QvComparePart::profileFolder() const {
    if (document_.ProfilePath.isEmpty())
        return settings_.ProjectDir;
    // For example, an open profile at /work/a/spec.qvn gives /work/a/.
    return QFileInfo(document_.ProfilePath).absolutePath() + u'/';
}

void QvComparePart::checkDatatypes(QStringList& report) {
    QStringList unknown;
    QvFindingList findings;
    // The unknown names are discarded. When the check returns false nothing is added to report;
    // otherwise it gets an 80-dash separator followed by the findings' lines.
    if (!document_.Libraries().checkUnknownDatatypes(document_.MsgTree, unknown, findings))
        return;
    report << QString(80, u'-') << findings.lines();
}

void QvComparePart::installTableLibrary(const QString& path) {
    // Nothing is loaded when the profile's storage cannot be opened; otherwise its local tables
    // are loaded against the open profile's current header.
    if (const QvStorageRef root = OpenStorageFile(path))
        masterTables_.LoadLocalTableLibrary(root, document_.CurrentHeader());
}
