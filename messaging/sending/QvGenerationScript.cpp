/*
 * Runs the generation script's menu commands. New, Open, Edit, Save, Save As and View keep
 * ScriptList, ScriptFileName and the UseScript box in step, and the window's hooks supply file
 * paths and edited entries. New and Open first offer to save the current script through
 * AskSaveScript. A script made by New carries kUnsavedScript as its name until Save As gives it a
 * path. Open loads a file line by line and rejects the whole list when any item names a missing
 * file; CheckScriptFiles later drops items whose files have gone and unchecks the box. Each change
 * to UseScript is reported through useScriptChanged.
 */
#include "messaging/sending/QvGenerationScript.h"

#include "model/store/QvShellOp.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"

#include <QFileInfo>

const QString QvGenerationScript::kUnsavedScript = QStringLiteral("\"UNSAVED LOCAL SCRIPT\"");
const QString QvGenerationScript::kFileFilter =
    QStringLiteral("QVN Msg Gen Script (*.mgs)|*.mgs|All Files (*.*)|*.*");

namespace {

// An empty path counts as missing, so an item without a value is reported by LoadScriptFile and
// dropped by CheckScriptFiles.
bool fileExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// A list's text as the lines of a message: each line followed by CR LF.
QString linesText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

}  // namespace

// Makes ScriptList on first use, so the commands that add or replace items never meet it absent;
// writeScript and miViewScriptClick read it through value_or instead, so they do not create it.
QList<TNameValuePair>& QvGenerationScript::list() {
    if (!ScriptList)
        ScriptList.emplace();
    return *ScriptList;
}

void QvGenerationScript::useScriptChanged() {
    if (UseScriptChanged)
        UseScriptChanged();
}

void QvGenerationScript::ShowScriptInUse(const QString& path) {
    // Enables and checks the box in one step; for a New script the caption is built from
    // kUnsavedScript, quotes included.
    UseScript = {true, true, QStringLiteral("Use Profile Script: ") + StripPath(path)};
    useScriptChanged();
}

void QvGenerationScript::ClearScriptInUse() {
    UseScript = {};
    useScriptChanged();
}

void QvGenerationScript::writeScript(const QString& path) const {
    // An absent list is saved as an empty one.
    if (!TNameValuePair::SaveListToFile(ScriptList.value_or(QList<TNameValuePair>()), path))
        throw QvIoError(QStringLiteral("Cannot write the script file ") + path);
}

void QvGenerationScript::AskSaveScript() {
    // With no script named there is nothing to offer, so no question is asked.
    if (ScriptFileName.isEmpty())
        return;
    if (!QvPrompter::current().askYesNo(QStringLiteral("Save ") + StripPath(ScriptFileName) +
                                        QStringLiteral(" before closing?")))
        return;
    // Clearing the placeholder means that a cancelled Save As dialog leaves the script unnamed, so
    // a later AskSaveScript does not ask about it again.
    if (ScriptFileName == kUnsavedScript)
        ScriptFileName.clear();
    miSaveScriptClick();
}

// Appends to the list without clearing it, so callers clear first. Items whose files are missing
// are still appended; the caller decides what to do with the returned paths.
QStringList QvGenerationScript::LoadScriptFile(const QString& path) {
    QStringList missing;
    for (const QString& line : QvFiles::readTextLines(path)) {
        // Blank or whitespace-only lines are skipped, so a trailing empty line adds no item.
        if (line.trimmed().isEmpty())
            continue;
        TNameValuePair pair;
        pair.SetText(line);
        list().append(pair);
        if (!fileExists(pair.Value))
            missing.append(pair.Value);
    }
    return missing;
}

void QvGenerationScript::miNewScriptClick() {
    AskSaveScript();
    if (!EditScript)
        return;
    // The editor starts from an empty list; Cancel keeps the old list and name, although
    // AskSaveScript has already run.
    const std::optional<QList<TNameValuePair>> entries = EditScript({});
    if (!entries)
        return;
    list() = *entries;
    ScriptFileName = kUnsavedScript;
    ShowScriptInUse(ScriptFileName);
}

void QvGenerationScript::miOpenScriptClick() {
    AskSaveScript();
    // Without a dialog hook the command behaves like a cancelled dialog.
    const QString path = ScriptFileDialog ? ScriptFileDialog(false, LibraryFolder) : QString();
    if (path.isEmpty())
        return;
    // The list is emptied because LoadScriptFile only appends.
    list().clear();
    ScriptFileName = path;
    const QStringList missing = LoadScriptFile(path);
    // On missing files the list is emptied, but ScriptFileName keeps the new path and UseScript is
    // left as it was.
    if (!missing.isEmpty()) {
        QvPrompter::current().showMessage(
            QStringLiteral("This script names unknown files (see below). It must be corrected before it can be "
                           "used.\r") +
            linesText(missing));
        list().clear();
        return;
    }
    ShowScriptInUse(ScriptFileName);
}

void QvGenerationScript::miEditScriptClick() {
    QvPrompter& prompter = QvPrompter::current();
    // Edit needs both a list and a name; a list made only by list() with no file named is refused.
    if (!ScriptList || ScriptFileName.isEmpty()) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("No Script file open to edit"));
        return;
    }
    // An unsaved script has no file to read its items back from.
    if (ScriptList->isEmpty() && ScriptFileName != kUnsavedScript)
        LoadScriptFile(ScriptFileName);
    if (!EditScript)
        return;
    // The editor gets the current items; Cancel leaves them unchanged.
    const std::optional<QList<TNameValuePair>> entries = EditScript(*ScriptList);
    if (!entries)
        return;
    *ScriptList = *entries;
    // Showing the script again re-enables and re-checks the box, even after CheckScriptFiles
    // unchecked it.
    ShowScriptInUse(ScriptFileName);
}

void QvGenerationScript::miSaveScriptClick() {
    // An unnamed or unsaved script has no path to write to, so it goes through Save As.
    if (ScriptFileName.isEmpty() || ScriptFileName == kUnsavedScript) {
        miSaveAsScriptClick();
        return;
    }
    writeScript(ScriptFileName);
}

void QvGenerationScript::miSaveAsScriptClick() {
    const QString path = ScriptFileDialog ? ScriptFileDialog(true, LibraryFolder) : QString();
    if (path.isEmpty())
        return;
    // Only an unnamed or unsaved script takes the chosen path as its name; Save As on a script
    // loaded from a file writes a copy and keeps ScriptFileName on the old file.
    if (ScriptFileName.isEmpty() || ScriptFileName == kUnsavedScript) {
        ScriptFileName = path;
        ShowScriptInUse(ScriptFileName);
    }
    writeScript(path);
}

void QvGenerationScript::miViewScriptClick() {
    QStringList names;
    for (const TNameValuePair& pair : ScriptList.value_or(QList<TNameValuePair>()))
        names.append(pair.Name);
    // Shows only the names, one per line; an absent or empty list gives the no-profiles message.
    QvPrompter::current().showMessage(names.isEmpty() ? QStringLiteral("No profiles on script list")
                                                       : names.join(QStringLiteral("\r\n")));
}

void QvGenerationScript::CheckScriptFiles() {
    QStringList gone;
    QList<TNameValuePair>& items = list();
    // i advances only when an item is kept, because removeAt shifts the next item into slot i. For
    // example, with [a missing, b present], a is removed at 0, b moves to 0 and is kept, and i
    // becomes 1, which ends the loop.
    for (qsizetype i = 0; i < items.size();) {
        if (fileExists(items.at(i).Value)) {
            ++i;
            continue;
        }
        gone.append(items.at(i).Name);
        items.removeAt(i);
    }
    if (gone.isEmpty())
        return;
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(QStringLiteral("The following script files are not available\r") + linesText(gone));
    // Only the check is cleared: the box stays enabled and keeps its caption.
    UseScript.checked = false;
    useScriptChanged();
}
