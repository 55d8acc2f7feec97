#pragma once
// Draws a tree row as the style does, with the node's state image (QvTreeItemModel::StateIndexRole)
// in front of its image, and tells where on the row the state image, the image and the label lie,
// so the view can say what a point hits.

#include <QIcon>
#include <QList>
#include <QStyledItemDelegate>

class QvNodeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QvNodeDelegate(QList<QIcon> stateImages, QObject* parent = nullptr);

    struct Regions {
        QRect state;  // empty without a state image
        QRect icon;   // empty without an image
        QRect label;  // as wide as the text
    };
    Regions regions(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The state image's picture; null for none.
    QIcon stateIcon(const QModelIndex& index) const;
    int stateWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QList<QIcon> stateImages_;
};
