/*
 * Pure text building for the registry form post. The template lines are joined and their
 * placeholders filled from the defaults and the date, then the file name and file text are put in.
 * The result goes out as UTF-8, and the identifier is read from the reply's text.
 */
#include "publishing/export/QvRegistryPost.h"

#include "platform/QvText.h"

namespace QvRegistryPost {

const QString kBoundary = QString(29, u'-') + QStringLiteral("7d12eb15603be");
// The header names the boundary without its first two hyphens, because multipart bodies put two
// hyphens before each boundary line.
const QByteArray kContentType = QByteArrayLiteral("multipart/form-data;boundary=") + kBoundary.mid(2).toLatin1();
const QByteArray kPragma = QByteArrayLiteral("no-cache");

QString templateText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString BuildMultipartBody(const QStringList& templateLines, const QStringList& defaults, const QString& date) {
    QString body = templateText(templateLines);
    // With empty defaults even the boundary and date placeholders stay unfilled.
    if (templateLines.isEmpty() || defaults.isEmpty())
        return body;
    body.replace(QStringLiteral("__boundary value__"), kBoundary, Qt::CaseInsensitive);
    body.replace(QStringLiteral("__date__"), date, Qt::CaseInsensitive);
    for (const QString& line : defaults) {
        const QString name = line.section(u'=', 0, 0);
        // The value is everything after the first "=": the line "a=b=c" replaces "__a__" by "b=c".
        if (!name.isEmpty())
            body.replace(QStringLiteral("__") + name + QStringLiteral("__"), line.section(u'=', 1), Qt::CaseInsensitive);
    }
    return body;
}

QString quotedFileName(const QString& specName, const QString& messageType, const QString& eventType,
                       const QString& version) {
    QString name = specName;
    if (!messageType.isEmpty())
        name += u'_' + messageType;
    if (!eventType.isEmpty())
        name += u'_' + eventType;
    if (!version.isEmpty())
        name += QStringLiteral(" ver:") + version;
    return u'"' + name + QStringLiteral(".xml\"");
}

QString fillFile(const QString& body, const QString& quotedName, const QString& fileText) {
    QString filled = body;
    filled.replace(QStringLiteral("__filename__"), quotedName, Qt::CaseInsensitive);
    const qsizetype at = filled.indexOf(QStringLiteral("__file__"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return filled;
    // Every occurrence in the template, none inside the file text itself.
    QString result;
    qsizetype from = 0;
    // With the file text X, the body "a__file__b__FILE__c" gives "aXbXc"; from skips the 8
    // characters of "__file__".
    for (qsizetype i = at; i >= 0; i = filled.indexOf(QStringLiteral("__file__"), from, Qt::CaseInsensitive)) {
        result += filled.mid(from, i - from) + fileText;
        from = i + 8;
    }
    return result + filled.mid(from);
}

QByteArray bodyBytes(const QString& body) { return body.toUtf8(); }

QString registryIdentifier(const QString& replyText) {
    const QString text = QvText::trim(replyText);
    // "  1 ABC " gives "ABC"; "10 x" gives an empty text.
    return text.startsWith(QStringLiteral("1 ")) ? text.mid(2) : QString();
}

}  // namespace QvRegistryPost
