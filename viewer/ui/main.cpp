// The profile viewer program.
#include "platform/widgets/QvWidgetPrompter.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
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
