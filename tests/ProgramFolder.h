#pragma once
// A program folder for one test: the build's default libraries copied into a temporary folder, and
// no settings or ini file, as a fresh installation. The program makes this folder current; the
// folder current before is restored when the test ends. Tests of the program and of the main
// window's parts start a QvProgram from it; window tests start a TfMain (tests/app/ui/StartedProgram.h).

#include "app/QvProgram.h"
#include "platform/QvTree.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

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

private:
    QTemporaryDir dir_;
    QString path_;
    QString startPath_;
    QString previousCurrent_;
};

// A node of a profile tree by segment-relative path ("PID.3.4.1"), a group by its name; a test
// failure and null when there is none.
QvTreeNode* profileNodeAt(const QvTree& tree, const QString& path);
