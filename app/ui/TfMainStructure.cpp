// The tree's pop-up commands and the tree tool bar's that are not the editor's parts': marking
// repetitions, table to child, compiling and listing the profile tree, expanding, the condensed
// tree view, batch selection, and the small header switches and openers of the Message Definition
// tab. The rules
// live in editor/QvTreeCommands and editor/QvBatchValues; this file reads the editors and shows.
#include "app/ui/TfMain.h"
#include "app/ui/QvWindowFrame.h"
#include "editor/ui/QvConformancePart.h"
#include "editor/ui/QvTreePart.h"
#include "app/ui/WindowServices.h"

#include "editor/QvBatchValues.h"
#include "editor/QvConformance.h"
#include "editor/QvTreeCommands.h"
#include "editor/ui/TfAbout.h"
#include "editor/ui/TfLegend.h"
#include "editor/ui/TfUsageExt.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvEngineContext.h"
#include "libraries/DataTypeLibrary.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/element/UsageList.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "platform/widgets/TfUseCase.h"
#include "profileview/ui/QvCondensedTreeModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QToolBar>

namespace {

// The system's "money green", the condensed tree's background.
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// An editor's background: the button face in batch mode, else (an invalid colour) the window's.
void setBaseColour(QWidget* editor, const QColor& colour) {
    QPalette palette = editor->palette();
    // An invalid colour restores the application's base colour, which is how callers undo the
    // batch-mode tint.
    palette.setColor(QPalette::Base, colour.isValid() ? colour : QApplication::palette().color(QPalette::Base));
    editor->setPalette(palette);
}

bool isEnter(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

}  // namespace

void TfMain::setupStructureCommands() {
    const auto name = [this](QAction* action, const char* objectName) {
        // Names the tool button made for the action, when the tool bar has one, so it can be found
        // by object name.
        if (QWidget* button = ui.ControlBar1->widgetForAction(action))
            button->setObjectName(QString::fromLatin1(objectName));
    };
    name(ui.CompileMessage1, "tbMsgCompile");
    ui.tvNoNS->setToolTip(QStringLiteral("Condensed Message Tree"));
    // The data type viewer and the segment selector come with the library windows.
    ui.tbDTVu->setEnabled(false);
    ui.tbDTVu->setToolTip(QStringLiteral("Not available in this version: the data type viewer"));

    connect(ui.CompileMessage1, &QAction::triggered, this, &TfMain::tbMsgCompileClick);
    connect(ui.Expand, &QAction::triggered, this, &TfMain::ExpandExecute);
    connect(ui.Collapse, &QAction::triggered, this, &TfMain::CollapseExecute);
    connect(ui.TreeRefresh, &QAction::triggered, this, [this] { frame_->refreshTree(); });
    connect(ui.aCondTree, &QAction::triggered, this, &TfMain::aCondTreeExecute);
    connect(ui.miMarkSgSegasRep, &QAction::triggered, this, &TfMain::miMarkSgSegasRepClick);
    connect(ui.muTblCld, &QAction::triggered, this, &TfMain::muTblCldClick);
    connect(ui.tbBatchSel, &QAction::triggered, this, &TfMain::tbBatchSelClick);
    // "Apply Batch Mods" has no action of its own: the batch is applied by the editors.
    ui.tbBatchApply->setEnabled(false);
    ui.tbBatchApply->setToolTip(QStringLiteral("Batch changes apply as the element editors are edited"));
    connect(ui.aResetCursor, &QAction::triggered, this, [] {
        // Override cursors stack, so each one is popped until none is left.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    connect(ui.Aout1, &QAction::triggered, this, &TfMain::Aout1Click);
    connect(ui.sbStruct, &QToolButton::clicked, this, &TfMain::sbStructClick);
    connect(ui.sbLegend, &QToolButton::clicked, this, &TfMain::sbLegendClick);
    connect(ui.sbUsageExt, &QToolButton::clicked, this, &TfMain::sbUsageExtClick);
    connect(ui.ckPRule, &QCheckBox::clicked, this, &TfMain::ckPRuleClick);
    connect(ui.ckQryMsg, &QCheckBox::clicked, this, &TfMain::ckQryMsgClick);
    // The Refresh button is added only when the help tab holds a tool bar.
    if (auto* bar = ui.tsHelp->findChild<QToolBar*>()) {
        ToolButton29 = bar->addAction(QStringLiteral("Refresh"));
        connect(ToolButton29, &QAction::triggered, this, &TfMain::ToolButton29Click);
    }

    pmTree->addSeparator();
    pmTree->addActions({ui.miMarkSgSegasRep, ui.muTblCld, ui.tbBatchSel, ui.tbBatchApply});
    pmTree->addSeparator();
    pmTree->addActions({ui.Expand, ui.Collapse, ui.TreeRefresh, ui.aCondTree});
    // Parented to the window, so it lives as long as the window; the requested position is in
    // viewport coordinates and is mapped to global ones for popup.
    auto* condensedMenu = new QMenu(this);
    condensedMenu->setObjectName(QStringLiteral("pmNoNS"));
    condensedMenu->addActions({ui.aCondTree, ui.Expand, ui.Collapse, ui.TreeRefresh, ui.miMarkSgSegasRep, ui.muTblCld});
    ui.tvNoNS->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.tvNoNS, &QWidget::customContextMenuRequested, this,
            [this, condensedMenu](const QPoint& pos) { condensedMenu->popup(ui.tvNoNS->viewport()->mapToGlobal(pos)); });

    // Batch selection: each pair of boxes excludes itself; the boxes apply the batch.
    const auto pair = [this](QCheckBox* box, QCheckBox* partner, bool whileFilling) {
        // Checking a box unchecks its partner; setChecked does not emit clicked, so the partner's
        // handler does not run. The positive boxes apply the batch only while the editors are not
        // being filled, the "NO" boxes even then. Example: clicking ckRep with ckNORep checked
        // leaves only ckRep checked and, in batch mode, applies it.
        connect(box, &QCheckBox::clicked, this, [this, box, partner, whileFilling] {
            if (box->isChecked())
                partner->setChecked(false);
            if (BatchSelection && (whileFilling || !EditorsFilling))
                ApplyBatchParameters();
        });
    };
    pair(ui.ckRep, ui.ckNORep, false);
    pair(ui.ckUse, ui.ckNOUse, false);
    pair(ui.ckFV, ui.ckNOFV, false);
    pair(ui.ckNORep, ui.ckRep, true);
    pair(ui.ckNOUse, ui.ckUse, true);
    pair(ui.ckNOFV, ui.ckFV, true);
    // Combos apply on user activation only, so setting their index in code applies nothing.
    connect(ui.cbOT, &QComboBox::activated, this, [this] {
        if (BatchSelection)
            ApplyBatchParameters();
    });
    connect(ui.cbDT, &QComboBox::activated, this, [this] {
        if (BatchSelection)
            ApplyBatchParameters();
    });
    // These editors send their events through eventFilter: ebStruct and Label132 are handled
    // always, the rest only in batch mode.
    for (QWidget* editor : std::initializer_list<QWidget*>{ui.ebLen, ui.ebLenMin, ui.ebRef, ui.leRegex, ui.ebStruct,
                                                           ui.Label132})
        editor->installEventFilter(this);
    // Leaving the header panel keeps what its editors hold.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Runs when focus moves from a widget inside the header panel to one outside it, or to
        // none.
        if (old && ui.gbHeader->isAncestorOf(old) && !(now && ui.gbHeader->isAncestorOf(now)))
            pnlSpecExit();
    });
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
    // Label132 and ebStruct are checked before the batch test, so their handling does not depend
    // on batch mode.
    if (watched == ui.Label132 && event->type() == QEvent::MouseButtonPress) {
        aCondTreeExecute();
        return true;
    }
    if (watched == ui.ebStruct && event->type() == QEvent::KeyPress)
        return ebStructKeyDown(static_cast<QKeyEvent*>(event));
    if (!BatchSelection || watched == ui.ebStruct || watched == ui.Label132)
        return QMainWindow::eventFilter(watched, event);
    // The batch editors: Enter applies when the key is released, a double click applies.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        isEnter(static_cast<QKeyEvent*>(event))) {
        // Both press and release of Enter are consumed so the line editors never see it; applying
        // on the release alone gives one apply per keystroke.
        if (event->type() == QEvent::KeyRelease)
            ApplyBatchParameters();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        ApplyBatchParameters();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- reshaping -------------------------------------------------------------------------------------

void TfMain::markModified() {
    Document().ProfileModified = true;
    ui.tbSave->setEnabled(true);
}

void TfMain::miMarkSgSegasRepClick() {
    QvTree& tree = Document().MsgTree;
    // Nothing changes when the selected node cannot be marked; on success the structure text is
    // rebuilt from the tree's first node.
    if (!QvTreeCommands::markAsRepetition(tree.selected()))
        return;
    ui.ebStruct->setText(StructureTextFromTree(tree.first()));
    ShowElementDetails(tree.selected());
    markModified();
}

void TfMain::muTblCldClick() {
    QvTree& tree = Document().MsgTree;
    // A zero result means nothing was moved, so the profile is left unmodified.
    if (QvTreeCommands::tableToChild(tree) == 0)
        return;
    ShowElementDetails(tree.selected());
    markModified();
}

void TfMain::aQIPExecute() {
    QvTree& tree = Document().MsgTree;
    // Only a node that holds an element gets a QIP value element.
    if (!TMsgElement::Of(tree.selected()))
        return;
    AddQipValueElement(tree.selected());
    ShowElementDetails(tree.selected());
    markModified();
}

void TfMain::expandFocusedTree(bool expand) {
    // Works on whichever tree view holds the focus; with no tree view focused nothing happens.
    auto* view = qobject_cast<QTreeView*>(QApplication::focusWidget());
    if (!view)
        return;
    // The profile tree goes through the tree part; other views expand directly with ExpandingAll
    // set, which QScopedValueRollback resets when the block ends.
    if (view == ui.tvMsg) {
        treePart_->SetProfileTreeExpanded(expand);
    } else {
        const QScopedValueRollback guard(treePart_->ExpandingAll, true);
        if (expand)
            view->expandAll();
        else
            view->collapseAll();
    }
    // Details are refreshed from the selected node in either case.
    ShowElementDetails(Document().MsgTree.selected());
}

void TfMain::ExpandExecute() { expandFocusedTree(true); }

void TfMain::CollapseExecute() { expandFocusedTree(false); }

// ---- compiling and the structure text --------------------------------------------------------------

void TfMain::tbMsgCompileClick() {
    // The condensed view shows the nodes the compile is about to replace.
    hideCondensedView();
    // The request carries callbacks rather than results: the compile may add the default segment
    // library, after which librariesAfterDefault reads the list again.
    QvActiveLibraries& libraries = QvActiveLibraries::program();
    QvTreeCommands::QvCompileRequest request;
    request.structure = ui.ebStruct->text();
    request.libraries = libraries.ActiveLibraryList;
    request.addDefaultLibrary = [this, &libraries] { return AddDefaultSegmentLibrary(libraries, Settings()); };
    request.librariesAfterDefault = [&libraries] { return libraries.ActiveLibraryList; };
    request.ignoreCardinalityRules = Settings().IgnoreCardinalityRules;
    // The known data types are the entries of cbDT; findings about unknown ones go to the engine's
    // discrepancy list.
    request.checkUnknownDatatypes = [this, &libraries](const QvTree& tree) {
        QStringList known;
        for (int i = 0; i < ui.cbDT->count(); ++i)
            known << ui.cbDT->itemText(i);
        QStringList unknown;
        return CheckUnknownDatatypes(tree, known, libraries.ActiveDatatypeFile, unknown,
                                     QvEngine::context().DiscrepancyList);
    };
    // The report and its discrepancy button are cleared only when there is structure text to
    // compile.
    if (!request.structure.isEmpty()) {
        reportEditor()->clear();
        ui.sbDisc->setEnabled(false);
    }
    QvTree& tree = Document().MsgTree;
    const QvTreeCommands::QvCompiled compiled = QvTreeCommands::compileStructure(request, tree);
    // Any outcome other than Built leaves the view as it was.
    if (compiled.outcome != QvTreeCommands::QvCompileOutcome::Built)
        return;
    // The discrepancy button is re-enabled so the unknown data types found during the compile can
    // be seen.
    if (compiled.unknownDatatypes)
        ui.sbDisc->setEnabled(true);
    frame_->refreshTree();
    ShowElementDetails(tree.first());
    // Done after the tree is shown; lengths are recomputed only when AutoAdjMaxLen is on.
    if (Settings().AutoAdjMaxLen)
        RecomputeLengths(tree);
    if (TMsgStats* header = CurrentHeader())
        header->ApplyRepetitionCardinality();
    // With a tree built, compiling again is switched off and ebStructKeyPress refuses typing;
    // ckQryMsgClick then writes the query box's state into the new header.
    SetCompileMessageEnabled(false);
    conformancePart_->rgConfClick();
    ckQryMsgClick();
}

// The constrained table library items follow once the table libraries' menu exists.
void TfMain::SetCompileMessageEnabled(bool enabled) { ui.CompileMessage1->setEnabled(enabled); }

void TfMain::sbStructClick() {
    // Unwrapped whatever the settings say: the listing's columns need the lines as they are.
    TfUseCase editor(false, -1, this);
    QvTree& tree = Document().MsgTree;
    // With a tree, the listing is shown and the dialog's result ignored; with no tree, the editor
    // takes typed lines and, on Accepted, StructureFromListing turns them into the structure text.
    if (!tree.isEmpty()) {
        editor.setWindowTitle(QStringLiteral("QVN Display Multi Line Msg Struct"));
        editor.setText(QvTreeCommands::structureListing(tree).join(u'\n'));
        ExecDialog(&editor);
        return;
    }
    editor.setWindowTitle(QStringLiteral("QVN Enter Multi Line Msg Struct"));
    if (ExecDialog(&editor) == QDialog::Accepted)
        ui.ebStruct->setText(StructureFromListing(editor.text().split(u'\n')));
}

bool TfMain::ebStructKeyDown(QKeyEvent*) {
    // Returning false when the tree is empty lets the key reach the editor; otherwise the beep and
    // message replace it.
    if (Document().MsgTree.isEmpty())
        return false;
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(QStringLiteral("Use Message Tree tools to edit message structure"));
    return true;
}

void TfMain::sbUsageExtClick() {
    TMsgStats* header = CurrentHeader();
    if (!header)
        return;
    TfUsageExt window(&Settings(), header, &QvUsage::userList(), this);
    // On Accepted the usage choices are refilled and, with AutoConfUsage on, the tree's usages are
    // restricted to those the refilled cbOT lists.
    if (ExecDialog(&window) == QDialog::Accepted) {
        conformancePart_->fillUsageChoices(3);
        if (Settings().AutoConfUsage) {
            QStringList allowed;
            for (int i = 0; i < ui.cbOT->count(); ++i)
                allowed << ui.cbOT->itemText(i);
            QvConformance::restrictUsages(Document().MsgTree, allowed);
        }
    }
    // Reached whichever way the dialog closes, so the profile is marked modified after a cancel
    // too.
    markModified();
}

// ---- header switches ---------------------------------------------------------------------------------

void TfMain::selectRootWhenNone() {
    QvTree& tree = Document().MsgTree;
    // Nothing changes when a node is already selected or the tree is empty.
    if (tree.selected() || tree.isEmpty())
        return;
    tree.setSelected(tree.first());
    ShowElementDetails(tree.first());
}

void TfMain::ckPRuleClick() {
    TMsgStats* header = CurrentHeader();
    if (!header || Document().MsgTree.isEmpty())
        return;
    selectRootWhenNone();
    // Checked means the HL7 rule, unchecked the strict one; the box is coloured when it differs
    // from the comparison profile's header.
    header->ProcRule = ui.ckPRule->isChecked() ? mrHL7 : mrStrict;
    markModified();
    if (const TMsgStats* comparison = ComparisonHeader())
        colourHeaderChoice(ui.ckPRule, comparison->ProcRule != header->ProcRule);
}

void TfMain::ckQryMsgClick() {
    TMsgStats* header = CurrentHeader();
    if (!header || Document().MsgTree.isEmpty())
        return;
    selectRootWhenNone();
    // Unchecking clears both status and mode; checking sets mQ only when the status was mQNon, so
    // any other query status already held is kept.
    if (!ui.ckQryMsg->isChecked()) {
        header->QueryStatus = mQNon;
        header->QueryMode = mqmNA;
    } else if (header->QueryStatus == mQNon) {
        header->QueryStatus = mQ;
    }
    markModified();
    if (const TMsgStats* comparison = ComparisonHeader())
        colourHeaderChoice(ui.ckQryMsg, comparison->QueryStatus != header->QueryStatus);
}

void TfMain::pnlSpecExit() {
    TMsgStats* header = CurrentHeader();
    if (!header)
        return;
    // The condensed flag is saved and put back around the copy, so leaving the panel does not
    // change it.
    const bool compact = header->CondensedSpec();
    copyEditorsToHeader(*header);
    header->SetCondensedSpec(compact);
}

// ---- openers -------------------------------------------------------------------------------------------

void TfMain::sbLegendClick() {
    TfLegend legend(this);
    ExecDialog(&legend);
}

void TfMain::Aout1Click() {
    TfAbout about(this);
    ExecDialog(&about);
}

void TfMain::ToolButton29Click() { ui.wbHelp->reload(); }

// ---- the condensed view ------------------------------------------------------------------------------

void TfMain::aCondTreeExecute() {
    // Toggles: a second call hides the view. With an empty tree nothing is shown.
    if (CondensedTreeView) {
        hideCondensedView();
        return;
    }
    QvTree& tree = Document().MsgTree;
    if (tree.isEmpty())
        return;
    // The condensed model filters the profile tree's model; it is owned here and deleted in
    // hideCondensedView.
    condensed_ = new QvCondensedTreeModel(msgBinder_->model(), this);
    // setModel gives the view a new selection model without deleting the old one, so the old one
    // is deleted after the switch and currentChanged is connected on the new one.
    QItemSelectionModel* previous = ui.tvNoNS->selectionModel();
    ui.tvNoNS->setModel(condensed_);
    delete previous;
    connect(ui.tvNoNS->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { tvNoNSChange(QvCondensedTreeModel::nodeAt(current)); });
    QPalette palette = ui.tvNoNS->palette();
    palette.setColor(QPalette::Base, kMoneyGreen);
    ui.tvNoNS->setPalette(palette);
    // Data type and conformance choices stay disabled while the condensed view is up.
    ui.cbDT->setEnabled(false);
    ui.rgConf->setEnabled(false);
    CondensedTreeView = true;
    // The selected node is kept when the condensed view shows it; otherwise the first row is used
    // and becomes the selection.
    QModelIndex index = condensed_->indexOf(tree.selected());
    if (!index.isValid())
        index = condensed_->index(0, 0);
    QvTreeNode* node = QvCondensedTreeModel::nodeAt(index);
    if (node)
        tree.setSelected(node);
    ui.tvMsg->hide();
    ui.tvNoNS->show();
    ui.tvNoNS->setCurrentIndex(index);
    ui.tvNoNS->scrollTo(index);
    ShowElementDetails(node);
}

void TfMain::tvNoNSChange(QvTreeNode* node) {
    // Ignored once the view has been hidden or when the index maps to no node.
    if (!CondensedTreeView || !node)
        return;
    Document().MsgTree.setSelected(node);
    ShowElementDetails(node);
}

void TfMain::hideCondensedView() {
    if (!CondensedTreeView)
        return;
    // The current condensed node becomes the profile tree's selection before the view is taken
    // down.
    if (QvTreeNode* node = QvCondensedTreeModel::nodeAt(ui.tvNoNS->currentIndex()))
        Document().MsgTree.setSelected(node);
    CondensedTreeView = false;
    ui.tvNoNS->hide();
    // Emptying the view only drops the filter: the nodes and elements are the profile tree's.
    QItemSelectionModel* selection = ui.tvNoNS->selectionModel();
    // The model is detached from the view before the selection model and the condensed model are
    // deleted, so the view holds neither when they go.
    ui.tvNoNS->setModel(nullptr);
    delete selection;
    delete condensed_;
    condensed_ = nullptr;
    ui.tvMsg->show();
    ui.cbDT->setEnabled(true);
    ui.rgConf->setEnabled(true);
}

// ---- batch selection ---------------------------------------------------------------------------------

QvBatchValues TfMain::BatchValues() const {
    QvBatchValues values;
    // A combo at index -1, as EnterBatchSelection leaves it, counts as unchosen: usage falls back
    // to meRequired with usageChosen false, and the data type is empty.
    values.usageChosen = ui.cbOT->currentIndex() >= 0;
    values.usage = values.usageChosen ? TMEOption(ui.cbOT->currentData().toInt()) : meRequired;
    values.dataType = ui.cbDT->currentIndex() >= 0 ? ui.cbDT->currentText() : QString();
    values.repeatable = ui.ckRep->isChecked();
    values.notRepeatable = ui.ckNORep->isChecked();
    values.inUse = ui.ckUse->isChecked();
    values.notInUse = ui.ckNOUse->isChecked();
    values.fixed = ui.ckFV->isChecked();
    values.notFixed = ui.ckNOFV->isChecked();
    values.length = ui.ebLen->text();
    values.reference = ui.ebRef->text();
    values.pattern = ui.leRegex->text();
    return values;
}

// True when the free BatchValuesEntered finds anything entered in the values read from the
// editors.
bool TfMain::BatchValuesEntered() const { return ::BatchValuesEntered(BatchValues()); }

void TfMain::EnterBatchSelection() {
    BatchSelection = true;
    // EditorsFilling is set while the editors are cleared; the paired box handlers read it.
    EditorsFilling = true;
    ui.cbDT->setCurrentIndex(-1);
    ui.cbOT->setCurrentIndex(-1);
    for (QCheckBox* box : {ui.ckRep, ui.ckFV, ui.ckUse, ui.ckNORep, ui.ckNOFV, ui.ckNOUse})
        box->setChecked(false);
    for (QLineEdit* box : {ui.ebLen, ui.ebRef, ui.leRegex})
        box->clear();
    EditorsFilling = false;
    // Editors that a batch cannot set are disabled and tinted with the button face; the batch
    // editors are enabled, and ebLen and cbDT keep the normal base.
    const QColor buttonFace = palette().color(QPalette::Button);
    for (QWidget* editor : std::initializer_list<QWidget*>{ui.ebName, ui.ebDesc, ui.ebItem, ui.seQuant, ui.seQuantMin,
                                                           ui.ebTable, ui.ebDLink, ui.ebExample, ui.memImp, ui.memHL7,
                                                           ui.memPred}) {
        editor->setEnabled(false);
        setBaseColour(editor, buttonFace);
    }
    setBaseColour(ui.cbDT, buttonFace);
    for (QWidget* editor : std::initializer_list<QWidget*>{ui.ebLen, ui.cbDT, ui.ckFV, ui.ckUse})
        editor->setEnabled(true);
    setBaseColour(ui.ebLen, QColor());
    setBaseColour(ui.cbDT, QColor());
    // The "NO" boxes appear only in batch mode.
    for (QCheckBox* box : {ui.ckNORep, ui.ckNOFV, ui.ckNOUse})
        box->setVisible(true);
    QvPrompter::current().setStatus(QStringLiteral("Batch Selection Mode"));
}

// Always returns true. Editors are re-enabled and their base colour reset; the "NO" boxes are
// unchecked and hidden again.
bool TfMain::LeaveBatchSelection() {
    for (QWidget* editor : std::initializer_list<QWidget*>{ui.ebName, ui.ebDesc, ui.ebItem, ui.ebTable, ui.ebDLink,
                                                           ui.ebExample, ui.memImp, ui.memHL7, ui.cbDT})
        editor->setEnabled(true);
    for (QWidget* editor : std::initializer_list<QWidget*>{ui.memImp, ui.memHL7, ui.ebName, ui.ebDesc, ui.ebItem,
                                                           ui.seQuant, ui.seQuantMin, ui.ebTable, ui.ebDLink,
                                                           ui.ebExample, ui.cbDT})
        setBaseColour(editor, QColor());
    for (QCheckBox* box : {ui.ckNORep, ui.ckNOFV, ui.ckNOUse}) {
        box->setChecked(false);
        box->setVisible(false);
    }
    QvTree& tree = Document().MsgTree;
    if (QvTreeNode* primary = tree.selected())
        tree.setSelected(primary);
    // Both flags are cleared before the tree is refreshed.
    BatchSelection = false;
    EditorsFilling = false;
    frame_->refreshTree();
    QvPrompter::current().setStatus(QString());
    return true;
}

bool TfMain::ApplyBatchParameters() {
    QvTree& tree = Document().MsgTree;
    const QString datatypeFile = QvActiveLibraries::program().ActiveDatatypeFile;
    const bool ignoreRules = Settings().IgnoreCardinalityRules;
    const bool consolidate = Settings().AutoSGConsol;
    QvRegex regex;
    // Assumes the node holds an element; its values are derived with the active data type file and
    // the cardinality setting before the type is changed.
    const auto changeDataType = [&](QvTreeNode* node, const QString& dataType) -> QvTreeNode* {
        const TMsgElement* e = TMsgElement::Of(node);
        return ::ChangeElementDataType(node, dataType, QvInsertion::valuesOf(*e, datatypeFile, ignoreRules), e->InUse(),
                                       consolidate);
    };
    // A false result leaves batch mode on and the profile unmodified; success rebuilds the
    // structure text, marks the profile and leaves batch mode.
    if (!::ApplyBatchParameters(tree, BatchValues(), regex, changeDataType))
        return false;
    ui.ebStruct->setText(StructureTextFromTree(tree.first()));
    ShowElementDetails(tree.selected());
    markModified();
    LeaveBatchSelection();
    return true;
}

void TfMain::tbBatchSelClick() {
    if (BatchSelection)
        LeaveBatchSelection();
    else
        EnterBatchSelection();
}

void TfMain::tvMsgMouseUp(QMouseEvent*) {
    // Applies on mouse release only when more than one node is selected and some batch value is
    // entered, so a single click just selects.
    if (BatchSelection && Document().MsgTree.selectionCount() > 1 && BatchValuesEntered())
        ApplyBatchParameters();
}

bool TfMain::ebStructKeyPress(QKeyEvent* event) {
    // The structure of a built tree changes only through the tree (ebStructKeyDown said so).
    if (!Document().MsgTree.isEmpty())
        return true;
    // With an empty tree, Enter compiles the structure typed so far.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tbMsgCompileClick();
        return true;
    }
    const QString text = event->text();
    // Text that is empty or unchanged by toUpper, such as "A" or "1", is left to the editor; "a"
    // is swallowed and "A" inserted, so the structure text stays upper case.
    if (text.isEmpty() || text.toUpper() == text)
        return false;
    ui.ebStruct->insert(text.toUpper());
    return true;
}
