// The profile file: the parts a save writes and its inventory, atomic saves and their lock, the
// readers of a full tree (a gap refused), carried parts, the diagram store and the small rules of
// the document commands. Real compound files in a temporary folder, small hand-made trees.
#include "engine/profile/ProfileStore.h"

#include "engine/profile/QvValueIndex.h"
#include "tests/model/store/LockHolder.h"
#include "tests/engine/QvTestProfile.h"
#include "engine/profile/CompactProfiles.h"
#include "model/store/Checksums.h"
#include "model/store/NamedLocks.h"
#include "model/store/ProfileInventory.h"
#include "model/store/StorageLayer.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/text/TextRoutines.h"
#include "platform/QvText.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace P = QvProfilePart;

// Lists the names of a storage's direct elements in the order the storage gives them; a caller
// that needs a fixed order sorts them.
QStringList namesOf(const QvStorageRef& storage) {
    QStringList names;
    for (const QvElementStat& e : storage->elements())
        names << e.name;
    return names;
}

// The part names of inventory lines, a name followed by "*" when the line carries a checksum.
QStringList shapeOf(const QStringList& inventory) {
    QStringList shape;
    for (const QString& line : inventory)
        shape << GetNamePart(line) + (GetValuePart(line).isEmpty() ? "" : "*");
    return shape;
}

// The fixture writes real compound files into a temporary folder through SaveProfileFile. job
// holds the header, the library list and the optional parts, and each save fills inventory with
// the lines for the parts it wrote.
class ProfileStoreTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The project folder is set to the temporary folder, with a trailing slash, for any code
        // that builds paths from the settings.
        settings.ProjectDir = dir.path() + u'/';
        QvTreeNode* msh = profile.segment("MSH");
        profile.child(msh, "Field Separator");
        profile.child(msh, "Encoding Characters");
        QvTreeNode* pid = profile.segment("PID");
        // Patient Name is required, of type XPN, and gets a usage note after finish, so the saved
        // nodes hold values other than the defaults.
        QvTreeNode* name = profile.child(pid, "Patient Name", "XPN", meRequired);
        profile.child(name, "Family Name");
        profile.child(name, "Given Name");
        profile.finish();
        QvTestProfile::field(name).SetUsageNote("as on the insurance card");
        header.MsgTree = &profile.tree;
        header.SpecName = "Admit";
        job.header = &header;
        // The library entry names a file that does not exist. The test of the refused compact save
        // relies on this.
        job.libraries = {"/lib/HL7 2-5.mcf=2.5"};
    }

    QString path(const QString& name = "p.qvn") const { return dir.filePath(name); }
    // fresh chooses between writing a new file and saving into the existing one. The failed-write
    // test covers saving into the file, saving as over it, and saving as to a new name.
    QvSaveResult save(const QString& file, bool fresh = true) { return SaveProfileFile(file, fresh, job, inventory); }

    QTemporaryDir dir;
    QvTestProfile profile;  // MSH (2 fields), PID (name with 2 components): 7 nodes
    QvProfileSaveJob job;
    QStringList inventory;
};

}  // namespace

// ---- saving -------------------------------------------------------------------------------------------

TEST_F(ProfileStoreTest, FullSaveWritesOneStreamPerNodeAndListsEveryPartInOrder) {
    // A full save lists thirteen parts in a fixed order. Without the optional parts, only
    // MsgStats, ConformanceFiles, Tree, Nodes and Overall carry a checksum.
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    EXPECT_EQ(shapeOf(inventory), QStringList({"MsgStats*", "ConformanceFiles*", "CNodes", "Tree*", "Nodes*", "DataTree",
                                               "DataNodes", "Queries", "Diagrams", "MEValRelate", "Tables", "Reviews",
                                               "Overall*"}));
    QvStorageRef root = OpenStorageFile(path());
    ASSERT_TRUE(root);
    // There is one stream per node, named by its index in tree order, 0 to 6.
    EXPECT_EQ(namesOf(OpenSubStorage(root, P::Nodes)), QStringList({"0", "1", "2", "3", "4", "5", "6"}));
    // The inventory names CNodes, but a full save writes no storage by that name.
    EXPECT_FALSE(root->hasElement(P::CNodes));
    QStringList stored;
    // The inventory is also stored in the file, under StreamIDList, and must read back equal to
    // what the save returned.
    LoadListFromStream(root, P::StreamIDList, stored);
    EXPECT_EQ(stored, inventory);
    // The root reference is released first, so the recount opens the file on its own.
    root.reset();
    // Every checksum the save listed is the part's own, as a recount of the file finds it.
    const auto recount = ProfileInventory(path(), true);
    ASSERT_TRUE(recount);
    for (const QString& line : inventory) {
        // Only lines that have a checksum are compared, and Overall is left out.
        if (!GetValuePart(line).isEmpty() && !line.startsWith("Overall=")) {
            EXPECT_TRUE(recount->contains(line)) << line.toStdString();
        }
    }
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
}

TEST_F(ProfileStoreTest, ValueRepositoryAndRelationLinesFollowTheChoices) {
    QvTree values, relations;
    // values holds a value under PID.5.1, and relations pairs that path with its element name and
    // one value.
    values.loadOutlineLines({"PID.5.1", "\tSmith"});
    relations.loadOutlineLines({"PID.5.1 - Family Name", "\tvalue"});
    job.valueRepository = &values;
    struct Case {
        const char* name;
        QvRepositorySave choice;
        const char* line;  // the inventory's line, "*" for one with a checksum; empty: no line
        bool stream;       // the file holds "ValueRepository" afterwards
    };
    const Case cases[] = {
        {"unchanged: no line, the file's stream left alone", QvRepositorySave::Unchanged, "", true},
        {"saved with the profile", QvRepositorySave::WithProfile, "ValueRepository*", true},
        {"removed from the profile", QvRepositorySave::Removed, "ValueRepository", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a file that already holds the repository, so Unchanged and Removed
        // have a stream to keep or to drop.
        job.repository = QvRepositorySave::WithProfile;
        ASSERT_EQ(save(path()), QvSaveResult::Saved);
        job.repository = c.choice;
        job.relations = &relations;
        // The second save goes into the existing file (fresh is false), which is what lets an
        // Unchanged repository stay as it was.
        ASSERT_EQ(save(path(), false), QvSaveResult::Saved);
        const QStringList shape = shapeOf(inventory);
        // Unchanged writes no line, WithProfile lists the part with a checksum, and Removed lists
        // it without one and deletes the stream.
        EXPECT_EQ(shape.filter("ValueRepository"), QString(c.line).isEmpty() ? QStringList() : QStringList{c.line});
        QvStorageRef root = OpenStorageFile(path());
        EXPECT_EQ(root->hasElement(P::ValueRepository), c.stream);
        // The relation line carries the checksum of the relation stream itself.
        EXPECT_TRUE(inventory.contains("MEValRelate=" + StreamChecksum(OpenStream(root, P::MEValRelate).get())));
        // relations is reset so that the next case's first save runs without relation lines.
        job.relations = nullptr;
    }
}

TEST_F(ProfileStoreTest, CompactSaveWritesOnlyTheChangedElements) {
    // Every element is flagged as part of the compact profile before the compact save.
    profile.tree.forEach([](QvTreeNode* n) { TMsgElement::Of(n)->SetCompactProfile(true); });
    job.compact = true;
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    // Nothing differs from the libraries: an empty "CNodes", which a recount counts as stored (the
    // save used to list the sum of no storage, "FFFFFFFF", and write none).
    EXPECT_EQ(inventory.mid(2, 3), QStringList({"Tree=", "Nodes=", "CNodes=00000000"}));
    EXPECT_TRUE(namesOf(OpenSubStorage(OpenStorageFile(path()), P::CNodes)).isEmpty());
    const std::unique_ptr<QStringList> recount = ProfileInventory(path(), true);
    ASSERT_TRUE(recount);
    // The recount of the file agrees with the save on those three lines.
    EXPECT_EQ(recount->mid(2, 3), inventory.mid(2, 3));

    // Node 6 is Given Name, the last of the seven nodes in tree order (MSH 0, its fields 1 and 2,
    // PID 3, Patient Name 4, Family Name 5).
    QvTreeNode* given = profile.tree.nodeAt(6);
    TMsgElement::Of(given)->SetUsageNote("second given name too");  // recorded in its compact copy
    // Saving into the same file now writes only the changed element, under its tree index.
    ASSERT_EQ(save(path(), false), QvSaveResult::Saved);
    QvStorageRef root = OpenStorageFile(path());
    EXPECT_EQ(namesOf(OpenSubStorage(root, P::CNodes)), QStringList({"6"}));
    // After the compact save, the header is marked as condensed.
    EXPECT_TRUE(header.CondensedSpec());
}

// The fixture's tree has no structure text and its library does not exist: no loader could
// rebuild it.
TEST_F(ProfileStoreTest, CompactSaveOfATreeNoLoaderCanRebuildIsRefusedAndTouchesNothing) {
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    const QByteArray before = fileBytes(path());
    job.compact = true;
    // The compact save is refused before anything is written: the only message is
    // kCompactTreeDiffers and the file's bytes stay as they were.
    EXPECT_EQ(save(path(), false), QvSaveResult::Failed);
    EXPECT_EQ(prompter.messages(), QStringList{kCompactTreeDiffers});
    EXPECT_EQ(fileBytes(path()), before);
}

TEST_F(ProfileStoreTest, AFailedNodeWriteFailsTheWholeSaveAndLeavesTheFileAsItWas) {
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    const QByteArray before = fileBytes(path());
    const QStringList savedImage = treeImage(profile.tree);
    // The edit to node 4 is never saved, so it shows whether any part of a failed save reached the
    // file.
    TMsgElement::Of(profile.tree.nodeAt(4))->SetUsageNote("edited, never saved");
    // The write of node 4 fails half-way through the tree (a full disk, a bad element).
    job.beforeNodeWrite = [](int index) {
        if (index == 4)
            throw QvStorageError(int(QvStorageCode::MediumFull), "no room");
    };
    struct Case {
        const char* name;
        QString file;
        bool fresh;
    };
    // All three ways of saving hit the same failing write, and none of them may change the old
    // file or leave a new one behind.
    for (const Case& c : {Case{"save into the file", path(), false}, Case{"save as over the file", path(), true},
                          Case{"save as to a new name", path("new.qvn"), true}}) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        EXPECT_EQ(save(c.file, c.fresh), QvSaveResult::Failed);
        EXPECT_EQ(prompter.messages(), QStringList{"4"});  // the node's index is the whole message
    }
    EXPECT_EQ(fileBytes(path()), before);
    // Saving as to a new name leaves no partial file at that name.
    EXPECT_FALSE(QFileInfo::exists(path("new.qvn")));

    QvTree reread;
    reread.setOwnsData(true);
    // Reading the file back gives the tree as it was saved before the edit.
    ASSERT_TRUE(LoadFullTree(OpenStorageFile(path()), reread, false));
    EXPECT_EQ(treeImage(reread), savedImage);
}

TEST_F(ProfileStoreTest, TheProfilesLockIsHeldWhileItIsWritten) {
    QString during;
    // While node 0 is being written, the hook records the file's lock state as LockStateElsewhere
    // reports it.
    job.beforeNodeWrite = [&](int index) {
        if (index == 0)
            during = LockStateElsewhere(path());
    };
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    EXPECT_EQ(during, "taken");
    // Once the save returns, the lock is released.
    EXPECT_EQ(LockStateElsewhere(path()), "free");
}

TEST_F(ProfileStoreTest, ASaveWaitsFiveSecondsForTheLockUnlessTold) { EXPECT_EQ(QvProfileSaveJob().lockWaitMs, 5000); }

TEST_F(ProfileStoreTest, ASaveWaitsForTheLockOfAnotherProcessThenGivesUpTouchingNothing) {
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    const QByteArray before = fileBytes(path());
    TMsgElement::Of(profile.tree.nodeAt(4))->SetUsageNote("saved while another instance loads");
    prompter.clear();
    // The holder takes the file's lock and answers "held" once it has it, so reading that line
    // first makes sure the lock is held before the save starts.
    LockHolder holder({"hold", path()});
    ASSERT_EQ(holder.readLine(), "held");
    // A short wait keeps the test fast, and the elapsed-time floor shows that the save waited
    // instead of failing at once.
    job.lockWaitMs = kShortLockWaitMs;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(save(path(), false), QvSaveResult::Failed);
    EXPECT_GE(timer.elapsed(), kShortLockWaitFloorMs);
    // The failure is reported as a beep followed by the lock message, and the file's bytes stay as
    // they were.
    EXPECT_EQ(prompter.events(), QStringList({"beep", "message: File currently locked by another process. Try later"}));
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_TRUE(holder.finish());
    // Once the holder has finished, the same save into the file succeeds.
    EXPECT_EQ(save(path(), false), QvSaveResult::Saved);
}

TEST_F(ProfileStoreTest, InventoryReadWaitsForTheLockOfAnotherProcessThenFails) {
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    prompter.clear();
    LockHolder holder({"hold", path()});
    ASSERT_EQ(holder.readLine(), "held");
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ProfileInventory(path(), false, kShortLockWaitMs));
    EXPECT_GE(timer.elapsed(), kShortLockWaitFloorMs);  // it waited for the lock rather than giving up at once
    EXPECT_EQ(prompter.events(), QStringList({"beep", "message: File currently locked by another process. Try later"}));
    EXPECT_TRUE(holder.finish());
    const auto list = ProfileInventory(path(), false);
    ASSERT_TRUE(list);
    // With the lock free, reading the inventory gives the same list the save produced.
    EXPECT_EQ(*list, inventory);
}

TEST_F(ProfileStoreTest, CarriedPartsAreWrittenBackUnchanged) {
    {
        // This separate file holds a data tree, data nodes, queries and a reviews storage nested
        // one level deeper. The block closes the file before it is read.
        QvStorageRef root = CreateStorageFile(path("links.qvn"));
        CreateStream(root, P::DataTree)->write("Database\r\n\tpatients\r\n");
        CreateStream(CreateSubStorage(root, P::DataNodes), "1")->write("5");
        CreateStream(CreateSubStorage(root, P::Queries), "Patients")->write("select *\r\nfrom patient\r\n");
        QvStorageRef reviews = CreateSubStorage(CreateSubStorage(root, P::Reviews), "2026-01");
        CreateStream(reviews, "Notes")->write("looks fine");
    }
    QvCarriedParts carried;
    // ReadFrom takes those parts from the file, and the save writes them from carried into the new
    // profile.
    carried.ReadFrom(OpenStorageFile(path("links.qvn")));
    job.carried = &carried;
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    // DataTree, DataNodes and Queries now sit at inventory positions 5 to 7 and Reviews at 11,
    // each with a checksum.
    EXPECT_EQ(shapeOf(inventory).mid(5, 3), QStringList({"DataTree*", "DataNodes*", "Queries*"}));
    EXPECT_EQ(shapeOf(inventory).at(11), "Reviews*");
    QvStorageRef root = OpenStorageFile(path());
    // The contents come back unchanged, including a stream two storages deep.
    EXPECT_EQ(OpenStream(OpenSubStorage(root, P::DataNodes), "1")->readAll(), "5");
    EXPECT_EQ(OpenStream(OpenSubStorage(OpenSubStorage(root, P::Reviews), "2026-01"), "Notes")->readAll(), "looks fine");
    EXPECT_TRUE(inventory.contains("Queries=" + StorageChecksum(OpenSubStorage(root, P::Queries))));
}

TEST_F(ProfileStoreTest, DiagramsGoThroughTheStoreBothWays) {
    {
        QvStorageRef root = CreateStorageFile(path("drawn.qvn"));
        CreateStream(CreateSubStorage(root, P::Diagrams), "Use case 1")->write("shapes");
    }
    // The diagram store is a file of its own, created from the settings and the header.
    const QString store = QvProfileFile::createDiagramStore(settings, &header);
    ASSERT_TRUE(QFileInfo::exists(store));
    EXPECT_TRUE(settings.TempFileList.contains(store));  // recorded for the purge
    // The diagrams are copied from the drawn file into the store, and the save reads them from the
    // store path set on the job.
    EXPECT_TRUE(QvProfileFile::copyDiagramsToStore(OpenStorageFile(path("drawn.qvn")), store));
    job.diagramStore = store;
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    QvStorageRef root = OpenStorageFile(path());
    EXPECT_EQ(OpenStream(OpenSubStorage(root, P::Diagrams), "Use case 1")->readAll(), "shapes");
    EXPECT_TRUE(inventory.contains("Diagrams=" + StorageChecksum(OpenSubStorage(root, P::Diagrams))));
}

// ---- loading --------------------------------------------------------------------------------------------

TEST_F(ProfileStoreTest, AFileThatLostANodesStreamIsRefusedNotMisread) {
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    // Removing stream 3, the PID segment node, leaves a gap in the numbered streams.
    DeleteStorageElement(OpenSubStorage(OpenStorageFile(path()), P::Nodes), "3");
    QvTree reread;
    reread.setOwnsData(true);
    EXPECT_FALSE(LoadFullTree(OpenStorageFile(path()), reread, false));
    ASSERT_EQ(prompter.messages().size(), 1);
    const QString message = prompter.messages().first();
    EXPECT_TRUE(message.startsWith("Error restoring message def: ")) << message.toStdString();
    // The message ends with the segment being read, the node index out of the total of 7, and the
    // file path, each part after a carriage return.
    EXPECT_TRUE(message.endsWith("\roperating on:PID Node#: 3 of 7\rFile: " + path())) << message.toStdString();
    // The target tree is left empty rather than partly filled.
    EXPECT_TRUE(reread.isEmpty());
}

TEST_F(ProfileStoreTest, ADamagedTreeIsFalseWithAMessageNamingTheFileNeverAnException) {
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    // The dotted path of node 4, Patient Name, which prefixes the location given when node 6
    // fails.
    const QString nameField = TMsgElement::Of(profile.tree.nodeAt(4))->GetPath(".", false);
    struct Case {
        const char* fault;
        std::function<void(const QvStorageRef& root)> damage;
        QString reason;
        QString where;
    };
    // Each case damages a copy of the good file in one way and fixes both the reason and the
    // location that the message gives.
    const Case cases[] = {
        {"a line two levels below the line before it",
         [](const QvStorageRef& root) { CreateStream(root, P::Tree)->write("MSH\r\n\t\tField Separator\r\n"); },
         "Outline line 2: \"Field Separator\" is 2 levels below the line before it (level 2 after level 0; one "
         "level deeper at most)",
         "Tree"},
        {"a node stream cut short inside a line",
         [](const QvStorageRef& root) {
             TOleStreamPtr stream = OpenStream(OpenSubStorage(root, P::Nodes), "4");
             const QByteArray bytes = stream->readAll();
             // "fName=" is 6 characters, so keeping 9 leaves "Pat" with no line end after it.
             stream->resize(bytes.indexOf("fName=") + 9);  // "fName=Pat"
         },
         "Nodes stream 4 is cut short: its last line \"fName=Pat\" has no line end",
         "PID." + profile.tree.nodeAt(4)->text() + " Node#: 4 of 7"},
        {"the last node stream lost",
         [](const QvStorageRef& root) { DeleteStorageElement(OpenSubStorage(root, P::Nodes), "6"); },
         "6 could not be found.", nameField + "." + profile.tree.nodeAt(6)->text() + " Node#: 6 of 7"},
        {"no Nodes at all", [](const QvStorageRef& root) { DeleteStorageElement(root, P::Nodes); },
         "Nodes could not be found.", "MSH Node#: 0 of 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const QString damaged = path("damaged.qvn");
        // The old copy is removed first, because QFile::copy will not replace an existing file.
        QFile::remove(damaged);
        ASSERT_TRUE(QFile::copy(path(), damaged));
        c.damage(OpenStorageFile(damaged));
        prompter.clear();
        QvTree reread;
        reread.setOwnsData(true);
        bool loaded = true;
        // The damage must come back as false and a message, with no exception escaping the load.
        EXPECT_NO_THROW(loaded = LoadFullTree(OpenStorageFile(damaged), reread, false));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(prompter.messages(), QStringList{"Error restoring message def: " + c.reason + "\roperating on:" +
                                                   c.where + "\rFile: " + damaged});
        // A failed load leaves the tree empty in every case.
        EXPECT_TRUE(reread.isEmpty());
    }
}

TEST_F(ProfileStoreTest, AFileWithoutTreeIsCorrupted) {
    {
        QvStorageRef root = CreateStorageFile(path());
        // The file holds only the header, with no Tree stream.
        header.SaveToStorage(root);
    }
    QvTree reread;
    EXPECT_FALSE(LoadFullTree(OpenStorageFile(path()), reread, false));
    EXPECT_EQ(prompter.messages(),
              QStringList{"Corrupted Message File\rThe profile tree \"Tree\" is missing.\rFile: " + path()});
}

TEST_F(ProfileStoreTest, TypographicApostrophesOfANameBecomePlain) {
    // The names are given the characters U+2019 and U+00B4 in place of a plain apostrophe. After a
    // save and a reload, both read back as a plain apostrophe.
    TMsgElement::Of(profile.tree.nodeAt(4))->SetName(QString("Patient") + QChar(0x2019) + "s Name");
    TMsgElement::Of(profile.tree.nodeAt(5))->SetName(QString("Family") + QChar(0x00B4) + "s Name");
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    QvTree reread;
    reread.setOwnsData(true);
    ASSERT_TRUE(LoadFullTree(OpenStorageFile(path()), reread, false));
    EXPECT_EQ(TMsgElement::Of(reread.nodeAt(4))->Name(), "Patient's Name");
    EXPECT_EQ(TMsgElement::Of(reread.nodeAt(5))->Name(), "Family's Name");
}

TEST_F(ProfileStoreTest, ElementsTakeTheWorkingCardinalityFlagWithTheirCardinalitiesAsStored) {
    // An optional field with a minimum of 1 breaks the rules: applying them would make it 0, so
    // the minimum shows whether a rule ran while the flag was given.
    TMsgElement& name = *TMsgElement::Of(profile.tree.nodeAt(4));
    name.SetIgnoreCardinalityRules(true);
    name.SetOptionality(meOptional);
    name.SetQuantityMin(1);
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    struct Case {
        const char* name;
        std::optional<bool> working;
        bool flag;  // the element's flag after the load
    };
    const Case cases[] = {
        {"no working flag: the stream's own", std::nullopt, true},
        {"the rules apply: the flag is cleared, no rule runs", false, false},
        {"the rules are ignored", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QvTree reread;
        reread.setOwnsData(true);
        // The fourth argument is the working flag. When it is given, it replaces the flag stored
        // in every node stream.
        ASSERT_TRUE(LoadFullTree(OpenStorageFile(path()), reread, false, c.working));
        const TMsgElement& read = *TMsgElement::Of(reread.nodeAt(4));
        EXPECT_EQ(read.IgnoreCardinalityRules(), c.flag);
        // The minimum of 1 and the optional setting survive in every case, so no rule changed them
        // on load.
        EXPECT_EQ(read.QuantityMin(), 1);
        EXPECT_EQ(read.Optionality(), meOptional);
        // Every element takes the flag, not only the one that differs.
        if (c.working) {
            EXPECT_EQ(TMsgElement::Of(reread.nodeAt(0))->IgnoreCardinalityRules(), *c.working);
        }
    }
}

TEST_F(ProfileStoreTest, ACompactHeaderInAFileWithNodesIsReadAsFull) {
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    // The header is rewritten as condensed into a file that still has full Nodes.
    header.SetCondensedSpec(true);
    header.SaveToStorage(OpenStorageFile(path()));
    TMsgStats reread;
    QvProfileFile::readHeader(OpenStorageFile(path()), reread);
    // readHeader clears the condensed flag for this file, because its nodes are full.
    EXPECT_FALSE(reread.CondensedSpec());
}

TEST_F(ProfileStoreTest, EmptyRepositoryAndRelationStreamsAreRemovedWhenRead) {
    {
        QvStorageRef root = CreateStorageFile(path());
        // ValueRepository is created empty, while MEValRelate holds one path with a value.
        CreateStream(root, P::ValueRepository);
        CreateStream(root, P::MEValRelate)->write("MSH.1 - Field Separator\r\n\t|\r\n");
    }
    QvTree values, relations;
    QvValueIndex index;
    {
        QvStorageRef root = OpenStorageFile(path());
        // An empty repository reads as false, while the relations read as true.
        EXPECT_FALSE(QvProfileFile::readValueRepository(root, values, index));
        EXPECT_TRUE(QvProfileFile::readValueRelations(root, relations, profile.tree));
    }
    QvStorageRef root = OpenStorageFile(path());
    // Reading removed the empty repository stream from the file and kept the relation stream.
    EXPECT_FALSE(root->hasElement(P::ValueRepository));
    EXPECT_TRUE(root->hasElement(P::MEValRelate));
    // The relation node stands for the profile element of its path.
    EXPECT_EQ(relations.first()->data(), profile.tree.nodeAt(1)->data());
    // The relation nodes point at profile elements, so their data is cleared before relations goes
    // out of scope.
    relations.forEach([](QvTreeNode* n) { n->setData(nullptr); });
}

TEST_F(ProfileStoreTest, ReadProfileStatsRegistersTheHeaderOrSaysTheFileIsNoProfile) {
    ASSERT_EQ(save(path()), QvSaveResult::Saved);
    // The second argument receives an entry of the profile ID, "=", and the file path.
    const auto read = ReadProfileStats(path(), &settings.ProfileDiretory);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->SpecName, "Admit");
    EXPECT_EQ(settings.ProfileDiretory, header.QVNProfileID + '=' + path());

    QFile text(path("notes.qvn"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Plain text saved under a .qvn name.
    text.write("not a compound file");
    text.close();
    EXPECT_FALSE(ReadProfileStats(path("notes.qvn"), &settings.ProfileDiretory));
    // Only the last two events are checked: a beep, then a message that names the file as not well
    // formed.
    EXPECT_EQ(prompter.events().mid(prompter.events().size() - 2),
              QStringList({"beep", "message: File: " + path("notes.qvn") + "\ris not a well formed .QVN file."}));
}

// ---- document helpers -----------------------------------------------------------------------------------

TEST(ProfileDocumentRules, MissingSpecificationItems) {
    struct Case {
        const char* name;
        QvSpecificationCheck check;
        QString missing;
    };
    // The result is one part for each missing item: name, message type and structure, each after a
    // carriage return, then the notes on the empty tree and the encoding with no separator. A name
    // containing "/", ":" or "," gives the invalid-characters line between carriage returns.
    const Case cases[] = {
        {"nothing missing", {"ADT", "ADT", "MSH,EVN", "ER7", false}, ""},
        {"everything missing", {"", "", "", "", true},
         "\rSpecification Name\rMessage Type\rMessage StructureNo elements in message treeNo Encoding defined"},
        {"a name with /", {"ADT/A01", "ADT", "MSH", "ER7", false}, "\r\rINVALID CHARACTERS IN SPECIFICATION NAME\r"},
        {"a name with :", {"C:ADT", "ADT", "MSH", "ER7", false}, "\r\rINVALID CHARACTERS IN SPECIFICATION NAME\r"},
        {"a name with ,", {"ADT,A01", "ADT", "MSH", "ER7", false}, "\r\rINVALID CHARACTERS IN SPECIFICATION NAME\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QvProfileFile::missingSpecificationItems(c.check), c.missing);
    }
}

TEST(ProfileDocumentRules, ProposedFileNames) {
    // With no current file, the name is the spec name and a hyphen, then type, event and an
    // optional last part joined by underscores.
    EXPECT_EQ(QvProfileFile::proposedFileName("", false, "Admit", "ADT", "A01", ""), "Admit-ADT_A01");
    EXPECT_EQ(QvProfileFile::proposedFileName("", false, "Order", "ORM", "O01", "NW"), "Order-ORM_O01_NW");
    // An existing path keeps its file name, unless the second argument is true, which builds a new
    // name. An empty event drops its underscore.
    EXPECT_EQ(QvProfileFile::proposedFileName("/p/old.qvn", false, "Admit", "ADT", "A01", ""), "old.qvn");
    EXPECT_EQ(QvProfileFile::proposedFileName("/p/old.qvn", true, "Admit", "ADT", "", ""), "Admit-ADT");
}

TEST(ProfileDocumentRules, BackupsRestoreToTheirOwnKindOfFile) {
    // A "~" before the extension marks a backup and is removed. Any other extension, ".bak" here,
    // becomes ".qvn".
    EXPECT_EQ(QvProfileFile::restoredBackupPath("/p/adt.~qvn"), "/p/adt.qvn");
    EXPECT_EQ(QvProfileFile::restoredBackupPath("/p/HL7 2-5.~mcf"), "/p/HL7 2-5.mcf");
    EXPECT_EQ(QvProfileFile::restoredBackupPath("/p/odd.name.bak"), "/p/odd.name.qvn");
}

// ---- element trees of a message's working profile ------------------------------------------------------

namespace {

// MSH with 2 fields and PID with 8: twelve nodes, so that stream "10" exists and sorts after "9"
// only when the streams are taken by their number, not by their text.
class ElementTreeTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QvTreeNode* msh = profile.segment("MSH");
        profile.child(msh, "Field Separator");
        profile.child(msh, "Encoding Characters");
        QvTreeNode* pid = profile.segment("PID");
        // The eight PID fields bring the count to twelve, so two streams have two-digit names.
        for (int i = 1; i <= 8; ++i)
            profile.child(pid, QString("Field %1").arg(i));
        profile.finish();
        ASSERT_EQ(profile.tree.count(), 12);
        // reread is set to own the elements it reads.
        reread.setOwnsData(true);
    }
    QString path() const { return dir.filePath("instance.mip"); }
    // Writes the profile into a new file and commits it.
    bool write(bool quiet = false, const std::function<void(int)>& beforeNode = {}) {
        QvStorageRef root = CreateStorageFile(path());
        return WriteElementTree(root, profile.tree, quiet, beforeNode);
    }

    QTemporaryDir dir;
    QvTestProfile profile;
    QvTree reread;
};

}  // namespace

TEST_F(ElementTreeTest, TwelveNodesAreWrittenAsStreams0To11AndReadBackInTheirOrder) {
    ASSERT_TRUE(write());
    QStringList expected;
    for (int i = 0; i < 12; ++i)
        expected << QString::number(i);
    QStringList names = namesOf(OpenSubStorage(OpenStorageFile(path()), P::Nodes));
    // Both lists are sorted as text before comparing, because only the set of stream names matters
    // here.
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(StreamExists(OpenStorageFile(path()), P::Tree));

    // The written elements' own flag, so that the images compare whole.
    ASSERT_TRUE(ReadElementTree(OpenStorageFile(path()), reread, false, false));
    EXPECT_EQ(treeImage(reread), treeImage(profile.tree));
    // Node 10 follows node 9, not node 1.
    EXPECT_EQ(TMsgElement::Of(reread.nodeAt(10))->Name(), "Field 7");
    EXPECT_EQ(TMsgElement::Of(reread.nodeAt(11))->Name(), "Field 8");
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ElementTreeTest, ElementsTakeTheWorkingCardinalityFlag) {
    ASSERT_TRUE(write());
    // Whatever was written, each element read takes the flag it is given.
    for (bool working : {false, true}) {
        SCOPED_TRACE(working);
        ASSERT_TRUE(ReadElementTree(OpenStorageFile(path()), reread, false, working));
        for (int i = 0; i < reread.count(); ++i)
            EXPECT_EQ(TMsgElement::Of(reread.nodeAt(i))->IgnoreCardinalityRules(), working);
    }
}

TEST_F(ElementTreeTest, ANodeThatCannotBeWrittenFailsTheWholeTreeAndNamesTheNode) {
    const auto failAt4 = [](int index) {
        if (index == 4)
            throw QvStorageError(int(QvStorageCode::MediumFull), "no room");
    };
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        prompter.clear();
        EXPECT_FALSE(write(quiet, failAt4));
        // In quiet mode nothing is shown; otherwise the whole message is the failing node's index.
        EXPECT_EQ(prompter.messages(), quiet ? QStringList() : QStringList{"4"});
        // Nothing of the tree is left to be read back one node off.
        const QvStorageRef root = OpenStorageFile(path());
        // After the failed write, neither Tree nor Nodes remains in the file.
        EXPECT_FALSE(root->hasElement(P::Tree));
        EXPECT_FALSE(root->hasElement(P::Nodes));
    }
}

TEST_F(ElementTreeTest, AStorageWithoutTreeIsCorrupted) {
    // An empty storage file with no Tree stream.
    CreateStorageFile(path());
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        prompter.clear();
        EXPECT_FALSE(ReadElementTree(OpenStorageFile(path()), reread, quiet, true));
        EXPECT_EQ(prompter.messages(), quiet ? QStringList() : QStringList{"Corrupted Message File"});
    }
}

TEST_F(ElementTreeTest, AFailedReadNamesTheElementAndLeavesNoNodeWithoutItsElement) {
    ASSERT_TRUE(write());
    // Stream 10 is the seventh PID field.
    DeleteStorageElement(OpenSubStorage(OpenStorageFile(path()), P::Nodes), "10");
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        prompter.clear();
        EXPECT_FALSE(ReadElementTree(OpenStorageFile(path()), reread, quiet, true));
        // The tree is emptied even though streams 0 to 9 could be read.
        EXPECT_TRUE(reread.isEmpty());
        EXPECT_EQ(prompter.messages(),
                  quiet ? QStringList()
                        : QStringList{"Error restoring message def: 10 could not be found.\roperating on:PID." +
                                      profile.tree.nodeAt(10)->text() + " Node#: 10 of 12"});
    }
}
