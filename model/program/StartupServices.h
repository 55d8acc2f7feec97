#pragma once
// Services the main program sets up once at start: the network description shown by the
// validation service, the reset of the settings' web addresses, and the debug log.

#include "platform/QvNetworkInfo.h"

#include <QString>
#include <QStringList>

class TQVNSettings;

namespace QvStartup {

// The description as name=value lines, ending with "QVN_IP_List=" and every address.
QStringList networkInfoLines(const QvNetworkDescription& description);

}  // namespace QvStartup

// The lines of this machine.
QStringList NetworkInfoList();

namespace QvStartup {

// The built-in web addresses of the five web keys.
QString defaultRegistryUrl();
QString defaultRegistryAutoUrl();
QString defaultUpdatesUrl();
QString defaultToolForumUrl();
QString defaultRegistryBrowseUrl();

}  // namespace QvStartup

// Gives each web key its default; list receives a line per key that held another value.
void ResetDefaultUrls(TQVNSettings& settings, QStringList& list);

namespace QvDebugLog {

// The debug log "QVNDebugLog.log" in the folder current when it starts; on only with the
// command line's switch.
bool enabled();
void setEnabled(bool on);

}  // namespace QvDebugLog

// Starts a new log in the current folder; throws QvIoError when it cannot be written.
void StartDebugLog(const QString& version);
// Appends a line (the whole file is rewritten); throws QvIoError when it cannot be written.
void DebugLog(const QString& line);

namespace QvDebugLog {

QString path();

}  // namespace QvDebugLog
