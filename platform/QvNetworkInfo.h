#pragma once
// The machine's network description: host, domain, DNS servers and the IPv4 adapters with their
// addresses, read from the system (getifaddrs, the resolver configuration).

#include <QString>
#include <QStringList>
#include <QList>

struct QvAdapterAddress {
    QString ip;
    QString mask;
};

struct QvNetworkAdapter {
    QString name;
    QString description;
    int index = 0;
    int type = 0;  // the interface's hardware type number
    bool dhcpEnabled = false;
    QList<QvAdapterAddress> addresses;
};

struct QvNetworkDescription {
    QString hostName;
    QString domainName;
    bool routingEnabled = false;
    QStringList dnsServers;
    QList<QvNetworkAdapter> adapters;  // loopback left out
};

namespace QvNetworkInfo {

// Reads the description; resolverConfig is the resolver file to read the DNS servers from.
QvNetworkDescription readDescription(const QString& resolverConfig = QStringLiteral("/etc/resolv.conf"));

}  // namespace QvNetworkInfo
