/*
 * Builds and edits two trees of HL7 code tables for a profile: a master tree read from the default
 * table storage, and a local tree read from the profile's local table storage and topped up from
 * the default one. FillTableConstraintTrees gathers the table ids the profile uses and fills both
 * trees. It then calls match, which links tables with the same id and codes with the same text in
 * both directions and sets their state images. The edits change only local nodes that do not come
 * from the main library or table. They keep links and state images consistent and set localChanged
 * when codes are added or removed. codeRows and tableRows give the texts the editors show.
 */
#include "libraries/QvTableConstraint.h"

#include "libraries/QvTableEditing.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

QvTableNodeData* tableData(const QvTreeNode* node) {
    // dynamic_cast gives null when the node carries another kind of data, and callers use that
    // null to tell table nodes from code nodes.
    return node ? dynamic_cast<QvTableNodeData*>(node->data()) : nullptr;
}

QvTableElementNodeData* codeData(const QvTreeNode* node) {
    return node ? dynamic_cast<QvTableElementNodeData*>(node->data()) : nullptr;
}

QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Builds the OK/Cancel question asked when the header's master table library differs from the
// current one. Its lines are separated by "\r".
QString masterLibraryQuestion(const QString& current, const QString& original) {
    return QStringLiteral("Current Master Table Lib (") + current + QStringLiteral(") is different") + u'\r' +
           QStringLiteral("from the one originally used to initialize the") + QStringLiteral("localized lib (") +
           original + u')' + u'\r' + QStringLiteral("This may result in changes to the local table lib definition") +
           QStringLiteral("\r\r") + QStringLiteral("Click OK to continue or Cancel to exit and change Master Table Library");
}

std::unique_ptr<THL7Table> readTable(const QvStorageRef& storage, const QString& id) {
    std::unique_ptr<THL7Table> table;
    // The result is null when there is no storage, when the load fails, when the table has an
    // empty Name, or when the storage layer throws.
    if (!storage)
        return table;
    try {
        if (!LoadTable(storage, id, table) || table->Name.isEmpty())
            table.reset();
    } catch (const QvStorageError&) {
        table.reset();  // the storage layer has named the broken table
    }
    return table;
}

std::unique_ptr<THL7Table> placeholder(const QString& id) {
    // Stands in for an id missing from storage so that the tree still shows every id in use. It is
    // marked as a local table.
    auto table = std::make_unique<THL7Table>();
    table->TID = id;
    table->Name = QvTableFiles::placeholderTableName();
    table->TType = ttLocal;
    return table;
}

QvTreeNode* findChildByText(const QvTreeNode* parent, const QString& text) {
    // Matching is exact and case-sensitive, and the first matching child wins.
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text() == text)
            return parent->child(i);
    return nullptr;
}

// A master table with codes shows complete while every code is linked; a table not looked up shows
// that instead, on both nodes.
void refreshTableStates(QvTreeNode* master, QvTreeNode* local) {
    if (master) {
        // Complete requires at least one code. The loop stops at the first code without a link,
        // and an incomplete table gets -1, meaning no image.
        bool complete = master->childCount() > 0;
        for (int i = 0; i < master->childCount() && complete; ++i)
            complete = bool(codeData(master->child(i))->link);
        master->setStateIndex(complete ? QvTableStates::Complete : -1);
    }
    // The local node's image is always reset first, so the NoLookup override below is the only
    // image a local table node gets here.
    if (local)
        local->setStateIndex(-1);
    const THL7Table* table = QvTableFiles::nodeTable(local);
    if (table && table->NoLookup)
        for (QvTreeNode* node : {master, local})
            if (node)
                node->setStateIndex(QvTableStates::NotValidated);
}

QString shortDate(double dayNumber) {
    const QDateTime date = QvDayNumbers::toDateTime(dayNumber);
    // An invalid day number shows as empty text, and a valid one in the locale's short date
    // format.
    return date.isValid() ? QLocale().toString(date.date(), QLocale::ShortFormat) : QString();
}

}  // namespace

void AddTableNodes(QvTree& tree, const QStringList& ids, const QvStorageRef& storage, QvTablePass pass) {
    for (const QString& id : ids) {
        std::unique_ptr<THL7Table> table = readTable(storage, id);
        const bool found = bool(table);
        // The Master pass leaves out ids it cannot read, while the other passes show them as
        // placeholders.
        if (!found && pass == QvTablePass::Master)
            continue;
        QvTreeNode* node = QvTableFiles::addTableNode(tree, found ? std::move(table) : placeholder(id),
                                                      pass != QvTablePass::Default);
        // mainLibMember records whether the table was actually read from this storage;
        // placeholders get false.
        tableData(node)->mainLibMember = found;
        // Every code of a master table counts as a main-table member, whatever the local side
        // holds.
        if (pass == QvTablePass::Master)
            for (int i = 0; i < node->childCount(); ++i)
                codeData(node->child(i))->mainTableMember = true;
    }
}

void MatchTableElements(QvTreeNode* master, QvTreeNode* local) {
    // Each local code with a master code of the same text is linked both ways and marked InBoth,
    // and the local code becomes a main-table member. Master codes without a partner keep their
    // state.
    for (int i = 0; i < local->childCount(); ++i) {
        QvTreeNode* localCode = local->child(i);
        QvTreeNode* masterCode = findChildByText(master, localCode->text());
        if (!masterCode)
            continue;
        codeData(localCode)->link.assign(masterCode);
        codeData(localCode)->mainTableMember = true;
        codeData(masterCode)->link.assign(localCode);
        localCode->setStateIndex(QvTableStates::InBoth);
        masterCode->setStateIndex(QvTableStates::InBoth);
    }
    refreshTableStates(master, local);
}

QvTableConstraint::QvTableConstraint() = default;

// Clearing here empties both table trees before the object goes away.
QvTableConstraint::~QvTableConstraint() { clear(); }

void QvTableConstraint::clear() {
    QvTableFiles::clearTableTree(master);
    QvTableFiles::clearTableTree(local);
    // Emptying the trees also forgets any pending local changes.
    localChanged = false;
}

QStringList QvTableConstraint::usedTableIds(const QvTree& profile) {
    QStringList ids;
    QSet<QString> seen;
    // Walks every node in tree order and skips elements with no table or with BranchIsNS set.
    for (QvTreeNode* node = profile.first(); node; node = node->next()) {
        const TMsgElement* element = TMsgElement::Of(node);
        if (!element || element->Table().isEmpty() || element->BranchIsNS())
            continue;
        const QString id = FormatTableId(element->Table());
        // Duplicates are found in upper case, so two spellings of one id count once, and the first
        // spelling met is kept. The final list is sorted.
        if (!seen.contains(id.toUpper())) {
            seen.insert(id.toUpper());
            ids.append(id);
        }
    }
    ids.sort();
    return ids;
}

bool QvTableConstraint::FillTableConstraintTrees(const QvTree& profile, const TMsgStats& header,
                                                 const QString& masterFileName) {
    // Both early returns happen before anything is cleared, so the trees keep their previous
    // content when the user cancels.
    if (profile.isEmpty())
        return false;
    if (!header.MasterTableLib.isEmpty() && header.MasterTableLib != masterFileName &&
        QvPrompter::current().messageDialog(masterLibraryQuestion(masterFileName, header.MasterTableLib),
                                            QvPrompter::Kind::Information,
                                            QvPrompter::Buttons::OkCancel) == QvPrompter::Answer::Cancel)
        return false;
    // Clearing and filling happen inside the update bracket, which is closed only after match has
    // run.
    master.beginUpdate();
    local.beginUpdate();
    clear();
    QStringList ids = usedTableIds(profile);
    // Copied before ids shrinks, so the master pass still gets every used id.
    const QStringList masterIds = ids;
    if (header.LocalTableStg) {
        AddTableNodes(local, ids, header.LocalTableStg, QvTablePass::Local);
        for (int i = 0; i < local.topLevelCount(); ++i) {
            QvTableNodeData* data = tableData(local.topLevel(i));
            // Each local table's id is removed from ids and the table is marked a main-library
            // member. The Default pass then adds only the ids that no local table took.
            if (ids.removeAll(data->table().TID) > 0)
                data->mainLibMember = true;
        }
    }
    AddTableNodes(local, ids, header.DeafaultTableStg, QvTablePass::Default);
    AddTableNodes(master, masterIds, header.DeafaultTableStg, QvTablePass::Master);
    match();
    local.endUpdate();
    master.endUpdate();
    return true;
}

void QvTableConstraint::match() {
    for (int m = 0; m < master.topLevelCount(); ++m) {
        QvTreeNode* masterNode = master.topLevel(m);
        for (int l = 0; l < local.topLevelCount(); ++l) {
            QvTreeNode* localNode = local.topLevel(l);
            // Ids compare without case. The break ties each master table to the first local table
            // only.
            if (tableData(localNode)->table().TID.compare(tableData(masterNode)->table().TID, Qt::CaseInsensitive) != 0)
                continue;
            // The local table takes the master's node text and name, so a matched table shows the
            // master's wording.
            localNode->setText(masterNode->text());
            tableData(localNode)->table().Name = tableData(masterNode)->table().Name;
            tableData(localNode)->link.assign(masterNode);
            tableData(localNode)->mainLibMember = true;
            tableData(masterNode)->link.assign(localNode);
            MatchTableElements(masterNode, localNode);
            break;
        }
    }
}

// ---- edits ------------------------------------------------------------------------------------------

QvTreeNode* QvTableConstraint::tableNodeOf(QvTreeNode* node) {
    // A code node moves up to its table, and a top-level node stays as it is. The result is null
    // unless that node holds table data.
    if (node && node->parent())
        node = node->parent();
    return tableData(node) ? node : nullptr;
}

bool QvTableConstraint::setTableName(QvTreeNode* tableNode, const QString& name) {
    QvTableNodeData* data = tableData(tableNode);
    // Only local tables that did not come from the main library can be renamed.
    if (!data || tableNode->tree() != &local || data->mainLibMember)
        return false;
    data->table().Name = name;
    tableNode->setText(QvTableFiles::tableNodeText(data->table()));
    return true;
}

bool QvTableConstraint::setCodeAttribute(QvTreeNode* codeNode, QvCodeRow row, const QString& text) {
    QvTableElementNodeData* data = codeData(codeNode);
    // Only local codes that are not main-table members can be edited. The method returns true when
    // it edited the code.
    if (!data || codeNode->tree() != &local || data->mainTableMember)
        return false;
    THL7TableElement& element = data->element;
    switch (row) {
    case QvCodeRow::Code:
        // An unchanged code returns false, while the other rows report a change even when the text
        // is the same.
        if (element.Code == text)
            return false;
        element.Code = text;
        break;
    case QvCodeRow::Description: element.Description = text; break;
    case QvCodeRow::DisplayName: element.DisplayName = text; break;
    case QvCodeRow::Creator: element.CreatorName = text; break;
    // Split on "\n", the reverse of the join in codeRows.
    case QvCodeRow::Instruction: element.Instruction = text.split(u'\n'); break;
    case QvCodeRow::Source:
    case QvCodeRow::Usage: {
        const QStringList texts = row == QvCodeRow::Source ? QvTableEditing::sourceTexts() : QvTableEditing::usageTexts();
        // The text must be one of the listed texts, and its index is what gets stored: the third
        // text stores 2. An unknown text returns false.
        const int position = int(texts.indexOf(text));
        if (position < 0)
            return false;
        (row == QvCodeRow::Source ? element.Creator : element.Usage) = position;
        break;
    }
    case QvCodeRow::CreateDate: {
        // Blank text clears the date to 0. Otherwise the text is parsed as a short date and stored
        // as the day number of its start of day, and unparsable text returns false.
        if (text.trimmed().isEmpty()) {
            element.CreateDate = 0;
            break;
        }
        const QDate date = QvTables::parseShortDate(text);
        if (!date.isValid())
            return false;
        element.CreateDate = QvDayNumbers::fromDateTime(date.startOfDay());
        break;
    }
    case QvCodeRow::Deprecated:
    // These rows cannot be edited and always return false.
    case QvCodeRow::MemberMainTable: return false;
    }
    codeNode->setText(QvTableFiles::tableElementNodeText(element));
    return true;
}

void QvTableConstraint::setNoLookup(QvTreeNode* node, bool noLookup) {
    QvTreeNode* table = tableNodeOf(node);
    // Accepts a table or code node, but only from the local tree. The linked master table's image
    // is refreshed along with the local one.
    if (!table || table->tree() != &local)
        return;
    tableData(table)->table().NoLookup = noLookup;
    refreshTableStates(tableData(table)->link.get(), table);
}

QvTreeNode* QvTableConstraint::addCode(QvTreeNode* tableNode, std::unique_ptr<QvTableElementNodeData> data) {
    const QString text = QvTableFiles::tableElementNodeText(data->element);
    localChanged = true;
    // The tree takes over the data through release(), and the code becomes the table's last child.
    return local.addChild(tableNode, text, data.release());
}

QvTreeNode* QvTableConstraint::addNewTableElement(QvTreeNode* node, const QDateTime& now) {
    QvTreeNode* table = tableNodeOf(node);
    if (!table || table->tree() != &local)
        return nullptr;
    auto data = std::make_unique<QvTableElementNodeData>();
    // The new code is blank except for its creation date.
    data->element.CreateDate = QvDayNumbers::fromDateTime(now);
    return addCode(table, std::move(data));
}

int QvTableConstraint::deleteTableElements(const QList<QvTreeNode*>& nodes) {
    // All or nothing: one node that is not a local code makes the call return 0. The isEmpty test
    // is needed because all_of is true for an empty list.
    const bool codesOnly = std::all_of(nodes.begin(), nodes.end(), [this](const QvTreeNode* node) {
        return codeData(node) && node->tree() == &local;
    });
    if (nodes.isEmpty() || !codesOnly)
        return 0;
    for (QvTreeNode* node : nodes) {
        QvTableElementNodeData* data = codeData(node);
        QvTreeNode* table = node->parent();
        // The master partner loses its link and its InBoth image.
        if (QvTreeNode* linked = data->link.get()) {
            codeData(linked)->link.reset();
            linked->setStateIndex(-1);
        }
        // The data is detached before the node is removed and deleted only afterwards. The table's
        // images are refreshed after each removal.
        node->setData(nullptr);
        local.remove(node);
        delete data;
        refreshTableStates(tableData(table)->link.get(), table);
    }
    localChanged = true;
    return int(nodes.size());
}

void QvTableConstraint::copyInto(QvTreeNode* masterCode, QvTreeNode* localTable) {
    // Nothing is copied when the master table has no local partner or when a local code with the
    // same text exists.
    if (!localTable || findChildByText(localTable, masterCode->text()))
        return;
    auto data = std::make_unique<QvTableElementNodeData>();
    data->element.Assign(codeData(masterCode)->element);
    // The copy counts as a main-table member, so setCodeAttribute refuses to edit it. It is linked
    // both ways and marked InBoth.
    data->mainTableMember = true;
    data->link.assign(masterCode);
    QvTreeNode* copy = local.addChild(localTable, masterCode->text(), data.release());
    localChanged = true;
    codeData(masterCode)->link.assign(copy);
    copy->setStateIndex(QvTableStates::InBoth);
    masterCode->setStateIndex(QvTableStates::InBoth);
}

QvTreeNode* QvTableConstraint::CopyMasterTableElements(const QList<QvTreeNode*>& masterNodes) {
    if (masterNodes.isEmpty())
        return nullptr;
    for (QvTreeNode* node : masterNodes) {
        // Nodes from outside the master tree are skipped.
        if (node->tree() != &master)
            continue;
        QvTreeNode* table = tableNodeOf(node);
        QvTreeNode* localTable = tableData(table)->link.get();
        // A table node copies all of its codes, and it is marked InBoth when it has a local
        // partner and at least one code. A code node copies only itself.
        if (node == table) {
            for (int i = 0; i < table->childCount(); ++i)
                copyInto(table->child(i), localTable);
            if (localTable && table->childCount() > 0)
                table->setStateIndex(QvTableStates::InBoth);
        } else {
            copyInto(node, localTable);
        }
    }
    // Returns the table linked to the first listed node's table, or null.
    QvTreeNode* first = tableNodeOf(masterNodes.first());
    return first ? tableData(first)->link.get() : nullptr;
}

QList<QvTreeNode*> QvTableConstraint::addBatchElements(QvTreeNode* node, const QStringList& lines,
                                                       const THL7TableElement* defaults, const QDateTime& now) {
    QList<QvTreeNode*> added;
    QvTreeNode* table = tableNodeOf(node);
    if (!table || table->tree() != &local)
        return added;
    for (const QString& line : lines) {
        const int separator = int(line.indexOf(QvTableEditing::kBatchSeparator));
        auto data = std::make_unique<QvTableElementNodeData>();
        THL7TableElement& element = data->element;
        // With defaults, the creator, usage, date, creator name and instruction are copied from
        // them. Without defaults, only the date is set, to now.
        if (defaults) {
            element.Creator = defaults->Creator;
            element.Usage = defaults->Usage;
            element.CreateDate = defaults->CreateDate;
            element.CreatorName = defaults->CreatorName;
            element.Instruction = defaults->Instruction;
        } else {
            element.CreateDate = QvDayNumbers::fromDateTime(now);
        }
        // Text before the separator becomes the description, untrimmed, and the trimmed text after
        // it becomes the code. A line with no separator becomes a description with an empty code.
        element.Description = separator < 0 ? line : line.left(separator);
        element.Code = separator < 0 ? QString() : line.mid(separator + 1).trimmed();
        added.append(addCode(table, std::move(data)));
    }
    return added;
}

// ---- what the editors show ----------------------------------------------------------------------------

QStringList QvTableConstraint::codeRows(const QvTreeNode* codeNode) const {
    const QvTableElementNodeData* data = codeData(codeNode);
    if (!data)
        return {};
    const THL7TableElement& e = data->element;
    // Master codes show "NA" for membership. A code counts as deprecated when its deprecatedDate
    // is nonzero.
    const QString member = codeNode->tree() == &master ? QStringLiteral("NA") : boolText(data->mainTableMember);
    return {e.Code, e.Description, e.DisplayName, e.CreatorText(), e.UsageText(), shortDate(e.CreateDate),
            e.CreatorName, boolText(e.deprecatedDate != 0), e.Instruction.join(u'\n'), member};
}

QStringList QvTableConstraint::tableRows(const THL7Table& table, bool mainLibMember) {
    // Falls back to the table's CS text when its type has no code system label.
    QString codeSystem = QvTableEditing::codeSystemLabel(table.TType);
    if (codeSystem.isEmpty())
        codeSystem = table.CS;
    // A table counts as deprecated only when deprecatedDate is 1.0 or more.
    return {table.TID, table.Name, table.TypeText(), codeSystem, boolText(table.deprecatedDate >= 1.0),
            table.SourceList.join(u'\n'), boolText(mainLibMember)};
}
