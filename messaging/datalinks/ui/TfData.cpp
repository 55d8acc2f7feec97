/*
 * Shows the master tree Dsel in tvDsel through a binder, and a double click or sbLink calls the
 * main window's Link hook. An event filter on the view's viewport turns a right click into
 * selecting the node and showing its linked element. It turns a left-button move into a drag of
 * the selected node's absolute index. When the drag ends, the right-click step runs on the node
 * selected then.
 */
#include "messaging/datalinks/ui/TfData.h"

#include "messaging/datalinks/ui/QvDataImages.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"

#include <QCloseEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

TfData::TfData(QvDataLinks& links, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), links_(links) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    binder_ = std::make_unique<QvTreeViewBinder>(ui.tvDsel, links_.Dsel);
    binder_->model()->setImageList(QvDataImages::images());
    ui.tvDsel->setItemDelegate(new QvDataStateDelegate(ui.tvDsel));
    // The filter sits on the viewport because an item view receives its mouse events there, not on
    // the view itself.
    ui.tvDsel->viewport()->installEventFilter(this);
    connect(ui.tvDsel, &QAbstractItemView::doubleClicked, this, [this] { tvDselDblClick(); });
    connect(ui.sbLink, &QPushButton::clicked, this, &TfData::sbLinkClick);
    connect(ui.bbClose, &QPushButton::clicked, this, &QWidget::hide);
}

TfData::~TfData() = default;

QPoint TfData::Placement(const QRect& mainFrame, int ownWidth, int conformanceTop) {
    // Example: a frame at left 100, top 50 and width 800, with ownWidth 300 and conformanceTop 40,
    // gives (600, 90).
    return {mainFrame.left() + mainFrame.width() - ownWidth, mainFrame.top() + conformanceTop};
}

void TfData::FormShow() {
    if (MainFrame && ConformanceTop)
        move(Placement(MainFrame(), frameGeometry().width(), ConformanceTop()));
}

void TfData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfData::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the dialog alive for the next show.
    event->ignore();
    hide();
}

void TfData::tvDselDblClick() {
    if (Link)
        Link();
}

void TfData::sbLinkClick() { tvDselDblClick(); }

void TfData::tvDselRightClick(QvTreeNode* node) {
    if (!node)
        return;
    links_.Dsel.setSelected(node);
    // Only a TDataNode with a link node shows an element; any other node is only selected.
    const auto* data = dynamic_cast<const TDataNode*>(node->data());
    if (data && data->LinkNode() && ShowLinkedElement)
        ShowLinkedElement(data->LinkNode());
}

void TfData::tvDselEndDrag() { tvDselRightClick(links_.Dsel.selected()); }

std::unique_ptr<QMimeData> TfData::DragData() const {
    const QvTreeNode* node = links_.Dsel.selected();
    if (!node)
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setData(kDataNodeMimeType, QByteArray::number(node->absoluteIndex()));
    return data;
}

void TfData::startDrag() {
    std::unique_ptr<QMimeData> data = DragData();
    if (!data)
        return;
    auto* drag = new QDrag(ui.tvDsel);
    // QDrag takes ownership of the mime data, so the unique_ptr releases it.
    drag->setMimeData(data.release());
    drag->exec(Qt::LinkAction | Qt::CopyAction, Qt::LinkAction);
    tvDselEndDrag();
}

bool TfData::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ui.tvDsel->viewport())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = ui.tvDsel->indexAt(mouse->position().toPoint());
        // Only a left press on a node arms a drag, but every press records its position.
        dragArmed_ = index.isValid() && mouse->button() == Qt::LeftButton;
        pressPos_ = mouse->position().toPoint();
        if (index.isValid() && mouse->button() == Qt::RightButton) {
            tvDselRightClick(QvTreeItemModel::nodeAt(index));
            return true;
        }
    } else if (event->type() == QEvent::MouseMove && dragArmed_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if ((mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - pressPos_).manhattanLength() >= kDragDistance) {
            dragArmed_ = false;
            startDrag();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        dragArmed_ = false;
    }
    return QDialog::eventFilter(watched, event);
}
