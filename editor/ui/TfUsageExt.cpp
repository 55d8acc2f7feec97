/*
 * Shows three lists, standard, extended and working, each drawn from QvUsageExtModel. Every button
 * or double-click calls the model with the current row, then refresh redraws all three lists from
 * the model. The model is reactivated from the settings' UsageExtensions and the working list at
 * each show. OK commits into the header and the working list and closes only when the commit
 * succeeds.
 */
#include "editor/ui/TfUsageExt.h"

#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvFormFont.h"

using List = QvUsageExtModel::List;

TfUsageExt::TfUsageExt(const TQVNSettings* settings, TMsgStats* header, QvUsageList* workingList, QWidget* parent)
    : QDialog(parent), settings_(settings), header_(header), workingList_(workingList) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // For each list, a double-click and its Add button do the same thing.
    connect(ui.lbStd, &QListWidget::itemDoubleClicked, this, [this] { add(List::Standard, ui.lbStd); });
    connect(ui.sbAddStd, &QPushButton::clicked, this, [this] { add(List::Standard, ui.lbStd); });
    connect(ui.lbExt, &QListWidget::itemDoubleClicked, this, [this] { add(List::Extended, ui.lbExt); });
    connect(ui.sbAddExt, &QPushButton::clicked, this, [this] { add(List::Extended, ui.lbExt); });
    connect(ui.bbAllStd, &QPushButton::clicked, this, [this] {
        model_.useAll(List::Standard);
        refresh();
    });
    connect(ui.bbAllExt, &QPushButton::clicked, this, [this] {
        model_.useAll(List::Extended);
        refresh();
    });
    // Redraws happen only when the model reports that a row was removed.
    const auto remove = [this] {
        if (model_.remove(ui.lbWLst->currentRow()))
            refresh();
    };
    connect(ui.lbWLst, &QListWidget::itemDoubleClicked, this, remove);
    connect(ui.sbRemove, &QPushButton::clicked, this, remove);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfUsageExt::bbOKClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfUsageExt::showEvent(QShowEvent* event) {
    // When workingList_ is null, this static empty list gives activate a reference to read.
    static const QvUsageList none;
    // Each show reactivates the model, so changes not committed during an earlier showing are
    // dropped.
    model_.activate(settings_ ? settings_->UsageExtensions : QString(), workingList_ ? *workingList_ : none);
    refresh();
    QDialog::showEvent(event);
}

void TfUsageExt::refresh() {
    // fill clears and re-adds every row, so widget rows match the model's indexes, and selections
    // are lost after each change.
    const auto fill = [](QListWidget* widget, const std::vector<QvUsageExtModel::Entry>& entries) {
        widget->clear();
        for (const auto& e : entries)
            widget->addItem(e.text());
    };
    fill(ui.lbStd, model_.list(List::Standard));
    fill(ui.lbExt, model_.list(List::Extended));
    fill(ui.lbWLst, model_.list(List::Working));
}

void TfUsageExt::add(QvUsageExtModel::List from, const QListWidget* list) {
    // currentRow is -1 when no row is current, and that value goes to the model as it is.
    model_.add(from, list->currentRow());
    refresh();
}

void TfUsageExt::bbOKClick() {
    // With a null header or working list, or a failed commit, the dialog stays open.
    if (header_ && workingList_ && model_.commit(*header_, *workingList_))
        accept();
}
