// The constrained table library and table file maintenance commands over a test frame and the
// program without its window, with the shipped sample profile open.
#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvMasterTables.h"
#include "libraries/QvTableLibraryItems.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "libraries/ui/QvTableConstraintCommands.h"
#include "libraries/ui/QvTableCommands.h"
#include "libraries/ui/QvTableFileCommands.h"
#include "libraries/ui/TfTableLk.h"
#include "libraries/ui/TfImpLocTblLib.h"
#include "libraries/ui/TfTblBatch.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "tests/PythonScript.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts with the shipped sample profile open in the program and the table commands
// built over it.
class TableLibraryCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program is created before the profile is loaded into its document.
        program.create();
        sample = folder.startPath() + QStringLiteral("ADT_A01 Sample.qvn");
        // The sample is copied into the start folder, so a test that saves the profile writes the
        // copy and not the shipped file.
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), sample));
        ASSERT_TRUE(program.document()->LoadProfile(sample));
        // The table commands take the program's settings, ini, master tables and document, so they
        // are made after the profile is loaded.
        part.makeTableCommands({program.settings(), program.ini(), program.masterTables(), *program.document()});
        // Messages from loading the profile are cleared, so each test sees only its own.
        frame.recorder.clear();
    }

    QvTableConstraintCommands& constraint() const { return *part.constraintCommands(); }
    QvTableConstraint& session() const { return constraint().session(); }
    QvMasterTables& tables() const { return program.masterTables(); }

    // The first master table with codes; null when there is none.
    QvTreeNode* masterTableWithCodes() const {
        for (int i = 0; i < session().master.topLevelCount(); ++i)
            if (session().master.topLevel(i)->childCount() > 0)
                return session().master.topLevel(i);
        return nullptr;
    }

    // Simulates a drop of master-table nodes on the local tree by sending drag-enter and drop
    // events to its viewport with the mime type the tree accepts.
    void dropOnLocalTree() {
        QWidget* viewport = part.tableConstraintForm().ui.tvLocTbl->viewport();
        QMimeData data;
        data.setData(QStringLiteral("application/x-quorvane-master-table-nodes"), QByteArrayLiteral("1"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        // The enter must be accepted, since a real drag delivers the drop only after an accepted
        // enter.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }

    // Members are built in declaration order: the folder before the program that starts from it,
    // and the frame before the part.
    ProgramFolder folder;
    QvProgram program{folder.startFrom()};
    TestFrame frame;
    QvLibrariesPart part{frame};
    QString sample;
};

TEST_F(TableLibraryCommandsTest, TheItemsSitInTheTablesMenuAndFollowTheCompileCommand) {
    QStringList names;
    for (const QAction* action : frame.menu(QStringLiteral("Maint/HL7 Tables"))->actions())
        names << action->objectName();
    // The last four actions of the tables menu are the constraint items and table file
    // maintenance, in this order.
    EXPECT_EQ(names.mid(names.size() - 4),
              (QStringList{"muConstTblLib", "muImpConstTblLib", "muRemConTblLib", "mutbFileMnt"}));

    // Each case gives the compile flag, whether a local library is installed, and the expected
    // enabled state of the create, import and remove items.
    struct Case {
        const char* fault;
        bool compile;
        bool installed;
        bool create, import, remove;
    };
    // With compile off and no library, create and import are on; an installed library turns import
    // off; with compile on, all three are off whether or not a library is installed.
    const std::vector<Case> cases{
        {"a profile to constrain, no library", false, false, true, true, false},
        {"a library installed: no import", false, true, true, false, false},
        {"an empty profile: all off", true, false, false, false, false},
        {"an empty profile with a library: all off", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TMsgStats* header = program.document()->CurrentHeader();
        // An installed library is stood for by pointing the header's LocalTableStg at its default
        // table storage; an empty QvStorageRef stands for none.
        header->LocalTableStg = c.installed ? header->DeafaultTableStg : QvStorageRef();
        // The expected states are read right after this call, so the call itself refreshes the
        // three items.
        constraint().SetCompileMessageEnabled(c.compile);
        EXPECT_EQ(constraint().muConstTblLib->isEnabled(), c.create);
        EXPECT_EQ(constraint().muImpConstTblLib->isEnabled(), c.import);
        EXPECT_EQ(constraint().muRemConTblLib->isEnabled(), c.remove);
    }
}

TEST_F(TableLibraryCommandsTest, MenuToTabDragBatchAndSave) {
    QvTableConstraintPage& page = part.tableConstraintForm();
    // Compile off enables the create item, whose trigger shows the constraint page and makes it
    // current.
    constraint().SetCompileMessageEnabled(false);
    constraint().muConstTblLib->trigger();
    EXPECT_TRUE(frame.pageVisible(&page));
    EXPECT_EQ(frame.pages.currentWidget(), &page);

    QvTreeNode* master = masterTableWithCodes();
    ASSERT_NE(master, nullptr);
    QvTreeNode* code = master->child(0);
    // One code of that master table is selected, so the drop copies just that code.
    session().master.setSelected(code);
    ASSERT_EQ(session().master.selectionCount(), 1);
    dropOnLocalTree();
    // The drop links the master table to a new local table; its single child repeats the copied
    // code's text, and the local list font turns bold.
    auto* link = dynamic_cast<QvTableNodeData*>(master->data())->link.get();
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->childCount(), 1);
    EXPECT_EQ(link->child(0)->text(), code->text());
    EXPECT_TRUE(page.ui.lbLocTbl->font().bold());

    session().local.setSelected(link);
    // The batch dialog is run by this callback instead of a modal loop: it types two "description,
    // code" lines and presses OK, the space after the comma in the first line being allowed.
    frame.runDialog = [](QDialog& dialog) {
        auto& batch = dynamic_cast<TfTblBatch&>(dialog);
        batch.ui.mUC->setPlainText(QStringLiteral("Other, O\nUnknown,U"));
        batch.bbOKClick();
        return batch.result();
    };
    page.ui.sbBatchElem->click();
    // The local table had 1 code and the batch adds 2, giving 3; the last is shown as code, " - ",
    // description.
    ASSERT_EQ(link->childCount(), 3);
    EXPECT_EQ(link->child(2)->text(), QStringLiteral("U - Unknown"));
    EXPECT_EQ(page.ui.leLocElements->item(0, 1)->text(), QStringLiteral("U"));

    // Every placeholder named, the library is saved, installed and the page closed.
    for (int i = 0; i < session().local.topLevelCount(); ++i)
        session().setTableName(session().local.topLevel(i), QStringLiteral("Named"));
    // With every local table named, OK saves and installs the library, closes the page, shows the
    // profile page once, marks local tables in use and highlights the table label, all without a
    // message.
    page.ui.bbOK->click();
    EXPECT_FALSE(frame.pageVisible(&page));
    EXPECT_EQ(frame.profilePageShown, 1);
    EXPECT_TRUE(tables().localTablesInUse);
    EXPECT_EQ(frame.tableLabelHint, QStringLiteral("Localized Table Library in Use"));
    EXPECT_TRUE(frame.tableLabelColour.isValid());
    EXPECT_TRUE(frame.recorder.messages().isEmpty()) << frame.recorder.messages().join(u'|').toStdString();

    // Abort and the leave question keep the installed library.
    const QvStorageRef installed = tables().storage;
    // Each time the page is reopened, the leave question is answered: No keeps the page open and
    // refuses leaving, Yes lets it close; neither changes the installed library.
    for (QvPrompter::Answer answer : {QvPrompter::Answer::No, QvPrompter::Answer::Yes}) {
        constraint().muConstTblLibClick();
        frame.recorder.queueAnswer(answer);
        EXPECT_EQ(frame.mayLeave(&page), answer == QvPrompter::Answer::Yes);
        EXPECT_EQ(frame.pageVisible(&page), answer == QvPrompter::Answer::No);
    }
    // The session's local tree is empty after the page was left.
    EXPECT_TRUE(session().local.isEmpty());
    constraint().muConstTblLibClick();
    // Cancel closes the page and leaves the installed storage both in the master tables and in the
    // profile header.
    page.ui.bbCan->click();
    EXPECT_FALSE(frame.pageVisible(&page));
    EXPECT_EQ(tables().storage, installed);
    EXPECT_EQ(program.document()->CurrentHeader()->LocalTableStg, installed);
}

// "Tables" of the saved profile as python3-olefile reads it, and its line of the inventory.
QStringList savedTables(const QString& profile) {
    // The script prints the Tables= line of StreamIDList and, only when a Tables storage exists,
    // the index and table 0001's Elements with CRLF shown as "|"; so the result has 1 line without
    // tables and 3 with them.
    const QString script = QStringLiteral(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "ids=o.openstream('StreamIDList').read().decode('cp1252').split('\\r\\n')\n"
        "print([l for l in ids if l.startswith('Tables=')][0])\n"
        "if o.exists('Tables'):\n"
        "  print(o.openstream('Tables/index').read().decode('cp1252').replace('\\r\\n','|'))\n"
        "  print(o.openstream('Tables/0001/Elements').read().decode('cp1252').replace('\\r\\n','|'))\n");
    // The output is split at newlines after trimming, so the final newline adds no empty line.
    const PythonRun python = runPython(script, {profile});
    EXPECT_TRUE(python.finished);
    EXPECT_EQ(python.exitCode, 0) << python.err.toStdString();
    return python.out.trimmed().split(u'\n');
}

TEST_F(TableLibraryCommandsTest, TheLibraryTravelsWithTheSavedProfile) {
    constraint().SetCompileMessageEnabled(false);
    constraint().muConstTblLibClick();
    // The master table whose text starts with "0001 - " is looked up, then its code starting with
    // "M - "; only that code is copied into the local library.
    QvTreeNode* sex = nullptr;
    for (int i = 0; i < session().master.topLevelCount(); ++i)
        if (session().master.topLevel(i)->text().startsWith(QStringLiteral("0001 - ")))
            sex = session().master.topLevel(i);
    ASSERT_NE(sex, nullptr);
    QvTreeNode* male = nullptr;
    for (int i = 0; i < sex->childCount(); ++i)
        if (sex->child(i)->text().startsWith(QStringLiteral("M - ")))
            male = sex->child(i);
    ASSERT_NE(male, nullptr);
    session().CopyMasterTableElements({male});
    for (int i = 0; i < session().local.topLevelCount(); ++i)
        session().setTableName(session().local.topLevel(i), QStringLiteral("Named"));
    part.tableConstraintForm().ui.bbOK->click();
    ASSERT_TRUE(tables().localTablesInUse);

    const QString saved = folder.startPath() + QStringLiteral("constrained.qvn");
    ASSERT_TRUE(program.document()->saveAs(saved, false));
    // Saved with the library, the Tables= line carries an entry, the index maps a name to 0001,
    // and 0001 holds only Male=M.
    QStringList out = savedTables(saved);
    ASSERT_EQ(out.size(), 3);
    EXPECT_TRUE(out.at(0).size() > int(qstrlen("Tables="))) << out.at(0).toStdString();
    EXPECT_TRUE(out.at(1).contains(QStringLiteral("=0001|")));
    EXPECT_EQ(out.at(2), QStringLiteral("Male=M|"));

    // Opened again: the label is highlighted and the lookup lists M only.
    frame.setTableLabel(QColor(), QString());
    ASSERT_TRUE(program.document()->LoadProfile(saved));
    // The frame's documentOpened signal is emitted by hand after the load, and it is what restores
    // the highlighted label.
    Q_EMIT frame.documentOpened();
    EXPECT_EQ(frame.tableLabelHint, QStringLiteral("Localized Table Library in Use"));
    // The lookup on 0001 lists the local library's codes, so only Male appears; rows with no item
    // or empty text are skipped.
    part.tableCommands()->ShowTableLookup(QStringLiteral("0001"));
    const QTableWidget* grid = part.tableCommands()->tableLookup()->ui.sgTable;
    QStringList listed;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->item(row, 0) && !grid->item(row, 0)->text().isEmpty())
            listed << grid->item(row, 0)->text();
    EXPECT_EQ(listed, QStringList{"Male"});

    // Removed and saved: the file keeps no tables.
    constraint().SetCompileMessageEnabled(false);
    // showTableState refreshes the items with compile off, which enables remove for the installed
    // library.
    constraint().showTableState();
    ASSERT_TRUE(constraint().muRemConTblLib->isEnabled());
    constraint().muRemConTblLib->trigger();
    EXPECT_TRUE(frame.tableLabelHint.isEmpty());
    ASSERT_TRUE(program.document()->save());
    out = savedTables(saved);
    // After removal and save, only the empty Tables= line is left.
    EXPECT_EQ(out, QStringList{"Tables="});
}

TEST_F(TableLibraryCommandsTest, TheImportDialogKeepsItsChoiceWhenAFileIsRefused) {
    // A plain text file with a profile extension, and a copy of the master table file as a valid
    // library.
    QFile text(folder.startPath() + QStringLiteral("notes.QVN"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text\r\n");
    text.close();
    const QString library = folder.startPath() + QStringLiteral("lib.qvt");
    ASSERT_TRUE(QFile::copy(tables().copyPath, library));
    TfImpLocTblLib dialog;
    // File answers are taken in order: the first pick gets the library, the second the text file.
    frame.fileAnswers = {library, text.fileName()};
    dialog.askFile = [this] { return frame.askFile(QString(), QString(), QString(), false); };
    // The first pick fills the file field; the refused second pick keeps that path, shows one
    // message and beeps once.
    dialog.sbFileClick();
    const QString chosen = dialog.ui.efn->text();
    EXPECT_EQ(chosen, library);
    dialog.sbFileClick();
    EXPECT_EQ(dialog.ui.efn->text(), chosen);
    EXPECT_EQ(frame.recorder.messages(), QStringList{"Unable to access table library within file"});
    EXPECT_EQ(frame.recorder.beeps(), 1);

    // OK on a dialog with no file chosen does not accept it.
    TfImpLocTblLib empty;
    empty.bbOKClick();
    EXPECT_NE(empty.result(), QDialog::Accepted);
}

TEST_F(TableLibraryCommandsTest, TableFileMaintMainPath) {
    QvTableFilePage& page = part.tableFileForm();
    QvTableFileCommands& commands = *part.tableFileCommands();
    // The object file is a copy of the master tables; the subject file is built with a single
    // table, ZZ01.
    const QString object = folder.startPath() + QStringLiteral("object.qvt");
    ASSERT_TRUE(QFile::copy(tables().copyPath, object));
    const QString subject = folder.startPath() + QStringLiteral("subject.qvt");
    {
        QvTree one;
        auto table = std::make_unique<THL7Table>();
        table->TID = QStringLiteral("ZZ01");
        table->Name = QStringLiteral("Site codes");
        QvTableFiles::addTableNode(one, std::move(table), false);
        ASSERT_TRUE(QvTableFiles::save(subject, one));
        // The table nodes are cleared after saving, since the tree only serves to write the file.
        QvTableFiles::clearTableTree(one);
    }
    int logResets = 0;
    frame.find<QvTableLibraryItems>()->resetDiscrepancyLog = [&logResets] { ++logResets; };
    // With no document shown, the maintenance item asks the frame for a new document before
    // showing the page.
    frame.documentShown = false;
    commands.mutbFileMnt->trigger();
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("newDocument")));
    EXPECT_TRUE(frame.pageVisible(&page));

    // The two file answers go to the object button and then the subject button, in that order.
    frame.fileAnswers = {object, subject};
    page.ui.sbObFile->click();
    page.ui.sbSubFile->click();
    EXPECT_EQ(page.ui.stObFile->text(), object);
    EXPECT_EQ(page.ui.lcts->text(), QStringLiteral("(number of tables: 1)"));
    // The subject's one table is then listed and selected; processing adds it to the object index,
    // one more than before.
    page.ui.cbNT->click();
    ASSERT_EQ(page.ui.lbSubInd->count(), 1);
    EXPECT_TRUE(page.ui.lbSubInd->item(0)->isSelected());
    const int before = page.ui.lbObInd->count();
    page.ui.sbProctbl->click();
    EXPECT_EQ(page.ui.lbObInd->count(), before + 1);
    // OK closes the page, empties the object list, leaves the overwrite box checked, resets the
    // discrepancy log once, shows the profile page, and ZZ01 is found in the object file.
    page.ui.bbTOK->click();
    EXPECT_FALSE(frame.pageVisible(&page));
    EXPECT_EQ(page.ui.lbObInd->count(), 0);
    EXPECT_TRUE(page.ui.cbOW->isChecked());
    EXPECT_EQ(logResets, 1);
    EXPECT_EQ(frame.profilePageShown, 1);
    EXPECT_TRUE(TableExists(OpenStorageFile(object), QStringLiteral("ZZ01")));
}

}  // namespace
