#pragma once
// What a profile document needs of the segment, data type and table libraries while it loads, makes
// and saves a profile. The libraries themselves sit above the engine; the program hands its
// documents an implementation over its active libraries and master tables (libraries/), so the
// document stays headless and below them.
//
// The state behind it is shared: documents that use the same implementation see each other's
// library choices, as the main window's profile and a profile loaded beside it do.

#include "model/store/StorageLayer.h"

#include <QString>
#include <QStringList>

class QvFindingList;
class QvTree;
class TMsgStats;

class QvProfileLibraries {
public:
    virtual ~QvProfileLibraries() = default;

    // The active segment library list: one ".mcf" path "=" identity line per library, earlier
    // lines winning. A load replaces it with the profile's libraries.
    virtual QStringList& activeLibraryList() = 0;
    // Adds the default segment library to the active list and makes its data type library active;
    // false, changing nothing, when no default is set.
    virtual bool addDefaultLibrary() = 0;
    // The default segment library's lines, the active list left alone; empty when no default is set.
    virtual QStringList defaultLibraryList() = 0;
    // The documentation folder becomes the one of the library line's data type file.
    virtual void useLibraryDocFolder(const QString& libraryLine) = 0;

    // Makes the data type library the library line names active (the fallback when it names none
    // that exists) and returns it.
    virtual QString applyLibraryDatatypeFile(const QString& libraryLine) = 0;
    // The data type library that stands in when a library names none that exists.
    virtual QString fallbackDatatypeFile() const = 0;
    // Makes the fallback the active data type library; the data type names stay as they are.
    virtual void useFallbackDatatypeFile() = 0;
    virtual QString activeDatatypeFile() const = 0;
    // The data type names of the active data type library, sorted.
    virtual QStringList datatypeNames() const = 0;

    // Attaches the master tables to freshly made headers (either may be null).
    virtual void attachMasterTables(TMsgStats* current, TMsgStats* comparison) = 0;
    // Installs the profile's own table library when it has one.
    virtual void loadLocalTableLibrary(const QvStorageRef& profileRoot, TMsgStats* current) = 0;

    // Lists the data types of the tree that the active data type library does not know into unknown
    // and adds a finding for each; true when findings holds any.
    virtual bool checkUnknownDatatypes(const QvTree& tree, QStringList& unknown, QvFindingList& findings) = 0;
};
