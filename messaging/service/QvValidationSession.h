#pragma once
// The records of one validation service session: its folder, the message log, the statistics
// log, the receive-error log and the per-message files (discrete messages, validation reports,
// rejected content). Every file gets a new UniqueTempFileName: nothing is ever overwritten.
//
// Memory stays bounded: while session files are not saved, the message log keeps only its last
// kMessageLogLimit characters. File failures raise QvIoError to the caller. Used on one thread.

#include <QDateTime>
#include <QString>
#include <QStringList>

// One row of the service's grid, the values as received.
struct QvStatsRow {
    int number = 0;
    QString msgType, eventType, client, result;
    qint64 parseMs = 0, validateMs = 0, totalMs = 0;
    qint64 size = 0;
    QString encoding;
    QString wellFormed;  // "Yes", "No" or empty
};

class QvValidationSession {
public:
    static constexpr qsizetype kMessageLogLimit = 64000;

    // A session in a new folder under projectDir (NewValidationSessionFolder); projectDir ends
    // with "/". folder() ends with "/".
    explicit QvValidationSession(const QString& projectDir);

    // "Save session files": the message log is flushed to a file when it grows past the limit and
    // rejected content is kept; off, the log keeps only its tail.
    bool SaveFiles = false;
    // Instance profiles are saved into the folder: it is never trashed, only left unsaved.
    bool KeepFolder = false;

    const QString& folder() const { return folder_; }
    const QString& messageLog() const { return messageLog_; }
    const QStringList& statsLog() const { return statsLog_; }
    QStringList& receiveErrorLog() { return receiveErrors_; }
    bool hasMessages() const { return messageCount_ > 0; }

    // The session start and the header block of the statistics log (at every activation).
    void activate(const QDateTime& start, const QString& port, const QString& profile, const QString& msgType,
                  const QString& eventType);
    // One received or read message, every CR made CR LF, ended by a line break. With SaveFiles a
    // log already past the limit is saved to a "SessionMessages" file and emptied first.
    void addMessage(const QString& text);
    // The row's twelve tab-separated fields (the seventh empty).
    void appendStatsLine(const QvStatsRow& row);

    // "00012 MSG_ADT^A01_10.1.1.5" + n + ".tmp" with the lines joined by CR LF. Message type and
    // event are reduced to file-name characters; the file always lies in the session folder.
    QString saveDiscreteMessage(const QvStatsRow& row, const QStringList& lines);
    // A "ValidationRpt" file: "Validating Profile: " + profileUsed, the findings, "Message:" and
    // the message; for file validation (profileUsed null) the findings alone.
    QString saveReport(const QStringList& findings, const QString& profileUsed = QString(),
                       const QString& message = QString());
    // A "Non-HL7 Message" file holding bytes as received.
    QString saveRejected(const QByteArray& bytes);

    // Nothing while no message was logged; else "SessionMessages", the statistics log with its end
    // lines as "SessionStats", and "SessionRcvErrors" when receive errors were logged. False when
    // nothing was written.
    bool SaveSessionFiles(const QDateTime& now);
    // The end of the session: SaveSessionFiles when keep, otherwise the folder goes to the trash.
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
    QString newFile(const QString& prefix) const;
    void write(const QString& path, const QByteArray& bytes) const;

    QString projectDir_;
    QString folder_;
    QDateTime start_;
    QString messageLog_;
    int messageCount_ = 0;
    QStringList statsLog_;
    QStringList receiveErrors_;
};
