// The profile document without a window: profiles of the shipped 2.5 library saved and loaded
// again, compact profiles, failed saves, the validation snapshot, identifiers, the value
// repository, the library fallback, relations and carried parts, and a second document loaded
// beside the first. The libraries are the program's kind (QvActiveProfileLibraries) over a state
// and master tables of the test's own.
#include "engine/profile/ElementInsertion.h"
#include "engine/generation/QvGenerationOptions.h"
#include "engine/profile/CompactProfiles.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvReadChecksums.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvValidationResult.h"
#include "engine/validation/QvWorkerScope.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/StartupServices.h"
#include "model/program/TQVNSettings.h"
#include "model/store/Checksums.h"
#include "model/store/QvShellOp.h"
#include "model/store/StorageLayer.h"
#include "platform/QvFiles.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "tests/ProfileTestSupport.h"
#include "tests/libraries/FirstRunProfileFixture.h"
#include "tests/PythonScript.h"
#include "tests/engine/CompactProfileFixture.h"
#include "tests/engine/ProfileDamage.h"
#include "tests/RegistryProfileFixture.h"
#include "tests/model/store/LockHolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace P = QvProfilePart;

// Lets tests name a field by path on a document, through the tree overload.
TMEField& fieldAt(QvProfileDocument& document, const QString& path) { return fieldAt(document.MsgTree, path); }

class ProfileDocumentTest : public FirstRunProfileFixture {
protected:
    // The second document is destroyed before the base fixture's tear-down runs.
    void TearDown() override {
        second.reset();
        FirstRunProfileFixture::TearDown();
    }
    using FirstRunProfileFixture::newDocument;
    // Save As into the projects folder under name.
    bool saveAs(const QString& name, bool compact = false) { return document->saveAs(projects + name, compact); }
    // What an interactive open does: the document discarded, then loaded, compacted and adjusted.
    bool open(QvProfileDocument& d, const QString& path) {
        // discard runs first and ProfilePath is set before LoadProfile. finishOpen, which does the
        // compaction and adjustment, runs only after a successful load; a failed load returns
        // false without it.
        d.discard(false);
        d.ProfilePath = path;
        if (!d.LoadProfile(path))
            return false;
        d.finishOpen(path);
        return true;
    }
    bool open(const QString& path) { return open(*document, path); }

    std::unique_ptr<QvProfileDocument> second;
};

}  // namespace

// ---- saving and loading ---------------------------------------------------------------------------------

// Another instance that keeps the profile locked (saving it, say) makes the open give up after
// the settings' wait, naming the file and the wait; nothing is loaded. Compaction after an open
// waits as long and leaves the file as it is.
TEST_F(ProfileDocumentTest, AProfileLockedElsewhereOpensNothingAfterTheBoundedWait) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("held.qvn"));
    const QString path = projects + "held.qvn";
    // The saved bytes, to check that neither the refused open nor the refused compaction changes
    // the file.
    const QByteArray before = fileBytes(path);
    document->discard(false);
    // A short wait, so the refusal comes quickly; the setting is put back to 5000 at the test's
    // end.
    settings.ProfileLockWaitMs = kShortLockWaitMs;
    prompter.clear();
    {
        // A helper process takes the lock on the file; reading "held" waits until it holds it, so
        // the open below meets a locked file.
        LockHolder holder({"hold", path});
        ASSERT_EQ(holder.readLine(), "held");
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(document->LoadProfile(path));
        // The open gives up only after at least the floor of the configured wait.
        EXPECT_GE(timer.elapsed(), kShortLockWaitFloorMs);
        EXPECT_EQ(prompter.events(),
                  QStringList({"beep", "message: File: " + path +
                                           "\ris locked by another process, which still held it after 1 seconds. Try later"}));
        EXPECT_TRUE(document->MsgTree.isEmpty());
        timer.restart();
        // Compaction waits as long as the open, then returns false with the file unchanged.
        EXPECT_FALSE(CompactWithBackup(path, kShortLockWaitMs));
        EXPECT_GE(timer.elapsed(), kShortLockWaitFloorMs);
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_TRUE(holder.finish());
    }
    // After the holder finishes, the same load succeeds.
    EXPECT_TRUE(document->LoadProfile(path));
    settings.ProfileLockWaitMs = 5000;
}

TEST_F(ProfileDocumentTest, ADataTypeChangeOfARepeatedFieldSavesAndOpensEqual) {
    newDocument("ADT_A01", "Admit Visit");
    QvTree& tree = document->MsgTree;
    QvTreeNode* pid3 = fieldAt(*document, "PID.3").TreeNode();
    // Two repetitions are added, after PID.3 and after the first repetition, so PID.3 has three
    // nodes.
    AddRepetitionNode(pid3);
    AddRepetitionNode(pid3->nextSibling());
    TMsgElement::Of(pid3)->SetUsageNote("medical record number first");
    QvDataTypeChange change;
    change.node = pid3;
    change.dataType = "CE";
    change.composite = true;
    change.values.datatypeFile = state.ActiveDatatypeFile;
    change.values.repeatable = true;
    // The data type change asks a question, and the queued Yes lets it go ahead.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    // changeDataType returns the first of the changed nodes; the third is checked for the new type
    // and repetition flag, and the first for the note set before the change.
    QvTreeNode* first = QvInsertion::changeDataType(change);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->nextSibling() && first->nextSibling()->nextSibling());
    EXPECT_EQ(TMsgElement::Of(first->nextSibling()->nextSibling())->DataType(), "CE");
    EXPECT_TRUE(TMsgElement::Of(first->nextSibling()->nextSibling())->IsRep());
    EXPECT_EQ(TMsgElement::Of(first)->UsageNote(), "medical record number first");
    // Lengths are recomputed, since the open recomputes them too, so the saved image and the
    // reopened image are comparable.
    RecomputeLengths(tree);

    ASSERT_TRUE(saveAs("changed.qvn"));
    const QStringList saved = treeImage(tree);
    ASSERT_TRUE(open(projects + "changed.qvn"));
    EXPECT_EQ(treeImage(document->MsgTree), saved);
}

TEST_F(ProfileDocumentTest, AnEditedAdtA01ProfileSavedAndOpenedAgainIsEqualElementByElement) {
    newDocument("ADT_A01", "Admit Visit");
    TMEField& patientId = fieldAt(*document, "PID.3");
    patientId.SetOptionality(meRequired);
    patientId.SetRepeatable(true);
    patientId.SetQuantity(3);
    patientId.SetUsageNote("medical record number first");
    patientId.SetDesignNote("from the registration system");
    fieldAt(*document, "PID.8").SetOptionality(meNotUsed);
    TMEField& family = fieldAt(*document, "PID.5.1.1");
    family.ValueSource().SetVSExample("Smith");
    family.ValueSource().SetVSRegExp("^[A-Z][a-z]+$");
    family.ValueSource().SetVSFixedValue(true);
    fieldAt(*document, "EVN.2").SetLength(26);
    // Opening recomputes the lengths ("AutoAdjMaxLen" is on from the first run): so does the
    // author's last edit here, so that the comparison sees the profile as an open leaves it.
    RecomputeLengths(document->MsgTree);

    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    EXPECT_EQ(document->ProfilePath, path);
    // A successful Save As clears the modified flag and sets ProfilePath to the new file.
    EXPECT_FALSE(document->ProfileModified);
    const QStringList saved = treeImage(document->MsgTree);
    // The node count is kept so the Python reader can be checked for one stream per node.
    const int nodes = document->MsgTree.count();
    const QString id = document->CurrentHeader()->QVNProfileID;

    ASSERT_TRUE(open(path));
    EXPECT_EQ(treeImage(document->MsgTree), saved);
    EXPECT_EQ(document->CurrentHeader()->SpecName, "Admit Visit");
    EXPECT_EQ(document->CurrentHeader()->EventType, "A01");
    EXPECT_EQ(document->CurrentHeader()->QVNProfileID, id);
    EXPECT_EQ(document->CurrentHeader()->ProfileFile, path);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(projects + "adt.~qvn"));  // the open compacted it with a backup

    // Another reader of compound files sees every part and one stream per node.
    const QString script = QStringLiteral(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "names=['/'.join(e) for e in o.listdir()]\n"
        "print(len([n for n in names if n.startswith('Nodes/')]))\n"
        "print(','.join(sorted(n for n in names if '/' not in n)))\n"
        "print(o.openstream('Nodes/0').read().decode('cp1252').split('\\r\\n')[3])\n");
    // The part read by Python is skipped where the olefile module cannot be imported.
    if (runPython("import olefile").exitCode != 0)
        GTEST_SKIP() << "python3-olefile is not installed";
    const PythonRun python = runPython(script, {path});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QStringList out = python.out.split('\n');
    EXPECT_EQ(out.value(0), QString::number(nodes));
    // Exactly four top-level streams and storages: ConformanceFiles, MsgStats, StreamIDList and
    // Tree.
    EXPECT_EQ(out.value(1), "ConformanceFiles,MsgStats,StreamIDList,Tree");
    EXPECT_EQ(out.value(2), "fName=MSH");
}

// Group nodes show their brackets and descriptions, also when the file's "Tree" stream holds the
// bare brackets that earlier saves wrote: the node texts come from the elements.
TEST_F(ProfileDocumentTest, GroupNodesOfAnOpenedProfileShowTheirDescriptions) {
    // Each case either copies the shipped sample or makes a profile whose stored outline has lost
    // its group descriptions.
    struct Case {
        const char* fault;
        bool sample;  // the shipped sample; else an ADT_A01 profile saved with bare group brackets
    };
    const std::vector<Case> cases = {
        {"the shipped sample's groups cannot be told apart", true},
        {"a profile saved with bare group brackets opens without its groups' descriptions", false},
    };
    // The expected group lines, with one tab per level, as collected below.
    const QStringList described = {"[(G1O)", "\t{(PROCEDURE)", "[(G3O)", "\t{(INSURANCE)"};
    const QString path = projects + "groups.qvn";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QFile::remove(path);
        if (c.sample) {
            ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", path));
        } else {
            newDocument("ADT_A01", "Admit");
            ASSERT_TRUE(saveAs("groups.qvn"));
            QvStorageRef root = OpenStorageFile(path);
            QStringList lines = QString::fromLatin1(OpenStream(root, P::Tree)->readAll()).split("\r\n");
            for (QString& line : lines) {
                const QString text = line.trimmed();
                // A group line is a trimmed line that starts with "[" or "{" and ends with ")". It
                // is cut at its first "(", so "\t{(PROCEDURE)" becomes "\t{".
                if ((text.startsWith('[') || text.startsWith('{')) && text.endsWith(')'))
                    line.truncate(line.indexOf('('));
            }
            // Makes sure the stripping actually happened before the open is tested.
            ASSERT_FALSE(lines.join("\r\n").contains("(PROCEDURE)"));
            writeSavedStream(root, P::Tree, lines.join("\r\n").toLatin1());
            root->commit();
        }
        prompter.clear();
        ASSERT_TRUE(open(path));
        EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
        QStringList groups;
        // Only group elements are collected, each prefixed by its level in tabs.
        document->MsgTree.forEach([&groups](QvTreeNode* n) {
            if (TMsgElement::Of(n)->Kind() == meGrp)
                groups << QString(n->level(), '\t') + n->text();
        });
        EXPECT_EQ(groups, described);
        if (c.sample) {
            // For the sample, the file's own Tree stream holds the described group line after the
            // open.
            EXPECT_TRUE(OpenStream(OpenStorageFile(path), P::Tree)->readAll().contains("\t{(PROCEDURE)\r\n"));
        }
    }
}

TEST_F(ProfileDocumentTest, ACompactFixtureLoadsRebuiltAndKeepsItsEditsSavedCompact) {
    const QString path = projects + "compact.qvn";
    const QString structure = "MSH,EVN,PID,[PV1]";
    // A compact profile stores a structure text instead of a full tree.
    writeOldCompactProfile(path, structure);
    // The loader alone: the open goes on to recompute lengths, which a compact profile records as
    // differences.
    ASSERT_TRUE(document->LoadProfile(path));
    // LoadProfile alone does not set the path, and the later save needs it.
    document->ProfilePath = path;
    QvTree rebuilt;
    rebuilt.setOwnsData(true);
    // The same structure built independently and normalised like a loaded tree, to compare element
    // by element.
    ASSERT_TRUE(BuildTreeFromStructure({lib + "HL7 2-5.mcf="}, structure, rebuilt));
    NormaliseProfileTree(rebuilt, false);
    EXPECT_EQ(treeImage(document->MsgTree), treeImage(rebuilt));
    int plain = 0;
    document->MsgTree.forEach([&plain](QvTreeNode* n) {
        const TMsgElement* e = TMsgElement::Of(n);
        // Counts any node that is not marked compact or is a compact or base copy; zero means
        // every node came from the rebuild and none from stored changes.
        plain += !e->CompactProfile() || e->CompactCopy() || e->BaseCopy();
    });
    EXPECT_EQ(plain, 0);
    EXPECT_TRUE(document->CurrentHeader()->CondensedSpec());

    fieldAt(*document, "PID.3").SetUsageNote("medical record number only");
    fieldAt(*document, "EVN.4").SetOptionality(meRequired);
    // CNodes streams are named by a node's absolute index, so the two edited nodes' indexes are
    // the stream names expected after the save.
    const QString patientId = QString::number(FindNodeByPath(document->MsgTree, "PID.3")->absoluteIndex());
    const QString reason = QString::number(FindNodeByPath(document->MsgTree, "EVN.4")->absoluteIndex());
    prompter.clear();
    // Saving a compact profile asks whether to continue compact; the queued Yes keeps it compact.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    ASSERT_TRUE(document->save());
    EXPECT_EQ(prompter.messages(), QStringList{"Continue saving as Compact Profile?"});
    // Inventory items 2 and 3 are "Tree=" and "Nodes=" with empty checksums: a compact save writes
    // neither part.
    EXPECT_EQ(document->InventoryList.mid(2, 2), QStringList({"Tree=", "Nodes="}));
    {
        QvStorageRef root = OpenStorageFile(path);
        // The compact file has no "Nodes", and CNodes holds at least the two edited nodes.
        EXPECT_FALSE(root->hasElement(P::Nodes));
        QStringList changed;
        for (const QvElementStat& e : EnumStorageElements(OpenSubStorage(root, P::CNodes)))
            changed << e.name;
        EXPECT_TRUE(changed.contains(patientId) && changed.contains(reason)) << changed.join(',').toStdString();
    }

    ASSERT_TRUE(open(path));
    EXPECT_EQ(fieldAt(*document, "PID.3").UsageNote(), "medical record number only");
    EXPECT_EQ(fieldAt(*document, "EVN.4").Optionality(), meRequired);
    // The reloaded edit comes from CNodes, so the field is marked as a compact copy while the
    // profile stays compact.
    EXPECT_TRUE(fieldAt(*document, "PID.3").CompactCopy());
    EXPECT_TRUE(TMsgElement::Of(document->MsgTree.first())->CompactProfile());
    EXPECT_TRUE(document->CurrentHeader()->CondensedSpec());

    // Save Compact of a profile opened compact asks first; No saves it full.
    prompter.clear();
    // Save Compact of a profile opened compact asks again; No writes it full, with "Nodes", and
    // clears the header's compact flag.
    prompter.queueAnswer(QvPrompter::Answer::No);
    ASSERT_TRUE(saveAs("expanded.qvn", true));
    EXPECT_EQ(prompter.messages(), QStringList{"Save as Compact Profile?"});
    EXPECT_TRUE(OpenStorageFile(projects + "expanded.qvn")->hasElement(P::Nodes));
    EXPECT_FALSE(document->CurrentHeader()->CondensedSpec());
}

// "CNodes" are named by node index: a tree with a node its structure does not build would load
// back shifted, so such a tree is refused before anything changes.
TEST_F(ProfileDocumentTest, ACompactSaveOfATreeItsStructureDoesNotRebuildIsRefusedBeforeAnythingChanges) {
    struct Case {
        const char* fault;
        std::function<void(QvProfileDocument&)> edit;
    };
    const std::vector<Case> cases = {
        {"a repetition node shifts every later index", [](QvProfileDocument& d) {
             // An extra repetition node that a rebuild from the structure would not make.
             AddRepetitionNode(fieldAt(d, "PID.3").TreeNode());
         }},
        {"a removed field shifts every later index", [](QvProfileDocument& d) {
             // The field is removed from the tree and its element freed here.
             QvTreeNode* node = fieldAt(d, "PID.8").TreeNode();
             TMsgElement* element = TMsgElement::Of(node);
             d.MsgTree.remove(node);
             delete element;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        newDocument("ADT_A01", "Admit");
        c.edit(*document);
        // Files of the previous case are removed, so existence checks see only this case's saves.
        QFile::remove(projects + "full.qvn");
        QFile::remove(projects + "compact.qvn");
        ASSERT_TRUE(saveAs("full.qvn"));
        const QByteArray before = fileBytes(projects + "full.qvn");
        const QString id = document->CurrentHeader()->QVNProfileID;
        prompter.clear();
        // The compact save refuses, and the path, the identifier and the absent target file all
        // show that nothing changed.
        EXPECT_FALSE(saveAs("compact.qvn", true));
        EXPECT_EQ(prompter.messages(), QStringList{kCompactTreeDiffers});
        EXPECT_EQ(document->ProfilePath, projects + "full.qvn");
        EXPECT_EQ(document->CurrentHeader()->QVNProfileID, id);
        EXPECT_FALSE(QFileInfo::exists(projects + "compact.qvn"));
        // Into its own file too: the file stays as it was.
        prompter.clear();
        // Saving compact into the profile's own file fails the same way, and its bytes stay as the
        // full save left them.
        EXPECT_EQ(document->SaveProfile(projects + "full.qvn", true), QvSaveResult::Failed);
        EXPECT_EQ(prompter.messages(), QStringList{kCompactTreeDiffers});
        EXPECT_EQ(fileBytes(projects + "full.qvn"), before);
    }
}

namespace {

// Where two tree images part: the node's text before the line and both lines.
std::string firstDifference(const QStringList& a, const QStringList& b) {
    // node holds the last line not starting with 'f', taken to be the node text. Returns "node |
    // a-line | b-line" at the first index where the images differ, or an empty string. value()
    // gives an empty string past a list's end, so a longer image differs at its first extra line.
    QString node;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size() && !a.at(i).startsWith(u'f'))
            node = a.at(i);
        if (a.value(i) != b.value(i))
            return (node + " | " + a.value(i) + " | " + b.value(i)).toStdString();
    }
    return {};
}

}  // namespace

// The shipped full sample, edited, saved compact and opened again: every edit comes back from
// "CNodes" over the rebuilt tree. Each edit is of a kind the attribute comparison of the library
// check does not see or that a lost "CNodes" entry would drop.
TEST_F(ProfileDocumentTest, AnEditedFullProfileSavedCompactOpensEqualElementByElement) {
    const QString path = projects + "sample.qvn";
    ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", path));
    ASSERT_TRUE(open(path));
    // The shipped sample is a full profile, so the first save below turns it compact.
    ASSERT_FALSE(document->CurrentHeader()->CondensedSpec());
    // A mix of edits: optionality, length, name, notes and value source.
    fieldAt(*document, "PID.3").SetOptionality(meRequired);
    fieldAt(*document, "PID.8").SetOptionality(meNotUsed);
    fieldAt(*document, "EVN.2").SetLength(12);
    fieldAt(*document, "PID.7").SetName("Birth Moment");
    fieldAt(*document, "PID.3").SetUsageNote("medical record number first");
    fieldAt(*document, "PID.11").SetDesignNote("home address only");
    TMEField& family = fieldAt(*document, "PID.5.1.1");
    family.ValueSource().SetVSExample("Smith");
    family.ValueSource().SetVSRegExp("^[A-Z][a-z]+$");
    family.ValueSource().SetVSFixedValue(true);

    ASSERT_TRUE(saveAs("compact.qvn", true));
    // The save normalised the tree: the renamed node shows its new name.
    const QStringList edited = treeImage(document->MsgTree);
    ASSERT_EQ(fieldAt(*document, "PID.7").TreeNode()->text(), "Birth Moment");
    const QString compact = projects + "compact.qvn";
    EXPECT_EQ(document->InventoryList.mid(2, 2), QStringList({"Tree=", "Nodes="}));
    EXPECT_TRUE(document->CurrentHeader()->CondensedSpec());
    ASSERT_TRUE(open(compact));
    EXPECT_TRUE(document->CurrentHeader()->CondensedSpec());
    EXPECT_TRUE(TMsgElement::Of(document->MsgTree.first())->CompactProfile());
    // The failure message is the first difference between the two images.
    EXPECT_TRUE(treeImage(document->MsgTree) == edited) << firstDifference(treeImage(document->MsgTree), edited);

    // Saved compact again, now as a compact profile, it still opens equal.
    prompter.clear();
    // The profile is now compact, so a plain save asks whether to continue compact; Yes keeps it
    // compact.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    ASSERT_TRUE(document->save());
    ASSERT_TRUE(open(compact));
    EXPECT_TRUE(treeImage(document->MsgTree) == edited) << firstDifference(treeImage(document->MsgTree), edited);

    if (runPython("import olefile").exitCode != 0)
        GTEST_SKIP() << "python3-olefile is not installed";
    // The script lists the top-level names and counts the entries under "CNodes/".
    const PythonRun python = runPython(QStringLiteral("import olefile,sys\n"
                                                      "o=olefile.OleFileIO(sys.argv[1])\n"
                                                      "names=['/'.join(e) for e in o.listdir(storages=True)]\n"
                                                      "print(','.join(sorted(n for n in names if '/' not in n)))\n"
                                                      "print(len([n for n in names if n.startswith('CNodes/')]))\n"),
                                       {compact});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QStringList out = python.out.split('\n');
    EXPECT_TRUE(out.value(0).split(',').contains("CNodes")) << out.value(0).toStdString();
    // The compact file has CNodes and neither Tree nor Nodes.
    EXPECT_FALSE(out.value(0).split(',').contains("Tree")) << out.value(0).toStdString();
    EXPECT_FALSE(out.value(0).split(',').contains("Nodes")) << out.value(0).toStdString();
    EXPECT_GT(out.value(1).toInt(), 0);
}

// A compact save into a file an earlier full save wrote: its "Tree" and "Nodes" would make the
// loader read the file as full, from the old tree.
TEST_F(ProfileDocumentTest, ACompactSaveIntoAFullProfileFileLeavesNoFullTreeBehind) {
    const QString path = projects + "sample.qvn";
    ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", path));
    ASSERT_TRUE(open(path));
    // The copied sample has a "Nodes" part before the save.
    ASSERT_TRUE(OpenStorageFile(path)->hasElement(P::Nodes));
    fieldAt(*document, "PID.3").SetUsageNote("saved compact in place");
    const QStringList edited = treeImage(document->MsgTree);
    // The compact save into the same file removes the full tree's "Tree" and "Nodes" and writes
    // "CNodes".
    ASSERT_EQ(document->SaveProfile(path, true), QvSaveResult::Saved);
    {
        QvStorageRef root = OpenStorageFile(path);
        EXPECT_FALSE(root->hasElement(P::Nodes));
        EXPECT_FALSE(root->hasElement(P::Tree));
        EXPECT_TRUE(root->hasElement(P::CNodes));
    }
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(document->CurrentHeader()->CondensedSpec());
    // The reopened file reads as compact and equals the edited tree.
    EXPECT_TRUE(treeImage(document->MsgTree) == edited) << firstDifference(treeImage(document->MsgTree), edited);
}

TEST_F(ProfileDocumentTest, ASaveThatFailsHalfWayKeepsTheFile) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    const QByteArray before = fileBytes(path);
    fieldAt(*document, "PID.3").SetUsageNote("an edit that is never saved");
    // A hook called before each node is written; throwing a storage error at node 40 stops the
    // save part way through.
    document->BeforeNodeWrite = [](int index) {
        if (index == 40)
            throw QvStorageError(int(QvStorageCode::WriteFault), "write fault");
    };
    prompter.clear();
    EXPECT_FALSE(document->save());
    // The save returns false, shows one message, "40", and leaves the file byte for byte as it
    // was.
    EXPECT_EQ(prompter.messages(), QStringList{"40"});
    EXPECT_EQ(fileBytes(path), before);

    document->BeforeNodeWrite = nullptr;
    ASSERT_TRUE(open(path));
    // Reopened without the hook, the unsaved note is absent.
    EXPECT_TRUE(fieldAt(*document, "PID.3").UsageNote().isEmpty());
}

TEST_F(ProfileDocumentTest, ASaveAsThatFailsKeepsThePathAndTheIdentifier) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    const QString id = document->CurrentHeader()->QVNProfileID;
    // The registry text, which must not change when a Save As fails.
    const QString registry = settings.ProfileDiretory;
    document->BeforeNodeWrite = [](int index) {
        if (index == 40)
            throw QvStorageError(int(QvStorageCode::WriteFault), "write fault");
    };
    prompter.clear();
    EXPECT_FALSE(saveAs("other.qvn"));
    EXPECT_EQ(prompter.messages(), QStringList{"40"});
    // No target file is left, and path, header file, identifier and registry are as before.
    EXPECT_FALSE(QFileInfo::exists(projects + "other.qvn"));
    EXPECT_EQ(document->ProfilePath, path);
    EXPECT_EQ(document->CurrentHeader()->ProfileFile, path);
    EXPECT_EQ(document->CurrentHeader()->QVNProfileID, id);
    EXPECT_EQ(settings.ProfileDiretory, registry);

    // Once the write works, the profile takes the new name and a new identifier.
    document->BeforeNodeWrite = nullptr;
    ASSERT_TRUE(saveAs("other.qvn"));
    EXPECT_EQ(document->ProfilePath, projects + "other.qvn");
    EXPECT_EQ(document->CurrentHeader()->ProfileFile, projects + "other.qvn");
    // The successful Save As moves the path and gives a new identifier.
    EXPECT_NE(document->CurrentHeader()->QVNProfileID, id);
}

TEST_F(ProfileDocumentTest, SaveWithoutAFileOfItsOwnIsLeftToSaveAs) {
    newDocument("ADT_A01", "Admit");
    prompter.clear();
    // A new document has no file of its own, so save returns false at once, with no prompt and no
    // file written.
    EXPECT_FALSE(document->savesInPlace());
    EXPECT_FALSE(document->save());
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_TRUE(QDir(projects).entryList({"*.qvn"}, QDir::Files).isEmpty());

    // A header without its required items is refused first, naming them.
    document->CurrentHeader()->MsgType.clear();
    // A missing message type is reported first, in one message listing the missing fields.
    EXPECT_FALSE(document->save());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().startsWith("The following required fields are missing:"));
}

TEST_F(ProfileDocumentTest, TheValidationSnapshotRegistersNothingAndKeepsTheIdentifier) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    const QString registry = settings.ProfileDiretory;
    const QString id = document->CurrentHeader()->QVNProfileID;
    // The registry holds the profile's "id=path" entry.
    ASSERT_TRUE(registry.contains(id + '=' + path));

    // The snapshot is a ".tmp" storage file whose name starts "val"; taking it changes neither the
    // registry nor the identifier.
    document->SaveProfileSnapshot();
    const QString snapshot = settings.ValidationSnapshotFile;
    EXPECT_TRUE(snapshot.endsWith(".tmp")) << snapshot.toStdString();
    EXPECT_TRUE(QFileInfo(snapshot).fileName().startsWith("val"));
    EXPECT_TRUE(IsStorageFile(snapshot));
    EXPECT_EQ(settings.ProfileDiretory, registry);
    EXPECT_EQ(document->CurrentHeader()->QVNProfileID, id);

    // Restoring brings the tree back with the same file, identifier and registry.
    EXPECT_TRUE(document->RestoreProfileSnapshot());
    EXPECT_EQ(document->CurrentHeader()->ProfileFile, path);
    EXPECT_EQ(document->CurrentHeader()->QVNProfileID, id);
    EXPECT_EQ(settings.ProfileDiretory, registry);
    EXPECT_FALSE(document->MsgTree.isEmpty());

    // Without a snapshot there is nothing to restore.
    QFile::remove(snapshot);
    // With the snapshot file deleted, restore returns false and clears the stored snapshot name.
    EXPECT_FALSE(document->RestoreProfileSnapshot());
    EXPECT_TRUE(settings.ValidationSnapshotFile.isEmpty());
}

TEST_F(ProfileDocumentTest, SaveAsToANewNameGivesANewIdentifier) {
    newDocument("ADT_A01", "Admit");
    // A new document already has an identifier, and the first Save As replaces it.
    const QString fresh = document->CurrentHeader()->QVNProfileID;
    ASSERT_TRUE(saveAs("first.qvn"));
    const QString first = document->CurrentHeader()->QVNProfileID;
    EXPECT_NE(first, fresh);  // also for a new profile
    ASSERT_TRUE(saveAs("second.qvn"));
    EXPECT_NE(document->CurrentHeader()->QVNProfileID, first);
    // A profile derived from a captured message, not registered yet, keeps its identifier.
    document->ProfilePath = kNewProfilePlaceholder;
    // A fixed identifier, so the one after the save can be compared with it.
    document->CurrentHeader()->QVNProfileID = "5E1F0C2A-7D3B-4E8F-9A61-0B2C3D4E5F60";
    const QString derived = document->CurrentHeader()->QVNProfileID;
    ASSERT_TRUE(saveAs("third.qvn"));
    EXPECT_EQ(document->CurrentHeader()->QVNProfileID, derived);
}

TEST_F(ProfileDocumentTest, LoadingAskedToApplyTheCardinalityRules) {
    newDocument("ADT_A01", "Admit");
    // The header is saved with the cardinality rules set to be ignored.
    document->CurrentHeader()->SetIgnoreCardinalityRules(true);
    ASSERT_TRUE(saveAs("loose.qvn"));
    prompter.clear();
    // The open asks whether to apply the rules, and the queued No keeps them ignored in document
    // and header.
    prompter.queueAnswer(QvPrompter::Answer::No);
    ASSERT_TRUE(open(projects + "loose.qvn"));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().startsWith("This profile does not adhere to QVN cardinality rules, but\r"));
    EXPECT_TRUE(document->IgnoreCardinalityRules);
    EXPECT_TRUE(document->CurrentHeader()->IgnoreCardinalityRules());

    // Where nobody answers, nothing is asked and the profile keeps its rule.
    document->askToApplyCardinalityRules = false;
    prompter.clear();
    ASSERT_TRUE(open(projects + "loose.qvn"));
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_TRUE(document->CurrentHeader()->IgnoreCardinalityRules());
}

// ---- damaged files ------------------------------------------------------------------------------------------

TEST_F(ProfileDocumentTest, ADamagedFileOpensNothingAndSaysWhichFileAndWhy) {
    const QString path = projects + "damaged.qvn";
    // Each damage row damages a fresh save and returns the messages it expects; the open must fail
    // with them and leave the tree empty.
    for (const ProfileDamage& row : profileDamages()) {
        SCOPED_TRACE(row.fault);
        newDocument("ADT_A01", "Admit");
        QFile::remove(path);
        ASSERT_TRUE(saveAs("damaged.qvn"));
        const QStringList expected = row.apply(path);
        prompter.clear();
        EXPECT_FALSE(open(path));
        expectDamageMessages(row, expected, prompter.messages());
        EXPECT_TRUE(document->MsgTree.isEmpty());
    }
}

// Parts read beside the tree: each failure names its part and the file, and nothing opens.
TEST_F(ProfileDocumentTest, APartThatCannotBeReadIsNamedWithTheFile) {
    struct Case {
        const char* fault;
        std::function<void(const QvStorageRef& root)> damage;
        // The message holds %1 for the damaged file's path.
        QString message;  // %1: the file
    };
    const Case cases[] = {
        {"no header", [](const QvStorageRef& root) { DeleteStorageElement(root, P::MsgStats); },
         "Error restoring message def: MsgStats could not be found.\roperating on:MsgStats\rFile: %1"},
        {"a value repository line two levels below the line before it",
         [](const QvStorageRef& root) { CreateStream(root, P::ValueRepository)->write("PID.5.1\r\n\t\tSmith\r\n"); },
         "Error restoring message def: Outline line 2: \"Smith\" is 2 levels below the line before it (level 2 after "
         "level 0; one level deeper at most)\roperating on:ValueRepository\rFile: %1"},
        {"a relation line two levels below the line before it",
         [](const QvStorageRef& root) {
             CreateStream(root, P::MEValRelate)->write("PID.3 - Patient Identifier List\r\n\t\tMRN\r\n");
         },
         "Error restoring message def: Outline line 2: \"MRN\" is 2 levels below the line before it (level 2 after "
         "level 0; one level deeper at most)\roperating on:MEValRelate\rFile: %1"},
    };
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString saved = projects + "adt.qvn";
    const QString path = projects + "damaged.qvn";
    // Each case copies the intact save again, so damages do not accumulate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(saved, path));
        // The damage runs on a root that is released at the end of the statement, before the open.
        c.damage(OpenStorageFile(path));
        prompter.clear();
        EXPECT_FALSE(open(path));
        // Exactly one message per failure, naming the part and the file.
        EXPECT_EQ(prompter.messages(), QStringList{c.message.arg(path)});
    }
}

namespace {

// Changes one byte of a stream where a letter follows key "=": the letter changes its case, so
// the part still reads but no longer matches its checksum.
void changeLetterAfter(const QvStorageRef& storage, const QString& stream, const QByteArray& key) {
    // The whole stream is read, one byte changed, and written back over it at the same length.
    TOleStreamPtr s = OpenStream(storage, stream);
    QByteArray bytes = s->readAll();
    // The byte right after "key=". If key is missing, indexOf returns -1 and at equals key.size(),
    // which the next check rejects; for "fName" that is -1 + 5 + 1 = 5.
    const qsizetype at = bytes.indexOf(key + '=') + key.size() + 1;
    ASSERT_GT(at, key.size()) << key.constData();
    ASSERT_TRUE(QChar(bytes.at(at)).isLetter()) << key.constData();
    // XOR with 0x20 swaps an ASCII letter's case, so 'M' (0x4D) becomes 'm' (0x6D).
    bytes[at] = char(bytes.at(at) ^ 0x20);
    s->seek(0);
    s->write(bytes);
}

const QString kDamageNotice =
    QStringLiteral("The profile file may be damaged: the stored checksums of %1 do not match their content.");

}  // namespace

TEST_F(ProfileDocumentTest, PartsThatNoLongerMatchTheirStoredChecksumsOpenWithOneNotice) {
    struct Case {
        const char* fault;
        std::function<void(const QvStorageRef& root)> change;
        // The parts the notice names, joined by ", ", or empty when no notice is expected.
        QString parts;  // named in the notice; empty: no notice
    };
    const Case cases[] = {
        {"an intact profile: no notice", [](const QvStorageRef&) {}, ""},
        {"one node stream changed by a byte",
         [](const QvStorageRef& root) { changeLetterAfter(OpenSubStorage(root, P::Nodes), "5", "fName"); }, "Nodes"},
        {"the header changed by a byte",
         [](const QvStorageRef& root) { changeLetterAfter(root, P::MsgStats, "fSpecName"); }, "MsgStats"},
        {"the outline and a node stream changed: both, in the inventory's order",
         [](const QvStorageRef& root) {
             changeLetterAfter(OpenSubStorage(root, P::Nodes), "0", "fDescription");
             TOleStreamPtr tree = OpenStream(root, P::Tree);
             QByteArray bytes = tree->readAll();
             bytes[0] = char(bytes.at(0) ^ 0x20);  // "MSH" becomes "mSH"
             tree->seek(0);
             tree->write(bytes);
         },
         "Tree, Nodes"},
        {"a listed library list gone from the directory is not named",
         [](const QvStorageRef& root) { DeleteStorageElement(root, P::ConformanceFiles); }, "ConformanceFiles"},
        {"a listed value repository gone from the directory is not named",
         [](const QvStorageRef& root) { DeleteStorageElement(root, P::ValueRepository); }, "ValueRepository"},
        // The open copies the diagrams without reading them, so it does not check them.
        {"a part the open does not read changed: not checked",
         [](const QvStorageRef& root) {
             CreateStream(OpenSubStorage(root, P::Diagrams), "Use case 1")->write("shapes");
         },
         ""},
    };
    const QString path = projects + "changed.qvn";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        newDocument("ADT_A01", "Admit");
        // A repository entry kept with the profile, so a ValueRepository part is saved and listed.
        document->ValueRepository.addChild(document->ValueRepository.addChild(nullptr, "PID.5.1"), "Smith");
        document->repositoryWithProfile = true;
        QFile::remove(path);
        ASSERT_TRUE(saveAs("changed.qvn"));
        {
            QvStorageRef root = OpenStorageFile(path);
            c.change(root);
        }
        const QByteArray before = fileBytes(path);
        document->discard(false);
        prompter.clear();
        // LoadProfile alone, without finishOpen, so nothing after the load rewrites the file and
        // the bytes check means something.
        ASSERT_TRUE(document->LoadProfile(path));
        EXPECT_EQ(prompter.messages(), c.parts.isEmpty() ? QStringList() : QStringList{kDamageNotice.arg(c.parts)});
        EXPECT_EQ(fileBytes(path), before);  // the check changes nothing on disk
        // The notice does not stop the load: the tree is loaded in full.
        EXPECT_GT(document->MsgTree.count(), 100);
    }
}

TEST_F(ProfileDocumentTest, ACompactProfileWhoseStoredElementChangedOpensWithANotice) {
    const QString path = projects + "compact.qvn";
    writeOldCompactProfile(path, "MSH,EVN,PID,[PV1]");
    ASSERT_TRUE(document->LoadProfile(path));
    document->ProfilePath = path;
    fieldAt(*document, "PID.3").SetUsageNote("medical record number only");
    // The CNodes stream name of the edited field.
    const QString patientId = QString::number(FindNodeByPath(document->MsgTree, "PID.3")->absoluteIndex());
    // Yes keeps the save compact.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    ASSERT_TRUE(document->save());

    prompter.clear();
    // Reopened untouched, the file gives no notice.
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
    // Flips the case of the first letter of the stored note in PID.3's CNodes stream.
    changeLetterAfter(OpenSubStorage(OpenStorageFile(path), P::CNodes), patientId, "fUsageNote");
    ASSERT_TRUE(open(path));
    EXPECT_EQ(prompter.messages(), QStringList{kDamageNotice.arg("CNodes")});
    // The load still uses the changed stream, so the note now begins with a capital letter.
    EXPECT_EQ(fieldAt(*document, "PID.3").UsageNote(), "Medical record number only");
}

// A compact profile whose structure text cannot be rebuilt names the file and the reader's reason;
// the reason used to be shown alone.
TEST_F(ProfileDocumentTest, ACompactProfileThatCannotBeRebuiltNamesTheFileAndTheCause) {
    const QString path = projects + "compact.qvn";
    // The structure text has an unclosed "[".
    writeOldCompactProfile(path, "MSH,[PID");
    EXPECT_FALSE(document->LoadProfile(path));
    // Two messages: the reader's reason with the structure text and the file, then the general
    // failure.
    EXPECT_EQ(prompter.messages(),
              QStringList({"Error restoring message def: Mismatched expression delimeter detected:\rMSH,[PID\r"
                           "Invalid Message\roperating on:MsgStats\rFile: " + path,
                           "Unable to restore message definition"}));
}

TEST_F(ProfileDocumentTest, TheDamageNoticeAlsoGoesToTheDebugLog) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("changed.qvn"));
    const QString path = projects + "changed.qvn";
    changeLetterAfter(OpenSubStorage(OpenStorageFile(path), P::Nodes), "5", "fName");
    const QString previous = QDir::currentPath();
    // The log is expected in the current directory, so the test moves there while logging and
    // moves back afterwards.
    QDir::setCurrent(dir.path());
    StartDebugLog("test");
    QvDebugLog::setEnabled(true);
    const bool loaded = open(path);
    QvDebugLog::setEnabled(false);
    QDir::setCurrent(previous);
    ASSERT_TRUE(loaded);
    const QStringList log = QvFiles::readTextLines(dir.filePath("QVNDebugLog.log"));
    // The lines after the log's first six are exactly the warning with the notice and the file.
    EXPECT_EQ(log.mid(6), QStringList{"*** WARNING: " + kDamageNotice.arg("Nodes") + " File: " + path});
}

TEST_F(ProfileDocumentTest, AHeaderTheLoadRewritesIsNoDamageAtTheNextOpen) {
    // Saved without an encoding, which a load makes "ER7"; unknown to this installation's
    // registry, whose first load of the file registers it and rewrites the header with it.
    newDocument("ADT_A01", "Admit");
    // Cleared so that the load has to supply the encoding.
    document->CurrentHeader()->EncodeList.clear();
    ASSERT_TRUE(saveAs("shared.qvn"));
    const QString path = projects + "shared.qvn";
    const QByteArray saved = OpenStream(OpenStorageFile(path), P::MsgStats)->readAll();
    // An empty registry makes the file unknown, so the first open registers it and rewrites its
    // header.
    settings.ProfileDiretory.clear();
    ASSERT_TRUE(open(path));
    // The header stream changed on the first open.
    ASSERT_NE(OpenStream(OpenStorageFile(path), P::MsgStats)->readAll(), saved);  // what makes the row fail
    // The second open raises no notice, so the rewritten header matches its stored checksum.
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
}

// ---- value repository, relations, carried parts -----------------------------------------------------------

TEST_F(ProfileDocumentTest, TheValueRepositoryIsTheDefaultOneUnlessTheProfileKeepsItsOwn) {
    const QString defaultFile = lib + "Values.txt";
    {
        QFile file(defaultFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One element path line and two values below it: three repository nodes.
        file.write("PID.5.1\r\n\tSmith\r\n\tJones\r\n");
    }
    QStringList& options = generation.Values;
    // The default repository option is pointed at this file.
    options[QvText::indexOfName(options, QvGenerationOptions::kDefaultRepository)] =
        QvGenerationOptions::kDefaultRepository + "=" + defaultFile;
    const QString withDefault = "Element Value Repository: Values.txt";

    newDocument("ADT_A01", "Admit");
    EXPECT_EQ(document->ValueRepositoryCaption, withDefault);
    ASSERT_EQ(document->ValueRepository.count(), 3);
    // The index has one entry per element path, with its values below it.
    EXPECT_EQ(document->ValueRepositoryIndex.Count(), 1);  // the element path, its values below it

    // Kept with the profile: the file's own repository comes back as the local one.
    document->ValueRepository.addChild(document->ValueRepository.first(), "Miller");
    document->repositoryWithProfile = true;
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    ASSERT_TRUE(open(path));
    EXPECT_EQ(document->ValueRepositoryCaption, "Element Value Repository [LOCAL]");
    EXPECT_TRUE(document->repositoryWithProfile);
    EXPECT_EQ(document->ValueRepository.count(), 4);
    EXPECT_EQ(document->ValueRepositoryIndex.Count(), 1);

    // Removed from the profile: the next open falls back on the default repository.
    document->repositoryRemoved = true;
    ASSERT_TRUE(document->save());
    EXPECT_TRUE(document->InventoryList.contains("ValueRepository="));
    EXPECT_FALSE(OpenStorageFile(path)->hasElement(P::ValueRepository));
    // The next open falls back on the default repository and clears both flags.
    ASSERT_TRUE(open(path));
    EXPECT_EQ(document->ValueRepositoryCaption, withDefault);
    EXPECT_FALSE(document->repositoryWithProfile);
    EXPECT_FALSE(document->repositoryRemoved);
    EXPECT_EQ(document->ValueRepository.count(), 3);
}

TEST_F(ProfileDocumentTest, RelationsAndCarriedPartsComeWithTheProfileAndGoBackWithIt) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    {
        // Written by windows the program does not have yet: a data link tree and a relation.
        QvStorageRef root = OpenStorageFile(path);
        // Parts written straight into the file, for the open to carry or read.
        CreateStream(root, P::DataTree)->write("Database\r\n\tpatients\r\n");
        CreateStream(root, P::MEValRelate)->write("PID.3 - Patient Identifier List\r\n\tMRN\r\n");
        root->commit();
    }
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(document->CarriedParts.Holds(P::DataTree));
    // Two relation nodes, the element line and its value line; the first holds the PID.3 element.
    ASSERT_EQ(document->ValueRelations.count(), 2);
    EXPECT_EQ(document->ValueRelations.first()->data(), TMsgElement::Of(FindNodeByPath(document->MsgTree, "PID.3")));

    fieldAt(*document, "PID.3").SetUsageNote("kept beside its relation");
    // The save is passed the header's compact flag, so the file stays in its current form.
    ASSERT_EQ(document->SaveProfile(path, document->CurrentHeader()->CondensedSpec()), QvSaveResult::Saved);
    QvStorageRef root = OpenStorageFile(path);
    // The carried data tree is written back byte for byte.
    EXPECT_EQ(OpenStream(root, P::DataTree)->readAll(), "Database\r\n\tpatients\r\n");
    EXPECT_TRUE(root->hasElement(P::MEValRelate));
    // The file is released before the document is discarded.
    root.reset();

    // Discarding lets the relation nodes forget the elements before the tree frees them.
    document->discard(false);
    EXPECT_TRUE(document->ValueRelations.isEmpty());
    EXPECT_FALSE(document->CarriedParts.Holds(P::DataTree));
}

// The program's data links: two tables and a named query, one field linked to three elements and
// two constants, saved, opened into fresh links and saved again without a byte changed.
TEST_F(ProfileDocumentTest, DataLinksAreReadAfterTheTreeAndWrittenAgainByteEqual) {
    QStringList constantList{"Sending Facility=LAB"}, constantNames{"SENDING FACILITY"};
    auto links = std::make_unique<QvDataLinks>();
    // The constants list and names with the field and component separators.
    links->Constants = {&constantList, &constantNames, "|", "^~\\&"};
    // The handler is registered before the document is created, so it takes part in the saves and
    // loads below.
    document->addPartHandler(links.get());
    newDocument("ADT_A01", "Admit");
    QvDataLinks::FillConstantNodes(links->Dsel, links->Constants);
    // Adds a data node whose name, level and value the link code reads; the node data is allocated
    // here and handed to the tree.
    const auto add = [&](QvTreeNode* parent, const QString& text, int level, const QString& value = {}) {
        auto* data = new TDataNode;
        data->Name = text;
        data->Level = level;
        data->Value = value;
        return links->Dsel.addChild(parent, text, data);
    };
    // An alias "Links" with two data sets, patients holding NAME and visits holding ward.
    QvTreeNode* alias = add(nullptr, "Links", 0);
    QvTreeNode* name = add(add(alias, "patients", 1), "NAME", 2, "Ann");
    QvTreeNode* ward = add(add(alias, "visits", 1), "ward", 2, "W1");
    links->Queries << QStringLiteral("recent=SELECT * FROM visits\x7fLinks");
    // Adding the constant selects its new node, which is then linked to PID.25.
    ASSERT_TRUE(links->AddNamedConstant("Ward Code", "W9", true, 0));
    QvTreeNode* wardCode = links->Dsel.selected();
    // NAME is linked three times, ward once, and two constants once each.
    const std::vector<std::pair<QString, QvTreeNode*>> linked = {
        {"PID.5.2", name}, {"PID.5.3", name}, {"PID.19", name}, {"PID.8", ward},
        {"PID.24", links->Dsel.topLevel(0)->firstChild()}, {"PID.25", wardCode}};
    for (const auto& [path, dataNode] : linked) {
        document->MsgTree.setSelected(FindNodeByPath(document->MsgTree, path));
        links->Dsel.setSelected(dataNode);
        // Each link needs the element and the data node selected first, and must return a
        // non-empty link.
        ASSERT_FALSE(links->LinkElementToData(document->MsgTree, false).link.isEmpty()) << path.toStdString();
    }
    // A node linked more than once gets extra link children; NAME's second child is "NAME(3)" for
    // its third link.
    EXPECT_EQ(name->imageIndex(), QvDataImage::FieldWithExtraLinks);
    ASSERT_EQ(name->childCount(), 2);
    EXPECT_EQ(name->child(1)->text(), "NAME(3)");
    EXPECT_EQ(name->child(1)->imageIndex(), QvDataImage::ExtraLinkNode);
    ASSERT_TRUE(saveAs("links.qvn"));
    const QString path = projects + "links.qvn";
    // The stored parts as hex: the data tree, then every stream of DataNodes and Queries.
    const auto parts = [&] {
        QStringList lines;
        QvStorageRef root = OpenStorageFile(path);
        lines << QString::fromLatin1(OpenStream(root, P::DataTree)->readAll().toHex());
        for (const QString& storage : {P::DataNodes, P::Queries}) {
            QvStorageRef sub = OpenSubStorage(root, storage);
            for (const QvElementStat& stat : sub->elements())
                lines << storage + '/' + stat.name + '=' + QString::fromLatin1(OpenStream(sub, stat.name)->readAll().toHex());
        }
        return lines;
    };
    // Each linked element's value source flattened to one line, to compare the links after
    // reloading.
    const auto sources = [&] {
        QStringList lines;
        for (const auto& [elementPath, dataNode] : linked) {
            const TValueSource& vs = fieldAt(*document, elementPath).ValueSource();
            lines << QStringList{elementPath, QString::number(vs.VSValued), QString::number(vs.VSType), vs.VSDBName,
                                 vs.VSDataSetName, QString::number(vs.VSDataSetType), vs.VSFieldName, vs.VSFieldAlias,
                                 vs.VSConstantValue, QString::number(vs.VSLinkIndex()), vs.VSExample()}
                         .join('|');
        }
        return lines;
    };
    const QStringList written = parts();
    const QStringList linkedSources = sources();
    // One data tree, six link streams and one query stream.
    EXPECT_EQ(written.size(), 1 + 6 + 1);
    // The second linked element records the node as "NAME(2)".
    EXPECT_TRUE(linkedSources[1].contains("|NAME(2)|NAME|")) << linkedSources[1].toStdString();

    auto again = std::make_unique<QvDataLinks>();
    again->Constants = links->Constants;
    // The first handler is swapped for a fresh one, so the open has to rebuild the links from the
    // file.
    document->removePartHandler(links.get());
    document->addPartHandler(again.get());
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
    EXPECT_EQ(again->Dsel.outlineLines(), links->Dsel.outlineLines());
    EXPECT_EQ(sources(), linkedSources);
    fieldAt(*document, "PID.3").SetUsageNote("a change to save");
    ASSERT_TRUE(document->save());
    // Saved again after an unrelated edit, every link part is byte for byte the same.
    EXPECT_EQ(parts(), written);

    // Another reader of compound files lists the three parts and every link stream.
    if (runPython("import olefile").exitCode != 0)
        GTEST_SKIP() << "python3-olefile is not installed";
    const PythonRun python = runPython(QStringLiteral("import olefile,sys\n"
                                                      "o=olefile.OleFileIO(sys.argv[1])\n"
                                                      "names=['/'.join(e) for e in o.listdir()]\n"
                                                      "print(len([n for n in names if n.startswith('DataNodes/')]))\n"
                                                      "print(','.join(n for n in sorted(names) if n.startswith('Q') or n=='DataTree'))\n"),
                                       {path});
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QStringList out = python.out.split('\n');
    // Six DataNodes streams, and besides them only DataTree and the one query.
    EXPECT_EQ(out.value(0), "6");
    EXPECT_EQ(out.value(1), "DataTree,Queries/recent");
    // Removed so the document keeps no pointer to the links once they are freed at the test's end.
    document->removePartHandler(again.get());
}

// A part of a subsystem the engine does not know, kept through a handler: one stream.
class SketchParts : public QvProfilePartHandler {
public:
    // Bytes of a single "Sketches" stream, read and written as they are.
    QByteArray sketch;
    QStringList partNames() const override { return {"Sketches"}; }
    void readParts(const QvStorageRef& root, QvTree&, QvReadChecksums& sums) override {
        // A missing stream reads as empty. The bytes are added to the checksums, so the load
        // checks this part against the inventory like the engine's own.
        sketch = root->hasElement("Sketches") ? OpenStream(root, "Sketches")->readAll() : QByteArray();
        sums.addStream("Sketches", sketch);
    }
    QStringList writeParts(const QvStorageRef& root) const override {
        CreateStream(root, "Sketches")->write(sketch);
        // The returned line goes into the inventory with the stream's checksum.
        return {"Sketches=" + QvChecksums::bytesChecksum(sketch)};
    }
};

// Handlers' parts, the data links among them, go through their handlers with their checksums in
// the inventory; carried reviews and the diagram store's diagrams keep every byte beside them.
TEST_F(ProfileDocumentTest, PartHandlersReadAndWriteTheirPartsBesideCarriedOnes) {
    QStringList constantList, constantNames;
    QvDataLinks links;
    links.Constants = {&constantList, &constantNames, "|", "^~\\&"};
    links.Queries << QStringLiteral("recent=SELECT * FROM visits\x7fLinks");
    SketchParts sketches;
    sketches.sketch = "first draft";
    // The data links are registered before the sketches.
    document->addPartHandler(&links);
    document->addPartHandler(&sketches);
    newDocument("ADT_A01", "Admit");
    QvDataLinks::FillConstantNodes(links.Dsel, links.Constants);
    {
        QvStorageRef store = OpenStorageFile(document->DiagramStore);
        // A diagram written into the document's diagram store, which the save copies into the
        // file.
        CreateStream(store->createStorage(P::Diagrams), "Use case 1")->write("shapes");
        store->commit();
    }
    ASSERT_TRUE(saveAs("parts.qvn"));
    const QString path = projects + "parts.qvn";
    // The handler's inventory line is the second to last, with the checksum of "first draft".
    EXPECT_EQ(document->InventoryList.value(document->InventoryList.size() - 2),
              "Sketches=" + QvChecksums::bytesChecksum("first draft"));
    EXPECT_TRUE(document->InventoryList.contains("Queries=" + StorageChecksum(OpenSubStorage(OpenStorageFile(path), P::Queries))));
    {
        QvStorageRef root = OpenStorageFile(path);
        // A part no handler claims, added after the save, so the open has to carry it.
        CreateStream(root->createStorage(P::Reviews), "Review 1")->write("looks right");
        root->commit();
    }
    const auto parts = [&] {
        QStringList lines;
        QvStorageRef root = OpenStorageFile(path);
        lines << QString::fromLatin1(OpenStream(root, "Sketches")->readAll());
        for (const QString& storage : {P::Queries, P::Reviews, P::Diagrams}) {
            QvStorageRef sub = OpenSubStorage(root, storage);
            for (const QvElementStat& stat : sub->elements())
                lines << storage + '/' + stat.name + '=' + QString::fromLatin1(OpenStream(sub, stat.name)->readAll().toHex());
        }
        return lines;
    };
    const QStringList written = parts();
    // One sketch, one query, one review and one diagram.
    ASSERT_EQ(written.size(), 4);

    QvDataLinks linksAgain;
    linksAgain.Constants = links.Constants;
    SketchParts sketchesAgain;
    // The handlers are swapped for fresh ones before the open.
    for (QvProfilePartHandler* handler : std::initializer_list<QvProfilePartHandler*>{&links, &sketches})
        document->removePartHandler(handler);
    document->addPartHandler(&linksAgain);
    document->addPartHandler(&sketchesAgain);
    prompter.clear();
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
    EXPECT_EQ(sketchesAgain.sketch, "first draft");
    EXPECT_EQ(linksAgain.Queries, links.Queries);
    EXPECT_TRUE(document->CarriedParts.Holds(P::Reviews));
    // Queries belong to the data links handler, so they are not among the carried parts.
    EXPECT_FALSE(document->CarriedParts.Holds(P::Queries)) << "claimed by the data links";
    fieldAt(*document, "PID.3").SetUsageNote("a change to save");
    ASSERT_TRUE(document->save());
    // After the save every part comes back byte for byte, carried ones included.
    EXPECT_EQ(parts(), written);

    // The handler's part is checked against the inventory like the engine's own.
    {
        QvStorageRef root = OpenStorageFile(path);
        // The sketch is changed without updating the inventory.
        CreateStream(root, "Sketches")->write("second draft");
        root->commit();
    }
    document->discard(false);
    prompter.clear();
    ASSERT_TRUE(document->LoadProfile(path));
    // The load raises the damage notice naming the handler's part.
    EXPECT_EQ(prompter.messages(), QStringList{kDamageNotice.arg("Sketches")});
    document->removePartHandler(&linksAgain);
    document->removePartHandler(&sketchesAgain);
}

// ---- new and discard --------------------------------------------------------------------------------------

TEST_F(ProfileDocumentTest, NewStartsADocumentWithItsOwnDiagramStoreThatDiscardRemoves) {
    int datatypeLists = 0;
    // Counts how often the data type list is reported as changed.
    document->hooks.datatypesChanged = [&datatypeLists] { ++datatypeLists; };
    // A new document gets a header with an identifier, ER7 encoding, the default library and a
    // diagram store file, and no path.
    document->newDocument();
    ASSERT_TRUE(document->CurrentHeader());
    EXPECT_FALSE(document->CurrentHeader()->QVNProfileID.isEmpty());
    EXPECT_EQ(document->CurrentHeader()->EncodeList, "ER7");
    EXPECT_EQ(document->CurrentHeader()->HL7LkUpLib, lib + "HL7 2-5.mcf");
    EXPECT_EQ(state.ActiveLibraryList, QStringList{lib + "HL7 2-5.mcf="});
    EXPECT_EQ(datatypeLists, 1);
    EXPECT_TRUE(document->ProfilePath.isEmpty());
    const QString store = document->DiagramStore;
    EXPECT_TRUE(IsStorageFile(store));

    // A node is added so that discard has something to free.
    document->MsgTree.addChild(nullptr, "MSH", new TMEField);
    // Discard empties the tree, drops the header, and deletes the diagram store file and its name.
    document->discard(false);
    EXPECT_TRUE(document->MsgTree.isEmpty());
    EXPECT_FALSE(document->CurrentHeader());
    EXPECT_FALSE(QFileInfo::exists(store));
    EXPECT_TRUE(document->DiagramStore.isEmpty());
}

// ---- libraries --------------------------------------------------------------------------------------------

TEST_F(ProfileDocumentTest, AProfileWhoseLibrariesAreMissingFallsBackOnTheDefaultLibrary) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    {
        QvStorageRef root = OpenStorageFile(path);
        // The stored library list names a library that is not in the library folder.
        writeSavedStream(root, P::ConformanceFiles,
                         QvStorageLayer::listStreamBytes({"C:\\QVN\\Lib\\HL7 2-9.mcf={AAAA}"}));
        root->commit();
    }
    // Cleared so the open itself has to choose the libraries.
    state.ActiveLibraryList.clear();
    const QString notice = "Segment and associated data type libraries named in profile unavailable locally:\r\r"
                           "Unavailable seg lib: [QVNRoot]\\Lib\\HL7 2-9.mcf";
    struct Case {
        const char* name;
        bool quiet;
        QStringList messages;
    };
    const Case cases[] = {
        {"the notice names the missing library", false, {notice}},
        {"the developer switch leaves the notice out", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The quiet switch only decides whether the notice is shown; the fallback happens either
        // way.
        document->quietLibraryNotices = c.quiet;
        prompter.clear();
        ASSERT_TRUE(open(path));
        EXPECT_EQ(prompter.messages(), c.messages);
        // The fallback uses the default library and its data type file, and the tree loads.
        EXPECT_EQ(state.ActiveLibraryList, QStringList{lib + "HL7 2-5.mcf="});
        EXPECT_EQ(StripPath(state.ActiveDatatypeFile), "HL7 2-5 Datatypes.mdf");
        EXPECT_FALSE(document->MsgTree.isEmpty());
    }
}

TEST_F(ProfileDocumentTest, ACompactProfileWithoutItsLibrariesWarnsAndCancelAsksToClose) {
    const QString path = projects + "compact.qvn";
    writeOldCompactProfile(path, "MSH,EVN,PID,[PV1]", "C:\\QVN\\Lib\\HL7 2-9.mcf=");
    int closeRequests = 0;
    // Counts the document's requests to close.
    document->hooks.closeRequested = [&closeRequests] { ++closeRequests; };
    for (const QvPrompter::Answer answer : {QvPrompter::Answer::Ok, QvPrompter::Answer::Cancel}) {
        SCOPED_TRACE(answer == QvPrompter::Answer::Ok ? "Ok" : "Cancel");
        closeRequests = 0;
        prompter.clear();
        prompter.queueAnswer(answer);
        // Each round discards and loads again, with the queued answer for the warning.
        document->discard(false);
        // The notice is for full profiles: a compact one gets the warning, switch or not.
        document->quietLibraryNotices = true;
        ASSERT_TRUE(document->LoadProfile(path));
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(prompter.messages().first().startsWith(
            "Library files necessary to reconstruct this profile accurately are not\r"
            "available in the Library directory:\r\r     " + lib + "\r\r"));
        // Cancel asks once to close the document; Ok does not, and the tree is loaded either way.
        EXPECT_EQ(closeRequests, answer == QvPrompter::Answer::Cancel ? 1 : 0);
        EXPECT_EQ(state.ActiveLibraryList, QStringList{lib + "HL7 2-5.mcf="});  // rebuilt with the default library
        EXPECT_FALSE(document->MsgTree.isEmpty());
    }
}

// The warning says the profile is no longer compact: so says its header, after the diagram store was
// made from it, and a save writes it full.
TEST_F(ProfileDocumentTest, ACompactProfileWithALibraryMissingIsFullAsItsWarningSays) {
    const QString path = projects + "compact.qvn";
    writeOldCompactProfile(path, "MSH,EVN,PID,[PV1]", "C:\\QVN\\Lib\\HL7 2-9.mcf=");
    // Ok answers the warning, and the load goes on.
    prompter.queueAnswer(QvPrompter::Answer::Ok);
    document->discard(false);
    ASSERT_TRUE(document->DiagramStore.isEmpty());  // the load makes it, from the header
    ASSERT_TRUE(document->LoadProfile(path));
    ASSERT_FALSE(document->DiagramStore.isEmpty());
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().contains("This profile is no longer a compact profile."));
    // The header is no longer compact after the warning.
    EXPECT_FALSE(document->CurrentHeader()->CondensedSpec());
    // The save uses the header's flag, so the file is written full: "Nodes" is present and
    // "CNodes" is gone.
    ASSERT_EQ(document->SaveProfile(path, document->CurrentHeader()->CondensedSpec()), QvSaveResult::Saved);
    QvStorageRef root = OpenStorageFile(path);
    EXPECT_TRUE(root->hasElement(P::Nodes));
    EXPECT_FALSE(root->hasElement(P::CNodes));
    TMsgStats saved;
    // The stored header is read back without loading the profile, and it is not compact either.
    QvProfileFile::readHeader(root, saved);
    EXPECT_FALSE(saved.CondensedSpec());
}

// ---- what a window is told ---------------------------------------------------------------------------------

TEST_F(ProfileDocumentTest, ALoadTellsTheWindowWhatItShowsInOrder) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    const QString path = projects + "adt.qvn";
    QStringList told;
    QvProfileDocument::Hooks& hooks = document->hooks;
    // Each hook appends one word, so the order of the calls can be checked.
    hooks.headerRead = [&told](TMsgStats& header) { told << "header " + header.SpecName; };
    hooks.beforeHeaderWrite = [&told](TMsgStats&) { told << "editors"; };
    hooks.datatypesChanged = [&told] { told << "data types"; };
    // Says whether the loaded tree is reported with the document's own header.
    hooks.treeLoaded = [&told, this](const TMsgStats* header) {
        told << (header == document->CurrentHeader() ? "tree" : "other tree");
    };
    hooks.unknownDatatypesChecked = [&told](bool found) { told << (found ? "unknown types" : "no unknown types"); };
    QString shownStructure;
    hooks.structureLoaded = [&told, &shownStructure](const QString& structure) {
        told << "structure";
        shownStructure = structure;
    };
    document->discard(false);
    ASSERT_TRUE(document->LoadProfile(path));
    // The diagram store is made after the libraries, from the editors the header was shown in.
    EXPECT_EQ(told, QStringList({"header Admit", "data types", "editors", "tree", "no unknown types", "structure"}));
    EXPECT_EQ(shownStructure, StructureTextFromTree(document->MsgTree.first()));
    EXPECT_TRUE(shownStructure.startsWith("MSH,")) << shownStructure.toStdString();

    // A tree that cannot be restored is said so, then the window is told.
    {
        QvStorageRef root = OpenStorageFile(path);
        // With the outline gone the load cannot restore the tree.
        root->destroyElement(P::Tree);
        root->commit();
    }
    told.clear();
    hooks.treeNotRestored = [&told] { told << "not restored"; };
    prompter.clear();
    EXPECT_FALSE(document->LoadProfile(path));
    EXPECT_EQ(prompter.messages(),
              QStringList({"Corrupted Message File\rThe profile tree \"Tree\" is missing.\rFile: " + path,
                           "Unable to restore message definition"}));
    // After the two messages the last hook called is treeNotRestored.
    EXPECT_EQ(told.mid(told.size() - 1), QStringList{"not restored"});
}

// ---- a second document ---------------------------------------------------------------------------------------

TEST_F(ProfileDocumentTest, ASecondDocumentLoadedBesideTheFirstLeavesItIntact) {
    newDocument("ADT_A01", "Admit");
    ASSERT_TRUE(saveAs("adt.qvn"));
    newDocument("ORU_R01", "Results");
    ASSERT_TRUE(saveAs("oru.qvn"));
    // The first document ends with the ADT profile opened, whose state is then recorded.
    ASSERT_TRUE(open(projects + "adt.qvn"));
    const QStringList adt = treeImage(document->MsgTree);
    const QString adtId = document->CurrentHeader()->QVNProfileID;
    const QString adtStore = document->DiagramStore;
    const int adtRepository = document->ValueRepository.count();

    // A second document from the fixture, loaded while the first stays open.
    second = makeDocument();
    prompter.clear();
    ASSERT_TRUE(open(*second, projects + "oru.qvn"));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();

    // The first is as it was: its tree, header, path, store and table storage.
    EXPECT_EQ(treeImage(document->MsgTree), adt);
    // The header's tree pointer refers to the document's own tree, so each document reads its own.
    EXPECT_EQ(document->CurrentHeader()->MsgTree, &document->MsgTree);
    EXPECT_EQ(document->CurrentHeader()->QVNProfileID, adtId);
    EXPECT_EQ(document->CurrentHeader()->MsgType, "ADT");
    EXPECT_EQ(document->ProfilePath, projects + "adt.qvn");
    EXPECT_EQ(document->DiagramStore, adtStore);
    EXPECT_TRUE(IsStorageFile(adtStore));
    EXPECT_TRUE(document->CurrentHeader()->HL7TableStg);
    EXPECT_EQ(document->ValueRepository.count(), adtRepository);
    // The second holds its own.
    EXPECT_EQ(second->CurrentHeader()->MsgType, "ORU");
    EXPECT_EQ(second->CurrentHeader()->MsgTree, &second->MsgTree);
    EXPECT_NE(second->CurrentHeader()->QVNProfileID, adtId);
    EXPECT_NE(second->DiagramStore, adtStore);
    EXPECT_EQ(second->MsgTree.first()->text(), "MSH");
    EXPECT_NE(treeImage(second->MsgTree), adt);

    // Both still save and load as themselves.
    fieldAt(*document, "PID.3").SetUsageNote("first");
    fieldAt(*second, "PID.3").SetUsageNote("second");
    ASSERT_TRUE(document->save());
    ASSERT_TRUE(second->save());
    // The second document is saved, then freed, before the files are reopened in the first.
    second.reset();
    ASSERT_TRUE(open(projects + "oru.qvn"));
    EXPECT_EQ(fieldAt(*document, "PID.3").UsageNote(), "second");
    ASSERT_TRUE(open(projects + "adt.qvn"));
    EXPECT_EQ(fieldAt(*document, "PID.3").UsageNote(), "first");
}

// ---- validating a message against a document -----------------------------------------------------------

// The road the validation service takes, with no window: a profile saved, loaded into a document of
// its own, and messages validated against it in one call.
TEST_F(ProfileDocumentTest, AMessageIsValidatedAgainstALoadedDocument) {
    newDocument("ADT_A01", "Admit");
    fieldAt(*document, "PID.3").SetOptionality(meRequired);
    ASSERT_TRUE(saveAs("adt.qvn"));
    second = makeDocument();
    // The profile is validated from a second document of its own.
    ASSERT_TRUE(open(*second, projects + "adt.qvn"));

    const QvWalkOptions options = QvWalkOptions::fromSettings(settings);
    // A message in the HL7 pipe form with segments ended by "\r".
    const QByteArray good = "MSH|^~\\&|SEND|FAC|RECV|FAC|20240102030405||ADT^A01^ADT_A01|42|P|2.5\r"
                            "EVN|A01|20240102030405\r"
                            "PID|1||12345^^^HOSP^MR||Smith^John\r"
                            "PV1|1|I\r";
    const QvValidationResult valid = ValidateMessage(good, *second, options);
    ASSERT_TRUE(valid.HeaderUsable);
    EXPECT_EQ(valid.Message.MT, "ADT");
    EXPECT_EQ(valid.Message.ET, "A01");
    EXPECT_EQ(valid.Message.ControlID, "42");
    EXPECT_TRUE(valid.ParseFindings.isEmpty()) << valid.ParseFindings.lines().join('|').toStdString();
    // The furthest node reached is the fourth top-level node, PV1.
    EXPECT_EQ(valid.FurthestNode(), valid.ParseTree().topLevel(3));
    // The walk's findings without its separator lines.
    const auto findings = [](const QvValidationResult& r) {
        QStringList lines = r.WalkFindings.lines();
        lines.removeAll(QString());
        return lines;
    };
    EXPECT_TRUE(findings(valid).isEmpty()) << findings(valid).join('\n').toStdString();

    // Without PID-3, which this profile requires, the walk names it: the field, not its first part.
    QByteArray without = good;
    // Only PID-3 is emptied, so any finding must come from it.
    without.replace("PID|1||12345^^^HOSP^MR||Smith^John", "PID|1||||Smith^John");
    const QvValidationResult invalid = ValidateMessage(without, *second, options);
    ASSERT_TRUE(invalid.HeaderUsable);
    // One finding names the required field by path and name.
    EXPECT_EQ(findings(invalid),
              QStringList{"Required Element=Error: PID.3 [Patient Identifier List][3.3] - MISSING required value"});
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
}

// ---- importing a registry profile -------------------------------------------------------------------------

TEST_F(ProfileDocumentTest, AnImportedProfileTakesTheLibrariesOfItsVersionOnlyWhenTheSettingsNameThem) {
    ASSERT_TRUE(QDir().mkpath(lib + "RegistryTransforms"));
    // The import transform is placed where the import looks for it in the library folder.
    ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Lib/RegistryTransforms/ImportHL7RegTX.xsl",
                            lib + "RegistryTransforms/ImportHL7RegTX.xsl"));
    const QString path = projects + "lab.xml";
    ASSERT_TRUE(writeRegistryFile(path, kRegistryProfileXml));
    const QStringList defaults = state.ActiveLibraryList;
    ASSERT_FALSE(defaults.isEmpty());
    const struct {
        const char* fault;
        QString version;
        // The libraries expected active after the import.
        QStringList active;
    } rows[] = {
        {"libraries named for another version leave the active ones", "2.4", defaults},
        {"the profile's version names its libraries", "2.5.1", {lib + "HL7 2-5.mcf="}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        state.ActiveLibraryList = defaults;
        // Associates the row's version with the 2-5 library, as comma text "version=libraries".
        settings.VerLibAssoc = QvText::commaText({row.version + "=" + QvText::commaText({"HL7 2-5.mcf"})});
        newDocument("ADT_A01", "Admit Visit");
        // A path is set first, so that the import can be seen clearing it.
        document->ProfilePath = projects + "old.qvn";
        ASSERT_TRUE(document->importXmlProfile(path, true));
        EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
        EXPECT_EQ(state.ActiveLibraryList, row.active);
        const TMsgStats& header = *document->CurrentHeader();
        EXPECT_EQ(header.SpecName, "Lab results");
        // An imported profile's header is marked not to be validated against its XML
        // specification.
        EXPECT_TRUE(header.NoValidateXMLSpec);
        // The header's structure text is the one derived from the imported tree.
        EXPECT_EQ(header.MsgStruct, StructureTextFromTree(document->MsgTree.first()));
        EXPECT_TRUE(document->ProfilePath.isEmpty());  // the first save is a Save As
        EXPECT_FALSE(document->savesInPlace());
    }
}

TEST_F(ProfileDocumentTest, AFailedImportLeavesFreshHeadersAndAnEmptyTree) {
    const QString path = projects + "other.xml";
    // A file without the profile content the import needs.
    ASSERT_TRUE(writeRegistryFile(path, "<Profile/>"));
    newDocument("ADT_A01", "Admit Visit");
    EXPECT_FALSE(document->importXmlProfile(path, false));
    EXPECT_TRUE(document->MsgTree.isEmpty());
    ASSERT_TRUE(document->CurrentHeader());
    EXPECT_TRUE(document->CurrentHeader()->SpecName.isEmpty());
    // The import reports one message, and the tree stays empty under fresh headers.
    EXPECT_EQ(prompter.messages().size(), 1);
}

// Each imported group kind survives Save As and open: the same nodes, texts and element lines, no
// damage notice. A required single group had an empty node text, which the stored outline lost.
// The header's structure text of an optional repeating group reads back as that one group (a
// required single group has no form of its own in structure texts: it reads back repeating).
TEST_F(ProfileDocumentTest, AnImportedProfileSavesAndOpensWholeWhateverItsGroups) {
    ASSERT_TRUE(QDir().mkpath(lib + "RegistryTransforms"));
    ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Lib/RegistryTransforms/ImportHL7RegTX.xsl",
                            lib + "RegistryTransforms/ImportHL7RegTX.xsl"));
    // The optional group line of the registry profile, replaced per row.
    const QByteArray optionalGroup = R"(<SegGroup Name="PATIENT" LongName="Patient" Usage="O" Min="0" Max="1">)";
    const struct {
        const char* fault;
        QByteArray group;
        bool structureReadsBack;
    } rows[] = {
        {"a required single group has no brackets", R"(<SegGroup Name="PATIENT" Usage="R" Min="1" Max="1">)", false},
        {"an optional repeating group reads back as two groups",
         R"(<SegGroup Name="PATIENT" LongName="Patient" Usage="O" Min="0" Max="*">)", true},
    };
    // Segments and groups with their usage and repetition.
    const auto structure = [](const QvTree& tree) {
        // One line per group or segment: dots for its level, its usage and whether it repeats.
        QStringList lines;
        tree.forEach([&](QvTreeNode* n) {
            const TMsgElement* e = TMsgElement::Of(n);
            if (e->Kind() == meGrp || e->Kind() == meSeg)
                lines << QString(n->level(), u'.') + (e->Kind() == meGrp ? QStringLiteral("group") : e->Name()) +
                             (e->Optionality() == meRequired ? " R" : " O") + (e->Repeatable() ? " repeating" : "");
        });
        return lines;
    };
    // Each node's level and element; the open normalises node texts, sequence numbers, parent kinds
    // and primitive flags from the tree, so those are left out.
    const auto shape = [](const QvTree& tree) {
        // One line per node, its properties without the keys the open normalises.
        QStringList lines;
        tree.forEach([&](QvTreeNode* n) {
            QStringList element;
            TMsgElement::Of(n)->GetPropertyList(element);
            element = element.filter(QRegularExpression(QStringLiteral("^(?!fSequence=|fParentKind=|fIsPrimitive=)")));
            lines << QString(n->level(), u'.') + element.join(u'|');
        });
        return lines;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        const QString path = projects + "imported.xml";
        // The registry file with the row's group line in place of the optional one.
        ASSERT_TRUE(writeRegistryFile(path, QByteArray(kRegistryProfileXml).replace(optionalGroup, row.group)));
        newDocument("ADT_A01", "Admit Visit");
        ASSERT_TRUE(document->importXmlProfile(path, true));
        const QStringList imported = shape(document->MsgTree);
        // Where the row says so, the header's structure text is rebuilt and compared with the
        // imported tree's segments and groups.
        if (row.structureReadsBack) {
            QvTree back;
            back.setOwnsData(true);
            ASSERT_TRUE(BuildTreeFromStructure(state.ActiveLibraryList, document->CurrentHeader()->MsgStruct, back));
            EXPECT_EQ(structure(back), structure(document->MsgTree)) << document->CurrentHeader()->MsgStruct.toStdString();
            back.clear();
        }
        ASSERT_TRUE(saveAs("imported.qvn")) << prompter.messages().join('|').toStdString();
        prompter.clear();
        ASSERT_TRUE(open(projects + "imported.qvn"));
        EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
        // A leaf becomes primitive and so gains empty value-source keys: the keys the import set
        // are compared.
        const QStringList opened = shape(document->MsgTree);
        ASSERT_EQ(opened.size(), imported.size());
        // For each node only the keys present at import are compared, since the open adds
        // value-source keys to leaves.
        for (qsizetype i = 0; i < opened.size(); ++i) {
            const QStringList want = imported.at(i).split(u'|');
            QStringList keys;
            for (const QString& line : want)
                keys << line.section(u'=', 0, 0);
            QStringList got;
            for (const QString& line : opened.at(i).split(u'|'))
                if (keys.contains(line.section(u'=', 0, 0)))
                    got << line;
            EXPECT_EQ(got, want) << "node " << i;
        }
        QFile::remove(projects + "imported.qvn");
    }
}

// ---- a profile derived from a message ---------------------------------------------------------------

TEST_F(ProfileDocumentTest, ADerivedProfileStartsWithFreshHeadersAndKeepsThePath) {
    newDocument("ADT_A01", "Admit Visit");
    // A path is set to check that the derived profile keeps it.
    document->ProfilePath = projects + "message.qvn";
    TMsgStats& before = *document->CurrentHeader();
    // The old header's encoding, name and identifier are set, to see the derived profile start
    // afresh.
    before.EncodeList = QStringLiteral("ER7,XML");
    before.SpecName = QStringLiteral("old");
    const QString id = before.QVNProfileID;
    const QStringList libraries = state.ActiveLibraryList;
    // The tree empties, a new header is made with ER7 encoding, no name and a new identifier,
    // table storages are set for both headers, and path and libraries stay.
    document->startDerivedProfile();
    const TMsgStats& header = *document->CurrentHeader();
    EXPECT_TRUE(document->MsgTree.isEmpty());
    EXPECT_EQ(header.MsgTree, &document->MsgTree);
    EXPECT_EQ(header.SpecName, "");
    EXPECT_EQ(header.EncodeList, "ER7");
    EXPECT_FALSE(header.QVNProfileID.isEmpty());
    EXPECT_NE(header.QVNProfileID, id);
    EXPECT_TRUE(header.HL7TableStg);
    EXPECT_TRUE(document->ComparisonHeader()->HL7TableStg);
    EXPECT_FALSE(document->DiagramStore.isEmpty());
    EXPECT_EQ(document->ProfilePath, projects + "message.qvn");
    EXPECT_EQ(state.ActiveLibraryList, libraries);
}

// ---- validation with settings of its own ------------------------------------------------------------------

// Two profiles validated at the same time on two threads, each worker in a scope of its own, with
// settings of their own: one raises a composite field's length to its components' sum and looks
// codes up in the shipped tables, the other keeps the stored length and has no table library. Each
// finds what it finds when validated alone.
TEST_F(ProfileDocumentTest, TwoProfilesValidatedAtOnceWithSettingsOfTheirOwnEachFindWhatTheyFindAlone) {
    // A second settings object with the same folders and length adjustment off.
    TQVNSettings stored;
    stored.LibDir = settings.LibDir;
    stored.ProjectDir = settings.ProjectDir;
    stored.AutoAdjMaxLen = false;
    ASSERT_TRUE(settings.AutoAdjMaxLen);
    // PID-5 stores a length of 5, below its components' sum; "X" is no code of table 0001 (PID-8).
    const auto profile = [this](TQVNSettings& own) {
        auto made = std::make_unique<QvProfileDocument>(own, libraries, &generation);
        newDocument(*made, "ADT_A01", "Admit");
        made->CurrentHeader()->HL7TableStg = own.HL7Table.isEmpty() ? QvStorageRef() : tables.storage;
        fieldAt(*made, "PID.5").SetStoredLength(5);
        return made;
    };
    // PID-8 carries "X" for the table lookup.
    const QByteArray message = "MSH|^~\\&|A|F|R|RF|20240101||ADT^A01|C1|P|2.5\rEVN|A01|20240101\r"
                               "PID|1||42||Everyman||19700101|X\rPV1|1|I\r";
    const auto validate = [&message](QvProfileDocument& d, const TQVNSettings& own) {
        return ValidateMessage(message, d, QvWalkOptions::fromSettings(own)).Findings().lines();
    };
    // Each profile validated alone, in turn, gives the reference findings, and the two must
    // differ.
    const QStringList adjustedAlone = validate(*profile(settings), settings);
    const QStringList storedAlone = validate(*profile(stored), stored);
    ASSERT_NE(adjustedAlone, storedAlone) << storedAlone.join('|').toStdString();

    struct Worker {
        std::unique_ptr<QvProfileDocument> document;
        TQVNSettings* settings;
        QStringList findings;
        int pid5Length = 0;
    } workers[2] = {{profile(settings), &settings, {}, 0}, {profile(stored), &stored, {}, 0}};
    std::vector<std::thread> threads;
    for (Worker& w : workers)
        threads.emplace_back([&w, &validate] {
            QvWorkerScope scope(QvWorkerScope::Prompts::Recorded, QvDelimiterSet::defaults());
            w.findings = validate(*w.document, *w.settings);
            w.pid5Length = fieldAt(*w.document, "PID.5").Length();
        });
    // All threads are joined before their results are read.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(workers[0].findings, adjustedAlone);
    EXPECT_EQ(workers[1].findings, storedAlone);
    // Each tree follows its own settings, outside the walk too.
    EXPECT_GT(workers[0].pid5Length, 5);
    EXPECT_EQ(workers[1].pid5Length, 5);
}
