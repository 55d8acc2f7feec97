/*
 * Builds the message capture page into the main frame and ties the capture tab to the frame and to
 * the profile document. makePage creates tab_, and every later step in the constructor
 * dereferences it. The callbacks placed on the tab capture this and reach frame_ and document_
 * through it, so they work only while the part exists. The menu and toolbar commands run the
 * consistency check, the length corrections and the code search against the frame's comparison
 * service. offerAccess publishes a QvCaptureAccess in the frame's registry, which the destructor
 * withdraws, and selectingCaptureNode_ stops a capture-node selection from showing profile details
 * a second time.
 */
#include "messaging/capture/ui/QvCapturePart.h"

#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileLibraries.h"
#include "engine/validation/QvUsageCheck.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/ui/TfSegSelect.h"
#include "messaging/capture/QvConsistencyCheck.h"
#include "messaging/capture/QvDeriveSpecification.h"
#include "messaging/capture/ui/QvCaptureAccess.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/capture/ui/TfDebugParse.h"
#include "messaging/capture/ui/TfRound.h"
#include "platform/widgets/QvComparisonService.h"
#include "model/element/TMsgStats.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include "ui_fParsePage.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTreeView>

QvCapturePart::QvCapturePart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, QvIniFile& ini,
                             const QvProgramSwitches& switches, QObject* parent)
    : QObject(parent), frame_(frame), document_(document), settings_(settings), ini_(ini) {
    // Must come first: it sets page_ and tab_, which hookTab, hookDerive, makeCommands,
    // offerAccess and the connections below all use.
    makePage(switches);
    hookTab();
    hookDerive();
    makeCommands();
    offerAccess();
    connect(&frame, &QvMainFrame::elementDoubleClicked, tab_, &QvCaptureTab::tvMsgDblClick);
    // Only a switch to the capture page refreshes the tab; changes to other pages are ignored.
    connect(&frame, &QvMainFrame::pageChanged, this, [this](QWidget* page) {
        if (page == page_)
            tab_->tsParseShow();
    });
    connect(&frame, &QvMainFrame::viewReset, tab_, &QvCaptureTab::forgetMessage);
}

// The page goes with the part: its hooks call the part.
QvCapturePart::~QvCapturePart() {
    // The access callbacks reach tab_, which dies with the page, so the access leaves the registry
    // before the page is deleted.
    frame_.withdraw(access_.get());
    delete page_.data();
}

void QvCapturePart::makePage(const QvProgramSwitches& switches) {
    page_ = new QWidget;
    Ui::fParsePage form;
    // setupUi places the form's widgets on page_, so tab_ and testButton_ are children that page_
    // owns.
    form.setupUi(page_);
    tab_ = form.CaptureTab;
    testButton_ = form.Button2;
    testButton_->setVisible(switches.TestButtonVisible);
    connect(testButton_, &QPushButton::clicked, this, &QvCapturePart::Button2Click);
    tab_->tvPShad->setVisible(switches.DOMTreeVisible);
    // Only while the switch is on does a parse collect its trace.
    if (switches.ParseDebug)
        tab_->Service().ParseTrace = [this](const QStringList& rows) { showParseTrace(rows); };
    frame_.addPage(page_, page_->windowTitle(), true);
}

void QvCapturePart::hookTab() {
    QvCaptureTab& tab = *tab_;
    tab.Settings = &settings_;
    tab.Ini = &ini_;
    tab.Editor = frame_.reportEditor();
    // Each callback reads document_ when it is called, so the tab always sees the current tree,
    // header and path rather than those present at hook time.
    tab.ProfileTree = [this] { return &document_.MsgTree; };
    tab.Header = [this] { return document_.CurrentHeader(); };
    // Review mode is false when there is no current header.
    tab.ReviewMode = [this] { return document_.CurrentHeader() && document_.CurrentHeader()->Reviewing; };
    tab.InternalReviewOpen = [this] { return frame_.internalReviewOpen(); };
    tab.ShowDefinitionTab = [this] { frame_.showProfilePage(); };
    tab.ShowCaptureTab = [this] { frame_.showPage(page_); };
    tab.NewDocument = [this] { frame_.newDocument(); };
    tab.DatatypesChanged = [this] { frame_.refillDataTypes(); };
    tab.RunDialog = [this](QDialog& dialog) { frame_.execDialog(dialog); };
    tab.SetProfilePath = [this](const QString& path) { document_.ProfilePath = path; };
    tab.ShowProfileNode = [this](QvTreeNode* node) { showProfileNode(node); };
    tab.ShowNavLog = [this](const QString& title, const QString& text) { frame_.showUtilityText(text, title); };
    tab.ShowReportsTab = [this] { frame_.showReportPage(); };
    tab.RemediationWindow = [this] { frame_.showRemediationList(); };
}

void QvCapturePart::hookDerive() {
    QvCaptureTab& tab = *tab_;
    tab.ProfilePath = [this] { return document_.ProfilePath; };
    tab.ConfirmSaveBeforeClose = [this] { return frame_.confirmSaveBeforeClose(); };
    tab.StartDerivedProfile = [this] { startDerivedProfile(); };
    tab.FillConstantNodes = [this] { frame_.refillConstantNodes(); };
    tab.ShowDerivedHeader = [this](const QvDerivedHeader& shown) { showDerivedHeader(shown); };
    // The frame's replacement node is handed back so that the caller can go on using the new
    // element.
    tab.ChangeElementDataType = [this](QvTreeNode* node, const QString& dataType) {
        return frame_.changeElementDataType(node, dataType);
    };
    tab.CorrectLengths = [this] { frame_.correctLengths(false); };
    tab.SetConformance = [this](int choice) { frame_.applyConformanceType(choice); };
    tab.TreeRefresh = [this] { frame_.refreshTree(); };
}

// Comparison off, the trees cleared with compiling off (a derived profile is not compiled), and
// fresh headers.
void QvCapturePart::startDerivedProfile() {
    // When no comparison service is registered, only the trees and the document are reset.
    if (QvComparisonService* comparison = frame_.find<QvComparisonService>())
        comparison->switchOff();
    frame_.clearProfileTrees(false);
    document_.startDerivedProfile();
}

void QvCapturePart::showDerivedHeader(const QvDerivedHeader& shown) {
    frame_.showElementDetails(document_.MsgTree.first());
    // The keys are the names of the profile page's header edit boxes.
    frame_.showHeaderTexts({{QStringLiteral("ebStruct"), shown.structure},
                            {QStringLiteral("ebMT"), shown.messageType},
                            {QStringLiteral("ebET"), shown.eventType},
                            {QStringLiteral("ebEDesc"), shown.eventDescription},
                            {QStringLiteral("ebVer"), shown.version},
                            {QStringLiteral("ebSpecname"), shown.specName},
                            {QStringLiteral("ebOrg"), shown.organisation}});
    frame_.showProfilePage();
}

// Asked while an element's details are shown: selecting its capture node shows them no second time.
void QvCapturePart::selectCaptureNode(QvTreeNode* node) {
    QvTree& tree = tab_->Service().CaptureTree();
    // A null node or a node of another tree changes nothing.
    if (!node || node->tree() != &tree)
        return;
    // While setSelected runs, any call to showProfileNode that it triggers returns early. The
    // rollback restores the earlier value when the scope ends.
    const QScopedValueRollback guard(selectingCaptureNode_, true);
    tree.setSelected(node);
}

void QvCapturePart::showProfileNode(QvTreeNode* node) {
    if (selectingCaptureNode_)
        return;
    document_.MsgTree.setSelected(node);
    frame_.showElementDetails(node);
}

void QvCapturePart::showParseTrace(const QStringList& rows) {
    // The trace window lives on the stack only for the modal run that execDialog performs.
    TfDebugParse window;
    window.showTrace(rows);
    frame_.execDialog(window);
}

void QvCapturePart::makeCommands() {
    // Creates a named action owned by the part and connects its trigger to a member handler. The
    // capture action is built separately because its click goes to the tab.
    const auto make = [this](const char* name, const QString& text, void (QvCapturePart::*click)()) {
        QAction* action = QvWindows::namedAction(QString::fromLatin1(name), text, this);
        connect(action, &QAction::triggered, this, click);
        return action;
    };
    CaptureExternalMessage1 =
        QvWindows::namedAction(QStringLiteral("CaptureExternalMessage1"), QStringLiteral("Capture External Messa&ge"), this);
    QMenu* file = frame_.menu(QStringLiteral("File"));
    // Placed before the File menu's CloseDoc action; if findAction finds none, Qt appends the
    // action at the end.
    file->insertAction(QvWindows::findAction(file, QStringLiteral("CloseDoc")), CaptureExternalMessage1);
    connect(CaptureExternalMessage1, &QAction::triggered, tab_, &QvCaptureTab::CaptureExternalMessage1Click);

    muQualProf = make("muQualProf", QStringLiteral("Profile Consistency check"), &QvCapturePart::muQualProfClick);
    muCorMsgL = make("muCorMsgL", QStringLiteral("Correct Msg Spec Length"), &QvCapturePart::muCorMsgLClick);
    muCorStLen = make("muCorStLen", QStringLiteral("Correct Structure Spec Length"), &QvCapturePart::muCorStLenClick);
    muCodeSrch = make("muCodeSrch", QStringLiteral("Code/ID Search"), &QvCapturePart::muCodeSrchClick);
    QMenu* tools = frame_.menu(QStringLiteral("Tools"));
    // The four commands go before the Tools menu's muMER action, in this order.
    tools->insertActions(QvWindows::findAction(tools, QStringLiteral("muMER")), {muQualProf, muCorMsgL, muCorStLen, muCodeSrch});

    // The toolbar button runs the same handler as the muQualProf menu item.
    tbConsist = make("tbConsist", QStringLiteral("Profile Consistency Check"), &QvCapturePart::muQualProfClick);
    tbConsist->setToolTip(QStringLiteral("Profile Consistency Check"));
    frame_.addTool(tbConsist, QStringLiteral("tbConsist"));
}

void QvCapturePart::offerAccess() {
    // The part owns the access, and the frame's registry holds only its pointer until the
    // destructor withdraws it.
    access_ = std::make_unique<QvCaptureAccess>();
    access_->captureTree = [this]() -> QvTree& { return tab_->Service().CaptureTree(); };
    access_->showServiceMessage = [this](const QString& text, bool validate, QvTree* chosenTree, TMsgStats* chosenHeader) {
        tab_->ShowServiceMessage(text, validate, chosenTree, chosenHeader);
    };
    access_->clearForService = [this] { tab_->ClearForService(); };
    access_->selectCaptureNode = [this](QvTreeNode* node) { selectCaptureNode(node); };
    frame_.offer(access_.get());
}

void QvCapturePart::muQualProfClick() {
    QvComparisonService* comparison = frame_.find<QvComparisonService>();
    // The check needs a non-empty profile and a registered comparison service; otherwise the
    // command does nothing.
    if (document_.MsgTree.isEmpty() || !comparison)
        return;
    QvTree& tree = document_.MsgTree;
    // The tab's service is prepared before job.capture points the comparison at it.
    tab_->prepareService();

    QvConsistencyCheck check;
    QvStandardComparison& job = check.comparison;
    job.profile = &tree;
    job.header = document_.CurrentHeader();
    // The comparison service's own tree is emptied and refilled as the library copy, and the
    // settings' ScratchTree serves as the utility tree.
    job.comparison = &comparison->comparisonTree();
    job.utility = &settings_.ScratchTree;
    job.capture = &tab_->Service();
    job.libraries = document_.Libraries().activeLibraryList();
    job.libDir = settings_.LibDir;
    job.autoAdjustLengths = settings_.AutoAdjMaxLen;
    job.consolidate = settings_.AutoSGConsol;
    job.ignoreCardinalityRules = settings_.IgnoreCardinalityRules;
    // Empty parts are dropped, so "A,,B" gives ["A", "B"] and an empty setting gives an empty
    // list.
    job.compareAttributes = settings_.FieldCompareParams.split(u',', Qt::SkipEmptyParts);
    job.showDebug = [this](const QStringList& lines) { frame_.showUtilityText(lines.join(u'\n'), QString()); };
    check.settings = &settings_;
    // The check can both read the comparison state and switch it off through the service's own
    // callbacks copied here.
    check.comparisonOn = comparison->comparisonOn;
    check.switchComparisonOff = comparison->switchOff;
    check.showDetails = [this](QvTreeNode* node) { frame_.showElementDetails(node); };
    check.setCaptureText = [this](const QStringList& lines) {
        // The blocker stops memMsg from emitting signals while its text is replaced.
        const QSignalBlocker blocker(tab_->memMsg);
        tab_->memMsg->setPlainText(lines.join(u'\n'));
    };
    check.checkUsageCodes = [this](QvFindingList& findings) {
        // Without a QvUsageCheck in the registry, usage codes are not checked.
        if (const QvUsageCheck* usage = frame_.find<QvUsageCheck>())
            usage->run(findings);
    };
    check.checkUnknownDatatypes = [this, &tree](QvFindingList& findings) {
        QStringList unknown;
        document_.Libraries().checkUnknownDatatypes(tree, unknown, findings);
    };
    // Enables sbDisc, fills the discrepancy editor, shows the profile page, and then opens the
    // remediation list.
    check.showFindings = [this](const QvFindingList& findings) {
        tab_->sbDisc->setEnabled(true);
        tab_->FillDiscrepancyEditor(findings);
        frame_.showProfilePage();
        tab_->ShowRemediationList();
    };
    check.clearCapture = [this] {
        tab_->memStruct->clear();
        tab_->eMT->clear();
        tab_->eET->clear();
    };
    QvConsistency::runConsistencyCheck(check);
}

void QvCapturePart::askRoundOff() {
    TfRound round;
    round.Header = document_.CurrentHeader();
    round.Ini = &ini_;
    frame_.execDialog(round);
}

void QvCapturePart::muCorMsgLClick() {
    // The dialog's result is not read, so the correction runs however the dialog is closed.
    askRoundOff();
    frame_.correctLengths(false);
}

void QvCapturePart::muCorStLenClick() {
    askRoundOff();
    frame_.correctLengths(true);
}

void QvCapturePart::muCodeSrchClick() {
    if (QvComparisonService* comparison = frame_.find<QvComparisonService>())
        comparison->searchCodes();
}

// The developer's test button: the segment libraries' selector in view mode.
void QvCapturePart::Button2Click() {
    TfSegSelect selector(LibraryFolder(settings_), true, frame_.dialogParent());
    // The tab's active library list is passed on only when the tab has libraries; otherwise the
    // selector keeps its own list.
    if (tab_->Libraries)
        selector.selector().LibraryFiles = tab_->Libraries->ActiveLibraryList;
    // Dialogs that the selector opens also run through the frame.
    selector.RunDialog = [this](QDialog& search) { return frame_.execDialog(search); };
    frame_.execDialog(selector);
}
