#include "libraries/ui/QvSegImportPage.h"

#include "libraries/QvSegmentImport.h"
#include "libraries/ui/QvFieldLinkPanel.h"

#include <QLabel>
#include <QShowEvent>

QvSegImportPage::QvSegImportPage(QWidget* parent) : QWidget(parent) {
    ui.setupUi(this);
    panel_ = new QvFieldLinkPanel(*ui.lbImpFld, this);
    // The panel's edits in the page's order, each named by its caption.
    for (const QString& name : QvSegmentImportEdits::all()) {
        auto* edit = ui.pFlds->findChild<QWidget*>(name);
        const auto* caption = ui.pFlds->findChild<QLabel*>(QStringLiteral("lbl") + name);
        panel_->addEdit(edit, caption->text());
    }
}

void QvSegImportPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored by the system shows the page again without the page being chosen.
    if (!event->spontaneous())
        Q_EMIT shown();
}
