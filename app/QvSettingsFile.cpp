/*
 * Reads and writes the program's settings file, a structured storage with named streams for the
 * properties, the most-recently-used list, the active conformance libraries and the named
 * constants. Loading reads the properties first, then repairs folders and library paths against
 * the program folder and fills empty separators and defaults. On a first run it also imports the
 * message-structure lists, and finally it rebuilds the active library list from entries that
 * resolve into the library folder. WriteDefaultSettings creates the file and writes a default
 * settings object through the same SaveProgramSettings used by later saves. Relative paths are
 * resolved against folder_, the settings file's own folder.
 */
#include "app/QvSettingsFile.h"

#include "libraries/QvActiveLibraries.h"
#include "model/element/TMsgElement.h"
#include "model/library/LibraryRecords.h"
#include "model/program/StartupServices.h"
#include "model/program/TQVNSettings.h"
#include "model/store/QvShellOp.h"
#include "model/text/TextRoutines.h"
#include "platform/QvFiles.h"
#include "platform/QvPaths.h"
#include "platform/QvText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Stream names inside the storage file. Renaming one leaves the matching stream of existing files
// unread.
const QString kProps = QStringLiteral("Props");
const QString kMru = QStringLiteral("MRU");
const QString kConformanceFiles = QStringLiteral("ConformanceFiles");
const QString kConstants = QStringLiteral("Constants");
const QString kMsgStructures = QStringLiteral("MsgStructures");

// The structure lists imported on the first run: list name and file under the library folder.
// 2.5.1 shares the 2.5 file on purpose: the lists of the two versions are the same.
const std::pair<const char16_t*, const char16_t*> kFirstRunStructureLists[] = {
    {u"HL7 2.2", u"MsgStructs/HL722structs.txt"},   {u"HL7 2.3", u"MsgStructs/HL723structs.txt"},
    {u"HL7 2.3.1", u"MsgStructs/HL7231structs.txt"}, {u"HL7 2.4", u"MsgStructs/HL724structs.txt"},
    {u"HL7 2.5", u"MsgStructs/HL725structs.txt"},   {u"HL7 2.5.1", u"MsgStructs/HL725structs.txt"},
};
// The default structure list: the newest version present.
const char16_t* const kDefaultStructureOrder[] = {u"HL7 2.5", u"HL7 2.4", u"HL7 2.3.1", u"HL7 2.3", u"HL7 2.2"};

// Used only when VerLibAssoc is empty; it maps each HL7 version to its library file name.
const std::pair<const char16_t*, const char16_t*> kDefaultLibraryMap[] = {
    {u"2.2", u"HL7 2-2.mcf"}, {u"2.3", u"HL7 2-3.mcf"}, {u"2.3.1", u"HL7 2-3-1.mcf"},
    {u"2.4", u"HL7 2-4.mcf"}, {u"2.5", u"HL7 2-5.mcf"}, {u"2.5.1", u"HL7 2-5-1.mcf"},
};

// An empty path is never taken as a folder.
bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// The settings hold paths relative to the folder current at start-up (the settings file's).
QString absoluteIn(const QString& folder, const QString& path) {
    // Empty and absolute paths pass through unchanged. A relative "Lib/a.mcf" in folder "/x/"
    // becomes "/x/Lib/a.mcf", so folder must end with a slash.
    return path.isEmpty() || QFileInfo(path).isAbsolute() ? path : folder + path;
}

bool isFileIn(const QString& folder, const QString& path) {
    // True only for an existing regular file, never for a folder.
    return !path.isEmpty() && QFileInfo(absoluteIn(folder, path)).isFile();
}

// A default folder: found without case when it exists in another case, else created.
QString defaultFolder(const QString& parent, const QString& name) {
    const QString folder = QvPaths::withTrailingSlash(QvPaths::findNoCase(parent, name));
    // mkpath does nothing for an existing folder; a failed creation is not checked, and the path
    // is returned regardless.
    QDir().mkpath(folder);
    return folder;
}

QStringList linesOfStream(const QvStorageRef& root, const QString& name) {
    QStringList lines;
    // A null root or a missing stream yields an empty list.
    if (root && StreamExists(root, name))
        LoadListFromStream(root, name, lines);  // drops empty lines
    return lines;
}

}  // namespace

// Both folders get a trailing slash, so path_ is simply folder_ followed by the file name.
QvSettingsFile::QvSettingsFile(const QString& folder, const QString& programFolder)
    : folder_(QvPaths::withTrailingSlash(folder)),
      programFolder_(QvPaths::withTrailingSlash(programFolder)),
      path_(folder_ + FileName()) {}

bool QvSettingsFile::exists() const { return QFileInfo::exists(path_); }

QStringList QvSettingsFile::DefaultReportList() {
    // Written as comma text into RptList on the first run.
    return {QStringLiteral("Spec XML"),
            QStringLiteral("Ex Msg - ER7 (txt)"),
            QStringLiteral("Ex Msg(expanded) - ER7 (txt)"),
            QStringLiteral("Specification Comparison Report-XML"),
            QStringLiteral("Data Type Check Report"),
            QStringLiteral("Ex Msg - XML-HL7"),
            QStringLiteral("Spec XML w/ Tables"),
            QStringLiteral("Spec XML Tables Only"),
            QStringLiteral("Ex MSg HL7 - DTD"),
            QStringLiteral("Ex MSg HL7 - XML Schema")};
}

QString QvSettingsFile::DefaultDateTimePattern() {
    // One "name=pattern" entry. The doubled backslashes are C++ escaping only.
    return QStringLiteral(
        "Date/Time=^\\d{4}(((0[1-9])|(1[0-2]))?((([0-2][1-9])|(3[0-1]))?((([01]\\d|2[0-3])([0-5]\\d))?((([0-5]\\d)?((\\.\\d{1,4})?))))))"
        "([+-](([0]\\d|1[03])([0-5]\\d)))?$");
}

QString QvSettingsFile::DefaultDocSetList() {
    return QStringLiteral(
        "HL7Usage=Local,UsageNote=Implementation,Predicate=Predicate,DesignNote=Design,OtherNote=Other,Regex=Regex,"
        "ReviewNote=Review,LongDescription=Description,MessageNote=Messaage");
}

// ---- first run ----------------------------------------------------------------------------------

bool QvSettingsFile::WriteDefaultSettings() const {
    // Starts from a default-constructed settings object and sets only the fields below.
    TQVNSettings s;
    s.HomeDir = programFolder_;
    s.HiliteColor = 255;
    s.IgnoreCardinalityRules = false;
    s.ShowMsgTreePaths = true;
    s.ShowCapTreePaths = true;
    s.AddTblValtoDT = false;
    s.AutoLinkTblVals = false;
    s.AutoSGConsol = false;
    s.ShowLibReminder = true;
    s.RptList = QvText::commaText(DefaultReportList());
    s.FieldCompareParams = kDefaultCompareKeys;
    s.nbsp = QStringLiteral("&#160;");
    s.NSinDTD = true;
    s.AttsInDTD = true;
    s.EditorWordWrap = true;
    s.AutoAdjMaxLen = true;
    s.URLRegistry = QvStartup::defaultRegistryUrl();
    s.URLRegistryAuto = QvStartup::defaultRegistryAutoUrl();
    s.URLQVNUpd = QvStartup::defaultUpdatesUrl();
    s.URLToolForum = QvStartup::defaultToolForumUrl();
    s.URLRegBrowse = QvStartup::defaultRegistryBrowseUrl();

    {
        // Created and committed in its own scope, so this reference is dropped before
        // SaveProgramSettings opens the same file again.
        const QvStorageRef root = CreateStorageFile(path_);
        // Nothing is written if the storage cannot be created.
        if (!root)
            return false;
        root->commit();
    }
    QvActiveLibraries noLibraries;
    // With no libraries and no constants, SaveProgramSettings skips those two streams, so a new
    // file holds only Props and MRU.
    SaveProgramSettings(s, noLibraries, QvSettingsLists());
    // Success is judged only by whether the file now exists.
    return exists();
}

// ---- reading ------------------------------------------------------------------------------------

void QvSettingsFile::LoadProgramSettings(bool firstRun, TQVNSettings& settings, QvActiveLibraries& libraries,
                                         QvSettingsLists& lists) const {
    // A missing file or Props stream leaves the settings at their in-memory values; the defaults
    // below are applied either way.
    const QvStorageRef root = OpenStorageFile(path_);
    if (root && StreamExists(root, kProps)) {
        const TOleStreamPtr props = OpenStream(root, kProps);
        settings.LoadFromStream(props.get());
    }
    // Orphaned temporary files are purged before the folders are repaired.
    settings.PurgeOrphanTempFiles();
    repairFolders(settings);
    lists.HelpFolder = QvPaths::findNoCase(settings.HomeDir, QStringLiteral("HELP"));
    lists.FieldCompareList = QvText::fromCommaText(settings.FieldCompareParams);
    // A stored -1 becomes 255 in the list only; the setting itself keeps -1.
    lists.DiffColor = settings.HiliteColor == -1 ? 255 : settings.HiliteColor;

    // Empty separators fall back to "|" and the encoding characters "^~\&".
    if (settings.DefaultFldSep.isEmpty())
        settings.DefaultFldSep = QStringLiteral("|");
    if (settings.DefEncodeChars.isEmpty())
        settings.DefEncodeChars = QStringLiteral("^~\\&");
    if (settings.nbsp.isEmpty())
        settings.nbsp = QStringLiteral("&#160;");
    DefaultLibraryMap(settings);
    // First-run defaults need an open storage to import structure lists into.
    if (firstRun && root)
        applyFirstRunDefaults(root, settings);

    if (root && StreamExists(root, kMru))
        lists.MruList = linesOfStream(root, kMru);
    // Runs even with a null root; it then leaves the active library list untouched.
    readActiveLibraries(root, settings.LibDir, libraries);
    if (root && StreamExists(root, kConstants)) {
        lists.ConstantsList = linesOfStream(root, kConstants);
        lists.ConstantNames.clear();
        // ConstantNames is rebuilt index for index with ConstantsList. A line without "=" gives
        // the whole line upper-cased, so "abc" becomes "ABC"; any other line contributes
        // GetNamePart's result, upper-cased.
        for (const QString& line : lists.ConstantsList)  // a line without "=" is a name alone
            lists.ConstantNames.append((line.contains(u'=') ? GetNamePart(line) : line).toUpper());
    }
    lists.RegexLibList = QvText::fromCommaText(settings.RegexLib);
}

void QvSettingsFile::repairFolders(TQVNSettings& settings) const {
    // A missing project folder is recreated beside the settings file, not in the program folder.
    if (!isFolder(settings.ProjectDir))
        settings.ProjectDir = defaultFolder(folder_, QStringLiteral("Projects"));
    // The stored value is always replaced, so HomeDir follows the installation being run.
    settings.HomeDir = programFolder_;
    // An empty LibDir becomes HomeDir's Lib folder; a stored LibDir that no longer exists becomes
    // the Lib folder beside the settings file.
    if (settings.LibDir.isEmpty())
        settings.LibDir = defaultFolder(settings.HomeDir, QStringLiteral("Lib"));
    else if (!isFolder(settings.LibDir))
        settings.LibDir = defaultFolder(folder_, QStringLiteral("Lib"));

    // A library file of another installation is looked for under its name in our library folder.
    if (!settings.DatatypeFile.isEmpty() && !isFileIn(folder_, settings.DatatypeFile))
        settings.DatatypeFile = QvPaths::findNoCase(settings.LibDir, StripPath(settings.DatatypeFile));
    // An empty HL7Table defaults to the file name HL7TableFile25.qvt, which is then resolved
    // below.
    if (settings.HL7Table.isEmpty())
        settings.HL7Table = QStringLiteral("HL7TableFile25.qvt");
    // A table found relative to folder_ is made absolute, for example "/x/" plus the name.
    // Otherwise its bare file name is searched for in LibDir.
    if (!isFileIn(folder_, settings.HL7Table))
        settings.HL7Table = QvPaths::findNoCase(settings.LibDir, StripPath(settings.HL7Table));
    else
        settings.HL7Table = absoluteIn(folder_, settings.HL7Table);
}

void QvSettingsFile::applyFirstRunDefaults(const QvStorageRef& root, TQVNSettings& settings) const {
    const QString lib = settings.LibDir;
    // Gives an empty string for a file that is absent, so a default never points at a file that
    // does not exist.
    const auto libraryFile = [&](const QString& relative) {
        const QString path = QvPaths::findNoCase(lib, relative);
        return QFileInfo(path).isFile() ? path : QString();
    };
    // Each of these four defaults is filled only when the setting is still empty.
    if (settings.LocConformDefault.isEmpty())
        settings.LocConformDefault = libraryFile(QStringLiteral("HL7 2-5.mcf"));
    if (settings.RegTemplate.isEmpty())
        settings.RegTemplate = libraryFile(QStringLiteral("RegistryTemplates/QVNHL7ContentTemplate.txt"));
    if (settings.XSLSpec.isEmpty())
        settings.XSLSpec = libraryFile(QStringLiteral("XSL Spec/QVNProfile.xsl"));
    if (settings.XSLComp.isEmpty())
        settings.XSLComp = libraryFile(QStringLiteral("XSL Comp/QVNSpecComparison.xsl"));

    // Imported only when the substorage is absent, so a file that already holds structure lists
    // keeps them even on a first run.
    if (!root->hasElement(kMsgStructures)) {
        const QvStorageRef stores = CreateSubStorage(root, kMsgStructures);
        QStringList names;
        for (const auto& [name, file] : kFirstRunStructureLists)
            names.append(stores ? ImportStructureList(stores, QString::fromUtf16(name), lib, QString::fromUtf16(file)) : QString());
        settings.StructStoreList = QvText::commaText(names);
        // Takes the first name in kDefaultStructureOrder that was imported. If none was,
        // StructStoreDefault keeps its value.
        for (const char16_t* preferred : kDefaultStructureOrder) {
            if (names.contains(QString::fromUtf16(preferred))) {
                settings.StructStoreDefault = QString::fromUtf16(preferred);
                break;
            }
        }
    }
    // Unlike the fields above, these are overwritten on every first run, whatever they held
    // before.
    settings.RegexLib = QvText::commaText({DefaultDateTimePattern()});
    settings.DocSetList = DefaultDocSetList();
    settings.DocSetListInUse = settings.DocSetList;
}

void QvSettingsFile::readActiveLibraries(const QvStorageRef& root, const QString& libDir, QvActiveLibraries& libraries) {
    // Without the stream the active library list is left as it was, not cleared.
    if (!root || !StreamExists(root, kConformanceFiles))
        return;
    QStringList lines = linesOfStream(root, kConformanceFiles);
    // Walks backwards so that removeAt(i) never shifts an entry not yet visited.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString line = lines.at(i);
        // Only the bare file name is kept; the folder of the stored path is ignored.
        const QString fileName = StripPath(QvLibraryFiles::libraryLinePath(line));
        if (line.isEmpty() || fileName.isEmpty()) {
            lines.removeAt(i);
            continue;
        }
        const QString inLibrary = QvPaths::findNoCase(libDir, fileName);
        // An entry without "=" gets its identity from the library file itself.
        if (!line.contains(u'='))
            line = LibraryEntryWithId(inLibrary);
        // Libraries are taken from our own library folder only; others are dropped silently.
        if (QFileInfo(inLibrary).isFile())
            lines[i] = inLibrary + u'=' + QvLibraryFiles::libraryLineIdentity(line);
        else
            lines.removeAt(i);
    }
    // The result replaces the list wholesale and keeps the stream's order.
    libraries.ActiveLibraryList = lines;
}

// ---- helpers ------------------------------------------------------------------------------------

QString QvSettingsFile::ImportStructureList(const QvStorageRef& stores, const QString& name, const QString& libDir,
                                            const QString& fileName) {
    // A missing file writes nothing and returns an empty name, which the caller records as an
    // empty entry.
    const QString path = QvPaths::findNoCase(libDir, fileName);
    if (!QFileInfo(path).isFile())
        return QString();
    QStringList lines = QvFiles::readTextLines(path);
    SaveListToStream(stores, name, lines);
    return name;
}

QString QvSettingsFile::LibraryEntryWithId(const QString& path) {
    QvStorageRef root;
    // A file that cannot be opened, or has no LibID stream, gives "path=" with an empty identity.
    if (!OpenStorageFileQuiet(path, root) || !StreamExists(root, QStringLiteral("LibID")))
        return path + u'=';
    return path + u'=' + ReadStreamString(root, QStringLiteral("LibID"));
}

void QvSettingsFile::DefaultLibraryMap(TQVNSettings& settings) {
    // An existing version-to-library map is kept as it is.
    if (!settings.VerLibAssoc.isEmpty())
        return;
    QStringList entries;
    for (const auto& [version, file] : kDefaultLibraryMap)
        entries.append(QString::fromUtf16(version) + u'=' + QvText::commaText({QString::fromUtf16(file)}));
    settings.VerLibAssoc = QvText::commaText(entries);
}

bool QvSettingsFile::MasterTableChanged(const TQVNSettings& settings, const QString& copyPath) {
    // With no working copy there is nothing to renew.
    if (copyPath.isEmpty())
        return false;
    const QString copyName = StripPath(copyPath);
    const qsizetype copyAt = copyName.lastIndexOf(QStringLiteral("Copy"));
    // The text before the last "Copy" in the copy's name is compared with the table's file title:
    // a copy named "HL7TableFile25Copy1.tmp" matches a title of "HL7TableFile25". A copy name
    // without "Copy" always counts as changed.
    return copyAt < 0 || ExtractFileTitle(settings.HL7Table) != copyName.left(copyAt);
}

// ---- writing ------------------------------------------------------------------------------------

void QvSettingsFile::SaveProgramSettings(TQVNSettings& settings, const QvActiveLibraries& libraries,
                                         const QvSettingsLists& lists) const {
    const QvStorageRef root = OpenStorageFile(path_);
    // A file that cannot be opened is skipped silently.
    if (!root)
        return;
    QStringList props;
    settings.SaveToList(props);
    SaveListToStream(root, kProps, props);
    // Applied after Props was written, so a zero reaches the file as 12 only on a later save.
    if (settings.MRUSize == 0)
        settings.MRUSize = 12;
    QStringList mru = lists.MruList;
    SaveListToStream(root, kMru, mru);
    // Empty lists leave any existing Conformance or Constants stream in the file as it was.
    if (!libraries.ActiveLibraryList.isEmpty()) {
        QStringList active = libraries.ActiveLibraryList;
        SaveListToStream(root, kConformanceFiles, active);
    }
    if (!lists.ConstantsList.isEmpty()) {
        QStringList constants = lists.ConstantsList;
        SaveListToStream(root, kConstants, constants);
    }
}
