// The main window's side of test-message generation options, scripts and the value repository:
// the generation menu's "Script" and repository items, the options dialog, the repository filter
// window and the timer that collects values from message instances.

#include "app/ui/TfMain.h"

#include "messaging/sending/QvValueCollection.h"
#include "messaging/sending/QvValueRepository.h"
#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/TfMGScript.h"
#include "messaging/sending/ui/TfMVRFilt.h"
#include "messaging/sending/ui/TfMsgGenOpt.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

namespace {

// The open filters end with an all-files choice, while the save filter offers only the repository
// pattern.
const QString kRepositoryOpenFilter = QStringLiteral("QVN Values Repository (*.mvr);;All Files (*.*)");
const QString kRepositorySaveFilter = QStringLiteral("QVN Values Repository (*.mvr)");
const QString kScriptFilter = QStringLiteral("QVN Msg Gen Script (*.mgs);;All Files (*.*)");
const QString kMessageFilter = QStringLiteral("Text (*.txt);;XML (*.xml);;All Files(*.*)");

// Returns the first submenu whose title matches exactly, ampersand included, so setup reuses an
// existing "&File" or "Script" menu instead of adding a second one. Only when none matches is a
// new submenu appended at the end of the menu.
QMenu* submenu(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    return menu->addMenu(title);
}

}  // namespace

// Every generation file dialog goes through FileDialog with the second and fourth fields left
// empty. Callers treat an empty path as nothing chosen.
QString TfMain::askGenerationFile(bool save, const QString& folder, const QString& filter, const QString& suffix) {
    return FileDialog({save, QString(), folder, QString(), filter, suffix});
}

// Both the open and the merge item use this. So whichever file was chosen last becomes
// ODMVRFileName, which the options dialog later receives as its last repository file. An empty
// result leaves the stored name unchanged.
QString TfMain::askRepositoryFile() {
    const QString path = askGenerationFile(false, ODMVRFolder, kRepositoryOpenFilter, QStringLiteral("mvr"));
    if (!path.isEmpty())
        ODMVRFileName = path;
    return path;
}

// Mouse events on the repository tree's viewport reach TfMain's own eventFilter. The new File
// items are each inserted before miSavetoProfile, so they keep the order in which they are added.
void TfMain::setupGenerationMenus() {
    ui.tvValRep->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui.tvValRep->viewport()->installEventFilter(this);
    QMenu* file = submenu(mMsgGen, QStringLiteral("&File"));
    // Each item is parented to the File submenu and stored in the member passed in, so other code
    // can enable it. It is then wired to its TfMain handler.
    auto add = [&](QAction*& slot, const char* name, const QString& text, void (TfMain::*handler)()) {
        slot = new QAction(text, file);
        slot->setObjectName(QString::fromLatin1(name));
        file->insertAction(miSavetoProfile, slot);
        connect(slot, &QAction::triggered, this, handler);
    };
    add(OpenRepositoryFile1, "OpenRepositoryFile1", QStringLiteral("Open Repository File"),
        &TfMain::OpenRepositoryFile1Click);
    add(miSaveRF, "miSaveRF", QStringLiteral("Save As  Repository File"), &TfMain::miSaveRFClick);
    add(miGetVals, "miGetVals", QStringLiteral("Add Element Values from Profile"), &TfMain::miGetValsClick);
    add(miInstVals, "miInstVals", QStringLiteral("Get Values from Message Instances"), &TfMain::miInstValsClick);
    add(miRepImp, "miRepImp", QStringLiteral("Merge with Another Repository"), &TfMain::miRepImpClick);
    // The item starts disabled. The aboutToShow handler recomputes its state each time the File
    // menu opens.
    miRepImp->setEnabled(false);
    // The merge needs a repository to merge into: enabled exactly while the tree has nodes.
    connect(file, &QMenu::aboutToShow, this,
            [this] { miRepImp->setEnabled(program_.valueRepository() && !program_.valueRepository()->Tree().isEmpty()); });
    // Each choice unchecks the other.
    connect(miSavetoProfile, &QAction::toggled, this, [this](bool on) {
        // Only checking one choice clears the other. Unchecking leaves both off, so at most one is
        // on, and none may be.
        if (on)
            miRemRep->setChecked(false);
    });
    connect(miRemRep, &QAction::toggled, this, [this](bool on) {
        if (on)
            miSavetoProfile->setChecked(false);
    });

    QMenu* script = submenu(mMsgGen, QStringLiteral("Script"));
    script->setObjectName(QStringLiteral("miScript"));
    script->addAction(QStringLiteral("New..."), this, [this] { GenScript.miNewScriptClick(); });
    script->addAction(QStringLiteral("Open..."), this, [this] { GenScript.miOpenScriptClick(); });
    script->addAction(QStringLiteral("Edit..."), this, [this] { GenScript.miEditScriptClick(); });
    script->addAction(QStringLiteral("Save"), this, [this] { GenScript.miSaveScriptClick(); });
    script->addAction(QStringLiteral("SaveAs..."), this, [this] { GenScript.miSaveAsScriptClick(); });
    script->addAction(QStringLiteral("View..."), this, [this] { GenScript.miViewScriptClick(); });
    // The library folder is the settings', read when a dialog opens (the settings come later).
    GenScript.ScriptFileDialog = [this](bool save, const QString&) {
        // The second argument is ignored. Settings().LibDir is read on every call, so a library
        // folder set after this setup is still used.
        return askGenerationFile(save, Settings().LibDir, kScriptFilter, QStringLiteral("mgs"));
    };
    // The edited entries are returned only when the dialog is accepted. Any other result gives
    // nullopt, so the caller can tell a cancel from an empty list.
    GenScript.EditScript = [this](const QList<TNameValuePair>& entries) -> std::optional<QList<TNameValuePair>> {
        TfMGScript window(this);
        window.Ini = &Ini();
        window.ProjectFolder = Settings().ProjectDir;
        window.HighlightColour = HighlightColour();
        window.SetEntries(entries);
        if (ExecDialog(&window) != QDialog::Accepted)
            return std::nullopt;
        return window.Entries();
    };
}

void TfMain::sbMGenOptsClick() {
    TfMsgGenOpt dialog(this);
    dialog.Ini = &Ini();
    dialog.Options = &GenerationOptions;
    dialog.LibraryFolder = Settings().LibDir;
    dialog.LastRepositoryFile = ODMVRFileName;
    // The file is loaded only while the repository tree has no nodes, so choosing a file here does
    // not replace values that are already loaded.
    dialog.LoadRepositoryWhenEmpty = [this](const QString& path) {
        if (program_.valueRepository()->Tree().isEmpty())
            program_.valueRepository()->OpenRepositoryFile(path);
    };
    if (ExecDialog(&dialog) == QDialog::Accepted)
        MsgGenTab->UpdateValueSetLabel();
}

void TfMain::OpenRepositoryFile1Click() {
    if (const QString path = askRepositoryFile(); !path.isEmpty())
        program_.valueRepository()->OpenRepositoryFile(path);
}

void TfMain::miSaveRFClick() {
    const QString path = askGenerationFile(true, SDMVRFolder, kRepositorySaveFilter, QStringLiteral("mvr"));
    if (!path.isEmpty())
        program_.valueRepository()->SaveRepositoryFile(path);
}

void TfMain::miGetValsClick() { program_.valueRepository()->AddValuesFromProfile(); }

void TfMain::miRepImpClick() {
    if (const QString path = askRepositoryFile(); !path.isEmpty())
        program_.valueRepository()->MergeRepositoryFile(path);
}

// A second run is refused while one is active. The whole file is read into lines up front, then
// the switch is shown and checked and the busy state is set. The first message waits for a zero
// timer, so this method returns before any message is processed.
void TfMain::miInstValsClick() {
    if (ValueCollectionActive())
        return;
    const QString path = askGenerationFile(false, sdMsgFolder, kMessageFilter, QString());
    if (path.isEmpty())
        return;
    const QStringList lines = QvFiles::readTextLines(path);
    valueCollection_ = std::make_unique<QvValueCollection>(*program_.valueRepository());
    valueCollection_->Start(lines);
    MsgGenTab->jvSCol->setChecked(true);
    MsgGenTab->jvSCol->show();
    QvPrompter::current().setBusy(true);
    QTimer::singleShot(0, this, &TfMain::collectNextValues);
}

bool TfMain::ValueCollectionActive() const { return valueCollection_ && valueCollection_->Active(); }

void TfMain::collectNextValues() {
    if (!valueCollection_)
        return;
    // One message per turn of the event loop, so a halt is seen before the next message.
    bool more = false;
    // If Next throws, teardown runs just as at a normal end: the collection is dropped, the switch
    // hidden, the status cleared and busy turned off. The exception is then rethrown.
    try {
        more = valueCollection_->Next() && valueCollection_->Active();
    } catch (...) {
        valueCollection_.reset();
        MsgGenTab->jvSCol->hide();
        QvPrompter::current().setStatus(QString());
        QvPrompter::current().setBusy(false);
        throw;
    }
    // The run continues only while Next reports more and Active still holds. Each continuation is
    // queued on the event loop rather than looped here.
    if (more) {
        QTimer::singleShot(0, this, &TfMain::collectNextValues);
        return;
    }
    valueCollection_.reset();
    MsgGenTab->jvSCol->hide();
    QvPrompter::current().setStatus(QString());
    QvPrompter::current().setBusy(false);
}

// Yes calls Halt, which is seen by collectNextValues through Active before it handles the next
// message.
void TfMain::jvSColClick() {
    if (!ValueCollectionActive())
        return;
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    const bool halt = prompter.askYesNo(QStringLiteral("Discontinue Repository Value Processing?"));
    if (halt)
        valueCollection_->Halt();
    // No keeps the switch on.
    MsgGenTab->jvSCol->setChecked(!halt);
}

// The filter window is made once and then reused. Its Deactivated callback merges the generation
// menu back into the main menu, which also hides ControlBar1 through mergeMenu.
void TfMain::sbFiltClick() {
    if (!RepositoryFilterWindow) {
        RepositoryFilterWindow = new TfMVRFilt(*program_.valueRepository(), this);
        RepositoryFilterWindow->Deactivated = [this] { mergeMenu(mMsgGen, true); };
    }
    RepositoryFilterWindow->show();
    RepositoryFilterWindow->raise();
}

// The clipboard text is split into lines and pasted as values. Nothing happens unless there is a
// repository and a node is selected in its tree.
void TfMain::tvValRepMouseUp() {
    if (program_.valueRepository() && program_.valueRepository()->Tree().selected())
        program_.valueRepository()->PasteValues(QvText::splitLines(QGuiApplication::clipboard()->text()));
}
