/*
 * Adapts the QvProfileLibraries interface onto three objects held by reference: the library state,
 * the master tables and the settings. Each override forwards to the QvActiveLibraries free
 * functions, to QvLibraries, or to QvMasterTables, so every change lands directly in the
 * referenced objects. The class keeps no state beyond those references.
 */
#include "libraries/QvActiveProfileLibraries.h"

#include "libraries/DataTypeLibrary.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvMasterTables.h"

QvActiveProfileLibraries::QvActiveProfileLibraries(QvActiveLibraries& state, QvMasterTables& tables, TQVNSettings& settings)
    : state_(state), tables_(tables), settings_(settings) {}

// Returns a reference, so callers edit the state's list in place.
QStringList& QvActiveProfileLibraries::activeLibraryList() { return state_.ActiveLibraryList; }

bool QvActiveProfileLibraries::addDefaultLibrary() { return AddDefaultSegmentLibrary(state_, settings_); }

QStringList QvActiveProfileLibraries::defaultLibraryList() {
    // Worked out on a state of its own; the settings' data type library follows it, as for any
    // default library added.
    QvActiveLibraries fallback;
    // Yields one "path=" line when a default is set, else an empty list; the scratch state is
    // dropped on return.
    return AddDefaultSegmentLibrary(fallback, settings_) ? fallback.ActiveLibraryList : QStringList();
}

void QvActiveProfileLibraries::useLibraryDocFolder(const QString& libraryLine) {
    // Replaces only the documentation folder; the data type file and names stay as they were.
    state_.HL7DocFolder = GetLibraryDocPath(libraryLine, settings_);
}

QString QvActiveProfileLibraries::applyLibraryDatatypeFile(const QString& libraryLine) {
    return ApplyLibraryDatatypeFile(state_, libraryLine, settings_);
}

QString QvActiveProfileLibraries::fallbackDatatypeFile() const { return QvLibraries::fallbackDatatypeFile(settings_); }

void QvActiveProfileLibraries::useFallbackDatatypeFile() {
    // Only the file name changes: DatatypeNames is not reloaded here, so it still lists the
    // previous file's types.
    state_.ActiveDatatypeFile = QvLibraries::fallbackDatatypeFile(settings_);
}

QString QvActiveProfileLibraries::activeDatatypeFile() const { return state_.ActiveDatatypeFile; }

QStringList QvActiveProfileLibraries::datatypeNames() const { return state_.DatatypeNames; }

void QvActiveProfileLibraries::attachMasterTables(TMsgStats* current, TMsgStats* comparison) {
    tables_.AttachMasterTables(current, comparison);
}

void QvActiveProfileLibraries::loadLocalTableLibrary(const QvStorageRef& profileRoot, TMsgStats* current) {
    tables_.LoadLocalTableLibrary(profileRoot, current);
}

bool QvActiveProfileLibraries::checkUnknownDatatypes(const QvTree& tree, QStringList& unknown, QvFindingList& findings) {
    // Checks the tree against the currently listed names and the active file.
    return CheckUnknownDatatypes(tree, state_.DatatypeNames, state_.ActiveDatatypeFile, unknown, findings);
}
