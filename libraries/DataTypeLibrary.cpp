/*
 * Writes, flags, removes and backs up data type library storage files, and reports the data types
 * a tree uses that a given list lacks. Each in-place change goes through changeLibrary, which
 * opens the file quietly, refuses a read-only one, runs the change and commits only when the
 * change succeeded. writeEntry is the shared step that stores one type with its component rows,
 * both for single edits and for whole-file writes. The backup helpers move files by rename, so a
 * failed step leaves both files where they were.
 */
#include "libraries/DataTypeLibrary.h"

#include "engine/validation/ValidationFindings.h"
#include "model/store/QvShellOp.h"
#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>

namespace {

const QString kComponents = QStringLiteral("Components");
const QString kDatatypeFileID = QStringLiteral("DatatypeFileID");

// A dot counts only when it follows the last slash, so "a/lib.mdf" gives "a/lib.mbk", "dir.v2/lib"
// gives "dir.v2/lib.mbk" rather than "dir.mbk", and a name without a dot simply gets the extension
// appended.
QString withExtension(const QString& path, const QString& ext) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > slash ? path.left(dot) : path) + ext;
}

// The path is encoded for the file system and handed to the C rename; on failure errno is left
// set, and restore and restoreBackupFile read it straight after to word their message.
bool renamePath(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Writes the open file now, so that the answer says whether the change reached the disk.
bool commit(const QvStorageRef& root) {
    // A storage error is shown to the user here and turned into false, so callers only see whether
    // the change reached the disk.
    try {
        root->commit();
        return true;
    } catch (const QvStorageError& e) {
        QvPrompter::current().showMessage(QStringLiteral("Storage File Save Error: ") + e.message());
        return false;
    }
}

// The record goes into a stream named by DT inside a sub-storage of the same name; false when
// either element cannot be created.
bool writeRecord(const QvStorageRef& library, const TDataTypes& type) {
    const QvStorageRef typeStorage = CreateSubStorage(library, type.DT);
    const TOleStreamPtr stream = typeStorage ? CreateStream(typeStorage, type.DT) : nullptr;
    if (!stream)
        return false;
    type.SaveToStream(*stream);
    return true;
}

// Rows are stored as streams "0", "1", ... in index order, which is how their order survives; the
// first stream that cannot be created ends the write with false.
bool writeRows(const QvStorageRef& components, const QString& dataType, const std::vector<TMsgComponents>& rows) {
    const QvStorageRef typeRows = CreateSubStorage(components, dataType);
    if (!typeRows)
        return false;
    for (size_t n = 0; n < rows.size(); ++n) {
        const TOleStreamPtr stream = CreateStream(typeRows, QString::number(n));
        if (!stream)
            return false;
        rows[n].SaveToStream(*stream);
    }
    return true;
}

// && short-circuits, so commit runs only after change returns true; a failed change is never
// committed.
template <typename Change>
bool changeLibrary(const QString& path, Change&& change) {
    QvStorageRef library;
    if (!OpenStorageFileQuiet(path, library) || library->isReadOnly())
        return false;
    return change(library) && commit(library);
}

// A given backupPath wins when it exists on disk; otherwise the ".mbk" beside path; empty when
// neither exists.
QString existingBackup(const QString& path, const QString& backupPath) {
    if (!backupPath.isEmpty() && QFileInfo::exists(backupPath))
        return backupPath;
    const QString beside = QvDataTypeLibrary::dataTypeBackupPath(path);
    return QFileInfo::exists(beside) ? beside : QString();
}

void addHeading(QvFindingList& findings, const QString& libraryPath) {
    findings.add(QStringLiteral("Unknown datatypes discovered in message: "));
    findings.add(QStringLiteral("   using Datatype File: ") + libraryPath);
    findings.add(QStringLiteral(" "));
}

}  // namespace

// ---- writing data types --------------------------------------------------------------------------

bool QvDataTypeLibrary::writeEntry(const QvStorageRef& library, const TDataTypes& type,
                                   const std::vector<TMsgComponents>& rows) {
    // Deleting first makes the type's sub-storage new, so no stale stream from an earlier version
    // of the type remains.
    DeleteStorageElement(library, type.DT);
    if (!writeRecord(library, type))
        return false;
    // Old rows are removed whether or not the type is composite, so a type that became primitive
    // loses its rows.
    QvStorageRef components;
    if (OpenSubStorageQuiet(library, kComponents, components))
        DeleteStorageElement(components, type.DT);
    if (!type.Composite)
        return true;
    // The "Components" storage is created only when the first composite type needs it.
    if (!components && !(components = CreateSubStorage(library, kComponents)))
        return false;
    return writeRows(components, type.DT, rows);
}

bool QvDataTypeLibrary::saveDataType(const QString& path, const TDataTypes& type,
                                     const std::vector<TMsgComponents>& rows) {
    return changeLibrary(
        path, [&](const QvStorageRef& library) { return QvDataTypeLibrary::writeEntry(library, type, rows); });
}

bool QvDataTypeLibrary::setDataTypeDeleted(const QString& path, const QString& dataType, bool deleted) {
    return changeLibrary(path, [&](const QvStorageRef& library) {
        // A missing type makes the change fail, so nothing is committed.
        std::unique_ptr<TDataTypes> record = QvLibraryFiles::loadDataTypeRecord(library, dataType);
        if (!record)
            return false;
        record->Deleted = deleted;
        return writeRecord(library, *record);
    });
}

bool QvDataTypeLibrary::expungeDataType(const QString& path, const QString& dataType) {
    return changeLibrary(path, [&](const QvStorageRef& library) {
        // Both removals are unconditional and the change reports success even when neither element
        // existed.
        DeleteStorageElement(library, dataType);
        QvStorageRef components;
        if (OpenSubStorageQuiet(library, kComponents, components))
            DeleteStorageElement(components, dataType);
        return true;
    });
}

bool QvDataTypeLibrary::saveIdentity(const QString& path, TDTFileID& identity, const QString& version, bool caseLess) {
    // A file that cannot be compacted keeps its free space; the identity is written all the same.
    CompactStorageFile(path, false);
    // The identity is filled in before the file is opened, so the caller's object holds the new
    // values even when the write fails.
    identity.SetVersion(version);
    if (identity.ID().isEmpty())
        identity.SetID(QvIds::newBracedGuidText());
    identity.SetFilePath(path);
    identity.SetEditDateTime(QvDayNumbers::fromDateTime(QDateTime::currentDateTime()));
    identity.SetCaseLessRegex(caseLess);
    return changeLibrary(path, [&](const QvStorageRef& library) {
        identity.SaveToStorage(library, kDatatypeFileID);
        // Success is judged by whether the identity stream exists after saving.
        return StreamExists(library, kDatatypeFileID);
    });
}

bool QvDataTypeLibrary::writeFile(const QString& path, const std::vector<QvDataTypeDefinition>& types,
                                  const TDTFileID& identity) {
    return QvLibraryFiles::writeStorageFileKeepingBackup(path, QvDataTypeLibrary::dataTypeBackupPath(path), [&](const QvStorageRef& library) {
        for (const QvDataTypeDefinition& definition : types)
            if (!QvDataTypeLibrary::writeEntry(library, definition.Type, definition.Rows))
                return false;
        TDTFileID written = identity;
        written.SaveToStorage(library, kDatatypeFileID);
        return true;
    });
}

// ---- the editing backup -----------------------------------------------------------------------------

QString QvDataTypeLibrary::dataTypeBackupPath(const QString& path) {
    return withExtension(path, QStringLiteral(".mbk"));
}

bool QvDataTypeLibrary::backup(const QString& path) {
    return QvLibraryFiles::writeStorageFileKeepingBackup(path, QvDataTypeLibrary::dataTypeBackupPath(path), [&](const QvStorageRef& copy) {
        // The source is opened separately from the copy being written; a copy error becomes false.
        const QvStorageRef source = OpenStorageFile(path);
        if (!source)
            return false;
        try {
            CopyStorageTo(source, copy);
        } catch (const QvStorageError&) {
            return false;  // shown by the storage layer
        }
        return true;
    });
}

bool QvDataTypeLibrary::restore(const QString& path, const QString& backupPath) {
    const QString backup = existingBackup(path, backupPath);
    if (backup.isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("Unable to restore original file"));
        return false;
    }
    // One rename replaces the library with the backup; on failure errno names the reason in the
    // message.
    if (renamePath(backup, path))
        return true;
    QvPrompter::current().showMessage(QStringLiteral("Unable to restore original file\r") + backup + QStringLiteral(": ") +
                                      QvFiles::errnoText(errno));
    return false;
}

QString QvDataTypeLibrary::restoreBackupFile(const QString& backupPath) {
    // "x/lib.mbk" is renamed to "x/lib.mdf"; on failure an empty path is returned.
    const QString library = withExtension(backupPath, QStringLiteral(".mdf"));
    if (renamePath(backupPath, library))
        return library;
    QvPrompter::current().showMessage(QStringLiteral("Unable to restore ") + backupPath + QStringLiteral(": ") +
                                      QvFiles::errnoText(errno));
    return {};
}

bool QvDataTypeLibrary::move(const QString& oldPath, const QString& newPath, const QString& backupPath) {
    if (!CopyFileContents(oldPath, newPath))
        return false;
    // The outcome of restore or remove is not checked; move answers true once the copy succeeded.
    if (!existingBackup(oldPath, backupPath).isEmpty())
        QvDataTypeLibrary::restore(oldPath, backupPath);
    else
        QFile::remove(oldPath);
    return true;
}

// ---- unknown data types ------------------------------------------------------------------------------

bool CheckUnknownDatatypes(const QvTree& tree, const QStringList& knownTypes, const QString& libraryPath,
                           QStringList& unknown, QvFindingList& findings) {
    // An empty tree returns before unknown is cleared, so the caller's list stays as it was.
    if (tree.isEmpty())
        return false;
    unknown.clear();
    // Known names are case-folded once, and each node's type is folded the same way for the
    // lookup.
    QSet<QString> known;
    for (const QString& type : knownTypes)
        known.insert(type.toCaseFolded());
    bool headed = false;
    tree.forEach([&](QvTreeNode* node) {
        const TMsgElement* e = TMsgElement::Of(node);
        // Nodes without an element, or whose kind is below meFld, are skipped.
        if (!e || e->Kind() < meFld)
            return;
        const QString& type = e->DataType();
        // An empty data type never matches, so it is always reported.
        if (!type.isEmpty() && known.contains(type.toCaseFolded()))
            return;
        // headed makes the three heading lines appear once, before the first unknown type.
        if (!headed)
            addHeading(findings, libraryPath);
        headed = true;
        FormatFinding(findings, node, nullptr, QStringLiteral("Unkown data type - ") + type,
                      QStringLiteral("Bogus Data Type"), true);
        unknown.append(type);
    });
    // The answer looks at the whole findings list, so findings present before the call make it
    // true even when every type is known.
    return !findings.isEmpty();
}
