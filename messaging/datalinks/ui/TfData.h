#pragma once
// The data-link window: the master data-source tree (tvDsel), from which a field or constant is
// linked to the element selected in the profile tree, by a double click, "Link" or a drag onto
// the element's link editor. Lives for the whole run: closing only hides it. The linking itself is
// the main window's (Link), over QvDataLinks.

#include "messaging/datalinks/QvDataLinks.h"

#include "ui_fData.h"

#include <QDialog>
#include <QPoint>

#include <functional>
#include <memory>

class QMimeData;
class QvTreeViewBinder;

// The drag format of a data node: its absolute index in tvDsel as decimal text.
inline const QString kDataNodeMimeType = QStringLiteral("application/x-quorvane-data-node");

class TfData : public QDialog {
    Q_OBJECT
public:
    TfData(QvDataLinks& links, QWidget* parent = nullptr);
    ~TfData() override;

    Ui::fData ui;

    // A drag starts once the pointer moved this far: a short twitch on a node is no link.
    static constexpr int kDragDistance = 50;

    // ---- hooks of the main window ----
    std::function<void()> Link;                           // links the selected element to tvDsel's node
    std::function<void(QvTreeNode* element)> ShowLinkedElement;
    // The main window's frame and the top of its conformance box: where FormShow places this one.
    std::function<QRect()> MainFrame;
    std::function<int()> ConformanceTop;

    // Where the window goes: its right edge on the main window's, its top at the main window's
    // top plus the top of rgConf.
    static QPoint Placement(const QRect& mainFrame, int ownWidth, int conformanceTop);

    void FormShow();
    void tvDselDblClick();
    void sbLinkClick();
    // The right button and the end of a drag: the node made visible and selected, and its linked
    // element shown.
    void tvDselRightClick(QvTreeNode* node);
    void tvDselEndDrag();
    // What a drag of the selected node carries; null when no node is selected.
    std::unique_ptr<QMimeData> DragData() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag();

    QvDataLinks& links_;
    std::unique_ptr<QvTreeViewBinder> binder_;
    QPoint pressPos_;
    bool dragArmed_ = false;
};
