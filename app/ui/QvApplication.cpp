/*
 * Routes every event through a guarded notify so an exception escaping a handler is reported and
 * the event loop keeps running.
 */
#include "app/ui/QvApplication.h"

#include "app/ui/TfMain.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"

QvApplication::QvApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Quorvane"));
}

bool QvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const QvError& e) {
        HandleException(e.message());
    } catch (const std::exception& e) {
        HandleException(QString::fromUtf8(e.what()));
    }
    // The event whose handler threw counts as not handled.
    return false;
}

void QvApplication::HandleException(const QString& message) {
    // Override cursors stack; popping until none is left undoes every busy cursor the abandoned
    // operation set.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    TfMain* main = TfMain::Instance();
    if (!main || !main->pbMain()) {
        QCoreApplication::exit(1);
        return;
    }
    main->ResetProgressAndStatus();
    QvPrompter::current().messageDialog(QStringLiteral("Exception ") + message, QvPrompter::Kind::Error, QvPrompter::Buttons::Ok);
}
