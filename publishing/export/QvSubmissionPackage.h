#pragma once
// The files of an e-mail submission's package, written into its folder under the profile's title:
// the profile (an unregistered copy), the conformance profile, the HTML view, example ER7 and XML
// instances and the chosen library files. An item that fails is told and left out; the others go
// on. Used on the user-interface thread.

#include <QString>
#include <QStringList>

#include <functional>

class QvPrompter;
class QvProfileDocument;
class TQVNSettings;

// The "Include Files" choices of the dialog.
struct QvPackageChoice {
    bool profileQvn = false;
    bool profileXml = false;
    bool html = false;
    bool er7 = false;
    bool xmlInstance = false;
    bool segLibs = false;
    bool dtLib = false;
    bool tableLib = false;
    QStringList segLibFiles;
    QStringList dtFiles;
    QStringList tableFiles;
};

// Writes the chosen items into folder (ending with "/") as title + ".qvn", ".xml", ".html",
// ".er7" and "_instance.xml", library files under their own names; each item logs
// "Adding <item> to zip archive". The paths of the files written, in that order.
QStringList BuildSubmissionPackage(const QString& folder, const QString& title, const QvPackageChoice& choice,
                                   QvProfileDocument& document, TQVNSettings& settings, QvPrompter& prompter,
                                   const std::function<void(const QString&)>& log);
