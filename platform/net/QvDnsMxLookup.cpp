/*
 * Asks one DNS server for a domain's mail exchangers over UDP and returns their host names. lookup
 * builds the question with buildQuery and sends it once. It then runs a nested event loop and
 * passes each datagram that arrives to readReply, which reads it through PacketReader's
 * bounds-checked words and names. A datagram that is not an Answer is dropped and the wait goes
 * on. The first Answer is turned into hosts by orderedHosts and ends the wait; otherwise the
 * time-out ends it with nothing answered.
 */
#include "platform/net/QvDnsMxLookup.h"

#include <QEventLoop>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

// The header is six big-endian words: id, flags, then the question, answer, authority and
// additional counts.
constexpr int kHeaderSize = 12;
constexpr quint16 kTypeMx = 15;
constexpr quint16 kClassIn = 1;
constexpr quint16 kFlagReply = 0x8000;
constexpr quint16 kFlagRecursion = 0x0100;

// High byte first, as DNS requires: 0x1234 is appended as 0x12 then 0x34.
void putWord(QByteArray& packet, quint16 value) {
    packet.append(char(value >> 8));
    packet.append(char(value & 0xFF));
}

// Reads the packet through bounds checks only.
class PacketReader {
public:
    // Keeps a reference only, so the packet must outlive the reader.
    explicit PacketReader(const QByteArray& packet) : data_(packet) {}

    // On failure at is left as it was; on success it moves two bytes on.
    std::optional<quint16> word(int& at) const {
        if (at < 0 || at + 2 > data_.size())
            return std::nullopt;
        const quint16 value = quint16((quint8(data_[at]) << 8) | quint8(data_[at + 1]));
        at += 2;
        return value;
    }

    // The name at at, following pointers only backwards; at moves past its place in the record.
    std::optional<QString> name(int& at) const {
        // length adds each label's size plus its length byte, so a name is refused once that sum
        // passes kMaxName, even across pointers.
        QStringList labels;
        int length = 0;
        int pos = at;
        std::optional<int> after;
        while (true) {
            if (pos < 0 || pos >= data_.size())
                return std::nullopt;
            const quint8 size = quint8(data_[pos]);
            if (size == 0) {
                at = after.value_or(pos + 1);
                return labels.join(u'.');
            }
            // A size byte with both top bits set is a pointer: its low six bits and the next byte
            // give an offset, so 0xC0 0x0C points at offset 12, just after the header.
            if ((size & 0xC0) == 0xC0) {
                if (pos + 2 > data_.size())
                    return std::nullopt;
                const int target = ((size & 0x3F) << 8) | quint8(data_[pos + 1]);
                // Only earlier bytes: a pointer can then never close a loop.
                if (target >= pos)
                    return std::nullopt;
                // Only the first pointer sets where the record goes on, two bytes past that
                // pointer; later jumps do not move at.
                if (!after)
                    after = pos + 2;
                pos = target;
                continue;
            }
            // Sizes from 64 to 191 are neither labels nor pointers, and this check refuses them
            // too.
            if (size > QvDnsMx::kMaxLabel || pos + 1 + size > data_.size())
                return std::nullopt;
            length += size + 1;
            if (length > QvDnsMx::kMaxName)
                return std::nullopt;
            labels.append(QString::fromLatin1(data_.constData() + pos + 1, size));
            pos += 1 + size;
        }
    }

    int size() const { return int(data_.size()); }

private:
    const QByteArray& data_;
};

// Drops a trailing dot so that "example.com." and "example.com" give the same wire name.
QString wireName(const QString& domain) {
    QString name = QString::fromLatin1(QUrl::toAce(domain));
    if (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

bool questionMatches(const PacketReader& reader, int& at, const QString& domain) {
    const std::optional<QString> name = reader.name(at);
    const std::optional<quint16> type = reader.word(at);
    const std::optional<quint16> cls = reader.word(at);
    // Names on the wire are compared without regard to case.
    return name && type && cls && *type == kTypeMx && *cls == kClassIn &&
           name->compare(wireName(domain), Qt::CaseInsensitive) == 0;
}

// One answer record; an MX of class IN is appended. False when it runs past the packet.
bool readAnswer(const PacketReader& reader, int& at, QList<QvMailExchanger>& exchangers) {
    if (!reader.name(at))
        return false;
    const std::optional<quint16> type = reader.word(at);
    const std::optional<quint16> cls = reader.word(at);
    // The 32-bit TTL is read as two words only to check that it is there; its value is not kept.
    int ttlAt = at;
    const bool ttl = reader.word(ttlAt) && reader.word(ttlAt);
    at = ttlAt;
    const std::optional<quint16> length = reader.word(at);
    if (!type || !cls || !ttl || !length || at + *length > reader.size())
        return false;
    const int end = at + *length;
    if (*type == kTypeMx && *cls == kClassIn) {
        int field = at;
        const std::optional<quint16> preference = reader.word(field);
        const std::optional<QString> host = preference ? reader.name(field) : std::nullopt;
        // The host must end inside the record's data, so a name running past its length is
        // refused.
        if (!host || field > end)
            return false;
        exchangers.append({*preference, *host});
    }
    // Going to end rather than to field skips any record that is not MX, and any bytes left after
    // the host.
    at = end;
    return true;
}

}  // namespace

namespace QvDnsMx {

QByteArray buildQuery(quint16 id, const QString& domain) {
    const QString name = wireName(domain);
    // The wire form adds a length byte before the first label and a closing zero: "a.b" has 3
    // characters and takes 5 bytes.
    if (name.isEmpty() || name.size() > kMaxName - 2)
        return {};
    QByteArray packet;
    putWord(packet, id);
    putWord(packet, kFlagRecursion);
    // One question, with no answer, authority or additional records.
    for (quint16 count : {1, 0, 0, 0})
        putWord(packet, count);
    // A leading dot or ".." gives an empty label, which has no wire form.
    for (const QString& label : name.split(u'.')) {
        if (label.isEmpty() || label.size() > kMaxLabel)
            return {};
        packet.append(char(label.size()));
        packet.append(label.toLatin1());
    }
    packet.append(char(0));
    putWord(packet, kTypeMx);
    putWord(packet, kClassIn);
    return packet;
}

QvMxReply readReply(const QByteArray& packet, quint16 id, const QString& domain) {
    QvMxReply reply;
    const PacketReader reader(packet);
    int at = 0;
    const std::optional<quint16> gotId = reader.word(at);
    const std::optional<quint16> flags = reader.word(at);
    const std::optional<quint16> questions = reader.word(at);
    const std::optional<quint16> answers = reader.word(at);
    // Under 12 bytes the kind stays Malformed.
    if (!gotId || !flags || !questions || !answers || packet.size() < kHeaderSize)
        return reply;
    at = kHeaderSize;
    // Foreign when the id, the reply flag, the question count or the question itself differs from
    // what was asked.
    if (*gotId != id || !(*flags & kFlagReply) || *questions != 1 || !questionMatches(reader, at, domain)) {
        reply.kind = QvMxReply::Kind::Foreign;
        return reply;
    }
    // Only the answer section is read. One bad record drops every exchanger and leaves the kind
    // Malformed.
    for (int i = 0; i < *answers; ++i)
        if (!readAnswer(reader, at, reply.exchangers)) {
            reply.exchangers.clear();
            return reply;
        }
    reply.kind = QvMxReply::Kind::Answer;
    return reply;
}

// For (10,a), (5,b), (10,c) the hosts are b, a, c.
QStringList orderedHosts(const QList<QvMailExchanger>& exchangers) {
    QList<QvMailExchanger> sorted = exchangers;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QvMailExchanger& a, const QvMailExchanger& b) { return a.preference < b.preference; });
    QStringList hosts;
    for (const QvMailExchanger& exchanger : sorted)
        hosts.append(exchanger.host);
    return hosts;
}

}  // namespace QvDnsMx

QvDnsMxLookup::Result QvDnsMxLookup::lookup(const QHostAddress& server, quint16 port, const QString& domain,
                                            int timeoutMs) {
    Result result;
    // bounded(0x10000) gives any id from 0 to 65535.
    const quint16 id = quint16(QRandomGenerator::system()->bounded(0x10000));
    const QByteArray query = QvDnsMx::buildQuery(id, domain);
    if (query.isEmpty()) {
        result.error = QStringLiteral("\"%1\" is no domain name").arg(domain);
        return result;
    }
    QUdpSocket socket;
    // A datagram written only in part counts as not sent.
    if (socket.writeDatagram(query, server, port) != query.size()) {
        result.error = socket.errorString();
        return result;
    }
    QEventLoop loop;
    // With the loop as its context, the timer is cancelled if the loop is gone first.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Drains every pending datagram, because one readyRead can follow several.
    connect(&socket, &QUdpSocket::readyRead, &loop, [&] {
        while (socket.hasPendingDatagrams()) {
            const QvMxReply reply = QvDnsMx::readReply(socket.receiveDatagram().data(), id, domain);
            if (reply.kind != QvMxReply::Kind::Answer)
                continue;
            result.answered = true;
            result.hosts = QvDnsMx::orderedHosts(reply.exchangers);
            loop.quit();
            return;
        }
    });
    // On time-out answered stays false and hosts stays empty.
    loop.exec();
    return result;
}
