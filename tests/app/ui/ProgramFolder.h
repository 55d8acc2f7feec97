#pragma once
// A program folder for one test: the build's default libraries copied into a temporary folder, and
// no settings or ini file, as a fresh installation. The main window makes this folder current; the
// folder current before is restored when the test ends.

#include "app/ui/TfMain.h"
#include "platform/QvPrompter.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // The program folder, ending with "/".
    const QString& path() const { return path_; }
    // A second folder, current when the program starts (where the debug log goes), ending with "/".
    const QString& startPath() const { return startPath_; }
    QString lib() const { return path_ + QStringLiteral("Lib/"); }
    QString settingsFile() const { return path_ + QStringLiteral("QVNProps.qvp"); }
    QString iniFile() const { return path_ + QStringLiteral("QVN.ini"); }
    void writeIni(const QByteArray& text) const;

    // Makes the start folder current and returns what the program entry would hand the program.
    QvStartupOptions startFrom(const QStringList& arguments = {}, std::function<void(const QString&)> stepHook = {}) const;
    // Starts the main window from the start folder with these arguments.
    std::unique_ptr<TfMain> start(const QStringList& arguments = {},
                                  std::function<void(const QString&)> stepHook = {}) const;

private:
    QTemporaryDir dir_;
    QString path_;
    QString startPath_;
    QString previousCurrent_;
};

// A node of a profile tree by segment-relative path ("PID.3.4.1"), a group by its name; a test
// failure and null when there is none.
QvTreeNode* profileNodeAt(const QvTree& tree, const QString& path);

// A started main window with a recording prompter installed for the test's thread.
struct StartedProgram {
    explicit StartedProgram(const ProgramFolder& folder, const QStringList& arguments = {},
                            std::function<void(const QString&)> stepHook = {});
    ~StartedProgram();
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    std::unique_ptr<TfMain> window;
    TfMain* operator->() const { return window.get(); }
    // Shows the window and opens a copy of the shipped sample profile in the projects folder (opening
    // compacts the file it opens) through the file dialog; the copy's path, empty when it failed.
    QString showAndOpenShippedSample();
    // The node of the open profile at a segment-relative path with repetitions (a test failure
    // when there is none).
    QvTreeNode* nodeAt(const QString& path) const;
};
