#pragma once
// The libraries' share of the main window: the pages of segment, data type and table maintenance
// and import. They stay hidden until their commands show them.

#include "libraries/QvTableLibraryItems.h"
#include "libraries/QvTableValueHooks.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;
class QvMainFrame;
class QvTableCommands;
class QvTableConstraintCommands;
class QvTableConstraintPage;
class QvTableFileCommands;
class QvTableFilePage;
class QvTableImportCommands;
class QvTableImportPage;
struct QvTableCommandsContext;
class QvSegmentLibraryCommands;
struct QvSegmentLibraryContext;
class QvLibrarySetCommands;
struct QvLibrarySetContext;
class QvDataTypeCommands;
class QvDataTypeImportCommands;
class QvDTImportPage;
struct QvDataTypeContext;
class QvImportSource;
class QvSegImportCommands;
class QvSegImportPage;
class QvIniFile;
class QvActiveLibraries;
class QvMasterTables;
class QvProfileDocument;
class TQVNSettings;

// What the three database import pages need of the program.
struct QvImportContext {
    QvProfileDocument& document;
    TQVNSettings& settings;
    QvIniFile& ini;            // the aliases ("DBAlias\" sections)
    QString programDir;        // where SQLite files named relative are found
    QvActiveLibraries& libraries;
    QvMasterTables& masterTables;
};

class QvLibrariesPart : public QObject {
    Q_OBJECT
public:
    QvLibrariesPart(QvMainFrame& frame, QObject* parent = nullptr);
    ~QvLibrariesPart() override;

    QWidget* segmentImportPage() const;
    QvSegImportPage& segmentImportForm() const { return *segmentImport_; }
    QWidget* datatypeImportPage() const;
    QWidget* tableFilePage() const;
    QWidget* tableImportPage() const;
    QWidget* tableConstraintPage() const;
    QvTableFilePage& tableFileForm() const { return *tableFile_; }
    QvTableConstraintPage& tableConstraintForm() const { return *tableConstraint_; }
    // The table windows' commands, made once the program's tables and document are there.
    void makeTableCommands(const QvTableCommandsContext& context);
    QvTableCommands* tableCommands() const { return tableCommands_; }
    QvTableConstraintCommands* constraintCommands() const { return constraintCommands_; }
    QvTableFileCommands* tableFileCommands() const { return tableFileCommands_; }
    // The segment library commands, made once the program's library state exists.
    QvSegmentLibraryCommands* addSegmentLibraryCommands(const QvSegmentLibraryContext& context);
    // The library set commands, placed after the segment library commands.
    QvLibrarySetCommands* addLibrarySetCommands(const QvLibrarySetContext& context);
    // The data type commands, made once the program's library state and document exist.
    QvDataTypeCommands* addDataTypeCommands(const QvDataTypeContext& context);
    // The database imports' commands and pages, made once the program's document and libraries
    // exist; the three pages share one import data source.
    void makeImports(const QvImportContext& context);
    QvImportSource* importSource() const { return importSource_.get(); }
    QvDataTypeImportCommands* datatypeImportCommands() const { return datatypeImportCommands_; }
    QvTableImportCommands* tableImportCommands() const { return tableImportCommands_; }
    QvTableImportPage& tableImportForm() const { return *tableImport_; }
    QvSegImportCommands* segImportCommands() const { return segImportCommands_; }

private:
    // Leaving the table constraint page abandons its session: the user is asked first (not when
    // the page closes itself).
    bool mayLeaveTableConstraint();

    QvMainFrame& frame_;
    QvSegImportPage* segmentImport_ = nullptr;
    QvDTImportPage* datatypeImport_ = nullptr;
    QvTableFilePage* tableFile_ = nullptr;
    QvTableImportPage* tableImport_ = nullptr;
    QvTableConstraintPage* tableConstraint_ = nullptr;
    QvTableValueHooks tableHooks_;  // offered to the parts that fill its steps
    QvTableCommands* tableCommands_ = nullptr;
    QvTableLibraryItems tableLibraryItems_;  // offered to the part of the compile command
    QvTableConstraintCommands* constraintCommands_ = nullptr;
    QvTableFileCommands* tableFileCommands_ = nullptr;
    std::unique_ptr<QvImportSource> importSource_;
    QvDataTypeImportCommands* datatypeImportCommands_ = nullptr;
    QvTableImportCommands* tableImportCommands_ = nullptr;
    QvSegImportCommands* segImportCommands_ = nullptr;
};
