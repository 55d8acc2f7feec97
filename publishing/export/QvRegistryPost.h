#pragma once
// The registry's web form, posted without a browser: the request body filled from a template
// file, the request's headers, and the rule that reads a registry identifier from the reply.
// Pure functions; the network lives in QvFormPoster.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace QvRegistryPost {

// 29 hyphens and the registry's fixed tail; the Content-Type header names it without its first two.
extern const QString kBoundary;
extern const QByteArray kContentType;
extern const QByteArray kPragma;

// The template's lines as one text, each line ended with CR LF.
QString templateText(const QStringList& lines);

// Replaces, ignoring case, "__boundary value__" by kBoundary, "__date__" by date and every
// "__" + name + "__" by its value from defaults ("name=value" lines with a non-empty name). Only
// when both the template and defaults hold lines; otherwise the text stays as it is.
QString BuildMultipartBody(const QStringList& templateLines, const QStringList& defaults, const QString& date);

// The posted file's name in double quotes: spec name, "_" + message type and "_" + event type when
// set, " ver:" + version when set, then ".xml".
QString quotedFileName(const QString& specName, const QString& messageType, const QString& eventType,
                       const QString& version);

// Replaces "__filename__", then "__file__", ignoring case. In this order: a file text holding
// "__filename__" is sent as it stands.
QString fillFile(const QString& body, const QString& quotedName, const QString& fileText);

// The body as it goes on the wire: UTF-8, as the registry XML declares.
QByteArray bodyBytes(const QString& body);

// The registry identifier of a reply page's text: the trimmed text from its third character when
// it begins with "1 "; empty for any other reply.
QString registryIdentifier(const QString& replyText);

}  // namespace QvRegistryPost
