/*
 * Brings libxml2 and libxslt to the program: parsing, a node walk, DTD and schema validation, and
 * XSL transformation. Each failing library call runs inside a CaptureScope, which points the
 * thread-local capture at a local Capture so the error handlers keep the first error and every
 * message. A TrustScope beside it decides whether the entity loader may read local files. Text
 * given to loadXml goes through readOutsideInput, whose wrapped SAX callbacks cap entity expansion
 * and nesting depth; files the program chose go through load. initialise runs the library setup
 * once per process before any of this.
 */
#include "platform/xml/QvXml.h"

#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <libexslt/exslt.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <cstdarg>
#include <mutex>

namespace QvXml {
namespace {

// libxml2 takes a file name it is given for a URI: a blank or "%" in a folder name ("XSL Spec")
// would not resolve. A file URL names the file whatever its name holds.
QByteArray fileUri(const QString& path) {
    // A relative path is made absolute against the current directory before it becomes a URL.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
}

// ---- error capture -------------------------------------------------------------------------------

// The first error libxml2 or libxslt reports while a capture is active on this thread.
struct Capture {
    // Only the first error fills this. structuredError sets code, line, column and reason, while
    // genericError sets only a reason.
    ParseError first;
    QStringList messages;  // every message, for the failures that have no position
};
// Null outside a CaptureScope; the handlers then ignore whatever they receive.
thread_local Capture* t_capture = nullptr;
// Documents the program chose may read their local includes; outside input may read nothing.
thread_local int t_trusted = 0;

QString cleaned(const char* message) { return QString::fromUtf8(message).trimmed(); }

void structuredError(void*, xmlErrorPtr error) {
    // Warnings fall below XML_ERR_ERROR and are dropped; errors and fatal errors are recorded.
    if (!t_capture || !error || error->level < XML_ERR_ERROR)
        return;
    t_capture->messages << cleaned(error->message);
    // A code of 0 means no structured error has been kept yet, so only the first one sets the
    // position; later ones only join the messages.
    if (t_capture->first.code != 0)
        return;
    t_capture->first.code = error->code;
    t_capture->first.line = error->line;
    // libxml2 keeps the column of an error in int2.
    t_capture->first.column = error->int2;
    t_capture->first.reason = cleaned(error->message);
}

void genericError(void*, const char* format, ...) {
    if (!t_capture)
        return;
    // A longer message is cut at the buffer's size; vsnprintf still ends the string with a
    // terminator.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    const QString text = cleaned(buffer);
    if (text.isEmpty())
        return;
    t_capture->messages << text;
    // A generic message leaves the code at 0, so a later structured error still becomes the first
    // error and replaces this reason.
    if (t_capture->first.reason.isEmpty())
        t_capture->first.reason = text;
}

class CaptureScope {
public:
    // Saves the enclosing capture so that nested scopes restore it; the handlers are installed
    // again on each construction.
    CaptureScope() : previous_(t_capture) {
        t_capture = &capture;
        xmlSetStructuredErrorFunc(nullptr, structuredError);
        xmlSetGenericErrorFunc(nullptr, genericError);
    }
    // Only the outer capture comes back; the handlers stay installed and find a null pointer once
    // no scope is open.
    ~CaptureScope() { t_capture = previous_; }
    Capture capture;

private:
    Capture* previous_;
};

class TrustScope {
public:
    // t_trusted is a count, so nested trusted scopes each undo only their own step. A false scope
    // adds nothing and so does not withdraw the trust an outer scope gave.
    explicit TrustScope(bool trusted) : trusted_(trusted) { t_trusted += trusted ? 1 : 0; }
    ~TrustScope() { t_trusted -= trusted_ ? 1 : 0; }

private:
    bool trusted_;
};

// libxml2's own loader, saved by initialise before it is replaced; trusted local loads are handed
// on to it.
xmlExternalEntityLoader g_defaultLoader = nullptr;

// Every external resource goes through here: local files only, and only for trusted documents.
xmlParserInputPtr entityLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
    // A null URL becomes an empty string, which has no scheme and so counts as local.
    const QString target = QString::fromUtf8(url ? url : "");
    const bool local = !target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("file://"));
    if (t_trusted > 0 && local)
        return g_defaultLoader(url, id, context);
    // The refusal only joins the messages and does not set the first error.
    if (t_capture)
        t_capture->messages << QStringLiteral("external resource refused: %1").arg(QvText::sample(target));
    return nullptr;
}

void initialise() {
    static std::once_flag once;
    // call_once runs the setup once, even when threads create their first objects together; the
    // loader is saved before entityLoader replaces it so entityLoader can delegate.
    std::call_once(once, [] {
        xmlInitParser();
        exsltRegisterAll();
        g_defaultLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(entityLoader);
        // libxslt's messages go to the same handler, so transformation errors join the open
        // capture's messages.
        xsltSetGenericErrorFunc(nullptr, genericError);
    });
}

// No network, no entity substitution, no external DTD: outside input stays inert.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOWARNING;

// A null pointer gives a null QString, which callers treat as empty.
QString toQString(const xmlChar* text) { return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(); }

QString lineOf(const QString& text, int line) {
    if (line <= 0)
        return {};
    return QvText::splitLines(text).value(line - 1);
}

// Whether the document carries declarations of its own to validate against.
bool hasOwnDtd(xmlDocPtr doc) { return doc->intSubset && doc->intSubset->children && !doc->intSubset->SystemID; }

// Outside input may be as large as an MLLP frame, beyond libxml2's default input and text limits;
// its huge-input option also lifts the depth and entity limits, which the parse then keeps itself.
constexpr int kOutsideInputOptions = kParseOptions | XML_PARSE_HUGE;
// libxml2's own depth limit without the huge-input option.
constexpr int kMaxDepth = 256;
// Entity text resolved in all may reach this many characters (libxml2's default text limit), so a
// document of nested entities cannot expand without end.
constexpr qint64 kMaxEntityText = 10'000'000;

// The limits of one parse of outside input, kept in the context's private pointer; contexts that
// libxml2 makes for entity content share it.
struct OutsideLimits {
    // The context the parse began with; a refusal stops it as well as the context the refusal came
    // from.
    xmlParserCtxtPtr outer = nullptr;
    // The SAX handlers libxml2 installed, kept so the wrappers can call them after their checks.
    xmlEntityPtr (*getEntity)(void*, const xmlChar*) = nullptr;
    xmlEntityPtr (*getParameterEntity)(void*, const xmlChar*) = nullptr;
    startElementNsSAX2Func startElementNs = nullptr;
    // The sum of the length of every entity looked up, counted again at each reference.
    qint64 entityText = 0;
    // The first limit broken; once it is set, lookups answer null and readOutsideInput discards
    // the document.
    ParseError refusal;
};

void refuse(xmlParserCtxtPtr context, OutsideLimits& limits, const QString& reason) {
    // Only the first refusal keeps its reason and position.
    if (!limits.refusal.isError()) {
        limits.refusal.reason = reason;
        limits.refusal.code = XML_ERR_USER_STOP;
        limits.refusal.line = context->input ? context->input->line : 0;
        limits.refusal.column = context->input ? context->input->col : 0;
    }
    // Both contexts are stopped, because a refusal met while entity content is parsed may come
    // from a context other than the outer one.
    xmlStopParser(context);
    xmlStopParser(limits.outer);
}

xmlEntityPtr countedEntity(void* ctx, xmlEntityPtr entity) {
    auto* context = static_cast<xmlParserCtxtPtr>(ctx);
    auto& limits = *static_cast<OutsideLimits*>(context->_private);
    // After a refusal every lookup answers null so nothing more expands; a null entity passes
    // through uncounted.
    if (!entity || limits.refusal.isError())
        return limits.refusal.isError() ? nullptr : entity;
    // Example: an entity of 4,000,000 characters referenced three times reaches 12,000,000 at the
    // third lookup, which passes 10,000,000 and is refused there.
    limits.entityText += entity->length;
    if (limits.entityText <= kMaxEntityText)
        return entity;
    refuse(context, limits,
           QStringLiteral("Entities expand beyond %1 characters at entity '%2'").arg(kMaxEntityText).arg(toQString(entity->name)));
    return nullptr;
}

xmlEntityPtr limitedEntity(void* ctx, const xmlChar* name) {
    auto& limits = *static_cast<OutsideLimits*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    return countedEntity(ctx, limits.getEntity(ctx, name));
}

xmlEntityPtr limitedParameterEntity(void* ctx, const xmlChar* name) {
    auto& limits = *static_cast<OutsideLimits*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    return countedEntity(ctx, limits.getParameterEntity(ctx, name));
}

void limitedStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                         int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaulted,
                         const xmlChar** attributes) {
    auto* context = static_cast<xmlParserCtxtPtr>(ctx);
    auto& limits = *static_cast<OutsideLimits*>(context->_private);
    // nameNr counts the open elements around this one.
    if (context->nameNr >= kMaxDepth) {
        // With nameNr at 256 the new element would open a 257th level, so it is refused and never
        // passed to libxml2's handler.
        refuse(context, limits, QStringLiteral("Elements nested deeper than %1").arg(kMaxDepth));
        return;
    }
    limits.startElementNs(ctx, localname, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                          attributes);
}

// Parses outside input held in memory with the limits above; null, with error set, when it does
// not load.
xmlDocPtr readOutsideInput(const QByteArray& utf8, ParseError& error) {
    // The parse needs a context of its own so that its SAX handlers can be replaced; the originals
    // are saved in limits first.
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        error.reason = QStringLiteral("No memory for the XML parser");
        error.code = XML_ERR_NO_MEMORY;
        return nullptr;
    }
    OutsideLimits limits{context, context->sax->getEntity, context->sax->getParameterEntity,
                         context->sax->startElementNs};
    // The context points at limits, which lives in this frame; the context is freed before the
    // function returns.
    context->_private = &limits;
    context->sax->getEntity = limitedEntity;
    context->sax->getParameterEntity = limitedParameterEntity;
    context->sax->startElementNs = limitedStartElement;
    CaptureScope capture;
    // The text is read as UTF-8 whatever its declaration says, because it came from a QString.
    xmlDocPtr doc = xmlCtxtReadMemory(context, utf8.constData(), int(utf8.size()), "document.xml", "UTF-8",
                                      kOutsideInputOptions);
    // A refusal takes precedence over the first error libxml2 reported.
    error = limits.refusal.isError() ? limits.refusal : capture.capture.first;
    xmlFreeParserCtxt(context);
    // A stopped parse can still return a partial document, so it is freed and no refused input is
    // ever loaded.
    if (doc && limits.refusal.isError()) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

}  // namespace

// ---- nodes -----------------------------------------------------------------------------------------

Node::Type Node::type() const {
    if (!node_)
        return Type::Other;
    switch (node_->type) {
    case XML_ELEMENT_NODE: return Type::Element;
    case XML_TEXT_NODE:
    // CDATA sections are reported as Text, so callers see both kinds alike.
    case XML_CDATA_SECTION_NODE: return Type::Text;
    case XML_PI_NODE: return Type::ProcessingInstruction;
    // Both the DTD node and the document-type node count as DocumentType.
    case XML_DTD_NODE:
    case XML_DOCUMENT_TYPE_NODE: return Type::DocumentType;
    case XML_COMMENT_NODE: return Type::Comment;
    default: return Type::Other;
    }
}

QString Node::name() const { return node_ ? toQString(node_->name) : QString(); }

QString Node::text() const {
    if (!node_)
        return {};
    // xmlNodeGetContent allocates the string, so it is freed with xmlFree once copied.
    xmlChar* content = xmlNodeGetContent(node_);
    const QString out = toQString(content);
    xmlFree(content);
    return out;
}

int Node::childCount() const {
    int n = 0;
    for (xmlNodePtr c = node_ ? node_->children : nullptr; c; c = c->next)
        ++n;
    return n;
}

Node Node::child(int index) const {
    xmlNodePtr c = node_ ? node_->children : nullptr;
    // A negative index skips the loop and leaves index non-zero, so the result is null; an index
    // past the last child also gives null.
    for (; c && index > 0; c = c->next)
        --index;
    return Node(index == 0 ? c : nullptr);
}

Node Node::firstChild() const { return Node(node_ ? node_->children : nullptr); }

Node Node::nextSibling() const { return Node(node_ ? node_->next : nullptr); }

QList<std::pair<QString, QString>> Node::attributes() const {
    QList<std::pair<QString, QString>> out;
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return out;
    for (xmlAttrPtr a = node_->properties; a; a = a->next) {
        // The 1 asks libxml2 to substitute entity references in the value string.
        xmlChar* value = xmlNodeListGetString(node_->doc, a->children, 1);
        out.emplace_back(toQString(a->name), toQString(value));
        xmlFree(value);
    }
    return out;
}

int Node::attributeCount() const {
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return 0;
    int n = 0;
    for (xmlAttrPtr a = node_->properties; a; a = a->next)
        ++n;
    return n;
}

QString Node::attributeName(int index) const {
    xmlAttrPtr a = node_ && node_->type == XML_ELEMENT_NODE ? node_->properties : nullptr;
    // Walks index steps along the attribute list; running off the end gives an empty name.
    for (; a && index > 0; a = a->next)
        --index;
    return a ? toQString(a->name) : QString();
}

QString Node::attributeValue(int index) const {
    xmlAttrPtr a = node_ && node_->type == XML_ELEMENT_NODE ? node_->properties : nullptr;
    for (; a && index > 0; a = a->next)
        --index;
    if (!a)
        return {};
    xmlChar* value = xmlNodeListGetString(node_->doc, a->children, 1);
    const QString out = toQString(value);
    xmlFree(value);
    return out;
}

QString Node::attribute(const QString& name) const {
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return {};
    // xmlGetProp answers null for an absent attribute, and toQString turns that into an empty
    // string.
    xmlChar* value = xmlGetProp(node_, reinterpret_cast<const xmlChar*>(name.toUtf8().constData()));
    const QString out = toQString(value);
    xmlFree(value);
    return out;
}

// ---- documents -------------------------------------------------------------------------------------

Document::Document() { initialise(); }

Document::~Document() { reset(); }

// Frees any previous tree and clears the error, so each load starts from nothing.
void Document::reset() {
    if (doc_)
        xmlFreeDoc(doc_);
    doc_ = nullptr;
    error_ = {};
}

bool Document::finishLoad(xmlDocPtr doc, const QString& text) {
    // A failed parse keeps the captured error and fills in a generic reason or code only where
    // nothing was recorded; the source text is the line the error names.
    if (!doc) {
        if (error_.reason.isEmpty())
            error_.reason = QStringLiteral("The document could not be read");
        if (error_.code == 0)
            error_.code = XML_ERR_DOCUMENT_EMPTY;
        error_.sourceText = lineOf(text, error_.line);
        return false;
    }
    // Only an internal subset without a system identifier starts validation; a DOCTYPE that names
    // an external DTD does not.
    if (validateOnParse_ && hasOwnDtd(doc)) {
        CaptureScope capture;
        xmlValidCtxtPtr valid = xmlNewValidCtxt();
        const int ok = xmlValidateDocument(valid, doc);
        xmlFreeValidCtxt(valid);
        if (!ok) {
            // On failure the document is freed and doc_ stays null, so isLoaded answers false.
            error_ = capture.capture.first;
            if (error_.code == 0)
                error_.code = XML_DTD_UNKNOWN_ELEM;
            error_.sourceText = lineOf(text, error_.line);
            xmlFreeDoc(doc);
            return false;
        }
    }
    doc_ = doc;
    return true;
}

bool Document::loadXml(const QString& text) {
    reset();
    // Text is never trusted, so entityLoader refuses every include it names.
    TrustScope trust(false);
    xmlDocPtr doc = readOutsideInput(text.toUtf8(), error_);
    return finishLoad(doc, text);
}

bool Document::load(const QString& path, bool trusted) {
    reset();
    QString local = path;
    if (local.startsWith(QStringLiteral("file://")))
        local = local.mid(7);
    if (local.contains(QStringLiteral("://"))) {
        error_.reason = QStringLiteral("Only local files are read: %1").arg(QvText::sample(path));
        error_.code = XML_IO_NETWORK_ATTEMPT;
        return false;
    }
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly)) {
        error_.reason = QStringLiteral("Cannot read %1: %2").arg(local, file.errorString());
        error_.code = XML_IO_LOAD_ERROR;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The capture and trust scopes open after the file is read and cover the parse and its
    // includes.
    CaptureScope capture;
    TrustScope trust(trusted);
    // The file name is given as the document's base so relative references resolve beside the
    // file.
    const QByteArray url = QFile::encodeName(local);
    // No encoding is passed, so the document's own declaration decides how the bytes are read.
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), url.constData(), nullptr, kParseOptions);
    error_ = capture.capture.first;
    // The bytes are decoded as UTF-8 only to find the error's source line.
    return finishLoad(doc, QString::fromUtf8(bytes));
}

namespace {

bool isExternalEntity(const xmlEntity* entity) {
    return entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY || entity->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY ||
           entity->etype == XML_EXTERNAL_PARAMETER_ENTITY;
}

void collectEntityReferences(xmlDocPtr doc, xmlNodePtr node, QStringList& names) {
    for (; node; node = node->next) {
        if (node->type == XML_ENTITY_REF_NODE) {
            const xmlEntity* entity = xmlGetDocEntity(doc, node->name);
            // A reference with no declaration in the document, or to an external entity, is listed
            // once; references to internal entities are left out.
            if ((!entity || isExternalEntity(entity)) && !names.contains(toQString(node->name)))
                names << toQString(node->name);
        } else if (node->type == XML_ELEMENT_NODE) {
            // Only element children are searched further.
            collectEntityReferences(doc, node->children, names);
        }
    }
}

}  // namespace

QStringList Document::externalEntities() const {
    QStringList names;
    if (!doc_)
        return names;
    // Declarations come first, in subset order, then references from the content, so names
    // declared external come before undeclared ones.
    for (xmlNodePtr decl = doc_->intSubset ? doc_->intSubset->children : nullptr; decl; decl = decl->next) {
        if (decl->type != XML_ENTITY_DECL)
            continue;
        const auto* entity = reinterpret_cast<const xmlEntity*>(decl);
        if (isExternalEntity(entity) && !names.contains(toQString(entity->name)))
            names << toQString(entity->name);
    }
    collectEntityReferences(doc_, doc_->children, names);
    return names;
}

Node Document::documentElement() const { return Node(doc_ ? xmlDocGetRootElement(doc_) : nullptr); }

Node Document::firstChild() const { return Node(doc_ ? doc_->children : nullptr); }

int Document::childCount() const {
    int n = 0;
    for (xmlNodePtr c = doc_ ? doc_->children : nullptr; c; c = c->next)
        ++n;
    return n;
}

Node Document::child(int index) const {
    xmlNodePtr c = doc_ ? doc_->children : nullptr;
    for (; c && index > 0; c = c->next)
        --index;
    // Same walk as Node::child: a negative index or one past the end gives a null node.
    return Node(index == 0 ? c : nullptr);
}

QString Document::toString() const {
    if (!doc_)
        return {};
    xmlChar* buffer = nullptr;
    int size = 0;
    // The 1 asks libxml2 to indent the output; the buffer it allocates is freed after the copy.
    xmlDocDumpFormatMemoryEnc(doc_, &buffer, &size, "UTF-8", 1);
    const QString out = QString::fromUtf8(reinterpret_cast<const char*>(buffer), size);
    xmlFree(buffer);
    return out;
}

bool Document::validateWithDtd(const QString& dtdPath, ParseError& error) const {
    error = {};
    if (!doc_) {
        error.reason = QStringLiteral("No document to validate");
        error.code = XML_ERR_DOCUMENT_EMPTY;
        return false;
    }
    CaptureScope capture;
    // The DTD is a file the program chose, so its own includes may be read.
    TrustScope trust(true);
    const QByteArray path = fileUri(dtdPath);
    xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path.constData()));
    // The reason is prefixed with the path; when libxml2 reported nothing, the part after the
    // colon is empty.
    if (!dtd) {
        error = capture.capture.first;
        error.reason = QStringLiteral("Cannot read the DTD %1: %2").arg(dtdPath, error.reason);
        if (error.code == 0)
            error.code = XML_IO_LOAD_ERROR;
        return false;
    }
    xmlValidCtxtPtr valid = xmlNewValidCtxt();
    const int ok = xmlValidateDtd(valid, doc_, dtd);
    xmlFreeValidCtxt(valid);
    xmlFreeDtd(dtd);
    // libxml2 reports some validity errors (a content model that is not deterministic) and still
    // answers valid: any error reported fails the validation.
    if (ok && capture.capture.first.code == 0 && capture.capture.messages.isEmpty())
        return true;
    error = capture.capture.first;
    if (error.code == 0)
        error.code = XML_DTD_UNKNOWN_ELEM;
    return false;
}

// ---- schemas ---------------------------------------------------------------------------------------

SchemaCache::SchemaCache() { initialise(); }

SchemaCache::~SchemaCache() {
    if (schema_)
        xmlSchemaFree(schema_);
}

bool SchemaCache::add(const QString& schemaPath, QString& error) {
    // The old schema is dropped before parsing, so a failed add leaves no schema at all.
    if (schema_) {
        xmlSchemaFree(schema_);
        schema_ = nullptr;
    }
    CaptureScope capture;
    TrustScope trust(true);
    const QByteArray path = fileUri(schemaPath);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.constData());
    // Schema parse errors are routed to structuredError explicitly so that this scope's capture
    // receives them.
    xmlSchemaSetParserStructuredErrors(parser, structuredError, nullptr);
    schema_ = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (schema_)
        return true;
    const Capture& c = capture.capture;
    // With no captured reason, a generic one naming the path is used.
    error = c.first.reason.isEmpty() ? QStringLiteral("The schema %1 cannot be read").arg(schemaPath) : c.first.reason;
    return false;
}

bool SchemaCache::validate(const Document& document, ParseError& error) const {
    error = {};
    if (!schema_ || !document.isLoaded()) {
        error.reason = schema_ ? QStringLiteral("No document to validate") : QStringLiteral("No schema to validate against");
        error.code = XML_SCHEMAV_INTERNAL;
        return false;
    }
    CaptureScope capture;
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema_);
    xmlSchemaSetValidStructuredErrors(valid, structuredError, nullptr);
    // xmlSchemaValidateDoc answers 0 when valid, a positive code when not and -1 on an internal
    // error; that answer becomes the code when nothing was captured.
    const int rc = xmlSchemaValidateDoc(valid, document.raw());
    xmlSchemaFreeValidCtxt(valid);
    if (rc == 0)
        return true;
    error = capture.capture.first;
    if (error.code == 0)
        error.code = rc;
    if (error.reason.isEmpty())
        error.reason = QStringLiteral("The document is not valid against the schema");
    return false;
}

// ---- transformation ----------------------------------------------------------------------------------

QString TransformResult::text() const {
    // Windows-1252 is decoded by QvText; other names go through Qt's converters, and a name Qt
    // does not know falls back to UTF-8.
    const QString name = encoding.toLower();
    if (name == u"windows-1252" || name == u"cp1252")
        return QvText::fromWin1252(bytes);
    auto codec = QStringConverter::encodingForName(encoding.toUtf8().constData());
    QStringDecoder decoder(codec.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

TransformResult transform(const Document& source, const Document& stylesheet) {
    initialise();
    if (!source.isLoaded() || !stylesheet.isLoaded())
        throw XmlError(QStringLiteral("The transformation needs a loaded document and stylesheet"));
    CaptureScope capture;
    TrustScope trust(true);  // the stylesheet's own includes
    // The stylesheet owns its copy once parsed; a refused copy is still ours to free.
    xmlDocPtr copy = xmlCopyDoc(stylesheet.raw(), 1);
    xsltStylesheetPtr style = xsltParseStylesheetDoc(copy);
    if (!style)
        xmlFreeDoc(copy);
    if (!style)
        throw XmlError(QStringLiteral("The stylesheet cannot be used: ") + capture.capture.messages.join(QStringLiteral("; ")));
    xsltTransformContextPtr context = xsltNewTransformContext(style, source.raw());
    xsltSecurityPrefsPtr security = xsltNewSecurityPrefs();
    // Writing files, creating folders and any network access are forbidden for this
    // transformation's context; reading local files stays allowed.
    xsltSetSecurityPrefs(security, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(security, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(security, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(security, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    xsltSetCtxtSecurityPrefs(security, context);
    xmlDocPtr result = xsltApplyStylesheetUser(style, source.raw(), nullptr, nullptr, nullptr, context);
    // A run that stopped or met an error counts as failed even when a result document came back.
    const bool failed = !result || context->state == XSLT_STATE_ERROR || context->state == XSLT_STATE_STOPPED;
    TransformResult out;
    if (!failed) {
        xmlChar* buffer = nullptr;
        int size = 0;
        xsltSaveResultToString(&buffer, &size, result, style);
        out.bytes = QByteArray(reinterpret_cast<const char*>(buffer), size);
        xmlFree(buffer);
        const xmlChar* encoding = nullptr;
        // The output encoding is looked up through the stylesheet and those it imports; without
        // one, UTF-8 is assumed.
        XSLT_GET_IMPORT_PTR(encoding, style, encoding)
        out.encoding = encoding ? toQString(encoding) : QStringLiteral("UTF-8");
    }
    // Cleanup runs before the throw, so the failure path frees the same objects as a successful
    // run.
    if (result)
        xmlFreeDoc(result);
    xsltFreeTransformContext(context);
    xsltFreeSecurityPrefs(security);
    xsltFreeStylesheet(style);
    if (failed)
        throw XmlError(QStringLiteral("The transformation failed: ") +
                       (capture.capture.messages.isEmpty() ? QStringLiteral("unknown reason")
                                                           : capture.capture.messages.join(QStringLiteral("; "))));
    return out;
}

}  // namespace QvXml

// Builds one text with LF breaks and shows it through the current prompter; an unknown line or
// column is shown as 0.
void ShowXmlParseError(const QvXml::ParseError& error) {
    const QString text = QStringLiteral("Invalid XML file!\n\nReason: ") + error.reason + QStringLiteral("\nLine#: ") +
                         QString::number(error.line) + QStringLiteral("\nCharacter: ") + QString::number(error.column) +
                         QStringLiteral("\nSource Text: ") + error.sourceText + QStringLiteral("\nError Code: ") +
                         QString::number(error.code);
    QvPrompter::current().messageDialog(text, QvPrompter::Kind::Error, QvPrompter::Buttons::Ok);
}
