#pragma once
// A DNS server on 127.0.0.1 for MX questions: answers each with the set exchangers (names written
// in full, then compressed against the question), or keeps silent, or first sends a reply under a
// foreign id.

#include <QByteArray>
#include <QList>
#include <QNetworkDatagram>
#include <QPair>
#include <QUdpSocket>

namespace DnsPacket {

inline void word(QByteArray& p, quint16 v) {
    p.append(char(v >> 8));
    p.append(char(v & 0xFF));
}

inline QByteArray name(const QString& dotted) {
    QByteArray out;
    for (const QString& label : dotted.split(u'.', Qt::SkipEmptyParts)) {
        out.append(char(label.size()));
        out.append(label.toLatin1());
    }
    out.append(char(0));
    return out;
}

// The reply to query (its header and question copied) with one MX record per exchanger; the
// owner name of each record is a pointer to the question's name.
inline QByteArray reply(const QByteArray& query, const QList<QPair<int, QString>>& exchangers, quint16 id) {
    QByteArray p;
    word(p, id);
    word(p, 0x8180);
    word(p, 1);
    word(p, quint16(exchangers.size()));
    word(p, 0);
    word(p, 0);
    p.append(query.mid(12));
    for (const auto& [preference, host] : exchangers) {
        word(p, 0xC00C);
        word(p, 15);
        word(p, 1);
        word(p, 0);
        word(p, 300);
        const QByteArray exchange = name(host);
        word(p, quint16(2 + exchange.size()));
        word(p, quint16(preference));
        p.append(exchange);
    }
    return p;
}

inline quint16 idOf(const QByteArray& query) { return quint16((quint8(query[0]) << 8) | quint8(query[1])); }

}  // namespace DnsPacket

class DnsTestResponder : public QObject {
public:
    DnsTestResponder() {
        socket_.bind(QHostAddress::LocalHost, 0);
        connect(&socket_, &QUdpSocket::readyRead, this, [this] {
            while (socket_.hasPendingDatagrams()) {
                const QNetworkDatagram question = socket_.receiveDatagram();
                ++questions;
                if (silent)
                    continue;
                const QByteArray query = question.data();
                if (foreignFirst)
                    socket_.writeDatagram(DnsPacket::reply(query, {{1, "evil.example"}}, DnsPacket::idOf(query) ^ 1),
                                          question.senderAddress(), quint16(question.senderPort()));
                if (!foreignOnly)
                    socket_.writeDatagram(DnsPacket::reply(query, exchangers, DnsPacket::idOf(query)),
                                          question.senderAddress(), quint16(question.senderPort()));
            }
        });
    }

    quint16 port() const { return socket_.localPort(); }
    QList<QPair<int, QString>> exchangers;
    bool silent = false;
    bool foreignFirst = false;
    bool foreignOnly = false;
    int questions = 0;

private:
    QUdpSocket socket_;
};
