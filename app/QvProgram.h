#pragma once
// The program without its windows: what start-up makes before anything is shown (the instance
// lock, the command line, "QVN.ini", the settings and their file, the active libraries and master
// tables, the open document with its data links and value repository, the generation options and
// the machine's network description), and the batch export that runs on it alone.
//
// One per program, made by the program entry before any window; the main window and the parts
// read it. It is the one place that installs the program-wide settings pointer. Used on the
// user-interface thread.

#include "app/QvCommandLine.h"
#include "app/QvSettingsFile.h"
#include "engine/generation/QvGenerationOptions.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class QvActiveProfileLibraries;
class QvDataLinks;
class QvIniFile;
class QvProfileDocument;
class QvReviewsPartHandler;
class QvValueRepository;
class TQVNSettings;
struct QvActiveLibraries;
struct QvMasterTables;

// What the program entry hands the program.
struct QvStartupOptions {
    // The executable's folder (QvPaths::programDir() in the program; a test's own folder in tests):
    // it becomes the current folder, "HomeDir", and holds "QVNProps.qvp" and "QVN.ini".
    QString programFolder;
    // The command-line arguments without the program's name.
    QStringList arguments;
    // Called at every traced step of creation, first showing and activation with the step's trace
    // text, whether or not the debug log is on; tests throw from it to make a step fail.
    std::function<void(const QString& step)> stepHook;
};

class QvProgram {
public:
    // Takes the instance lock, reads the command line, "QVN.ini" (developer switches, generation
    // options) and makes the data links. Throws when one of these fails; nothing stays locked then.
    explicit QvProgram(const QvStartupOptions& options);
    ~QvProgram();
    QvProgram(const QvProgram&) = delete;
    QvProgram& operator=(const QvProgram&) = delete;

    // ---- the creation steps, in this order (the main window runs its own between them) ----------
    // The network description, the debug log's start and the program folder as the current folder.
    void startUp();
    // Reads "QVNProps.qvp" (writing the first-run file when there is none) into the settings, the
    // active libraries and the lists; installs the settings as the program's.
    void loadSettings();
    // Makes the document over the settings and libraries, its data links and value repository.
    void makeDocument();
    // Opens the working copy of the master tables for the document's headers.
    void openMasterTables();
    // Hands the named constants and the separators to the data links.
    void refreshConstants();
    // Sets the document's load options from the switches; inTray: nobody answers a question.
    void applyLoadOptions(bool inTray);

    // The steps that need no window, in their order: what a batch export runs on.
    void create();
    // What the user is told when a creation step failed with error; the window and a server run
    // add that the program ends.
    static QString creationFailure(const std::exception& error);
    // Runs the batch export the command line asks for ("/p=" with "/xp="): loads the profile and
    // writes the export. Returns why nothing was written, or nothing.
    QString runBatchExport();
    // True when the command line asks for a batch export and not server mode.
    bool batchExport() const;
    // Writes the settings file, and renews the master tables' working copy when "HL7Table" names
    // another file now.
    void saveSettings();
    // What closing does: the master tables' copy goes, orphaned temporary files are purged and the
    // settings are written.
    void shutDown();

    void trace(const QString& line) const;

    // ---- what start-up made --------------------------------------------------------------------
    const QvStartupOptions& options() const { return options_; }
    const QString& programFolder() const { return programFolder_; }  // ends with "/"
    const QString& startFolder() const { return startFolder_; }      // current when the program started
    QvCommandLine& commandLine() { return commandLine_; }
    QvIniFile& ini() const { return *ini_; }
    TQVNSettings& settings() const { return *settings_; }
    bool hasSettings() const { return settings_ != nullptr; }
    const QString& settingsPath() const { return settingsPath_; }
    bool firstRun() const { return firstRun_; }
    QvSettingsLists& lists() { return lists_; }
    QvActiveLibraries& activeLibraries() const;
    QvMasterTables& masterTables() const;
    QvActiveProfileLibraries& libraries() const { return *libraries_; }
    QvDataLinks& dataLinks() const { return *dataLinks_; }
    // The document's "Reviews" part; null before makeDocument().
    QvReviewsPartHandler* reviewsStore() const { return reviewsStore_.get(); }
    // Null before makeDocument().
    QvProfileDocument* document() const { return document_.get(); }
    // Null before makeDocument().
    QvValueRepository* valueRepository() const { return valueRepository_.get(); }
    QvGenerationOptions& generationOptions() { return generationOptions_; }
    QStringList& networkInfo() { return networkInfo_; }
    bool serverMode() const { return serverMode_; }
    bool batchMode() const { return batchMode_; }

    // Lets the document go before the program does (its trees' observers go first).
    void releaseDocument();

private:
    void applyDeveloperSwitches();

    QvStartupOptions options_;
    QString programFolder_;
    QString startFolder_;
    bool instanceLocked_ = false;
    QvCommandLine commandLine_;
    std::unique_ptr<QvIniFile> ini_;
    bool serverMode_ = false;
    bool batchMode_ = false;
    QStringList networkInfo_;
    QvSettingsLists lists_;
    QString settingsPath_;
    bool firstRun_ = false;
    std::unique_ptr<TQVNSettings> settings_;
    QvGenerationOptions generationOptions_;
    // Declared after the settings and the generation options they read, and the document after
    // the libraries and data links it uses, so each goes before what it refers to.
    std::unique_ptr<QvActiveProfileLibraries> libraries_;
    std::unique_ptr<QvDataLinks> dataLinks_;
    std::unique_ptr<QvProfileDocument> document_;
    // Writes into the document's carried parts: made after the document, goes before it.
    std::unique_ptr<QvReviewsPartHandler> reviewsStore_;
    // Observes the document's repository tree: made after the document, goes before it.
    std::unique_ptr<QvValueRepository> valueRepository_;
};
