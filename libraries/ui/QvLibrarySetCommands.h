#pragma once
// The library set commands of Maint > Libraries: a new library set, and a library file edited as
// one, each in the library set window (TfLibSet), modal. Made by the libraries' part.
//
// Used on the user-interface thread.

#include <QObject>

class QAction;
class QvIniFile;
class QvMainFrame;
class TQVNSettings;
struct QvActiveLibraries;

struct QvLibrarySetContext {
    TQVNSettings& settings;
    QvIniFile& ini;
    QvActiveLibraries& libraries;
};

class QvLibrarySetCommands : public QObject {
    Q_OBJECT
public:
    QvLibrarySetCommands(QvMainFrame& frame, const QvLibrarySetContext& context, QObject* parent = nullptr);

    QAction* miNewLib = nullptr;   // "&New Library File"
    QAction* miEditLib = nullptr;  // "&Edit Library File"

    void miNewLibClick();
    // The library is chosen in odLib; it must exist.
    void miEditLibClick();

private:
    void runWindow(const QString& libraryPath);

    QvMainFrame& frame_;
    QvLibrarySetContext context_;
};
