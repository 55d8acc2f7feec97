/*
 * Saves and loads profile files kept in structured storage. SaveProfileFile checks that a compact
 * save is possible, locks the path, opens or creates the storage file and runs ProfileWriter. The
 * writer writes the parts in a fixed order and collects one "part=checksum" line per part into an
 * inventory, which it writes last as its own stream. Any failure discards the storage's changes.
 * Loading goes through readHeader and readTreeParts: the tree is rebuilt from the "Tree" outline
 * and one numbered node stream per node, and checksums are handed to QvReadChecksums along the
 * way. QvCarriedParts holds parts the program does not interpret, as raw streams and storages,
 * from a read to the next save.
 */
#include "engine/profile/ProfileStore.h"

#include "engine/profile/CompactProfiles.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvReadChecksums.h"
#include "engine/profile/QvValueIndex.h"
#include "model/store/Checksums.h"
#include "model/store/NamedLocks.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace P = QvProfilePart;

namespace {

const QString kLocked = QStringLiteral("File currently locked by another process. Try later");

// Ends a save whose reason has been shown already.
struct SaveStopped {};

// The prompter's busy cursor, progress bar and status text of one save or load, reset on every way out.
class BusyScope {
public:
    // Set for the lifetime of one save; the destructor clears progress and status as well, on
    // return and on exception alike.
    BusyScope() { QvPrompter::current().setBusy(true); }
    ~BusyScope() {
        QvPrompter::current().setProgress(0, 0);
        QvPrompter::current().setStatus(QString());
        QvPrompter::current().setBusy(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// The checksum of a stream is what its inventory line records.
QString streamSum(const TOleStreamPtr& stream) { return StreamChecksum(stream.get()); }

// Creates or replaces the named stream and returns the checksum of what was written.
QString writeBytes(const QvStorageRef& storage, const QString& name, const QByteArray& bytes) {
    TOleStreamPtr stream = storage->createStream(name);
    stream->write(bytes);
    return streamSum(stream);
}

QString writeList(const QvStorageRef& storage, const QString& name, QStringList lines) {
    // Empty lines are removed before the list is written, and the checksum covers the list without
    // them.
    lines.removeAll(QString());
    return writeBytes(storage, name, QvStorageLayer::listStreamBytes(lines));
}

// A part with no checksum is still listed, as "Name=" with an empty value.
void addLine(QStringList& inventory, const QString& part, const QString& sum = QString()) {
    inventory.append(part + u'=' + sum);
}

// The tree of the profile and the job's checks, for the steps below.
class ProfileWriter {
public:
    ProfileWriter(const QvStorageRef& root, const QString& path, QvProfileSaveJob& job, QStringList& inventory)
        : root_(root), path_(path), job_(job), header_(*job.header), tree_(*job.header->MsgTree), inventory_(inventory) {}

    // The order of the steps matters: the header first, the tree before the data links,
    // normalisation after the handlers' parts, and the inventory last.
    void run() {
        inventory_.clear();
        // The old inventory is removed first, so the Overall checksum below is taken over a root
        // that holds no inventory stream.
        DeleteStorageElement(root_, P::StreamIDList);
        // The header records whether the tree part is compact before it is saved, so a loader can
        // tell which tree part to read.
        header_.SetCondensedSpec(job_.compact);
        QStringList headerLines;
        header_.SaveToList(headerLines);
        addLine(inventory_, P::MsgStats, writeList(root_, P::MsgStats, headerLines));
        writeLibraries();
        // Compact nodes are removed in both modes: a full save must not leave compact nodes from
        // an earlier save behind.
        DeleteStorageElement(root_, P::CNodes);
        if (job_.compact)
            writeCompactNodes();
        else
            writeFullTree();
        QvPrompter::current().setProgress(0, 0);
        writeDataLinks();
        // Runs after the handlers and data links are written and before the queries, diagrams and
        // later parts.
        normaliseKeepingSelection();
        writeCarried(P::Queries);
        if (!addHandled(P::Diagrams))
            writeDiagrams();
        writeRepository();
        writeRelations();
        writeTables();
        writeCarried(P::Reviews);
        // Handler parts with no place of their own in the inventory are listed after every named
        // part.
        addOtherHandled();
        // Only with both a request and a registry given is the file entered in the registry.
        if (job_.registerFile && job_.registry)
            RegisterProfileFile(root_, header_, path_, *job_.registry);
        // Taken over every part written so far; the inventory written next is outside it.
        addLine(inventory_, QStringLiteral("Overall"), StorageChecksum(root_));
        writeList(root_, P::StreamIDList, inventory_);
    }

private:
    void writeLibraries() {
        // With no libraries no stream is written; the part is listed with an empty checksum.
        if (job_.libraries.isEmpty()) {
            addLine(inventory_, P::ConformanceFiles);
            return;
        }
        addLine(inventory_, P::ConformanceFiles, writeList(root_, P::ConformanceFiles, job_.libraries));
    }

    // Runs the test seam and reports any failure of one node's write as that node's index.
    template <typename Write>
    void writeNode(int index, Write&& write) {
        // The test hook runs before each node's write and may throw like the write itself. Any
        // std::exception is shown as the bare node index and ends the save as SaveStopped, so
        // SaveProfileFile shows nothing more.
        try {
            if (job_.beforeNodeWrite)
                job_.beforeNodeWrite(index);
            write();
        } catch (const std::exception&) {
            QvPrompter::current().showMessage(QString::number(index));
            throw SaveStopped{};
        }
    }

    void writeCompactNodes() {
        // A compact save lists the full tree parts with empty checksums, since it writes none.
        addLine(inventory_, P::Tree);
        addLine(inventory_, P::Nodes);
        // An earlier full save's tree would make the loader read the file as full, from old data.
        DeleteStorageElement(root_, P::Tree);
        DeleteStorageElement(root_, P::Nodes);
        // The count drives the progress bar only; stream names come from the loop index.
        const int count = tree_.count();
        // Written even without a changed element: the inventory line names the part it counts,
        // and a recount of the file must give the same line.
        const QvStorageRef compactNodes = root_->createStorage(P::CNodes);
        int index = 0;
        // The index counts every node in tree order, including the ones not written, so each
        // stream's name is its node's position in the whole tree.
        for (QvTreeNode* node = tree_.first(); node; node = node->next(), ++index) {
            const TMsgElement* element = TMsgElement::Of(node);
            // Only elements that hold a compact copy are written, and it is the copy that is
            // saved, not the element.
            if (element && element->CompactCopy()) {
                writeNode(index, [&] {
                    TOleStreamPtr stream = compactNodes->createStream(QString::number(index));
                    element->CompactCopy()->SaveToStream(*stream);
                });
            }
            QvPrompter::current().setProgress(index + 1, count);
        }
        addLine(inventory_, P::CNodes, StorageChecksum(compactNodes));
    }

    // A full save lists the compact nodes with an empty checksum, as the compact one does with the
    // full parts.
    void writeFullTree() {
        addLine(inventory_, P::CNodes);
        const int count = tree_.count();
        try {
            // The callback moves the progress bar and runs the test hook before each node;
            // writeTreeParts turns any failure into a QvNodeWriteError that carries the node's
            // index.
            const QvProfileFile::QvTreeSums sums = QvProfileFile::writeTreeParts(root_, tree_, [&](int index) {
                QvPrompter::current().setProgress(index + 1, count);
                if (job_.beforeNodeWrite)
                    job_.beforeNodeWrite(index);
            });
            addLine(inventory_, P::Tree, sums.tree);
            addLine(inventory_, P::Nodes, sums.nodes);
        } catch (const QvProfileFile::QvNodeWriteError& e) {
            QvPrompter::current().showMessage(QString::number(e.index()));
            throw SaveStopped{};
        }
    }

    // Every handler writes its parts where the data links always went: before the normalisation.
    void writeHandlerParts() {
        // Every handler writes at this point, even when the part it claims is listed later in the
        // inventory.
        for (const QvProfilePartHandler* handler : job_.handlers) {
            const QStringList names = handler->partNames();
            const QStringList lines = handler->writeParts(root_);
            // A handler that returns fewer lines than part names gets "name=" for each missing
            // line.
            for (qsizetype i = 0; i < names.size(); ++i)
                handled_.push_back({names[i], lines.value(i, names[i] + u'=')});
        }
    }

    // Adds the inventory line of a part a handler wrote; false when no handler claims the part.
    bool addHandled(const QString& part) {
        for (HandledPart& handled : handled_) {
            // Only a part not yet listed can match, so a part claimed twice is listed once here,
            // and any further line waits for addOtherHandled.
            if (!handled.listed && QvCompoundFiles::elementNameEqual(handled.name, part)) {
                inventory_ << handled.line;
                handled.listed = true;
                return true;
            }
        }
        return false;
    }

    // The lines of handlers' parts that have no place of their own in the inventory.
    void addOtherHandled() {
        // Marks every part listed, so calling this again adds nothing.
        for (HandledPart& handled : handled_) {
            if (!handled.listed)
                inventory_ << handled.line;
            handled.listed = true;
        }
    }

    void writeDataLinks() {
        writeHandlerParts();
        // Data links come only from the carried parts: a file read without them gets empty
        // inventory lines.
        const bool carried = job_.carried && job_.carried->Holds(P::DataTree);
        if (carried)
            QvPrompter::current().setStatus(QStringLiteral("Saving Data Links ..."));
        if (!addHandled(P::DataTree))
            addLine(inventory_, P::DataTree, carried ? job_.carried->WriteTo(root_, P::DataTree) : QString());
        // A handler that claims the data nodes takes them over even when the carried parts hold
        // them.
        if (addHandled(P::DataNodes))
            return;
        if (!carried) {
            addLine(inventory_, P::DataNodes);
            return;
        }
        QString nodesSum = job_.carried->WriteTo(root_, P::DataNodes);
        // WriteTo gives an empty text when the carried parts do not hold the data nodes. An empty
        // "DataNodes" storage is then created, and its checksum is listed.
        if (nodesSum.isEmpty())
            nodesSum = StorageChecksum(root_->createStorage(P::DataNodes));
        addLine(inventory_, P::DataNodes, nodesSum);
    }

    // A handler's claim comes first; otherwise the carried copy is written when there is one, else
    // the part is listed with an empty checksum.
    void writeCarried(const QString& part) {
        if (addHandled(part))
            return;
        const QString sum = job_.carried ? job_.carried->WriteTo(root_, part) : QString();
        addLine(inventory_, part, sum);
    }

    void normaliseKeepingSelection() {
        // The selection is held by a node reference across normalisation, which may rebuild the
        // tree, and is set again afterwards.
        const QvNodeRef selected(tree_.selected());
        NormaliseProfileTree(tree_, job_.consolidate);
        tree_.setSelected(selected.get());
    }

    void writeDiagrams() {
        if (job_.diagramStore.isEmpty()) {
            addLine(inventory_, P::Diagrams);
            return;
        }
        // The old diagrams are removed and a new storage is always created. When the diagram store
        // does not open, or holds no diagrams, the checksum of the empty storage is listed.
        DeleteStorageElement(root_, P::Diagrams);
        QvStorageRef diagrams = root_->createStorage(P::Diagrams);
        QvStorageRef store, stored;
        if (OpenStorageFileQuiet(job_.diagramStore, store) && TryOpenSubStorage(store, P::Diagrams, stored))
            stored->copyTo(*diagrams);
        addLine(inventory_, P::Diagrams, StorageChecksum(diagrams));
    }

    void writeRepository() {
        // Unchanged leaves whatever the file holds and adds no inventory line for the repository.
        switch (job_.repository) {
        case QvRepositorySave::Removed:
            DeleteStorageElement(root_, P::ValueRepository);
            addLine(inventory_, P::ValueRepository);
            break;
        case QvRepositorySave::WithProfile: {
            DeleteStorageElement(root_, P::ValueRepository);
            // Without a value repository an empty stream is written and listed with its checksum.
            const QByteArray outline = job_.valueRepository ? job_.valueRepository->saveOutline() : QByteArray();
            addLine(inventory_, P::ValueRepository, writeBytes(root_, P::ValueRepository, outline));
            break;
        }
        case QvRepositorySave::Unchanged:
            break;
        }
    }

    void writeRelations() {
        DeleteStorageElement(root_, P::MEValRelate);
        // The old relations are already gone, so an empty or missing relation tree leaves the part
        // out of the file and lists it with an empty checksum.
        if (!job_.relations || job_.relations->isEmpty()) {
            addLine(inventory_, P::MEValRelate);
            return;
        }
        addLine(inventory_, P::MEValRelate, writeBytes(root_, P::MEValRelate, job_.relations->saveOutline()));
    }

    void writeTables() {
        DeleteStorageElement(root_, P::Tables);
        // With no local table storage in the header the part is removed and listed empty.
        if (!header_.LocalTableStg) {
            addLine(inventory_, P::Tables);
            return;
        }
        QvStorageRef tables;
        if (!CreateSubStorageQuiet(root_, P::Tables, tables))
            return;  // the profile keeps no tables, and its inventory says nothing of them
        header_.LocalTableStg->copyTo(*tables);
        addLine(inventory_, P::Tables, StorageChecksum(tables));
    }

    QvStorageRef root_;
    QString path_;
    QvProfileSaveJob& job_;
    TMsgStats& header_;
    QvTree& tree_;
    QStringList& inventory_;
    // What the handlers wrote: each part's inventory line, and whether the inventory lists it yet.
    struct HandledPart {
        QString name;
        QString line;
        bool listed = false;
    };
    std::vector<HandledPart> handled_;
};

}  // namespace

// ---- carried parts ------------------------------------------------------------------------------------

const QStringList& QvCarriedParts::Names() {
    // The parts carried without being interpreted; names are matched against them without case.
    static const QStringList names{P::DataTree, P::DataNodes, P::Queries, P::Reviews};
    return names;
}

// A stream is read whole into bytes; a storage is read recursively, child by child, in the order
// its elements are listed.
QvCarriedParts::Element QvCarriedParts::read(const QvStorageRef& storage, const QvElementStat& stat) {
    Element element;
    element.name = stat.name;
    element.isStorage = QvStorageLayer::isSubStorage(stat);
    if (!element.isStorage) {
        element.bytes = storage->openStream(stat.name, QvStorage::Access::ReadOnly)->readAll();
        return element;
    }
    const QvStorageRef sub = storage->openStorage(stat.name);
    for (const QvElementStat& child : sub->elements())
        element.children.push_back(read(sub, child));
    return element;
}

// The mirror of read: streams and storages are created again under the same names, nested as read.
void QvCarriedParts::write(const QvStorageRef& storage, const Element& element) {
    if (!element.isStorage) {
        storage->createStream(element.name)->write(element.bytes);
        return;
    }
    const QvStorageRef sub = storage->createStorage(element.name);
    for (const Element& child : element.children)
        write(sub, child);
}

// A stream's checksum is that of its bytes; a storage's is folded from its children's checksums in
// their order, so two storages with the same children in another order can differ.
QString QvCarriedParts::checksum(const Element& element) {
    if (!element.isStorage)
        return QvChecksums::bytesChecksum(element.bytes);
    QStringList children;
    for (const Element& child : element.children)
        children << checksum(child);
    return QvChecksums::foldedChecksum(children);
}

// Replaces every part held before; with no root nothing is held. A name in the claimed list is
// skipped, because its handler reads and writes it instead.
void QvCarriedParts::ReadFrom(const QvStorageRef& root, QvReadChecksums* sums, const QStringList& claimed) {
    parts_.clear();
    if (!root)
        return;
    for (const QvElementStat& stat : root->elements()) {
        if (!Names().contains(stat.name, Qt::CaseInsensitive) || claimed.contains(stat.name, Qt::CaseInsensitive))
            continue;
        // readingPart wraps the read with the part's name, for the error it reports.
        parts_.push_back(QvProfileFile::readingPart(stat.name, [&] { return read(root, stat); }));
        // The checksum is computed from the copy just read, the same way a recount of the saved
        // part is done.
        if (sums)
            sums->addChecksum(parts_.back().name, checksum(parts_.back()));
    }
}

void QvCarriedParts::ReadPart(const QvStorageRef& root, const QString& part, QvReadChecksums* sums) {
    // Earlier copies of the part are dropped first, so reading a part again replaces it and does
    // not duplicate it.
    std::erase_if(parts_, [&](const Element& element) { return QvCompoundFiles::elementNameEqual(element.name, part); });
    for (const QvElementStat& stat : root->elements()) {
        if (!QvCompoundFiles::elementNameEqual(stat.name, part))
            continue;
        parts_.push_back(QvProfileFile::readingPart(stat.name, [&] { return read(root, stat); }));
        if (sums)
            sums->addChecksum(parts_.back().name, checksum(parts_.back()));
    }
}

bool QvCarriedParts::Holds(const QString& part) const {
    for (const Element& element : parts_)
        if (QvCompoundFiles::elementNameEqual(element.name, part))
            return true;
    return false;
}

// Writes the first held copy of the part and returns the checksum of what the root now holds under
// its name. An empty text means the part is not held, and nothing is written.
QString QvCarriedParts::WriteTo(const QvStorageRef& root, const QString& part) const {
    for (const Element& element : parts_) {
        if (!QvCompoundFiles::elementNameEqual(element.name, part))
            continue;
        write(root, element);
        if (!element.isStorage)
            return StreamChecksum(root->openStream(element.name, QvStorage::Access::ReadOnly).get());
        return StorageChecksum(root->openStorage(element.name));
    }
    return QString();
}

// ---- saving ---------------------------------------------------------------------------------------------

bool QvProfileFile::canSaveCompact(const QvTree& tree) {
    // An empty tree can always be saved compact; otherwise the first element's compact flag
    // decides.
    const TMsgElement* first = TMsgElement::Of(tree.first());
    return !first || first->CompactProfile();
}

QvSaveResult SaveProfileFile(const QString& path, bool fresh, QvProfileSaveJob& job, QStringList& inventory) {
    Q_ASSERT(job.header && job.header->MsgTree);
    // A compact save of a tree that is not yet compact first tries to mark its differences from
    // the libraries; any result other than Marked stops the save before the file is touched.
    if (job.compact && !QvProfileFile::canSaveCompact(*job.header->MsgTree) &&
        QvCompactProfiles::markCompactDifferences(*job.header->MsgTree, job.header->MsgStruct, job.libraries) !=
            QvCompactMarking::Marked) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(kCompactTreeDiffers);
        return QvSaveResult::Failed;
    }
    // The lock is taken before the file is opened, and only for the time this call waits.
    if (!TryLockPath(path, job.lockWaitMs)) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(kLocked);
        return QvSaveResult::Failed;
    }
    // Declared before the root, so the file is released before its lock.
    QvLockRelease release(path);
    QvStorageRef root = fresh ? CreateStorageFile(path) : OpenStorageFile(path);
    // A missing existing file gives NotOpened, so a caller can tell it from a failed write; a file
    // that could not be created gives Failed.
    if (!root)
        return fresh ? QvSaveResult::Failed : QvSaveResult::NotOpened;
    // Set only once the file is open, so the early returns leave the prompter's busy state alone.
    BusyScope busy;
    QvPrompter::current().setStatus(QStringLiteral("Saving ") + path + QStringLiteral("..."));
    try {
        ProfileWriter(root, path, job, inventory).run();
        // The changes reach the file only after every part and the inventory have been written.
        root->commit();
        return QvSaveResult::Saved;
    } catch (const SaveStopped&) {
    } catch (const QvStorageError& e) {
        QvPrompter::current().showMessage(QStringLiteral("Storage File Save Error: ") + e.message());
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(e.message());
    }
    // Every failure drops all the parts written in this save, so the file keeps its earlier
    // content.
    root->discardChanges();
    return QvSaveResult::Failed;
}

// ---- loading --------------------------------------------------------------------------------------------

QString QvProfileFile::restoreErrorText(const QString& reason, const QString& where, const QString& file) {
    // Example: reason "bad", an empty where and file "a.qvn" give "Error restoring message def:
    // bad\rFile: a.qvn"; a where adds its own "\roperating on:" line before the file.
    QString text = QStringLiteral("Error restoring message def: ") + reason;
    if (!where.isEmpty())
        text += QStringLiteral("\roperating on:") + where;
    return text + QStringLiteral("\rFile: ") + file;
}

void QvProfileFile::readHeader(const QvStorageRef& root, TMsgStats& header, QvReadChecksums* sums) {
    const TOleStreamPtr stream = root->openStream(P::MsgStats, QvStorage::Access::ReadOnly);
    // A stream that is missing or cannot be read leaves the error to the caller; ReadProfileStats
    // catches it as a QvError.
    header.LoadFromStream(*stream);
    if (sums)
        sums->addStream(P::MsgStats, stream->content());
    // A file whose header claims a compact tree but which holds a "Nodes" storage is read as full:
    // the full tree on the file wins over the flag.
    if (header.CondensedSpec() && root->hasElement(P::Nodes)) {
        QvStorageRef nodes;
        if (TryOpenSubStorage(root, P::Nodes, nodes))
            header.SetCondensedSpec(false);
    }
}

namespace {

// The path of the element being read; a node whose stream is missing is named by its text.
QString failedNodePath(QvTreeNode* node) {
    // An element with a name, or any element that is not the message, is named by its own path; an
    // unnamed message element and a node without an element are named by the parent's path and the
    // node's text.
    const TMsgElement* element = TMsgElement::Of(node);
    if (element && (!element->Name().isEmpty() || element->Kind() != meMsg))
        return element->GetPath(QStringLiteral("."), false);
    const TMsgElement* parent = TMsgElement::Of(node->parent());
    return parent ? parent->GetPath(QStringLiteral("."), false) + u'.' + node->text() : node->text();
}

// Typographic apostrophes of older files (0x92 and 0xB4 in their code page).
void plainApostrophes(TMsgElement& element) {
    // Both characters become a plain apostrophe; a name without them is not set again.
    QString name = element.Name();
    if (!name.contains(QChar(0x2019)) && !name.contains(QChar(0x00B4)))
        return;
    name.replace(QChar(0x2019), u'\'').replace(QChar(0x00B4), u'\'');
    element.SetName(name);
}

}  // namespace

void QvProfileFile::requireWholeLines(const QByteArray& bytes, int index) {
    // An empty stream and one ending in CR or LF pass.
    if (bytes.isEmpty() || bytes.endsWith('\n') || bytes.endsWith('\r'))
        return;
    // When the text has no line end at all, both searches give -1 and start is 0, so the whole
    // text is sampled. Example: "a\nbc" gives start 2 and the sample "bc".
    const qsizetype start = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r')) + 1;
    throw QvFormatError(QStringLiteral("Nodes stream %1 is cut short: its last line \"%2\" has no line end")
                            .arg(QString::number(index), QvText::sample(QvText::fromWin1252(bytes.mid(start)))));
}

QvProfileFile::QvTreeSums QvProfileFile::writeTreeParts(const QvStorageRef& root, const QvTree& tree,
                                                        const std::function<void(int index)>& beforeNode) {
    QvTreeSums sums;
    // The outline is written before the node streams, and each node gets its stream named by its
    // index in tree order.
    sums.tree = writeBytes(root, P::Tree, tree.saveOutline());
    QvStorageRef nodes = root->createStorage(P::Nodes);
    int index = 0;
    for (QvTreeNode* node = tree.first(); node; node = node->next(), ++index) {
        try {
            if (beforeNode)
                beforeNode(index);
            TOleStreamPtr stream = nodes->createStream(QString::number(index));
            // A node without an element still gets an empty stream, so the numbering of later
            // nodes stays in step with the outline.
            if (TMsgElement* element = TMsgElement::Of(node))
                element->SaveToStream(*stream);
        } catch (const std::exception& e) {
            // Any failure is wrapped with the node's index; the storage keeps the streams written
            // before it, and the caller decides what to do with them.
            throw QvNodeWriteError(index, QString::fromUtf8(e.what()));
        }
    }
    sums.nodes = StorageChecksum(nodes);
    return sums;
}

QvProfileFile::QvTreeRead QvProfileFile::readTreeParts(const QvStorageRef& root, QvTree& tree,
                                                       std::optional<bool> ignoreCardinalityRules, QvReadChecksums* sums,
                                                       QvTreeReadStop& stop) {
    // Only the cardinality flag is set; every other rule keeps its default.
    QvTreeReadRules rules;
    rules.ignoreCardinalityRules = ignoreCardinalityRules;
    return readTreeParts(root, tree, rules, sums, stop);
}

QvProfileFile::QvTreeRead QvProfileFile::readTreeParts(const QvStorageRef& root, QvTree& tree,
                                                       const QvTreeReadRules& rules, QvReadChecksums* sums,
                                                       QvTreeReadStop& stop) {
    // The tree is emptied first, so every return but Read leaves it empty.
    QvProfileTree::clear(tree);
    TOleStreamPtr outline;
    if (!OpenStreamQuiet(root, P::Tree, outline))
        return QvTreeRead::NoTree;
    const QByteArray outlineBytes = outline->readAll();
    // The outline stream is released before the nodes are read; only its bytes are kept, for the
    // checksum.
    outline.reset();
    try {
        tree.loadOutline(outlineBytes);
    } catch (const QvError& e) {
        stop = {e.message(), P::Tree};
        QvProfileTree::clear(tree);
        return QvTreeRead::Failed;
    }
    const int count = tree.count();
    QvPrompter::current().setProgress(0, count);
    QvStorageRef nodes;
    QStringList nodeSums;
    int index = 0;
    QvTreeNode* node = tree.first();
    try {
        // A tree with no nodes does not open the "Nodes" storage at all, and no checksum is added
        // for it below.
        if (count > 0) {
            // With this rule a missing "Nodes" storage, or a missing stream, leaves that node
            // without an element; without it the storage must open.
            if (rules.missingStreamLeavesNode)
                nodes = OpenSubStorage(root, P::Nodes);
            else
                nodes = root->openStorage(P::Nodes);
        }
        // Each node's stream is found by its name: a file that lost one stream is refused rather
        // than read with every later element on the wrong node.
        for (; node; node = node->next(), ++index) {
            if (rules.missingStreamLeavesNode && (!nodes || !nodes->hasElement(QString::number(index))))
                continue;
            // Each node read gets a TMEField, attached before the stream is read, so
            // LoadFromStreamAt receives the element's node and failedNodePath finds it.
            auto* element = new TMEField;
            node->setData(element);
            TOleStreamPtr stream = nodes->openStream(QString::number(index), QvStorage::Access::ReadOnly);
            // Checked before the element reads it, so that a cut stream's node is named by its place.
            requireWholeLines(stream->content(), index);
            element->LoadFromStreamAt(*stream, node);
            // One checksum per stream read, in tree order; skipped nodes add none.
            if (sums)
                nodeSums << QvChecksums::bytesChecksum(stream->content());
            // The program's working flag replaces the stored one; its setter would apply the
            // cardinality rules and change stored cardinalities.
            if (rules.ignoreCardinalityRules)
                element->StoreIgnoreCardinalityRules(*rules.ignoreCardinalityRules);
            plainApostrophes(*element);
            // Runs after the flag and the name are set, so the callback sees the element as it
            // will stay.
            if (rules.afterRead)
                rules.afterRead(*element);
            QvPrompter::current().setProgress(index + 1, count);
        }
    } catch (const QvError& e) {
        QvPrompter::current().setProgress(0, 0);
        // The node being read when the error came; it is null only for a tree with no nodes.
        const QString where = node ? failedNodePath(node) : QString();
        stop = {e.message(), where + QStringLiteral(" Node#: ") + QString::number(index) + QStringLiteral(" of ") +
                                 QString::number(count)};
        // A partly read tree is not kept: the tree is emptied along with its elements.
        QvProfileTree::clear(tree);
        return QvTreeRead::Failed;
    }
    if (sums) {
        sums->addStream(P::Tree, outlineBytes);
        // The streams of the tree's nodes are what a save writes into "Nodes", so they are what its
        // checksum covers.
        if (nodes)
            sums->addStorage(P::Nodes, nodeSums);
    }
    return QvTreeRead::Read;
}

bool LoadFullTree(const QvStorageRef& root, QvTree& tree, bool consolidate, std::optional<bool> ignoreCardinalityRules,
                  QvReadChecksums* sums) {
    // Used only in the messages below.
    const QString file = root->file().path();
    QvProfileFile::QvTreeReadStop stop;
    switch (QvProfileFile::readTreeParts(root, tree, ignoreCardinalityRules, sums, stop)) {
    case QvProfileFile::QvTreeRead::NoTree:
        QvPrompter::current().showMessage(QStringLiteral("Corrupted Message File\rThe profile tree \"Tree\" is missing.\rFile: ") +
                               file);
        return false;
    case QvProfileFile::QvTreeRead::Failed:
        QvPrompter::current().showMessage(QvProfileFile::restoreErrorText(stop.reason, stop.where, file));
        return false;
    case QvProfileFile::QvTreeRead::Read:
        break;
    }
    // Normalised only after a complete read.
    NormaliseProfileTree(tree, consolidate);
    QvPrompter::current().setProgress(0, 0);
    QvPrompter::current().setStatus(QString());
    return true;
}

bool WriteElementTree(const QvStorageRef& storage, const QvTree& tree, bool quiet,
                      const std::function<void(int index)>& beforeNode) {
    try {
        QvProfileFile::writeTreeParts(storage, tree, beforeNode);
        return true;
    } catch (const QvProfileFile::QvNodeWriteError& e) {
        // A tree missing one element would read back with every later element one node off, or
        // not at all: nothing of it is left.
        DeleteStorageElement(storage, P::Nodes);
        DeleteStorageElement(storage, P::Tree);
        if (!quiet)
            QvPrompter::current().showMessage(QString::number(e.index()));
        return false;
    }
}

bool ReadElementTree(const QvStorageRef& storage, QvTree& tree, bool quiet, bool ignoreCardinalityRules) {
    QvProfileFile::QvTreeReadStop stop;
    // The bool becomes an optional that always holds a value, so every element read takes the
    // given flag.
    switch (QvProfileFile::readTreeParts(storage, tree, ignoreCardinalityRules, nullptr, stop)) {
    case QvProfileFile::QvTreeRead::NoTree:
        if (!quiet)
            QvPrompter::current().showMessage(QStringLiteral("Corrupted Message File"));
        return false;
    case QvProfileFile::QvTreeRead::Failed:
        if (!quiet)
            QvPrompter::current().showMessage(QStringLiteral("Error restoring message def: ") + stop.reason +
                                   QStringLiteral("\roperating on:") + stop.where);
        return false;
    case QvProfileFile::QvTreeRead::Read:
        break;
    }
    // No consolidation here, unlike LoadFullTree, where the caller chooses.
    NormaliseProfileTree(tree, false);
    QvPrompter::current().setProgress(0, 0);
    return true;
}

bool LoadCompactTree(const QvStorageRef& root, QvTree& tree, const QStringList& libraries, const QString& structure,
                     const TMsgStats* header, bool consolidate, QvReadChecksums* sums) {
    // The compact loader reports its own failures; this adds the normalisation and the prompter
    // reset.
    if (!LoadCompactProfile(root, tree, structure, libraries, header, sums))
        return false;
    NormaliseProfileTree(tree, consolidate);
    QvPrompter::current().setProgress(0, 0);
    QvPrompter::current().setStatus(QString());
    return true;
}

bool QvProfileFile::readOutlineStream(const QvStorageRef& root, const QString& name, QvTree& tree, QvReadChecksums* sums) {
    TOleStreamPtr stream;
    // A missing stream empties the tree and is recorded as unreadable; an outline that fails to
    // load throws to the caller.
    if (!OpenStreamQuiet(root, name, stream)) {
        tree.clear();
        if (sums)
            sums->addUnreadable(name);
        return false;
    }
    const QByteArray bytes = stream->readAll();
    tree.loadOutline(bytes);
    if (sums)
        sums->addStream(name, bytes);
    return true;
}

bool QvProfileFile::readValueRepository(const QvStorageRef& root, QvTree& values, QvValueIndex& index,
                                        QvReadChecksums* sums) {
    if (!QvProfileFile::readOutlineStream(root, P::ValueRepository, values, sums))
        return false;
    // An empty repository is removed from the file and treated as absent.
    if (values.isEmpty()) {
        DeleteStorageElement(root, P::ValueRepository);
        return false;
    }
    // The index is built only from a read, non-empty tree.
    IndexValueTree(values, index);
    return true;
}

bool QvProfileFile::readValueRelations(const QvStorageRef& root, QvTree& relations, const QvTree& profile,
                                       QvReadChecksums* sums) {
    if (!QvProfileFile::readOutlineStream(root, P::MEValRelate, relations, sums))
        return false;
    if (relations.isEmpty()) {
        DeleteStorageElement(root, P::MEValRelate);
        return false;
    }
    // The relations are linked to the profile from their first node.
    LinkTreeToProfile(profile, relations.first());
    return true;
}

std::unique_ptr<TMsgStats> ReadProfileStats(const QString& path, QString* registry) {
    QvStorageRef root;
    auto header = std::make_unique<TMsgStats>();
    // A file that does not open, or whose header does not read, gives the same message and a null
    // result.
    bool read = OpenStorageFileQuiet(path, root);
    if (read) {
        try {
            QvProfileFile::readHeader(root, *header);
        } catch (const QvError&) {
            read = false;
        }
    }
    if (!read) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("File: ") + path + QStringLiteral("\ris not a well formed .QVN file."));
        return nullptr;
    }
    // The file is registered only after its header has been read.
    if (registry)
        RegisterProfileFile(root, *header, path, *registry);
    return header;
}

// ---- document helpers -----------------------------------------------------------------------------------

QString QvProfileFile::missingSpecificationItems(const QvSpecificationCheck& check) {
    // Example: an empty name and an empty message type give "\rSpecification Name\rMessage Type".
    // The tree and encoding lines carry no CR of their own, and an empty text means nothing is
    // missing.
    QString missing;
    if (check.specName.isEmpty())
        missing += QStringLiteral("\rSpecification Name");
    // Any of ':', '\\', ',' or '/' in the name is reported; the name would be part of a file name.
    if (check.specName.contains(u':') || check.specName.contains(u'\\') || check.specName.contains(u',') ||
        check.specName.contains(u'/'))
        missing += QStringLiteral("\r\rINVALID CHARACTERS IN SPECIFICATION NAME\r");
    if (check.msgType.isEmpty())
        missing += QStringLiteral("\rMessage Type");
    if (check.msgStruct.isEmpty())
        missing += QStringLiteral("\rMessage Structure");
    if (check.treeEmpty)
        missing += QStringLiteral("No elements in message tree");
    if (check.encodeList.isEmpty())
        missing += QStringLiteral("No Encoding defined");
    return missing;
}

QString QvProfileFile::proposedFileName(const QString& profilePath, bool nameChanged, const QString& specName,
                                        const QString& msgType, const QString& eventType, const QString& orderControl) {
    // An existing profile keeps its file name unless its name has changed. Example: spec "S", type
    // "ADT", event "A01" and no order control give "S-ADT_A01", with no extension.
    if (!profilePath.isEmpty() && !nameChanged)
        return QFileInfo(profilePath).fileName();
    QString name = specName + u'-' + msgType;
    if (!eventType.isEmpty())
        name += u'_' + eventType;
    if (!orderControl.isEmpty())
        name += u'_' + orderControl;
    return name;
}

bool CompactWithBackup(const QString& path, int lockWaitMs) {
    // A read-only file, or a lock that is not taken within the wait, gives false before anything
    // is done.
    if (QvCompoundFile::isReadOnlyFile(path) || !TryLockPath(path, lockWaitMs))
        return false;
    // Held until the return, so the lock covers the whole compaction.
    QvLockRelease release(path);
    return CompactStorageFile(path, false);
}

QString lockedProfileText(const QString& path, int lockWaitMs) {
    // The wait is rounded up to whole seconds: 1500 ms gives 2, 1000 gives 1, and 0 gives 0.
    return QStringLiteral("File: %1\ris locked by another process, which still held it after %2 seconds. Try later")
        .arg(path, QString::number((lockWaitMs + 999) / 1000));
}

QString QvProfileFile::restoredBackupPath(const QString& backupPath) {
    const QFileInfo info(backupPath);
    // Only the suffix "~mcf" (any case) maps to ".mcf"; every other backup maps to ".qvn".
    // Example: "dir/p.~mcf" gives "dir/p.mcf", and "dir/p.x.bak" gives "dir/p.x.qvn".
    const QString extension = info.suffix().compare(QStringLiteral("~mcf"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral(".mcf")
                                  : QStringLiteral(".qvn");
    return info.path() + u'/' + info.completeBaseName() + extension;
}

QString QvProfileFile::restoreBackupFile(const QString& backupPath) {
    const QString target = QvProfileFile::restoredBackupPath(backupPath);
    // One rename replaces the file: it is never deleted before the backup has taken its place.
    if (::rename(QFile::encodeName(backupPath).constData(), QFile::encodeName(target).constData()) != 0) {
        // The system's error text for errno is shown, and an empty path tells the caller the
        // backup stays where it was.
        QvPrompter::current().showMessage(QStringLiteral("Unable to restore ") + backupPath + QStringLiteral(": ") +
                               QvFiles::errnoText(errno));
        return QString();
    }
    return target;
}

// ---- diagram store --------------------------------------------------------------------------------------

QString QvProfileFile::createDiagramStore(TQVNSettings& settings, TMsgStats* header) {
    // The name is recorded in the settings before the file is created, so it is recorded even when
    // creation fails.
    const QString path = UniqueTempFileName(settings.ProjectDir, QStringLiteral("tmp"));
    settings.RecordTempFile(path);
    QvStorageRef store = CreateStorageFile(path);
    if (!store)
        return QString();
    try {
        // Without a header the store holds no profile header, only what is copied into it later.
        if (header)
            header->SaveToStorage(store);
        store->commit();
    } catch (const QvStorageError&) {
        // An empty path means the store could not be made, though its name is still recorded in
        // the settings.
        return QString();  // the storage layer has shown why
    }
    return path;
}

// Replaces the store's diagrams with the profile's. It returns false, leaving the store untouched,
// when the profile holds no diagrams or the store does not open.
bool QvProfileFile::copyDiagramsToStore(const QvStorageRef& profileRoot, const QString& storePath) {
    QvStorageRef diagrams, store;
    if (!TryOpenSubStorage(profileRoot, P::Diagrams, diagrams) || !OpenStorageFileQuiet(storePath, store))
        return false;
    DeleteStorageElement(store, P::Diagrams);
    // The old diagrams are already gone, so a failed creation leaves the store with none.
    QvStorageRef copy = CreateSubStorage(store, P::Diagrams);
    if (!copy)
        return false;
    CopyStorageTo(diagrams, copy);
    return true;
}
