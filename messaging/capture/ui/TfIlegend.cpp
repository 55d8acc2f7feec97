#include "messaging/capture/ui/TfIlegend.h"

#include "messaging/capture/ui/QvPresenceImages.h"
#include "platform/widgets/QvFormFont.h"

TfIlegend::TfIlegend(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    const QList<QIcon>& images = QvPresenceImages::images();
    for (const QvPresenceLegendRow& row : QvPresenceImages::legend()) {
        auto* item = new QTreeWidgetItem(ui.tvLegend, QStringList{row.text});
        item->setIcon(0, images.at(row.image));
        item->setData(0, Qt::UserRole, row.image);
    }
    connect(ui.BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}
