#pragma once
// The value set builder without its window: the working copies it edits (the profile-tree copy,
// the value set, a repository opened here) and every rule of adding, nesting, valuing, editing,
// deleting, saving and loading a value set. TftvMsgVu shows the trees and lists and calls these.
//
// Value set: association nodes (even levels: 0 for the value set's elements, 2, 4, ... nested
// under a value) whose text is the element's segment path, " -  " and its node text and whose
// data is the profile element; value nodes (odd levels) below them, one value each, the no-value
// text (kValueSetNoValue) standing for no value. The trees never own their data.
//
// While the builder is open the profile elements point at its nodes (CloneNode: the copy node,
// ValueSetNode: the association node) and the generation options read its working value set;
// close() points them back at the main window's trees. One thread, like the trees.

#include "engine/generation/QvGenerationOptions.h"
#include "engine/profile/QvValueIndex.h"
#include "model/store/StorageLayer.h"
#include "platform/QvTree.h"

#include <QList>
#include <QString>
#include <QStringList>

class TMsgElement;

class QvValueSetBuilder {
public:
    // The main window's state the builder works on; none of it is owned, all of it outlives the
    // builder.
    struct Context {
        QvTree* profileTree = nullptr;     // tvMsg
        QvTree* valueRelations = nullptr;  // tvMEValRel, the value set kept with the profile
        QvTree* repository = nullptr;      // tvValRep
        QvGenerationOptions* options = nullptr;
        QvStorageRef tables;               // the master table storage (the header's HL7TableStg)
    };
    // Where the values of an assignment come from: the lists of the window.
    enum class Source { Table, Repository, Local };

    explicit QvValueSetBuilder(const Context& context);
    // An open builder is closed without keeping its work.
    ~QvValueSetBuilder();
    QvValueSetBuilder(const QvValueSetBuilder&) = delete;
    QvValueSetBuilder& operator=(const QvValueSetBuilder&) = delete;

    // The creation steps: the profile-tree copy (every element's CloneNode its copy node), the
    // repository keys (IndexValueTree on the main repository), the value set copied from the
    // profile's and linked to the elements, its images, and the options reading it.
    void open();
    // The closing steps: the associations' elements lose their value-set link; with keep the
    // profile's value set becomes a copy of the working one; then the elements point at their
    // own profile nodes again (CloneNode cleared), the profile's value set is linked to them and
    // the options read it. Nothing when the builder is not open.
    void close(bool keep);
    bool isOpen() const { return open_; }

    QvTree& clone() { return clone_; }
    QvTree& valueSet() { return valueSet_; }
    // The repository a ".mvr" opened here was loaded into (the window's hidden tvVR).
    QvTree& openedRepository() { return openedRepository_; }
    // The repository list used here: the main repository's keys, or the opened one's.
    const QvValueIndex& repositoryIndex() const { return repositoryIndex_; }

    // ---- kinds of nodes ----
    static bool isAssociation(const QvTreeNode* node) { return node && node->level() % 2 == 0; }
    static bool isValue(const QvTreeNode* node) { return node && node->level() % 2 == 1; }
    // The association a node belongs to: itself, or a value's parent; null for null.
    static QvTreeNode* associationOf(QvTreeNode* node);
    // " -  ": blank, hyphen, two blanks between the element's path and its node text.
    static QString associationText(const TMsgElement& element, const QString& nodeText);
    // The local values list as it starts: the no-value text and a value of two double quotes.
    static QStringList initialLocalValues();
    // The first node of the value set carrying element; null when it is not in the value set.
    QvTreeNode* nodeOfElement(const TMsgElement* element) const;

    // ---- adding an element, nesting ----
    // A node of the copy is dragged only when it is not a segment (nor above one).
    static bool canDragFromClone(const QvTreeNode* cloneNode);
    // A copy node is taken by the value set when it has no children and its element is not yet
    // in the value set.
    bool acceptsCloneNode(const QvTreeNode* cloneNode) const;
    // A new top-level association for the copy node's element, with the no-value text as its
    // value; then every top-level node shows one level (ResetTreeExpansion). Null when refused.
    QvTreeNode* addElement(QvTreeNode* cloneNode);
    // Dragging within the value set: a top-level association onto an association with values
    // (not one inside itself), or a nested association onto empty space (target null).
    static bool acceptsMove(const QvTreeNode* dragged, const QvTreeNode* target);
    // Carries out an accepted move: nest or unnest. False (nothing changes) when not accepted.
    bool moveAssociation(QvTreeNode* dragged, QvTreeNode* target);
    // Under every value of every association with target's text at target's level, a copy of
    // dragged (text and element, the no-value text as its only value) as the value's last child;
    // then dragged with its values goes.
    void nest(QvTreeNode* dragged, QvTreeNode* target);
    // The first association with the nested one's text at its level moves to the end of the top
    // level with its values; every later one of that text at that level goes.
    void unnest(QvTreeNode* nested);

    // ---- values ----
    // The value a list line gives: the text before the first "="; for a table line of a coded
    // element (data type ID or IS, a name without "coding system") the text after it, the code.
    static QString valueOfLine(const QString& line, Source source, const TMsgElement* element);
    // Adds to association a value for each line whose value it did not hold before, in order;
    // each new value gets copies of the nested associations below the first value (each with the
    // no-value text only, recursively); a no-value first value goes once a second one is there.
    // Nothing for a node that is not an association. One update of the tree.
    void assignValues(QvTreeNode* association, const QStringList& lines, Source source);
    // The table list for an element: the lines of its code table ("description=code"); for the
    // third or fifth child of its parent whose table is not "0396", the table's coding-system
    // name alone. Empty without a table.
    QStringList tableLines(const TMsgElement& element) const;
    // The repository list for an element: the values of the repository key equal to its Name.
    QStringList repositoryValues(const TMsgElement& element) const;
    // The name of the nearest field at or above the element; empty when there is none.
    static QString fieldName(const TMsgElement& element);
    // "Add Val": a non-empty text not yet in the local lines is appended; with a value-set node
    // selected (its association when a value) the last line joins the selected rows; the selected
    // lines are assigned to that association; an empty last line goes; the selection is cleared.
    void addLocalValue(QStringList& lines, QList<int>& selectedRows, const QString& text, QvTreeNode* selected);

    // ---- editing and deleting ----
    // Leaving a value node whose text was emptied: it becomes the no-value text when it is its
    // association's only value, else it goes. True when the node is gone.
    bool leaveValue(QvTreeNode* value);
    // Delete: an association asks "All ... nodes in Value Set will be deleted" and on Yes goes with
    // every other association of its text at its level; the last value of an association stays
    // with "Can't delete last value node for an element."; any other value goes. True when
    // something was deleted.
    bool deleteNode(QvTreeNode* node);

    // ---- file commands ----
    // "Save to Profile": the profile's value set becomes a copy of the working one.
    void saveToProfile();
    // "Save to File": the value set's outline. Throws QvIoError.
    void saveToFile(const QString& path) const;
    // "Open External MVS" before the dialog: false when the value set has nodes and the user does
    // not continue; else the value set is emptied and true.
    bool clearForExternalFile();
    // The ".mvs" file's outline becomes the value set, linked to the profile (LinkTreeToProfile).
    // Throws QvIoError or QvFormatError (the value set is then empty).
    void loadFile(const QString& path);
    // "Open Values Repository": the ".mvr" file into the opened repository, whose keys become the
    // repository list used here. Throws QvIoError or QvFormatError.
    void loadRepository(const QString& path);
    // "Clear Value Set": on Yes to "This will erase the current valueset. Continue?" the value set
    // is emptied, "Use Value Sets" switched off and every element's value-set and copy links
    // cleared. True on Yes.
    bool clearValueSet();
    // "Save": "Use Value Sets" switched on.
    void switchValueSetsOn();

private:
    void relinkElement(TMsgElement* element);
    void removeAllWithText(const QString& text, int level, QvTreeNode* keep);
    void setImages();

    Context context_;
    QvTree clone_;
    QvTree valueSet_;
    QvTree openedRepository_;
    QvValueIndex repositoryIndex_;
    bool open_ = false;
};
