#pragma once
// The message capture without its window: the captured message (CapturedMessage, the result of
// ValidateMessage's parse) and its two capture trees, the parse and validation entry points (each
// a call of ValidateMessage's steps), the texts the capture tab shows about the message, and the
// arithmetic between the message text, a caret and the capture tree.
//
// The text arithmetic works on the text's lines as the text box holds them, one block per line:
// a block's first character is at the sum of (length + 1) of the blocks before it (one paragraph
// separator each), never (length + 2), which is what a CR LF text would give.
//
// Parsing sets CurrentDelimiters() of the calling thread to the message's separators. Used by one
// thread. The profile tree is the caller's; the service never owns it.

#include "engine/message/THLMessage.h"
#include "engine/validation/QvFindingList.h"
#include "engine/validation/QvValidationResult.h"
#include "engine/validation/QvValidationStats.h"
#include "engine/validation/QvWalkOptions.h"
#include "engine/validation/TRuleXSDValid.h"
#include "engine/validation/ValidationFindings.h"
#include "platform/QvTree.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TMsgStats;

// What "Validate to Spec" came to; the window beeps, shows the tabs and lists that follow.
enum class QvValidateOutcome {
    NotParsed,        // "Parse the message instance first" was shown
    NoProfile,        // "A profile must be loaded to validate against" was shown
    NoDiscrepancies,  // "No discrepancies discovered" was shown
    Discrepancies,    // the findings are in the engine context's DiscrepancyList
};

class QvCaptureService {
public:
    QvCaptureService();
    ~QvCaptureService();
    QvCaptureService(const QvCaptureService&) = delete;
    QvCaptureService& operator=(const QvCaptureService&) = delete;

    // ---- inputs, set by the owner ----
    QvTree* ProfileTree = nullptr;  // the open profile's tree; not owned
    TMsgStats* Header = nullptr;    // the open profile's header (XML loading); may be null
    // The options parses and walks run on; their Stats is always the service's ParseCounter, and
    // "Validate to Spec" sets DebugFolder when it makes a debug folder.
    QvWalkOptions Options;
    bool Consolidated = false;      // "Consolidate Repeat Segments"
    // The capture tab's check boxes the walk's option bits follow ("Capture Example Vals",
    // "Adjust Length", "Ex Val = Required"); ValidateInstance clears the last two, as the tab does.
    bool CaptureExamples = false;
    bool AdjustLength = false;
    bool ExamplesRequired = false;
    // Where branch schema files are written and recorded (settings ProjectDir, the temporary-file
    // list, the REPVALIDDEBUG folder). projectDir ends with "/"; validation session folders are made
    // below it.
    QvBranchFiles BranchFiles;
    // The branch nodes of the profile tree validated next (see QvValidationSteps); not owned,
    // null: the walk looks at every node.
    QvBranchNodes* BranchNodes = nullptr;
    // The developer switch NavSegTree: the walk's trace is written to NavLogPath and handed to
    // ShowNavLog with its title (the utility tab's text box).
    bool NavSegTree = false;
    QString NavLogPath;
    std::function<void(const QString& title, const QString& text)> ShowNavLog;
    // The developer switch ParseDebug: an interactive ER7 parse hands its trace rows here (the
    // trace window, shown modally). Service parses (serviceFlag) never trace, so they never wait.
    std::function<void(const QStringList& rows)> ParseTrace;
    // Where a validation that left findings shows them (the report tab's editor, one line per
    // finding with its node pair); may be empty.
    std::function<void(const QvFindingList& list)> FillDiscrepancyEditor;

    // ---- the captured message ----
    // The message of the last parse that had lines; null before the first.
    THLMessage* CapturedMessage() const { return captured_ ? &captured_->Message : nullptr; }
    // Its parse and, once validated, its walk findings; null before the first parse.
    const QvValidationResult* Captured() const { return captured_.get(); }
    QvValidationResult* Captured() { return captured_.get(); }
    QvTree& CaptureTree() { return captureTree_; }
    QvTree& ShadowTree() { return shadowTree_; }
    const QvTree& CaptureTree() const { return captureTree_; }

    // Trims the lines in place and drops the empty ones; with no line left it stops, leaving
    // CapturedMessage and the trees as they were (false). Otherwise ValidateMessage parses them
    // (XML when QvMessageText::isXml says so) into a new CapturedMessage and the trees; true when
    // the parser accepted the message. The service flag makes problems findings instead of prompts
    // and, for XML, skips the document's own validation; without it the parse findings also go to
    // the calling thread's DiscrepancyList, which the capture tab lists.
    bool parseMessage(bool ignoreReplicates, bool serviceFlag, QStringList& lines);
    // "Parse Message": both trees emptied, then parseMessage without the service flag. A text
    // without lines so leaves the trees empty and CapturedMessage as it was. xml says which format
    // was used.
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

    // ---- validation ----
    // "Validate to Spec": the findings go to the calling thread's DiscrepancyList, emptied first;
    // the parse counter starts again at 0. With the engine context's RepValidDebug switch on, a new
    // validation session folder below BranchFiles.projectDir gets a fresh "ValRepDebug" folder,
    // which becomes Options.DebugFolder and BranchFiles.debugFolder (the settings' ValDebugFolder).
    QvValidateOutcome ValidateToSpec();
    // ValidateInstance(false, ProfileTree, DiscrepancyList, CaptureTree).
    bool ValidateCapturedMessage();
    // Validates the instance tree against the profile tree into list (for consistency also the
    // profile's length statistics); true when list stays empty. The captured message's own tree
    // is validated through ValidateMessage, which keeps the walk findings in Captured() too. A
    // missing or empty profile tree is told ("A profile must be loaded to validate against") and
    // gives false.
    bool ValidateInstance(bool consistency, QvTree* profileTree, QvFindingList& list, QvTree& instanceTree);
    // The walk step of ValidateMessage with its option bits; validating without consistency it
    // builds the branch schemas first and, after the walk, deletes every schema file and reports
    // each required branch element no instance repetition matched. Neither validating nor
    // checking consistency it is the derive walk, whose QPD columns come from the engine
    // context's QpdParameterList. list null: a list of its own.
    void NavigateSegTree(bool validate, bool consistency, QvFindingList* list, QvTree& instanceTree,
                         QvTree& profileTree);
    // The option bits of a walk (1 consolidate, 2 examples, 4 validate, 8 adjust length, 0x20
    // examples required, 0x40 consistency); derive is the walk of "Derive Specification".
    quint8 walkFlags(bool validate, bool consistency, bool derive) const;
    // The findings as the report editor shows them: of each line the text after its first "=",
    // one per line.
    static QString discrepancyEditorText(const QvFindingList& list);
    // One finding line as the report editor shows it: the part after the first "=", else all.
    static QString discrepancyEditorLine(const QString& line);
    // Before the remediation list: with an empty DiscrepancyList the user is told there is
    // nothing to remediate (false); true when there are findings to list.
    static bool remediationFindingsTold();
    // "Discrepancy Log" is enabled: set when a walk left findings, cleared when one begins.
    bool DiscrepancyLogEnabled() const { return discrepancyLog_; }
    // The QPD user parameters while a walk runs; empty between walks.
    const QStringList& QpdParameterList() const { return qpdParameters_; }
    // The settings' parse counter: every parse counts its message; it names the folder of a
    // message's repetition renderings in the debug folder.
    QvValidationStats& ParseCounter() { return parseCounter_; }
    // The trace of the last walk with NavSegTree on (emptied once saved and shown).
    const QStringList& NavTrace() const { return navTrace_; }

private:
    void writeNavTrace();
    QvValidationSteps walkSteps(bool validate, bool consistency);
    void takeDelimiters();
    void startDebugSession();
    // Options with the parse counter as their statistics.
    QvWalkOptions countedOptions();

    QvTree captureTree_;
    QvTree shadowTree_;
    std::unique_ptr<QvValidationResult> captured_;  // parses into the two trees above
    QStringList qpdParameters_;
    QStringList navTrace_;
    QvValidationStats parseCounter_;
    bool discrepancyLog_ = false;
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
