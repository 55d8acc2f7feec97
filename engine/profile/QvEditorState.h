#pragma once
// What the element editors show for one node of the profile tree: for every editor whether it is
// enabled, its colour, and its content; the "Example Value" label, the table flag, the tree
// commands that depend on the element, and what the display does to the element's data link.
// QvEditorStates::computeEditorState works out all of it without a window; the main window applies
// the result to its editors (ShowElementDetails), and whatever shows an element's details can do
// the same.
//
// Colours follow the program's convention: the window colour for an editor that may be edited, the
// button-shadow colour for a disabled one, the highlight colour for a value that breaks a rule.
// An editor shown in the shadow colour is disabled.

#include "model/element/TMsgElement.h"
#include "model/store/StorageLayer.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QvTreeNode;

// The element editors, named as on the main window.
enum class QvElementEditor {
    ebName, ebDesc, cbET, cbOT, ckRep, seQuantMin, seQuant, sePos, ckPrim, ckUse, cbDT, ebLenMin, ebLen,
    ebTable, ebDLink, ebExample, ckFV, leRegex, ebRef, ebItem, memImp, memHL7, memPred,
};
constexpr int kElementEditorCount = int(QvElementEditor::memPred) + 1;

enum class QvColourRole { Window, Shadow, Highlight };

struct QvEditorShow {
    bool enabled = true;
    QvColourRole colour = QvColourRole::Window;  // the background
    bool highlightFont = false;                  // the text in the highlight colour
    QString text;     // edit boxes; the entry a drop-down box selects (empty: none); memos, lines joined by LF
    bool checked = false;  // check boxes
    int value = 0;         // spin boxes
};

// What the display needs to know beyond the node, handed in as values.
struct QvEditorContext {
    bool batchMode = false;               // batch-selection mode: the editors only collect batch values
    bool ignoreCardinalityRules = false;  // the window's working flag that suspends the cardinality rules
    bool hl7FolderKnown = false;          // the HL7 lookup documentation folder is known
    bool comparisonMode = false;
    // The node count of the data-link window's data-source tree; none while no such tree is loaded.
    std::optional<int> dataTreeNodes;
    bool autoAdjustLength = false;        // the setting AutoAdjMaxLen, for the length getters
    QvStorageRef tables;                  // the table library in use (the profile header's HL7TableStg)
    // Whether the profile has a constrained table library of its own; asked only for a table the
    // library in use lacks (finding out may read the profile file). Empty: it has none.
    std::function<bool()> localTables;
    bool caselessRegex = true;            // the profile header's CaselessRegex
    // The entries of the usage box that stand for usage extensions (an extended profile's).
    QStringList extensionUsages;
};

struct QvEditorState {
    // False for no node, a node without an element and batch-selection mode: the editors are left
    // as they are.
    bool fills = false;
    std::array<QvEditorShow, kElementEditorCount> editors;
    QvEditorShow& operator[](QvElementEditor e) { return editors[size_t(e)]; }
    const QvEditorShow& operator[](QvElementEditor e) const { return editors[size_t(e)]; }

    int stateImage = -1;          // the node's state image: the repetition mark, or none
    bool exampleLabelBold = false;  // "Example Value": a required element without an example
    QString tableFlag;            // the table label's text in the highlight colour; empty: hidden
    bool hl7LookupEnabled = false;  // the tree pop-up "HL7 Lookup"
    bool addQipEnabled = false;     // the tree action "Add QIP Value"
    // The data link: the index the value source keeps after the display, and the data-source node
    // the data-link window selects (-1 none).
    int linkIndex = -1;
    int dataNodeToSelect = -1;
    QString dataLinkBoxText;      // the data-link window's link box: the node text of a primitive
    bool compareAttributes = false;  // comparison mode: the node is compared with its comparison node
};

namespace QvEditorStates {

// The state of the editors for node. Reads the element; the length getters keep their own rule
// (a minimum above the maximum is stored corrected). Nothing else of the element changes: the
// caller applies linkIndex.
QvEditorState computeEditorState(QvTreeNode* node, const QvEditorContext& context);

// A note's comma text as the memo shows it, one line per entry.
QString noteLines(const QString& commaText);

}  // namespace QvEditorStates
