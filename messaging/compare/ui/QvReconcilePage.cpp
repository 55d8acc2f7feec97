/*
 * Fills the Reconcile page's widgets when it opens and reads them back as the options and batch
 * entries of a run. OpenReconcileTab must come first. It builds the attribute check list through
 * FillReconcileAttributes and shows either the batch panel or the single-profile labels, and
 * isBatch later reads which one is showing. The check-list buttons only change check states. The
 * Reconcile and Close buttons call the Run and Close hooks and do nothing while a hook is unset.
 * options() and entries() then give the run what the page holds.
 */
#include "messaging/compare/ui/QvReconcilePage.h"

#include "platform/widgets/QvFormFont.h"

#include <QFileInfo>

namespace {

// Item data role that holds a batch entry's full path, while the item text shows only the file
// name.
constexpr int kPathRole = Qt::UserRole;

// Splits the comma-separated default keys. Each key keeps its one-character prefix, which the
// check list then drops.
QStringList defaultKeys() { return kDefaultReconcileKeys.split(u','); }

}  // namespace

QvReconcilePage::QvReconcilePage(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.sbDef, &QPushButton::clicked, this, &QvReconcilePage::sbDefClick);
    connect(ui.sbRecTreeClear, &QPushButton::clicked, this, &QvReconcilePage::sbRecTreeClearClick);
    connect(ui.sbInvert, &QPushButton::clicked, this, &QvReconcilePage::sbInvertClick);
    connect(ui.sbAddRecProf, &QPushButton::clicked, this, &QvReconcilePage::sbAddRecProfClick);
    connect(ui.sbDelRecProf, &QPushButton::clicked, this, &QvReconcilePage::sbDelRecProfClick);
    connect(ui.sbDoRec, &QPushButton::clicked, this, [this] {
        if (Run)
            Run();
    });
    connect(ui.bbClose, &QPushButton::clicked, this, [this] {
        if (Close)
            Close();
    });
}

void QvReconcilePage::FillReconcileAttributes(QListWidget* checkList, const QStringList& settingsAttributes) {
    checkList->clear();
    QStringList present;
    // Keys carry a one-character prefix that the list does not show, so a key "fX" becomes an item
    // "X". present collects the shown texts so that a default key already given by the settings is
    // not added a second time, unchecked.
    const auto add = [&](const QString& key, bool checked) {
        auto* item = new QListWidgetItem(key.mid(1), checkList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        present << key.mid(1);
    };
    for (const QString& key : settingsAttributes)
        add(key, true);
    for (const QString& key : defaultKeys())
        if (!present.contains(key.mid(1)))
            add(key, false);
    // Sorting by text puts the checked settings keys and the unchecked defaults into one order.
    checkList->sortItems();
}

void QvReconcilePage::OpenReconcileTab(const Opening& opening) {
    FillReconcileAttributes(ui.cklAtt, opening.settingsAttributes);
    ui.ckRepOnly->setChecked(true);
    ui.lbRecList->clear();
    ui.ckGetTbl->setEnabled(false);
    const bool batch = opening.batch;
    ui.pnlBtchRecon->setVisible(batch);
    // Batch and single runs exclude each other: the from/to labels show only while the batch panel
    // is hidden, and isBatch reads that panel.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.lblPtoRecon, ui.stToProf, ui.lblPreconto, ui.stFromProf})
        w->setVisible(!batch);
    if (batch) {
        ui.stBaseProf->setText(opening.profileFile);
        return;
    }
    // Get tables stays disabled unless a comparison profile is named and has tables.
    if (!opening.comparisonFile.isEmpty()) {
        ui.ckGetTbl->setEnabled(opening.comparisonHasTables);
        ui.stFromProf->setText(opening.comparisonFile);
    }
    ui.stToProf->setText(opening.profileFile);
}

void QvReconcilePage::sbDefClick() {
    const QStringList keys = defaultKeys();
    for (int i = 0; i < ui.cklAtt->count(); ++i) {
        QListWidgetItem* item = ui.cklAtt->item(i);
        // Puts back the prefix that FillReconcileAttributes dropped, so the item text can be
        // matched against the default keys.
        item->setCheckState(keys.contains(u'f' + item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

void QvReconcilePage::sbRecTreeClearClick() {
    for (int i = 0; i < ui.cklAtt->count(); ++i)
        ui.cklAtt->item(i)->setCheckState(Qt::Unchecked);
}

void QvReconcilePage::sbInvertClick() {
    for (int i = 0; i < ui.cklAtt->count(); ++i) {
        QListWidgetItem* item = ui.cklAtt->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void QvReconcilePage::sbAddRecProfClick() {
    if (!ChooseProfiles)
        return;
    for (const QString& path : ChooseProfiles()) {
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), ui.lbRecList);
        item->setData(kPathRole, path);
    }
}

void QvReconcilePage::sbDelRecProfClick() {
    // Walks from the end so that taking an item does not shift the indices still to be visited.
    // takeItem gives up the item, so it is deleted here.
    for (int i = ui.lbRecList->count() - 1; i >= 0; --i)
        if (ui.lbRecList->item(i)->isSelected())
            delete ui.lbRecList->takeItem(i);
}

// Returns the shown texts, so the keys come without their prefix.
QStringList QvReconcilePage::checkedAttributes() const {
    QStringList keys;
    for (int i = 0; i < ui.cklAtt->count(); ++i)
        if (ui.cklAtt->item(i)->checkState() == Qt::Checked)
            keys << ui.cklAtt->item(i)->text();
    return keys;
}

// The unconditional button wins over the not-merged one. With neither checked, the result is 1.
int QvReconcilePage::method() const {
    if (ui.sbUncon->isChecked())
        return 0;
    return ui.sbNoMrg->isChecked() ? 2 : 1;
}

QvReconcileOptions QvReconcilePage::options() const {
    QvReconcileOptions options;
    options.attributes = checkedAttributes();
    options.method = method();
    options.reportOnly = ui.ckRepOnly->isChecked();
    options.addMissingFields = ui.ckAddFld->isChecked();
    return options;
}

QList<QvBatchEntry> QvReconcilePage::entries() const {
    QList<QvBatchEntry> list;
    for (int i = 0; i < ui.lbRecList->count(); ++i)
        list.append({ui.lbRecList->item(i)->text(), ui.lbRecList->item(i)->data(kPathRole).toString()});
    return list;
}
