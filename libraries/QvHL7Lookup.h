#pragma once
// "HL7 Lookup": the HTML document of an element's library entry. A segment library stores each
// segment as a sub-storage with one stream per element, numbered in the segment's preorder with
// repetition fields left out; the profile tree is numbered the same way to find an element's
// stream.

#include <QHash>
#include <QString>
#include <QStringList>

class QvTreeNode;
class TMsgElement;
class TQVNSettings;

// The library stream number of every node from node to the end of its tree: a segment restarts
// the count at 0; a field that is no repetition adds 1 and takes the count, a repetition field
// takes its principal's number; other nodes add 1 unless they lie under a repetition field and take
// the last field's number.
QHash<const QvTreeNode*, int> NumberLibraryStreams(const QvTreeNode* node);

namespace QvHL7Lookup {

// The document path to show for element (a segment or below; empty for the message and groups):
// its own DocLink, else the DocLink of its library entry read from lookupLibrary (the header's
// HL7LkUpLib) or, when that is empty, the file of the first active library line. Reading a library
// entry makes docFolder that library's documentation folder. A relative library file is found in
// the settings' library folder. Empty when there is nothing to show.
QString documentPath(const TMsgElement& element, const QString& lookupLibrary, const QStringList& activeLibraryList,
                     const TQVNSettings& settings, QString& docFolder);

}  // namespace QvHL7Lookup
