/*
 * Builds a two-level tree of message structures from the sorted store lines, grouped by message
 * type. Each structure node keeps its line index, description, structure, type and event in
 * successive user roles, which the hover, radio and OK handlers read back. Hovering a structure
 * node widens the window to show the labels; hovering a type node or leaving the tree narrows it
 * to kNarrowWidth. OK copies the node's fields into the public members, and every show rebuilds
 * the tree.
 */
#include "editor/ui/TfStSel.h"

#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

#include <QEvent>

namespace {

// A structure node carries its line's index; a message-type node carries none.
constexpr int kLineRole = Qt::UserRole;
// Room between the tree and the hover text.
constexpr int kHoverMargin = 50;

}  // namespace

TfStSel::TfStSel(TQVNSettings* settings, const QStringList& storeLines, QvStorageRef tables, const QString& tableFile,
                 QWidget* parent)
    : QDialog(parent), settings_(settings), lines_(storeLines), tables_(std::move(tables)), tableFile_(tableFile) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // Sorting makes the grouping and the index numbering follow the alphabetical order of the
    // lines, not the order given.
    lines_.sort();
    const bool only = settings_ && settings_->ShowStructOnly;
    (only ? ui.rbStructOnly : ui.rbStructDesc)->setChecked(true);
    QFont hoverFont = ui.lbStruct->font();
    // The hover labels use 7 point in structure-only mode and 9 point otherwise. This is set once,
    // here.
    hoverFont.setPointSize(only ? 7 : 9);
    ui.lbStruct->setFont(hoverFont);
    ui.lbDesc->setFont(hoverFont);
    if (settings_)
        ui.stSSF->setText(settings_->CurrentStructStore);
    // The viewport's Leave event is caught here because itemEntered never reports leaving the
    // tree.
    ui.tvStSel->viewport()->installEventFilter(this);
    connect(ui.tvStSel, &QTreeWidget::itemEntered, this, &TfStSel::tvStSelHover);
    // A double-click on a type node does nothing; on a structure node it acts as OK.
    connect(ui.tvStSel, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, kLineRole).isValid())
            bbOKClick();
    });
    connect(ui.rbStructOnly, &QRadioButton::toggled, this, &TfStSel::rgSOClick);
    // Only checking the box stores the current mode as the default; unchecking it changes nothing.
    connect(ui.ckDefault, &QCheckBox::clicked, this, [this](bool on) {
        if (on && settings_)
            settings_->ShowStructOnly = structOnly();
    });
    connect(ui.bbExpand, &QPushButton::clicked, ui.tvStSel, &QTreeWidget::expandAll);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfStSel::bbOKClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(kNarrowWidth, height());
}

void TfStSel::showEvent(QShowEvent* event) {
    // The tree is built before the base show, so it is filled when it first appears. Each show
    // clears it, dropping any expansion and selection.
    buildTree();
    QDialog::showEvent(event);
}

void TfStSel::buildTree() {
    ui.tvStSel->clear();
    int index = 0;
    for (QvMsgTypeGroup& group : QvMsgStructures::groupByType(lines_)) {
        auto* typeNode = new QTreeWidgetItem(ui.tvStSel, QStringList{group.msgType});
        for (TMStruct& s : group.structures) {
            // In structure-only mode describe is skipped, and the node stores Description as
            // groupByType produced it.
            if (!structOnly())
                QvMsgStructures::describe(s, tables_, tableFile_);
            auto* node = new QTreeWidgetItem(typeNode, QStringList{s.Key});
            // index runs across all groups, so it is a position in the flattened list, not within
            // its type. The shown code only tests whether it is present.
            node->setData(0, kLineRole, index++);
            node->setData(0, kLineRole + 1, s.Description);
            node->setData(0, kLineRole + 2, s.Structure);
            node->setData(0, kLineRole + 3, s.MsgType);
            node->setData(0, kLineRole + 4, s.Event);
        }
    }
}

// rgSOClick runs on both toggles of the radio button. Going to structure-only leaves the stored
// descriptions alone. Going back looks each one up from the node's event, since the tree may have
// been built without them.
void TfStSel::rgSOClick() {
    if (structOnly())
        return;
    for (int i = 0; i < ui.tvStSel->topLevelItemCount(); ++i) {
        QTreeWidgetItem* typeNode = ui.tvStSel->topLevelItem(i);
        for (int j = 0; j < typeNode->childCount(); ++j) {
            QTreeWidgetItem* node = typeNode->child(j);
            node->setData(0, kLineRole + 1,
                          QvMsgStructures::lookedUpDescription(tables_, tableFile_, node->data(0, kLineRole + 4).toString()));
        }
    }
}

void TfStSel::tvStSelHover(QTreeWidgetItem* item) {
    // Hovering a type node (which has no index) or nothing hides the labels, just like leaving the
    // tree.
    if (!item || !item->data(0, kLineRole).isValid()) {
        hideHover();
        return;
    }
    ui.lbStruct->setText(item->data(0, kLineRole + 2).toString());
    ui.lbStruct->show();
    ui.lbDesc->setText(item->data(0, kLineRole + 1).toString());
    ui.lbDesc->setVisible(!structOnly());
    // For example, a 300-pixel label and a 250-pixel tree give a window 600 pixels wide.
    const int labelWidth = std::max(ui.lbStruct->sizeHint().width(), structOnly() ? 0 : ui.lbDesc->sizeHint().width());
    resize(labelWidth + ui.tvStSel->width() + kHoverMargin, height());
}

void TfStSel::hideHover() {
    ui.lbStruct->hide();
    ui.lbDesc->hide();
    // The hidden labels must stop counting before the window narrows.
    ui.pnHover->layout()->activate();
    ui.pnHover->updateGeometry();
    layout()->activate();
    resize(kNarrowWidth, height());
}

bool TfStSel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.tvStSel->viewport() && event->type() == QEvent::Leave)
        hideHover();
    // The event is never consumed; it always goes on to the base filter.
    return QDialog::eventFilter(watched, event);
}

void TfStSel::bbOKClick() {
    const QTreeWidgetItem* node = ui.tvStSel->currentItem();
    if (!node)
        return;
    // When a type node is current, the user hears a beep and sees a message, and the dialog stays
    // open.
    if (!node->data(0, kLineRole).isValid()) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Select a message structure or cancel"));
        return;
    }
    Structure = node->data(0, kLineRole + 2).toString();
    MsgType = node->data(0, kLineRole + 3).toString();
    Event = node->data(0, kLineRole + 4).toString();
    // In structure-only mode the description comes from a lookup by the event, not from the node's
    // stored text.
    Description = structOnly() ? QvMsgStructures::eventDescription(tables_, Event) : node->data(0, kLineRole + 1).toString();
    // Version comes from the settings' ActiveSegmentLibs; null settings give an empty version.
    Version = settings_ ? QvMsgStructures::storeVersion(settings_->ActiveSegmentLibs) : QString();
    accept();
}
