/*
 * Runs the generation diagnostic page, which owns the instance tree shown in tvGNorm through a
 * binder. The profile, options and home folder come from std::function members, and each one is
 * checked before use. Erasing and loading both call FreeGenerationTree before the tree is emptied
 * or refilled, so the tree's element pointers into the profile are released first. A double click
 * lists the chosen node's element properties in lbGNorm.
 */
#include "messaging/sending/ui/QvGenNormPage.h"

#include "engine/generation/InstanceGeneration.h"
#include "engine/generation/QvRandom.h"
#include "model/element/TMEField.h"
#include "platform/QvTree.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>

// The tree is created in the initializer so it already exists when the binder is built on it,
// right after setupUi.
QvGenNormPage::QvGenNormPage(QWidget* parent) : QWidget(parent), tree_(std::make_unique<QvTree>()) {
    ui.setupUi(this);
    binder_ = std::make_unique<QvTreeViewBinder>(ui.tvGNorm, *tree_);
    connect(ui.sbMGNorm, &QPushButton::clicked, this, &QvGenNormPage::sbMGNormClick);
    connect(ui.sbGNErase, &QPushButton::clicked, this, &QvGenNormPage::sbGNEraseClick);
    connect(ui.sbGNLoad, &QPushButton::clicked, this, &QvGenNormPage::sbGNLoadClick);
    connect(ui.tvGNorm, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { tvGNormDblClick(QvTreeItemModel::nodeAt(index)); });
}

QvGenNormPage::~QvGenNormPage() = default;

void QvGenNormPage::sbMGNormClick() {
    // Without a ProfileTree callback, or when it returns null, the click does nothing.
    const QvTree* profile = ProfileTree ? ProfileTree() : nullptr;
    if (!profile)
        return;
    QvRandom random;
    // Without an Options callback, default-constructed options are used.
    GenerateInstanceTree(*profile, *tree_, Options ? Options() : QvGenerationOptions(), random);
}

void QvGenNormPage::sbGNEraseClick() {
    // Nodes without an element (a loaded tree text) are only removed.
    FreeGenerationTree(*tree_);
    ui.lbGNorm->clear();
}

void QvGenNormPage::sbGNLoadClick() {
    // The file name is appended to HomeFolder's text with no separator, so that text must end with
    // "/". With no callback, the name is relative to the current folder.
    const QString path = (HomeFolder ? HomeFolder() : QString()) + QStringLiteral("A  SeeTree");
    QFile file(path);
    // A missing or unopenable file leaves the current tree as it is, because freeing only happens
    // after the open succeeds.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    FreeGenerationTree(*tree_);
    tree_->loadOutline(file.readAll());
}

QStringList QvGenNormPage::nodeLines(QvTreeNode* node) {
    // A null node, or a node with no element, gives an empty list, so the double click only clears
    // lbGNorm.
    auto* element = node ? TMsgElement::Of(node) : nullptr;
    if (!element)
        return {};
    QStringList lines;
    element->GetPropertyList(lines);
    const auto* field = dynamic_cast<const TMEField*>(element);
    // An element that is not a field still gets this line, with an empty value. The sort that
    // follows places it by name among the property lines.
    lines << QStringLiteral("Repository Value=") + (field ? field->RepositoryValue : QString());
    lines.sort();
    return lines;
}

void QvGenNormPage::tvGNormDblClick(QvTreeNode* node) {
    ui.lbGNorm->clear();
    ui.lbGNorm->addItems(nodeLines(node));
}
