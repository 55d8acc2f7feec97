#pragma once
// "QVN Text Search": which libraries to search and the text; the search itself is
// QvTextSearch. A result line of the profile's elements selects its node on double-click.

#include "editor/QvTextSearch.h"
#include "ui_fTxtSrch.h"

#include <QDialog>

#include <functional>

class QMenu;

class TfTxtSrch : public QDialog {
    Q_OBJECT
public:
    explicit TfTxtSrch(QWidget* parent = nullptr);

    // What the window searches besides the text: the library folder, the open profile; set by the
    // opener (and read again at every search).
    std::function<QvTextSearchParams()> sources;
    // The active segment library lines and the master table file: the lists' defaults.
    QStringList activeLibraries;
    QString tableFile;
    // Selects a node in the main profile tree (which then shows its details).
    std::function<void(QvTreeNode*)> selectNode;

    void bbSearchClick();
    void lbDblClick();
    void RestoreDefaults1Click(QListWidget* list);
    const std::vector<QvTextSearchLine>& results() const { return results_; }

    Ui::fTxtSrch ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillLists();
    QStringList checkedOf(const QListWidget* list) const;
    void popup(QListWidget* list, const QPoint& pos);
    std::vector<QvTextSearchLine> results_;
    bool filled_ = false;
};
