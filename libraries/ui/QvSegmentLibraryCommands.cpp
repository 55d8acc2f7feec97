/*
 * Makes the segment library actions of the Tools, Maint/Libraries and Tree menus and of the
 * toolbar, and connects each action to a handler, most of which run a dialog through the frame.
 * The handlers read and change the shared active libraries, settings, open profile document and
 * master tables given in the context. The conformance selection is also offered to the frame's
 * registry as selection_, so other parts can run the same dialog, and it is withdrawn again in the
 * destructor. The assign window is the one modeless window: a single instance kept in
 * assignWindow, which is raised when it is asked for again.
 */
#include "libraries/ui/QvSegmentLibraryCommands.h"

#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvMasterTables.h"
#include "libraries/ui/TfConfSel.h"
#include "libraries/ui/TfFindSeg.h"
#include "libraries/ui/TfProfLib.h"
#include "libraries/ui/TfSLAttach.h"
#include "libraries/ui/TfSegSelect.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QFileDialog>
#include <QAction>
#include <QMenu>

namespace {

const QString kLibraryFilter = QStringLiteral("Msg Library Files (*.mcf)");

// Inserts the actions into the menu after the action named after (at the end without it).
void insertAfter(QMenu* menu, const QString& after, const QList<QAction*>& actions) {
    const QList<QAction*> present = menu->actions();
    // If the anchor is missing, indexOf gives -1; if the anchor is the last action, value gives a
    // null pointer. In both cases the actions are appended.
    const qsizetype at = present.indexOf(QvWindows::findAction(menu, after));
    QAction* before = at < 0 ? nullptr : present.value(at + 1);
    menu->insertActions(before, actions);
}

}  // namespace

// The Result parameter lets handlers that return bool, like ConfFileSelExecute, connect just as
// void ones do. The checked argument of triggered is dropped because the handlers take none.
template <typename Result>
QAction* QvSegmentLibraryCommands::make(const char* name, const QString& text,
                                        Result (QvSegmentLibraryCommands::*handler)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
}

QvSegmentLibraryCommands::QvSegmentLibraryCommands(QvMainFrame& frame, const QvSegmentLibraryContext& context,
                                                   QObject* parent)
    : QObject(parent),
      frame_(frame),
      document_(context.document),
      settings_(context.settings),
      libraries_(context.libraries),
      masterTables_(context.masterTables) {
    // miSelConfLib and ConfFileSel run the same handler, and so do tbLibDT and miShowDT; the two
    // actions of each pair are placed in different menus.
    miSelConfLib = make("miSelConfLib", QStringLiteral("Select Conformance Lib"), &QvSegmentLibraryCommands::ConfFileSelExecute);
    tbLibDT = make("tbLibDT", QStringLiteral("Show Active Libs"), &QvSegmentLibraryCommands::miShowDTClick);
    tbSegVu = make("tbSegVu", QStringLiteral("View Segment"), &QvSegmentLibraryCommands::tbSegVuClick);
    tbSegVu->setToolTip(QStringLiteral("View Segments"));
    ConfFileSel = make("ConfFileSel", QStringLiteral("Select &Conformance Files"), &QvSegmentLibraryCommands::ConfFileSelExecute);
    miShowDT = make("miShowDT", QStringLiteral("Show Lib/Datatype Files in use"), &QvSegmentLibraryCommands::miShowDTClick);
    RestorLibBAk = make("RestorLibBAk", QStringLiteral("Restore Library Backup"), &QvSegmentLibraryCommands::RestorLibBAkExecute);
    miSrchLib = make("miSrchLib", QStringLiteral("&Search Library Files"), &QvSegmentLibraryCommands::miSrchLibClick);
    miReBldLib = make("miReBldLib", QStringLiteral("Rebuild Lib from Segs"), &QvSegmentLibraryCommands::miReBldLibClick);
    miProfLib = make("miProfLib", QStringLiteral("Create Lib from Current Profile"), &QvSegmentLibraryCommands::miProfLibClick);
    muSetLkp = make("muSetLkp", QStringLiteral("Set HL7 Lookup Lib"), &QvSegmentLibraryCommands::muSetLkpClick);
    miAssignSegLib = make("miAssignSegLib", QStringLiteral("Assign Seg Lib"), &QvSegmentLibraryCommands::miAssignSegLibClick);
    placeActions();
    // The registry's select runs the same dialog as the menu items and returns whether it was
    // accepted and applied.
    selection_.select = [this] { return ConfFileSelExecute(); };
    frame_.offer(&selection_);
}

QvSegmentLibraryCommands::~QvSegmentLibraryCommands() {
    // Withdrawn here so that the registry keeps no pointer to selection_ once this object is
    // destroyed.
    frame_.withdraw(&selection_);
    // When no assign window is held, data() is null and the delete does nothing.
    delete assignWindow.data();
}

void QvSegmentLibraryCommands::placeActions() {
    // The library set and seg import commands place their actions around miShowDT and miProfLib,
    // so those actions land where intended only if these are already in the menu.
    insertAfter(frame_.menu(QStringLiteral("Tools")), QStringLiteral("tbDTVu"), {miSelConfLib, tbLibDT, tbSegVu});
    frame_.addTool(tbLibDT, QStringLiteral("tbLibDT"));
    frame_.addTool(tbSegVu, QStringLiteral("tbSegVu"));
    frame_.menu(QStringLiteral("Maint/Libraries"))
        ->addActions({ConfFileSel, miShowDT, RestorLibBAk, miSrchLib, miReBldLib, miProfLib});
    insertAfter(frame_.menu(QStringLiteral("Tree")), QStringLiteral("muDoc"), {muSetLkp});
    frame_.menu(QStringLiteral("Tree"))->addAction(miAssignSegLib);
}

QString QvSegmentLibraryCommands::libraryFolder() const { return LibraryFolder(settings_); }

bool QvSegmentLibraryCommands::ConfFileSelExecute() {
    TfConfSel dialog(settings_, libraries_.ActiveLibraryList, frame_.dialogParent());
    // A cancelled dialog returns false and leaves the active libraries unchanged.
    if (frame_.execDialog(dialog) != QDialog::Accepted)
        return false;
    // The selection is applied even when it is empty, but the data types are refilled only when
    // lines were chosen.
    QvLibraries::applySelection(libraries_, settings_, dialog.chosenLines());
    if (!dialog.chosenLines().isEmpty())
        frame_.refillDataTypes();
    return true;
}

void QvSegmentLibraryCommands::miShowDTClick() {
    const TMsgStats* header = document_.CurrentHeader();
    // With no current header, the local table flag counts as false.
    frame_.prompter().showMessage(
        QvLibraries::activeLibrariesMessage(libraries_, settings_.HL7Table, header && header->LocalTableStg));
}

void QvSegmentLibraryCommands::RestorLibBAkExecute() {
    const QString backup = frame_.askFile(QString(), settings_.LibDir, QStringLiteral("QVN Library Backup (*.~mcf)"),
                                          false, QStringLiteral("~mcf"));
    if (!backup.isEmpty())
        QvLibraries::restoreBackup(backup);
}

void QvSegmentLibraryCommands::miSrchLibClick() {
    TfFindSeg dialog(libraryFolder(), &libraries_.ActiveLibraryList, frame_.dialogParent());
    frame_.execDialog(dialog);
}

// New, and the active libraries put back: compiling the structure then gives every segment of
// the active libraries once, each from the first library that holds it.
void QvSegmentLibraryCommands::miReBldLibClick() {
    // The list is copied before newDocument and written back after it, whether or not a new
    // document was opened.
    const QStringList active = libraries_.ActiveLibraryList;
    bool opened = false;
    // A new document counts as opened only if documentOpened fires during newDocument. The
    // connection is removed right after, which is what makes capturing opened by reference sound.
    const auto watch = connect(&frame_, &QvMainFrame::documentOpened, this, [&opened] { opened = true; });
    frame_.newDocument();
    disconnect(watch);
    libraries_.ActiveLibraryList = active;
    // Without documentOpened nothing more happens, though the active list has already been put
    // back.
    if (!opened)
        return;
    if (!active.isEmpty()) {
        // The data type file is taken from the first active library.
        ApplyLibraryDatatypeFile(libraries_, active.first(), settings_);
        frame_.refillDataTypes();
    }
    // The structure text is built from the active libraries and shown even when the list is empty.
    frame_.showHeaderTexts({{QStringLiteral("ebStruct"), QvLibraries::activeLibrarySegmentStructure(libraries_)}});
}

void QvSegmentLibraryCommands::miProfLibClick() {
    TfProfLib dialog(document_.MsgTree, masterTables_.storage, libraries_.ActiveLibraryList, libraryFolder(),
                     frame_.dialogParent());
    // The dialog asks for its save path through the frame, starting in the folder it passes.
    dialog.SaveDialog = [this](const QString& folder) {
        return frame_.askFile(QString(), folder, QStringLiteral("QVN Segment Libs (*.mcf)"), true, QStringLiteral("mcf"));
    };
    frame_.execDialog(dialog);
}

void QvSegmentLibraryCommands::tbSegVuClick() {
    TfSegSelect dialog(libraryFolder(), true, frame_.dialogParent());
    // The selector starts with the active libraries as its files.
    dialog.selector().LibraryFiles = libraries_.ActiveLibraryList;
    dialog.RunDialog = [this](QDialog& search) { return frame_.execDialog(search); };
    // Open adds a tab for each library chosen: several at once.
    dialog.OpenDialog = [this](const QString& folder) {
        QFileDialog open(frame_.dialogParent(), QString(), folder, QStringLiteral("QVN Segment Library (*.mcf)"));
        open.setFileMode(QFileDialog::ExistingFiles);
        // A cancelled file dialog gives an empty list, so no tab is added.
        return frame_.execDialog(open) == QDialog::Accepted ? open.selectedFiles() : QStringList();
    };
    frame_.execDialog(dialog);
}

// The lookup library is stored with the profile: the profile changed.
void QvSegmentLibraryCommands::muSetLkpClick() {
    TMsgStats* header = document_.CurrentHeader();
    const QString path = frame_.askFile(QString(), settings_.LibDir, kLibraryFilter, false);
    // The file is asked for before the header is checked, so with no current header a chosen path
    // is dropped.
    if (path.isEmpty() || !header)
        return;
    header->HL7LkUpLib = path;
    // The doc folder is derived from the chosen path with '=' appended.
    libraries_.HL7DocFolder = GetLibraryDocPath(path + u'=', settings_);
    frame_.markModified();
}

void QvSegmentLibraryCommands::miAssignSegLibClick() {
    // A second request raises the open window instead of making another one.
    if (assignWindow) {
        assignWindow->raise();
        return;
    }
    assignWindow = new TfSLAttach(document_.MsgTree, libraryFolder(), frame_.dialogParent());
    assignWindow->OpenDialog = [this](const QString& folder) {
        return frame_.askFile(QString(), folder, QStringLiteral("QVN Segment library (*.mcf)"), false,
                              QStringLiteral("mcf"));
    };
    // Each assignment made in the window marks the profile as modified.
    connect(assignWindow, &TfSLAttach::assigned, &frame_, &QvMainFrame::markModified);
    // Shown modeless, unlike the other dialogs here, so the handler returns at once while the
    // window stays open.
    assignWindow->show();
}
