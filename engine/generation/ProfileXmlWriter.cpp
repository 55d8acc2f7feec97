/*
 * Writes the profile document as a list of XML text lines. WriteSpecificationXml writes the prolog
 * and the header's specification, use-case, conformance and message parts. It calls
 * WriteSpecificationElements to recurse through the element tree, then WriteDiagramsSection to
 * copy each diagram picture out of the diagram store into a temporary file that the document
 * points at. ReplaceNonPrintableChars is a separate pass over the finished lines.
 */
#include "engine/generation/ProfileXmlWriter.h"

#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "model/store/TempFiles.h"
#include "model/text/TextRoutines.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QFile>

namespace {

const QString kTab = QStringLiteral("\t");
const QString kQuote = QStringLiteral("\"");

// A JPEG starts with the start-of-image marker followed by another marker.
bool looksLikeJpeg(const QByteArray& bytes) {
    // Only the first three bytes are tested, but a stream of fewer than four bytes is never taken
    // for a picture.
    return bytes.size() > 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8 && quint8(bytes[2]) == 0xFF;
}

// The picture of one index entry copied into a new temporary file; empty when the entry's storage
// or picture is missing or the file cannot be written.
QString copyPicture(const QvStorageRef& diagrams, const QString& name, const QvProfileXmlSource& source) {
    // Each index entry names a sub-storage that holds the picture in a stream named "Jpeg";
    // failing to open either gives an empty path, so the caller skips the entry.
    QvStorageRef sub;
    TOleStreamPtr stream;
    if (!OpenSubStorageQuiet(diagrams, name, sub) || !OpenStreamQuiet(sub, QStringLiteral("Jpeg"), stream))
        return {};
    const QByteArray bytes = stream->readAll();
    if (!looksLikeJpeg(bytes))
        return {};
    // The file is recorded as temporary before it is written, so a file left behind by a failed
    // write is still recorded.
    const QString path = UniqueTempFileName(source.pictureFolder, QStringLiteral("rptjpg"));
    if (source.settings)
        source.settings->RecordTempFile(path);
    QFile file(path);
    // A short write counts as failure, so no Diagram element points at a partial picture.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

}  // namespace

QString QvProfileXml::illegalSubSubLine() {
    // WriteSpecificationElements looks for "Illegal sub-sub" in the usage text to avoid adding
    // this line twice, so this text must keep containing those words.
    return QStringLiteral("Illegal sub-sub components discovered. Data will be lost.");
}

QvProfileXmlSource QvProfileXml::fromSettings(TMsgStats* header, TQVNSettings& settings, const QString& diagramStore) {
    QvProfileXmlSource source;
    source.header = header;
    source.options = QvXmlTextOptions::fromSettings(settings);
    source.diagramStore = diagramStore;
    source.pictureFolder = settings.ProjectDir;
    source.settings = &settings;
    return source;
}

void WriteSpecificationElements(QvTreeNode* node, QStringList& lines, const QString& indent,
                                const QvProfileXmlSource& source) {
    // Siblings are walked in this loop and children by recursion; a node without an element is
    // skipped together with its whole subtree.
    for (; node; node = node->nextSibling()) {
        TMsgElement* element = TMsgElement::Of(node);
        if (!element)
            continue;
        QStringList opening;
        QString text;
        // The first call gives the opening lines; the second call, made after the children, gives
        // the single closing line in text.
        element->WriteXml(true, &opening, text, source.options, source.header);
        for (const QString& line : std::as_const(opening))
            lines.append(indent + line);
        if (node->firstChild()) {
            if (element->Kind() == meSub) {
                const QString usage = element->HL7Usage();
                // The warning is prepended only when it is missing, so writing the document again
                // leaves the usage unchanged; for example, usage "R" becomes two lines, the
                // warning and then "R".
                if (!usage.contains(QStringLiteral("Illegal sub-sub"))) {
                    QStringList usageLines = QvText::fromCommaText(usage);
                    usageLines.prepend(QvProfileXml::illegalSubSubLine());
                    element->SetHL7Usage(QvText::commaText(usageLines));
                }
            } else {
                // Each child level is one TAB deeper than its parent.
                WriteSpecificationElements(node->firstChild(), lines, indent + kTab, source);
            }
        }
        element->WriteXml(false, nullptr, text, source.options, source.header);
        lines.append(indent + text);
    }
}

void WriteDiagramsSection(QStringList& lines, const QvProfileXmlSource& source) {
    if (source.diagramStore.isEmpty())
        return;
    // A snapshot takes no lock: the diagram bench may hold the store open.
    QvStorageRef store, diagrams;
    // A missing store, "Diagrams" sub-storage or "Index" stream writes nothing, not even the
    // enclosing tags.
    if (!QvStorageLayer::openSnapshotQuiet(source.diagramStore, store) ||
        !OpenSubStorageQuiet(store, QStringLiteral("Diagrams"), diagrams) ||
        !StreamExists(diagrams, QStringLiteral("Index")))
        return;
    QStringList index;
    LoadListFromStream(diagrams, QStringLiteral("Index"), index);
    // Once the index exists, the Diagrams element is written even if every entry is then skipped.
    lines.append(QStringLiteral("<Diagrams>"));
    for (const QString& entry : std::as_const(index)) {
        if (entry.isEmpty())
            continue;
        // An entry's name part names the picture's sub-storage, and its value part is the title.
        const QString path = copyPicture(diagrams, GetNamePart(entry), source);
        if (path.isEmpty())
            continue;
        lines.append(QStringLiteral("\t<Diagram title=") + kQuote + EscapeXmlText(GetValuePart(entry)) + kQuote + u'>');
        lines.append(QStringLiteral("\t\t<img src=") + kQuote + EscapeXmlText(path) + kQuote + QStringLiteral("/>"));
        lines.append(QStringLiteral("\t</Diagram>"));
    }
    lines.append(QStringLiteral("</Diagrams>"));
}

void WriteSpecificationXml(QvTree& tree, QStringList& lines, const QString& href, const QString& doctypeSystemId,
                           int tablesMode, const QvProfileXmlSource& source) {
    // source.header must be set, because it is used here without a check.
    TMsgStats& header = *source.header;
    lines.append(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    if (!href.isEmpty())
        lines.append(QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"") + href + QStringLiteral("\"?>"));
    if (!doctypeSystemId.isEmpty())
        lines.append(QStringLiteral("<!DOCTYPE Specification SYSTEM \"") + doctypeSystemId + QStringLiteral("\">"));
    lines.append(QString());
    lines.append(QString());
    lines.append(header.GetSpecificationXml(true, source.options));
    lines.append(QString());
    QString text;
    // The use case is left out for a profile whose conformance type is mcHL7.
    if (header.ConformanceType() != mcHL7) {
        header.GetUseCaseXml(text);
        lines.append(kTab + text);
    }
    lines.append(QString());
    header.GetConformanceXml(text);
    lines.append(kTab + text);
    lines.append(QString());
    // qtmBodyOnly writes the body without tables, qtmTablesOnly writes the tables without a body,
    // and qtmBodyAndTables writes both; the diagrams section is attempted in every mode.
    if (tablesMode != qtmTablesOnly) {
        header.GetMessageXml(true, text);
        lines.append(kTab + text);
        lines.append(QString());
        WriteSpecificationElements(tree.first(), lines, QStringLiteral("\t\t\t"), source);
        lines.append(QString());
        header.GetMessageXml(false, text);
        lines.append(kTab + text);
        lines.append(QString());
    }
    WriteDiagramsSection(lines, source);
    if (tablesMode != qtmBodyOnly) {
        lines.append(QStringLiteral("<hl7tables>"));
        // ListUsedTables appends its lines straight into the list, between the hl7tables tags.
        header.ListUsedTables(lines);
        lines.append(QStringLiteral("</hl7tables>"));
    }
    lines.append(QString());
    lines.append(header.GetSpecificationXml(false, source.options));
    lines.append(QString());
}

bool ReplaceNonPrintableChars(QStringList& lines, QvRegex& regex, const QString& substitute) {
    // The class keeps TAB, LF, CR and space through tilde; the parentheses inside it are literal
    // characters that already lie in that range. The pattern is compiled on every call.
    if (!regex.compile(QStringLiteral("([^(\\x09\\x0A\\x0D\\x20-\\x7e)])")))
        return false;
    // For example, "Müller" becomes "M_ller" with the default substitute.
    const QString replacement = substitute.isEmpty() ? QStringLiteral("_") : substitute;
    for (QString& line : lines)
        line = regex.replaceAll(line, replacement);
    return true;
}
