#pragma once
// The application object of the main program. Every event goes through its notify, which is the
// one place where an exception that no operation caught ends up: the operation that raised it is
// abandoned, the user sees "Exception " and the message, and the program goes on.

#include <QApplication>
#include <QString>

class QvApplication : public QApplication {
    Q_OBJECT
public:
    // Names the program "Quorvane". No display name is set: the desktop would append it to every
    // window title, and the main window's caption already begins with the program's name.
    QvApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The unhandled-exception handler: restores the cursor; when the main window is gone (the
    // program is going down) ends the event loop and stops; else resets the main window's progress
    // bar and status text and shows "Exception " and the message in an error box.
    static void HandleException(const QString& message);
};
