/*
 * Builds the about box: its logo is the application's window icon, or the style's information icon
 * when the application has none, the version text is filled in on each show, and a button opens a
 * modal window that renders the bundled contributor notices as Markdown.
 */
#include "editor/ui/TfAbout.h"

#include "editor/QvDialogRules.h"
#include "platform/widgets/QvFormFont.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

TfAbout::TfAbout(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    ui.imgLogo->setPixmap(QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48)
                                                              : QApplication::windowIcon().pixmap(48, 48));
    connect(ui.bbContrib, &QPushButton::clicked, this, &TfAbout::bbContribClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &QDialog::accept);
}

QString TfAbout::contributorNotices() {
    // Registers the notices resource before reading it; a file that cannot be opened yields an
    // empty string, so the window shows nothing.
    Q_INIT_RESOURCE(qveditorui_notices);
    QFile file(QStringLiteral(":/notices/README.md"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TfAbout::showEvent(QShowEvent* event) {
    // Set on each show rather than once in the constructor.
    ui.lbVersion->setText(QvDialogRules::versionText(QvDialogRules::programVersion()));
    QDialog::showEvent(event);
}

void TfAbout::bbContribClick() {
    QDialog notices(this);
    notices.setObjectName(QStringLiteral("fContributors"));
    notices.setWindowTitle(ui.bbContrib->text());
    auto* layout = new QVBoxLayout(&notices);
    auto* text = new QTextBrowser(&notices);
    text->setObjectName(QStringLiteral("reNotices"));
    text->setMarkdown(contributorNotices());
    layout->addWidget(text);
    notices.resize(560, 480);
    notices.exec();
}
