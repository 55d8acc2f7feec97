#include "platform/QvTree.h"

#include "platform/QvError.h"
#include "platform/QvText.h"
#include "platform/QvTreeUpdateScope.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

// Every walk over a subtree is iterative: an outline may nest as deep as it has lines, and a
// recursive walk would run out of stack long before the tree runs out of memory.
template <typename F>
void QvTree::walk(QvTreeNode* top, F&& fn) {
    QvTreeNode* n = top;
    int depth = 0;
    while (n) {
        fn(n, depth);
        if (!n->kids().empty()) {
            n = n->children_.front();
            ++depth;
            continue;
        }
        while (n != top && n->index_ + 1 >= int(n->parent_->children_.size())) {
            n = n->parent_;
            --depth;
        }
        n = n == top ? nullptr : n->parent_->children_[n->index_ + 1];
    }
}

template <typename F>
void QvTree::notify(F&& f) {
    if (updateDepth_ > 0 || observers_.empty())
        return;
    const auto observers = observers_;  // an observer may remove itself from its callback
    for (QvTreeObserver* o : observers)
        f(o);
}

namespace {

// Leading TABs and blanks alike: hand-edited outlines mix them, and each one is one level.
int outlineLevel(const QString& line) {
    int n = 0;
    while (n < line.size() && (line.at(n) == u'\t' || line.at(n) == u' '))
        ++n;
    return n;
}

// One multi-argument arg() call: a "%1" inside the line's text must stay as it is.
QString outlineJumpMessage(qsizetype lineNo, const QString& text, int level, int previous) {
    if (previous < 0)
        return QStringLiteral("Outline line %1: \"%2\" is indented %3 levels, but the first line must not be indented")
            .arg(QString::number(lineNo), QvText::sample(text), QString::number(level));
    return QStringLiteral("Outline line %1: \"%2\" is %3 levels below the line before it "
                          "(level %4 after level %5; one level deeper at most)")
        .arg(QString::number(lineNo), QvText::sample(text), QString::number(level - previous),
             QString::number(level), QString::number(previous));
}

bool lessByText(const QvTreeNode* a, const QvTreeNode* b) {
    return a->text().compare(b->text(), Qt::CaseInsensitive) < 0;
}

}  // namespace

// ---- QvTreeArena ----

// Blocks double up to 64 KB: a small message wastes at most the tail of one block, and blocks
// below the allocator's mmap threshold are reused from tree to tree without fresh page faults.
void* QvTreeArena::allocateInNewBlock(size_t size, size_t align) {
    constexpr size_t kFirstBlock = 8 * 1024;
    constexpr size_t kLargestBlock = 64 * 1024;
    const uintptr_t mask = uintptr_t(align - 1);
    blockSize_ = blockSize_ == 0 ? kFirstBlock : std::min(blockSize_ * 2, kLargestBlock);
    const size_t bytes = std::max(blockSize_, size + align);
    char* block = static_cast<char*>(::operator new(bytes));
    blocks_.push_back(block);
    reserved_ += bytes;
    end_ = block + bytes;
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(block) + mask) & ~mask);
    next_ = aligned + size;
    return aligned;
}

void** QvTreeArena::allocateLongArray(int capacity) {
    void* items = std::malloc(size_t(capacity) * sizeof(void*));
    if (!items)
        throw std::bad_alloc();
    longArrays_.push_back(items);
    reserved_ += size_t(capacity) * sizeof(void*);
    return static_cast<void**>(items);
}

void** QvTreeArena::growArray(void** items, int size, int capacity, int newCapacity) {
    if (items && capacity >= kLongArray) {
        void* grown = std::realloc(items, size_t(newCapacity) * sizeof(void*));
        if (!grown)
            throw std::bad_alloc();
        *std::find(longArrays_.begin(), longArrays_.end(), static_cast<void*>(items)) = grown;
        reserved_ += size_t(newCapacity - capacity) * sizeof(void*);
        return static_cast<void**>(grown);
    }
    void** grown = allocateArray(newCapacity);
    std::copy(items, items + size, grown);
    if (items)
        freeArray(items, capacity);
    return grown;
}

void QvTreeArena::freeLongArray(void** items, int capacity) {
    longArrays_.erase(std::find(longArrays_.begin(), longArrays_.end(), static_cast<void*>(items)));
    reserved_ -= size_t(capacity) * sizeof(void*);
    std::free(items);
}

void QvTreeArena::release() {
    std::fill(std::begin(freeArrays_), std::end(freeArrays_), nullptr);
    for (void* items : longArrays_)
        std::free(items);
    longArrays_.clear();
    for (auto it = cleanups_.rbegin(); it != cleanups_.rend(); ++it)
        it->destroy(it->object);
    cleanups_.clear();
    for (char* block : blocks_)
        ::operator delete(block);
    blocks_.clear();
    next_ = end_ = nullptr;
    blockSize_ = 0;
    reserved_ = 0;
}

// ---- QvChildList ----

// Capacities only grow: 1 from an empty list, an array from there on.
void QvChildList::grow(QvTreeArena* arena, int capacity) {
    if (capacity == 1) {
        slot_.single = nullptr;
    } else if (capacity_ == 1) {
        QvTreeNode* only = slot_.single;
        slot_.items = arena ? reinterpret_cast<QvTreeNode**>(arena->allocateArray(capacity)) : new QvTreeNode*[capacity];
        slot_.items[0] = only;
    } else if (arena) {
        slot_.items = reinterpret_cast<QvTreeNode**>(
            arena->growArray(reinterpret_cast<void**>(slot_.items), size_, capacity_, capacity));
    } else {
        auto** items = new QvTreeNode*[capacity];
        std::copy(slot_.items, slot_.items + size_, items);
        delete[] slot_.items;
        slot_.items = items;
    }
    capacity_ = capacity;
}

void QvChildList::insert(int row, QvTreeNode* node, QvTreeArena* arena) {
    if (size_ == capacity_)
        grow(arena);
    QvTreeNode** items = this->items();
    std::copy_backward(items + row, items + size_, items + size_ + 1);
    items[row] = node;
    ++size_;
}

void QvChildList::erase(int row) {
    QvTreeNode** items = this->items();
    std::copy(items + row + 1, items + size_, items + row);
    --size_;
}

void QvChildList::swap(QvChildList& other) noexcept {
    std::swap(slot_, other.slot_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

void QvChildList::reset(QvTreeArena* arena) {
    if (capacity_ > 1) {
        if (arena)
            arena->freeArray(reinterpret_cast<void**>(slot_.items), capacity_);
        else
            delete[] slot_.items;
    }
    forget();
}

// ---- QvNodeRef ----

QvNodeRef::QvNodeRef(QvTreeNode* node) {
    if (!node)
        return;
    if (node->inArena_) {
        QvTree* tree = node->tree_;
        if (!tree->arenaCell_) {
            tree->arenaCell_ = std::make_shared<Cell>();
            tree->arenaCell_->node = tree->root_;
        }
        cell_ = tree->arenaCell_;
        arenaNode_ = node;
        return;
    }
    // The cell is made on the first reference only: most nodes are never referenced.
    std::shared_ptr<Cell>& cell = node->tree_->refCells_[node];
    if (!cell) {
        cell = std::make_shared<Cell>();
        cell->node = node;
        node->hasRefCell_ = true;
    }
    cell_ = cell;
}


// ---- QvTreeNode ----

// A heap node keeps its text in itself; an arena node is only the base.
struct QvTreeNode::HeapNode : QvTreeNode {
    HeapNode(QvTree* tree, const QString& text, QvNodeData* data)
        : QvTreeNode(tree, nullptr, data, false), own(text) {
        text_ = &own;
        textStored_ = true;
    }
    QString own;
};

constinit QString QvTreeNode::emptyText_;

QString& QvTreeNode::textStore() const {
    if (!textStored_) {
        text_ = tree_->arena_->make<QString>();
        textStored_ = true;
    }
    return *text_;
}

// Only heap nodes are destroyed: an arena node's list lives in the arena.
QvTreeNode::~QvTreeNode() {
    if (hasRefCell_)
        tree_->dropRefCell(this);
    tree_->dropTag(this);
    if (!inArena_)
        children_.reset(nullptr);
}

void QvTreeNode::release() {
    tree_->dropTag(this);
    removed_ = true;
    lazyText_ = false;
}

void QvTreeNode::makeText() const {
    lazyText_ = false;
    if (tree_->textSource_)
        textStore() = tree_->textSource_(this);
}

void QvTreeNode::changed() {
    tree_->notify([this](QvTreeObserver* o) { o->nodeChanged(this); });
}

void QvTreeNode::setText(const QString& text) {
    if (this->text() == text)
        return;
    textStore() = text;
    changed();
}

void QvTreeNode::setImageIndex(int i) {
    if (image_ == i)
        return;
    image_ = qint16(i);
    changed();
}

void QvTreeNode::setSelectedIndex(int i) {
    if (selectedImage_ == i)
        return;
    selectedImage_ = qint16(i);
    changed();
}

qint64 QvTreeNode::tag() const {
    if (tree_->nodeTags_.empty())
        return 0;
    const auto it = tree_->nodeTags_.find(this);
    return it == tree_->nodeTags_.end() ? 0 : it->second;
}

void QvTreeNode::setTag(qint64 tag) {
    if (tag != 0)
        tree_->nodeTags_[this] = tag;
    else
        tree_->dropTag(this);
}

void QvTreeNode::setStateIndex(int i) {
    if (stateImage_ == i)
        return;
    stateImage_ = qint16(i);
    changed();
}

void QvTreeNode::setSelected(bool on) {
    if (on) {
        tree_->setSelected(this);
        return;
    }
    if (!selected_)
        return;
    std::vector<QvTreeNode*> rest;
    for (QvTreeNode* n : tree_->selection_)
        if (n != this)
            rest.push_back(n);
    // The primary node goes with its flag; another node then leads the selection.
    QvTreeNode* primary = tree_->selected_ == this ? nullptr : tree_->selected_;
    if (!primary && !rest.empty())
        primary = *std::min_element(rest.begin(), rest.end(), [](const QvTreeNode* a, const QvTreeNode* b) {
            return a->absoluteIndex() < b->absoluteIndex();
        });
    tree_->setSelection(rest, primary);
}

void QvTreeNode::setExpanded(bool on, bool recursive) {
    auto apply = [on](QvTreeNode* n, int) {
        if (n->expanded_ == on)
            return;
        n->expanded_ = on;
        n->changed();
    };
    if (recursive)
        QvTree::walk(this, apply);
    else
        apply(this, 0);
}

QvTreeNode* QvTreeNode::lastChild() const { return kids().empty() ? nullptr : children_.back(); }

QvTreeNode* QvTreeNode::prevSibling() const {
    return parent_ && index_ > 0 ? parent_->children_[index_ - 1] : nullptr;
}

QvTreeNode* QvTreeNode::child(int i) const { return i >= 0 && i < kids().size() ? children_[i] : nullptr; }

int QvTreeNode::level() const {
    int level = 0;
    for (const QvTreeNode* p = parent_; p && p != tree_->root_; p = p->parent_)
        ++level;
    return level;
}

int QvTreeNode::absoluteIndex() const {
    if (tree_->absDirty_)
        tree_->rebuildAbsolute();
    return absIndex_;
}

// Climbs only as far as the first ancestor with a later sibling: a full walk is linear.
QvTreeNode* QvTreeNode::next() const {
    if (!kids().empty())
        return children_.front();
    for (const QvTreeNode* n = this; n->parent_; n = n->parent_)
        if (QvTreeNode* s = n->nextSibling())
            return s;
    return nullptr;
}

QvTreeNode* QvTreeNode::prev() const {
    if (QvTreeNode* s = prevSibling())
        return s->lastDescendant();
    return parent();
}

bool QvTreeNode::isDescendantOf(const QvTreeNode* ancestor) const {
    if (!ancestor)
        return false;
    for (const QvTreeNode* n = this; n; n = n->parent_)
        if (n == ancestor)
            return true;
    return false;
}

QvTreeNode* QvTreeNode::lastDescendant() const {
    const QvTreeNode* n = this;
    while (!n->kids().empty())
        n = n->children_.back();
    return const_cast<QvTreeNode*>(n);
}

// ---- QvTree: structure ----

QvTree::QvTree() : root_(new QvTreeNode::HeapNode(this, QString(), nullptr)) {}

void QvTree::dropRefCell(const QvTreeNode* node) {
    const auto it = refCells_.find(node);
    if (it == refCells_.end())
        return;
    it->second->node = nullptr;
    refCells_.erase(it);
}

// Owners tear down node data in their own order, so data objects are not told here (a tree that
// owns its data deletes it); weak references still turn null through the node destructor.
QvTree::~QvTree() {
    if (arena_) {
        releaseArena();
    } else {
        for (QvTreeNode* n : root_->children_)
            destroySubtree(n, false);
    }
    delete static_cast<QvTreeNode::HeapNode*>(root_);
}

bool QvTree::useArena() {
    if (arena_)
        return true;
    if (count_ > 0)
        return false;
    root_->children_.reset(nullptr);
    arena_ = std::make_unique<QvTreeArena>();
    return true;
}

QvTreeNode* QvTree::newNode(const QString& text, QvNodeData* data) {
    if (!arena_)
        return new QvTreeNode::HeapNode(this, text, data);
    // Never destroyed as such: the arena frees its memory and destroys the texts it made.
    QString* stored = text.isNull() ? nullptr : arena_->make<QString>(text);
    return new (arena_->allocate(sizeof(QvTreeNode), alignof(QvTreeNode))) QvTreeNode(this, stored, data, true);
}

// The whole arena at once: no node is visited (the arena destroys the texts it made). The
// root's child list lives in the arena too, so it is emptied first.
void QvTree::releaseArena() {
    if (arenaCell_) {
        arenaCell_->node = nullptr;
        arenaCell_.reset();
    }
    selection_.clear();
    selected_ = nullptr;
    nodeTags_.clear();  // every node but the hidden root is in the arena
    root_->children_.forget();
    arena_->release();
    count_ = 0;
    deferred_ = 0;
    preorder_.clear();
    structureChanged();
}

void QvTree::deferChildren(QvTreeNode* node) {
    Q_ASSERT(node && node->tree_ == this && node->children_.empty() && childSource_);
    if (node->childrenLater_)
        return;
    node->childrenLater_ = true;
    ++deferred_;
}

// Observers are not told: to them the children were there all along, and a view asking for a
// row count must not hear of insertions while it asks.
void QvTree::makeChildren(const QvTreeNode* node) const {
    auto* self = const_cast<QvTree*>(this);
    node->childrenLater_ = false;  // first: the source adds below the node
    --self->deferred_;
    ++self->updateDepth_;
    struct Restore {
        QvTree* tree;
        ~Restore() { --tree->updateDepth_; }
    } restore{self};
    childSource_(const_cast<QvTreeNode*>(node));
}

void QvTree::makeAllChildren() const {
    walk(root_, [](QvTreeNode*, int) {});
}

QvTreeNode* QvTree::addLazyChildTold(QvTreeNode* parent, QvNodeData* data, int image, int selectedImage,
                                     int stateImage, int room) {
    QvTreeNode* p = parent ? parent : root_;
    const int row = p->childCount();
    notify([&](QvTreeObserver* o) { o->aboutToInsert(parent, row); });
    QvTreeNode* node = newNode(QString(), data);
    node->lazyText_ = true;
    node->image_ = qint16(image);
    node->selectedImage_ = qint16(selectedImage);
    node->stateImage_ = qint16(stateImage);
    if (room > 0)
        node->children_.reserve(room, arena_.get());
    p->children_.push_back(node, arena_.get());
    node->parent_ = p;
    node->index_ = row;
    structureChanged();
    ++count_;
    notify([node](QvTreeObserver* o) { o->inserted(node); });
    return node;
}

void QvTree::renumber(QvTreeNode* parent, int from) {
    for (int i = from; i < parent->childCount(); ++i)
        parent->children_[i]->index_ = i;
}

void QvTree::link(QvTreeNode* node, QvTreeNode* parent, int row) {
    Q_ASSERT(row >= 0 && row <= parent->childCount());  // also makes the children still to be made
    parent->kids();
    parent->children_.insert(row, node, arena_.get());
    node->parent_ = parent;
    renumber(parent, row);
    structureChanged();
}

void QvTree::unlink(QvTreeNode* node) {
    QvTreeNode* parent = node->parent_;
    parent->children_.erase(node->index_);
    renumber(parent, node->index_);
    node->parent_ = nullptr;
    structureChanged();
}

// Reverse preorder puts every node after its descendants: data hears of the children before
// their parent, and a parent is still alive while its children's data is told. The order is kept
// with a stack as deep as the tree (last child first), so no list of every node is built.
void QvTree::destroySubtree(QvTreeNode* node, bool detachData) {
    struct Frame {
        QvTreeNode* node;
        int next;
    };
    std::vector<Frame> stack;
    stack.reserve(16);
    // Children never made are not made to be destroyed.
    auto frame = [this](QvTreeNode* n) {
        if (n->childrenLater_) {
            n->childrenLater_ = false;
            --deferred_;
        }
        return Frame{n, int(n->children_.size()) - 1};
    };
    stack.push_back(frame(node));
    int destroyed = 0;
    while (!stack.empty()) {
        if (Frame& top = stack.back(); top.next >= 0) {
            QvTreeNode* child = top.node->children_[top.next--];
            stack.push_back(frame(child));
            continue;
        }
        QvTreeNode* n = stack.back().node;
        stack.pop_back();
        if (n == selected_)
            selected_ = nullptr;
        if (n->selected_)
            selection_.erase(n);
        if (detachData && n->data_)
            n->data_->nodeDetached(n);
        if (n->inArena_) {
            n->children_.reset(arena_.get());  // its children are done with: the array serves another list
            n->release();  // the arena keeps its memory and its data until the tree goes
        } else {
            if (ownsData_)
                delete n->data_;
            delete static_cast<QvTreeNode::HeapNode*>(n);
        }
        ++destroyed;
    }
    count_ -= destroyed;
}

QvTreeNode* QvTree::insertNode(QvTreeNode* parent, int row, const QString& text, QvNodeData* data) {
    notify([&](QvTreeObserver* o) { o->aboutToInsert(visible(parent), row); });
    QvTreeNode* node = newNode(text, data);
    link(node, parent, row);
    ++count_;
    notify([node](QvTreeObserver* o) { o->inserted(node); });
    return node;
}

QvTreeNode* QvTree::resolveAttach(QvTreeNode* target, QvAttach mode, int& row) const {
    Q_ASSERT(!target || target->tree_ == this);
    if (!target) {
        // Without a target every mode means the top level; the "first" modes go to its front.
        const bool front = mode == QvAttach::AddChildFirst || mode == QvAttach::AddFirst;
        row = front ? 0 : root_->childCount();
        return root_;
    }
    QvTreeNode* siblings = target->parent_;
    switch (mode) {
    case QvAttach::AddChild: row = target->childCount(); return target;
    case QvAttach::AddChildFirst: row = 0; return target;
    case QvAttach::Insert: row = target->index_; return siblings;
    case QvAttach::InsertAfter: row = target->index_ + 1; return siblings;
    case QvAttach::Add: row = siblings->childCount(); return siblings;
    case QvAttach::AddFirst: row = 0; return siblings;
    }
    Q_UNREACHABLE();
}

void QvTree::rebuildAbsolute() const {
    preorder_.clear();
    preorder_.reserve(count_);
    walk(root_, [this](QvTreeNode* n, int) {
        if (n == root_)
            return;
        n->absIndex_ = int(preorder_.size());
        preorder_.push_back(n);
    });
    absDirty_ = false;
}

// ---- QvTree: queries ----

int QvTree::topLevelCount() const { return root_->childCount(); }

QvTreeNode* QvTree::topLevel(int i) const { return root_->child(i); }

QvTreeNode* QvTree::first() const { return root_->firstChild(); }

QvTreeNode* QvTree::last() const { return root_->hasChildren() ? root_->lastDescendant() : nullptr; }

int QvTree::count() const {
    if (deferred_ > 0)
        makeAllChildren();
    return count_;
}

QvTreeNode* QvTree::nodeAt(int absoluteIndex) const {
    if (absDirty_)
        rebuildAbsolute();
    return absoluteIndex >= 0 && absoluteIndex < int(preorder_.size()) ? preorder_[absoluteIndex] : nullptr;
}

void QvTree::forEach(const std::function<void(QvTreeNode*)>& fn) const {
    walk(root_, [this, &fn](QvTreeNode* n, int) {
        if (n != root_)
            fn(n);
    });
}

// ---- QvTree: editing ----

QvTreeNode* QvTree::addChild(QvTreeNode* parent, const QString& text, QvNodeData* data) {
    return attach(parent, QvAttach::AddChild, text, data);
}

QvTreeNode* QvTree::addChildFirst(QvTreeNode* parent, const QString& text, QvNodeData* data) {
    return attach(parent, QvAttach::AddChildFirst, text, data);
}

QvTreeNode* QvTree::add(QvTreeNode* sibling, const QString& text, QvNodeData* data) {
    return attach(sibling, QvAttach::Add, text, data);
}

QvTreeNode* QvTree::addFirst(QvTreeNode* sibling, const QString& text, QvNodeData* data) {
    return attach(sibling, QvAttach::AddFirst, text, data);
}

QvTreeNode* QvTree::insertBefore(QvTreeNode* sibling, const QString& text, QvNodeData* data) {
    return attach(sibling, QvAttach::Insert, text, data);
}

QvTreeNode* QvTree::insertAfter(QvTreeNode* sibling, const QString& text, QvNodeData* data) {
    return attach(sibling, QvAttach::InsertAfter, text, data);
}

QvTreeNode* QvTree::attach(QvTreeNode* target, QvAttach mode, const QString& text, QvNodeData* data) {
    int row = 0;
    QvTreeNode* parent = resolveAttach(target, mode, row);
    return insertNode(parent, row, text, data);
}

bool QvTree::move(QvTreeNode* node, QvTreeNode* target, QvAttach mode) {
    Q_ASSERT(!node || node->tree_ == this);
    if (!node || (target && target->isDescendantOf(node)))
        return false;
    int row = 0;
    QvTreeNode* parent = resolveAttach(target, mode, row);
    const bool sameParent = parent == node->parent_;
    // The row was counted with the node still in place; taking it out shifts later rows up.
    if (sameParent && row > node->index_)
        --row;
    if (sameParent && row == node->index_)
        return true;
    notify([&](QvTreeObserver* o) { o->aboutToMove(node, visible(parent), row); });
    unlink(node);
    link(node, parent, row);
    notify([node](QvTreeObserver* o) { o->moved(node); });
    return true;
}

void QvTree::remove(QvTreeNode* node) {
    if (!node)
        return;
    Q_ASSERT(node->tree_ == this && node != root_);
    QvTreeNode* parent = node->parent_;
    const int row = node->index_;
    notify([node](QvTreeObserver* o) { o->aboutToRemove(node); });
    unlink(node);
    destroySubtree(node, true);
    notify([&](QvTreeObserver* o) { o->removed(visible(parent), row); });
}

void QvTree::removeChildren(QvTreeNode* node) {
    if (!node) {
        clear();
        return;
    }
    // From the back: each removal is then O(1) and no sibling needs renumbering.
    while (node->hasChildren())
        remove(node->lastChild());
}

void QvTree::clear() {
    if (!root_->hasChildren())
        return;
    notify([](QvTreeObserver* o) { o->aboutToReset(); });
    if (arena_) {
        // Data in an arena tree is the arena's, and is not told: it goes with the blocks.
        releaseArena();
        notify([](QvTreeObserver* o) { o->reset(); });
        return;
    }
    QvChildList top;
    top.swap(root_->children_);
    structureChanged();
    for (QvTreeNode* n : top) {
        n->parent_ = nullptr;
        destroySubtree(n, true);
    }
    top.reset(nullptr);
    Q_ASSERT(count_ == 0);
    notify([](QvTreeObserver* o) { o->reset(); });
}

// Observers have no call for a reorder, so a sort reaches them as one batch.
void QvTree::sortChildren(QvTreeNode* parent, bool recursive,
                          const std::function<bool(const QvTreeNode*, const QvTreeNode*)>& less) {
    QvTreeNode* top = parent ? parent : root_;
    std::vector<QvTreeNode*> parents;
    if (recursive)
        walk(top, [&parents](QvTreeNode* n, int) {
            if (n->childCount() > 1)
                parents.push_back(n);
        });
    else if (top->childCount() > 1)
        parents.push_back(top);
    if (parents.empty())
        return;
    QvTreeUpdateScope scope(*this);
    for (QvTreeNode* p : parents) {
        if (less)
            std::stable_sort(p->children_.begin(), p->children_.end(), less);
        else
            std::stable_sort(p->children_.begin(), p->children_.end(), lessByText);
        renumber(p, 0);
    }
    structureChanged();
}

// ---- QvTree: batches, selection, observers ----

void QvTree::beginUpdate() {
    if (updateDepth_++ > 0)
        return;
    const auto observers = observers_;
    for (QvTreeObserver* o : observers)
        o->beginBatch();
}

void QvTree::endUpdate() {
    Q_ASSERT(updateDepth_ > 0);
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    const auto observers = observers_;
    for (QvTreeObserver* o : observers)
        o->endBatch();
}

void QvTree::setSelected(QvTreeNode* node) {
    Q_ASSERT(!node || node->tree_ == this);
    if (node == selected_ && selection_.size() == (node ? 1u : 0u))
        return;
    setSelection(node ? std::vector<QvTreeNode*>{node} : std::vector<QvTreeNode*>{}, node);
}

// Flags are cleared before new ones are set, so an observer following node by node never sees
// more nodes selected than the old and the new selection hold.
void QvTree::setSelection(const std::vector<QvTreeNode*>& nodes, QvTreeNode* primary) {
    Q_ASSERT(!primary || primary->tree_ == this);
    std::unordered_set<QvTreeNode*> wanted(nodes.begin(), nodes.end());
    wanted.erase(nullptr);
    if (primary)
        wanted.insert(primary);
    std::vector<QvTreeNode*> off, on;
    for (QvTreeNode* n : selection_)
        if (!wanted.count(n))
            off.push_back(n);
    for (QvTreeNode* n : wanted) {
        Q_ASSERT(n->tree_ == this);
        if (!n->selected_)
            on.push_back(n);
    }
    QvTreeNode* old = selected_;
    selected_ = primary;
    for (QvTreeNode* n : off) {
        n->selected_ = false;
        selection_.erase(n);
    }
    for (QvTreeNode* n : on) {
        n->selected_ = true;
        selection_.insert(n);
    }
    for (QvTreeNode* n : off)
        n->changed();
    for (QvTreeNode* n : on)
        n->changed();
    // A primary that moves among nodes already selected changes no flag but still has to be told.
    if (primary && primary != old && std::find(on.begin(), on.end(), primary) == on.end())
        primary->changed();
}

std::vector<QvTreeNode*> QvTree::selectionList() const {
    std::vector<QvTreeNode*> list(selection_.begin(), selection_.end());
    if (list.size() > 1) {
        if (absDirty_)
            rebuildAbsolute();
        std::sort(list.begin(), list.end(), [](const QvTreeNode* a, const QvTreeNode* b) { return a->absIndex_ < b->absIndex_; });
    }
    return list;
}

void QvTree::addObserver(QvTreeObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void QvTree::removeObserver(QvTreeObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// ---- QvTree: outline ----

QStringList QvTree::outlineLines() const {
    QStringList lines;
    lines.reserve(count_);
    walk(root_, [this, &lines](QvTreeNode* n, int depth) {
        if (n != root_)
            lines.append(QString(depth - 1, u'\t') + n->text());
    });
    return lines;
}

// An empty text at the top level would be an empty line, which the reader takes for a node only
// when the line after it is indented: refused, so that no file reads back as another tree.
QByteArray QvTree::saveOutline() const {
    const QStringList lines = outlineLines();
    if (lines.isEmpty())
        return QByteArray();
    const qsizetype empty = lines.indexOf(QString());
    if (empty >= 0)
        throw QvFormatError(QStringLiteral("Outline line %1 (after \"%2\") is a node without text; it would not read back")
                                .arg(QString::number(empty + 1), empty > 0 ? QvText::sample(lines.at(empty - 1).trimmed())
                                                                           : QString()));
    return QvText::toWin1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void QvTree::loadOutline(const QByteArray& bytes) {
    loadOutlineLines(QvText::splitLines(QvText::fromWin1252(bytes)));
}

// lastAt holds the path to the latest node: lastAt[l] is the newest node of level l, and its
// size minus one is the level of the line before. A line goes under lastAt[level - 1].
// A line holding only TABs or blanks is a node with empty text. An empty line is a top-level node
// with empty text when the next line is one level deeper (a group saved without text by earlier versions);
// other empty lines are skipped.
void QvTree::loadOutlineLines(const QStringList& lines) {
    QvTreeUpdateScope scope(*this);
    clear();
    std::vector<QvTreeNode*> lastAt;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty() && (i + 1 == lines.size() || outlineLevel(lines.at(i + 1)) != 1))
            continue;
        const int level = outlineLevel(line);
        const int previous = int(lastAt.size()) - 1;
        if (level > previous + 1) {
            clear();
            throw QvFormatError(outlineJumpMessage(i + 1, line.mid(level), level, previous));
        }
        QvTreeNode* parent = level == 0 ? root_ : lastAt[level - 1];
        lastAt.resize(level + 1);
        lastAt[level] = insertNode(parent, parent->childCount(), line.mid(level), nullptr);
    }
}
