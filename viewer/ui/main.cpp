// The profile viewer program.
#include "platform/widgets/QvDesktopSession.h"
#include "platform/widgets/QvWidgetPrompter.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (!QvDesktopSession::available()) {
        std::fprintf(stderr, "%s\n", qPrintable(QvDesktopSession::missingText(QStringLiteral("qvnview"))));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane Viewer"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QVN HL7 Conformance Profile Viewer"));
    window.resize(900, 640);
    QvWidgetPrompter prompter(&window);
    QvPrompter::setDefault(&prompter);
    window.show();
    const int rc = app.exec();
    QvPrompter::setDefault(nullptr);
    return rc;
}
