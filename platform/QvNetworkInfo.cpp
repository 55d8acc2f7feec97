/*
 * Builds a network description from several system sources: the host name, whether IPv4 forwarding
 * is on, DNS servers and domain from a resolver file, then the adapters from getifaddrs. There is
 * one adapter per interface name, with each of its IPv4 addresses and masks attached, and adapters
 * come out in the order their names first appear.
 */
#include "platform/QvNetworkInfo.h"

#include "platform/QvText.h"

#include <QFile>
#include <QMap>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

QString ipv4Text(const sockaddr* address) {
    // Null and non-IPv4 addresses give an empty text, which the caller takes as "skip".
    if (!address || address->sa_family != AF_INET)
        return {};
    char buffer[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

QString readFirstLine(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty text.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).trimmed() : QString();
}

void readResolver(const QString& path, QvNetworkDescription& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QString& line : QvText::splitLines(QString::fromLatin1(f.readAll()))) {
        const QStringList words = line.simplified().split(u' ');
        if (words.size() < 2)
            continue;
        if (words[0] == u"nameserver")
            out.dnsServers << words[1];
        else if ((words[0] == u"domain" || words[0] == u"search") && out.domainName.isEmpty())
            out.domainName = words[1];
    }
}

}  // namespace

QvNetworkDescription QvNetworkInfo::readDescription(const QString& resolverConfig) {
    QvNetworkDescription out;
    char host[256] = {};
    // The zeroed buffer and the size less one keep the name terminated even when it is cut short.
    if (gethostname(host, sizeof host - 1) == 0)
        out.hostName = QString::fromLocal8Bit(host);
    out.routingEnabled = readFirstLine(QStringLiteral("/proc/sys/net/ipv4/ip_forward")) == u"1";
    readResolver(resolverConfig, out);

    ifaddrs* list = nullptr;
    // On failure the host, routing and DNS parts are still returned, with no adapters.
    if (getifaddrs(&list) != 0)
        return out;
    QMap<QString, QvNetworkAdapter> byName;
    QStringList order;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const QString name = QString::fromLocal8Bit(a->ifa_name);
        // getifaddrs lists an interface once per address family, so the first entry creates the
        // adapter and later ones only add addresses.
        if (!byName.contains(name)) {
            QvNetworkAdapter adapter;
            adapter.name = name;
            adapter.description = name;
            adapter.index = int(if_nametoindex(a->ifa_name));
            // The sysfs type number; a missing file gives 0.
            adapter.type = readFirstLine(QStringLiteral("/sys/class/net/%1/type").arg(name)).toInt();
            byName.insert(name, adapter);
            order << name;
        }
        const QString ip = ipv4Text(a->ifa_addr);
        if (!ip.isEmpty())
            byName[name].addresses.append({ip, ipv4Text(a->ifa_netmask)});
    }
    freeifaddrs(list);
    // QMap iterates sorted by name, so the separate order list keeps first-seen order.
    for (const QString& name : order)
        out.adapters.append(byName.value(name));
    return out;
}
