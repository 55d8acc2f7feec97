// The profile viewer program.
#include "platform/widgets/QvDesktopSession.h"
#include "platform/widgets/QvWidgetPrompter.h"
#include "viewer/ui/TfQVNView.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Without a desktop session, the program prints the missing-session text to stderr and exits
    // with 1 before any QApplication exists.
    if (!QvDesktopSession::available()) {
        std::fprintf(stderr, "%s\n", qPrintable(QvDesktopSession::missingText(QStringLiteral("qvnview"))));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane Viewer"));
    // The viewer reads no command line.
    TfQVNView window;
    // The prompter shows its output in the window's status bar and progress bar and is the default
    // while the event loop runs.
    QvWidgetPrompter prompter(&window);
    prompter.setStatusBar(window.ui.sbMain);
    prompter.setProgressBar(window.progressBar());
    QvPrompter::setDefault(&prompter);
    window.show();
    const int rc = app.exec();
    // The default is cleared before the prompter is destroyed at the end of main.
    QvPrompter::setDefault(nullptr);
    return rc;
}
