/*
 * Trace window: rows are appended to `re`, and a click on a `tv` node replaces `re` with that
 * node's stored lines.
 */
#include "messaging/capture/ui/TfDebugParse.h"

#include "platform/widgets/QvFormFont.h"

// Qt::Tool gives a small floating window over its parent.
TfDebugParse::TfDebugParse(QWidget* parent) : QDialog(parent, Qt::Tool) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.tv, &QTreeWidget::itemClicked, this, &TfDebugParse::tvClick);
}

void TfDebugParse::AddLine(const QString& text) {
    ui.re->append(text);
    // An empty line separates one appended text from the next.
    ui.re->append(QString());
}

void TfDebugParse::showTrace(const QStringList& rows) { AddLine(rows.join(u'\n')); }

void TfDebugParse::tvClick(QTreeWidgetItem* item) {
    if (item)
        ui.re->setPlainText(item->data(0, Qt::UserRole).toStringList().join(u'\n'));
}
