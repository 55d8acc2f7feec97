/*
 * Parses an HTML page with libxml2's recovering HTML parser and walks its first form depth-first,
 * collecting name=value defaults. The helpers wrap libxml2 calls, turning its UTF-8 strings into
 * QString and freeing them. HtmlDoc frees the parsed document when ReadFormFields returns.
 */
#include "publishing/export/RegistryForm.h"

#include "platform/QvPrompter.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

using HtmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

bool isElement(const xmlNode* node, const char* name) {
    // Names compare without case, so "FORM" and "form" both match.
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

QString attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    // A missing attribute gives a null QString, which is appended as an empty value.
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    xmlFree(value);
    return text;
}

bool hasAttribute(const xmlNode* node, const char* name) { return xmlHasProp(node, BAD_CAST name) != nullptr; }

QString content(const xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    xmlFree(value);
    return text;
}

// Pre-order search over node, its children and its following siblings, so the first match in
// document order is returned; null when there is none.
const xmlNode* firstElement(const xmlNode* node, const char* name) {
    for (; node; node = node->next) {
        if (isElement(node, name))
            return node;
        if (const xmlNode* found = firstElement(node->children, name))
            return found;
    }
    return nullptr;
}

// The selected option's value: the first option marked selected, else the first option, as a
// browser shows a single-choice list.
QString selectedValue(const xmlNode* select) {
    const xmlNode* chosen = nullptr;
    const xmlNode* first = nullptr;
    // Starts at the first option found under select, then walks only that option's siblings.
    for (const xmlNode* n = firstElement(select->children, "option"); n; n = n->next) {
        if (!isElement(n, "option"))
            continue;
        if (!first)
            first = n;
        if (!chosen && hasAttribute(n, "selected"))
            chosen = n;
    }
    const xmlNode* option = chosen ? chosen : first;
    if (!option)
        return QString();
    // Without a value attribute the option's trimmed text is used: an option " Yes " with no value
    // gives "Yes".
    return hasAttribute(option, "value") ? attribute(option, "value") : content(option).trimmed();
}

// Recurses into children of every element except select and textarea, whose contents are read
// here, so their options and text never become fields themselves.
void collectFields(const xmlNode* node, QStringList& list) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const QString name = attribute(node, "name");
        if (isElement(node, "input")) {
            // Defaults are kept in the settings file in the clear: no password goes there.
            const bool password = attribute(node, "type").compare(QStringLiteral("password"), Qt::CaseInsensitive) == 0;
            if (!name.isEmpty() && !password)
                list.append(name + u'=' + attribute(node, "value"));
        } else if (isElement(node, "select")) {
            if (!name.isEmpty())
                list.append(name + u'=' + selectedValue(node));
            continue;
        } else if (isElement(node, "textarea")) {
            if (!name.isEmpty())
                list.append(name + u'=' + content(node));
            continue;
        }
        collectFields(node->children, list);
    }
}

}  // namespace

bool ReadFormFields(const QByteArray& page, QStringList& list) {
    // An empty page never reaches the parser. HTML_PARSE_RECOVER yields a document even for
    // malformed markup, and errors and warnings stay silent.
    HtmlDoc doc(page.isEmpty() ? nullptr
                               : htmlReadMemory(page.constData(), int(page.size()), nullptr, nullptr,
                                                HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                                    HTML_PARSE_RECOVER),
                xmlFreeDoc);
    // list is cleared only after this check, so a failure leaves it untouched.
    if (!doc) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(kUnableToLoadForm);
        return false;
    }
    list.clear();
    // A page without a form returns true with an empty list.
    if (const xmlNode* form = firstElement(xmlDocGetRootElement(doc.get()), "form"))
        collectFields(form->children, list);
    return true;
}
