#pragma once
// The diagnostic page of message generation (tsGenNorm): an instance tree of the open profile in
// tvGNorm, the stream lines of a node's element, and a tree text file loaded for a look.

#include "engine/generation/QvGenerationOptions.h"

#include <QWidget>

#include <functional>
#include <memory>

class QListWidget;
class QPushButton;
class QTreeView;
class QvTree;
class QvTreeNode;
class QvTreeViewBinder;

class QvGenNormPage : public QWidget {
    Q_OBJECT
public:
    // instanceTree: the generation's instance tree, owned by the caller, outliving the page.
    explicit QvGenNormPage(QvTree& instanceTree, QWidget* parent = nullptr);
    ~QvGenNormPage() override;

    std::function<const QvTree*()> ProfileTree;
    std::function<QvGenerationOptions()> Options;
    // The folder of "A  SeeTree" (the settings' home folder), ending with "/".
    std::function<QString()> HomeFolder;

    QTreeView* tvGNorm = nullptr;
    QPushButton* sbMGNorm = nullptr;   // "Normalize Profile for MSg Gen"
    QPushButton* sbGNErase = nullptr;  // "Erase Normalized tree"
    QPushButton* sbGNLoad = nullptr;   // "Load A See Tree"
    QListWidget* lbGNorm = nullptr;    // a node's lines

    void sbMGNormClick();
    void sbGNEraseClick();
    void sbGNLoadClick();
    // The sorted name=value lines node's element writes, then "Repository Value=" and its value.
    void tvGNormDblClick(QvTreeNode* node);
    static QStringList nodeLines(QvTreeNode* node);

private:
    QvTree& tree_;
    std::unique_ptr<QvTreeViewBinder> binder_;
};
