// The data type library editor's rules without its window, over real library files.
#include "libraries/QvDataTypeEditor.h"

#include "libraries/DataTypeLibrary.h"
#include "model/element/TMEField.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "tests/PythonScript.h"
#include "tests/ProfileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Answer = QvPrompter::Answer;

// A component row with an optional length and pattern.
TMsgComponents row(const char* name, const char* dt, int order, int length = 0, const char* pattern = "") {
    TMsgComponents r;
    r.Name = QString::fromLatin1(name);
    r.DT = QString::fromLatin1(dt);
    r.Order = order;
    r.Optionality = meOptional;
    r.Qty = 1;
    r.Length = length;
    r.RegExp = QString::fromLatin1(pattern);
    return r;
}

// Every type gets pattern "^a$" and maximum length 10. A component added from a type takes its
// name and pattern, e.g. IS gives the row "Name of IS=^a$".
QvDataTypeDefinition type(const char* dt, std::vector<TMsgComponents> rows = {}, bool deleted = false) {
    QvDataTypeDefinition d;
    d.Type.DT = QString::fromLatin1(dt);
    d.Type.Name = QStringLiteral("Name of ") + d.Type.DT;
    d.Type.Composite = !rows.empty();
    d.Type.Deleted = deleted;
    d.Type.Regexp = QStringLiteral("^a$");
    d.Type.MaxLength = 10;
    d.Rows = std::move(rows);
    return d;
}

class DataTypeEditorTest : public ::testing::Test {
protected:
    // SetUp writes six types: ST and IS primitive, TS deleted, CX with a composite component (HD),
    // HD and CE with primitive ones. original keeps the file's bytes, so tests can check that a
    // restore brings them back exactly.
    void SetUp() override {
        const auto identity = TDTFileID::CreateNew(lib, true, QString(), QStringLiteral("2.5"));
        // ST and IS primitive, TS deleted; CX has a composite component, CE only primitive ones.
        ASSERT_TRUE(QvDataTypeLibrary::writeFile(
            lib,
            {type("ST"), type("IS"), type("TS", {}, true),
             type("CX", {row("ID", "ST", 1, 15), row("Authority", "HD", 2)}),
             type("HD", {row("Namespace", "IS", 1, 20), row("Universal", "ST", 2, 30)}),
             type("CE", {row("Identifier", "ST", 1, 10, "^a$"), row("Text", "ST", 2, 20), row("Other", "ST", 3, 30, "^z$")})},
            *identity));
        original = fileBytes(lib);
    }
    // allowExpunge decides whether deleted types are listed and stay listed after being flagged.
    std::unique_ptr<QvDataTypeEditor> opened(bool allowExpunge = false) {
        auto editor = std::make_unique<QvDataTypeEditor>(folder(), allowExpunge);
        EXPECT_TRUE(editor->fileOpen(lib));
        return editor;
    }
    QString folder() const { return dir.path() + u'/'; }
    QStringList names(const QvDataTypeEditor& editor) const {
        QStringList out;
        for (const TDataTypes& t : editor.types())
            out << t.DT;
        return out;
    }
    // Reads straight from the file, bypassing the editor, so it shows only what has been written;
    // it returns null when the file cannot be opened.
    std::unique_ptr<TDataTypes> stored(const QString& dataType) const {
        QvStorageRef root;
        return OpenStorageFileQuiet(lib, root) ? QvLibraryFiles::loadDataTypeRecord(root, dataType) : nullptr;
    }
    // The stored rows of a type, as Name=RegExp in row order.
    QStringList storedPatterns(const QString& dataType) const {
        QvStorageRef root;
        QStringList out;
        if (OpenStorageFileQuiet(lib, root))
            for (const auto& r : QvLibraryFiles::loadComponentRows(root, dataType))
                out << r->Name + u'=' + r->RegExp;
        return out;
    }

    QTemporaryDir dir;
    QString lib = dir.filePath(QStringLiteral("types.mdf"));
    QByteArray original;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
};

}  // namespace

TEST_F(DataTypeEditorTest, DeletedTypesAreListedAndKeptOnlyWithExpunging) {
    for (bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        auto editor = opened(allow);
        EXPECT_EQ(names(*editor).contains(QStringLiteral("TS")), allow);
        editor->openType(QStringLiteral("ST"));
        // Flagging ST deleted is written to the file in both modes, but the editor keeps listing
        // ST only when expunging is allowed.
        editor->fields.deleted = true;
        ASSERT_TRUE(editor->saveType());
        EXPECT_EQ(names(*editor).contains(QStringLiteral("ST")), allow);
        EXPECT_TRUE(stored(QStringLiteral("ST"))->Deleted);
        // Marking the file touched makes exit ask; answering Yes restores the opened file, so the
        // second pass starts from the original again.
        editor->fileTouched = true;
        prompter.setDefaultAnswer(Answer::Yes);
        editor->exit();
    }
}

TEST_F(DataTypeEditorTest, TheEditorsRulesAndRefusals) {
    auto editor = opened(true);
    // Each step runs with a cleared prompter and must give the expected result and exactly the
    // listed message, or none.
    struct Case {
        const char* what;
        std::function<bool()> step;
        bool result;
        QString message;
    };
    QvTreeNode* child = nullptr;
    // The cases share one editor and depend on their order. CE is added to the new type "zz", CX
    // is opened before its own type, TS and the sub-component row are tried on it, and the later
    // refusals act on whatever is open.
    const QList<Case> cases{
        {"a composite with a composite component asks; No leaves the definition",
         [&] {
             prompter.queueAnswer(Answer::No);
             return editor->newType(QStringLiteral("zz")) && editor->addComponent(QStringLiteral("CX"));
         },
         false, QStringLiteral("Addition of this component will result in elements nested beyond the\rsub-compoent level. "
                               "Such constructs are not parsable or valid\raccording to the standard.\r\rClick yes to "
                               "continuewith this illegal definition, or no to abort.")},
        {"all-primitive components do not ask", [&] { return editor->addComponent(QStringLiteral("CE")); }, true, {}},
        {"a component of the type itself",
         [&] {
             editor->openType(QStringLiteral("CX"));
             return editor->addComponent(QStringLiteral("CX"));
         },
         false, QStringLiteral("Cannot assign a component of the same dataype as the parent")},
        {"a deleted type", [&] { return editor->addComponent(QStringLiteral("TS")); }, false,
         QStringLiteral("Cannot assign a data type that has been deleted")},
        {"a sub-component row",
         [&] {
             // CX's second top-level row is Authority (HD); its child is a sub-component row.
             child = editor->definition().topLevel(1)->child(0);
             return editor->removeRow(child);
         },
         false, QStringLiteral("Cannot delete sub-components from structure")},
        {"a row without a name", [&] { return editor->storeRow(editor->definition().first(), {}); }, false,
         QStringLiteral("Name parameter is required.")},
        {"a type without a name",
         [&] {
             editor->fields.name.clear();
             return editor->saveType();
         },
         false, QStringLiteral("Mnemonic and Name are required")},
        {"a library save without a version",
         [&] {
             editor->fields.version.clear();
             return editor->fileSave();
         },
         false, QStringLiteral("HL7 Version Required")},
        {"an existing mnemonic", [&] { return editor->newType(QStringLiteral("st")); }, false,
         QStringLiteral("ST is an exisiting data type mnemonic")},
        {"a clone without a source", [&] { return editor->newType(QStringLiteral("QQ"), QStringLiteral("")); }, false,
         QStringLiteral("Select a data type to clone.")},
        {"an empty pattern file", [&] { return editor->initPatterns({QString(), QStringLiteral("  ")}); }, false,
         QStringLiteral("Illegal file format for Regex Initialization")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        EXPECT_EQ(c.step(), c.result);
        EXPECT_EQ(prompter.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Refusing the nested composite leaves the definition empty, while adding CE leaves a
        // count of 4.
        if (QString::fromLatin1(c.what).startsWith(QStringLiteral("a composite with")))
            EXPECT_TRUE(editor->definition().isEmpty());
        if (QString::fromLatin1(c.what).startsWith(QStringLiteral("all-primitive")))
            EXPECT_EQ(editor->definition().count(), 4);
    }
    EXPECT_EQ(fileBytes(lib).size() > 0, true);
    // None of the refused steps touched CE's stored patterns.
    EXPECT_EQ(storedPatterns(QStringLiteral("CE")), QStringList({"Identifier=^a$", "Text=", "Other=^z$"}));
}

TEST_F(DataTypeEditorTest, LengthSumsWithAndWithoutAutoAdjust) {
    const struct {
        bool autoLength;
        int typed;
        int saved;
    } cases[] = {{true, 5, 70}, {false, 5, 5}, {false, 0, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.autoLength) + " " + std::to_string(c.typed));
        auto editor = opened();
        editor->fields.autoLength = c.autoLength;
        ASSERT_TRUE(editor->newType(QStringLiteral("ZZ")));
        ASSERT_TRUE(editor->addComponent(QStringLiteral("CE")));  // leaves 10 + 20 + 30
        ASSERT_TRUE(editor->addComponent(QStringLiteral("ST")));  // its maximum length, 10
        // 10 + 20 + 30 from CE plus 10 from ST is 70.
        EXPECT_EQ(editor->lengthSum(), 70);
        editor->fields.maxLength = c.typed;
        EXPECT_EQ(editor->savedMaxLength(), c.saved);
        prompter.setDefaultAnswer(Answer::Yes);
        // Exiting with Yes discards the new type, so the next case opens the original file.
        editor->exit();
    }
}

TEST_F(DataTypeEditorTest, ASavedCompositeLosesPatternAndExampleAndANewTypeLeavesTheOpenOneAlone) {
    auto editor = opened();
    editor->openType(QStringLiteral("ST"));
    // ST's length and pattern as bytes, to show later that creating the new type never wrote into
    // ST.
    const QByteArray st = QByteArray::number(stored(QStringLiteral("ST"))->MaxLength) + stored(QStringLiteral("ST"))->Regexp.toUtf8();
    prompter.queueAnswer(Answer::No);  // no save of ST before the new type
    // switchCheck offers to save the open type before leaving it; No lets the switch go ahead
    // without saving.
    ASSERT_TRUE(editor->switchCheck());
    ASSERT_TRUE(editor->newType(QStringLiteral("ZZ")));
    editor->fields.name = QStringLiteral("Zed");
    ASSERT_TRUE(editor->addComponent(QStringLiteral("IS")));
    // A pattern and an example typed for a composite are dropped when it is saved.
    editor->fields.pattern = QStringLiteral("^typed$");
    editor->fields.example = QStringLiteral("typed");
    ASSERT_TRUE(editor->saveType());
    const auto zz = stored(QStringLiteral("ZZ"));
    ASSERT_TRUE(zz);
    EXPECT_TRUE(zz->Composite);
    EXPECT_FALSE(zz->Deleted);
    EXPECT_EQ(zz->Regexp, QString());
    EXPECT_EQ(zz->ExValue, QString());
    EXPECT_EQ(storedPatterns(QStringLiteral("ZZ")), QStringList{"Name of IS=^a$"});
    EXPECT_EQ(QByteArray::number(stored(QStringLiteral("ST"))->MaxLength) + stored(QStringLiteral("ST"))->Regexp.toUtf8(), st);
    EXPECT_TRUE(names(*editor).contains(QStringLiteral("ZZ")));

    // Checks that the type's storage and its first row exist, and counts CRLF line ends in the
    // identity stream, which is expected to have 6.
    const PythonRun python = runPython(QStringLiteral("import olefile,sys\n"
                                                      "o=olefile.OleFileIO(sys.argv[1])\n"
                                                      "print(o.exists('ZZ/ZZ'), o.exists('Components/ZZ/0'),"
                                                      " o.openstream('DatatypeFileID').read().count(b'\\r\\n'))\n"),
                                       {lib});
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    EXPECT_EQ(python.out.trimmed(), QStringLiteral("True True 6"));
}

TEST_F(DataTypeEditorTest, PropagationSetsTheNewPatternWhereTheRowHadTheOldOrNone) {
    auto editor = opened();
    editor->openType(QStringLiteral("ST"));
    editor->fields.pattern = QStringLiteral("^b$");
    // Saves ST's new pattern and rewrites rows of type ST whose pattern was the old one (^a$) or
    // empty: Identifier and Text take ^b$, while Other keeps ^z$.
    ASSERT_TRUE(editor->propagatePatterns());
    EXPECT_EQ(storedPatterns(QStringLiteral("CE")), QStringList({"Identifier=^b$", "Text=^b$", "Other=^z$"}));
    EXPECT_EQ(stored(QStringLiteral("ST"))->Regexp, QStringLiteral("^b$"));

    // Takes "DT=pattern" lines and applies the same rule, replacing ^b$ and leaving ^z$; nothing
    // is left remembered afterwards.
    ASSERT_TRUE(editor->initPatterns({QStringLiteral("ST=^c$")}));
    EXPECT_EQ(stored(QStringLiteral("ST"))->Regexp, QStringLiteral("^c$"));
    EXPECT_EQ(storedPatterns(QStringLiteral("CE")), QStringList({"Identifier=^c$", "Text=^c$", "Other=^z$"}));
    EXPECT_TRUE(editor->rememberedPatterns().isEmpty());
}

TEST_F(DataTypeEditorTest, ExitAfterYesRestoresTheFileAsItWasOpened) {
    auto editor = opened();
    for (const char* dt : {"ST", "IS"}) {
        editor->openType(QString::fromLatin1(dt));
        editor->fields.name = QStringLiteral("changed");
        ASSERT_TRUE(editor->saveType());
    }
    // A touched file makes exit ask; Yes puts back the backup taken at opening, so the saved name
    // changes are undone and the backup is used up.
    editor->fileTouched = true;
    prompter.queueAnswer(Answer::Yes);
    EXPECT_TRUE(editor->exit());
    EXPECT_EQ(fileBytes(lib), original);
    EXPECT_FALSE(QFile::exists(QvDataTypeLibrary::dataTypeBackupPath(lib)));
}

TEST_F(DataTypeEditorTest, ExitWithTheBackupGoneKeepsTheLibrary) {
    auto editor = opened();
    // Removes the backup that opening the file created.
    ASSERT_TRUE(QFile::remove(QvDataTypeLibrary::dataTypeBackupPath(lib)));
    const QByteArray edited = fileBytes(lib);
    editor->fileTouched = true;
    prompter.queueAnswer(Answer::Yes);
    EXPECT_TRUE(editor->exit());
    // Restoring fails after the Yes, yet exit still succeeds and the edited file stays as it was.
    EXPECT_EQ(prompter.messages(), QStringList({"Continue without saving?", "Unable to restore original file"}));
    EXPECT_EQ(fileBytes(lib), edited);
}

TEST_F(DataTypeEditorTest, SaveAsMovesTheEditsAndGivesTheOldPathItsBytesBack) {
    auto editor = opened();
    editor->openType(QStringLiteral("ST"));
    // This name edit is never passed to saveType, yet the moved file has it, so Save As writes the
    // open type first.
    editor->fields.name = QStringLiteral("changed");
    const QString moved = folder() + QStringLiteral("moved.mdf");
    ASSERT_TRUE(editor->fileSaveAs(moved));
    EXPECT_EQ(editor->path(), moved);
    // The old path gets its opened bytes back from the backup.
    EXPECT_EQ(fileBytes(lib), original);
    QvNamedObjects<TDataTypes> list;
    TDTFileID identity;
    LoadDataTypeLibrary(moved, list, identity, false);
    ASSERT_GE(list.indexOf(QStringLiteral("ST")), 0);
    EXPECT_EQ(list.object(list.indexOf(QStringLiteral("ST")))->Name, QStringLiteral("changed"));
}

TEST_F(DataTypeEditorTest, FileSaveKeepsTheCompactionBackupAndReminds) {
    auto editor = opened();
    editor->fields.version = QStringLiteral("2.6");
    ASSERT_TRUE(editor->fileSave());
    // The ~mdf compaction backup from saving stays on disk.
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("types.~mdf")));
    EXPECT_EQ(prompter.messages(), QStringList{"Reminder:\r     Be sure to re-compile any segment library files\r"
                                               "     associated with this data type file"});
    EXPECT_EQ(editor->identity().Version(), QStringLiteral("2.6"));
}

TEST_F(DataTypeEditorTest, RestoreBackupPutsTheBackupInPlaceOfItsLibrary) {
    auto editor = opened();
    editor->openType(QStringLiteral("ST"));
    editor->fields.name = QStringLiteral("changed");
    ASSERT_TRUE(editor->saveType());
    // A second editor with no file open works out the library path from the backup, restores it
    // and opens it.
    QvDataTypeEditor other(folder(), false);
    ASSERT_TRUE(other.restoreBackup(QvDataTypeLibrary::dataTypeBackupPath(lib)));
    EXPECT_EQ(other.path(), lib);
    EXPECT_EQ(fileBytes(lib), original);
    EXPECT_EQ(other.type(QStringLiteral("ST"))->Name, QStringLiteral("Name of ST"));
}

TEST_F(DataTypeEditorTest, FileNewTakesTheFirstFreeName) {
    QFile taken(folder() + QStringLiteral("NewDT.mdf"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    QvDataTypeEditor editor(folder(), false);
    ASSERT_TRUE(editor.fileNew());
    // NewDT.mdf is taken, so the first free name gets the suffix _1.
    EXPECT_EQ(editor.path(), folder() + QStringLiteral("NewDT_1.mdf"));
    EXPECT_TRUE(editor.isNew());
    EXPECT_TRUE(IsStorageFile(editor.path()));
}

TEST_F(DataTypeEditorTest, OpeningWhatIsNoLibraryChangesNothing) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"text.mdf", "fDT=ST\r\n"}, {"truncated.mdf", original.left(700)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder() + QString::fromLatin1(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        QvDataTypeEditor editor(folder(), false);
        prompter.clear();
        EXPECT_FALSE(editor.fileOpen(path));
        EXPECT_FALSE(prompter.messages().isEmpty());
        EXPECT_TRUE(editor.path().isEmpty());
        EXPECT_TRUE(editor.types().empty());
        // A refused file is neither backed up nor changed.
        EXPECT_FALSE(QFile::exists(QvDataTypeLibrary::dataTypeBackupPath(path)));
        EXPECT_EQ(fileBytes(path), c.bytes);
    }
}

TEST_F(DataTypeEditorTest, ARowThatCannotBeReadEndsTheDefinitionThere) {
    {
        const QvStorageRef root = OpenStorageFile(lib);
        ASSERT_TRUE(root);
        const QvStorageRef rows = OpenSubStorage(OpenSubStorage(root, QStringLiteral("Components")), QStringLiteral("CE"));
        // CE's second row stream is overwritten with a non-numeric order.
        WriteStreamString(rows, QStringLiteral("1"), QStringLiteral("fName=Text\r\nfOrder=x\r\nfOptionality=1\r\nfQty=1\r\n"));
        // The commit makes the change reach the file before the editor opens it.
        root->commit();
    }
    auto editor = opened();
    prompter.clear();
    editor->openType(QStringLiteral("CE"));
    // The only message is "1 - Identifier", and the definition stops before the unreadable row.
    EXPECT_EQ(prompter.messages(), QStringList{"1 - Identifier"});
    ASSERT_EQ(editor->definition().count(), 1);
    EXPECT_EQ(editor->definition().first()->text(), QStringLiteral("Identifier"));
}

TEST_F(DataTypeEditorTest, RowsAreStoredMovedAndRemovedAListedTypesRowsAtOnceInTheFile) {
    auto editor = opened();
    editor->openType(QStringLiteral("CE"));
    QvTree& rows = editor->definition();
    QvComponentFields named;
    // The name is trimmed when the row is stored.
    named.name = QStringLiteral("  Code ");
    named.length = 12;
    ASSERT_TRUE(editor->storeRow(rows.first(), named));
    EXPECT_EQ(rows.first()->text(), QStringLiteral("Code"));
    editor->moveRow(rows.first(), 1);
    editor->moveRow(rows.topLevel(2), 1);  // the last row stays where it is
    QStringList order;
    for (int i = 0; i < rows.topLevelCount(); ++i)
        order << rows.topLevel(i)->text();
    EXPECT_EQ(order, QStringList({"Text", "Code", "Other"}));
    // Storing and moving rows are not yet written to the file.
    EXPECT_EQ(storedPatterns(QStringLiteral("CE")).size(), 3);  // nothing written yet
    // Removing a row of a listed type writes its rows at once. Code and Other remain, and the
    // maximum length is recomputed from them: 12 + 30.
    ASSERT_TRUE(editor->removeRow(rows.topLevel(0)));
    EXPECT_EQ(storedPatterns(QStringLiteral("CE")), QStringList({"Code=", "Other=^z$"}));
    EXPECT_EQ(editor->fields.maxLength, 12 + 30);

    ASSERT_TRUE(editor->newType(QStringLiteral("ZZ")));
    ASSERT_TRUE(editor->addComponent(QStringLiteral("ST")));
    ASSERT_TRUE(editor->removeRow(editor->definition().first()));  // a type not yet saved: the editor only
    EXPECT_FALSE(stored(QStringLiteral("ZZ")));
}
