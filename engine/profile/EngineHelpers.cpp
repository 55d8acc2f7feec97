/*
 * Shared helpers for profile editing. DelayWithMessages waits without blocking the thread's
 * events. PadText and JoinLinesCr format text. TakeNextBlock splits a line list into
 * blank-line-separated blocks. LoadSegmentFromLibraries reads a segment from the first library
 * storage that holds it. Other helpers push a table name to a leaf, set the cardinality flag on
 * every element, and find nodes by segment name, field number or child position.
 */
#include "engine/profile/EngineHelpers.h"

#include "model/library/LibraryRecords.h"
#include "model/store/StorageLayer.h"
#include "platform/QvText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

void DelayWithMessages(int milliseconds) {
    if (milliseconds <= 0)
        return;
    // Without an application object there is no event loop, so the thread simply sleeps.
    if (!QCoreApplication::instance()) {
        QThread::msleep(ulong(milliseconds));
        return;
    }
    // The thread's events go on being handled; the timer bounds the wait.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // Handlers run during the wait can change state the caller relies on.
    loop.exec();
}

QString PadText(const QString& side, QChar fill, const QString& text, int width) {
    if (text.size() >= width)
        return text;
    const QString padding(width - text.size(), fill);
    // Example: side "l", fill '0', text "ab", width 5 gives "000ab"; any other side gives "ab000".
    // Text at or over the width comes back unchanged.
    return side.compare(QStringLiteral("L"), Qt::CaseInsensitive) == 0 ? padding + text : text + padding;
}

QString JoinLinesCr(const QStringList& lines) {
    QString out;
    for (const QString& line : lines)
        out += QvText::trim(line) + u'\r';
    return out;
}

bool TakeNextBlock(QStringList& source, QStringList& block) {
    block.clear();
    // A source of only blank lines is emptied and yields no block.
    if (QvText::trim(source.join(u'\n')).isEmpty()) {
        source.clear();
        return false;
    }
    while (!source.isEmpty() && QvText::trim(source.first()).isEmpty())
        source.removeFirst();
    while (!source.isEmpty() && !QvText::trim(source.first()).isEmpty())
        block << QvText::trim(source.takeFirst());
    // The rest is trimmed as a whole: leading and trailing empty lines go.
    while (!source.isEmpty() && QvText::trim(source.first()).isEmpty())
        source.removeFirst();
    while (!source.isEmpty() && QvText::trim(source.last()).isEmpty())
        source.removeLast();
    return !block.isEmpty();
}

std::unique_ptr<TMsgElement> LoadSegmentFromLibraries(const QString& segmentName, const QStringList& libraries) {
    if (segmentName.isEmpty())
        return nullptr;
    for (const QString& line : libraries) {
        QvStorageRef root, segment;
        TOleStreamPtr stream;
        // Libraries are tried in order, and the first that holds the segment's sub-storage with
        // stream "0" wins. An unopenable library is skipped quietly.
        if (!QvStorageLayer::openSnapshotQuiet(QvLibraryFiles::libraryLinePath(line), root) ||
            !OpenSubStorageQuiet(root, segmentName, segment) || !OpenStreamQuiet(segment, QStringLiteral("0"), stream))
            continue;
        auto element = std::make_unique<TMsgElement>();
        element->LoadFromStream(*stream);
        return element;
    }
    return nullptr;
}

void PropagateTableToLeaf(const QString& table, QvTreeNode* node) {
    if (table.isEmpty() || !node || !node->hasChildren())
        return;
    QvTreeNode* target = node->firstChild();
    // Goes at most two levels down: the first child, or that child's first child when it has one.
    if (target->hasChildren())
        target = target->firstChild();
    const TMsgElement* owner = TMsgElement::Of(node);
    // Only an empty table is filled, and it is filled from the node's element.
    if (TMsgElement* e = TMsgElement::Of(target); e && owner && e->Table().isEmpty())
        e->SetTable(owner->Table());
}

void SetIgnoreCardinalityRulesAll(const QvTree& tree, bool flag) {
    tree.forEach([flag](QvTreeNode* n) {
        if (TMsgElement* e = TMsgElement::Of(n)) {
            e->SetIgnoreCardinalityRules(flag);
            // Reapplied right after the flag, so each element's cardinality matches its new
            // setting.
            e->ApplyCardinalityRules();
        }
    });
}

QvTreeNode* QvPathSteps::findSegment(const QvTree& tree, const QString& segmentName) {
    // Returns the first node whose element has the name, following next() from the tree's start.
    for (QvTreeNode* n = tree.first(); n; n = n->next())
        if (const TMsgElement* e = TMsgElement::Of(n); e && e->Name() == segmentName)
            return n;
    return nullptr;
}

QvTreeNode* QvPathSteps::findField(QvTreeNode* from, int fieldNumber) {
    // The search runs through every following node via next(), not only the children of from.
    for (QvTreeNode* n = from; n; n = n->next())
        if (const TMsgElement* e = TMsgElement::Of(n); e && e->Sequence() == fieldNumber)
            return n;
    return nullptr;
}

QvTreeNode* QvPathSteps::childAt(QvTreeNode* node, int position) { return node ? node->child(position) : nullptr; }
