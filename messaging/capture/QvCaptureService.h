#pragma once
// The message capture without its window: the captured message (CapturedMessage) and its two
// capture trees, the ER7 and XML parse entry points, the texts the capture tab shows about the
// message, and the arithmetic between the message text, a caret and the capture tree.
//
// The text arithmetic works on the text's lines as the text box holds them, one block per line:
// a block's first character is at the sum of (length + 1) of the blocks before it (one paragraph
// separator each), never (length + 2), which is what a CR LF text would give.
//
// Parsing sets CurrentDelimiters() of the calling thread to the message's separators. Used by one
// thread. The profile tree is the caller's; the service never owns it.

#include "engine/message/THLMessage.h"
#include "engine/validation/QvWalkOptions.h"
#include "platform/QvTree.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class TMsgStats;

class QvCaptureService {
public:
    QvCaptureService();
    ~QvCaptureService();
    QvCaptureService(const QvCaptureService&) = delete;
    QvCaptureService& operator=(const QvCaptureService&) = delete;

    // ---- inputs, set by the owner ----
    QvTree* ProfileTree = nullptr;  // the open profile's tree; not owned
    TMsgStats* Header = nullptr;    // the open profile's header (XML loading); may be null
    QvWalkOptions Options;          // the options parses count with and walks run on
    bool Consolidated = false;      // "Consolidate Repeat Segments"

    // ---- the captured message ----
    // The message of the last parse that had lines; null before the first.
    THLMessage* CapturedMessage() const { return captured_.get(); }
    QvTree& CaptureTree() { return captureTree_; }
    QvTree& ShadowTree() { return shadowTree_; }
    const QvTree& CaptureTree() const { return captureTree_; }

    // A text is XML when its first line holds "<?xml version".
    static bool isXmlText(const QStringList& lines);
    // Trims every line in place and deletes the lines that become empty.
    static void removeBlankLines(QStringList& lines);

    // Both trim the lines in place and drop the empty ones; with no line left they stop, leaving
    // CapturedMessage and the trees as they were (false). Otherwise a new CapturedMessage replaces
    // the old one and the trees hold its parse; true when the parser accepted the message. The
    // service flag makes problems findings instead of prompts and, for XML, skips the document's
    // own validation.
    bool ParseEr7Message(bool ignoreReplicates, bool serviceFlag, QStringList& lines);
    bool ParseXmlMessage(bool ignoreReplicates, bool serviceFlag, QStringList& lines);
    // "Parse Message": the format chosen by isXmlText, then the matching entry point. xml says
    // which format was used.
    bool parse(QStringList& lines, bool ignoreReplicates, bool& xml);
    // Forgets the captured message and empties both trees ("Clear Message").
    void clear();

    // "View Separators": "Message Separators: " CR CR, then one line per separator with its name;
    // "&" is written "&&" (a single "&" would mark a shortcut in a message box). Empty without a
    // captured message.
    QString separatorsText() const;
    // "View Msg Characteristics": the 19 rows of name and value; textLength is the number of
    // characters of the text box. Empty without a captured message.
    QList<QPair<QString, QString>> characteristicsRows(int textLength) const;

    // ---- text and tree ----
    // The capture node for an ER7 path at the caret's line (segment position = line number):
    // the segment's first leaf without a field part, else the field (its repetition, component,
    // subcomponent) and the first leaf below. Null when the tree has no such segment.
    QvTreeNode* SelectParseNodeByPath(const QString& path, int line) const;
    // The character offset in the text of lines where the capture node's text begins (a leaf
    // goes by its parent); -1 for a node of no segment of the text.
    int SelectTextOfParseNode(const QvTreeNode* node, const QStringList& lines) const;

private:
    void startMessage(const QString& encoding, bool serviceFlag, const QStringList& lines);
    void takeDelimiters();

    std::unique_ptr<THLMessage> captured_;
    QvTree captureTree_;
    QvTree shadowTree_;
};

// Where a caret in the ER7 text stands: ShowCaretPosition's status line and path.
struct QvCaretPosition {
    bool atOrigin = false;  // line 0, column 0: the status is cleared, nothing is selected
    QString path;           // Er7PathAtPosition of the prefix; empty when none
    int prefixLength = 0;
    QString status;         // the first status panel's text
};

namespace QvCapture {

// The caret at (line, column) of lines: the prefix is the line's text before the caret, or the
// line up to and including its first field separator when the prefix holds none (so a caret
// inside the segment name stands at its first field).
QvCaretPosition caretPosition(const QStringList& lines, int line, int column);
// The offset of the first character of the line (blocks of the text box, one separator each).
int lineOffset(const QStringList& lines, int line);
// The line and column of an offset; the last line's end for an offset past the text.
QPair<int, int> lineAndColumn(const QStringList& lines, int offset);

}  // namespace QvCapture
