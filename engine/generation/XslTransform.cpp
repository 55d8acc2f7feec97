/*
 * Turns an XML text into a report file with an XSL stylesheet, or reports where that text is
 * malformed. XslTransformText parses the joined lines into one fresh document and the stylesheet
 * into another, both with validation on. A parse failure is formatted by xmlParseErrorReport and
 * then either shown or written to the output file, and the call returns false. On success the
 * transformed text is written, re-encoded as UTF-8 when the result declared UTF-16.
 */
#include "engine/generation/XslTransform.h"

#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"

#include <QRegularExpression>

namespace {

// Rewrites the encoding named in the XML declaration only; other "UTF-16" texts stay.
QString declareUtf8(const QString& text) {
    // Anchored at the start of the text, so only the declaration's encoding attribute matches. The
    // groups keep the original quote, so encoding='UTF-16' becomes encoding='UTF-8'.
    static const QRegularExpression declaration(QStringLiteral("^(\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'])UTF-16([\"'])"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(declaration, QStringLiteral("\\1UTF-8\\2"));
    return out;
}

}  // namespace

std::unique_ptr<QvXml::Document> CreateDomDocument() { return std::make_unique<QvXml::Document>(); }

QString QvXslTransform::xmlParseErrorReport(const QvXml::ParseError& error, const QStringList& lines) {
    // n serves both as the reported line number and as the index into lines. lines.value gives an
    // empty string when n is out of range.
    const int n = error.line - 1;
    const int p = error.column;
    return QStringLiteral("Invalid XML: ") + error.reason + u'\r' + QStringLiteral("On line ") + QString::number(n) +
           QStringLiteral(" pos ") + QString::number(p) + QStringLiteral(":\r\r") + lines.value(n) + u'\r' +
           QString(std::max(p, 0), u'-') + u'^';
}

bool XslTransformText(const QStringList& xmlLines, const QString& stylesheetPath, const QString& outputPath,
                      QString& kind, QString& errorText, bool showError) {
    auto source = CreateDomDocument();
    auto stylesheet = CreateDomDocument();
    source->setValidateOnParse(true);
    stylesheet->setValidateOnParse(true);
    if (!source->loadXml(xmlLines.join(QStringLiteral("\r\n")))) {
        errorText = QvXslTransform::xmlParseErrorReport(source->parseError(), xmlLines);
        if (showError) {
            QvPrompter::current().showMessage(errorText);
        } else {
            const QString banner = QString(30, u'*') + QStringLiteral(" ERROR ") + QString(30, u'*');
            QvFiles::writeTextLines(outputPath, {banner, errorText, QString(80, u'*'), QString()});
        }
        return false;
    }
    // Unlike a malformed source text, an unreadable stylesheet throws instead of returning false.
    if (!stylesheet->load(stylesheetPath, true))
        throw QvXml::XmlError(QStringLiteral("The stylesheet %1 cannot be read: %2").arg(stylesheetPath, stylesheet->parseError().reason));
    const QvXml::TransformResult result = QvXml::transform(*source, *stylesheet);
    QByteArray bytes;
    QString text;
    // The bytes are re-encoded as UTF-8, so the declaration is rewritten to match what is actually
    // on disk.
    if (result.encoding.startsWith(QStringLiteral("UTF-16"), Qt::CaseInsensitive)) {
        text = declareUtf8(result.text());
        bytes = text.toUtf8();
    } else {
        text = result.text();
        bytes = result.bytes;
    }
    // Only the literal text "<html>" makes the kind html; a tag with attributes gives xml.
    kind = text.contains(QStringLiteral("<html>")) ? QStringLiteral("html") : QStringLiteral("xml");
    QvFiles::writeFileAtomically(outputPath, bytes + "\r\n");
    return true;
}
