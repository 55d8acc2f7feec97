/*
 * Builds and tears down the program's state outside its windows, in a fixed order. The constructor
 * takes the instance lock and reads the command line and QVN.ini. create() then runs startUp,
 * loadSettings, makeDocument and openMasterTables, and each step depends on the one before:
 * loadSettings installs the settings that the document and the master tables read. The settings
 * object is shared by pointer with the program-wide settings slot and with the master tables, and
 * the destructor clears those pointers only while they still point at it. runBatchExport loads one
 * profile under a recording prompter and writes its export, and shutDown drops the master-table
 * copy before the settings are saved.
 */
#include "app/QvProgram.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvEngineContext.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "messaging/sending/GenerationOptionStore.h"
#include "messaging/sending/QvValueRepository.h"
#include "model/element/LinkStatus.h"
#include "model/element/TMsgStats.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/StartupServices.h"
#include "model/program/TQVNSettings.h"
#include "model/program/VersionInfo.h"
#include "model/store/NamedLocks.h"
#include "model/store/TempFiles.h"
#include "platform/QvError.h"
#include "platform/QvIniFile.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "publishing/export/QvBatchExport.h"
#include "publishing/reviews/QvReviewsPartHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Read from programFolder_ by the constructor, before startUp makes that folder the current one.
const QString kProgramIniFile = QStringLiteral("QVN.ini");

}  // namespace

QvProgram::QvProgram(const QvStartupOptions& options) : options_(options) {
    // An empty programFolder option falls back to the executable's folder. The trailing slash lets
    // file names be appended directly, as kProgramIniFile is below.
    programFolder_ = QvPaths::withTrailingSlash(options.programFolder.isEmpty() ? QvPaths::programDir() : options.programFolder);
    // Captured before startUp changes the current folder; runBatchExport hands it to the command
    // line to resolve the profile it names.
    startFolder_ = QvPaths::withTrailingSlash(QDir::currentPath());
    try {
        QvLocks::holdInstanceLock();
        // Set only once the lock is held, so the catch block and the destructor release only a
        // lock this object actually took.
        instanceLocked_ = true;
        commandLine_ = QvCommandLine(options.arguments);
        ini_ = std::make_unique<QvIniFile>(programFolder_ + kProgramIniFile);
        // Needs ini_ from the line above. It runs before the generation options and the debug-log
        // flag are read.
        applyDeveloperSwitches();
        generationOptions_.Bits = LoadGenerationOptionBits(*ini_);
        generationOptions_.Values = LoadGenerationOptionValues(*ini_);
        QvDebugLog::setEnabled(commandLine_.DebugLog());
        serverMode_ = commandLine_.ServerMode();
        batchMode_ = commandLine_.BatchMode();
        dataLinks_ = std::make_unique<QvDataLinks>();
    } catch (...) {
        // These steps have no message of their own: the program entry reports the failure.
        if (instanceLocked_)
            QvLocks::releaseInstanceLock();
        // The original exception is rethrown unchanged. Because the constructor did not finish,
        // the destructor never runs, which is why the lock is released here.
        throw;
    }
}

QvProgram::~QvProgram() {
    // The document and its repository go first, before the settings they refer to are destroyed
    // with the other members.
    releaseDocument();
    // Each global slot is cleared only if it still holds these settings, so a pointer installed by
    // another owner is left alone.
    if (QvSettings::program() == settings_.get())
        QvSettings::setProgram(nullptr);
    if (masterTables().settings == settings_.get())
        masterTables().settings = nullptr;
    if (instanceLocked_)
        QvLocks::releaseInstanceLock();
}

void QvProgram::releaseDocument() {
    // The repository observes the document's tree, so it must be reset before the document is.
    valueRepository_.reset();
    // The document frees the profile's elements with its trees.
    document_.reset();
}

void QvProgram::trace(const QString& line) const {
    // The debug log and the step hook are fed independently. A hook that throws aborts whichever
    // creation step called trace.
    if (QvDebugLog::enabled())
        DebugLog(line);
    if (options_.stepHook)
        options_.stepHook(line);
}

void QvProgram::applyDeveloperSwitches() {
    QvProgramSwitches& switches = QvProgramSwitches::program();
    const QString section = QStringLiteral("VJQ");
    // ApplyDeveloperSwitches runs either way; it gets an empty list when QVN.ini has no VJQ
    // section.
    switches.ApplyDeveloperSwitches(ini_->sectionExists(section) ? ini_->readSection(section) : QStringList());
    // Copied once into the engine context here, so a later change to the switch does not reach the
    // context unless this runs again.
    QvEngine::programContext().TraceSegmentWalk = switches.NavSegTree;
}

void QvProgram::startUp() {
    networkInfo_ = NetworkInfoList();
    if (QvDebugLog::enabled()) {
        QStringList versionTexts;
        // Version texts are gathered only when logging is on.
        StartDebugLog(GetVersionInfoStrings(versionTexts));
    }
    // Throws QvIoError on failure, which creationFailure turns into its message. The steps after
    // this expect relative paths to resolve in the program folder.
    if (!QDir::setCurrent(programFolder_))
        throw QvIoError(QStringLiteral("Cannot make %1 the current folder").arg(programFolder_));
    trace(QStringLiteral("SetCurrentDir: ") + QDir::currentPath());
    // Clears any queries the data links held, so a new start begins with none.
    dataLinks_->Queries.clear();
}

void QvProgram::loadSettings() {
    trace(QStringLiteral("before setuplinkstatus table"));
    InitLinkStatusTable();
    // Lists, discrepancies and active libraries are reset before reading, so running loadSettings
    // again starts from empty rather than merging with earlier contents.
    lists_ = QvSettingsLists();
    QvEngine::context().DiscrepancyList.clear();
    settings_ = std::make_unique<TQVNSettings>();
    // Installed in both global slots before the file is read; these are the same two slots the
    // destructor clears.
    QvSettings::setProgram(settings_.get());
    masterTables().settings = settings_.get();
    QvActiveLibraries& libraries = activeLibraries();
    libraries = QvActiveLibraries();
    trace(QStringLiteral("before get prop file"));
    // Resolved in the current folder, which startUp has made the program folder.
    const QvSettingsFile file(QDir::currentPath(), programFolder_);
    settingsPath_ = file.path();
    firstRun_ = false;
    if (!file.exists()) {
        // A file that cannot be made has been reported by the storage layer; the settings then keep
        // their read defaults, as for a file that cannot be opened.
        file.WriteDefaultSettings();
        // firstRun_ is set even if writing the defaults failed, so the load below still applies
        // the first-run defaults.
        firstRun_ = true;
    }
    trace(QStringLiteral("before get properties from ssf"));
    file.LoadProgramSettings(firstRun_, *settings_, libraries, lists_);
    // With no library listed, a default segment library is added. StdConformDefault is filled only
    // when it is empty: a LibDir of "/app/Lib/" gives "/app/Lib/HL7 2-5.mcf".
    if (libraries.ActiveLibraryList.isEmpty()) {
        if (settings_->StdConformDefault.isEmpty())
            settings_->StdConformDefault = settings_->LibDir + QStringLiteral("HL7 2-5.mcf");
        AddDefaultSegmentLibrary(libraries, *settings_);
    }
    libraries.ActiveDatatypeFile = settings_->DatatypeFile;
    // Seconds from QVN.ini, defaulting to 5 and clamped to 0..3600 before conversion to
    // milliseconds: 5 gives 5000, 7200 gives 3600000 and -1 gives 0.
    settings_->ProfileLockWaitMs =
        std::clamp(ini_->readInteger(QStringLiteral("Locks"), QStringLiteral("ProfileWaitSeconds"), 5), 0, 3600) * 1000;
    trace(QStringLiteral("before get DT ssf"));
    // Only the first active library's datatype file is applied.
    if (!libraries.ActiveLibraryList.isEmpty())
        ApplyLibraryDatatypeFile(libraries, libraries.ActiveLibraryList.first(), *settings_);
}

void QvProgram::makeDocument() {
    // Requires loadSettings first, because settings_ is dereferenced without a check.
    libraries_ = std::make_unique<QvActiveProfileLibraries>(activeLibraries(), masterTables(), *settings_);
    document_ = std::make_unique<QvProfileDocument>(*settings_, *libraries_, &generationOptions_);
    document_->addPartHandler(dataLinks_.get());
    reviewsStore_ = std::make_unique<QvReviewsPartHandler>(document_->CarriedParts);
    // Both part handlers are owned by this object, not by the document. Their declaration order
    // makes the reviews store go before the document whose carried parts it writes.
    document_->addPartHandler(reviewsStore_.get());
    // Refreshed once the settings exist, so the data links get the real separators instead of
    // empty ones.
    refreshConstants();
    valueRepository_ = std::make_unique<QvValueRepository>(*document_);
    // Generation reads the profile's value set, except while the value set builder works on a copy.
    generationOptions_.ValueSetTree = &document_->ValueRelations;
}

void QvProgram::openMasterTables() {
    QvMasterTables& tables = masterTables();
    tables.OpenMasterTableCopy();
    // Both headers share the one master-table storage. This requires makeDocument, since document_
    // is not checked.
    document_->CurrentHeader()->HL7TableStg = tables.storage;
    document_->ComparisonHeader()->HL7TableStg = tables.storage;
}

void QvProgram::refreshConstants() {
    // Before loadSettings the separators are passed as empty strings. The two lists are passed by
    // address, not copied.
    dataLinks_->Constants = {&lists_.ConstantsList, &lists_.ConstantNames, settings_ ? settings_->DefaultFldSep : QString(),
                             settings_ ? settings_->DefEncodeChars : QString()};
}

void QvProgram::applyLoadOptions(bool inTray) {
    // In the tray nobody can answer, so the document is told not to ask about cardinality rules.
    document_->askToApplyCardinalityRules = !inTray;
    document_->quietLibraryNotices = QvProgramSwitches::program().MissingLibWarning;
}

void QvProgram::create() {
    startUp();
    loadSettings();
    makeDocument();
    openMasterTables();
}

// Server mode overrides the batch switch: both switches set means no batch export.
bool QvProgram::batchExport() const { return batchMode_ && !serverMode_; }

QString QvProgram::runBatchExport() {
    const auto request = commandLine_.TakeProfileToOpen(settings_->HomeDir, startFolder_);
    // Only a profile named with /p= qualifies. Any other source, or none at all, returns the usage
    // text.
    if (!request || request->source != QvProfileOpenRequest::Source::ProfileSwitch)
        return QStringLiteral("Nothing to export: name the profile with /p=");
    const QString path = request->path;
    // Nobody answers a dialog here: the load's messages are kept for standard error.
    QvRecordingPrompter prompter;
    // The recording prompter stays installed until the function returns, so it also covers the
    // export below.
    const QvPrompterScope scope(&prompter);
    document_->ProfilePath = path;
    applyLoadOptions(false);
    // Refreshed again so the data links see the current lists and separators before the profile
    // loads.
    refreshConstants();
    if (!document_->LoadProfile(path))
        return prompter.messages().isEmpty() ? QStringLiteral("Unable to load ") + path : prompter.messages().join(u'\n');
    const QvProfileXmlSource source = QvProfileXml::fromSettings(document_->CurrentHeader(), *settings_, document_->DiagramStore);
    // The exporter's result is returned as is; an empty string means the export was written.
    return QvBatchExport::exportProfile(document_->MsgTree, source, commandLine_.ExportPath(),
                                        commandLine_.StylesheetPath(settings_->HomeDir), settings_->XmlSubstitute);
}

void QvProgram::saveSettings() {
    // Written back to the folder the settings were read from, because the current folder may have
    // changed since then.
    const QvSettingsFile file(QFileInfo(settingsPath_).absolutePath(), programFolder_);
    file.SaveProgramSettings(*settings_, activeLibraries(), lists_);
    if (document_)
        document_->applyTreeSettings();
    QvMasterTables& tables = masterTables();
    // A change of HL7Table renews the working copy. Without a document, null headers are passed.
    if (QvSettingsFile::MasterTableChanged(*settings_, tables.copyPath))
        tables.RefreshMasterTableCopy(tables.copyPath, document_ ? document_->CurrentHeader() : nullptr,
                                      document_ ? document_->ComparisonHeader() : nullptr);
}

void QvProgram::shutDown() {
    QvMasterTables& tables = masterTables();
    // The storage and the headers let go of the copy before its file is removed.
    tables.storage.reset();
    if (document_)
        document_->releaseHeaders();
    if (!tables.copyPath.isEmpty()) {
        QFile::remove(tables.copyPath);
        // Recorded whether or not the removal succeeded, since QFile::remove's result is not
        // checked.
        settings_->RecordTempFile(tables.copyPath);
    }
    settings_->PurgeOrphanTempFiles();
    saveSettings();
    // An instance that leaves nothing to delete leaves no list of it behind.
    QvTempFiles::removeEmptyListFile(settings_->TempFileFile, settings_->TempFileList);
}

// A program-wide instance, not a member; every QvProgram sees the same one.
QvActiveLibraries& QvProgram::activeLibraries() const { return QvActiveLibraries::program(); }

QvMasterTables& QvProgram::masterTables() const { return QvMasterTables::program(); }

QString QvProgram::creationFailure(const std::exception& error) {
    // A QvError's own message is used; any other exception contributes its what() text, decoded as
    // UTF-8.
    const auto* ours = dynamic_cast<const QvError*>(&error);
    return QStringLiteral("The following error occured upon QVN creation: ") +
           (ours ? ours->message() : QString::fromUtf8(error.what()));
}
