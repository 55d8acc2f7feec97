/*
 * Builds the table commands of the main window and runs them. The constructor puts ShowTableLookup
 * into the shared hooks, then adds "Show Table" and "Code System Values" to the "Tree" menu and
 * three editor items to "Maint/HL7 Tables". The lookup window is made once and kept; its Select
 * goes through lookupSelected to the storeValue and addConstant hooks, and each hook is checked
 * before it is called because it may be unset. "Code System Values" runs a modal table dialog and
 * hands the chosen code to the hooks. The editor items run TfTableExt modally and, when the master
 * table file was edited, make the working copy anew.
 */
#include "libraries/ui/QvTableCommands.h"

#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvTableEditing.h"
#include "libraries/QvTableValueHooks.h"
#include "libraries/ui/TfTable.h"
#include "libraries/ui/TfTableLk.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvFormStorage.h"
#include "platform/widgets/QvMainFrame.h"

#include <QAction>
#include <QMenu>

QvTableCommands::QvTableCommands(QvMainFrame& frame, QvTableValueHooks& hooks, const QvTableCommandsContext& context,
                                 QObject* parent)
    : QObject(parent), frame_(frame), hooks_(hooks), context_(context) {
    // The hook captures this, so the element editors can open the lookup through hooks_ only while
    // these commands live.
    hooks_.ShowTableLookup = [this](const QString& id) { ShowTableLookup(id); };
    makeCommands();
}

void QvTableCommands::makeCommands() {
    QMenu* tree = frame_.menu(QStringLiteral("Tree"));
    aGetTableVal = tree->addAction(QStringLiteral("Show Table"), this, [this] { ShowTableLookup(QString()); });
    aGetTableVal->setObjectName(QStringLiteral("aGetTableVal"));
    aGetCodeSysVal = tree->addAction(QStringLiteral("Code System Values"), this, &QvTableCommands::aGetCodeSysValExecute);
    aGetCodeSysVal->setObjectName(QStringLiteral("aGetCodeSysVal"));
    QMenu* tables = frame_.menu(QStringLiteral("Maint/HL7 Tables"));
    // The three editor items share one handler; each action's slot differs only in the TfTableExt
    // mode it captures by value.
    const auto item = [&](const char* name, const QString& text, TfTableExt::Mode mode) {
        QAction* action = tables->addAction(text, this, [this, mode] { muTblAddClick(mode); });
        action->setObjectName(QString::fromLatin1(name));
    };
    item("muTblAdd", QStringLiteral("Add Table"), TfTableExt::Add);
    item("muTblDel", QStringLiteral("Delete Table"), TfTableExt::Delete);
    item("muTblEdit", QStringLiteral("Add/Edit/Delete Table Elements"), TfTableExt::Edit);
}

// lookup_ is a QPointer, so if the window was already destroyed elsewhere it reads as null and the
// delete does nothing.
QvTableCommands::~QvTableCommands() { delete lookup_; }

// Both getters read the context when the window calls them, not when the source is built, so the
// lookup always sees the current storage and profile header.
QvTableLookupSource QvTableCommands::lookupSource() const {
    return {[this] { return context_.tables.storage; },
            [this] {
                return QvTableEditing::captionSuffix(context_.document.CurrentHeader(), context_.settings.HL7Table);
            }};
}

void QvTableCommands::ShowTableLookup(const QString& tableId) {
    // The window is made on the first call only; later calls just change its table id and bring it
    // to the front.
    if (!lookup_) {
        lookup_ = new TfTableLk(lookupSource(), frame_.dialogParent());
        lookup_->selected = [this](const QString& code, const QString& description, const QString& id) {
            lookupSelected(code, description, id);
        };
        QvFormStorage::keepPlacement(context_.ini, lookup_, QStringLiteral("fTable\\"), QvFormStorage::Keep::Size);
    }
    lookup_->setTableId(tableId);
    lookup_->show();
    lookup_->raise();
}

TfTableLk* QvTableCommands::tableLookup() const { return lookup_; }

void QvTableCommands::lookupSelected(const QString& code, const QString& description, const QString& tableId) {
    // Select is ignored when the element selected in the profile tree can't take a table value, so
    // a lookup left open while the selection moves writes nothing.
    if (!QvTableEditing::canTakeTableValue(context_.document.MsgTree.selected()))
        return;
    if (hooks_.storeValue)
        hooks_.storeValue(tableId, code);
    if (context_.settings.AddTblValtoDT && hooks_.addConstant)
        hooks_.addConstant(description, code, context_.settings.AutoLinkTblVals);
}

void QvTableCommands::aGetCodeSysValExecute() {
    // An unset check hook counts as allowing the command; only a filled hook that answers false
    // stops it.
    if (hooks_.canTakeCodeSystemValue && !hooks_.canTakeCodeSystemValue())
        return;
    // A new dialog is made for each run, but it shares the lookup's "fTable\\" placement key, so
    // both windows open at the same saved size.
    TfTable dialog(lookupSource(), frame_.dialogParent());
    QvFormStorage::keepPlacement(context_.ini, &dialog, QStringLiteral("fTable\\"), QvFormStorage::Keep::Size);
    dialog.setTableId(QStringLiteral("0396"));
    if (frame_.execDialog(dialog) != QDialog::Accepted)
        return;
    if (hooks_.storeValue)
        hooks_.storeValue(QStringLiteral("9999"), dialog.chosenCode());
    if (hooks_.applyCodeSystemValue)
        hooks_.applyCodeSystemValue(dialog.chosenCode(), dialog.chosenDescription(), context_.settings.AddTblValtoDT,
                                    context_.settings.AutoLinkTblVals);
}

void QvTableCommands::muTblAddClick(TfTableExt::Mode mode) {
    // Stays empty when the editor is cancelled.
    QString edited;
    {
        TfTableExt editor(mode, context_.settings, frame_.dialogParent());
        editor.ini = &context_.ini;
        // The editor's own file prompt and nested dialogs go through the frame, as this class's
        // dialogs do.
        editor.askFile = [this](const QString& folder, const QString& filter) {
            return frame_.askFile(QStringLiteral("Select Table File"), folder, filter, false);
        };
        editor.runDialog = [this](QDialog& dialog) { return frame_.execDialog(dialog); };
        QvFormStorage::keepPlacement(context_.ini, &editor, QStringLiteral("fTableExt\\"), QvFormStorage::Keep::Size);
        if (frame_.execDialog(editor) == QDialog::Accepted)
            edited = editor.filePath();
    }
    // The editor has let the file go: the working copy is made from it as saved.
    if (context_.tables.isMasterTableFile(edited))
        context_.tables.RefreshMasterTableCopy(context_.tables.copyPath, context_.document.CurrentHeader(),
                                               context_.document.ComparisonHeader());
}
