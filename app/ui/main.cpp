// The main program: creates the main window and the data module, then runs the event loop.
#include "app/ui/QvApplication.h"
#include "app/ui/TfMain.h"
#include "engine/generation/MessageNoteBuilder.h"
#include "engine/validation/TQVNDB.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/widgets/QvDesktopSession.h"
#include "platform/widgets/QvWidgetPrompter.h"

#include <cstdio>
#include <memory>

namespace {

// Last line of defence: an exception that escapes the event loop or the window's construction
// before the loop runs.
int reportFatal(const QString& message) {
    const QString text = QStringLiteral("Exception ") + message;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (QCoreApplication::instance())
        QvPrompter::current().messageDialog(text, QvPrompter::Kind::Error, QvPrompter::Buttons::Ok);
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!QvDesktopSession::available()) {
        std::fprintf(stderr, "%s\n", qPrintable(QvDesktopSession::missingText(QStringLiteral("quorvane"))));
        return 1;
    }
    QvApplication app(argc, argv);
    QvWidgetPrompter prompter;
    QvPrompter::setDefault(&prompter);
    QvMessageNoteBuilder::install();
    int rc = 0;
    try {
        QvStartupOptions options;
        options.programFolder = QvPaths::programDir();
        options.arguments = QCoreApplication::arguments().mid(1);
        TfMain window(options);
        if (window.Terminated()) {
            QvPrompter::setDefault(nullptr);
            return 1;
        }
        prompter.setParentWidget(&window);
        prompter.setStatusBar(window.ui.sbMain);
        prompter.setProgressBar(window.pbMain());
        QVNDB();  // the data module, made right after the main window
        // The data-link window comes with the data-link services.

        // Whoever closes the window (the user, the session end, the batch export) ends the program,
        // also when the window was never shown.
        QObject::connect(&window, &TfMain::closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        if (window.BatchMode) {
            // Server and batch runs never show the window.
            window.RunFirstShowSteps();
            // A batch export closes the window when it is done; with nothing exported an unshown
            // window would keep the program alive for no one.
            if (!window.ServerMode && !window.IsClosed())
                window.close();
            // A batch run has no one to read a dialog: why it wrote nothing goes to standard error.
            if (!window.BatchExportError.isEmpty()) {
                const QString text = QString(window.BatchExportError).replace(u'\r', u'\n');
                std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
                rc = 1;
            }
        } else {
            window.show();
        }
        if (!window.IsClosed())
            rc = app.exec();
    } catch (const QvError& e) {
        rc = reportFatal(e.message());
    } catch (const std::exception& e) {
        rc = reportFatal(QString::fromUtf8(e.what()));
    }
    QvPrompter::setDefault(nullptr);
    return rc;
}
