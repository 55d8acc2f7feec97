/*
 * Dialog that turns three button groups, orientation and each end's style, into QvLineDefaults
 * once accepted. Picking an orientation clears both style groups and enables only the groups of
 * the ends it decorates, so chosen() reports only styles picked after that.
 */
#include "publishing/diagrams/ui/TfLineOpts.h"

#include "platform/widgets/QvFormFont.h"

#include <QButtonGroup>

namespace {

// Unchecks every button of the group: an exclusive group keeps one checked otherwise.
void clearChoice(QButtonGroup* group) {
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

}  // namespace

TfLineOpts::TfLineOpts(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    orient_ = group({ui.rgLineOrient0, ui.rgLineOrient1, ui.rgLineOrient2, ui.rgLineOrient3});
    startStyle_ = group({ui.rgSpStyle0, ui.rgSpStyle1});
    endStyle_ = group({ui.rgEPStyle0, ui.rgEPStyle1});
    // Only a change of orientation counts: a click on the chosen one changes nothing.
    connect(orient_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rgLineOrientClick();
    });
    connect(ui.bbOK, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.bbOK, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QButtonGroup* TfLineOpts::group(std::initializer_list<QAbstractButton*> buttons) {
    auto* g = new QButtonGroup(this);
    // Ids follow list order from 0, which rgLineOrientClick and chosen() rely on.
    int id = 0;
    for (QAbstractButton* button : buttons)
        g->addButton(button, id++);
    return g;
}

void TfLineOpts::rgLineOrientClick() {
    clearChoice(startStyle_);
    clearChoice(endStyle_);
    const int orientation = orient_->checkedId();
    // Orientation 1 enables the start style only, 2 the end style only, 3 both, and 0 neither.
    ui.rgSpStyle->setEnabled(orientation == 1 || orientation == 3);
    ui.rgEPStyle->setEnabled(orientation == 2 || orientation == 3);
}

std::optional<QvLineDefaults> TfLineOpts::chosen() const {
    if (result() != QDialog::Accepted)
        return std::nullopt;
    const auto index = [](const QButtonGroup* g) { return quint8(g->checkedId() + 1); };
    return QvLineDefaults{quint8(std::max(orient_->checkedId(), 0)), index(startStyle_), index(endStyle_)};
}
