/*
 * Keeps named structure stores, each a list of "name=structure=description" lines, as streams in
 * the settings file's MsgStructures sub-storage, mirrored as text files. An optional first line,
 * "SEGMENTLIBS=libraries=MSGSTRUCTFILE=file", names the store's libraries and its text file. load
 * and readTextFile move that line into QvStoreContents, and withHeader puts it back before
 * writing. save checks the name, rewrites the streams and the text file, updates the store
 * settings, and tells the menus through optional callbacks.
 */
#include "editor/QvStructureStore.h"

#include "engine/profile/StructureGrammar.h"
#include "engine/profile/TMStruct.h"
#include "model/library/THL7Table.h"
#include "model/program/TQVNSettings.h"
#include "model/store/QvShellOp.h"
#include "model/store/StorageLayer.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kMsgStructures = QStringLiteral("MsgStructures");
const QString kSegmentLibs = QStringLiteral("SEGMENTLIBS");
const QString kMsgStructFile = QStringLiteral("MSGSTRUCTFILE");
// A stream name is at most this long (compound-file rule).
constexpr int kMaxStreamName = 31;

QvStorageRef openStores(const QString& settingsPath, QvStorageRef& root) {
    root = OpenStorageFile(settingsPath);
    if (!root)
        return {};
    QvStorageRef stores;
    // A settings file without the sub-storage gets one created, so later saves have somewhere to
    // write.
    if (!OpenSubStorageQuiet(root, kMsgStructures, stores))
        stores = CreateSubStorage(root, kMsgStructures);
    return stores;
}

QStringList withHeader(const QvStoreContents& contents) {
    // Without libraries no header line is written, so the text file name is not stored either;
    // trailing blank lines are then trimmed.
    QStringList lines = contents.lines;
    if (!contents.libraries.isEmpty())
        lines.prepend(QvStructureStore::headerLine(contents.libraries, StripPath(contents.textFile)));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

QvStructureStore::QvStructureStore(const QString& settingsPath, TQVNSettings& settings)
    : settingsPath_(settingsPath), settings_(settings) {}

QvStoreContents QvStructureStore::load(const QString& name, bool* found) const {
    QvStoreContents contents;
    if (found)
        *found = false;
    QvStorageRef root;
    const QvStorageRef stores = openStores(settingsPath_, root);
    // An empty name, missing storage or absent stream gives empty contents, and found stays false.
    if (!stores || name.isEmpty() || !StreamExists(stores, name))
        return contents;
    LoadListFromStream(stores, name, contents.lines);
    takeHeaderLine(contents.lines, contents);
    if (found)
        *found = true;
    return contents;
}

QStringList QvStructureStore::storeNames() const {
    QStringList names;
    // Entries that are blank after trimming are skipped, but the names that are kept are not
    // trimmed.
    for (const QString& name : QvText::fromCommaText(settings_.StructStoreList))
        if (!name.trimmed().isEmpty())
            names.append(name);
    return names;
}

QString QvStructureStore::storeTextPath(const QString& fileName) const {
    // Only the file name part is used, so "C:/x/adt.txt" becomes LibDir + "MsgStructs/adt.txt".
    return QvPaths::withTrailingSlash(settings_.LibDir) + QStringLiteral("MsgStructs/") + QFileInfo(fileName).fileName();
}

bool QvStructureStore::save(QvStoreSaveRequest& request) {
    // Refused before anything changes: a stream of that name could not be made after the deletions.
    const QString refusal = nameRefusal(request.name);
    if (!refusal.isEmpty()) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(refusal);
        return false;
    }
    if (!writeStreams(request))
        return false;
    if (!request.name.isEmpty()) {
        try {
            // A failed text file write is reported, but the save still succeeds because the
            // streams are already written.
            writeTextFile(storeTextPath(request.contents.textFile), request.contents);
        } catch (const QvIoError& e) {
            QvPrompter::current().showMessage(e.message());
        }
        if (request.isDefault) {
            // The structure menu is told only when a different default existed before; a first
            // default is simply set.
            if (!settings_.StructStoreDefault.isEmpty() && settings_.StructStoreDefault != request.name &&
                structureMenuChanged)
                structureMenuChanged(request.name);
            settings_.StructStoreDefault = request.name;
            if (settings_.CurrentStructStore.isEmpty())
                settings_.CurrentStructStore = request.name;
        }
    }
    if (storeMenuChanged)
        storeMenuChanged();
    return true;
}

bool QvStructureStore::writeStreams(QvStoreSaveRequest& request) {
    // The settings file is written when its root goes, at the end of this scope.
    QvStorageRef root;
    const QvStorageRef stores = openStores(settingsPath_, root);
    if (!stores)
        return false;
    // The target stream is deleted before it is rewritten. With an empty name, only the deletions
    // and the store list are applied.
    DeleteStorageElement(stores, request.name);
    for (const QString& deleted : request.deleted)
        DeleteStorageElement(stores, deleted);
    // Clearing the request's deletions stops a repeated save from deleting them again.
    request.deleted.clear();
    settings_.StructStoreList = QvText::commaText(request.storeList);
    if (request.name.isEmpty())
        return true;
    if (!request.storeList.contains(request.name))
        request.storeList.append(request.name);
    request.contents.textFile = StripPath(request.contents.textFile);
    QStringList lines = withHeader(request.contents);
    SaveListToStream(stores, request.name, lines);
    // The list is written again because the name may just have been appended.
    settings_.StructStoreList = QvText::commaText(request.storeList);
    settings_.ShowStructOnly = request.structOnly;
    settings_.AutoStructCompile = request.autoCompile;
    return true;
}

// ---- line rules -----------------------------------------------------------------------------------

bool QvStructureStore::isHeaderLine(const QString& line) { return line.section(u'=', 0, 0).toUpper() == kSegmentLibs; }

void QvStructureStore::takeHeaderLine(QStringList& lines, QvStoreContents& contents) {
    if (lines.isEmpty() || !isHeaderLine(lines.first()))
        return;
    const QString header = lines.takeFirst();
    contents.libraries = libraryNames(header.section(u'=', 1, 1));
    // The file name is taken only when the third field reads MSGSTRUCTFILE in any case:
    // "SEGMENTLIBS=a,b=MSGSTRUCTFILE=s.txt" gives libraries a and b and file s.txt.
    if (header.section(u'=', 2, 2).toUpper() == kMsgStructFile)
        contents.textFile = header.section(u'=', 3, 3);
}

QString QvStructureStore::headerLine(const QStringList& libraries, const QString& fileName) {
    return kSegmentLibs + u'=' + QvText::commaText(libraries) + u'=' + kMsgStructFile + u'=' + fileName;
}

QStringList QvStructureStore::libraryNames(const QString& commaText) {
    QStringList quoted;
    // Each comma part is wrapped in quotes unless it already starts with one, so fromCommaText
    // reads it as one name; empty names are then dropped.
    for (const QString& name : commaText.split(u','))
        quoted.append(name.startsWith(u'"') ? name : u'"' + name + u'"');
    QStringList names;
    for (const QString& name : QvText::fromCommaText(quoted.join(u',')))
        if (!name.isEmpty())
            names.append(name);
    return names;
}

QList<int> QvStructureStore::malformedRows(QStringList& lines) {
    // Blank lines are removed from lines first, going backwards so a removal never shifts an
    // unvisited index. The returned rows index the trimmed list.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).trimmed().isEmpty())
            lines.removeAt(i);
    QList<int> rows;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (NormaliseStructureText(lines.at(i).section(u'=', 1, 1), true).isEmpty())
            rows.append(int(i));
    return rows;
}

QString QvStructureStore::joinMultiLine(const QStringList& editorLines) {
    static const QString kBracketTokens = QStringLiteral("{[,]},[{,}]");
    if (editorLines.isEmpty())
        return QString();
    QString text = editorLines.first();
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    for (qsizetype i = 1; i < editorLines.size(); ++i) {
        const QString line = editorLines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        // This is a substring test, so a line such as "{", "]}" or "[{" joins without a comma,
        // while any other line gets one first; "MSH", "{", "PID" gives "MSH{,PID".
        if (kBracketTokens.contains(line))
            text += line;
        else
            text += u',' + line;
    }
    return text;
}

QString QvStructureStore::buildLine(const QString& msgType, const QString& event, const QString& structure,
                                    const QString& description) {
    return msgType + u'_' + event + u'=' + structure + u'=' + description;
}

QString QvStructureStore::nameRefusal(const QString& name) {
    static const QString kForbidden = QStringLiteral("/\\:!");
    bool forbidden = false;
    for (QChar c : name)
        forbidden = forbidden || kForbidden.contains(c);
    if (name.size() <= kMaxStreamName && !forbidden)
        return QString();
    return QStringLiteral("Structure Store name \"") + name +
           QStringLiteral("\" cannot be stored: a name has at most 31 characters and none of / \\ : !");
}

// ---- descriptions -----------------------------------------------------------------------------------

QString QvStructureStore::noDescriptionText() { return QStringLiteral("No event description in HL7 table 0003"); }

QString QvStructureStore::selectedDescription(const QvStorageRef& tables, const QString& event) {
    // This only checks that the event is in table 0003; the description itself comes from
    // eventDescription.
    if (!FindTableElementByCode(tables, QStringLiteral("0003"), event).found)
        return noDescriptionText();
    return QvMsgStructures::eventDescription(tables, event);
}

void QvStructureStore::fillDescriptions(QStringList& lines, const QvStorageRef& tables) {
    for (QString& line : lines) {
        const QString key = line.section(u'=', 0, 0);
        const qsizetype underscore = key.indexOf(u'_');
        const QString msgType = underscore < 0 ? key : key.left(underscore);
        const QString event = underscore < 0 ? QString() : key.mid(underscore + 1);
        // A line that already has a description, or lacks a message type or an event, is left as
        // it is.
        if (!line.section(u'=', 2, 2).isEmpty() || msgType.isEmpty() || event.isEmpty())
            continue;
        const QvTableLookup found = FindTableElementByCode(tables, QStringLiteral("0003"), event);
        QString description = found.found ? found.description.trimmed() : noDescriptionText();
        // One leading dash is dropped from the table's description.
        if (description.startsWith(u'-'))
            description.remove(0, 1);
        line = key + u'=' + line.section(u'=', 1, 1) + u'=' + description;
    }
}

// ---- text files ---------------------------------------------------------------------------------------

QvStoreContents QvStructureStore::readTextFile(const QString& path) {
    QvStoreContents contents;
    contents.lines = QvFiles::readTextLines(path);
    takeHeaderLine(contents.lines, contents);
    contents.textFile = path;
    return contents;
}

void QvStructureStore::writeTextFile(const QString& path, const QvStoreContents& contents) {
    // The target folder is created first, so a new store's text file can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QvFiles::writeTextLines(path, withHeader(contents));
}
