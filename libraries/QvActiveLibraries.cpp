/*
 * Holds the program's active library state and the operations that change it. A library line,
 * "path=identity", is read for its data type file identity. ApplyLibraryDatatypeFile and
 * applySelection then set ActiveDatatypeFile and HL7DocFolder from that identity and call
 * listDatatypeNames, which refills DatatypeNames and DatatypeRecords together so the two lists
 * stay index-aligned. The message and the segment structure walk ActiveLibraryList in its order,
 * so earlier lines come first. restoreBackup, available and chosenLines work on the ".mcf" files
 * of the library folder.
 */
#include "libraries/QvActiveLibraries.h"

#include "model/library/LibraryRecords.h"
#include "model/store/QvShellOp.h"
#include "model/store/StorageLayer.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvFiles.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Trailing slashes are chopped first, so "x/HL7HTML/" gives "HL7HTML" rather than the empty text
// after the last slash; an empty folder gives an empty name.
QString lastFolderName(const QString& folder) {
    QString f = folder;
    while (f.endsWith(u'/'))
        f.chop(1);
    return f.section(u'/', -1);
}

}  // namespace

// A function-local static, so one instance is made on the first call and each call returns that
// same object.
QvActiveLibraries& QvActiveLibraries::program() {
    static QvActiveLibraries state;
    return state;
}

QString LibraryFolder(const TQVNSettings& settings) { return QvPaths::withTrailingSlash(settings.LibDir); }

QString QvLibraries::fallbackDatatypeFile(const TQVNSettings& settings) {
    return LibraryFolder(settings) + QStringLiteral("HL7 Datatypes.mdf");
}

QString QvLibraries::listDatatypeNames(QvActiveLibraries& state, bool withDeleted) {
    QvNamedObjects<TDataTypes> types;
    TDTFileID read;
    // Fills types with the file's records and read with the file's identity, which supplies the
    // returned version.
    LoadDataTypeLibrary(state.ActiveDatatypeFile, types, read, withDeleted);
    // Each record is copied into its own shared const object, so the listed records outlive the
    // local types collection.
    std::vector<std::pair<QString, std::shared_ptr<const TDataTypes>>> sorted;
    for (int i = 0; i < types.size(); ++i)
        sorted.emplace_back(types.name(i), std::make_shared<const TDataTypes>(*types.object(i)));
    // Names that differ only in case keep their load order, because the sort is stable and
    // compares without case.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    // Both lists are cleared and refilled in one loop, so DatatypeNames[i] always names
    // DatatypeRecords[i].
    state.DatatypeNames.clear();
    state.DatatypeRecords.clear();
    for (const auto& [name, record] : sorted) {
        state.DatatypeNames.append(name);
        state.DatatypeRecords.append(record);
    }
    return read.Version();
}

QString ApplyLibraryDatatypeFile(QvActiveLibraries& state, const QString& libraryEntry, const TQVNSettings& settings) {
    const auto identity = ReadLibraryDatatypeFile(libraryEntry, settings.LibDir);
    const QString doc = identity->DocPath(settings.LibDir);
    // The stored documentation folder is used only when it exists as a directory.
    state.HL7DocFolder = QFileInfo(doc).isDir() ? doc : LibraryFolder(settings) + QStringLiteral("HL7HTML");
    // The named file is used only when the path is non-empty and is a regular file; otherwise the
    // fallback in the library folder is used. The names are then listed without deleted types.
    state.ActiveDatatypeFile = !identity->FilePath().isEmpty() && QFileInfo(identity->FilePath()).isFile()
                                   ? identity->FilePath()
                                   : QvLibraries::fallbackDatatypeFile(settings);
    QvLibraries::listDatatypeNames(state);
    return state.ActiveDatatypeFile;
}

QString GetLibraryDocPath(const QString& libraryEntry, const TQVNSettings& settings) {
    const auto identity = ReadLibraryDatatypeFile(libraryEntry, settings.LibDir);
    const QString doc = identity->Lines().value(4);  // as stored: the getter would fall back already
    // When the stored folder exists it is used as is; otherwise its last folder name is kept under
    // another root. For example, stored "C:/old/v25/" that does not exist, with DBHTMLDir
    // "D:/docs", gives "D:/docs/v25".
    if (QFileInfo(doc).isDir())
        return doc;
    if (!settings.DBHTMLDir.isEmpty())
        return QvPaths::withTrailingSlash(settings.DBHTMLDir) + lastFolderName(doc);
    return LibraryFolder(settings) + QStringLiteral("HL7HTML/") + lastFolderName(doc);
}

bool AddDefaultSegmentLibrary(QvActiveLibraries& state, TQVNSettings& settings) {
    // The local default takes priority over the standard one.
    const QString path = !settings.LocConformDefault.isEmpty() ? settings.LocConformDefault : settings.StdConformDefault;
    if (path.isEmpty())
        return false;
    // The line gets an empty identity after "=", which keeps the "path=identity" form of the list.
    const QString line = path + u'=';
    state.ActiveLibraryList.append(line);
    settings.DatatypeFile = ApplyLibraryDatatypeFile(state, line, settings);
    return true;
}

QString QvLibraries::activeLibrariesMessage(const QvActiveLibraries& state, const QString& masterTableFile,
                                            bool localTablesInUse) {
    QString text = QStringLiteral("Library (conformance) file(s):\r\r");
    for (const QString& line : state.ActiveLibraryList)
        text += QvLibraryFiles::libraryLinePath(line) + u'\r';
    text += QStringLiteral("\rThe Datatype File currently in use is: \r\r") + state.ActiveDatatypeFile +
            QStringLiteral("\r\rthe active master table library is:\r\r") + masterTableFile;
    if (localTablesInUse)
        text += QStringLiteral("\r\r LOCALIZED TABLE LIBRARY in use");
    return text;
}

QString QvLibraries::activeLibrarySegmentStructure(const QvActiveLibraries& state) {
    QStringList names;
    for (const QString& line : state.ActiveLibraryList) {
        QStringList subs;
        QvStorageRef probe;
        // The probe only tests that the file opens; it is released before ListSubStorages opens
        // the same path again.
        if (!OpenStorageFileQuiet(QvLibraryFiles::libraryLinePath(line), probe))
            continue;  // an unreadable library adds nothing
        probe.reset();
        ListSubStorages(QvLibraryFiles::libraryLinePath(line), subs);
        // Names are kept once each, in first-seen order; the contains test is case-sensitive.
        for (const QString& name : subs)
            if (!names.contains(name))
                names << name;
    }
    return names.join(u',');
}

bool QvLibraries::renameOver(const QString& from, const QString& to) {
    // The paths are converted with QFile::encodeName for the C library call; the result is true
    // only when rename returns 0.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool QvLibraries::restoreBackup(const QString& backupPath, const QvRename& replace) {
    const QFileInfo info(backupPath);
    // The target has the backup's complete base name in the same folder, so "/lib/ADT.~mcf"
    // becomes "/lib/ADT.mcf".
    const QString target = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".mcf");
    if (!QFileInfo::exists(target))
        return QvFiles::renameNoReplace(backupPath, target);
    if (!QvPrompter::current().askYesNo(QStringLiteral("Replace existing library?")))
        return false;
    // One rename puts the backup in the library's place: when it fails, both files stay.
    return replace(backupPath, target);
}

QStringList QvLibraries::available(const QStringList& chosen, const TQVNSettings& settings) {
    QStringList available;
    const QString folder = LibraryFolder(settings);
    // With no library folder, the program folder is listed; folder stays empty, so entries are
    // then compared against chosen lines as bare names.
    const auto files = ListFiles(folder.isEmpty() ? QvPaths::programDir() : folder, QStringLiteral("*.mcf"));
    if (!files)
        return available;
    for (const QString& path : *files) {
        const QString name = QFileInfo(path).fileName();
        QvStorageRef root;
        QString entry = name;
        // A file that opens as storage gets "name=LibID"; one that does not is offered by its bare
        // file name.
        if (OpenStorageFileQuiet(path, root))
            entry = name + u'=' + ReadStreamString(root, QStringLiteral("LibID"));
        // Chosen lines carry the full folder path, so the folder is prepended before comparing; an
        // entry is also skipped when it is already in the list.
        if (!chosen.contains(folder + entry) && !available.contains(entry))
            available << entry;
    }
    return available;
}

QStringList QvLibraries::chosenLines(const QList<std::pair<QString, QString>>& fileNamesAndIds,
                                     const TQVNSettings& settings) {
    QStringList lines;
    for (const auto& [fileName, id] : fileNamesAndIds)
        lines << LibraryFolder(settings) + fileName + u'=' + id;
    return lines;
}

void QvLibraries::applySelection(QvActiveLibraries& state, TQVNSettings& settings, const QStringList& chosenLines) {
    // The list is replaced even when empty; in that case the data type file, documentation folder
    // and setting keep their previous values.
    state.ActiveLibraryList = chosenLines;
    if (chosenLines.isEmpty())
        return;
    const auto identity = ReadLibraryDatatypeFile(chosenLines.first(), settings.LibDir);
    // Unlike ApplyLibraryDatatypeFile, the file path and documentation folder are taken as stored,
    // with no existence check and no fallback.
    state.ActiveDatatypeFile = identity->FilePath();
    state.HL7DocFolder = identity->DocPath(settings.LibDir);
    QvLibraries::listDatatypeNames(state);
    settings.DatatypeFile = state.ActiveDatatypeFile;
}
