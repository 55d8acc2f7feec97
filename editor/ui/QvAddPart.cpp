/*
 * Adds the tool bar actions that open the Add Seg, Add Field and Add Group windows, and the one
 * that adds a repeat of the selected node. While a window's pointer is set, a second click on its
 * action does nothing. Each window is placed through the ini storage. When a window signals an
 * addition, the part updates the structure text, the shown element and the conformance rules.
 * Every element the main window shows is offered to whichever add windows are open.
 */
#include "editor/ui/QvAddPart.h"

#include "editor/ui/QvCondensedView.h"
#include "editor/ui/QvEditCommands.h"
#include "editor/ui/TfAddElem.h"
#include "editor/ui/TfAddFld.h"
#include "editor/ui/TfAddGrp.h"
#include "engine/profile/ElementInsertion.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormStorage.h"
#include "platform/widgets/QvMainFrame.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolBar>

namespace {

// Add Field and Add Group keep their size, state and position; Add Seg keeps only its size.
const QvFormStorage::Keeps kAddWindowPlacement =
    QvFormStorage::Keep::Size | QvFormStorage::Keep::State | QvFormStorage::Keep::Position;

}  // namespace

QvAddPart::QvAddPart(QvMainFrame& frame, QvProfileDocument& document, const TQVNSettings& settings,
                     const QvActiveLibraries& libraries, QvIniFile& ini, const QvProfilePageWidgets& page,
                     QObject* parent)
    : QObject(parent), frame_(frame), document_(document), settings_(settings), libraries_(libraries), ini_(ini),
      page_(page) {
    makeActions();
    // Every element the frame shows is passed on to the open add windows.
    connect(&frame_, &QvMainFrame::elementShown, this, &QvAddPart::offerToAddDialogs);
}

// The windows are made over the main window, or stand alone: they go with the part.
QvAddPart::~QvAddPart() {
    // Deleting a null pointer does nothing, so windows that were never opened are skipped.
    delete addElem_.data();
    delete addFld_.data();
    delete addGrp_.data();
}

void QvAddPart::makeActions() {
    // On the tool bar after Save, in this order.
    const QList<QAction*> tools = page_.ControlBar1->actions();
    // If Save is missing, indexOf gives -1 and the first action becomes the anchor. If Save is
    // last, value returns null and insertAction appends. All four actions go before the same
    // anchor, so they keep the order in which they are made.
    QAction* before = tools.value(tools.indexOf(page_.tbSave) + 1);
    const auto make = [this, before](const char* name, const QString& text, const char* button,
                                     void (QvAddPart::*handler)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        page_.ControlBar1->insertAction(before, action);
        page_.ControlBar1->widgetForAction(action)->setObjectName(QString::fromLatin1(button));
        return action;
    };
    AddSeg = make("AddSeg", QStringLiteral("Add Seg"), "tbAddSeg", &QvAddPart::AddSegExecute);
    addFld = make("addFld", QStringLiteral("Add Field"), "tbAddFld", &QvAddPart::addFldExecute);
    addGRP = make("addGRP", QStringLiteral("Add Group"), "tbSegGrp", &QvAddPart::addGRPExecute);
    addRep = make("addRep", QStringLiteral("Add Repeat Field"), "tbReplicate", &QvAddPart::addRepExecute);
    addRep->setToolTip(QStringLiteral("Copy selected field and add as a repeating field to profile"));
}

bool QvAddPart::condensedViewRefuses() {
    const auto* view = frame_.find<QvCondensedView>();
    // Refuses only when a condensed view exists and it refuses; without one, nothing blocks the
    // add.
    return view && view->refuses(frame_.prompter());
}

QString QvAddPart::askLibraryFile(const QString& folder, const QString& filter, const QString& suffix) {
    return frame_.askFile(QString(), folder, filter, false, suffix);
}

void QvAddPart::AddSegExecute() {
    // Does nothing while an Add Seg window is already held.
    if (condensedViewRefuses() || addElem_)
        return;
    const QStringList& libraries = libraries_.ActiveLibraryList;
    // Only the first active library is checked for existence.
    const QString first = libraries.isEmpty() ? QString() : QvLibraryFiles::libraryLinePath(libraries.first());
    if (!QFileInfo::exists(first)) {
        frame_.prompter().beep();
        frame_.prompter().showMessage(u'"' + first + u'"' + QStringLiteral(" Segment library does not exist.") +
                                      QStringLiteral("\r\r") + QStringLiteral("            Select new segment librarie(s)"));
        return;
    }
    const TMsgStats* header = document_.CurrentHeader();
    // The window edits the document's tree directly. Its condensed flag needs a header and is
    // false without one.
    addElem_ = new TfAddElem(frame_.dialogParent(), document_.MsgTree, libraries, LibraryFolder(settings_),
                             header && header->CondensedSpec());
    addElem_->IgnoreCardinalityRules = settings_.IgnoreCardinalityRules;
    addElem_->FileDialog = [this](const QString& folder) {
        return askLibraryFile(folder, QStringLiteral("QVN Segment Lib (*.mcf)"), QStringLiteral("mcf"));
    };
    addElem_->RunDialog = [this](QDialog& selector) { return frame_.execDialog(selector); };
    connect(addElem_, &TfAddElem::segmentAdded, this, &QvAddPart::onSegmentAdded);
    QvFormStorage::keepPlacement(ini_, addElem_, QStringLiteral("fAddElem\\"), QvFormStorage::Keep::Size);
    addElem_->show();
    // The refresh, the modified mark and the repetition cardinality all happen as soon as the
    // window opens, before any segment is added.
    frame_.refreshTree();
    frame_.markModified();
    if (TMsgStats* current = document_.CurrentHeader())
        current->ApplyRepetitionCardinality();
}

// Shows the new node and keeps the old description when the new one is empty; the structure text
// is always replaced.
void QvAddPart::onSegmentAdded(QvTreeNode* node, const QString& description, const QString& structureText) {
    frame_.showElementDetails(node);
    if (!description.isEmpty())
        page_.ebDesc->setText(description);
    page_.ebStruct->setText(structureText);
    // Segments apply the conformance rules unconditionally. Fields and groups go through
    // applyConformanceRules, which also needs the AutoConfUsage setting.
    if (TMsgStats* header = document_.CurrentHeader())
        header->ApplyConformanceRules();
}

void QvAddPart::applyConformanceRules() {
    // Needs both the setting and a current header.
    if (settings_.AutoConfUsage && document_.CurrentHeader())
        document_.CurrentHeader()->ApplyConformanceRules();
}

void QvAddPart::addFldExecute() {
    if (condensedViewRefuses() || addFld_)
        return;
    const TMsgStats* header = document_.CurrentHeader();
    addFld_ = new TfAddFld(frame_.dialogParent(), document_.MsgTree, libraries_.DatatypeRecords,
                           libraries_.ActiveDatatypeFile, LibraryFolder(settings_),
                           header ? int(header->ConformanceType()) : 0, header && header->CondensedSpec());
    addFld_->IgnoreCardinalityRules = settings_.IgnoreCardinalityRules;
    addFld_->FileDialog = [this](const QString& folder) {
        return askLibraryFile(folder, QStringLiteral("QVN Data type Lib (*.mdf)"), QStringLiteral("mdf"));
    };
    // After a field is added, the structure text is rebuilt from the whole tree, and the tree's
    // selection is shown in preference to the new node.
    connect(addFld_, &TfAddFld::fieldAdded, this, [this](QvTreeNode* node) {
        QvTree& tree = document_.MsgTree;
        page_.ebStruct->setText(StructureTextFromTree(tree.first()));
        frame_.showElementDetails(tree.selected() ? tree.selected() : node);
        applyConformanceRules();
    });
    QvFormStorage::keepPlacement(ini_, addFld_, QStringLiteral("fAddFld\\"), kAddWindowPlacement);
    addFld_->show();
    // Open note editors are cleared as soon as the field window opens.
    if (QvEditCommands* edit = frame_.find<QvEditCommands>())
        edit->clearNoteEditors();
    frame_.markModified();
}

void QvAddPart::addGRPExecute() {
    if (condensedViewRefuses() || addGrp_)
        return;
    addGrp_ = new TfAddGrp(frame_.dialogParent(), document_.MsgTree);
    // Group consolidation follows the AutoSGConsol setting.
    addGrp_->Consolidate = settings_.AutoSGConsol;
    connect(addGrp_, &TfAddGrp::groupAdded, this, [this](QvTreeNode*, const QString& structureText) {
        page_.ebStruct->setText(structureText);
        applyConformanceRules();
    });
    QvFormStorage::keepPlacement(ini_, addGrp_, QStringLiteral("fAddGrp\\"), kAddWindowPlacement);
    addGrp_->show();
    frame_.markModified();
}

void QvAddPart::addRepExecute() {
    // Unlike the other adds, no window opens: the repeat is made at once from the selected node,
    // and nothing happens without a selection.
    QvTreeNode* node = document_.MsgTree.selected();
    if (!node || condensedViewRefuses())
        return;
    // Field copies come from the edit part's addReplicate, and the callback returns null without
    // an edit part. When addRepeat returns false, no rules run and nothing is marked modified.
    if (!QvInsertion::addRepeat(node, [this](QvTreeNode* field) {
            QvEditCommands* edit = frame_.find<QvEditCommands>();
            return edit ? edit->addReplicate(field) : nullptr;
        }))
        return;
    if (TMsgStats* header = document_.CurrentHeader())
        header->ApplyConformanceRules();
    // A cloned segment or group leaves the selection where it was, now repeatable.
    frame_.showElementDetails(document_.MsgTree.selected());
    frame_.markModified();
}

// The compact state disables only Add Field; the other actions stay enabled.
void QvAddPart::showCompactState(bool compact) { addFld->setEnabled(!compact); }

void QvAddPart::offerToAddDialogs(QvTreeNode* node) {
    if (addElem_)
        addElem_->offerNode(node);
    if (addFld_)
        addFld_->offerNode(node);
    // Only the group window can decline a node, and then the user is told how to indicate an
    // insertion point.
    if (addGrp_ && !addGrp_->offerNode(node))
        frame_.prompter().showMessage(
            QStringLiteral("Indicate with cursor in the First or Last insertion point edit box\rin QVN Add Seg Group, "
                           "and reselect segment from tree"));
}
