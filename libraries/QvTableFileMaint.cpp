/*
 * Runs the table-file maintenance tab, where two sorted lists mirror the "index" streams of an
 * object storage file and a subject storage file. Each list item keeps its raw "name=id" line next
 * to its display text. chooseObject and chooseSubject open the files and fill the lists. Process
 * copies the selected subject tables into the object and appends their lines to the object list,
 * and RemoveSelected deletes object tables. Storage is committed after each change, but the
 * object's index stream is rewritten only by RemoveSelected, alphaSort and ok, so in between the
 * list is the only record of added tables. cancel uses the backup path and the created flag that
 * chooseObject records to undo the session.
 */
#include "libraries/QvTableFileMaint.h"

#include "libraries/QvMasterTables.h"
#include "model/library/THL7Table.h"
#include "model/program/TQVNSettings.h"
#include "model/store/QvShellOp.h"
#include "model/store/TempFiles.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kMaintIndexStream = QStringLiteral("index");

// Text before the first '=': "Sex=0001" gives "Sex"; a line without '=' is all name.
QString namePart(const QString& line) { return line.section(u'=', 0, 0); }
// Everything after the first '=', so "A=B=C" gives "B=C"; a line without '=' gives an empty id.
QString idPart(const QString& line) { return line.section(u'=', 1); }

// Commit failures are shown to the user and not propagated, so the calling step finishes normally.
void commitQuietly(const QvStorageRef& storage) {
    try {
        storage->commit();
    } catch (const QvStorageError& e) {
        QvPrompter::current().showMessage(QStringLiteral("Storage File Save Error: ") + e.message());
    }
}

}  // namespace

// ---- lists ----------------------------------------------------------------------------------------------

QString QvTableIndexList::itemText(const QString& line, bool alpha) {
    // For "Sex=0001", alpha gives "Sex - 0001" and otherwise "0001 - Sex".
    return alpha ? namePart(line) + QStringLiteral(" - ") + idPart(line)
                 : idPart(line) + QStringLiteral(" - ") + namePart(line);
}

void QvTableIndexList::add(const QString& line, const QString& text) {
    // upper_bound with a case-insensitive compare inserts after every item whose text compares
    // equal, so equal texts keep their order of arrival and the list stays sorted while items only
    // come in through add.
    const auto at = std::upper_bound(items.begin(), items.end(), text, [](const QString& t, const QvTableListItem& item) {
        return t.compare(item.text, Qt::CaseInsensitive) < 0;
    });
    items.insert(at, QvTableListItem{line, text, false});
}

QStringList QvTableIndexList::lines() const {
    QStringList out;
    for (const QvTableListItem& item : items)
        out.append(item.line);
    return out;
}

bool QvTableIndexList::anySelected() const {
    return std::any_of(items.begin(), items.end(), [](const QvTableListItem& item) { return item.selected; });
}

QString QvTableIndexList::countText() const {
    // Three items give "(number of tables: 3)".
    return QStringLiteral("(number of tables: ") + QString::number(items.size()) + u')';
}

QvStorageRef ReadTableIndexIntoList(const QString& path, QvTableIndexList& list, bool alpha) {
    list.clear();
    QvStorageRef storage = OpenStorageFile(path);
    // A file that cannot be opened leaves the list empty and returns the null storage.
    if (!storage)
        return storage;
    QStringList lines;
    if (StreamExists(storage, kMaintIndexStream))
        LoadListFromStream(storage, kMaintIndexStream, lines);
    for (const QString& line : std::as_const(lines))
        if (!namePart(line).isEmpty())
            list.add(line, QvTableIndexList::itemText(line, alpha));
    return storage;
}

void WriteTableIndex(const QvStorageRef& storage, const QStringList& lines) {
    // The old stream is deleted first so the saved list replaces it instead of adding to it.
    if (StreamExists(storage, kMaintIndexStream))
        DeleteStorageElement(storage, kMaintIndexStream);
    QStringList copy = lines;
    SaveListToStream(storage, kMaintIndexStream, copy);
}

// ---- the tab -------------------------------------------------------------------------------------------

void QvTableFileMaint::chooseObject(const QString& path) {
    // All earlier object state is cleared first, so a failed open leaves no stale storage, backup
    // or list behind.
    object.reset();
    backup_.clear();
    created_ = false;
    objectList.clear();
    objectPath = path;
    if (QFileInfo::exists(path)) {
        // Copied before the file is opened, so the copy reads it as it stands.
        backup_ = makeBackup(path);
        // created_ stays false here, so cancel restores this file from backup_ rather than
        // deleting it; if the backup failed, cancel leaves the file as it is.
        object = ReadTableIndexIntoList(path, objectList, alpha);
        return;
    }
    object = CreateStorageFile(path);
    if (!object)
        return;
    // Marked as created and committed at once, so the file exists on disk and cancel knows to
    // delete it.
    created_ = true;
    commitObject();
}

QString QvTableFileMaint::makeBackup(const QString& path) const {
    try {
        const QString backup = UniqueTempFileName(
            settings_ ? QvPaths::withTrailingSlash(settings_->LibDir) : QString(), QStringLiteral("TblLibTmp"));
        if (settings_)
            settings_->RecordTempFile(backup);
        // An empty result tells cancel that no restore is possible.
        return CopyFileContents(path, backup) ? backup : QString();
    } catch (const QvIoError& e) {
        QvPrompter::current().showMessage(QStringLiteral("Unable to copy file: \r") + e.message());
        return QString();
    }
}

void QvTableFileMaint::chooseSubject(const QString& path) {
    subject.reset();
    subjectList.clear();
    // The path is cleared before the check, so a missing file leaves the tab with no subject at
    // all.
    subjectPath.clear();
    if (!QFileInfo::exists(path)) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("No such table file exists: ") + path);
        return;
    }
    subjectPath = path;
    subject = ReadTableIndexIntoList(path, subjectList, alpha);
}

bool QvTableFileMaint::objectHasTable(const QString& id) const {
    if (!object)
        return false;
    return TableExists(object, id);  // a broken table is there too: it is not new
}

void QvTableFileMaint::setCopyNewTables(bool checked) {
    copyNewTables = checked;
    if (checked)
        copySelected = false;
    // Checking selects exactly the subject tables whose id the object lacks: with subject ids 0001
    // and 0002 and an object holding 0001, only 0002 is selected. Unchecking clears every
    // selection.
    for (QvTableListItem& item : subjectList.items)
        item.selected = checked && !objectHasTable(idPart(item.line));
}

void QvTableFileMaint::setCopySelected(bool checked) {
    copySelected = checked;
    // Either way copyNewTables ends unchecked; the two options are never both on.
    copyNewTables = false;
}

void QvTableFileMaint::subjectSelectionChanged() {
    // An empty subject list leaves the flag unchanged.
    if (std::any_of(subjectList.items.begin(), subjectList.items.end(),
                    [](const QvTableListItem& item) { return !item.selected; }))
        copyNewTables = false;
}

void QvTableFileMaint::commitObject() { commitQuietly(object); }

void QvTableFileMaint::Process() {
    if (!object || !subject)
        return;
    for (const QvTableListItem& item : QList<QvTableListItem>(subjectList.items)) {
        if (!item.selected)
            continue;
        const QString id = idPart(item.line);
        std::unique_ptr<THL7Table> table;
        try {
            // A table that fails to load is skipped, and the other selected tables are still
            // copied.
            if (!LoadTable(subject, id, table))
                continue;
        } catch (const QvStorageError&) {
            continue;  // the storage layer has named the broken table
        }
        // The table is stored in the object under the same id, so an existing table of that id is
        // overwritten.
        table->SaveToStorage(object, id);
        // A table the object already had is replaced: its index line stays the one line.
        const bool listed = std::any_of(objectList.items.begin(), objectList.items.end(),
                                        [&](const QvTableListItem& o) { return idPart(o.line) == id; });
        // Only the list gains the line; the index stream is written later by alphaSort,
        // RemoveSelected or ok.
        if (!listed)
            objectList.add(item.line, QvTableIndexList::itemText(item.line, alpha));
    }
    // One commit covers all the copies.
    commitObject();
}

void QvTableFileMaint::RemoveSelected() {
    if (!object)
        return;
    if (!objectList.anySelected()) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("No Tables Selected"));
        return;
    }
    // Walking backwards keeps removeAt from shifting items not yet visited: removing item 3 of 5
    // leaves items 0 to 2 where they were.
    for (qsizetype i = objectList.items.size() - 1; i >= 0; --i) {
        if (!objectList.items.at(i).selected)
            continue;
        const QString id = idPart(objectList.items.at(i).line);
        objectList.items.removeAt(i);
        QvStorageRef table;
        // The sub-storage is opened only to test that the table exists, and the handle is released
        // before the element is deleted.
        if (!id.isEmpty() && TryOpenSubStorage(object, id, table)) {
            table.reset();
            DeleteStorageElement(object, id);
        }
    }
    WriteTableIndex(object, objectList.lines());
    commitObject();
}

// Rereading rebuilds both lists with the new display text, so they are re-sorted and every
// selection is cleared.
void QvTableFileMaint::alphaSort(bool checked) {
    alpha = checked;
    // The list holds what Process added since the index was last written.
    if (object)
        WriteTableIndex(object, objectList.lines());
    // Both storages are released before being reopened from their saved paths.
    object.reset();
    subject.reset();
    if (!objectPath.isEmpty())
        object = ReadTableIndexIntoList(objectPath, objectList, alpha);
    if (!subjectPath.isEmpty())
        subject = ReadTableIndexIntoList(subjectPath, subjectList, alpha);
}

// alpha is kept, so the sort choice outlasts the session.
void QvTableFileMaint::reset() {
    object.reset();
    subject.reset();
    objectPath.clear();
    subjectPath.clear();
    objectList.clear();
    subjectList.clear();
    copyNewTables = false;
    copySelected = false;
    backup_.clear();
    created_ = false;
}

bool QvTableFileMaint::ok(QvMasterTables& tables, TMsgStats* current, TMsgStats* comparison) {
    if (!object)
        return false;
    // The index is written before reset releases the storage, and the path is captured first
    // because reset clears it.
    WriteTableIndex(object, objectList.lines());
    const QString path = objectPath;
    reset();
    if (tables.isMasterTableFile(path))
        tables.RefreshMasterTableCopy(tables.copyPath, current, comparison);
    return true;
}

void QvTableFileMaint::cancel() {
    // Captured before reset clears the members they come from.
    const QString path = objectPath;
    const QString backup = backup_;
    const bool created = created_;
    reset();
    if (path.isEmpty())
        return;
    // Without a backup the file cannot be put back: deleting it would lose the user's tables.
    if (!created && backup.isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("No backup of ") + path +
                                          QStringLiteral(" was made: the changes to it stay"));
        return;
    }
    // A created file with no backup is simply deleted. Otherwise the backup is copied back and
    // removed only when that copy succeeded.
    QFile::remove(path);
    if (!backup.isEmpty() && CopyFileContents(backup, path))
        QFile::remove(backup);
}
