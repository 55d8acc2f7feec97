#pragma once
// The profile document XML: one line of XML per list entry, written from a profile tree and its
// header, from which the stylesheet reports, the exports and the validation of a profile start.
// No DOM is built; the text is the program's own text, so callers run ReplaceNonPrintableChars
// before an XML parser sees it. Used on one thread.

#include "model/element/QvXmlTextOptions.h"

#include <QString>
#include <QStringList>

class QvRegex;
class QvTree;
class QvTreeNode;
class TMsgStats;
class TQVNSettings;

// What the document is written from besides the tree. Nothing here is owned.
struct QvProfileXmlSource {
    TMsgStats* header = nullptr;  // required; its MsgTree gives the tables of the tables section
    QvXmlTextOptions options;
    // The diagram store of the open profile; empty writes no diagrams section.
    QString diagramStore;
    // Where the diagram pictures are copied for the stylesheets to show (the projects folder).
    QString pictureFolder;
    // Registers the picture files as temporary files; null leaves them unregistered.
    TQVNSettings* settings = nullptr;
};

// Tables mode of WriteSpecificationXml.
enum QvTablesMode : int { qtmBodyOnly = 0, qtmBodyAndTables = 1, qtmTablesOnly = 2 };

// Appends the whole document. href and doctypeSystemId, when not empty, give an xml-stylesheet
// instruction and a DOCTYPE line. A subcomponent with children is repaired on the way (see below).
void WriteSpecificationXml(QvTree& tree, QStringList& lines, const QString& href, const QString& doctypeSystemId,
                           int tablesMode, const QvProfileXmlSource& source);

// The element lines of node and its following siblings, each level one TAB deeper than indent.
// A subcomponent's children are never written: they cannot be expressed in HL7 v2, so the
// subcomponent's HL7 usage text is told that data will be lost, once (the change is kept in the
// element and therefore saved with the profile).
void WriteSpecificationElements(QvTreeNode* node, QStringList& lines, const QString& indent,
                                const QvProfileXmlSource& source);

// Appends "<Diagrams>" with one Diagram element per picture of the store's index, each picture
// copied to a temporary ".tmp" file; nothing without a store, a "Diagrams" storage or its "Index".
// Titles and paths are escaped: one "&" in a title would otherwise break every stylesheet report.
void WriteDiagramsSection(QStringList& lines, const QvProfileXmlSource& source);

// Replaces every character that is not TAB, LF, CR or printable ASCII by substitute ("_" when
// empty), using regex for the pattern. False, changing nothing, when the pattern does not compile.
bool ReplaceNonPrintableChars(QStringList& lines, QvRegex& regex, const QString& substitute);

namespace QvProfileXml {

// The line inserted into a subcomponent's HL7 usage text when it has children.
QString illegalSubSubLine();

// The source of the program's settings for the document of header: options, the projects folder
// and the settings object (for the registration of temporary files).
QvProfileXmlSource fromSettings(TMsgStats* header, TQVNSettings& settings, const QString& diagramStore);

}  // namespace QvProfileXml
