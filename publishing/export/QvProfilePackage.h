#pragma once
// The open profile handed on as files: the HL7 conformance profile export through the registry
// export stylesheet, packages of the profile with its libraries and chosen reports (into a folder,
// or through a temporary folder into a zip archive), and a new profile identifier. What needs the
// window (its Save, the report tab) comes in as hooks; messages go through the prompter. Used on
// the user-interface thread.

#include <QString>
#include <QStringList>

#include <functional>

class QvTree;
class TMsgStats;
struct QvProfileXmlSource;

// What a package is made of, from the settings and the library state.
struct QvPackageSources {
    QString packageList;          // ProfPkgList
    QStringList activeLibraries;  // ActiveLibraryList: path "=" LibID
    QString libDir;
    QString hl7Table;             // the HL7 table file of the settings
};

// What the package needs of the window.
struct QvPackageHooks {
    // The main window's Save.
    std::function<void()> saveProfile;
    // The open profile's file; empty when it has none.
    std::function<QString()> profilePath;
    std::function<void(const QString&)> setStatus;
    // The names of the report box, in its order.
    std::function<QStringList()> reportNames;
    // Runs the named report and writes its output to stem + "." + its kind or extension; the path
    // written, empty when nothing was.
    std::function<QString(const QString& name, const QString& stem)> writeReport;
};

// The stages of "Export Prof Pkg to Zip Archive": the numbered folder under "--ProfPkg_temp" that
// the package is written into, and its removal.
struct QvZipPackageFolder {
    QString tempRoot;  // ProjectDir + "--ProfPkg_temp"
    QString folder;    // tempRoot + "/" + title + the first free number from 0
};

namespace QvProfilePackage {

extern const QString kNoPackageList;

// LibDir + "RegistryTransforms/ExportHL7RegTX.xsl".
QString exportStylesheet(const QString& libDir);

// Writes the profile document XML of tree (tables mode 0, characters XML does not allow
// replaced by substitute) through stylesheet straight into path. Empty on success, else the
// transform's error; a text the transform cannot read leaves its error banner in the file.
QString exportConformanceProfile(QvTree& tree, const QvProfileXmlSource& source, const QString& stylesheet,
                                 const QString& path, const QString& substitute);

// A report name as a file name: / \ : * ? " < > | and control characters become "_".
QString safeFileName(const QString& name);
// The profile title of a profile file: its name without folder and without the part from the last ".".
QString profileTitle(const QString& profilePath);

// Writes the package items the package list names into folder and appends the path of every file
// written to files: the saved profile file, the active segment libraries (with their data type
// libraries, each once), the HL7 table file, then the named reports of the report box as
// title + "_" + report name. Copies never overwrite: a name taken gets " - Copy".
void WritePackageFiles(const QString& folder, QStringList& files, const QvPackageSources& sources,
                       const QvPackageHooks& hooks);

// Makes the numbered folder for a zip package of the profile titled title; its paths.
QvZipPackageFolder makeZipPackageFolder(const QString& projectDir, const QString& title);
// Removes the package files, then the numbered folder, then "--ProfPkg_temp" when nothing else is
// left in it (another instance may be packaging beside it); to the trash, else deleted.
void removeZipPackage(const QvZipPackageFolder& package, const QStringList& files);

// Gives the profile file at path a new identifier without braces, in the header, the file's
// "MsgStats" (its inventory line rewritten with it) and the registry. False, changing nothing,
// when the file cannot be opened.
bool changeProfileId(const QString& path, TMsgStats& header, QString& registry);

}  // namespace QvProfilePackage
