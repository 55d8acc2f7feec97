// The data type commands over a test frame and the program without its window, with the shipped
// sample profile open: the viewer, the library prompt and the swap with its check that follows.
#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "engine/profile/ElementInsertion.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvFindingList.h"
#include "libraries/DataTypeLibrary.h"
#include "libraries/QvDataTypeEditor.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/ui/QvDataTypeCommands.h"
#include "libraries/ui/TfChngDT.h"
#include "libraries/ui/TfDTMaint.h"
#include "libraries/ui/TfDTLibSel.h"
#include "libraries/ui/TfDTMne.h"
#include "libraries/ui/TfDTVu.h"
#include "libraries/ui/TfTable.h"
#include "model/element/TMEField.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "tests/WidgetTexts.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A component row with optional use and quantity one; table is empty unless given.
TMsgComponents row(const char* name, const char* dt, int order, const char* table = "") {
    TMsgComponents r;
    r.Name = QString::fromLatin1(name);
    r.DT = QString::fromLatin1(dt);
    r.Order = order;
    r.Optionality = meOptional;
    r.Qty = 1;
    r.Table = QString::fromLatin1(table);
    return r;
}

// Composite exactly when rows are given; the name is "Name of " plus the mnemonic, which the
// viewer shows on composite roots.
QvDataTypeDefinition type(const char* dt, std::vector<TMsgComponents> rows = {}, bool deleted = false) {
    QvDataTypeDefinition d;
    d.Type.DT = QString::fromLatin1(dt);
    d.Type.Name = QStringLiteral("Name of ") + d.Type.DT;
    d.Type.Composite = !rows.empty();
    d.Type.Deleted = deleted;
    d.Rows = std::move(rows);
    return d;
}

// Builds the program without its window, loads a copy of the shipped sample profile and wires the
// data type commands to a test frame.
class DataTypeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.create();
        // The sample is copied into the test's start folder so loading it works on a copy, not on
        // the shipped file.
        sample = folder.startPath() + QStringLiteral("ADT_A01 Sample.qvn");
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), sample));
        ASSERT_TRUE(document().LoadProfile(sample));
        // The viewer action starts disabled; CommandsSitInTheirMenus checks that the commands
        // enable it.
        QAction* viewer = frame.menu(QStringLiteral("Tools"))->addAction(QStringLiteral("View Data type definition"));
        viewer->setObjectName(QStringLiteral("tbDTVu"));
        viewer->setEnabled(false);
        commands = std::make_unique<QvDataTypeCommands>(
            frame, QvDataTypeContext{document(), program.settings(), program.ini(), libraries(),
                                     program.masterTables(), discrepancies});
        // Records the result of each unknown-datatype check, so tests can see whether a check ran
        // and what it found.
        document().hooks.unknownDatatypesChecked = [this](bool found) { checks << found; };
        // Messages from loading and wiring are dropped so each test sees only its own.
        frame.recorder.clear();
    }
    QvProfileDocument& document() const { return *program.document(); }
    QvActiveLibraries& libraries() const { return program.activeLibraries(); }
    // The first count primitive fields of the profile.
    std::vector<QvTreeNode*> primitiveFields(int count) const {
        std::vector<QvTreeNode*> found;
        // Collects leaf field nodes in tree order and ignores the rest once count are found.
        document().MsgTree.forEach([&](QvTreeNode* n) {
            if (int(found.size()) < count && TMsgElement::Of(n)->Kind() == meFld && !n->hasChildren())
                found.push_back(n);
        });
        return found;
    }
    // Installs the frame's type-change callback the way the main window does, using the active
    // datatype file; the swap test installs it before it triggers the swap.
    void recreateLikeTheWindow() {
        frame.onChangeElementDataType = [this](QvTreeNode* node, const QString& dataType) {
            QvFieldInsertion values;
            values.datatypeFile = libraries().ActiveDatatypeFile;
            values.dataType = dataType;
            return ChangeElementDataType(node, dataType, values, true, false);
        };
    }
    // Writes a library with ST, a deleted OLD and a composite CE whose first row names table
    // "0396", so tests can open tables and see deleted types.
    QString writeLibrary(const char* name) {
        const QString path = folder.startPath() + QString::fromLatin1(name);
        const auto identity = TDTFileID::CreateNew(path, true, QString(), QStringLiteral("2.5"));
        EXPECT_TRUE(QvDataTypeLibrary::writeFile(
            path, {type("ST"), type("OLD", {}, true), type("CE", {row("Identifier", "ST", 1, "0396"), row("Text", "ST", 2)})},
            *identity));
        return path;
    }

    // folder is declared before program because program is built from the folder's start path.
    ProgramFolder folder;
    TestFrame frame;
    QvProgram program{folder.startFrom()};
    QString sample;
    QvFindingList discrepancies;
    QList<bool> checks;  // what the "Discrepancy Log" was set to
    std::unique_ptr<QvDataTypeCommands> commands;
};

}  // namespace

TEST_F(DataTypeCommandsTest, CommandsSitInTheirMenus) {
    EXPECT_EQ(frame.menu(QStringLiteral("Maint/Datatypes"))->actions(),
              QList<QAction*>({commands->miDTMaint, commands->miSwapDT}));
    EXPECT_EQ(commands->miDTMaint->text(), QStringLiteral("Add/Edit Datatype File"));
    EXPECT_EQ(commands->miSwapDT->text(), QStringLiteral("Swap Datatype"));
    EXPECT_TRUE(frame.action("Tools", "tbDTVu")->isEnabled());
}

// Opens the viewer on the library in the settings, follows a table link, then changes to a file
// that is not a library.
TEST_F(DataTypeCommandsTest, TheViewerOpensOnTheSettingAndListsDeletedTypes) {
    program.settings().DatatypeFile = writeLibrary("view.mdf");
    const QString other = folder.startPath() + QStringLiteral("not a library.mdf");
    QFile text(other);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("fDT=ST\r\n");
    text.close();
    // Answers the viewer's file question when Change is pressed.
    frame.fileAnswers.push_back(other);
    QStringList tables;
    QStringList seen;
    // Table windows are recorded and rejected; every other dialog must be the viewer.
    frame.runDialog = [&](QDialog& dialog) {
        if (auto* table = qobject_cast<TfTable*>(&dialog)) {
            tables << table->tableId();
            return int(QDialog::Rejected);
        }
        auto* viewer = qobject_cast<TfDTVu*>(&dialog);
        EXPECT_TRUE(viewer);
        if (!viewer)
            return int(QDialog::Rejected);
        viewer->show();
        EXPECT_EQ(viewer->windowTitle(), QStringLiteral("QVN Data type View"));
        EXPECT_EQ(viewer->ui.stPath->text(), program.settings().DatatypeFile);
        // The list is sorted and includes the deleted OLD.
        EXPECT_EQ(itemTexts(viewer->ui.lbDT), QStringList({"CE", "OLD", "ST"}));
        for (const char* dt : {"ST", "CE"}) {
            viewer->ui.lbDT->setCurrentItem(viewer->ui.lbDT->findItems(QString::fromLatin1(dt), Qt::MatchExactly).value(0));
            // Records each root's text and node count: ST alone gives "ST:1", CE with its two rows
            // gives three nodes.
            seen << viewer->tree().first()->text() + u':' + QString::number(viewer->tree().count());
        }
        // The first component row: its table field opens the table window on its id.
        QvTreeNode* identifier = viewer->tree().first()->child(0);
        // Selects CE's first component row so the detail fields show it.
        viewer->ui.tvDT->setCurrentIndex(viewer->ui.tvDT->model()->index(0, 0, viewer->ui.tvDT->model()->index(0, 0)));
        EXPECT_EQ(viewer->ui.eName->text(), identifier->text());
        EXPECT_EQ(viewer->ui.eTable->text(), QStringLiteral("0396"));
        // Double-clicking the table field opens the table window for "0396", recorded by
        // runDialog.
        QTest::mouseDClick(viewer->ui.eTable, Qt::LeftButton);
        // Change asks for a file and gets the one-line text file, which lists no types.
        QTest::mouseClick(viewer->ui.sbChange, Qt::LeftButton);
        EXPECT_EQ(viewer->ui.stPath->text(), other);
        EXPECT_EQ(viewer->ui.lbDT->count(), 0);  // no library: nothing listed
        EXPECT_EQ(viewer->tree().count(), 0);
        return int(QDialog::Accepted);
    };
    frame.action("Tools", "tbDTVu")->trigger();
    // The table window opens from inside the viewer, so it comes second.
    EXPECT_EQ(frame.dialogClasses, QStringList({"TfDTVu", "TfTable"}));
    // A composite root shows the type's name, a primitive one its mnemonic.
    EXPECT_EQ(seen, QStringList({"ST:1", "Name of CE:3"}));
    EXPECT_EQ(tables, QStringList{"0396"});
    EXPECT_EQ(frame.fileQuestions.size(), 1);
}

// Two fields get an unknown type; the dialog then swaps once with nothing chosen, once to a type
// with no nodes, and once for real.
TEST_F(DataTypeCommandsTest, SwappingReplacesEveryNodeOfTheTypeAndChecksAgain) {
    recreateLikeTheWindow();
    const std::vector<QvTreeNode*> fields = primitiveFields(2);
    ASSERT_EQ(fields.size(), 2u);
    for (QvTreeNode* field : fields)
        TMsgElement::Of(field)->SetDataType(QStringLiteral("QQ"));
    document().MissingDatatypes = QStringList{"QQ"};
    frame.runDialog = [&](QDialog& dialog) {
        auto* swap = qobject_cast<TfChngDT*>(&dialog);
        EXPECT_TRUE(swap);
        if (!swap)
            return int(QDialog::Rejected);
        swap->show();
        EXPECT_TRUE(swap->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(itemTexts(swap->ui.cbUnk), QStringList{"QQ"});
        EXPECT_EQ(itemTexts(swap->ui.cbDT), libraries().DatatypeNames);
        // With nothing chosen the swap only shows the message checked after the dialog.
        QTest::mouseClick(swap->ui.sbSwap, Qt::LeftButton);  // nothing chosen
        QTest::keyClicks(swap->ui.ebDT, QStringLiteral("zz"));
        // Typed mnemonics are upper-cased in the edit box.
        EXPECT_EQ(swap->ui.ebDT->text(), QStringLiteral("ZZ"));
        swap->ui.cbDT->setCurrentText(QStringLiteral("IS"));
        // A swap that changes no node still reports "0 DT Changed" and removes the chosen type
        // from the list.
        QTest::mouseClick(swap->ui.sbSwap, Qt::LeftButton);  // no node of the type
        EXPECT_FALSE(itemTexts(swap->ui.cbDT).contains(QStringLiteral("IS")));
        swap->ui.ebDT->clear();
        swap->ui.cbUnk->setCurrentIndex(0);
        swap->ui.cbDT->setCurrentText(QStringLiteral("ST"));
        // The real swap changes both fields to ST and drops QQ from the missing types.
        QTest::mouseClick(swap->ui.sbSwap, Qt::LeftButton);
        EXPECT_FALSE(itemTexts(swap->ui.cbDT).contains(QStringLiteral("ST")));
        EXPECT_EQ(itemTexts(swap->ui.cbUnk), QStringList{"QQ"});
        EXPECT_FALSE(document().MissingDatatypes.contains(QStringLiteral("QQ")));
        return int(QDialog::Accepted);
    };
    commands->miSwapDT->trigger();
    EXPECT_EQ(frame.recorder.messages(), QStringList{"Select a datatype to replace, and select a replacement for it"});
    EXPECT_EQ(frame.statuses.filter(QStringLiteral("DT Changed")), QStringList({"0 DT Changed", "2 DT Changed"}));
    EXPECT_EQ(frame.modifiedMarks, 3);
    for (QvTreeNode* field : primitiveFields(2))
        EXPECT_EQ(TMsgElement::Of(field)->DataType(), QStringLiteral("ST"));
    // One check runs after the dialog closes and finds no unknown types left.
    EXPECT_EQ(checks, QList<bool>{false});
    EXPECT_TRUE(discrepancies.isEmpty());
}

// Without the window's change callback, accepting the dialog swaps nothing, and the check after it
// finds the unknown type again.
TEST_F(DataTypeCommandsTest, UnknownTypesLeftAfterASwapAreListedOncePerElement) {
    for (QvTreeNode* field : primitiveFields(2))
        TMsgElement::Of(field)->SetDataType(QStringLiteral("QQ"));
    frame.dialogResult = QDialog::Accepted;
    commands->miSwapDT->trigger();
    // Missing types are listed once per element that uses them, so QQ appears twice.
    EXPECT_EQ(document().MissingDatatypes, QStringList({"QQ", "QQ"}));
    EXPECT_EQ(checks, QList<bool>{true});
    EXPECT_EQ(discrepancies.size(), 5);
    // The report shows the discrepancy lines, one per line.
    EXPECT_EQ(frame.report.toPlainText(), discrepancies.lines().join(u'\n'));
}

// Opens the editor on a written library, follows a table link, rejects an unknown type and checks
// that closing relists the program's types.
TEST_F(DataTypeCommandsTest, TheEditorOpensTablesRefusesUnknownTypesAndItsCloseRelistsTheTypes) {
    const QString path = writeLibrary("edit.mdf");
    frame.fileAnswers.push_back(path);
    // A stale list shows that the close replaces the names rather than adding to them.
    libraries().DatatypeNames = QStringList{"stale"};
    QStringList tables;
    frame.runDialog = [&](QDialog& dialog) {
        if (auto* table = qobject_cast<TfTable*>(&dialog)) {
            tables << table->tableId();
            return int(QDialog::Rejected);
        }
        auto* editor = qobject_cast<TfDTMaint*>(&dialog);
        EXPECT_TRUE(editor);
        if (!editor)
            return int(QDialog::Rejected);
        editor->show();
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("QVN Datatype Maintenance"));
        EXPECT_FALSE(editor->ui.pEdit->isVisible());
        // FileOpen takes the queued file answer.
        editor->FileOpen->trigger();
        EXPECT_EQ(editor->editor().path(), path);
        EXPECT_TRUE(editor->ui.pEdit->isVisible());
        EXPECT_EQ(editor->ui.cbDT->currentText(), QStringLiteral("ST"));
        QStringList items;
        for (QAction* item : editor->muEdit->actions())
            items << item->text() + (item->isChecked() ? QStringLiteral("*") : QString());
        // The Edit menu lists only types that are not deleted, so OLD is absent.
        EXPECT_EQ(items, QStringList({"CE", "ST"}));
        editor->muEdit->actions().value(0)->trigger();
        EXPECT_EQ(editor->ui.stTop->text(), QStringLiteral("CE"));
        EXPECT_EQ(editor->ui.eTable->text(), QStringLiteral("0396"));  // the first row is shown
        QTest::mouseDClick(editor->ui.eTable, Qt::LeftButton);
        frame.recorder.clear();
        editor->ui.cbDT->lineEdit()->clear();
        QTest::keyClicks(editor->ui.cbDT->lineEdit(), QStringLiteral("xx"));
        // Return commits the typed text; an unknown type is refused with a message, and the combo
        // goes back to ST.
        QTest::keyClick(editor->ui.cbDT->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(frame.recorder.messages(), QStringList{"XX is not a valid datatype"});
        EXPECT_EQ(editor->ui.cbDT->currentText(), QStringLiteral("ST"));
        EXPECT_TRUE(editor->close());
        return int(QDialog::Accepted);
    };
    commands->miDTMaint->trigger();
    EXPECT_EQ(tables, QStringList{"0396"});
    // Closing the editor asks the frame to refill its data type lists.
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("refillDataTypes")));
    EXPECT_FALSE(libraries().DatatypeNames.contains(QStringLiteral("stale")));
    EXPECT_TRUE(libraries().DatatypeNames.contains(QStringLiteral("ST")));
}

// The top-level rows of the editor's definition, by data type.
QStringList definitionTypes(TfDTMaint& editor) {
    // Lists each top-level node's data type, giving the tests a short trace of what each step
    // added.
    QStringList out;
    for (int i = 0; i < editor.editor().definition().topLevelCount(); ++i)
        out << TMsgElement::Of(editor.editor().definition().topLevel(i))->DataType();
    return out;
}

TEST_F(DataTypeCommandsTest, DoubleClickingTheTypeListOrChoosingAnotherTypeWithRowsAndNoMnemonicAddsARow) {
    frame.fileAnswers.push_back(writeLibrary("add.mdf"));
    QStringList seen;
    frame.runDialog = [&](QDialog& dialog) {
        auto* editor = qobject_cast<TfDTMaint*>(&dialog);
        EXPECT_TRUE(editor);
        if (!editor)
            return int(QDialog::Rejected);
        editor->show();
        editor->FileOpen->trigger();
        // Runs one user action, then records the definition's top-level types under a label.
        const auto step = [&](const char* what, const std::function<void()>& act) {
            act();
            seen << QString::fromLatin1(what) + u':' + definitionTypes(*editor).join(u',');
        };
        step("choice with a mnemonic", [&] {
            editor->muEdit->actions().value(0)->trigger();  // CE: rows and a mnemonic
            QTest::keyClick(editor->ui.cbDT, Qt::Key_Up);
            QTest::keyClick(editor->ui.cbDT, Qt::Key_Down);
        });
        step("choice without rows", [&] {
            QTest::mouseClick(editor->ui.sbClear, Qt::LeftButton);
            QTest::keyClick(editor->ui.cbDT, Qt::Key_Up);
        });
        step("double-click", [&] { QTest::mouseDClick(editor->ui.cbDT->lineEdit(), Qt::LeftButton); });
        step("choice with rows", [&] { QTest::keyClick(editor->ui.cbDT, Qt::Key_Down); });
        // The close asks about unsaved changes; Yes lets it close.
        frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
        EXPECT_TRUE(editor->close());
        return int(QDialog::Accepted);
    };
    commands->miDTMaint->trigger();
    // Each entry shows the definition after its step, in order.
    EXPECT_EQ(seen, QStringList({"choice with a mnemonic:ST,ST", "choice without rows:", "double-click:CE",
                                 "choice with rows:CE,ST"}));
}

TEST_F(DataTypeCommandsTest, EscapeLeavesTheEditorLikeTheCloseBox) {
    const struct {
        QvPrompter::Answer answer;
        bool closed;
        int rowsInFile;  // CE's rows in the library afterwards
    } cases[] = {{QvPrompter::Answer::No, false, 1}, {QvPrompter::Answer::Yes, true, 2}};
    // One case answers No to the close question and one answers Yes, each on its own library file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closed);
        const QString path = writeLibrary(c.closed ? "escape yes.mdf" : "escape no.mdf");
        frame.fileAnswers.push_back(path);
        frame.recorder.clear();
        frame.runDialog = [&](QDialog& dialog) {
            auto* editor = qobject_cast<TfDTMaint*>(&dialog);
            EXPECT_TRUE(editor);
            if (!editor)
                return int(QDialog::Rejected);
            editor->show();
            editor->FileOpen->trigger();
            editor->muEdit->actions().value(0)->trigger();
            QTest::mouseClick(editor->ui.sbDelete, Qt::LeftButton);  // written to the file at once
            QTest::keyClicks(editor->ui.eCName, QStringLiteral("x"));
            frame.recorder.queueAnswer(c.answer);
            // Escape must ask the same question as the close box, exactly once.
            QTest::keyClick(editor, Qt::Key_Escape);
            EXPECT_EQ(editor->isVisible(), !c.closed);
            return int(QDialog::Rejected);
        };
        commands->miDTMaint->trigger();
        EXPECT_EQ(frame.recorder.messages().filter(QStringLiteral("Continue without saving?")).size(), 1);
        // A fresh editor rereads the file to see what was written to it, not what the open editor
        // holds.
        QvDataTypeEditor reread(folder.startPath(), false);
        ASSERT_TRUE(reread.fileOpen(path));
        reread.openType(QStringLiteral("CE"));
        EXPECT_EQ(reread.definition().topLevelCount(), c.rowsInFile);
    }
}

// The dialog returns the proposed path unless browsing replaced it; an empty path or Cancel gives
// Rejected.
TEST(TfDTLibSel, TheCallerReadsTheProposalOrTheBrowsedPath) {
    const struct {
        const char* proposed;
        const char* browsed;  // "" when "..." is not used
        bool ok;
        const char* path;
    } cases[] = {{"/lib/a.mdf", "", true, "/lib/a.mdf"},
                 {"/lib/a.mdf", "/lib/b.mdf", true, "/lib/b.mdf"},
                 {"", "", true, ""},
                 {"/lib/a.mdf", "", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.proposed) + " " + c.browsed);
        TfDTLibSel dialog(QStringLiteral("/lib/"));
        QStringList asked;
        // Stands in for the file dialog, recording the folder, the filter and the suffix it was
        // asked with.
        dialog.askFile = [&](const QString& folder, const QString& filter, const QString& suffix) {
            asked << folder + u'|' + filter + u'|' + suffix;
            return QString::fromLatin1(c.browsed);
        };
        dialog.setPath(QString::fromLatin1(c.proposed));
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("QVN Select Data Type Library"));
        if (*c.browsed) {
            QTest::mouseClick(dialog.ui.sbBrowse, Qt::LeftButton);
            EXPECT_EQ(asked, QStringList{"/lib/|QVN Data Types (*.mdf);;All (*.*)|mdf"});
            EXPECT_EQ(dialog.ui.eDTLib->text(), QString::fromLatin1(c.browsed));
        }
        QTest::mouseClick(c.ok ? dialog.ui.bbOK : dialog.ui.bbCancel, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), *c.path ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog.path(), QString::fromLatin1(c.path));
    }
}

// OK is refused for a mnemonic already in the list, compared case-insensitively, and for a clone
// with no source chosen; a refusal shows a message and keeps the prompt open.
TEST(TfDTMne, OkRefusesATakenMnemonicAndACloneWithoutSource) {
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    const struct {
        bool clone;
        const char* typed;
        int source;  // row of the clone list, -1 for none
        const char* message;
    } cases[] = {{false, "st", -1, "ST is an exisiting data type mnemonic"},
                 {true, "zz", -1, "Select a data type to clone."},
                 {true, "zz", 1, ""},
                 {false, "zz", -1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.clear();
        TfDTMne prompt({"CE", "ST"}, c.clone);
        prompt.show();
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral("QVN Get Data Type Mnemonic"));
        EXPECT_EQ(prompt.ui.lbClone->isEnabled(), c.clone);
        QTest::keyClicks(prompt.ui.eMne, QString::fromLatin1(c.typed));
        if (c.source >= 0)
            prompt.ui.lbClone->setCurrentRow(c.source);
        QTest::mouseClick(prompt.ui.bbOK, Qt::LeftButton);
        EXPECT_EQ(prompter.messages(), *c.message ? QStringList{c.message} : QStringList());
        EXPECT_EQ(prompt.isVisible(), *c.message != 0);
        // The mnemonic is upper-cased whether or not OK was taken.
        EXPECT_EQ(prompt.mnemonic(), QString::fromLatin1(c.typed).toUpper());
        // Row 1 of the clone list is ST, since the list holds the given types in order.
        EXPECT_EQ(prompt.cloneSource(), c.source >= 0 ? QStringLiteral("ST") : QString());
    }
}
