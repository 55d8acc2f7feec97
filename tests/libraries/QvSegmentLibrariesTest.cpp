// The segment library windows' rules on a library folder the test writes: A and B both hold PID
// (with MSH and OBX), C holds NTE, NTE_1 (a kept repetition, defined here with PID's fields, so that
// what arrives tells which definition was taken) and OBX, "G.mcf" is no compound file, and X lies
// outside the folder.
#include "libraries/QvSegmentLibraries.h"

#include "engine/profile/ElementInsertion.h"
#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMEField.h"
#include "model/library/LibraryRecords.h"
#include "model/store/StorageLayer.h"
#include "tests/PythonScript.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kShipped = QvTestPaths::kLib + QStringLiteral("HL7 2-5.mcf=");

// Reads a whole file, or returns the text "<missing>" when it cannot be opened, so that
// expectations can tell a file that is absent from one that is empty.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncates and rewrites a file. ASSERT_TRUE inside a void helper returns only from this helper,
// so a failed open skips the write but the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// dir is the library folder that settings.LibDir points at. outside is a second folder, so a
// library can lie outside LibDir. state is the active-library record that applySelection fills and
// that the message and structure functions read.
class SegmentLibrariesTest : public ::testing::Test, protected QvEngineFixture {
protected:
    QTemporaryDir dir;
    QTemporaryDir outside;
    QvActiveLibraries state;

    // lib() ends in a slash so names can be appended directly. line() builds the "path=identity"
    // form used by active lists and search results; for example, line("A.mcf", "{AAAA}") gives
    // "<dir>/A.mcf={AAAA}".
    QString lib() const { return dir.path() + u'/'; }
    QString line(const char* name, const char* id) const { return lib() + QString::fromLatin1(name) + u'=' + QString::fromLatin1(id); }

    void SetUp() override {
        // LibDir is set first, because the available and chosen lists and applySelection are
        // handed these settings.
        settings.LibDir = lib();
        writeLibrary(lib() + QStringLiteral("A.mcf"), QStringLiteral("{AAAA}"), QStringLiteral("MSH,PID"), {});
        writeLibrary(lib() + QStringLiteral("B.mcf"), QStringLiteral("{BBBB}"), QStringLiteral("PID,OBX"), {});
        writeLibrary(lib() + QStringLiteral("C.mcf"), QStringLiteral("{CCCC}"), QStringLiteral("NTE,PID,OBX"),
                     QStringLiteral("NTE_1"));
        writeBytes(lib() + QStringLiteral("G.mcf"), "no compound file");
        writeLibrary(outside.path() + QStringLiteral("/X.mcf"), QStringLiteral("{XXXX}"), QStringLiteral("PV1"), {});
        // Each library's datatype link names a folder that does not exist. The file is copied into
        // the library folder because applySelection is expected to resolve the link's file name
        // there.
        QFile::copy(QvTestPaths::kLib + QStringLiteral("HL7 2-5 Datatypes.mdf"), lib() + QStringLiteral("HL7 2-5 Datatypes.mdf"));
        // Writing the libraries may have produced prompts; clearing them lets each test see only
        // its own messages.
        prompter.clear();
    }

    // A library of the shipped definitions of the structure's segments; renamed, when given, names
    // the structure's second segment.
    void writeLibrary(const QString& path, const QString& id, const QString& structure, const QString& renamed) {
        QvTree tree;
        // Only the shipped library is searched, so every segment written carries the shipped
        // definition.
        ASSERT_TRUE(BuildTreeFromStructure({kShipped}, structure, tree));
        // The second top-level node is stored under the new name. For C, the structure NTE,PID,OBX
        // with renamed "NTE_1" stores PID's definition under NTE_1.
        if (!renamed.isEmpty())
            TMsgElement::Of(tree.first()->nextSibling())->SetName(renamed);
        QvStorageRef root = CreateStorageFile(path);
        // The segment definitions are written first; the identity stream and the datatype link are
        // then added to the same root.
        WriteSegmentLibrary(tree, root, nullptr, nullptr, false);
        WriteStreamString(root, QStringLiteral("LibID"), id);
        // The link's path lies outside any test folder, and its version is "2.5"; the
        // profile-library test reads this version back through firstLibraryLink.
        auto link = TDTFileID::CreateNew(QStringLiteral("/elsewhere/HL7 2-5 Datatypes.mdf"), true, QString(),
                                         QStringLiteral("2.5"));
        link->SaveToStorage(root, QStringLiteral("DatatypeFile"));
        // The root reference is dropped before the tree is cleared and before any test opens the
        // file.
        root.reset();
        QvProfileTree::clear(tree);
    }

    static QStringList texts(const QvTree& tree, const QvTreeNode* from = nullptr) {
        QStringList out;
        // Walks siblings only, so children never appear. Starting from `from` lists the rest of
        // that level.
        for (const QvTreeNode* n = from ? from : tree.first(); n; n = n->nextSibling())
            out << n->text();
        return out;
    }
};

// Each node's text, usage, repetition and data-link index: what writing a library must not change.
QStringList usageImage(const QvTree& tree) {
    QStringList out;
    tree.forEach([&](QvTreeNode* n) {
        const TMsgElement* e = TMsgElement::Of(n);
        const auto* field = dynamic_cast<const TMEField*>(e);
        // One entry per node in forEach order, for example
        // "PID|<optionality><repeatable>|<index>". An element that is no field gets -2, so a field
        // and a non-field with the same text still give different entries.
        out << n->text() + u'|' + QString::number(e->Optionality()) + QString::number(e->Repeatable()) + u'|' +
                   QString::number(field ? field->ValueSource().VSLinkIndex() : -2);
    });
    return out;
}

// ---- the selection window ---------------------------------------------------------------------------

TEST_F(SegmentLibrariesTest, SelectionListsMoveOfferAndStoreAsTheWindowShowsThem) {
    QvConfSelLists lists;
    // The empty second line stands for an unused slot; the expectations below check that fill
    // drops it.
    const QStringList active{outside.path() + QStringLiteral("/X.mcf={XXXX}"), QString()};
    // available() is given the active lines and returns what the left side may offer; fill puts
    // those on the left and the active lines on the right.
    lists.fill(QvLibraries::available(active, settings), active);
    // Every .mcf in the folder is offered, G.mcf included, in sorted order; the outside X is not
    // in the folder, so it is not offered.
    EXPECT_EQ(lists.leftTexts(), QStringList({"A.mcf", "B.mcf", "C.mcf", "G.mcf"}));
    EXPECT_EQ(lists.rightTexts(), QStringList{"X.mcf"});  // the outside line by its file name, the empty one dropped

    // A, B and C at once land at the end in reverse order; the first selected row stays chosen.
    EXPECT_EQ(lists.include({0, 1, 2}), 0);
    EXPECT_EQ(lists.rightTexts(), QStringList({"X.mcf", "C.mcf", "B.mcf", "A.mcf"}));
    EXPECT_EQ(lists.leftTexts(), QStringList{"G.mcf"});
    // After the include, the right side is X, C, B, A. Moving row 3 (A) up gives X, C, A, B and
    // returns 2. Row 0 cannot move up, so 0 is returned and nothing changes.
    EXPECT_EQ(lists.move(3, -1), 2);
    EXPECT_EQ(lists.move(0, -1), 0);
    // Row 3 is now B. Excluding it returns 2, the last remaining row, and B goes back to the left
    // side, which is sorted again.
    EXPECT_EQ(lists.exclude({3}), 2);
    EXPECT_EQ(lists.leftTexts(), QStringList({"B.mcf", "G.mcf"}));  // sorted again

    // The chosen file names become full lines, and each gets its library's identity. X keeps its
    // outside folder and the {XXXX} identity it was listed with.
    const QStringList chosen = QvLibraries::chosenLines(lists.chosen(), settings);
    EXPECT_EQ(chosen, QStringList({line("X.mcf", "{XXXX}"), line("C.mcf", "{CCCC}"), line("A.mcf", "{AAAA}")}));

    lists.excludeAll();
    EXPECT_TRUE(lists.right().isEmpty());
    // With nothing chosen only the include buttons are enabled. With everything chosen only
    // exclude, up and down are enabled.
    const auto none = lists.buttons();
    EXPECT_TRUE(none.include && none.includeAll);
    EXPECT_FALSE(none.exclude || none.excludeAll || none.up || none.down);
    lists.includeAll();
    EXPECT_TRUE(lists.left().isEmpty());
    // Five rows: X plus A, B, C and G from the folder.
    EXPECT_EQ(lists.right().size(), 5);
    const auto all = lists.buttons();
    EXPECT_FALSE(all.include || all.includeAll);
    EXPECT_TRUE(all.exclude && all.up && all.down);
}

TEST_F(SegmentLibrariesTest, ALibraryActiveUnderItsIdentityIsNotOfferedOneActiveAsPathAloneIs) {
    QvConfSelLists lists;
    // An active line that carries A's identity hides A from the left side.
    lists.fill(QvLibraries::available({line("A.mcf", "{AAAA}")}, settings), {line("A.mcf", "{AAAA}")});
    EXPECT_FALSE(lists.leftTexts().contains(QStringLiteral("A.mcf")));
    // The same path with an empty identity does not match, so A is offered again.
    lists.fill(QvLibraries::available({line("A.mcf", "")}, settings), {line("A.mcf", "")});
    EXPECT_TRUE(lists.leftTexts().contains(QStringLiteral("A.mcf")));
}

TEST_F(SegmentLibrariesTest, OkActivatesTheFirstLibrarysDatatypeFileAndTheFirstLibraryWins) {
    state.ActiveDatatypeFile = QStringLiteral("kept");
    // An empty selection clears the list and leaves the datatype file untouched.
    QvLibraries::applySelection(state, settings, {});
    EXPECT_TRUE(state.ActiveLibraryList.isEmpty());
    EXPECT_EQ(state.ActiveDatatypeFile, QStringLiteral("kept"));

    // B is listed before A, so B's datatype link is the one that becomes active, resolved in the
    // library folder rather than at the link's own path.
    QvLibraries::applySelection(state, settings, {line("B.mcf", "{BBBB}"), line("A.mcf", "{AAAA}")});
    EXPECT_EQ(state.ActiveDatatypeFile, lib() + QStringLiteral("HL7 2-5 Datatypes.mdf"));
    EXPECT_EQ(settings.DatatypeFile, state.ActiveDatatypeFile);
    QvTree tree;
    // A and B both hold PID. The built segment names B, which shows that the earlier line in the
    // list is searched first.
    ASSERT_TRUE(BuildTreeFromStructure(state.ActiveLibraryList, QStringLiteral("PID"), tree));
    EXPECT_EQ(TMsgElement::Of(tree.first())->SegLib(), QStringLiteral("B.mcf"));
    QvProfileTree::clear(tree);
}

// ---- show, rebuild and restore ------------------------------------------------------------------------

TEST_F(SegmentLibrariesTest, ShowActiveLibsAndRebuild) {
    // C's line has no identity; the message below still lists it.
    state.ActiveLibraryList = {line("B.mcf", "{BBBB}"), line("A.mcf", "{AAAA}"), line("C.mcf", "")};
    state.ActiveDatatypeFile = QStringLiteral("/lib/DT.mdf");
    // The message lists each library's path without its identity, each followed by "\r". It then
    // shows the datatype file and the master table library, with "\r\r" between blocks.
    const QString shown = QStringLiteral("Library (conformance) file(s):\r\r") + lib() + QStringLiteral("B.mcf\r") +
                          lib() + QStringLiteral("A.mcf\r") + lib() + QStringLiteral("C.mcf\r") +
                          QStringLiteral("\rThe Datatype File currently in use is: \r\r/lib/DT.mdf\r\r"
                                         "the active master table library is:\r\rT.qvt");
    // The last argument only appends the localized-table note.
    EXPECT_EQ(QvLibraries::activeLibrariesMessage(state, QStringLiteral("T.qvt"), false), shown);
    EXPECT_EQ(QvLibraries::activeLibrariesMessage(state, QStringLiteral("T.qvt"), true),
              shown + QStringLiteral("\r\r LOCALIZED TABLE LIBRARY in use"));

    // Libraries are taken in list order, each in its storage order, and names already seen are
    // skipped. B gives OBX and PID; A adds MSH, since its PID is already listed; C adds NTE and
    // NTE_1, since its OBX is already listed.
    EXPECT_EQ(QvLibraries::activeLibrarySegmentStructure(state), QStringLiteral("OBX,PID,MSH,NTE,NTE_1"));
    state.ActiveLibraryList.clear();
    EXPECT_EQ(QvLibraries::activeLibrarySegmentStructure(state), QString());
}

TEST_F(SegmentLibrariesTest, RestoringABackupLosesNothing) {
    const QString library = lib() + QStringLiteral("R.mcf");
    const QString backup = lib() + QStringLiteral("R.~mcf");
    // Every case starts from a fresh backup, with the library file present only when the case asks
    // for it.
    const auto reset = [&](bool withLibrary) {
        writeBytes(backup, "backup");
        QFile::remove(library);
        if (withLibrary)
            writeBytes(library, "library");
    };
    // A rename function that always fails. Passing it to restoreBackup makes the replace step fail
    // without touching the file system.
    const auto failing = [](const QString&, const QString&) { return false; };
    struct Case {
        const char* fault;
        bool withLibrary;
        QvPrompter::Answer answer;
        bool failRename;
        bool restored;
        QByteArray library;
        QByteArray backup;
    };
    // Only an existing library is asked about. Without one, the backup is renamed to the library
    // name at once; with one, No or a failed rename leaves both files as they were.
    const QList<Case> cases{
        {"no library: the backup is renamed", false, QvPrompter::Answer::No, false, true, "backup", "<missing>"},
        {"No leaves both", true, QvPrompter::Answer::No, false, false, "library", "backup"},
        {"Yes puts the backup in place", true, QvPrompter::Answer::Yes, false, true, "backup", "<missing>"},
        {"a failed replace leaves both", true, QvPrompter::Answer::Yes, true, false, "library", "backup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        reset(c.withLibrary);
        prompter.clear();
        prompter.queueAnswer(c.answer);
        const bool restored = c.failRename ? QvLibraries::restoreBackup(backup, failing) : QvLibraries::restoreBackup(backup);
        EXPECT_EQ(restored, c.restored);
        EXPECT_EQ(bytesOf(library), c.library);
        EXPECT_EQ(bytesOf(backup), c.backup);
        // The replace prompt appears exactly when a library file was there before the call.
        EXPECT_EQ(prompter.messages(), c.withLibrary ? QStringList{"Replace existing library?"} : QStringList());
    }
}

// ---- the search ---------------------------------------------------------------------------------------

TEST_F(SegmentLibrariesTest, SearchListsEachLibraryOnceAndNeverTheGarbageFile) {
    // The constructor lists the folder's libraries as "name=identity". G.mcf, which is not a
    // compound file, is left out.
    QvSegmentSearch search(lib());
    EXPECT_EQ(search.Libraries, QStringList({"A.mcf={AAAA}", "B.mcf={BBBB}", "C.mcf={CCCC}"}));
    EXPECT_TRUE(search.search(QString()).isEmpty());
    // Matching ignores case. The returned rows index the shown list: here A and B, the two that
    // hold PID.
    EXPECT_EQ(search.search(QStringLiteral("pid")), QList<int>({0, 1}));
    // A second search for the same segment finds only libraries that are already shown, so it
    // returns no new rows.
    EXPECT_TRUE(search.search(QStringLiteral("PID")).isEmpty());  // already listed
    EXPECT_EQ(search.shown(), QStringList({"A.mcf", "B.mcf"}));
    // Found keeps the full path line of each shown library, in the same order as shown().
    EXPECT_EQ(search.Found.first(), line("A.mcf", "{AAAA}"));
    EXPECT_TRUE(prompter.messages().isEmpty());

    // A library that became unreadable after the window opened: said, and the search goes on.
    writeBytes(lib() + QStringLiteral("A.mcf"), "garbage now");
    search.clear();
    // A is reported once with a beep; the search goes on and still finds B, now at row 0.
    EXPECT_EQ(search.search(QStringLiteral("pid")), QList<int>({0}));
    EXPECT_EQ(search.shown(), QStringList({"B.mcf"}));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().startsWith(QStringLiteral("Unable to access seg library \"A.mcf\"\rError: ")));
    EXPECT_GT(prompter.messages().first().size(), QStringLiteral("Unable to access seg library \"A.mcf\"\rError: ").size());
    EXPECT_EQ(prompter.beeps(), 1);
}

TEST_F(SegmentLibrariesTest, AddingToTheConformanceListSaysWhatWasAddedAndWhatWasThere) {
    QvSegmentSearch search(lib());
    // OBX is in B and C but not in A, so row 0 is B and row 1 is C.
    search.search(QStringLiteral("OBX"));  // B, C
    struct Case {
        const char* fault;
        QStringList active;
        QList<int> rows;
        QString message;
        QStringList after;
    };
    const QString b = line("B.mcf", "{BBBB}");
    const QString c = line("C.mcf", "{CCCC}");
    // The message has an "Added:" line and an "Already on list:" line, each name followed by a
    // comma; when nothing was added, the Added line is left empty. New lines are appended to
    // active after those already there. With no rows, the call reports the prompt text and returns
    // false.
    const QList<Case> cases{
        {"both kinds", {b}, {0, 1}, "Conformance list activity: \r  Added: C.mcf,\r  Already on list: B.mcf,", {b, c}},
        {"added only", {}, {0, 1}, "Conformance list activity: \r  Added: B.mcf, C.mcf,", {b, c}},
        {"listed only", {c}, {1}, "Conformance list activity: \r\r  Already on list: C.mcf,", {c}},
        {"nothing selected", {}, {}, "Select one or more libraries to add to the list", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fault);
        prompter.clear();
        QStringList active = k.active;
        EXPECT_EQ(search.addToConformanceList(k.rows, active), !k.rows.isEmpty());
        EXPECT_EQ(prompter.messages(), QStringList{k.message});
        EXPECT_EQ(active, k.after);
    }
    // After Clear only the new result is added.
    search.clear();
    EXPECT_EQ(search.search(QStringLiteral("MSH")), QList<int>{0});
    QStringList active;
    search.addToConformanceList({0}, active);
    EXPECT_EQ(active, QStringList{line("A.mcf", "{AAAA}")});
}

// ---- the selector ---------------------------------------------------------------------------------------

class SegmentSelectorTest : public SegmentLibrariesTest {
protected:
    QvTree profile;
    QvSegmentSelector selector;

    void SetUp() override {
        SegmentLibrariesTest::SetUp();
        // The profile's top level is MSH, PID, PV1; node(1) is PID.
        ASSERT_TRUE(BuildTreeFromStructure({kShipped}, QStringLiteral("MSH,PID,PV1"), profile));
        selector.LibraryFolder = lib();
        // Two lines carry identities and C is given by path alone. buildTabs makes one tab per
        // file, in this order: tab 0 is A, tab 1 is B, tab 2 is C.
        selector.LibraryFiles = {line("A.mcf", "{AAAA}"), line("B.mcf", "{BBBB}"), lib() + QStringLiteral("C.mcf")};
        ASSERT_EQ(selector.buildTabs(), 3);
        prompter.clear();
    }
    void TearDown() override { QvProfileTree::clear(profile); }
    // Returns the index-th top-level node, or null past the end.
    QvTreeNode* node(int index) const {
        QvTreeNode* n = profile.first();
        for (int i = 0; n && i < index; ++i)
            n = n->nextSibling();
        return n;
    }
};

TEST_F(SegmentSelectorTest, TabsListTheLibrariesSegmentsAndTheirDatatypeLibrary) {
    // Building the tabs cuts the identity off each line, leaving the path.
    EXPECT_EQ(selector.LibraryFiles.first(), lib() + QStringLiteral("A.mcf"));  // cut to the path
    EXPECT_EQ(selector.LibraryEntries.at(0).segments, QStringList({"MSH", "PID"}));
    // Segments are listed in the order they were read from the storage, not in the order the
    // library was written (PID,OBX).
    EXPECT_EQ(selector.LibraryEntries.at(1).segments, QStringList({"OBX", "PID"}));  // the storage order
    EXPECT_EQ(selector.LibraryEntries.at(2).segments, QStringList({"NTE", "OBX", "NTE_1"}));
    EXPECT_EQ(selector.LibraryEntries.at(0).datatypeLibrary, QStringLiteral("HL7 2-5 Datatypes.mdf"));
    EXPECT_EQ(selector.LibraryEntries.at(2).states, QStringList(3, QString()));
    selector.LibraryFiles << lib() + QStringLiteral("B.mcf");
    // A second call builds tabs only for files added since the last call, so it returns 1.
    EXPECT_EQ(selector.buildTabs(), 1);  // only the new one
}

TEST_F(SegmentSelectorTest, SelectionEdgeCases) {
    struct Step {
        const char* fault;
        std::function<void()> act;
        QStringList selected;   // name@tab
        QStringList statesOfA;  // MSH, PID
    };
    const auto names = [this] {
        QStringList out;
        for (const QvSelectedSegment& s : selector.Selected)
            out << s.name + u'@' + QString::number(s.tab);
        return out;
    };
    // Each step runs on the state left by the one before. Arguments are (tab, row). A's states
    // show "C" while a segment is ticked and "D" once it is taken; both clear when it is unticked
    // or deleted.
    const QList<Step> steps{
        {"ticking marks C", [this] { selector.setTicked(0, 1, true); }, {}, {"", "C"}},
        {"unticking clears", [this] { selector.setTicked(0, 1, false); }, {}, {"", ""}},
        {"the same segment in two libraries gives two items",
         [this] {
             selector.setTicked(1, 1, true);
             selector.setTicked(0, 1, true);
             selector.takeTicked();
         },
         {"PID@0", "PID@1"}, {"", "D"}},
        {"Select again takes nothing twice", [this] { selector.takeTicked(); }, {"PID@0", "PID@1"}, {"", "D"}},
        {"moving past the top does nothing", [this] { EXPECT_EQ(selector.moveSelected(0, -1), 0); }, {"PID@0", "PID@1"}, {"", "D"}},
        {"moving down", [this] { EXPECT_EQ(selector.moveSelected(0, 1), 1); }, {"PID@1", "PID@0"}, {"", "D"}},
        {"no current item does nothing",
         [this] {
             // A current row of -1 returns -1, and removing row 5 of two items is ignored.
             EXPECT_EQ(selector.moveSelected(-1, 1), -1);
             selector.removeSelected(5);
         },
         {"PID@1", "PID@0"}, {"", "D"}},
        {"deleting frees the segment", [this] { selector.removeSelected(1); }, {"PID@1"}, {"", ""}},
        {"a library of one segment is taken like any",
         [this] {
             selector.setTicked(0, 0, true);
             selector.takeTicked();
         },
         {"PID@1", "MSH@0"}, {"D", ""}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fault);
        step.act();
        EXPECT_EQ(names(), step.selected);
        EXPECT_EQ(selector.LibraryEntries.at(0).states, step.statesOfA);
    }
}

TEST_F(SegmentSelectorTest, SegmentsFollowEachOtherAfterTheReferenceAndItsRepetitions) {
    // PID with one repetition behind it: the first segment goes after the repetition, the next
    // after the first.
    QvTreeNode* pid = node(1);
    // A second PID is first inserted right after the existing PID, so the reference segment has a
    // repetition behind it.
    QvSegmentInsertion repetition;
    repetition.tree = &profile;
    repetition.reference = pid;
    repetition.mnemonic = QStringLiteral("PID");
    repetition.libraries = {kShipped};
    repetition.mainTree = true;
    ASSERT_TRUE(InsertSegment(repetition).node);
    // Inserting after PID puts the new segments behind PID's repetition, not between PID and its
    // repetition.
    selector.InsertAfter = QvNodeRef(pid);
    selector.setTicked(2, 0, true);  // NTE of C
    selector.setTicked(1, 0, true);  // OBX of B
    selector.takeTicked();
    // After takeTicked the order is OBX (tab 1), then NTE (tab 2). Moving row 1 up puts NTE first
    // and returns 0.
    EXPECT_EQ(selector.moveSelected(1, -1), 0);  // NTE first
    QvTreeNode* last = selector.addSelected(profile, false);
    ASSERT_TRUE(last);
    EXPECT_EQ(texts(profile), QStringList({"MSH", "{PID", "PID", "NTE", "OBX", "PV1"}));
    // InsertAfter is moved to the last inserted node and Selected is emptied, so the next batch
    // continues from there.
    EXPECT_EQ(selector.InsertAfter.get(), last);
    EXPECT_EQ(TMsgElement::Of(last)->SegLib(), QStringLiteral("B.mcf"));
    EXPECT_TRUE(selector.Selected.isEmpty());

    // A second batch continues after the last one; NTE_1 arrives with its own fields, named NTE.
    selector.setTicked(2, 2, true);
    selector.takeTicked();
    last = selector.addSelected(profile, false);
    EXPECT_EQ(texts(profile), QStringList({"MSH", "{PID", "PID", "NTE", "OBX", "NTE", "PV1"}));
    EXPECT_EQ(TMsgElement::Of(last)->Name(), QStringLiteral("NTE"));
    // Following an OBX, it is a segment of its own, not a repetition.
    EXPECT_FALSE(TMsgElement::Of(last)->IsRep());
    EXPECT_EQ(last->childCount(), node(1)->childCount());  // PID's fields, not NTE's
    EXPECT_NE(last->childCount(), node(3)->childCount());

    // After an NTE it becomes that NTE's repetition.
    QvSegmentSelector again;
    again.LibraryFolder = lib();
    again.LibraryFiles = {lib() + QStringLiteral("C.mcf")};
    again.buildTabs();
    // node(3) is the first NTE inserted above, so the same NTE_1 now lands right behind an NTE and
    // becomes its repetition.
    again.InsertAfter = QvNodeRef(node(3));
    again.setTicked(0, 2, true);
    again.takeTicked();
    last = again.addSelected(profile, false);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->prevSibling(), node(3));
    EXPECT_TRUE(TMsgElement::Of(last)->IsRep());
}

TEST_F(SegmentSelectorTest, ShownSegmentIsTheInsertionWithRepetitionsMarked) {
    QvTree scratch;
    // The segment is loaded into a scratch tree. The stored name NTE_1 is shown as NTE with state
    // index 3 and PID's field count.
    QvTreeNode* shown = ShowLibrarySegment(scratch, lib() + QStringLiteral("C.mcf"), QStringLiteral("NTE_1"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(scratch.first(), shown);  // the temporary top node is gone
    EXPECT_EQ(shown->text(), QStringLiteral("NTE"));
    EXPECT_EQ(shown->stateIndex(), 3);
    EXPECT_EQ(shown->childCount(), node(1)->childCount());
    // A second call replaces what the scratch tree held: only OBX remains, with state index -1.
    shown = ShowLibrarySegment(scratch, lib() + QStringLiteral("C.mcf"), QStringLiteral("OBX"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(texts(scratch), QStringList{"OBX"});
    EXPECT_EQ(shown->stateIndex(), -1);
    QvProfileTree::clear(scratch);
}

// ---- the library made from the profile ------------------------------------------------------------------

TEST_F(SegmentLibrariesTest, ProfileLibraryFromTheShippedSample) {
    ASSERT_TRUE(QFile::copy(QvTestPaths::kLib + QStringLiteral("HL7TableFile25.qvt"), lib() + QStringLiteral("T.qvt")));
    // openTables presumably makes header.HL7TableStg available for versions().
    ASSERT_TRUE(openTables(lib() + QStringLiteral("T.qvt")));
    const QStringList versions = QvProfileLibrary::versions(header.HL7TableStg);
    EXPECT_TRUE(versions.contains(QStringLiteral("2.5")));
    EXPECT_TRUE(versions.contains(QStringLiteral("2.3.1")));
    EXPECT_FALSE(versions.contains(QStringLiteral("9.9")));

    // With no libraries the link still exists, but its path is empty.
    EXPECT_TRUE(QvProfileLibrary::firstLibraryLink({}, lib())->FilePath().isEmpty());
    // The first line's library supplies the link, so its version is the "2.5" that writeLibrary
    // stored.
    const auto link = QvProfileLibrary::firstLibraryLink({line("A.mcf", "{AAAA}")}, lib());
    EXPECT_EQ(link->Version(), QStringLiteral("2.5"));

    QvTree tree;
    ASSERT_TRUE(loadShippedSample(outside.path(), tree));
    const QStringList before = usageImage(tree);
    const QString path = lib() + QStringLiteral("P.mcf");
    // An existing file is kept as P.~mcf before the new library replaces it.
    writeBytes(path, "previous");
    // The version passed here ("2.4") is the one stored, not the link's own "2.5", as the
    // read-back below shows.
    ASSERT_TRUE(QvProfileLibrary::save(path, tree, *link, QStringLiteral("2.4")));
    EXPECT_EQ(prompter.messages().last(), path + QStringLiteral(" saved"));
    EXPECT_EQ(bytesOf(lib() + QStringLiteral("P.~mcf")), QByteArray("previous"));

    EXPECT_EQ(usageImage(tree), before);  // the open profile is unchanged

    // Another reader: one storage per segment holding "0".."n" (the streams of its last
    // occurrence), the identity, the link, no constituents.
    QStringList expected{QStringLiteral("DatatypeFile=6"), QStringLiteral("LibID")};
    QMap<QString, int> streams;
    // A segment's count is 1 plus the number of its descendants. It is keyed by name, so a later
    // occurrence of the same segment overwrites an earlier one.
    tree.forEach([&](QvTreeNode* n) {
        if (TMsgElement::Of(n)->Kind() != meSeg)
            return;
        int count = 1;
        // Preorder walk over n's subtree; it stops at n's next sibling or at the first node that
        // is not deeper than n.
        for (QvTreeNode* d = n->firstChild(); d && d != n->nextSibling() && d->level() > n->level(); d = d->next())
            ++count;
        streams[TMsgElement::Of(n)->Name()] = count;
    });
    for (auto it = streams.cbegin(); it != streams.cend(); ++it)
        expected << it.key() + u'=' + QString::number(it.value());
    expected.sort();
    // olefile reads the written file independently. LibID must contain a braced 36-character
    // hex-and-dash text. DatatypeFile is counted by CRLF-ended lines. Every other storage must
    // hold streams named 0 to n-1 with no gaps.
    const QString script = QStringLiteral(
        "import olefile,sys,re\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "out=[]\n"
        "for s in sorted(set(e[0] for e in o.listdir(streams=True, storages=True))):\n"
        "  if s=='LibID':\n"
        "    assert re.search(r'\\{[0-9A-F-]{36}\\}', o.openstream(s).read().decode('latin-1')), 'LibID'\n"
        "    out.append(s)\n"
        "  elif s=='DatatypeFile':\n"
        "    out.append(s+'='+str(len(o.openstream(s).read().decode('latin-1').split('\\r\\n')[:-1])))\n"
        "  else:\n"
        "    n=[e[1] for e in o.listdir() if e[0]==s]\n"
        "    assert sorted(n,key=int)==[str(i) for i in range(len(n))], s\n"
        "    out.append(s+'='+str(len(n)))\n"
        "print(' '.join(out))\n");
    const PythonRun python = runPython(script, {path});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    EXPECT_EQ(python.out.trimmed().split(u' '), expected);
    // More than five distinct segment storages, so the comparison does not pass on a near-empty
    // file.
    EXPECT_GT(streams.size(), 5);
    // "path=" gives an empty identity, which is enough to read the link back from the file.
    const auto written = ReadLibraryDatatypeFile(path + u'=', lib());
    EXPECT_EQ(written->Version(), QStringLiteral("2.4"));
    QvProfileTree::clear(tree);
}

// ---- assignment ----------------------------------------------------------------------------------------

TEST_F(SegmentLibrariesTest, AssigningLibrariesToSegments) {
    QvTree tree;
    // MSH, then a group that holds PID and PV1. Every segment's library is cleared so that each
    // assignment starts from none.
    ASSERT_TRUE(BuildTreeFromStructure({kShipped}, QStringLiteral("MSH,{[(G)PID,PV1]}"), tree));
    QvTreeNode* msh = tree.first();
    QvTreeNode* group = msh->nextSibling();
    QvTreeNode* pid = group->firstChild();
    QvTreeNode* pv1 = pid->nextSibling();
    for (QvTreeNode* n : {msh, pid, pv1})
        TMsgElement::Of(n)->SetSegLib(QString());

    // Checks run in order: an empty library name is refused first, then an empty selection, then a
    // selection that holds only the group.
    EXPECT_FALSE(QvLibraryAssignment::assign(tree, QString()));
    EXPECT_EQ(prompter.messages().last(), QStringLiteral("No library selected"));
    EXPECT_FALSE(QvLibraryAssignment::assign(tree, QStringLiteral("A.mcf")));
    EXPECT_EQ(prompter.messages().last(), QStringLiteral("No segments selected"));
    tree.setSelection({group}, group);
    EXPECT_FALSE(QvLibraryAssignment::assign(tree, QStringLiteral("A.mcf")));
    EXPECT_EQ(prompter.messages().last(), QStringLiteral("No segments selected"));

    prompter.clear();
    // Non-segments are deselected with one message each, the selected segments get the library,
    // MSH is untouched because it was not selected, and the selection is emptied.
    tree.setSelection({group, pid, pv1}, pid);
    ASSERT_TRUE(QvLibraryAssignment::assign(tree, QStringLiteral("A.mcf")));
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Deselecting non-seg: ") + group->text()});
    EXPECT_EQ(TMsgElement::Of(pid)->SegLib(), QStringLiteral("A.mcf"));
    EXPECT_EQ(TMsgElement::Of(pv1)->SegLib(), QStringLiteral("A.mcf"));
    EXPECT_TRUE(TMsgElement::Of(msh)->SegLib().isEmpty());
    EXPECT_EQ(tree.selectionCount(), 0);

    // Only segments that have a library are listed, as "NAME [library]" with a reference to the
    // node, in tree order.
    const auto lines = QvLibraryAssignment::assignments(tree);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).first, QStringLiteral("PID [A.mcf]"));
    EXPECT_EQ(lines.at(0).second.get(), pid);

    // A library whose file went counts as none.
    TMsgElement::Of(pv1)->SetSegLib(QStringLiteral("gone.mcf"));
    // A library name whose file is not in the folder counts as none. MSH (empty) and PV1
    // (gone.mcf) are selected in tree order, while PID keeps A.mcf.
    QvLibraryAssignment::selectUnassigned(tree, lib());
    EXPECT_EQ(tree.selectionList(), std::vector<QvTreeNode*>({msh, pv1}));
    QvProfileTree::clear(tree);
}

}  // namespace
