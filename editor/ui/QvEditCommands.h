#pragma once
// The element editors' commands that other parts call, through the frame's registry. The edit part
// offers them.

#include <functional>

class QLineEdit;
class QvTreeNode;
struct QvFieldInsertion;

struct QvEditCommands {
    // A repetition of the field node directly after it, built from the editors' values; shown.
    std::function<QvTreeNode*(QvTreeNode* node)> addReplicate;
    // Empties the note editors and gives the profile tree the focus.
    std::function<void()> clearNoteEditors;
    // The element edit box that lost the focus last; null when none or when it was no edit box.
    std::function<QLineEdit*()> lastEditBox;
    // Stores the fixed-value box's state in the selected element, as a click on it does.
    std::function<void()> changeFixedValue;
    // What a new field is built with, as the editors show it, and whether "In use" is checked.
    std::function<QvFieldInsertion()> fieldValues;
    std::function<bool()> inUseChecked;
};
