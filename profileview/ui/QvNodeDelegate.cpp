/*
 * Looks up a row's state image by its StateIndexRole value; with one, paint draws it at the row's
 * left, centred in height, and lets the style paint the rest of the row. sizeHint widens the row
 * by the same width, and regions computes the style's rects in the row shifted by it, so hit
 * testing matches what is drawn.
 */
#include "profileview/ui/QvNodeDelegate.h"

#include "platform/widgets/QvTreeItemModel.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int kStateGap = 2;

const QStyle* styleOf(const QStyleOptionViewItem& option) {
    // An option without a widget falls back to the application's style.
    return option.widget ? option.widget->style() : QApplication::style();
}

}  // namespace

QvNodeDelegate::QvNodeDelegate(QList<QIcon> stateImages, QObject* parent)
    : QStyledItemDelegate(parent), stateImages_(std::move(stateImages)) {}

QIcon QvNodeDelegate::stateIcon(const QModelIndex& index) const {
    const int i = index.data(QvTreeItemModel::StateIndexRole).toInt();
    // Any value outside the list, negative ones included, gives a null icon, and the row is drawn
    // plainly.
    return i >= 0 && i < stateImages_.size() ? stateImages_.at(i) : QIcon();
}

int QvNodeDelegate::stateWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The decoration width plus the gap: a 16-pixel decoration gives 18.
    return stateIcon(index).isNull() ? 0 : option.decorationSize.width() + kStateGap;
}

QvNodeDelegate::Regions QvNodeDelegate::regions(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    Regions r;
    const int state = stateWidth(opt, index);
    if (state > 0)
        r.state = QRect(opt.rect.left(), opt.rect.top(), state, opt.rect.height());
    // Shrinking the rect first makes the style place image and text right of the state image, as
    // paint does.
    opt.rect.setLeft(opt.rect.left() + state);
    const QStyle* style = styleOf(opt);
    if (opt.features.testFlag(QStyleOptionViewItem::HasDecoration))
        r.icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, opt.widget);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const int width = opt.fontMetrics.horizontalAdvance(opt.text) + 2 * margin;
    // The text's advance plus the focus margin on both sides, cut to the style's text rect:
    // advance 40 and margin 3 give 46, held to 30 if the text rect is 30 wide.
    r.label = QRect(text.left(), text.top(), qMin(width, text.width()), text.height());
    return r;
}

void QvNodeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QIcon state = stateIcon(index);
    if (state.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QSize size = option.decorationSize;
    const QRect at(option.rect.left(), option.rect.top() + (option.rect.height() - size.height()) / 2, size.width(),
                   size.height());
    state.paint(painter, at);
    QStyleOptionViewItem rest = option;
    // The same shift as stateWidth, so regions and painting agree.
    rest.rect.setLeft(option.rect.left() + size.width() + kStateGap);
    QStyledItemDelegate::paint(painter, rest, index);
}

QSize QvNodeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rwidth() += stateWidth(option, index);
    return size;
}
