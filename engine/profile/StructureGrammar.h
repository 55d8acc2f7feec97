#pragma once
// The abstract message structure text (MSH,EVN,PID,[PD1],{[NTE]},[{(INSURANCE)IN1,IN2}]) and the
// profile tree: building the tree from the text, and writing the text back from the tree.
//
// Text: segment names in order, "[" "]" around optional parts, "{" "}" around repeating parts, an
// optional group description in parentheses right after a group's opening bracket; commas or
// blanks separate; letters are read upper-cased.
//
// The top level of a built tree has no message node: its roots are the top-level segments and
// groups. Groups are TMsgElement (kind meGrp), segments and everything below them TMEField.
// Every message goes through the calling thread's prompter. Each build works on its own parser
// object, so builds on two threads (each with its own tree) do not share state.

#include <QString>
#include <QStringList>

class QvTree;
class QvTreeNode;

// Builds the profile tree of the structure text. libraries is the active segment library list:
// lines whose text before the first "=" is a library file path; a segment comes from the first
// library of the list that holds it, else it is made a stub segment with a single "Set ID" field.
// The tree is cleared first; the elements of its nodes are freed with them (by the tree itself
// when it owns its data). With showProgress the prompter's progress bar counts the segments read.
//
// Returns false, with an empty tree, when the text is empty after normalisation, when its
// brackets do not pair, when a group holds no element or when groups are nested too deeply; the
// reason has been shown. Returns true otherwise, also after an unrecognised element was reported
// (the tree then holds what was read before it).
//
// The callers normalise the tree afterwards (NormaliseProfileTree).
bool BuildTreeFromStructure(const QStringList& libraries, const QString& text, QvTree& tree,
                            bool showProgress = false);

// The text with blanks turned into commas between names (dropped elsewhere), upper-cased; empty
// when its brackets or parentheses do not pair, which is reported unless quiet.
QString NormaliseStructureText(const QString& text, bool quiet);

// The structure text of node and all its following siblings (the whole structure from the tree's
// first root node); empty for a null node. A group without a Description gets its path as one.
// Reading the text back gives the same segments and groups, except that a required group that
// does not repeat comes back repeating.
QString StructureTextFromTree(QvTreeNode* node);

// Nesting of groups (each bracket pair counts) deeper than this stops a build: the reader
// descends once per level, and no message structure comes near it.
constexpr int kMaxStructureNesting = 64;
