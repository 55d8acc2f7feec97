/*
 * Wires the Seg Import page to the shared import source and to QvSegmentImport, and adds the menu
 * action that shows the page. Choosing an alias, table or stored procedure goes through steps_,
 * which also shows and closes the page. The field links come from the page's panel, and the
 * options are read from the controls at the moment of each run. An import replaces the open
 * profile with the imported structure, while a reconcile works on the open profile. Both write
 * their report through showResult. An Update Spec import keeps its datatype file, version and doc
 * folder, and Save As Seg Lib hands these to a fresh QvSegmentImport.
 */
#include "libraries/ui/QvSegImportCommands.h"

#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvImportSource.h"
#include "libraries/ui/QvFieldLinkPanel.h"
#include "libraries/ui/QvSegImportPage.h"
#include "libraries/ui/TfDTLibSel.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QProgressBar>
#include <QTextEdit>

QvSegImportCommands::QvSegImportCommands(QvMainFrame& frame, const QvImportContext& context, QvImportSource& source,
                                         QvSegImportPage& page, QObject* parent)
    : QObject(parent), frame_(frame), context_(context), source_(source), page_(page),
      steps_(page.panel(), source, frame, page, {page.ui.cbDBI, page.ui.cbTBI, page.ui.cbSPI}) {
    muImpLib = QvWindows::namedAction(QStringLiteral("muImpLib"), QStringLiteral("Import Lib from ODBC"), this);
    connect(muImpLib, &QAction::triggered, this, &QvSegImportCommands::muImpLibClick);
    // After "Rebuild Lib from Segs", ahead of "Create Lib from Current Profile".
    QMenu* menu = frame_.menu(QStringLiteral("Maint/Libraries"));
    // muImpLib goes in front of miProfLib, which QvSegmentLibraryCommands adds to this menu.
    menu->insertAction(QvWindows::findAction(menu, QStringLiteral("miProfLib")), muImpLib);
    connectPage();
}

void QvSegImportCommands::connectPage() {
    Ui::tsImport& ui = page_.ui;
    connect(&page_, &QvSegImportPage::shown, this, &QvSegImportCommands::tsImportShow);
    connect(ui.cbDBI, &QComboBox::activated, this, &QvSegImportCommands::cbDBIChange);
    connect(ui.cbTBI, &QComboBox::activated, this, &QvSegImportCommands::cbTBIClick);
    connect(ui.cbSPI, &QComboBox::activated, this, &QvSegImportCommands::cbSPIClick);
    for (QRadioButton* activity : {ui.rbImpActImport, ui.rbImpActReconcile})
        connect(activity, &QRadioButton::clicked, this, &QvSegImportCommands::rgImpActClick);
    connect(ui.sbImp, &QPushButton::clicked, this, &QvSegImportCommands::sbImpClick);
    connect(ui.sbRec, &QPushButton::clicked, this, &QvSegImportCommands::sbRecClick);
    connect(ui.sbSaveLib, &QPushButton::clicked, this, &QvSegImportCommands::sbSaveLibClick);
    connect(ui.bbImpClose, &QPushButton::clicked, this, &QvSegImportCommands::bbImpCloseClick);
    // Called once so that the button and group states match whichever activity radio button the
    // form starts with.
    rgImpActClick();
}

// ---- showing the page ------------------------------------------------------------------------------

void QvSegImportCommands::muImpLibClick() {
    // Each time the menu opens the page, the action goes back to Report Only, so an earlier Update
    // Spec choice does not carry into a new run.
    page_.ui.rbActReportOnly->setChecked(true);
    steps_.showPage();
}

void QvSegImportCommands::tsImportShow() {
    Ui::tsImport& ui = page_.ui;
    const QString& file = context_.document.ProfilePath;
    ui.stRecSpec->setText(QStringLiteral("Reconcilliation if selected will be performed for -") + file +
                          QStringLiteral("- against selected database specification"));
    // With no profile path the label is hidden, because there is no file to reconcile against.
    ui.stRecSpec->setVisible(!file.isEmpty());
}

void QvSegImportCommands::rgImpActClick() {
    Ui::tsImport& ui = page_.ui;
    // Import and reconcile exclude each other: Import is live only with the import activity, and
    // Reconcile and the method group only with reconcile.
    const bool import = ui.rbImpActImport->isChecked();
    ui.sbImp->setEnabled(import);
    ui.sbRec->setEnabled(!import);
    ui.gbRecMeth->setEnabled(!import);
}

// ---- choosing the data -----------------------------------------------------------------------------

void QvSegImportCommands::cbDBIChange() {
    steps_.chooseAlias(page_.ui.cbDBI->currentText());
}

void QvSegImportCommands::cbTBIClick() {
    steps_.chooseTable(page_.ui.cbTBI->currentText());
}

void QvSegImportCommands::cbSPIClick() {
    steps_.chooseProcedure(page_.ui.cbSPI->currentText());
}

const QvDataSet& QvSegImportCommands::importData() const {
    const QvDataSet* data = source_.ImportDataSet();
    // When the source has no data set, the empty member noData_ is returned, so callers always get
    // a reference.
    return data ? *data : noData_;
}

// ---- the runs --------------------------------------------------------------------------------------

QvSegmentImportOptions QvSegImportCommands::options() const {
    const Ui::tsImport& ui = page_.ui;
    QvSegmentImportOptions options;
    options.updateSpec = ui.rbActUpdateSpec->isChecked();
    // sbURep gives 0 and sbRepVal gives 1; if neither is checked, the method is 2.
    options.method = ui.sbURep->isChecked() ? 0 : ui.sbRepVal->isChecked() ? 1 : 2;
    options.addSegments = ui.ckSeg->isChecked();
    options.addFields = ui.ckFld->isChecked();
    options.repeatableTrueValue = ui.ebTV->text();
    options.inUseTrueValue = ui.ebUse->text();
    options.fixedVersion = ui.eFixedVer->text();
    options.alias = ui.cbDBI->currentText();
    options.caselessRegex = ui.chkcaseregex->isChecked();
    return options;
}

QvSegmentImportHooks QvSegImportCommands::hooks() {
    QvSegmentImportHooks hooks;
    // processEvents keeps the window repainting and responsive while a long run is in progress.
    hooks.processEvents = [] { QCoreApplication::processEvents(); };
    hooks.unlinkAllData = [this] { frame_.unlinkAllData(); };
    return hooks;
}

QString QvSegImportCommands::askDatatypeFile() {
    TfDTLibSel prompt(context_.settings.LibDir, frame_.dialogParent());
    // The prompt starts at the active data type file, so accepting it unchanged keeps that file
    // for the import.
    prompt.setPath(context_.libraries.ActiveDatatypeFile);
    frame_.execDialog(prompt);
    return prompt.path();
}

// The links are checked before the open profile is closed, so a refused import keeps it.
void QvSegImportCommands::sbImpClick() {
    const QvImportLinks links = page_.panel().links();
    const QvSegmentImportOptions chosen = options();
    if (!QvSegmentImport::ConfirmLinks(importData(), links, chosen.fixedVersion, true))
        return;
    // A tree with a first node counts as an open profile. If the save-before-close question is
    // refused, the import stops and the profile stays.
    if (context_.document.MsgTree.first() && !frame_.confirmSaveBeforeClose())
        return;
    // The closed profile's file is no longer the document's: a save of the import must not replace it.
    context_.document.ProfilePath.clear();
    // The window is reset to an empty profile before the import builds its structure into MsgTree.
    frame_.setDocumentCaption(QString());
    frame_.clearProfileTrees(false);
    frame_.refillConstantNodes();
    // The file is asked for only after the old profile is cleared, and the import runs with
    // whatever path the prompt returns.
    const QString datatypeFile = askDatatypeFile();
    QvSegmentImport import(context_.document.MsgTree, *context_.document.CurrentHeader());
    const QvSegmentImportResult result = import.Import(importData(), links, chosen, datatypeFile, hooks());
    // A run that did not go ahead leaves the report and the page as they were.
    if (!result.ran)
        return;
    showResult(result);
    // Only an Update Spec import keeps its values for Save As Seg Lib. Report Only just shows the
    // report.
    if (chosen.updateSpec)
        importDone(import);
}

void QvSegImportCommands::importDone(const QvSegmentImport& import) {
    Ui::tsImport& ui = page_.ui;
    ImportDatatypeFile = import.ImportDatatypeFile;
    ImportVersion = import.ImportVersion;
    ImportDocFolder = import.ImportDocFolder;
    // The links and both source choices are reset, so the next import starts from a fresh
    // selection.
    steps_.clearLinks(true);
    ui.cbTBI->setCurrentIndex(-1);
    ui.cbSPI->setCurrentIndex(-1);
    ui.chkcaseregex->setEnabled(true);
    // Enabled here, after the three import values are kept, so that Save As Seg Lib has them.
    ui.sbSaveLib->setEnabled(true);
}

void QvSegImportCommands::sbRecClick() {
    QvSegmentImport reconcile(context_.document.MsgTree, *context_.document.CurrentHeader());
    // Unlike an import, a reconcile clears nothing, prompts for nothing, and uses the active data
    // type file.
    const QvSegmentImportResult result = reconcile.Reconcile(importData(), page_.panel().links(), options(),
                                                             context_.libraries.ActiveDatatypeFile, hooks());
    // The profile page can be shown even when the run itself did not go ahead.
    if (result.showFirstPage)
        frame_.showProfilePage();
    if (!result.ran)
        return;
    showResult(result);
    // Only a reconcile that changed the profile marks it as modified.
    if (result.modified)
        frame_.markModified();
}

// The report, and the tree with its structure and selected element when it has nodes.
void QvSegImportCommands::showResult(const QvSegmentImportResult& result) {
    QTextEdit* report = frame_.reportEditor();
    // The new report replaces the editor's previous text, one appended line per report entry.
    report->clear();
    for (const QString& line : result.report)
        report->append(line);
    // With an empty tree, only the report is shown. Otherwise the header edits show the run's
    // structure text together with the current header's message, event, version and spec values.
    if (context_.document.MsgTree.first()) {
        frame_.refreshTree();
        const TMsgStats& header = *context_.document.CurrentHeader();
        frame_.showHeaderTexts({{QStringLiteral("ebStruct"), result.structureText},
                                {QStringLiteral("ebMT"), header.MsgType},
                                {QStringLiteral("ebET"), header.EventType},
                                {QStringLiteral("ebEDesc"), header.EventDesc},
                                {QStringLiteral("ebVer"), header.Version},
                                {QStringLiteral("ebSpecname"), header.SpecName}});
        frame_.showElementDetails(result.selected);
    }
    frame_.showReportPage();
    // The progress bar is reset at the end, whatever state the run left it in.
    frame_.progressBar()->reset();
}

void QvSegImportCommands::sbSaveLibClick() {
    const QString path = frame_.askFile(QString(), context_.settings.LibDir, QStringLiteral("QVN Seg Lib (*.mcf)"),
                                        true, QStringLiteral("mcf"));
    if (path.isEmpty())
        return;
    // A fresh QvSegmentImport on the current tree gets the three values that importDone kept, so
    // the saved library matches the last Update Spec import.
    QvSegmentImport library(context_.document.MsgTree, *context_.document.CurrentHeader());
    library.ImportDatatypeFile = ImportDatatypeFile;
    library.ImportVersion = ImportVersion;
    library.ImportDocFolder = ImportDocFolder;
    // The caseless regex choice is read when the library is saved, not when the import ran.
    library.SaveAsSegLib(path, page_.ui.chkcaseregex->isChecked());
}

void QvSegImportCommands::bbImpCloseClick() {
    steps_.close();
}
