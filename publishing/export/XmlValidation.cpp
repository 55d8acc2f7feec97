/*
 * Validates XML held as lines against a chosen XSD or DTD, choosing the branch by the path's
 * extension. Both branches join the lines with CRLF and parse them with QvXml. Any failure goes
 * through fail, which shows it through the caller's handler or ShowXmlParseError and copies it to
 * the caller's failure. The DTD branch may insert a DOCTYPE as the second line and shifts reported
 * line numbers back. The public routines differ in how the root name is found and when success is
 * announced.
 */
#include "publishing/export/XmlValidation.h"

#include "platform/QvPrompter.h"

namespace {

const QString kSuccess = QStringLiteral("Validation Success");

// "a.XSD" counts as a schema just as "a.xsd" does.
bool isXsd(const QString& path) { return path.endsWith(QStringLiteral(".xsd"), Qt::CaseInsensitive); }

bool hasDoctype(const QStringList& lines) {
    // A "<!DOCTYPE" anywhere in any line counts, even inside a comment or text.
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("<!DOCTYPE")))
            return true;
    return false;
}

void show(const QvShowXmlError& showError, const QvXml::ParseError& error) {
    if (showError)
        showError(error);
    else
        ShowXmlParseError(error);
}

// Always false, so callers return its result directly.
bool fail(const QvXml::ParseError& error, const QvShowXmlError& showError, QvXml::ParseError* failure) {
    show(showError, error);
    if (failure)
        *failure = error;
    return false;
}

// The schema branch: the document parsed (never fetching what it names), then validated.
bool validateXsd(const QStringList& lines, const QString& path, const QvShowXmlError& showError,
                 QvXml::ParseError* failure) {
    QvXml::SchemaCache cache;
    QString reason;
    // A schema that cannot be loaded fails with code -1 and the cache's reason before the document
    // is parsed.
    if (!cache.add(path, reason)) {
        QvXml::ParseError error;
        error.reason = reason;
        error.code = -1;
        return fail(error, showError, failure);
    }
    QvXml::Document document;
    QvXml::ParseError error;
    // One line per list entry, so the parser's line numbers match the caller's lines.
    if (!document.loadXml(lines.join(QStringLiteral("\r\n"))))
        return fail(document.parseError(), showError, failure);
    if (!cache.validate(document, error))
        return fail(error, showError, failure);
    return true;
}

// The DTD branch: root is the name for the DOCTYPE inserted as the second line, unless the text
// has one. The document type only names the DTD; the DTD read is always path.
bool validateDtd(const QStringList& lines, const QString& path, const QString& root, bool reportSuccess,
                 const QvShowXmlError& showError, QvXml::ParseError* failure) {
    QStringList text = lines;
    const bool insert = !hasDoctype(lines);
    if (insert)
        text.insert(qMin<qsizetype>(1, text.size()),
                    QStringLiteral("<!DOCTYPE ") + root + QStringLiteral(" SYSTEM \"") + path + QStringLiteral("\">"));
    QvXml::Document document;
    QvXml::ParseError error;
    if (!document.loadXml(text.join(QStringLiteral("\r\n")))) {
        error = document.parseError();
    } else if (document.validateWithDtd(path, error)) {
        if (reportSuccess)
            QvPrompter::current().showMessage(kSuccess);
        return true;
    }
    // The user sees the lines without the inserted DOCTYPE.
    if (insert && error.line > 2)
        --error.line;
    return fail(error, showError, failure);
}

}  // namespace

// Trimmed lines not starting with "<", and those starting with "<?" or "<!", are skipped.
// "<ADT_A01 xmlns=...>" gives "ADT_A01", and "<a/>" gives "a".
QString QvXmlValidation::rootName(const QStringList& lines) {
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(u'<') || line.startsWith(QStringLiteral("<?")) || line.startsWith(QStringLiteral("<!")))
            continue;
        qsizetype end = 1;
        while (end < line.size() && !line.at(end).isSpace() && line.at(end) != u'>' && line.at(end) != u'/')
            ++end;
        return line.mid(1, end - 1);
    }
    return {};
}

QString QvXmlValidation::messageRootName(const QStringList& lines) {
    // value(1) gives an empty line when there are fewer than two lines.
    const QString line = lines.value(1);
    const qsizetype blank = line.indexOf(u' ');
    // "<ADT_A01 xmlns=...>" and "<ADT_A01>" both give "ADT_A01".
    return blank >= 0 ? line.mid(1, blank - 1) : line.mid(1, line.size() - 2);
}

bool ValidateXmlAgainstXsd(const QStringList& lines, const QString& path, QvXml::ParseError* failure) {
    return validateXsd(lines, path, {}, failure);
}

bool ValidateMessageXmlAgainstXsd(const QStringList& lines, const QString& path, const QvShowXmlError& showError,
                                  QvXml::ParseError* failure) {
    // The message schema branch announces success itself; reportSuccess never reaches it.
    if (!validateXsd(lines, path, showError, failure))
        return false;
    QvPrompter::current().showMessage(kSuccess);
    return true;
}

bool ValidateProfileXml(const QStringList& lines, const QString& path, bool reportSuccess, QvXml::ParseError* failure) {
    // Profile schemas are validated silently, whatever reportSuccess says.
    if (isXsd(path))
        return ValidateXmlAgainstXsd(lines, path, failure);
    return validateDtd(lines, path, QvXmlValidation::rootName(lines), reportSuccess, {}, failure);
}

bool ValidateMessageXml(const QStringList& lines, const QString& path, bool reportSuccess,
                        const QvShowXmlError& showError, QvXml::ParseError* failure) {
    if (isXsd(path))
        return ValidateMessageXmlAgainstXsd(lines, path, showError, failure);
    return validateDtd(lines, path, QvXmlValidation::messageRootName(lines), reportSuccess, showError, failure);
}
