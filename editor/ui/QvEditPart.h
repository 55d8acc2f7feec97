#pragma once
// The element editors of the profile page: their change handlers (through QvElementEditService),
// the enter handlers that mark the profile modified, the segment name's key rule, the data type
// change and its hint, replicates, the regular expression's pop-up, the attribute references, the
// cardinality-rules switch ("Tools"), the tree's "Refresh", "Mark Batch", and batch selection: while several nodes
// are selected the editors collect values that are applied to every selected element. The editors
// belong to the window; the part reaches them through the element editor panel and the profile
// page's widgets.
//
// Offers QvEditCommands to the other parts. Used on the user-interface thread.

#include "editor/QvBatchValues.h"
#include "editor/ui/QvEditCommands.h"
#include "editor/ui/QvProfilePageWidgets.h"
#include "engine/profile/QvElementEditService.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QColor;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QLineEdit;
class QTimer;
class QWidget;
class QvElementEditorPanel;
class QvMainFrame;
class QvProfileDocument;
class QvTreeNode;
class TMsgElement;
class TQVNSettings;
struct QvActiveLibraries;
struct QvElementEditorWidgets;
struct QvFieldInsertion;
class QvProgramSwitches;

class QvEditPart : public QObject {
    Q_OBJECT
public:
    QvEditPart(QvMainFrame& frame, QvProfileDocument& document, const TQVNSettings& settings,
               const QvActiveLibraries& libraries, const QvProgramSwitches& switches, QvElementEditorPanel& panel,
               const QvProfilePageWidgets& page, QObject* parent = nullptr);
    ~QvEditPart() override;

    static constexpr int kDataTypeHintInterval = 500;
    // The regular-expression library's section of the options dialog's "Constants" page: its grid
    // and delete button, which the dialog binds by name.
    static QWidget* makeOptionsSection();

    void cbETEnter(QWidget* box);
    void ClearNoteEditors();
    void TreeRefreshExecute();
    // A repetition of the field node directly after it, built from the editors' values.
    QvTreeNode* AddReplicate(QvTreeNode* node);
    // The node replaced by a field of the data type built from the editors' values; selected.
    QvTreeNode* ChangeElementDataType(QvTreeNode* node, const QString& dataType);
    void ApplyCardRules1Click();
    void ToolsClick();
    // In batch-selection mode the attribute's label, the element's name and the value as a
    // message; otherwise the reference index of the label's kind.
    void ShowAttributeReference(const QString& label, const QString& value);
    // The leRegex pop-up's "Regex Lookup": a chosen expression becomes the pattern.
    void RegexLookup();
    // The leRegex pop-up's "Caseless Regex".
    void ToggleCaselessRegex();

    // The editors' exits: the edit box left last takes the keys typed in the tree.
    void ebDescExit(QWidget* sender);
    void ebNameExit();

    // ---- batch selection ----
    // The batch values as the editors hold them.
    QvBatchValues BatchValues() const;
    bool BatchValuesEntered() const;
    // Applies the editors' batch values to the selected nodes and leaves the mode; false when
    // refused (the mode stays on).
    bool ApplyBatchParameters();
    void tbBatchSelClick();
    void EnterBatchSelection();
    void LeaveBatchSelection();
    // Releasing the mouse with several nodes selected and batch values given applies them.
    void tvMsgMouseUp(QMouseEvent* event);
    // Several nodes are selected: the editors collect batch values instead of editing one element.
    bool BatchSelection = false;

    QAction* ApplyCardRules1 = nullptr;
    // "Mark Batch", "Apply Batch Mods" (disabled: the editors apply the batch) and "Refresh Tree View".
    QAction* tbBatchSel = nullptr;
    QAction* tbBatchApply = nullptr;
    QAction* TreeRefresh = nullptr;
    QLabel* stDT = nullptr;                // the data type hint beside the open data type list
    QPointer<QLineEdit> LastEditBox;       // the element edit box that lost the focus last

private:
    void makeTreeActions();
    void connectBatchEditors();
    void connectEditors();
    void hookTableLookup();
    void takeTableValue(const QString& table, const QString& example);
    void connectReferences();
    void connectPopUps();
    void addCardinalitySwitch();
    void onEditorEntered(QWidget* now);
    void onFocusChanged(QWidget* old);
    bool batchSelection() const;
    bool editorsFilling() const;
    void setEditorsFilling(bool filling);
    QColor highlight() const;
    QvElementEditService editService() const;
    QvEditorTexts editorTexts() const;
    QvTreeNode* editedNode() const;
    void applyEdit(const QvEditResult& result, QvTreeNode* node);
    // After an edit the element is judged again against its pair; in comparison mode its editors
    // are coloured again (recolour off when the details were just shown, which colours them).
    void recompareElement(QvTreeNode* node, bool recolour = true);
    void runEdit(QvEditResult (QvElementEditService::*change)(QvTreeNode*, const QvEditorTexts&));
    bool ebNameKeyPress(QKeyEvent* event);
    void ebNameChange(const QString& text);
    void cbOTChange(int index);
    void ckRepClick(bool checked);
    void ckPrimClick();
    void ckPrimExit();
    void ebExampleDblClick();
    void ckUseClick(bool checked);
    void setAttribute(QvTreeNode* node, const std::function<void(TMsgElement&)>& set);
    void leRegexChange(const QString& text);
    QvFieldInsertion fieldValuesFromEditors() const;
    void cbDTChange(const QString& dataType);
    void startDataTypeHint();
    void stopDataTypeHint();
    void showDataTypeHint();

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    const TQVNSettings& settings_;
    const QvActiveLibraries& libraries_;
    const QvProgramSwitches& switches_;
    QvElementEditorPanel& panel_;
    const QvElementEditorWidgets& w_;
    const QvProfilePageWidgets page_;
    QTimer* dataTypeHintTimer_ = nullptr;
    QvEditCommands commands_;
};
