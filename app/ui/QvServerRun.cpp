/*
 * Builds and runs a validation service without a main window, over a program that is already
 * created. The constructor makes the frame first and then the capture part over it. It then makes
 * the service part, whose context carries the capture tab and the engine's discrepancy list. start
 * loads the command-line profile and runs the service; when no ValServ remains afterwards, the
 * frame quits. shutDown removes the validation snapshot file before the program's own shut-down.
 * The destructor releases the service part before the capture part.
 */
#include "app/ui/QvServerRun.h"

#include "app/QvProgram.h"
#include "app/ui/QvServerFrame.h"
#include "app/ui/WindowServices.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvEngineContext.h"
#include "libraries/QvActiveLibraries.h"
#include "messaging/capture/ui/QvCapturePart.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/service/ui/QvServicePart.h"
#include "messaging/service/ui/TfValServ.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"

#include <QFile>

// frame_ comes first because both parts take it by reference. The capture part must exist before
// the context is built, since the context holds its tab.
QvServerRun::QvServerRun(QvProgram& program) : program_(program) {
    QvFindingList& discrepancies = QvEngine::programContext().DiscrepancyList;
    frame_ = std::make_unique<QvServerFrame>(*program.document(), program.settings(), discrepancies,
                                             QvTray::pictures(program.programFolder()));
    QvProfileDocument& document = *program.document();
    capturePart_ = std::make_unique<QvCapturePart>(*frame_, document, program.settings(), program.ini(),
                                                   QvProgramSwitches::program());
    // The tab gets the program's active libraries before the service part, which reaches them
    // through the tab, is made.
    capturePart_->tab().Libraries = &program.activeLibraries();
    const QvServicePartContext context{document,
                                       program.settings(),
                                       program.ini(),
                                       program.activeLibraries(),
                                       program.masterTables(),
                                       program.networkInfo(),
                                       capturePart_->tab(),
                                       discrepancies,
                                       QvProgramSwitches::program()};
    servicePart_ = std::make_unique<QvServicePart>(*frame_, context);
}

// The explicit resets fix the order that the header asks for. frame_ is released afterwards, with
// the members.
QvServerRun::~QvServerRun() {
    servicePart_.reset();
    capturePart_.reset();
}

void QvServerRun::start() {
    openCommandLineProfile();
    // Returns when the service window closes or goes into the tray. ValServ is read only after
    // that.
    servicePart_->muValSrvClick();
    // Refused (no profile) or closed outside the tray: nothing is left to serve.
    if (!servicePart_->ValServ)
        frame_->quit();
}

void QvServerRun::shutDown() {
    TQVNSettings& settings = program_.settings();
    // The path is cleared after the file goes, so the settings that the program's shut-down writes
    // no longer name the removed file.
    if (!settings.ValidationSnapshotFile.isEmpty()) {
        QFile::remove(settings.ValidationSnapshotFile);
        settings.ValidationSnapshotFile.clear();
    }
    program_.shutDown();
}

// Delegates to the frame, which alone knows when the service has ended.
bool QvServerRun::ended() const { return frame_->isEnded(); }

// The "/p" profile opens as in a batch run: nobody answers its questions, and it is not recorded
// as recently used. A profile that cannot be loaded leaves the tree empty, and the service refuses.
void QvServerRun::openCommandLineProfile() {
    // Load options and constants are applied even when no profile is requested.
    program_.applyLoadOptions(true);
    program_.refreshConstants();
    // Takes the request off the command line. The result is empty when no profile was asked for.
    const auto request = program_.commandLine().TakeProfileToOpen(program_.settings().HomeDir, program_.startFolder());
    if (!request)
        return;
    QvProfileDocument& document = *program_.document();
    // The path is recorded before loading, so the document names it even when the load fails and
    // leaves the tree empty.
    document.ProfilePath = request->path;
    document.LoadProfile(request->path);
}
