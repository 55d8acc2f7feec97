/*
 * Adds the profile's structure commands to the main window's menus, the tree's pop-up and the tool
 * bar, and carries them out on the document's message tree. The constructor builds the actions in
 * a fixed order because later groups are placed relative to earlier ones: the reshaping commands
 * go before "Table to Child" and "Compile Message". Most handlers follow one path: check the
 * condensed view, change the tree through helper commands, rebuild the structure box's text from
 * the tree, show the selected element again and mark the profile modified. Compiling builds the
 * tree from the structure box's text, and while a tree exists the box rejects typing.
 */
#include "editor/ui/QvStructurePart.h"

#include "editor/QvTreeCommands.h"
#include "editor/ui/QvCondensedView.h"
#include "engine/profile/ElementInsertion.h"
#include "engine/generation/TRuleProduction.h"
#include "engine/profile/CompactProfiles.h"
#include "editor/ui/QvElementEditing.h"
#include "engine/profile/QvEditorState.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvFindingList.h"
#include "engine/validation/QvUsageCheck.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvTableLibraryItems.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/element/UsageList.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvEventFilter.h"
#include "platform/widgets/QvWidgetHelpers.h"
#include "platform/widgets/TfUseCase.h"
#include "profileview/ui/QvProfileTreeView.h"
#include "engine/profile/QvValueIndex.h"
#include "libraries/DataTypeLibrary.h"
#include "model/program/TQVNSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QMenu>
#include <QToolBar>

namespace {

// The object name lets an action be looked up by name, as this file does with the window's own
// actions; the owner parents it, so it lives as long as the part.
QAction* makeAction(QObject* owner, const char* name, const QString& text) {
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

QvStructurePart::QvStructurePart(QvMainFrame& frame, QvProfileDocument& document, QvActiveLibraries& libraries,
                                 TQVNSettings& settings, QvFindingList& discrepancies,
                                 const QvProfilePageWidgets& page, QObject* parent)
    : QObject(parent), frame_(frame), document_(document), libraries_(libraries), settings_(settings),
      discrepancies_(discrepancies), page_(page) {
    makeFormActions();
    makeReshapingActions();
    makeTreeMenuActions();
    makeToolActions();
    connectCompiling();
    // When the table library part is present, it calls this hook to disable the "Discrepancy Log"
    // button on reset; the hook is set only if that button exists.
    if (auto* tables = frame_.find<QvTableLibraryItems>(); tables && page_.sbDisc)
        tables->resetDiscrepancyLog = [this] { page_.sbDisc->setEnabled(false); };
    // Delete in the tree deletes the selected element.
    page_.tvMsg->events.keyUp = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Delete && TMsgElement::Of(document_.MsgTree.selected()))
            DelElemExecute();
    };
}

QvStructurePart::~QvStructurePart() { page_.tvMsg->events.keyUp = nullptr; }

// "Compile Message" last in Tools/Tree Manipulation and before the window's last command on the
// tool bar; "Table to Child" first in Tools/Tree Manipulation; "Add QIP Value" after "HL7 Lookup",
// and the marking commands after the separator "sepTreeMarks", in the tree's pop-up.
void QvStructurePart::makeFormActions() {
    CompileMessage1 = makeAction(this, "CompileMessage1", QStringLiteral("Compile Message"));
    miMarkSgSegasRep = makeAction(this, "miMarkSgSegasRep", QStringLiteral("Mark Sg/Seg as Rep"));
    muTblCld = makeAction(this, "muTblCld", QStringLiteral("Table to Child"));
    muTblCld->setToolTip(QStringLiteral("Assign Field Table reference to first child element"));
    aQIP = makeAction(this, "aQIP", QStringLiteral("Add QIP Value"));
    // Enabled for an element that can take a query input value, once it is shown.
    aQIP->setEnabled(false);
    QMenu* manipulation = frame_.menu(QStringLiteral("Tools/Tree Manipulation"));
    // actions().value(0) is null on an empty menu, and inserting before null appends, so "Table to
    // Child" lands first either way.
    manipulation->insertAction(manipulation->actions().value(0), muTblCld);
    manipulation->addAction(CompileMessage1);
    page_.ControlBar1->insertAction(page_.ControlBar1Last, CompileMessage1);
    // widgetForAction gives the tool button made for the action, which is named "tbMsgCompile"
    // here.
    page_.ControlBar1->widgetForAction(CompileMessage1)->setObjectName(QStringLiteral("tbMsgCompile"));
    QMenu* tree = frame_.menu(QStringLiteral("Tree"));
    tree->insertAction(QvWindows::actionAfter(tree, QStringLiteral("muDoc")), aQIP);
    tree->insertActions(QvWindows::actionAfter(tree, QStringLiteral("sepTreeMarks")), {miMarkSgSegasRep, muTblCld});
    // Each time an element is shown, the QIP command follows the shown element's editor state. If
    // the element-editing part or its state hook is absent, the command keeps its last enabled
    // state.
    connect(&frame_, &QvMainFrame::elementShown, this, [this] {
        const QvElementEditing* editing = frame_.find<QvElementEditing>();
        if (const QvEditorState* state = editing && editing->shownState ? editing->shownState() : nullptr)
            aQIP->setEnabled(state->addQipEnabled);
    });
}

// The compile, listing and marking commands; the structure box's keys.
void QvStructurePart::connectCompiling() {
    connect(CompileMessage1, &QAction::triggered, this, &QvStructurePart::tbMsgCompileClick);
    connect(miMarkSgSegasRep, &QAction::triggered, this, &QvStructurePart::miMarkSgSegasRepClick);
    connect(muTblCld, &QAction::triggered, this, &QvStructurePart::muTblCldClick);
    connect(aQIP, &QAction::triggered, this, &QvStructurePart::aQIPExecute);
    connect(page_.sbStruct, &QAbstractButton::clicked, this, &QvStructurePart::sbStructClick);
    // The filter sees each key press in the structure box. ebStructKeyDown may beep and refuse
    // first; only if it lets the key through does ebStructKeyPress handle Return and upper-casing.
    // Returning true swallows the key.
    page_.ebStruct->installEventFilter(new QvEventFilter(this, [this](QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        return ebStructKeyDown(key) || ebStructKeyPress(key);
    }));
}

// Before "Table to Child" in Tools/Tree Manipulation, before "Compile Message" on the tool bar.
void QvStructurePart::makeReshapingActions() {
    tbClone = makeAction(this, "tbClone", QStringLiteral("Clone Seg/Grp"));
    DelElem = makeAction(this, "DelElem", QStringLiteral("Delete Element"));
    EMovUp = makeAction(this, "EMovUp", QStringLiteral("Move Element Up"));
    EMoveDwn = makeAction(this, "EMoveDwn", QStringLiteral("Move Element Down"));
    ConsolidateSegGroups1 = makeAction(this, "ConsolidateSegGroups1", QStringLiteral("Consolidate Seg Groups"));
    connect(tbClone, &QAction::triggered, this, &QvStructurePart::tbCloneClick);
    connect(DelElem, &QAction::triggered, this, &QvStructurePart::DelElemExecute);
    connect(EMovUp, &QAction::triggered, this, &QvStructurePart::EMovUpExecute);
    connect(EMoveDwn, &QAction::triggered, this, &QvStructurePart::EMoveDwnExecute);
    connect(ConsolidateSegGroups1, &QAction::triggered, this, &QvStructurePart::ConsolidateSegGroups1Click);
    QMenu* menu = frame_.menu(QStringLiteral("Tools/Tree Manipulation"));
    QToolBar* bar = page_.ControlBar1;
    // An empty button name leaves that action's tool button unnamed.
    const std::pair<QAction*, const char*> tools[] = {{tbClone, ""},
                                                      {DelElem, "tbMove"},
                                                      {EMovUp, "tbUp"},
                                                      {EMoveDwn, "tbDown"},
                                                      {ConsolidateSegGroups1, "tbSGConsol"}};
    // Each action is inserted before the same fixed actions, so they keep list order ahead of
    // "Table to Child" and "Compile Message".
    for (const auto& [action, button] : tools) {
        menu->insertAction(muTblCld, action);
        bar->insertAction(CompileMessage1, action);
        if (*button)
            bar->widgetForAction(action)->setObjectName(QString::fromLatin1(button));
    }
}

// The counts and lengths: a group of their own first after the separator "sepTreeView", before the
// tree's view commands.
void QvStructurePart::makeTreeMenuActions() {
    muTNC = makeAction(this, "muTNC", QStringLiteral("Tree Node Count"));
    muSNC = makeAction(this, "muSNC", QStringLiteral("Structure Node Count"));
    muMsgLen = makeAction(this, "muMsgLen", QStringLiteral("Message Length"));
    muStructLen = makeAction(this, "muStructLen", QStringLiteral("Structure Length"));
    muShowANode = makeAction(this, "muShowANode", QStringLiteral("Show Absolute Node"));
    muCNDiffs = makeAction(this, "muCNDiffs", QStringLiteral("Compact Node Differences"));
    connect(muTNC, &QAction::triggered, this, &QvStructurePart::muTNCClick);
    connect(muSNC, &QAction::triggered, this, &QvStructurePart::muSNCClick);
    connect(muMsgLen, &QAction::triggered, this, [this] { ShowMessageTreeLengths(false, false); });
    connect(muStructLen, &QAction::triggered, this, [this] { ShowElementLengths(false, false); });
    connect(muShowANode, &QAction::triggered, this, &QvStructurePart::muShowANodeClick);
    connect(muCNDiffs, &QAction::triggered, this, &QvStructurePart::muCNDiffsClick);
    QMenu* tree = frame_.menu(QStringLiteral("Tree"));
    QAction* before = QvWindows::actionAfter(tree, QStringLiteral("sepTreeView"));
    for (QAction* action : {muTNC, muSNC, muMsgLen, muStructLen, muShowANode, muCNDiffs})
        tree->insertAction(before, action);
    tree->insertSeparator(before);
    connect(tree, &QMenu::aboutToShow, this, [this] {
        const TMsgElement* e = TMsgElement::Of(document_.MsgTree.selected());
        muCNDiffs->setEnabled(e && e->BaseCopy());
    });
}

// The usage check and "Mark ex vals required" before the data type viewer in Tools, the check on the
// tool bar too; the pattern update first in Maint/Profiles.
void QvStructurePart::makeToolActions() {
    muCheckUsageValidity = makeAction(this, "muCheckUsageValidity", QStringLiteral("Check usage validity"));
    muMER = makeAction(this, "muMER", QStringLiteral("Mark ex vals required"));
    muRegexUpd = makeAction(this, "muRegexUpd", QStringLiteral("Regex Update"));
    muRegexUpd->setToolTip(QStringLiteral("Update legacy profile with Regex from data type lib"));
    connect(muCheckUsageValidity, &QAction::triggered, this, &QvStructurePart::tbUsageChkClick);
    connect(muMER, &QAction::triggered, this, &QvStructurePart::muMERClick);
    connect(muRegexUpd, &QAction::triggered, this, &QvStructurePart::UpdateRegexFromLibrary);
    QMenu* tools = frame_.menu(QStringLiteral("Tools"));
    QAction* viewer = QvWindows::findAction(tools, QStringLiteral("tbDTVu"));
    tools->insertAction(viewer, muCheckUsageValidity);
    tools->insertAction(viewer, muMER);
    QToolBar* bar = page_.ControlBar1;
    bar->insertAction(viewer, muCheckUsageValidity);
    bar->widgetForAction(muCheckUsageValidity)->setObjectName(QStringLiteral("tbUsageChk"));
    QMenu* profiles = frame_.menu(QStringLiteral("Maint/Profiles"));
    profiles->insertAction(profiles->actions().value(0), muRegexUpd);
}

// ---- reshaping -------------------------------------------------------------------------------------

bool QvStructurePart::condensedViewRefuses() {
    // Gives true only when the condensed view part exists and refuses the edit, prompting through
    // the frame's prompter; with no such part, edits go ahead.
    const auto* view = frame_.find<QvCondensedView>();
    return view && view->refuses(frame_.prompter());
}

void QvStructurePart::DelElemExecute() {
    if (condensedViewRefuses())
        return;
    QvTree& tree = document_.MsgTree;
    // deleteElement reports what changed, and only those things are refreshed: the structure text,
    // the node chosen to select next, the modified flag and Save.
    const QvTreeCommands::QvDeletion deletion = QvTreeCommands::deleteElement(tree);
    if (deletion.structureChanged)
        page_.ebStruct->setText(deletion.structureText);
    if (QvTreeNode* next = deletion.next.get()) {
        tree.setSelected(next);
        frame_.showElementDetails(next);
    }
    if (deletion.modified)
        document_.ProfileModified = true;
    if (deletion.enableSave)
        frame_.setSaveEnabled(true);
}

void QvStructurePart::moveSelectedElement(bool up) {
    if (condensedViewRefuses())
        return;
    QvTree& tree = document_.MsgTree;
    QvTreeNode* node = tree.selected();
    // Only a message element the tree commands allow to move is moved; the structure text is then
    // rebuilt from the first node because it spells out the elements' order.
    if (!TMsgElement::Of(node) || QvTreeCommands::moveRefused(node))
        return;
    MoveElement(node, up ? QvMoveDirection::Up : QvMoveDirection::Down);
    page_.ebStruct->setText(StructureTextFromTree(tree.first()));
    frame_.showElementDetails(tree.selected());
    frame_.markModified();
}

void QvStructurePart::EMovUpExecute() { moveSelectedElement(true); }

void QvStructurePart::EMoveDwnExecute() { moveSelectedElement(false); }

void QvStructurePart::ConsolidateSegGroups1Click() {
    if (condensedViewRefuses())
        return;
    QvTree& tree = document_.MsgTree;
    // An empty tree has nothing to consolidate and no first node to rebuild the structure text
    // from.
    if (tree.isEmpty())
        return;
    ConsolidateSegGroups(tree);
    page_.ebStruct->setText(StructureTextFromTree(tree.first()));
    frame_.markModified();
}

void QvStructurePart::tbCloneClick() {
    if (condensedViewRefuses())
        return;
    QvTree& tree = document_.MsgTree;
    // When nothing was cloned, nothing is refreshed or marked modified.
    if (!QvInsertion::cloneAfter(tree.selected()))
        return;
    page_.ebStruct->setText(StructureTextFromTree(tree.first()));
    frame_.markModified();
}

// ---- counts and lengths ----------------------------------------------------------------------------

void QvStructurePart::muTNCClick() {
    const QString text = QvTreeCommands::treeNodeCountText(document_.MsgTree);
    // An empty text from the helper means there is nothing to report, so no message appears.
    if (!text.isEmpty())
        frame_.prompter().showMessage(text);
}

void QvStructurePart::muSNCClick() {
    const QString text = QvTreeCommands::structureNodeCountText(document_.MsgTree.selected());
    if (!text.isEmpty())
        frame_.prompter().showMessage(text);
}

// correct is passed on to GetTreeStats, and quiet skips all output; the menu calls this with both
// false, so it only reports. The rounding comes from the current header and is 0 when there is
// none.
void QvStructurePart::ShowMessageTreeLengths(bool correct, bool quiet) {
    const QvTree& tree = document_.MsgTree;
    if (tree.isEmpty())
        return;
    const TMsgStats* header = document_.CurrentHeader();
    const std::unique_ptr<TMsgElemStats> stats = GetTreeStats(tree, correct, header ? header->RoundOffTo : 0);
    if (quiet || !stats)
        return;
    // The actual length is that of an ER7 rendering of the tree under the test condition, with the
    // output lines joined by CR LF. Each join adds two characters, so three lines of 10 characters
    // give 34.
    TRuleER7 production;
    production.Header = header;
    // Only the output lines are measured; the production's message text is not needed.
    QString unused;
    production.ProduceWithCondition(tree, mgTest, unused);
    const int actual = int(production.Output.join(QStringLiteral("\r\n")).size());
    frame_.prompter().showMessage(QvTreeCommands::messageLengthsText(*stats, actual));
    offerLengthFindings(*stats);
}

void QvStructurePart::ShowElementLengths(bool correct, bool quiet) {
    TMsgElement* e = TMsgElement::Of(document_.MsgTree.selected());
    // Without a selected element the user is beeped and told to select one, even when quiet.
    if (!e) {
        frame_.prompter().beep();
        frame_.prompter().showMessage(QStringLiteral("Select a message tree element"));
        return;
    }
    const TMsgStats* header = document_.CurrentHeader();
    const std::unique_ptr<TMsgElemStats> stats = CheckLengths(*e, correct, header ? header->RoundOffTo : 0);
    if (quiet)
        return;
    frame_.prompter().showMessage(QvTreeCommands::elementLengthsText(*stats));
    offerLengthFindings(*stats);
}

void QvStructurePart::offerLengthFindings(const TMsgElemStats& stats) {
    // The discrepancy list is replaced only if the user agrees. It is cleared first so the
    // remediation list shows just these length findings.
    if (stats.Findings.empty() ||
        !frame_.prompter().askYesNo(QStringLiteral("Length inconsistencies discovered. Review/Remediate?")))
        return;
    discrepancies_.clear();
    QvTreeCommands::lengthFindings(stats, discrepancies_);
    frame_.showRemediationList();
}

void QvStructurePart::muShowANodeClick() {
    if (const QvTreeNode* node = document_.MsgTree.selected())
        frame_.prompter().showMessage(QStringLiteral("Absolute node index = ") + QString::number(node->absoluteIndex()));
}

void QvStructurePart::muCNDiffsClick() {
    QvTreeNode* node = document_.MsgTree.selected();
    TMsgElement* e = TMsgElement::Of(node);
    // The command needs a base copy to compare against, the same test that enables it in the menu.
    if (!e || !e->BaseCopy())
        return;
    QStringList differences;
    // A true result means equal. Otherwise the differences follow, one per CR-ended line, under a
    // header naming the node's absolute index.
    if (CompareElementProperties(*e, *e->BaseCopy(), &differences)) {
        frame_.prompter().showMessage(QStringLiteral("Message Element Attributes are Equal"));
        return;
    }
    QString text = QStringLiteral("Node(") + QString::number(node->absoluteIndex()) + QStringLiteral(")") +
                   QStringLiteral("\r") + QStringLiteral("Element differences from segment library:") +
                   QStringLiteral("\r\r");
    for (const QString& line : differences)
        text += line + QStringLiteral("\r");
    frame_.prompter().showMessage(text);
}

// ---- usages and patterns -------------------------------------------------------------------------

void QvStructurePart::tbUsageChkClick() {
    const QvUsageCheck* check = frame_.find<QvUsageCheck>();
    // A review's findings are not wanted here: the usage window lists the elements.
    QvFindingList findings;
    if (check && check->run(findings))
        frame_.prompter().showMessage(QStringLiteral("All Usages valid"));
}

void QvStructurePart::muMERClick() {
    QvTree& tree = document_.MsgTree;
    if (tree.isEmpty())
        return;
    // Works from the first node down; the details are shown again because the selected element's
    // usage may have changed.
    PropagateRequiredUsage(tree.first());
    frame_.showElementDetails(tree.selected());
}

void QvStructurePart::UpdateRegexFromLibrary() {
    QvTree& tree = document_.MsgTree;
    // The leading :: calls the free function of the same name, not this method. Modified is set
    // only when at least one pattern changed; the details are refreshed either way.
    if (::UpdateRegexFromLibrary(tree, libraries_.DatatypeRecords) > 0)
        frame_.markModified();
    frame_.showElementDetails(tree.selected());
}

// ---- marking, table to child, QIP values -------------------------------------------------------------

void QvStructurePart::miMarkSgSegasRepClick() {
    QvTree& tree = document_.MsgTree;
    if (!QvTreeCommands::markAsRepetition(tree.selected()))
        return;
    page_.ebStruct->setText(StructureTextFromTree(tree.first()));
    frame_.showElementDetails(tree.selected());
    frame_.markModified();
}

void QvStructurePart::muTblCldClick() {
    QvTree& tree = document_.MsgTree;
    // tableToChild returns a count; zero means nothing was assigned, so nothing is refreshed.
    if (QvTreeCommands::tableToChild(tree) == 0)
        return;
    frame_.showElementDetails(tree.selected());
    frame_.markModified();
}

void QvStructurePart::aQIPExecute() {
    QvTree& tree = document_.MsgTree;
    if (!TMsgElement::Of(tree.selected()))
        return;
    AddQipValueElement(tree.selected());
    frame_.showElementDetails(tree.selected());
    frame_.markModified();
}

// ---- compiling and the structure text --------------------------------------------------------------

void QvStructurePart::tbMsgCompileClick() {
    // The condensed view shows the nodes the compile is about to replace.
    if (const auto* view = frame_.find<QvCondensedView>(); view && view->hide)
        view->hide();
    // The request carries callbacks rather than values. The default segment library is added only
    // if the compile asks for it, and the library list is read again afterwards because adding the
    // default changes it. Known data types are the data type box's items; unknown ones are
    // recorded into the discrepancy list.
    QvTreeCommands::QvCompileRequest request;
    request.structure = page_.ebStruct->text();
    request.libraries = libraries_.ActiveLibraryList;
    request.addDefaultLibrary = [this] { return AddDefaultSegmentLibrary(libraries_, settings_); };
    request.librariesAfterDefault = [this] { return libraries_.ActiveLibraryList; };
    request.ignoreCardinalityRules = settings_.IgnoreCardinalityRules;
    request.checkUnknownDatatypes = [this](const QvTree& tree) {
        QStringList known;
        for (int i = 0; i < page_.cbDT->count(); ++i)
            known << page_.cbDT->itemText(i);
        QStringList unknown;
        return CheckUnknownDatatypes(tree, known, libraries_.ActiveDatatypeFile, unknown, discrepancies_);
    };
    // With a structure to compile, the report and the log button are reset first, so stale
    // findings are not left beside the new tree.
    if (!request.structure.isEmpty()) {
        frame_.reportEditor()->clear();
        page_.sbDisc->setEnabled(false);
    }
    QvTree& tree = document_.MsgTree;
    const QvTreeCommands::QvCompiled compiled = QvTreeCommands::compileStructure(request, tree);
    // Any outcome other than Built returns here, leaving that reset in place.
    if (compiled.outcome != QvTreeCommands::QvCompileOutcome::Built)
        return;
    if (compiled.unknownDatatypes)
        page_.sbDisc->setEnabled(true);
    frame_.refreshTree();
    frame_.showElementDetails(tree.first());
    // After a build the lengths are recomputed when the setting asks, and the header's repetition
    // cardinality is applied.
    if (settings_.AutoAdjMaxLen)
        RecomputeLengths(tree);
    if (TMsgStats* header = document_.CurrentHeader())
        header->ApplyRepetitionCardinality();
    // Compile stays disabled while the built tree stands; SetCompileMessageEnabled is the way to
    // turn it back on.
    SetCompileMessageEnabled(false);
    // The conformance type is applied again from the header's radio group before listeners hear of
    // the compile.
    frame_.applyConformanceType(QvWindows::radioIndex(page_.rgConf));
    Q_EMIT messageCompiled();
}

void QvStructurePart::SetCompileMessageEnabled(bool enabled) {
    CompileMessage1->setEnabled(enabled);
    // Keeps the table library part's copy of the command in step, when that part provides the
    // hook.
    if (auto* tables = frame_.find<QvTableLibraryItems>(); tables && tables->SetCompileMessageEnabled)
        tables->SetCompileMessageEnabled(enabled);
}

void QvStructurePart::sbStructClick() {
    // Unwrapped whatever the settings say: the listing's columns need the lines as they are.
    TfUseCase editor(false, -1, frame_.dialogParent());
    QvTree& tree = document_.MsgTree;
    // With a tree, the dialog only shows the listing; without one it takes a multi-line listing
    // and turns it into the one-line structure text, which is not compiled until the user asks.
    if (!tree.isEmpty()) {
        editor.setWindowTitle(QStringLiteral("QVN Display Multi Line Msg Struct"));
        editor.setText(QvTreeCommands::structureListing(tree).join(u'\n'));
        frame_.execDialog(editor);
        return;
    }
    editor.setWindowTitle(QStringLiteral("QVN Enter Multi Line Msg Struct"));
    if (frame_.execDialog(editor) == QDialog::Accepted)
        page_.ebStruct->setText(StructureFromListing(editor.text().split(u'\n')));
}

// Returning true swallows the key. With an empty tree, keys pass on to ebStructKeyPress.
bool QvStructurePart::ebStructKeyDown(QKeyEvent*) {
    if (document_.MsgTree.isEmpty())
        return false;
    frame_.prompter().beep();
    frame_.prompter().showMessage(QStringLiteral("Use Message Tree tools to edit message structure"));
    return true;
}

bool QvStructurePart::ebStructKeyPress(QKeyEvent* event) {
    // The structure of a built tree changes only through the tree (ebStructKeyDown said so).
    if (!document_.MsgTree.isEmpty())
        return true;
    // Return or Enter compiles the structure typed so far.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tbMsgCompileClick();
        return true;
    }
    const QString text = event->text();
    // Empty text, or text already upper case such as digits and punctuation, passes through
    // unchanged. Lower-case letters are inserted upper-cased instead, so "a" becomes "A".
    if (text.isEmpty() || text.toUpper() == text)
        return false;
    page_.ebStruct->insert(text.toUpper());
    return true;
}
