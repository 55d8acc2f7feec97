// The program entry: makes the program, then its main window, and runs the event loop. A batch
// export runs on the program alone: no window, no desktop session needed. A server run ("/vs")
// makes no main window either: the validation service runs over a windowless frame.
#include "app/QvCommandLine.h"
#include "app/QvProgram.h"
#include "app/ui/QvApplication.h"
#include "app/ui/QvServerRun.h"
#include "app/ui/TfMain.h"
#include "engine/generation/MessageNoteBuilder.h"
#include "engine/validation/TQVNDB.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvDesktopSession.h"
#include "platform/widgets/QvWidgetPrompter.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

void printError(const QString& text) {
    const QString lines = QString(text).replace(u'\r', u'\n');
    std::fprintf(stderr, "%s\n", lines.toLocal8Bit().constData());
}

// Last line of defence: an exception that escapes the event loop or the window's construction
// before the loop runs.
int reportFatal(const QString& message) {
    const QString text = QStringLiteral("Exception ") + message;
    printError(text);
    if (QCoreApplication::instance())
        QvPrompter::current().messageDialog(text, QvPrompter::Kind::Error, QvPrompter::Buttons::Ok);
    return 1;
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// A batch export has no one to read a dialog: whatever would have been shown, and why nothing was
// written, goes to standard error.
int runBatchExport(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QvRecordingPrompter prompter;
    QvPrompter::setDefault(&prompter);
    QvMessageNoteBuilder::install();
    int rc = 0;
    try {
        QvStartupOptions options;
        options.programFolder = QvPaths::programDir();
        options.arguments = QCoreApplication::arguments().mid(1);
        QvProgram program(options);
        try {
            program.create();
        } catch (const std::exception& e) {
            throw QvError(QvProgram::creationFailure(e));
        }
        const QString failure = program.runBatchExport();
        program.shutDown();
        for (const QString& message : prompter.messages())
            printError(message);
        if (!failure.isEmpty()) {
            printError(failure);
            rc = 1;
        }
    } catch (const QvError& e) {
        for (const QString& message : prompter.messages())
            printError(message);
        printError(e.message());
        rc = 1;
    } catch (const std::exception& e) {
        printError(QStringLiteral("Exception ") + QString::fromUtf8(e.what()));
        rc = 1;
    }
    QvPrompter::setDefault(nullptr);
    return rc;
}

// The main window's run: whoever closes the window (the user, the session end) ends the program.
int runWindow(QvProgram& program, QvWidgetPrompter& prompter) {
    TfMain window(program);
    if (window.Terminated())
        return 1;
    prompter.setParentWidget(&window);
    prompter.setStatusBar(window.ui.sbMain);
    prompter.setProgressBar(window.pbMain());
    QVNDB();  // the data module, made right after the main window
    QObject::connect(&window, &TfMain::closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    window.show();
    return window.IsClosed() ? 0 : QCoreApplication::exec();
}

// A server run: the program and the service's parts, no main window. It ends with the service.
int runServer(QvProgram& program) {
    try {
        program.create();
    } catch (const std::exception& e) {
        QvPrompter::current().showMessage(QvProgram::creationFailure(e) +
                                          QStringLiteral("\rthe QVN application will be terminated"));
        return 1;
    }
    QvServerRun run(program);
    QVNDB();
    run.start();
    const int rc = run.ended() ? 0 : QCoreApplication::exec();
    run.shutDown();
    return rc;
}

}  // namespace

int main(int argc, char* argv[]) {
    const QvCommandLine commandLine(argumentsOf(argc, argv));
    if (commandLine.BatchMode() && !commandLine.ServerMode())
        return runBatchExport(argc, argv);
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
        QvProgram program(options);
        rc = commandLine.ServerMode() ? runServer(program) : runWindow(program, prompter);
    } catch (const QvError& e) {
        rc = reportFatal(e.message());
    } catch (const std::exception& e) {
        rc = reportFatal(QString::fromUtf8(e.what()));
    }
    QvPrompter::setDefault(nullptr);
    return rc;
}
