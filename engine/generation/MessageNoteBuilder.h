#pragma once
// The example encodings of an element or of a whole profile (its message notes), written by the
// ER7 and the HL7 v2 XML productions. The model asks for them through QvMessageNotes; the program
// installs these builders at start-up. A note run sets the calling thread's CurrentDelimiters()
// from the profile, as every ER7 production does, and leaves the header's review mode alone.

#include <QStringList>

class TMsgElement;
class TMsgStats;

namespace QvMessageNoteBuilder {

QStringList elementNote(TMsgElement& element, const TMsgStats* header);
QStringList headerNote(TMsgStats& header);
// Installs the two builders with the model.
void install();

}  // namespace QvMessageNoteBuilder
