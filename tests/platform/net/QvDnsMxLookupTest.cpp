// The MX client: the question it sends, replies read against it (compressed names, loops,
// truncation, foreign ids), the order of exchangers and a lookup against a responder on 127.0.0.1.
#include "platform/net/QvDnsMxLookup.h"

#include "DnsTestResponder.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// The domain each query is built for and each reply is read against, so a reply whose question
// names another domain reads as foreign.
const QString kDomain = QStringLiteral("example.org");

// The default id is the one readReply is told to expect below, so packets built from query() carry
// a matching id unless a case overrides it.
QByteArray query(quint16 id = 0x1234) { return QvDnsMx::buildQuery(id, kDomain); }

// Preferences are given out of order, 20 then 5; readReply keeps the packet's order, so the
// expected hosts stay mx1 then mx2, and sorting is left to orderedHosts.
QByteArray twoExchangers() { return DnsPacket::reply(query(), {{20, "mx1.example.org"}, {5, "mx2.example.org"}}, 0x1234); }

// The packet with its last MX's exchange name replaced by bytes.
QByteArray withExchange(const QByteArray& exchange) {
    // The single exchanger "a" is encoded as three bytes (its length, the letter and the closing
    // zero), which the next line chops off.
    QByteArray p = DnsPacket::reply(query(), {{10, "a"}}, 0x1234);
    p.chop(3);  // "\1a\0"
    p.append(exchange);
    // The record data is the two-byte preference plus the exchange, and only the low byte of its
    // length is set, so this holds for exchanges up to 253 bytes; for a two-byte exchange the
    // length becomes 4, written three bytes before the exchange.
    p[p.size() - exchange.size() - 3] = char(2 + exchange.size());  // rdlength low byte
    return p;
}

}  // namespace

TEST(QvDnsMxLookupTest, QueryAsksForMxWithRecursion) {
    EXPECT_EQ(query(0xABCD), QByteArray::fromHex("abcd01000001000000000000") + DnsPacket::name("example.org") +
                                 QByteArray::fromHex("000f0001"));
    // An empty domain, an empty label between two dots and a 64-character label (one past the 63 a
    // DNS label allows) each give no query at all.
    EXPECT_TRUE(QvDnsMx::buildQuery(1, QString()).isEmpty());
    EXPECT_TRUE(QvDnsMx::buildQuery(1, QStringLiteral("a..b")).isEmpty());
    EXPECT_TRUE(QvDnsMx::buildQuery(1, QString(64, u'a') + QStringLiteral(".org")).isEmpty());
}

TEST(QvDnsMxLookupTest, RepliesReadAgainstTheQuestion) {
    // Chopping four bytes cuts into the last record's exchange name, so that record's data runs
    // past the end of the packet.
    QByteArray truncated = twoExchangers();
    truncated.chop(4);
    QByteArray notReply = twoExchangers();
    // Overwriting the first flags byte turns the packet into a question rather than a reply, as
    // its case below expects, with id and question left as they were.
    notReply[2] = 0x01;
    struct Case {
        const char* fault;
        QByteArray packet;
        QvMxReply::Kind kind;
        QStringList hosts;
    };
    // The exchange becomes a compression pointer whose target is its own offset, so following it
    // would never reach the end of a name.
    const QByteArray selfPointer = [] {
        QByteArray p = withExchange(QByteArray::fromHex("c000"));
        const int at = int(p.size()) - 2;
        p[at] = char(0xC0 | (at >> 8));
        p[at + 1] = char(at & 0xFF);
        return p;
    }();
    // Each row gives the packet, the kind readReply must report and the hosts it must yield in
    // packet order; malformed and foreign replies yield no hosts.
    const std::vector<Case> cases = {
        {"compressed owner names", twoExchangers(), QvMxReply::Kind::Answer, {"mx1.example.org", "mx2.example.org"}},
        {"exchange name compressed against the question", withExchange(QByteArray::fromHex("026d78c00c")),
         QvMxReply::Kind::Answer, {"mx.example.org"}},
        {"pointer loop", selfPointer, QvMxReply::Kind::Malformed, {}},
        {"pointer forwards", withExchange(QByteArray::fromHex("c0ff")), QvMxReply::Kind::Malformed, {}},
        {"label past the end", withExchange(QByteArray::fromHex("3f61")), QvMxReply::Kind::Malformed, {}},
        {"truncated record", truncated, QvMxReply::Kind::Malformed, {}},
        {"short header", QByteArray::fromHex("1234"), QvMxReply::Kind::Malformed, {}},
        {"foreign id", DnsPacket::reply(query(), {{1, "x"}}, 0x4321), QvMxReply::Kind::Foreign, {}},
        {"a question, no reply", notReply, QvMxReply::Kind::Foreign, {}},
        {"another domain", DnsPacket::reply(QvDnsMx::buildQuery(0x1234, "other.org"), {{1, "x"}}, 0x1234),
         QvMxReply::Kind::Foreign, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const QvMxReply reply = QvDnsMx::readReply(c.packet, 0x1234, kDomain);
        EXPECT_EQ(reply.kind, c.kind);
        QStringList inOrder;
        for (const QvMailExchanger& e : reply.exchangers)
            inOrder.append(e.host);
        EXPECT_EQ(inOrder, c.hosts);
    }
}

// Sorting is by ascending preference and stable: 5 gives a then a2 in input order, 10 gives c1
// then c2, and 20 puts b last.
TEST(QvDnsMxLookupTest, HostsByPreferenceKeepOrderOnEqualPreference) {
    EXPECT_EQ(QvDnsMx::orderedHosts({{20, "b"}, {5, "a"}, {10, "c1"}, {10, "c2"}, {5, "a2"}}),
              QStringList({"a", "a2", "c1", "c2", "b"}));
}

TEST(QvDnsMxLookupTest, LookupAgainstALocalResponder) {
    DnsTestResponder responder;
    responder.exchangers = {{20, "127.0.0.1"}, {5, "127.0.0.3"}};
    // The responder first sends a reply naming evil.example under the query's id with its lowest
    // bit flipped; the lookup must pass over it and take the real reply that follows.
    responder.foreignFirst = true;
    QvDnsMxLookup lookup;
    const QvDnsMxLookup::Result result = lookup.lookup(QHostAddress::LocalHost, responder.port(), kDomain, 5000);
    EXPECT_TRUE(result.answered);
    // The real reply lists preference 20 before 5, and the result comes back ordered by
    // preference.
    EXPECT_EQ(result.hosts, QStringList({"127.0.0.3", "127.0.0.1"}));
}

TEST(QvDnsMxLookupTest, SilenceAndForeignRepliesEndAtTheTimeOut) {
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "foreign id only" : "silent");
        DnsTestResponder responder;
        // When silent, nothing comes back; with foreign only, just the flipped-id reply comes;
        // neither case gives an answer.
        responder.silent = !foreign;
        responder.foreignFirst = foreign;
        responder.foreignOnly = foreign;
        QvDnsMxLookup lookup;
        QElapsedTimer clock;
        clock.start();
        const QvDnsMxLookup::Result result = lookup.lookup(QHostAddress::LocalHost, responder.port(), kDomain, 300);
        EXPECT_FALSE(result.answered);
        // The lookup must wait out its 300 ms time-out, with 50 ms of slack for the timer, and the
        // responder's count shows it sent a single question without retrying.
        EXPECT_GE(clock.elapsed(), 250);
        EXPECT_EQ(responder.questions, 1);
    }
}
