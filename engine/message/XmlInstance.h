#pragma once
// Messages in the HL7 v2 XML encoding: the document loaded into a message's document tree, and
// the tree the parser builds from it (THLMessage::Parse mode 1).

#include <QString>

class QvTree;
class QvTreeNode;
class THLMessage;
class TMsgStats;
class QvWalkOptions;
namespace QvXml {
class Document;
class Node;
struct ParseError;
}  // namespace QvXml

// Adds the document as a top node "#document" with its descendants below parent (top level when
// null): processing instructions, the document type and entity references are left out; an element is named by its
// name, a text by its text, a comment "#comment"; each node's QvDomNodeData holds its path (the
// parent's path, its index and ",") and its attributes. With dropEmpty an element without any text
// below it is left out. The tree must own its data (set when it is empty). True when text was found.
bool LoadDomIntoTree(QvTree& tree, const QvXml::Document& document, bool dropEmpty, QvTreeNode* parent = nullptr);
bool LoadDomIntoTree(QvTree& tree, const QvXml::Node& node, bool dropEmpty, const QString& path, QvTreeNode* parent);

// The text of the one finding of an XML message that does not load, which its acknowledgement
// reports too: "XML message refused: ", libxml2's reason or the limit the document broke, then
// " (line L, column C)" where the place is known.
namespace QvXmlInstance {
QString refusalText(const QvXml::ParseError& error);
}  // namespace QvXmlInstance

// The question after a document that did not load.
inline const QString kTurnOffXmlValidation = QStringLiteral("Turn off validation andf try again?");

// Loads msg.InputLines (trimmed, empty lines dropped) as an XML message, from memory: nothing of
// the message is written to disk. The document is validated against its own internal DTD unless
// msg.Quiet or header->NoValidateXMLSpec; an external DTD or entity is never read. When it loads
// the document goes into msg.DomTree (emptied first), InputLines becomes the document written back
// behind a UTF-8 declaration, and THLMessage::Parse runs with mode 1. Otherwise, when msg is Quiet,
// the refusal text is its one "Initialization" finding; else the reason is shown and "Turn off
// validation andf try again?" asked, and Yes sets header->NoValidateXMLSpec (the header the caller
// passes: the engine knows no open profile). Input as large as an MLLP frame loads; nesting deeper
// than 256 elements and entities expanding beyond ten million characters are refused.
// True when the message was parsed.
bool LoadXmlInstance(bool ignoreReplicates, THLMessage& msg, TMsgStats* header, const QvWalkOptions& options);
