/*
 * Wires the main frame's datatype commands to their dialogs. The constructor enables the existing
 * "tbDTVu" toolbar action and adds two actions under Maint/Datatypes. Each slot builds a modal
 * dialog, hands it callbacks into the frame for asking for files, running sub-dialogs and showing
 * a table, and runs it through frame_.execDialog. After maintenance the datatype names are
 * relisted and the frame's lists refilled; after a swap the message tree is checked for unknown
 * datatypes. All shared state is reached through context_.
 */
#include "libraries/ui/QvDataTypeCommands.h"

#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvFindingList.h"
#include "libraries/DataTypeLibrary.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvDataTypeSwap.h"
#include "libraries/QvMasterTables.h"
#include "libraries/QvTableEditing.h"
#include "libraries/ui/TfChngDT.h"
#include "libraries/ui/TfDTMaint.h"
#include "libraries/ui/TfDTVu.h"
#include "libraries/ui/TfTable.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvFormStorage.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QTextEdit>

QvDataTypeCommands::QvDataTypeCommands(QvMainFrame& frame, const QvDataTypeContext& context, QObject* parent)
    : QObject(parent), frame_(frame), context_(context) {
    // The action is looked up by object name; if the Tools menu lacks it, no viewer command is
    // connected.
    if (QAction* viewer = QvWindows::findAction(frame_.menu(QStringLiteral("Tools")), QStringLiteral("tbDTVu"))) {
        viewer->setEnabled(true);
        viewer->setToolTip(QString());
        connect(viewer, &QAction::triggered, this, &QvDataTypeCommands::tbDTVuClick);
    }
    miDTMaint = new QAction(QStringLiteral("Add/Edit Datatype File"), this);
    miDTMaint->setObjectName(QStringLiteral("miDTMaint"));
    connect(miDTMaint, &QAction::triggered, this, &QvDataTypeCommands::miDTMaintClick);
    miSwapDT = new QAction(QStringLiteral("Swap Datatype"), this);
    miSwapDT->setObjectName(QStringLiteral("miSwapDT"));
    connect(miSwapDT, &QAction::triggered, this, &QvDataTypeCommands::miSwapDTClick);
    frame_.menu(QStringLiteral("Maint/Datatypes"))->addActions({miDTMaint, miSwapDT});
}

void QvDataTypeCommands::miDTMaintClick() {
    {
        const TQVNSettings& settings = context_.settings;
        TfDTMaint editor({LibraryFolder(settings), settings.AllowDTExpunge, settings.HiliteColor, settings.EditorWordWrap},
                         frame_.dialogParent());
        QvFormStorage::keepPlacement(context_.ini, &editor, QStringLiteral("fDTMaint\\"),
                                     QvFormStorage::Keep::Size | QvFormStorage::Keep::Position);
        editor.askFile = [this](const QString& caption, const QString& filter, bool save, const QString& suffix,
                                const QString& proposed) {
            // A proposed folder from the editor wins, and the library folder is the fallback.
            const QString folder = proposed.isEmpty() ? LibraryFolder(context_.settings) : proposed;
            return frame_.askFile(caption, folder, filter, save, suffix);
        };
        editor.runDialog = [this](QDialog& dialog) { return frame_.execDialog(dialog); };
        editor.showTable = [this](const QString& tableId) { showTable(tableId); };
        frame_.execDialog(editor);
    }
    QvLibraries::listDatatypeNames(context_.libraries);
    frame_.refillDataTypes();
}

void QvDataTypeCommands::tbDTVuClick() {
    TfDTVu viewer(frame_.dialogParent());
    viewer.setLibraryPath(context_.settings.DatatypeFile);
    viewer.askFile = [this](const QString& filter) {
        return frame_.askFile(QString(), LibraryFolder(context_.settings), filter, false);
    };
    viewer.showTable = [this](const QString& tableId) { showTable(tableId); };
    frame_.execDialog(viewer);
}

void QvDataTypeCommands::showTable(const QString& tableId) {
    // Both lambdas are evaluated only when the dialog calls them, so it sees the master storage
    // and the current header at that moment.
    const QvTableLookupSource source{[this] { return context_.masterTables.storage; },
                                     [this] {
                                         return QvTableEditing::captionSuffix(context_.document.CurrentHeader(),
                                                                              context_.settings.HL7Table);
                                     }};
    TfTable dialog(source, frame_.dialogParent());
    QvFormStorage::keepPlacement(context_.ini, &dialog, QStringLiteral("fTable\\"), QvFormStorage::Keep::Size);
    dialog.setTableId(tableId);
    frame_.execDialog(dialog);
}

void QvDataTypeCommands::miSwapDTClick() {
    {
        TfChngDT dialog(context_.libraries.DatatypeNames, context_.document.MissingDatatypes, frame_.dialogParent());
        dialog.markModified = [this] { frame_.markModified(); };
        dialog.swap = [this](const QString& from, const QString& to) { swapDataType(from, to); };
        frame_.execDialog(dialog);
    }
    checkUnknownDatatypes();
}

// Each node is shown in the element editors, re-created there with the new type, and counted.
void QvDataTypeCommands::swapDataType(const QString& from, const QString& to) {
    frame_.setStatus(QString());
    QProgressBar* progress = frame_.progressBar();
    // Each swapped node adds 1, capped at the maximum: with 150 matching nodes the bar fills at
    // the 100th and stays full, and it is reset to 0 afterwards.
    progress->setRange(0, 100);
    progress->setValue(0);
    const int count = SwapDataType(
        context_.document.MsgTree, from,
        [this, &to](QvTreeNode* node) {
            frame_.showElementDetails(node);
            return frame_.changeElementDataType(node, to);
        },
        [progress] { progress->setValue(std::min(progress->value() + 1, progress->maximum())); });
    progress->setValue(0);
    frame_.setStatus(QString::number(count) + QStringLiteral(" DT Changed"));
}

// Findings enable the "Discrepancy Log" and are shown in the report editor; none disable it.
void QvDataTypeCommands::checkUnknownDatatypes() {
    // Cleared first so the log holds only this check's findings.
    context_.discrepancies.clear();
    const bool found = CheckUnknownDatatypes(context_.document.MsgTree, context_.libraries.DatatypeNames,
                                             context_.libraries.ActiveDatatypeFile,
                                             context_.document.MissingDatatypes, context_.discrepancies);
    // The hook is optional and is skipped when unset.
    if (context_.document.hooks.unknownDatatypesChecked)
        context_.document.hooks.unknownDatatypesChecked(found);
    if (found)
        frame_.reportEditor()->setPlainText(context_.discrepancies.lines().join(u'\n'));
}
