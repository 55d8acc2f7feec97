// The conformance type of the open profile: choosing it in rgConf, the automatic upgrade from HL7,
// the usage check with its discrepancy window, and the encodings dialog.
#include "app/ui/TfMain.h"
#include "app/ui/WindowServices.h"

#include "editor/QvConformance.h"
#include "editor/ui/TfConf.h"
#include "editor/ui/TfConfTypeUpgrade.h"
#include "editor/ui/TfEncod.h"
#include "editor/ui/TfUsageChk.h"
#include "editor/ui/TfUsageExt.h"
#include "model/element/TMsgStats.h"
#include "model/element/UsageList.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"

#include <QRadioButton>
#include <QScopedValueRollback>

using QvWindows::radioIndex;
using QvWindows::setRadioIndex;

// Wires every radio button in rgConf to rgConfClick and adds the conformance profile button to the
// group, disabled until a non-HL7 type is applied.
void TfMain::setupConformance() {
    for (QRadioButton* button : ui.rgConf->findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, &TfMain::rgConfClick);
    connect(ui.sbEncod, &QPushButton::clicked, this, &TfMain::sbEncodClick);
    sbConfInfo = new QPushButton(QStringLiteral("Conformance Profile"), ui.rgConf);
    sbConfInfo->setObjectName(QStringLiteral("sbConfInfo"));
    sbConfInfo->setEnabled(false);
    ui.rgConf->layout()->addWidget(sbConfInfo);
    connect(sbConfInfo, &QPushButton::clicked, this, &TfMain::sbConfInfoClick);
}

void TfMain::sbConfInfoClick() {
    TMsgStats* header = CurrentHeader();
    // The profile window opens only when there is a header and all five identifying header fields
    // are non-empty.
    const bool named = header && !ui.ebMT->text().isEmpty() && !ui.ebET->text().isEmpty() && !ui.ebOrg->text().isEmpty()
                       && !ui.ebVer->text().isEmpty() && !ui.ebSver->text().isEmpty();
    if (!named) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(
            QStringLiteral("Message Type, Event Type, Organization, Specification Version and HL7 Version are required\r"
                           "for  Conformance profile"));
        return;
    }
    TfConf window(*header, &Settings(), this);
    window.ExecDialog = ExecDialog;
    keepFormPlacement(&window, QStringLiteral("fConf\\"), QvFormStorage::Keep::Size | QvFormStorage::Keep::State
                                                               | QvFormStorage::Keep::Position);
    // The profile counts as modified only when the window is accepted.
    if (ExecDialog(&window) == QDialog::Accepted)
        markModified();
}

void TfMain::rgConfClick() {
    // Clicks are ignored with an empty tree, with no header, or while the editors are being filled
    // by code.
    if (Document().MsgTree.isEmpty() || EditorsFilling || !CurrentHeader())
        return;
    // A set guard swallows exactly one click and is cleared by it.
    if (ConfTypeGuard) {
        ConfTypeGuard = false;
        return;
    }
    ApplyConformanceType(*CurrentHeader(), Document().MsgTree, false);
    ShowElementDetails(Document().MsgTree.selected());
}

void TfMain::ApplyConformanceType(TMsgStats& header, QvTree& tree, bool skipCheck) {
    QvPrompter& prompter = QvPrompter::current();
    // Switching to the extended type needs an accepted extended usage set; if the set is
    // cancelled, the radio group goes back to the header's current type and the header is left
    // unchanged.
    if (radioIndex(ui.rgConf) == mcExt) {
        ui.sbUsageExt->setEnabled(true);
        if (header.ConformanceType() != mcExt) {
            TfUsageExt window(&Settings(), &header, &QvUsage::userList(), this);
            if (ExecDialog(&window) != QDialog::Accepted) {
                prompter.beep();
                prompter.showMessage(QStringLiteral("An extended usage set must be defined first"));
                // Taking the choice back is no choice of the analyst's: the guard swallows it.
                {
                    QScopedValueRollback<bool> guard(ConfTypeGuard, true);
                    setRadioIndex(ui.rgConf, header.ConformanceType());
                }
                ui.sbUsageExt->setEnabled(false);
                ui.tvMsg->setFocus();
                return;
            }
        }
    }
    // The editors show the window's tree, whichever header is applied.
    QvTree& shown = Document().MsgTree;
    // With nothing selected, the first node is selected and shown, so the detail editors have
    // something to show.
    if (!shown.selected() && shown.first()) {
        shown.setSelected(shown.first());
        ShowElementDetails(shown.first());
    }
    // An HL7 choice may be upgraded automatically, asking the analyst through TfConfTypeUpgrade;
    // EditorsFilling stays set while the radio is moved, so the resulting rgConfClick returns
    // early.
    if (radioIndex(ui.rgConf) == mcHL7) {
        const bool comparison = &header == ComparisonHeader();
        const TConformanceType upgrade =
            QvConformance::automaticUpgrade(header, tree, comparison, Settings(), [this](const QString& typeText) {
                TfConfTypeUpgrade question(this);
                question.setTypeText(typeText);
                question.setResult(ExecDialog(&question));
                return question.answer();
            });
        if (upgrade != mcHL7) {
            QScopedValueRollback<bool> filling(EditorsFilling, true);
            setRadioIndex(ui.rgConf, upgrade);
        }
    }
    // The radio group's final index, after any revert or upgrade, is what the header takes; the
    // usage check below reads cbOT's items as the allowed usages, so it runs after
    // fillUsageChoices.
    const int selected = radioIndex(ui.rgConf);
    sbConfInfo->setEnabled(selected != mcHL7);
    header.SetConformanceType(TConformanceType(selected));
    fillUsageChoices(selected);
    if (Settings().AutoConfUsage)
        AdjustOptionalityForConformance(tree);
    markModified();
    CheckUsageCodes(nullptr, skipCheck);
    // The other header is whichever one was not just changed; the group is coloured when the two
    // types differ.
    if (comparisonOn()) {
        const TMsgStats* other = &header == ComparisonHeader() ? CurrentHeader() : ComparisonHeader();
        if (other)
            colourHeaderChoice(ui.rgConf, other->ConformanceType() != header.ConformanceType());
        ui.sbUsageExt->setEnabled(header.ConformanceType() == mcExt);
    }
}

// Returns true when no usage discrepancies are found, which is always the case with skipCheck or
// without a header; header is dereferenced only when elements were found, and those are set only
// when a header exists. A reviewing header gets false without the window being shown.
bool TfMain::CheckUsageCodes(QvFindingList* findings, bool skipCheck) {
    TMsgStats* header = CurrentHeader();
    // The window lives while the check needs it: closing it frees it and clears the slot.
    std::unique_ptr<TfUsageChk> window = std::make_unique<TfUsageChk>(this);
    UsageCheckWindow = window.get();
    window->ShowDetails = [this](QvTreeNode* node) { ShowElementDetails(node); };
    if (!skipCheck && header) {
        QStringList allowed;
        for (int i = 0; i < ui.cbOT->count(); ++i)
            allowed << ui.cbOT->itemText(i);
        window->setElements(QvConformance::usageDiscrepancies(*header, allowed, findings));
    }
    if (!window->hasElements())
        return true;
    if (!header->Reviewing) {
        window->setUsages(header->ConformanceType());
        ExecDialog(window.get());
    }
    return false;
}

// Marks the prompter busy with a status text around applying the current header's conformance
// rules to the given tree.
void TfMain::AdjustOptionalityForConformance(QvTree& tree) {
    QvPrompter& prompter = QvPrompter::current();
    prompter.setBusy(true);
    prompter.setStatus(QStringLiteral("Adjusting element optionality for confromance"));
    if (TMsgStats* header = CurrentHeader())
        header->ApplyConformanceRulesToTree(tree);
    prompter.setStatus(QString());
    prompter.setBusy(false);
}

void TfMain::sbEncodClick() {
    if (!CurrentHeader())
        return;
    TfEncod window(*CurrentHeader(), this);
    // The button caption and the modified flag change only when the encodings window is accepted.
    if (ExecDialog(&window) != QDialog::Accepted)
        return;
    ui.sbEncod->setText(window.Caption());
    markModified();
}
