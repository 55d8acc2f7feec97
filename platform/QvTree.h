#pragma once
// A non-GUI tree container: holds every profile, parse and value tree of the program.
// Windows show a QvTree through an item-model adapter; the model and engine layers use it headless.
//
// Ownership: the tree owns its nodes. A node never owns its data: whoever deletes a node frees
// its data object -- except in a tree set to own its data (value trees, whose records live
// exactly as long as their nodes), which deletes a node's data with the node. Before a node is
// destroyed its data gets nodeDetached() so it can forget the node.
//
// A tree built in bulk and freed whole (a parse tree: thousands of nodes per message) can take
// its nodes from an arena (useArena): they are carved from a few large blocks, their data is made
// in the same blocks, and freeing the tree frees the blocks without visiting the nodes. Such a
// tree owns its data (ownsData() is true) but never deletes it: the data of its nodes must be
// made with arena(). A node may take its text from the tree's text source when first asked for
// it, so that texts nobody reads are never made, and its children from the tree's child source
// when anything first looks below it (deferChildren), so that subtrees nobody visits are never
// made. Children made so are no insertion to observers: for them the nodes were always there.
//
// Not thread-safe: a tree is used by one thread at a time, also for reading (reading a text or
// looking below a node may make them).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <bit>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class QvTree;
class QvTreeNode;

// Memory for the nodes of one tree and what they carry, taken in large blocks and given back in
// one step. Objects that hold memory of their own are registered and destroyed at release.
class QvTreeArena {
public:
    QvTreeArena() = default;
    ~QvTreeArena() { release(); }
    QvTreeArena(const QvTreeArena&) = delete;
    QvTreeArena& operator=(const QvTreeArena&) = delete;

    void* allocate(size_t size, size_t align) {
        // Inline for the common case, the current block having room: a parse allocates for
        // every node and record.
        const uintptr_t mask = uintptr_t(align - 1);
        const uintptr_t at = (reinterpret_cast<uintptr_t>(next_) + mask) & ~mask;
        if (next_ && at + size <= reinterpret_cast<uintptr_t>(end_)) {
            next_ = reinterpret_cast<char*>(at + size);
            return reinterpret_cast<void*>(at);
        }
        return allocateInNewBlock(size, align);
    }
    // A T whose destructor runs at release (unless it has nothing to do).
    template <typename T, typename... Args>
    T* make(Args&&... args) {
        T* object = new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
        if constexpr (!std::is_trivially_destructible_v<T>)
            cleanups_.push_back({object, [](void* p) { static_cast<T*>(p)->~T(); }});
        return object;
    }
    // A T whose destructor is never run: only for a T that holds nothing outside the arena.
    template <typename T, typename... Args>
    T* makeUnmanaged(Args&&... args) {
        return new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }
    // Destroys the registered objects, newest first, and frees every block.
    void release();
    // Bytes taken from the heap: blocks and long arrays.
    size_t reserved() const { return reserved_; }
    // Arrays of pointers for child lists; capacities are powers of two. A short array given back
    // with freeArray is handed out again for the same capacity; a long one is a heap block of its
    // own that grows in place where it can, so a long list leaves no outgrown copies behind.
    void** allocateArray(int capacity) {
        if (capacity >= kLongArray)
            return allocateLongArray(capacity);
        void*& head = freeArrays_[std::countr_zero(unsigned(capacity))];
        if (void** items = static_cast<void**>(head)) {
            head = *items;
            return items;
        }
        return static_cast<void**>(allocate(size_t(capacity) * sizeof(void*), alignof(void*)));
    }
    void** growArray(void** items, int size, int capacity, int newCapacity);
    void freeArray(void** items, int capacity) {
        if (capacity >= kLongArray) {
            freeLongArray(items, capacity);
            return;
        }
        void*& head = freeArrays_[std::countr_zero(unsigned(capacity))];
        *items = head;
        head = items;
    }

private:
    void* allocateInNewBlock(size_t size, size_t align);
    void** allocateLongArray(int capacity);
    void freeLongArray(void** items, int capacity);

    struct Cleanup {
        void* object;
        void (*destroy)(void*);
    };
    std::vector<char*> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t blockSize_ = 0;
    size_t reserved_ = 0;
    std::vector<Cleanup> cleanups_;
    static constexpr int kLongArray = 1024;  // 8 KB: longer arrays are heap blocks of their own
    // Short arrays given back, by log2 of their capacity, linked through their first pointer.
    void* freeArrays_[32] = {};
    std::vector<void*> longArrays_;
};

// A node's children: one array of pointers, grown by doubling. In a tree with an arena the arrays
// come from the arena, and an array that a list outgrows is handed to the next list that grows
// to its size, so a long list leaves no dead copies behind. Most lists hold a single value node:
// a list of capacity 1 keeps its item in place of the array pointer.
class QvChildList {
public:
    QvChildList() = default;
    QvChildList(const QvChildList&) = delete;
    QvChildList& operator=(const QvChildList&) = delete;

    QvTreeNode** begin() const { return items(); }
    QvTreeNode** end() const { return items() + size_; }
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    QvTreeNode* front() const { return items()[0]; }
    QvTreeNode* back() const { return items()[size_ - 1]; }
    QvTreeNode*& operator[](int i) const { return items()[i]; }
    // arena: the tree's arena, null for a tree without one (the heap).
    void push_back(QvTreeNode* node, QvTreeArena* arena) {
        if (size_ == capacity_)
            grow(arena);
        items()[size_++] = node;
    }
    // Room for count items: a list whose length is known grows once, to the power of two that holds it.
    void reserve(int count, QvTreeArena* arena) {
        if (count > capacity_)
            grow(arena, int(std::bit_ceil(unsigned(count))));
    }
    void insert(int row, QvTreeNode* node, QvTreeArena* arena);
    void erase(int row);
    void swap(QvChildList& other) noexcept;
    // Gives the array back and leaves the list empty.
    void reset(QvTreeArena* arena);
    // Takes an empty array of a power-of-two capacity from the arena, made with the list's node
    // (null for capacity 1, which needs none).
    void adopt(QvTreeNode** items, int capacity) {
        slot_.items = items;
        capacity_ = capacity;
    }
    // Forgets the array without giving it back: for an arena about to be freed whole.
    void forget() {
        slot_ = {};
        size_ = capacity_ = 0;
    }

private:
    void grow(QvTreeArena* arena) { grow(arena, capacity_ == 0 ? 1 : capacity_ * 2); }
    void grow(QvTreeArena* arena, int capacity);
    QvTreeNode** items() const { return capacity_ == 1 ? const_cast<QvTreeNode**>(&slot_.single) : slot_.items; }

    union Slot {
        QvTreeNode** items;  // capacity above 1
        QvTreeNode* single;  // capacity 1
    };
    Slot slot_ = {nullptr};
    int size_ = 0;
    int capacity_ = 0;
};

// Base of every object carried as a node's data (elements, parse results, data-link nodes).
class QvNodeData {
public:
    virtual ~QvNodeData() = default;
    // Called just before `node` (which carries this data) is destroyed.
    virtual void nodeDetached(QvTreeNode* node) {}
    // A tag by which a data family is told from others without RTTI on hot tree walks; 0 for
    // data without one. Each family that uses it picks its own non-zero byte. A node keeps its
    // data's tag, so that a walk asks a node what it carries without touching the data.
    virtual quint8 dataFamily() const { return 0; }
};

// Where a moved or inserted node goes, relative to a target node.
enum class QvAttach {
    AddChild,       // last child of the target (top level when the target is null)
    AddChildFirst,  // first child of the target (top level when the target is null)
    Insert,         // before the target, as its sibling
    InsertAfter,    // after the target, as its sibling
    Add,            // last sibling of the target (last top-level node when the target is null)
    AddFirst,       // first sibling of the target
};

// A weak reference to a node: becomes null once the node is removed from its tree.
//
// A heap node has a cell of its own, made on its first reference and kept by its tree. The nodes of an arena share
// one cell per arena, which turns null when the arena is released: a removed arena node keeps its
// memory until then and says it was removed itself. So referring to a parse-tree node (the walk
// binds thousands per message) takes no allocation.
class QvNodeRef {
public:
    QvNodeRef() = default;
    explicit QvNodeRef(QvTreeNode* node);
    QvTreeNode* get() const;
    QvTreeNode* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const QvNodeRef& other) const { return get() == other.get(); }
    void reset() {
        cell_.reset();
        arenaNode_ = nullptr;
    }
    // True when the reference was bound to a node that has since been removed.
    bool expired() const { return cell_ && !get(); }
    // As assigning QvNodeRef(node); a reference that already holds node's arena cell only moves
    // to node (a walk rebinds thousands of elements to one parse tree).
    void assign(QvTreeNode* node);

private:
    friend class QvTreeNode;
    friend class QvTree;
    struct Cell {
        QvTreeNode* node = nullptr;  // an arena's cell: any non-null value while the arena lives
    };
    std::shared_ptr<Cell> cell_;
    QvTreeNode* arenaNode_ = nullptr;  // set for a node of an arena; its memory lives as long as cell_ is live
};

class QvTreeNode {
public:
    QvTreeNode(const QvTreeNode&) = delete;
    QvTreeNode& operator=(const QvTreeNode&) = delete;

    QvTree* tree() const { return tree_; }

    const QString& text() const {
        if (lazyText_)
            makeText();
        return *text_;
    }
    void setText(const QString& text);
    // True while the text is still to be made by the tree's text source.
    bool textPending() const { return lazyText_; }
    // True while the children are still to be made by the tree's child source.
    bool childrenPending() const { return childrenLater_ && children_.empty(); }
    QvNodeData* data() const { return data_; }
    // The family of the data carried (QvNodeData::dataFamily), read without touching the data.
    quint8 dataFamily() const { return dataFamily_; }
    void setData(QvNodeData* data) {
        data_ = data;
        dataFamily_ = data ? data->dataFamily() : 0;
    }
    int imageIndex() const { return image_; }
    void setImageIndex(int i);
    int selectedIndex() const { return selectedImage_; }
    void setSelectedIndex(int i);
    // The same image whether the node is selected or not.
    void setImages(int i) {
        setImageIndex(i);
        setSelectedIndex(i);
    }
    int stateIndex() const { return stateImage_; }
    void setStateIndex(int i);
    bool isSelected() const { return selected_; }
    // true makes the node the tree's only selected node; false drops it from the selection.
    void setSelected(bool on);
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool on, bool recursive = false);
    // Kept by the tree for the few nodes that carry one: a parse tree's nodes never do.
    qint64 tag() const;
    void setTag(qint64 tag);

    // Navigation. A top-level node has no parent (null); its siblings are the other top-level nodes.
    QvTreeNode* parent() const;
    QvTreeNode* firstChild() const;
    QvTreeNode* lastChild() const;
    QvTreeNode* nextSibling() const;
    QvTreeNode* prevSibling() const;
    QvTreeNode* child(int i) const;  // null when out of range
    int childCount() const { return int(kids().size()); }
    bool hasChildren() const { return !kids().empty(); }
    int index() const { return index_; }  // among its siblings
    int level() const;                    // 0 for a top-level node
    int absoluteIndex() const;            // preorder position in the whole tree
    QvTreeNode* next() const;             // preorder successor, null at the end
    QvTreeNode* prev() const;             // preorder predecessor, null at the start
    QvTreeNode* nextSameLevel() const { return nextSibling(); }
    bool isDescendantOf(const QvTreeNode* ancestor) const;  // true for the node itself too
    QvTreeNode* lastDescendant() const;   // deepest last node of the subtree (the node itself when a leaf)

private:
    friend class QvTree;
    friend class QvNodeRef;
    struct HeapNode;
    // text: the node's text (a heap node's own, or one made in the arena), null for none yet.
    QvTreeNode(QvTree* tree, QString* text, QvNodeData* data, bool inArena)
        : tree_(tree), text_(text ? text : &emptyText_), data_(data), inArena_(inArena), textStored_(text != nullptr),
          dataFamily_(data ? data->dataFamily() : 0) {}
    // An arena node whose text the tree's text source makes, placed as its parent's child row.
    QvTreeNode(QvTree* tree, QvTreeNode* parent, int row, QvNodeData* data, quint8 family, int image, int selectedImage,
               int stateImage)
        : tree_(tree), parent_(parent), index_(row), text_(&emptyText_), data_(data), image_(qint16(image)),
          selectedImage_(qint16(selectedImage)), stateImage_(qint16(stateImage)), inArena_(true), lazyText_(true),
          dataFamily_(family) {}
    ~QvTreeNode();
    // Never written: a node stores a text of its own before changing it. Constant-initialized, so
    // making a node asks no guard.
    static QString emptyText_;
    // Where the text is kept: a heap node keeps its own; an arena node gets one in the arena the
    // first time its text is not empty.
    QString& textStore() const;
    void changed();
    void makeText() const;
    // An arena node's end: what it holds outside the arena is let go and its weak references
    // turn null; the arena takes back its memory with the tree.
    void release();
    // The children, made first when they are still to be made by the tree's child source.
    const QvChildList& kids() const;

    // A parse tree has a node for every value of a message, so the fields are packed: image
    // indexes are held in 16 bits (an image list never holds 32,768 pictures) and the flags in
    // bits; a heap node's weak-reference cell and a node's tag are kept by the tree, and an arena
    // node holds its text only once one is made.
    QvTree* tree_;
    QvTreeNode* parent_ = nullptr;  // the tree's hidden root for top-level nodes
    QvChildList children_;
    int index_ = 0;
    mutable int absIndex_ = -1;
    mutable QString* text_;  // never null
    QvNodeData* data_ = nullptr;
    qint16 image_ = -1;
    qint16 selectedImage_ = -1;
    qint16 stateImage_ = -1;
    bool selected_ : 1 = false;
    bool expanded_ : 1 = false;
    bool inArena_ : 1 = false;
    mutable bool lazyText_ : 1 = false;   // text_ is made by the tree's text source when first read
    bool removed_ : 1 = false;            // an arena node taken out of its tree (its memory stays)
    mutable bool hasRefCell_ : 1 = false; // a heap node with a weak-reference cell in its tree
    mutable bool textStored_ : 1 = false; // text_ is the node's own, not the shared empty text
    mutable bool childrenLater_ : 1 = false; // the children are made by the tree's child source when first looked for
    quint8 dataFamily_ = 0;  // data_'s family, kept beside it
};

// Told of every change, so an item model can follow the tree. Between beginBatch and endBatch
// (an outer beginUpdate/endUpdate) no fine-grained call is made: the observer resets once at the end.
class QvTreeObserver {
public:
    virtual ~QvTreeObserver() = default;
    virtual void beginBatch() {}
    virtual void endBatch() {}
    // parent is null for the top level
    virtual void aboutToInsert(QvTreeNode* parent, int row) {}
    virtual void inserted(QvTreeNode* node) {}
    virtual void aboutToRemove(QvTreeNode* node) {}
    virtual void removed(QvTreeNode* parent, int row) {}
    // newRow is the row the node holds once moved; node->parent() and index() are still the old ones
    virtual void aboutToMove(QvTreeNode* node, QvTreeNode* newParent, int newRow) {}
    virtual void moved(QvTreeNode* node) {}
    virtual void aboutToReset() {}
    virtual void reset() {}
    virtual void nodeChanged(QvTreeNode* node) {}
};

class QvTree {
public:
    QvTree();
    ~QvTree();  // deletes the nodes, not their data; data objects are not told (no nodeDetached)

    // From now on nodes, their child lists and the data made with arena() come from the tree's
    // arena; only on an empty tree (false otherwise). The tree then owns its data and frees it
    // with the arena, without destructors.
    bool useArena();
    bool usesArena() const { return bool(arena_); }
    // Null unless the tree uses an arena.
    QvTreeArena* arena() const { return arena_.get(); }
    // Makes the text of a node added with addLazyChild, when it is first read. A plain function:
    // the tree may outlive whatever made it.
    void setTextSource(QString (*source)(const QvTreeNode* node)) { textSource_ = source; }
    // Adds a last child (top level for a null parent) whose text the text source makes when
    // first read, with its images; observers hear of it like any insertion.
    // room: how many children the new node is about to get, when known (its list is then sized once).
    QvTreeNode* addLazyChild(QvTreeNode* parent, QvNodeData* data, int image, int selectedImage, int stateImage = -1,
                             int room = 0) {
        return addLazyChild(parent, data, data ? data->dataFamily() : quint8(0), image, selectedImage, stateImage, room);
    }
    // The same for data of a known type: a parse adds every node this way, and a type whose
    // dataFamily is final tells its family without a virtual call.
    template <std::derived_from<QvNodeData> Data>
    Q_ALWAYS_INLINE QvTreeNode* addLazyChild(QvTreeNode* parent, Data* data, int image, int selectedImage, int stateImage = -1,
                             int room = 0) {
        return addLazyChild(parent, data, data ? data->dataFamily() : quint8(0), image, selectedImage, stateImage, room);
    }
    // Makes the children of a node deferred with deferChildren, when anything first looks below
    // it: it adds them with addLazyChild. A plain function, like the text source.
    void setChildSource(void (*source)(QvTreeNode* node)) { childSource_ = source; }
    // The childless node's children are made by the child source when first looked for (its
    // child count, its children, a preorder step or count() over it, an insertion below it);
    // removing the node first makes none.
    void deferChildren(QvTreeNode* node);
    QvTree(const QvTree&) = delete;
    QvTree& operator=(const QvTree&) = delete;

    int topLevelCount() const;
    QvTreeNode* topLevel(int i) const;
    QvTreeNode* first() const;          // first top-level node
    QvTreeNode* last() const;           // last node in preorder
    int count() const;                  // every node of the tree
    bool isEmpty() const { return root_->children_.empty(); }
    QvTreeNode* nodeAt(int absoluteIndex) const;  // null when out of range

    // Editing. A null parent or target means the top level.
    QvTreeNode* addChild(QvTreeNode* parent, const QString& text, QvNodeData* data = nullptr);
    QvTreeNode* addChildFirst(QvTreeNode* parent, const QString& text, QvNodeData* data = nullptr);
    QvTreeNode* add(QvTreeNode* sibling, const QString& text, QvNodeData* data = nullptr);  // last sibling
    QvTreeNode* addFirst(QvTreeNode* sibling, const QString& text, QvNodeData* data = nullptr);
    QvTreeNode* insertBefore(QvTreeNode* sibling, const QString& text, QvNodeData* data = nullptr);
    QvTreeNode* insertAfter(QvTreeNode* sibling, const QString& text, QvNodeData* data = nullptr);
    QvTreeNode* attach(QvTreeNode* target, QvAttach mode, const QString& text, QvNodeData* data = nullptr);
    // Moves node with its subtree. Returns false (nothing changes) when the target lies inside the
    // moved node's subtree, or when the target is the node itself.
    bool move(QvTreeNode* node, QvTreeNode* target, QvAttach mode);
    // Removes the node and its subtree; every removed node's data gets nodeDetached first,
    // children before their parent.
    void remove(QvTreeNode* node);
    void removeChildren(QvTreeNode* node);  // null: the whole tree
    void clear();
    // Sorts the children of parent (null: the top level); default order is text without case.
    void sortChildren(QvTreeNode* parent, bool recursive = false,
                      const std::function<bool(const QvTreeNode*, const QvTreeNode*)>& less = {});

    // With owned data, removing a node (or clearing or destroying the tree) deletes its data.
    void setOwnsData(bool owns) { ownsData_ = owns; }
    bool ownsData() const { return ownsData_ || arena_; }

    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return updateDepth_ > 0; }

    // The selection: a view with extended selection lets several nodes carry the selected flag;
    // one of them is the primary node, selected(), the one a window shows (null with none).
    QvTreeNode* selected() const { return selected_; }
    // node becomes the only selected node, and the primary one; null clears the selection.
    void setSelected(QvTreeNode* node);
    // Exactly nodes (and primary, which may be null) carry the selected flag afterwards; primary
    // becomes the primary node. Every node whose flag or primacy changes is reported changed.
    void setSelection(const std::vector<QvTreeNode*>& nodes, QvTreeNode* primary);
    int selectionCount() const { return int(selection_.size()); }
    // The selected nodes in tree order (preorder).
    std::vector<QvTreeNode*> selectionList() const;

    // An integer the tree's owner keeps with the tree (as a node's tag); the tree never reads it.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    void addObserver(QvTreeObserver* observer);
    void removeObserver(QvTreeObserver* observer);

    // Tab-indented outline: one node a line, one TAB per level, each line ended by CR LF.
    QStringList outlineLines() const;
    // Windows-1252 bytes; throws QvFormatError, naming the line, for a top-level node without text.
    QByteArray saveOutline() const;
    // Replaces the tree's content with the outline. Leading TABs or blanks each count one level;
    // an empty line followed by a line of level 1 is a top-level node without text, other empty
    // lines are skipped. Throws QvFormatError when a line is more than one level deeper than
    // the line before it (the tree is then left empty).
    void loadOutline(const QByteArray& bytes);
    void loadOutlineLines(const QStringList& lines);

    // Calls fn for every node in preorder; fn must not add, move or remove nodes.
    void forEach(const std::function<void(QvTreeNode*)>& fn) const;

private:
    friend class QvTreeNode;
    friend class QvNodeRef;
    QvTreeNode* insertNode(QvTreeNode* parent, int row, const QString& text, QvNodeData* data);
    void unlink(QvTreeNode* node);
    void link(QvTreeNode* node, QvTreeNode* parent, int row);
    static void renumber(QvTreeNode* parent, int from);
    void destroySubtree(QvTreeNode* node, bool detachData);
    QvTreeNode* newNode(const QString& text, QvNodeData* data);
    QvTreeNode* addLazyChild(QvTreeNode* parent, QvNodeData* data, quint8 family, int image, int selectedImage,
                             int stateImage, int room);
    QvTreeNode* addLazyChildTold(QvTreeNode* parent, QvNodeData* data, int image, int selectedImage, int stateImage,
                                 int room);
    void releaseArena();
    QvTreeNode* visible(QvTreeNode* parent) const { return parent == root_ ? nullptr : parent; }
    template <typename F> static void walk(QvTreeNode* top, F&& fn);
    void structureChanged() { absDirty_ = true; }
    void rebuildAbsolute() const;
    QvTreeNode* resolveAttach(QvTreeNode* target, QvAttach mode, int& row) const;
    template <typename F> void notify(F&& f);

    QvTreeNode* root_;  // hidden: its children are the top-level nodes
    int count_ = 0;
    mutable bool absDirty_ = false;
    mutable std::vector<QvTreeNode*> preorder_;
    QvTreeNode* selected_ = nullptr;
    std::unordered_set<QvTreeNode*> selection_;  // every node whose flag is set
    int updateDepth_ = 0;
    int tag_ = 0;
    bool ownsData_ = false;
    std::vector<QvTreeObserver*> observers_;
    std::unique_ptr<QvTreeArena> arena_;
    QString (*textSource_)(const QvTreeNode*) = nullptr;
    void (*childSource_)(QvTreeNode*) = nullptr;
    int deferred_ = 0;  // nodes whose children are still to be made
    void makeChildren(const QvTreeNode* node) const;
    void makeAllChildren() const;
    void dropRefCell(const QvTreeNode* node);
    // The weak-reference cell of the arena's nodes: made on the first reference, nulled and let
    // go when the arena is released.
    std::shared_ptr<QvNodeRef::Cell> arenaCell_;
    // The weak-reference cells of heap nodes, made on a node's first reference.
    std::unordered_map<const QvTreeNode*, std::shared_ptr<QvNodeRef::Cell>> refCells_;
    // The tags of the nodes that carry one (not 0).
    std::unordered_map<const QvTreeNode*, qint64> nodeTags_;
    void dropTag(const QvTreeNode* node) {
        if (!nodeTags_.empty())
            nodeTags_.erase(node);
    }
};

// The walks call these for every node they pass: defined here so that they are inlined.

inline QvTreeNode* QvNodeRef::get() const {
    if (!cell_ || !cell_->node)
        return nullptr;
    if (arenaNode_)
        return arenaNode_->removed_ ? nullptr : arenaNode_;
    return cell_->node;
}

inline void QvNodeRef::assign(QvTreeNode* node) {
    if (node && arenaNode_ && node->inArena_ && cell_ == node->tree_->arenaCell_)
        arenaNode_ = node;
    else
        *this = QvNodeRef(node);
}

// Inline for a parse, which adds every node of a message this way while the tree is updating
// (no observer is told) and takes it from the arena; a node and its child list are one allocation.
Q_ALWAYS_INLINE QvTreeNode* QvTree::addLazyChild(QvTreeNode* parent, QvNodeData* data, quint8 family, int image,
                                                 int selectedImage, int stateImage, int room) {
    if (updateDepth_ == 0 || !arena_ || !parent) [[unlikely]]
        return addLazyChildTold(parent, data, image, selectedImage, stateImage, room);
    const int row = parent->childCount();
    const int capacity = room > 0 ? int(std::bit_ceil(unsigned(room))) : 0;
    const size_t array = capacity > 1 ? size_t(capacity) * sizeof(QvTreeNode*) : 0;  // a list of one needs none
    void* memory = arena_->allocate(sizeof(QvTreeNode) + array, alignof(QvTreeNode));
    auto* node = new (memory) QvTreeNode(this, parent, row, data, family, image, selectedImage, stateImage);
    if (capacity > 0)
        node->children_.adopt(array ? reinterpret_cast<QvTreeNode**>(node + 1) : nullptr, capacity);
    parent->children_.push_back(node, arena_.get());
    structureChanged();
    ++count_;
    return node;
}

inline QvTreeNode* QvTreeNode::parent() const { return parent_ == tree_->root_ ? nullptr : parent_; }

// Only an empty list can be one still to be made: a node with children pays no second test.
inline const QvChildList& QvTreeNode::kids() const {
    if (children_.empty() && childrenLater_) [[unlikely]]
        tree_->makeChildren(this);
    return children_;
}

inline QvTreeNode* QvTreeNode::firstChild() const { return kids().empty() ? nullptr : children_.front(); }

// A node's parent has its children made: the node is one of them.
inline QvTreeNode* QvTreeNode::nextSibling() const {
    return parent_ && index_ + 1 < parent_->children_.size() ? parent_->children_[index_ + 1] : nullptr;
}
