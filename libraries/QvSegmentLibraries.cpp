/*
 * Holds the rules behind the segment library windows, with no widgets involved. QvConfSelLists
 * moves conformance libraries between a sorted list of available libraries and an ordered list of
 * chosen ones. QvSegmentSearch finds the folder's libraries that hold a named segment.
 * QvSegmentSelector turns ticked library segments into a selected list and inserts that list into
 * a profile tree. The remaining functions preview one library segment, save the profile as a
 * library and assign libraries to segment nodes. Every piece keeps its state in public or member
 * lists that the caller reads between calls, and user messages and beeps go through
 * QvPrompter::current().
 */
#include "libraries/QvSegmentLibraries.h"

#include "engine/profile/ElementInsertion.h"
#include "engine/profile/QvProfileTree.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/library/LibraryRecords.h"
#include "model/library/THL7Table.h"
#include "model/store/QvShellOp.h"
#include "model/store/StorageLayer.h"
#include "platform/QvCompoundFile.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Keeps only the file name, so two paths in different folders that end in the same file name count
// as the same library wherever lists compare or show names.
QString libFileName(const QString& path) { return QFileInfo(path).fileName(); }

QStringList libFileNames(const QList<TMsgLib>& items) {
    QStringList out;
    for (const TMsgLib& item : items)
        out << libFileName(item.Path);
    return out;
}

void tellUser(const QString& text) { QvPrompter::current().showMessage(text); }

// The beep comes before the message, so the sound marks the refusal while the message is still up.
void refuseWithBeep(const QString& text) {
    QvPrompter::current().beep();
    tellUser(text);
}

// A node that carries no TMsgElement counts as a non-segment instead of failing.
bool isSegmentNode(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    return e && e->Kind() == meSeg;
}

}  // namespace

// ---- the selection window's lists ------------------------------------------------------------------

void QvConfSelLists::fill(const QStringList& available, const QStringList& chosen) {
    // Replaces both lists completely, so calling fill again drops any earlier moves.
    left_.clear();
    right_.clear();
    // Each available entry goes through addLeft to keep the left list sorted: "b.mcf=2" followed
    // by "A.mcf=1" gives A.mcf then b.mcf.
    for (const QString& entry : available)
        addLeft({QvLibraryFiles::libraryLinePath(entry), QvLibraryFiles::libraryLineIdentity(entry)});
    // Chosen lines keep their given order, which is the priority order, and a line whose path part
    // is empty is skipped.
    for (const QString& line : chosen) {
        const QString path = QvLibraryFiles::libraryLinePath(line);
        if (!path.isEmpty())
            right_.append({path, QvLibraryFiles::libraryLineIdentity(line)});
    }
}

QStringList QvConfSelLists::leftTexts() const { return libFileNames(left_); }

QStringList QvConfSelLists::rightTexts() const { return libFileNames(right_); }

// The left list keeps itself sorted as the user sees it: by file name, without case.
void QvConfSelLists::addLeft(const TMsgLib& item) {
    const QString name = libFileName(item.Path);
    // Looks for the first item whose name sorts after the new one, and the new item goes in front
    // of it, so equal names go after the existing ones. Left [a, c] plus B finds c at index 1 and
    // gives a, B, c.
    const auto at = std::find_if(left_.begin(), left_.end(), [&name](const TMsgLib& other) {
        return libFileName(other.Path).compare(name, Qt::CaseInsensitive) > 0;
    });
    left_.insert(at, item);
}

int QvConfSelLists::include(QList<int> rows) {
    // Rows are walked from the highest down, so takeAt on a higher row cannot shift a lower row
    // that is still waiting to be taken. Rows {1,3} take 3 first, then 1.
    std::sort(rows.begin(), rows.end());
    // The smallest selected row is kept from before any removal, because it becomes the row
    // selected afterwards.
    const int first = rows.isEmpty() ? 0 : rows.first();
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (*row < 0 || *row >= left_.size())
            continue;
        const TMsgLib item = left_.takeAt(*row);
        // An item whose file name the right list already shows still leaves the left list but is
        // not added a second time.
        if (!rightTexts().contains(libFileName(item.Path)))
            right_.append(item);
    }
    // Clamps to the shortened list. If five rows {3,4} are taken, three remain, so first=3 becomes
    // min(3,2)=2.
    return left_.isEmpty() ? -1 : std::min(first, int(left_.size()) - 1);
}

int QvConfSelLists::exclude(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    const int first = rows.isEmpty() ? 0 : rows.first();
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (*row < 0 || *row >= right_.size())
            continue;
        const TMsgLib item = right_.takeAt(*row);
        // Returning items go through addLeft, so the left list stays sorted no matter what order
        // the right list was in.
        if (!leftTexts().contains(libFileName(item.Path)))
            addLeft(item);
    }
    return right_.isEmpty() ? -1 : std::min(first, int(right_.size()) - 1);
}

void QvConfSelLists::includeAll() {
    // Unlike include, this does no duplicate-name check and appends in the left list's sorted
    // order.
    right_.append(left_);
    left_.clear();
}

void QvConfSelLists::excludeAll() {
    // Every item is inserted again through addLeft, so the left list stays sorted. As in
    // includeAll, no duplicate check is made.
    for (const TMsgLib& item : std::as_const(right_))
        addLeft(item);
    right_.clear();
}

int QvConfSelLists::move(int row, int step) {
    const int to = row + step;
    // A move past either end leaves the list alone and returns the same row. Row 0 with step -1
    // returns 0.
    if (row < 0 || row >= right_.size() || to < 0 || to >= right_.size())
        return row;
    right_.move(row, to);
    return to;
}

QvConfSelLists::Buttons QvConfSelLists::buttons() const {
    Buttons b;
    b.include = b.includeAll = !left_.isEmpty();
    b.exclude = b.excludeAll = !right_.isEmpty();
    // Up and down depend only on there being two or more chosen rows, not on which row is
    // selected.
    b.up = b.down = right_.size() > 1;
    return b;
}

QList<std::pair<QString, QString>> QvConfSelLists::chosen() const {
    QList<std::pair<QString, QString>> out;
    for (const TMsgLib& item : right_)
        out.append({libFileName(item.Path), item.LibID});
    return out;
}

// ---- the segment search ---------------------------------------------------------------------------

QvSegmentSearch::QvSegmentSearch(const QString& libraryFolder) : LibraryFolder(libraryFolder) {
    // If listing fails, Libraries stays empty. Files that do not open are left out, and each kept
    // file gives a "name=LibID" line read from its "LibID" stream.
    const auto files = ListFiles(libraryFolder, QStringLiteral("*.mcf"));
    if (!files)
        return;
    for (const QString& path : *files) {
        QvStorageRef root;
        if (OpenStorageFileQuiet(path, root))
            Libraries << libFileName(path) + u'=' + ReadStreamString(root, QStringLiteral("LibID"));
    }
}

QStringList QvSegmentSearch::shown() const {
    // Found lines are full paths with "=identity" attached, so only the file-name part is shown.
    QStringList out;
    for (const QString& line : Found)
        out << libFileName(QvLibraryFiles::libraryLinePath(line));
    return out;
}

QList<int> QvSegmentSearch::search(const QString& text) {
    QList<int> added;
    // An empty search text returns no rows and leaves Found untouched.
    if (text.isEmpty())
        return added;
    for (const QString& entry : std::as_const(Libraries)) {
        const QString name = QvLibraryFiles::libraryLinePath(entry);
        QvStorageRef root;
        try {
            // Each library is opened as a snapshot from LibraryFolder plus its file name. A
            // storage error beeps, names the file and moves on to the next library.
            root = QvCompoundFile::openSnapshot(LibraryFolder + name);
        } catch (const QvStorageError& e) {
            refuseWithBeep(QStringLiteral("Unable to access seg library \"") + name + QStringLiteral("\"\rError: ") + e.message());
            continue;
        }
        for (const QvElementStat& element : root->elements()) {
            // Only sub-storages whose name equals the text, ignoring case, count. Once a library's
            // file name is shown, its later matches and any repeat search are skipped, so each
            // library appears at most once.
            if (!QvStorageLayer::isSubStorage(element) || element.name.compare(text, Qt::CaseInsensitive) != 0 ||
                shown().contains(name))
                continue;
            // Rows are appended after any earlier results. If Found held two rows and one library
            // matches, added is {2}.
            Found << LibraryFolder + entry;
            added << int(Found.size()) - 1;
        }
    }
    return added;
}

void QvSegmentSearch::clear() { Found.clear(); }

bool QvSegmentSearch::addToConformanceList(const QList<int>& rows, QStringList& activeLibraryList) {
    if (rows.isEmpty()) {
        tellUser(QStringLiteral("Select one or more libraries to add to the list"));
        return false;
    }
    // Both texts collect one "name, " per row, and only the parts that received names are shown.
    QString added = QStringLiteral("Added: ");
    QString listed = QStringLiteral("Already on list: ");
    bool anyAdded = false;
    bool anyListed = false;
    for (int row : rows) {
        const QString line = Found.value(row);
        const QString name = libFileName(QvLibraryFiles::libraryLinePath(line)) + QStringLiteral(", ");
        if (activeLibraryList.contains(line)) {
            listed += name;
            anyListed = true;
        } else {
            activeLibraryList.append(line);
            added += name;
            anyAdded = true;
        }
    }
    // The lines are joined with "\r". The method returns true even when every row was already on
    // the list.
    QString message = QStringLiteral("Conformance list activity: \r");
    if (anyAdded)
        message += QStringLiteral("  ") + added.chopped(1);
    if (anyListed)
        message += QStringLiteral("\r  ") + listed.chopped(1);
    tellUser(message);
    return true;
}

// ---- the segment selector ---------------------------------------------------------------------------

int QvSegmentSelector::buildTabs() {
    int made = 0;
    // Every entry is cut to its path on each call, but a tab is made only for indexes past
    // LibraryEntries. Existing tabs and their ticks survive, and tabs match LibraryFiles by index.
    // With two tabs and three files, one tab is made and 1 is returned.
    for (int i = 0; i < LibraryFiles.size(); ++i) {
        LibraryFiles[i] = QvLibraryFiles::libraryLinePath(LibraryFiles.at(i));
        if (i < LibraryEntries.size())
            continue;
        QvSegmentLibraryTab tab;
        tab.path = LibraryFiles.at(i);
        ListSubStorages(tab.path, tab.segments);
        TDTFileID link;
        // The data type library name is filled only when the "DatatypeFile" link loads; otherwise
        // it stays empty.
        if (link.LoadFromLibraryFile(tab.path, QStringLiteral("DatatypeFile"), LibraryFolder))
            tab.datatypeLibrary = libFileName(link.FilePath());
        // Gives one empty state per segment, because setTicked and takeTicked index states and
        // segments in parallel.
        for (qsizetype s = 0; s < tab.segments.size(); ++s)
            tab.states << QString();
        LibraryEntries << tab;
        ++made;
    }
    return made;
}

void QvSegmentSelector::setTicked(int tab, int segment, bool ticked) {
    if (tab < 0 || tab >= LibraryEntries.size() || segment < 0 || segment >= LibraryEntries[tab].states.size())
        return;
    // This also overwrites a "D" state, which is how removeSelected frees a segment.
    LibraryEntries[tab].states[segment] = ticked ? QStringLiteral("C") : QString();
}

void QvSegmentSelector::takeTicked() {
    for (int t = 0; t < LibraryEntries.size(); ++t) {
        QvSegmentLibraryTab& tab = LibraryEntries[t];
        for (int s = 0; s < tab.states.size(); ++s) {
            // Only ticked "C" entries move. Changing them to "D" stops a second takeTicked from
            // adding them again.
            if (tab.states.at(s) != u"C")
                continue;
            // The tab and segment indexes are kept so that removeSelected can reset the exact
            // state later.
            Selected.append({tab.segments.at(s), t, s});
            tab.states[s] = QStringLiteral("D");
        }
    }
}

void QvSegmentSelector::removeSelected(int row) {
    if (row < 0 || row >= Selected.size())
        return;
    const QvSelectedSegment item = Selected.takeAt(row);
    setTicked(item.tab, item.segment, false);
}

int QvSegmentSelector::moveSelected(int row, int step) {
    if (row < 0 || row >= Selected.size())
        return -1;
    // A bad source row returns -1, while a target past either end returns the row unchanged.
    const int to = row + step;
    if (to < 0 || to >= Selected.size())
        return row;
    Selected.move(row, to);
    return to;
}

QvTreeNode* QvSegmentSelector::addSelected(QvTree& tree, bool ignoreCardinalityRules) {
    QvTreeNode* last = nullptr;
    for (const QvSelectedSegment& item : std::as_const(Selected)) {
        QvSegmentInsertion insertion;
        insertion.tree = &tree;
        insertion.reference = InsertAfter.get();
        insertion.mnemonic = item.name;
        insertion.ignoreCardinalityRules = ignoreCardinalityRules;
        insertion.mainTree = true;
        const QvSegmentInserted added =
            InsertSegmentFromLibrary(insertion, LibraryEntries.value(item.tab).path + u'=');
        // The next segment follows this one, also when this one has repetitions after it.
        if (added.node) {
            InsertAfter = QvNodeRef(added.node);
            last = added.node;
        }
    }
    // The list is emptied even when insertions fail, and the taken segments keep their "D" state.
    // If nothing was inserted, the return value is null.
    Selected.clear();
    return last;
}

QvTreeNode* ShowLibrarySegment(QvTree& scratch, const QString& libraryPath, const QString& segment) {
    // A temporary group element "top" is the reference node the segment goes after. Deleting it
    // with its elements afterwards leaves only the inserted segment in scratch.
    QvProfileTree::clear(scratch);
    auto* top = new TMsgElement;
    top->SetKind(meGrp);
    QvTreeNode* topNode = scratch.addChild(nullptr, QStringLiteral("top"), top);
    top->SetTreeNode(topNode);
    QvSegmentInsertion insertion;
    insertion.tree = &scratch;
    insertion.reference = topNode;
    insertion.mnemonic = segment;
    const QvNodeRef shown(InsertSegmentFromLibrary(insertion, libraryPath + u'=').node);
    QvProfileTree::deleteNodeAndElements(scratch, topNode);
    // shown is tested only after top has been deleted, so the result is null unless a segment node
    // remains.
    if (!shown)
        return nullptr;
    // A kept repetition of the library ("NTE_1") is marked like a repetition.
    if (segment.contains(u'_'))
        shown->setStateIndex(3);
    // The segment's descendants get the same image when they are repetitions or their names
    // contain "_".
    scratch.forEach([](QvTreeNode* node) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (e && (e->IsRep() || e->Name().contains(u'_')))
            node->setStateIndex(3);
    });
    return shown.get();
}

// ---- the library made from the open profile --------------------------------------------------------

QStringList QvProfileLibrary::versions(const QvStorageRef& tables) {
    std::unique_ptr<THL7Table> table;
    QStringList codes;
    // A null storage or a table that fails to load gives an empty list.
    if (!tables || !LoadTable(tables, QStringLiteral("0104"), table))
        return codes;
    for (int i = 0; i < table->ElementCount(); ++i)
        codes << table->ElementLine(i).section(u'=', 1, 1);
    return codes;
}

std::unique_ptr<TDTFileID> QvProfileLibrary::firstLibraryLink(const QStringList& activeLibraryList,
                                                              const QString& libDir) {
    // Only the first active library is consulted. An empty list gives a default-constructed
    // TDTFileID.
    if (activeLibraryList.isEmpty())
        return std::make_unique<TDTFileID>();
    return ReadLibraryDatatypeFile(QvLibraryFiles::libraryLinePath(activeLibraryList.first()), libDir);
}

bool QvProfileLibrary::save(const QString& path, const QvTree& tree, TDTFileID link, const QString& version) {
    // link arrives by value, so the version change affects this copy only and never the caller's
    // object.
    if (!version.isEmpty())
        link.SetVersion(version);
    if (!QvLibraryFiles::writeSegmentLibraryFile(path, tree, nullptr, &link, true))
        return false;
    // The beep and the saved message come only after the write succeeds. A failed write returns
    // false with no further message here.
    QvPrompter::current().beep();
    tellUser(path + QStringLiteral(" saved"));
    return true;
}

// ---- assigning libraries to segments -----------------------------------------------------------------

bool QvLibraryAssignment::assign(QvTree& tree, const QString& library) {
    if (library.isEmpty()) {
        refuseWithBeep(QStringLiteral("No library selected"));
        return false;
    }
    std::vector<QvTreeNode*> selection = tree.selectionList();
    if (selection.empty()) {
        refuseWithBeep(QStringLiteral("No segments selected"));
        return false;
    }
    std::vector<QvTreeNode*> segments;
    // Each non-segment in the selection is deselected with its own beep and message before
    // segments are considered.
    for (QvTreeNode* node : selection) {
        if (isSegmentNode(node)) {
            segments.push_back(node);
            continue;
        }
        node->setSelected(false);
        refuseWithBeep(QStringLiteral("Deselecting non-seg: ") + node->text());
    }
    if (segments.empty()) {
        refuseWithBeep(QStringLiteral("No segments selected"));
        return false;
    }
    // Assignment happens only after the checks, and setSelected(nullptr) then clears the
    // selection.
    for (QvTreeNode* node : segments)
        TMsgElement::Of(node)->SetSegLib(library);
    tree.setSelected(nullptr);
    return true;
}

void QvLibraryAssignment::selectUnassigned(QvTree& tree, const QString& libraryFolder) {
    std::vector<QvTreeNode*> unassigned;
    tree.forEach([&](QvTreeNode* node) {
        const TMsgElement* e = TMsgElement::Of(node);
        // SegLib is joined straight onto libraryFolder. A segment counts as unassigned when SegLib
        // is empty or no file exists at that path.
        if (isSegmentNode(node) && (e->SegLib().isEmpty() || !QFileInfo::exists(libraryFolder + e->SegLib())))
            unassigned.push_back(node);
    });
    // Replaces the selection. The first unassigned segment becomes current, or nothing when the
    // list is empty.
    tree.setSelection(unassigned, unassigned.empty() ? nullptr : unassigned.front());
}

QList<std::pair<QString, QvNodeRef>> QvLibraryAssignment::assignments(const QvTree& tree) {
    QList<std::pair<QString, QvNodeRef>> out;
    tree.forEach([&](QvTreeNode* node) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (isSegmentNode(node) && !e->SegLib().isEmpty())
            out.append({e->Name() + QStringLiteral(" [") + e->SegLib() + u']', QvNodeRef(node)});
    });
    return out;
}
