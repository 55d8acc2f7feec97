#include "messaging/sending/ui/QvGenNormPage.h"

#include "engine/generation/InstanceGeneration.h"
#include "engine/generation/QvRandom.h"
#include "model/element/TMEField.h"
#include "platform/QvTree.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

QvGenNormPage::QvGenNormPage(QWidget* parent) : QWidget(parent), tree_(std::make_unique<QvTree>()) {
    tvGNorm = new QTreeView(this);
    tvGNorm->setObjectName(QStringLiteral("tvGNorm"));
    tvGNorm->setHeaderHidden(true);
    tvGNorm->setUniformRowHeights(true);
    binder_ = std::make_unique<QvTreeViewBinder>(tvGNorm, *tree_);
    sbMGNorm = new QPushButton(QStringLiteral("Normalize Profile for MSg Gen"), this);
    sbMGNorm->setObjectName(QStringLiteral("sbMGNorm"));
    sbGNErase = new QPushButton(QStringLiteral("Erase Normalized tree"), this);
    sbGNErase->setObjectName(QStringLiteral("sbGNErase"));
    sbGNLoad = new QPushButton(QStringLiteral("Load A See Tree"), this);
    sbGNLoad->setObjectName(QStringLiteral("sbGNLoad"));
    lbGNorm = new QListWidget(this);
    lbGNorm->setObjectName(QStringLiteral("lbGNorm"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbMGNorm);
    buttons->addWidget(sbGNErase);
    buttons->addWidget(sbGNLoad);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* panes = new QHBoxLayout;
    panes->addWidget(tvGNorm, 2);
    panes->addWidget(lbGNorm, 1);
    layout->addLayout(panes);
    connect(sbMGNorm, &QPushButton::clicked, this, &QvGenNormPage::sbMGNormClick);
    connect(sbGNErase, &QPushButton::clicked, this, &QvGenNormPage::sbGNEraseClick);
    connect(sbGNLoad, &QPushButton::clicked, this, &QvGenNormPage::sbGNLoadClick);
    connect(tvGNorm, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { tvGNormDblClick(QvTreeItemModel::nodeAt(index)); });
}

QvGenNormPage::~QvGenNormPage() = default;

void QvGenNormPage::sbMGNormClick() {
    const QvTree* profile = ProfileTree ? ProfileTree() : nullptr;
    if (!profile)
        return;
    QvRandom random;
    GenerateInstanceTree(*profile, *tree_, Options ? Options() : QvGenerationOptions(), random);
}

void QvGenNormPage::sbGNEraseClick() {
    // Nodes without an element (a loaded tree text) are only removed.
    FreeGenerationTree(*tree_);
    lbGNorm->clear();
}

void QvGenNormPage::sbGNLoadClick() {
    const QString path = (HomeFolder ? HomeFolder() : QString()) + QStringLiteral("A  SeeTree");
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    FreeGenerationTree(*tree_);
    tree_->loadOutline(file.readAll());
}

QStringList QvGenNormPage::nodeLines(QvTreeNode* node) {
    auto* element = node ? TMsgElement::Of(node) : nullptr;
    if (!element)
        return {};
    QStringList lines;
    element->GetPropertyList(lines);
    const auto* field = dynamic_cast<const TMEField*>(element);
    lines << QStringLiteral("Repository Value=") + (field ? field->RepositoryValue : QString());
    lines.sort();
    return lines;
}

void QvGenNormPage::tvGNormDblClick(QvTreeNode* node) {
    lbGNorm->clear();
    lbGNorm->addItems(nodeLines(node));
}
