/*
 * Exports a profile without prompting. It writes the profile's body-only XML into lines and
 * replaces non-printable characters with the substitute. Without a stylesheet it joins the lines
 * with CRLF; with one it passes them through the transform via a scratch file. The bytes are then
 * written atomically after the output folder is made. Failures come back as text: QvError from the
 * transform or the write is caught, and its message is returned.
 */
#include "publishing/export/QvBatchExport.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "engine/generation/XslTransform.h"
#include "model/store/TempFiles.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvRegex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The transform's output as bytes, through a scratch file of our temporary folder; empty with
// the reason in error when the stylesheet is missing or fails.
QByteArray transformed(const QStringList& lines, const QString& stylesheet, QString& error) {
    // Checked before a scratch name is taken, so a missing stylesheet leaves no file behind.
    if (!QFileInfo(stylesheet).isFile()) {
        error = QStringLiteral("The stylesheet ") + stylesheet + QStringLiteral(" does not exist");
        return {};
    }
    const QString scratch = UniqueTempFileName(QString(), QStringLiteral("xp"));
    QString kind, reason;
    bool done = false;
    try {
        done = XslTransformText(lines, stylesheet, scratch, kind, reason, false);
    } catch (const QvError& e) {
        // A thrown error becomes the reason, so the caller still gets the stylesheet named in the
        // text.
        reason = e.message();
    }
    QByteArray bytes;
    if (done) {
        QFile file(scratch);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        else
            reason = QStringLiteral("Cannot read the transform's output ") + scratch + QStringLiteral(": ") + file.errorString();
    }
    // Removed on every path, whether or not the transform ran or the read worked.
    QFile::remove(scratch);
    // Empty output counts as failure even when the transform reported success; the reason may then
    // be empty.
    if (bytes.isEmpty())
        error = QStringLiteral("The stylesheet ") + stylesheet + QStringLiteral(" failed: ") + reason;
    return bytes;
}

}  // namespace

QString QvBatchExport::exportProfile(QvTree& tree, const QvProfileXmlSource& source, const QString& outputPath,
                                     const QString& stylesheetPath, const QString& substitute) {
    QStringList lines;
    WriteSpecificationXml(tree, lines, {}, {}, qtmBodyOnly, source);
    QvRegex regex;
    ReplaceNonPrintableChars(lines, regex, substitute);

    QByteArray bytes;
    if (stylesheetPath.isEmpty()) {
        // Every line ends in CRLF, including the last: ["a","b"] becomes "a\r\nb\r\n".
        bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    } else {
        QString error;
        bytes = transformed(lines, stylesheetPath, error);
        if (bytes.isEmpty())
            return error;
    }
    const QString folder = QFileInfo(outputPath).absolutePath();
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot create the folder ") + folder;
    try {
        QvFiles::writeFileAtomically(outputPath, bytes);
    } catch (const QvError& e) {
        return e.message();
    }
    return {};
}
