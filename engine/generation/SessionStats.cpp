/*
 * Keeps the session statistics list: ResetSessionStats fills it, and AddSentMessageStats and
 * IncrementSessionCounter update it in place, reading and writing numbers through numberOf and
 * setNumber. dateTimeText formats times with the default locale.
 */
#include "engine/generation/SessionStats.h"

#include "platform/QvText.h"

#include <QLocale>

namespace {

// Missing lines, empty values and text that is not a number all read as 0.
qint64 numberOf(const QStringList& stats, const QString& name) {
    bool ok = false;
    const qint64 value = QvText::trim(QvText::valueOf(stats, name)).toLongLong(&ok);
    return ok ? value : 0;
}

// Numbers are never empty, so setValue never deletes the line.
void setNumber(QStringList& stats, const QString& name, qint64 value) {
    QvText::setValue(stats, name, QString::number(value));
}

// The time format without its time-zone letters ("t"), outside quoted literal text.
QString timeFormatWithoutZone(const QString& format) {
    // Quote characters switch literal text on and off and are kept; only a "t" outside quotes is
    // dropped, and simplified removes the blanks left behind, so "HH:mm:ss t" becomes "HH:mm:ss".
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            out += c;
    }
    return out.simplified();
}

}  // namespace

QString QvSessionStats::dateTimeText(const QDateTime& dateTime) {
    const QLocale locale;
    return locale.toString(dateTime.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(dateTime.time(), timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

void ResetSessionStats(QStringList& stats, const QDateTime& start) {
    stats = {kStatSessionStart + u'=' + QvSessionStats::dateTimeText(start),
             kStatSessionEnd + QStringLiteral("=0"),
             kStatServerIp + u'=',
             kStatServerPort + u'=',
             kStatCumulativeSize + QStringLiteral("=0"),
             kStatLargestSize + QStringLiteral("=0"),
             kStatSmallestSize + QStringLiteral("=-1"),
             kStatMessagesSent + QStringLiteral("=0"),
             kStatAcksReceived + QStringLiteral("=0")};
}

void AddSentMessageStats(QStringList& stats, qint64 size) {
    setNumber(stats, kStatCumulativeSize, numberOf(stats, kStatCumulativeSize) + size);
    // A missing line is added by the first message whatever its size.
    if (!QvText::hasName(stats, kStatLargestSize) || size > numberOf(stats, kStatLargestSize))
        setNumber(stats, kStatLargestSize, size);
    // A missing line must read as -1 here, because numberOf would give 0 and no message could ever
    // be smaller. Example: from -1, a 120 message sets 120, an 80 message then sets 80, and a 200
    // message leaves 80.
    const qint64 smallest = QvText::hasName(stats, kStatSmallestSize) ? numberOf(stats, kStatSmallestSize) : -1;
    if (smallest == -1 || size < smallest)
        setNumber(stats, kStatSmallestSize, size);
    IncrementSessionCounter(stats, kStatMessagesSent);
}

void IncrementSessionCounter(QStringList& stats, const QString& name) {
    // A missing counter reads as 0, so its first increment writes 1.
    setNumber(stats, name, numberOf(stats, name) + 1);
}
