/*
 * Adds two Maint/Libraries actions that open the library set window modally: one with no library,
 * the other with a .mcf file the user picks. Both go through runWindow, which builds the window
 * from the shared settings and active libraries, keeps its size and position in the ini file and
 * runs it through the frame.
 */
#include "libraries/ui/QvLibrarySetCommands.h"

#include "libraries/QvActiveLibraries.h"
#include "libraries/ui/TfLibSet.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormStorage.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

QvLibrarySetCommands::QvLibrarySetCommands(QvMainFrame& frame, const QvLibrarySetContext& context, QObject* parent)
    : QObject(parent), frame_(frame), context_(context) {
    miNewLib = new QAction(QStringLiteral("&New Library File"), this);
    miNewLib->setObjectName(QStringLiteral("miNewLib"));
    connect(miNewLib, &QAction::triggered, this, &QvLibrarySetCommands::miNewLibClick);
    miEditLib = new QAction(QStringLiteral("&Edit Library File"), this);
    miEditLib->setObjectName(QStringLiteral("miEditLib"));
    connect(miEditLib, &QAction::triggered, this, &QvLibrarySetCommands::miEditLibClick);
    // After "Show Lib/Datatype Files in use", ahead of the backup's restore.
    QMenu* menu = frame_.menu(QStringLiteral("Maint/Libraries"));
    const QList<QAction*> present = menu->actions();
    // If miShowDT is not in the menu, indexOf gives -1 and both actions are appended. If it is the
    // last action, value(shown + 1) gives a null pointer, which also appends.
    const qsizetype shown = present.indexOf(QvWindows::findAction(menu, QStringLiteral("miShowDT")));
    menu->insertActions(shown < 0 ? nullptr : present.value(shown + 1), {miNewLib, miEditLib});
}

// The empty path is what makes the window start a new library set instead of editing a file.
void QvLibrarySetCommands::miNewLibClick() { runWindow(QString()); }

void QvLibrarySetCommands::miEditLibClick() {
    const QString path = frame_.askFile(QString(), context_.settings.LibDir, QStringLiteral("Msg Library Files (*.mcf)"),
                                        false, QStringLiteral("mcf"));
    // A cancelled prompt gives an empty path, and a folder or a missing file is passed over, so
    // the window only opens a path that is an existing file.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        runWindow(path);
}

void QvLibrarySetCommands::runWindow(const QString& libraryPath) {
    TfLibSet window(context_.settings, context_.libraries, libraryPath, frame_.prompter(), frame_.dialogParent());
    // Registered before execDialog so that the stored placement, under the fLibSet section, can
    // apply to this window run.
    QvFormStorage::keepPlacement(context_.ini, &window, QStringLiteral("fLibSet\\"),
                                 QvFormStorage::Keep::Size | QvFormStorage::Keep::Position);
    frame_.execDialog(window);
}
