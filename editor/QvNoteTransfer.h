#pragma once
// How a spreadsheet cell joins the text of an element editor when a row is transferred onto the
// tree: the analyst's choice in the Add/Insert/Replace dialog decides.

#include <QString>

class TMsgElement;

namespace QvNoteTransfer {

enum class Action { Add, Insert, Replace };
// Note boxes join by lines with an empty line between; example and reference boxes by a blank.
enum class Target { NoteBox, ValueBox };

// The box's new text. An empty box takes the cell as it is, whatever the action.
QString combine(const QString& existing, const QString& cell, Action action, Target target);

// Usages that make a transfer ask first: NS, B, U and W.
bool asksBeforeTransfer(const TMsgElement& element);
// Asks the not-supported question when the element's usage calls for it; false when the transfer
// stops.
bool confirmTransfer(const TMsgElement& element);

}  // namespace QvNoteTransfer
