/*
 * Tests the table-file maintenance logic. SetUp points the library folder and master table path
 * into a temporary folder and writes two small table files: an object that receives tables and a
 * subject that supplies them, both holding 0002. A test chooses object and subject, marks subject
 * tables and runs Process, which the tests show writes the object file at once. It then either
 * calls ok, which ends the session and clears the object, or cancel, which puts the object back
 * from a backup or deletes a new file. Checks read the lists, the stored index, prompter messages
 * and beeps, and once the file itself through olefile.
 */
#include "libraries/QvTableFileMaint.h"

#include "libraries/QvMasterTables.h"
#include "model/element/TMsgStats.h"
#include "tests/PythonScript.h"
#include "tests/QvEngineFixture.h"
#include "tests/ProfileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TableFileMaintTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // LibDir ends with a slash, so the master path is built by plain appending.
        settings.LibDir = dir.filePath(QStringLiteral("Lib")) + u'/';
        settings.HL7Table = settings.LibDir + QStringLiteral("Master.qvt");
        ASSERT_TRUE(QDir().mkpath(settings.LibDir));
        // tables reads the master table path from these settings.
        tables.settings = &settings;
        // Both files hold 0002, so copying new tables brings over only 0003.
        write(path("object.qvt"), {{"0001", "Administrative Sex"}, {"0002", "Marital Status"}});
        write(path("subject.qvt"), {{"0002", "Marital Status"}, {"0003", "Event Type"}});
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // A table file whose tables each hold one code "X".
    static void write(const QString& file, std::initializer_list<std::pair<const char*, const char*>> ids) {
        QvTree tree;
        for (const auto& [id, name] : ids) {
            auto table = std::make_unique<THL7Table>();
            table->TID = QString::fromUtf8(id);
            table->Name = QString::fromUtf8(name);
            // Each table gets one child code node, so every written table holds the single code X.
            QvTreeNode* node = QvTableFiles::addTableNode(tree, std::move(table), false);
            auto* code = new QvTableElementNodeData;
            code->element.Code = QStringLiteral("X");
            code->element.Description = QStringLiteral("Ex");
            tree.addChild(node, QStringLiteral("X - Ex"), code);
        }
        // ASSERT is allowed here because the function returns void.
        ASSERT_TRUE(QvTableFiles::save(file, tree));
        QvTableFiles::clearTableTree(tree);
    }

    // Item texts are id - name by default, and name - id once alpha sorting is on.
    static QStringList texts(const QvTableIndexList& list) {
        QStringList out;
        for (const QvTableListItem& item : list.items)
            out.append(item.text);
        return out;
    }

    // The usual run: choose both files, have the maint select the subject tables the object lacks,
    // and copy them.
    void selectNewAndProcess() {
        maint.chooseObject(object);
        maint.chooseSubject(path("subject.qvt"));
        maint.setCopyNewTables(true);
        maint.Process();
    }

    QTemporaryDir dir;
    QvMasterTables tables;
    QvTableFileMaint maint{&settings};
    // Initialised with path(), which uses dir, declared earlier and so already constructed.
    QString object = path("object.qvt");
};

TEST_F(TableFileMaintTest, NewTablesAreSelectedProcessedAndCommitted) {
    maint.chooseObject(object);
    maint.chooseSubject(path("subject.qvt"));
    EXPECT_EQ(texts(maint.objectList), (QStringList{"0001 - Administrative Sex", "0002 - Marital Status"}));
    EXPECT_EQ(maint.subjectList.countText(), QStringLiteral("(number of tables: 2)"));
    maint.setCopyNewTables(true);
    // Only subject tables the object lacks are selected: 0002 is left out and 0003 is selected.
    EXPECT_FALSE(maint.subjectList.items.at(0).selected);
    EXPECT_TRUE(maint.subjectList.items.at(1).selected);
    maint.Process();
    EXPECT_EQ(texts(maint.objectList),
              (QStringList{"0001 - Administrative Sex", "0002 - Marital Status", "0003 - Event Type"}));
    ASSERT_TRUE(maint.ok(tables, &header, nullptr));
    // After ok the object list is emptied and the object storage released.
    EXPECT_TRUE(maint.objectList.items.isEmpty());
    EXPECT_FALSE(maint.object);

    const QString script = QStringLiteral(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "print(' '.join(sorted(e[0] for e in o.listdir(streams=False, storages=True))))\n"
        "print(o.openstream('index').read().decode('cp1252').replace('\\r\\n','|'))\n");
    const PythonRun python = runPython(script, {object});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QStringList out = python.out.split(u'\n');
    // The index lists tables in the order they were added and is decoded as cp1252, with each CR
    // LF shown as a bar.
    EXPECT_EQ(out.value(0), QStringLiteral("0001 0002 0003"));
    EXPECT_EQ(out.value(1), QStringLiteral("Administrative Sex=0001|Marital Status=0002|Event Type=0003|"));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
}

TEST_F(TableFileMaintTest, ATableTheObjectHasKeepsItsOneLineAndAddedTablesAreNamedAsTheListSorts) {
    // Alpha order shows the name before the id and sorts by name.
    maint.alpha = true;
    maint.chooseObject(object);
    maint.chooseSubject(path("subject.qvt"));
    for (QvTableListItem& item : maint.subjectList.items)
        item.selected = true;  // 0002, which the object has, and 0003, which it has not
    // 0002 is selected too, but the object already has it, so it stays a single line.
    maint.Process();
    EXPECT_EQ(texts(maint.objectList),
              (QStringList{"Administrative Sex - 0001", "Event Type - 0003", "Marital Status - 0002"}));
    EXPECT_EQ(maint.objectList.lines(),
              (QStringList{"Administrative Sex=0001", "Event Type=0003", "Marital Status=0002"}));
}

TEST_F(TableFileMaintTest, TheMasterAsObjectRefreshesTheWorkingCopy) {
    object = settings.HL7Table;
    write(object, {{"0001", "Administrative Sex"}});
    // Attaching opens the working copy that header then refers to. After ok the copy must hold the
    // new table, and the header must still point at the same storage.
    tables.AttachMasterTables(&header, nullptr);
    selectNewAndProcess();
    ASSERT_TRUE(maint.ok(tables, &header, nullptr));
    EXPECT_TRUE(TableExists(tables.storage, QStringLiteral("0003")));
    EXPECT_EQ(header.HL7TableStg, tables.storage);
}

TEST_F(TableFileMaintTest, CancelRemovesANewFileAndRestoresAnExistingOne) {
    const QByteArray before = fileBytes(object);
    selectNewAndProcess();
    EXPECT_NE(fileBytes(object), before);  // Process committed at once
    // Read before cancel, since cancel removes the backup.
    const QString backup = maint.backupPath();
    maint.cancel();
    EXPECT_EQ(fileBytes(object), before);
    EXPECT_FALSE(QFileInfo::exists(backup));

    // A file that did not exist before gets no backup, and cancel deletes it.
    object = path("new.qvt");
    selectNewAndProcess();
    EXPECT_TRUE(QFileInfo::exists(object));
    EXPECT_TRUE(maint.backupPath().isEmpty());
    maint.cancel();
    EXPECT_FALSE(QFileInfo::exists(object));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
}

TEST_F(TableFileMaintTest, CancelWithoutABackupKeepsTheFile) {
    // The library folder lies under a file: no backup can be made there.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder under a regular file cannot be created, so the backup copy fails.
    settings.LibDir = path("blocker") + QStringLiteral("/Lib/");
    selectNewAndProcess();
    EXPECT_TRUE(maint.backupPath().isEmpty());
    maint.cancel();
    EXPECT_TRUE(QFileInfo::exists(object));
    // Two messages: the failed copy first, then the notice that the changes stay.
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messages().at(0).startsWith(QStringLiteral("Unable to copy file: \r")));
    EXPECT_EQ(prompter.messages().at(1), QStringLiteral("No backup of ") + object +
                                             QStringLiteral(" was made: the changes to it stay"));
}

TEST_F(TableFileMaintTest, AlphaSortKeepsTheProcessedTables) {
    selectNewAndProcess();
    // Resorting after Process must still save the added table into the index.
    maint.alphaSort(true);
    EXPECT_EQ(texts(maint.objectList),
              (QStringList{"Administrative Sex - 0001", "Event Type - 0003", "Marital Status - 0002"}));
    ASSERT_TRUE(maint.ok(tables, &header, nullptr));
    QStringList index;
    LoadListFromStream(OpenStorageFile(object), QStringLiteral("index"), index);
    EXPECT_TRUE(index.contains(QStringLiteral("Event Type=0003")));
}

TEST_F(TableFileMaintTest, RemoveAndTheRefusals) {
    // With no files chosen, Process and RemoveSelected do nothing, ok fails, and nothing beeps.
    maint.Process();
    maint.RemoveSelected();
    EXPECT_FALSE(maint.ok(tables, &header, nullptr));  // no object storage: nothing happens
    EXPECT_EQ(prompter.beeps(), 0);

    maint.chooseObject(object);
    maint.RemoveSelected();
    EXPECT_EQ(prompter.messages(), QStringList{"No Tables Selected"});
    EXPECT_EQ(prompter.beeps(), 1);
    // Removing 0001 updates the list, the storage and the stored index at once.
    maint.objectList.items[0].selected = true;
    maint.RemoveSelected();
    EXPECT_EQ(texts(maint.objectList), QStringList{"0002 - Marital Status"});
    EXPECT_FALSE(TableExists(maint.object, QStringLiteral("0001")));
    QStringList index;
    LoadListFromStream(maint.object, QStringLiteral("index"), index);
    EXPECT_EQ(index, QStringList{"Marital Status=0002"});

    prompter.clear();
    maint.chooseSubject(path("missing.qvt"));
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("No such table file exists: ") + path("missing.qvt")});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_FALSE(maint.subject);

    prompter.clear();
    // A plain text file with a .qvt name is refused because it is not a structured storage file.
    QFile text(path("notes.qvt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text\r\n");
    text.close();
    maint.chooseObject(path("notes.qvt"));
    EXPECT_FALSE(maint.object);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().at(0).endsWith(QStringLiteral("is not a structured storage file.")));
}

}  // namespace
