#pragma once
// A main window started over a test's program folder (tests/ProgramFolder.h).

#include "app/ui/TfMain.h"
#include "platform/QvPrompter.h"
#include "tests/ProgramFolder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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
