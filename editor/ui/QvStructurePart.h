#pragma once
// The profile tree's reshaping commands and checks in the main window. Reshaping: cloning,
// deleting and moving an element and consolidating segment groups, in Tools/Tree Manipulation and
// on the profile tool bar, refused while the condensed view is shown. Checks: node counts, message and structure lengths (with
// their findings offered for remediation), the absolute node index, a compact node's differences
// from its library copy, the usage check, marking example values required and the value patterns
// taken again from the data type library. The counts and lengths sit in the tree's pop-up menu, the
// usage check in Tools and on the profile tool bar, the pattern update in Maint/Profiles. Also
// compiling the structure text (ebStruct) into the tree, the structure listing (sbStruct), marking a
// group or segment as a repetition, "Table to Child", adding a QIP value element, and the Delete key
// in the tree.
//
// Used on the user-interface thread.

#include "editor/ui/QvProfilePageWidgets.h"

#include <QObject>

class QAction;
class QKeyEvent;
class QvFindingList;
class QvMainFrame;
class QvProfileDocument;
struct QvActiveLibraries;
class TQVNSettings;
struct TMsgElemStats;

class QvStructurePart : public QObject {
    Q_OBJECT
public:
    // discrepancies: the list the remediation window shows. Compiling may add the default segment
    // library to the libraries and the settings.
    QvStructurePart(QvMainFrame& frame, QvProfileDocument& document, QvActiveLibraries& libraries,
                    TQVNSettings& settings, QvFindingList& discrepancies, const QvProfilePageWidgets& page,
                    QObject* parent = nullptr);
    ~QvStructurePart() override;

    QAction* CompileMessage1 = nullptr;
    QAction* miMarkSgSegasRep = nullptr;
    QAction* muTblCld = nullptr;
    QAction* aQIP = nullptr;
    QAction* tbClone = nullptr;
    QAction* DelElem = nullptr;
    QAction* EMovUp = nullptr;
    QAction* EMoveDwn = nullptr;
    QAction* ConsolidateSegGroups1 = nullptr;
    QAction* muTNC = nullptr;
    QAction* muSNC = nullptr;
    QAction* muMsgLen = nullptr;
    QAction* muStructLen = nullptr;
    QAction* muShowANode = nullptr;
    QAction* muCNDiffs = nullptr;
    QAction* muCheckUsageValidity = nullptr;
    QAction* muMER = nullptr;
    QAction* muRegexUpd = nullptr;

    void tbCloneClick();
    void DelElemExecute();
    void EMovUpExecute();
    void EMoveDwnExecute();
    void ConsolidateSegGroups1Click();
    void muTNCClick();
    void muSNCClick();
    // The lengths of the whole tree, or of the selected element's structure: corrected when
    // correct, shown unless quiet.
    void ShowMessageTreeLengths(bool correct, bool quiet);
    void ShowElementLengths(bool correct, bool quiet);
    void muShowANodeClick();
    void muCNDiffsClick();
    void tbUsageChkClick();
    void muMERClick();
    void UpdateRegexFromLibrary();

    void miMarkSgSegasRepClick();
    void muTblCldClick();
    void aQIPExecute();
    void tbMsgCompileClick();
    // The "Compile Message" button and item.
    void SetCompileMessageEnabled(bool enabled);
    void sbStructClick();
    // True when the key was swallowed: every key while the tree has nodes.
    bool ebStructKeyDown(QKeyEvent* event);
    // True when a key typed in ebStruct was answered: every key while the tree has nodes, Enter
    // always.
    bool ebStructKeyPress(QKeyEvent* event);

Q_SIGNALS:
    // A structure was compiled into a new tree (the header's query switch applies to it).
    void messageCompiled();

private:
    void makeFormActions();
    void makeReshapingActions();
    void makeTreeMenuActions();
    void makeToolActions();
    void connectCompiling();
    // The findings question of the length summaries; Yes lists the findings for remediation.
    void offerLengthFindings(const TMsgElemStats& stats);
    bool condensedViewRefuses();
    void moveSelectedElement(bool up);

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    QvActiveLibraries& libraries_;
    TQVNSettings& settings_;
    QvFindingList& discrepancies_;
    const QvProfilePageWidgets page_;
};
