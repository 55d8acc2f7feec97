// The main program.
#include "platform/QvError.h"
#include "platform/widgets/QvWidgetPrompter.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

// The prompter lives on this stack frame, so it is installed as the default only while the event
// loop runs and is unset before it goes out of scope.
int main(int argc, char* argv[]) {
    try {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quorvane"));
        QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Quorvane"));
        window.resize(1024, 720);
        QvWidgetPrompter prompter(&window);
        QvPrompter::setDefault(&prompter);
        window.show();
        const int rc = app.exec();
        QvPrompter::setDefault(nullptr);
        return rc;
    } catch (const std::exception& e) {
        // Any exception from building the window or from the event loop ends the program with code
        // 1 and its message on standard error.
        std::fprintf(stderr, "Exception %s\n", e.what());
        return 1;
    }
}
