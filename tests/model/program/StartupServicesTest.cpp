/*
 * Exercises the startup helpers. networkInfoLines flattens a network description into "name=value"
 * lines. ResetDefaultUrls restores the URL settings and reports each value it overwrote.
 * StartDebugLog starts a fresh debug log, and DebugLog appends to it. InitLinkStatusTable builds
 * the 16-entry table behind QvLinkStatus lookups.
 */
#include "model/program/StartupServices.h"

#include "model/element/LinkStatus.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(StartupServices, NetworkLinesOfTwoAdapters) {
    QvNetworkDescription d;
    d.hostName = QStringLiteral("host1");
    d.dnsServers = {QStringLiteral("10.0.0.53"), QStringLiteral("10.0.0.54")};
    QvNetworkAdapter eth0{QStringLiteral("eth0"), QStringLiteral("eth0"), 2, 1, false, {{QStringLiteral("10.0.0.5"), QStringLiteral("255.255.255.0")}}};
    QvNetworkAdapter eth1{QStringLiteral("eth1"), QStringLiteral("eth1"), 3, 1, false, {{QStringLiteral("192.168.1.9"), QStringLiteral("255.255.0.0")}}};
    QvNetworkAdapter down{QStringLiteral("wlan0"), QStringLiteral("wlan0"), 4, 1, false, {}};
    // wlan0 has no addresses, so it adds nothing to the numbered address lines or to the final
    // list.
    d.adapters = {eth0, eth1, down};
    const QStringList lines = QvStartup::networkInfoLines(d);
    EXPECT_EQ(lines.first(), QStringLiteral("HostName=host1"));
    // The second DNS server is written with suffix 1, so list positions count from zero.
    EXPECT_TRUE(lines.contains(QStringLiteral("Secondary DnsServer Address1=10.0.0.54")));
    EXPECT_TRUE(lines.contains(QStringLiteral("CurrentIpAddress=nil")));
    // Suffix 1 carries eth1's mask: the address entries are numbered across adapters in the order
    // they are listed.
    EXPECT_TRUE(lines.contains(QStringLiteral("IpAddressList.IpMask1=255.255.0.0")));
    // The closing line joins every address with commas and no spaces, in adapter order.
    EXPECT_EQ(lines.last(), QStringLiteral("QVN_IP_List=10.0.0.5,192.168.1.9"));
    // The real machine's values vary, so only the shape of the last line is checked.
    EXPECT_TRUE(NetworkInfoList().last().startsWith(QStringLiteral("QVN_IP_List=")));  // this machine's
}

TEST(StartupServices, ResetDefaultUrlsListsWhatItReplaced) {
    TQVNSettings settings;
    QStringList replaced;
    ResetDefaultUrls(settings, replaced);
    // A value counts as replaced even when it was empty before, so a fresh object reports every
    // URL it sets.
    EXPECT_EQ(replaced.size(), 5);  // all were empty
    ResetDefaultUrls(settings, replaced);
    EXPECT_TRUE(replaced.isEmpty());
    settings.URLQVNUpd = QStringLiteral("https://old.example.org");
    ResetDefaultUrls(settings, replaced);
    // Each report entry is the stored key name followed by the old value. The key name differs
    // from the field name.
    EXPECT_EQ(replaced, QStringList{QStringLiteral("QVNUpdateURL=https://old.example.org")});
    EXPECT_EQ(settings.URLQVNUpd, QvStartup::defaultUpdatesUrl());
}

TEST(StartupServices, DebugLogStartsWithSixLines) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The log is written to the current folder, so the test switches into the temporary folder and
    // restores the original afterwards.
    QDir::setCurrent(dir.path());
    QvFiles::writeTextLines(dir.filePath(QStringLiteral("QVNDebugLog.log")),
                            {QStringLiteral("old"), QStringLiteral("lines")});
    // The two old lines are gone after the start, so starting the log rewrites the file instead of
    // appending to it.
    StartDebugLog(QStringLiteral("1.0.0"));
    QStringList lines = QvFiles::readTextLines(dir.filePath(QStringLiteral("QVNDebugLog.log")));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Start QVN debug:")));
    EXPECT_EQ(lines[1], QStringLiteral("         QVN version: 1.0.0"));
    EXPECT_EQ(lines[3], QStringLiteral("----------- Main Form OnCreate ---------------------"));
    DebugLog(QStringLiteral("before get prop file"));
    QDir::setCurrent(previous);
    // The log path is fixed when the log starts. Changing the current folder afterwards does not
    // move later writes.
    DebugLog(QStringLiteral("*** ERROR: x"));  // still the folder the log started in
    lines = QvFiles::readTextLines(dir.filePath(QStringLiteral("QVNDebugLog.log")));
    EXPECT_EQ(lines.mid(6), QStringList({"before get prop file", "*** ERROR: x"}));
}

TEST(StartupServices, LinkStatusTable) {
    // Another test in the same program may already have built the table. The expected value
    // therefore depends on whether the table exists yet.
    EXPECT_EQ(QvLinkStatus::lookUp(QStringLiteral("0110")), QvLinkStatus::table() ? 7 : 0);
    InitLinkStatusTable();
    EXPECT_EQ(QvLinkStatus::lookUp(QStringLiteral("0110")), 7);
    EXPECT_EQ(QvLinkStatus::table()->size(), 16);
    for (unsigned bits = 0; bits < 16; ++bits) {
        const QString key = QString::number(bits, 2).rightJustified(4, u'0');
        // For example, bits 6 becomes "110", padded to "0110"; the numeric and string lookups must
        // agree for all 16 values.
        EXPECT_EQ(QvLinkStatus::lookUp(bits), QvLinkStatus::lookUp(key)) << key.toStdString();
    }
}
