#pragma once
// Small operations over profile trees and value trees that many windows share: finding a node by
// a path, an element path, its text or its level; copying a segment into another tree; a
// structure text from a structure listing; a tree written as XML text; linking a value-set tree to
// the profile; the value repository filters and index; the converters of booleans to their
// stored texts.
//
// Value trees (the value repository and value sets): root nodes are value keys (ValueKeyOfNode of
// a profile leaf), their children the values. Their nodes carry no data of their own, except that
// LinkTreeToProfile makes a value-set node carry the profile element it stands for: such a tree
// must not own its data.
//
// Window side: the clipboard reading of "paste values" and "load clipboard text" stays in app/
// (QClipboard needs the GUI); it hands the clipboard's lines to QvValueTrees::addValueLines. A
// QTreeView shown through the binder follows ResetTreeExpansion and FindNodeByText's expansion by
// itself; the window scrolls to the found node. One thread at a time, like the trees.

#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

#include <vector>

class QvRegex;

// ---- value index ----
// The root node texts of a value tree, each with its node; compared with case. Nodes are held
// weakly: a removed node is no longer found.
class QvValueIndex {
public:
    void Clear() { entries_.clear(); sorted_ = true; }
    void Add(const QString& key, QvTreeNode* node);
    void Sort();
    // The node of the first entry with the key; null when there is none.
    QvTreeNode* Find(const QString& key) const;
    void Remove(const QvTreeNode* node);
    int Count() const { return int(entries_.size()); }
    const QString& Key(int i) const { return entries_.at(size_t(i)).key; }
    QvTreeNode* Node(int i) const { return entries_.at(size_t(i)).node.get(); }

private:
    struct Entry {
        QString key;
        QvNodeRef node;
    };
    std::vector<Entry> entries_;
    bool sorted_ = true;
};

// ---- stored texts of booleans ----
QString BoolToBitText(bool flag);      // "1" / "0"
QString BoolToYesNoLetter(bool flag);  // "Y" / "N"
bool BitTextToBool(const QString& text);  // true only for "1"
// The part before the first "."; the whole text when it has none.
QString TextBeforeDot(const QString& text);
// True when the text occurs within "A...Za...z0...9": for one character, a letter or digit.
bool IsAlphaNumeric(const QString& text);
// The pattern is compiled into regex; true when it compiles and a search finds a match in text.
bool RegexMatch(QvRegex& regex, const QString& pattern, const QString& text);
bool TextMatchesRegex(QvRegex& regex, const QString& text, const QString& pattern);

// ---- finding nodes ----
// A path SEG[rep].field.component.subcomponent. The repetition after the segment name is read
// and not used: the first segment of that name is taken. The field is looked up among the fields
// of that segment only, and components and subcomponents count from 1 like every other path of
// the system. Without a field piece, or at a piece that is not a number, the node found so far is
// the result; null when a step finds nothing.
QvTreeNode* FindNodeByPath(const QvTree& tree, const QString& path);
// The first node in tree order whose element's segment-relative path with repetition numbers
// ("." separated) is path; null for an empty tree.
QvTreeNode* FindNodeByElementPath(const QString& path, const QvTree& tree);
// From start (the first node when null), in tree order, the first node whose text equals text
// without case. With makeVisible its ancestors are expanded.
QvTreeNode* FindNodeByText(const QvTree& tree, const QString& text, QvTreeNode* start, bool makeVisible);
// The next (previous) node in tree order after (before) node that is at the level, carries data
// and has exactly the text.
QvTreeNode* FindNextNodeAtLevel(const QString& text, int level, QvTreeNode* node);
QvTreeNode* FindPrevNodeAtLevel(const QString& text, int level, QvTreeNode* node);

// ---- tree helpers ----
// A copy of the segment node and its subtree as the new first root of tree: new field elements
// assigned from the originals and bound to their new nodes. Returns the new root. The copies
// belong to whoever removes their nodes (the tree, when it owns its data).
QvTreeNode* CopySegmentToTree(QvTreeNode* segment, QvTree& tree);
// The structure text of a message structure listing: the first line (a header) is skipped; each
// further line is an element, optionally followed by a tab and a comment; "--- NAME begin" names
// the group the bracket opens.
QString StructureFromListing(const QStringList& lines);
// The tree from its second node on (the first stands for the document) as XML text: elements for
// nodes with children, a leaf's text as the content of its parent; replaces lines, starting with
// the XML declaration.
void XmlTextFromTree(const QvTree& tree, QStringList& lines);
// A query input parameter list gets one more "valueN" subcomponent: below node when its parent is
// of data type QIP, after node when its grandparent is; the tree is then normalised.
void AddQipValueElement(QvTreeNode* node);
// Links node and its following siblings (value-set element nodes, text "path - ...") to the
// profile elements of their paths; the values below a linked node are linked the same way.
void LinkTreeToProfile(const QvTree& profileTree, QvTreeNode* node);
// Every root collapsed and expanded again, so one level shows; one update of the tree.
void ResetTreeExpansion(QvTree& tree);

// ---- value repository ----
enum QvValueFilterBits : quint32 {
    vfRegex = 0x01,           // a value that the leaf's value pattern does not match
    vfLength = 0x02,          // a value longer than the leaf's Length
    vfQuotes = 0x04,          // the null value ""
    vfEmpty = 0x08,           // an empty value
    vfTable = 0x10,           // a value of a leaf with a code table
    vfNoRefInProfile = 0x20,  // a key no profile leaf reaches
    vfNoValues = 0x40,        // a key without values
};

// One offence: filter name "=" key "=" the offending node's text, with that node.
struct QvFilterReportLine {
    QString text;
    QvNodeRef node;
};

// Tests the values of every key a profile leaf reaches, and the keys no leaf reaches, against the
// filter bits. With a report, the report is refilled with one line per offence and nothing is
// deleted; without one, offending nodes are deleted and the tree is indexed again.
void FilterValueRepository(const QvTree& profileTree, QvTree& values, QvValueIndex& index, quint32 bits,
                           std::vector<QvFilterReportLine>* report);
// Sets the images (keys 10, keys with values 0 / selected 1, values 2), sorts the tree
// alphabetically and rebuilds the index from its root nodes.
void IndexValueTree(QvTree& values, QvValueIndex& index);

namespace QvValueTrees {

// The logic of pasting values: the key is the selected node's parent (the selected node when it
// is a root); every line, leading blanks removed, that is not empty and not yet a value of the key
// becomes its last value. Nothing without a selection.
void addValueLines(QvTree& values, const QStringList& lines);

}  // namespace QvValueTrees
