/*
 * Keeps one validation session's records in its folder: three running logs (messages, statistics,
 * receive errors) and one-off files (discrete messages, reports, rejected content).
 * QvSessionLogFile holds one open descriptor and opens a new numbered file on the first write
 * after end(), writing a start block first. QvSessionLineLog builds on it by holding lines in
 * memory while files are not saved, so that a new file can begin with the whole log.
 * QvValidationSession drives these logs and writeNew, keeps the next number of each fixed prefix
 * in next_, and sets unsynced_ so that sync() makes all writes durable in one batch. The usual
 * order is activate, then addMessage and appendStatsLine for each message, then SaveSessionFiles,
 * close or startNew.
 */
#include "messaging/service/QvValidationSession.h"

#include "model/store/QvShellOp.h"
#include "model/store/TempFiles.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString withCrLf(QString text) {
    // Existing CR LF pairs are collapsed first so they are not doubled: "A\r\nB\rC" becomes
    // "A\rB\rC" and then "A\r\nB\r\nC". A lone LF is left as it is.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return text.replace(u'\r', kCrLf);
}

QString withSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Every line ends with CR LF, the last one too, so {"a","b"} gives "a\r\nb\r\n" and an empty list
// gives no bytes.
QByteArray linesBytes(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + kCrLf;
    return text.toUtf8();
}

// The file's bytes; the reason why not when it cannot be read.
QString readFile(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read the session file %1: %2").arg(path, file.errorString());
    // bytes is replaced by the whole file, not appended to; on failure it is left untouched.
    bytes = file.readAll();
    return {};
}

// The prefixes whose numbers the session counts on; any other (a discrete message's) is new.
bool fixedPrefix(const QString& prefix) {
    // Only these prefixes share the session's running numbers in next_; writeNew numbers any other
    // prefix from zero on each call.
    static const QStringList fixed = {QStringLiteral("SessionMessages"), QStringLiteral("SessionStats"),
                                      QStringLiteral("SessionRcvErrors"), QStringLiteral("ValidationRpt"),
                                      QStringLiteral("Non-HL7 Message")};
    return fixed.contains(prefix);
}

}  // namespace

void QvSessionLogFile::write(const QString& folder, qint64& next, const QByteArray& start, const QByteArray& bytes) {
    // A negative fd_ means no file is open. A new numbered file is taken and gets start before
    // bytes, so each new file holds the log from its beginning.
    if (fd_ < 0) {
        path_ = QvTempFiles::takeNextTempFile(folder, prefix_, next, fd_);
        QvFiles::writeAll(fd_, start, path_);
    }
    QvFiles::writeAll(fd_, bytes, path_);
}

void QvSessionLogFile::end() {
    // end() and forget() can be repeated: with no open file there is nothing to close or count.
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    QvFiles::countFileCalls(1);
}

void QvSessionLogFile::forget() {
    end();
    // With the path cleared, QvSessionLineLog::start no longer tries to read a file from a folder
    // that went away.
    path_.clear();
}

bool QvSessionLogFile::sync() {
    // With no open file there is nothing to flush, and that counts as success.
    if (fd_ < 0)
        return true;
    QvFiles::countFileCalls(0, 1);
    return ::fdatasync(fd_) == 0;
}

void QvSessionLineLog::append(const QString& folder, qint64& next, const QStringList& lines, bool toFile) {
    count_ += lines.size();
    if (!toFile) {
        file_.end();  // saved again, the log goes on in a new file holding all of it
        held_ << lines;
        // Only the newest lines are kept: 10,000 held lines plus 3 new ones drop the 3 oldest.
        if (held_.size() > QvValidationSession::kStatsLogLimit)
            held_.remove(0, held_.size() - QvValidationSession::kStatsLogLimit);
        return;
    }
    QByteArray bytes;
    // The whole log is gathered only when a new file must open. A read failure throws before
    // anything is written, so held_ and carried_ stay intact.
    if (!file_.isOpen()) {
        const QString unread = start(bytes);
        if (!unread.isEmpty())
            throw QvIoError(unread);
    }
    file_.write(folder, next, bytes, linesBytes(lines));
    // Once the write succeeds the file holds everything, so the copies in memory are released.
    held_.clear();
    carried_.clear();
}

QString QvSessionLineLog::start(QByteArray& bytes) const {
    // When the last file has a path, readFile replaces carried_ with that file's text; the held
    // lines always come last.
    bytes = carried_;
    const QString unread = file_.path().isEmpty() ? QString() : readFile(file_.path(), bytes);
    bytes += linesBytes(held_);
    return unread;
}

void QvSessionLineLog::carry() {
    if (!file_.path().isEmpty()) {
        // What cannot be read any more (its folder went) is not carried.
        file_.end();
        // start() is passed carried_ itself. If the file cannot be read, carried_ keeps its old
        // text and only the held lines are added to it.
        start(carried_);
        held_.clear();
    }
    // This runs even when no file was ever written, so the next write always opens a new file in
    // the new folder.
    file_.forget();
}

QvValidationSession::QvValidationSession(const QString& projectDir)
    : projectDir_(projectDir), folder_(withSlash(NewValidationSessionFolder(projectDir))) {}

void QvValidationSession::activate(const QDateTime& start, const QString& port, const QString& profile,
                                   const QString& msgType, const QString& eventType) {
    start_ = start;
    // Before the first message messageCount_ is 0, so this header is only held. The first
    // statistics line written to file later opens the file and puts the header at its start.
    statsLines({QStringLiteral("Service Port=") + port, QStringLiteral("Session Start=") + dateTimeText(start), QString(),
                QStringLiteral("Validation profile=") + profile, QStringLiteral("Message Type=") + msgType,
                QStringLiteral("Event Type=") + eventType, QString(),
                QStringLiteral("#\tMT\tET\tClient\t\tStatus\tParse ms\tVal ms\tTot ms\tMsg Size\tWell Formed")},
               SaveFiles);
}

void QvValidationSession::addMessage(const QString& text) {
    // The check runs before the new entry is added. writeMessages({}) makes sure a file exists
    // holding the log, that file is ended and memory is emptied, and the entry then starts a fresh
    // file.
    if (SaveFiles && messageLog_.size() > kMessageLogLimit) {
        writeMessages({});
        messages_.end();
        messageLog_.clear();
    }
    const QString entry = withCrLf(text) + kCrLf;
    // The entry is written before it is added to messageLog_. A newly opened file takes
    // messageLog_ as its start, so the entry is not written twice.
    if (SaveFiles)
        writeMessages(entry.toUtf8());
    else
        messages_.end();  // saved again, the log goes on in a new file holding all of it
    // The log is kept in memory in both modes; with SaveFiles it is bounded by the flush above.
    messageLog_ += entry;
    ++messageCount_;
    // Unsaved, the log is only shown: its tail is enough and memory stays bounded.
    if (!SaveFiles && messageLog_.size() > kMessageLogLimit)
        messageLog_.remove(0, messageLog_.size() - kMessageLogLimit);
}

void QvValidationSession::appendStatsLine(const QvStatsRow& row) { statsLines({statsLine(row)}, SaveFiles); }

void QvValidationSession::writeMessages(const QByteArray& entry) {
    // A new file starts with the whole held log. With a file already open, an empty entry writes
    // nothing.
    const QByteArray start = messages_.isOpen() ? QByteArray() : messageLog_.toUtf8();
    messages_.write(folder_, next_[QStringLiteral("SessionMessages")], start, entry);
    unsynced_ = true;
}

void QvValidationSession::statsLines(const QStringList& lines, bool toFile) {
    // The statistics file begins with the first logged message: rejected content alone makes none.
    const bool write = toFile && messageCount_ > 0;
    stats_.append(folder_, next_[QStringLiteral("SessionStats")], lines, write);
    unsynced_ = unsynced_ || write;
}

void QvValidationSession::addReceiveError(const QString& record) {
    // Unlike the statistics log, receive errors reach their file even before any message has been
    // logged.
    receiveErrors_.append(folder_, next_[QStringLiteral("SessionRcvErrors")], {record}, SaveFiles);
    unsynced_ = unsynced_ || SaveFiles;
}

bool QvValidationSession::sync() {
    if (!unsynced_)
        return true;
    // The flag is cleared first, so a failed sync is not repeated unless something is written
    // again.
    unsynced_ = false;
    // Each result is taken separately so that all three files are flushed even when one fails; a
    // chain of && would stop at the first failure.
    const bool messages = messages_.sync();
    const bool stats = stats_.sync();
    const bool errors = receiveErrors_.sync();
    return QvFiles::syncFolder(folder_) && messages && stats && errors;
}

QString QvValidationSession::statsLine(const QvStatsRow& row) {
    return QStringList({QString::number(row.number), row.msgType, row.eventType, row.client, row.result,
                        QString::number(row.parseMs), QString(), QString::number(row.validateMs),
                        QString::number(row.totalMs), QString::number(row.size), row.encoding, row.wellFormed})
        .join(u'\t');
}

QString QvValidationSession::fileNamePart(const QString& text) {
    // The cut to 20 characters comes before the replacement. Only ASCII letters and digits
    // survive, so "ADT^A01" becomes "ADT_A01" and an accented letter becomes "_".
    QString part = text.left(20);
    for (QChar& c : part) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'_' || c == u'-';
        if (!plain)
            c = u'_';
    }
    return part;
}

QString QvValidationSession::discretePrefix(const QvStatsRow& row) {
    // The client is the socket's peer address; it cannot hold a separator, but is checked anyway.
    QString client = row.client;
    client.replace(u'/', u'_').replace(u'\\', u'_');
    return QStringLiteral("%1 MSG_%2^%3_%4")
        .arg(row.number, 5, 10, QLatin1Char('0'))
        .arg(fileNamePart(row.msgType), fileNamePart(row.eventType), client);
}

QString QvValidationSession::saveDiscreteMessage(const QvStatsRow& row, const QStringList& lines) {
    // The name is not a fixed prefix, so writeNew numbers it from zero.
    return writeNew(discretePrefix(row), linesBytes(lines));
}

QString QvValidationSession::saveReport(const QStringList& findings, const QString& profileUsed,
                                        const QString& message) {
    QStringList lines;
    // A null profileUsed means file validation. An empty but non-null string still gets the header
    // and the message.
    if (!profileUsed.isNull())
        lines << QStringLiteral("Validating Profile: ") + profileUsed << QString();
    lines << findings;
    if (!profileUsed.isNull())
        lines << QString() << QStringLiteral("Message:") << withCrLf(message);
    return writeNew(QStringLiteral("ValidationRpt"), linesBytes(lines));
}

QString QvValidationSession::saveRejected(const QByteArray& bytes) {
    // The bytes are written as received, with no line-ending conversion.
    return writeNew(QStringLiteral("Non-HL7 Message"), bytes);
}

bool QvValidationSession::isHl7Content(const QString& text) {
    const QStringView head = QStringView(text).left(3);
    // A leading space or byte-order mark makes the first three characters differ, so such text is
    // rejected unless it holds the XML marker.
    return head == u"MSH" || head == u"BHS" || head == u"FHS" || text.contains(QStringLiteral("<?xml version"));
}

QString QvValidationSession::dateTimeText(const QDateTime& when) {
    // Both formats come from the system locale, so the text differs from machine to machine.
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), QLocale::LongFormat);
}

QString QvValidationSession::durationLine(const QDateTime& start, const QDateTime& end) {
    // Example: 90 minutes is 5,400,000 ms, which gives "Session duration=1.50 hr". QString::number
    // always uses ".".
    const double hours = double(start.msecsTo(end)) / 3600000.0;
    return QStringLiteral("Session duration=") + QString::number(hours, 'f', 2) + QStringLiteral(" hr");
}

bool QvValidationSession::SaveSessionFiles(const QDateTime& now) {
    // Returning here also keeps a session with no messages from creating any file.
    if (messageCount_ == 0)
        return false;
    // This makes sure a messages file exists even when SaveFiles was off, because a newly opened
    // file starts with the whole log.
    writeMessages({});
    messages_.end();
    // toFile is forced on; the messageCount_ gate in statsLines passes, since the return above
    // ruled out zero.
    statsLines({QString(), QStringLiteral("End time=") + dateTimeText(now), durationLine(start_, now)}, true);
    stats_.end();
    // The receive-error file is made only if an error was ever recorded; the empty append just
    // opens it with the log so far.
    if (!receiveErrors_.isEmpty()) {
        receiveErrors_.append(folder_, next_[QStringLiteral("SessionRcvErrors")], {}, true);
        receiveErrors_.end();
    }
    // The sync result is not passed on; only whether anything was written is returned.
    sync();
    return true;
}

void QvValidationSession::close(bool keep, const QDateTime& now) {
    if (keep) {
        SaveSessionFiles(now);
    } else {
        // The logs' text outlives their folder: a New Session writes it into the next one.
        stats_.carry();
        receiveErrors_.carry();
        messages_.forget();
        if (!KeepFolder)
            recycleFolder();
    }
    // These run in both branches. After a save the files are already ended, and end() on a closed
    // file does nothing.
    messages_.end();
    stats_.end();
    receiveErrors_.end();
}

void QvValidationSession::recycleFolder() {
    if (RecyclePath(folder_))
        return;
    // No desktop trash to use (a service account, no data folder): the folder goes beside the
    // session folders, never into the working folder.
    const QString parent = QFileInfo(QDir::cleanPath(folder_)).absolutePath() + QStringLiteral("/--Recycled");
    QDir().mkpath(parent);
    const QString name = QFileInfo(QDir::cleanPath(folder_)).fileName();
    QString target = parent + u'/' + name;
    // If a folder of that name is already in "--Recycled", a unique name built from name plus "-"
    // is used.
    if (QFileInfo::exists(target))
        target = UniqueFolderName(parent + u'/', name + u'-');
    QDir().rename(QDir::cleanPath(folder_), target);
}

void QvValidationSession::startNew(bool keep, const QDateTime& now) {
    close(keep, now);
    folder_ = withSlash(NewValidationSessionFolder(projectDir_));
    // The numbering starts again because the folder is new. The logs and messageCount_ go on, so
    // new files begin with the old text.
    next_.clear();
}

QString QvValidationSession::writeNew(const QString& prefix, const QByteArray& bytes) {
    // Checked before the name is taken: the file is created with it.
    if (prefix.contains(u'/') || prefix.startsWith(QStringLiteral("..")))
        throw QvIoError(QStringLiteral("Session file \"%1\" would lie outside the session folder %2").arg(prefix, folder_));
    qint64 own = 0;
    int fd = -1;
    // Fixed prefixes advance the session's counter. Any other prefix counts from a local zero that
    // is thrown away after the call.
    const QString path = QvTempFiles::takeNextTempFile(folder_, prefix, fixedPrefix(prefix) ? next_[prefix] : own, fd);
    try {
        QvFiles::writeAll(fd, bytes, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    QvFiles::countFileCalls(1);
    // The file is written without an fsync of its own; the next sync() covers it through the
    // folder.
    unsynced_ = true;
    return path;
}
