#include "engine/profile/CompactProfiles.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvReadChecksums.h"
#include "engine/profile/StructureGrammar.h"
#include "model/text/ModelHelpers.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/store/Checksums.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace {

const QString kCompactNodes = QStringLiteral("CNodes");
const QString kMsgStatsStream = QStringLiteral("MsgStats");
const QString kInventoryStream = QStringLiteral("StreamIDList");
const QString kSegLibKey = QStringLiteral("fSegLib");

QStringList propertiesWithoutSegLib(TMsgElement& element) {
    QStringList lines;
    element.GetPropertyList(lines);
    lines.removeIf([](const QString& line) {
        return GetNamePart(line).compare(kSegLibKey, Qt::CaseInsensitive) == 0;
    });
    return lines;
}

// The stored element is read without a node, so that a difference that is discarded leaves the
// use counts of the tree as they were. When it differs, the element reads the same stream itself,
// bound to its node: it takes the stored values and keeps its own links and counts.
void applyStoredElement(QvTreeNode* node, TMsgElement& element, QByteArray bytes) {
    auto stored = std::make_unique<TMEField>();
    QBuffer first(&bytes);
    first.open(QIODevice::ReadOnly);
    stored->LoadFromStream(first);
    if (SameElementProperties(element, *stored))
        return;
    auto base = std::make_unique<TMEField>();
    base->Assign(element);
    element.SetCompactCopy(std::move(stored));
    QBuffer again(&bytes);
    again.open(QIODevice::ReadOnly);
    element.LoadFromStreamAt(again, node);
    element.SetBaseCopy(std::move(base));  // after the read, which drops a base copy
    const QString name = QvText::trim(element.Name());
    if (node->text() != name)
        node->setText(name);
}

}  // namespace

bool LoadCompactProfile(const QvStorageRef& profileRoot, QvTree& tree, const QString& structureText,
                        const QStringList& libraries, const TMsgStats* header, QvReadChecksums* sums) {
    if (!BuildTreeFromStructure(libraries, structureText, tree))
        return false;
    LoadCompactNodes(profileRoot, tree, header, sums);
    return true;
}

void LoadCompactNodes(const QvStorageRef& profileRoot, QvTree& tree, const TMsgStats* header, QvReadChecksums* sums) {
    if (header && header->MissingLibraries)
        return;
    QvStorageRef nodes;
    const bool hasNodes = profileRoot && OpenSubStorageQuiet(profileRoot, kCompactNodes, nodes);
    QHash<QString, QString> read;  // stream name: checksum text
    int index = 0;
    for (QvTreeNode* node = tree.first(); node; node = node->next(), ++index) {
        TMsgElement* element = TMsgElement::Of(node);
        if (!element)
            continue;
        element->SetCompactProfile(true);
        TOleStreamPtr stream;
        if (!hasNodes || !OpenStreamQuiet(nodes, QString::number(index), stream))
            continue;
        const QByteArray bytes = stream->readAll();
        stream.reset();
        if (sums)
            read.insert(QString::number(index), QvChecksums::bytesChecksum(bytes));
        applyStoredElement(node, *element, bytes);
    }
    if (!sums || !hasNodes)
        return;
    QStringList nodeSums;
    for (const QvElementStat& stat : nodes->elements()) {
        const auto found = read.constFind(stat.name);
        if (found == read.constEnd())
            return;  // an element no node read: the storage was not read whole
        nodeSums << *found;
    }
    sums->addStorage(kCompactNodes, nodeSums);
}

void SaveMsgStatsStream(const QvStorageRef& profileRoot, TMsgStats& header) {
    QStringList lines;
    header.SaveToList(lines);
    const QString sum = SaveListToStreamWithCrc(profileRoot, kMsgStatsStream, lines);
    QStringList inventory;
    LoadListFromStream(profileRoot, kInventoryStream, inventory);
    for (QString& line : inventory) {
        if (GetNamePart(line).compare(kMsgStatsStream, Qt::CaseInsensitive) != 0 || GetValuePart(line).isEmpty() ||
            GetValuePart(line) == sum)
            continue;
        line = kMsgStatsStream + u'=' + sum;
        SaveListToStream(profileRoot, kInventoryStream, inventory);
        return;
    }
}

void RegisterProfileFile(const QvStorageRef& profileRoot, TMsgStats& header, const QString& path, QString& registry) {
    if (header.QVNProfileID.isEmpty())
        header.QVNProfileID = NewGuidText();
    QStringList entries = QvText::fromCommaText(registry);
    const int found = QvText::indexOfName(entries, header.QVNProfileID);
    if (found < 0) {
        entries.append(header.QVNProfileID + u'=' + path);
        if (profileRoot)
            SaveMsgStatsStream(profileRoot, header);
    } else {
        const QString registered = GetValuePart(entries.at(found));
        if (registered == path)
            return;
        if (QFileInfo::exists(registered)) {
            // A copy of a registered profile: it becomes a profile of its own. The header stream
            // receives the new identifier with the next save of the header.
            header.QVNProfileID = NewGuidText();
            entries.append(header.QVNProfileID + u'=' + path);
        } else {
            entries[found] = GetNamePart(entries.at(found)) + u'=' + path;
        }
    }
    registry = QvText::commaText(entries);
}

bool SameElementProperties(TMsgElement& element, TMsgElement& fieldElement) {
    return propertiesWithoutSegLib(element) == propertiesWithoutSegLib(fieldElement);
}

bool QvCompactProfiles::sameTreeShape(const QvTree& tree, const QvTree& rebuilt) {
    if (tree.count() != rebuilt.count())
        return false;
    for (QvTreeNode *a = tree.first(), *b = rebuilt.first(); a && b; a = a->next(), b = b->next()) {
        const TMsgElement* first = TMsgElement::Of(a);
        const TMsgElement* second = TMsgElement::Of(b);
        if (!first || !second || a->level() != b->level() || first->Kind() != second->Kind())
            return false;
        if ((first->Kind() == meSeg || first->Kind() == meGrp) &&
            QvText::trim(first->Name()).compare(QvText::trim(second->Name()), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

namespace {

// The element as a save writes it and a load reads it back.
std::unique_ptr<TMEField> storedForm(TMsgElement& element) {
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        element.SaveToStream(out);
    }
    auto stored = std::make_unique<TMEField>();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    stored->LoadFromStream(in);
    return stored;
}

}  // namespace

namespace {

// The tree the compact loader builds, before it lays the stored differences over it; false when
// the structure cannot be built or the result differs from tree in shape.
bool rebuildLikeLoader(const QvTree& tree, const QString& structure, const QStringList& libraries, QvTree& rebuilt) {
    rebuilt.setOwnsData(true);
    rebuilt.setTag(tree.tag());  // the settings tree follows (QvTreeSettings)
    QvSilentPrompter silent;
    QvPrompterScope quiet(&silent);
    if (!BuildTreeFromStructure(libraries, structure, rebuilt))
        return false;
    // As the loader ends: normalised after the differences are laid over it. Without consolidation
    // the normalisation moves no node, so the indexes stay those the differences are stored under.
    NormaliseProfileTree(rebuilt, false);
    return QvCompactProfiles::sameTreeShape(tree, rebuilt);
}

}  // namespace

bool QvCompactProfiles::canRebuildTree(const QvTree& tree, const QString& structure, const QStringList& libraries) {
    QvTree rebuilt;
    return rebuildLikeLoader(tree, structure, libraries, rebuilt);
}

QvCompactMarking QvCompactProfiles::markCompactDifferences(QvTree& tree, const QString& structure,
                                                           const QStringList& libraries) {
    QvTree rebuilt;
    if (!rebuildLikeLoader(tree, structure, libraries, rebuilt))
        return QvCompactMarking::NotRebuildable;
    for (QvTreeNode *node = tree.first(), *base = rebuilt.first(); node; node = node->next(), base = base->next()) {
        TMsgElement& element = *TMsgElement::Of(node);
        std::unique_ptr<TMEField> stored = storedForm(element);
        if (SameElementProperties(*TMsgElement::Of(base), *stored))
            element.SetCompactCopy(nullptr);
        else
            element.SetCompactCopy(std::move(stored));
    }
    return QvCompactMarking::Marked;
}

namespace {

QString reportValue(const QString& key, const QString& value) {
    bool ok = false;
    const int usage = value.toInt(&ok);
    if (ok && key.compare(u"fOptionality", Qt::CaseInsensitive) == 0 && usage >= 0 && usage < kMEOptionCount)
        return QvUsage::code(TMEOption(usage));
    return value;
}

}  // namespace

bool CompareElementProperties(TMsgElement& element, TMsgElement& fieldElement, QStringList* report) {
    const QStringList first = propertiesWithoutSegLib(element);
    const QStringList second = propertiesWithoutSegLib(fieldElement);
    if (first == second)
        return true;
    if (!report)
        return false;
    for (qsizetype i = 0; i < std::max(first.size(), second.size()); ++i) {
        if (i >= first.size() || i >= second.size()) {
            const QString& line = i < first.size() ? first.at(i) : second.at(i);
            const QString key = GetNamePart(line);
            *report << key.mid(1) + u'=' + reportValue(key, GetValuePart(line)) + u'/';
        } else if (first.at(i) != second.at(i)) {
            const QString key = GetNamePart(first.at(i));
            *report << key.mid(1) + u'=' + reportValue(key, GetValuePart(first.at(i))) + u'/'
                           + reportValue(key, GetValuePart(second.at(i)));
        }
    }
    return false;
}
