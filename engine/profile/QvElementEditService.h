#pragma once
// What a change in one of the element editors does to the selected element, without the editors:
// the element is changed through its setters (with the usage and cardinality rules of the element
// model), refusals beep and say why through the calling thread's prompter, and the result tells
// the window what to show: editor texts and colours, node text and structure changes, whether the
// details are to be shown again. A window applies the result; tests read it.
//
// Every change that alters the element reports modified, so the window marks the profile modified
// (a rename or a fixed-value change alone would otherwise be dropped on close). Not thread-safe.

#include "engine/profile/QvEditorState.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/store/StorageLayer.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

class QvTree;
class QvTreeNode;
class TMsgStats;

struct QvEditorHint {
    std::optional<QString> text;
    std::optional<QvColourRole> colour;
    std::optional<bool> highlightFont;
    std::optional<bool> enabled;
    std::optional<bool> checked;
};

struct QvEditResult {
    bool refused = false;
    bool modified = false;      // the element changed
    bool showDetails = false;   // fill the editors again from the element
    bool structureRebuilt = false;
    QString structureText;      // the tree's structure text when rebuilt
    std::map<QvElementEditor, QvEditorHint> hints;
    std::optional<QString> tableFlag;        // the table label's text; empty hides it
    std::optional<bool> exampleLabelBold;

    QvEditorHint& hint(QvElementEditor e) { return hints[e]; }
};

// What the editors hold besides the one that changed.
struct QvEditorTexts {
    QString ebLen, ebLenMin, ebExample, ebTable;
    bool ckFV = false;
    bool ckRep = false;
};

// One entry of the usage box.
struct QvUsageEntry {
    TMEOption usage = meRequired;
    QString code;        // "R", or an extension's own code
    QString text;        // the display text
    bool extension = false;
};

struct QvEditSettings {
    TConformanceType conformance = mcHL7;
    bool batchMode = false;
    bool autoSGConsol = false;
    bool autoTableAssign = false;
    bool caselessRegex = true;
    QvStorageRef tables;                // the table library in use
    std::function<bool()> localTables;  // the profile has a constrained table library
};

class QvElementEditService {
public:
    explicit QvElementEditService(QvEditSettings settings) : s_(std::move(settings)) {}

    QvEditResult changeName(QvTreeNode* node, const QString& text);
    QvEditResult changeUsage(QvTreeNode* node, const QvUsageEntry& entry, const QvEditorTexts& editors);
    QvEditResult changeRepeatable(QvTreeNode* node, bool checked);
    // The cardinality boxes: a negative value is taken as 0; the details are shown again, so that
    // the boxes show what the cardinality rules made of the value.
    QvEditResult changeQuantity(QvTreeNode* node, int value);
    QvEditResult changeQuantityMin(QvTreeNode* node, int value);
    QvEditResult changeLength(QvTreeNode* node, const QvEditorTexts& editors);
    QvEditResult changeLengthMin(QvTreeNode* node, const QvEditorTexts& editors);
    QvEditResult changeTable(QvTreeNode* node, const QvEditorTexts& editors);
    QvEditResult changeExample(QvTreeNode* node, const QvEditorTexts& editors);
    QvEditResult changeFixedValue(QvTreeNode* node, const QvEditorTexts& editors);
    QvEditResult changePattern(QvTreeNode* node, const QString& pattern, const QvEditorTexts& editors);
    // Toggles the header's CaselessRegex and runs the pattern change again with the new option.
    QvEditResult toggleCaselessRegex(TMsgStats& header, QvTreeNode* node, const QString& pattern,
                                     const QvEditorTexts& editors);

    // What a double click on the example box shows: the overflow example of a primitive element
    // when it differs from the example, else nothing.
    static std::optional<QString> overflowExample(const QvTreeNode* node);

    // The data-type box's hint: "<type> - <name> ( complex)" or "( simple)".
    static QString dataTypeHint(const QString& boxText, const QString& name, bool composite);

private:
    void exampleInto(QvEditResult& r, QvTreeNode* node, QvEditorTexts editors);
    void lengthMinInto(QvEditResult& r, TMsgElement& e, const QvEditorTexts& editors);
    void fixedValueInto(QvEditResult& r, TMsgElement& e, bool checked);
    void rebuildStructure(QvEditResult& r, QvTreeNode* node);

    QvEditSettings s_;
};

namespace QvElementEdit {

// The cardinality-rules switch: with the rules in force, asks and on Yes suspends them (header and
// working flag); with the rules ignored, applies them again (the header's flag is cleared only
// while the editors are being filled). Returns the working flag afterwards.
bool switchCardinalityRules(TMsgStats& header, bool ignoring, bool editorsFilling);
// The caption of the switch's menu item for the working flag.
QString cardinalityRulesCaption(bool ignoring);

}  // namespace QvElementEdit
