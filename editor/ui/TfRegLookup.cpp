/*
 * Lists the regex library's id and pattern pairs. Select or a double-click stores the current
 * row's pattern and accepts; Exit clears it and rejects.
 */
#include "editor/ui/TfRegLookup.h"

#include "editor/QvDialogRules.h"
#include "platform/widgets/QvFormFont.h"

TfRegLookup::TfRegLookup(const QString& regexLib, QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    QvFormFont::apply(this);
    for (const auto& [id, pattern] : QvDialogRules::regexLibRows(regexLib))
        ui.lvRegex->addTopLevelItem(new QTreeWidgetItem(QStringList{id, pattern}));
    connect(ui.bbSelect, &QPushButton::clicked, this, &TfRegLookup::bbSelectClick);
    connect(ui.lvRegex, &QTreeWidget::itemDoubleClicked, this, &TfRegLookup::bbSelectClick);
    connect(ui.bbExit, &QPushButton::clicked, this, [this] {
        expression_.clear();
        reject();
    });
}

void TfRegLookup::bbSelectClick() {
    const QTreeWidgetItem* row = ui.lvRegex->currentItem();
    // With no current row the dialog still accepts, with an empty expression.
    expression_ = row ? row->text(1) : QString();
    accept();
}
