#pragma once
// "QVN Build Msg Value Set": the value set builder's window. It shows the builder's profile-tree
// copy and value set, fills the three value lists, carries the drags and the in-place editing of
// values and runs the commands; the rules are QvValueSetBuilder's.
//
// The opener makes it over the main window's trees and options (the builder opens at once), sets
// the inputs and runs it modally. OK ("Save", "Exit" with Yes) keeps the working value set in the
// profile; Ignore, "Exit" with No and closing the window do not. The window closes the builder
// when it finishes, so the elements point at the main window's trees again.

#include "messaging/sending/QvValueSetBuilder.h"

#include "ui_ftvMsgVu.h"

#include <QDialog>
#include <QPoint>

#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QListWidget;
class QvTreeViewBinder;

class TftvMsgVu : public QDialog {
    Q_OBJECT
public:
    TftvMsgVu(const QvValueSetBuilder::Context& context, QWidget* parent = nullptr);
    ~TftvMsgVu() override;

    Ui::ftvMsgVu ui;

    // ---- inputs, set by the opener ----
    QString LibraryFolder;  // the dialogs' first folder
    // A file dialog: folder, filter, default suffix, save; answers the path, empty when cancelled.
    std::function<QString(const QString&, const QString&, const QString&, bool)> FileDialog;
    // The clipboard's text lines; none when it holds no text.
    std::function<QStringList()> ClipboardLines;

    QvValueSetBuilder& Builder() { return builder_; }

    QAction* SavetoProfile1 = nullptr;
    QAction* SavetoFile1 = nullptr;
    QAction* ClearValueSet1 = nullptr;
    QAction* OpenExternalMVS1 = nullptr;
    QAction* OpenValuesRepository1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Delete1 = nullptr;

    // ---- drags ----
    // A press on a copy node that is not a segment arms its drag.
    bool tvMsgCloneMouseDown(QvTreeNode* node);
    // Whether a drag of dragged (from the copy or from the value set) over the value set at pos
    // (viewport coordinates) is taken; near the top or bottom edge the view scrolls a line.
    bool tvValSetDragOver(QvTreeNode* dragged, const QPoint& pos);
    // The drop of dragged on target (null: empty space).
    void tvValSetDragDrop(QvTreeNode* dragged, QvTreeNode* target);

    // ---- selecting, editing, deleting ----
    void tvMsgCloneClick(QvTreeNode* node);
    void tvValSetChange(QvTreeNode* node);
    // Starts editing a value node in place; false for an association (not editable).
    bool tvValSetEditing(QvTreeNode* node);
    // The editor of the value being edited, null when none.
    QLineEdit* valueEditor() const { return editor_; }
    void tvValSetDblClick(QvTreeNode* node);
    void Delete1Click();
    void tvMsgCloneMouseMove(QvTreeNode* node, const QPoint& pos);
    void tvValSetMouseMove(QvTreeNode* node, const QPoint& pos);

    // ---- values ----
    void sbValToTreeClick();
    void sbAddValClick();
    void SpeedButton2Click();
    void lbLocValMouseUp();
    // Selecting in one list clears the other two.
    void listClick(QListWidget* list);

    // ---- commands ----
    void bbSaveClick();
    void SavetoProfile1Click();
    void SavetoFile1Click();
    void ClearValueSet1Click();
    void OpenExternalMVS1Click();
    void OpenValuesRepository1Click();
    void Exit1Click();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupMenus();
    void fillValueLists(QvTreeNode* node);
    void setListLines(QListWidget* list, const QStringList& lines);
    QStringList selectedLines(QListWidget* list) const;
    void refreshSaveButton();
    void finishEditing();
    void startDrag(QWidget* view, QvTreeNode* node);
    QString askFile(const QString& filter, const QString& suffix, bool save);

    QvValueSetBuilder builder_;
    std::unique_ptr<QvTreeViewBinder> cloneBinder_;
    std::unique_ptr<QvTreeViewBinder> valueSetBinder_;
    QvNodeRef lastSelected_;  // the value-set node selected before the current one
    QvNodeRef dragNode_;      // the node a press armed for dragging
    QWidget* dragView_ = nullptr;
    QPoint pressPos_;
    QLineEdit* editor_ = nullptr;
    QvNodeRef edited_;
};
