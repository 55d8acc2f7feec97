/*
 * Holds one open profile: a current and a comparison header, the element tree MsgTree, the value
 * repository with its index and relation tree, parts carried through unread, and a diagram store
 * file. New, derived and imported profiles start from fresh headers that are attached to the
 * library master tables. LoadProfile locks and opens the compound file, then loadProfileParts
 * reads the header, libraries, diagrams, repository, local tables, a compact or full tree, handler
 * parts and value relations, and finally compares checksums. Saves go through writeProfile, which
 * packs the document's state into one save job. Optional hooks let the owner react to each step,
 * and the relation tree must be emptied or detached before the elements it points at are freed.
 */
#include "engine/profile/QvProfileDocument.h"

#include "engine/generation/QvGenerationOptions.h"
#include "engine/profile/CompactProfiles.h"
#include "engine/profile/QvProfileLibraries.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvReadChecksums.h"
#include "engine/profile/RegistryImport.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvEngineContext.h"
#include "model/element/QvTreeSettings.h"
#include "model/element/TMsgElement.h"
#include "model/library/LibraryRecords.h"
#include "model/program/StartupServices.h"
#include "model/program/TQVNSettings.h"
#include "model/store/NamedLocks.h"
#include "model/store/QvShellOp.h"
#include "model/store/TempFiles.h"
#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvFiles.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The base caption; each repository load resets the caption to this before it adds a suffix, so
// suffixes never pile up.
const QString kRepositoryCaption = QStringLiteral("Element Value Repository");

// A library line's path part; older files name their libraries with "\" separators.
QString libraryFileName(const QString& line) {
    // The separators become '/' before StripPath runs, so a line naming "Lib\seg" and one naming
    // "Lib/seg" give the same file name.
    QString path = QvLibraryFiles::libraryLinePath(line);
    path.replace(u'\\', u'/');
    return StripPath(path);
}

// Calls an optional hook only when it is set, forwarding the arguments; callers can then fire any
// hook without checking it first.
template <typename Hook, typename... Args>
void notify(const Hook& hook, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
}

// Opens the profile's root as OpenStorageFileQuiet does (read-only for a file without write
// permission); on failure reason holds the compound-file layer's words for it.
bool openProfileRoot(const QString& path, QvStorageRef& root, QString& reason) {
    // The access mode is chosen before the open from the file's own permission, so a file without
    // write permission still opens; LoadProfile then refuses it.
    const auto access =
        QvCompoundFile::isReadOnlyFile(path) ? QvStorage::Access::ReadOnly : QvStorage::Access::ReadWrite;
    try {
        // If open throws, root is never assigned, so on a false return it keeps whatever it held
        // before.
        root = QvCompoundFile::open(path, access);
    } catch (const QvStorageError& e) {
        reason = e.message();
        return false;
    }
    return true;
}

// The message of a load that an exception stopped.
QString loadFailureText(const QString& path, const std::exception& e) {
    // The part error is tried first so that the part's name reaches the message; other QvError
    // values give a message with no part, and any other exception falls back to what(), decoded as
    // local 8-bit text.
    if (const auto* part = dynamic_cast<const QvProfilePartError*>(&e))
        return QvProfileFile::restoreErrorText(part->message(), part->part(), path);
    if (const auto* error = dynamic_cast<const QvError*>(&e))
        return QvProfileFile::restoreErrorText(error->message(), QString(), path);
    return QvProfileFile::restoreErrorText(QString::fromLocal8Bit(e.what()), QString(), path);
}

// Keeps the messages shown while it is installed and passes everything else on: the reader of a
// structure text tells what is wrong with it as a message, which a failed open shows with its file.
class QvMessageCatcher : public QvPrompter {
public:
    // The prompter it forwards to must outlive the catcher; LoadCompactTree passes the one that
    // was current before the catcher was installed.
    explicit QvMessageCatcher(QvPrompter& next) : next_(next) {}
    // Only plain messages are kept; dialogs, beeps, status and progress still reach the user while
    // the catcher is installed.
    void showMessage(const QString& text) override { caught << text; }
    Answer messageDialog(const QString& text, Kind kind, Buttons buttons) override {
        return next_.messageDialog(text, kind, buttons);
    }
    void beep() override { next_.beep(); }
    void setStatus(const QString& text, int panel) override { next_.setStatus(text, panel); }
    void setProgress(int position, int max) override { next_.setProgress(position, max); }
    void setBusy(bool busy) override { next_.setBusy(busy); }

    // Messages in the order they were shown; read only after the catcher's scope has ended.
    QStringList caught;

private:
    QvPrompter& next_;
};

// Tells once which parts no longer match the checksums of the inventory stored at the last save.
void reportChangedParts(const QString& path, const QStringList& inventory, const QvReadChecksums& sums) {
    // An empty result means every part listed in the inventory still matches, and nothing is shown
    // or logged.
    const QStringList parts = sums.differingParts(inventory);
    if (parts.isEmpty())
        return;
    const QString notice = QStringLiteral("The profile file may be damaged: the stored checksums of %1 do not match "
                                          "their content.")
                               .arg(parts.join(QStringLiteral(", ")));
    QvPrompter::current().showMessage(notice);
    // The log line is written only when debug logging is on; the user has already seen the notice
    // either way.
    if (!QvDebugLog::enabled())
        return;
    try {
        DebugLog(QStringLiteral("*** WARNING: ") + notice + QStringLiteral(" File: ") + path);
    } catch (const QvIoError&) {
        // The user has been told; a log that cannot be written does not stop the open.
    }
}

}  // namespace

// Both headers exist from the start and the current one points at MsgTree, but unlike newHeaders
// they are not attached to the master tables here.
QvProfileDocument::QvProfileDocument(TQVNSettings& settings, QvProfileLibraries& libraries,
                                     const QvGenerationOptions* generation)
    : settings_(settings), libraries_(libraries), generation_(generation) {
    currentHeader_ = std::make_unique<TMsgStats>();
    comparisonHeader_ = std::make_unique<TMsgStats>();
    currentHeader_->MsgTree = &MsgTree;
    IgnoreCardinalityRules = settings_.IgnoreCardinalityRules;
    ValueRepositoryCaption = kRepositoryCaption;
    applyTreeSettings();
}

// The relations are cleared first because their nodes refer to elements that the next line frees.
QvProfileDocument::~QvProfileDocument() {
    // The relation tree's nodes point at the profile's elements, which go with the profile tree.
    ValueRelations.clear();
    QvProfileTree::clear(MsgTree);
}

// ---- new, reset, discard ------------------------------------------------------------------------------

void QvProfileDocument::newHeaders() {
    // The old headers go first, so that the master tables can let their working copy go.
    currentHeader_.reset();
    // Both headers must be gone before new ones are made, so that the master tables are never
    // attached to two working copies at once.
    comparisonHeader_.reset();
    currentHeader_ = std::make_unique<TMsgStats>();
    comparisonHeader_ = std::make_unique<TMsgStats>();
    currentHeader_->MsgTree = &MsgTree;
    // Attached only after both new headers exist, since the library side receives both pointers
    // together.
    libraries_.attachMasterTables(currentHeader_.get(), comparisonHeader_.get());
}

// Starts from nothing: discard(false) also drops the repository, relations and the diagram store
// file, so each of these is rebuilt below.
void QvProfileDocument::newDocument() {
    discard(false);
    newHeaders();
    // A new profile always gets a fresh identifier, and the cardinality choice is copied from the
    // settings into both the header and the document's flag.
    currentHeader_->QVNProfileID = NewGuidText();
    currentHeader_->SetIgnoreCardinalityRules(settings_.IgnoreCardinalityRules);
    IgnoreCardinalityRules = settings_.IgnoreCardinalityRules;
    currentHeader_->EncodeList = QStringLiteral("ER7");
    // discard has just emptied DiagramStore, so this creates a new store; the empty path means no
    // diagrams are copied into it.
    GetDiagramStorageFile(QString());

    QStringList& libraries = libraries_.activeLibraryList();
    libraries.clear();
    // When the default list adds nothing, the lookup library and document folder stay unset.
    libraries_.addDefaultLibrary();
    notify(hooks.datatypesChanged);
    if (!libraries.isEmpty()) {
        currentHeader_->HL7LkUpLib = QvLibraryFiles::libraryLinePath(libraries.first());
        libraries_.useLibraryDocFolder(libraries.first());
    }
    LoadDefaultValueRepository();
}

// Unlike newDocument, this keeps the repository, the relations' structure, the active libraries
// and the diagram store; since DiagramStore is not cleared, the call below returns the existing
// store.
void QvProfileDocument::startDerivedProfile() {
    ClearProfileTrees();
    newHeaders();
    currentHeader_->SetIgnoreCardinalityRules(settings_.IgnoreCardinalityRules);
    IgnoreCardinalityRules = settings_.IgnoreCardinalityRules;
    currentHeader_->EncodeList = QStringLiteral("ER7");
    GetDiagramStorageFile(QString());
    currentHeader_->QVNProfileID = NewGuidText();
}

// Replaces the document with a profile read from a registry XML file; noValidate is stored in the
// header for the import to consult.
bool QvProfileDocument::importXmlProfile(const QString& path, bool noValidate) {
    discard(false);
    newHeaders();
    TMsgStats& header = *currentHeader_;
    header.SetIgnoreCardinalityRules(settings_.IgnoreCardinalityRules);
    IgnoreCardinalityRules = settings_.IgnoreCardinalityRules;
    header.NoValidateXMLSpec = noValidate;
    QvTree workTree;
    // workTree is scratch space for the import and is emptied as soon as the import returns.
    const bool imported = ImportRegistryXml(header, MsgTree, workTree, path, settings_);
    workTree.clear();
    // A failure leaves the headers, with an empty tree: the answer to the question after a
    // failed load (validation off) is then taken by the next import.
    if (!imported)
        return false;
    // The import shows its tree refreshed: sequence numbers, group texts and parent kinds come
    // from the tree, as after any reshaping (the walk's element paths need the sequence numbers).
    NormaliseProfileTree(MsgTree, settings_.AutoSGConsol);
    // A registry profile names no structure text: the tree gives it, as a save would.
    if (header.MsgStruct.isEmpty())
        header.MsgStruct = StructureTextFromTree(MsgTree.first());
    QStringList libraries;
    // The version's libraries replace the active list only when AddVersionLibraries reports
    // success; otherwise the list from before the import stays.
    if (settings_.AddVersionLibraries(libraries, header.Version)) {
        libraries_.activeLibraryList() = libraries;
        libraries_.applyLibraryDatatypeFile(libraries.first());
        notify(hooks.datatypesChanged);
    }
    // treeLoaded fires only for a successful import, after libraries and datatypes are settled.
    notify(hooks.treeLoaded, currentHeader_.get());
    return true;
}

// Relation nodes stay in place with their data nulled, so the relation tree keeps its shape while
// the elements go; reset(false) is what removes the relations themselves.
void QvProfileDocument::ClearProfileTrees() {
    // Relation nodes carry profile elements: they forget them before the elements are freed.
    ValueRelations.forEach([](QvTreeNode* node) { node->setData(nullptr); });
    QvProfileTree::clear(MsgTree);
}

// With keepRepository the repository, relations, flags and index survive; the profile tree, path
// and carried parts are always cleared.
void QvProfileDocument::reset(bool keepRepository) {
    ClearProfileTrees();
    ProfilePath.clear();
    CarriedParts.Clear();
    if (keepRepository)
        return;
    ValueRepository.clear();
    ValueRelations.clear();
    repositoryRemoved = false;
    repositoryWithProfile = false;
    ValueRepositoryIndex.Clear();
}

// After this both headers are null, so newHeaders must run before anything reads currentHeader_;
// the diagram store file is deleted from disk as well.
void QvProfileDocument::discard(bool keepRepository) {
    reset(keepRepository);
    currentHeader_.reset();
    comparisonHeader_.reset();
    if (!DiagramStore.isEmpty()) {
        QFile::remove(DiagramStore);
        DiagramStore.clear();
    }
}

void QvProfileDocument::releaseHeaders() {
    // Each header's table storages are released before the headers themselves; a null header is
    // skipped.
    for (TMsgStats* header : {currentHeader_.get(), comparisonHeader_.get()}) {
        if (!header)
            continue;
        header->HL7TableStg.reset();
        header->DeafaultTableStg.reset();
        header->LocalTableStg.reset();
    }
    currentHeader_.reset();
    comparisonHeader_.reset();
}

// ---- loading --------------------------------------------------------------------------------------------

void QvProfileDocument::ReadMsgStatsStream(const QvStorageRef& root, TMsgStats& header, QvReadChecksums* sums) {
    QvProfileFile::readHeader(root, header, sums);
    // Set after the read so that the header points at this document's tree whatever the read left
    // there.
    header.MsgTree = &MsgTree;
}

// Settles the cardinality choice between the file's header and the settings; only one case asks
// the user.
void QvProfileDocument::settleCardinalityRules(TMsgStats& header) {
    IgnoreCardinalityRules = settings_.IgnoreCardinalityRules;
    // No question when the file already ignores the rules or the settings keep them; the flag then
    // simply follows the settings.
    if (header.IgnoreCardinalityRules() || !settings_.IgnoreCardinalityRules)
        return;
    QvPrompter::current().beep();
    // File keeps the rules and settings ignore them: Yes makes the flag follow the file (false),
    // while No makes the header ignore them too and leaves the flag true.
    if (QvPrompter::current().askYesNo(QStringLiteral("This profile adheres to QVN cardinality rules, but\r"
                                           " the default for this QVN implementation is to ignore them.\r\r"
                                           "Do you want to keep cardinality rules in place for this profile (recommended)?")))
        IgnoreCardinalityRules = header.IgnoreCardinalityRules();
    else
        header.SetIgnoreCardinalityRules(true);
}

// The opposite case to settleCardinalityRules, asked only when askToApplyCardinalityRules is set;
// LoadProfile calls it after the file lock is released.
void QvProfileDocument::askCardinalityRules() {
    if (!currentHeader_ || !currentHeader_->IgnoreCardinalityRules() || settings_.IgnoreCardinalityRules ||
        !askToApplyCardinalityRules)
        return;
    QvPrompter::current().beep();
    // Yes makes the header keep the rules; No forces the document's flag to ignore them while the
    // header is left as it is.
    if (QvPrompter::current().askYesNo(QStringLiteral("This profile does not adhere to QVN cardinality rules, but\r"
                                           " the default for this QVN implementation is to adhere to them.\r\r"
                                           "Do you want to apply the cardinality rules for this profile (recommended)?")))
        currentHeader_->SetIgnoreCardinalityRules(false);
    else
        IgnoreCardinalityRules = true;
}

// Each library named in the file is looked up case-insensitively in LibDir; found ones become
// "path=identity" entries and missing ones become notices.
void QvProfileDocument::LoadProfileLibraries(const QvStorageRef& root, QStringList& libraries, bool quiet,
                                             QvReadChecksums* sums) {
    const QString libDir = QvPaths::withTrailingSlash(settings_.LibDir);
    QStringList notices;
    TOleStreamPtr stream;
    if (OpenStreamQuiet(root, QvProfilePart::ConformanceFiles, stream)) {
        const QByteArray bytes = stream->readAll();
        stream.reset();
        // Checksummed from the bytes already read, so the stream is read only once.
        if (sums)
            sums->addStream(QvProfilePart::ConformanceFiles, bytes);
        const QStringList lines = QvStorageLayer::listFromStreamBytes(bytes);
        QStringList found;
        // Walking backwards with prepend keeps file order: lines A, B, C with B missing give found
        // [A, C] and one notice for B.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            const QString fileName = libraryFileName(lines.at(i));
            if (fileName.isEmpty())
                continue;
            const QString path = QvPaths::findNoCase(libDir, fileName);
            if (QFileInfo(path).isFile())
                found.prepend(path + u'=' + QvLibraryFiles::libraryLineIdentity(lines.at(i)));
            else
                notices.prepend(QStringLiteral("Unavailable seg lib: [QVNRoot]\\Lib\\") + fileName);
        }
        if (!found.isEmpty()) {
            // loadProfileParts passes the active list itself, so this assignment is what the copy
            // taken below reads.
            libraries = found;
        } else {
            // None of the profile's libraries is here: the default library takes their place.
            const QStringList fallbackLibraries = libraries_.defaultLibraryList();
            if (!fallbackLibraries.isEmpty())
                libraries = fallbackLibraries;
            else
                notices << QStringLiteral("\r\r... and no default seg libs defined. You will have to manually select seg lib(s)");
        }
    } else if (sums) {
        // An unopenable stream leaves the library list untouched and is recorded as unreadable for
        // the checksum report.
        sums->addUnreadable(QvProfilePart::ConformanceFiles);
    }

    const QString fallback = StripPath(libraries_.fallbackDatatypeFile());
    const QStringList active = libraries_.activeLibraryList();
    if (active.isEmpty()) {
        libraries_.useFallbackDatatypeFile();
    } else {
        // Datatype files are tried in list order until one differs from the fallback; if every
        // library yields the fallback, the fallback stays in effect.
        for (const QString& line : active)
            if (StripPath(libraries_.applyLibraryDatatypeFile(line)) != fallback)
                break;
    }
    // Fired once the datatype file is settled, whether or not there are notices.
    notify(hooks.datatypesChanged);
    if (StripPath(libraries_.activeDatatypeFile()) == fallback)
        notices << QStringLiteral("\r\rLimited non version specific data type library in effect");
    if (notices.isEmpty())
        return;

    // For a compact profile any notice is serious: MissingLibraries is set and a warning asks
    // whether to go on, whatever quiet says.
    if (currentHeader_ && currentHeader_->CondensedSpec()) {
        currentHeader_->MissingLibraries = true;
        QvPrompter::current().beep();
        const QString text =
            QStringLiteral("Library files necessary to reconstruct this profile accurately are not\r"
                           "available in the Library directory:\r\r     ") +
            libDir +
            QStringLiteral("\r\rYou may want to get the appropriate library(s) before compiling the profile\r"
                           "or designate a new Library Directory and try opening it again.\r"
                           "If you continue, the profile will be reconstructed using the default active libraries.\r\r"
                           "This profile is no longer a compact profile. Use the \"Save Compact\" option to save it\r"
                           "as a compact profile with the active libraries.");
        // Cancel asks the owner to close the profile; the load itself still carries on from here.
        if (QvPrompter::current().messageDialog(text, QvPrompter::Kind::Warning, QvPrompter::Buttons::OkCancel) ==
            QvPrompter::Answer::Cancel)
            notify(hooks.closeRequested);
        return;
    }
    // For a full profile the notices are only information, and quiet suppresses them.
    if (!quiet)
        QvPrompter::current().showMessage(QStringLiteral("Segment and associated data type libraries named in profile unavailable locally:\r\r") +
                               notices.join(u'\r'));
}

bool QvProfileDocument::LoadCompactTree(const QvStorageRef& root, QvTree& tree, const QStringList& libraries,
                                        const QString& structure, QvReadChecksums* sums) {
    // The catcher forwards to the prompter current at this moment; the scope below installs it
    // only for the rebuild.
    QvMessageCatcher catcher(QvPrompter::current());
    bool built = false;
    {
        QvPrompterScope scope(&catcher);
        // The scope closes before any message is shown, so every message below reaches the real
        // prompter.
        built = ::LoadCompactTree(root, tree, libraries, structure, currentHeader_.get(), settings_.AutoSGConsol, sums);
    }
    // A structure text that cannot be rebuilt fails the open as a damaged tree does: one message
    // naming the reader's reason, the part and the file.
    if (!built) {
        // With nothing caught, a fixed reason is used; otherwise all caught messages are joined,
        // one per line, as the reason.
        const QString reason = catcher.caught.isEmpty() ? QStringLiteral("The structure text could not be rebuilt")
                                                        : catcher.caught.join(u'\r');
        QvPrompter::current().showMessage(
            QvProfileFile::restoreErrorText(reason, QvProfilePart::MsgStats, root->file().path()));
        return false;
    }
    // A successful rebuild still shows what the reader said, in its original order.
    for (const QString& text : catcher.caught)
        QvPrompter::current().showMessage(text);
    notify(hooks.treeLoaded, currentHeader_.get());
    return true;
}

bool QvProfileDocument::LoadFullTree(const QvStorageRef& root, QvTree& tree, TMsgStats* header,
                                     QvReadChecksums* sums) {
    // The full tree is read with the document's cardinality flag, not the header's.
    if (!::LoadFullTree(root, tree, settings_.AutoSGConsol, IgnoreCardinalityRules, sums))
        return false;
    // Conformance is applied only to a header other than the current one, such as the comparison
    // header.
    if (header && header != currentHeader_.get() && hooks.applyConformance)
        hooks.applyConformance(*header, tree);
    notify(hooks.treeLoaded, header);
    // Only a load into MsgTree selects its first node and shows its details.
    if (!tree.isEmpty() && &tree == &MsgTree) {
        tree.setSelected(tree.first());
        notify(hooks.showElementDetails, tree.first());
    }
    return true;
}

void QvProfileDocument::readValueRepository(const QvStorageRef& root, QvReadChecksums* sums) {
    // Flags and index are reset before the read, so a file without a repository leaves neither
    // LOCAL nor removed set.
    ValueRepositoryCaption = kRepositoryCaption;
    repositoryWithProfile = false;
    repositoryRemoved = false;
    ValueRepositoryIndex.Clear();
    if (QvProfileFile::readValueRepository(root, ValueRepository, ValueRepositoryIndex, sums)) {
        repositoryWithProfile = true;
        ValueRepositoryCaption += QStringLiteral(" [LOCAL]");
    }
    // An empty repository, whether none was stored or the stored one is empty, is replaced by the
    // default repository.
    if (ValueRepository.isEmpty())
        LoadDefaultValueRepository();
}

// Steps of a load that read the open file. Each step that reads a part of the file names it in a
// failure (QvProfilePartError), which is the caller's to catch and show.
bool QvProfileDocument::loadProfileParts(const QvStorageRef& root, const QString& path) {
    using QvProfileFile::readingPart;
    namespace P = QvProfilePart;
    // Read before anything is written back (the registry may rewrite the header), so that the
    // comparison is with what the last save stored.
    QStringList inventory;
    // The inventory is read first because the registry step further down may rewrite the header.
    readingPart(P::StreamIDList, [&] { LoadListFromStream(root, P::StreamIDList, inventory); });
    QvReadChecksums sums;

    // The previous headers are freed here; from now on header refers to the fresh current header.
    newHeaders();
    TMsgStats& header = *currentHeader_;
    readingPart(P::MsgStats, [&] { ReadMsgStatsStream(root, header, &sums); });
    // A header with no encoding list gets the same default that a new profile gets.
    if (header.EncodeList.isEmpty())
        header.EncodeList = QStringLiteral("ER7");
    settleCardinalityRules(header);
    notify(hooks.headerRead, header);

    // A path ending in ".tmp" is neither recorded as the profile's file nor registered, and
    // registration also needs registerOnLoad.
    if (!path.endsWith(QStringLiteral(".tmp"))) {
        header.ProfileFile = path;
        if (registerOnLoad)
            readingPart(P::MsgStats, [&] { RegisterProfileFile(root, header, path, settings_.ProfileDiretory); });
    }
    QStringList& libraries = libraries_.activeLibraryList();
    // Taken from the library list as it stood before this file's libraries are read below.
    if (header.HL7LkUpLib.isEmpty() && !libraries.isEmpty()) {
        header.HL7LkUpLib = QvLibraryFiles::libraryLinePath(libraries.first());
        libraries_.useLibraryDocFolder(libraries.first());
    }
    readingPart(P::ConformanceFiles, [&] { LoadProfileLibraries(root, libraries, quietLibraryNotices, &sums); });
    // A store is created only if none exists; the file's diagrams are then copied into it.
    readingPart(P::Diagrams, [&] {
        if (DiagramStore.isEmpty())
            GetDiagramStorageFile(QString());
        QvProfileFile::copyDiagramsToStore(root, DiagramStore);
    });
    readingPart(P::ValueRepository, [&] { readValueRepository(root, &sums); });
    readingPart(P::Tables, [&] { libraries_.loadLocalTableLibrary(root, &header); });

    bool restored;
    // For a compact profile, missing libraries found while loading turn the header into a full
    // profile and the owner is told.
    if (header.CondensedSpec()) {
        restored = readingPart(P::CNodes,
                               [&] { return LoadCompactTree(root, MsgTree, libraries, header.MsgStruct, &sums); });
        if (header.MissingLibraries) {
            header.SetCondensedSpec(false);
            notify(hooks.compactStateChanged);
        }
    } else {
        restored = readingPart(P::Tree, [&] { return LoadFullTree(root, MsgTree, &header, &sums); });
    }

    if (restored) {
        // Compiling the structure, which an empty tree enables, comes with the library services.
        if (!MsgTree.isEmpty()) {
            // Skipped for an empty tree; the names are sorted before duplicates are removed, so
            // the list ends up ordered and unique.
            const bool missing = libraries_.checkUnknownDatatypes(MsgTree, MissingDatatypes, QvEngine::context().DiscrepancyList);
            MissingDatatypes.sort();
            MissingDatatypes.removeDuplicates();
            notify(hooks.unknownDatatypesChecked, missing);
        }
        // Parts no handler claims (a second document, a tool, a part of a later version) are
        // carried through unchanged.
        QStringList claimed;
        // Every handler's part names are collected first so that CarriedParts skips them; handlers
        // then read their own parts from the same file.
        for (const QvProfilePartHandler* handler : partHandlers_)
            claimed << handler->partNames();
        CarriedParts.ReadFrom(root, &sums, claimed);
        for (QvProfilePartHandler* handler : partHandlers_)
            handler->readParts(root, MsgTree, sums);
        // Read last because relation nodes point into the restored MsgTree.
        readingPart(P::MEValRelate, [&] { QvProfileFile::readValueRelations(root, ValueRelations, MsgTree, &sums); });
        // The checksum report covers only a load that restored the tree.
        reportChangedParts(path, inventory, sums);
        return true;
    }
    // Any load with restored false that did not throw ends here, so the owner can react to the
    // missing tree.
    QvPrompter::current().showMessage(QStringLiteral("Unable to restore message definition"));
    notify(hooks.treeNotRestored);
    return false;
}

bool QvProfileDocument::LoadProfile(const QString& path) {
    applyTreeSettings();
    bool restored = false;
    {
        // The lock is released by the QvLockRelease below when this inner block ends, so it covers
        // only the file reading, not the follow-up steps.
        if (!TryLockPath(path, settings_.ProfileLockWaitMs)) {
            QvPrompter::current().beep();
            QvPrompter::current().showMessage(lockedProfileText(path, settings_.ProfileLockWaitMs));
            return false;
        }
        QvLockRelease release(path);
        QvStorageRef root;
        QString reason;
        if (!openProfileRoot(path, root, reason)) {
            QvPrompter::current().beep();
            // A missing file needs no more words; for a file that is there, the reader says why.
            QString text = QStringLiteral("File: ") + path + QStringLiteral("\ris no longer available.");
            // When the file still exists, the storage layer's reason is added on a new line.
            if (QFileInfo::exists(path))
                text += u'\r' + reason;
            QvPrompter::current().showMessage(text);
            return false;
        }
        // openProfileRoot opens a file without write permission read-only; such a file is refused
        // here rather than loaded.
        if (root->isReadOnly()) {
            QvPrompter::current().beep();
            QvPrompter::current().showMessage(path + QStringLiteral(" is READ ONLY"));
            return false;
        }
        // The relation tree points at the elements the load is about to free.
        ValueRelations.clear();
        // endUpdate is always reached, because any std::exception from the load is caught inside
        // the bracket.
        MsgTree.beginUpdate();
        try {
            restored = loadProfileParts(root, path);
        } catch (const std::exception& e) {
            restored = false;
            // Clears any progress left by the failed step before the message is shown.
            QvPrompter::current().setProgress(0, 0);
            QvPrompter::current().showMessage(loadFailureText(path, e));
        }
        MsgTree.endUpdate();
    }
    try {
        askCardinalityRules();
        // Runs even after a failed load; with no first element there is nothing to recount, show
        // or select.
        if (TMsgElement* first = TMsgElement::Of(MsgTree.first())) {
            RecountTreeLinks(*first);
            notify(hooks.structureLoaded, StructureTextFromTree(MsgTree.first()));
            notify(hooks.showElementDetails, MsgTree.first());
            MsgTree.setSelected(MsgTree.first());
        }
    } catch (const std::exception& e) {
        QvPrompter::current().showMessage(loadFailureText(path, e));
        return false;
    }
    return restored;
}

// Both steps run after the load and use the settings' lock wait for the backup step.
void QvProfileDocument::finishOpen(const QString& path) {
    CompactWithBackup(path, settings_.ProfileLockWaitMs);
    finishOpenSettings();
}

void QvProfileDocument::applyTreeSettings() { QvTreeSettings::apply(MsgTree, settings_); }

void QvProfileDocument::finishOpenSettings() {
    applyTreeSettings();
    // Lengths are recomputed only when AutoAdjMaxLen is set; the header must exist, since it is
    // dereferenced unchecked.
    if (settings_.AutoAdjMaxLen)
        RecomputeLengths(MsgTree);
    currentHeader_->ApplyRepetitionCardinality();
}

// ---- saving ---------------------------------------------------------------------------------------------

bool QvProfileDocument::CheckSpecification(QString& missing) const {
    // Without a header only the tree's emptiness is checked, and the header fields stay empty in
    // the check.
    QvSpecificationCheck check;
    if (currentHeader_) {
        check.specName = currentHeader_->SpecName;
        check.msgType = currentHeader_->MsgType;
        check.msgStruct = currentHeader_->MsgStruct;
        check.encodeList = currentHeader_->EncodeList;
    }
    check.treeEmpty = MsgTree.isEmpty();
    missing = QvProfileFile::missingSpecificationItems(check);
    return missing.isEmpty();
}

bool QvProfileDocument::refuseCompactSave(bool compact) {
    // Nothing to refuse for a full save or for a tree that can be saved compact as it is.
    if (!compact || QvProfileFile::canSaveCompact(MsgTree))
        return false;
    // The structure the save will write, as the window's editors hold it.
    notify(hooks.beforeHeaderWrite, *currentHeader_);
    if (QvCompactProfiles::canRebuildTree(MsgTree, currentHeader_->MsgStruct, libraries_.activeLibraryList()))
        return false;
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(kCompactTreeDiffers);
    return true;
}

bool QvProfileDocument::savesInPlace() const {
    // In place needs a real, existing path that is not the new-profile placeholder and a header
    // whose name has not changed.
    return !ProfilePath.isEmpty() && ProfilePath != kNewProfilePlaceholder && QFileInfo::exists(ProfilePath) &&
           !currentHeader_->NameChanged;
}

bool QvProfileDocument::continueCompact() {
    // Asks only when the header is already compact; a full profile saves full without a question.
    return currentHeader_->CondensedSpec() && QvPrompter::current().askYesNo(QStringLiteral("Continue saving as Compact Profile?"));
}

QvRepositorySave QvProfileDocument::repositorySave() const {
    // Removed takes precedence over WithProfile; with neither set, the repository is left as it
    // is.
    return repositoryRemoved       ? QvRepositorySave::Removed
           : repositoryWithProfile ? QvRepositorySave::WithProfile
                                   : QvRepositorySave::Unchanged;
}

void QvProfileDocument::prepareHeaderWrite(bool compact) {
    notify(hooks.beforeHeaderWrite, *currentHeader_);
    // The header takes the write's compact choice (which also clears MissingLibraries).
    currentHeader_->SetCondensedSpec(compact);
    currentHeader_->MsgTree = &MsgTree;
}

QvSaveResult QvProfileDocument::writeProfile(const QString& path, bool compact, bool fresh, bool registerFile) {
    prepareHeaderWrite(compact);
    QvProfileSaveJob job;
    job.header = currentHeader_.get();
    job.libraries = libraries_.activeLibraryList();
    job.compact = compact;
    job.repository = repositorySave();
    job.valueRepository = &ValueRepository;
    job.relations = &ValueRelations;
    job.carried = &CarriedParts;
    job.handlers.assign(partHandlers_.begin(), partHandlers_.end());
    job.diagramStore = DiagramStore;
    job.consolidate = settings_.AutoSGConsol;
    // Registration is skipped for ".tmp" paths even when asked for.
    job.registerFile = registerFile && !path.endsWith(QStringLiteral(".tmp"));
    job.registry = &settings_.ProfileDiretory;
    job.beforeNodeWrite = BeforeNodeWrite;
    job.lockWaitMs = settings_.ProfileLockWaitMs;
    // InventoryList is passed to the save along with the job.
    const QvSaveResult result = SaveProfileFile(path, fresh, job, InventoryList);
    // A file that opened had its tree normalised, with the selection kept.
    if (result != QvSaveResult::NotOpened && MsgTree.selected())
        notify(hooks.showElementDetails, MsgTree.selected());
    if (result == QvSaveResult::Saved)
        notify(hooks.compactStateChanged);
    return result;
}

void QvProfileDocument::addPartHandler(QvProfilePartHandler* handler) {
    // A handler is added once; adding it again leaves the order unchanged.
    if (std::find(partHandlers_.begin(), partHandlers_.end(), handler) == partHandlers_.end())
        partHandlers_.push_back(handler);
}

void QvProfileDocument::removePartHandler(QvProfilePartHandler* handler) {
    // Removes every occurrence; a handler that was never added is ignored.
    std::erase(partHandlers_, handler);
}

bool QvProfileDocument::save() {
    QString missing;
    // Each missing field is listed after the heading, and nothing is written.
    if (!CheckSpecification(missing)) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("The following required fields are missing:") + missing);
        return false;
    }
    // The structure text is rebuilt from the tree before every in-place save.
    currentHeader_->MsgStruct = StructureTextFromTree(MsgTree.first());
    // A profile that cannot be saved in place returns false without a message, and ProfileModified
    // stays set unless the save succeeds.
    if (!savesInPlace() || SaveProfile(ProfilePath, continueCompact()) != QvSaveResult::Saved)
        return false;
    ProfileModified = false;
    return true;
}

bool QvProfileDocument::saveAs(const QString& path, bool compact) {
    if (refuseCompactSave(compact))
        return false;
    // The new file's header carries the new name and identifier; should the write fail, the
    // profile keeps those of the file it still belongs to.
    const QString previousFile = currentHeader_->ProfileFile;
    const QString previousId = currentHeader_->QVNProfileID;
    if (path != ProfilePath) {
        currentHeader_->ProfileFile = path;
        // A profile derived from a captured message keeps the identifier it was given.
        if (ProfilePath != kNewProfilePlaceholder)
            currentHeader_->QVNProfileID = NewGuidText();
    }
    const TMsgElement* first = TMsgElement::Of(MsgTree.first());
    // The question is asked only when a compact save is requested and the first element says it is
    // a compact profile; otherwise the request stands as it is.
    const bool saveCompact = compact && (!first || !first->CompactProfile() ||
                                         QvPrompter::current().askYesNo(QStringLiteral("Save as Compact Profile?")));
    if (writeProfile(path, saveCompact, true) != QvSaveResult::Saved) {
        currentHeader_->ProfileFile = previousFile;
        currentHeader_->QVNProfileID = previousId;
        return false;
    }
    ProfilePath = path;
    ProfileModified = false;
    return true;
}

void QvProfileDocument::SaveProfileSnapshot() {
    if (!currentHeader_)
        return;
    // The real profile path is remembered so that a restore can name it again instead of the
    // snapshot file.
    settings_.ValidationProfilePath = currentHeader_->ProfileFile;
    const QString path = UniqueTempFileName(settings_.ProjectDir, QStringLiteral("val"));
    // The temp file is recorded before the write, so it is listed even if the write fails.
    settings_.RecordTempFile(path);
    // Snapshots are always full, fresh writes, and only a saved one is recorded as the snapshot
    // file.
    if (writeProfile(path, false, true) == QvSaveResult::Saved)
        settings_.ValidationSnapshotFile = path;
}

bool QvProfileDocument::RestoreProfileSnapshot() {
    const QString snapshot = settings_.ValidationSnapshotFile;
    // A stale setting that points at no file is cleared.
    if (snapshot.isEmpty() || !QFileInfo::exists(snapshot)) {
        settings_.ValidationSnapshotFile.clear();
        return false;
    }
    if (!LoadProfile(snapshot))
        return false;
    // The header names the remembered profile rather than the snapshot it was loaded from.
    currentHeader_->ProfileFile = settings_.ValidationProfilePath;
    finishOpenSettings();
    return true;
}

// ---- value repository and diagram store -----------------------------------------------------------------

void QvProfileDocument::LoadDefaultValueRepository() {
    ValueRepositoryCaption = kRepositoryCaption;
    // Without generation options the caption is reset and no repository is loaded.
    if (!generation_)
        return;
    // Only the file name of the configured value is used, and it is looked up in LibDir: a value
    // with a folder still loads from LibDir.
    const int at = QvText::indexOfName(generation_->Values, QvGenerationOptions::kDefaultRepository);
    const QString value = at < 0 ? QString() : GetValuePart(generation_->Values.at(at));
    if (!value.isEmpty())
        LoadValueRepositoryFile(QvPaths::withTrailingSlash(settings_.LibDir) + StripPath(value));
}

void QvProfileDocument::LoadValueRepositoryFile(const QString& path) {
    ValueRepositoryCaption = kRepositoryCaption;
    // A path that is not a regular file leaves the repository and its index as they were.
    if (!QFileInfo(path).isFile())
        return;
    ValueRepository.loadOutlineLines(QvFiles::readTextLines(path));
    // The index is rebuilt from the lines just loaded, and the caption then names the file.
    IndexValueTree(ValueRepository, ValueRepositoryIndex);
    ValueRepositoryCaption += QStringLiteral(": ") + StripPath(path);
}

QString QvProfileDocument::GetDiagramStorageFile(const QString& profilePath) {
    // The store is created once; later calls return it, and profilePath is then ignored.
    if (!DiagramStore.isEmpty())
        return DiagramStore;
    if (currentHeader_) {
        // The store takes the header as a save would, but the profile is not saved: a compact
        // profile whose libraries are missing stays marked so, and is loaded full.
        const bool missing = currentHeader_->MissingLibraries;
        prepareHeaderWrite(currentHeader_->CondensedSpec());
        // prepareHeaderWrite clears MissingLibraries, so the value is put back afterwards.
        currentHeader_->MissingLibraries = missing;
    }
    DiagramStore = QvProfileFile::createDiagramStore(settings_, currentHeader_.get());
    QvStorageRef profile;
    // Diagrams are copied in only when a profile path is given and that file opens.
    if (!DiagramStore.isEmpty() && !profilePath.isEmpty() && OpenStorageFileQuiet(profilePath, profile))
        QvProfileFile::copyDiagramsToStore(profile, DiagramStore);
    return DiagramStore;
}
