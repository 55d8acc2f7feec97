#pragma once
// The example encodings of an element or of a whole profile are written by the engine's
// productions, which the model cannot link. The engine installs its builders at start-up; until
// then (and in a program without the engine) a message note is empty.

#include <QStringList>

class TMsgElement;
class TMsgStats;

namespace QvMessageNotes {

// The note lines of the element; header may be null (a header that names no message).
using ElementBuilder = QStringList (*)(TMsgElement& element, const TMsgStats* header);
// The note lines of the header's whole tree.
using HeaderBuilder = QStringList (*)(TMsgStats& header);

void install(ElementBuilder element, HeaderBuilder header);
ElementBuilder elementBuilder();
HeaderBuilder headerBuilder();

}  // namespace QvMessageNotes
