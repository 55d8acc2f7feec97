#pragma once
// "QVN Remediation List": the findings of the last validation, to be worked through. The rules
// (filter, categories, copy and note choices) are QvRemediationList's; what the window reaches of
// the main window goes through the hooks below. Closing hides the window; the main window keeps it.
// The list scrolls sideways by itself as wide as its widest item.

#include "messaging/capture/QvRemediationList.h"

#include "ui_fRemedList.h"

#include <QDialog>

#include <functional>
#include <vector>

class QPrinter;
class QvTree;
class QvTreeNode;

class TfRemedList : public QDialog {
    Q_OBJECT
public:
    // findings is the program's findings list; it outlives the window.
    explicit TfRemedList(const QvFindingList& findings, QWidget* parent = nullptr);

    Ui::fRemedList ui;

    // ---- hooks of the main window ----
    std::function<void(QvTreeNode*)> ShowProfileNode;  // selects the node in tvMsg and shows its element
    std::function<QvTree*()> ParseTree;                // the capture parse tree; may answer null
    std::function<bool()> InternalReview;              // notes go to IntRevNote while it answers true
    // The print dialog (pd); false when cancelled. Without one the system dialog runs.
    std::function<bool(QPrinter&)> PrintDialog;
    std::function<bool(QListWidget*, QPrinter&)> PrintList;  // prints the list's items

    // ---- handlers ----
    void FormShow();
    void clRemedDblClick(QListWidgetItem* item);
    void clRemedMouseMove(const QPoint& pos);
    void sbSortClick();
    void sbRefreshClick();
    void sbCCClick();
    void sbPrtClick();
    void sbClipBoardClick();
    void ckShowWarnClick();
    void sbADDRVNoteClick();

    // The item shown in a row, with its node pair.
    const QvRemedItem& item(int row) const { return items_.at(std::size_t(row)); }
    QvRemedChoice choice() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool sortedOrder() const;
    // Fills the list from a findings list under the current filter.
    void fillFrom(const QvFindingList& findings);
    void showOrder(bool sorted);
    std::vector<bool> checkStates() const;

    const QvFindingList& findings_;
    std::vector<QvRemedItem> items_;
};
