// The main window's element editors: their change handlers (through QvElementEditService), the
// enter handlers that mark the profile modified, the segment name's key rule, the data type change
// and hint, replicates and the cardinality-rules switch.
#include "app/ui/TfMain.h"

#include "editor/ui/QvNotesPart.h"
#include "editor/ui/TfRegLookup.h"
#include "engine/profile/ElementInsertion.h"
#include "engine/profile/QvElementEditService.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvEventFilter.h"
#include "profileview/ui/QvElementEditorPanel.h"

#include <QAbstractItemView>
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

// Installs a filter owned by owner that consumes a key press only when the callback returns true;
// every other event, and every key the callback declines, still reaches the widget.
void onKeyPress(QWidget* widget, QObject* owner, std::function<bool(QKeyEvent*)> filter) {
    widget->installEventFilter(new QvEventFilter(owner, [filter = std::move(filter)](QEvent* event) {
        // The cast follows the type check, so the callback only ever sees real key events.
        return event->type() == QEvent::KeyPress && filter(static_cast<QKeyEvent*>(event));
    }));
}

}  // namespace

// Edits only: the editors are also filled and emptied by the program, which changes no element.
void TfMain::setupElementEditing() {
    onKeyPress(ui.ebName, this, [this](QKeyEvent* e) { return ebNameKeyPress(e); });
    // Typing a single lowercase letter in the table box inserts its capital and swallows the
    // original press, so "a" arrives as "A"; digits, Backspace and multi-character text pass
    // through unchanged.
    onKeyPress(ui.ebTable, this, [this](QKeyEvent* e) {
        const QString text = e->text();
        if (text.size() != 1 || !text.at(0).isLower())
            return false;
        ui.ebTable->insert(text.toUpper());
        return true;
    });
    connect(ui.ebName, &QLineEdit::textEdited, this, &TfMain::ebNameChange);
    // activated fires only when the user picks an entry, not when the program sets the index, so
    // filling the box changes no element.
    connect(ui.cbOT, &QComboBox::activated, this, &TfMain::cbOTChange);
    connect(ui.ckRep, &QCheckBox::clicked, this, &TfMain::ckRepClick);
    connect(ui.ckPrim, &QCheckBox::clicked, this, &TfMain::ckPrimClick);
    // Editors whose service call takes the node and a snapshot of all editor texts share runEdit
    // through a member-function pointer.
    connect(ui.ckFV, &QCheckBox::clicked, this, [this] { runEdit(&QvElementEditService::changeFixedValue); });
    connect(ui.ebLen, &QLineEdit::textEdited, this, [this] { runEdit(&QvElementEditService::changeLength); });
    connect(ui.ebLenMin, &QLineEdit::textEdited, this, [this] { runEdit(&QvElementEditService::changeLengthMin); });
    connect(ui.ebTable, &QLineEdit::textEdited, this, [this] { runEdit(&QvElementEditService::changeTable); });
    connect(ui.ebExample, &QLineEdit::textEdited, this, [this] { runEdit(&QvElementEditService::changeExample); });
    connect(ui.leRegex, &QLineEdit::textEdited, this, &TfMain::leRegexChange);
    // A spin box reports the program's own setting as a change too: editedNode() answers none
    // while the editors are filled, and the panel's emptying and hints set them without signals.
    // A typed number counts once it is complete: the rules would rewrite "12" after its "1".
    ui.seQuant->setKeyboardTracking(false);
    ui.seQuantMin->setKeyboardTracking(false);
    // valueChanged, unlike textEdited, also fires for program settings, so the editedNode() guard
    // is what keeps filling from writing back.
    connect(ui.seQuant, &QSpinBox::valueChanged, this, [this](int value) {
        if (QvTreeNode* node = editedNode())
            applyEdit(editService().changeQuantity(node, value), node);
    });
    connect(ui.seQuantMin, &QSpinBox::valueChanged, this, [this](int value) {
        if (QvTreeNode* node = editedNode())
            applyEdit(editService().changeQuantityMin(node, value), node);
    });
    // Returning false lets the double click still reach the line edit; the handler only adds a
    // message.
    ui.ebExample->installEventFilter(new QvEventFilter(this, [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick)
            ebExampleDblClick();
        return false;
    }));
    // Leaving the checkbox stores its state on the element; the click handler has already reset it
    // to the element's flag.
    ui.ckPrim->installEventFilter(new QvEventFilter(this, [this](QEvent* event) {
        if (event->type() == QEvent::FocusOut)
            ckPrimExit();
        return false;
    }));
    // The text, not the index, is passed on, because cbDTChange finds the data type record again
    // with findText.
    connect(ui.cbDT, &QComboBox::activated, this, [this](int index) { cbDTChange(ui.cbDT->itemText(index)); });
    // focusChanged fires for every widget in the application; onEditorEntered decides which of
    // them count as entering an editor.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { onEditorEntered(now); });

    // The hint label shares the data type box's parent so it can sit beside it, and stays hidden
    // until the drop-down list opens.
    stDT = new QLabel(ui.cbDT->parentWidget());
    stDT->setObjectName(QStringLiteral("stDT"));
    stDT->hide();
    // The filter sits on the drop-down's view, so the hint runs exactly while the list is shown.
    ui.cbDT->view()->installEventFilter(new QvEventFilter(this, [this](QEvent* event) {
        if (event->type() == QEvent::Show)
            startDataTypeHint();
        else if (event->type() == QEvent::Hide)
            stopDataTypeHint();
        return false;
    }));
    connect(ui.ckUse, &QCheckBox::clicked, this, &TfMain::ckUseClick);
    // The reference is stored directly on the element without a service call or a comparison
    // refresh.
    connect(ui.ebRef, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QvTreeNode* node = editedNode(); node && !BatchSelection)
            setAttribute(node, [&](TMsgElement& e) { e.SetReference(text); });
    });
    // Also the program's own setting outside filling: the add-segment window hands its
    // description to the element through this box.
    connect(ui.ebDesc, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Recomparing keeps the comparison view in step with the new description.
        if (QvTreeNode* node = editedNode()) {
            setAttribute(node, [&](TMsgElement& e) { e.SetDescription(text); });
            recompareElement(node);
        }
    });
    connect(ui.ebItem, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QvTreeNode* node = editedNode()) {
            setAttribute(node, [&](TMsgElement& e) { e.SetItemNo(text); });
            recompareElement(node);
        }
    });
    // Right-clicking one of these editors shows the selected element's stored value, not the
    // editor's text, under the given label; the label must match a name in
    // ShowAttributeReference's table to pick a notes index.
    const auto reference = [this](QWidget* editor, const QString& label, std::function<QString(const TMsgElement&)> value) {
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(editor, &QWidget::customContextMenuRequested, this, [this, label, value] {
            if (const TMsgElement* e = TMsgElement::Of(Document().MsgTree.selected()))
                ShowAttributeReference(label, value(*e));
        });
    };
    // Maps a flag to "Y" or "N" for the Repeatability and In Use references.
    const auto yesNo = [](bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); };
    reference(ui.cbOT, QStringLiteral("Optionality"), [](const TMsgElement& e) { return QvUsage::code(e.Optionality()); });
    reference(ui.ckRep, QStringLiteral("Repeatability"), [yesNo](const TMsgElement& e) { return yesNo(e.Repeatable()); });
    reference(ui.ckUse, QStringLiteral("In Use"), [yesNo](const TMsgElement& e) { return yesNo(e.InUse()); });
    reference(ui.cbDT, QStringLiteral("Data Type"), [](const TMsgElement& e) { return e.DataType(); });
    reference(ui.ebRef, QStringLiteral("Reference"), [](const TMsgElement& e) { return e.Reference(); });
    ui.ebLen->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.ebLen, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const TMsgElement* e = TMsgElement::Of(Document().MsgTree.selected());
        // Only in batch-selection mode with a selected element does the length box show its
        // reference; otherwise the usual edit menu appears, and WA_DeleteOnClose frees that menu
        // once it closes.
        if (BatchSelection && e)
            ShowAttributeReference(QStringLiteral("Length"), QString::number(e->Length()));
        else if (QMenu* menu = ui.ebLen->createStandardContextMenu()) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(ui.ebLen->mapToGlobal(pos));
        }
    });
    // The Tools menu refreshes the cardinality-rules caption each time it opens.
    connect(ui.Tools, &QMenu::aboutToShow, this, &TfMain::ToolsClick);
    onKeyPress(ui.ebStruct, this, [this](QKeyEvent* e) { return ebStructKeyPress(e); });
    // F1 in the specification name box opens its help and consumes the key; other keys type
    // normally.
    onKeyPress(ui.ebSpecname, this, [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_F1)
            return false;
        ShowSpecNameHelp();
        return true;
    });
    setupHelp();
    connect(ui.ApplyCardRules1, &QAction::triggered, this, &TfMain::ApplyCardRules1Click);
    ui.leRegex->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.leRegex, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu lives on the stack and exec blocks until a choice is made; the caseless entry
        // shows unchecked when there is no current header.
        QMenu menu(this);
        QAction* caseless = menu.addAction(QStringLiteral("Caseless Regex"));
        caseless->setCheckable(true);
        caseless->setChecked(CurrentHeader() && CurrentHeader()->CaselessRegex);
        QAction* lookup = menu.addAction(QStringLiteral("Regex Lookup"));
        QAction* chosen = menu.exec(ui.leRegex->mapToGlobal(pos));
        if (chosen == caseless)
            ToggleCaselessRegex();
        else if (chosen == lookup)
            RegexLookup();
    });
    dataTypeHintTimer_ = new QTimer(this);
    // The timer ticks while the list is open, so the hint follows the highlight as it moves.
    dataTypeHintTimer_->setInterval(kDataTypeHintInterval);
    connect(dataTypeHintTimer_, &QTimer::timeout, this, &TfMain::showDataTypeHint);
}

// ---- enter handlers ---------------------------------------------------------------------------------

void TfMain::ebSpecnameEnter() {
    // Entering counts as a change: the profile is marked modified and Save enabled before anything
    // is typed.
    Document().ProfileModified = true;
    ui.tbSave->setEnabled(true);
}

void TfMain::cbETEnter(QWidget*) {
    Document().ProfileModified = true;
    ui.tbSave->setEnabled(true);
    // The comparison mode shows the box's attribute on entering it (its focus filter).
}

void TfMain::onEditorEntered(QWidget* now) {
    if (!now)
        return;
    QWidget* entered = now;
    // Focus can land on a widget inside a combo box; climbing while the parent is a combo box maps
    // it to the box itself, so an editable box's inner line edit counts as cbDT.
    while (entered && entered->parentWidget() && qobject_cast<QComboBox*>(entered->parentWidget()))
        entered = entered->parentWidget();
    if (entered == ui.cbET || entered == ui.cbOT || entered == ui.cbDT) {
        cbETEnter(entered);
        return;
    }
    // isAncestorOf lets composite editors count when an inner widget takes the focus, such as a
    // spin box's line edit; null entries are skipped by the check below.
    const QWidget* editors[] = {ui.ebSpecname, ui.ebOrg,     ui.ebVer,     ui.ebStatus, ui.ebMT,     ui.ebOC,
                                ui.ebStruct,   ui.ebET,      ui.ebEDesc,   ui.ebSver,   ui.ebStructID, ui.seQuant,
                                ui.ebTable,    ui.ckRep,     ui.ckUse,     ui.seQuantMin, ui.ebExample, ui.ebLen,
                                ui.ebDesc,     ui.memImp,    ui.memPred,   ui.ebRef,    ui.ebItem,   ui.memHL7,
                                ui.leRegex,    ui.ebLenMin};
    for (const QWidget* editor : editors)
        if (entered == editor || (editor && editor->isAncestorOf(entered))) {
            ebSpecnameEnter();
            return;
        }
}

// ---- change handlers ----------------------------------------------------------------------------------

QvElementEditService TfMain::editService() const {
    // A fresh service is built for each edit, so it always reflects the current header and
    // settings; without a header the conformance, tables and regex options keep QvEditSettings'
    // defaults.
    QvEditSettings s;
    if (const TMsgStats* header = CurrentHeader()) {
        s.conformance = header->ConformanceType();
        s.tables = header->HL7TableStg;
        s.caselessRegex = header->CaselessRegex;
        // The lambda captures the header pointer and asks about local tables only when the service
        // calls it.
        s.localTables = [header] { return header->HasLocTable() == mlcYes; };
    }
    s.batchMode = BatchSelection;
    s.autoSGConsol = Settings().AutoSGConsol;
    s.autoTableAssign = Settings().AutoTableAssign;
    return QvElementEditService(s);
}

QvEditorTexts TfMain::editorTexts() const {
    // A snapshot of the other editors lets the service check a change against the values beside
    // it, such as length against example.
    QvEditorTexts t;
    t.ebLen = ui.ebLen->text();
    t.ebLenMin = ui.ebLenMin->text();
    t.ebExample = ui.ebExample->text();
    t.ebTable = ui.ebTable->text();
    t.ckFV = ui.ckFV->isChecked();
    t.ckRep = ui.ckRep->isChecked();
    return t;
}

// The node an editor changes: none while the editors are being filled.
// In batch-selection mode the editors collect batch values: no single element is edited.
QvTreeNode* TfMain::editedNode() const {
    // Parsed as (EditorsFilling || BatchSelection) ? nullptr : selected, so either flag alone
    // disables editing.
    return EditorsFilling || BatchSelection ? nullptr : Document().MsgTree.selected();
}

void TfMain::applyEdit(const QvEditResult& result, QvTreeNode* node) {
    elementPanel_->applyEdit(result, HighlightColour());
    if (result.structureRebuilt)
        ui.ebStruct->setText(result.structureText);
    // A change of the element is kept like any edit: Save is offered and closing asks.
    if (result.modified) {
        Document().ProfileModified = true;
        ui.tbSave->setEnabled(true);
    }
    // Details are reshown only when the result asks and a node was passed; ebNameChange passes
    // none, so a name edit never reshows them and recompares editedNode() instead.
    const bool showDetails = result.showDetails && node;
    // Recolouring is skipped when the details are about to be reshown.
    recompareElement(node ? node : editedNode(), !showDetails);
    if (showDetails)
        ShowElementDetails(node);
}

void TfMain::recompareElement(QvTreeNode* node, bool recolour) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return;
    // A paired element compares again; an unpaired one would list every key as "(np)".
    if (e->ComparisonNode())
        e->SetComparisonNode(e->ComparisonNode());
    // Attribute colouring runs only while comparison mode is on.
    if (recolour && comparisonOn())
        CompareNodeAttributes(node);
}

void TfMain::runEdit(QvEditResult (QvElementEditService::*change)(QvTreeNode*, const QvEditorTexts&)) {
    QvTreeNode* node = editedNode();
    if (!node)
        return;
    QvElementEditService service = editService();
    applyEdit((service.*change)(node, editorTexts()), node);
}

bool TfMain::ebNameKeyPress(QKeyEvent* event) {
    const TMsgElement* element = TMsgElement::Of(Document().MsgTree.selected());
    const QString text = event->text();
    // The rule applies only to segments and to one printable character; other elements, control
    // keys and pasted text pass through.
    if (!element || element->Kind() != meSeg || text.size() != 1 || !text.at(0).isPrint())
        return false;
    // The check gets the typed character and the cursor position and answers the character to
    // insert, or a null QChar to reject it; the press is consumed either way, so a rejected key
    // simply vanishes.
    const QChar key = QvInsertion::checkSegmentMnemonicKey(text.at(0), ui.ebName->cursorPosition());
    if (!key.isNull())
        ui.ebName->insert(QString(key));
    return true;
}

void TfMain::ebNameChange(const QString& text) {
    if (QvTreeNode* node = editedNode())
        applyEdit(editService().changeName(node, text), nullptr);
}

void TfMain::cbOTChange(int index) {
    QvTreeNode* node = editedNode();
    if (!node || index < 0)
        return;
    QvUsageEntry entry;
    // itemData's default role holds the usage; a value under UserRole + 1 marks an extension entry
    // and supplies its code, for example an item carrying "X" there gets code "X", while others
    // take QvUsage::code of the usage.
    entry.usage = TMEOption(ui.cbOT->itemData(index).toInt());
    entry.text = ui.cbOT->itemText(index);
    entry.extension = ui.cbOT->itemData(index, Qt::UserRole + 1).isValid();
    entry.code = entry.extension ? ui.cbOT->itemData(index, Qt::UserRole + 1).toString() : QvUsage::code(entry.usage);
    applyEdit(editService().changeUsage(node, entry, editorTexts()), node);
}

void TfMain::ckRepClick(bool checked) {
    if (QvTreeNode* node = editedNode())
        applyEdit(editService().changeRepeatable(node, checked), node);
}

// The box only shows the element's flag: a click is taken back.
void TfMain::ckPrimClick() {
    const TMsgElement* element = TMsgElement::Of(Document().MsgTree.selected());
    const bool primitive = element && element->IsPrimitive();
    // With no selected element the box ends unchecked and the link editor disabled.
    ui.ckPrim->setChecked(primitive);
    ui.ebDLink->setEnabled(primitive);
}

// The box shows the element's flag again after every click, so storing it changes nothing.
void TfMain::ckPrimExit() {
    // While filling or in batch mode editedNode() is null, so nothing is stored.
    if (TMsgElement* element = editedNode() ? TMsgElement::Of(editedNode()) : nullptr)
        element->SetIsPrimitive(ui.ckPrim->isChecked());
}

void TfMain::ebExampleDblClick() {
    // A message appears only when the service reports an overflowing example; otherwise the double
    // click does nothing more.
    if (const std::optional<QString> overflow = QvElementEditService::overflowExample(Document().MsgTree.selected()))
        QvPrompter::current().showMessage(*overflow);
}

void TfMain::leRegexChange(const QString& text) {
    QvTreeNode* node = editedNode();
    if (!node)
        return;
    QvElementEditService service = editService();
    applyEdit(service.changePattern(node, text, editorTexts()), node);
}

void TfMain::ToggleCaselessRegex() {
    TMsgStats* header = CurrentHeader();
    QvTreeNode* node = Document().MsgTree.selected();
    // This works from the selection itself rather than editedNode(), so it also runs in
    // batch-selection mode and while the editors fill.
    if (!header || !node)
        return;
    QvElementEditService service = editService();
    applyEdit(service.toggleCaselessRegex(*header, node, ui.leRegex->text(), editorTexts()), node);
}

// Applies the setter to the node's element and marks the profile modified; a node without an
// element is left alone and nothing is marked.
void TfMain::setAttribute(QvTreeNode* node, const std::function<void(TMsgElement&)>& set) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return;
    set(*e);
    Document().ProfileModified = true;
    ui.tbSave->setEnabled(true);
}

void TfMain::ckUseClick(bool checked) {
    QvTreeNode* node = editedNode();
    if (!node)
        return;
    setAttribute(node, [checked](TMsgElement& e) {
        e.SetInUse(checked);
        // Link counts are recounted from this element after its in-use flag changes.
        RecountTreeLinks(e);
    });
    // The box's click also shows its attribute's difference (the comparison mode's click hook).
    recompareElement(node);
}

void TfMain::ShowAttributeReference(const QString& label, const QString& value) {
    const TMsgElement* e = TMsgElement::Of(Document().MsgTree.selected());
    // In batch-selection mode the reference is a message instead, such as label "Length", element
    // "X" and value "5" giving "Length for X = 5"; with no selection the name part is empty.
    if (BatchSelection) {
        QvPrompter::current().showMessage(label + QStringLiteral(" for ") + (e ? e->Name() : QString()) +
                                          QStringLiteral(" = ") + value);
        return;
    }
    // Labels select a notes index; a label not in the table, such as "In Use", leaves kind at 0.
    static const std::pair<const char*, int> kKinds[] = {
        {"Optionality", 1}, {"Repeatability", 2}, {"Data Type", 4}, {"Reference", 8}};
    int kind = 0;
    for (const auto& [name, number] : kKinds)
        if (label == QLatin1String(name))
            kind = number;
    notesPart_->ShowAttributeIndex(kind);
}

// ---- data types ----------------------------------------------------------------------------------------

QvFieldInsertion TfMain::fieldValuesFromEditors() const {
    QvFieldInsertion values;
    // With no current usage entry, usageChosen is false and the usage falls back to meRequired.
    values.usageChosen = ui.cbOT->currentIndex() >= 0;
    values.usage = values.usageChosen ? TMEOption(ui.cbOT->currentData().toInt()) : meRequired;
    values.repeatable = ui.ckRep->isChecked();
    values.quantity = ui.seQuant->value();
    values.quantityMin = ui.seQuantMin->value();
    // toInt yields 0 when the box does not hold a number.
    values.length = ui.ebLen->text().toInt();
    values.table = ui.ebTable->text();
    values.reference_ = ui.ebRef->text();
    values.datatypeFile = QvActiveLibraries::program().ActiveDatatypeFile;
    values.ignoreCardinalityRules = Settings().IgnoreCardinalityRules;
    return values;
}

void TfMain::cbDTChange(const QString& dataType) {
    QvTreeNode* node = editedNode();
    if (!node || BatchSelection)
        return;
    QvDataTypeChange change;
    change.node = node;
    change.dataType = dataType;
    // The entry counts as composite only when a record is found at the text's position in the box
    // and is marked Composite.
    const std::shared_ptr<const TDataTypes> record = elementPanel_->dataTypeAt(ui.cbDT->findText(dataType));
    change.composite = record && record->Composite;
    change.compactProfile = CurrentHeader() && CurrentHeader()->CondensedSpec();
    change.allowComponentChange = QvProgramSwitches::program().AllowCompDTChange;
    change.values = fieldValuesFromEditors();
    change.inUse = ui.ckUse->isChecked();
    change.consolidate = Settings().AutoSGConsol;
    // The reference is kept so the original element's details can be reshown when no new node is
    // made.
    const QvNodeRef before(node);
    QString focus;
    // On success the new node is returned; otherwise it is null and focus may name a widget to
    // return to, of which only "cbOT" is acted on here.
    QvTreeNode* made = QvInsertion::changeDataType(change, &focus);
    if (made) {
        ClearNoteEditors();
        Document().ProfileModified = true;
        ui.tbSave->setEnabled(true);
        // The structure text is rebuilt from the tree's first node so it shows the new data type.
        ui.ebStruct->setText(StructureTextFromTree(Document().MsgTree.first()));
        ShowElementDetails(made);
        return;
    }
    if (focus == u"cbOT")
        ui.cbOT->setFocus();
    ShowElementDetails(before.get());
}

QvTreeNode* TfMain::ChangeElementDataType(QvTreeNode* node, const QString& dataType) {
    // Only the details of the made node are shown; unlike cbDTChange this marks nothing modified.
    QvTreeNode* made = ::ChangeElementDataType(node, dataType, fieldValuesFromEditors(), ui.ckUse->isChecked(),
                                               Settings().AutoSGConsol);
    ShowElementDetails(made);
    return made;
}

QvTreeNode* TfMain::AddReplicate(QvTreeNode* node) {
    QvFieldInsertion values = fieldValuesFromEditors();
    bool number = false;
    // Unlike fieldValuesFromEditors, a length that is not a number becomes 3 rather than 0: an
    // empty box gives 3, "12" gives 12.
    values.length = ui.ebLen->text().toInt(&number);
    if (!number)
        values.length = 3;
    QvTreeNode* made = ::AddReplicate(node, values, ui.ckUse->isChecked(), Settings().AutoSGConsol);
    ClearNoteEditors();
    ShowElementDetails(made);
    return made;
}

void TfMain::ClearNoteEditors() {
    ui.memPred->clear();
    ui.memImp->clear();
    ui.memHL7->clear();
    // After the note editors are cleared, focus returns to the tree.
    ui.tvMsg->setFocus();
}

void TfMain::TreeRefreshExecute() {
    QvTree& tree = Document().MsgTree;
    if (tree.isEmpty())
        return;
    // The selected node, or the first when none is selected, is held by reference across
    // normalisation so its details can be shown afterwards.
    const QvNodeRef shown(tree.selected() ? tree.selected() : tree.first());
    NormaliseProfileTree(tree, Settings().AutoSGConsol);
    ShowElementDetails(shown.get());
    // Link counts are recounted from the root once normalisation has reshaped the tree.
    if (TMsgElement* root = TMsgElement::Of(tree.first()))
        RecountTreeLinks(*root);
    ui.tvMsg->viewport()->update();
    ui.ebStruct->setText(StructureTextFromTree(tree.first()));
}

// While the data type list is open, its highlighted entry is described beside it.
void TfMain::startDataTypeHint() {
    stDT->show();
    dataTypeHintTimer_->start();
}

void TfMain::stopDataTypeHint() {
    dataTypeHintTimer_->stop();
    stDT->hide();
}

void TfMain::showDataTypeHint() {
    // The view's current index is the highlighted row, and its row numbers index the panel's data
    // type records.
    const QModelIndex index = ui.cbDT->view()->currentIndex();
    if (!index.isValid())
        return;
    const std::shared_ptr<const TDataTypes> record = elementPanel_->dataTypeAt(index.row());
    if (!record)
        return;
    stDT->setText(QvElementEditService::dataTypeHint(ui.cbDT->itemText(index.row()), record->Name,
                                                       record->Composite));
    // Raising keeps the label above its siblings, and repaint draws the new text at once while the
    // list is open.
    stDT->raise();
    stDT->repaint();
}

void TfMain::RegexLookup() {
    TfRegLookup lookup(Settings().RegexLib, this);
    // An installed ExecDialog hook runs the dialog; without one it runs modally here.
    if (ExecDialog)
        ExecDialog(&lookup);
    else
        lookup.exec();
    // An empty expression, as after cancelling, leaves the regex editor untouched.
    if (lookup.expression().isEmpty())
        return;
    ui.leRegex->setText(lookup.expression());
    // setText does not emit textEdited, so the change handler is called directly to apply the
    // pattern.
    leRegexChange(lookup.expression());
}

// ---- cardinality rules ---------------------------------------------------------------------------------

void TfMain::ToolsClick() {
    const bool empty = Document().MsgTree.isEmpty();
    // The action is disabled for an empty tree, and its caption follows the document's current
    // flag.
    ui.ApplyCardRules1->setEnabled(!empty);
    if (!empty)
        ui.ApplyCardRules1->setText(QvElementEdit::cardinalityRulesCaption(Document().IgnoreCardinalityRules));
}

void TfMain::ApplyCardRules1Click() {
    TMsgStats* header = CurrentHeader();
    if (!header)
        return;
    // The switch returns the new flag, which replaces the document's; whether the editors are
    // filling is passed through to it.
    Document().IgnoreCardinalityRules =
        QvElementEdit::switchCardinalityRules(*header, Document().IgnoreCardinalityRules, EditorsFilling);
    // Details are reshown because the rules in force change how the selected element's cardinality
    // is shown.
    ShowElementDetails(Document().MsgTree.selected());
    Document().ProfileModified = true;
    ui.tbSave->setEnabled(true);
}
