#include "libraries/QvMasterTables.h"

#include "model/store/QvShellOp.h"
#include "model/text/ModelHelpers.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// Off unless enabled through QT_LOGGING_RULES: the table start-up trace is for support sessions.
Q_LOGGING_CATEGORY(lcTables, "qv.libraries.tables", QtInfoMsg)

const QString kIndexStream = QStringLiteral("index");
const QString kTablesStorage = QStringLiteral("Tables");
// Longest part of a header's specification name that goes into an editing copy's file name.
constexpr int kMaxNamePart = 64;

QString masterTablePath(const TQVNSettings* settings) { return settings ? settings->HL7Table : QString(); }

QString libraryFolder(const TQVNSettings* settings) {
    return settings ? QvPaths::withTrailingSlash(settings->LibDir) : QString();
}

void recordTemp(TQVNSettings* settings, const QString& path) {
    if (settings && !path.isEmpty())
        settings->RecordTempFile(path);
}

QvStorageRef openQuiet(const QString& path) {
    QvStorageRef root;
    OpenStorageFileQuiet(path, root);
    return root;
}

QString cannotLocateText(const QString& master) {
    return QStringLiteral("Cannot locate HL7 table definition file ") + master;
}

// True when an open compound-file root (ours or another process's) holds the file's lock.
bool heldOpen(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Deletes a released working or editing copy. One still held open elsewhere (a header or a window
// still looks tables up in it) is kept: it is recorded as temporary, so the purge removes it later.
// True when the file is gone.
bool deleteUnlessHeld(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    return !heldOpen(path) && QFile::remove(path);
}

QString newLocalLibName(TQVNSettings* settings, const TMsgStats* current) {
    const QString path =
        UniqueTempFileName(libraryFolder(settings),
                           QStringLiteral("LocTblLib_") + QvTableFiles::safeFileNamePart(current ? current->SpecName : QString()));
    recordTemp(settings, path);
    return path;
}

// The file dialog lists "x.QVN" as a profile too, so it must be read as one.
bool isProfileFile(const QString& path) { return path.endsWith(QStringLiteral(".qvn"), Qt::CaseInsensitive); }

// The hourglass for the length of a scope.
class BusyScope {
public:
    BusyScope() { QvPrompter::current().setBusy(true); }
    ~BusyScope() { QvPrompter::current().setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

void refuse(const QString& text) {
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(text);
}

// The table's code list from the child nodes, each line with its own copy of the child's code.
void rebuildCodes(THL7Table& table, const QvTreeNode& node) {
    table.ClearElements();
    for (int i = 0; i < node.childCount(); ++i) {
        const THL7TableElement* element = QvTableFiles::nodeTableElement(node.child(i));
        if (element)
            table.AddElement(element->Description + u'=' + element->Code,
                             std::make_unique<THL7TableElement>(*element));
    }
}

}  // namespace

// ---- table trees ------------------------------------------------------------------------------------

QvTableNodeData::QvTableNodeData(std::unique_ptr<THL7Table> table) : table_(std::move(table)) {
    if (!table_)
        table_ = std::make_unique<THL7Table>();
}

THL7Table* QvTableFiles::nodeTable(const QvTreeNode* node) {
    auto* data = node ? dynamic_cast<QvTableNodeData*>(node->data()) : nullptr;
    return data ? &data->table() : nullptr;
}

THL7TableElement* QvTableFiles::nodeTableElement(const QvTreeNode* node) {
    auto* data = node ? dynamic_cast<QvTableElementNodeData*>(node->data()) : nullptr;
    return data ? &data->element : nullptr;
}

QString QvTableFiles::tableNodeText(const THL7Table& table) { return table.TID + QStringLiteral(" - ") + table.Name; }

QString QvTableFiles::tableElementNodeText(const THL7TableElement& element) {
    return element.Code + QStringLiteral(" - ") + element.Description;
}

QString QvTableFiles::placeholderTableName() { return QStringLiteral("?????"); }

QvTreeNode* QvTableFiles::addTableNode(QvTree& tree, std::unique_ptr<THL7Table> table, bool codes) {
    auto* data = new QvTableNodeData(std::move(table));
    QvTreeNode* node = tree.addChild(nullptr, QvTableFiles::tableNodeText(data->table()), data);
    if (!codes)
        return node;
    const THL7Table& t = data->table();
    for (int i = 0; i < t.ElementCount(); ++i) {
        const THL7TableElement& element = *t.Element(i);
        if (!element.Code.isEmpty())
            tree.addChild(node, QvTableFiles::tableElementNodeText(element), new QvTableElementNodeData(element));
    }
    return node;
}

void QvTableFiles::clearTableTree(QvTree& tree) {
    // Detached from their nodes first, so that clearing the tree never reaches a deleted object.
    std::vector<std::unique_ptr<QvNodeData>> owned;
    tree.forEach([&](QvTreeNode* node) {
        if (node->data())
            owned.emplace_back(node->data());
        node->setData(nullptr);
    });
    tree.clear();
}

// ---- table files ------------------------------------------------------------------------------------

QvStorageRef QvTableFiles::open(const QString& path) { return OpenStorageFile(path); }

QvStorageRef QvTableFiles::create(const QString& path) {
    QvStorageRef root = CreateStorageFile(path);
    if (root) {
        QStringList none;
        SaveListToStream(root, kIndexStream, none);
    }
    return root;
}

QList<QvTableIndexEntry> QvTableFiles::readTableIndex(const QvStorageRef& file) {
    if (!file)
        return {};
    QStringList lines;
    LoadListFromStream(file, kIndexStream, lines);
    QList<QvTableIndexEntry> entries;
    QSet<QString> listed;  // element names compare without case
    for (const QString& line : std::as_const(lines)) {
        const QvTableIndexEntry entry{GetNamePart(line), FormatTableId(GetValuePart(line))};
        if (entry.name.isEmpty() || entry.id.isEmpty() || listed.contains(entry.id.toUpper()))
            continue;
        if (!TableExists(file, entry.id))
            continue;
        listed.insert(entry.id.toUpper());
        entries.append(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const QvTableIndexEntry& a, const QvTableIndexEntry& b) {
        return a.id.compare(b.id, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

void QvTableFiles::loadTableTree(const QvStorageRef& file, QvTree& tree) {
    QvTableFiles::clearTableTree(tree);
    tree.beginUpdate();
    for (const QvTableIndexEntry& entry : QvTableFiles::readTableIndex(file)) {
        std::unique_ptr<THL7Table> table;
        try {
            if (!LoadTable(file, entry.id, table))
                continue;
        } catch (const QvStorageError&) {
            continue;  // the storage layer has named the broken table; the others still load
        }
        QvTableFiles::addTableNode(tree, std::move(table), true);
    }
    tree.endUpdate();
}

bool AllLocalTablesNamed(const QvTree& tree, QvTreeNode** unnamed) {
    for (int i = 0; i < tree.topLevelCount(); ++i) {
        auto* data = dynamic_cast<QvTableNodeData*>(tree.topLevel(i)->data());
        if (data && !data->mainLibMember && data->table().Name == QvTableFiles::placeholderTableName()) {
            if (unnamed)
                *unnamed = tree.topLevel(i);
            return false;
        }
    }
    return true;
}

bool SaveTableTree(const QvTree& tree, const QvStorageRef& storage) {
    if (tree.isEmpty())
        return true;
    if (!storage)
        return false;
    QStringList index;
    bool everyTable = true;
    for (int i = 0; i < tree.topLevelCount(); ++i) {
        QvTreeNode* node = tree.topLevel(i);
        THL7Table* table = QvTableFiles::nodeTable(node);
        if (!table)
            continue;
        rebuildCodes(*table, *node);
        table->TID = FormatTableId(table->TID);
        table->SaveToStorage(storage, table->TID);
        // The storage layer refuses an id that cannot name an element; "index" must not list it.
        if (!TableExists(storage, table->TID)) {
            everyTable = false;
            continue;
        }
        index.append(QvText::oneLine(table->Name) + u'=' + table->TID);
    }
    DeleteStorageElement(storage, kIndexStream);
    SaveListToStream(storage, kIndexStream, index);
    return everyTable;
}

bool QvTableFiles::save(const QString& path, const QvTree& tree) {
    QvStorageRef root;
    try {
        root = QvCompoundFile::create(path);
    } catch (const QvStorageError&) {
        refuse(QStringLiteral("Unable to create storage file"));
        return false;
    }
    const bool everyTable = SaveTableTree(tree, root);
    try {
        root->commit();
    } catch (const QvStorageError& e) {
        QvPrompter::current().showMessage(QStringLiteral("Storage File Save Error: ") + e.message());
        return false;
    }
    return everyTable;
}

// ---- master tables ----------------------------------------------------------------------------------

QvMasterTables& QvMasterTables::program() {
    static QvMasterTables tables;
    return tables;
}

QString QvMasterTables::newWorkingCopyName(const QString& master) const {
    const QString path = UniqueTempFileName(libraryFolder(settings), ExtractFileTitle(master) + QStringLiteral("Copy"));
    recordTemp(settings, path);
    return path;
}

QString QvMasterTables::OpenMasterTableCopy() {
    const QString master = masterTablePath(settings);
    const QString previous = copyPath;
    copyPath = newWorkingCopyName(master);
    CopyFileContents(master, copyPath);
    qCDebug(lcTables) << "before get HL7 Tables ssf";
    storage.reset();
    if (previous != copyPath)  // a name freed by an outside deletion can come back
        deleteUnlessHeld(previous);
    storage = openQuiet(copyPath);
    if (!storage)
        storage = openQuiet(libraryFolder(settings) + StripPath(copyPath));
    if (!storage)
        QvPrompter::current().showMessage(cannotLocateText(master));
    return copyPath;
}

void QvMasterTables::AttachMasterTables(TMsgStats* current, TMsgStats* comparison) {
    storage.reset();
    // The headers let go of the previous copy before a new one is made, so that its file can be
    // deleted at once instead of waiting for the purge.
    for (TMsgStats* header : {current, comparison})
        if (header)
            header->HL7TableStg.reset();
    if (current) {
        current->LocalTableStg.reset();
        current->DeafaultTableStg.reset();
    }
    const QString master = masterTablePath(settings);
    if (!master.isEmpty() && QFileInfo(master).isFile())
        OpenMasterTableCopy();
    for (TMsgStats* header : {current, comparison})
        if (header)
            header->HL7TableStg = storage;
    if (current) {
        current->DeafaultTableStg = storage;
        current->MasterTableLib = StripPath(master);
    }
    // No constrained library is left installed: the menu items and the label must not say so.
    removeLibEnabled = false;
    importLibEnabled = true;
    localTablesInUse = false;
}

bool QvMasterTables::RefreshMasterTableCopy(QString& path, TMsgStats* current, TMsgStats* comparison) {
    const QString master = masterTablePath(settings);
    const QString fresh = newWorkingCopyName(master);
    CopyFileContents(master, fresh);
    QvStorageRef opened = openQuiet(fresh);
    if (!opened)
        opened = openQuiet(libraryFolder(settings) + StripPath(master));
    if (!opened) {
        QvPrompter::current().showMessage(cannotLocateText(master) + QStringLiteral("\rTable change not completed"));
        return false;
    }
    // With a constrained library installed, lookups stay with it; only the default storage moves.
    const bool constrained = current && current->LocalTableStg;
    if (current)
        current->DeafaultTableStg = opened;
    if (!constrained) {
        storage = opened;
        for (TMsgStats* header : {current, comparison})
            if (header)
                header->HL7TableStg = opened;
    }
    // Deleted after the headers moved on, so that only a copy someone else still reads stays.
    const QString previous = path;
    path = fresh;
    if (previous != fresh) {
        deleteUnlessHeld(previous);
        recordTemp(settings, previous);
    }
    return true;
}

// ---- the constrained table library ------------------------------------------------------------------

void QvMasterTables::showInstalled() {
    removeLibEnabled = true;
    importLibEnabled = false;
    localTablesInUse = true;
}

void QvMasterTables::LoadLocalTableLibrary(const QvStorageRef& profileRoot, TMsgStats* current) {
    localTablesInUse = false;
    QvStorageRef tables;
    if (TryOpenSubStorage(profileRoot, kTablesStorage, tables))
        InstallLocalTableLib(tables, current);
    else
        importLibEnabled = true;
}

bool QvMasterTables::InstallLocalTableLib(const QvStorageRef& library, TMsgStats* current) {
    const QString path = newLocalLibName(settings, current);
    QvStorageRef copy = CopyStorageToFile(library, path);
    if (!copy)
        return false;
    localLibPath = path;
    storage = copy;
    if (current) {
        current->LocalTableStg = copy;
        current->HL7TableStg = copy;
    }
    showInstalled();
    return true;
}

bool QvMasterTables::CanImportTableLibrary(const QString& path) {
    QvStorageRef root;
    QvStorageRef tables;
    const bool usable = OpenStorageFileQuiet(path, root) &&
                        (!isProfileFile(path) || TryOpenSubStorage(root, kTablesStorage, tables));
    if (!usable)
        refuse(QStringLiteral("Unable to access table library within file"));
    return usable;
}

bool QvMasterTables::ImportLocalTableLib(const QString& path, TMsgStats* current) {
    const QvStorageRef root = OpenStorageFile(path);
    if (!root)
        return false;
    const QvStorageRef library = isProfileFile(path) ? OpenSubStorage(root, kTablesStorage) : root;
    if (!library || !InstallLocalTableLib(library, current))
        return false;
    if (current)
        current->MasterTableLib = StripPath(masterTablePath(settings));
    return true;
}

bool QvMasterTables::SaveLocalTableLibrary(const QvTree& tree, TMsgStats* current, QvTreeNode** unnamed) {
    const BusyScope busy;
    if (unnamed)
        *unnamed = nullptr;
    if (tree.isEmpty()) {
        refuse(QStringLiteral("No Localized tables to save"));
        return false;
    }
    if (!AllLocalTablesNamed(tree, unnamed)) {
        refuse(QStringLiteral("All Local Tables must be named"));
        return false;
    }
    // Released before the files are deleted; a copy the default storage still reads stays for the purge.
    if (current) {
        current->LocalTableStg.reset();
        current->HL7TableStg.reset();
    }
    storage.reset();
    deleteUnlessHeld(copyPath);
    copyPath.clear();
    if (!deleteUnlessHeld(localLibPath))
        recordTemp(settings, localLibPath);

    const QString path = newLocalLibName(settings, current);
    const QvStorageRef library = CreateStorageFile(path);
    if (!library)
        return false;
    localLibPath = path;
    storage = library;
    if (current) {
        current->LocalTableStg = library;
        current->HL7TableStg = library;
        current->MasterTableLib = StripPath(masterTablePath(settings));
    }
    SaveTableTree(tree, library);
    try {
        library->commit();  // on disk now, not only when the last lookup lets go
    } catch (const QvStorageError& e) {
        QvPrompter::current().showMessage(QStringLiteral("Storage File Save Error: ") + e.message());
    }
    showInstalled();
    return true;
}

void QvMasterTables::RemoveLocalTableLib(TMsgStats* current, TMsgStats* comparison) {
    AttachMasterTables(current, comparison);
}

// The specification name comes from the profile: only letters, digits, "-" and "_" reach the name.
QString QvTableFiles::safeFileNamePart(const QString& text) {
    QString out;
    for (QChar c : text.left(kMaxNamePart)) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'-' || c == u'_';
        out += plain ? c : QChar(u'_');
    }
    return out;
}

bool QvMasterTables::isMasterTableFile(const QString& path) const {
    if (!settings || path.isEmpty() || settings->HL7Table.isEmpty())
        return false;
    const QString master = QFileInfo(settings->HL7Table).canonicalFilePath();
    return !master.isEmpty() && QFileInfo(path).canonicalFilePath() == master;
}
