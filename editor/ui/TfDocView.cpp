/*
 * Shows a document address in a tool window that the opener reuses. Each show puts the address in
 * the status bar and, when navigation_ agrees, navigates. http and https addresses go to
 * externalOpener, and the browser page shows a link to them. Any other address is loaded into the
 * browser page as its source. The window starts in mode 2.
 */
#include "editor/ui/TfDocView.h"

#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

#include <QDesktopServices>

TfDocView::TfDocView(QWidget* parent) : QMainWindow(parent, Qt::Tool) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    externalOpener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    ui.wb->setOpenLinks(true);
    ui.wb->setOpenExternalLinks(true);
    connect(ui.bbClose, &QPushButton::clicked, this, &QWidget::close);
    setMode(2);
}

void TfDocView::setMode(int mode) {
    // docPagesForMode gives nothing for an unknown mode, and the pages then stay as they are.
    // Otherwise it supplies each page's visibility and the current index.
    const auto pages = QvDialogRules::docPagesForMode(mode);
    if (!pages)
        return;
    ui.pc->setTabVisible(0, pages->text);
    ui.pc->setTabVisible(1, pages->web);
    ui.pc->setCurrentIndex(pages->current);
}

void TfDocView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    activate();
}

void TfDocView::activate() {
    if (address_.isEmpty())
        return;
    ui.sb->showMessage(address_);
    if (navigation_.shouldNavigate(address_))
        navigate();
}

void TfDocView::navigate() {
    // The busy state stays on until setSource or setHtml has returned.
    QvPrompter::current().setBusy(true);
    const QUrl url = QUrl::fromUserInput(address_);
    if (url.scheme() == u"http" || url.scheme() == u"https") {
        if (externalOpener)
            externalOpener(url);
        // The href uses the fully encoded URL and the link text uses the HTML-escaped address, so
        // characters such as '<' or '"' in the address cannot break the markup.
        ui.wb->setHtml(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded), address_.toHtmlEscaped()));
    } else {
        ui.wb->setSource(url);
    }
    QvPrompter::current().setBusy(false);
}
