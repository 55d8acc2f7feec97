/*
 * Keeps the value repository tree and its index in step while carrying out the repository
 * commands. The object registers as the tree's observer. An insert, removal, move, reset or text
 * change at the top level rebuilds the index at once, or only marks it dirty while a batch is
 * open; endBatch rebuilds it when the outermost batch closes. Commands that touch many nodes hold
 * a QvTreeUpdateScope, so the rebuild happens once at its end. keys_ remembers the text each
 * top-level node was indexed under, so nodeChanged can ignore changes that leave the text as it
 * was.
 */
#include "messaging/sending/QvValueRepository.h"

#include "engine/generation/InstanceGeneration.h"
#include "engine/generation/MessageValues.h"
#include "engine/profile/QvProfileDocument.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvTreeUpdateScope.h"
#include "platform/QvText.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Shared feedback for the commands that need a selected node: a beep and a message through the
// current thread's prompter.
void selectFirst() {
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(QStringLiteral("Select a node first"));
}

// True when the node or any ancestor has an element whose optionality is not supported. Nodes
// without an element are passed over, and the walk ends at the root's null parent.
bool notSupportedBranch(const QvTreeNode* node) {
    for (; node; node = node->parent())
        if (const TMsgElement* e = TMsgElement::Of(node); e && QvUsage::isNotSupported(e->Optionality()))
            return true;
    return false;
}

}  // namespace

QvValueRepository::QvValueRepository(QvProfileDocument& document)
    : document_(document), tree_(document.ValueRepository), index_(document.ValueRepositoryIndex) {
    tree_.addObserver(this);
    rebuildIndex();
}

QvValueRepository::~QvValueRepository() { tree_.removeObserver(this); }

// ---- the index ----------------------------------------------------------------------------------

void QvValueRepository::rebuildIndex() {
    // The index is rebuilt from scratch: each top-level node is added under its current text, and
    // the whole index is sorted once at the end.
    index_.Clear();
    keys_.clear();
    for (int i = 0; i < tree_.topLevelCount(); ++i) {
        QvTreeNode* node = tree_.topLevel(i);
        index_.Add(node->text(), node);
        keys_.insert(node, node->text());
    }
    index_.Sort();
    dirty_ = false;
}

void QvValueRepository::changedOutsideBatch() {
    // Inside a batch only the flag is set; the closing endBatch does the rebuild.
    if (batchDepth_ > 0)
        dirty_ = true;
    else
        rebuildIndex();
}

void QvValueRepository::endBatch() {
    // The guard keeps the depth from dropping below zero. An unmatched end at depth zero still
    // rebuilds.
    if (batchDepth_ > 0)
        --batchDepth_;
    // Changes inside a batch are not reported one by one: the index is made again from the tree.
    if (batchDepth_ == 0)
        rebuildIndex();
}

void QvValueRepository::inserted(QvTreeNode* node) {
    // Only top-level nodes are indexed, so a value inserted below an element leaves the index
    // alone.
    if (!node->parent())
        changedOutsideBatch();
}

void QvValueRepository::removed(QvTreeNode* parent, int) {
    // A null parent means that a top-level node was removed.
    if (!parent)
        changedOutsideBatch();
}

// Any move can change which nodes are top level, so every move counts as a change.
void QvValueRepository::moved(QvTreeNode*) { changedOutsideBatch(); }

void QvValueRepository::reset() { changedOutsideBatch(); }

void QvValueRepository::nodeChanged(QvTreeNode* node) {
    // Selection and image changes report here too; only a new text of an element node matters.
    if (!node->parent() && keys_.value(node) != node->text())
        changedOutsideBatch();
}

// ---- loading and saving ---------------------------------------------------------------------------

void QvValueRepository::OpenRepositoryFile(const QString& path) {
    QvTreeUpdateScope batch(tree_);  // the index is rebuilt once
    document_.LoadValueRepositoryFile(path);
}

void QvValueRepository::SaveRepositoryFile(const QString& path) const {
    QvFiles::writeTextLines(path, tree_.outlineLines());
}

void QvValueRepository::MergeRepositoryFile(const QString& path) {
    QvTree other;
    // The file is parsed into a local tree before the batch opens. MergeValueTrees then works
    // against tree_ and receives the index as well.
    other.loadOutlineLines(QvFiles::readTextLines(path));
    QvTreeUpdateScope batch(tree_);  // the index is rebuilt once
    MergeValueTrees(tree_, other, index_);
}

QString QvValueRepository::KeepForNextSession() {
    TQVNSettings& settings = document_.Settings();
    // The temp name is chosen and recorded for the purge only on the first call. Later calls
    // overwrite that same file.
    if (keptFile_.isEmpty()) {
        keptFile_ = UniqueTempFileName(settings.ProjectDir, QStringLiteral("mvr"));
        settings.RecordTempFile(keptFile_);
    }
    SaveRepositoryFile(keptFile_);
    return keptFile_;
}

void QvValueRepository::LoadForGenerationTab() {
    // A tree that already has nodes is kept as it is.
    if (!tree_.isEmpty())
        return;
    QvTreeUpdateScope batch(tree_);  // the index is rebuilt once
    // The kept file is used only if a session recorded one and it still exists on disk; otherwise
    // the default repository is loaded.
    if (!keptFile_.isEmpty() && QFileInfo::exists(keptFile_))
        document_.LoadValueRepositoryFile(keptFile_);
    else
        document_.LoadDefaultValueRepository();
}

// ---- filling ------------------------------------------------------------------------------------

void QvValueRepository::AddValuesFromProfile() { AddValuesFromTree(document_.MsgTree); }

void QvValueRepository::AddValuesFromTree(const QvTree& tree) {
    QvTreeUpdateScope batch(tree_);  // the index is rebuilt once
    CollectInstanceValues(tree, tree_, index_);
}

void QvValueRepository::PasteValues(const QStringList& lines) {
    QvTreeUpdateScope batch(tree_);  // the index is rebuilt once
    QvValueTrees::addValueLines(tree_, lines);
}

// ---- editing by hand ----------------------------------------------------------------------------

QvTreeNode* QvValueRepository::AddElementNode() {
    // A null parent makes the new node top level. It has empty text, so the observer's rebuild
    // indexes it under the empty string.
    QvTreeNode* node = tree_.addChild(nullptr, QString());
    node->setImageIndex(kEmptyElementImage);
    node->setSelectedIndex(kEmptyElementImage);
    tree_.setSelected(node);
    return node;
}

QvTreeNode* QvValueRepository::AddValueNode() {
    QvTreeNode* selected = tree_.selected();
    if (!selected) {
        selectFirst();
        return nullptr;
    }
    // A selected value gets a sibling, and a selected top-level element gets a child. Either way,
    // the element's images then mark it as having values.
    QvTreeNode* element = selected->parent() ? selected->parent() : selected;
    QvTreeNode* node = tree_.addChild(element, QString());
    node->setImageIndex(kValueImage);
    node->setSelectedIndex(kValueImage);
    element->setImageIndex(kElementImage);
    element->setSelectedIndex(kElementSelectedImage);
    tree_.setSelected(node);
    return node;
}

void QvValueRepository::SetSelectedText(const QString& text) {
    if (QvTreeNode* node = tree_.selected())
        node->setText(QvText::trimLeft(text));
}

bool QvValueRepository::DeleteNode() {
    QvTreeNode* node = tree_.selected();
    if (!node) {
        selectFirst();
        return false;
    }
    // Removing a top-level node rebuilds the index through the observer. Removing a value only
    // shortens its element.
    tree_.remove(node);
    return true;
}

bool QvValueRepository::Clear() {
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    if (!prompter.askYesNo(QStringLiteral("Remove all loaded repository values?")))
        return false;
    tree_.clear();
    index_.Clear();
    keys_.clear();
    return true;
}

void QvValueRepository::RemoveNodes(const std::vector<QvNodeRef>& nodes) {
    QvTreeUpdateScope batch(tree_);  // the index is rebuilt once
    // Walked from the last reference to the first. get is checked, so nodes that are already gone
    // are skipped.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (QvTreeNode* node = it->get())
            tree_.remove(node);
}

// ---- highlight, reconcile, filter -------------------------------------------------------------------

bool QvValueRepository::Highlight(const QString& threshold) {
    bool ok = false;
    // Surrounding blanks are ignored: " 3 " gives 3, while "3a" or an empty string fails.
    const int t = threshold.trimmed().toInt(&ok);
    if (!ok) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Enter a values highlighting threshhold number"));
        return false;
    }
    QvTreeUpdateScope batch(tree_);  // the index is rebuilt once
    for (int i = 0; i < tree_.topLevelCount(); ++i) {
        QvTreeNode* node = tree_.topLevel(i);
        if (!node->hasChildren())
            continue;
        // With a threshold of 3, an element with 2 values takes the highlight images, and one with
        // 3 values takes the element images.
        const bool few = node->childCount() < t;
        node->setImageIndex(few ? kHighlightImage : kElementImage);
        node->setSelectedIndex(few ? kHighlightSelectedImage : kElementSelectedImage);
    }
    return true;
}

void QvValueRepository::Reconcile() {
    QSet<QString> keys;
    QvTreeUpdateScope batch(tree_);  // the index is rebuilt once
    // Every node of the profile tree is visited in order. Only leaves outside not-supported
    // branches that have a non-empty key count.
    for (QvTreeNode* node = document_.MsgTree.first(); node; node = node->next()) {
        if (node->hasChildren() || notSupportedBranch(node))
            continue;
        const QString key = ValueKeyOfNode(node);
        if (key.isEmpty())
            continue;
        // Each usable key is remembered, whether found or new, for the removal pass below.
        keys.insert(key);
        if (index_.Find(key))
            continue;
        QvTreeNode* element = tree_.addChild(nullptr, key);
        element->setImageIndex(kEmptyElementImage);
        element->setSelectedIndex(kEmptyElementImage);
        // Inside the batch the observer is silent: the new node is indexed here for the next leaf.
        index_.Add(key, element);
        const auto* leaf = dynamic_cast<const TMEField*>(TMsgElement::Of(node));
        // The whole value: the example shows a placeholder for one over 80 characters.
        if (leaf && !leaf->ValueSource().FullExample().isEmpty()) {
            // Only the image of the new value is set; its element switches to the images of an
            // element with values.
            tree_.addChild(element, QvText::trimLeft(leaf->ValueSource().FullExample()))->setImageIndex(kValueImage);
            element->setImageIndex(kElementImage);
            element->setSelectedIndex(kElementSelectedImage);
        }
    }
    // Inside the batch, removals only mark the index dirty, so its count and entries stay fixed
    // while this loop walks them. Elements added above are in the index under keys the set holds,
    // so they survive.
    for (int i = index_.Count() - 1; i >= 0; --i)
        if (QvTreeNode* element = index_.Node(i); element && !keys.contains(index_.Key(i)))
            tree_.remove(element);
}

std::vector<QvFilterReportLine> QvValueRepository::Filter(quint32 bits) {
    std::vector<QvFilterReportLine> report;
    QvTreeUpdateScope batch(tree_);  // the index is rebuilt once
    FilterValueRepository(document_.MsgTree, tree_, index_, bits, &report);
    return report;
}
