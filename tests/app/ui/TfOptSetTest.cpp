// "QVN Options" driven through its widgets, with the settings file in a temporary folder and the
// registry page served from 127.0.0.1.
#include "app/ui/TfOptSet.h"

#include "editor/ui/QvConformancePart.h"
#include "editor/ui/QvEditPart.h"
#include "messaging/compare/ui/QvComparePart.h"
#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "publishing/export/ui/QvExportPart.h"
#include "publishing/reports/QvReportCatalogue.h"
#include "publishing/reports/ui/QvReportsPart.h"
#include "tests/PythonScript.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The pages and sections the parts contribute, as the main window hands them over.
const QList<std::function<QWidget*()>> kPartsPages{&QvExportPart::makeOptionsPage, &QvReportsPart::makeOptionsPage,
                                                   &QvComparePart::makeOptionsPage, &QvConformancePart::makeOptionsPage,
                                                   &QvDataLinksPart::makeOptionsPage};
// Each section is paired with the objectName of the page it joins. QvEditPart's section goes onto
// tsConst.
const QList<QPair<QString, std::function<QWidget*()>>> kPartsSections{
    {QStringLiteral("tsConst"), &QvEditPart::makeOptionsSection}};

// The settings storage lives in a fresh temporary folder. The host's list and colour pointers aim
// at fixture members, so a test can seed what the dialog reads and check what it writes back.
class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settingsFile = dir.filePath(QStringLiteral("QVNProps.qvp"));
        ASSERT_TRUE(CreateStorageFile(settingsFile));
        QvReportList all;
        LoadReportCatalogue(all, settings, settingsFile);  // fills the standard report list
        // The trailing slash matters because later paths are built by plain concatenation, as in
        // the registry template path.
        settings.LibDir = dir.path() + u'/';
        host.ConstantsList = &constants;
        host.ConstantNames = &names;
        host.RegexLibList = &regexes;
        host.FieldCompareList = &compareList;
        host.DiffColor = &diffColor;
    }
    // open calls FormActivate, which fills the widgets from the settings. A test that must set a
    // dialog field first, such as TableVersions or FontTarget, builds the dialog itself and
    // activates it afterwards.
    std::unique_ptr<TfOptSet> open() {
        auto dialog = std::make_unique<TfOptSet>(settings, host, settingsFile, kPartsPages, kPartsSections);
        dialog->FormActivate();
        return dialog;
    }
    // Clicking OK does not always accept the dialog. A failed check leaves the result unaccepted,
    // as ConstantGridChecks shows.
    void ok(TfOptSet& dialog) { QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton); }
    // The texts of the checked items come back in list order.
    static QStringList checked(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                out << list->item(i)->text();
        return out;
    }

    QTemporaryDir dir;
    QString settingsFile;
    QvRecordingPrompter prompter;
    // The scope is declared after the prompter, so it is destroyed first. The prompter outlives
    // any use of it through the scope.
    QvPrompterScope scope{&prompter};
    TQVNSettings settings;
    QvOptionsHost host;
    QStringList constants, names, regexes, compareList;
    // The host writes the highlight colour back here.
    int diffColor = 0;
};

// The expected list pins both the object name and the tab text of all nine pages. This covers the
// parts' pages and the dialog's own, in their final order.
TEST_F(OptionsDialog, ThePartsPagesTakeTheirPlacesAmongTheDialogsOwn) {
    auto dialog = open();
    QStringList pages;
    for (int i = 0; i < dialog->ui.pcOpts->count(); ++i)
        pages << dialog->ui.pcOpts->widget(i)->objectName() + u'|' + dialog->ui.pcOpts->tabText(i);
    EXPECT_EQ(pages, QStringList({"tsGen|General", "tsDir|Directories", "tsConst|Constants", "tsReps|Reports",
                                  "tsComp|Fld Comp", "tsMStruct|Msg Structs", "tsUsage|Usage Ext", "tsAreg|Auto Reg",
                                  "tsMisc|Misc"}));
}

// The regular-expression section sits on the "Constants" page, below the constants' delete button.
TEST_F(OptionsDialog, TheRegexSectionFollowsTheConstantsOnTheirPage) {
    // Only direct widget items of the page layout are listed. Spacers and nested layouts give no
    // widget and are skipped.
    auto dialog = open();
    QWidget* page = dialog->ui.pcOpts->findChild<QWidget*>(QStringLiteral("tsConst"));
    ASSERT_TRUE(page);
    QStringList order;
    for (int i = 0; i < page->layout()->count(); ++i)
        if (QWidget* item = page->layout()->itemAt(i)->widget())
            order << item->objectName();
    EXPECT_EQ(order, QStringList({"Label31", "sgConst", "sbDel", "pnRegex"}));
    // isAncestorOf also covers the regex grid nested inside pnRegex.
    EXPECT_TRUE(page->isAncestorOf(dialog->rgx.sgRegex));
}

// The spin box clamps at 12. Typing 20 shows 12, and 12 is what OK stores.
TEST_F(OptionsDialog, TypingTwentyRecentFilesShowsTwelve) {
    auto dialog = open();
    dialog->ui.seMRU->setValue(20);
    EXPECT_EQ(dialog->ui.seMRU->value(), 12);
    ok(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(settings.MRUSize, 12);
}

// The colour is held as 0x00BBGGRR. The value 255 (0x0000FF) is therefore red, and red is shown
// and offered to the picker. The picked blue (0,0,255) is stored as 0xFF0000 in both the settings
// and the host's colour.
TEST_F(OptionsDialog, HighlightColour255IsRedAndBack) {
    settings.HiliteColor = 255;
    auto dialog = open();
    EXPECT_EQ(dialog->ui.ebColor->palette().color(QPalette::ButtonText), QColor(Qt::red));
    QColor offered;
    dialog->AskColour = [&](const QColor& start) -> std::optional<QColor> {
        offered = start;
        return QColor(0, 0, 255);
    };
    dialog->ebColorClick();
    EXPECT_EQ(offered, QColor(Qt::red));
    ok(*dialog);
    EXPECT_EQ(settings.HiliteColor, 0xFF0000) << "blue is 0x00FF0000 as 0x00BBGGRR";
    EXPECT_EQ(diffColor, 0xFF0000);
}

// A delimiter other than period or underscore goes into the Other box and disables both radio
// buttons. Emptying the box enables them again, and the underscore click is then stored.
TEST_F(OptionsDialog, OtherPathDelimiterDisablesTheRadioButtons) {
    settings.XMLPathDelim = QStringLiteral("/");
    auto dialog = open();
    EXPECT_FALSE(dialog->rep.rbPeriod->isEnabled());
    EXPECT_FALSE(dialog->rep.rbUnderscore->isEnabled());
    EXPECT_EQ(dialog->rep.ebOther->text(), QStringLiteral("/"));
    dialog->rep.ebOther->clear();
    EXPECT_TRUE(dialog->rep.rbUnderscore->isEnabled());
    QTest::mouseClick(dialog->rep.rbUnderscore, Qt::LeftButton);
    ok(*dialog);
    EXPECT_EQ(settings.XMLPathDelim, QStringLiteral("_"));
}

// Cancel restores the recent-files size to 5. A blank delimiter, though, is already turned into a
// period when the dialog opens, so the cancel does not undo it.
TEST_F(OptionsDialog, CancelKeepsTheSettingsButTheImmediateChanges) {
    settings.XMLPathDelim = QStringLiteral(" ");
    settings.MRUSize = 5;
    auto dialog = open();
    EXPECT_TRUE(dialog->rep.rbPeriod->isChecked());
    dialog->ui.seMRU->setValue(9);
    dialog->ui.chkWW->setChecked(!settings.EditorWordWrap);
    // The word-wrap value is read after the toggle, so the check only shows that the cancel does
    // not change it again.
    const bool wrap = settings.EditorWordWrap;
    QTest::mouseClick(dialog->ui.bbCancel, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(settings.MRUSize, 5);
    EXPECT_EQ(settings.EditorWordWrap, wrap);
    EXPECT_EQ(settings.XMLPathDelim, QStringLiteral(".")) << "a blank delimiter becomes the period at once";
}

// The first OK comes without a visit to tsComp and leaves the stored "fTable" untouched. The
// second visit shows it as "Table". Default then checks all nine items, which OK stores with the
// "f" prefix in alphabetical order.
TEST_F(OptionsDialog, FieldCompareOnlyWhenShownAndSetDefault) {
    settings.FieldCompareParams = QStringLiteral("fTable");
    auto dialog = open();
    ok(*dialog);
    EXPECT_EQ(settings.FieldCompareParams, QStringLiteral("fTable"));

    // Reassigning dialog destroys the first dialog before the second opens.
    dialog = open();
    dialog->ui.pcOpts->setCurrentWidget(dialog->cmp.tsComp);
    EXPECT_EQ(checked(dialog->cmp.clComp), QStringList{QStringLiteral("Table")});
    QTest::mouseClick(dialog->cmp.sbDef, Qt::LeftButton);
    EXPECT_EQ(checked(dialog->cmp.clComp).size(), 9);
    ok(*dialog);
    EXPECT_EQ(settings.FieldCompareParams,
              QStringLiteral("fDataType,fLength,fName,fOptionality,fQuantity,fQuantityMin,fRepeatable,fSequence,fTable"));
}

// With no report list stored, every report is checked and OK stores all of them. The package
// content list still gets one entry per report. The PkgSaveSegLibs entry checks cKSegLib.
TEST_F(OptionsDialog, EmptyReportListChecksAllAndStoresAll) {
    settings.ProfPkgList = QStringLiteral("PkgSaveSegLibs");
    auto dialog = open();
    ASSERT_GT(dialog->rep.cLBRep->count(), 1);
    EXPECT_EQ(checked(dialog->rep.cLBRep).size(), dialog->rep.cLBRep->count());
    EXPECT_EQ(dialog->ui.cklbrpt->count(), dialog->rep.cLBRep->count()) << "package content still filled";
    EXPECT_TRUE(dialog->ui.cKSegLib->isChecked());
    ok(*dialog);
    EXPECT_EQ(QvText::fromCommaText(settings.RptList).size(), dialog->rep.cLBRep->count());
}

// The two stored extensions fill the first rows of a ten-row grid. Deleting the current row 0
// drops "X=Local". Row 2 gets a description but no code and is not stored, which leaves "Y=Site".
TEST_F(OptionsDialog, ExtendedUsageRows) {
    settings.UsageExtensions = QStringLiteral("X=Local,Y=Site");
    auto dialog = open();
    QTableWidget* grid = dialog->use.sgExtUse;
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Use Code"));
    EXPECT_EQ(grid->rowCount(), 10);
    grid->setCurrentCell(0, 0);
    QTest::mouseClick(dialog->use.sbUseDel, Qt::LeftButton);
    grid->setItem(2, 1, new QTableWidgetItem(QStringLiteral("no code")));
    ok(*dialog);
    EXPECT_EQ(settings.UsageExtensions, QStringLiteral("Y=Site"));
}

// The text set here is refused. The field is emptied and one beep sounds. An empty substitute is
// then stored as "_".
TEST_F(OptionsDialog, SubstituteOutsidePrintableIsEmptiedAndEmptyStoresUnderscore) {
    settings.XmlSubstitute = QStringLiteral("?");
    auto dialog = open();
    dialog->rep.leXMLSub->setText(QString::fromUtf8("\xc3\xa9"));
    EXPECT_TRUE(dialog->rep.leXMLSub->text().isEmpty());
    EXPECT_EQ(prompter.beeps(), 1);
    ok(*dialog);
    EXPECT_EQ(settings.XmlSubstitute, QStringLiteral("_"));
}

// Selecting row 0 of the global list shows its value. Typing replaces it. Switching to the local
// registry asks whether to save; with Yes the edited pair is stored, and the list then shows
// LocRegDefaults.
TEST_F(OptionsDialog, RegistrySwitchWithYesStoresTheEditedList) {
    settings.RegDefaults = QStringLiteral("Org=Acme");
    settings.LocRegDefaults = QStringLiteral("Site=1");
    auto dialog = open();
    dialog->reg.lbFrmFlds->setCurrentRow(0);
    EXPECT_EQ(dialog->reg.ebVal->text(), QStringLiteral("Acme"));
    dialog->reg.ebVal->setFocus();
    dialog->reg.ebVal->selectAll();
    QTest::keyClicks(dialog->reg.ebVal, QStringLiteral("Beta"));
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    QTest::mouseClick(dialog->reg.rbLocReg, Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Save default value changes?")});
    EXPECT_EQ(settings.RegDefaults, QStringLiteral("Org=Beta"));
    EXPECT_EQ(dialog->reg.lbFrmFlds->item(0)->text(), QStringLiteral("Site=1"));
}

// One custom report, copied from the first standard report, is saved into the storage file before
// the dialog opens. Emptying the list and pressing OK clears CustReportList. The olefile script
// then confirms that the CustReports stream is gone from the compound file.
TEST_F(OptionsDialog, EmptiedCustomListDeletesTheStorage) {
    {
        const QvReportList standard = StandardReportList();
        ASSERT_FALSE(standard.isEmpty());
        QString list;
        ASSERT_TRUE(QvReports::saveCustomReports(
            settingsFile, {{QStringLiteral("Mine"), std::make_shared<TRptFileParams>(*standard[0].params)}}, list));
        settings.CustReportList = list;
    }
    auto dialog = open();
    ASSERT_EQ(dialog->rep.lbCR->count(), 1);
    dialog->TakeCustomReports({});
    ok(*dialog);
    EXPECT_TRUE(settings.CustReportList.isEmpty());
    const PythonRun python = runPython(QStringLiteral("import olefile,sys\n"
                                                      "o=olefile.OleFileIO(sys.argv[1])\n"
                                                      "print(o.exists('CustReports'))\n"),
                                       {settingsFile});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    EXPECT_EQ(python.out.trimmed(), QStringLiteral("False"));
}

// "zip" in grid row index 1 repeats "ZIP" with different case. The message numbers it as row 2. A
// regex row holding only a name fails the regex check, so OK is refused and RegexLib stays empty.
// Once that row is hidden, OK is accepted, and the repeated constant is gone from the list.
TEST_F(OptionsDialog, ConstantGridChecks) {
    constants = {QStringLiteral("ZIP=1")};
    auto dialog = open();
    QTableWidget* grid = dialog->cst.sgConst;
    EXPECT_EQ(grid->rowCount(), 11);
    grid->setItem(1, 0, new QTableWidgetItem(QStringLiteral("zip")));
    grid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("2")));
    dialog->rgx.sgRegex->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Id")));
    ok(*dialog);
    EXPECT_EQ(prompter.messages(), (QStringList{QStringLiteral("Removing replicate Constant name: zip in row 2"), kRegexCheckFailed}));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(settings.RegexLib.isEmpty());
    dialog->rgx.sgRegex->setRowHidden(0, true);
    prompter.clear();
    ok(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(constants, QStringList{QStringLiteral("ZIP=1")});
}

// An empty dialog starts with twelve grid rows. Entering the grid adds ten rows only when the last
// row, index 11, has a name: 12 rows become 22.
TEST_F(OptionsDialog, EnteringTheConstantsGridWithANamedLastRowAddsTen) {
    auto dialog = open();
    QTableWidget* grid = dialog->cst.sgConst;
    ASSERT_EQ(grid->rowCount(), 12);
    dialog->sgConstEnter(grid);
    EXPECT_EQ(grid->rowCount(), 12) << "an empty last row leaves room";
    grid->setItem(11, 0, new QTableWidgetItem(QStringLiteral("Last")));
    dialog->sgConstEnter(grid);
    EXPECT_EQ(grid->rowCount(), 22);
}

// The font the main window already shows is the configured one, so chkFdef starts checked. The
// stub calls the preview at once, and the preview resizes the options dialog. Choosing passes the
// size, but not the bold style, to the main window, unchecks the default box, and fills stFSize
// and the chosen size.
TEST_F(OptionsDialog, FontDialogPreviewsAndChoosesThePlainFont) {
    QWidget mainWindow;
    QFont start = mainWindow.font();
    settings.FontName = start.family();
    settings.FontSize = start.pointSize();
    QString chosenName = settings.FontName;
    int chosenSize = settings.FontSize;
    auto dialog = std::make_unique<TfOptSet>(settings, host, settingsFile, kPartsPages, kPartsSections);
    dialog->FontTarget = &mainWindow;
    dialog->ChosenFontName = &chosenName;
    dialog->ChosenFontSize = &chosenSize;
    dialog->FormActivate();
    EXPECT_TRUE(dialog->ui.chkFdef->isChecked()) << "the main window shows the configured font";
    QFont picked(start.family(), start.pointSize() + 7);
    picked.setBold(true);
    int previewed = 0;
    dialog->AskFont = [&](const QFont&, const std::function<void(const QFont&)>& preview) -> std::optional<QFont> {
        preview(picked);
        previewed = dialog->font().pointSize();
        return picked;
    };
    QTest::mouseClick(dialog->ui.sbFont, Qt::LeftButton);
    EXPECT_EQ(previewed, picked.pointSize()) << "Apply previews on the options dialog";
    EXPECT_EQ(mainWindow.font().pointSize(), picked.pointSize());
    EXPECT_FALSE(mainWindow.font().bold()) << "styles are not taken";
    EXPECT_FALSE(dialog->ui.chkFdef->isChecked());
    EXPECT_EQ(dialog->ui.stFSize->text(), QString::number(picked.pointSize()));
    EXPECT_EQ(chosenSize, picked.pointSize());
    dialog->ui.chkFdef->click();
    EXPECT_EQ(settings.FontSize, picked.pointSize()) << "checking default stores the chosen font at once";
}

// Although AutoLinkTblVals is true, cbAutoLinkTbl stays unchecked and disabled while cbTblDT is
// off, and clicking cbTblDT enables it. Turning on cbAutoCUsage checks cbAskCupdate and enables
// cbAlwaysCUpdate. ckPXML follows ckPER7.
TEST_F(OptionsDialog, CheckBoxesThatEnableOthers) {
    settings.AddTblValtoDT = false;
    settings.AutoLinkTblVals = true;
    settings.AutoConfUsage = false;
    auto dialog = open();
    EXPECT_FALSE(dialog->ui.cbAutoLinkTbl->isEnabled());
    EXPECT_FALSE(dialog->ui.cbAutoLinkTbl->isChecked());
    dialog->ui.cbTblDT->click();
    EXPECT_TRUE(dialog->ui.cbAutoLinkTbl->isEnabled());
    dialog->ui.cbAutoCUsage->click();
    EXPECT_TRUE(dialog->ui.cbAskCupdate->isChecked());
    EXPECT_TRUE(dialog->ui.cbAlwaysCUpdate->isEnabled());
    dialog->rep.ckPER7->click();
    EXPECT_EQ(dialog->rep.ckPXML->isChecked(), dialog->rep.ckPER7->isChecked());
}

// Moving row 1 up swaps the two entries, and a second move at the top does nothing. Version 2.5's
// libraries come from the quoted comma text. Moving b.mcf up reorders them. Every version is
// written back, so 2.4 appears as "2.4=" and the 2.5 entry is quoted because it contains a comma.
TEST_F(OptionsDialog, NotebookTabsAndVersionLibrariesMove) {
    settings.DocSetList = QStringLiteral("Regex=Regex,Predicate=Predicate");
    settings.VerLibAssoc = QStringLiteral("\"2.5=a.mcf,b.mcf\"");
    auto dialog = std::make_unique<TfOptSet>(settings, host, settingsFile, kPartsPages, kPartsSections);
    dialog->TableVersions = {QStringLiteral("2.4"), QStringLiteral("2.5")};
    dialog->FormActivate();
    dialog->ui.cklAnnot->setCurrentRow(1);
    QTest::mouseClick(dialog->ui.SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(dialog->ui.cklAnnot->currentRow(), 0);
    QTest::mouseClick(dialog->ui.SpeedButton6, Qt::LeftButton);
    EXPECT_EQ(dialog->ui.cklAnnot->currentRow(), 0) << "not past the top";
    EXPECT_EQ(dialog->ui.lbREL->count(), 0) << "the first version, 2.4, has no libraries";
    dialog->ui.VerCB->setCurrentIndex(1);
    ASSERT_EQ(dialog->ui.lbREL->count(), 2);
    dialog->ui.lbREL->setCurrentRow(1);
    QTest::mouseClick(dialog->ui.sbRELup, Qt::LeftButton);
    ok(*dialog);
    EXPECT_EQ(settings.DocSetList, QStringLiteral("Predicate=Predicate,Regex=Regex"));
    EXPECT_EQ(settings.VerLibAssoc, QStringLiteral("2.4=,\"2.5=b.mcf,a.mcf\""));
}

// With no template, the message gives the full expected path and the name editor stays disabled.
// After the file is written with CRLF line ends, a second click lists its two lines.
TEST_F(OptionsDialog, DefaultInitReadsTheTemplateOrSaysItIsMissing) {
    auto dialog = open();
    QTest::mouseClick(dialog->reg.sbDefInit, Qt::LeftButton);
    const QString path = settings.LibDir + QStringLiteral("RegistryTemplates/QVNHL7NVPInit.txt");
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("File ") + path + QStringLiteral(" not found")});
    EXPECT_FALSE(dialog->reg.ebNam->isEnabled());
    ASSERT_TRUE(QDir().mkpath(settings.LibDir + QStringLiteral("RegistryTemplates")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Org=Acme\r\nVer=2.5\r\n");
    file.close();
    QTest::mouseClick(dialog->reg.sbDefInit, Qt::LeftButton);
    ASSERT_EQ(dialog->reg.lbFrmFlds->count(), 2);
    EXPECT_EQ(dialog->reg.lbFrmFlds->item(1)->text(), QStringLiteral("Ver=2.5"));
}

// The stub returns the answers in order. The first click takes the Projects folder into the
// project directory. The second gets an empty answer, which stands for a cancelled choice, and
// LibDir keeps its value.
TEST_F(OptionsDialog, ChosenFoldersAreStoredAndACancelledChoiceChangesNothing) {
    auto dialog = open();
    QStringList answers{dir.filePath(QStringLiteral("Projects")), QString()};
    dialog->AskFolder = [&](const QString&) { return answers.takeFirst(); };
    dialog->SpeedButton3Click();
    dialog->SpeedButton4Click();
    EXPECT_EQ(dialog->ui.ebProjDir->text(), dir.filePath(QStringLiteral("Projects")));
    ok(*dialog);
    EXPECT_EQ(settings.ProjectDir, dir.filePath(QStringLiteral("Projects")));
    EXPECT_EQ(settings.LibDir, dir.path() + u'/');
}

// ---- Re-init via Web ----------------------------------------------------------------------------

// Answers every request with one fixed reply, or never answers when reply is empty.
class PageServer : public QTcpServer {
public:
    // The reply is sent as it stands. When it is empty, the server reads requests but never
    // writes, so the client waits.
    QByteArray reply;
    PageServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Every pending connection is taken, since one signal can stand for several.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request is read and discarded, so any request gets the same reply.
                    socket->readAll();
                    if (!reply.isEmpty())
                        socket->write(reply);
                    socket->flush();
                });
            }
        });
    }
    // The port is the one picked by listen on port 0.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/form").arg(serverPort()); }
    // A minimal HTTP/1.1 200 response is built. Content-Length gives the body size, and
    // Connection: close marks the end of the exchange.
    static QByteArray http(const QByteArray& type, const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
};

// The server listens on a free loopback port, and URLRegistry points at it before any test opens
// the dialog.
class RegistryPage : public OptionsDialog {
protected:
    void SetUp() override {
        OptionsDialog::SetUp();
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        settings.URLRegistry = server.url();
    }
    PageServer server;
};

// Only the first form is read. The unnamed input is skipped, the select gives its selected option,
// and the textarea its text. Commas in values become semicolons. No message is shown, and the busy
// depth is back to 0 afterwards.
TEST_F(RegistryPage, FirstFormFieldsWithSemicolons) {
    server.reply = PageServer::http(
        "text/html; charset=utf-8",
        "<html><body><form><input name='Org' value='Acme, Inc'><input value='x'>"
        "<select name='Ver'><option value='2.5' selected>2.5</option></select>"
        "<textarea name='Note'>a,b</textarea></form></body></html>");
    auto dialog = open();
    QTest::mouseClick(dialog->reg.sbWebInit, Qt::LeftButton);
    QStringList fields;
    for (int i = 0; i < dialog->reg.lbFrmFlds->count(); ++i)
        fields << dialog->reg.lbFrmFlds->item(i)->text();
    EXPECT_EQ(fields, (QStringList{QStringLiteral("Org=Acme; Inc"), QStringLiteral("Ver=2.5"), QStringLiteral("Note=a;b")}));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
    EXPECT_EQ(prompter.busyDepth(), 0);
}

// No reply is set, so the server stays silent until the connect limit is passed. Then one message
// and one beep follow.
TEST_F(RegistryPage, SilentServerGivesUpAfterTheLimit) {
    auto dialog = open();
    dialog->ConnectLimit = 1;  // two ticks of the one-second timer instead of sixteen
    QTest::mouseClick(dialog->reg.sbWebInit, Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Unable to connect with registry")});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_GT(dialog->TickCounter, 1);
}

// An empty registry address is refused before any request. A page whose content type is not HTML
// gives "Unable to load form".
TEST_F(RegistryPage, EmptyAddressAndNonHtmlPage) {
    settings.URLRegistry.clear();
    auto dialog = open();
    QTest::mouseClick(dialog->reg.sbWebInit, Qt::LeftButton);
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("The URL to the manual Registry input form must be defined on the Directories Tab")});
    prompter.clear();
    settings.URLRegistry = server.url();
    server.reply = PageServer::http("application/octet-stream", "Org=1");
    QTest::mouseClick(dialog->reg.sbWebInit, Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Unable to load form")});
}

}  // namespace
