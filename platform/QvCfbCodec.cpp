/*
 * Converts between a compound-file byte image and the QvCfNode tree. Writer first flattens the
 * tree breadth first into directory entries, linking each storage's children into a balanced
 * sibling tree; write() then sizes every region, gives out sectors in a fixed order, fills the FAT
 * and mini FAT, and finally stamps the header. Reader runs the header, FAT, directory, mini stream
 * and tree steps in that order, each using tables the step before filled, and stops at the first
 * failure with its reason. Reading copies no stream content: nodes keep a shared Layout plus the
 * start and size needed to load later.
 */
#include "platform/QvCfbCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace QvCfbCodec {
namespace {

// Markers stored in FAT entries: free, end of a chain, a sector holding FAT, a sector holding
// DIFAT. kMaxRegSect is the largest value that can name a real sector, so validSector rejects
// every marker.
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kMaxRegSect = 0xFFFFFFFA;
// Directory link meaning "no sibling or child"; it has the same bit pattern as kFreeSect.
constexpr quint32 kNoStream = 0xFFFFFFFF;

constexpr int kHeaderSize = 512;
// Only the writer is fixed to 512 bytes; the reader takes its sector size from the header's sector
// shift.
constexpr int kSectorSize = 512;  // version 3, as written
constexpr int kMiniSectorSize = 64;
// Streams shorter than this go into the mini stream in 64-byte units; streams at or above it take
// whole regular sectors.
constexpr quint32 kMiniStreamCutoff = 4096;
constexpr int kDirEntrySize = 128;
// The header itself lists the first 109 FAT sectors; a file needing more FAT sectors also needs
// DIFAT sectors.
constexpr int kHeaderDifatEntries = 109;

enum EntryType : quint8 { kUnused = 0, kStorage = 1, kStream = 2, kRoot = 5 };

// Little-endian reads; each byte passes through quint8 first so a negative char cannot sign-extend
// into the upper bits.
quint16 get16(const char* p) { return quint16(quint8(p[0]) | quint8(p[1]) << 8); }
quint32 get32(const char* p) {
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}
// Little-endian writes, the mirror of get16 and get32.
void put16(char* p, quint16 v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
void put32(char* p, quint32 v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

// Rounds up for non-negative a and positive b: ceilDiv(100, 64) is 2, ceilDiv(128, 64) is 2, and 0
// stays 0.
qsizetype ceilDiv(qsizetype a, qsizetype b) { return (a + b - 1) / b; }

// ---- writer ------------------------------------------------------------------------------------------

struct OutEntry {
    // Points into the caller's tree, which must outlive the Writer; write() reads names and bytes
    // through it.
    const QvCfNode* node;
    quint8 type;
    // Links are indices into entries_, and each entry's directory slot equals its index, so an
    // index is also its directory id.
    quint32 left = kNoStream, right = kNoStream, child = kNoStream;
    quint32 start = kEndOfChain;
    quint32 size = 0;
};

// Links sorted entry ids [lo, hi) into a balanced binary tree; returns its root id.
quint32 linkBalanced(std::vector<OutEntry>& entries, const std::vector<quint32>& ids, qsizetype lo, qsizetype hi) {
    if (lo >= hi)
        return kNoStream;
    // With five ids, index 2 becomes the root, index 1 roots the left half with index 0 below it,
    // and index 4 roots the right half with index 3 below it.
    const qsizetype mid = lo + (hi - lo) / 2;
    const quint32 id = ids[size_t(mid)];
    entries[id].left = linkBalanced(entries, ids, lo, mid);
    entries[id].right = linkBalanced(entries, ids, mid + 1, hi);
    return id;
}

// Numbers every tree node at construction; write() then fills fat_ and each entry's start and size
// and serialises the whole image.
class Writer {
public:
    explicit Writer(const QvCfNode& root) { collect(root); }
    QByteArray write();

private:
    void collect(const QvCfNode& root);
    void writeDirectoryEntry(char* p, const OutEntry& e) const;
    // Links count consecutive sectors from first into one FAT chain: chain(5, 3) sets 5→6, 6→7,
    // 7→end. A count of 0 writes nothing, so absent regions leave the FAT untouched.
    void chain(quint32 first, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            fat_[first + i] = i + 1 < count ? quint32(first + i + 1) : kEndOfChain;
    }

    // Directory order; index 0 is always the root.
    std::vector<OutEntry> entries_;
    std::vector<quint32> fat_;
};

void Writer::collect(const QvCfNode& root) {
    entries_.push_back({&root, kRoot});
    // Breadth first, children in enumeration order; balanced depth is log2 of the sibling count.
    for (size_t i = 0; i < entries_.size(); ++i) {
        const QvCfNode* node = entries_[i].node;
        // Streams and empty storages keep child at kNoStream.
        if (!node->isStorage || node->children.empty())
            continue;
        std::vector<quint32> ids;
        ids.reserve(node->children.size());
        for (const auto& c : node->children) {
            ids.push_back(quint32(entries_.size()));
            entries_.push_back({c.get(), c->isStorage ? quint8(kStorage) : quint8(kStream)});
        }
        // The children just appended form one balanced tree hanging from the parent's child link.
        entries_[i].child = linkBalanced(entries_, ids, 0, qsizetype(ids.size()));
    }
}

void Writer::writeDirectoryEntry(char* p, const OutEntry& e) const {
    // Names are cut to 31 UTF-16 units so name plus terminating zero fit the 64-byte field; the
    // zero comes from the buffer being zero-filled.
    const QString name = e.type == kRoot ? QStringLiteral("Root Entry") : e.node->name;
    const qsizetype n = std::min<qsizetype>(name.size(), 31);
    for (qsizetype i = 0; i < n; ++i)
        put16(p + 2 * i, name.at(i).unicode());
    // The length counts bytes including the terminator: "Root Entry" gives (10 + 1) * 2 = 22.
    put16(p + 64, quint16((n + 1) * 2));
    p[66] = char(e.type);
    p[67] = 1;  // black
    put32(p + 68, e.left);
    put32(p + 72, e.right);
    put32(p + 76, e.child);
    // Storages carry no data, so their start is written as 0 rather than the kEndOfChain default.
    put32(p + 116, e.type == kStorage ? 0 : e.start);
    put32(p + 120, e.size);
}

QByteArray Writer::write() {
    // Sizes of every region.
    qsizetype miniSectors = 0, bigSectors = 0;
    for (OutEntry& e : entries_) {
        if (e.type != kStream)
            continue;
        // Sizes are fixed here and kept in the entry for the layout pass below; the directory's
        // size field in this version holds 32 bits.
        e.size = quint32(e.node->byteSize());
        if (e.size == 0)
            continue;
        // A 100-byte stream takes 2 mini sectors; a 5000-byte stream takes 10 regular sectors.
        // Empty streams take neither and keep start kEndOfChain.
        if (e.size < kMiniStreamCutoff)
            miniSectors += ceilDiv(e.size, kMiniSectorSize);
        else
            bigSectors += ceilDiv(e.size, kSectorSize);
    }
    // Four 128-byte entries fit a sector: 5 entries need 2 directory sectors, leaving 3 slots to
    // be written as unused.
    const qsizetype dirSectors = ceilDiv(qsizetype(entries_.size()) * kDirEntrySize, kSectorSize);
    // The mini FAT needs 4 bytes per mini sector; the mini stream packs 8 mini sectors into each
    // regular sector.
    const qsizetype miniFatSectors = ceilDiv(miniSectors * 4, kSectorSize);
    const qsizetype miniStreamSectors = ceilDiv(miniSectors * kMiniSectorSize, kSectorSize);
    const qsizetype dataSectors = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
    // The FAT must also describe its own sectors and the DIFAT's, so it grows one sector at a time
    // until its 128 entries per sector cover all of them. For 10 data sectors, 10 + 1 = 11 ≤ 128
    // and the loop stops at once. Past 109 FAT sectors each DIFAT sector lists 127 more.
    qsizetype fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > kHeaderDifatEntries ? ceilDiv(fatSectors - kHeaderDifatEntries, 127) : 0;
        if ((dataSectors + fatSectors + difatSectors) <= fatSectors * (kSectorSize / 4))
            break;
        ++fatSectors;
    }
    const qsizetype totalSectors = fatSectors + difatSectors + dataSectors;
    // Rounded up to whole FAT sectors; entries past totalSectors stay kFreeSect.
    fat_.assign(size_t(fatSectors * (kSectorSize / 4)), kFreeSect);

    // Sector layout: FAT, DIFAT, directory, mini FAT, mini stream, large streams.
    quint32 next = 0;
    // FAT sectors take 0..fatSectors-1, which is what lets the header and DIFAT list them simply
    // as 0, 1, 2 and so on.
    for (qsizetype i = 0; i < fatSectors; ++i)
        fat_[next++] = kFatSect;
    for (qsizetype i = 0; i < difatSectors; ++i)
        fat_[next++] = kDifSect;
    const quint32 dirStart = next;
    chain(dirStart, dirSectors);
    next += quint32(dirSectors);
    // An absent region is recorded as kEndOfChain in the header and in the root entry.
    const quint32 miniFatStart = miniFatSectors ? next : kEndOfChain;
    chain(next, miniFatSectors);
    next += quint32(miniFatSectors);
    const quint32 miniStreamStart = miniStreamSectors ? next : kEndOfChain;
    chain(next, miniStreamSectors);
    next += quint32(miniStreamSectors);

    // Zero-filled, so padding, unused directory fields and short name fields read as zero.
    QByteArray out(kHeaderSize + totalSectors * kSectorSize, '\0');
    char* sectors = out.data() + kHeaderSize;
    // Sector s starts right after the 512-byte header.
    auto sectorAt = [&](quint32 s) { return sectors + qsizetype(s) * kSectorSize; };

    // Stream contents; the mini FAT is built as the mini sectors are handed out.
    std::vector<quint32> miniFat(size_t(miniFatSectors * (kSectorSize / 4)), kFreeSect);
    // Counts mini sectors handed out so far; mini stream n lies at byte n * 64 of the mini stream.
    quint32 nextMini = 0;
    for (OutEntry& e : entries_) {
        if (e.type != kStream || e.size == 0)
            continue;
        const QByteArray& data = e.node->bytes();
        // The same cutoff as the sizing pass, so each stream lands in the region reserved for it
        // above.
        if (e.size < kMiniStreamCutoff) {
            const qsizetype count = ceilDiv(e.size, kMiniSectorSize);
            e.start = nextMini;
            for (qsizetype i = 0; i < count; ++i)
                miniFat[nextMini + i] = i + 1 < count ? quint32(nextMini + i + 1) : kEndOfChain;
            // The mini stream occupies consecutive regular sectors, so a mini sector is addressed
            // directly from miniStreamStart without walking its chain.
            std::memcpy(sectorAt(miniStreamStart) + qsizetype(nextMini) * kMiniSectorSize, data.constData(), e.size);
            nextMini += quint32(count);
        } else {
            const qsizetype count = ceilDiv(e.size, kSectorSize);
            // Large streams follow the mini stream in entry order, continuing next from the layout
            // above.
            e.start = next;
            chain(next, count);
            std::memcpy(sectorAt(next), data.constData(), e.size);
            next += quint32(count);
        }
    }
    // The root entry owns the mini stream: its start is the mini stream's first sector and its
    // size counts whole mini sectors, e.g. 3 mini sectors give 192.
    entries_[0].start = miniStreamStart;
    entries_[0].size = quint32(miniSectors * kMiniSectorSize);

    // Directory: used entries, then unused ones whose links read "none".
    const qsizetype slots = dirSectors * (kSectorSize / kDirEntrySize);
    for (qsizetype i = 0; i < slots; ++i) {
        char* p = sectorAt(dirStart) + i * kDirEntrySize;
        if (i < qsizetype(entries_.size())) {
            writeDirectoryEntry(p, entries_[size_t(i)]);
        } else {
            // Unused slots keep type 0 and an empty name but need their three links set to
            // kNoStream.
            put32(p + 68, kNoStream);
            put32(p + 72, kNoStream);
            put32(p + 76, kNoStream);
        }
    }
    for (size_t i = 0; i < miniFat.size(); ++i)
        put32(sectorAt(miniFatStart) + qsizetype(i) * 4, miniFat[i]);

    // FAT sectors hold the FAT; the header and the DIFAT sectors list them.
    for (size_t i = 0; i < fat_.size(); ++i)
        put32(sectors + qsizetype(i) * 4, fat_[i]);
    // Header fields go at the offsets readHeader reads back: byte order mark 0xFFFE at 28, sector
    // shift 9 (512 bytes) at 30, mini sector shift 6 (64 bytes) at 32, then counts and start
    // sectors.
    char* h = out.data();
    std::memcpy(h, QvCfbCodec::kSignature, 8);
    put16(h + 24, 0x003E);
    put16(h + 26, 0x0003);
    put16(h + 28, 0xFFFE);
    put16(h + 30, 9);
    put16(h + 32, 6);
    put32(h + 44, quint32(fatSectors));
    put32(h + 48, dirStart);
    put32(h + 56, kMiniStreamCutoff);
    put32(h + 60, miniFatStart);
    put32(h + 64, quint32(miniFatSectors));
    // DIFAT sectors, when present, start right after the FAT sectors.
    put32(h + 68, difatSectors ? quint32(fatSectors) : kEndOfChain);
    put32(h + 72, quint32(difatSectors));
    // The FAT sectors are numbered from 0, so header entry i is simply i while i < fatSectors; the
    // rest read kFreeSect.
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        put32(h + 76 + 4 * i, i < fatSectors ? quint32(i) : kFreeSect);
    // DIFAT sector d continues the list from 109 + d * 127 and ends with the next DIFAT sector's
    // number. For 200 FAT sectors, one DIFAT sector lists 109–199 and 36 free slots.
    for (qsizetype d = 0; d < difatSectors; ++d) {
        char* p = sectorAt(quint32(fatSectors + d));
        for (int i = 0; i < 127; ++i) {
            const qsizetype fatIndex = kHeaderDifatEntries + d * 127 + i;
            put32(p + 4 * i, fatIndex < fatSectors ? quint32(fatIndex) : kFreeSect);
        }
        put32(p + 508, d + 1 < difatSectors ? quint32(fatSectors + d + 1) : kEndOfChain);
    }
    return out;
}

// ---- reader ------------------------------------------------------------------------------------------

struct InEntry {
    QString name;
    quint8 type = kUnused;
    quint32 left = kNoStream, right = kNoStream, child = kNoStream;
    quint32 start = kEndOfChain;
    // 64 bits because version 4 entries carry a high size word.
    quint64 size = 0;
};

// The file as read, with its allocation tables: streams are copied out of it when first used.
// Every chain was checked when the file was opened, so a load cannot fail.
class Layout : public QvCfStreamSource {
public:
    // The whole file; nodes keep this Layout alive through their source, so the bytes outlive the
    // Reader.
    QByteArray bytes;
    qsizetype sectorSize = kSectorSize;
    qsizetype headerSpan = kHeaderSize;  // version 4 files keep the header in a whole first sector
    quint32 sectorCount = 0;
    quint32 miniCutoff = kMiniStreamCutoff;
    std::vector<quint32> fat, miniFat;
    std::vector<quint32> miniStreamSectors;  // the regular sectors holding the mini stream, in order

    // No bounds check; callers test validSector and availableIn first.
    const char* sector(quint32 s) const { return bytes.constData() + headerSpan + qsizetype(s) * sectorSize; }
    bool validSector(quint32 s) const { return s <= kMaxRegSect && s < sectorCount; }
    // The bytes available in regular sector s (the last sector of a file may be cut short).
    qsizetype availableIn(quint32 s) const {
        // For a 1000-byte version 3 file, sector 0 starts at byte 512 and holds 488 bytes, and
        // sector 1 holds none.
        return std::max<qsizetype>(0, bytes.size() - (headerSpan + qsizetype(s) * sectorSize));
    }
    const char* miniSector(quint32 s) const {
        const qsizetype offset = qsizetype(s) * kMiniSectorSize;
        // Mini sector 10 is at offset 640: regular sector index 1 of the mini stream, 128 bytes
        // in.
        return sector(miniStreamSectors[size_t(offset / sectorSize)]) + offset % sectorSize;
    }
    // The table is chosen by size alone, the same rule the writer uses.
    bool isMini(quint64 size) const { return size < miniCutoff; }

    QByteArray load(quint32 start, quint64 size) const override {
        // Left uninitialized because the loop below copies until every byte is filled.
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        const bool mini = isMini(size);
        const std::vector<quint32>& table = mini ? miniFat : fat;
        const qsizetype unit = mini ? kMiniSectorSize : sectorSize;
        qsizetype done = 0;
        for (quint32 s = start; done < out.size(); s = table[s]) {
            // A 100-byte mini stream copies 64 bytes, follows miniFat to the next mini sector,
            // then copies 36.
            const qsizetype n = std::min(unit, out.size() - done);
            std::memcpy(out.data() + done, mini ? miniSector(s) : sector(s), size_t(n));
            done += n;
        }
        return out;
    }
};

class Reader {
public:
    // The file is copied into the Layout that parsed nodes will share; error_ refers to the
    // caller's string.
    Reader(const QByteArray& bytes, QString& error) : layout_(std::make_shared<Layout>()), error_(error) {
        layout_->bytes = bytes;
    }
    std::unique_ptr<QvCfNode> read();

private:
    // Keeps only the first reason and returns false, so callers can write return fail(...).
    bool fail(const QString& why) {
        if (error_.isEmpty())
            error_ = why;
        return false;
    }
    const QByteArray& bytes() const { return layout_->bytes; }
    const char* sector(quint32 s) const { return layout_->sector(s); }
    bool validSector(quint32 s) const { return layout_->validSector(s); }
    bool readHeader();
    bool readFat();
    bool followChain(const std::vector<quint32>& table, quint32 start, qsizetype limit, std::vector<quint32>& out,
                     const QString& what);
    bool checkRegularChain(const std::vector<quint32>& chain, qsizetype size, const QString& what);
    bool readDirectory();
    bool readMiniStream();
    bool checkStream(const InEntry& e);
    bool buildTree(QvCfNode& root);

    std::shared_ptr<Layout> layout_;
    QString& error_;
    // Header values set by readHeader and read by the later steps.
    quint32 fatCount_ = 0, dirStart_ = 0, miniFatStart_ = 0, miniFatCount_ = 0, difatStart_ = 0, difatCount_ = 0;
    int majorVersion_ = 3;
    std::vector<InEntry> entries_;
};

bool Reader::readHeader() {
    if (bytes().size() < kHeaderSize || std::memcmp(bytes().constData(), QvCfbCodec::kSignature, 8) != 0)
        return fail(QStringLiteral("no compound-file signature"));
    const char* h = bytes().constData();
    majorVersion_ = get16(h + 26);
    const int shift = get16(h + 30);
    if (get16(h + 28) != 0xFFFE)
        return fail(QStringLiteral("unknown byte order mark"));
    // Only 3 with shift 9 (512-byte sectors) and 4 with shift 12 (4096-byte sectors) are accepted.
    if (!((majorVersion_ == 3 && shift == 9) || (majorVersion_ == 4 && shift == 12)))
        return fail(QStringLiteral("unsupported version %1 with sector shift %2").arg(majorVersion_).arg(shift));
    if (get16(h + 32) != 6)
        return fail(QStringLiteral("unsupported mini sector size"));
    Layout& l = *layout_;
    l.sectorSize = qsizetype(1) << shift;
    // A version 4 file keeps its 512-byte header inside a whole 4096-byte first sector.
    l.headerSpan = majorVersion_ == 4 ? l.sectorSize : kHeaderSize;
    const qsizetype body = bytes().size() - l.headerSpan;
    // A partial last sector counts too; availableIn tells how much of it exists.
    l.sectorCount = quint32(std::max<qsizetype>(0, ceilDiv(body, l.sectorSize)));
    fatCount_ = get32(h + 44);
    dirStart_ = get32(h + 48);
    l.miniCutoff = get32(h + 56);
    miniFatStart_ = get32(h + 60);
    miniFatCount_ = get32(h + 64);
    difatStart_ = get32(h + 68);
    difatCount_ = get32(h + 72);
    // No count can exceed the sectors present, so larger values are rejected before they size any
    // table.
    if (fatCount_ > l.sectorCount || difatCount_ > l.sectorCount || miniFatCount_ > l.sectorCount)
        return fail(QStringLiteral("header counts exceed the file's %1 sectors").arg(l.sectorCount));
    return true;
}

bool Reader::readFat() {
    std::vector<quint32> fatSectors;
    const char* h = bytes().constData();
    // The header gives up to 109 FAT sector numbers, fewer when fatCount_ is smaller.
    for (int i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount_; ++i)
        fatSectors.push_back(get32(h + 76 + 4 * i));
    quint32 difat = difatStart_;
    // Each DIFAT sector lists sectorSize / 4 - 1 FAT sectors (127 for 512 bytes) and ends with the
    // next DIFAT sector's number.
    const int perDifat = int(layout_->sectorSize / 4) - 1;
    for (quint32 n = 0; fatSectors.size() < fatCount_; ++n) {
        // n is bounded by the header's DIFAT count, so a looping DIFAT chain stops here.
        if (n >= difatCount_ || !validSector(difat) || layout_->availableIn(difat) < layout_->sectorSize)
            return fail(QStringLiteral("the list of FAT sectors is broken"));
        const char* p = sector(difat);
        for (int i = 0; i < perDifat && fatSectors.size() < fatCount_; ++i)
            fatSectors.push_back(get32(p + 4 * i));
        difat = get32(p + 4 * perDifat);
    }
    const qsizetype perSector = layout_->sectorSize / 4;
    std::vector<quint32>& fat = layout_->fat;
    fat.reserve(size_t(fatSectors.size() * perSector));
    // FAT sectors are concatenated in listed order, so table index k describes sector k.
    for (quint32 s : fatSectors) {
        if (!validSector(s) || layout_->availableIn(s) < layout_->sectorSize)
            return fail(QStringLiteral("FAT sector %1 lies outside the file").arg(s));
        const char* p = sector(s);
        for (qsizetype i = 0; i < perSector; ++i)
            fat.push_back(get32(p + 4 * i));
    }
    return true;
}

// Collects the sectors of a chain; a chain that leaves the table, loops or runs past limit fails.
bool Reader::followChain(const std::vector<quint32>& table, quint32 start, qsizetype limit, std::vector<quint32>& out,
                         const QString& what) {
    out.clear();
    for (quint32 s = start; s != kEndOfChain;) {
        // The limit also catches loops: a chain longer than the sector count must revisit a
        // sector. A link past the table's end fails as well.
        if (s >= table.size() || qsizetype(out.size()) >= limit)
            return fail(QStringLiteral("the sector chain of %1 is broken").arg(what));
        out.push_back(s);
        s = table[s];
    }
    return true;
}

// A chain of regular sectors that holds size bytes inside the file.
bool Reader::checkRegularChain(const std::vector<quint32>& chain, qsizetype size, const QString& what) {
    // A 1300-byte stream needs 3 sectors and the third need only hold 276 bytes, so a file ending
    // mid-sector still passes; sectors beyond size are not checked.
    if (qsizetype(chain.size()) * layout_->sectorSize < size)
        return fail(QStringLiteral("%1 is shorter than its recorded size").arg(what));
    qsizetype left = size;
    for (quint32 s : chain) {
        if (left <= 0)
            break;
        if (!validSector(s))
            return fail(QStringLiteral("%1 points outside the file").arg(what));
        const qsizetype n = std::min(layout_->sectorSize, left);
        if (layout_->availableIn(s) < n)
            return fail(QStringLiteral("%1 is cut short by the end of the file").arg(what));
        left -= n;
    }
    return true;
}

bool Reader::readDirectory() {
    std::vector<quint32> chain;
    // The size passed is the whole chain, so every directory sector must be complete in the file.
    if (!followChain(layout_->fat, dirStart_, layout_->sectorCount, chain, QStringLiteral("the directory")) ||
        !checkRegularChain(chain, qsizetype(chain.size()) * layout_->sectorSize, QStringLiteral("the directory")))
        return false;
    const qsizetype perSector = layout_->sectorSize / kDirEntrySize;
    entries_.reserve(size_t(chain.size() * perSector));
    for (quint32 s : chain) {
        for (qsizetype i = 0; i < perSector; ++i) {
            const char* p = sector(s) + i * kDirEntrySize;
            InEntry e;
            e.type = quint8(p[66]);
            const int nameBytes = get16(p + 64);
            if (e.type != kUnused) {
                // Length in bytes including the terminator: even, between 2 and 64. Unused entries
                // skip this check.
                if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
                    return fail(QStringLiteral("directory entry %1 has a bad name length").arg(entries_.size()));
                e.name.resize(nameBytes / 2 - 1);
                for (int k = 0; k < nameBytes / 2 - 1; ++k)
                    e.name[k] = QChar(get16(p + 2 * k));
            }
            e.left = get32(p + 68);
            e.right = get32(p + 72);
            e.child = get32(p + 76);
            e.start = get32(p + 116);
            // Version 3 has only the low 32-bit word; version 4 adds a high word at offset 124.
            e.size = majorVersion_ == 3 ? get32(p + 120) : (quint64(get32(p + 124)) << 32 | get32(p + 120));
            entries_.push_back(std::move(e));
        }
    }
    // Entry 0 must be the root; buildTree starts from it.
    if (entries_.empty() || entries_[0].type != kRoot)
        return fail(QStringLiteral("the directory has no root entry"));
    return true;
}

bool Reader::readMiniStream() {
    const InEntry& root = entries_[0];
    // With no mini stream, miniStreamSectors stays empty, and any stream claiming mini sectors
    // then fails in checkStream.
    if (root.size == 0)
        return true;
    // A cheap bound before following the chain.
    if (root.size > quint64(bytes().size()))
        return fail(QStringLiteral("the mini stream claims more bytes than the file holds"));
    if (!followChain(layout_->fat, root.start, layout_->sectorCount, layout_->miniStreamSectors,
                     QStringLiteral("the mini stream")) ||
        !checkRegularChain(layout_->miniStreamSectors, qsizetype(root.size), QStringLiteral("the mini stream")))
        return false;
    // Only whole sectors count as mini stream: a mini sector must lie inside a complete one.
    qsizetype whole = 0;
    for (quint32 s : layout_->miniStreamSectors) {
        if (layout_->availableIn(s) < layout_->sectorSize)
            break;
        ++whole;
    }
    // Keeps only the sectors the root size needs, stopping at the first incomplete one: for a root
    // size of 1000 at most 2 remain.
    layout_->miniStreamSectors.resize(size_t(std::min<qsizetype>(whole, ceilDiv(qsizetype(root.size), layout_->sectorSize))));
    std::vector<quint32> chain;
    // Like the directory, every mini FAT sector must be complete.
    if (!followChain(layout_->fat, miniFatStart_, layout_->sectorCount, chain, QStringLiteral("the mini FAT")) ||
        !checkRegularChain(chain, qsizetype(chain.size()) * layout_->sectorSize, QStringLiteral("the mini FAT")))
        return false;
    const qsizetype perSector = layout_->sectorSize / 4;
    for (quint32 s : chain)
        for (qsizetype i = 0; i < perSector; ++i)
            layout_->miniFat.push_back(get32(sector(s) + 4 * i));
    return true;
}

// Checks that the stream's whole content can be read, without reading it.
bool Reader::checkStream(const InEntry& e) {
    const QString what = QStringLiteral("stream \"%1\"").arg(e.name);
    if (e.size > quint64(bytes().size()))
        return fail(QStringLiteral("%1 claims more bytes than the file holds").arg(what));
    if (e.size == 0)
        return true;
    std::vector<quint32> chain;
    if (!layout_->isMini(e.size)) {
        return followChain(layout_->fat, e.start, layout_->sectorCount, chain, what) &&
               checkRegularChain(chain, qsizetype(e.size), what);
    }
    // 8 mini sectors per 512-byte sector, 64 per 4096-byte one; this is both the chain limit and
    // the bound every mini sector must stay under.
    const qsizetype miniCount = qsizetype(layout_->miniStreamSectors.size()) * (layout_->sectorSize / kMiniSectorSize);
    if (!followChain(layout_->miniFat, e.start, miniCount, chain, what))
        return false;
    // Checked before the bound test, so a short chain reports the size problem.
    if (qsizetype(chain.size()) * kMiniSectorSize < qsizetype(e.size))
        return fail(QStringLiteral("%1 is shorter than its recorded size").arg(what));
    for (quint32 s : chain)
        if (qsizetype(s) >= miniCount)
            return fail(QStringLiteral("%1 points outside the mini stream").arg(what));
    return true;
}

// Walks every storage's sibling tree with explicit stacks; an entry reached twice means a cycle.
bool Reader::buildTree(QvCfNode& root) {
    std::vector<bool> seen(entries_.size(), false);
    // The root is marked so a link back to it counts as a cycle.
    seen[0] = true;
    std::vector<std::pair<quint32, QvCfNode*>> storages{{0, &root}};
    while (!storages.empty()) {
        auto [storageId, storageNode] = storages.back();
        storages.pop_back();
        // Each storage's sibling tree is walked separately; seen is shared across all of them.
        std::vector<quint32> pending;
        if (entries_[storageId].child != kNoStream)
            pending.push_back(entries_[storageId].child);
        while (!pending.empty()) {
            const quint32 id = pending.back();
            pending.pop_back();
            // An out-of-range id, or one already reached from this or any other storage, fails.
            if (id >= entries_.size() || seen[id])
                return fail(QStringLiteral("the directory links of \"%1\" are broken").arg(storageNode->name));
            seen[id] = true;
            const InEntry& e = entries_[id];
            // Only storages and streams may sit below the root; a second root or an unused entry
            // fails.
            if (e.type != kStorage && e.type != kStream)
                return fail(QStringLiteral("directory entry %1 has type %2").arg(id).arg(e.type));
            // The tree could list such an element but never open it by name.
            if (!QvCompoundFiles::isValidElementName(e.name))
                return fail(QStringLiteral("directory entry %1 has the invalid name \"%2\"").arg(id).arg(e.name));
            if (e.left != kNoStream)
                pending.push_back(e.left);
            if (e.right != kNoStream)
                pending.push_back(e.right);
            auto element = std::make_unique<QvCfNode>();
            element->name = e.name;
            element->isStorage = e.type == kStorage;
            element->parent = storageNode;
            if (!element->isStorage) {
                if (!checkStream(e))
                    return false;
                // Empty streams get no source, so their content is the empty data_.
                if (e.size > 0)
                    element->setSource(layout_, e.start, e.size);
            }
            // Storages are queued and walked after this storage's sibling tree is done.
            if (element->isStorage)
                storages.emplace_back(id, element.get());
            storageNode->children.push_back(std::move(element));
        }
        auto& children = storageNode->children;
        // Children are sorted as find and insert expect; equal neighbours mean two names the same
        // ignoring case, which lookup by name could not tell apart.
        std::sort(children.begin(), children.end(),
                  [](const auto& a, const auto& b) { return QvCompoundFiles::elementNameLess(a->name, b->name); });
        for (size_t i = 1; i < children.size(); ++i)
            if (QvCompoundFiles::elementNameEqual(children[i - 1]->name, children[i]->name))
                return fail(QStringLiteral("\"%1\" holds two elements named \"%2\"")
                                .arg(storageNode->name, children[i]->name));
    }
    return true;
}

std::unique_ptr<QvCfNode> Reader::read() {
    auto root = std::make_unique<QvCfNode>();
    root->isStorage = true;
    // Short-circuits in this order because each step reads tables the step before filled.
    if (readHeader() && readFat() && readDirectory() && readMiniStream() && buildTree(*root))
        return root;
    return nullptr;
}

}  // namespace

std::unique_ptr<QvCfNode> read(const QByteArray& bytes, QString& error) {
    // Cleared so that the first reason recorded belongs to this call.
    error.clear();
    return Reader(bytes, error).read();
}

QByteArray write(const QvCfNode& root) { return Writer(root).write(); }

}  // namespace QvCfbCodec
