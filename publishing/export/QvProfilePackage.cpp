/*
 * Turns the open profile into files. exportConformanceProfile builds the profile XML and runs it
 * through an XSL transform into one file. WritePackageFiles fills a folder from the package list:
 * it copies the profile after the Save hook, then the libraries and the table file, then asks the
 * report hook for reports. For a zip, makeZipPackageFolder makes a numbered folder, and
 * removeZipPackage discards the listed files, that folder and an emptied temporary root.
 * changeProfileId gives a profile file a new identifier and puts the old values back on failure.
 */
#include "publishing/export/QvProfilePackage.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "engine/generation/XslTransform.h"
#include "engine/profile/CompactProfiles.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/store/QvShellOp.h"
#include "model/store/StorageLayer.h"
#include "model/store/TempFiles.h"
#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString QvProfilePackage::kNoPackageList = QStringLiteral(
    "This option saves the .qvn file with a number of files and reports predicated\ron a package list that is setup in "
    "Maint/Options Misc Tab.\r\r\tNo such list is currently defined.");

namespace {

const QString kSavingProfile = QStringLiteral("Saving Profile to package...");

// Names match regardless of case, so "pkgsaveqvnfile" turns on the same item as "PkgSaveQVNFile".
bool listed(const QStringList& list, const QString& entry) { return list.contains(entry, Qt::CaseInsensitive); }

// Copies path into folder (never over a file there) and lists the copy; a failed copy is left out.
void copyInto(const QString& path, const QString& folder, QStringList& files) {
    // An empty path or a folder is not a regular file and adds nothing.
    if (!QFileInfo(path).isFile())
        return;
    const QString target = ShellCopyTarget(path, folder);
    // Only a successful copy is listed, so a failed one leaves nothing to remove later.
    if (ShellCopyFile(path, folder))
        files.append(target);
}

void copyLibraries(const QString& folder, QStringList& files, const QvPackageSources& sources,
                   const QvPackageHooks& hooks, bool withDatatypes) {
    hooks.setStatus(QStringLiteral("Saving seg libs to package..."));
    QStringList datatypeFiles;
    for (const QString& line : sources.activeLibraries) {
        const QString library = GetNamePart(line);
        hooks.setStatus(kSavingProfile + QFileInfo(library).fileName());
        copyInto(library, folder, files);
        if (!withDatatypes)
            continue;
        const QString datatypes = ReadLibraryDatatypeFile(line, sources.libDir)->FilePath();
        // Libraries can share one data type file. Its absolute path is remembered, compared
        // without case, so it is copied once, and an empty path is passed over.
        if (datatypes.isEmpty() || listed(datatypeFiles, QFileInfo(datatypes).absoluteFilePath()))
            continue;
        datatypeFiles.append(QFileInfo(datatypes).absoluteFilePath());
        copyInto(datatypes, folder, files);
    }
}

// Reports follow the package list's order, and entries that are not report names, such as the
// PkgSave flags, are skipped. A profile titled Lab and the entry ORU:R01 give the stem folder +
// "Lab_ORU_R01".
void writeReports(const QString& folder, QStringList& files, const QStringList& list, const QvPackageHooks& hooks) {
    hooks.setStatus(kSavingProfile);
    const QStringList reports = hooks.reportNames();
    const QString title = QvProfilePackage::profileTitle(hooks.profilePath());
    for (const QString& entry : list) {
        if (!listed(reports, entry))
            continue;
        const QString written =
            hooks.writeReport(entry, folder + QvProfilePackage::safeFileName(title + u'_' + entry));
        if (!written.isEmpty())
            files.append(written);
    }
}

// Into the trash, or deleted when the trash refuses: these are copies the command made.
void discard(const QString& path) {
    // A directory the trash refuses is removed with its contents; otherwise a path still there is
    // deleted as a file.
    if (!RecyclePath(path) && QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else if (QFileInfo::exists(path))
        QFile::remove(path);
}

}  // namespace

QString QvProfilePackage::exportStylesheet(const QString& libDir) {
    return QvPaths::withTrailingSlash(libDir) + QStringLiteral("RegistryTransforms/ExportHL7RegTX.xsl");
}

QString QvProfilePackage::exportConformanceProfile(QvTree& tree, const QvProfileXmlSource& source,
                                                   const QString& stylesheet, const QString& path,
                                                   const QString& substitute) {
    QStringList lines;
    // The XML lines are built first and cleaned in place, with characters XML cannot hold becoming
    // substitute, before the transform reads them.
    WriteSpecificationXml(tree, lines, {}, {}, qtmBodyOnly, source);
    QvRegex regex;
    ReplaceNonPrintableChars(lines, regex, substitute);
    QString kind, error;
    try {
        if (XslTransformText(lines, stylesheet, path, kind, error, false))
            return {};
    } catch (const QvError& e) {
        error = e.message();
    }
    // A failure without error text still returns text, since callers take an empty result as
    // success.
    return error.isEmpty() ? QStringLiteral("the transform gave no result") : error;
}

QString QvProfilePackage::safeFileName(const QString& name) {
    // Each replacement is one character for one, so the length stays the same: "a/b:c" gives
    // "a_b_c".
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    QString safe = name;
    for (QChar& c : safe)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || kRefused.contains(c))
            c = u'_';
    return safe;
}

QString QvProfilePackage::profileTitle(const QString& profilePath) { return ExtractFileTitle(profilePath); }

void QvProfilePackage::WritePackageFiles(const QString& folder, QStringList& files, const QvPackageSources& sources,
                                         const QvPackageHooks& hooks) {
    const QString into = QvPaths::withTrailingSlash(folder);
    const QStringList list = QvText::nameList(sources.packageList);
    if (listed(list, QStringLiteral("PkgSaveQVNFile"))) {
        hooks.setStatus(kSavingProfile);
        // The profile is saved before it is copied, so the package holds it as it is now.
        hooks.saveProfile();
        copyInto(hooks.profilePath(), into, files);
    }
    if (listed(list, QStringLiteral("PkgSaveSegLibs")))
        copyLibraries(into, files, sources, hooks, listed(list, QStringLiteral("PkgSaveDTLib")));
    if (listed(list, QStringLiteral("PkgSaveTableLib"))) {
        hooks.setStatus(QStringLiteral("Saving table lib to package..."));
        copyInto(sources.hl7Table, into, files);
    }
    writeReports(into, files, list, hooks);
    hooks.setStatus(QString());
}

QvZipPackageFolder QvProfilePackage::makeZipPackageFolder(const QString& projectDir, const QString& title) {
    QvZipPackageFolder package;
    package.tempRoot = QvPaths::withTrailingSlash(projectDir) + QStringLiteral("--ProfPkg_temp");
    package.folder = UniqueFolderName(package.tempRoot + u'/', title);
    // A folder that cannot be made is thrown as QvIoError, so the caller never fills a missing
    // folder.
    if (!QDir().mkpath(package.folder))
        throw QvIoError(QStringLiteral("Cannot create the package folder ") + package.folder);
    return package;
}

void QvProfilePackage::removeZipPackage(const QvZipPackageFolder& package, const QStringList& files) {
    // The files go first, so the numbered folder is normally empty when it is discarded.
    for (const QString& file : files)
        discard(file);
    discard(package.folder);
    if (QDir(package.tempRoot).isEmpty())
        discard(package.tempRoot);
}

bool QvProfilePackage::changeProfileId(const QString& path, TMsgStats& header, QString& registry) {
    QvStorageRef root;
    // A file that cannot be opened gives false before header or registry is touched.
    if (!OpenStorageFileQuiet(path, root))
        return false;
    const QString previousId = header.QVNProfileID;
    const QString previousRegistry = registry;
    header.QVNProfileID = NewGuidText();
    // On a QvError from registering or committing, header and registry get their earlier values
    // back and the error goes on to the caller.
    try {
        RegisterProfileFile(root, header, path, registry);
        root->commit();
    } catch (const QvError&) {
        header.QVNProfileID = previousId;
        registry = previousRegistry;
        throw;
    }
    return true;
}
