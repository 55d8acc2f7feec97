#pragma once
// The statistics of a test-message generation session: a name=value list owned by the generation
// tab, written as "Parameters.txt" when the session ends. The names are stored texts, spelling
// included ("Cummulative"). Values that are not numbers count as 0; a name that is missing is
// added at its first update.

#include <QDateTime>
#include <QString>
#include <QStringList>

inline const QString kStatSessionStart = QStringLiteral("Session Start");
inline const QString kStatSessionEnd = QStringLiteral("Session End");
inline const QString kStatServerIp = QStringLiteral("Server IP");
inline const QString kStatServerPort = QStringLiteral("Server Port");
inline const QString kStatCumulativeSize = QStringLiteral("Cummulative Message Size");
inline const QString kStatLargestSize = QStringLiteral("Largest Message Size");
inline const QString kStatSmallestSize = QStringLiteral("Smallest Message Size");
inline const QString kStatMessagesSent = QStringLiteral("Number of Messages sent");
inline const QString kStatAcksReceived = QStringLiteral("Number of ACKs received");

namespace QvSessionStats {

// A date and time as the session writes it: the locale's short date and its long time without
// the time zone.
QString dateTimeText(const QDateTime& dateTime);

}  // namespace QvSessionStats

// Clears the list and fills it with the nine lines, in this order: "Session Start=" and start,
// "Session End=0", "Server IP=", "Server Port=", "Cummulative Message Size=0",
// "Largest Message Size=0", "Smallest Message Size=-1" (-1 until the first message),
// "Number of Messages sent=0", "Number of ACKs received=0".
void ResetSessionStats(QStringList& stats, const QDateTime& start = QDateTime::currentDateTime());
// One message of size characters sent: adds it to the cumulative size, raises the largest size to
// it, sets the smallest size to it when smaller or still -1, counts the message.
void AddSentMessageStats(QStringList& stats, qint64 size);
// The named value plus one.
void IncrementSessionCounter(QStringList& stats, const QString& name);
