#pragma once
// The records of one validation service session: its folder, the message log, the statistics
// log, the receive-error log and the per-message files (discrete messages, validation reports,
// rejected content). Every file gets a new name of UniqueTempFileName's form: nothing is ever
// overwritten. The session never deletes its files, so each name pattern is counted on from the
// last number taken: naming a file costs the same however many the folder holds.
//
// With SaveFiles, the message log and the statistics log go to their files as each message is
// processed ("SessionMessages", "SessionStats"), and each receive error as it happens
// ("SessionRcvErrors"): written at once, so a crash loses at most the message being processed. A
// save ends those files; what comes after goes to new ones, which begin with what the log held, as
// a save of the whole log would. Files are written without an fsync of their own; sync() makes
// what was written durable in one batch.
//
// Memory stays bounded: the message log keeps at most its part since the last file it filled
// (its last kMessageLogLimit characters while files are not saved), and while files are not saved
// the statistics log and the receive-error log keep only their last kStatsLogLimit lines. File
// failures raise QvIoError to the caller. Used on one thread.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>

// One row of the service's grid, the values as received.
struct QvStatsRow {
    int number = 0;
    QString msgType, eventType, client, result;
    qint64 parseMs = 0, validateMs = 0, totalMs = 0;
    qint64 size = 0;
    QString encoding;
    QString wellFormed;  // "Yes", "No" or empty
};

// One appended session file: a new numbered file is opened on the first write after the last
// one ended; it begins with the start text given then.
class QvSessionLogFile {
public:
    explicit QvSessionLogFile(QString prefix) : prefix_(std::move(prefix)) {}
    ~QvSessionLogFile() { end(); }
    QvSessionLogFile(const QvSessionLogFile&) = delete;
    QvSessionLogFile& operator=(const QvSessionLogFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The file written last (open or ended); empty before the first.
    const QString& path() const { return path_; }
    // bytes appended; a new file in folder, numbered from next, begins with start first.
    void write(const QString& folder, qint64& next, const QByteArray& start, const QByteArray& bytes);
    void end();
    // Forgets the last file (its folder went away); the next write opens a new one.
    void forget();
    // fdatasync of the open file; false when it failed.
    bool sync();

private:
    QString prefix_;
    QString path_;
    int fd_ = -1;
};

// A log of lines in numbered session files: with toFile its lines go to its open file at once,
// else they are held in memory, the last kStatsLogLimit of them. A new file begins with the whole
// log so far: the text of the last file (or the text carried from a folder that went), then the
// lines held since.
class QvSessionLineLog {
public:
    explicit QvSessionLineLog(QString prefix) : file_(std::move(prefix)) {}

    bool isEmpty() const { return count_ == 0; }
    const QString& path() const { return file_.path(); }
    void append(const QString& folder, qint64& next, const QStringList& lines, bool toFile);
    void end() { file_.end(); }
    bool sync() { return file_.sync(); }
    // The log's folder goes away: its text is kept in memory, for the next file to begin with.
    void carry();

private:
    // The whole log so far; the reason when the last file could not be read (start then lacks its
    // text).
    QString start(QByteArray& bytes) const;

    QvSessionLogFile file_;
    QStringList held_;     // lines not yet in a file
    QByteArray carried_;   // the log's text from a folder that went to the trash
    qint64 count_ = 0;     // lines ever appended
};

class QvValidationSession {
public:
    static constexpr qsizetype kMessageLogLimit = 64000;
    static constexpr qsizetype kStatsLogLimit = 10000;

    // A session in a new folder under projectDir (NewValidationSessionFolder); projectDir ends
    // with "/". folder() ends with "/".
    explicit QvValidationSession(const QString& projectDir);

    // "Save session files": the message log is flushed to a file when it grows past the limit and
    // rejected content is kept; off, the log keeps only its tail.
    bool SaveFiles = false;
    // Instance profiles are saved into the folder: it is never trashed, only left unsaved.
    bool KeepFolder = false;

    const QString& folder() const { return folder_; }
    // The message log's part since the last "SessionMessages" file it filled.
    const QString& messageLog() const { return messageLog_; }
    // One receive error (of the listener or the relay): to the "SessionRcvErrors" file at once
    // with SaveFiles, else held.
    void addReceiveError(const QString& record);
    bool hasMessages() const { return messageCount_ > 0; }

    // The session start and the header block of the statistics log (at every activation).
    void activate(const QDateTime& start, const QString& port, const QString& profile, const QString& msgType,
                  const QString& eventType);
    // One received or read message, every CR made CR LF, ended by a line break, appended to the
    // log (and with SaveFiles to its file). With SaveFiles a log already past the limit ends its
    // "SessionMessages" file and is emptied first.
    void addMessage(const QString& text);
    // The row's twelve tab-separated fields (the seventh empty), appended to the statistics log.
    void appendStatsLine(const QvStatsRow& row);
    // fdatasync of the open log files and fsync of the folder, when anything was written since the
    // last sync: the batch in which the session's files become durable. False when a sync failed.
    bool sync();

    // "00012 MSG_ADT^A01_10.1.1.5" + n + ".tmp" with the lines joined by CR LF. Message type and
    // event are reduced to file-name characters; the file always lies in the session folder.
    QString saveDiscreteMessage(const QvStatsRow& row, const QStringList& lines);
    // A "ValidationRpt" file: "Validating Profile: " + profileUsed, the findings, "Message:" and
    // the message; for file validation (profileUsed null) the findings alone.
    QString saveReport(const QStringList& findings, const QString& profileUsed = QString(),
                       const QString& message = QString());
    // A "Non-HL7 Message" file holding bytes as received.
    QString saveRejected(const QByteArray& bytes);

    // Nothing while no message was logged; else the "SessionMessages", "SessionStats" and (when
    // receive errors were logged) "SessionRcvErrors" files ended, the statistics log with its end
    // lines; each written first when none is open. False when nothing was written.
    bool SaveSessionFiles(const QDateTime& now);
    // The end of the session: SaveSessionFiles when keep, otherwise the folder goes to the trash
    // (RecyclePath, or where no trash can be used, the folder "--Recycled" beside it).
    void close(bool keep, const QDateTime& now);
    // New Session: the old folder is saved into (keep) or trashed, then a new folder is made; the
    // logs go on into it.
    void startNew(bool keep, const QDateTime& now);

    // IsHL7Content: the first three characters are exactly "MSH", "BHS" or "FHS", or
    // "<?xml version" occurs anywhere. Anything else is rejected content: no reply, no parse.
    static bool isHl7Content(const QString& text);

    // The texts of the files, for those who show them.
    static QString statsLine(const QvStatsRow& row);
    static QString discretePrefix(const QvStatsRow& row);
    // Letters, digits, "_" and "-" kept, anything else "_", at most 20 characters.
    static QString fileNamePart(const QString& text);
    static QString dateTimeText(const QDateTime& when);
    // "Session duration=" + hours with two decimals and a "." whatever the locale + " hr".
    static QString durationLine(const QDateTime& start, const QDateTime& end);

private:
    QString writeNew(const QString& prefix, const QByteArray& bytes);
    // The entry to the messages file; a new one begins with the log held.
    void writeMessages(const QByteArray& entry);
    // To the statistics file when toFile, else held in memory.
    void statsLines(const QStringList& lines, bool toFile);
    void recycleFolder();

    QString projectDir_;
    QString folder_;
    QDateTime start_;
    QString messageLog_;
    int messageCount_ = 0;
    QvSessionLogFile messages_{QStringLiteral("SessionMessages")};
    QvSessionLineLog stats_{QStringLiteral("SessionStats")};
    QvSessionLineLog receiveErrors_{QStringLiteral("SessionRcvErrors")};
    // The next number of each fixed prefix; a discrete message's prefix is its own.
    std::map<QString, qint64> next_;
    bool unsynced_ = false;
};
