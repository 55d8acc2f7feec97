/*
 * Connects the conformance controls of the profile page to the open document's current header. A
 * click on one of rgConf's radio buttons goes through rgConfClick to ApplyConformanceType. That
 * method may refuse the extended type or upgrade an HL7 choice, then stores the type in the
 * header, refills cbOT with the type's usages, can adjust optionality, and runs the usage check.
 * The usage check lists discrepancies against cbOT's items in a TfUsageChk window, and it is also
 * offered to other parts through the frame. The editors' filling flag is read and set through
 * whatever QvElementEditing the frame has registered. The remaining buttons open dialogs through
 * the frame and mark the profile modified.
 */
#include "editor/ui/QvConformancePart.h"

#include "editor/QvConformance.h"
#include "editor/ui/QvElementEditing.h"
#include "editor/ui/TfConf.h"
#include "editor/ui/TfConfTypeUpgrade.h"
#include "editor/ui/TfEncod.h"
#include "editor/ui/TfUsageChk.h"
#include "editor/ui/TfUsageExt.h"
#include "engine/profile/QvProfileDocument.h"
#include "model/element/TMsgStats.h"
#include "model/element/UsageList.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvComparisonService.h"
#include "platform/widgets/QvFormStorage.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"
#include "profileview/ui/QvProfileTreeView.h"

#include "ui_fUsageExtOptionsPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

using QvWindows::radioIndex;
using QvWindows::setRadioIndex;

// Each radio button inside rgConf is connected on its own, so rgConfClick runs once per clicked
// button rather than once for the group.
QvConformancePart::QvConformancePart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings,
                                     QvIniFile& ini, const QvProfilePageWidgets& page, QObject* parent)
    : QObject(parent), frame_(frame), document_(document), settings_(settings), ini_(ini), page_(page) {
    for (QRadioButton* button : page.rgConf->findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, &QvConformancePart::rgConfClick);
    connect(page.sbEncod, &QAbstractButton::clicked, this, &QvConformancePart::sbEncodClick);
    connect(page.sbUsageExt, &QAbstractButton::clicked, this, &QvConformancePart::sbUsageExtClick);
    // The button is created disabled and added to rgConf's own layout; ApplyConformanceType
    // enables it once a type other than HL7 is applied.
    sbConfInfo = new QPushButton(QStringLiteral("Conformance Profile"), page.rgConf);
    sbConfInfo->setObjectName(QStringLiteral("sbConfInfo"));
    sbConfInfo->setEnabled(false);
    page.rgConf->layout()->addWidget(sbConfInfo);
    connect(sbConfInfo, &QPushButton::clicked, this, &QvConformancePart::sbConfInfoClick);
    // The usage check offered to other parts always runs the full check with the caller's findings
    // list; it is withdrawn in the destructor, so the frame drops it before this part goes away.
    usageCheck_.run = [this](QvFindingList& findings) { return CheckUsageCodes(&findings, false); };
    frame.offer(&usageCheck_);
    // Registered as a factory: the options dialog calls it each time it needs the page, rather
    // than this part building it up front.
    frame.addOptionsPage(&QvConformancePart::makeOptionsPage);
}

QWidget* QvConformancePart::makeOptionsPage() {
    // The widget is created without a parent, so whoever calls the factory owns it; the form
    // object is a local and only the widgets it set up on the page remain.
    auto* page = new QWidget;
    Ui::fUsageExtOptionsPage form;
    form.setupUi(page);
    return page;
}

QvConformancePart::~QvConformancePart() { frame_.withdraw(&usageCheck_); }

// Dialogs opened here are parented to the top-level window that holds the profile tree view.
QWidget* QvConformancePart::window() const { return page_.tvMsg->window(); }

bool QvConformancePart::editorsFilling() const {
    // With no QvElementEditing registered, the editors count as not filling.
    const QvElementEditing* editing = frame_.find<QvElementEditing>();
    return editing && editing->filling();
}

void QvConformancePart::setEditorsFilling(bool filling) {
    // Does nothing when no QvElementEditing is registered.
    if (const QvElementEditing* editing = frame_.find<QvElementEditing>())
        editing->setFilling(filling);
}

void QvConformancePart::sbConfInfoClick() {
    TMsgStats* header = document_.CurrentHeader();
    // All five boxes must be non-empty and a header must exist; for example, an empty ebVer alone
    // is enough to refuse with the beep and the message.
    const bool named = header && !page_.ebMT->text().isEmpty() && !page_.ebET->text().isEmpty()
                       && !page_.ebOrg->text().isEmpty() && !page_.ebVer->text().isEmpty()
                       && !page_.ebSver->text().isEmpty();
    if (!named) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(
            QStringLiteral("Message Type, Event Type, Organization, Specification Version and HL7 Version are required\r"
                           "for  Conformance profile"));
        return;
    }
    TfConf conf(*header, &settings_, window());
    // The dialog's own nested dialogs are run through the frame as well.
    conf.ExecDialog = [this](QDialog* dialog) { return frame_.execDialog(*dialog); };
    // The window's size, state and position are stored in the ini file under the "fConf\\" prefix.
    QvFormStorage::keepPlacement(ini_, &conf, QStringLiteral("fConf\\"),
                                 QvFormStorage::Keep::Size | QvFormStorage::Keep::State | QvFormStorage::Keep::Position);
    // The profile counts as modified only when the dialog is accepted.
    if (frame_.execDialog(conf) == QDialog::Accepted)
        frame_.markModified();
}

void QvConformancePart::rgConfClick() {
    QvTree& tree = document_.MsgTree;
    // A click is ignored while the tree is empty, while the editors are being filled, or when
    // there is no current header.
    if (tree.isEmpty() || editorsFilling() || !document_.CurrentHeader())
        return;
    // The guard swallows exactly one click and then resets itself.
    if (ConfTypeGuard) {
        ConfTypeGuard = false;
        return;
    }
    // The click applies to the current header and the window's tree with the usage check; the
    // selected element is then shown again so the editors follow the new usage choices.
    ApplyConformanceType(*document_.CurrentHeader(), tree, false);
    frame_.showElementDetails(tree.selected());
}

bool QvConformancePart::extendedTypeDefined(TMsgStats& header) {
    // The usage extensions button is enabled before the check; it is disabled again only when the
    // choice is refused.
    page_.sbUsageExt->setEnabled(true);
    // A header that already has the extended type needs no dialog.
    if (header.ConformanceType() == mcExt)
        return true;
    TfUsageExt usageExt(&settings_, &header, &QvUsage::userList(), window());
    if (frame_.execDialog(usageExt) == QDialog::Accepted)
        return true;
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(QStringLiteral("An extended usage set must be defined first"));
    // Taking the choice back is no choice of the analyst's: the guard swallows it.
    {
        // The rollback sets the guard for this block only and restores its previous value on
        // leaving it, so the radio reset cannot leave the guard set.
        QScopedValueRollback<bool> guard(ConfTypeGuard, true);
        setRadioIndex(page_.rgConf, header.ConformanceType());
    }
    page_.sbUsageExt->setEnabled(false);
    page_.tvMsg->setFocus();
    return false;
}

void QvConformancePart::upgradeFromHL7(TMsgStats& header, QvTree& tree) {
    // The upgrade is told whether it works on the comparison header rather than the current one.
    const bool comparison = &header == document_.ComparisonHeader();
    const TConformanceType upgrade =
        QvConformance::automaticUpgrade(header, tree, comparison, settings_, [this](const QString& typeText) {
            TfConfTypeUpgrade question(window());
            question.setTypeText(typeText);
            // The dialog's exec result is stored in the question before its answer is read back.
            question.setResult(frame_.execDialog(question));
            return question.answer();
        });
    // When the upgrade answer is still HL7, the radio choice stays as it is.
    if (upgrade == mcHL7)
        return;
    // The radio is moved while the editors count as filling, so the move is not taken as the
    // analyst's edit; the previous filling state is then restored.
    const bool filling = editorsFilling();
    setEditorsFilling(true);
    setRadioIndex(page_.rgConf, upgrade);
    setEditorsFilling(filling);
}

void QvConformancePart::ApplyConformanceType(TMsgStats& header, QvTree& tree, bool skipCheck) {
    // A refused extended type returns before anything in the header or the editors changes.
    if (radioIndex(page_.rgConf) == mcExt && !extendedTypeDefined(header))
        return;
    // The editors show the window's tree, whichever header is applied.
    QvTree& shown = document_.MsgTree;
    // When nothing is selected, the first node is selected and shown, so the editors have an
    // element to display.
    if (!shown.selected() && shown.first()) {
        shown.setSelected(shown.first());
        frame_.showElementDetails(shown.first());
    }
    if (radioIndex(page_.rgConf) == mcHL7)
        upgradeFromHL7(header, tree);
    // The radio index is read again here because the HL7 upgrade may have moved it.
    const int selected = radioIndex(page_.rgConf);
    sbConfInfo->setEnabled(selected != mcHL7);
    header.SetConformanceType(TConformanceType(selected));
    // cbOT is refilled for the applied type before the check, and the check compares usages
    // against cbOT's items.
    fillUsageChoices(selected);
    if (settings_.AutoConfUsage)
        AdjustOptionalityForConformance(tree);
    frame_.markModified();
    // The check reads the current header and cbOT, whichever header was passed in.
    CheckUsageCodes(nullptr, skipCheck);
    colourForComparison(header);
}

void QvConformancePart::colourForComparison(const TMsgStats& header) {
    const QvComparisonService* comparison = frame_.find<QvComparisonService>();
    // Without a comparison service that is switched on, nothing here runs, and that includes the
    // enabling of sbUsageExt.
    if (!comparison || !comparison->comparisonOn())
        return;
    const TMsgStats* current = document_.CurrentHeader();
    // The other header is the current one when the comparison header was applied, and the
    // comparison header otherwise; rgConf is coloured when their types differ.
    const TMsgStats* other = &header == document_.ComparisonHeader() ? current : document_.ComparisonHeader();
    if (other)
        comparison->colourHeaderChoice(page_.rgConf, other->ConformanceType() != header.ConformanceType());
    page_.sbUsageExt->setEnabled(header.ConformanceType() == mcExt);
}

bool QvConformancePart::CheckUsageCodes(QvFindingList* findings, bool skipCheck) {
    TMsgStats* header = document_.CurrentHeader();
    // The window lives while the check needs it: closing it frees it and clears the slot.
    auto check = std::make_unique<TfUsageChk>(window());
    // The QPointer clears itself once the window is destroyed.
    UsageCheckWindow = check.get();
    check->ShowDetails = [this](QvTreeNode* node) { frame_.showElementDetails(node); };
    if (!skipCheck && header) {
        // The allowed usages are the texts cbOT holds now, so the check follows the choices last
        // filled by fillUsageChoices.
        QStringList allowed;
        for (int i = 0; i < page_.cbOT->count(); ++i)
            allowed << page_.cbOT->itemText(i);
        check->setElements(QvConformance::usageDiscrepancies(*header, allowed, findings));
    }
    // With skipCheck or without a header no elements are set, so the result is true and no window
    // is shown.
    if (!check->hasElements())
        return true;
    // While the header is being reviewed, the window is not shown and the result is false.
    if (!header->Reviewing) {
        check->setUsages(header->ConformanceType());
        frame_.execDialog(*check);
    }
    return false;
}

void QvConformancePart::AdjustOptionalityForConformance(QvTree& tree) {
    QvPrompter& prompter = QvPrompter::current();
    // The busy state and the status text are cleared again after the tree is adjusted; without a
    // current header only the status flashes.
    prompter.setBusy(true);
    prompter.setStatus(QStringLiteral("Adjusting element optionality for confromance"));
    if (TMsgStats* header = document_.CurrentHeader())
        header->ApplyConformanceRulesToTree(tree);
    prompter.setStatus(QString());
    prompter.setBusy(false);
}

void QvConformancePart::fillUsageChoices(int kind) {
    QvUsageList usages;
    FillUsageList(kind, usages);
    page_.cbOT->clear();
    for (const QvUsageListEntry& entry : usages)
        page_.cbOT->addItem(entry.Text, entry.Object ? int(entry.Object->Usage) : -1);
    // Leaving cbOT with no current item means no usage shows as chosen until the editors fill it.
    page_.cbOT->setCurrentIndex(-1);
}

void QvConformancePart::sbEncodClick() {
    TMsgStats* header = document_.CurrentHeader();
    if (!header)
        return;
    TfEncod encod(*header, window());
    if (frame_.execDialog(encod) != QDialog::Accepted)
        return;
    // After OK, the button's text takes the dialog's caption.
    page_.sbEncod->setText(encod.Caption());
    frame_.markModified();
}

void QvConformancePart::sbUsageExtClick() {
    TMsgStats* header = document_.CurrentHeader();
    if (!header)
        return;
    // The local dialog hides the member function window(), so the parent is fetched through this.
    TfUsageExt window(&settings_, header, &QvUsage::userList(), this->window());
    if (frame_.execDialog(window) == QDialog::Accepted) {
        fillUsageChoices(mcExt);
        if (settings_.AutoConfUsage) {
            QStringList allowed;
            for (int i = 0; i < page_.cbOT->count(); ++i)
                allowed << page_.cbOT->itemText(i);
            // With AutoConfUsage, every element's usage in the window's tree is restricted to the
            // extended set now in cbOT.
            QvConformance::restrictUsages(document_.MsgTree, allowed);
        }
    }
    // The profile is marked modified whether the dialog was accepted or cancelled.
    frame_.markModified();
}
