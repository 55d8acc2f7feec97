// The generation script's commands over real files: opening, checking, saving and the check box.

#include "messaging/sending/QvGenerationScript.h"

#include "platform/QvPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test starts with a.qvn, b.qvn and c.xml, of one byte each, in a temporary folder that
// serves as the library folder. The dialog stub returns whatever `chosen` holds, so each test sets
// `chosen` before any command that asks for a file.
class QvGenerationScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"a.qvn", "b.qvn", "c.xml"})
            touch(path(name));
        script.LibraryFolder = dir.path();
        // Records "save" or "open" for each time a dialog is asked for, so tests can check which
        // kind was used and how often.
        script.ScriptFileDialog = [this](bool save, const QString&) {
            dialogs << (save ? QStringLiteral("save") : QStringLiteral("open"));
            return chosen;
        };
    }
    // Joins the temporary folder and a Latin-1 name with '/'.
    QString path(const char* name) const { return dir.path() + u'/' + QString::fromLatin1(name); }
    static void touch(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Writes one UTF-8 "name=full path" line per entry, each ended by CRLF. The value is the
    // file's path in the temporary folder, which later shows up as the entry's Value.
    void writeScript(const QString& file, const QStringList& names) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& name : names)
            f.write((name + u'=' + dir.path() + u'/' + name + QStringLiteral("\r\n")).toUtf8());
    }
    // Returns the entry names in list order, or an empty list when ScriptList holds no value at
    // all.
    QStringList names() const {
        QStringList list;
        for (const TNameValuePair& pair : script.ScriptList.value_or(QList<TNameValuePair>()))
            list << pair.Name;
        return list;
    }

    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    // Sends prompts to the recording prompter for the fixture's lifetime. It is declared after
    // prompter, so it is built after it and destroyed before it.
    QvPrompterScope scope{&prompter};
    QvGenerationScript script;
    // The path the stub dialog returns; it stays empty until a test sets it.
    QString chosen;
    QStringList dialogs;
};

// The one message lists the missing file by full path after a CR and ends it with CRLF. ScriptList
// still holds a value, but an empty one, which is distinct from having no script. The check box is
// disabled.
TEST_F(QvGenerationScriptTest, OpeningAScriptNamingADeletedProfileListsItAndKeepsNoItems) {
    writeScript(path("run.mgs"), {"a.qvn", "b.qvn"});
    ASSERT_TRUE(QFile::remove(path("b.qvn")));
    chosen = path("run.mgs");
    script.miOpenScriptClick();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first(),
              "This script names unknown files (see below). It must be corrected before it can be used.\r" +
                  path("b.qvn") + "\r\n");
    ASSERT_TRUE(script.ScriptList.has_value());
    EXPECT_TRUE(script.ScriptList->isEmpty());
    EXPECT_EQ(script.ScriptFileName, path("run.mgs")) << "the name stays";
    EXPECT_FALSE(script.UseScript.enabled);
}

// Entries keep their order from the file. The caption shows only the file name, not its folder.
TEST_F(QvGenerationScriptTest, OpeningAGoodScriptPutsItInUse) {
    writeScript(path("run.mgs"), {"a.qvn", "c.xml"});
    chosen = path("run.mgs");
    script.miOpenScriptClick();
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(names(), (QStringList{"a.qvn", "c.xml"}));
    EXPECT_EQ(script.ScriptList->at(1).Value, path("c.xml"));
    EXPECT_TRUE(script.UseScript.enabled);
    EXPECT_TRUE(script.UseScript.checked);
    EXPECT_EQ(script.UseScript.caption, "Use Profile Script: run.mgs");
}

// One beep and one message list the missing files by name, not by path, each ended by CRLF, and in
// list order. Only c.xml survives, and the check box is unchecked. A second check finds nothing
// left to drop and says nothing.
TEST_F(QvGenerationScriptTest, CheckScriptFilesDropsMissingFilesAndSaysWhich) {
    writeScript(path("run.mgs"), {"a.qvn", "b.qvn", "c.xml"});
    chosen = path("run.mgs");
    script.miOpenScriptClick();
    ASSERT_TRUE(QFile::remove(path("b.qvn")));
    ASSERT_TRUE(QFile::remove(path("a.qvn")));
    script.CheckScriptFiles();
    EXPECT_EQ(prompter.beeps(), 1);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages().first(), "The following script files are not available\ra.qvn\r\nb.qvn\r\n");
    EXPECT_EQ(names(), QStringList{"c.xml"});
    EXPECT_FALSE(script.UseScript.checked);
    prompter.clear();
    script.CheckScriptFiles();
    EXPECT_TRUE(prompter.messages().isEmpty()) << "nothing more to drop";
}

// For a new script the editor is handed an empty list. The unsaved name is quoted in the caption.
// Saving under that name goes through the save dialog, then writes each entry as name=path with
// CRLF.
TEST_F(QvGenerationScriptTest, SavingANewScriptAsksForAFileThenShowsItsName) {
    script.EditScript = [this](const QList<TNameValuePair>& entries) -> std::optional<QList<TNameValuePair>> {
        EXPECT_TRUE(entries.isEmpty());
        return QList<TNameValuePair>{{QStringLiteral("a.qvn"), path("a.qvn")}};
    };
    script.miNewScriptClick();
    EXPECT_EQ(script.ScriptFileName, QvGenerationScript::kUnsavedScript);
    EXPECT_EQ(script.UseScript.caption, "Use Profile Script: \"UNSAVED LOCAL SCRIPT\"");
    chosen = path("new.mgs");
    script.miSaveScriptClick();
    EXPECT_EQ(dialogs, QStringList{"save"});
    EXPECT_EQ(script.ScriptFileName, path("new.mgs"));
    EXPECT_EQ(script.UseScript.caption, "Use Profile Script: new.mgs");
    QFile f(path("new.mgs"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "a.qvn=" + path("a.qvn") + "\r\n");
}

// Save As writes to the chosen file, but the open script keeps its own name and caption.
TEST_F(QvGenerationScriptTest, SaveAsOfANamedScriptWritesACopyAndKeepsTheName) {
    writeScript(path("run.mgs"), {"a.qvn"});
    chosen = path("run.mgs");
    script.miOpenScriptClick();
    chosen = path("copy.mgs");
    script.miSaveAsScriptClick();
    EXPECT_TRUE(QFile::exists(path("copy.mgs")));
    EXPECT_EQ(script.ScriptFileName, path("run.mgs"));
    EXPECT_EQ(script.UseScript.caption, "Use Profile Script: run.mgs");
}

// The first New leaves an unsaved script. The second New asks whether to save it; the queued Yes
// answers that question, and the save dialog writes kept.mgs.
TEST_F(QvGenerationScriptTest, NewAsksToSaveTheUnsavedScriptThroughSaveAs) {
    script.EditScript = [this](const QList<TNameValuePair>&) -> std::optional<QList<TNameValuePair>> {
        return QList<TNameValuePair>{{QStringLiteral("b.qvn"), path("b.qvn")}};
    };
    script.miNewScriptClick();
    // The answer is queued before the call because the question is asked inside miNewScriptClick.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    chosen = path("kept.mgs");
    script.miNewScriptClick();
    EXPECT_EQ(prompter.messages(), QStringList{"Save \"UNSAVED LOCAL SCRIPT\" before closing?"});
    EXPECT_EQ(dialogs, QStringList{"save"});
    EXPECT_TRUE(QFile::exists(path("kept.mgs")));
    EXPECT_EQ(script.ScriptFileName, QvGenerationScript::kUnsavedScript) << "the second New is unsaved again";
}

// With no script open, Edit and View each give one message, and the two calls together give one
// beep.
TEST_F(QvGenerationScriptTest, EditAndViewWithoutAScript) {
    script.miEditScriptClick();
    script.miViewScriptClick();
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(prompter.messages(), (QStringList{"No Script file open to edit", "No profiles on script list"}));
}

// The list is emptied by hand after opening. Edit still shows the editor both entries, read again
// from run.mgs, and whatever the editor returns, here just b.qvn, becomes ScriptList. View then
// puts the remaining names in its last message.
TEST_F(QvGenerationScriptTest, EditReadsAnEmptiedListBackFromItsFileAndViewNamesTheItems) {
    writeScript(path("run.mgs"), {"a.qvn", "b.qvn"});
    chosen = path("run.mgs");
    script.miOpenScriptClick();
    script.ScriptList->clear();
    QList<TNameValuePair> shown;
    script.EditScript = [&](const QList<TNameValuePair>& entries) -> std::optional<QList<TNameValuePair>> {
        shown = entries;
        return entries.mid(1);
    };
    script.miEditScriptClick();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(names(), QStringList{"b.qvn"});
    script.miViewScriptClick();
    EXPECT_EQ(prompter.messages().last(), "b.qvn");
}

}  // namespace
