/*
 * Runs the Table Import page. The constructor adds the menu action, registers the page's linkable
 * line edits with the field link panel and hands the three combo boxes to QvImportPageSteps, which
 * handles choosing an alias, table or stored procedure and closing the page. Import reads the data
 * set chosen in the shared QvImportSource through QvTableImport, using the panel's links and the
 * page's defaults, and reports row counts to the frame's progress bar. Save is enabled only when
 * the importer says it can save, and is disabled again after a save or a discard.
 */
#include "libraries/ui/QvTableImportCommands.h"

#include "libraries/QvImportSource.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvMainFrame.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>

namespace {

// Empty lines are dropped, so an empty memo gives an empty list.
QStringList memoLines(const QPlainTextEdit* memo) { return memo->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

}  // namespace

QvTableImportCommands::QvTableImportCommands(QvMainFrame& frame, const QvImportContext& context, QvImportSource& source,
                                             QvTableImportPage& page, QObject* parent)
    : QObject(parent), frame_(frame), settings_(context.settings), source_(source), page_(page),
      panel_(*page.ui.lbImpTbl), steps_(panel_, source, frame, page, {page.ui.cbTDS, page.ui.cbttbl, page.ui.cbcsp}),
      importer_(context.settings) {
    ImportTableFile1 = frame_.menu(QStringLiteral("Maint/HL7 Tables"))
                           ->addAction(QStringLiteral("Import Table File"), this, &QvTableImportCommands::ImportTableFile1Click);
    ImportTableFile1->setObjectName(QStringLiteral("ImportTableFile1"));
    for (const QvTableImports::LinkableEdit& edit : QvTableImports::linkableEdits())
        panel_.addEdit(page_.findChild<QLineEdit*>(QString::fromLatin1(edit.name)), QString::fromLatin1(edit.label));
    // The creation date is set to now at start and again each time the steps clear the links.
    const auto createdNow = [this] { page_.ui.dtCreate->setDateTime(QDateTime::currentDateTime()); };
    createdNow();
    steps_.linksCleared = createdNow;  // a cleared page is a new table
    connectPage();
}

void QvTableImportCommands::connectPage() {
    Ui::tsTblImp& ui = page_.ui;
    connect(ui.cbTDS, &QComboBox::activated, this, &QvTableImportCommands::cbTDSChange);
    connect(ui.cbttbl, &QComboBox::activated, this, &QvTableImportCommands::cbttblClick);
    connect(ui.cbcsp, &QComboBox::activated, this, &QvTableImportCommands::cbcspClick);
    connect(ui.sbTImp, &QPushButton::clicked, this, &QvTableImportCommands::sbTImpClick);
    connect(ui.sbSavTbl, &QPushButton::clicked, this, &QvTableImportCommands::sbSavTblClick);
    connect(ui.bbtiClose, &QPushButton::clicked, this, &QvTableImportCommands::bbtiCloseClick);
}

void QvTableImportCommands::ImportTableFile1Click() { steps_.showPage(); }

void QvTableImportCommands::cbTDSChange() { steps_.chooseAlias(page_.ui.cbTDS->currentText()); }

void QvTableImportCommands::cbttblClick() { steps_.chooseTable(page_.ui.cbttbl->currentText()); }

void QvTableImportCommands::cbcspClick() { steps_.chooseProcedure(page_.ui.cbcsp->currentText()); }

QvTableImportDefaults QvTableImportCommands::defaults() const {
    QvTableImportDefaults defaults;
    defaults.createDate = page_.ui.dtCreate->dateTime();
    defaults.creatorName = page_.ui.ebEntBy->text();
    defaults.instruction = memoLines(page_.ui.memTEInst);
    defaults.notes = memoLines(page_.ui.memTblNote);
    return defaults;
}

void QvTableImportCommands::sbTImpClick() {
    QvPrompter& prompter = frame_.prompter();
    // A null data set means no table or stored procedure has been chosen yet.
    const QvDataSet* dataSet = source_.ImportDataSet();
    if (!dataSet) {  // nothing to read: said, rather than an empty file
        prompter.showMessage(QStringLiteral("Choose a table or stored procedure to import from"));
        return;
    }
    // The busy scope ends with the try block, so an error message is shown after the busy state
    // has ended.
    try {
        const QvBusyScope busy(prompter);
        importer_.Import(*dataSet, panel_.links(), defaults(), [this](int rows) { frame_.progressBar()->setValue(rows); });
    } catch (const QvError& e) {
        prompter.showMessage(e.message());
    }
    // This is set whether or not the import threw, so it reflects whatever the importer holds.
    page_.ui.sbSavTbl->setEnabled(importer_.canSave());
}

void QvTableImportCommands::sbSavTblClick() {
    // The dialog starts in the library folder joined with the chosen alias text, and saves with
    // the suffix qvt.
    const QString path = frame_.askFile(QString(), settings_.LibDir + page_.ui.cbTDS->currentText(),
                                        QStringLiteral("Table files (*.qvt);;All Files (*.*)"), true, QStringLiteral("qvt"));
    {
        const QvBusyScope busy(frame_.prompter());
        // A cancelled dialog discards the imported rows; either way Save is then disabled until
        // the next import.
        if (path.isEmpty())
            importer_.Discard();
        else
            importer_.Save(path);
    }
    page_.ui.sbSavTbl->setEnabled(false);
}

void QvTableImportCommands::bbtiCloseClick() { steps_.close(); }
