// Library sets without their window, on a library folder the test writes: small profiles built from
// the shipped 2.5 library (NTE with two repetitions, PID, a group after a segment's last field), a
// data type library "DT.mdf" of a known date and a later version of it whose CX ends in one more
// component, and libraries with and without "Constituents" and "LibID". Results are read back with
// our reader and with python3-olefile.
#include "libraries/QvLibrarySet.h"

#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMEField.h"
#include "model/store/StorageLayer.h"
#include "model/text/TextRoutines.h"
#include "tests/PythonScript.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// A library list entry for the shipped HL7 2-5.mcf with nothing after "="; chopped(1) strips the
// "=" to get the file path.
const QString kShippedLine = QvTestPaths::kLib + QStringLiteral("HL7 2-5.mcf=");
// Links dated a day later count as current. A link dated a day earlier, or dated 0, makes opening
// offer a compile.
constexpr double kSetDatatypeDate = 40000;  // DT.mdf's edit time; its later version is a day on

// An unreadable file gives "<missing>", so a missing file never compares equal to an empty one.
QByteArray setFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeSetBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Truncates, so a shorter write leaves no old bytes behind.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

using SetTreeEdit = std::function<void(QvTree&)>;

// The n-th segment (from 0) of the name among the tree's top-level nodes.
TMsgElement* nthSegmentOf(QvTree& tree, const QString& name, int n = 0) {
    // n counts down only on matching segments: with n = 1, the first match is skipped and the
    // second is returned.
    for (QvTreeNode* node = tree.first(); node; node = node->next())
        if (TMsgElement* e = TMsgElement::Of(node); e && e->Kind() == meSeg && e->Name() == name && n-- == 0)
            return e;
    return nullptr;
}

TMsgElement* elementAt(QvTree& tree, const QString& path) { return TMsgElement::Of(FindNodeByPath(tree, path)); }

// Marks the second and later segments of the name as repetitions.
void markRepetitionsOf(QvTree& tree, const QString& name) {
    // Stops at the first index with no such segment; for three NTEs, the second and third are
    // marked.
    for (int n = 1; TMsgElement* e = nthSegmentOf(tree, name, n); ++n)
        e->SetIsRep(true);
}

// Writes library files into a temporary Lib/ folder and profiles into Projects/, sets both folders
// in the engine settings, and opens the libraries as sets against one QvActiveLibraries.
class LibrarySetTest : public ::testing::Test, protected QvEngineFixture {
protected:
    QTemporaryDir dir;
    QvActiveLibraries libraries;

    QString lib() const { return dir.path() + QStringLiteral("/Lib/"); }
    QString projects() const { return dir.path() + QStringLiteral("/Projects/"); }
    QString dt() const { return lib() + QStringLiteral("DT.mdf"); }

    void SetUp() override {
        // Both folders are inside the temporary directory, which is removed together with the
        // fixture.
        ASSERT_TRUE(QDir().mkpath(lib()) && QDir().mkpath(projects()));
        settings.LibDir = lib();
        settings.ProjectDir = projects();
        // DT.mdf is a copy of the shipped data type library, dated kSetDatatypeDate so that link
        // dates compare against a known value.
        ASSERT_TRUE(QFile::copy(QvTestPaths::kLib + QStringLiteral("HL7 2-5 Datatypes.mdf"), dt()));
        setDatatypeDate(dt(), kSetDatatypeDate);
        // Messages raised during setup are dropped, so each test counts only its own.
        prompter.clear();
    }

    // Rewrites the DatatypeFileID stream with only its edit time changed, then commits the file.
    static void setDatatypeDate(const QString& path, double date) {
        QvStorageRef root = OpenStorageFile(path);
        ASSERT_TRUE(root);
        TDTFileID id;
        id.LoadFromStream(*OpenStream(root, QStringLiteral("DatatypeFileID")));
        id.SetEditDateTime(date);
        id.SaveToStorage(root, QStringLiteral("DatatypeFileID"));
        root->commit();
    }

    // DT.mdf becomes its later version: CX gets a last component "Added Part" (ST).
    void makeDatatypesLater() {
        {
            QvStorageRef root = OpenStorageFile(dt());
            ASSERT_TRUE(root);
            QvStorageRef cx = OpenSubStorage(OpenSubStorage(root, QStringLiteral("Components")), QStringLiteral("CX"));
            // Rows are streams "0", "1" and so on; with N rows, the new row is stream N with Order
            // N + 1.
            int rows = 0;
            while (StreamExists(cx, QString::number(rows)))
                ++rows;
            TMsgComponents row;
            row.Name = QStringLiteral("Added Part");
            row.DT = QStringLiteral("ST");
            row.Order = rows + 1;
            row.Optionality = meOptional;
            row.Length = 5;
            row.SaveToStream(*CreateStream(cx, QString::number(rows)));
            root->commit();
        }
        // Dated a day on, so DT.mdf is now later than any link made at kSetDatatypeDate.
        setDatatypeDate(dt(), kSetDatatypeDate + 1);
    }

    // A full profile of the structure from the shipped library, edited, with a header saying
    // whether it is compact.
    QString writeProfile(const QString& name, const QString& structure, const SetTreeEdit& edit = {},
                         bool compact = false) {
        const QString path = projects() + name;
        QvTree tree;
        tree.setOwnsData(true);
        // The tree comes from the shipped library, and the edit runs before anything is written.
        EXPECT_TRUE(BuildTreeFromStructure({kShippedLine}, structure, tree));
        if (edit)
            edit(tree);
        QvStorageRef root = CreateStorageFile(path);
        EXPECT_TRUE(root);
        TMsgStats profileHeader;
        // The condensed flag in the header marks the profile as compressed, and a set refuses to
        // include such a file.
        profileHeader.SetCondensedSpec(compact);
        profileHeader.SaveToStorage(root);
        QvProfileFile::writeTreeParts(root, tree);
        root->commit();
        return path;
    }

    // A segment library of the structure linked to DT.mdf at linkDate; constituents written when
    // given, "LibID" when asked.
    QString writeLibrary(const QString& name, const QString& structure, const std::optional<QStringList>& constituents,
                         bool libraryId, double linkDate, const SetTreeEdit& edit = {}) {
        const QString path = lib() + name;
        QvTree tree;
        tree.setOwnsData(true);
        EXPECT_TRUE(BuildTreeFromStructure({kShippedLine}, structure, tree));
        if (edit)
            edit(tree);
        TDTFileID link;
        // FilePath points at the test's DT.mdf, and EditDateTime decides whether the link counts
        // as current.
        link.SetID(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
        link.SetFilePath(dt());
        link.SetVersion(QStringLiteral("2.5"));
        link.SetEditDateTime(linkDate);
        link.SetDocPath(dir.path());
        QvStorageRef root = CreateStorageFile(path);
        EXPECT_TRUE(root);
        QStringList list = constituents.value_or(QStringList());
        // Without constituents a null pointer is passed and no Constituents stream is written, so
        // the library opens as plain.
        WriteSegmentLibrary(tree, root, constituents ? &list : nullptr, &link, libraryId);
        root->commit();
        return path;
    }

    // A library's segment as a profile built from it gives it.
    QvTreeNode* segmentFrom(const QString& library, const QString& name, QvTree& tree) {
        tree.setOwnsData(true);
        // The entry is the library path plus "=", and the first top-level node is the segment that
        // was built.
        EXPECT_TRUE(BuildTreeFromStructure({library + u'='}, name, tree));
        return tree.first();
    }

    static QStringList storagesOf(const QString& path) {
        QStringList names;
        ListSubStorages(path, names);
        // Sorted, so comparisons ignore the order of storages in the file.
        names.sort();
        return names;
    }
    static int streamCount(const QString& path, const QString& storage) {
        QvStorageRef root = QvStorageLayer::openSnapshot(path);
        QvStorageRef sub;
        // Returns -1 when the file or the storage is missing, and otherwise the number of elements
        // in the storage.
        return root && TryOpenSubStorage(root, storage, sub) ? int(sub->elements().size()) : -1;
    }
    static QStringList listStream(const QString& path, const QString& name) {
        QStringList lines;
        QvStorageRef root = QvStorageLayer::openSnapshot(path);
        if (!root || !StreamExists(root, name))
            return {QStringLiteral("<none>")};
        LoadListFromStream(root, name, lines);
        return lines;
    }
    static QStringList linkLines(const QString& path) {
        QvStorageRef root = QvStorageLayer::openSnapshot(path);
        TDTFileID link;
        TOleStreamPtr stream;
        // A file without a link stream gives an empty list.
        if (!root || !OpenStreamQuiet(root, QStringLiteral("DatatypeFile"), stream))
            return {};
        link.LoadFromStream(*stream);
        return link.Lines();
    }
    // What python3-olefile reads: the root storages, whether "LibID" is there, the lines of
    // "Constituents" and of "DatatypeFile" ("-" when absent).
    static QStringList olefileView(const QString& path) {
        // Prints four lines: the sorted root storage names joined by "|", then "LibID" or "-",
        // then the lines of Constituents and of DatatypeFile. Each stream is decoded as cp1252 and
        // split on CR LF, dropping the empty piece after the last line break.
        const PythonRun run = runPython(
            "import olefile,sys\n"
            "o=olefile.OleFileIO(sys.argv[1])\n"
            "print('|'.join(sorted(e[0] for e in o.listdir(streams=False,storages=True) if len(e)==1)))\n"
            "print('LibID' if o.exists('LibID') else '-')\n"
            "for n in ('Constituents','DatatypeFile'):\n"
            "    print('|'.join(o.openstream(n).read().decode('cp1252').split('\\r\\n')[:-1]) if o.exists(n) else '-')\n",
            {path});
        EXPECT_TRUE(run.finished && run.exitCode == 0) << run.err.toStdString();
        // Empty lines are skipped, so an empty Constituents stream drops out and the indices of
        // the later lines shift.
        return run.out.split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList workFiles() const {
        // Files in Lib/ whose names begin with "mcf" or "flt"; the tests expect none once a set is
        // closed or a compile has stopped.
        return QDir(lib()).entryList({QStringLiteral("mcf*"), QStringLiteral("flt*")}, QDir::Files);
    }
    std::unique_ptr<QvLibrarySet> openSet(const QString& path) {
        auto set = std::make_unique<QvLibrarySet>(settings, libraries, path);
        // The set is returned even when opening fails, so the failed expectation is reported and
        // the test goes on.
        EXPECT_TRUE(set->open());
        return set;
    }
};

}  // namespace

TEST_F(LibrarySetTest, OpeningReadsTheLibraryKeepsABackupAndWritesAMissingIdentity) {
    // kept exists on disk while "gone.qvn" does not, so only kept must stay in the list.
    const QString kept = writeProfile(QStringLiteral("kept.qvn"), QStringLiteral("MSH,PID"));
    struct Case {
        const char* fault;
        std::optional<QStringList> constituents;
        bool libraryId;
        double linkDate;
        bool plain;
        bool compile;  // Compile enabled, "Overwrite Existing" chosen
    };
    const Case cases[] = {
        {"a gone constituent was kept", QStringList{kept, projects() + "gone.qvn"}, true, kSetDatatypeDate + 1, false, false},
        {"a library without Constituents was not plain", std::nullopt, true, kSetDatatypeDate + 1, true, false},
        {"a missing LibID was not written at once", QStringList{kept}, false, kSetDatatypeDate + 1, false, false},
        {"a link with EditDateTime 0 did not ask for a compile", std::nullopt, true, 0, true, true},
        {"an older link did not ask for a compile", std::nullopt, true, kSetDatatypeDate - 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Open.mcf is rewritten under the same name for every case.
        const QString path = writeLibrary(QStringLiteral("Open.mcf"), QStringLiteral("MSH,PID"), c.constituents,
                                          c.libraryId, c.linkDate);
        const QByteArray before = setFileBytes(path);
        auto set = openSet(path);
        EXPECT_EQ(set->LibraryName, QStringLiteral("Open.mcf"));
        // A library without a Constituents stream opens as plain.
        EXPECT_EQ(set->PlainLibrary, c.plain);
        EXPECT_EQ(set->ConstituentList, c.constituents ? QStringList{kept} : QStringList());
        EXPECT_EQ(set->LoadedConstituents, set->ConstituentList);
        EXPECT_EQ(set->controls.lbSeg, (QStringList{"MSH", "PID"}));
        EXPECT_EQ(set->controls.stDTF, dt());
        // Compile is enabled when the library is not plain or its link is not later than DT.mdf.
        // Worked: a link at kSetDatatypeDate + 1 is current, so a plain library with that link
        // leaves Compile off.
        EXPECT_EQ(set->controls.bbComp, !c.plain || c.compile);
        // 0, "Overwrite Existing", is chosen when a compile is due, and 1 otherwise.
        EXPECT_EQ(set->controls.rgOps, c.compile ? 0 : 1);
        EXPECT_TRUE(set->controls.bbSaveAs && set->controls.replaceFileOffered);
        // The identity is in the file now, and the backup holds the file as it was before its
        // compaction (with the identity written first).
        EXPECT_EQ(set->LibID.size(), 38);
        // Index 1 of the olefile view reads "LibID" only when that stream exists.
        EXPECT_EQ(olefileView(path).value(1), QStringLiteral("LibID"));
        const QString backup = QvLibraryFiles::segmentLibraryBackupPath(path);
        // When a LibID is already present, the backup is the file byte for byte as written.
        // Without one, the backup is taken after the identity is written and holds the same LibID.
        if (c.libraryId) {
            EXPECT_EQ(setFileBytes(backup), before);
        } else {
            EXPECT_EQ(ReadStreamString(QvStorageLayer::openSnapshot(backup), "LibID"), set->LibID);
        }
    }
}

TEST_F(LibrarySetTest, MessagesAreExact) {
    const QString text = projects() + "notes.txt";
    writeSetBytes(text, "plain text");
    const QString compact = writeProfile(QStringLiteral("compact.qvn"), QStringLiteral("MSH"), {}, true);
    // A set with no library path and no data type library: compile, save and maySaveAs each beep
    // and fail.
    QvLibrarySet set(settings, libraries, QString());
    EXPECT_FALSE(set.compile());
    EXPECT_FALSE(set.save());
    EXPECT_FALSE(set.maySaveAs());
    EXPECT_EQ(prompter.beeps(), 3);
    // A text file has no data type identity to attach.
    EXPECT_FALSE(set.attachDatatypes(text));
    // One message lists every refused file under its reason: the text file as not a library file,
    // and the compact profile as a compressed file.
    set.addSpecs({text, compact});
    // -1 selects no spec, so the set asks the user to select a file.
    set.deleteSpec(-1);
    // The queued No answers mayClose's abandon question, so closing is refused.
    prompter.queueAnswer(QvPrompter::Answer::No);
    EXPECT_FALSE(set.mayClose());
    EXPECT_EQ(prompter.messages(),
              (QStringList{kLibSetNoDatatypeToCompile, kLibSetNoDatatypeToSave, kLibSetNoDatatypeToSave,
                           kLibSetNoDatatypeId,
                           "The following file(s) cannot be included in the build:\r"
                           " The following are not Quorvane Library Files:\r" + text + "\r\r"
                           " The following files are compressed specification files:\r" + compact + "\r",
                           kLibSetSelectFile, kLibSetAbandon}));
    // Neither refused file joined the constituents.
    EXPECT_TRUE(set.ConstituentList.isEmpty());
    EXPECT_FALSE(set.Saved);
}

// Merges over a library whose link is current, so nothing is re-expanded: what the constituents'
// element streams give is what the library holds.
TEST_F(LibrarySetTest, CompileMergesByMethod) {
    // Returns an edit that sets the description of the element at a path.
    const auto describe = [](const char* path, const char* text) {
        return [=](QvTree& tree) { elementAt(tree, path)->SetDescription(text); };
    };
    // reps holds NTE with two repetitions and rep holds one more; marking them as repetitions
    // makes them count apart from the first NTE.
    const QString reps = writeProfile("reps.qvn", "MSH,NTE,NTE,NTE", [](QvTree& t) { markRepetitionsOf(t, "NTE"); });
    const QString rep = writeProfile("rep.qvn", "NTE,NTE", [](QvTree& t) { markRepetitionsOf(t, "NTE"); });
    const QString first = writeProfile("first.qvn", "PID", describe("PID.5", "first"));
    const QString second = writeProfile("second.qvn", "PID,NTE", describe("PID.5", "second"));
    const QString group = writeProfile("group.qvn", "MSH,{(ORDER)ORC,NTE}");
    struct Case {
        const char* fault;
        int method;
        bool conserve;
        bool plain;
        QStringList constituents;
        QStringList storages;
        QString pidName;  // PID.5's description afterwards, or empty
    };
    // Method 2 with chkRepSeg numbers repetitions over the whole compile, so reps gives NTE_1 and
    // NTE_2 and rep goes on with NTE_3. A method 2 result holds only the constituents' segments,
    // so the library's PID is absent. Method 0 lets the later constituent's PID win. Method 1
    // keeps the library's PID and only adds segments the library lacks.
    const Case cases[] = {
        {"repetitions were not numbered over the whole compile", 2, true, false, {reps, rep}, {"MSH", "NTE", "NTE_1", "NTE_2", "NTE_3"}, {}},
        {"a repetition did not replace its segment's definition", 2, false, false, {reps}, {"MSH", "NTE"}, {}},
        {"overwrite kept the first PID", 0, false, false, {first, second}, {"MSH", "NTE", "PID"}, "second"},
        {"add new only replaced a PID of the library", 1, false, false, {second}, {"MSH", "NTE", "PID"}, "library"},
        {"add new only on a plain library skipped a listed constituent", 1, false, true, {first}, {"MSH", "PID"}, "library"},
        {"a group added to the segment before it", 2, false, false, {group}, {"MSH", "NTE", "ORC"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A plain library lists no constituents, so its constituents are added through addSpecs
        // instead.
        const std::optional<QStringList> listed = c.plain ? std::nullopt : std::optional<QStringList>(c.constituents);
        // Each case starts over from Merge.mcf, which holds MSH and PID with PID.5 described as
        // "library" and is linked a day after DT.mdf's date.
        const QString path = writeLibrary("Merge.mcf", "MSH,PID", listed, true, kSetDatatypeDate + 1,
                                          describe("PID.5", "library"));
        auto set = openSet(path);
        set->controls.rgOps = c.method;
        set->controls.chkRepSeg = c.conserve;
        if (c.plain)
            set->addSpecs(c.constituents);
        else
            set->LoadedConstituents.clear();  // every listed constituent is new to the library
        ASSERT_TRUE(set->compile()) << prompter.messages().join('\n').toStdString();
        // The segment list afterwards matches the storages written.
        EXPECT_EQ(storagesOf(set->CompiledFile), c.storages);
        EXPECT_EQ(set->controls.lbSeg, c.storages);
        EXPECT_EQ(listStream(set->CompiledFile, "Constituents"), c.constituents);
        if (c.method != 2) {  // a compile that starts from the library refreshes its backup
            EXPECT_EQ(setFileBytes(QvLibraryFiles::segmentLibraryBackupPath(path)), setFileBytes(path));
        }
        if (!c.pidName.isEmpty()) {
            QvTree tree;
            segmentFrom(set->CompiledFile, "PID", tree);
            EXPECT_EQ(elementAt(tree, "PID.5")->Description(), c.pidName);
        }
        // Only in the group case: MSH must keep exactly the shipped MSH's node count, which shows
        // the group's elements were not added under MSH.
        if (c.storages.contains("ORC")) {
            QvTree tree;
            segmentFrom(kShippedLine.chopped(1), "MSH", tree);
            EXPECT_EQ(streamCount(set->CompiledFile, "MSH"), tree.count());
        }
    }
}

TEST_F(LibrarySetTest, ReexpansionTakesTheLaterDatatypeLibrary) {
    // PID.3's field and its first component carry edits, and the component's optionality is set
    // directly to meBackward.
    const QString profile = writeProfile("pid.qvn", "MSH,PID,NTE,NTE,NTE", [](QvTree& t) {
        markRepetitionsOf(t, "NTE");
        elementAt(t, "PID.3")->SetDescription("my identifiers");
        elementAt(t, "PID.3.1")->SetDescription("carried");
        SetOptionalityDirect(*elementAt(t, "PID.3.1"), meBackward);
    });
    struct Case {
        const char* fault;
        int defaults;
        bool datatypesOnly;
        const char* componentDescription;  // of PID.3.1 afterwards
    };
    const Case cases[] = {
        {"constituent defaults did not reach the components", 0, false, "carried"},
        {"library defaults kept the constituent's components", 1, false, nullptr},
        {"DT Compile Only did not rebuild from the data type library", 0, true, nullptr},
    };
    QvTree shipped;
    segmentFrom(kShippedLine.chopped(1), "PID", shipped);
    // CX's component count in the shipped library, before DT.mdf gains its added component.
    const int cxParts = FindNodeByPath(shipped, "PID.3")->childCount();
    // Done once, so DT.mdf is a day later than every library written below.
    makeDatatypesLater();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Linked at kSetDatatypeDate, one day before DT.mdf's new date, so the set sees newer data
        // types.
        const QString path = writeLibrary("Set.mcf", "MSH", QStringList{profile}, false, kSetDatatypeDate);
        auto set = openSet(path);
        ASSERT_TRUE(set->datatypesNewerThanLink());
        set->controls.chkRepSeg = true;
        // 0 keeps the constituent's component edits; 1 takes the library defaults, so PID.3.1
        // loses "carried".
        set->setDefaultsFrom(c.defaults);
        // Makes the listed profile count as new to the library, so it is merged.
        set->LoadedConstituents.clear();
        ASSERT_TRUE(c.datatypesOnly ? set->compileDatatypesOnly() : set->compile())
            << prompter.messages().join('\n').toStdString();
        // Exactly one work file remains while the set is open, and no expansion file is left
        // named.
        EXPECT_TRUE(workFiles().size() == 1 && set->ExpansionFile.isEmpty()) << workFiles().join(',').toStdString();
        QvTree tree;
        segmentFrom(set->CompiledFile, "PID", tree);
        QvTreeNode* cx = FindNodeByPath(tree, "PID.3");
        ASSERT_TRUE(cx);
        // Re-expansion against the later DT.mdf adds "Added Part" as CX's last component, while
        // the field's own description is kept in every case.
        EXPECT_EQ(cx->childCount(), cxParts + 1);
        EXPECT_EQ(TMsgElement::Of(cx->lastChild())->Name(), "Added Part");
        EXPECT_EQ(TMsgElement::Of(cx)->Description(), "my identifiers");
        if (c.componentDescription) {
            EXPECT_EQ(elementAt(tree, "PID.3.1")->Description(), c.componentDescription);
            EXPECT_EQ(elementAt(tree, "PID.3.1")->Optionality(), meBackward);
        } else {
            EXPECT_NE(elementAt(tree, "PID.3.1")->Description(), "carried");
        }
        // Repetitions are re-expanded too: each numbered NTE copy has as many elements as NTE.
        for (const char* nte : {"NTE_1", "NTE_2"})
            EXPECT_EQ(streamCount(set->CompiledFile, nte), streamCount(set->CompiledFile, "NTE")) << nte;
    }
}

TEST_F(LibrarySetTest, SavesWriteTheLinkAndLoseNothing) {
    const QString profile = writeProfile("pid.qvn", "MSH,PID");
    // Rewritten before every case, so a failed Save As can be checked against its bytes.
    const QString chosen = lib() + "Chosen.mcf";
    struct Case {
        const char* fault;
        bool saveAs;
        bool compiled;
        int method;
        bool failRename;
    };
    const Case cases[] = {
        {"Save did not write a new ID, the version typed and the folder", false, true, 0, false},
        {"Save with Add New Only changed the ID", false, false, 1, false},
        {"Save As after a compile took the typed version", true, true, 0, false},
        {"Save As without a compile lost the typed version", true, false, 0, false},
        {"a failed Save lost the library", false, true, 0, true},
        {"a failed Save As destroyed the file chosen", true, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        writeSetBytes(chosen, "the file the user chose to replace");
        const QString path = writeLibrary("Save.mcf", "MSH", QStringList{profile}, true, kSetDatatypeDate + 1);
        auto set = openSet(path);
        set->controls.rgOps = c.method;
        // The typed version and the chosen folder, which a save may write into the link.
        set->controls.leHL7Ver = "2.5.1";
        set->setDocFolder(projects());
        if (c.compiled) {
            ASSERT_TRUE(set->compile());
        }
        const QString target = c.saveAs ? chosen : path;
        const QByteArray before = setFileBytes(target);
        if (c.failRename)
            set->beforeRename = [](const QString& from, const QString&) { QFile::remove(from); };
        // Save As needs maySaveAs first, and the && skips saveAs when maySaveAs refuses.
        const bool saved = c.saveAs ? set->maySaveAs() && set->saveAs(chosen) : set->save();
        EXPECT_EQ(saved, !c.failRename);
        EXPECT_EQ(set->Saved, saved);
        if (c.failRename) {
            EXPECT_EQ(setFileBytes(target), before);
            continue;
        }
        const QStringList link = linkLines(target);
        // By index, the six link lines are the ID, the data type file, the version, the edit time,
        // the doc folder, and a last value that is "1" after Save As.
        ASSERT_EQ(link.size(), 6);
        // Only a Save with method 1 keeps the identity's ID; every other save writes a different
        // one.
        EXPECT_EQ(link.at(0) == set->DatatypeIdentity.ID(), !c.saveAs && c.method == 1);
        EXPECT_EQ(link.at(1), dt());
        // Save As after a compile keeps the identity's version, and every other save writes the
        // typed "2.5.1".
        EXPECT_EQ(link.at(2), c.saveAs && c.compiled ? set->DatatypeIdentity.Version() : "2.5.1");
        // Within 0.01 of a day of now, which is about 14 minutes.
        EXPECT_NEAR(link.at(3).toDouble(), QvDayNumbers::fromDateTime(QDateTime::currentDateTime()), 0.01);
        EXPECT_EQ(link.at(4), projects());
        EXPECT_EQ(link.at(5), c.saveAs ? "1" : set->DatatypeIdentity.Lines().at(5));
        const QStringList ole = olefileView(target);
        ASSERT_EQ(ole.size(), 4);
        // The compile adds PID from the profile; without a compile the library keeps only MSH.
        EXPECT_EQ(ole.at(0), c.compiled ? "MSH|PID" : "MSH");
        EXPECT_EQ(ole.at(1), "LibID");
        // Constituents lists the profile, and the DatatypeFile stream matches the link as read
        // with our own reader.
        EXPECT_EQ(ole.at(2), profile);
        EXPECT_EQ(ole.at(3), link.join('|'));
        if (!c.saveAs) {
            // Only Save passes the doc folder on to the active libraries.
            EXPECT_EQ(libraries.HL7DocFolder, projects());
        }
    }
    // No work file is left once every set in the loop has been destroyed.
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(',').toStdString();
}

TEST_F(LibrarySetTest, AStoppedCompileWritesNothingAndAClosedSetLeavesNoWorkFile) {
    const QString good = writeProfile("good.qvn", "MSH,PID");
    const QString damaged = writeProfile("damaged.qvn", "MSH,PID");
    {
        QvStorageRef root = OpenStorageFile(damaged);
        // Stream "3" of Nodes is replaced by text that is not a whole element, so reading node 3
        // stops the compile.
        CreateStream(OpenSubStorage(root, "Nodes"), "3")->write("fName=cut");
        root->commit();
    }
    const QString noNodes = writeProfile("nonodes.qvn", "MSH");
    {
        QvStorageRef root = OpenStorageFile(noNodes);
        // A profile without its Nodes storage.
        DeleteStorageElement(root, "Nodes");
        root->commit();
    }
    struct Case {
        const char* fault;
        QString constituent;
        QString where;
    };
    const Case cases[] = {
        {"a damaged element stream was merged", damaged, "operating on:Node#: 3"},
        {"a profile without Nodes was merged", noNodes, "operating on:Nodes"},
        {"a gone profile was merged", projects() + "gone.qvn", "not a structured storage file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const QString path = writeLibrary("Stop.mcf", "MSH", QStringList{good}, true, kSetDatatypeDate + 1);
        auto set = openSet(path);
        // Appended after the good constituent, and method 2 then merges the whole list.
        set->ConstituentList << c.constituent;
        set->controls.rgOps = 2;
        // Copied before the compile, to show that a stopped compile leaves lbSeg and bbSave as
        // they were.
        const QvLibrarySetControls before = set->controls;
        prompter.clear();
        EXPECT_FALSE(set->compile());
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(prompter.messages().first().contains(c.where)) << prompter.messages().first().toStdString();
        // The single message names where reading stopped and ends with the constituent's path.
        EXPECT_TRUE(prompter.messages().first().endsWith("File: " + c.constituent));
        EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(',').toStdString();
        EXPECT_TRUE(set->CompiledFile.isEmpty());
        EXPECT_EQ(set->controls.lbSeg, before.lbSeg);
        EXPECT_EQ(set->controls.bbSave, before.bbSave);
    }
    {
        // A set that has compiled holds a work file while it lives, and destroying it at the end
        // of this block removes that file.
        auto set = openSet(writeLibrary("Done.mcf", "MSH", QStringList{good}, true, kSetDatatypeDate));
        ASSERT_TRUE(set->compile());
        EXPECT_FALSE(workFiles().isEmpty());
    }
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(',').toStdString();
}
