/*
 * Dialog in one of two modes. Setup builds an extraction list: the chosen tree is copied into
 * selection_, element ids are listed in lbElems, and listNodes_ ties each list item to its marked
 * node in the copy. Results loads an instance profile file into results_ and shows each element's
 * statistics. open must run before the dialog is shown: it removes the other mode's tab, fills
 * cbTree and restores the window state. options and readInto read the setup. Closing the dialog in
 * either way saves the state.
 */
#include "messaging/capture/ui/TfMIProf.h"

#include "engine/message/QvInstanceProfileTree.h"
#include "messaging/capture/ui/QvPresenceImages.h"
#include "messaging/capture/ui/TfIlegend.h"
#include "model/element/TMsgElement.h"
#include "platform/QvError.h"
#include "platform/QvIniFile.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "profileview/ui/QvNodeDelegate.h"
#include "profileview/ui/QvNodeImages.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMouseEvent>

namespace {

// cbTree captions; sourceIsParseTree tells the source by comparing the current caption with
// kParseTree.
const QString kProfileTree = QStringLiteral("Profile Message Tree");
const QString kParseTree = QStringLiteral("Capture Parse Tree");
const QString kMIProfSection = QStringLiteral("fMIProf");
const QString kLastFileKey = QStringLiteral("odProf.FileName");
const QString kMelFilter = QStringLiteral("QVN Elem Extract list (*.mel)");
const QString kMipFilter = QStringLiteral("QVN Instance Profile (*.mip)");
// The main window's state image of a node chosen for extraction.
constexpr int kChosenStateImage = 2;

}  // namespace

TfMIProf::TfMIProf(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // Multiple selection plus dragging lets several nodes be dropped on lbElems at once.
    selectionBinder_ = std::make_unique<QvTreeViewBinder>(ui.tvElemSel, selection_);
    selectionBinder_->setMultipleSelection(true);
    selectionBinder_->model()->setDragEnabled(true);
    ui.tvElemSel->setItemDelegate(new QvNodeDelegate(QvNodeImages::stateImages(), ui.tvElemSel));
    ui.tvElemSel->setDragEnabled(true);
    // Both viewports are filtered: the tree for the path hover, the list for drag and drop from
    // tvElemSel.
    ui.tvElemSel->viewport()->installEventFilter(this);
    ui.lbElems->setAcceptDrops(true);
    ui.lbElems->viewport()->installEventFilter(this);
    resultsBinder_ = std::make_unique<QvTreeViewBinder>(ui.tvElems, results_);
    // The results tree uses the presence pictures: 3 x presence + shape, with 9 for repetition.
    resultsBinder_->model()->setImageList(QvPresenceImages::images());
    ui.tvElems->setItemDelegate(new QvNodeDelegate(QvPresenceImages::images(), ui.tvElems));

    for (QRadioButton* b : {ui.rgProfType0, ui.rgProfType1, ui.rgProfType2})
        connect(b, &QRadioButton::clicked, this, &TfMIProf::rgProfTypeClick);
    for (QRadioButton* b : {ui.rgDelim0, ui.rgDelim1, ui.rgDelim2, ui.rgDelim3})
        connect(b, &QRadioButton::clicked, this, &TfMIProf::rgDelimClick);
    // activated fires only on a user choice, not on the programmatic reset in open.
    connect(ui.cbTree, &QComboBox::activated, this, &TfMIProf::cbTreeChange);
    connect(ui.tvElemSel, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { tvElemSelDblClick(QvTreeItemModel::nodeAt(index)); });
    connect(ui.sbDelElems, &QPushButton::clicked, this, &TfMIProf::sbDelElemsClick);
    connect(ui.sbAddElem, &QPushButton::clicked, this, &TfMIProf::sbAddElemClick);
    connect(ui.sbClearTree, &QPushButton::clicked, this, &TfMIProf::sbClearTreeClick);
    connect(ui.sbClearList, &QPushButton::clicked, this, &TfMIProf::sbClearListClick);
    connect(ui.sbUp, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(ui.sbDown, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(ui.sbSaveList, &QPushButton::clicked, this, &TfMIProf::sbSaveListClick);
    connect(ui.sbLoadList, &QPushButton::clicked, this, &TfMIProf::sbLoadListClick);
    connect(ui.sbAutoInUse, &QPushButton::clicked, this, [this] { autoSelect(true); });
    connect(ui.sbAutoNS, &QPushButton::clicked, this, [this] { autoSelect(false); });
    connect(ui.bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(ui.sbOpenProf, &QPushButton::clicked, this, &TfMIProf::sbOpenProfClick);
    connect(ui.sbLegend, &QPushButton::clicked, this, &TfMIProf::sbLegendClick);
    // Node text is the element id used to look up its statistics.
    connect(resultsBinder_.get(), &QvTreeViewBinder::nodeSelected, this, [this](QvTreeNode* node) {
        if (node)
            showStats(node->text());
    });
    connect(ui.lbSortElem, &QListWidget::currentTextChanged, this, &TfMIProf::showStats);
    connect(ui.sbSortElem, &QPushButton::clicked, this, [this] {
        // The property starts unset and reads false, so the first click sorts ascending and each
        // later click flips the order.
        const bool ascending = ui.lbSortElem->property("descending").toBool();
        ui.lbSortElem->sortItems(ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ui.lbSortElem->setProperty("descending", !ascending);
    });
    // An open structure shows its open picture.
    const auto expansion = [this](const QModelIndex& index, bool open) {
        // Index mod 3 is 1 for a closed folder and 2 for an open one. For example, a
        // sometimes-present structure goes from 4 to 5 on expand and back to 4 on collapse. Pages
        // and the repetition picture (9) are left alone.
        if (QvTreeNode* node = QvTreeItemModel::nodeAt(index); node && node->imageIndex() % 3 == (open ? 1 : 2))
            node->setImageIndex(node->imageIndex() + (open ? 1 : -1));
    };
    connect(ui.tvElems, &QTreeView::expanded, this, [expansion](const QModelIndex& i) { expansion(i, true); });
    connect(ui.tvElems, &QTreeView::collapsed, this, [expansion](const QModelIndex& i) { expansion(i, false); });
    // finished fires on both OK and Cancel, so the state is saved either way.
    connect(this, &QDialog::finished, this, &TfMIProf::saveState);
}

TfMIProf::~TfMIProf() = default;

void TfMIProf::open(Mode mode) {
    mode_ = mode;
    // Results mode drops the setup tab; the other modes drop the results tab.
    ui.pc1->removeTab(ui.pc1->indexOf(mode == Mode::Results ? ui.tsIsetup : ui.tsViewProf));
    ui.cbTree->clear();
    // Only trees with nodes are offered. The index is then cleared, so nothing is copied until the
    // user picks a source.
    if (ProfileTree && !ProfileTree->isEmpty())
        ui.cbTree->addItem(kProfileTree);
    if (CaptureTree && !CaptureTree->isEmpty())
        ui.cbTree->addItem(kParseTree);
    ui.cbTree->setCurrentIndex(-1);
    // Without extraction, run types 1 and 2 are disabled and their captions masked.
    ui.Panel2->setVisible(ExtractionEnabled);
    ui.rgProfType1->setEnabled(ExtractionEnabled);
    ui.rgProfType2->setEnabled(ExtractionEnabled);
    if (!ExtractionEnabled) {
        ui.rgProfType1->setText(QStringLiteral("---- ---------- ----"));
        ui.rgProfType2->setText(QStringLiteral("------- --- ----------"));
    }
    // Brings control enablement in line with the current radio choices.
    rgProfTypeClick();
    rgDelimClick();
    restoreState();
}

QvProfilingOptions TfMIProf::options() const {
    QvProfilingOptions o;
    // The radio order gives the numbers: type 2 before 1, else 0; delimiter 3 down to 1, else 0.
    o.runType = ui.rgProfType2->isChecked() ? 2 : ui.rgProfType1->isChecked() ? 1 : 0;
    o.description = ui.rePDesc->toPlainText().split(u'\n');
    // Splitting empty text yields one empty line, so an empty description is sent as no lines.
    if (ui.rePDesc->toPlainText().isEmpty())
        o.description.clear();
    o.ids = listedIds();
    o.uniqueOnly = ui.chkUniqueOnly->isChecked();
    o.extractFileSizeMb = ui.leEFS->text();
    o.recordSeparator = ui.chkRecSep->isChecked();
    o.includeMsgIndex = ui.chkIncMI->isChecked();
    o.delimiter = ui.rgDelim3->isChecked() ? 3 : ui.rgDelim2->isChecked() ? 2 : ui.rgDelim1->isChecked() ? 1 : 0;
    o.otherDelimiter = ui.meDelimChar->text();
    return o;
}

void TfMIProf::readInto(TMsgInstProfileList& list) const { QvExtractSelection::applyTo(options(), list); }

QStringList TfMIProf::listedIds() const {
    QStringList ids;
    // The ids go out in list order, which sbUp and sbDown change.
    for (int i = 0; i < ui.lbElems->count(); ++i)
        ids << ui.lbElems->item(i)->text();
    return ids;
}

bool TfMIProf::sourceIsParseTree() const { return ui.cbTree->currentText() == kParseTree; }

// ---- setup ----

void TfMIProf::rgProfTypeClick() {
    // Run type 0 disables all element selection controls.
    const bool choosing = !ui.rgProfType0->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui.tvElemSel, ui.lbElems, ui.cbTree, ui.eElemId, ui.sbAddElem,
                                                      ui.sbDelElems, ui.chkUniqueOnly, ui.sbLoadList, ui.sbSaveList,
                                                      ui.sbAutoInUse, ui.sbAutoNS})
        w->setEnabled(choosing);
}

// The delimiter character field is used only with the fourth delimiter choice.
void TfMIProf::rgDelimClick() { ui.meDelimChar->setEnabled(ui.rgDelim3->isChecked()); }

void TfMIProf::copyBranch(const QvTree& source, QvTreeNode* from, QvTreeNode* to) {
    // A null from starts at the source's root level, and a null to adds the copies as roots. The
    // recursion copies each subtree depth first.
    for (QvTreeNode* child = from ? from->firstChild() : source.first(); child; child = child->nextSibling()) {
        // The copy shows the source's nodes and data; it never owns the data.
        QvTreeNode* copy = selection_.addChild(to, child->text(), child->data());
        copy->setImageIndex(child->imageIndex());
        // Pictures are copied as indices; copyTree sets the image list they index.
        copy->setSelectedIndex(child->selectedIndex());
        copyBranch(source, child, copy);
    }
}

void TfMIProf::copyTree(const QvTree& source, bool parse) {
    selection_.clear();
    // Capture nodes are shown without pictures, profile nodes with the profile images.
    selectionBinder_->model()->setImageList(parse ? QList<QIcon>() : QvNodeImages::images());
    // The whole copy is made as one batched update.
    selection_.beginUpdate();
    copyBranch(source, nullptr, nullptr);
    selection_.endUpdate();
}

void TfMIProf::cbTreeChange() {
    const bool parse = sourceIsParseTree();
    const QvTree* source = parse ? CaptureTree : ProfileTree;
    if (!source)
        return;
    copyTree(*source, parse);
    // Ids carried over are checked against the new copy, and those it keeps are listed again and
    // re-marked. The old list mappings are dropped because their nodes belonged to the previous
    // copy.
    CarriedIds = QvExtractSelection::keptIds(CarriedIds, selection_, parse);
    ui.lbElems->clear();
    listNodes_.clear();
    for (const QString& id : CarriedIds)
        listId(id, nullptr);
}

void TfMIProf::listId(const QString& id, QvTreeNode* node) {
    // With no node given, the first node in the copy whose id matches is used.
    if (!node) {
        const bool parse = sourceIsParseTree();
        selection_.forEach([&](QvTreeNode* n) {
            if (!node && (parse ? QvExtractSelection::idOfParseNode(n) : QvExtractSelection::idOfProfileNode(n)) == id)
                node = n;
        });
    }
    // The id is listed even when no node matches; it then stays unmarked and unmapped.
    auto* item = new QListWidgetItem(id, ui.lbElems);
    if (node) {
        // The marked state image shows in the selection tree which nodes are on the list.
        node->setStateIndex(kChosenStateImage);
        listNodes_.insert(item, QvNodeRef(node));
    }
}

void TfMIProf::addNodes(const QList<QvTreeNode*>& nodes) {
    const bool parse = sourceIsParseTree();
    for (QvTreeNode* node : nodes) {
        const QString id = parse ? QvExtractSelection::idOfParseNode(node) : QvExtractSelection::idOfProfileNode(node);
        // listedIds is read again for each node, so a repeated id within one batch is added only
        // once. Nodes without an id are skipped.
        if (!id.isEmpty() && !listedIds().contains(id))
            listId(id, node);
    }
}

void TfMIProf::tvElemSelDblClick(QvTreeNode* node) {
    QList<QvTreeNode*> chosen;
    selection_.forEach([&](QvTreeNode* n) {
        if (n->isSelected())
            chosen << n;
    });
    // Selected nodes take precedence; the clicked node is used only when nothing is selected. A
    // drop passes null, so only the selection counts then.
    if (chosen.isEmpty() && node)
        chosen << node;
    addNodes(chosen);
}

void TfMIProf::sbDelElemsClick() {
    for (QListWidgetItem* item : ui.lbElems->selectedItems()) {
        // The mark on the node is removed, and the item is deleted, which also takes it out of the
        // list.
        if (QvTreeNode* node = listNodes_.value(item).get())
            node->setStateIndex(-1);
        listNodes_.remove(item);
        delete item;
    }
}

void TfMIProf::sbAddElemClick() {
    const QString id = ui.eElemId->text().trimmed();
    // A typed id goes through listId, so a matching node in the copy is found and marked.
    if (!id.isEmpty() && !listedIds().contains(id))
        listId(id, nullptr);
}

void TfMIProf::sbClearTreeClick() {
    // The copy is emptied and its mappings go with it; the listed ids stay.
    selection_.clear();
    listNodes_.clear();
}

void TfMIProf::sbClearListClick() {
    // Nodes still alive lose their mark before the list empties.
    for (const QvNodeRef& ref : listNodes_)
        if (QvTreeNode* node = ref.get())
            node->setStateIndex(-1);
    listNodes_.clear();
    ui.lbElems->clear();
}

void TfMIProf::moveSelected(int step) {
    const int row = ui.lbElems->currentRow();
    const int target = row + step;
    // A move past either end does nothing. For example, step -1 on row 0 gives target -1.
    if (row < 0 || target < 0 || target >= ui.lbElems->count())
        return;
    QListWidgetItem* item = ui.lbElems->takeItem(row);
    ui.lbElems->insertItem(target, item);
    ui.lbElems->setCurrentRow(target);
}

void TfMIProf::sbSaveListClick() {
    // Without a FileDialog hook the path is empty and nothing happens. A failed save only beeps.
    const QString path = FileDialog ? FileDialog(QStringLiteral("Save Extract List"), HomeFolder, kMelFilter, true) : QString();
    if (!path.isEmpty() && !QvExtractSelection::saveList(path, listedIds()))
        QvPrompter::current().beep();
}

void TfMIProf::sbLoadListClick() {
    // The default folder is --MsgValSessions under HomeFolder.
    const QString folder = QDir(HomeFolder).filePath(QStringLiteral("--MsgValSessions"));
    const QString path = FileDialog ? FileDialog(QStringLiteral("Load Extract List"), folder, kMelFilter, false) : QString();
    if (path.isEmpty())
        return;
    bool ok = false;
    const QStringList ids = QvExtractSelection::loadList(path, ok);
    if (!ok) {
        QvPrompter::current().beep();
        return;
    }
    // Loaded ids are merged into the list, and ids already listed are skipped.
    for (const QString& id : ids)
        if (!listedIds().contains(id))
            listId(id, nullptr);
}

void TfMIProf::autoSelect(bool inUseOrValued) {
    // The auto rule depends on the source tree; the nodes it returns pass through addNodes'
    // duplicate check.
    const std::vector<QvTreeNode*> nodes = sourceIsParseTree()
                                               ? QvExtractSelection::autoSelectParse(selection_, inUseOrValued)
                                               : QvExtractSelection::autoSelectProfile(selection_, inUseOrValued);
    addNodes(QList<QvTreeNode*>(nodes.begin(), nodes.end()));
}

void TfMIProf::tvElemSelHover(QvTreeNode* node) {
    // Hover paths are shown for profile elements only.
    if (sourceIsParseTree())
        return;
    if (const TMsgElement* e = TMsgElement::Of(node))
        ui.lbPath->setText(e->GetSegmentPathRep(QStringLiteral(".")));
}

// ---- results ----

void TfMIProf::sbOpenProfClick() {
    // A set SessionFolder takes precedence over the default sessions folder.
    const QString folder =
        SessionFolder.isEmpty() ? QDir(HomeFolder).filePath(QStringLiteral("--MsgValSessions")) : SessionFolder;
    const QString path = FileDialog ? FileDialog(QStringLiteral("Instance Profile"), folder, kMipFilter, false) : QString();
    if (path.isEmpty())
        return;
    lastFile_ = path;
    ui.leprofile->setText(path);
    loadProfile(path);
}

bool TfMIProf::loadProfile(const QString& path) {
    auto profile = std::make_unique<TMsgInstanceProfile>();
    // The profile loads into a new object, so a failed open keeps the profile shown before.
    if (!QvInstanceProfileTree::openProfile(path, *profile))
        return false;
    profile_ = std::move(profile);
    ui.lePID->setText(profile_->EventKey);
    ui.leProfDate->setText(profile_->ProfileDate);
    ui.lemsgProf->setText(profile_->AssocConfProf);
    ui.leMCount->setText(QString::number(profile_->MsgCount));
    ui.lbSortElem->clear();
    for (const auto& [id, stats] : profile_->SortedElements())
        ui.lbSortElem->addItem(id);
    QvInstanceProfileTree::build(*profile_, results_);
    // The first root is selected and its statistics are shown.
    if (QvTreeNode* first = results_.first()) {
        results_.setSelected(first);
        showStats(first->text());
    }
    return true;
}

void TfMIProf::showStats(const QString& id) {
    const TMsgElemInstanceStats* stats = profile_ ? profile_->element(id) : nullptr;
    // An unknown id leaves the statistics text as it was.
    if (stats)
        ui.repp->setPlainText(stats->streamLines().join(u'\n'));
}

void TfMIProf::sbLegendClick() {
    TfIlegend legend(this);
    // A set RunDialog takes the place of exec.
    if (RunDialog)
        RunDialog(legend);
    else
        legend.exec();
}

// ---- state ----

void TfMIProf::restoreState() {
    // Without form storage nothing is restored. A stored value of 2 means maximized, 1 minimized,
    // and any other value normal.
    if (!Ini)
        return;
    const int state = Ini->readInteger(kMIProfSection, QStringLiteral("WindowState"), 0);
    setWindowState(state == 2 ? Qt::WindowMaximized : state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
    lastFile_ = Ini->readString(kMIProfSection, kLastFileKey);
}

void TfMIProf::saveState() {
    if (!Ini)
        return;
    // Maximized is tested before minimized, matching the numbers restoreState reads.
    const Qt::WindowStates s = windowState();
    try {
        Ini->beginUpdate();
        Ini->writeInteger(kMIProfSection, QStringLiteral("WindowState"),
                          s & Qt::WindowMaximized ? 2 : s & Qt::WindowMinimized ? 1 : 0);
        Ini->writeString(kMIProfSection, kLastFileKey, lastFile_);
        Ini->endUpdate();
    } catch (const QvIoError& e) {
        QvPrompter::current().showMessage(e.message());
    }
}

bool TfMIProf::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.tvElemSel->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // A move over a row shows that node's segment path.
        tvElemSelHover(QvTreeItemModel::nodeAt(ui.tvElemSel->indexAt(at)));
    } else if (watched == ui.lbElems->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            // Only drags that come from tvElemSel are accepted.
            if (drag->source() == ui.tvElemSel) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->source() == ui.tvElemSel) {
                // A drop adds the selected nodes of tvElemSel.
                tvElemSelDblClick(nullptr);
                drop->acceptProposedAction();
                return true;
            }
        }
    }
    // Other events pass through unchanged.
    return QDialog::eventFilter(watched, event);
}
