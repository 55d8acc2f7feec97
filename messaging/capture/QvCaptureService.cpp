/*
 * Holds the captured message with its parse and document trees, and runs parses and validation
 * walks over them. parseMessage runs ValidateMessage without a walk, keeps the result and trees,
 * and copies the message's separators into the thread's delimiter set when the header is usable.
 * ValidateToSpec and ValidateInstance then walk a tree against the profile tree through
 * NavigateSegTree, collecting findings into the caller's list and optionally writing and showing a
 * trace. Parses and walks share parseCounter_ through countedOptions. The QvCapture functions
 * convert between caret positions, character offsets and line and column, counting one separator
 * character after each line.
 */
#include "messaging/capture/QvCaptureService.h"

#include "engine/message/XmlInstance.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationWalk.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/store/TempFiles.h"
#include "model/text/QvDelimiterSet.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QFile>

namespace {

// The path's field text split into field number and repetition ("3(2)" gives 3 and 2).
QPair<QString, int> fieldAndRepetition(const QString& text) {
    // Without "(" the whole text is the field and the repetition is 0; without ")" the rest after
    // "(" is read; a non-number reads as 0.
    const qsizetype open = text.indexOf(u'(');
    if (open < 0)
        return {text, 0};
    const qsizetype close = text.indexOf(u')', open);
    return {text.left(open), text.mid(open + 1, close < 0 ? -1 : close - open - 1).toInt()};
}

// Follows first children down to a leaf; a null node stays null.
QvTreeNode* firstLeaf(QvTreeNode* node) {
    while (node && node->hasChildren())
        node = node->firstChild();
    return node;
}

// A separator as a message box shows it: "&" would mark a shortcut, so it is doubled.
QString shown(const QString& separator) {
    return separator == QStringLiteral("&") ? QStringLiteral("&&") : separator;
}

}  // namespace

QvCaptureService::QvCaptureService() = default;
QvCaptureService::~QvCaptureService() = default;

// The message's separators become the current set, with CR ending segments.
void QvCaptureService::takeDelimiters() {
    // Needs captured_ set; it is called only right after a parse. The segment terminator is CR
    // whatever the message uses.
    const THLMessage& message = captured_->Message;
    QvDelimiterSet& set = CurrentDelimiters();
    set.segmentTerminator = QStringLiteral("\r");
    set.fieldSep = message.FieldSep;
    set.componentSep = message.CompSep;
    set.subcomponentSep = message.SubCompSep;
    set.repetitionSep = message.RepeatSep;
    set.escapeChar = message.EscapeChr;
}

QvWalkOptions QvCaptureService::countedOptions() {
    // A copy, so the owner's Options keep their own Stats pointer.
    QvWalkOptions options = Options;
    options.Stats = &parseCounter_;
    return options;
}

bool QvCaptureService::parseMessage(bool ignoreReplicates, bool serviceFlag, QStringList& lines) {
    // The caller sees the trimmed lines, as they are modified in place.
    QvMessageText::removeBlankLines(lines);
    // Stopping here leaves the previous result and trees untouched.
    if (lines.isEmpty())
        return false;
    captureTree_.clear();
    shadowTree_.clear();
    QvValidationSteps steps;
    // Parse only; walks run later through NavigateSegTree.
    steps.Walk = false;
    steps.IgnoreReplicates = ignoreReplicates;
    // A service parse is not interactive and never gets the trace hook.
    steps.Interactive = !serviceFlag;
    if (!serviceFlag)
        steps.ParseTrace = ParseTrace;
    steps.Profile = Header;
    steps.ParseTree = &captureTree_;
    steps.DocumentTree = &shadowTree_;
    // The previous result is replaced even when the header turns out unusable.
    captured_ = std::make_unique<QvValidationResult>(ValidateMessage(lines, countedOptions(), steps));
    // Consolidated is read at parse time, so a later change affects only the next parse.
    captured_->Message.SelectStructure(Consolidated);
    if (!serviceFlag)
        for (const QvFindingList::Line& line : captured_->ParseFindings.entries())
            QvEngine::context().DiscrepancyList.add(line.text, line.pair);
    if (captured_->HeaderUsable)
        takeDelimiters();
    // False can still leave a new captured message in place.
    return captured_->HeaderUsable;
}

bool QvCaptureService::parse(QStringList& lines, bool ignoreReplicates, bool& xml) {
    // Cleared here too, so a text with no lines leaves both trees empty.
    captureTree_.clear();
    shadowTree_.clear();
    const bool parsed = parseMessage(ignoreReplicates, false, lines);
    // Read from the first line left after blank lines are removed; an empty list gives an empty
    // string.
    xml = QvMessageText::isXml(lines.value(0));
    return parsed;
}

void QvCaptureService::clear() {
    captured_.reset();
    captureTree_.clear();
    shadowTree_.clear();
}

QString QvCaptureService::separatorsText() const {
    if (!captured_)
        return QString();
    const THLMessage& m = captured_->Message;
    // CR ends each line, two after the heading.
    return QStringLiteral("Message Separators: \r\r") + shown(m.FieldSep) + QStringLiteral("  - Field Separator\r") +
           shown(m.CompSep) + QStringLiteral("  - Component Separator\r") + shown(m.SubCompSep) +
           QStringLiteral("  - Sub-Component Separator\r") + shown(m.RepeatSep) +
           QStringLiteral("  - Repeat Separator\r") + shown(m.EscapeChr) + QStringLiteral("  - Escape Character");
}

QList<QPair<QString, QString>> QvCaptureService::characteristicsRows(int textLength) const {
    if (!captured_)
        return {};
    const THLMessage& m = captured_->Message;
    return {
        {QStringLiteral("Sending Application"), m.SendApp},
        {QStringLiteral("Sending Facility"), m.SendFac},
        {QStringLiteral("Receiving Application"), m.RecApp},
        {QStringLiteral("Receiving Facility"), m.RecFac},
        {QStringLiteral("Message Type"), m.MT},
        {QStringLiteral("Event Type"), m.ET},
        {QStringLiteral("Message Structure Type"), m.MS},
        {QStringLiteral("HL7 Version"), m.Ver},
        {QStringLiteral("Accept ACK Type"), m.AcceptAck},
        {QStringLiteral("Application Ack Type"), m.AppAck},
        {QStringLiteral("Character set"), m.Charset},
        {QStringLiteral("Principal Language"), m.Lang},
        {QStringLiteral("Alt Char set Handling Scheme"), m.AltCharsetScheme},
        {QStringLiteral("Field Separator"), m.FieldSep},
        {QStringLiteral("Component Separator"), m.CompSep},
        {QStringLiteral("Sub-component Separator"), m.SubCompSep},
        {QStringLiteral("Repeat Separator"), m.RepeatSep},
        {QStringLiteral("Escape Character"), m.EscapeChr},
        {QStringLiteral("Message Length"), QString::number(textLength)},
    };
}

QvTreeNode* QvCaptureService::SelectParseNodeByPath(const QString& path, int line) const {
    if (captureTree_.isEmpty() || captureTree_.count() < line)
        return nullptr;
    // The line number is the segment's top-level position.
    QvTreeNode* segment = captureTree_.topLevel(line);
    if (!segment)
        return nullptr;
    // "PID.3(2).1.2" gives segment, field with repetition, component and subcomponent; levels past
    // the fourth are ignored.
    const QStringList levels = path.split(u'.');
    if (levels.size() < 2)
        return firstLeaf(segment);
    const auto [field, repetition] = fieldAndRepetition(levels.at(1));
    // The segment's first child is its name (field "0"); fields follow by their numbers.
    QvTreeNode* node = segment->firstChild() ? segment->firstChild()->nextSibling() : nullptr;
    // Fields are found by their node text equalling the field number, e.g. "3".
    while (node && node->text() != field)
        node = node->nextSibling();
    if (!node)
        return firstLeaf(segment);
    // Repetitions after the first are the field node's following siblings.
    for (int i = 0; i < repetition && node->nextSibling(); ++i)
        node = node->nextSibling();
    // Components and subcomponents are numbered from 1, their nodes from 0.
    for (int level = 2; level < levels.size() && level <= 3; ++level) {
        // For "PID.3.2.1" the component step takes child(1) and the subcomponent step child(0); a
        // missing child stops at the deepest node found.
        QvTreeNode* child = node->child(levels.at(level).toInt() - 1);
        if (!child)
            break;
        node = child;
    }
    return firstLeaf(node);
}

int QvCaptureService::SelectTextOfParseNode(const QvTreeNode* node, const QStringList& lines) const {
    // A node of any other tree, such as the shadow tree, gives -1.
    if (!node || node->tree() != &captureTree_)
        return -1;
    const QvTreeNode* top = node;
    while (top->parent())
        top = top->parent();
    const int line = top->index();
    if (line >= lines.size())
        return -1;
    // A leaf has no path text of its own, so its parent's is used; a segment uses its own.
    const QvTreeNode* named = node->hasChildren() || !node->parent() ? node : node->parent();
    // A segment starts at column 0; any other node is located by its path within the line.
    const int column = named == top ? 0 : Er7PositionOfPath(lines.at(line), named->text());
    return QvCapture::lineOffset(lines, line) + column;
}

// ---- validation ----

quint8 QvCaptureService::walkFlags(bool validate, bool consistency, bool derive) const {
    // Deriving forces example capture even with CaptureExamples off.
    quint8 flags = 0;
    if (Consolidated)
        flags |= kWalkConsolidate;
    if (CaptureExamples || derive)
        flags |= kWalkCaptureExamples;
    if (validate)
        flags |= kWalkInstance;
    if (AdjustLength)
        flags |= kWalkAdjustLength;
    if (derive && ExamplesRequired)
        flags |= kWalkExamplesRequired;
    if (consistency)
        flags |= kWalkConsistency;
    return flags;
}

QvValidateOutcome QvCaptureService::ValidateToSpec() {
    QvPrompter& prompter = QvPrompter::current();
    if (captureTree_.isEmpty()) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Parse the message instance first"));
        return QvValidateOutcome::NotParsed;
    }
    // The list and counter are reset before the profile check, so a run without a profile still
    // leaves them empty.
    QvEngine::context().DiscrepancyList.clear();
    parseCounter_.reset();
    if (QvEngine::context().RepValidDebug)
        startDebugSession();
    // ValidateCapturedMessage finds no profile, prompts, and returns false; the outcome is set
    // here.
    if (!ProfileTree || ProfileTree->isEmpty()) {
        ValidateCapturedMessage();  // tells the user
        return QvValidateOutcome::NoProfile;
    }
    if (ValidateCapturedMessage()) {
        prompter.showMessage(QStringLiteral("No discrepancies discovered"));
        return QvValidateOutcome::NoDiscrepancies;
    }
    return QvValidateOutcome::Discrepancies;
}

void QvCaptureService::startDebugSession() {
    const QString folder =
        PrepareSessionSubfolder(NewValidationSessionFolder(BranchFiles.projectDir), QStringLiteral("ValRepDebug"));
    Options.DebugFolder = folder;
    BranchFiles.debugFolder = folder;
}

bool QvCaptureService::ValidateCapturedMessage() {
    return ValidateInstance(false, ProfileTree, QvEngine::context().DiscrepancyList, captureTree_);
}

bool QvCaptureService::ValidateInstance(bool consistency, QvTree* profileTree, QvFindingList& list,
                                        QvTree& instanceTree) {
    if (!profileTree || profileTree->isEmpty()) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("A profile must be loaded to validate against"));
        return false;
    }
    // Reset before the walk, so walkFlags sees both as false.
    ExamplesRequired = false;
    AdjustLength = false;
    // Cleared before and after, which keeps the list empty between walks.
    qpdParameters_.clear();
    NavigateSegTree(true, consistency, &list, instanceTree, *profileTree);
    qpdParameters_.clear();
    if (list.isEmpty())
        return true;
    // The editor is filled only when the walk left findings.
    if (FillDiscrepancyEditor)
        FillDiscrepancyEditor(list);
    return false;
}

bool QvCaptureService::remediationFindingsTold() {
    if (!QvEngine::context().DiscrepancyList.isEmpty())
        return true;
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(QStringLiteral("No Message Capture Errors/Warnings to remediate."));
    return false;
}

QString QvCaptureService::discrepancyEditorText(const QvFindingList& list) {
    QStringList texts;
    for (int i = 0; i < list.size(); ++i)
        texts.append(discrepancyEditorLine(list.line(i)));
    return texts.join(u'\n');
}

// With no "=" indexOf gives -1 and mid(0) keeps the whole line; "a=b=c" gives "b=c".
QString QvCaptureService::discrepancyEditorLine(const QString& line) { return line.mid(line.indexOf(u'=') + 1); }

QvValidationSteps QvCaptureService::walkSteps(bool validate, bool consistency) {
    QvValidationSteps steps;
    // Branch schemas and branch nodes are used only when validating without consistency.
    steps.BranchSchemas = validate && !consistency;
    steps.BranchFiles = BranchFiles;
    steps.BranchNodes = steps.BranchSchemas ? BranchNodes : nullptr;
    steps.Consistency = consistency;
    steps.Profile = Header;
    // The trace is collected only with NavSegTree on.
    steps.Trace = NavSegTree ? &navTrace_ : nullptr;
    QvEngineContext& context = QvEngine::context();
    // The engine context's list wins when it exists; otherwise the service's own list, emptied
    // around ValidateInstance, is used.
    steps.Columns = context.QpdParameterList ? context.QpdParameterList.get() : &qpdParameters_;
    return steps;
}

void QvCaptureService::NavigateSegTree(bool validate, bool consistency, QvFindingList* list, QvTree& instanceTree,
                                       QvTree& profileTree) {
    QvFindingList own;
    // With no list given, findings go to a local list dropped on return, so only discrepancyLog_
    // records them.
    QvFindingList& findings = list ? *list : own;
    discrepancyLog_ = false;
    navTrace_.clear();
    const QvValidationSteps steps = walkSteps(validate, consistency);
    QvWalkOptions options = countedOptions();
    // Neither validating nor checking consistency, the walk derives a profile.
    options.Flags = walkFlags(validate, consistency, !validate && !consistency);
    // The captured message's own tree goes through ValidateMessage so its walk findings stay in
    // the result too; any other tree is walked directly. Either way findings are appended to the
    // list.
    if (validate && captured_ && &instanceTree == &captureTree_) {
        ValidateMessage(*captured_, profileTree, Header, options, steps);
        for (const QvFindingList::Line& line : captured_->WalkFindings.entries())
            findings.add(line.text, line.pair);
    } else {
        QvValidationRoad::walk(findings, instanceTree, profileTree, Header, options, steps);
    }
    if (NavSegTree)
        writeNavTrace();
    if (!findings.isEmpty())
        discrepancyLog_ = true;
}

void QvCaptureService::writeNavTrace() {
    // Lines are joined with CR LF plus a final CR LF; the file is truncated each time, a write
    // failure only warns, and ShowNavLog is still called.
    const QString text = navTrace_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (!NavLogPath.isEmpty()) {
        QFile file(NavLogPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toLocal8Bit()) < 0)
            qWarning("The walk trace could not be written to %s: %s", qPrintable(NavLogPath),
                     qPrintable(file.errorString()));
    }
    if (ShowNavLog)
        ShowNavLog(QvFindings::navLogCaption(NavLogPath), text);
    // Emptied after use, so NavTrace is empty once the trace was written and shown.
    navTrace_.clear();
}

QvCaretPosition QvCapture::caretPosition(const QStringList& lines, int line, int column) {
    QvCaretPosition position;
    if (line == 0 && column == 0) {
        position.atOrigin = true;
        return position;
    }
    // A line past the list reads as empty text.
    const QString text = lines.value(line);
    QString prefix = text.left(column);
    const QString fieldSep = CurrentDelimiters().fieldSep;
    // For "PID|1|x" and column 2 the prefix "PI" has no separator, so it becomes "PID|" and the
    // length 4; with no separator in the line or none set, the whole line is taken.
    if (fieldSep.isEmpty() || !prefix.contains(fieldSep)) {
        const qsizetype first = fieldSep.isEmpty() ? -1 : text.indexOf(fieldSep);
        prefix = first < 0 ? text : text.left(first + fieldSep.size());
    }
    position.prefixLength = int(prefix.size());
    position.path = Er7PathAtPosition(prefix);
    position.status = position.path.isEmpty()
                          ? QStringLiteral("Line: %1 Character Position: %2").arg(line).arg(position.prefixLength)
                          : QStringLiteral("Segment Position: %1 Character Position: %2")
                                .arg(position.path)
                                .arg(position.prefixLength);
    return position;
}

int QvCapture::lineOffset(const QStringList& lines, int line) {
    int offset = 0;
    for (int i = 0; i < line && i < lines.size(); ++i)
        offset += int(lines.at(i).size()) + 1;
    return offset;
}

// With lines of length 5 and 5, offset 6 first drops 6 to 0 and gives (1, 0); an offset equal to a
// line's length stays at that line's end, and a negative offset gives column 0.
QPair<int, int> QvCapture::lineAndColumn(const QStringList& lines, int offset) {
    for (int i = 0; i < lines.size(); ++i) {
        const int length = int(lines.at(i).size());
        if (offset <= length)
            return {i, qMax(offset, 0)};
        offset -= length + 1;
    }
    // Past the text: the end of the last line, or (0, 0) with no lines.
    return lines.isEmpty() ? QPair<int, int>{0, 0} : QPair<int, int>{int(lines.size()) - 1, int(lines.last().size())};
}
