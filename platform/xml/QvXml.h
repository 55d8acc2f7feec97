#pragma once
// XML documents, DTD and XML Schema validation and XSL transformation over libxml2 and libxslt.
//
// Outside input is parsed without network access, without entity substitution and without
// loading external DTDs or entities: a document can name a local file in an entity, but its
// content never enters the program. Only files the program itself chooses (a DTD, a schema, a
// stylesheet) are read, and a stylesheet may neither write files nor reach the network.
// Each object is used by one thread at a time; libxml2 keeps its error state per thread.

#include "platform/QvError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

struct _xmlDoc;
struct _xmlNode;
struct _xmlSchema;
using xmlDocPtr = _xmlDoc*;
using xmlNodePtr = _xmlNode*;

namespace QvXml {

// A failure to parse or validate: where and why.
struct ParseError {
    int line = 0;    // 1-based; 0 when unknown
    int column = 0;  // 1-based position in the line; 0 when unknown
    QString reason;
    QString sourceText;  // the text of the line the failure is on
    int code = 0;        // libxml2's error code; 0 means no error
    bool isError() const { return code != 0 || !reason.isEmpty(); }
};

// A failure of the document services that stops the caller (a stylesheet that cannot be read, a
// transformation that fails).
class XmlError : public QvError {
public:
    using QvError::QvError;
};

class Node {
public:
    enum class Type { Element, Text, ProcessingInstruction, DocumentType, Comment, Other };
    Node() = default;
    explicit Node(xmlNodePtr node) : node_(node) {}
    bool isNull() const { return node_ == nullptr; }
    Type type() const;
    QString name() const;
    QString text() const;  // the text of the node and everything below it
    int childCount() const;
    Node child(int index) const;  // walks the children from the first: for one look
    // The first child and the next sibling: a walk over all children, once.
    Node firstChild() const;
    Node nextSibling() const;
    // Every attribute as name and value, in document order, in one walk.
    QList<std::pair<QString, QString>> attributes() const;
    int attributeCount() const;
    QString attributeName(int index) const;
    QString attributeValue(int index) const;
    QString attribute(const QString& name) const;  // empty when absent

private:
    xmlNodePtr node_ = nullptr;
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // With validateOnParse, a document that carries its own DTD (an internal subset) is validated
    // against it; an external DTD is never fetched. Whitespace-only text between elements is
    // dropped.
    void setValidateOnParse(bool on) { validateOnParse_ = on; }
    // Parses text; an encoding named in its declaration is ignored (the text is already text).
    bool loadXml(const QString& text);
    // Parses a local file (no URL other than file:). For documents the program itself chose, such
    // as stylesheets and schemas, trusted allows their local includes.
    bool load(const QString& path, bool trusted = false);
    bool isLoaded() const { return doc_ != nullptr; }
    const ParseError& parseError() const { return error_; }

    Node documentElement() const;
    Node firstChild() const;  // the first node of the document (a declaration, doctype or element)
    int childCount() const;
    Node child(int index) const;
    // The document serialised (UTF-8).
    QString toString() const;
    // The entities of the document that are not its own text: those its internal subset declares
    // as external (general or parameter) and those its content refers to without an internal
    // declaration (they could only come from an external subset). Each name once, in document
    // order. None of them is ever read.
    QStringList externalEntities() const;

    // Validates against a DTD file the program chose; false with the reason in error.
    bool validateWithDtd(const QString& dtdPath, ParseError& error) const;

    xmlDocPtr raw() const { return doc_; }

private:
    bool finishLoad(xmlDocPtr doc, const QString& text);
    void reset();

    xmlDocPtr doc_ = nullptr;
    ParseError error_;
    bool validateOnParse_ = false;
};

// One XML schema at a time, under the empty namespace; adding replaces the schema before.
class SchemaCache {
public:
    SchemaCache();
    ~SchemaCache();
    SchemaCache(const SchemaCache&) = delete;
    SchemaCache& operator=(const SchemaCache&) = delete;

    // False with the reason when the schema cannot be read or compiled.
    bool add(const QString& schemaPath, QString& error);
    bool hasSchema() const { return schema_ != nullptr; }
    // True when the document is valid; otherwise the first failure is in error.
    bool validate(const Document& document, ParseError& error) const;

private:
    ::_xmlSchema* schema_ = nullptr;
};

// The result of a transformation as libxslt serialised it.
struct TransformResult {
    QByteArray bytes;
    QString encoding;  // the output encoding, as the stylesheet asked for it (UTF-8 by default)
    QString text() const;  // the bytes decoded
};

// Applies the stylesheet document to the source; throws XmlError with libxslt's reasons when
// the stylesheet is not one or the transformation fails (also when it tries to write a file or
// reach the network).
TransformResult transform(const Document& source, const Document& stylesheet);

}  // namespace QvXml

// The modal error box of a document that failed to load: "Invalid XML file!", the reason, the
// line, the position, the source text and the error code.
void ShowXmlParseError(const QvXml::ParseError& error);
