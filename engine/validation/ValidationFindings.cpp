#include "engine/validation/ValidationFindings.h"

#include "engine/validation/RepBranchFragments.h"

#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationStats.h"
#include "engine/validation/QvWalkOptions.h"
#include "engine/validation/TRuleXSDValid.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMsgElement.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPaths.h"
#include "platform/QvText.h"

#include <QDir>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <memory>

namespace {

// A line without "=", such as a category heading that ArrangeFindings writes, is its own category.
QString categoryOf(const QString& line) { return line.contains(u'=') ? GetNamePart(line) : line; }

bool isErrorOrWarning(const QString& line) {
    if (!line.contains(u'='))
        return false;  // a heading or an empty line
    const QString rest = GetValuePart(line);
    return rest.startsWith(QStringLiteral("error:"), Qt::CaseInsensitive) ||
           rest.startsWith(QStringLiteral("warning:"), Qt::CaseInsensitive);
}

int rootPosition(const QvTreeNode* node) {
    while (node->parent())
        node = node->parent();
    return node->index() + 1;
}

// Room for a number: sign and ten digits.
constexpr qsizetype kNumberRoom = 11;

// Writes a line into the thread's scratch buffer, made at least as long as what is written, and
// copies what was written into a string of its own size: the walk records about a hundred
// findings per message, appending piece by piece costs more than the copying itself, and a
// string sized to the estimate would hold the estimate's memory for the finding's life.
class LineWriter {
public:
    explicit LineWriter(qsizetype room)
        : long_(room > kScratchLimit ? QString(room, Qt::Uninitialized) : QString()),
          start_(long_.isNull() ? scratch(room) : long_.data()), at_(start_) {}
    void put(QChar c) { *at_++ = c; }
    void put(QStringView s) {
        std::copy(s.begin(), s.end(), at_);
        at_ += s.size();
    }
    void put(QLatin1StringView s) {
        for (char c : s)
            *at_++ = QLatin1Char(c);
    }
    void putNumber(int n) {
        char digits[kNumberRoom + 1];
        const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        put(QLatin1StringView(digits, end - digits));
    }
    void put(std::initializer_list<QvFindingPiece> pieces) {
        for (const QvFindingPiece& piece : pieces)
            switch (piece.kind()) {
            case QvFindingPiece::Kind::Text:
                put(piece.text());
                break;
            case QvFindingPiece::Kind::Character:
                put(QChar(piece.character()));
                break;
            case QvFindingPiece::Kind::Number:
                putNumber(piece.number());
                break;
            }
    }
    QString take() {
        if (long_.isNull())
            return QString(start_, at_ - start_);
        long_.truncate(at_ - start_);
        return std::move(long_);
    }

private:
    // A line that may be longer than this (a long value quoted in it) is written into its own
    // string, so that the thread does not keep a buffer of its size.
    static constexpr qsizetype kScratchLimit = 16384;

    // One per thread, never shrunk; a line is written and copied out before the next one starts.
    static QChar* scratch(qsizetype room) {
        thread_local std::unique_ptr<QChar[]> buffer;
        thread_local qsizetype size = 0;
        if (size < room) {
            size = std::max(room, 2 * size);
            buffer.reset(new QChar[size_t(size)]);
        }
        return buffer.get();
    }

    QString long_;
    QChar* start_;
    QChar* at_;
};

// At least what the pieces write.
qsizetype roomFor(std::initializer_list<QvFindingPiece> pieces) {
    qsizetype room = 0;
    for (const QvFindingPiece& piece : pieces)
        room += piece.kind() == QvFindingPiece::Kind::Text ? piece.text().size() : kNumberRoom;
    return room;
}

qsizetype instanceNodeRefRoom(const QvTreeNode* instanceNode) {
    return instanceNode ? kNumberRoom + 3 + instanceNode->text().size() : 0;
}

void putInstanceNodeRef(LineWriter& out, const QvTreeNode* instanceNode) {
    if (!instanceNode)
        return;
    out.put(u'[');
    out.putNumber(rootPosition(instanceNode));
    if (instanceNode->parent()) {
        out.put(u'.');
        out.put(QStringView(instanceNode->text()));
    }
    out.put(u']');
}

// The element and its ancestors, the element first: a finding line writes its path and its
// names from one walk up the profile tree.
using ElementChain = QVarLengthArray<const TMsgElement*, 16>;

// The repetition of the captured field, "(n)" as its node's text carries it; empty without one.
QStringView fieldSuffixOf(const QvTreeNode* captureNode) {
    if (!captureNode)
        return {};
    const QString& text = captureNode->text();
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = open < 0 ? -1 : text.indexOf(u')', open + 1);
    return open >= 0 && close > open + 1 ? QStringView(text).mid(open, close - open + 1) : QStringView();
}

// CaptureNodePath with ".": names down to the segment, then sequence numbers, the field's with
// the captured repetition.
void putCapturePath(LineWriter& out, const TMsgElement& element, const ElementChain& chain, QStringView fieldSuffix) {
    if (!element.TreeNode()) {
        out.put(QLatin1StringView("nil node"));
        return;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            out.put(u'.');
        const TMsgElement& e = **it;
        if (e.Kind() >= meFld)
            out.putNumber(e.Sequence());
        else
            out.put(QStringView(e.Name()));
        if (e.Kind() == meFld)
            out.put(fieldSuffix);
    }
}

// The name path without its first name (the whole path when it has only one), cut at the first
// "." of the joined names as the name path itself would be: written from just after that ".".
void putNamesBelowRoot(LineWriter& out, const ElementChain& chain) {
    const QStringView root((*chain.rbegin())->Name());
    const qsizetype dot = root.indexOf(u'.');
    if (dot >= 0)
        out.put(root.sliced(dot + 1));
    else if (chain.size() == 1)
        out.put(root);
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        if (dot >= 0 || it != chain.rbegin() + 1)
            out.put(u'.');
        out.put(QStringView((*it)->Name()));
    }
}

}  // namespace

void FormatFinding(QvFindingList& findings, QvTreeNode* profileNode, QvTreeNode* instanceNode, const QString& text,
                   const QString& category, bool isError) {
    FormatFinding(findings, profileNode, instanceNode, {QvFindingPiece(text)}, category, isError);
}

void FormatFinding(QvFindingList& findings, QvTreeNode* profileNode, QvTreeNode* instanceNode,
                   std::initializer_list<QvFindingPiece> text, const QString& category, bool isError) {
    const TMsgElement* element = TMsgElement::Of(profileNode);
    const qsizetype textRoom = roomFor(text);
    if (!element) {
        LineWriter line(category.size() + 8 + textRoom);
        line.put(QStringView(category));
        line.put(QLatin1StringView("=Error: "));
        line.put(text);
        findings.add(line.take());
        return;
    }
    ElementChain chain;
    for (const TMsgElement* e = element; e; e = e->TreeParent())
        chain.append(e);
    const QStringView fieldSuffix = fieldSuffixOf(instanceNode);
    // At least what is written: the path takes a name or a number per element, never both.
    qsizetype room = category.size() + 16 + textRoom + instanceNodeRefRoom(instanceNode);
    for (const TMsgElement* e : chain)
        room += 2 * (e->Name().size() + 1) + kNumberRoom + fieldSuffix.size();
    LineWriter line(room);
    line.put(QStringView(category));
    line.put(u'=');
    line.put(isError ? QLatin1StringView("Error: ") : QLatin1StringView("Warning: "));
    putCapturePath(line, *element, chain, fieldSuffix);
    line.put(QLatin1StringView(" ["));
    putNamesBelowRoot(line, chain);
    line.put(u']');
    putInstanceNodeRef(line, instanceNode);
    line.put(QLatin1StringView(" - "));
    line.put(text);
    // The element's own reference to its node saves looking the node's reference cell up.
    const QvNodeRef& own = element->TreeNodeRef();
    findings.add(line.take(), own.get() == profileNode ? findings.makePair(own, instanceNode)
                                                       : findings.makePair(profileNode, instanceNode));
}

QString GetInstanceNodeRef(const QvTreeNode* instanceNode) {
    if (!instanceNode)
        return {};
    LineWriter ref(instanceNodeRefRoom(instanceNode));
    putInstanceNodeRef(ref, instanceNode);
    return ref.take();
}

void ArrangeFindings(bool sort, const QvFindingList& source, QvFindingList& target) {
    target = source;
    if (!sort)
        return;
    auto& lines = target.entries();
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const auto& l) { return !isErrorOrWarning(l.text); }),
                lines.end());
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.text.compare(b.text, Qt::CaseInsensitive) < 0; });
    QvFindingList grouped;
    QString current;
    bool first = true;
    for (const auto& l : lines) {
        const QString category = categoryOf(l.text);
        if (first || category.compare(current, Qt::CaseInsensitive) != 0) {
            grouped.add(QString());
            grouped.add(category);
            current = category;
            first = false;
        }
        grouped.add(l.text, l.pair);
    }
    target = grouped;
}

void CollectRepFormatFindings(const QvFindingList& source, QvFindingList& target) {
    static const QStringList kCategories{QStringLiteral("Illegal Fld Rep Format"), QStringLiteral("Illegal Seg Rep Format"),
                                         QStringLiteral("Illegal SegGroup Rep Format")};
    for (const auto& l : source.entries())
        if (kCategories.contains(categoryOf(l.text)))
            target.add(QStringLiteral("STANDARD ") + l.text);
}

bool ValidateXmlAgainstSchema(const QStringList& xmlLines, const QString& schemaPath, QString& reason) {
    reason.clear();
    QvEngineContext& context = QvEngine::context();
    auto [entry, added] = context.BranchSchemas.try_emplace(schemaPath);
    QvEngineContext::CompiledSchema& compiled = entry->second;
    if (added) {
        auto schema = std::make_unique<QvXml::SchemaCache>();
        if (schema->add(schemaPath, compiled.error))
            compiled.schema = std::move(schema);
    }
    if (!compiled.schema) {
        const QString& addError = compiled.error;
        const qsizetype at = addError.indexOf(QStringLiteral("@name = "));
        reason = QStringLiteral("[[") + (at < 0 ? addError : addError.mid(at + 8));
        return false;
    }
    QvXml::Document document;
    if (!document.loadXml(xmlLines.join(QStringLiteral("\r\n")))) {
        const QvXml::ParseError& e = document.parseError();
        reason = e.reason.trimmed() + QStringLiteral(" [") + e.sourceText.trimmed() + u']';
        return false;
    }
    QvXml::ParseError error;
    if (compiled.schema->validate(document, error))
        return true;
    reason = error.reason.trimmed() + QStringLiteral(" [") + QvText::splitLines(xmlLines.join(u'\n')).value(error.line - 1).trimmed() + u']';
    return false;
}

// ---- repetition branches ---------------------------------------------------------------------------

const QvRepBranch* QvRepBranchList::find(const QString& key) const {
    for (const QvRepBranch& b : branches_)
        if (b.key.compare(key, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

namespace {

// With the debug switch, the rendering is kept in the validation debug folder, one folder per
// message ("Msg" and the session's count of validated messages padded to nine digits). The file
// name is the caller's, its key already reduced to safe characters (debugKey).
void saveDebugRendering(const QStringList& xml, const QString& fileName, const QvWalkOptions& options) {
    if (!QvEngine::context().RepValidDebug || options.DebugFolder.isEmpty())
        return;
    const int number = options.Stats ? options.Stats->ValidatedCount() : 0;
    const QString folder = QvPaths::withTrailingSlash(options.DebugFolder) + QStringLiteral("Msg") +
                           QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0'));
    QDir().mkpath(folder);
    try {
        QvFiles::writeTextLines(folder + u'/' + fileName, xml);
    } catch (const QvIoError&) {
        // a debug copy that cannot be written does not change the check
    }
}

// The key within a debug file name: a profile path, reduced to characters that keep the
// file inside its folder, as the branch schemas' debug copies are.
QString debugKey(const QString& key) { return QvBranchSchemas::safeFileName(key); }

QvTreeNode* matchWith(const QString& key, const QvRepBranchList& branches, QString& report,
                      const std::function<QStringList()>& render, const QString& debugName,
                      const QvWalkOptions& options) {
    report.clear();
    const QvRepBranch* branch = branches.find(key);
    if (!branch || branch->schemaFiles.isEmpty())
        return nullptr;
    const QStringList xml = render();
    saveDebugRendering(xml, debugName, options);
    return QvFindings::matchRenderedRepBranch(*branch, xml, report);
}

}  // namespace

QvTreeNode* QvFindings::matchRenderedRepBranch(const QvRepBranch& branch, const QStringList& xmlLines,
                                               QString& report) {
    report.clear();
    for (int i = 0; i < branch.schemaFiles.size(); ++i) {
        QString reason;
        if (ValidateXmlAgainstSchema(xmlLines, branch.schemaFiles.at(i), reason)) {
            QvTreeNode* node = size_t(i) < branch.branchNodes.size() ? branch.branchNodes[size_t(i)].get() : nullptr;
            if (TMsgElement* element = TMsgElement::Of(node))
                element->BranchSelections += 1;
            report.chop(1);
            return node;
        }
        report += QStringLiteral("\x01\x03pat#") + QString::number(i + 1) + QStringLiteral(" - ") + reason + QStringLiteral("; ");
    }
    report.chop(1);
    return nullptr;
}

QvTreeNode* MatchGroupRepBranch(const QString& key, const QvRepBranchList& branches, QvTreeNode* profileGroupNode,
                                QString& report, QvTreeNode* instanceNode, const QvWalkOptions& options) {
    return matchWith(
        key, branches, report, [&] { return GroupInstanceXml(profileGroupNode, instanceNode); },
        QStringLiteral("aGrpxml-%1[%2].xml").arg(debugKey(key)).arg(instanceNode ? instanceNode->index() : -1),
        options);
}

QvTreeNode* MatchSegRepBranch(const QString& key, const QvRepBranchList& branches, QvTreeNode* instanceSegment,
                              QString& report, const QvWalkOptions& options) {
    return matchWith(
        key, branches, report, [&] { return SegmentInstanceXml(instanceSegment); },
        QStringLiteral("asegxml-%1[%2].xml").arg(debugKey(key)).arg(instanceSegment ? instanceSegment->index() : -1),
        options);
}

QvTreeNode* MatchFieldRepBranch(const QString& key, const QvRepBranchList& branches, QvTreeNode* instanceField,
                                QString& report, const QvWalkOptions& options) {
    return matchWith(
        key, branches, report, [&] { return FieldInstanceXml(instanceField); },
        QStringLiteral("afldxml-%1-%2.xml").arg(debugKey(key)).arg(instanceField ? instanceField->absoluteIndex() : -1),
        options);
}

// ---- segment-walk trace ----------------------------------------------------------------------------

void TraceStep(QStringList& trace, int code, const QvTreeNode* profileNode, const QvTreeNode* instanceNode,
               const QString& text, const QvTreeNode* furthestNode) {
    if (!QvEngine::context().TraceSegmentWalk)
        return;
    const TMsgElement* element = TMsgElement::Of(profileNode);
    QString line = code > 90 ? QString(5, u'\t') : QString();
    line += QString::number(code) + u',';
    line += element ? element->GetPathRep(QStringLiteral(".")) : QStringLiteral("NA");
    line += u'<' + QString::number(element ? element->Sequence() : -1) + QStringLiteral(">,");
    line += (instanceNode ? instanceNode->text() : QStringLiteral("nil")) + u',';
    line += (furthestNode ? furthestNode->text() : QStringLiteral("nil")) + u'\t' + text;
    trace << line;
}

QString QvFindings::navLogPath(const QString& homeDir) {
    const QString folder = !homeDir.isEmpty() ? homeDir : QvPaths::programDir();
    return QvPaths::withTrailingSlash(folder) + QStringLiteral("NavLog.txt");
}

QString QvFindings::navLogCaption(const QString& path) {
    return QStringLiteral("NavigateSegTree Log (") + path + u')';
}
