/*
 * Chooses and stores the element ids used for value extraction, taken either from a profile tree
 * of TMsgElement leaves or from a parse tree. The idOf methods turn one node into a normalised id,
 * and the autoSelect methods collect leaves by usage or by whether they hold a value. keptIds
 * filters a saved id list down to the ids a given tree still contains. applyTo copies the chosen
 * ids and options into a TMsgInstProfileList, and saveList and loadList store the ids as
 * Windows-1252 lines.
 */
#include "engine/message/QvExtractSelection.h"

#include "engine/message/THLMessage.h"
#include "engine/message/TMsgInstProfileList.h"
#include "engine/profile/QvValueIndex.h"
#include "model/element/TMsgElement.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QFile>
#include <QSaveFile>

namespace {

// In the parse tree a value is the only, childless child of its element node; such a leaf stands
// for its parent.
bool isValueLeaf(const QvTreeNode* node) {
    return node->level() > 0 && node->childCount() == 0 && node->parent() && node->parent()->childCount() == 1;
}

// Checks the node itself and every ancestor up to the root.
bool inNotSupportedBranch(const QvTreeNode* node) {
    for (; node; node = node->parent())
        if (const TMsgElement* e = TMsgElement::Of(node); e && QvUsage::isNotSupported(e->Optionality()))
            return true;
    return false;
}

QString profilePath(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    return e ? e->GetSegmentPath(QStringLiteral("."), false) : QString();
}

}  // namespace

// Only childless nodes that carry element data give an id; any other node gives an empty string.
QString QvExtractSelection::idOfProfileNode(const QvTreeNode* node) {
    if (!node || node->childCount() > 0 || !TMsgElement::Of(node))
        return {};
    return TMsgElemInstanceStats::normalisedIdOf(profilePath(node));
}

QString QvExtractSelection::idOfParseNode(const QvTreeNode* node) {
    if (!node)
        return {};
    if (isValueLeaf(node))
        node = node->parent();
    // This uses the same test as autoSelectParse: a node whose text is "0", or that has anything
    // other than exactly one child, gives no id.
    if (node->text() == QLatin1String("0") || node->childCount() != 1)
        return {};
    return TMsgElemInstanceStats::normalisedIdOf(TMsgElemInstanceStats::singletonIdOf(ElementIdOfNode(node)));
}

std::vector<QvTreeNode*> QvExtractSelection::autoSelectProfile(const QvTree& tree, bool inUse) {
    std::vector<QvTreeNode*> nodes;
    tree.forEach([&](QvTreeNode* node) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e || node->childCount() > 0)
            return;
        // With inUse, a leaf is chosen only when it is in use and has no not-supported ancestor.
        // Without inUse, every leaf that is not in use is chosen, whatever its branch.
        if (inUse ? e->InUse() && !inNotSupportedBranch(node) : !e->InUse())
            nodes.push_back(node);
    });
    return nodes;
}

std::vector<QvTreeNode*> QvExtractSelection::autoSelectParse(const QvTree& tree, bool valued) {
    std::vector<QvTreeNode*> nodes;
    tree.forEach([&](QvTreeNode* node) {
        // The root is skipped, and a node qualifies only when its single child is childless.
        // valued picks non-empty values, otherwise empty ones.
        if (node->level() == 0 || node->text() == QLatin1String("0") || node->childCount() != 1 ||
            node->firstChild()->childCount() != 0)
            return;
        if (node->firstChild()->text().isEmpty() != valued)
            nodes.push_back(node);
    });
    return nodes;
}

QStringList QvExtractSelection::keptIds(const QStringList& ids, const QvTree& tree, bool parseTree) {
    QStringList found;
    tree.forEach([&](QvTreeNode* node) {
        if (parseTree) {
            // Both the raw and the normalised form are collected, so a saved list written in
            // either form is kept. The order of ids and any duplicates are preserved.
            found << ElementIdOfNode(node) << idOfParseNode(node);
        } else if (TMsgElement::Of(node)) {
            const QString path = profilePath(node);
            found << path << TMsgElemInstanceStats::normalisedIdOf(path);
        }
    });
    QStringList kept;
    for (const QString& id : ids)
        if (found.contains(id))
            kept << id;
    return kept;
}

QString QvExtractSelection::delimiterOf(int index, const QString& other) {
    switch (index) {
    case 1:
        return QStringLiteral("\t");
    case 2:
        return QStringLiteral(";");
    case 3:
        return other.isEmpty() ? QStringLiteral(",") : other;
    default:
        return QStringLiteral(",");
    }
}

void QvExtractSelection::applyTo(const QvProfilingOptions& options, TMsgInstProfileList& list) {
    list.Flags = options.runType + 1;
    list.Description = QvText::commaText(options.description);
    list.ExtractList = options.ids;
    list.FieldIds.clear();
    for (const QString& id : options.ids) {
        // The first two dot pieces are kept, so "PID.5.1" gives "PID.5"; each field appears once.
        const QString field = id.section(u'.', 0, 1);
        if (!list.FieldIds.contains(field))
            list.FieldIds << field;
    }
    list.UniqueOnly = options.uniqueOnly;
    bool ok = false;
    const double mb = options.extractFileSizeMb.trimmed().toDouble(&ok);
    // The size is counted in decimal megabytes, and unparsable text means 1, so "2.5" gives
    // 2,500,000.
    list.FlushThreshold = qRound64((ok ? mb : 1.0) * 1000000);
    list.RecordSeparator = options.recordSeparator;
    list.IncludeMsgIndex = options.includeMsgIndex;
    list.SetDelimiter(delimiterOf(options.delimiter, options.otherDelimiter));
}

bool QvExtractSelection::saveList(const QString& path, const QStringList& ids) {
    // QSaveFile writes to a temporary file that commit moves into place, so a failed write leaves
    // the previous list as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& id : ids)
        file.write(QvText::toWin1252(id + QStringLiteral("\r\n")));
    return file.commit();
}

QStringList QvExtractSelection::loadList(const QString& path, bool& ok) {
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    if (!ok)
        return {};
    QStringList ids;
    // Lines are trimmed, and blank lines are dropped.
    for (const QString& line : QvText::splitLines(QvText::fromWin1252(file.readAll())))
        if (!QvText::trim(line).isEmpty())
            ids << QvText::trim(line);
    return ids;
}
