#pragma once
// Table file maintenance: tables of a subject table file are copied whole into an object table
// file (a new one or an existing one), tables are removed from the object, and the changes are
// committed or abandoned. Copies and removals are written into the object file at once; before an
// existing object file is opened a backup copy is taken, which Cancel puts back.
//
// Messages go through QvPrompter::current(). Used on the user-interface thread.

#include "model/store/StorageLayer.h"

#include <QList>
#include <QString>
#include <QStringList>

class QvMasterTables;
class TMsgStats;
class TQVNSettings;

// A list item: one index line name "=" id and the text shown for it.
struct QvTableListItem {
    QString line;
    QString text;
    bool selected = false;
};

// A list of index lines kept sorted by text (without case), as the tab's sorted list boxes.
struct QvTableIndexList {
    QList<QvTableListItem> items;
    // With alpha, name " - " id, else id " - " name.
    static QString itemText(const QString& line, bool alpha);
    void add(const QString& line, const QString& text);
    void clear() { items.clear(); }
    QStringList lines() const;
    bool anySelected() const;
    // "(number of tables: " + n + ")"
    QString countText() const;
};

// Empties the list, opens the file with messages and adds an item per "index" line with a name.
// The open storage; null when the file cannot be opened.
QvStorageRef ReadTableIndexIntoList(const QString& path, QvTableIndexList& list, bool alpha);
// Replaces the storage's "index" stream with the lines.
void WriteTableIndex(const QvStorageRef& storage, const QStringList& lines);

class QvTableFileMaint {
public:
    // settings gives the library folder and the temporary-file record; may be null (temporary
    // folder, nothing recorded).
    explicit QvTableFileMaint(TQVNSettings* settings) : settings_(settings) {}

    QString objectPath;
    QvStorageRef object;
    QvTableIndexList objectList;
    QString subjectPath;
    QvStorageRef subject;
    QvTableIndexList subjectList;
    bool alpha = false;          // "Alpha Sort"
    bool copyNewTables = false;  // "Copy all new tables to object file"
    bool copySelected = false;   // "Copy selecteed tables to object file"

    // "Object Table File": an existing file is backed up, then opened; a new name is created as an
    // empty table file.
    void chooseObject(const QString& path);
    // "Subject Table": a missing file gives a beep and "No such table file exists: " + path.
    void chooseSubject(const QString& path);
    // Checking selects the subject tables the object lacks; unchecking clears the subject selection.
    void setCopyNewTables(bool checked);
    void setCopySelected(bool checked);
    // A click in the subject list that leaves a table unselected unchecks "Copy all new tables".
    void subjectSelectionChanged();

    // Copies the selected subject tables into the object and lists them; committed at once.
    void Process();
    // Removes the selected object tables from list and file and rewrites "index"; committed at once.
    // Nothing selected: a beep and "No Tables Selected".
    void RemoveSelected();
    // Writes the object's index from its list, then reads both files again in the new text order.
    void alphaSort(bool checked);
    // Writes the object's index and resets the tab; refreshes the master working copy when the
    // object is the master file. False (nothing done) without an object storage.
    bool ok(QvMasterTables& tables, TMsgStats* current, TMsgStats* comparison);
    // Resets the tab and deletes the object file when it was created here, or restores it from its
    // backup; without either, "No backup of " + path + " was made: the changes to it stay".
    void cancel();

    QString backupPath() const { return backup_; }

private:
    void reset();
    // The backup copy of the object file; empty when none could be made (after telling why).
    QString makeBackup(const QString& path) const;
    void commitObject();
    bool objectHasTable(const QString& id) const;

    TQVNSettings* settings_;
    QString backup_;
    bool created_ = false;
};
