/*
 * Shows the progress of one registry post and its reply, and turns the reply into text for the
 * caller.
 */
#include "publishing/export/ui/TfRegNote.h"

#include "platform/widgets/QvFormFont.h"

#include <QTextDocument>

namespace {

// Only the media type before the first semicolon counts, without case: "Text/Plain; charset=utf-8"
// gives true.
bool isPlainText(const QString& contentType) {
    return contentType.section(u';', 0, 0).trimmed().compare(QStringLiteral("text/plain"), Qt::CaseInsensitive) == 0;
}

}  // namespace

TfRegNote::TfRegNote(QWidget* mainWindow, int target) : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Clicking a link in the reply page does not navigate away from it.
    ui.wbReg->setOpenLinks(false);
    const QRect frame = mainWindow ? mainWindow->frameGeometry() : QRect();
    // With the main window at left 100, width 800 and top 50, target 2 gives x = 100 + 400 + 20 =
    // 520 and y = 50 + 20 = 70.
    move(frame.left() + frame.width() / 2 + kCascadeStep * target, frame.top() + kCascadeStep * target);
    connect(ui.bbOK, &QPushButton::clicked, this, &QWidget::close);
}

void TfRegNote::setRegistration(const QString& registry, const QString& profile) {
    ui.stReg->setText(registry);
    ui.stProfile->setText(profile);
}

void TfRegNote::setStatus(Status status, const QString& detail) { ui.lbStatus->setText(statusText(status, detail)); }

QString TfRegNote::showReply(const QByteArray& body, const QString& contentType) {
    const QString text = QString::fromUtf8(body);
    if (isPlainText(contentType))
        ui.wbReg->setPlainText(text);
    else
        ui.wbReg->setHtml(text);
    return replyText(body, contentType);
}

QString TfRegNote::replyText(const QByteArray& body, const QString& contentType) {
    const QString text = QString::fromUtf8(body);
    if (isPlainText(contentType))
        return text;
    // Anything other than plain text is parsed as HTML so the tags are stripped and only the text
    // is returned.
    QTextDocument page;
    page.setHtml(text);
    return page.toPlainText();
}
