#pragma once
// The value repository of the generation tab as one model: the document's repository tree
// (tvValRep) and its index, kept equal to the tree's element nodes under every change, and the
// commands of the repository group and of the generation menu's "File" items.
//
// The index follows the tree through an observer: after every change outside an update batch,
// and once at the end of a batch, it holds exactly one entry per top-level node under the node's
// current text, sorted with case. Whoever edits the tree (these commands, the document's loads,
// the filter window) therefore cannot leave stale or missing entries.
//
// Headless: messages go through the calling thread's prompter. One thread, like the trees.

#include "engine/profile/QvValueIndex.h"
#include "platform/QvTree.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class QvProfileDocument;

class QvValueRepository : private QvTreeObserver {
public:
    // Images of the repository tree's element nodes.
    static constexpr int kElementImage = 0;
    static constexpr int kElementSelectedImage = 1;
    static constexpr int kValueImage = 2;
    static constexpr int kEmptyElementImage = 10;
    static constexpr int kHighlightImage = 13;
    static constexpr int kHighlightSelectedImage = 14;

    explicit QvValueRepository(QvProfileDocument& document);
    ~QvValueRepository() override;
    QvValueRepository(const QvValueRepository&) = delete;
    QvValueRepository& operator=(const QvValueRepository&) = delete;

    QvTree& Tree() const { return tree_; }
    QvValueIndex& Index() const { return index_; }
    QvProfileDocument& Document() const { return document_; }

    // ---- loading and saving ----
    // The ".mvr" file into the tree (the document's LoadValueRepositoryFile, caption included).
    void OpenRepositoryFile(const QString& path);
    // The tree in its ".mvr" text form. Throws QvIoError when the file cannot be written.
    void SaveRepositoryFile(const QString& path) const;
    // The ".mvr" file is read into a private tree and merged into the repository (MergeValueTrees).
    void MergeRepositoryFile(const QString& path);
    // The end of a generation session that keeps the repository: the tree is written to a
    // temporary file of the projects folder ("mvr" + n + ".tmp"), the same file for the model's
    // whole life (the program run), recorded for the purge. Its path.
    QString KeepForNextSession();
    // The generation tab opened: an empty tree gets the repository kept at the end of an earlier
    // session, else the default repository of the options. A tree with nodes stays.
    void LoadForGenerationTab();

    // ---- filling ----
    // The example values of the open profile's leaves (CollectInstanceValues).
    void AddValuesFromProfile();
    // The example values of another tree's leaves (a work tree of the value collection).
    void AddValuesFromTree(const QvTree& tree);
    // The clipboard's lines as values of the selected element (QvValueTrees::addValueLines).
    void PasteValues(const QStringList& lines);

    // ---- editing by hand (the selection is the tree's primary selected node) ----
    // A new empty element node, selected.
    QvTreeNode* AddElementNode();
    // A new empty value node beside the selected value or under the selected element, selected;
    // null, with a beep and "Select a node first", without a selection.
    QvTreeNode* AddValueNode();
    // The selected node's text becomes text without leading blanks; nothing without a selection.
    void SetSelectedText(const QString& text);
    // Removes the selected node with its values; false, with a beep and "Select a node first",
    // without a selection.
    bool DeleteNode();
    // "Remove all loaded repository values?"; Yes empties the tree. True when emptied.
    bool Clear();
    // Removes these nodes (those already gone are skipped).
    void RemoveNodes(const std::vector<QvNodeRef>& nodes);

    // ---- highlight, reconcile, filter ----
    // Element nodes with fewer values than the threshold take the highlight images, the others
    // with values the element images; nodes without values keep theirs. A threshold that is no
    // number: a beep and "Enter a values highlighting threshhold number", false.
    bool Highlight(const QString& threshold);
    // Adds an element node (with the leaf's example as first value) for every usable leaf of the
    // profile whose key has none, then removes the element nodes of keys no usable leaf has. A
    // leaf is usable unless it or an ancestor has a not-supported usage.
    void Reconcile();
    // The offences of the filter bits, one line per hit (FilterValueRepository with a report).
    std::vector<QvFilterReportLine> Filter(quint32 bits);

private:
    void rebuildIndex();
    void changedOutsideBatch();
    // QvTreeObserver
    void beginBatch() override { ++batchDepth_; }
    void endBatch() override;
    void inserted(QvTreeNode* node) override;
    void removed(QvTreeNode* parent, int row) override;
    void moved(QvTreeNode* node) override;
    void reset() override;
    void nodeChanged(QvTreeNode* node) override;

    QvProfileDocument& document_;
    QvTree& tree_;
    QvValueIndex& index_;
    QHash<const QvTreeNode*, QString> keys_;  // the text each element node is indexed under
    int batchDepth_ = 0;
    bool dirty_ = false;
    QString keptFile_;  // empty until a session kept the repository
};
