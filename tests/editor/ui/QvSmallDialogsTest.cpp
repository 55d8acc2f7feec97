// The editor's small dialogs driven through their widgets: what they refuse, what they return,
// how they show a picture.
#include "platform/widgets/QvFormFont.h"
#include "editor/ui/TfAIR.h"
#include "editor/ui/TfAbout.h"
#include "editor/ui/TfDocView.h"
#include "editor/ui/TfLegend.h"
#include "editor/ui/TfPictSel.h"
#include "editor/ui/TfRegLookup.h"
#include "editor/ui/TfStSel.h"
#include "editor/ui/TfStructSave.h"
#include "editor/ui/TfUsageExt.h"
#include "editor/ui/TfstructComp.h"

#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Every test here shares this fixture. The recording prompter captures beeps and messages instead
// of showing them, and the settings object is handed to the dialogs that need program settings.
class SmallDialogs : public ::testing::Test {
protected:
    // Read back through beeps() and messages() to see what a dialog would have shown the user.
    QvRecordingPrompter prompter;
    // Installs the recording prompter while the fixture lives. It is declared after prompter, so
    // it is built after it and destroyed before the object it points at.
    QvPrompterScope scope{&prompter};
    // Passed by pointer to TfStSel, TfUsageExt and TfstructComp in the font test.
    TQVNSettings settings;
};

// A name of two spaces counts as blank, so the check must trim before testing for empty. OK then
// beeps once and leaves the dialog open. A real name afterwards accepts and closes it, and name()
// returns that name.
TEST_F(SmallDialogs, StructSaveWithABlankNameBeepsAndStaysOpen) {
    TfStructSave dialog;
    dialog.show();
    dialog.ui.eName->setText(QStringLiteral("  "));
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    // One beep and no close: the refusal happens before the dialog is accepted.
    EXPECT_EQ(prompter.beeps(), 1);
    dialog.ui.eName->setText(QStringLiteral("Mine"));
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.name(), QStringLiteral("Mine"));
}

// The library string holds quoted entries separated by commas, each in the form name=expression.
// The list shows the names, Select returns the current row's expression, and Exit returns nothing.
TEST_F(SmallDialogs, RegLookupSelectReturnsTheRowExitReturnsEmpty) {
    // "Eq=a=b" is split at its first '=' only. Its row is named Eq and its expression is a=b, as
    // the check after Select shows.
    const QString lib = QStringLiteral("\"Digits=\\d+\",\"Eq=a=b\"");
    TfRegLookup select(lib);
    // Two entries give two rows, in the order they appear in the string.
    ASSERT_EQ(select.ui.lvRegex->topLevelItemCount(), 2);
    EXPECT_EQ(select.ui.lvRegex->topLevelItem(0)->text(0), QStringLiteral("Digits"));
    select.show();
    select.ui.lvRegex->setCurrentItem(select.ui.lvRegex->topLevelItem(1));
    QTest::mouseClick(select.ui.bbSelect, Qt::LeftButton);
    EXPECT_EQ(select.expression(), QStringLiteral("a=b"));
    EXPECT_EQ(select.result(), QDialog::Accepted);

    // A second dialog on the same library. Exit with a row selected still leaves expression()
    // empty and hides the window.
    TfRegLookup exit(lib);
    exit.show();
    exit.ui.lvRegex->setCurrentItem(exit.ui.lvRegex->topLevelItem(0));
    QTest::mouseClick(exit.ui.bbExit, Qt::LeftButton);
    EXPECT_EQ(exit.expression(), QString());
    EXPECT_FALSE(exit.isVisible());
}

// setTexts fills the labels. action() reads whichever radio button is checked, and reports Insert
// before any of them has been touched.
TEST_F(SmallDialogs, AirDefaultsToInsertAndReturnsTheChoice) {
    TfAIR dialog;
    // The first text goes to the stAtt label; the other two are not checked here.
    dialog.setTexts(QStringLiteral("Use Case"), QStringLiteral("old"), QStringLiteral("cell"));
    EXPECT_EQ(dialog.action(), TfAIR::Insert);
    EXPECT_EQ(dialog.ui.stAtt->text(), QStringLiteral("Use Case"));
    dialog.ui.rbReplace->setChecked(true);
    EXPECT_EQ(dialog.action(), TfAIR::Replace);
    dialog.ui.rbAdd->setChecked(true);
    EXPECT_EQ(dialog.action(), TfAIR::Add);
}

// A real JPEG loads, and a text file with the same suffix is refused. A failed load keeps the
// earlier file name and picture.
TEST_F(SmallDialogs, PictSelLoadsAJpegAndRefusesAText) {
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("p.jpg"));
    // The picture is 8 by 6, so the pixmap's size afterwards shows which file is on screen.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(jpeg, "JPG"));
    // Same .jpg suffix as the picture but with text inside, so the refusal has to come from
    // failing to decode it, not from the name.
    const QString text = dir.filePath(QStringLiteral("t.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture\n");
    file.close();

    TfPictSel dialog;
    QString chosen = jpeg;
    // The file dialog is replaced by a lambda that returns chosen by reference, so the test can
    // change the answer between clicks.
    dialog.openDialog = [&chosen](QWidget*) { return chosen; };
    QTest::mouseClick(dialog.ui.btnLoad, Qt::LeftButton);
    EXPECT_EQ(dialog.fileName(), jpeg);
    EXPECT_EQ(dialog.ui.Image1->pixmap().size(), QSize(8, 6));
    EXPECT_TRUE(prompter.messages().isEmpty());

    // Because the lambda captured chosen by reference, this redirects the next Load click.
    chosen = text;
    QTest::mouseClick(dialog.ui.btnLoad, Qt::LeftButton);
    // The message is the fixed text followed by the full path.
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Unable to load picture ") + text});
    // After the failed load, both the file name and the 8 by 6 pixmap still belong to the first
    // picture.
    EXPECT_EQ(dialog.fileName(), jpeg);
    EXPECT_EQ(dialog.ui.Image1->pixmap().size(), QSize(8, 6));
}

// Each row gives a mode and the expected result. Mode 0 shows only tab 0, the text page. Mode 1
// shows only tab 1 and makes it current. Mode 2 shows both tabs with tab 0 current. The rows run
// in order on one view, so each mode must also undo what the previous row hid.
TEST_F(SmallDialogs, DocViewModesSelectThePages) {
    TfDocView view;
    const struct {
        int mode;
        bool text, web;
        int current;
    } rows[] = {{0, true, false, 0}, {1, false, true, 1}, {2, true, true, 0}, {7, true, true, 0}};  // 7 keeps mode 2's pages
    for (const auto& r : rows) {
        // Failures are labelled with the mode of the row being checked.
        SCOPED_TRACE(r.mode);
        view.setMode(r.mode);
        EXPECT_EQ(view.ui.pc->isTabVisible(0), r.text);
        EXPECT_EQ(view.ui.pc->isTabVisible(1), r.web);
        EXPECT_EQ(view.ui.pc->currentIndex(), r.current);
    }
}

// Showing the view twice for the same address hands it to the external opener once. A new address
// is handed on again.
TEST_F(SmallDialogs, DocViewNavigatesOncePerAddress) {
    TfDocView view;
    QList<QUrl> opened;
    // The opener is replaced so that URLs are recorded instead of opened outside the test.
    view.externalOpener = [&opened](const QUrl& url) { opened << url; };
    const QString address = QStringLiteral("https://example.org/a.html");
    for (int i = 0; i < 2; ++i) {
        view.setAddress(address);
        view.show();
        view.close();  // closing hides; the window stays for the next use
    }
    // A single call means the view remembers the address it last handed on and skips a repeat.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(address));
    EXPECT_EQ(view.ui.sb->currentMessage(), address);
    EXPECT_TRUE(view.ui.wb->toHtml().contains(QStringLiteral("https://example.org/a.html")));
    // A different address is handed on, which brings the count to two.
    view.setAddress(QStringLiteral("https://example.org/b.html"));
    view.show();
    EXPECT_EQ(opened.size(), 2);
}

// A local path is shown inside the view: the external opener is never called, and the text is read
// from the file. The six menu commands stay disabled even with a page shown.
TEST_F(SmallDialogs, DocViewShowsALocalFileAndItsMenusAreDisabled) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("p.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body>Local page</body></html>");
    file.close();
    TfDocView view;
    int external = 0;
    view.externalOpener = [&external](const QUrl&) { ++external; };
    view.setAddress(page);
    view.show();
    EXPECT_EQ(external, 0);
    // The plain path is turned into a file URL, which the view loads itself.
    EXPECT_EQ(view.ui.wb->source(), QUrl::fromLocalFile(page));
    EXPECT_TRUE(view.ui.wb->toPlainText().contains(QStringLiteral("Local page")));
    // The streamed text names whichever command failed.
    for (QAction* a : {view.ui.Open1, view.ui.SaveAs1, view.ui.Print1, view.ui.PrintSetup1, view.ui.Copy1, view.ui.SelectAll1})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

// The constructor alone fills the labels. Three of the five texts and the fifth image are checked.
TEST_F(SmallDialogs, LegendShowsTheFiveTexts) {
    TfLegend legend;
    EXPECT_EQ(legend.ui.lbLegend1->text(), QStringLiteral("Required unlinked"));
    EXPECT_EQ(legend.ui.lbLegend3->text(), QStringLiteral("Not required, but in use with required unlinked child"));
    EXPECT_EQ(legend.ui.lbLegend5->text(), QStringLiteral("Not required, not in use, not linked"));
    EXPECT_FALSE(legend.ui.imgLegend5->pixmap().isNull());
}

// The version label, the notices text matched against the README, and the modal notices dialog
// opened by the contributors button.
TEST_F(SmallDialogs, AboutShowsTheVersionAndTheNotices) {
    TfAbout about;
    about.show();
    // String-literal concatenation fixes this label at build time from the QV_PROJECT_VERSION
    // macro.
    EXPECT_EQ(about.ui.lbVersion->text(), QStringLiteral("Version " QV_PROJECT_VERSION));
    QFile readme(QvTestPaths::sourceDir() + QStringLiteral("/data/hl7/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    // contributorNotices() must equal the whole README, read as UTF-8, with nothing added or
    // removed.
    EXPECT_EQ(TfAbout::contributorNotices(), QString::fromUtf8(readme.readAll()));
    QString shown;
    // The notices dialog is modal, so the click below blocks inside its event loop. This
    // zero-delay timer is queued first, runs inside that loop, reads the notices box and closes
    // the dialog, which lets the click return.
    QTimer::singleShot(0, [&shown] {
        if (auto* w = QApplication::activeModalWidget()) {
            // Only a QTextBrowser named reNotices is read. If none is found, shown stays empty and
            // the check after the click fails.
            if (const auto* text = w->findChild<QTextBrowser*>(QStringLiteral("reNotices")))
                shown = text->toPlainText();
            w->close();
        }
    });
    QTest::mouseClick(about.ui.bbContrib, Qt::LeftButton);
    // A line from the README's notices must appear in the dialog that the click opened.
    EXPECT_TRUE(shown.contains(QStringLiteral("Copyright (c) 2015 Fernando Serrano")));
}

// Each dialog passes its form to QvFormFont's applier as it is built. TfAIR does not, so ten
// dialogs yield nine names, in construction order.
TEST_F(SmallDialogs, EveryDialogButAirTakesTheProgramFont) {
    QStringList applied;
    // The applier is replaced so it records each form's object name instead of changing any font.
    QvFormFont::setApplier([&applied](QWidget* form) { applied << form->objectName(); });
    // These exist only to give TfUsageExt objects to point at.
    TMsgStats header;
    QvUsageList working;
    {
        // The inner block destroys every dialog before the applier is cleared below.
        TfStructSave a;
        TfPictSel c;
        TfLegend d;
        TfDocView e;
        TfAIR f;
        TfAbout i;
        // TfStSel is built from the settings with an empty list, a null pointer and an empty
        // string.
        TfStSel j(&settings, {}, nullptr, QString());
        TfUsageExt k(&settings, &header, &working);
        // Braces are needed here: written with parentheses, TfRegLookup l(QString()) would declare
        // a function, not a dialog.
        TfRegLookup l{QString()};
        TfstructComp m(&settings);
    }
    // Clears the applier so its lambda, which refers to this test's local list, is not called
    // after the test ends.
    QvFormFont::setApplier({});
    EXPECT_EQ(applied, (QStringList{"fStructSave", "fPictSel", "fLegend", "fDocView", "fAbout",
                                    "fStSel", "fUsageExt", "fRegLookup", "fstructComp"}));
}

}  // namespace
