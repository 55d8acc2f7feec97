// The viewer's window offscreen: the shipped sample shown, the file left alone, the stored view
// through close and reopen, the note search, the path hint, the recent files, export and printing.
#include "tests/ProfileTestSupport.h"
#include "tests/PythonScript.h"
#include "tests/viewer/ViewerFixture.h"

#include "platform/QvPrompter.h"
#include "viewer/ViewerRows.h"
#include "viewer/ui/QvElementGridModel.h"
#include "viewer/ui/TfQVNView.h"
#include "tests/QvTestPaths.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test copies the shipped sample into its own temporary directory and gives the window an ini
// file there, so the stored view starts absent and the shipped files are never touched; prompts go
// to the recorder.
struct WindowTest : ::testing::Test {
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QString sample;
    QString ini;

    void SetUp() override {
        sample = dir.filePath(QStringLiteral("sample.qvn"));
        ASSERT_TRUE(QFile::copy(QvTestPaths::binDir() + QStringLiteral("/Projects/ADT_A01 Sample.qvn"), sample));
        // Only the path is chosen here; the file exists once a test writes it or a window closes.
        ini = dir.filePath(QStringLiteral("QVNViewer.ini"));
    }
    // Replaces the file dialog with a lambda returning the path and runs Open1Click as the menu
    // would; with no path the window stays without a profile.
    std::unique_ptr<TfQVNView> open(const QString& path = QString()) {
        auto window = std::make_unique<TfQVNView>(ini);
        window->show();
        if (!path.isEmpty()) {
            window->chooseOpenFile = [path] { return path; };
            window->Open1Click();
        }
        return window;
    }
    static QStringList rowTexts(const TfQVNView& w, const QModelIndex& index) {
        QStringList texts;
        // The grid is a tree model, so each column's index is built with the row's own parent;
        // thirteen matches the columns FillElementRow fills.
        for (int c = 0; c < 13; ++c)
            texts << w.ui.tg->model()->index(index.row(), c, index.parent()).data().toString();
        return texts;
    }
};

// Every row of the view in tree order, whether its parents are expanded or not.
void forEachRow(const QAbstractItemModel* model, const QModelIndex& parent, const std::function<void(const QModelIndex&)>& fn) {
    // Depth first: a row, then all rows under it, through the model whatever is expanded, which is
    // the order next() walks the profile tree.
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        fn(i);
        forEachRow(model, i, fn);
    }
}

TEST_F(WindowTest, ShowsTheSample) {
    auto w = open(sample);
    EXPECT_EQ(w->windowTitle(), "QVN HL7 Conformance Profile Viewer");
    const QvTree& tree = w->profile().tree();
    int count = 0;
    QvTreeNode* node = tree.first();
    // Rows and profile nodes are walked in step, so each row is compared with the node at the same
    // place.
    forEachRow(w->ui.tg->model(), QModelIndex(), [&](const QModelIndex& i) {
        // An ASSERT inside the lambda returns from the lambda only; the count check after the walk
        // still catches a length mismatch.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(rowTexts(*w, i), FillElementRow(node).texts);
        // Check-box indicators on primitive rows only.
        EXPECT_EQ(i.data(Qt::CheckStateRole).isValid(), TMsgElement::Of(node)->IsPrimitive());
        node = node->next();
        ++count;
    });
    EXPECT_EQ(count, tree.count());
    // The header text is compared verbatim, trailing spaces included.
    EXPECT_EQ(w->ui.tg->model()->headerData(7, Qt::Horizontal).toString(), "Min   ");
    ASSERT_EQ(w->ui.tgSpec->model()->rowCount(), 1);
    EXPECT_EQ(w->ui.tgSpec->model()->index(0, 0).data().toString(), w->profile().header()->SpecName);
    EXPECT_TRUE(w->ui.tg->uniformRowHeights());
    // The first row is selected and its path shown.
    EXPECT_EQ(w->ui.tg->currentIndex().row(), 0);
    EXPECT_FALSE(w->ui.sbMain->currentMessage().isEmpty());
    // One notes tab for each of the eight note kinds.
    EXPECT_EQ(w->ui.pc->count(), 8);
}

// With no stored view the names were cut to three letters and the one-row header grid took half
// the window.
TEST_F(WindowTest, WithNoStoredViewNamesShowWholeAndTheHeaderGridTakesItsRowsHeight) {
    auto w = open(sample);
    // Lets the sizing that follows show run before anything is measured.
    QCoreApplication::processEvents();
    // sizeHintForColumn is public on the base class: the widest name of the shown rows with its indent.
    EXPECT_GE(w->ui.tg->columnWidth(0), static_cast<const QAbstractItemView*>(w->ui.tg)->sizeHintForColumn(0));
    const QTreeView* grid = w->ui.tgSpec;
    const QRect lastRow = grid->visualRect(grid->model()->index(grid->model()->rowCount() - 1, 0));
    ASSERT_TRUE(lastRow.isValid());
    // Pixels left below the last row: with a viewport of 60 and rows of 20 whose last ends at
    // pixel 39, spare is 20, enough for another row, and the second check fails.
    const int spare = grid->viewport()->height() - (lastRow.bottom() + 1);
    EXPECT_GE(spare, 0);                  // every row shown
    EXPECT_LT(spare, lastRow.height());  // and no room for another
    // The user can still give the header grid more room.
    const QList<int> sizes = w->ui.DCSplitter1->sizes();
    // Moving 50 pixels into the header grid must hold, so its fitted size is a starting size and
    // not a limit.
    w->ui.DCSplitter1->setSizes({sizes.at(0) + 50, sizes.at(1) - 50});
    EXPECT_EQ(w->ui.DCSplitter1->sizes().at(0), sizes.at(0) + 50);
}

TEST_F(WindowTest, NoProfileStateAndAfterOpen) {
    auto w = open();
    for (const char* enabled : {"Open1", "Exit1", "ElementPath1"})
        EXPECT_TRUE(w->action(QString::fromLatin1(enabled))->isEnabled()) << enabled;
    // Without a profile the commands that need one are disabled.
    for (const char* disabled : {"Print1", "ExporttoExcel1", "Both1", "mi3", "ExpandAll1", "ToolButton7"})
        EXPECT_FALSE(w->action(QString::fromLatin1(disabled))->isEnabled()) << disabled;
    // Even a file that cannot be read enables every command.
    w->chooseOpenFile = [this] { return dir.filePath("missing.qvn"); };
    w->Open1Click();
    EXPECT_TRUE(w->action("Print1")->isEnabled());
    EXPECT_TRUE(w->action("ToolButton7")->isEnabled());
}

// Bytes and modification time are both compared; the window lives in the inner block so whatever
// it does on close and destruction happens before the checks.
TEST_F(WindowTest, ProfileFileUntouched) {
    const QByteArray before = fileBytes(sample);
    const QDateTime mtime = QFileInfo(sample).lastModified();
    {
        auto w = open(sample);
        w->ExpandAll1Click();
        w->ToolButton7Click();
        // The export goes to a new file in the temporary directory, not over the sample.
        w->chooseExportFile = [this](const QString&) { return dir.filePath("x.xls"); };
        w->ExporttoExcel1Click();
        w->close();
    }
    EXPECT_EQ(fileBytes(sample), before);
    EXPECT_EQ(QFileInfo(sample).lastModified(), mtime);
}

TEST_F(WindowTest, StoredViewSurvivesCloseAndReopen) {
    {
        auto w = open(sample);
        // Checking Horizontal and then Vertical checks Both as well.
        w->action("Horizontal1")->trigger();
        w->action("Vertical1")->trigger();
        EXPECT_TRUE(w->action("Both1")->isChecked());
        w->action("mi1")->trigger();
        EXPECT_TRUE(w->ui.tg->isColumnHidden(1));
        w->ui.tg->setColumnWidth(2, 77);
        // Closing, then destroying the window at the end of the block, stores the view in the ini;
        // the second window reads it back.
        w->close();
    }
    auto w = open(sample);
    EXPECT_TRUE(w->action("Horizontal1")->isChecked());
    EXPECT_TRUE(w->action("Vertical1")->isChecked());
    EXPECT_TRUE(w->action("Both1")->isChecked());
    EXPECT_TRUE(w->ui.tg->isColumnHidden(1));
    EXPECT_FALSE(w->ui.tg->isColumnHidden(2));
    EXPECT_EQ(w->ui.tg->columnWidth(2), 77);
    // Unchecking Both clears both lines.
    w->action("Both1")->trigger();
    EXPECT_FALSE(w->action("Horizontal1")->isChecked());
    EXPECT_FALSE(w->action("Vertical1")->isChecked());
}

TEST_F(WindowTest, BadStoredWidthReportedRestApplies) {
    {
        // The ini is written, and its QvIniFile destroyed, before the window opens and reads it.
        QvIniFile file(ini);
        file.writeStringList("FORM\\lbCol_Items", {"50", "x", "60"});
        file.writeBool("FORM\\", "mi4.Checked", true);
    }
    auto w = open(sample);
    // The invalid width gives one message; the valid ones still apply to columns 0 and 2, and the
    // stored mi4 state still hides column 4.
    EXPECT_EQ(prompter.messages(), QStringList{"'x' is not a valid integer value"});
    EXPECT_EQ(w->ui.tg->columnWidth(0), 50);
    EXPECT_EQ(w->ui.tg->columnWidth(2), 60);
    EXPECT_TRUE(w->ui.tg->isColumnHidden(4));
}

// A profile whose MSH.2 has a design note and PID.1 a local note; no field keeps a pattern.
QString notedProfile(const QTemporaryDir& dir) {
    QvTree tree;
    ViewerFixture::smallProfile(tree);
    // No field keeps a pattern, so Regex never counts as a note in this profile.
    tree.forEach([](QvTreeNode* n) {
        if (auto* f = dynamic_cast<TMEField*>(TMsgElement::Of(n)))
            f->ValueSource().SetVSRegExpDirect(QString());
    });
    // Three comma-separated items on MSH.2, shown as three lines by the notes pane.
    TMsgElement::Of(tree.nodeAt(3))->SetDesignNote("a,b,c");
    TMsgElement::Of(tree.nodeAt(7))->SetHL7Usage("local");
    const QString path = dir.filePath("noted.qvn");
    // Written to the temporary directory so each test opens its own copy.
    ViewerFixture::writeProfile(path, tree);
    return path;
}

TEST_F(WindowTest, NotesPaneAndSearch) {
    {
        QvIniFile file(ini);
        file.writeStringList("FORM\\lbNotes_Items", {"F", "T"});  // only the first kind (Local)
    }
    auto w = open(notedProfile(dir));
    // The stored F, T leaves the first notes action unchecked and the second checked.
    EXPECT_FALSE(w->notesMenu()->actions()[0]->isChecked());
    EXPECT_TRUE(w->notesMenu()->actions()[1]->isChecked());
    // Searches down from the selected first row.
    w->ToolButton7Click();
    // The design note on MSH.2 is passed over: only Local counts.
    EXPECT_EQ(QvTreeItemModel::nodeAt(w->ui.tg->currentIndex())->absoluteIndex(), 7);
    // From the last noted node down: nothing more, the selection stays.
    w->ToolButton7Click();
    EXPECT_EQ(QvTreeItemModel::nodeAt(w->ui.tg->currentIndex())->absoluteIndex(), 7);
    // The three-item note shows as three lines on its tab, which is highlighted; Regex is not.
    w->notesMenu()->actions()[0]->setChecked(true);
    // With the first action checked the design note counts too; this button searches up, so from 7
    // it finds MSH.2.
    w->ToolButton8Click();
    EXPECT_EQ(QvTreeItemModel::nodeAt(w->ui.tg->currentIndex())->absoluteIndex(), 3);
    const int design = 3;
    // Tab 3 is the design note, by NoteKinds order; its three items are shown one per line.
    w->ui.pc->setCurrentIndex(design);
    EXPECT_EQ(w->ui.re->toPlainText(), "a\nb\nc");
    const QColor normal = w->palette().color(QPalette::WindowText);
    EXPECT_NE(w->ui.pc->tabBar()->tabTextColor(design), normal);
    EXPECT_EQ(w->ui.pc->tabBar()->tabTextColor(5), normal);  // Regex "" is no note
}

TEST_F(WindowTest, PathHintOverColumnZeroOnly) {
    auto w = open(notedProfile(dir));
    w->resize(900, 640);
    w->action("ElementPath1")->setChecked(true);
    const QModelIndex first = w->ui.tg->model()->index(0, 0);
    const QRect r0 = w->ui.tg->visualRect(first);
    // A move over column zero of a row shows the hint; over column 2 of the same row, or near the
    // viewport's bottom-left corner, it is hidden.
    w->tgMouseMove(r0.center());
    EXPECT_TRUE(w->pathHint()->isVisible());
    const QRect r2 = w->ui.tg->visualRect(first.siblingAtColumn(2));
    w->tgMouseMove(r2.center());
    EXPECT_FALSE(w->pathHint()->isVisible());
    w->tgMouseMove(QPoint(5, w->ui.tg->viewport()->height() - 2));
    EXPECT_FALSE(w->pathHint()->isVisible());
}

TEST_F(WindowTest, RecentFilesKeepFive) {
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        // Six distinct files, one more than the list keeps.
        paths << dir.filePath(QStringLiteral("p%1.qvn").arg(i));
        QFile::copy(sample, paths.last());
    }
    {
        auto w = open();
        // Each path is given with spaces around it, which are trimmed, so the list never holds two
        // forms of one path.
        for (const QString& p : paths)
            w->MRUManClick(QStringLiteral("  ") + p + QStringLiteral(" "));
        w->MRUManClick(paths[3]);
        // After six adds the list is p5 down to p1 with p0 dropped; clicking p3 again moves it to
        // the front instead of adding a second entry.
        EXPECT_EQ(w->recentFiles().items(), QStringList({paths[3], paths[5], paths[4], paths[2], paths[1]}));
        w->close();
    }
    // A new window without a profile reads the list back from the ini the first one wrote on
    // close.
    auto w = open();
    EXPECT_EQ(w->recentFiles().items(), QStringList({paths[3], paths[5], paths[4], paths[2], paths[1]}));
}

TEST_F(WindowTest, PrintsBothGridsAlsoAfterCancel) {
    auto w = open(sample);
    // The same window prints twice, once confirmed and once with the dialog declined; each round
    // writes its own PDF, so the second size check cannot see the first file.
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        const QString pdf = dir.filePath(confirm ? "a.pdf" : "b.pdf");
        w->printer().setOutputFormat(QPrinter::PdfFormat);
        w->printer().setOutputFileName(pdf);
        w->confirmPrint = [confirm](QPrinter&) { return confirm; };
        w->Print1Click();
        // The size check takes more than 1000 bytes as the sign that the grids were printed.
        EXPECT_GT(QFileInfo(pdf).size(), 1000);
    }
}

TEST_F(WindowTest, ExportRowTwoEmpty) {
    auto w = open(sample);
    const QString xls = dir.filePath("w.xls");
    QString proposed;
    // The lambda records the name the window proposes and returns the path to write.
    w->chooseExportFile = [&](const QString& p) {
        proposed = p;
        return xls;
    };
    w->ExporttoExcel1Click();
    EXPECT_EQ(proposed, w->profile().header()->SpecName);
    // xlrd reads the written workbook with rows counted from zero, so the check covers the first
    // cell, the whole third row of thirteen columns, and the first cell of the fourth row.
    const PythonRun run = runPython(QStringLiteral("import sys, xlrd\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                   "print(s.cell_value(0, 0), '|', s.row_values(2), '|', s.cell_value(3, 0))"),
                                    {xls});
    // A non-zero exit, for example xlrd missing or the file unreadable, shows Python's error
    // output.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), "Profile Name | ['', '', '', '', '', '', '', '', '', '', '', '', ''] | Message Tree");
}

}  // namespace
