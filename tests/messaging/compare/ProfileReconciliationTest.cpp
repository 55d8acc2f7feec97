// Reconciliation: values carried from a source profile tree into a target tree, single (the open
// profile A receives B's values) and batch (copies of B receive A's values and are written back
// beside a ".qvr" backup).
#include "messaging/compare/ProfileReconciliation.h"
#include "model/store/ProfileInventory.h"
#include "model/store/StorageLayer.h"
#include "tests/PythonScript.h"
#include "tests/messaging/compare/CompareFixture.h"

#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Every node's element stream lines by element path.
std::map<QString, QStringList> streamsByPath(const QvTree& tree) {
    // emplace keeps the first entry for a path, so a repeated segment is represented by its first
    // occurrence. Nodes without an element are skipped.
    std::map<QString, QStringList> streams;
    tree.forEach([&streams](QvTreeNode* node) {
        if (TMsgElement* e = TMsgElement::Of(node)) {
            QStringList lines;
            e->GetPropertyList(lines);
            streams.emplace(e->GetPathRep(QStringLiteral(".")), lines);
        }
    });
    return streams;
}

// Points the options at the 2.5 data type file and its known type names, which a data type change
// needs to rebuild components. work is a scratch tree the reconciliation may use.
class ReconcileTest : public CompareFixture {
protected:
    void SetUp() override {
        CompareFixture::SetUp();
        options.datatypeFile = lib + "HL7 2-5 Datatypes.mdf";
        options.knownDataTypes = libraries.datatypeNames();
        options.workTree = &work;
    }
    QvReconcileOptions options;
    QvTree work;
    QStringList report;
};

}  // namespace

// Report only leaves the open tree image unchanged. It proposes B's library length of 16 for the
// 99 that A's edit gave PID.19.
TEST_F(ReconcileTest, ReportOnlyGivesTheExactLengthLineAndChangesNothing) {
    saveFixtures();
    ASSERT_TRUE(comparison->load(pathB, *document));
    const QStringList before = treeImage(document->MsgTree);
    options.reportOnly = true;
    options.attributes = QStringList{"Length", "Datatype"};
    ReconcileSegments(document->MsgTree, comparison->tree(), options, report);
    EXPECT_EQ(treeImage(document->MsgTree), before);
    EXPECT_TRUE(report.contains("PID.19 (Field) -SSN Number - Patient- attribute -LENGTH- proposed change from -99- to -16- "))
        << report.join('\n').toStdString();
}

// With Datatype left out, the first report line is the warning, PID.10 keeps its component count,
// and a renamed component in the source is not carried. Field-level attributes are still
// reconciled.
TEST_F(ReconcileTest, WithoutDatatypeTheWarningComesFirstAndComponentsStay) {
    saveFixtures();
    ASSERT_TRUE(comparison->load(pathB, *document));
    // B's PID-10 is CWE: with Datatype checked its components would be rebuilt.
    const int components = FindNodeByPath(document->MsgTree, "PID.10")->childCount();
    TMsgElement::Of(FindNodeByPath(comparison->tree(), "PID.10.1"))->SetName("Changed Identifier");
    options.attributes = QStringList{"Name", "Table"};
    ReconcileSegments(document->MsgTree, comparison->tree(), options, report);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(report.first(), kNoDatatypeAttribute);
    EXPECT_EQ(FindNodeByPath(document->MsgTree, "PID.10")->childCount(), components);
    EXPECT_EQ(TMsgElement::Of(FindNodeByPath(document->MsgTree, "PID.10.1"))->Name(), "Identifier");
    // Field level is reconciled: B removed PID-8's table.
    EXPECT_EQ(at(*document, "PID.8").Table(), "");
}

// With Datatype alone, PID.10 takes B's CWE and its components are rebuilt from the data type
// file: 9 instead of CE's 6. The unknown type QQQ on PID.11 gives a line asking for manual
// correction.
TEST_F(ReconcileTest, ADataTypeChangeRebuildsComponentsAndAnUnknownTypeGivesItsLine) {
    saveFixtures();
    ASSERT_TRUE(comparison->load(pathB, *document));
    TMsgElement::Of(FindNodeByPath(comparison->tree(), "PID.11"))->SetDataType("QQQ");
    options.attributes = QStringList{"Datatype"};
    ReconcileSegments(document->MsgTree, comparison->tree(), options, report);
    EXPECT_EQ(at(*document, "PID.10").DataType(), "CWE");
    EXPECT_EQ(FindNodeByPath(document->MsgTree, "PID.10")->childCount(), 9);  // CE has 6
    EXPECT_TRUE(report.contains("PID.11 *** Incomplete change Datatype for field -Patient Address- from -XAD- to -QQQ- "
                                "Unknown datatype. Must be corrected manually."))
        << report.join('\n').toStdString();
}

// Every key in kDefaultReconcileKeys loses its first character, because attributes are named
// without it. The test then requires a report line for every stream value that changed.
TEST_F(ReconcileTest, ItChangesOnlyWhatItReports) {
    saveFixtures();
    ASSERT_TRUE(comparison->load(pathB, *document));
    const auto before = streamsByPath(document->MsgTree);
    options.addMissingFields = true;
    options.attributes = kDefaultReconcileKeys.split(',');
    for (QString& key : *options.attributes)
        key.remove(0, 1);
    ReconcileSegments(document->MsgTree, comparison->tree(), options, report);
    const auto after = streamsByPath(document->MsgTree);
    int changes = 0;
    for (const auto& [path, lines] : after) {
        const auto old = before.find(path);
        if (old == before.end()) {
            // New nodes: components of a field whose data type change was reported.
            const QString field = path.section('.', 0, 1);
            EXPECT_TRUE(std::any_of(report.begin(), report.end(), [&](const QString& l) {
                return l.startsWith(field + " (Field)") && l.contains("-DATATYPE- changed");
            })) << path.toStdString();
            continue;
        }
        // Indexes the old stream lines by key, so each new line's value after '=' is compared with
        // the old value of the same key.
        const QvText::QvNameValueIndex was(old->second);
        for (const QString& line : lines) {
            const QString key = line.section('=', 0, 0);
            if (was.value(key) == line.section('=', 1))
                continue;
            ++changes;
            // A field rebuilt for a new data type sums its new components' lengths.
            if (key == "fLength" && std::any_of(report.begin(), report.end(), [&](const QString& l) {
                    return l.startsWith(path + " (Field)") && l.contains("-DATATYPE- changed");
                }))
                continue;
            // The stream key minus its first character, upper-cased, gives the report's attribute
            // word: "fLength" becomes "LENGTH".
            const QString upper = key.mid(1).toUpper();
            EXPECT_TRUE(std::any_of(report.begin(), report.end(), [&](const QString& l) {
                return l.startsWith(path + " (") && l.contains("- attribute -" + upper + "- changed from -");
            })) << path.toStdString() << " " << line.toStdString();
        }
    }
    // More than 3 changed values show that A and B really differ under the default keys.
    EXPECT_GT(changes, 3);
}

// Every node's element stream lines in tree order.
std::vector<QStringList> streamsInOrder(const QvTree& tree) {
    // Nodes without an element still get an empty entry, so index n lines up with the n-th node of
    // the same forEach walk.
    std::vector<QStringList> streams;
    tree.forEach([&streams](QvTreeNode* node) {
        QStringList lines;
        if (TMsgElement* e = TMsgElement::Of(node))
            e->GetPropertyList(lines);
        streams.push_back(lines);
    });
    return streams;
}

// The n-th segment of the name in tree order (from 0).
QvTreeNode* nthSegment(const QvTree& tree, const QString& name, int n) {
    // Walks the top-level nodes only. n counts down on each match, so n = 1 returns the second
    // ROL. Throws when there are fewer occurrences.
    for (QvTreeNode* node = tree.first(); node; node = node->next())
        if (const TMsgElement* e = TMsgElement::Of(node); e && e->Kind() == meSeg && e->Name() == name && n-- == 0)
            return node;
    throw std::runtime_error("no segment " + name.toStdString());
}

// The open profile and the copy start as the same file, so only the edits made to the copy may be
// reported or change anything. Methods 0 and 1 must carry exactly the four edits; method 2 must
// carry none.
TEST_F(ReconcileTest, TheShippedSampleWithACopyOfItselfChangesOnlyWhatDiffers) {
    struct Case {
        const char* fault;
        int method;
        bool edited;   // the copy has PID-8 R, PID-19 of length 40 and the second ROL at sequence 7
        bool carried;  // the three edits reach the open profile
        QStringList lines;
    };
    // A segment's length is the sum of its fields': PID's follows PID-19.
    const QStringList edits{
        "PID (Segment) -PID- attribute -LENGTH- changed from -21802- to -21826- ",
        "PID.8 (Field) -Administrative Sex- attribute -OPTIONALITY- changed from -O- to -R- ",
        "PID.19 (Field) -SSN Number - Patient- attribute -LENGTH- changed from -16- to -40- ",
        "ROL (Segment) -ROL- attribute -SEQUENCE- changed from -10- to -7- ",
    };
    const Case cases[] = {
        // Every ROL of the copy went into the first ROL, which ended with the last one's values.
        {"a repeated segment reconciled into its first occurrence", 0, false, false, {}},
        {"method 1 reconciled the repeated segment likewise", 1, false, false, {}},
        {"method 2 changed an unchanged profile", 2, false, false, {}},
        {"an occurrence paired with another one", 0, true, true, edits},
        // Usage R is stored as 0, which method 1 took for "not valued".
        {"method 1 skipped a source value 0", 1, true, true, edits},
        {"method 2 replaced valued attributes", 2, true, false, {}},
    };
    const QString sample = QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const QString open = projects + "open.qvn", copy = projects + "copy.qvn";
        // QFile::copy does not overwrite an existing file, so the files from the previous pass are
        // removed first.
        QFile::remove(open);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(sample, open) && QFile::copy(sample, copy));
        document->discard(false);
        ASSERT_TRUE(document->LoadProfile(open));
        ASSERT_TRUE(comparison->load(copy, *document));
        QvTree& source = comparison->tree();
        if (c.edited) {
            // Directly: the usage alone differs, not the minimum cardinality that R brings along.
            SetOptionalityDirect(*TMsgElement::Of(FindNodeByPath(source, "PID.8")), meRequired);
            TMsgElement::Of(FindNodeByPath(source, "PID.19"))->SetLength(40);
            TMsgElement::Of(nthSegment(source, "ROL", 1))->SetSequence(7);
        }
        // The nodes and keys the edits may change in the open profile.
        std::set<std::pair<QvTreeNode*, QString>> changing;
        // The pairs of node and stream key that must differ after the run. Every other value must
        // stay as it was, and without carried edits the set is empty.
        if (c.carried)
            changing = {{FindNodeByPath(document->MsgTree, "PID"), "fLength"},
                        {FindNodeByPath(document->MsgTree, "PID.8"), "fOptionality"},
                        {FindNodeByPath(document->MsgTree, "PID.19"), "fLength"},
                        {nthSegment(document->MsgTree, "ROL", 1), "fSequence"}};
        // Node pointers are collected in the same forEach order as the streams, so nodes[n] names
        // the node behind before[n] and after[n].
        std::vector<QvTreeNode*> nodes;
        document->MsgTree.forEach([&nodes](QvTreeNode* node) { nodes.push_back(node); });
        const std::vector<QStringList> before = streamsInOrder(document->MsgTree);

        // The options and report are shared across passes, so the attributes and report are reset
        // each time.
        options.method = c.method;
        options.addMissingFields = true;
        options.attributes = kDefaultReconcileKeys.split(',');
        for (QString& key : *options.attributes)
            key.remove(0, 1);
        report.clear();
        ReconcileSegments(document->MsgTree, source, options, report);
        EXPECT_EQ(report, c.lines) << report.join('\n').toStdString();

        const std::vector<QStringList> after = streamsInOrder(document->MsgTree);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t n = 0; n < after.size(); ++n) {
            // Equal line counts per node mean that index k refers to the same key before and
            // after.
            ASSERT_EQ(after[n].size(), before[n].size());
            for (qsizetype k = 0; k < after[n].size(); ++k)
                if (!changing.count({nodes[n], after[n][k].section('=', 0, 0)}))
                    EXPECT_EQ(after[n][k], before[n][k]) << nodes[n]->text().toStdString();
                else
                    EXPECT_NE(after[n][k], before[n][k]) << nodes[n]->text().toStdString();
        }
    }
}

// ---- batch -----------------------------------------------------------------------------------------

class BatchTest : public ReconcileTest {
protected:
    // Three copies of B are made, two of them named b.qvn in separate folders, and their original
    // bytes are kept. Batch runs carry A's Length, Optionality and Datatype into each copy.
    void SetUp() override {
        ReconcileTest::SetUp();
        saveFixtures();
        // Three copies of B in two folders, two of one name.
        for (const QString& folder : {"x", "y"})
            ASSERT_TRUE(QDir().mkpath(projects + folder));
        entries = {{"b.qvn", projects + "x/b.qvn"}, {"b.qvn", projects + "y/b.qvn"}, {"c.qvn", projects + "y/c.qvn"}};
        for (const QvBatchEntry& e : entries) {
            ASSERT_TRUE(QFile::copy(pathB, e.path));
            original[e.path] = fileBytes(e.path);
        }
        options.attributes = QStringList{"Length", "Optionality", "Datatype"};
    }
    // load reloads each entry into the comparison, whose tree receives the open profile's values.
    // The optional seam is called with the entry index and node number while writing, so a test
    // can throw there.
    void run(const std::function<void(int, int)>& seam = {}) {
        const auto load = [this](const QString& path) { return comparison->load(path, *document); };
        QvReconciliation::reconcileBatch(entries, document->MsgTree, *document->CurrentHeader(), load,
                                         comparison->tree(), *document->ComparisonHeader(), options, report, seam);
    }
    // The parts of a profile file other than the three a rewrite replaces, and the inventory.
    static std::map<QString, QByteArray> otherParts(const QString& path) {
        // Every stream outside the parts a rewrite replaces, one level into sub-storages, keyed
        // "storage/stream".
        std::map<QString, QByteArray> parts;
        QvStorageRef root = OpenStorageFile(path);
        for (const QvElementStat& stat : EnumStorageElements(root)) {
            if (QStringList{"Tree", "Nodes", "MsgStats", "StreamIDList"}.contains(stat.name))
                continue;
            if (QvStorageLayer::isSubStorage(stat))
                for (const QvElementStat& inner : EnumStorageElements(OpenSubStorage(root, stat.name)))
                    parts[stat.name + '/' + inner.name] = OpenStream(OpenSubStorage(root, stat.name), inner.name)->readAll();
            else
                parts[stat.name] = OpenStream(root, stat.name)->readAll();
        }
        return parts;
    }
    QList<QvBatchEntry> entries;
    std::map<QString, QByteArray> original;
};

// Nothing is written and no backup appears. The name b.qvn heads the report twice because two
// entries share it. A's 99 is proposed for the copies' 16.
TEST_F(BatchTest, ReportOnlyWritesNothing) {
    std::map<QString, QDateTime> times;
    for (const QvBatchEntry& e : entries)
        times[e.path] = QFileInfo(e.path).lastModified();
    options.reportOnly = true;
    run();
    for (const QvBatchEntry& e : entries) {
        EXPECT_EQ(fileBytes(e.path), original[e.path]) << e.path.toStdString();
        EXPECT_EQ(QFileInfo(e.path).lastModified(), times[e.path]);
        EXPECT_FALSE(QFileInfo::exists(QvReconciliation::backupPath(e.path)));
    }
    EXPECT_EQ(report.count("Reconciling Profile: b.qvn"), 2);
    EXPECT_TRUE(report.contains("PID.19 (Field) -SSN Number - Patient- attribute -LENGTH- proposed change from -16- to -99- "));
}

TEST_F(BatchTest, EachFileIsReconciledBesideItsBackup) {
    // All copies start identical, so the first file's untouched parts serve as the expected value
    // for every file.
    const std::map<QString, QByteArray> before = otherParts(entries.first().path);
    run();
    for (const QvBatchEntry& e : entries) {
        SCOPED_TRACE(e.path.toStdString());
        const QString backup = QvReconciliation::backupPath(e.path);
        EXPECT_EQ(QFileInfo(backup).absolutePath(), QFileInfo(e.path).absolutePath());
        EXPECT_EQ(fileBytes(backup), original[e.path]);
        EXPECT_EQ(otherParts(e.path), before);
        // The inventory lines of the rewritten parts are those a recount gives.
        const auto stored = ProfileInventory(e.path, false);
        const auto counted = ProfileInventory(e.path, true);
        ASSERT_TRUE(stored && counted);
        for (const QString& part : {"Tree=", "Nodes=", "MsgStats="}) {
            const QString s = stored->filter(QRegularExpression("^" + part)).value(0);
            EXPECT_EQ(s, counted->filter(QRegularExpression("^" + part)).value(0));
        }
        // "Overall" is counted as a save counts it (before the inventory is written), so it is
        // compared with the old file's: a stale one would call the changed file unchanged.
        const auto old = ProfileInventory(backup, false);
        ASSERT_TRUE(old);
        EXPECT_NE(stored->filter(QRegularExpression("^Overall=")), old->filter(QRegularExpression("^Overall=")));
        // Uses olefile to count the streams under the "Nodes" storage, which must equal the node
        // count of the reloaded tree.
        const PythonRun ole = runPython("import olefile,sys\no=olefile.OleFileIO(sys.argv[1])\n"
                                        "print(len([s for s in o.listdir() if s[0]=='Nodes']))",
                                        {e.path});
        ASSERT_TRUE(ole.finished && ole.exitCode == 0) << ole.err.toStdString();
        auto reread = makeDocument();
        reread->registerOnLoad = false;
        ASSERT_TRUE(reread->LoadProfile(e.path));
        EXPECT_EQ(ole.out.trimmed().toInt(), reread->MsgTree.count());
        EXPECT_EQ(at(*reread, "PID.19").Length(), 99);
        EXPECT_EQ(at(*reread, "PID.8").Optionality(), meRequired);
    }
}

TEST_F(BatchTest, AWriteFailureLeavesItsFileAndTheRunGoesOn) {
    // Throwing while writing node 40 of the second entry must leave that file byte for byte as it
    // was. The third entry is still written, with length 99.
    run([](int entry, int node) {
        if (entry == 1 && node == 40)
            throw QvError("disk full");
    });
    EXPECT_EQ(fileBytes(entries[1].path), original[entries[1].path]);
    EXPECT_TRUE(report.contains(kUnableToSaveReconciled + "Node#: 40 disk full")) << report.join('\n').toStdString();
    auto reread = makeDocument();
    reread->registerOnLoad = false;
    ASSERT_TRUE(reread->LoadProfile(entries[1].path));
    EXPECT_EQ(at(*reread, "PID.19").Length(), 16);
    ASSERT_TRUE(reread->LoadProfile(entries[2].path));
    EXPECT_EQ(at(*reread, "PID.19").Length(), 99);
}

TEST_F(BatchTest, ABackupThatCannotBeWrittenLeavesItsFileUnwritten) {
    // A directory at the backup path stops the backup copy. The first file is then not rewritten
    // and the failure is reported and shown, but the next entry is still written.
    ASSERT_TRUE(QDir().mkpath(QvReconciliation::backupPath(entries[0].path)));
    run();
    EXPECT_EQ(fileBytes(entries[0].path), original[entries[0].path]);
    EXPECT_TRUE(report.contains(kBackupFailed));
    EXPECT_TRUE(std::any_of(prompter.messages().begin(), prompter.messages().end(),
                            [](const QString& m) { return m.startsWith("Unable to copy file: \r"); }));
    EXPECT_NE(fileBytes(entries[1].path), original[entries[1].path]);
}
