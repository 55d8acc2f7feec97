/*
 * Keeps a working copy of the data-source tree (aliases, then their tables, procedures and
 * queries, then fields) beside the master tree of QvDataLinks, and drives the connection and the
 * table, procedure and query data sets of the shared data module. Opening a database or data set
 * refills the lists of tables, procedures or fields, with names that would break the "DataTree"
 * outline left out and reported in the status. Adding a source or deleting a whole source copies
 * the working copy into the master. After a profile's links are read, the master's sources are
 * reopened, missing ones are marked unavailable, and the master is copied back with element links
 * re-pointed at its nodes. CurrentDatabase, CurrentDataSet and Shown hold the tab's state between
 * calls.
 */
#include "messaging/datalinks/QvDataSources.h"

#include "engine/database/QvDbAlias.h"
#include "engine/validation/TQVNDB.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <algorithm>

namespace {

// Table, and any value outside the listed kinds, falls through to the table type.
TVSDSType typeOf(QvDataSetKind kind) {
    switch (kind) {
    case QvDataSetKind::StoredProc:
        return vsDSTProc;
    case QvDataSetKind::Query:
        return vsDSTQuery;
    case QvDataSetKind::Table:
        break;
    }
    return vsDSTTable;
}

// Anything that is neither a procedure nor a query gets the table image.
int imageOf(TVSDSType type) {
    return type == vsDSTProc ? QvDataImage::StoredProc : type == vsDSTQuery ? QvDataImage::Query : QvDataImage::Table;
}

// The message prefix shown when a data set fails to open; Table and unlisted kinds share the last
// one.
QString failureText(QvDataSetKind kind) {
    switch (kind) {
    case QvDataSetKind::StoredProc:
        return QStringLiteral("Could not open Stored Procedure: ");
    case QvDataSetKind::Query:
        return QStringLiteral("Could not open Query: ");
    case QvDataSetKind::Table:
        break;
    }
    return QStringLiteral("Could not open Table1: ");
}

// Only direct children are searched, and text must match exactly, case included; a null parent
// gives null.
QvTreeNode* childNamed(QvTreeNode* parent, const QString& text) {
    for (QvTreeNode* c = parent ? parent->firstChild() : nullptr; c; c = c->nextSibling())
        if (c->text() == text)
            return c;
    return nullptr;
}

// A node without TDataNode is never a database node, and neither is a nested node whose data
// happens to say level 0.
bool isDatabaseNode(const QvTreeNode* node) {
    const TDataNode* data = TDataNode::Of(node);
    return data && node->level() == 0 && data->Level == 0 && data->SourceType == vsODBC;
}

// A node of the data-source tree with its data: vsODBC, available.
QvTreeNode* addDataNode(QvTree& tree, QvTreeNode* parent, const QString& name, int level, TVSDSType type, int image) {
    auto* data = new TDataNode;
    data->Name = name;
    data->Level = level;
    data->SourceType = vsODBC;
    data->DataSetType = type;
    data->Available = true;
    // The data goes into the tree with the node; after CopyToMaster the master shares it and is
    // the one that frees it.
    QvTreeNode* node = tree.addChild(parent, name, data);
    node->setImages(image);
    return node;
}

// Marks a node unavailable: its state image and its data's flag.
void markUnavailable(QvTreeNode* node) {
    node->setStateIndex(QvDataImage::UnavailableState);
    if (TDataNode* data = TDataNode::Of(node))
        data->Available = false;
}

}  // namespace

// The hooks capture this, so the destructor clears them before anything else.
QvDataSources::QvDataSources(QvDataLinks& links, TQVNDB& db) : links_(links), db_(db) {
    links_.BeforeClear = [this] { ForgetWorkingCopy(); };
    links_.RefreshDataSources = [this] { RefreshDataSources(); };
}

QvDataSources::~QvDataSources() {
    links_.BeforeClear = nullptr;
    links_.RefreshDataSources = nullptr;
    // The working copy is forgotten before closing, so no node of Data outlives this object while
    // the master still owns its data.
    ForgetWorkingCopy();
    CloseAll();
}

// ini_ is kept for OpenDatabase, which cannot find any alias before this has run. The sort ignores
// case, so "alpha", "Beta" and "gamma" stay in that order.
void QvDataSources::LoadAliases(QvIniFile& ini, const QString& programDir) {
    ini_ = &ini;
    programDir_ = programDir;
    QvDbAliases::ensureDefault(ini, programDir);
    AliasNames = QvDbAliases::names(ini);
    std::sort(AliasNames.begin(), AliasNames.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// The rejected names are gathered first so that a list without any leaves the status text
// untouched. Example: "Orders" and "\tItems" keep "Orders" and report the second, quoted and
// sampled.
void QvDataSources::leaveOutUnsafe(QStringList& names, const QString& kind) {
    QStringList left;
    for (const QString& name : names)
        if (!QvDataLinks::IsOutlineSafeName(name))
            left << u'"' + QvText::sample(name) + u'"';
    if (left.isEmpty())
        return;
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return !QvDataLinks::IsOutlineSafeName(n); }),
                names.end());
    QvPrompter::current().setStatus(kLeftOutNames.arg(kind, left.join(QStringLiteral(", "))));
}

// The data sets and the pointers to them (the current and shown ones) are dropped before the
// connection closes.
void QvDataSources::CloseAll() {
    db_.tbl.close();
    db_.sp.close();
    db_.qry.close();
    db_.ds = nullptr;
    db_.dsf = nullptr;
    Shown = nullptr;
    db_.db.close();
}

// Everything is closed and both lists are emptied first, so after a failed connection Tables and
// Procedures are empty and nothing stays open.
bool QvDataSources::OpenDatabase(const QString& alias) {
    CloseAll();
    Tables.clear();
    Procedures.clear();
    try {
        const std::optional<QvDbAlias> found = ini_ ? QvDbAliases::find(*ini_, alias) : std::nullopt;
        if (!found)
            throw QvDatabaseError(QStringLiteral("the alias %1 is not configured").arg(alias));
        db_.db.open(*found, programDir_);
        for (const QvDbObject& table : db_.db.tables())
            Tables << table.display;
    } catch (const QvError& e) {
        db_.db.close();
        Tables.clear();
        QvPrompter::current().showMessage(QStringLiteral("Could not open Table: ") + e.message());
        return false;
    }
    // The filter runs only once the table listing has succeeded; on failure the function has
    // already returned.
    leaveOutUnsafe(Tables, QStringLiteral("tables"));
    try {
        for (const QvDbObject& procedure : db_.db.procedures())
            Procedures << procedure.display;
    } catch (const QvError&) {
        // The tables are listed and the connection stands: a database without procedures serves.
        Procedures.clear();
    }
    leaveOutUnsafe(Procedures, QStringLiteral("procedures"));
    return true;
}

// There is one data set per kind on the data module, so opening a second table replaces the first.
QvDataSet& QvDataSources::dataSetOf(QvDataSetKind kind) {
    switch (kind) {
    case QvDataSetKind::StoredProc:
        return db_.sp;
    case QvDataSetKind::Query:
        return db_.qry;
    case QvDataSetKind::Table:
        break;
    }
    return db_.tbl;
}

void QvDataSources::listFields(const QvDataSet& dataSet) {
    FieldNames = dataSet.fieldNames();
    leaveOutUnsafe(FieldNames, QStringLiteral("fields"));
}

// db_.ds is set before the open is tried, so it names this data set even when the open fails.
// Shown is dropped if the grid shows this same set, because the set is about to be reopened.
bool QvDataSources::openDataSet(QvDataSetKind kind, const QString& name, const QString& sql) {
    QvDataSet& dataSet = dataSetOf(kind);
    db_.ds = &dataSet;
    if (Shown == &dataSet)
        Shown = nullptr;
    try {
        if (!db_.db.isOpen())
            throw QvDatabaseError(QStringLiteral("no database is connected"));
        if (kind == QvDataSetKind::Table)
            dataSet.openTable(db_.db, name);
        else if (kind == QvDataSetKind::StoredProc)
            dataSet.openStoredProc(db_.db, name);
        else
            dataSet.openQuery(db_.db, sql);
    } catch (const QvError& e) {
        dataSet.close();
        QvPrompter::current().showMessage(failureText(kind) + e.message());
        return false;
    }
    // FieldNames is only replaced after a successful open; a failure leaves the earlier list.
    listFields(dataSet);
    return true;
}

bool QvDataSources::OpenTable(const QString& name) { return openDataSet(QvDataSetKind::Table, name, QString()); }
bool QvDataSources::OpenStoredProc(const QString& name) { return openDataSet(QvDataSetKind::StoredProc, name, QString()); }
bool QvDataSources::OpenQuery(const QString& sql) { return openDataSet(QvDataSetKind::Query, QString(), sql); }

// Without an explicit data set, the one openDataSet pointed db_.ds at last is shown.
void QvDataSources::ShowDataSet(const QString& name, QvDataSet* dataSet) {
    ShownName = name;
    if (name.isEmpty()) {
        Shown = nullptr;
        db_.dsf = nullptr;
        CurrentDataSet = QvNodeRef();
        return;
    }
    Shown = dataSet ? dataSet : db_.ds;
    db_.dsf = Shown;
}

// Entries read "name=sql", character 127, alias. The alias after character 127 is trimmed and
// compared with case; the name is everything before the first '='. Example: "Q1=select 1", 127, "
// main" counts for alias "main" as "Q1".
QStringList QvDataSources::QueriesOf(const QString& alias) const {
    QStringList names;
    for (const QString& entry : links_.Queries) {
        if (entry.section(QChar(127), 1).trimmed() == alias)
            names << entry.section(u'=', 0, 0);
    }
    return names;
}

// The SQL runs from after the first '=' up to character 127 and is trimmed, so "Q1=select 1 ",
// 127, "main" gives "select 1"; an '=' inside the SQL stays in it.
QString QvDataSources::QueryText(const QString& name) const {
    const int at = QvText::indexOfName(links_.Queries, name);
    if (at < 0)
        return QString();
    const QString value = links_.Queries.at(at).mid(links_.Queries.at(at).indexOf(u'=') + 1);
    return value.section(QChar(127), 0, 0).trimmed();
}

// An existing root with that text that is also a database node is reused without copying. Only a
// new root is copied into the master.
bool QvDataSources::ChooseAlias(const QString& alias) {
    if (!OpenDatabase(alias))
        return false;
    for (int i = 0; i < Data.topLevelCount(); ++i) {
        QvTreeNode* root = Data.topLevel(i);
        if (root->text() == alias && isDatabaseNode(root)) {
            CurrentDatabase = QvNodeRef(root);
            Data.setSelected(root);
            return true;
        }
    }
    QvTreeNode* root = addDataNode(Data, nullptr, alias, 0, vsDSTTable, QvDataImage::Database);
    CurrentDatabase = QvNodeRef(root);
    Data.setSelected(root);
    CopyToMaster();
    return true;
}

// Available records whether the data set actually opened. Procedures and queries are shown in the
// grid, tables are not. Each field node takes the current record's value when it is not null, and
// one field node is made for each name in FieldNames.
QvTreeNode* QvDataSources::addDataSetNode(QvDataSetKind kind, const QString& name, QvDataSet& dataSet) {
    const TVSDSType type = typeOf(kind);
    QvTreeNode* node = addDataNode(Data, CurrentDatabase.get(), name, 1, type, imageOf(type));
    TDataNode::Of(node)->Available = dataSet.isOpen();
    CurrentDataSet = QvNodeRef(node);
    Data.setSelected(node);
    if (kind != QvDataSetKind::Table)
        ShowDataSet(name, &dataSet);
    for (const QString& field : FieldNames) {
        QvTreeNode* fieldNode = addDataNode(Data, node, field, 2, type, QvDataImage::Field);
        if (const QvDbValue value = dataSet.value(field))
            TDataNode::Of(fieldNode)->Value = *value;
    }
    CopyToMaster();
    return node;
}

// Without a current database node nothing is opened. Otherwise the data set is opened whether or
// not a node already exists.
QvTreeNode* QvDataSources::AddDataSet(QvDataSetKind kind, const QString& name) {
    QvTreeNode* database = CurrentDatabase.get();
    if (!database)
        return nullptr;
    const QString sql = kind == QvDataSetKind::Query ? QueryText(name) : QString();
    openDataSet(kind, name, sql);
    QvDataSet& dataSet = dataSetOf(kind);
    // Tables and procedures reuse a child of the same name (a procedure is shown again); a query
    // always gets a new node.
    if (kind != QvDataSetKind::Query) {
        if (QvTreeNode* existing = childNamed(database, name)) {
            CurrentDataSet = QvNodeRef(existing);
            if (kind == QvDataSetKind::StoredProc)
                ShowDataSet(name, &dataSet);
            return existing;
        }
    }
    return addDataSetNode(kind, name, dataSet);
}

// The checks run in this order: empty name or SQL, no alias, same name, name rule, open. Example:
// with "Q1" stored, "Q1" returns Existing, while "q1" passes the exact match and then fails the
// case-blind uniqueness rule, so it is Refused.
QvQueryAdd QvDataSources::AddQuery(const QString& name, const QString& sql, const QString& alias) {
    if (name.isEmpty() || sql.trimmed().isEmpty()) {
        QvPrompter::current().beep();
        return QvQueryAdd::Incomplete;
    }
    if (alias.isEmpty()) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Select ODBC Data Source for this query"));
        return QvQueryAdd::NoAlias;
    }
    // The same name is chosen; one that differs only in case would name the same stream.
    const int existing = QvText::indexOfName(links_.Queries, name);
    if (existing >= 0 && links_.Queries.at(existing).section(u'=', 0, 0) == name)
        return QvQueryAdd::Existing;
    if (!QvDataLinks::IsValidQueryName(name, links_.Queries)) {
        QvPrompter::current().showMessage(kQueryNameRule);
        return QvQueryAdd::Refused;
    }
    if (!OpenQuery(sql))
        return QvQueryAdd::Failed;
    // The query is stored once it opens, even when no database node is current and so no node is
    // made.
    links_.Queries << name + u'=' + sql + QChar(127) + alias;
    if (CurrentDatabase.get())
        addDataSetNode(QvDataSetKind::Query, name, db_.qry);
    return QvQueryAdd::Added;
}

// The parent is taken as the database node, and when it differs from the current one it is
// reconnected by its text. A query whose text cannot be found is not opened, and the grid then
// gets no explicit data set.
void QvDataSources::ShowDataSetNode(QvTreeNode* node) {
    const TDataNode* data = TDataNode::Of(node);
    if (!data || !node->parent())
        return;
    QvTreeNode* database = node->parent();
    if (database != CurrentDatabase.get()) {
        if (!OpenDatabase(database->text()))
            return;
        CurrentDatabase = QvNodeRef(database);
    }
    QvDataSetKind kind = QvDataSetKind::Table;
    bool opened = false;
    if (data->DataSetType == vsDSTQuery) {
        kind = QvDataSetKind::Query;
        const QString sql = QueryText(node->text());
        opened = !sql.isEmpty() && OpenQuery(sql);
    } else if (data->DataSetType == vsDSTProc) {
        kind = QvDataSetKind::StoredProc;
        opened = OpenStoredProc(node->text());
    } else {
        opened = OpenTable(node->text());
    }
    ShowDataSet(node->text(), opened ? &dataSetOf(kind) : nullptr);
    CurrentDataSet = QvNodeRef(node);
}

// The cursor moves first, then each field node named after one of Shown's fields takes the value.
// Extra link nodes below a field take the same value, so every link of a field shows one sample.
void QvDataSources::ApplyRecord(int record) {
    QvTreeNode* dataSetNode = CurrentDataSet.get();
    if (!Shown || !dataSetNode)
        return;
    Shown->setCurrent(record);
    for (QvTreeNode* field = dataSetNode->firstChild(); field; field = field->nextSibling()) {
        if (!Shown->fieldNames().contains(field->text()))
            continue;
        const QvDbValue value = Shown->value(field->text());
        if (!value || value->isEmpty())
            continue;
        if (TDataNode* data = TDataNode::Of(field))
            data->Value = *value;
        for (QvTreeNode* extra = field->firstChild(); extra; extra = extra->nextSibling())
            if (TDataNode* data = TDataNode::Of(extra))
                data->Value = *value;
    }
}

// Everything is closed first because the source's data sets are about to go. The walk visits the
// node and its descendants in tree order, unlinks any element linked to them, and gathers their
// data for freeing.
bool QvDataSources::DeleteSource(QvTreeNode* node) {
    if (!isDatabaseNode(node))
        return false;
    Tables.clear();
    Procedures.clear();
    CloseAll();
    std::vector<QvNodeData*> data;
    // next() walks past the subtree, and the condition stops at the first node outside it.
    for (QvTreeNode* n = node; n && (n == node || n->isDescendantOf(node)); n = n->next()) {
        auto* dataNode = TDataNode::Of(n);
        if (!dataNode)
            continue;
        if (auto* element = TMsgElement::Of(dataNode->LinkNode()))
            UnlinkValueSource(*element);
        data.push_back(dataNode);
    }
    Data.remove(node);
    // The master shares the data; it is copied from the working copy before anything reads it.
    CopyToMaster();
    // The data is freed only after both trees have dropped the nodes, since the master held the
    // same pointers until CopyToMaster.
    for (QvNodeData* d : data)
        delete d;
    return true;
}

// Only level-2 constant nodes qualify, and a linked one is refused so no element is left pointing
// at freed data.
bool QvDataSources::DeleteConstant(QvTreeNode* node) {
    TDataNode* data = TDataNode::Of(node);
    if (!data || data->Level != 2 || data->SourceType != vsConstant)
        return false;
    if (data->LinkNode()) {
        QvPrompter::current().showMessage(QStringLiteral("Must unlink data node before deletion"));
        return false;
    }
    // The index is taken before removal and used to find the matching node in Dsel, which assumes
    // both trees have the same shape.
    const int index = node->absoluteIndex();
    Data.remove(node);
    QvTreeNode* master = links_.Dsel.nodeAt(index);
    QvNodeData* masterData = master ? master->data() : nullptr;
    if (master)
        links_.Dsel.remove(master);
    // When both trees share one TDataNode it is freed only once; a separate master data is freed
    // as well.
    if (masterData != data)
        delete masterData;
    delete data;
    return true;
}

// The current references and the shown data set are cleared first, since the sources get
// reconnected one after another. The constants root is skipped, and the master is copied into the
// working copy at the end.
void QvDataSources::RefreshDataSources() {
    QvTree& tree = links_.Dsel;
    CurrentDatabase = QvNodeRef();
    CurrentDataSet = QvNodeRef();
    ShowDataSet(QString());
    std::vector<QvTreeNode*> sources;
    for (int i = 0; i < tree.topLevelCount(); ++i) {
        QvTreeNode* root = tree.topLevel(i);
        if (root->text() != kConstantsRoot)
            sources.push_back(root);
    }
    for (QvTreeNode* source : sources)
        refreshSource(source);
    CopyFromMaster();
}

// An alias not configured here marks the source and every descendant unavailable. Branch nodes get
// the table image, and leaves showing the database or field image get the unavailable-field image.
void QvDataSources::refreshSource(QvTreeNode* source) {
    TDataNode* data = TDataNode::Of(source);
    if (!AliasNames.contains(source->text())) {
        // Not set up on this machine: shown as unavailable, never connected.
        markUnavailable(source);
        for (QvTreeNode* n = source->firstChild(); n && n->isDescendantOf(source); n = n->next()) {
            if (n->childCount() > 0) {
                n->setImages(QvDataImage::Table);
            } else if (n->imageIndex() == QvDataImage::Database || n->imageIndex() == QvDataImage::Field) {
                n->setImages(QvDataImage::UnavailableField);
            }
            markUnavailable(n);
        }
        return;
    }
    if (data)
        data->Available = true;
    source->setImages(QvDataImage::Database);
    source->setStateIndex(-1);
    // A configured source whose connection fails keeps its children as they were; only the root's
    // availability and image have been reset.
    if (!OpenDatabase(source->text()))
        return;
    CurrentDatabase = QvNodeRef(source);
    for (QvTreeNode* dataSet = source->firstChild(); dataSet; dataSet = dataSet->nextSibling())
        refreshDataSet(dataSet);
}

// A name is looked up among the tables, then the procedures, then the named queries. A name found
// in none stays a table type and is unavailable.
void QvDataSources::refreshDataSet(QvTreeNode* dataSetNode) {
    const QString name = dataSetNode->text();
    QvDataSetKind kind = QvDataSetKind::Table;
    bool matched = true, opened = false;
    if (Tables.contains(name)) {
        opened = OpenTable(name);
    } else if (Procedures.contains(name)) {
        kind = QvDataSetKind::StoredProc;
        opened = OpenStoredProc(name);
    } else if (QvText::indexOfName(links_.Queries, name) >= 0) {
        kind = QvDataSetKind::Query;
        const QString entry = links_.Queries.at(QvText::indexOfName(links_.Queries, name));
        const QString alias = entry.section(QChar(127), 1).trimmed();
        const QString sql = QueryText(name);
        const QString root = CurrentDatabase.get() ? CurrentDatabase.get()->text() : QString();
        // A query of another alias is opened on that alias; the source's own is connected again
        // for the data sets that follow.
        const bool connected = alias == root || (AliasNames.contains(alias) && OpenDatabase(alias));
        if (connected && !sql.isEmpty())
            opened = OpenQuery(sql);
        // After the foreign alias, the source's own alias is reconnected, which also lists its
        // tables and procedures again for the data sets that follow.
        if (alias != root && AliasNames.contains(root))
            OpenDatabase(root);
    } else {
        matched = false;
    }
    TVSDSType type = matched ? typeOf(kind) : vsDSTTable;
    TDataNode* data = TDataNode::Of(dataSetNode);
    // Nodes read from a profile without data get a new TDataNode here, which the node in the
    // master then holds.
    if (!data) {
        data = new TDataNode;
        dataSetNode->setData(data);
    }
    data->Level = 1;
    data->SourceType = vsODBC;
    data->DataSetType = type;
    data->Name = name;
    data->Available = opened;
    dataSetNode->setImages(imageOf(type));
    if (!opened)
        markUnavailable(dataSetNode);
    else
        dataSetNode->setStateIndex(-1);
    const QvDataSet& dataSet = dataSetOf(kind);
    for (QvTreeNode* field = dataSetNode->firstChild(); field; field = field->nextSibling()) {
        TDataNode* fieldData = TDataNode::Of(field);
        if (!fieldData) {
            fieldData = new TDataNode;
            field->setData(fieldData);
        }
        fieldData->DataSetType = type;
        fieldData->SourceType = vsODBC;
        fieldData->Level = 2;
        fieldData->Name = field->text();
        // An additional link node is named after its field with a number: it follows its field.
        const QString fieldName = fieldData->ExtraLink && field->parent() ? field->parent()->text() : field->text();
        if (opened && dataSet.fieldIndex(fieldName) >= 0 && FieldNames.contains(fieldName)) {
            // A null value becomes an empty text, so a field found in an opened set always gets a
            // value.
            fieldData->Value = dataSet.value(fieldName).value_or(QString());
            fieldData->Available = true;
            field->setStateIndex(-1);
        } else {
            markUnavailable(field);
        }
    }
    if (!opened)
        return;
    // The listed fields not yet under the node are added to the master directly, since the refresh
    // works on Dsel and the working copy is filled from it afterwards.
    for (const QString& field : FieldNames)
        if (!childNamed(dataSetNode, field))
            addDataNode(links_.Dsel, dataSetNode, field, 2, type, QvDataImage::Field);
}

// For every master node with data, a TMEField linked to it has its value source set back to that
// node. Elements of other types are left alone.
void QvDataSources::repointLinks() {
    links_.Dsel.forEach([](QvTreeNode* n) {
        const TDataNode* data = TDataNode::Of(n);
        if (!data)
            return;
        if (auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(data->LinkNode())))
            field->ValueSource().SetLinkNode(n);
    });
}

// ConstantsRoot is recomputed after each copy: it is the first top-level node when that is named
// kConstantsRoot, otherwise it is empty.
void QvDataSources::CopyToMaster() {
    CopyDataTree(Data, links_.Dsel);
    QvTreeNode* first = links_.Dsel.isEmpty() ? nullptr : links_.Dsel.topLevel(0);
    links_.ConstantsRoot = first && first->text() == kConstantsRoot ? QvNodeRef(first) : QvNodeRef();
}

void QvDataSources::CopyFromMaster() {
    CopyDataTree(links_.Dsel, Data);
    // The elements stay with the master's nodes, which linking and saving work on.
    repointLinks();
}

// The references into Data are dropped before it is emptied so none is left pointing into the
// cleared tree.
void QvDataSources::ForgetWorkingCopy() {
    CurrentDatabase = QvNodeRef();
    CurrentDataSet = QvNodeRef();
    Data.clear();
}
