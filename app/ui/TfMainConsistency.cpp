// The main window's part of the profile consistency check: its menu items and tool button, the
// window's widgets and checks handed to the headless check, and the length corrections and code
// search of the same menu.
#include "app/ui/TfMain.h"
#include "editor/ui/QvConformancePart.h"

#include "libraries/QvActiveProfileLibraries.h"
#include "messaging/capture/QvConsistencyCheck.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/capture/ui/TfRound.h"
#include "messaging/compare/ui/QvComparisonMode.h"
#include "model/program/TQVNSettings.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

// Creates the consistency commands. Four Tools menu actions go in just before ui.muMER. A separate
// toolbar action runs the same check as the menu's first item.
void TfMain::setupConsistencyCommands() {
    // Each action is parented to the window and gets an object name so it can be found by name.
    // Its triggered signal is connected to the given member function.
    const auto make = [this](const char* name, const QString& text, void (TfMain::*click)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, click);
        return action;
    };
    muQualProf = make("muQualProf", QStringLiteral("Profile Consistency check"), &TfMain::muQualProfClick);
    muCorMsgL = make("muCorMsgL", QStringLiteral("Correct Msg Spec Length"), &TfMain::muCorMsgLClick);
    muCorStLen = make("muCorStLen", QStringLiteral("Correct Structure Spec Length"), &TfMain::muCorStLenClick);
    muCodeSrch = make("muCodeSrch", QStringLiteral("Code/ID Search"), &TfMain::muCodeSrchClick);
    ui.Tools->insertActions(ui.muMER, {muQualProf, muCorMsgL, muCorStLen, muCodeSrch});

    // This is a second QAction rather than a reuse of muQualProf, so the toolbar entry carries its
    // own name and tooltip while still ending in muQualProfClick.
    tbConsist = make("tbConsist", QStringLiteral("Profile Consistency Check"), &TfMain::muQualProfClick);
    tbConsist->setToolTip(QStringLiteral("Profile Consistency Check"));
    ui.ControlBar1->addAction(tbConsist);
    // widgetForAction gives the tool button the toolbar made for the action; when it gives null,
    // the renaming is skipped.
    if (QWidget* button = ui.ControlBar1->widgetForAction(tbConsist))
        button->setObjectName(QStringLiteral("tbConsist"));
}

// Runs only with a document whose message tree has nodes and with both the capture tab and the
// comparison mode present; otherwise it returns silently. It fills a QvConsistencyCheck with
// pointers into the window's trees and settings and with callbacks into the window's widgets, then
// hands it to runConsistencyCheck.
void TfMain::muQualProfClick() {
    if (!program_.document() || Document().MsgTree.isEmpty() || !CaptureTab || !Comparison)
        return;
    QvTree& tree = Document().MsgTree;
    // The capture service is prepared before its reference is taken and handed to the check.
    CaptureTab->prepareService();
    QvCaptureService& service = CaptureTab->Service();

    // check lives on the stack, so the pointers it holds and the lambdas capturing tree by
    // reference are valid only while runConsistencyCheck runs.
    QvConsistencyCheck check;
    QvStandardComparison& job = check.comparison;
    job.profile = &tree;
    job.header = CurrentHeader();
    job.comparison = &Comparison->comparison().tree();
    job.utility = &Settings().ScratchTree;
    job.capture = &service;
    job.libraries = Document().Libraries().activeLibraryList();
    job.libDir = Settings().LibDir;
    job.autoAdjustLengths = Settings().AutoAdjMaxLen;
    job.consolidate = Settings().AutoSGConsol;
    job.ignoreCardinalityRules = Settings().IgnoreCardinalityRules;
    // FieldCompareParams is comma text and SkipEmptyParts drops empty pieces, so "a,,b," gives {a,
    // b} and an empty setting gives an empty list.
    job.compareAttributes = Settings().FieldCompareParams.split(u',', Qt::SkipEmptyParts);
    job.showDebug = [this](const QStringList& lines) { ui.reDebugUtil->setPlainText(lines.join(u'\n')); };
    check.settings = &Settings();
    check.comparisonOn = [this] { return Comparison->comparisonOn(); };
    check.switchComparisonOff = [this] { Comparison->SetComparisonMode(false, false, false); };
    check.showDetails = [this](QvTreeNode* node) { ShowElementDetails(node); };
    check.setCaptureText = [this](const QStringList& lines) {
        // The blocker stops memMsg from emitting signals while its text is replaced, and restores
        // its earlier state when it goes out of scope.
        const QSignalBlocker blocker(CaptureTab->memMsg);
        CaptureTab->memMsg->setPlainText(lines.join(u'\n'));
    };
    check.checkUsageCodes = [this](QvFindingList& findings) { conformancePart_->CheckUsageCodes(&findings, false); };
    check.checkUnknownDatatypes = [this, &tree](QvFindingList& findings) {
        QStringList unknown;
        program_.libraries().checkUnknownDatatypes(tree, unknown, findings);
    };
    // The discrepancy button is enabled and the editor filled before the page control switches to
    // the definition page and the remediation list is shown.
    check.showFindings = [this](const QvFindingList& findings) {
        CaptureTab->sbDisc->setEnabled(true);
        CaptureTab->FillDiscrepancyEditor(findings);
        ui.pc1->setCurrentWidget(ui.tsDef);
        CaptureTab->ShowRemediationList();
    };
    check.clearCapture = [this] {
        CaptureTab->memStruct->clear();
        CaptureTab->eMT->clear();
        CaptureTab->eET->clear();
    };
    QvConsistency::runConsistencyCheck(check);
}

// Both corrections ask first to what the lengths are rounded (the header's RoundOffTo).
void TfMain::askRoundOff() {
    // The dialog is given the current header and the ini file. ExecDialog runs it when set;
    // setupDocumentActions sets it to a plain exec().
    TfRound round(this);
    round.Header = CurrentHeader();
    round.Ini = &Ini();
    if (ExecDialog)
        ExecDialog(&round);
    else
        round.exec();
}

// Asks for the rounding first, then calls ShowMessageTreeLengths(true, false). The dialog's result
// is not checked, so the lengths are shown whether it was accepted or cancelled.
void TfMain::muCorMsgLClick() {
    askRoundOff();
    ShowMessageTreeLengths(true, false);
}

// Same order as muCorMsgLClick, but for the element lengths.
void TfMain::muCorStLenClick() {
    askRoundOff();
    ShowElementLengths(true, false);
}

// Does nothing when no comparison mode exists; the search itself belongs to the comparison mode.
void TfMain::muCodeSrchClick() {
    if (Comparison)
        Comparison->muCodesClick();
}
