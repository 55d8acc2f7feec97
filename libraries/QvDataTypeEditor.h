#pragma once
// The data type library editor's state and rules, without its window: the library it works on
// with the editing backup, the sorted list of its data types, the type opened for editing with its
// definition tree of component rows, the remembered patterns, and the two change flags. Messages
// and questions go to the thread's prompter. The window shows the fields below and hands edits
// back. Not thread-safe.

#include "model/library/LibraryRecords.h"
#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

#include <vector>

class TMEField;

// The window's fields of the library and of the type in the editor.
struct QvDataTypeFields {
    QString version;
    bool caseLess = true;
    QString mnemonic;
    QString name;
    QString usage;  // usage notes, one a line
    int maxLength = 0;
    bool autoLength = false;  // "Auto adjust lengths"
    QString pattern;
    QString example;
    QString docLink;
    bool deleted = false;
};

// A top-level component row as its parameter fields give it.
struct QvComponentFields {
    QString name;
    QString description;
    QString predicate;
    TMEOption usage = meOptional;
    int length = 0;
    QString table;
    QString reference;
    QString example;
    QString pattern;
};

class QvDataTypeEditor {
public:
    // libraryFolder: where File New makes its file; allowExpunge: the setting AllowDTExpunge.
    QvDataTypeEditor(const QString& libraryFolder, bool allowExpunge);

    QvDataTypeFields fields;
    bool fileTouched = false;
    bool componentEdited = false;

    const QString& path() const { return path_; }
    bool isNew() const { return isNew_; }
    const TDTFileID& identity() const { return identity_; }
    // The listed types, sorted by mnemonic.
    const std::vector<TDataTypes>& types() const { return types_; }
    const TDataTypes* type(const QString& mnemonic) const;
    const QString& opened() const { return opened_; }  // the type opened for editing, empty for none
    QvTree& definition() { return tree_; }
    const QStringList& rememberedPatterns() const { return remembered_; }

    // ---- File ----
    // Each starts with the unsaved-work check; false when refused or failed, nothing changed.
    bool fileNew();
    bool fileOpen(const QString& path);
    bool restoreBackup(const QString& backupPath);
    // True when the library was saved; a new library is not: the caller goes on with Save As.
    bool fileSave();
    bool fileSaveAs(const QString& newPath);
    // File Exit and the close box: true when the window may close (restored from the backup
    // when the file was touched).
    bool exit();
    // "Continue without saving?" when there are edits; Yes clears both flags and the editor.
    bool unsavedCheck();

    // ---- Data Type ----
    // The switch check before another type comes into the editor: false stops.
    bool switchCheck();
    // The mnemonic must be new; clone: the source type, opened and then renamed.
    bool newType(const QString& mnemonic, const QString& cloneFrom = {});
    void openType(const QString& mnemonic);
    bool saveType();
    bool deleteType(bool deleted);
    bool expungeType();
    void clear();
    // The chosen type as a new row after the selected top-level row.
    bool addComponent(const QString& mnemonic);
    // Stores the fields into a top-level row; false for an empty name.
    bool storeRow(QvTreeNode* node, const QvComponentFields& row);
    bool removeRow(QvTreeNode* node);
    void moveRow(QvTreeNode* node, int step);
    // The sum of the rows' lengths (a row with children counts its leaves).
    int lengthSum() const;
    // The saved maximum length: the sum with auto adjust, else the field (the sum when it is 0).
    int savedMaxLength();

    // ---- patterns ----
    // Every remembered type's current pattern into the rows of the composites that use it where
    // the row had the remembered pattern or none.
    bool propagatePatterns();
    // Lines mnemonic "=" pattern from a file; false with "Illegal file format for Regex
    // Initialization" when it has none.
    bool initPatterns(const QStringList& lines);

private:
    void listTypes(const QString& path);
    void remember(const QString& mnemonic, const QString& pattern);
    void fillRow(QvTree& tree, QvTreeNode* node, const TDataTypes& chosen);
    std::vector<TMsgComponents> rows() const;
    TDataTypes record();
    void writeRowPatterns(const QString& dataType, const QString& oldPattern, const QString& newPattern);

    QString libraryFolder_;
    bool allowExpunge_;
    QString path_;
    QString backupPath_;
    QString typesFrom_;  // the file the listed types came from, for expanding them
    bool isNew_ = false;
    TDTFileID identity_;
    std::vector<TDataTypes> types_;
    QString opened_;
    QvTree tree_;
    QStringList remembered_;
};
