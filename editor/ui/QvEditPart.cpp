/*
 * Connects the element editors and the page's header boxes to the selected tree node. Each edit
 * first asks editedNode, which gives nothing while the editors are being filled or during batch
 * selection. It then builds a fresh QvElementEditService from the current header and the settings,
 * and applyEdit carries the resulting QvEditResult to the panel, the structure box, the modified
 * flag and the comparison colouring. Batch selection is a separate mode: EnterBatchSelection
 * clears and restricts the editors, BatchValues collects what is typed, ApplyBatchParameters
 * applies it to the tree's selection, and LeaveBatchSelection restores the editors and refreshes
 * the tree. Tree and Tools menu actions, a data type hint beside the open type list and
 * focus-based enter and exit handlers are added as well. QvEditCommands and a table-value hook are
 * offered through the frame's registry and taken back when this part is destroyed.
 */
#include "editor/ui/QvEditPart.h"

#include "editor/ui/QvElementEditing.h"
#include "editor/ui/TfRegLookup.h"
#include "engine/profile/ElementInsertion.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvTableValueHooks.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "platform/widgets/QvComparisonService.h"
#include "platform/widgets/QvEventFilter.h"
#include "platform/widgets/QvHighlightColour.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvNotesService.h"
#include "platform/widgets/QvWidgetHelpers.h"
#include "profileview/ui/QvElementEditorPanel.h"
#include "profileview/ui/QvProfileTreeView.h"

#include "ui_fRegexOptionsSection.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>

namespace {

// The filter is parented to owner and acts only on key presses; a true answer from the filter
// swallows the key.
void onKeyPress(QWidget* widget, QObject* owner, std::function<bool(QKeyEvent*)> filter) {
    widget->installEventFilter(new QvEventFilter(owner, [filter = std::move(filter)](QEvent* event) {
        return event->type() == QEvent::KeyPress && filter(static_cast<QKeyEvent*>(event));
    }));
}

}  // namespace

// Registered as a factory under "tsConst": each call builds a fresh, parentless section that the
// caller owns.
QWidget* QvEditPart::makeOptionsSection() {
    auto* section = new QWidget;
    Ui::fRegexOptionsSection form;
    form.setupUi(section);
    return section;
}

QvEditPart::QvEditPart(QvMainFrame& frame, QvProfileDocument& document, const TQVNSettings& settings,
                       const QvActiveLibraries& libraries, const QvProgramSwitches& switches,
                       QvElementEditorPanel& panel, const QvProfilePageWidgets& page, QObject* parent)
    : QObject(parent), frame_(frame), document_(document), settings_(settings), libraries_(libraries),
      switches_(switches), panel_(panel), w_(panel.widgets()), page_(page) {
    // makeTreeActions has to run first, because connectBatchEditors connects tbBatchSel, which
    // makeTreeActions creates.
    makeTreeActions();
    // Before the editors' own handlers: a batch is applied before they see the change.
    connectBatchEditors();
    connectEditors();
    connectReferences();
    connectPopUps();
    addCardinalitySwitch();
    frame.addOptionsSection(QStringLiteral("tsConst"), &QvEditPart::makeOptionsSection);
    // The exit of the widget that loses the focus is handled before the entry of the one that
    // gains it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        onFocusChanged(old);
        onEditorEntered(now);
    });
    // The hint label sits in cbDT's parent widget and stays hidden except while the type list is
    // open.
    stDT = new QLabel(w_.cbDT->parentWidget());
    stDT->setObjectName(QStringLiteral("stDT"));
    stDT->hide();
    // The filter watches the popup view of the type list and returns false, so the view still gets
    // its show and hide events.
    w_.cbDT->view()->installEventFilter(new QvEventFilter(this, [this](QEvent* event) {
        if (event->type() == QEvent::Show)
            startDataTypeHint();
        else if (event->type() == QEvent::Hide)
            stopDataTypeHint();
        return false;
    }));
    dataTypeHintTimer_ = new QTimer(this);
    // While the list is open, the timer refreshes the hint at each interval, so it follows the
    // highlighted row.
    dataTypeHintTimer_->setInterval(kDataTypeHintInterval);
    connect(dataTypeHintTimer_, &QTimer::timeout, this, &QvEditPart::showDataTypeHint);
    // Each command calls back into this part; the set is offered only after every editor is
    // connected and is withdrawn in the destructor.
    commands_.addReplicate = [this](QvTreeNode* node) { return AddReplicate(node); };
    commands_.clearNoteEditors = [this] { ClearNoteEditors(); };
    commands_.lastEditBox = [this] { return LastEditBox.data(); };
    commands_.changeFixedValue = [this] { runEdit(&QvElementEditService::changeFixedValue); };
    commands_.fieldValues = [this] { return fieldValuesFromEditors(); };
    commands_.inUseChecked = [this] { return w_.ckUse->isChecked(); };
    frame_.offer(&commands_);
    hookTableLookup();
}

QvEditPart::~QvEditPart() {
    // The table hook and the tree's mouse-up hook are cleared, so neither calls into this part
    // after it is destroyed.
    frame_.withdraw(&commands_);
    if (auto* hooks = frame_.find<QvTableValueHooks>())
        hooks->storeValue = nullptr;
    page_.tvMsg->events.mouseUp = nullptr;
}

// The table field's double click opens the table lookup on its text; a code chosen there comes
// back through storeValue.
void QvEditPart::hookTableLookup() {
    // The filter returns false, so the box still gets its own double click; nothing opens when the
    // lookup hook is missing or unset.
    w_.ebTable->installEventFilter(new QvEventFilter(this, [this](QEvent* event) {
        auto* hooks = frame_.find<QvTableValueHooks>();
        if (event->type() == QEvent::MouseButtonDblClick && hooks && hooks->ShowTableLookup)
            hooks->ShowTableLookup(w_.ebTable->text());
        return false;
    }));
    // The storeValue hook is installed only when the hooks are registered at construction.
    if (auto* hooks = frame_.find<QvTableValueHooks>())
        hooks->storeValue = [this](const QString& table, const QString& example) { takeTableValue(table, example); };
}

// As if typed: setting the texts emits no edit, so each change is run as the box's own.
void QvEditPart::takeTableValue(const QString& table, const QString& example) {
    // The example is set before the table; runEdit skips both while no element is being edited,
    // but the texts are set anyway.
    w_.ebExample->setText(example);
    runEdit(&QvElementEditService::changeExample);
    w_.ebTable->setText(table);
    runEdit(&QvElementEditService::changeTable);
    // The fixed-value box is enabled only when the example that came back is not empty.
    if (!example.isEmpty())
        w_.ckFV->setEnabled(true);
}

// "Mark Batch" and "Apply Batch Mods" before the tree pop-up's separator "sepTreeView", "Refresh Tree
// View" first after it and last in Tools/Tree Manipulation.
void QvEditPart::makeTreeActions() {
    tbBatchSel = QvWindows::namedAction(QStringLiteral("tbBatchSel"), QStringLiteral("Mark Batch"), this);
    tbBatchApply = QvWindows::namedAction(QStringLiteral("tbBatchApply"), QStringLiteral("Apply Batch Mods"), this);
    TreeRefresh = QvWindows::namedAction(QStringLiteral("TreeRefresh"), QStringLiteral("Refresh Tree View"), this);
    // "Apply Batch Mods" has no action of its own: the batch is applied by the editors.
    tbBatchApply->setEnabled(false);
    tbBatchApply->setToolTip(QStringLiteral("Batch changes apply as the element editors are edited"));
    connect(TreeRefresh, &QAction::triggered, this, &QvEditPart::TreeRefreshExecute);
    QMenu* tree = frame_.menu(QStringLiteral("Tree"));
    // The two batch actions go just before the separator; inserting before the action that follows
    // the separator puts Refresh first after it.
    tree->insertActions(QvWindows::findAction(tree, QStringLiteral("sepTreeView")), {tbBatchSel, tbBatchApply});
    tree->insertAction(QvWindows::actionAfter(tree, QStringLiteral("sepTreeView")), TreeRefresh);
    frame_.menu(QStringLiteral("Tools/Tree Manipulation"))->addAction(TreeRefresh);
}

// Batch selection: each pair of boxes excludes itself; the boxes, the lists, Enter in the length,
// reference and pattern boxes and a double click there apply the batch.
void QvEditPart::connectBatchEditors() {
    connect(tbBatchSel, &QAction::triggered, this, &QvEditPart::tbBatchSelClick);
    // A click that checks a box unchecks its partner, and a click that unchecks it leaves the
    // partner alone. The NO boxes pass true, so they apply the batch even while the editors count
    // as filling.
    const auto pair = [this](QAbstractButton* box, QAbstractButton* partner, bool whileFilling) {
        connect(box, &QAbstractButton::clicked, this, [this, box, partner, whileFilling] {
            if (box->isChecked())
                partner->setChecked(false);
            if (BatchSelection && (whileFilling || !editorsFilling()))
                ApplyBatchParameters();
        });
    };
    // For example, checking ckRep unchecks ckNORep, and checking ckNORep then unchecks ckRep.
    pair(w_.ckRep, page_.ckNORep, false);
    pair(w_.ckUse, page_.ckNOUse, false);
    pair(w_.ckFV, page_.ckNOFV, false);
    pair(page_.ckNORep, w_.ckRep, true);
    pair(page_.ckNOUse, w_.ckUse, true);
    pair(page_.ckNOFV, w_.ckFV, true);
    // activated fires only on the user's choice, not when the program sets the index, so clearing
    // the lists applies nothing.
    for (QComboBox* list : {w_.cbOT, w_.cbDT})
        connect(list, &QComboBox::activated, this, [this] {
            if (BatchSelection)
                ApplyBatchParameters();
        });
    const auto isEnter = [](QEvent* event) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    };
    for (QLineEdit* box : {w_.ebLen, w_.ebLenMin, w_.ebRef, w_.leRegex})
        box->installEventFilter(new QvEventFilter(this, [this, isEnter](QEvent* event) {
            // Outside batch selection every event reaches the box unchanged.
            if (!BatchSelection)
                return false;
            // Enter applies when the key is released.
            if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && isEnter(event)) {
                if (event->type() == QEvent::KeyRelease)
                    ApplyBatchParameters();
                return true;
            }
            if (event->type() != QEvent::MouseButtonDblClick)
                return false;
            ApplyBatchParameters();
            return true;
        }));
    // A mouse-up on the tree can apply the batch to a multiple selection; the destructor clears
    // this hook.
    page_.tvMsg->events.mouseUp = [this](QMouseEvent* e) { tvMsgMouseUp(e); };
}

// Edits only: the editors are also filled and emptied by the program, which changes no element.
void QvEditPart::connectEditors() {
    onKeyPress(w_.ebName, this, [this](QKeyEvent* e) { return ebNameKeyPress(e); });
    onKeyPress(w_.ebTable, this, [this](QKeyEvent* e) {
        // A single lower-case letter is inserted upper-cased and the original key is swallowed;
        // for example, "h" inserts "H". Any other key passes through.
        const QString text = e->text();
        if (text.size() != 1 || !text.at(0).isLower())
            return false;
        w_.ebTable->insert(text.toUpper());
        return true;
    });
    connect(w_.ebName, &QLineEdit::textEdited, this, &QvEditPart::ebNameChange);
    connect(w_.cbOT, &QComboBox::activated, this, &QvEditPart::cbOTChange);
    connect(w_.ckRep, &QCheckBox::clicked, this, &QvEditPart::ckRepClick);
    connect(w_.ckPrim, &QCheckBox::clicked, this, &QvEditPart::ckPrimClick);
    connect(w_.ckFV, &QCheckBox::clicked, this, [this] { runEdit(&QvElementEditService::changeFixedValue); });
    connect(w_.ebLen, &QLineEdit::textEdited, this, [this] { runEdit(&QvElementEditService::changeLength); });
    connect(w_.ebLenMin, &QLineEdit::textEdited, this, [this] { runEdit(&QvElementEditService::changeLengthMin); });
    connect(w_.ebTable, &QLineEdit::textEdited, this, [this] { runEdit(&QvElementEditService::changeTable); });
    connect(w_.ebExample, &QLineEdit::textEdited, this, [this] { runEdit(&QvElementEditService::changeExample); });
    connect(w_.leRegex, &QLineEdit::textEdited, this, &QvEditPart::leRegexChange);
    // A spin box reports the program's own setting as a change too: editedNode() answers none
    // while the editors are filled, and the panel's emptying and hints set them without signals.
    // A typed number counts once it is complete: the rules would rewrite "12" after its "1".
    w_.seQuant->setKeyboardTracking(false);
    w_.seQuantMin->setKeyboardTracking(false);
    // Quantities go through the edit service directly rather than through runEdit, because the new
    // value comes from the signal.
    connect(w_.seQuant, &QSpinBox::valueChanged, this, [this](int value) {
        if (QvTreeNode* node = editedNode())
            applyEdit(editService().changeQuantity(node, value), node);
    });
    connect(w_.seQuantMin, &QSpinBox::valueChanged, this, [this](int value) {
        if (QvTreeNode* node = editedNode())
            applyEdit(editService().changeQuantityMin(node, value), node);
    });
    w_.ebExample->installEventFilter(new QvEventFilter(this, [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick)
            ebExampleDblClick();
        return false;
    }));
    w_.ckPrim->installEventFilter(new QvEventFilter(this, [this](QEvent* event) {
        if (event->type() == QEvent::FocusOut)
            ckPrimExit();
        return false;
    }));
    // The handler receives the item's text at the activated index.
    connect(w_.cbDT, &QComboBox::activated, this, [this](int index) { cbDTChange(w_.cbDT->itemText(index)); });
    connect(w_.ckUse, &QCheckBox::clicked, this, &QvEditPart::ckUseClick);
    connect(w_.ebRef, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QvTreeNode* node = editedNode(); node && !batchSelection())
            setAttribute(node, [&](TMsgElement& e) { e.SetReference(text); });
    });
    // Also the program's own setting outside filling: the add-segment window hands its
    // description to the element through this box.
    connect(w_.ebDesc, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A description or item number is stored in the element and the element is compared again
        // at once.
        if (QvTreeNode* node = editedNode()) {
            setAttribute(node, [&](TMsgElement& e) { e.SetDescription(text); });
            recompareElement(node);
        }
    });
    connect(w_.ebItem, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QvTreeNode* node = editedNode()) {
            setAttribute(node, [&](TMsgElement& e) { e.SetItemNo(text); });
            recompareElement(node);
        }
    });
}

// A right click on an attribute's editor shows its reference (ebLen: only in batch mode).
void QvEditPart::connectReferences() {
    // The value is read from the selected element at click time; with no element selected, the
    // right click does nothing.
    const auto reference = [this](QWidget* editor, const QString& label, std::function<QString(const TMsgElement&)> value) {
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this, [this, label, value] {
            if (const TMsgElement* e = TMsgElement::Of(document_.MsgTree.selected()))
                ShowAttributeReference(label, value(*e));
        });
    };
    const auto yesNo = [](bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); };
    reference(w_.cbOT, QStringLiteral("Optionality"), [](const TMsgElement& e) { return QvUsage::code(e.Optionality()); });
    reference(w_.ckRep, QStringLiteral("Repeatability"), [yesNo](const TMsgElement& e) { return yesNo(e.Repeatable()); });
    reference(w_.ckUse, QStringLiteral("In Use"), [yesNo](const TMsgElement& e) { return yesNo(e.InUse()); });
    reference(w_.cbDT, QStringLiteral("Data Type"), [](const TMsgElement& e) { return e.DataType(); });
    reference(w_.ebRef, QStringLiteral("Reference"), [](const TMsgElement& e) { return e.Reference(); });
    w_.ebLen->setContextMenuPolicy(Qt::CustomContextMenu);
    // Outside batch mode, or with no selected element, the box's standard menu pops up instead and
    // deletes itself on close.
    connect(w_.ebLen, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const TMsgElement* e = TMsgElement::Of(document_.MsgTree.selected());
        if (batchSelection() && e)
            ShowAttributeReference(QStringLiteral("Length"), QString::number(e->Length()));
        else if (QMenu* menu = w_.ebLen->createStandardContextMenu()) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(w_.ebLen->mapToGlobal(pos));
        }
    });
}

void QvEditPart::connectPopUps() {
    w_.leRegex->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w_.leRegex, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu is a local run modally; the caseless item shows the header's flag, and
        // dismissing the menu chooses neither item.
        QMenu menu(w_.leRegex);
        QAction* caseless = menu.addAction(QStringLiteral("Caseless Regex"));
        caseless->setCheckable(true);
        const TMsgStats* header = document_.CurrentHeader();
        caseless->setChecked(header && header->CaselessRegex);
        QAction* lookup = menu.addAction(QStringLiteral("Regex Lookup"));
        QAction* chosen = menu.exec(w_.leRegex->mapToGlobal(pos));
        if (chosen == caseless)
            ToggleCaselessRegex();
        else if (chosen == lookup)
            RegexLookup();
    });
}

// "Ignore Cardinality Rules" heads the Tools menu, before "Tree Manipulation".
void QvEditPart::addCardinalitySwitch() {
    // The action stays disabled until ToolsClick finds a non-empty tree.
    ApplyCardRules1 = new QAction(QStringLiteral("Ignore Cardinality Rules"), this);
    ApplyCardRules1->setObjectName(QStringLiteral("ApplyCardRules1"));
    ApplyCardRules1->setEnabled(false);
    QMenu* tools = frame_.menu(QStringLiteral("Tools"));
    QAction* treeManipulation = nullptr;
    // The submenu is found by its object name; if several match, the last one wins, and with no
    // match the action is appended at the end.
    for (QAction* action : tools->actions())
        if (action->menu() && action->menu()->objectName() == u"muTreeManip")
            treeManipulation = action;
    tools->insertAction(treeManipulation, ApplyCardRules1);
    connect(ApplyCardRules1, &QAction::triggered, this, &QvEditPart::ApplyCardRules1Click);
    // The action's state and caption are updated each time the Tools menu opens.
    connect(tools, &QMenu::aboutToShow, this, &QvEditPart::ToolsClick);
}

// ---- enter and exit handlers ---------------------------------------------------------------------------

void QvEditPart::cbETEnter(QWidget*) {
    // Entering one of the combo boxes marks the profile modified.
    frame_.markModified();
    // The comparison mode shows the box's attribute on entering it (its focus filter).
}

// Entering an editor marks the profile modified and offers Save.
void QvEditPart::onEditorEntered(QWidget* now) {
    if (!now)
        return;
    QWidget* entered = now;
    // Focus on the line edit inside a combo box walks up to the combo itself; for example, the
    // edit line of cbOT counts as cbOT.
    while (entered && entered->parentWidget() && qobject_cast<QComboBox*>(entered->parentWidget()))
        entered = entered->parentWidget();
    if (entered == w_.cbET || entered == w_.cbOT || entered == w_.cbDT) {
        cbETEnter(entered);
        return;
    }
    // Null entries are skipped; isAncestorOf also catches the inner widgets, such as a spin box's
    // line.
    const QWidget* editors[] = {page_.ebSpecname, page_.ebOrg,      page_.ebVer,  page_.ebStatus, page_.ebMT,
                                page_.ebOC,       page_.ebStruct,   page_.ebET,   page_.ebEDesc,  page_.ebSver,
                                page_.ebStructID, w_.seQuant,       w_.ebTable,   w_.ckRep,       w_.ckUse,
                                w_.seQuantMin,    w_.ebExample,     w_.ebLen,     w_.ebDesc,      w_.memImp,
                                w_.memPred,       w_.ebRef,         w_.ebItem,    w_.memHL7,      w_.leRegex,
                                w_.ebLenMin};
    for (const QWidget* editor : editors)
        if (entered == editor || (editor && editor->isAncestorOf(entered))) {
            frame_.markModified();
            return;
        }
}

// A focus that leaves one of the editors (or a part of it, as the line of a combo box) is its exit.
void QvEditPart::onFocusChanged(QWidget* old) {
    // Each editor is looked up in the panel on every focus change rather than stored.
    static const QvElementEditor kExits[] = {
        QvElementEditor::cbET,    QvElementEditor::cbOT,      QvElementEditor::seQuant,  QvElementEditor::cbDT,
        QvElementEditor::ebTable, QvElementEditor::ckRep,     QvElementEditor::ckUse,    QvElementEditor::ebDLink,
        QvElementEditor::ebExample, QvElementEditor::ebLen,   QvElementEditor::ebDesc,   QvElementEditor::memImp,
        QvElementEditor::memPred, QvElementEditor::ebRef,     QvElementEditor::ckFV,     QvElementEditor::ebItem,
        QvElementEditor::memHL7,  QvElementEditor::leRegex,   QvElementEditor::ebLenMin,
    };
    if (!old)
        return;
    // ebName has its own exit handler, which can rebuild the structure text.
    if (old == w_.ebName) {
        ebNameExit();
        return;
    }
    for (QvElementEditor e : kExits) {
        QWidget* editor = panel_.editor(e);
        if (old == editor || editor->isAncestorOf(old)) {
            // The editor itself is passed, not its inner widget, so a combo, spin box, memo or
            // check box leaves LastEditBox null.
            ebDescExit(editor);
            return;
        }
    }
}

// qobject_cast gives null for any editor that is not a QLineEdit, which matches the lastEditBox
// contract.
void QvEditPart::ebDescExit(QWidget* sender) { LastEditBox = qobject_cast<QLineEdit*>(sender); }

void QvEditPart::ebNameExit() {
    const TMsgElement* element = TMsgElement::Of(document_.MsgTree.selected());
    // Only after leaving a segment's name is the structure text rebuilt from the tree's first
    // node.
    if (element && element->Kind() == meSeg)
        page_.ebStruct->setText(StructureTextFromTree(document_.MsgTree.first()));
    LastEditBox = w_.ebName;
}

// ---- change handlers ----------------------------------------------------------------------------------

bool QvEditPart::batchSelection() const { return BatchSelection; }

bool QvEditPart::editorsFilling() const {
    const QvElementEditing* editing = frame_.find<QvElementEditing>();
    return editing && editing->filling();
}

void QvEditPart::setEditorsFilling(bool filling) {
    if (const QvElementEditing* editing = frame_.find<QvElementEditing>())
        editing->setFilling(filling);
}

QColor QvEditPart::highlight() const { return QvHighlight::colour(settings_.HiliteColor); }

QvElementEditService QvEditPart::editService() const {
    // The service is built anew on each call, so conformance, table and regex settings take effect
    // on the next edit; without a header it keeps its defaults.
    QvEditSettings s;
    if (const TMsgStats* header = document_.CurrentHeader()) {
        s.conformance = header->ConformanceType();
        s.tables = header->HL7TableStg;
        s.caselessRegex = header->CaselessRegex;
        // The header pointer is captured, and its local tables are checked when the service asks,
        // not when the service is built.
        s.localTables = [header] { return header->HasLocTable() == mlcYes; };
    }
    s.batchMode = batchSelection();
    s.autoSGConsol = settings_.AutoSGConsol;
    s.autoTableAssign = settings_.AutoTableAssign;
    return QvElementEditService(s);
}

QvEditorTexts QvEditPart::editorTexts() const {
    // A snapshot of the boxes that the edit service rules read alongside the single value being
    // changed.
    QvEditorTexts t;
    t.ebLen = w_.ebLen->text();
    t.ebLenMin = w_.ebLenMin->text();
    t.ebExample = w_.ebExample->text();
    t.ebTable = w_.ebTable->text();
    t.ckFV = w_.ckFV->isChecked();
    t.ckRep = w_.ckRep->isChecked();
    return t;
}

// The node an editor changes: none while the editors are being filled.
// In batch-selection mode the editors collect batch values: no single element is edited.
QvTreeNode* QvEditPart::editedNode() const {
    return editorsFilling() || batchSelection() ? nullptr : document_.MsgTree.selected();
}

void QvEditPart::applyEdit(const QvEditResult& result, QvTreeNode* node) {
    // The panel shows the result with the settings' highlight colour, and the structure box
    // changes only when the structure was rebuilt.
    panel_.applyEdit(result, highlight());
    if (result.structureRebuilt)
        page_.ebStruct->setText(result.structureText);
    // A change of the element is kept like any edit: Save is offered and closing asks.
    if (result.modified)
        frame_.markModified();
    // When the details are about to be shown again, the recolouring is skipped here. A null node,
    // as a name change passes, never reshows the details and falls back to the edited node for the
    // comparison.
    const bool showDetails = result.showDetails && node;
    recompareElement(node ? node : editedNode(), !showDetails);
    if (showDetails)
        frame_.showElementDetails(node);
}

void QvEditPart::recompareElement(QvTreeNode* node, bool recolour) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return;
    // A paired element compares again; an unpaired one would list every key as "(np)".
    if (e->ComparisonNode())
        e->SetComparisonNode(e->ComparisonNode());
    const QvComparisonService* comparison = frame_.find<QvComparisonService>();
    // Recolouring needs a registered comparison service that is switched on.
    if (recolour && comparison && comparison->comparisonOn())
        comparison->compareNodeAttributes(node);
}

// change is a member of the edit service called on a fresh service; nothing happens while no
// element is being edited.
void QvEditPart::runEdit(QvEditResult (QvElementEditService::*change)(QvTreeNode*, const QvEditorTexts&)) {
    QvTreeNode* node = editedNode();
    if (!node)
        return;
    QvElementEditService service = editService();
    applyEdit((service.*change)(node, editorTexts()), node);
}

bool QvEditPart::ebNameKeyPress(QKeyEvent* event) {
    const TMsgElement* element = TMsgElement::Of(document_.MsgTree.selected());
    const QString text = event->text();
    // Only a single printable key typed into a segment's name is handled here; everything else
    // passes through.
    if (!element || element->Kind() != meSeg || text.size() != 1 || !text.at(0).isPrint())
        return false;
    // The service returns the character to insert at the cursor, or a null character to reject the
    // key. The original key is swallowed either way.
    const QChar key = QvInsertion::checkSegmentMnemonicKey(text.at(0), w_.ebName->cursorPosition());
    if (!key.isNull())
        w_.ebName->insert(QString(key));
    return true;
}

void QvEditPart::ebNameChange(const QString& text) {
    if (QvTreeNode* node = editedNode())
        applyEdit(editService().changeName(node, text), nullptr);
}

void QvEditPart::cbOTChange(int index) {
    QvTreeNode* node = editedNode();
    // A negative index means nothing is chosen, and it changes nothing.
    if (!node || index < 0)
        return;
    QvUsageEntry entry;
    entry.usage = TMEOption(w_.cbOT->itemData(index).toInt());
    entry.text = w_.cbOT->itemText(index);
    // An extension usage is recognised by data stored under UserRole + 1, which also supplies its
    // code; other usages take the standard code of their usage value.
    entry.extension = w_.cbOT->itemData(index, Qt::UserRole + 1).isValid();
    entry.code = entry.extension ? w_.cbOT->itemData(index, Qt::UserRole + 1).toString() : QvUsage::code(entry.usage);
    applyEdit(editService().changeUsage(node, entry, editorTexts()), node);
}

void QvEditPart::ckRepClick(bool checked) {
    if (QvTreeNode* node = editedNode())
        applyEdit(editService().changeRepeatable(node, checked), node);
}

// The box only shows the element's flag: a click is taken back.
void QvEditPart::ckPrimClick() {
    const TMsgElement* element = TMsgElement::Of(document_.MsgTree.selected());
    const bool primitive = element && element->IsPrimitive();
    w_.ckPrim->setChecked(primitive);
    w_.ebDLink->setEnabled(primitive);
}

// The box shows the element's flag again after every click, so storing it changes nothing.
void QvEditPart::ckPrimExit() {
    if (TMsgElement* element = editedNode() ? TMsgElement::Of(editedNode()) : nullptr)
        element->SetIsPrimitive(w_.ckPrim->isChecked());
}

void QvEditPart::ebExampleDblClick() {
    // A message is shown only when the service reports an overflow for the selected element.
    if (const std::optional<QString> overflow = QvElementEditService::overflowExample(document_.MsgTree.selected()))
        frame_.prompter().showMessage(*overflow);
}

void QvEditPart::leRegexChange(const QString& text) {
    QvTreeNode* node = editedNode();
    if (!node)
        return;
    QvElementEditService service = editService();
    applyEdit(service.changePattern(node, text, editorTexts()), node);
}

void QvEditPart::ToggleCaselessRegex() {
    TMsgStats* header = document_.CurrentHeader();
    // The selected node is used rather than editedNode, so the toggle runs even while the editors
    // are filling or in batch mode.
    QvTreeNode* node = document_.MsgTree.selected();
    if (!header || !node)
        return;
    QvElementEditService service = editService();
    applyEdit(service.toggleCaselessRegex(*header, node, w_.leRegex->text(), editorTexts()), node);
}

// The profile is marked modified whenever an element exists, even if the value is unchanged.
void QvEditPart::setAttribute(QvTreeNode* node, const std::function<void(TMsgElement&)>& set) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return;
    set(*e);
    frame_.markModified();
}

void QvEditPart::ckUseClick(bool checked) {
    QvTreeNode* node = editedNode();
    if (!node)
        return;
    // The tree's links are counted again after the in-use flag changes.
    setAttribute(node, [checked](TMsgElement& e) {
        e.SetInUse(checked);
        RecountTreeLinks(e);
    });
    // The box's click also shows its attribute's difference (the comparison mode's click hook).
    recompareElement(node);
}

void QvEditPart::ShowAttributeReference(const QString& label, const QString& value) {
    const TMsgElement* e = TMsgElement::Of(document_.MsgTree.selected());
    // In batch mode the value is shown as a message instead, for example "Length for PID = 5".
    if (batchSelection()) {
        frame_.prompter().showMessage(label + QStringLiteral(" for ") + (e ? e->Name() : QString()) +
                                      QStringLiteral(" = ") + value);
        return;
    }
    // The label picks the notes index kind: Optionality 1, Repeatability 2, Data Type 4, Reference
    // 8. Any other label, such as "In Use", gives 0.
    static const std::pair<const char*, int> kKinds[] = {
        {"Optionality", 1}, {"Repeatability", 2}, {"Data Type", 4}, {"Reference", 8}};
    int kind = 0;
    for (const auto& [name, number] : kKinds)
        if (label == QLatin1String(name))
            kind = number;
    // Nothing is shown when no notes service is registered.
    if (const QvNotesService* notes = frame_.find<QvNotesService>())
        notes->showAttributeIndex(kind);
}

// ---- data types ----------------------------------------------------------------------------------------

QvFieldInsertion QvEditPart::fieldValuesFromEditors() const {
    QvFieldInsertion values;
    // With no usage chosen, usageChosen is false and the usage falls back to meRequired.
    values.usageChosen = w_.cbOT->currentIndex() >= 0;
    values.usage = values.usageChosen ? TMEOption(w_.cbOT->currentData().toInt()) : meRequired;
    values.repeatable = w_.ckRep->isChecked();
    values.quantity = w_.seQuant->value();
    values.quantityMin = w_.seQuantMin->value();
    // A length box that holds no whole number gives 0.
    values.length = w_.ebLen->text().toInt();
    values.table = w_.ebTable->text();
    values.reference_ = w_.ebRef->text();
    values.datatypeFile = libraries_.ActiveDatatypeFile;
    values.ignoreCardinalityRules = settings_.IgnoreCardinalityRules;
    return values;
}

void QvEditPart::cbDTChange(const QString& dataType) {
    QvTreeNode* node = editedNode();
    // Batch mode is checked again here, so a type picked during batch selection only sets a batch
    // value.
    if (!node || batchSelection())
        return;
    QvDataTypeChange change;
    change.node = node;
    change.dataType = dataType;
    // The record is found by the text's position in the list; with no record the type counts as
    // not composite.
    const std::shared_ptr<const TDataTypes> record = panel_.dataTypeAt(w_.cbDT->findText(dataType));
    change.composite = record && record->Composite;
    const TMsgStats* header = document_.CurrentHeader();
    change.compactProfile = header && header->CondensedSpec();
    change.allowComponentChange = switches_.AllowCompDTChange;
    change.values = fieldValuesFromEditors();
    change.inUse = w_.ckUse->isChecked();
    change.consolidate = settings_.AutoSGConsol;
    // The original node is held through a QvNodeRef across the change, so its details can be shown
    // afterwards.
    const QvNodeRef before(node);
    QString focus;
    QvTreeNode* made = QvInsertion::changeDataType(change, &focus);
    // On success the notes are cleared, the profile is marked modified, the structure text is
    // rebuilt and the new node is shown.
    if (made) {
        ClearNoteEditors();
        frame_.markModified();
        page_.ebStruct->setText(StructureTextFromTree(document_.MsgTree.first()));
        frame_.showElementDetails(made);
        return;
    }
    // A failed change can ask for the focus to go to the usage list.
    if (focus == u"cbOT")
        w_.cbOT->setFocus();
    frame_.showElementDetails(before.get());
}

QvTreeNode* QvEditPart::ChangeElementDataType(QvTreeNode* node, const QString& dataType) {
    // Unlike cbDTChange, this calls the tree function directly with the editors' values and shows
    // whatever node it returns.
    QvTreeNode* made = ::ChangeElementDataType(node, dataType, fieldValuesFromEditors(), w_.ckUse->isChecked(),
                                               settings_.AutoSGConsol);
    frame_.showElementDetails(made);
    return made;
}

QvTreeNode* QvEditPart::AddReplicate(QvTreeNode* node) {
    QvFieldInsertion values = fieldValuesFromEditors();
    bool number = false;
    // The replicate's length comes from the box, and 3 is used when the box holds no whole number;
    // for example, "12" gives 12 and an empty box gives 3.
    values.length = w_.ebLen->text().toInt(&number);
    if (!number)
        values.length = 3;
    QvTreeNode* made = ::AddReplicate(node, values, w_.ckUse->isChecked(), settings_.AutoSGConsol);
    ClearNoteEditors();
    frame_.showElementDetails(made);
    return made;
}

void QvEditPart::ClearNoteEditors() {
    w_.memPred->clear();
    w_.memImp->clear();
    w_.memHL7->clear();
    // The focus goes back to the profile tree after the three note memos are emptied.
    page_.tvMsg->setFocus();
}

void QvEditPart::TreeRefreshExecute() {
    QvTree& tree = document_.MsgTree;
    if (tree.isEmpty())
        return;
    // The shown node is held through a QvNodeRef, so the details follow it across normalisation;
    // it is the selected node, or the first node when none is selected.
    const QvNodeRef shown(tree.selected() ? tree.selected() : tree.first());
    NormaliseProfileTree(tree, settings_.AutoSGConsol);
    frame_.showElementDetails(shown.get());
    // After normalising, links are counted again from the root, the tree is repainted and the
    // structure text is rebuilt.
    if (TMsgElement* root = TMsgElement::Of(tree.first()))
        RecountTreeLinks(*root);
    page_.tvMsg->viewport()->update();
    page_.ebStruct->setText(StructureTextFromTree(tree.first()));
}

// While the data type list is open, its highlighted entry is described beside it.
void QvEditPart::startDataTypeHint() {
    // The label is shown and the timer started when the list's popup opens.
    stDT->show();
    dataTypeHintTimer_->start();
}

void QvEditPart::stopDataTypeHint() {
    dataTypeHintTimer_->stop();
    stDT->hide();
}

void QvEditPart::showDataTypeHint() {
    // The row highlighted in the open popup picks the panel's data type record; with no valid row
    // or no record, the old text stays.
    const QModelIndex index = w_.cbDT->view()->currentIndex();
    if (!index.isValid())
        return;
    const std::shared_ptr<const TDataTypes> record = panel_.dataTypeAt(index.row());
    if (!record)
        return;
    stDT->setText(QvElementEditService::dataTypeHint(w_.cbDT->itemText(index.row()), record->Name,
                                                       record->Composite));
    // The label is raised above its siblings and repainted at once, because the list popup is open
    // over the window.
    stDT->raise();
    stDT->repaint();
}

void QvEditPart::RegexLookup() {
    TfRegLookup lookup(settings_.RegexLib, frame_.dialogParent());
    frame_.execDialog(lookup);
    // An empty expression, such as after a cancel, leaves the pattern box as it was.
    if (lookup.expression().isEmpty())
        return;
    w_.leRegex->setText(lookup.expression());
    // setText emits no textEdited, so the change handler is called directly.
    leRegexChange(lookup.expression());
}

// ---- cardinality rules ---------------------------------------------------------------------------------

void QvEditPart::ToolsClick() {
    const bool empty = document_.MsgTree.isEmpty();
    // The action is enabled only for a non-empty tree, and its caption follows the document's
    // current cardinality flag.
    ApplyCardRules1->setEnabled(!empty);
    if (!empty)
        ApplyCardRules1->setText(QvElementEdit::cardinalityRulesCaption(document_.IgnoreCardinalityRules));
}

void QvEditPart::ApplyCardRules1Click() {
    TMsgStats* header = document_.CurrentHeader();
    if (!header)
        return;
    // The switch returns the new flag, which the document keeps; the selected element is then
    // shown again.
    document_.IgnoreCardinalityRules =
        QvElementEdit::switchCardinalityRules(*header, document_.IgnoreCardinalityRules, editorsFilling());
    frame_.showElementDetails(document_.MsgTree.selected());
    frame_.markModified();
}

// ---- batch selection ---------------------------------------------------------------------------------

namespace {

// An editor's background: the button face in batch mode, else (an invalid colour) the window's.
void setBaseColour(QWidget* editor, const QColor& colour) {
    QPalette palette = editor->palette();
    // An invalid colour resets the editor to the application's base colour.
    palette.setColor(QPalette::Base, colour.isValid() ? colour : QApplication::palette().color(QPalette::Base));
    editor->setPalette(palette);
}

}  // namespace

QvBatchValues QvEditPart::BatchValues() const {
    QvBatchValues values;
    values.usageChosen = w_.cbOT->currentIndex() >= 0;
    values.usage = values.usageChosen ? TMEOption(w_.cbOT->currentData().toInt()) : meRequired;
    // With no data type chosen the value stays empty; each notX flag comes from the matching NO
    // box.
    values.dataType = w_.cbDT->currentIndex() >= 0 ? w_.cbDT->currentText() : QString();
    values.repeatable = w_.ckRep->isChecked();
    values.notRepeatable = page_.ckNORep->isChecked();
    values.inUse = w_.ckUse->isChecked();
    values.notInUse = page_.ckNOUse->isChecked();
    values.fixed = w_.ckFV->isChecked();
    values.notFixed = page_.ckNOFV->isChecked();
    values.length = w_.ebLen->text();
    values.reference = w_.ebRef->text();
    values.pattern = w_.leRegex->text();
    return values;
}

bool QvEditPart::BatchValuesEntered() const { return ::BatchValuesEntered(BatchValues()); }

void QvEditPart::EnterBatchSelection() {
    // The mode flag is set before the editors are cleared, so editedNode already gives nothing
    // during the clearing.
    BatchSelection = true;
    // The clearing runs inside the filling flag, so handlers that check the flag take it as the
    // program's own setting.
    setEditorsFilling(true);
    w_.cbDT->setCurrentIndex(-1);
    w_.cbOT->setCurrentIndex(-1);
    for (QAbstractButton* box : {static_cast<QAbstractButton*>(w_.ckRep), static_cast<QAbstractButton*>(w_.ckFV),
                                 static_cast<QAbstractButton*>(w_.ckUse), page_.ckNORep, page_.ckNOFV, page_.ckNOUse})
        box->setChecked(false);
    for (QLineEdit* box : {w_.ebLen, w_.ebRef, w_.leRegex})
        box->clear();
    setEditorsFilling(false);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    // Editors that take no part in a batch are disabled and shown in the button face colour.
    for (QWidget* editor : std::initializer_list<QWidget*>{w_.ebName, w_.ebDesc, w_.ebItem, w_.seQuant, w_.seQuantMin,
                                                           w_.ebTable, w_.ebDLink, w_.ebExample, w_.memImp, w_.memHL7,
                                                           w_.memPred}) {
        editor->setEnabled(false);
        setBaseColour(editor, buttonFace);
    }
    // The length, type, fixed-value and in-use editors stay usable and keep the normal background.
    for (QWidget* editor : std::initializer_list<QWidget*>{w_.ebLen, w_.cbDT, w_.ckFV, w_.ckUse})
        editor->setEnabled(true);
    setBaseColour(w_.ebLen, QColor());
    setBaseColour(w_.cbDT, QColor());
    // The NO boxes are shown only during batch selection.
    for (QAbstractButton* box : {page_.ckNORep, page_.ckNOFV, page_.ckNOUse})
        box->setVisible(true);
    frame_.prompter().setStatus(QStringLiteral("Batch Selection Mode"));
}

void QvEditPart::LeaveBatchSelection() {
    // The disabled editors are enabled again and their backgrounds reset; the NO boxes are
    // unchecked and hidden.
    for (QWidget* editor : std::initializer_list<QWidget*>{w_.ebName, w_.ebDesc, w_.ebItem, w_.ebTable, w_.ebDLink,
                                                           w_.ebExample, w_.memImp, w_.memHL7, w_.cbDT})
        editor->setEnabled(true);
    for (QWidget* editor : std::initializer_list<QWidget*>{w_.memImp, w_.memHL7, w_.ebName, w_.ebDesc, w_.ebItem,
                                                           w_.seQuant, w_.seQuantMin, w_.ebTable, w_.ebDLink,
                                                           w_.ebExample, w_.cbDT})
        setBaseColour(editor, QColor());
    for (QAbstractButton* box : {page_.ckNORep, page_.ckNOFV, page_.ckNOUse}) {
        box->setChecked(false);
        box->setVisible(false);
    }
    QvTree& tree = document_.MsgTree;
    // The selected node is set as the selection again before the mode ends.
    if (QvTreeNode* primary = tree.selected())
        tree.setSelected(primary);
    // The mode flag and the filling flag are cleared before the refresh, so the details it shows
    // are filled normally.
    BatchSelection = false;
    setEditorsFilling(false);
    TreeRefreshExecute();
    frame_.prompter().setStatus(QString());
}

bool QvEditPart::ApplyBatchParameters() {
    QvTree& tree = document_.MsgTree;
    // The settings are read once for the whole batch.
    const QString datatypeFile = libraries_.ActiveDatatypeFile;
    const bool ignoreRules = settings_.IgnoreCardinalityRules;
    const bool consolidate = settings_.AutoSGConsol;
    QvRegex regex;
    // Each node's data type change is built from that node's own element values, not from the
    // editors.
    const auto changeDataType = [&](QvTreeNode* node, const QString& dataType) -> QvTreeNode* {
        const TMsgElement* e = TMsgElement::Of(node);
        return ::ChangeElementDataType(node, dataType, QvInsertion::valuesOf(*e, datatypeFile, ignoreRules), e->InUse(),
                                       consolidate);
    };
    // When the tree function applies nothing and returns false, the mode stays on and the profile
    // is not marked modified.
    if (!::ApplyBatchParameters(tree, BatchValues(), regex, changeDataType))
        return false;
    frame_.markModified();
    LeaveBatchSelection();  // refreshes the tree, the structure box and the shown element
    return true;
}

void QvEditPart::tbBatchSelClick() {
    if (BatchSelection)
        LeaveBatchSelection();
    else
        EnterBatchSelection();
}

void QvEditPart::tvMsgMouseUp(QMouseEvent*) {
    // The batch is applied only when more than one node is selected and at least one batch value
    // has been entered; with one node selected nothing happens.
    if (BatchSelection && document_.MsgTree.selectionCount() > 1 && BatchValuesEntered())
        ApplyBatchParameters();
}
