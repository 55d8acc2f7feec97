#pragma once
// An editor part's world without the main window: the program over a test program folder with the
// shipped sample profile loaded, a test frame, and the profile page's widgets made here. Showing a
// node's details fills the element editors as the window does, keeping the editors' state that the
// parts read through the frame.

#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "editor/ui/QvElementEditing.h"
#include "editor/ui/QvProfilePageWidgets.h"
#include "engine/profile/QvProfileDocument.h"
#include "platform/QvTree.h"
#include "profileview/ui/QvElementEditorPanel.h"

#include <QWidget>

#include <functional>
#include <memory>

class ProfilePageFixture {
public:
    ProfilePageFixture();
    ~ProfilePageFixture();

    // False when the sample profile could not be loaded.
    bool loaded() const { return loaded_; }
    QvProfileDocument& document() const { return *program.document(); }
    QvTree& tree() const { return document().MsgTree; }
    // The node at a segment-relative path; a test failure when there is none.
    QvTreeNode* at(const QString& path) const;
    // The selection moves as the tree view moves it: leaving runs first, then the details show.
    void select(QvTreeNode* node);

    // The loaded copy of the sample profile.
    QString sample;
    ProgramFolder folder;
    TestFrame frame;
    QvProgram program;
    QWidget host;
    QvProfilePageWidgets page;
    QvElementEditorWidgets editors;
    // The element editors as one panel, showing what showElementDetails fills them with.
    QvElementEditorPanel& panel() const { return *panel_; }
    // Run when the selection is about to move (the part's commit of what was edited).
    std::function<void()> leaving;
    // Run after a node's details were shown (the part's note windows follow).
    std::function<void()> shown;
    QvNodeRef current;
    bool batchSelection = false;
    bool filling = false;
    // The editors' state as offered to the parts; a test with an edit part hands its batch
    // selection to it, as the window does.
    QvElementEditing& editing() { return editing_; }

private:
    void makeWidgets();
    void showDetails(QvTreeNode* node);

    std::unique_ptr<QvElementEditorPanel> panel_;
    QvElementEditing editing_;
    bool loaded_ = false;
};
