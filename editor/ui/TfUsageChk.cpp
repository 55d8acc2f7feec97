/*
 * Lists the usage-discrepancy lines alongside the usage choices of a conformance type. Make
 * Change, or a double-click on a usage, gives the selected lines the chosen usage through
 * QvConformance::changeUsages. The element list is then refilled from lines_, and the window stays
 * open.
 */
#include "editor/ui/TfUsageChk.h"

#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

TfUsageChk::TfUsageChk(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.sbChange, &QPushButton::clicked, this, &TfUsageChk::sbChangeClick);
    connect(ui.lbUsage, &QListWidget::itemDoubleClicked, this, &TfUsageChk::sbChangeClick);
    connect(ui.bbClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Rows of lbMsgElems match lines_ one to one, since fillElements adds exactly one item per line.
void TfUsageChk::setElements(std::vector<QvConformance::QvUsageDiscrepancy> lines) {
    lines_ = std::move(lines);
    fillElements();
}

void TfUsageChk::fillElements() {
    ui.lbMsgElems->clear();
    for (const auto& line : lines_)
        ui.lbMsgElems->addItem(line.line);
}

void TfUsageChk::setUsages(int conformanceType) {
    FillUsageList(conformanceType, usages_);
    ui.lbUsage->clear();
    for (const QvUsageListEntry& entry : usages_)
        ui.lbUsage->addItem(entry.Text);
}

void TfUsageChk::sbChangeClick() {
    // selected holds one flag per line, and the loop stops at the shorter of the list and the
    // vector.
    std::vector<bool> selected(lines_.size());
    bool any = false;
    for (int i = 0; i < ui.lbMsgElems->count() && size_t(i) < selected.size(); ++i)
        any |= selected[size_t(i)] = ui.lbMsgElems->item(i)->isSelected();
    // With no element selected, the click does nothing and gives no message.
    if (!any)
        return;
    const int usage = ui.lbUsage->currentRow();
    // The usage row must exist and carry an Object. Otherwise the user gets a beep and a prompt.
    if (usage < 0 || size_t(usage) >= usages_.size() || !usages_[size_t(usage)].Object) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Select Usage code to change to"));
        return;
    }
    // The busy state wraps the change only, and is cleared before the list is refilled.
    QvPrompter::current().setBusy(true);
    QvConformance::changeUsages(lines_, selected, usages_[size_t(usage)].Object->Usage, ShowDetails);
    QvPrompter::current().setBusy(false);
    // The refill shows lines_ as changeUsages left it.
    fillElements();
}
