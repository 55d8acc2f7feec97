#pragma once
// The program's libraries as a profile document uses them: the active segment and data type
// libraries (QvActiveLibraries) and the master tables (QvMasterTables), with the settings that
// choose the default library. The program hands its documents one made over its own objects;
// tests make one over theirs.

#include "engine/profile/QvProfileLibraries.h"

struct QvActiveLibraries;
class QvMasterTables;
class TQVNSettings;

class QvActiveProfileLibraries : public QvProfileLibraries {
public:
    // None of them is owned; all outlive this object.
    QvActiveProfileLibraries(QvActiveLibraries& state, QvMasterTables& tables, TQVNSettings& settings);

    QStringList& activeLibraryList() override;
    bool addDefaultLibrary() override;
    QStringList defaultLibraryList() override;
    void useLibraryDocFolder(const QString& libraryLine) override;
    QString applyLibraryDatatypeFile(const QString& libraryLine) override;
    QString fallbackDatatypeFile() const override;
    void useFallbackDatatypeFile() override;
    QString activeDatatypeFile() const override;
    QStringList datatypeNames() const override;
    void attachMasterTables(TMsgStats* current, TMsgStats* comparison) override;
    void loadLocalTableLibrary(const QvStorageRef& profileRoot, TMsgStats* current) override;
    bool checkUnknownDatatypes(const QvTree& tree, QStringList& unknown, QvFindingList& findings) override;

private:
    QvActiveLibraries& state_;
    QvMasterTables& tables_;
    TQVNSettings& settings_;
};
