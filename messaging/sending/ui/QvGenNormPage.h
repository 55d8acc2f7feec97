#pragma once
// The diagnostic page of message generation (tsGenNorm): an instance tree of the open profile in
// tvGNorm, the stream lines of a node's element, and a tree text file loaded for a look.

#include "engine/generation/QvGenerationOptions.h"

#include "ui_fGenNormPage.h"

#include <QWidget>

#include <functional>
#include <memory>

class QvTree;
class QvTreeNode;
class QvTreeViewBinder;

class QvGenNormPage : public QWidget {
    Q_OBJECT
public:
    explicit QvGenNormPage(QWidget* parent = nullptr);
    ~QvGenNormPage() override;

    // The instance tree of the generation (tvGNorm's). Its elements point into the profile: the
    // owner frees it (FreeGenerationTree) before the profile goes.
    QvTree& InstanceTree() { return *tree_; }

    std::function<const QvTree*()> ProfileTree;
    std::function<QvGenerationOptions()> Options;
    // The folder of "A  SeeTree" (the settings' home folder), ending with "/".
    std::function<QString()> HomeFolder;

    // "Normalize Profile for MSg Gen", "Erase Normalized tree", "Load A See Tree", the instance
    // tree and a node's lines.
    Ui::fGenNormPage ui;

    void sbMGNormClick();
    void sbGNEraseClick();
    void sbGNLoadClick();
    // The sorted name=value lines node's element writes, then "Repository Value=" and its value.
    void tvGNormDblClick(QvTreeNode* node);
    static QStringList nodeLines(QvTreeNode* node);

private:
    std::unique_ptr<QvTree> tree_;  // before the binder, which goes first
    std::unique_ptr<QvTreeViewBinder> binder_;
};
