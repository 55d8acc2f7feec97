#include "messaging/service/QvValidationSession.h"

#include "model/store/QvShellOp.h"
#include "model/store/TempFiles.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"

#include <QLocale>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString withCrLf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return text.replace(u'\r', kCrLf);
}

QString withSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QByteArray linesBytes(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + kCrLf;
    return text.toUtf8();
}

}  // namespace

QvValidationSession::QvValidationSession(const QString& projectDir)
    : projectDir_(projectDir), folder_(withSlash(NewValidationSessionFolder(projectDir))) {}

void QvValidationSession::activate(const QDateTime& start, const QString& port, const QString& profile,
                                   const QString& msgType, const QString& eventType) {
    start_ = start;
    statsLog_ << QStringLiteral("Service Port=") + port << QStringLiteral("Session Start=") + dateTimeText(start)
              << QString() << QStringLiteral("Validation profile=") + profile
              << QStringLiteral("Message Type=") + msgType << QStringLiteral("Event Type=") + eventType << QString()
              << QStringLiteral("#\tMT\tET\tClient\t\tStatus\tParse ms\tVal ms\tTot ms\tMsg Size\tWell Formed");
}

void QvValidationSession::addMessage(const QString& text) {
    if (SaveFiles && messageLog_.size() > kMessageLogLimit) {
        write(newFile(QStringLiteral("SessionMessages")), messageLog_.toUtf8());
        messageLog_.clear();
    }
    messageLog_ += withCrLf(text) + kCrLf;
    ++messageCount_;
    // Unsaved, the log is only shown: its tail is enough and memory stays bounded.
    if (!SaveFiles && messageLog_.size() > kMessageLogLimit)
        messageLog_.remove(0, messageLog_.size() - kMessageLogLimit);
}

void QvValidationSession::appendStatsLine(const QvStatsRow& row) {
    statsLog_ << statsLine(row);
}

QString QvValidationSession::statsLine(const QvStatsRow& row) {
    return QStringList({QString::number(row.number), row.msgType, row.eventType, row.client, row.result,
                        QString::number(row.parseMs), QString(), QString::number(row.validateMs),
                        QString::number(row.totalMs), QString::number(row.size), row.encoding, row.wellFormed})
        .join(u'\t');
}

QString QvValidationSession::fileNamePart(const QString& text) {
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
    const QString path = newFile(discretePrefix(row));
    write(path, linesBytes(lines));
    return path;
}

QString QvValidationSession::saveReport(const QStringList& findings, const QString& profileUsed,
                                        const QString& message) {
    QStringList lines;
    if (!profileUsed.isNull())
        lines << QStringLiteral("Validating Profile: ") + profileUsed << QString();
    lines << findings;
    if (!profileUsed.isNull())
        lines << QString() << QStringLiteral("Message:") << withCrLf(message);
    const QString path = newFile(QStringLiteral("ValidationRpt"));
    write(path, linesBytes(lines));
    return path;
}

QString QvValidationSession::saveRejected(const QByteArray& bytes) {
    const QString path = newFile(QStringLiteral("Non-HL7 Message"));
    write(path, bytes);
    return path;
}

bool QvValidationSession::isHl7Content(const QString& text) {
    const QStringView head = QStringView(text).left(3);
    return head == u"MSH" || head == u"BHS" || head == u"FHS" || text.contains(QStringLiteral("<?xml version"));
}

QString QvValidationSession::dateTimeText(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), QLocale::LongFormat);
}

QString QvValidationSession::durationLine(const QDateTime& start, const QDateTime& end) {
    const double hours = double(start.msecsTo(end)) / 3600000.0;
    return QStringLiteral("Session duration=") + QString::number(hours, 'f', 2) + QStringLiteral(" hr");
}

bool QvValidationSession::SaveSessionFiles(const QDateTime& now) {
    if (messageCount_ == 0)
        return false;
    write(newFile(QStringLiteral("SessionMessages")), messageLog_.toUtf8());
    statsLog_ << QString() << QStringLiteral("End time=") + dateTimeText(now) << durationLine(start_, now);
    write(newFile(QStringLiteral("SessionStats")), linesBytes(statsLog_));
    if (!receiveErrors_.isEmpty())
        write(newFile(QStringLiteral("SessionRcvErrors")), linesBytes(receiveErrors_));
    return true;
}

void QvValidationSession::close(bool keep, const QDateTime& now) {
    if (keep)
        SaveSessionFiles(now);
    else if (!KeepFolder)
        RecyclePath(folder_);
}

void QvValidationSession::startNew(bool keep, const QDateTime& now) {
    close(keep, now);
    folder_ = withSlash(NewValidationSessionFolder(projectDir_));
}

QString QvValidationSession::newFile(const QString& prefix) const {
    // Checked before the name is taken: UniqueTempFileName creates the file.
    if (prefix.contains(u'/') || prefix.startsWith(QStringLiteral("..")))
        throw QvIoError(QStringLiteral("Session file \"%1\" would lie outside the session folder %2").arg(prefix, folder_));
    return UniqueTempFileName(folder_, prefix);
}

void QvValidationSession::write(const QString& path, const QByteArray& bytes) const {
    QvFiles::writeFileAtomically(path, bytes);
}
