#pragma once
// The generation script of the main window: an ordered list of profiles and message files that one
// generation run goes over, its ".mgs" file (one "name=path" line per item) and the check box that
// says whether a run uses it. The script commands of the generation menu ("New...", "Open...",
// "Edit...", "Save", "SaveAs...", "View...") are here; the window shows cbUseScript from
// UseScript and opens the file dialogs and the script window through the hooks.
//
// Headless: every message goes through the calling thread's prompter. One thread.

#include "model/element/ModelRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QvGenerationScript {
public:
    // The name of a script made with New and not yet saved, double quotes included.
    static const QString kUnsavedScript;
    static const QString kFileFilter;  // the ".mgs" dialogs' filter

    // The check box cbUseScript: disabled, unchecked and without a name while no script is in use.
    struct UseScriptBox {
        bool enabled = false;
        bool checked = false;
        QString caption;
    };

    // ScriptList: one pair per item in run order (Name the file name, Value the full path); absent
    // until the first run or script command makes it.
    std::optional<QList<TNameValuePair>> ScriptList;
    // The script file's path, kUnsavedScript, or empty.
    QString ScriptFileName;
    UseScriptBox UseScript;
    QString LibraryFolder;  // where the ".mgs" dialogs start

    // ---- hooks, set by the window ----
    // The ".mgs" open (save false) or save dialog: the chosen path, empty when cancelled.
    std::function<QString(bool save, const QString& folder)> ScriptFileDialog;
    // The script window over entries: its entries on OK, nothing on Cancel.
    std::function<std::optional<QList<TNameValuePair>>(const QList<TNameValuePair>& entries)> EditScript;
    // UseScript changed.
    std::function<void()> UseScriptChanged;

    void miNewScriptClick();
    void miOpenScriptClick();
    void miEditScriptClick();
    void miSaveScriptClick();
    void miSaveAsScriptClick();
    void miViewScriptClick();

    // When a script is named: "Save <name> before closing?"; Yes saves it.
    void AskSaveScript();
    // Reads the file's lines into ScriptList (each split at its first "="); the paths of the items
    // whose files do not exist, in file order. Throws QvIoError when the file cannot be read.
    QStringList LoadScriptFile(const QString& path);
    void ShowScriptInUse(const QString& path);
    void ClearScriptInUse();
    // Drops the items whose files no longer exist, tells their names and unchecks the box.
    void CheckScriptFiles();

private:
    // Writes ScriptList to path; throws QvIoError when it cannot be written.
    void writeScript(const QString& path) const;
    QList<TNameValuePair>& list();
    void useScriptChanged();
};
