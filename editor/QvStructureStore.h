#pragma once
// Message-structure stores: named lists of structure lines (message type "_" event "=" structure
// "=" description) kept as streams of the settings file's "MsgStructures", each optionally also a
// text file in the library folder's "MsgStructs/". A store's first line may associate segment
// libraries and its text file: "SEGMENTLIBS=" library comma text "=MSGSTRUCTFILE=" file name.
//
// Headless: the options dialog's "Msg Structs" page edits a store through these and the page's
// rules that need no widget live here. Every message goes through the calling thread's prompter.

#include "platform/QvCompoundFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TQVNSettings;

// One store as the page edits it.
struct QvStoreContents {
    QStringList lines;      // structure lines, without the header line
    QStringList libraries;  // associated segment library file names, in priority order
    QString textFile;       // the associated text file: a path while editing, its name in a stream
};

// What "Save" writes, besides the page's store.
struct QvStoreSaveRequest {
    QString name;              // the store's name; empty writes nothing but the deletions
    QvStoreContents contents;  // textFile empty: the store is not written (the page asked for one)
    QStringList deleted;       // stores waiting for deletion
    QStringList storeList;     // the page's copy of the store list, the name added when missing
    bool isDefault = false;
    bool structOnly = false;
    bool autoCompile = false;
};

class QvStructureStore {
public:
    // settingsPath: the settings file; settings: the program's options it changes (not owned).
    QvStructureStore(const QString& settingsPath, TQVNSettings& settings);

    // The main window's menus follow a save: the structure menu built from a store (name), and
    // the menu of stores. Either may be left empty.
    std::function<void(const QString& store)> structureMenuChanged;
    std::function<void()> storeMenuChanged;

    // The store of that name from the settings file (its "MsgStructures" made when missing);
    // found false when there is no such stream.
    QvStoreContents load(const QString& name, bool* found = nullptr) const;
    // The store names of StructStoreList, blank entries left out.
    QStringList storeNames() const;
    // Writes a store as "Save" step 4 says; false, changing nothing, when the name cannot be a
    // stream name (the refusal is shown) or the settings file cannot be opened.
    bool save(QvStoreSaveRequest& request);
    // The library folder's "MsgStructs/" text file of that name.
    QString storeTextPath(const QString& fileName) const;

    // ---- line rules -------------------------------------------------------------------------------
    // A first line whose part before the first "=", upper-cased, is "SEGMENTLIBS".
    static bool isHeaderLine(const QString& line);
    // Takes the header line off lines into contents (libraries and, after its "MSGSTRUCTFILE"
    // field, the text file); nothing when the first line is no header line.
    static void takeHeaderLine(QStringList& lines, QvStoreContents& contents);
    // The header line for the libraries and the text file name.
    static QString headerLine(const QStringList& libraries, const QString& fileName);
    // The names of a library comma text; a name not already quoted is taken whole, so that names
    // with blanks ("HL7 2-5.mcf") survive.
    static QStringList libraryNames(const QString& commaText);
    // Removes blank lines (from the last to the first) and answers the rows whose structure does
    // not normalise (its brackets do not pair), in order. Quiet.
    static QList<int> malformedRows(QStringList& lines);
    // The structure from the lines of the multi-line editor: the first without trailing blanks,
    // each further line trimmed, a bracket token appended as it is, any other after a ",".
    static QString joinMultiLine(const QStringList& editorLines);
    // Message type "_" event "=" structure "=" description, as typed.
    static QString buildLine(const QString& msgType, const QString& event, const QString& structure,
                             const QString& description);
    // The refusal text for a store name that cannot be a stream name; empty when it can.
    static QString nameRefusal(const QString& name);

    // ---- descriptions from table "0003" -------------------------------------------------------------
    // The description shown when a line is selected: the table text after its first "-", trimmed
    // (the whole text trimmed without one); the no-description text when the code is missing.
    static QString selectedDescription(const QvStorageRef& tables, const QString& event);
    // "Save" fills every line without description whose types are both set: the table text,
    // trimmed, without a leading "-"; the no-description text when the code is missing.
    static void fillDescriptions(QStringList& lines, const QvStorageRef& tables);
    static QString noDescriptionText();

    // ---- text files ---------------------------------------------------------------------------------
    // A store text file: its lines, and its header line's libraries (each unquoted name quoted
    // first); textFile is path. Throws QvIoError when the file cannot be read.
    static QvStoreContents readTextFile(const QString& path);
    // Writes the lines, preceded by the header line when libraries are associated. Throws
    // QvIoError naming the failed step.
    static void writeTextFile(const QString& path, const QvStoreContents& contents);

private:
    // The deletions and the store's stream; false when the settings file cannot be opened.
    bool writeStreams(QvStoreSaveRequest& request);

    QString settingsPath_;
    TQVNSettings& settings_;
};
