/*
 * Drives the "DT Import" page and its three "Maint" > "Datatypes" commands. The constructor
 * registers the page's edits on the link panel, connects the page's boxes and buttons, and then
 * adds the menu actions. Choosing an alias, table or procedure goes through steps_, which fills
 * the panel's column list and data set. Import checks the links, clears the trees and fills the
 * document's tree and header from the data set. Both saves go through saveDataTypeFile. Create
 * Data Type Profile builds the tree from the active library's records and enables the profile save
 * until the view is reset or the document is dropped.
 */
#include "libraries/ui/QvDataTypeImportCommands.h"

#include "engine/database/QvDataSet.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileTree.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvDataTypeImport.h"
#include "libraries/QvImportSource.h"
#include "libraries/ui/QvDTImportPage.h"
#include "libraries/ui/QvFieldLinkPanel.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "libraries/ui/TfDTLibSel.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>

namespace {

// Offered by the save dialog, together with the "mdf" suffix passed beside it.
const QString kDataTypeFilter = QStringLiteral("Data Type files (*.mdf);;All Files (*.*)");

}  // namespace

// panel_ is declared before steps_, so it is built first; steps_ keeps a reference to it.
QvDataTypeImportCommands::QvDataTypeImportCommands(QvMainFrame& frame, const QvImportContext& context,
                                                   QvImportSource& source, QvDTImportPage& page, QObject* parent)
    : QObject(parent),
      frame_(frame),
      document_(context.document),
      settings_(context.settings),
      libraries_(context.libraries),
      source_(source),
      page_(page),
      panel_(*page.ui.lbImpDT),
      steps_(panel_, source, frame, page, {page.ui.cbDBDT, page.ui.cbTBDT, page.ui.cbSPDT}) {
    addEdits();
    const Ui::QvDTImportPage& ui = page_.ui;
    // textActivated comes only from a user's choice, so fillCombo's reset of the current index
    // does not run these handlers.
    connect(ui.cbDBDT, &QComboBox::textActivated, this, &QvDataTypeImportCommands::cbDBDTChange);
    connect(ui.cbTBDT, &QComboBox::textActivated, this, &QvDataTypeImportCommands::cbTBDTClick);
    connect(ui.cbSPDT, &QComboBox::textActivated, this, &QvDataTypeImportCommands::cbSPDTClick);
    connect(ui.sbImpDT, &QPushButton::clicked, this, &QvDataTypeImportCommands::sbImpDTClick);
    connect(ui.sbSaveDT, &QPushButton::clicked, this, &QvDataTypeImportCommands::sbSaveDTClick);
    connect(ui.BitBtn1, &QPushButton::clicked, this, &QvDataTypeImportCommands::BitBtn1Click);
    makeActions();
}

QvDataTypeImportCommands::~QvDataTypeImportCommands() = default;

void QvDataTypeImportCommands::makeActions() {
    // Builds each menu action by its object name and text, and connects its triggered signal to
    // the given handler.
    const auto make = [this](const char* name, const char* text, void (QvDataTypeImportCommands::*handler)()) {
        QAction* action = QvWindows::namedAction(QString::fromLatin1(name), QString::fromLatin1(text), this);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    muImpDT = make("muImpDT", "Import DT File", &QvDataTypeImportCommands::muImpDTClick);
    muCreateDTProf = make("muCreateDTProf", "Create Data Type Profile", &QvDataTypeImportCommands::muCreateDTProfClick);
    muSaveDTProf = make("muSaveDTProf", "Save Profile as Data Type File", &QvDataTypeImportCommands::muSaveDTProfClick);
    // Stays off until muCreateDTProfClick has built a profile.
    muSaveDTProf->setEnabled(false);
    frame_.menu(QStringLiteral("Maint/Datatypes"))->addActions({muImpDT, muCreateDTProf, muSaveDTProf});
    // A data type profile's save goes with the profile it was made for.
    const auto disableSave = [this] { muSaveDTProf->setEnabled(false); };
    connect(&frame_, &QvMainFrame::viewReset, this, disableSave);
    connect(&frame_, &QvMainFrame::documentDropped, this, disableSave);
}

void QvDataTypeImportCommands::addEdits() {
    const Ui::QvDTImportPage& ui = page_.ui;
    // This order fixes each edit's place among the panel's targets, which an edit's drag carries.
    // The labels name edits in missing-link messages; the two "Usage Note" labels do not collide,
    // because links are keyed by object name.
    const std::pair<QWidget*, const char*> edits[] = {
        {ui.DBEDTMNe, "Data Type Mnemonic"}, {ui.DBEDTName, "Name"},      {ui.DBEPrimitive, "Primitive DT (Y/N)"},
        {ui.DBEDTUsage, "Usage Note"},       {ui.DBEDTVer, "HL7 version"}, {ui.DBEHTMLRef, "HTML Reference"},
        {ui.DBECName, "Component Name"},     {ui.DBECOpt, "Optionality"}, {ui.DBECDT, "Data Type"},
        {ui.DBECLen, "Length"},              {ui.DBECTbl, "Table"},       {ui.DBECDesc, "Usage Note"},
        {ui.DBECRef, "Reference/Chapter"},   {ui.DBECVal, "Example Value"}};
    for (const auto& [edit, label] : edits)
        panel_.addEdit(edit, QString::fromLatin1(label));
}

void QvDataTypeImportCommands::muImpDTClick() {
    page_.ui.rbActDTReport->setChecked(true);
    steps_.showPage();
}

void QvDataTypeImportCommands::cbDBDTChange(const QString& alias) { steps_.chooseAlias(alias); }

void QvDataTypeImportCommands::cbTBDTClick(const QString& table) { steps_.chooseTable(table); }

void QvDataTypeImportCommands::cbSPDTClick(const QString& procedure) { steps_.chooseProcedure(procedure); }

void QvDataTypeImportCommands::sbImpDTClick() {
    QvDataSet* dataSet = source_.ImportDataSet();
    // The links are checked before the open profile is given up; without a data set none count.
    const QString missing = QvDataTypeLinks::missingLinksMessage(dataSet ? panel_.links() : QvImportLinks());
    if (!missing.isEmpty()) {
        frame_.prompter().showMessage(missing);
        return;
    }
    // The user is asked only when a profile tree exists; declining leaves the profile and the page
    // as they were.
    if (!document_.MsgTree.isEmpty() && !frame_.confirmSaveBeforeClose())
        return;
    frame_.clearProfileTrees(true);
    frame_.refillConstantNodes();
    frame_.setStatus(QStringLiteral("Importing Data type definitions ..."));
    // A stopped or empty import returns here and leaves the cleared trees without normalising.
    if (!importInto(*dataSet))
        return;
    // The tree is normalised using the AutoSGConsol setting, its first node is shown, and the
    // links are counted again from that node's element.
    NormaliseProfileTree(document_.MsgTree, settings_.AutoSGConsol);
    QvTreeNode* first = document_.MsgTree.first();
    frame_.showElementDetails(first);
    RecountTreeLinks(*TMsgElement::Of(first));
    // Save DT File is enabled only after an import that produced a non-empty tree.
    page_.ui.sbSaveDT->setEnabled(true);
}

// The tree and the header from the data set; false when the import stopped.
bool QvDataTypeImportCommands::importInto(const QvDataSet& dataSet) {
    QProgressBar* progress = frame_.progressBar();  // its maximum set when the data set was chosen
    // The callback adds one to the bar on each call.
    progress->setValue(0);
    QString version;
    try {
        version = ImportDataTypesFromDataset(document_.MsgTree, dataSet, panel_.links(),
                                             [progress] { progress->setValue(progress->value() + 1); });
    } catch (const QvImportStopped& stop) {
        frame_.prompter().showMessage(stop.message());
        return false;
    }
    // With no current header the tree is still kept, but no header is filled or shown. The header
    // takes the alias, the data set's name and the version the import returned.
    if (TMsgStats* header = document_.CurrentHeader()) {
        SetDataTypeImportHeader(*header, page_.ui.cbDBDT->currentText(), dataSet.name(), version, document_.MsgTree);
        showHeader();
    }
    // An import that produced no nodes also counts as stopped.
    return !document_.MsgTree.isEmpty();
}

void QvDataTypeImportCommands::showHeader() {
    // Both callers reach this only when CurrentHeader is non-null.
    const TMsgStats& header = *document_.CurrentHeader();
    frame_.showHeaderTexts({{QStringLiteral("ebSpecname"), header.SpecName},
                            {QStringLiteral("ebMT"), header.MsgType},
                            {QStringLiteral("ebET"), header.EventType},
                            {QStringLiteral("ebEDesc"), header.EventDesc},
                            {QStringLiteral("ebVer"), header.Version},
                            {QStringLiteral("ebStruct"), header.MsgStruct}});
}

// Only the library folder is offered, with no file name.
void QvDataTypeImportCommands::sbSaveDTClick() { saveDataTypeFile(QString()); }

void QvDataTypeImportCommands::muSaveDTProfClick() {
    // Offers the file part of the shown spec name; for example, "C:/libs/v25.mdf" gives "v25.mdf",
    // which is appended to the library folder.
    saveDataTypeFile(QFileInfo(frame_.shownHeader().specName).fileName());
}

void QvDataTypeImportCommands::saveDataTypeFile(const QString& proposed) {
    const QString version = frame_.shownHeader().version;
    const QString refusal = DataTypeSaveRefusal(document_.MsgTree, version);
    if (!refusal.isEmpty()) {
        // A refusal for an empty tree also turns Save DT File off, since there is nothing to save.
        if (document_.MsgTree.isEmpty())
            page_.ui.sbSaveDT->setEnabled(false);
        frame_.prompter().showMessage(refusal);
        return;
    }
    const QString path =
        frame_.askFile(QString(), LibraryFolder(settings_) + proposed, kDataTypeFilter, true, QStringLiteral("mdf"));
    // A cancelled dialog saves nothing.
    if (path.isEmpty())
        return;
    const QvBusyScope busy(frame_.prompter());
    SaveDataTypeFile(document_.MsgTree, path, version);
}

void QvDataTypeImportCommands::muCreateDTProfClick() {
    // The new document comes first, so cancelling the prompt still leaves an empty new document.
    frame_.newDocument();
    QString path;
    {
        TfDTLibSel prompt(LibraryFolder(settings_), frame_.dialogParent());
        prompt.askFile = [this](const QString& folder, const QString& filter, const QString& suffix) {
            return frame_.askFile(QString(), folder, filter, false, suffix);
        };
        frame_.execDialog(prompt);
        path = prompt.path();
    }
    TMsgStats* header = document_.CurrentHeader();
    // Save Profile stays off when the prompt gave no file or there is no header.
    if (path.isEmpty() || !header)
        return;
    muSaveDTProf->setEnabled(true);
    const QvBusyScope busy(frame_.prompter());
    // The file is made active before the names are listed, so the names, the version and the
    // frame's type list all come from the chosen file.
    libraries_.ActiveDatatypeFile = path;
    const QString version = QvLibraries::listDatatypeNames(libraries_, true);
    frame_.refillDataTypes();
    std::vector<const TDataTypes*> types;
    // The records stay owned by libraries_; only their addresses are passed to the build.
    for (const auto& record : libraries_.DatatypeRecords)
        types.push_back(record.get());
    BuildDataTypeProfile(document_.MsgTree, *header, path, types, version);
    NormaliseProfileTree(document_.MsgTree, settings_.AutoSGConsol);
    RecountTreeLinks(*TMsgElement::Of(document_.MsgTree.first()));
    showHeader();
}

void QvDataTypeImportCommands::BitBtn1Click() {
    // Declining keeps the page open and its links intact.
    if (!frame_.confirmSaveBeforeClose())
        return;
    steps_.close();
    frame_.progressBar()->setValue(0);  // this page's Close shows a progress of 0, not none
    frame_.resetDocumentView();
}
