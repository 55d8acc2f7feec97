#pragma once
// What the notes editor needs of the window that opens it (the main window): the object whose
// notes it shows, the header-edit entry that marks the profile modified, the greying of the
// window's own note editors, and its slot.

#include <QStringList>

class TMsgElement;
class TMsgStats;

class QvNotebookHost {
public:
    virtual ~QvNotebookHost() = default;
    // The element of the selected profile node; null when none is selected.
    virtual TMsgElement* notebookElement() = 0;
    virtual TMsgStats* notebookHeader() = 0;
    // The header-edit entry: the profile's modified flag is set and Save offered.
    virtual void notebookHeaderEdit() = 0;
    // The host disables its own editors of these note kinds while the notebook shows them.
    virtual void LockNoteEditors(const QStringList& kinds) = 0;
    virtual void UnlockNoteEditors() = 0;
    // The notebook closes: the host clears its slot and compares the selected element again.
    virtual void notebookClosed() = 0;
};
