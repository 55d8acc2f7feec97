#include "platform/QvCfbCodec.h"

#include "GsfReference.h"

#include <QRandomGenerator>

#include <set>

#include <gtest/gtest.h>

namespace {

QvCfNode* addStorage(QvCfNode& parent, const QString& name) {
    auto n = std::make_unique<QvCfNode>();
    n->name = name;
    n->isStorage = true;
    return parent.insert(std::move(n));
}

void addStream(QvCfNode& parent, const QString& name, const QByteArray& data) {
    auto n = std::make_unique<QvCfNode>();
    n->name = name;
    n->setBytes(data);
    parent.insert(std::move(n));
}

QByteArray pattern(qsizetype size, int seed) {
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char((i * 131 + seed * 17) & 0xFF);
    return out;
}

// An outline of the tree with every stream's size and a digest of its bytes.
void describe(const QvCfNode& node, int depth, QStringList& out) {
    for (const auto& c : node.children) {
        out << QString(depth, u' ') + c->name +
                   (c->isStorage ? QStringLiteral("/")
                                 : QStringLiteral(" %1 %2").arg(c->bytes().size()).arg(qHash(c->bytes())));
        describe(*c, depth + 1, out);
    }
}

QStringList describe(const QvCfNode& root) {
    QStringList out;
    describe(root, 0, out);
    return out;
}

// What is wrong with a tree the reader gave: every element reached once from the root (so no
// cycles), hanging under the storage that holds it, named by the element rules, in enumeration
// order without two of one name, streams without children, and every stream's content as long as
// it declares. A stream whose content cannot be had must say so with a reason. Empty: consistent.
QStringList treeFaults(const QvCfNode& root) {
    QStringList faults;
    std::set<const QvCfNode*> seen{&root};
    std::vector<const QvCfNode*> storages{&root};
    while (!storages.empty()) {
        const QvCfNode* storage = storages.back();
        storages.pop_back();
        const QvCfNode* previous = nullptr;
        for (const auto& child : storage->children) {
            const QString where = storage->name + u'/' + child->name;
            if (!seen.insert(child.get()).second)
                faults << where + QStringLiteral(": reached twice");
            else if (child->isStorage)
                storages.push_back(child.get());
            if (child->parent != storage)
                faults << where + QStringLiteral(": its parent is not the storage holding it");
            if (!QvCompoundFiles::isValidElementName(child->name))
                faults << where + QStringLiteral(": not a valid element name");
            if (previous && !QvCompoundFiles::elementNameLess(previous->name, child->name))
                faults << where + QStringLiteral(": out of order or named twice");
            previous = child.get();
            if (child->isStorage)
                continue;
            if (!child->children.empty())
                faults << where + QStringLiteral(": a stream with children");
            const qsizetype declared = child->byteSize();  // before the read, which drops the source
            try {
                const qsizetype read = child->bytes().size();
                if (read != declared)
                    faults << where + QStringLiteral(": %1 bytes read, %2 declared").arg(read).arg(declared);
            } catch (const QvError& e) {
                if (e.message().isEmpty())
                    faults << where + QStringLiteral(": unreadable without a reason");
            }
        }
    }
    return faults;
}

std::unique_ptr<QvCfNode> sampleTree() {
    auto root = std::make_unique<QvCfNode>();
    root->isStorage = true;
    addStream(*root, QStringLiteral("MsgStats"), pattern(300, 1));
    addStream(*root, QStringLiteral("Empty"), QByteArray());
    // Either side of the mini-stream cutoff.
    addStream(*root, QStringLiteral("S4095"), pattern(4095, 2));
    addStream(*root, QStringLiteral("S4096"), pattern(4096, 3));
    addStream(*root, QStringLiteral("S4097"), pattern(4097, 4));
    addStream(*root, QStringLiteral("Caf\u00E9 \u00D1"), "latin");
    QvCfNode* nodes = addStorage(*root, QStringLiteral("Nodes"));
    for (int i = 0; i < 3000; ++i)
        addStream(*nodes, QString::number(i), pattern(i % 200, i));
    QvCfNode* inner = addStorage(*nodes, QStringLiteral("Inner"));
    addStorage(*inner, QStringLiteral("EmptyStorage"));
    addStream(*inner, QStringLiteral("x"), "x");
    return root;
}

}  // namespace

TEST(QvCfbCodec, OurFilesReadTheSameHereAndInLibgsf) {
    const auto tree = sampleTree();
    const QByteArray bytes = QvCfbCodec::write(*tree);
    EXPECT_EQ(bytes.size() % 512, 0);
    QString error;
    const auto ours = QvCfbCodec::read(bytes, error);
    ASSERT_TRUE(ours) << error.toStdString();
    EXPECT_EQ(describe(*ours), describe(*tree));
    const auto theirs = GsfReference::read(bytes, error);
    ASSERT_TRUE(theirs) << error.toStdString();
    EXPECT_EQ(describe(*theirs), describe(*tree));
}

TEST(QvCfbCodec, ReadsFilesWrittenByLibgsf) {
    const auto tree = sampleTree();
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(GsfReference::write(*tree, bytes, error)) << error.toStdString();
    const auto ours = QvCfbCodec::read(bytes, error);
    ASSERT_TRUE(ours) << error.toStdString();
    EXPECT_EQ(describe(*ours), describe(*tree));
}

TEST(QvCfbCodec, EmptyRootRoundTrips) {
    QvCfNode root;
    root.isStorage = true;
    const QByteArray bytes = QvCfbCodec::write(root);
    QString error;
    const auto back = QvCfbCodec::read(bytes, error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(back->children.empty());
    EXPECT_TRUE(GsfReference::read(bytes, error)) << error.toStdString();
}

// More than 109 FAT sectors: the FAT is listed in extra DIFAT sectors beyond the header.
TEST(QvCfbCodec, LargeFilesUseDifatSectors) {
    QvCfNode root;
    root.isStorage = true;
    addStream(root, QStringLiteral("Big"), pattern(9 << 20, 5));
    addStream(root, QStringLiteral("Small"), "small");
    const QByteArray bytes = QvCfbCodec::write(root);
    QString error;
    const auto ours = QvCfbCodec::read(bytes, error);
    ASSERT_TRUE(ours) << error.toStdString();
    EXPECT_EQ(describe(*ours), describe(root));
    const auto theirs = GsfReference::read(bytes, error);
    ASSERT_TRUE(theirs) << error.toStdString();
    EXPECT_EQ(describe(*theirs), describe(root));
}

TEST(QvCfbCodec, DamagedStructuresFailWithAReason) {
    const auto tree = sampleTree();
    const QByteArray good = QvCfbCodec::write(*tree);
    const qsizetype dirStart = 512 + qsizetype(quint8(good[48]) | quint8(good[49]) << 8) * 512;
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"cut in half", [](QByteArray& b) { b.truncate(b.size() / 2); }},
        {"bad byte order", [](QByteArray& b) { b[28] = 0; }},
        {"FAT sector outside the file", [](QByteArray& b) { b[76] = char(0xF0); b[77] = char(0xFF); }},
        {"element name holds a slash", [&](QByteArray& b) { b[dirStart + 128 + 2] = '/'; }},
        {"root child links to itself", [&](QByteArray& b) {
             b[dirStart + 76] = 0; b[dirStart + 77] = 0; b[dirStart + 78] = 0; b[dirStart + 79] = 0; }},
        {"directory chain loops", [&](QByteArray& b) {
             const qsizetype dirSector = (dirStart - 512) / 512;
             const qsizetype at = 512 + dirSector * 4;  // its own FAT entry, in FAT sector 0
             b[at] = char(dirSector); b[at + 1] = char(dirSector >> 8); b[at + 2] = 0; b[at + 3] = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = good;
        c.damage(bad);
        QString error;
        EXPECT_FALSE(QvCfbCodec::read(bad, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// A source that gives fewer bytes than the stream declares.
class ShortSource : public QvCfStreamSource {
public:
    QByteArray load(quint32, quint64) const override { return "ab"; }
};

// The check of RandomDamageIsHandled finds each fault it looks for, and nothing in a good tree.
TEST(QvCfbCodec, TreeCheckFindsEachFault) {
    const auto good = sampleTree();
    EXPECT_EQ(treeFaults(*good), QStringList());
    struct Case {
        const char* what;
        std::function<void(QvCfNode&)> damage;
        QString fault;
    } cases[] = {
        {"bad name", [](QvCfNode& r) { r.find(QStringLiteral("MsgStats"))->name = QStringLiteral("Msg/Stats"); },
         QStringLiteral("/Msg/Stats: not a valid element name")},
        {"wrong parent", [](QvCfNode& r) { r.find(QStringLiteral("Nodes"))->find(QStringLiteral("7"))->parent = &r; },
         QStringLiteral("Nodes/7: its parent is not the storage holding it")},
        {"out of order", [](QvCfNode& r) { std::swap(r.children[0], r.children[1]); },
         QStringLiteral(": out of order or named twice")},
        {"stream with children",
         [](QvCfNode& r) {
             QvCfNode* stream = r.find(QStringLiteral("Empty"));
             auto inner = std::make_unique<QvCfNode>();
             inner->name = QStringLiteral("inner");
             inner->parent = stream;
             stream->children.push_back(std::move(inner));
         },
         QStringLiteral("/Empty: a stream with children")},
        {"content shorter than declared",
         [](QvCfNode& r) { r.find(QStringLiteral("S4095"))->setSource(std::make_shared<ShortSource>(), 0, 4095); },
         QStringLiteral("/S4095: 2 bytes read, 4095 declared")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bad = sampleTree();
        c.damage(*bad);
        const QStringList faults = treeFaults(*bad);
        ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
        EXPECT_TRUE(faults[0].endsWith(c.fault)) << faults[0].toStdString();
    }
}

// Random damage never crashes or hangs the reader: either it refuses the file with a reason, or
// what it accepts is a consistent tree.
TEST(QvCfbCodec, RandomDamageIsHandled) {
    QvCfNode root;
    root.isStorage = true;
    for (int i = 0; i < 40; ++i)
        addStream(*addStorage(root, QStringLiteral("S%1").arg(i)), QStringLiteral("d"), pattern(i * 150, i));
    const QByteArray good = QvCfbCodec::write(root);
    QRandomGenerator rng(12345);
    int accepted = 0, refused = 0;
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        QByteArray bad = good;
        const int flips = 1 + int(rng.bounded(8));
        for (int k = 0; k < flips; ++k)
            bad[qsizetype(rng.bounded(quint32(bad.size())))] = char(rng.bounded(256));
        QString error;
        const auto back = QvCfbCodec::read(bad, error);
        if (back) {
            ++accepted;
            EXPECT_EQ(error, QString());
            EXPECT_EQ(treeFaults(*back), QStringList());
        } else {
            ++refused;
            EXPECT_FALSE(error.isEmpty());
        }
    }
    // Most flips land in stream content, which the reader cannot tell from good data; some break
    // the structure. Both ways must have been taken for the test to have checked anything.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}
