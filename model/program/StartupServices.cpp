/*
 * Turns a network description into name=value lines, resets five web-address settings to built-in
 * defaults while reporting those that differed, and keeps a plain-text debug log. networkInfoLines
 * writes the machine-wide lines, then one appendAdapterLines block per adapter, then the list of
 * all addresses. The log functions share g_logFolder under g_logMutex. StartDebugLog fixes the
 * folder and writes a fresh file, and each DebugLog call rewrites the whole file with one more
 * line.
 */
#include "model/program/StartupServices.h"

#include "model/program/TQVNSettings.h"
#include "platform/QvFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QMutex>

#include "platform/QvPaths.h"

namespace {

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Appends one adapter's block. The DNS list passed in is the machine-wide one, so every adapter
// block repeats the same servers. Addresses (a, b) give CurrentIpAddress from a, then numbered
// entries 1 for a and 2 for b.
void appendAdapterLines(const QvNetworkAdapter& a, const QStringList& dnsServers, QStringList& lines) {
    lines << QStringLiteral("AdapterName=") + a.name << QStringLiteral("Description=") + a.description
          << QStringLiteral("Index=") + QString::number(a.index) << QStringLiteral("Type=") + QString::number(a.type)
          << QStringLiteral("DhcpEnabled=") + flag(a.dhcpEnabled);
    if (a.addresses.isEmpty()) {
        lines << QStringLiteral("CurrentIpAddress=nil");
    } else {
        lines << QStringLiteral("CurrentIpAddress.IpAddress=") + a.addresses.first().ip
              << QStringLiteral("CurrentIpAddress.IpMask=") + a.addresses.first().mask;
    }
    for (int i = 0; i < a.addresses.size(); ++i)
        lines << QStringLiteral("IpAddressList.IpAddress%1=").arg(i + 1) + a.addresses[i].ip
              << QStringLiteral("IpAddressList.IpMask%1=").arg(i + 1) + a.addresses[i].mask;
    // Autoconfiguration is written as off for every adapter, whatever its data.
    lines << QStringLiteral("AutoconfigEnabled=0") << QStringLiteral("AutoconfigActive=0");
    if (dnsServers.isEmpty())
        lines << QStringLiteral("CurrentDnsServer=nil");
    else
        lines << QStringLiteral("CurrentDnsServer.IpAddress=") + dnsServers.first() << QStringLiteral("CurrentDnsServer.IpMask=");
    for (int i = 0; i < dnsServers.size(); ++i)
        lines << QStringLiteral("DnsServerList.IpAddress%1=").arg(i + 1) + dnsServers[i]
              << QStringLiteral("DnsServerList.IpMask%1=").arg(i + 1);
}

// One web-address setting: the settings field it lives in, the prefix used when reporting a
// changed value, and the function giving its built-in default.
struct WebKey {
    QString TQVNSettings::*field;
    const char16_t* line;
    QString (*defaultValue)();
};

const WebKey kWebKeys[] = {
    {&TQVNSettings::URLRegistry, u"HL7RegistryURL=", QvStartup::defaultRegistryUrl},
    {&TQVNSettings::URLRegistryAuto, u"HL7AutoRegistryURL=", QvStartup::defaultRegistryAutoUrl},
    {&TQVNSettings::URLQVNUpd, u"QVNUpdateURL=", QvStartup::defaultUpdatesUrl},
    {&TQVNSettings::URLToolForum, u"WebToolForum=", QvStartup::defaultToolForumUrl},
    {&TQVNSettings::URLRegBrowse, u"HL7BrowseRegistryURL=", QvStartup::defaultRegistryBrowseUrl},
};

// Guards g_logFolder and, in DebugLog, the read-append-write of the file, so that two appends
// cannot each drop the other's line.
QMutex g_logMutex;
bool g_logEnabled = false;
QString g_logFolder;

}  // namespace

QStringList QvStartup::networkInfoLines(const QvNetworkDescription& d) {
    QStringList lines{QStringLiteral("HostName=") + d.hostName, QStringLiteral("DomainName=") + d.domainName,
                      QStringLiteral("NodeType=0"), QStringLiteral("ScopeId="),
                      QStringLiteral("EnableRouting=") + flag(d.routingEnabled), QStringLiteral("EnableProxy=0"),
                      QStringLiteral("EnableDns=") + flag(!d.dnsServers.isEmpty())};
    if (d.dnsServers.isEmpty()) {
        lines << QStringLiteral("CurrentDnsServer=nil");
    } else {
        lines << QStringLiteral("CurrentDnsServer Address=") + d.dnsServers.first() << QStringLiteral("CurrentDnsServer Mask=")
              << QStringLiteral("Primary DnsServer Address=") + d.dnsServers.first() << QStringLiteral("DnsServer Mask=");
        // Secondary entries start at the second server and are numbered from 1. Servers (p, q, r)
        // give Primary p, then Secondary Address1 q and Secondary Address2 r.
        for (int i = 1; i < d.dnsServers.size(); ++i)
            lines << QStringLiteral("Secondary DnsServer Address%1=").arg(i) + d.dnsServers[i]
                  << QStringLiteral("DnsServer Mask%1=").arg(i);
    }
    QStringList all;
    for (const QvNetworkAdapter& a : d.adapters) {
        appendAdapterLines(a, d.dnsServers, lines);
        for (const QvAdapterAddress& address : a.addresses)
            all << address.ip;
    }
    // Every address of every adapter, in adapter order and comma-joined. With no addresses the
    // line is just "QVN_IP_List=".
    lines << QStringLiteral("QVN_IP_List=") + all.join(u',');
    return lines;
}

QStringList NetworkInfoList() { return QvStartup::networkInfoLines(QvNetworkInfo::readDescription()); }

QString QvStartup::defaultRegistryUrl() { return QStringLiteral("https://registry.example.org/profiles/submit"); }
QString QvStartup::defaultRegistryAutoUrl() {
    return QStringLiteral("https://registry.example.org/profiles/autosubmit");
}
QString QvStartup::defaultUpdatesUrl() { return QStringLiteral("https://updates.example.org/quorvane"); }
QString QvStartup::defaultToolForumUrl() { return QStringLiteral("https://forum.example.org/quorvane"); }
QString QvStartup::defaultRegistryBrowseUrl() { return QStringLiteral("https://registry.example.org/profiles/browse"); }

// Clears list first. Every key ends at its default, but only a differing old value is reported, as
// the key's prefix followed by that old value. A field already at its default adds no line.
void ResetDefaultUrls(TQVNSettings& settings, QStringList& list) {
    list.clear();
    for (const WebKey& key : kWebKeys) {
        QString& value = settings.*(key.field);
        const QString fallback = key.defaultValue();
        if (value != fallback)
            list << QString::fromUtf16(key.line) + value;
        value = fallback;
    }
}

bool QvDebugLog::enabled() { return g_logEnabled; }
void QvDebugLog::setEnabled(bool on) { g_logEnabled = on; }

// Before StartDebugLog has run the folder is empty, so the path falls back to the current
// directory at the time of this call.
QString QvDebugLog::path() {
    QMutexLocker lock(&g_logMutex);
    return QvPaths::withTrailingSlash(g_logFolder.isEmpty() ? QDir::currentPath() : g_logFolder) +
           QStringLiteral("QVNDebugLog.log");
}

void StartDebugLog(const QString& version) {
    {
        QMutexLocker lock(&g_logMutex);
        g_logFolder = QDir::currentPath();
    }
    const QString exe = QvPaths::programDir() + QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', -1);
    // Replaces any earlier log file with these header lines; the first line carries the local
    // short-format start time.
    QvFiles::writeTextLines(QvDebugLog::path(), {QStringLiteral("Start QVN debug:") + QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
                                                 QStringLiteral("         QVN version: ") + version, QString(),
                                                 QStringLiteral("----------- Main Form OnCreate ---------------------"),
                                                 QStringLiteral("Current Dir: ") + QDir::currentPath(),
                                                 QStringLiteral("Executable File: ") + exe});
}

void DebugLog(const QString& line) {
    // The path is taken before locking for the same reason as in StartDebugLog: path() locks
    // g_logMutex itself.
    const QString path = QvDebugLog::path();
    QMutexLocker lock(&g_logMutex);
    // A missing file starts from an empty list, so the first append creates the log.
    QStringList lines = QFileInfo::exists(path) ? QvFiles::readTextLines(path) : QStringList();
    lines << line;
    QvFiles::writeTextLines(path, lines);
}
