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

const QString kXmlMark = QStringLiteral("<?xml version");

// The path's field text split into field number and repetition ("3(2)" gives 3 and 2).
QPair<QString, int> fieldAndRepetition(const QString& text) {
    const qsizetype open = text.indexOf(u'(');
    if (open < 0)
        return {text, 0};
    const qsizetype close = text.indexOf(u')', open);
    return {text.left(open), text.mid(open + 1, close < 0 ? -1 : close - open - 1).toInt()};
}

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

bool QvCaptureService::isXmlText(const QStringList& lines) {
    return !lines.isEmpty() && lines.first().contains(kXmlMark);
}

void QvCaptureService::removeBlankLines(QStringList& lines) {
    for (QString& line : lines)
        line = QvText::trim(line);
    lines.removeAll(QString());
}

void QvCaptureService::startMessage(const QString& encoding, bool serviceFlag, const QStringList& lines) {
    captureTree_.clear();
    shadowTree_.clear();
    captured_ = std::make_unique<THLMessage>();
    captured_->MsgEncoding = encoding;
    captured_->SelectStructure(Consolidated);
    captured_->InputLines = lines;
    captured_->ParseTree = &captureTree_;
    captured_->DomTree = &shadowTree_;
    captured_->ProfileTree = ProfileTree;
    captured_->Quiet = serviceFlag;
    if (!serviceFlag)
        captured_->ParseTrace = ParseTrace;
}

// The message's separators become the current set, with CR ending segments.
void QvCaptureService::takeDelimiters() {
    QvDelimiterSet& set = CurrentDelimiters();
    set.segmentTerminator = QStringLiteral("\r");
    set.fieldSep = captured_->FieldSep;
    set.componentSep = captured_->CompSep;
    set.subcomponentSep = captured_->SubCompSep;
    set.repetitionSep = captured_->RepeatSep;
    set.escapeChar = captured_->EscapeChr;
}

QvWalkOptions QvCaptureService::countedOptions() {
    QvWalkOptions options = Options;
    options.Stats = &parseCounter_;
    return options;
}

bool QvCaptureService::ParseEr7Message(bool ignoreReplicates, bool serviceFlag, QStringList& lines) {
    removeBlankLines(lines);
    if (lines.isEmpty())
        return false;
    startMessage(QStringLiteral("ER7"), serviceFlag, lines);
    const bool ok = captured_->Parse(0, ignoreReplicates, countedOptions());
    captured_->SelectStructure(Consolidated);
    if (ok)
        takeDelimiters();
    return ok;
}

bool QvCaptureService::ParseXmlMessage(bool ignoreReplicates, bool serviceFlag, QStringList& lines) {
    removeBlankLines(lines);
    if (lines.isEmpty())
        return false;
    startMessage(QStringLiteral("XML"), serviceFlag, lines);
    const bool ok = LoadXmlInstance(ignoreReplicates, *captured_, Header, countedOptions());
    captured_->SelectStructure(Consolidated);
    if (ok)
        takeDelimiters();
    return ok;
}

bool QvCaptureService::parse(QStringList& lines, bool ignoreReplicates, bool& xml) {
    captureTree_.clear();
    shadowTree_.clear();
    xml = isXmlText(lines);
    return xml ? ParseXmlMessage(ignoreReplicates, false, lines) : ParseEr7Message(ignoreReplicates, false, lines);
}

void QvCaptureService::clear() {
    captured_.reset();
    captureTree_.clear();
    shadowTree_.clear();
}

QString QvCaptureService::separatorsText() const {
    if (!captured_)
        return QString();
    const THLMessage& m = *captured_;
    return QStringLiteral("Message Separators: \r\r") + shown(m.FieldSep) + QStringLiteral("  - Field Separator\r") +
           shown(m.CompSep) + QStringLiteral("  - Component Separator\r") + shown(m.SubCompSep) +
           QStringLiteral("  - Sub-Component Separator\r") + shown(m.RepeatSep) +
           QStringLiteral("  - Repeat Separator\r") + shown(m.EscapeChr) + QStringLiteral("  - Escape Character");
}

QList<QPair<QString, QString>> QvCaptureService::characteristicsRows(int textLength) const {
    if (!captured_)
        return {};
    const THLMessage& m = *captured_;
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
    QvTreeNode* segment = captureTree_.topLevel(line);
    if (!segment)
        return nullptr;
    const QStringList levels = path.split(u'.');
    if (levels.size() < 2)
        return firstLeaf(segment);
    const auto [field, repetition] = fieldAndRepetition(levels.at(1));
    // The segment's first child is its name (field "0"); fields follow by their numbers.
    QvTreeNode* node = segment->firstChild() ? segment->firstChild()->nextSibling() : nullptr;
    while (node && node->text() != field)
        node = node->nextSibling();
    if (!node)
        return firstLeaf(segment);
    // Repetitions after the first are the field node's following siblings.
    for (int i = 0; i < repetition && node->nextSibling(); ++i)
        node = node->nextSibling();
    // Components and subcomponents are numbered from 1, their nodes from 0.
    for (int level = 2; level < levels.size() && level <= 3; ++level) {
        QvTreeNode* child = node->child(levels.at(level).toInt() - 1);
        if (!child)
            break;
        node = child;
    }
    return firstLeaf(node);
}

int QvCaptureService::SelectTextOfParseNode(const QvTreeNode* node, const QStringList& lines) const {
    if (!node || node->tree() != &captureTree_)
        return -1;
    const QvTreeNode* top = node;
    while (top->parent())
        top = top->parent();
    const int line = top->index();
    if (line >= lines.size())
        return -1;
    const QvTreeNode* named = node->hasChildren() || !node->parent() ? node : node->parent();
    const int column = named == top ? 0 : Er7PositionOfPath(lines.at(line), named->text());
    return QvCapture::lineOffset(lines, line) + column;
}

// ---- validation ----

namespace {

const QString kDashLine(53, u'-');

// An element with usage NS, or below one: its branches are never expected in a message.
bool inNotSupportedBranch(const QvTreeNode* node) {
    for (; node; node = node->parent())
        if (const TMsgElement* e = TMsgElement::Of(node); e && QvUsage::isNotSupported(e->Optionality()))
            return true;
    return false;
}

void appendOutline(QStringList& trace, const QvTreeNode* node, bool profile) {
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = profile ? TMsgElement::Of(node) : nullptr;
        if (profile && (!e || e->Kind() > meSeg))
            continue;
        const QString tabs(node->level(), u'\t');
        const bool ns = e && e->Optionality() == meNotUsed;
        trace << tabs + (ns ? QStringLiteral("XX-") + node->text() + QStringLiteral("-XX") : node->text());
        if (profile)
            appendOutline(trace, node->firstChild(), true);
    }
}

}  // namespace

quint8 QvCaptureService::walkFlags(bool validate, bool consistency, bool derive) const {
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
    QvEngine::context().DiscrepancyList.clear();
    parseCounter_.reset();
    if (QvEngine::context().RepValidDebug)
        startDebugSession();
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
    ExamplesRequired = false;
    AdjustLength = false;
    qpdParameters_.clear();
    NavigateSegTree(true, consistency, &list, instanceTree, *profileTree);
    if (consistency && Header) {
        if (const std::unique_ptr<TMsgElemStats> stats = Header->GetTreeStats(false)) {
            for (const auto& [line, node] : stats->Findings) {
                const qsizetype eq = line.indexOf(u'=');
                FormatFinding(list, node.get(), nullptr, eq < 0 ? line : line.mid(eq + 1),
                              eq < 0 ? QString() : line.left(eq), true);
            }
        }
    }
    qpdParameters_.clear();
    if (list.isEmpty())
        return true;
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

QString QvCaptureService::discrepancyEditorLine(const QString& line) { return line.mid(line.indexOf(u'=') + 1); }

void QvCaptureService::NavigateSegTree(bool validate, bool consistency, QvFindingList* list, QvTree& instanceTree,
                                       QvTree& profileTree) {
    QvFindingList own;
    QvFindingList& findings = list ? *list : own;
    discrepancyLog_ = false;
    // Neither validating nor checking consistency, the walk derives a profile.
    const quint8 flags = walkFlags(validate, consistency, !validate && !consistency);
    branches_.clear();
    if (validate && !consistency) {
        BuildSegmentBranchSchemas(profileTree, branches_, BranchFiles);
        BuildGroupBranchSchemas(profileTree, branches_, BranchFiles);
    }
    QvEngineContext& context = QvEngine::context();
    const bool tracing = context.TraceSegmentWalk;
    navTrace_.clear();
    if (NavSegTree) {
        context.TraceSegmentWalk = true;
        navTrace_ << QStringLiteral("0,") + (profileTree.first() ? profileTree.first()->text() : QString()) +
                         u',' + (instanceTree.first() ? instanceTree.first()->text() : QString()) +
                         QStringLiteral(",nil");
    }
    const QvWalkOptions options = countedOptions();
    QvValidationWalk walk(findings, Header, options);
    walk.Branches = &branches_;
    walk.Columns = context.QpdParameterList ? context.QpdParameterList.get() : &qpdParameters_;
    walk.Trace = &navTrace_;
    walk.ValidateSegments(profileTree.first(), instanceTree.first(), flags);
    context.TraceSegmentWalk = tracing;
    if (NavSegTree)
        writeNavTrace(profileTree, instanceTree);
    finishBranches(findings, walk);
    branches_.clear();
    if (!findings.isEmpty())
        discrepancyLog_ = true;
}

// Every schema file goes, whatever the walk found; then the required branch elements that no
// instance repetition matched although their element occurs in the message. The walk counts
// selections per principal element, so a branch counts as matched when any branch of its
// element was selected.
void QvCaptureService::finishBranches(QvFindingList& list, const QvValidationWalk& walk) {
    for (const QvRepBranch& entry : branches_.entries()) {
        for (int i = 0; i < entry.schemaFiles.size(); ++i) {
            QFile::remove(entry.schemaFiles.at(i));
            QvTreeNode* node = i < int(entry.branchNodes.size()) ? entry.branchNodes[i].get() : nullptr;
            TMsgElement* element = TMsgElement::Of(node);
            if (!element || element->Optionality() != meRequired || inNotSupportedBranch(node))
                continue;
            TMsgElement* principal = GetPrincipalElement(*element);
            if (!principal)
                principal = element;
            if (walk.BranchCounters(principal).selected != 0 || walk.MetCount(principal) < 1)
                continue;
            FormatFinding(list, nullptr, nullptr,
                          QStringLiteral("Message instance contains no corresponding instance for profile element ") +
                              element->GetPathRep(QStringLiteral(".")),
                          QStringLiteral("No INSTANCE of required ") + QvElement::typeText(element->Kind()) +
                              QStringLiteral(" repetition"),
                          true);
        }
    }
}

void QvCaptureService::writeNavTrace(QvTree& profileTree, QvTree& instanceTree) {
    navTrace_ << kDashLine << QString();
    appendOutline(navTrace_, profileTree.first(), true);
    navTrace_ << kDashLine << QString();
    for (int i = 0; i < instanceTree.topLevelCount(); ++i)
        navTrace_ << instanceTree.topLevel(i)->text();
    const QString text = navTrace_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (!NavLogPath.isEmpty()) {
        QFile file(NavLogPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toLocal8Bit()) < 0)
            qWarning("The walk trace could not be written to %s: %s", qPrintable(NavLogPath),
                     qPrintable(file.errorString()));
    }
    if (ShowNavLog)
        ShowNavLog(QvFindings::navLogCaption(NavLogPath), text);
    navTrace_.clear();
}

QvCaretPosition QvCapture::caretPosition(const QStringList& lines, int line, int column) {
    QvCaretPosition position;
    if (line == 0 && column == 0) {
        position.atOrigin = true;
        return position;
    }
    const QString text = lines.value(line);
    QString prefix = text.left(column);
    const QString fieldSep = CurrentDelimiters().fieldSep;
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

QPair<int, int> QvCapture::lineAndColumn(const QStringList& lines, int offset) {
    for (int i = 0; i < lines.size(); ++i) {
        const int length = int(lines.at(i).size());
        if (offset <= length)
            return {i, qMax(offset, 0)};
        offset -= length + 1;
    }
    return lines.isEmpty() ? QPair<int, int>{0, 0} : QPair<int, int>{int(lines.size()) - 1, int(lines.last().size())};
}
