// The report tab's dialogs offscreen (custom reports, active stylesheets, attaching a DTD or
// stylesheet, the XML path style), the tab's menu commands that run them and its tool bar's
// formatting, on the shipped sample profile with the shipped stylesheets.

#include "engine/profile/ProfileStore.h"
#include "model/element/TMsgStats.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPaths.h"
#include "platform/widgets/QvFormFont.h"
#include "publishing/reports/QvReportCatalogue.h"
#include "publishing/reports/ui/QvReportTab.h"
#include "publishing/reports/ui/TfCustRpt.h"
#include "publishing/reports/ui/TfDTDApply.h"
#include "publishing/reports/ui/TfPrtSet.h"
#include "publishing/reports/ui/TfXSLSet.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QSpinBox>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;

// Each standard report from the catalogue becomes one entry, named by its descriptor's ReportName
// and sharing that descriptor, in the catalogue's order.
QvReportList standardList() {
    QvReportList list;
    for (const TRptFileParamsPtr& p : QvReports::standardReports())
        list.append({p->ReportName, p});
    return list;
}

// Each name gets its own new descriptor based on "Spec XML" with the ".xml" extension, so no two
// entries share params; repeated names are kept as given.
QvReportList customList(const QStringList& names) {
    QvReportList list;
    for (const QString& name : names) {
        auto p = std::make_shared<TRptFileParams>();
        p->ReportName = name;
        p->BaseReport = QStringLiteral("Spec XML");
        p->ext = QStringLiteral(".xml");
        list.append({name, p});
    }
    return list;
}

// Keeps list order, so tests can check both membership and the order after moves, adds and
// deletes.
QStringList namesOf(const QvReportList& list) {
    QStringList names;
    for (const QvReportEntry& e : list)
        names << e.name;
    return names;
}

// QvEngineFixture supplies the prompter and settings that every dialog here is built with;
// `standard` is rebuilt for each test.
class ReportDialogs : public ::testing::Test, protected QvEngineFixture {
protected:
    QvReportList standard = standardList();
};

// Add/Edit with a base report, a name and an output type; messages and what is added.
TEST_F(ReportDialogs, CustomReportAddRefusesWhatCannotBeStored) {
    // One row per name typed into the dialog, with the single message expected for it.
    struct Case {
        QString name;
        QString message;  // empty: added
    };
    // The rows cover an empty name, a forbidden character, 32 characters (one over the 31
    // allowed), and case-insensitive clashes with a standard report and with the custom "Mine".
    // The clash message spells the existing report's name ("Spec XML", "Mine"), not the typed one.
    const Case cases[] = {
        {QString(), QStringLiteral("Custom report name required")},
        {QStringLiteral("a/b"), QStringLiteral("A custom report name cannot contain / \\ : or !: a/b")},
        {QString(32, u'x'), QStringLiteral("A custom report name can have at most 31 characters: ") + QString(32, u'x')},
        {QStringLiteral("spec xml"), QStringLiteral("There is already a report named Spec XML")},
        {QStringLiteral("MINE"), QStringLiteral("There is already a report named Mine")},
        {QStringLiteral("Spec HTML"), QString()},
    };
    for (const Case& c : cases) {
        // Cleared on each pass so that messages and beeps count this row only.
        prompter.clear();
        // The selection -1 means no custom report is being edited, so Add appends rather than
        // overwriting a row.
        TfCustRpt dialog(standard, customList({QStringLiteral("Mine")}), -1, settings);
        dialog.ui.cbStdRpt->setCurrentIndex(0);
        dialog.ui.leRName->setText(c.name);
        dialog.sbAddClick();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
            // A successful add goes after the existing custom report.
            EXPECT_EQ(namesOf(dialog.customReports()), (QStringList{"Mine", c.name}));
        } else {
            EXPECT_EQ(prompter.messages(), QStringList{c.message}) << c.name.toStdString();
            // Each refusal beeps exactly once, and the list is left unchanged.
            EXPECT_EQ(prompter.beeps(), 1);
            EXPECT_EQ(namesOf(dialog.customReports()), QStringList{"Mine"});
        }
    }
}

TEST_F(ReportDialogs, CustomReportOnSpecXmlAsHtml) {
    TfCustRpt dialog(standard, {}, -1, settings);
    dialog.ui.cbStdRpt->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices. Emitting it
    // here runs the handler that takes the output type from the base report.
    Q_EMIT dialog.ui.cbStdRpt->activated(0);
    EXPECT_TRUE(dialog.ui.rbOFTXML->isChecked());  // the base report's type
    // Another output type needs a stylesheet first.
    dialog.ui.rbOFTHTML->click();
    // The HTML click is refused while no stylesheet is named, and the XML choice stays checked.
    EXPECT_EQ(prompter.messages(), QStringList{"Must name a Style Sheet to transform from Base Report file type"});
    EXPECT_TRUE(dialog.ui.rbOFTXML->isChecked());
    dialog.ui.leXSL->setText(QStringLiteral("/x/page.xsl"));
    // With a stylesheet named, the same click is accepted.
    dialog.ui.rbOFTHTML->click();
    EXPECT_TRUE(dialog.ui.rbOFTHTML->isChecked());
    dialog.ui.leRName->setText(QStringLiteral("Spec Page"));
    dialog.sbAddClick();
    ASSERT_EQ(dialog.customReports().size(), 1);
    const TRptFileParams& r = *dialog.customReports()[0].params;
    // The stored descriptor takes the HTML type's extension and filter index, and keeps the base
    // report and the stylesheet given.
    EXPECT_EQ(r.RptID, 0);
    EXPECT_EQ(r.ext, QStringLiteral(".html"));
    EXPECT_EQ(r.fltIndx, 1);
    EXPECT_EQ(r.BaseReport, QStringLiteral("Spec XML"));
    EXPECT_EQ(r.XSL, QStringLiteral("/x/page.xsl"));
    EXPECT_EQ(r.PlainText, QStringLiteral("Y"));
    EXPECT_EQ(r.PreferredDir, 0);
    EXPECT_TRUE(dialog.ui.leRName->text().isEmpty());  // fields cleared after the add
}

TEST_F(ReportDialogs, CustomReportOrderDeleteAndCopies) {
    const QvReportList callers = customList({"A", "B", "C"});
    // Starting at index 0 loads custom report "A" into the fields, including its base report.
    TfCustRpt dialog(standard, callers, 0, settings);
    EXPECT_EQ(dialog.ui.leRName->text(), QStringLiteral("A"));
    EXPECT_EQ(dialog.ui.cbStdRpt->currentText(), QStringLiteral("Spec XML"));
    // At row 0, Up leaves the order unchanged.
    dialog.sbUpClick();  // not past the top
    dialog.sbDownClick();
    dialog.sbDownClick();
    // Two Downs move "A" from row 0 to row 2. The third Down, on the last row, does nothing, and
    // the selection follows "A".
    dialog.sbDownClick();  // not past the end
    EXPECT_EQ(namesOf(dialog.customReports()), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(dialog.ui.lbCR->currentRow(), 2);
    // An edit overwrites the dialog's copy, never the caller's descriptor.
    dialog.ui.leRName->setText(QStringLiteral("A2"));
    // With a row selected, Add replaces that row in place, so "A" at row 2 becomes "A2".
    dialog.sbAddClick();
    EXPECT_EQ(callers[0].params->ReportName, QStringLiteral("A"));
    EXPECT_EQ(namesOf(dialog.customReports()), (QStringList{"B", "C", "A2"}));
    dialog.ui.lbCR->setCurrentRow(0);
    // Row 0 now holds "B". Deleting it records the name in DeletedReports and empties the fields.
    dialog.sbDeleteClick();
    EXPECT_EQ(dialog.DeletedReports, QStringList{"B"});
    EXPECT_EQ(namesOf(dialog.customReports()), (QStringList{"C", "A2"}));
    EXPECT_TRUE(dialog.ui.leRName->text().isEmpty());
}

TEST_F(ReportDialogs, CustomReportAbandonQuestion) {
    TfCustRpt dialog(standard, customList({"A", "B"}), 0, settings);
    // setText does not emit textEdited, so the signal is emitted directly to mark the fields as
    // edited.
    Q_EMIT dialog.ui.leRName->textEdited(QStringLiteral("A changed"));
    // The queued answer is taken by the next question the dialog asks.
    prompter.queueAnswer(QvPrompter::Answer::No);
    dialog.ui.lbCR->setCurrentRow(1);
    // Answering No puts the selection back on row 0 and keeps the edit.
    EXPECT_EQ(dialog.ui.lbCR->currentRow(), 0);  // No keeps the edited one
    EXPECT_EQ(prompter.messages(), QStringList{"Abandon additions/edits?"});
    // OK asks too; No keeps the dialog open.
    dialog.show();
    prompter.queueAnswer(QvPrompter::Answer::No);
    // Accepting with an edit pending asks the same question; No keeps the dialog open.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    // Yes lets the switch to "B" load B's fields. After that, accept closes the dialog with
    // Accepted.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    dialog.ui.lbCR->setCurrentRow(1);
    EXPECT_EQ(dialog.ui.leRName->text(), QStringLiteral("B"));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ReportDialogs, ActiveStylesheetsAndDefaults) {
    // Only a comparison stylesheet is active, so the spec field falls back to the settings'
    // default while the comparison field shows the active one.
    QvReportRunner runner;
    settings.LibDir = QStringLiteral("/lib/");
    settings.XSLSpec = QStringLiteral("/d/spec.xsl");
    settings.XSLMsgEx = QStringLiteral("/d/msg.xsl");
    settings.XSLComp = QStringLiteral("/d/comp.xsl");
    runner.ActiveComparisonStylesheet = QStringLiteral("/a/comp.xsl");
    TfXSLSet dialog(runner, settings);
    EXPECT_EQ(dialog.ui.leSpec->text(), settings.XSLSpec);  // no active one: the default
    EXPECT_EQ(dialog.ui.leComp->text(), QStringLiteral("/a/comp.xsl"));
    QStringList folders;
    // AskFile replaces the file dialog. It records the folder each browse starts in and returns
    // /chosen/1.xsl, /chosen/2.xsl and /chosen/3.xsl in click order.
    dialog.AskFile = [&folders](const QString& folder, const QString&) {
        folders << folder;
        return QStringLiteral("/chosen/") + QString::number(folders.size()) + QStringLiteral(".xsl");
    };
    dialog.ui.sbSpec->click();
    dialog.ui.sbMsg->click();
    dialog.ui.sbComp->click();
    // Each browse starts in LibDir followed by the folder for its kind of stylesheet.
    EXPECT_EQ(folders, (QStringList{"/lib/XSL Spec", "/lib/XSL Msg", "/lib/XSL Comp"}));
    // With only the message box checked, apply makes the message stylesheet the settings' default
    // as well. The spec and comparison defaults stay as they were.
    dialog.ui.ckMsg->setChecked(true);
    dialog.apply(runner);
    EXPECT_EQ(runner.ActiveSpecStylesheet, QStringLiteral("/chosen/1.xsl"));
    EXPECT_EQ(runner.ActiveMessageStylesheet, QStringLiteral("/chosen/2.xsl"));
    EXPECT_EQ(runner.ActiveComparisonStylesheet, QStringLiteral("/chosen/3.xsl"));
    EXPECT_EQ(settings.XSLSpec, QStringLiteral("/d/spec.xsl"));
    EXPECT_EQ(settings.XSLMsgEx, QStringLiteral("/chosen/2.xsl"));
    EXPECT_EQ(settings.XSLComp, QStringLiteral("/d/comp.xsl"));
}

TEST_F(ReportDialogs, PathStyle) {
    // All four pairings of the stored path style and the default box are tried.
    for (const bool stored : {false, true}) {
        for (const bool asDefault : {false, true}) {
            settings.XMLVerbosePath = stored;
            TfPrtSet dialog(settings);
            EXPECT_EQ(dialog.ui.rbVerbose->isChecked(), stored);
            (stored ? dialog.ui.rbCompact : dialog.ui.rbVerbose)->setChecked(true);
            dialog.ui.ckDefault->setChecked(asDefault);
            bool verbose = stored;
            // apply writes the chosen style through the reference: verbose exactly when rbVerbose
            // is checked.
            dialog.apply(verbose);
            EXPECT_EQ(verbose, !stored);
            // The settings change only when the default box is checked.
            EXPECT_EQ(settings.XMLVerbosePath, asDefault ? !stored : stored);
        }
    }
}

TEST_F(ReportDialogs, ApplyDialogCaptionsAndRefusal) {
    auto report = std::make_shared<TRptFileParams>();
    // The report has a DTD but no stylesheet, so for the XSL kind there is nothing to remove.
    report->DTD = QStringLiteral("/d/a.dtd");
    {
        // The kind passed in, here "XSL", appears in the caption and in both labels.
        TfDTDApply dialog(QStringLiteral("XSL"), report, settings);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("QVN Apply XSL"));
        EXPECT_EQ(dialog.ui.lbRpt->text(), QStringLiteral("Select a report to apply XSL to:"));
        EXPECT_EQ(dialog.ui.lbFile->text(), QStringLiteral("Select XSL file to apply"));
        EXPECT_TRUE(dialog.ui.ckRemove->isHidden());  // the report has no stylesheet to remove
        dialog.show();
        // Accepting with no file chosen is refused: the dialog stays open, the message below is
        // shown and one beep sounds.
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(prompter.messages(), QStringList{"Select \".dtd\" file and a report to apply it to"});
        EXPECT_EQ(prompter.beeps(), 1);
    }
    prompter.clear();
    TfDTDApply dialog(QStringLiteral("DTD"), report, settings);
    // For the DTD kind the file field starts from the report's DTD, and the remove box is offered.
    EXPECT_EQ(dialog.ui.leFile->text(), report->DTD);
    EXPECT_FALSE(dialog.ui.ckRemove->isHidden());
    dialog.ui.ckRemove->setChecked(true);
    // apply with remove checked sets DoNotApplyDTD on the shared descriptor.
    dialog.apply();
    EXPECT_TRUE(report->DoNotApplyDTD);
    // Without a report, the browse button refuses before asking for a file.
    TfDTDApply none(QStringLiteral("DTD"), nullptr, settings);
    none.ui.sbFile->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Select a report to apply DTD to first"});
}

// The caption asking for a report stood over the file caption, its report list hidden.
TEST_F(ReportDialogs, TheReportCaptionStandsAboveTheReportItNames) {
    auto report = std::make_shared<TRptFileParams>();
    report->ReportName = QStringLiteral("Spec XML");
    TfDTDApply dialog(QStringLiteral("XSL"), report, settings);
    dialog.show();
    // Processing events lets the layout run, so the geometries below are real.
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog.ui.cbRpt->isVisible());
    EXPECT_EQ(dialog.ui.cbRpt->currentText(), report->ReportName);
    // The combo's top lies below the report label and its bottom above the file label, so it sits
    // between the two.
    EXPECT_GT(dialog.ui.cbRpt->geometry().top(), dialog.ui.lbRpt->geometry().bottom());
    EXPECT_LT(dialog.ui.cbRpt->geometry().bottom(), dialog.ui.lbFile->geometry().top());
}

TEST_F(ReportDialogs, EveryDialogTakesTheProgramFont) {
    QStringList applied;
    // The applier receives each form as it is built; recording objectName gives their order.
    QvFormFont::setApplier([&applied](QWidget* form) { applied << form->objectName(); });
    {
        QvReportRunner runner;
        TfCustRpt a(standard, {}, -1, settings);
        TfXSLSet b(runner, settings);
        TfDTDApply c(QStringLiteral("DTD"), nullptr, settings);
        TfPrtSet d(settings);
    }
    // An empty applier is set back so later tests see no recorder.
    QvFormFont::setApplier({});
    EXPECT_EQ(applied, (QStringList{"fCustRpt", "fXSLSet", "fDTDApply", "fPrtSet"}));
}

// The tab's menu commands on the sample profile.
class ReportMenu : public ::testing::Test, protected QvEngineFixture {
protected:
    // The project folder is a fresh temporary directory. The tables and the shipped sample are
    // loaded into `tree`, and the tab's hooks point at this fixture.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.LibDir = kLib;
        settings.ProjectDir = dir.path() + u'/';
        settings.XSLSpec = kLib + QStringLiteral("XSL Spec/QVNProfile.xsl");
        tree.setOwnsData(true);
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        ASSERT_TRUE(loadShippedSample(dir.path(), tree));
        tab.ShownTree = [this] { return &tree; };
        tab.Sources = [this] {
            QvReportSources s;
            s.header = &header;
            s.settings = &settings;
            return s;
        };
        // No modal dialog runs. answerDialog fills the dialog in and returns whether it was
        // accepted; without one the dialog counts as cancelled.
        tab.ExecDialog = [this](QDialog& d) { return answerDialog ? answerDialog(d) : false; };
        tab.muAppXSLT = &appXslt;
        wb.hide();
        // The catalogue fills the report box first. Entering the tab then takes the active
        // stylesheets from the settings, as StylesheetDialogOffersToRunAgain checks.
        tab.LoadCatalogue();
        tab.tsRepEnter();
    }
    // Releases the header's table storage that openTables set up.
    void TearDown() override { header.HL7TableStg.reset(); }
    // cbRptChange is called directly after the selection; that call runs the named report.
    void run(const QString& name) {
        cbRpt.setCurrentIndex(cbRpt.findText(name));
        tab.cbRptChange();
    }

    QTemporaryDir dir;
    QvTree tree;
    // Members are destroyed in reverse order, so cbRpt goes before page. It leaves page's tool bar
    // before the tool bar could delete it a second time.
    QWidget page;  // before the report box: the tool bar takes the box in
    QComboBox cbRpt;
    QTextEdit editor;
    QTextBrowser wb;
    QAction appXslt;
    // Built after the widgets it points to and destroyed before them.
    QvReportTab tab{&cbRpt, &editor, &wb, settings, QString()};
    std::function<bool(QDialog&)> answerDialog;
};

TEST_F(ReportMenu, RemoveReferenceSkipsOneRunOnly) {
    run(QStringLiteral("Spec XML"));
    // The tab hands out the catalogue's shared descriptor, so later runs' changes show through
    // `report`.
    const TRptFileParamsPtr report = tab.SelectedReport();
    ASSERT_FALSE(tab.Browser().shownFile().isEmpty());
    // Spec XML takes the active spec stylesheet, which SetUp set through the settings.
    EXPECT_EQ(report->XSL, settings.XSLSpec);
    EXPECT_TRUE(appXslt.isEnabled());
    // The fake dialog checks that the remove box is offered, checks it and reports the dialog
    // accepted.
    answerDialog = [](QDialog& d) {
        auto& apply = dynamic_cast<TfDTDApply&>(d);
        EXPECT_EQ(apply.windowTitle(), QStringLiteral("QVN Apply XSL"));
        EXPECT_FALSE(apply.ui.ckRemove->isHidden());
        apply.ui.ckRemove->setChecked(true);
        return true;
    };
    tab.muAppXSLTClick();
    // Remove empties the report's XSL and sets the skip flag for the next run.
    EXPECT_TRUE(report->XSL.isEmpty());
    EXPECT_TRUE(report->DoNotApplyXSL);
    // The next run applies no stylesheet, shows no page, and clears the flag.
    run(QStringLiteral("Spec XML"));
    EXPECT_TRUE(tab.Browser().shownFile().isEmpty());  // no transform this once
    EXPECT_FALSE(report->DoNotApplyXSL);
    // The run after that takes the active stylesheet again.
    run(QStringLiteral("Spec XML"));
    EXPECT_FALSE(tab.Browser().shownFile().isEmpty());
    EXPECT_EQ(report->XSL, settings.XSLSpec);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
    // A plain text report disables the Apply XSL command.
    run(QStringLiteral("Spec Plain Txt"));
    EXPECT_FALSE(appXslt.isEnabled());
}

TEST_F(ReportMenu, ApplyStylesheetToTheEditorText) {
    run(QStringLiteral("Spec XML"));
    const TRptFileParamsPtr report = tab.SelectedReport();
    // Clear empties both the browser's page and the editor.
    tab.muClearClick();
    EXPECT_TRUE(tab.Browser().shownFile().isEmpty());
    EXPECT_TRUE(editor.toPlainText().isEmpty());
    editor.setPlainText(QStringLiteral("<a><b>x</b></a>"));
    const QString xsl = dir.filePath(QStringLiteral("copy.xsl"));
    QFile file(xsl);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The stylesheet wraps the text of a/b in <c>, so the editor's text gives "<c>x</c>".
    file.write("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
               "<xsl:template match=\"/\"><c><xsl:value-of select=\"a/b\"/></c></xsl:template></xsl:stylesheet>");
    file.close();
    answerDialog = [&xsl](QDialog& d) {
        dynamic_cast<TfDTDApply&>(d).ui.leFile->setText(xsl);
        return true;
    };
    // The chosen stylesheet is stored on the report and applied to the editor's text.
    tab.muAppXSLTClick();
    EXPECT_EQ(report->XSL, xsl);
    EXPECT_EQ(report->ResultKind, QStringLiteral("xml"));
    ASSERT_FALSE(tab.Browser().shownFile().isEmpty());
    EXPECT_TRUE(wb.toPlainText().contains(QStringLiteral("<c>x</c>"))) << wb.toPlainText().toStdString();
    // The prompter's events record status texts as well as messages.
    EXPECT_TRUE(prompter.events().contains(QStringLiteral("status 0: Applying XSL to report")));
}

TEST_F(ReportMenu, ValidateNeedsADtdAndApplyDtdValidatesOnce) {
    run(QStringLiteral("Spec XML"));
    const TRptFileParamsPtr report = tab.SelectedReport();
    // With no DTD on the report, validation is refused with one message and one beep.
    tab.muXMLValClick();
    EXPECT_EQ(prompter.messages(), QStringList{"Select a DTD for the report first"});
    EXPECT_EQ(prompter.beeps(), 1);
    prompter.clear();
    const QString dtd = kLib + QStringLiteral("XSL Spec/QVNSpecification.dtd");
    answerDialog = [&dtd](QDialog& d) {
        dynamic_cast<TfDTDApply&>(d).ui.leFile->setText(dtd);
        return true;
    };
    // This text does not match the specification DTD, so the validation that follows fails.
    editor.setPlainText(QStringLiteral("<?xml version=\"1.0\"?>\n<Nothing/>"));
    tab.muApplyDTDClick();
    // The DTD chosen here is used for this validation but is not stored on the report.
    EXPECT_TRUE(report->DTD.isEmpty());  // the chosen DTD serves this validation only
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_NE(prompter.messages().first(), QStringLiteral("Validation Success"));
    report->DTD = dtd;
    prompter.clear();
    run(QStringLiteral("Spec XML"));
    prompter.clear();
    // The DTD is set again after the run, so validation uses it whatever the run left on the
    // report.
    report->DTD = dtd;
    tab.muXMLValClick();
    EXPECT_EQ(prompter.messages(), QStringList{"Validation Success"});
}

TEST_F(ReportMenu, StylesheetDialogOffersToRunAgain) {
    run(QStringLiteral("Spec XML"));
    const TRptFileParamsPtr report = tab.SelectedReport();
    const QString other = dir.filePath(QStringLiteral("other.xsl"));
    answerDialog = [&other](QDialog& d) {
        dynamic_cast<TfXSLSet&>(d).ui.leSpec->setText(other);
        return true;
    };
    // Yes answers the question asking whether to apply the stylesheet and run again.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    tab.muXSLTClick();
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_EQ(prompter.messages().first(),
              QStringLiteral("Changes will not take effect until the stylesheets are applied\r and the reports are run.\r\r"
                             "Would you like to apply the style sheet and re-run \rthe Spec XML report now?"));
    EXPECT_EQ(report->XSL, other);  // run again with the new active stylesheet
    // other.xsl was never written, so the run again ends with a translation failure.
    EXPECT_TRUE(prompter.messages().last().startsWith(QStringLiteral("Unable to translate:")));
    // Entering the tab brings the settings' stylesheets back.
    tab.tsRepEnter();
    EXPECT_EQ(tab.Runner().ActiveSpecStylesheet, settings.XSLSpec);
    answerDialog = [](QDialog& d) {
        dynamic_cast<TfPrtSet&>(d).ui.rbVerbose->setChecked(true);
        return true;
    };
    // The default box is left unchecked, so verbose paths apply to the runner and not to the
    // settings.
    tab.muPrintSetClick();
    EXPECT_TRUE(tab.Runner().ReportVerbosePath);
    EXPECT_FALSE(settings.XMLVerbosePath);
}

// The tool bar's formatting: each style button on a selection only, and on what is typed next
// when nothing is selected.
TEST_F(ReportMenu, StyleButtonsFormatTheSelection) {
    // Builds the tool bar and its buttons, with page as their parent.
    tab.MakeToolBar(&page);
    // Each row pairs a button, as a member pointer into the tab, with a test of whether a format
    // carries that button's style.
    struct Row {
        QAction* QvReportTab::*button;
        std::function<bool(const QTextCharFormat&)> has;
    };
    const Row rows[] = {
        {&QvReportTab::BoldButton, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; }},
        {&QvReportTab::ItalicButton, [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {&QvReportTab::UnderlineButton, [](const QTextCharFormat& f) { return f.fontUnderline(); }},
    };
    // QTextCursor::charFormat gives the format of the character just before the position:
    // formatAt(12) reads "d" and formatAt(3) reads "a".
    const auto formatAt = [this](int position) {
        QTextCursor c(editor.document());
        c.setPosition(position);
        return c.charFormat();
    };
    for (const Row& row : rows) {
        editor.clear();
        // Resets the typing format so a style from the previous row does not carry over.
        editor.setCurrentCharFormat(QTextCharFormat());
        editor.setPlainText(QStringLiteral("plain marked"));
        QAction* button = tab.*row.button;
        // Enabled by hand, since the buttons can start disabled.
        button->setEnabled(true);
        QTextCursor c = editor.textCursor();
        // Selects characters 6 to 12, the word "marked".
        c.setPosition(6);
        c.setPosition(12, QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
        ASSERT_FALSE(button->isChecked());
        button->trigger();
        EXPECT_TRUE(row.has(formatAt(12)));
        EXPECT_FALSE(row.has(formatAt(3)));
        // The tool bar mirrors where the cursor is.
        c.setPosition(3);
        editor.setTextCursor(c);
        EXPECT_FALSE(button->isChecked());
        c.setPosition(10);
        editor.setTextCursor(c);
        EXPECT_TRUE(button->isChecked());
        // No selection: what is typed next.
        c.movePosition(QTextCursor::Start);
        editor.setTextCursor(c);
        button->trigger();
        editor.insertPlainText(QStringLiteral("new "));
        EXPECT_TRUE(row.has(formatAt(2)));
        // Under the update lock the handler does nothing.
        editor.selectAll();
        tab.UpdateLock = true;
        button->setChecked(!row.has(formatAt(2)));
        (tab.*(row.button == &QvReportTab::BoldButton     ? &QvReportTab::BoldButtonClick
               : row.button == &QvReportTab::ItalicButton ? &QvReportTab::ItalicButtonClick
                                                          : &QvReportTab::UnderlineButtonClick))();
        tab.UpdateLock = false;
        EXPECT_TRUE(row.has(formatAt(2)));
        EXPECT_FALSE(row.has(formatAt(7)));
    }
}

TEST_F(ReportMenu, AlignmentTagsBulletsAndFonts) {
    tab.MakeToolBar(&page);
    editor.setPlainText(QStringLiteral("one"));
    // Tags 2, 1 and 0 give center, right and left, and only the matching button is checked.
    const std::pair<int, Qt::Alignment> tags[] = {{2, Qt::AlignHCenter}, {1, Qt::AlignRight}, {0, Qt::AlignLeft}};
    for (const auto& [tag, alignment] : tags) {
        tab.AlignClick(tag);
        EXPECT_EQ(editor.alignment() & Qt::AlignHorizontal_Mask, alignment) << tag;
        EXPECT_EQ(tab.CenterAlign->isChecked(), tag == 2);
        EXPECT_EQ(tab.RightAlign->isChecked(), tag == 1);
        EXPECT_EQ(tab.LeftAlign->isChecked(), tag == 0);
    }
    tab.BulletsButton->setEnabled(true);
    // Each trigger toggles the bullet list: the first one adds it, the second removes it.
    tab.BulletsButton->trigger();
    EXPECT_NE(editor.textCursor().currentList(), nullptr);
    tab.BulletsButton->trigger();
    EXPECT_EQ(editor.textCursor().currentList(), nullptr);
    editor.selectAll();
    // The size applies to the selection; position 2 reads the "n" of "one".
    tab.FontSize->setValue(31);
    QTextCursor c(editor.document());
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().fontPointSize(), 31);
    // A second entry does not add the font families again.
    tab.tsRepEnter();
    const int families = tab.FontName->count();
    EXPECT_GT(families, 0);
    tab.tsRepEnter();
    EXPECT_EQ(tab.FontName->count(), families);
    // Formatting is for the rich listing only.
    run(QStringLiteral("Spec Plain Txt"));
    EXPECT_FALSE(tab.BoldButton->isEnabled());
    run(QStringLiteral("Spec Rich Txt"));
    EXPECT_TRUE(tab.BoldButton->isEnabled());
    EXPECT_TRUE(tab.CenterAlign->isEnabled());
    // The tool bar took the report box in, as the member order above expects.
    EXPECT_EQ(cbRpt.parentWidget(), tab.StandardToolBar);
}

TEST_F(ReportMenu, ShownFileOpensInTheDesktopBrowser) {
    std::vector<QUrl> opened;
    tab.OpenUrl = [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    // Nothing is open without a shown page.
    tab.OpenInDesktopBrowserClick();
    EXPECT_TRUE(opened.empty());  // nothing shown yet
    run(QStringLiteral("Spec XML"));
    ASSERT_FALSE(tab.Browser().shownFile().isEmpty());
    tab.OpenInDesktopBrowserClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(tab.Browser().shownFile()));
}

TEST_F(ReportMenu, SaveWritesOnlyTheChosenFile) {
    QString answer;
    // An empty answer cancels the save.
    tab.AskSavePath = [&answer](const QvReportTab::SaveRequest&) { return answer; };
    run(QStringLiteral("Spec Plain Txt"));
    tab.SaveButtonClick();  // cancelled
    // The cancelled save wrote no file.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty());
    answer = dir.filePath(QStringLiteral("listing.txt"));
    tab.SaveButtonClick();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.txt")}, QDir::Files), QStringList{QStringLiteral("listing.txt")});
}

}  // namespace
