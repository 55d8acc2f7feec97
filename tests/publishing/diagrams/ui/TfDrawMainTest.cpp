// The diagram bench offscreen with its dialogs faked: naming, menus, opening a profile's store,
// import and export by extension, commands without a diagram, removing, committing and exiting.
#include "publishing/diagrams/ui/TfDrawMain.h"
#include "publishing/diagrams/ui/QvDiagramPaint.h"
#include "publishing/diagrams/ui/TfDraw.h"
#include "publishing/diagrams/ui/TfSDgOS.h"
#include "publishing/diagrams/ui/TfTE.h"
#include "publishing/diagrams/ui/TfVocab.h"
#include "publishing/diagrams/ui/TjvShapeO.h"

#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"

#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace QvDiagramStore;

namespace {

// Runs a real bench in a temporary folder with its name and file dialogs replaced by queued
// answers, and every prompter message recorded for the whole test.
class Bench : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    // Declared after prompter, so the scope is built after the prompter it points at and torn down
    // before it.
    QvPrompterScope scope{&prompter};
    QStringList names;  // answers of the name prompt, in order
    QStringList asked;  // what the name prompt was opened with
    QStringList files;  // answers of the file dialogs, in order
    // A QPointer turns null if the bench is deleted during a test, so TearDown's delete then does
    // nothing.
    QPointer<TfDrawMain> bench;

    void TearDown() override { delete bench; }

    // An empty store path gives a bench with no profile store; the working folder and property
    // file path are in the temporary directory. The name prompt records what it was opened with
    // and takes the next queued name, or cancels with nullopt when none is left; the file dialog
    // takes the next queued path or returns an empty string.
    TfDrawMain& make(const QString& diagramStore = {}) {
        bench = new TfDrawMain({diagramStore, dir.path(), dir.filePath("QVNProps.qvp"), {}, {}});
        bench->askName = [this](const QString& name) -> std::optional<QString> {
            asked << name;
            return names.isEmpty() ? std::nullopt : std::optional<QString>(names.takeFirst());
        };
        bench->askFile = [this](const QString&, const QString&, const QString&, bool) {
            return files.isEmpty() ? QString() : files.takeFirst();
        };
        bench->show();
        return *bench;
    }

    // A store file with one diagram per title, each a shape captioned with its title.
    QString store(const QString& name, const QStringList& titles) {
        const QString path = dir.filePath(name);
        QvStorageRef root = CreateStorageFile(path);
        QvStorageRef diagrams = CreateSubStorage(root, kDiagrams);
        QStringList index;
        for (int i = 0; i < titles.size(); ++i) {
            index << QStringLiteral("Dgm%1=%2").arg(i).arg(titles[i]);
            // The measure gives 7 pixels per character and 10 in height, so captions get a size
            // without real fonts; e.g. "Two" measures 21 by 10.
            QvDiagramCanvas canvas([](const QvFontRecord&, const QString& t) { return QSize(7 * int(t.size()), 10); });
            canvas.CreateShape(3, QPoint(10, 10), titles[i]);
            SaveDiagramToStorage(CreateSubStorage(diagrams, QStringLiteral("Dgm%1").arg(i)), canvas, {}, "j", Mode::Diagram);
        }
        // Index lines are "Dgm<i>=<title>" in title order; the root commit writes the file for the
        // bench to open.
        SaveListToStream(diagrams, kIndex, index);
        root->commit();
        return path;
    }

    static QStringList texts(QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions())
            list << a->text();
        return list;
    }
};

// A name starting with "New Dgm" is refused with a message and the dialog stays open with result
// 0; a different name is accepted.
TEST_F(Bench, TheNamePromptRefusesNewDgmNamesAndStaysOpen) {
    TfSDgOS prompt{QString()};
    prompt.show();
    prompt.ui.ebName->setText("New Dgm3");
    prompt.accept();
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_EQ(prompt.result(), 0);
    EXPECT_EQ(prompter.messages(), QStringList{"Select a name that does not begin with \"New Dgm\""});
    prompt.ui.ebName->setText("Flow");
    prompt.accept();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
}

TEST_F(Bench, ANewDiagramIsNamedOnSaveAndTheNameShowsInBothMenus) {
    TfDrawMain& b = make();
    // New diagrams are numbered in turn, so the second is "New Dgm2".
    b.NewExecute();
    b.NewExecute();
    ASSERT_EQ(b.currentWindow()->canvas().Title, "New Dgm2");
    // With no name queued the prompt cancels and the save fails; the prompt was opened with an
    // empty name, since a "New Dgm" title is not offered.
    EXPECT_FALSE(b.SaveExecute());  // cancelled
    EXPECT_EQ(asked, QStringList{""});
    names << "Flow";
    EXPECT_TRUE(b.SaveExecute());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(b.currentWindow()->windowTitle(), "QVN Diagram - Flow");
    EXPECT_EQ(texts(b.ui.muOpen), QStringList({"New Dgm1", "Flow"}));
    EXPECT_EQ(texts(b.ui.muDiagrams), QStringList({"New Dgm1", "Flow"}));
    // The working store's index lists the unsaved "New Dgm1" too, ahead of the renamed second
    // diagram.
    EXPECT_EQ(readIndex(b.store().path()), QStringList({"Dgm0=New Dgm1", "Dgm1=Flow"}));
    EXPECT_TRUE(b.changed());
    // Saving again asks no more.
    EXPECT_TRUE(b.SaveExecute());
    EXPECT_EQ(asked.size(), 2);
}

// Once named, the diagram is not asked for a name again; marking it as using a vocabulary makes
// saving ask about a template, and a single message shows Save All saved the window once.
TEST_F(Bench, SaveAllSavesEachWindowOnce) {
    TfDrawMain& b = make();
    b.NewExecute();
    names << "Flow";
    ASSERT_TRUE(b.SaveExecute());
    b.currentWindow()->canvas().VocabularyUsed = true;
    prompter.clear();
    prompter.setDefaultAnswer(QvPrompter::Answer::No);
    b.SaveAllExecute();
    EXPECT_EQ(prompter.messages(), QStringList{"Save diagram as template?"});
}

// The three index lines give three windows listed "Three", "Two", "One"; each listed window sits
// 20 pixels right and 20 down from the next one in the list. Opening a store already saved leaves
// the bench unchanged.
TEST_F(Bench, AProfilesStoreOpensEveryDiagramCascaded) {
    TfDrawMain& b = make(store("profile.tmp", {"One", "Two", "Three"}));
    const QList<TfDraw*> windows = b.openWindows();
    ASSERT_EQ(windows.size(), 3);
    QStringList titles;
    for (TfDraw* w : windows)
        titles << w->canvas().Title;
    EXPECT_EQ(titles, QStringList({"Three", "Two", "One"}));  // opened from the last index line
    EXPECT_EQ(windows[1]->pos() - windows[2]->pos(), QPoint(20, 20));
    EXPECT_EQ(windows[0]->pos() - windows[1]->pos(), QPoint(20, 20));
    EXPECT_EQ(windows[0]->canvas().Objects.value(0).Props.Caption, "Three");
    EXPECT_FALSE(b.changed());
}

// "Flow" is queued for the name prompt; n.qvd's index shows the exported diagram took it. A text
// file named .qvd is refused with a message but remains, so it counts as existing; ".JPG" in upper
// case writes nothing and shows nothing.
TEST_F(Bench, FilesOpenAndExportByTheirExtension) {
    TfDrawMain& b = make();
    b.NewExecute();
    names << "Flow";
    QFile text(dir.filePath("t.qvd"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    text.close();
    const struct {
        const char* name;
        QString file;
        QString message;
        bool written;
    } cases[] = {
        {"upper-case JPG", dir.filePath("x.JPG"), {}, false},
        {"text file", dir.filePath("t.qvd"), dir.filePath("t.qvd") + " is not an QVN diagram storage file", true},
        {"jpg", dir.filePath("x.jpg"), {}, true},
        {"new qvd", dir.filePath("n.qvd"), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        files << c.file;
        b.ExportExecute();
        EXPECT_EQ(prompter.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(QFile::exists(c.file), c.written);
    }
    EXPECT_EQ(readIndex(dir.filePath("n.qvd")), QStringList{"Dgm0=Flow"});
    prompter.clear();
    b.OpenDiagramFile(dir.filePath("a.txt"));
    // The message names the extension in upper case.
    EXPECT_EQ(prompter.messages(), QStringList{"Unrecognized file extension: .TXT"});
}

// "Theirs" is appended; the repeated "Mine" is added as "copy of Mine" instead of replacing the
// bench's own, giving three windows and three Open entries.
TEST_F(Bench, ImportingAStoreAddsItsDiagrams) {
    TfDrawMain& b = make(store("profile.tmp", {"Mine"}));
    b.OpenDiagramFile(store("other.qvd", {"Theirs", "Mine"}));
    EXPECT_EQ(b.store().index, QStringList({"Dgm0=Mine", "Dgm1=Theirs", "Dgm2=copy of Mine"}));
    EXPECT_EQ(b.openWindows().size(), 3);
    EXPECT_EQ(texts(b.ui.muOpen).size(), 3);
}

// Each tool command without an open diagram gives its message and leaves its button unchecked;
// after New the pin button checks and its state reaches the canvas's tool state.
TEST_F(Bench, ToolCommandsNeedADiagram) {
    TfDrawMain& b = make();
    const struct {
        const char* name;
        std::function<void()> run;
        QString message;
    } cases[] = {
        {"pin", [&] { b.ui.tbPin->trigger(); }, "Open or Create a diagram document first"},
        {"paint", [&] { b.ui.tbPaint->trigger(); }, "Open or Create a diagram document first"},
        {"font", [&] { b.ui.tbFont->trigger(); }, "Open or Create a diagram document first"},
        {"colour", [&] { b.cbSTColorChange(); }, "Open or Create a diagram document first"},
        {"print", [&] { b.PrintExecute(); }, "Select a diagram to print"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        c.run();
        EXPECT_EQ(prompter.messages(), QStringList{c.message});
    }
    EXPECT_FALSE(b.ui.tbPin->isChecked());
    EXPECT_FALSE(b.ui.tbPaint->isChecked());
    b.NewExecute();
    b.ui.tbPin->trigger();
    EXPECT_TRUE(b.ui.tbPin->isChecked());
    EXPECT_TRUE(b.currentWindow()->canvas().ToolState->Pinned);
}

// Closing a window frees it but keeps its diagram in the store, so Remove on the other one leaves
// only "Closed". Exit with the removal uncommitted asks; No keeps the bench and the profile's
// store still has two entries. Commit writes the working copy over it, and a later exit neither
// asks nor keeps the working file.
TEST_F(Bench, RemoveAfterCloseKeepsTheClosedDiagram) {
    const QString profileStore = store("profile.tmp", {"Closed", "Open"});
    TfDrawMain& b = make(profileStore);
    TfDraw* closed = nullptr;
    for (TfDraw* w : b.openWindows())
        if (w->canvas().Title == "Closed")
            closed = w;
    ASSERT_TRUE(closed);
    QPointer<TfDraw> gone = closed;
    b.setCurrentCanvas(closed);
    prompter.setDefaultAnswer(QvPrompter::Answer::Yes);  // an activated canvas asks before it closes
    b.CloseExecute();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);
    ASSERT_EQ(b.openWindows().size(), 1);
    b.setCurrentCanvas(b.openWindows()[0]);
    b.RemoveExecute();
    EXPECT_EQ(b.store().index, QStringList{"Dgm0=Closed"});
    EXPECT_TRUE(b.changed());
    // Exit asks before dropping the uncommitted removal; No keeps the bench.
    prompter.clear();
    prompter.queueAnswer(QvPrompter::Answer::No);
    EXPECT_FALSE(b.close());
    EXPECT_EQ(prompter.messages(), QStringList{"Abandon changes to diagram file?"});
    EXPECT_EQ(readIndex(profileStore).size(), 2);
    // Commit writes the working copy into the profile's store.
    b.CommitExecute();
    EXPECT_EQ(readIndex(profileStore), QStringList{"Dgm0=Closed"});
    EXPECT_FALSE(b.changed());
    const QString working = b.store().path();
    EXPECT_TRUE(b.close());
    EXPECT_FALSE(QFile::exists(working));
}

// A store with no diagrams but a MsgStats stream enables the profile vocabulary and not the flow
// one; the Actors window lists the key numbered from 0 with an empty value, not the stored value.
TEST_F(Bench, VocabulariesComeFromTheStoresHeader) {
    const QString profileStore = store("profile.tmp", {});
    {
        QvStorageRef root = OpenStorageFile(profileStore);
        QStringList header{"fSpecName=Orders", "fActors=Clerk"};
        SaveListToStream(root, "MsgStats", header);
        root->commit();
    }
    TfDrawMain& b = make(profileStore);
    EXPECT_TRUE(b.ui.miVProfile->isEnabled());
    EXPECT_FALSE(b.ui.miVFlow->isEnabled());
    b.ShowVocabulary(QvVocabularies::Actors);
    TfVocab* actors = b.vocabularyWindow(QvVocabularies::Actors);
    ASSERT_TRUE(actors);
    EXPECT_EQ(actors->entries(), QStringList{"fActors0="});
    EXPECT_EQ(actors->windowTitle(), "QVN Diagram Vocabulary - Actors");
}

// A vocabulary drop of kind 0 binds "P" plus the key and leaves the editor's text as it was; an
// unknown kind, 99, changes nothing.
TEST_F(Bench, AVocabularyDropBindsTheTextAndLeavesItAsItIs) {
    TfTE editor("old text", QvFontRecord{}, {});
    EXPECT_FALSE(editor.ui.cbSpecStrings->isVisibleTo(&editor));
    editor.takeVocabulary(QByteArray("0\nfSpecName\nOrders"));
    EXPECT_EQ(editor.result().binding, "PfSpecName");
    EXPECT_EQ(editor.result().text, "old text");
    editor.takeVocabulary(QByteArray("99\nkey\nvalue"));  // no such kind: the binding stays
    EXPECT_EQ(editor.result().binding, "PfSpecName");
}

// The fonts stored in a diagram's Label0 and jvShapeO1 templates reach that window's template
// widgets when the bench opens the store.
TEST_F(Bench, AStoredDiagramsTemplateFontsReachItsWindow) {
    const QString path = dir.filePath("fonts.tmp");
    const QvFontRecord labelFont{"DejaVu Serif", -30, QvFontRecord::kItalic, 0};
    const QvFontRecord shapeFont{"DejaVu Sans", -18, QvFontRecord::kBold, 0xFF};
    {
        QvStorageRef root = CreateStorageFile(path);
        QvStorageRef diagrams = CreateSubStorage(root, kDiagrams);
        QvDiagramCanvas canvas([](const QvFontRecord&, const QString& t) { return QSize(7 * int(t.size()), 10); });
        canvas.CreateShape(3, QPoint(10, 10), "Fonts");
        canvas.Label0.Font = labelFont;
        canvas.jvShapeO1.Props.Font = shapeFont;
        SaveDiagramToStorage(CreateSubStorage(diagrams, "Dgm0"), canvas, {}, "j", Mode::Diagram);
        QStringList index{"Dgm0=Fonts"};
        SaveListToStream(diagrams, kIndex, index);
        root->commit();
    }
    TfDrawMain& b = make(path);
    ASSERT_EQ(b.openWindows().size(), 1);
    const TfDraw& window = *b.openWindows()[0];
    EXPECT_EQ(window.ui.Label0->font(), QvDiagramPaint::font(labelFont));
    EXPECT_EQ(window.ui.jvShapeO1->properties().Font, shapeFont);
}

// Each run asks the print hook once; the hook aims the printer at a PDF file, and only an accepted
// dialog writes it.
TEST_F(Bench, ThePrintDialogChoosesThePrinterAndCancelPrintsNothing) {
    TfDrawMain& b = make();
    b.NewExecute();
    ASSERT_TRUE(b.currentWindow());
    b.currentWindow()->CreateShape(3, {10, 10}, "a");
    for (const bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        const QString pdf = dir.filePath(accepted ? "accepted.pdf" : "cancelled.pdf");
        int asked = 0;
        b.askPrint = [&](QPrinter& printer) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return accepted;
        };
        b.PrintExecute();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(QFile::exists(pdf), accepted);
    }
}

// The bench's font button offers the default tool font and stores the chosen one as the canvas's
// tool font; the editor's button sets the text's font, its check box sets setDefaultFont, and a
// cancelled dialog keeps the previous font.
TEST_F(Bench, TheFontDialogsChooseTheToolFontAndTheEditorsFont) {
    TfDrawMain& b = make();
    b.NewExecute();
    TfDraw* window = b.currentWindow();
    ASSERT_TRUE(window && window->canvas().ToolState);
    QFont chosen("DejaVu Serif");
    chosen.setPixelSize(20);
    QFont offered;
    b.chooseFont = [&](const QFont& initial) -> std::optional<QFont> {
        offered = initial;
        return chosen;
    };
    b.ui.tbFont->trigger();
    EXPECT_EQ(offered, QvDiagramPaint::font(TToolState().ToolFont));
    EXPECT_EQ(window->canvas().ToolState->ToolFont, QvDiagramPaint::fontRecord(chosen, 0));
    // The text editor's font button, and its check box handing the font on as the default.
    TfTE editor("Admit", QvFontRecord{}, {});
    editor.chooseFont = [&](const QFont&) -> std::optional<QFont> { return chosen; };
    editor.ui.btnFont->click();
    EXPECT_EQ(editor.ui.memText->font(), chosen);
    EXPECT_FALSE(editor.result().setDefaultFont);
    editor.ui.ckDefaultFont->setChecked(true);
    const QvTextEditResult result = editor.result();
    EXPECT_EQ(result.font, QvDiagramPaint::fontRecord(chosen, 0));
    EXPECT_TRUE(result.setDefaultFont);
    // A cancelled font dialog leaves the font.
    editor.chooseFont = [](const QFont&) -> std::optional<QFont> { return std::nullopt; };
    editor.ui.btnFont->click();
    EXPECT_EQ(editor.result().font, result.font);
}

// Add is disabled while the name field is empty. Each add clears the field; "a" already exists, so
// it is not added twice, while "b" is appended with an empty value.
TEST_F(Bench, TheLocalVocabularyAddsUniqueNames) {
    TfVocab local(QvVocabularies::Local, "Local", {"a=1"}, true);
    EXPECT_FALSE(local.ui.btnAdd->isEnabled());
    for (const char* name : {"b", "a"}) {
        local.ui.ebName->setText(name);
        EXPECT_TRUE(local.ui.btnAdd->isEnabled());
        local.btnAddClick();
        EXPECT_TRUE(local.ui.ebName->text().isEmpty());
    }
    EXPECT_EQ(local.entries(), QStringList({"a=1", "b="}));
}

}  // namespace
