/*
 * Builds a started main window for a test over a ProgramFolder, opens a copy of the shipped sample
 * through the window's own Open command with its file dialog replaced, and finds nodes of the open
 * profile's tree. The prompter and its scope are members declared before the window, and the
 * destructor releases the window first, so the window is gone while the recording prompter is
 * still installed.
 */
#include "StartedProgram.h"

#include "engine/profile/QvValueIndex.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

StartedProgram::StartedProgram(const ProgramFolder& folder, const QStringList& arguments,
                               std::function<void(const QString&)> stepHook) {
    // The window makes the folder current and starts its own program from it.
    window = std::make_unique<TfMain>(folder.startFrom(arguments, std::move(stepHook)));
}

StartedProgram::~StartedProgram() { window.reset(); }

QString StartedProgram::showAndOpenShippedSample() {
    window->resize(1200, 900);
    window->show();
    // An empty path tells the caller the window was not exposed in time.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return {};
    const QString projects = window->Settings().ProjectDir;
    // A fresh folder may lack the projects folder; mkpath makes it and leaves an existing one as
    // it is.
    QDir().mkpath(projects);
    const QString name = QStringLiteral("ADT_A01 Sample.qvn");
    const QString sample = projects + name;
    if (!QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/") + name, sample))
        return {};
    // The stubbed dialog answers every request with the copy, so OpenDocExecute opens it with no
    // user input; the returned path does not say whether the open succeeded.
    window->FileDialog = [sample](const TfMain::FileDialogRequest&) { return sample; };
    window->OpenDocExecute();
    return sample;
}

QvTreeNode* StartedProgram::nodeAt(const QString& path) const {
    QvTreeNode* node = FindNodeByElementPath(path, window->Document().MsgTree);
    // A missing node is recorded as a failure but null is still returned, so the caller's own
    // assertion can stop the test.
    EXPECT_TRUE(node) << path.toStdString();
    return node;
}
