/*
 * uploads_ counts every notice created in the process and never goes down. The nth notice opens
 * 10·n pixels right and down of the main window's position, so the third opens at +30,+30.
 */
#include "editor/ui/TfRegNote.h"

#include "platform/widgets/QvFormFont.h"

int TfRegNote::uploads_ = 0;

// The null parent makes each notice a top-level window. WA_DeleteOnClose frees it once OK closes
// it.
TfRegNote::TfRegNote(QWidget* mainWindow) : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    ++uploads_;
    if (mainWindow)
        move(mainWindow->pos() + QPoint(kCascadeStep * uploads_, kCascadeStep * uploads_));
    connect(ui.bbOK, &QPushButton::clicked, this, &QWidget::close);
}

void TfRegNote::setRegistration(const QString& registry, const QString& profile) {
    ui.stReg->setText(registry);
    ui.stProfile->setText(profile);
}

void TfRegNote::setStatus(Status status) { ui.lbStatus->setText(statusText(status)); }

void TfRegNote::showReply(const QString& html) { ui.wbReg->setHtml(html); }
