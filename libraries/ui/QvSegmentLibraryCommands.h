#pragma once
// The segment library commands of the main window: choosing the active libraries, showing them,
// restoring a library backup, searching and viewing the libraries' segments, rebuilding one library
// from the active ones, a library made from the open profile, and the profile tree's assignment of
// libraries to segments and of the HL7 lookup library. Made by the libraries' part; it offers the
// library choice to other parts (QvLibrarySelection).
//
// Used on the user-interface thread.

#include "libraries/ui/QvLibrarySelection.h"

#include <QObject>
#include <QPointer>

class QAction;
class QvMainFrame;
class QvMasterTables;
class QvProfileDocument;
class TQVNSettings;
class TfSLAttach;
struct QvActiveLibraries;

struct QvSegmentLibraryContext {
    QvProfileDocument& document;
    TQVNSettings& settings;
    QvActiveLibraries& libraries;
    QvMasterTables& masterTables;
};

class QvSegmentLibraryCommands : public QObject {
    Q_OBJECT
public:
    QvSegmentLibraryCommands(QvMainFrame& frame, const QvSegmentLibraryContext& context, QObject* parent = nullptr);
    ~QvSegmentLibraryCommands() override;

    // Tools
    QAction* miSelConfLib = nullptr;    // "Select Conformance Lib"
    QAction* tbLibDT = nullptr;         // "Show Active Libs"
    QAction* tbSegVu = nullptr;         // "View Segment"
    // Maint > Libraries
    QAction* ConfFileSel = nullptr;     // "Select &Conformance Files"
    QAction* miShowDT = nullptr;        // "Show Lib/Datatype Files in use"
    QAction* RestorLibBAk = nullptr;    // "Restore Library Backup"
    QAction* miSrchLib = nullptr;       // "&Search Library Files"
    QAction* miReBldLib = nullptr;      // "Rebuild Lib from Segs"
    QAction* miProfLib = nullptr;       // "Create Lib from Current Profile"
    // The profile tree's pop-up
    QAction* muSetLkp = nullptr;        // "Set HL7 Lookup Lib"
    QAction* miAssignSegLib = nullptr;  // "Assign Seg Lib"

    // The assignment window while it is open.
    QPointer<TfSLAttach> assignWindow;

    // True when the user chose with OK (the active list then replaced).
    bool ConfFileSelExecute();
    void miShowDTClick();
    void RestorLibBAkExecute();
    void miSrchLibClick();
    void miReBldLibClick();
    void miProfLibClick();
    void tbSegVuClick();
    void muSetLkpClick();
    void miAssignSegLibClick();

private:
    template <typename Result>
    QAction* make(const char* name, const QString& text, Result (QvSegmentLibraryCommands::*handler)());
    void placeActions();
    QString libraryFolder() const;

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QvActiveLibraries& libraries_;
    QvMasterTables& masterTables_;
    QvLibrarySelection selection_;
};
