/*
 * Keeps the data tree Dsel, whose top levels are data sources and the constants root, and links
 * its nodes to primitive fields of the message tree msg. Each data node and its field's value
 * source point at each other. A field with several links gets extra child nodes named "Field(n)"
 * under its data node. Most operations act on the current selections of Dsel and msg, so callers
 * select the field and its link node first, as UnlinkAllData does. WriteParts saves the tree, the
 * linked nodes and the queries as the parts DataTree, DataNodes and Queries. LoadDataLinks reads
 * them back, restores each link, and gives data to every node left without it.
 */
#include "messaging/datalinks/QvDataLinks.h"

#include "engine/profile/QvReadChecksums.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/store/Checksums.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

namespace {

// Only a TMEField whose IsPrimitive holds can take a link; any other element gives null.
TMEField* primitiveField(const QvTreeNode* node) {
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(node));
    return field && field->IsPrimitive() ? field : nullptr;
}

// Climbs until the level is at most the wanted one. Null comes back when there is no such node, or
// when the node already sits above that level; for example, a level 0 node asked for level 1 gives
// null.
QvTreeNode* ancestorAtLevel(QvTreeNode* node, int level) {
    while (node && node->level() > level)
        node = node->parent();
    return node && node->level() == level ? node : nullptr;
}

// Constants are leaves at level 2, like data set fields.
TDataNode* constantData(const QString& name, const QString& value, TVSDSType kind) {
    auto* data = new TDataNode;
    data->Name = name;
    data->Value = value;
    data->Level = 2;
    data->SourceType = vsConstant;
    data->DataSetType = kind;
    return data;
}

void addConstantNode(QvTree& tree, QvTreeNode* root, const QString& name, const QString& value, TVSDSType kind) {
    tree.addChild(root, name, constantData(name, value, kind))->setImages(QvDataImage::Field);
}

// Seeds an empty program list, then adds one node per program constant under the root.
void seedConstants(QvTree& tree, QvTreeNode* root, QvProgramConstants& constants) {
    // The list is seeded only when it starts short. An empty list gets both Field Separator and
    // Encoding Characters, a one-entry list gets only Encoding Characters, and a longer list is
    // left as it is.
    if (!constants.list)
        return;
    QStringList& list = *constants.list;
    const auto append = [&](const QString& name, const QString& value) {
        list.append(name + u'=' + value);
        // Names are kept upper-cased so giveDataToBareNodes can find a constant's value by name
        // without regard to case.
        if (constants.names)
            constants.names->append(name.toUpper());
    };
    if (list.isEmpty())
        append(QStringLiteral("Field Separator"), constants.defaultFldSep);
    if (list.size() == 1)
        append(QStringLiteral("Encoding Characters"), constants.defEncodeChars);
    for (const QString& line : list) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=' becomes a node with that whole text as its name and an empty value.
        addConstantNode(tree, root, eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1), vsDSTConstant);
    }
}

QvTreeNode* insertConstantsRoot(QvTree& tree) {
    auto* data = new TDataNode;
    data->Name = kConstantsRoot;
    data->Level = 0;
    data->SourceType = vsConstant;
    data->DataSetType = vsDSTConstant;
    QvTreeNode* first = tree.topLevelCount() > 0 ? tree.topLevel(0) : nullptr;
    // The root goes before the current first top-level node, because FillConstantNodes,
    // AddNamedConstant and LoadDataLinks look for it only at top level 0.
    return first ? tree.addFirst(first, kConstantsRoot, data) : tree.addChild(nullptr, kConstantsRoot, data);
}

// A stream name or content that must be a node index of the tree.
QvTreeNode* nodeAtIndexText(const QvTree& tree, const QString& text) {
    bool ok = false;
    // Surrounding spaces are allowed. A text that is not a number, is negative, or names no node
    // throws QvFormatError, which LoadDataLinks catches.
    const int index = text.trimmed().toInt(&ok);
    QvTreeNode* node = ok && index >= 0 ? tree.nodeAt(index) : nullptr;
    if (!node)
        throw QvFormatError(QStringLiteral("no node %1").arg(QvText::sample(text)));
    return node;
}

}  // namespace

void QvDataLinks::Clear() {
    if (BeforeClear)
        BeforeClear();
    // The data pointers are collected before the tree is cleared and deleted after it, so no node
    // still refers to freed data while clearing. ConstantsRoot is reset because its node is gone.
    std::vector<QvNodeData*> data;
    Dsel.forEach([&](QvTreeNode* n) {
        if (n->data())
            data.push_back(n->data());
    });
    Dsel.clear();
    for (QvNodeData* d : data)
        delete d;
    ConstantsRoot = QvNodeRef();
}

void QvDataLinks::FillConstantNodes(QvTree& tree, QvProgramConstants& constants) {
    // Does nothing when top level 0 is already the constants root, so calling it twice adds no
    // second root.
    if (tree.topLevelCount() > 0 && tree.topLevel(0)->text() == kConstantsRoot)
        return;
    seedConstants(tree, insertConstantsRoot(tree), constants);
}

bool QvDataLinks::AddNamedConstant(const QString& name, const QString& value, bool silent, int kind) {
    // Makes sure the constants root exists at top level 0 before the name is checked among its
    // children.
    if (Dsel.topLevelCount() == 0 || Dsel.topLevel(0)->text() != kConstantsRoot)
        insertConstantsRoot(Dsel);
    QvTreeNode* root = Dsel.topLevel(0);
    ConstantsRoot = QvNodeRef(root);
    for (QvTreeNode* c = root->firstChild(); c; c = c->nextSibling()) {
        // Names are compared exactly, case included. On a match the existing constant is selected
        // and false comes back, with the message left out when silent is set.
        if (c->text() != name)
            continue;
        Dsel.setSelected(c);
        if (!silent)
            QvPrompter::current().showMessage(name + QStringLiteral(" Already in use. Constant name must be unique."));
        return false;
    }
    // kind is clamped to 0..2 as an offset from vsDSTConstant, so a kind of 5 gives vsDSTConstant
    // + 2. The new node, the root's last child, is then selected.
    addConstantNode(Dsel, root, name, value, TVSDSType(vsDSTConstant + qBound(0, kind, 2)));
    Dsel.setSelected(root->lastChild());
    return true;
}

QString QvDataLinks::MakeLinkNode(QvTreeNode* profileNode) {
    QvTreeNode* selected = Dsel.selected();
    TDataNode* data = TDataNode::Of(selected);
    if (!data)
        return QString();
    // A data node that is not yet linked becomes the link itself and keeps its own text as the
    // display name.
    if (data->GetLinkIndex() < 0) {
        selected->setImages(QvDataImage::LinkedField);
        return selected->text();
    }
    // When an extra link node is selected, the new extra node goes under its field node, not under
    // the extra node.
    QvTreeNode* field = data->ExtraLink && selected->parent() ? selected->parent() : selected;
    // The field itself holds the first link, so its first additional link node is the second.
    int n = 2;
    // Counts the field's children named like the field, with or without a "(n)" suffix. For field
    // "Name" with children "Name(2)" and "Name(3)", n ends at 4, so the display is "Name(4)".
    for (QvTreeNode* c = field->firstChild(); c; c = c->nextSibling()) {
        const qsizetype paren = c->text().indexOf(u'(');
        if (c->text() == field->text() || (paren >= 0 && c->text().left(paren) == field->text()))
            ++n;
    }
    const QString display = field->text() + u'(' + QString::number(n) + u')';
    auto* extra = new TDataNode;
    // The extra node copies the field's data, so it has the same source and data set type, and is
    // then marked as an extra link to profileNode.
    extra->Assign(*TDataNode::Of(field));
    extra->ExtraLink = true;
    extra->Level = 2;
    extra->Name = display;
    extra->SetLinkNode(profileNode);
    field->setImages(QvDataImage::FieldWithExtraLinks);
    QvTreeNode* node = Dsel.addChild(field, display, extra);
    node->setImages(QvDataImage::ExtraLinkNode);
    Dsel.setSelected(node);
    return display;
}

QvLinkShown QvDataLinks::LinkElementToData(QvTree& msg, bool restoring) {
    QvTreeNode* profileNode = msg.selected();
    TMEField* field = primitiveField(profileNode);
    QvTreeNode* dataNode = Dsel.selected();
    if (!field || !TDataNode::Of(dataNode))
        return {};
    TValueSource& vs = field->ValueSource();
    // A field that is already valued first loses its old link. The old link node is selected in
    // Dsel and unlinked, and the earlier data selection is read back and checked again, since
    // unlinking can remove nodes.
    if (!restoring && vs.VSValued) {
        const QvNodeRef previous(dataNode);
        SelectLinkNodeOf(profileNode);
        UnlinkElementData(msg);
        Dsel.setSelected(previous.get());
        dataNode = previous.get();
        if (!TDataNode::Of(dataNode))
            return {};
    }
    QString display, alias;
    if (restoring) {
        // While restoring, the node exists already. A field alias marks an extra link node, and
        // child nodes mark a field that has extra links.
        display = dataNode->text();
        alias = vs.VSFieldAlias;
        dataNode->setImages(!alias.isEmpty()            ? QvDataImage::ExtraLinkNode
                            : dataNode->childCount() > 0 ? QvDataImage::FieldWithExtraLinks
                                                         : QvDataImage::LinkedField);
    } else {
        const QString before = dataNode->text();
        display = MakeLinkNode(profileNode);
        dataNode = Dsel.selected();
        // A changed display means MakeLinkNode made an extra node, whose parent's name becomes the
        // alias.
        if (display != before && dataNode->parent())
            alias = dataNode->parent()->text();
    }
    TDataNode* data = TDataNode::Of(dataNode);
    QvLinkShown shown;
    QvTreeNode* source = ancestorAtLevel(dataNode, 0);
    const QString sourceName = source ? source->text() : QString();
    if (data->SourceType == vsODBC) {
        QvTreeNode* dataSet = ancestorAtLevel(dataNode, 1);
        // A data set field keeps the field's existing example when it has one; otherwise the
        // node's stored value becomes the example.
        shown = {display, vs.VSExample().isEmpty() ? data->Value : vs.VSExample()};
        LinkValueSource(*field, vsODBC, sourceName, dataNode, shown.example, QString(), alias, display,
                        dataSet ? dataSet->text() : QString(), data->DataSetType);
    } else if (data->SourceType == vsConstant && dataNode->parent()) {
        shown = {display, data->Value};
        LinkValueSource(*field, vsConstant, sourceName, dataNode, data->Value, data->Value, alias, display, QString(),
                        data->DataSetType);
    } else {
        return {};
    }
    // Both sides of the link are recorded. The tree's link counts are recounted except while
    // Loading, when linkDataNodes restores links one by one.
    data->SetLinkNode(profileNode);
    data->SetLinkIndex(profileNode->absoluteIndex());
    if (!Loading)
        RecountTreeLinks(*TMsgElement::Of(msg.first()));
    return shown;
}

bool QvDataLinks::CanTakeCodeSystemValue(const QvTreeNode* profileNode) {
    if (primitiveField(profileNode))
        return true;
    QvPrompter::current().showMessage(kComplexValueRefused);
    return false;
}

QvCodeSystemValue QvDataLinks::ApplyCodeSystemValue(QvTree& msg, const QString& code, const QString& description,
                                                    bool addConstant, bool autoLink) {
    QvCodeSystemValue result{QStringLiteral("9999"), code, {}};
    if (!addConstant)
        return result;
    // Added silently. When a constant of that name exists already, AddNamedConstant selects it, so
    // autoLink links the field to the existing constant.
    AddNamedConstant(description, code, true, 0);
    if (autoLink)
        result.linked = LinkElementToData(msg, false);
    return result;
}

void QvDataLinks::SelectLinkNodeOf(const QvTreeNode* profileNode) {
    const TMEField* field = primitiveField(profileNode);
    if (!field || !field->ValueSource().VSValued)
        return;
    // Prefers the stored node and falls back to the saved index in Dsel. When neither gives a
    // node, the selection stays as it was.
    QvTreeNode* node = field->ValueSource().LinkNode();
    if (!node)
        node = Dsel.nodeAt(field->ValueSource().VSLinkIndex());
    if (node)
        Dsel.setSelected(node);
}

// Expects Dsel's selection to be the link node of msg's selected field, as SelectLinkNodeOf leaves
// it.
void QvDataLinks::UnlinkElementData(QvTree& msg) {
    TMEField* field = primitiveField(msg.selected());
    if (!field || !field->ValueSource().VSValued)
        return;
    UnlinkValueSource(*field);
    QvTreeNode* node = Dsel.selected();
    TDataNode* data = TDataNode::Of(node);
    if (!data)
        return;
    // An extra link node is removed outright. When its field has no extras left, the field's image
    // goes back to a single link.
    if (data->ExtraLink) {
        QvTreeNode* parent = node->parent();
        Dsel.remove(node);
        delete data;
        if (parent && parent->childCount() == 0)
            parent->setImages(QvDataImage::LinkedField);
        return;
    }
    if (node->childCount() == 0) {
        node->setImages(QvDataImage::Field);
        data->SetLinkNode(nullptr);
        data->SetLinkIndex(-1);
        return;
    }
    // The links move up one node each: the field takes its first additional link's, each
    // additional link node the next one's, and the last additional link node goes.
    std::vector<QvTreeNode*> chain{node};
    for (QvTreeNode* c = node->firstChild(); c; c = c->nextSibling())
        chain.push_back(c);
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        TDataNode* to = TDataNode::Of(chain[i]);
        const TDataNode* from = TDataNode::Of(chain[i + 1]);
        if (!to || !from)
            continue;
        to->SetLinkNode(from->LinkNode());
        to->SetLinkIndex(from->GetLinkIndex());
        if (TMEField* linked = primitiveField(from->LinkNode()))
            linked->ValueSource().SetLinkNode(chain[i]);
    }
    QvTreeNode* last = chain.back();
    TDataNode* lastData = TDataNode::Of(last);
    Dsel.remove(last);
    delete lastData;
    if (node->childCount() == 0)
        node->setImages(QvDataImage::LinkedField);
}

void QvDataLinks::UnlinkAllData(QvTree& msg) {
    const QvNodeRef previous(msg.selected());
    std::vector<QvTreeNode*> nodes;
    // The msg nodes are collected first. Each valued field is then selected in msg and its link
    // node in Dsel, because UnlinkElementData works on both selections; msg's former selection is
    // restored at the end.
    msg.forEach([&](QvTreeNode* n) { nodes.push_back(n); });
    for (QvTreeNode* n : nodes) {
        const TMEField* field = primitiveField(n);
        if (!field || !field->ValueSource().VSValued)
            continue;
        msg.setSelected(n);
        SelectLinkNodeOf(n);
        UnlinkElementData(msg);
    }
    msg.setSelected(previous.get());
}

QStringList QvDataLinks::WriteParts(const QvStorageRef& root) const {
    QStringList lines;
    // An empty tree deletes the stored parts but still gives their lines, with empty checksums.
    if (Dsel.isEmpty()) {
        DeleteStorageElement(root, QStringLiteral("DataTree"));
        DeleteStorageElement(root, QStringLiteral("DataNodes"));
        lines << QStringLiteral("DataTree=") << QStringLiteral("DataNodes=");
    } else {
        lines << QStringLiteral("DataTree=") + WriteObjectStream(root, Dsel, QStringLiteral("DataTree"));
        const QvStorageRef nodes = root->createStorage(QStringLiteral("DataNodes"));
        // Only linked level 2 nodes are saved, each as a stream named by the node's absolute index
        // in Dsel. linkDataNodes reads that name back as the index.
        Dsel.forEach([&](QvTreeNode* n) {
            const TDataNode* data = TDataNode::Of(n);
            if (data && data->Level == 2 && data->LinkNode())
                WriteObjectStream(nodes, n, QString::number(n->absoluteIndex()));
        });
        lines << QStringLiteral("DataNodes=") + StorageChecksum(nodes);
    }
    if (Queries.isEmpty()) {
        DeleteStorageElement(root, QStringLiteral("Queries"));
        lines << QStringLiteral("Queries=");
        return lines;
    }
    const QvStorageRef queries = root->createStorage(QStringLiteral("Queries"));
    for (const QString& entry : Queries) {
        const qsizetype eq = entry.indexOf(u'=');
        // Each "name=value" entry becomes a stream named by the name that holds the value and a
        // CRLF, in Windows-1252. readQueries chops that CRLF off again.
        queries->createStream(entry.left(eq))->write(QvText::toWin1252(entry.mid(eq + 1) + QStringLiteral("\r\n")));
    }
    lines << QStringLiteral("Queries=") + StorageChecksum(queries);
    return lines;
}

QStringList QvDataLinks::partNames() const {
    return {QvProfilePart::DataTree, QvProfilePart::DataNodes, QvProfilePart::Queries};
}

void QvDataLinks::readParts(const QvStorageRef& root, QvTree& msg, QvReadChecksums& sums) {
    for (const QvElementStat& stat : root->elements()) {
        // Stored parts are matched to the part names without regard to case. A sub-storage and a
        // stream each get their checksum from their own kind of reader.
        if (!partNames().contains(stat.name, Qt::CaseInsensitive))
            continue;
        if (QvStorageLayer::isSubStorage(stat))
            sums.addChecksum(stat.name, StorageChecksum(root->openStorage(stat.name)));
        else
            sums.addChecksum(stat.name, StreamChecksum(root->openStream(stat.name, QvStorage::Access::ReadOnly).get()));
    }
    LoadDataLinks(root, msg, Constants);
}

QStringList QvDataLinks::writeParts(const QvStorageRef& root) const {
    QvPrompter::current().setStatus(QStringLiteral("Saving Data Links ..."));
    return WriteParts(root);
}

void QvDataLinks::linkDataNodes(const QvStorageRef& nodes, QvTree& msg) {
    int step = 0;
    // The progress total is the node count of Dsel, not the number of streams.
    for (const QvElementStat& stat : nodes->elements()) {
        QvPrompter::current().setProgress(++step, Dsel.count());
        const QString text = QvText::fromWin1252(nodes->openStream(stat.name, QvStorage::Access::ReadOnly)->readAll());
        // A stream's first line, up to '\r', is the index of the profile node in msg. A stream
        // with an empty first line is skipped.
        const QString index = text.section(u'\r', 0, 0);
        if (index.isEmpty())
            continue;
        QvTreeNode* profileNode = nodeAtIndexText(msg, index);
        QvTreeNode* dataNode = nodeAtIndexText(Dsel, stat.name);
        const TMEField* field = dynamic_cast<const TMEField*>(TMsgElement::Of(profileNode));
        // A stream whose profile node is not a field, or whose data node already has data, throws,
        // so each data node is linked from at most one stream.
        if (!field || dataNode->data())
            throw QvFormatError(QStringLiteral("data node %1 cannot be linked").arg(stat.name));
        msg.setSelected(profileNode);
        const TValueSource& vs = field->ValueSource();
        // The node's data is rebuilt from the field's value source, and a field alias marks an
        // extra link. LinkElementToData then restores the link while Loading is set.
        auto* data = new TDataNode;
        data->SourceType = vs.VSType;
        data->DataSetType = vs.VSDataSetType;
        data->Level = 2;
        data->Value = vs.VSExample();
        data->ExtraLink = !vs.VSFieldAlias.isEmpty();
        data->Name = dataNode->text();
        dataNode->setData(data);
        Dsel.setSelected(dataNode);
        LinkElementToData(msg, true);
    }
}

void QvDataLinks::giveDataToBareNodes(const QvProgramConstants& constants) {
    QvTreeNode* constantsRoot = ConstantsRoot.get();
    Dsel.forEach([&](QvTreeNode* n) {
        if (n->data())
            return;
        auto* data = new TDataNode;
        data->Name = n->text();
        // Nodes default to data set fields of an ODBC source, with the level capped at 2.
        data->Level = qMin(n->level(), 2);
        data->SourceType = vsODBC;
        if (n == constantsRoot) {
            data->SourceType = vsConstant;
            data->DataSetType = vsDSTConstant;
        } else if (n->childCount() == 0 && n->level() > 0) {
            data->Level = 2;
            n->setImages(QvDataImage::Field);
            if (constantsRoot && n->parent() == constantsRoot) {
                data->SourceType = vsConstant;
                data->DataSetType = vsDSTConstant;
                if (constants.names && constants.list) {
                    const qsizetype at = constants.names->indexOf(data->Name.toUpper());
                    if (at >= 0 && at < constants.list->size()) {
                        data->Value = constants.list->at(at).section(u'=', 1);
                        data->Available = true;
                    }
                }
            }
        }
        n->setData(data);
    });
}

void QvDataLinks::readQueries(const QvStorageRef& root) {
    QvStorageRef queries;
    if (!TryOpenSubStorage(root, QStringLiteral("Queries"), queries))
        return;
    for (const QvElementStat& stat : queries->elements()) {
        QString value = QvText::fromWin1252(queries->openStream(stat.name, QvStorage::Access::ReadOnly)->readAll());
        // The line end the save adds after each entry.
        if (value.endsWith(QStringLiteral("\r\n")))
            value.chop(2);
        const QString entry = stat.name + u'=' + value;
        // A profile opened twice in a run names its queries again: the entry is replaced.
        const qsizetype at = QvText::indexOfName(Queries, stat.name);
        if (at >= 0)
            Queries[at] = entry;
        else
            Queries.append(entry);
    }
}

bool QvDataLinks::LoadDataLinks(const QvStorageRef& root, QvTree& msg, QvProgramConstants& constants) {
    // Without a DataTree stream the current tree is kept untouched and false is returned.
    if (!StreamExists(root, QStringLiteral("DataTree")))
        return false;
    QvPrompter::current().setStatus(QStringLiteral("Loading Data Links..."));
    QvPrompter::current().setBusy(true);
    // Clears the status, busy state and progress on every way out, including errors.
    const auto reset = [] {
        QvPrompter::current().setProgress(0, 0);
        QvPrompter::current().setStatus(QString());
        QvPrompter::current().setBusy(false);
    };
    try {
        Clear();
        Dsel.loadOutline(root->openStream(QStringLiteral("DataTree"), QvStorage::Access::ReadOnly)->readAll());
        if (Dsel.topLevelCount() > 0 && Dsel.topLevel(0)->text() == kConstantsRoot)
            ConstantsRoot = QvNodeRef(Dsel.topLevel(0));
        QvStorageRef nodes;
        // Without DataNodes the tree loads with no links; its nodes still get data, but the result
        // is false.
        if (!TryOpenSubStorage(root, QStringLiteral("DataNodes"), nodes)) {
            giveDataToBareNodes(constants);
            reset();
            return false;
        }
        Loading = true;
        linkDataNodes(nodes, msg);
        Loading = false;
        // An empty tree gets the constants root and the seeded constants. A constants root without
        // children is seeded as well.
        if (Dsel.isEmpty())
            FillConstantNodes(Dsel, constants);
        if (Dsel.topLevel(0)->text() == kConstantsRoot) {
            ConstantsRoot = QvNodeRef(Dsel.topLevel(0));
            if (ConstantsRoot.get()->childCount() == 0)
                seedConstants(Dsel, ConstantsRoot.get(), constants);
        }
        giveDataToBareNodes(constants);
        readQueries(root);
    } catch (const QvError&) {
        // Loading is cleared here too, so later links are counted again.
        Loading = false;
        // Nodes the reading did not reach get data all the same: the tree's operations rely on it.
        giveDataToBareNodes(constants);
        reset();
        QvPrompter::current().showMessage(kDataLinksLoadError);
        return false;
    }
    reset();
    if (RefreshDataSources)
        RefreshDataSources();
    // On success every node is expanded and the first node is selected.
    Dsel.forEach([](QvTreeNode* n) { n->setExpanded(true); });
    if (!Dsel.isEmpty())
        Dsel.setSelected(Dsel.first());
    return true;
}

bool QvDataLinks::IsValidQueryName(const QString& name, const QStringList& queries) {
    static const QString forbidden = QStringLiteral("/\\:!");
    // A query name takes 1 to 31 characters, none of them '/', '\', ':' or '!', and must not
    // already be among the queries.
    if (name.isEmpty() || name.size() > 31)
        return false;
    for (QChar c : name) {
        if (forbidden.contains(c))
            return false;
    }
    return QvText::indexOfName(queries, name) < 0;
}

bool QvDataLinks::IsOutlineSafeName(const QString& name) {
    if (name.contains(u'\r') || name.contains(u'\n'))
        return false;
    // Names with a line break, or that start with a space or tab, are refused. An empty name
    // passes.
    return name.isEmpty() || (name.front() != u' ' && name.front() != u'\t');
}
