// The viewer's loading of a profile: read-only, node-bound streams, its own rules, the table of bad
// files, and the rows it shows of the shipped sample compared with the main program's reading.
#include "tests/viewer/ViewerFixture.h"
#include "tests/ProfileTestSupport.h"

#include "engine/profile/ProfileStore.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "viewer/QvViewedProfile.h"
#include "viewer/ViewerRows.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// small is rebuilt by smallProfile for every test. path() names a file in the test's temporary
// folder, p.qvn by default.
struct LoadTest : ::testing::Test {
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QvTree small;

    void SetUp() override { ViewerFixture::smallProfile(small); }
    QString path(const QString& name = QStringLiteral("p.qvn")) const { return dir.filePath(name); }
};

QStringList nodeTexts(const QvTree& tree) {
    QStringList texts;
    // Texts in forEach order, so two trees compare node by node.
    tree.forEach([&texts](QvTreeNode* n) { texts << n->text(); });
    return texts;
}

// The name of each node's element, "-" for a node without one.
QStringList elementNames(const QvTree& tree) {
    QStringList names;
    tree.forEach([&names](QvTreeNode* n) {
        const TMsgElement* e = TMsgElement::Of(n);
        // TMsgElement::Of yields null for a node without an element.
        names << (e ? e->Name() : QStringLiteral("-"));
    });
    return names;
}

TEST_F(LoadTest, ReadsTreeAndHeaderOfASmallProfile) {
    ViewerFixture::writeProfile(path(), small);
    QvViewedProfile profile;
    ASSERT_TRUE(LoadViewedProfile(path(), profile));
    EXPECT_EQ(prompter.messages(), QStringList());
    EXPECT_EQ(nodeTexts(profile.tree()), nodeTexts(small));
    EXPECT_EQ(elementNames(profile.tree()), elementNames(small));
    ASSERT_NE(profile.header(), nullptr);
    // The order matches the fields writeProfile sets: SpecName, MsgType, EventType, Version,
    // SpecVersion, MsgStruct.
    EXPECT_EQ(QvViewerRows::headerRow(profile.header()),
              QStringList({"Small", "ADT", "A01", "2.5", "1.0", "ADT_A01"}));
    // No encodings stored: the viewer shows ER7.
    EXPECT_EQ(profile.header()->EncodeList, "ER7");
}

// Fixtures whose detail the viewer's own rules decide.
struct RuleCase {
    const char* fault;
    std::function<void(QvTree& tree)> prepare;                 // on the tree before it is written
    std::function<void(const QvStorageRef& root)> damage;      // on the file after
    QStringList names;                                         // expected elementNames
};

TEST_F(LoadTest, ViewerRules) {
    // Nodes in smallProfile order are 0 ADT, 1 MSH, 2 Field Separator, 3 Encoding, 4 Part, 5 Sub,
    // 6 PID and 7 Set ID. The Nodes storage holds one stream per node, named by that index.
    const std::vector<RuleCase> cases = {
        {"typographic apostrophe 0x92 shown as apostrophe",
         [](QvTree& t) { TMsgElement::Of(t.nodeAt(2))->SetName(QStringLiteral("Field") + QChar(0x2019) + "s"); },
         {},
         {"ADT", "MSH", "Field's", "Encoding", "Part", "Sub", "PID", "Set ID"}},
        {"acute accent 0xB4 shown as apostrophe",
         [](QvTree& t) { TMsgElement::Of(t.nodeAt(2))->SetName(QStringLiteral("Field") + QChar(0x00B4) + "s"); },
         {},
         {"ADT", "MSH", "Field's", "Encoding", "Part", "Sub", "PID", "Set ID"}},
        {"fewer node streams than nodes: the last nodes keep none",
         {},
         [](const QvStorageRef& root) {
             QvStorageRef nodes = root->openStorage(QStringLiteral("Nodes"));
             // With streams 6 and 7 gone, PID and Set ID load without elements and show as "-".
             nodes->destroyElement(QStringLiteral("6"));
             nodes->destroyElement(QStringLiteral("7"));
         },
         {"ADT", "MSH", "Field Separator", "Encoding", "Part", "Sub", "-", "-"}},
        {"a gap in Nodes leaves that node alone, the later ones on their own nodes",
         {},
         [](const QvStorageRef& root) { root->openStorage(QStringLiteral("Nodes"))->destroyElement(QStringLiteral("3")); },
         {"ADT", "MSH", "Field Separator", "-", "Part", "Sub", "PID", "Set ID"}},
        {"streams beyond the nodes are not read",
         {},
         [](const QvStorageRef& root) {
             // There are 8 nodes, 0 to 7, so stream 8 has no node and Stray never appears.
             root->openStorage(QStringLiteral("Nodes"))->createStream(QStringLiteral("8"))->write("fName=Stray\r\n");
         },
         {"ADT", "MSH", "Field Separator", "Encoding", "Part", "Sub", "PID", "Set ID"}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case builds its own tree, so a rename by one prepare does not carry into the next
        // case.
        QvTree tree;
        ViewerFixture::smallProfile(tree);
        if (c.prepare)
            c.prepare(tree);
        ViewerFixture::writeProfile(path(), tree, c.damage);
        // Cleared so messages from an earlier case are not counted.
        prompter.clear();
        QvViewedProfile profile;
        ASSERT_TRUE(LoadViewedProfile(path(), profile));
        EXPECT_EQ(prompter.messages(), QStringList());
        EXPECT_EQ(elementNames(profile.tree()), c.names);
    }
}

TEST_F(LoadTest, StoredApostropheIsTheByte0x92) {
    // What lets the apostrophe case fail: the file must hold the byte, not an apostrophe.
    TMsgElement::Of(small.nodeAt(2))->SetName(QStringLiteral("Field") + QChar(0x2019) + "s");
    ViewerFixture::writeProfile(path(), small);
    QvStorageRef root = QvCompoundFile::open(path(), QvStorage::Access::ReadOnly);
    const QByteArray bytes = root->openStorage("Nodes")->openStream("2", QvStorage::Access::ReadOnly)->readAll();
    // The raw stream is read without the viewer's loading, so the check sees the stored byte
    // itself.
    EXPECT_TRUE(bytes.contains("Field\x92s"));
}

TEST_F(LoadTest, CardinalityRulesApplied) {
    // Stored with the rules ignored, a not-supported field keeps a minimum of 1; the viewer applies
    // the rules, as its load clears the override.
    TMsgElement* e = TMsgElement::Of(small.nodeAt(7));
    // Node 7 is Set ID, stored as not used. The minimum of 1 holds only because the rules are
    // ignored.
    e->StoreIgnoreCardinalityRules(true);
    e->SetQuantityMin(1);
    e->SetQuantity(1);
    // Confirms the setter took effect, so a 0 at the end can come only from the load.
    ASSERT_EQ(e->QuantityMin(), 1);
    ViewerFixture::writeProfile(path(), small);
    QvViewedProfile profile;
    ASSERT_TRUE(LoadViewedProfile(path(), profile));
    const TMsgElement* read = TMsgElement::Of(profile.tree().nodeAt(7));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IgnoreCardinalityRules());
    EXPECT_EQ(read->QuantityMin(), 0);
}

struct BadFile {
    const char* fault;
    std::function<QString(LoadTest& t)> make;  // returns the path to open
    std::function<QStringList(const QString& path)> messages;
    bool opened;     // LoadViewedProfile's result
    bool header;     // a header was read
};

// The path and the rest of the message are separated by a carriage return.
QString notAvailable(const QString& path) { return QStringLiteral("File: ") + path + QStringLiteral("\ris no longer available."); }

TEST_F(LoadTest, BadFiles) {
    const std::vector<BadFile> cases = {
        {"a text file",
         [](LoadTest& t) {
             QFile f(t.path("a.qvn"));
             f.open(QIODevice::WriteOnly);
             f.write("not a profile\r\n");
             return t.path("a.qvn");
         },
         [](const QString& p) { return QStringList{notAvailable(p)}; }, false, false},
        {"an XML conformance profile",
         [](LoadTest& t) {
             QFile f(t.path("c.xml"));
             f.open(QIODevice::WriteOnly);
             f.write("<?xml version=\"1.0\"?><HL7v2xConformanceProfile/>");
             return t.path("c.xml");
         },
         [](const QString& p) { return QStringList{notAvailable(p)}; }, false, false},
        {"a truncated compound file",
         [](LoadTest& t) {
             ViewerFixture::writeProfile(t.path(), t.small);
             QFile f(t.path());
             f.open(QIODevice::ReadWrite);
             // Cut to 700 bytes, the compound file cannot be opened at all.
             f.resize(700);
             return t.path();
         },
         [](const QString& p) { return QStringList{notAvailable(p)}; }, false, false},
        {"no Tree",
         [](LoadTest& t) {
             ViewerFixture::writeProfile(t.path(), t.small, [](const QvStorageRef& r) { r->destroyElement("Tree"); });
             return t.path();
         },
         [](const QString&) { return QStringList{"Corrupted Message File"}; }, true, true},
        {"a broken outline",
         [](LoadTest& t) {
             ViewerFixture::writeProfile(t.path(), t.small,
                                         [](const QvStorageRef& r) { r->createStream("Tree")->write("A\r\n\t\t\tB\r\n"); });
             return t.path();
         },
         [](const QString&) {
             // The expected text comes from running the same outline through QvTree::loadOutline,
             // so the test follows that wording. If nothing throws, "no outline error" is
             // returned, which cannot match.
             QvTree probe;
             try {
                 probe.loadOutline("A\r\n\t\t\tB\r\n");
             } catch (const QvError& e) {
                 return QStringList{e.message()};
             }
             return QStringList{"no outline error"};
         },
         true, true},
        {"a garbage element stream",
         [](LoadTest& t) {
             ViewerFixture::writeProfile(t.path(), t.small, [](const QvStorageRef& r) {
                 // Stream 3 is replaced by text with no line end. The expected message uses *
                 // where the element's path goes.
                 r->openStorage("Nodes")->createStream("3")->write("garbage");
             });
             return t.path();
         },
         [](const QString&) {
             return QStringList{QStringLiteral("Error restoring message def: Nodes stream 3 is cut short: its last line "
                                               "\"garbage\" has no line end\roperating on:*Node#: 3 of 8")};
         },
         true, true},
        {"no Nodes: the storage layer's message, the nodes without elements",
         [](LoadTest& t) {
             ViewerFixture::writeProfile(t.path(), t.small, [](const QvStorageRef& r) { r->destroyElement("Nodes"); });
             return t.path();
         },
         [](const QString&) { return QStringList{"Storage File Open Error: "}; }, true, true},
        {"no MsgStats",
         [](LoadTest& t) {
             ViewerFixture::writeProfile(t.path(), t.small, [](const QvStorageRef& r) { r->destroyElement("MsgStats"); });
             return t.path();
         },
         [](const QString&) { return QStringList{"Storage File Open Error: "}; }, true, false},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.fault);
        const QString p = c.make(*this);
        prompter.clear();
        QvViewedProfile profile;
        EXPECT_EQ(LoadViewedProfile(p, profile), c.opened);
        const QStringList expected = c.messages(p);
        // Counts must match first, or the loop below could index past the prompter's list.
        ASSERT_EQ(prompter.messages().size(), expected.size()) << prompter.messages().join("|").toStdString();
        // "*" stands for the element's path; otherwise the message begins with the text.
        for (int i = 0; i < expected.size(); ++i) {
            const QString got = prompter.messages()[i];
            // Worked: for "...operating on:*Node#: 3 of 8", got must start with everything before
            // * and end with "Node#: 3 of 8".
            const qsizetype star = expected[i].indexOf(u'*');
            if (star >= 0)
                EXPECT_TRUE(got.startsWith(expected[i].left(star)) && got.endsWith(expected[i].mid(star + 1)))
                    << got.toStdString();
            else
                EXPECT_TRUE(got.startsWith(expected[i])) << got.toStdString();
        }
        EXPECT_EQ(profile.header() != nullptr, c.header);
        // Every busy state begun during the load is ended, on failure too.
        EXPECT_EQ(prompter.busyDepth(), 0);
        if (!c.opened) {
            // Only a failed open beeps, exactly once.
            EXPECT_EQ(prompter.beeps(), 1);
        }
    }
}

TEST_F(LoadTest, FailedOpenKeepsTheProfileShown) {
    ViewerFixture::writeProfile(path(), small);
    QvViewedProfile profile;
    ASSERT_TRUE(LoadViewedProfile(path(), profile));
    // The failed open leaves the earlier file and its 8 nodes in place.
    EXPECT_FALSE(LoadViewedProfile(path("missing.qvn"), profile));
    EXPECT_EQ(profile.path(), path());
    EXPECT_EQ(profile.tree().count(), 8);
}

TEST_F(LoadTest, FileIsNeitherChangedNorHeld) {
    ViewerFixture::writeProfile(path(), small);
    const QByteArray before = fileBytes(path());
    const QDateTime mtime = QFileInfo(path()).lastModified();
    {
        QvViewedProfile profile;
        ASSERT_TRUE(LoadViewedProfile(path(), profile));
        // Released after the load: the main program opens it for writing while the viewer shows it.
        QvStorageRef root = QvCompoundFile::open(path(), QvStorage::Access::ReadWrite);
        EXPECT_FALSE(root->isReadOnly());
    }
    EXPECT_EQ(fileBytes(path()), before);
    // Bytes and modification time are compared after profile is destroyed, so its teardown cannot
    // have written either.
    EXPECT_EQ(QFileInfo(path()).lastModified(), mtime);
}

TEST_F(LoadTest, OpensAFileWithoutWritePermission) {
    ViewerFixture::writeProfile(path(), small);
    // 0444 makes the file read-only for everyone.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0444), 0);
    QvViewedProfile profile;
    EXPECT_TRUE(LoadViewedProfile(path(), profile));
    EXPECT_EQ(profile.tree().count(), 8);
    EXPECT_EQ(prompter.messages(), QStringList());
}

// ---- the shipped sample against the main program's reading ----

QString sampleCopy(const QTemporaryDir& dir) {
    const QString copy = dir.filePath(QStringLiteral("sample.qvn"));
    // The copy result is not checked here. A missing copy shows at the caller's later ASSERTs.
    QFile::copy(QvTestPaths::binDir() + QStringLiteral("/Projects/ADT_A01 Sample.qvn"), copy);
    return copy;
}

// The row the main program's element gives, computed here apart from the viewer's code.
QStringList expectedRow(QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    const auto* f = dynamic_cast<const TMEField*>(e);
    // Built from element accessors, apart from FillElementRow. Worked: sequence 7 becomes "007".
    // The kind name comes from the list by index 0 to 5. Repeatable shows as "Y" or empty. Length
    // is shown only for fields and below. The value-source example appears only when the element
    // is a TMEField.
    return {node->text(),
            e->Description(),
            QStringLiteral("%1").arg(e->Sequence(), 3, 10, QChar(u'0')),
            QStringList{"Message", "SegGroup", "Segment", "Field", "Component", "SubComponent"}[e->Kind()],
            e->DataType(),
            QvUsage::code(e->Optionality()),
            e->Repeatable() ? QStringLiteral("Y") : QString(),
            QString::number(e->QuantityMin()),
            QString::number(e->Quantity()),
            e->Table(),
            e->Kind() >= meFld ? QString::number(e->Length()) : QString(),
            f ? f->ValueSource().VSExample() : QString(),
            e->Reference()};
}

TEST_F(LoadTest, SampleRowsEqualTheMainProgramsReading) {
    const QString p = sampleCopy(dir);
    QvTree mainTree;
    {
        QvStorageRef root = QvCompoundFile::open(p, QvStorage::Access::ReadOnly);
        ASSERT_TRUE(LoadFullTree(root, mainTree, false));
    }
    QvViewedProfile profile;
    ASSERT_TRUE(LoadViewedProfile(p, profile));
    ASSERT_EQ(profile.tree().count(), mainTree.count());
    ASSERT_GT(mainTree.count(), 100);
    int index = 0;
    int withLength = 0;
    for (QvTreeNode* n = mainTree.first(); n; n = n->next(), ++index) {
        SCOPED_TRACE(index);
        const QStringList row = FillElementRow(profile.tree().nodeAt(index)).texts;
        ASSERT_EQ(row, expectedRow(n));
        // Counts rows whose length column is filled.
        withLength += row[10].isEmpty() ? 0 : 1;
    }
    // At least one filled length keeps the length column's comparison from being empty throughout.
    EXPECT_GT(withLength, 0);
    QvProfileTree::clear(mainTree);
    QvStorageRef root = QvCompoundFile::open(p, QvStorage::Access::ReadOnly);
    TMsgStats header;
    // The header is read by the storage layer directly, for comparison with the viewer's header
    // row.
    QvProfileFile::readHeader(root, header);
    EXPECT_EQ(QvViewerRows::headerRow(profile.header()),
              QStringList({header.SpecName, header.MsgType, header.EventType, header.Version, header.SpecVersion,
                           header.MsgStruct}));
}

}  // namespace
