#pragma once
// The mail exchangers of a domain, asked of one DNS server over UDP: server, port and a time-out in
// milliseconds chosen by the caller. A reply counts only when it answers our question under our
// id; anything else (foreign, truncated, looping names) is ignored until the time-out. Every length
// and name pointer from the wire is checked against the packet. Used on the thread that owns it.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct QvMailExchanger {
    int preference = 0;
    QString host;
};

// A reply packet read against the question asked.
struct QvMxReply {
    enum class Kind { Answer, Foreign, Malformed };
    Kind kind = Kind::Malformed;
    QList<QvMailExchanger> exchangers;  // in the answer's order
};

namespace QvDnsMx {

constexpr quint16 kDnsPort = 53;
// A name on the wire is at most 255 bytes; its labels at most 63.
constexpr int kMaxName = 255;
constexpr int kMaxLabel = 63;

// The MX question for domain under id, recursion desired; empty when domain cannot be a DNS name.
QByteArray buildQuery(quint16 id, const QString& domain);
QvMxReply readReply(const QByteArray& packet, quint16 id, const QString& domain);
// The hosts by increasing preference; equal preferences keep the answer's order.
QStringList orderedHosts(const QList<QvMailExchanger>& exchangers);

}  // namespace QvDnsMx

class QvDnsMxLookup : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool answered = false;  // a reply to our question came in time
        QStringList hosts;      // by preference; empty when the reply names none
        QString error;          // why nothing was asked (a bad domain, a socket that cannot send)
    };

    explicit QvDnsMxLookup(QObject* parent = nullptr) : QObject(parent) {}
    // Asks server and waits with the event loop running, at most timeoutMs.
    Result lookup(const QHostAddress& server, quint16 port, const QString& domain, int timeoutMs);
};
