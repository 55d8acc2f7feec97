/*
 * Builds and wires test messages' share of the main window. The constructor creates the generation
 * page and the diagnostic page, binds the two repository trees to their views, fills the page's
 * hooks with lambdas that call back into this part, then builds the "&Msg Gen" menu, the script
 * menu, the Tools entry, the blink timer and the tray menu. Page commands reach the frame and the
 * document through those hooks. Repository, options and value-set commands act directly on the
 * repository, options and document shared by reference. The frame's signals keep the page in step
 * with the document. A run reports its state through runningChanged, which drives quiet opens and
 * the tray blink.
 */
#include "messaging/sending/ui/QvSendingPart.h"

#include "engine/generation/InstanceGeneration.h"
#include "engine/generation/QvGenerationOptions.h"
#include "engine/generation/QvRandom.h"
#include "engine/generation/TRuleProduction.h"
#include "engine/generation/TRuleXML.h"
#include "engine/profile/QvProfileDocument.h"
#include "messaging/sending/QvValueCollectionRun.h"
#include "messaging/sending/QvValueRepository.h"
#include "messaging/sending/ui/QvGenNormPage.h"
#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/TfMGScript.h"
#include "messaging/sending/ui/TfMVRFilt.h"
#include "messaging/sending/ui/TfMsgGenOpt.h"
#include "messaging/sending/ui/TftvMsgVu.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvFormStorage.h"
#include "platform/widgets/QvHighlightColour.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>

namespace {

// The open filters add "All Files" so files with other extensions can still be picked; the
// repository save filter allows only ".mvr".
const QString kRepositoryOpenFilter = QStringLiteral("QVN Values Repository (*.mvr);;All Files (*.*)");
const QString kRepositorySaveFilter = QStringLiteral("QVN Values Repository (*.mvr)");
const QString kScriptFilter = QStringLiteral("QVN Msg Gen Script (*.mgs);;All Files (*.*)");
const QString kMessageFilter = QStringLiteral("Text (*.txt);;XML (*.xml);;All Files(*.*)");

// kGenerationMode is the tray mode handed to showInTray and leaveTray for a generation run; the
// two icon numbers are the pictures tmMsgGenTimer alternates between.
constexpr int kGenerationMode = 2;
constexpr int kGenerationTrayIcon = 5;
constexpr int kBlinkTrayIcon = 2;

// Every menu item made here carries an object name, so it can be looked up by name the way
// findAction finds miQVNProfileReg.
QAction* action(QObject* parent, const char* name, const QString& text) {
    return QvWindows::namedAction(QString::fromLatin1(name), text, parent);
}

// The dialog's size is kept under path in the ini file; a failed write is told through prompter.
void keepFormPlacement(QvIniFile& ini, QDialog* form, const QString& path, QvPrompter& prompter) {
    // Held by shared_ptr because the storage must outlive this function: the finished lambda keeps
    // a copy, so it lives as long as that connection. The prompter is captured by reference and
    // must outlive the dialog.
    auto storage = std::make_shared<QvFormStorage>(ini, form, path, QvFormStorage::Keep::Size, QStringList());
    storage->Restore();
    // The form is the connection's context, so the connection goes when the form is destroyed; a
    // save that throws QvIoError is reported rather than passed on.
    QObject::connect(form, &QDialog::finished, form, [storage, &prompter] {
        try {
            storage->Save();
        } catch (const QvIoError& e) {
            prompter.showMessage(e.message());
        }
    });
}

}  // namespace

QvSendingPart::QvSendingPart(QvMainFrame& frame, const QvSendingPartContext& context, QObject* parent)
    : QObject(parent),
      frame_(frame),
      document_(context.document),
      repository_(context.repository),
      options_(context.options),
      settings_(context.settings),
      ini_(context.ini),
      repositoryFolder_(context.settings.LibDir),
      messageFolder_(context.settings.ProjectDir) {
    // Must come first: every later step uses msgGenTab_, which setupPages creates.
    setupPages(context.normPageVisible);
    setupPageHooks();
    // The page holds its menus, so the window finds them among its own.
    mMsgGen_ = new QMenu(QStringLiteral("&Msg Gen"), msgGenTab_);
    mMsgGen_->setObjectName(QStringLiteral("mMsgGen"));
    // "&Msg Gen" is in the menu bar while the page is current.
    frame.setPageMenu(msgGenTab_, mMsgGen_);
    // Both add submenus to mMsgGen_, so they run after it is made.
    setupFileMenu();
    setupScriptMenu();
    setupScript();
    // In "Tools" before the profile registry, where it has always been.
    QMenu* tools = frame.menu(QStringLiteral("Tools"));
    muMsgGen = action(tools, "muMsgGen", QStringLiteral("Generate Msg Instances"));
    // When findAction gives null, Qt's insertAction appends the item at the end of Tools.
    tools->insertAction(QvWindows::findAction(tools, QStringLiteral("miQVNProfileReg")), muMsgGen);
    connect(muMsgGen, &QAction::triggered, this, &QvSendingPart::muMsgGenClick);
    tmMsgGen.setObjectName(QStringLiteral("tmMsgGen"));
    // Three seconds between blink steps; PassStarted and runningChanged start it only while the
    // frame is in a tray mode.
    tmMsgGen.setInterval(3000);
    connect(&tmMsgGen, &QTimer::timeout, this, &QvSendingPart::tmMsgGenTimer);
    setupTrayMenu();
    // Its finished signal hides the halt switch and clears the busy state (collectionFinished).
    valueCollection_ = std::make_unique<QvValueCollectionRun>(repository_);
    connect(valueCollection_.get(), &QvValueCollectionRun::finished, this, &QvSendingPart::collectionFinished);
    // Fills the port whenever the page becomes current, whichever way it was reached.
    connect(&frame, &QvMainFrame::pageChanged, this, [this](QWidget* page) {
        if (page == msgGenTab_)
            pageEntered();
    });
    connect(&frame, &QvMainFrame::documentOpened, this, &QvSendingPart::showRepositoryChoice);
    connect(&frame, &QvMainFrame::generationDropped, this, &QvSendingPart::generationDropped);
}

QvSendingPart::~QvSendingPart() {
    // The filter window works on repository_, so it is deleted first; deleting through a null
    // QPointer does nothing.
    delete RepositoryFilterWindow.data();
    // The collection goes before the pages, since collectionFinished touches the page's switch.
    valueCollection_.reset();
    // The binders refer to tree views inside msgGenTab_, so they are reset before that page is
    // deleted.
    valRelBinder_.reset();
    valRepBinder_.reset();
    // The instance tree points into the profile: it is freed while the profile is here.
    FreeGenerationTree(genNormPage_->InstanceTree());
    // The pages' hooks call this part: the pages go with it.
    delete genNormPage_;
    delete msgGenTab_;
}

void QvSendingPart::setupPages(bool normPageVisible) {
    // The generation page is added hidden until muMsgGenClick shows it; the diagnostic page
    // follows the developer switch.
    msgGenTab_ = new QvMsgGenTab;
    genNormPage_ = new QvGenNormPage;
    frame_.addPage(msgGenTab_, msgGenTab_->windowTitle(), false);
    frame_.addPage(genNormPage_, genNormPage_->windowTitle(), normPageVisible);
    // Each binder shows one of the document's trees in a view of the page: ValueRepository in
    // tvValRep, ValueRelations in tvMEValRel.
    valRepBinder_ = std::make_unique<QvTreeViewBinder>(msgGenTab_->ui.tvValRep, document_.ValueRepository);
    valRelBinder_ = std::make_unique<QvTreeViewBinder>(msgGenTab_->ui.tvMEValRel, document_.ValueRelations);
    // Mouse events of an item view arrive at its viewport, not the view itself, so the filter goes
    // there.
    msgGenTab_->ui.tvValRep->viewport()->installEventFilter(this);
    // Reads tvValRep's model, so it runs after the binders are made.
    bindRepositoryControls();
    genNormPage_->ProfileTree = [this]() -> const QvTree* { return &document_.MsgTree; };
    // Returns a copy of the program's options on each call, so the page cannot change them.
    genNormPage_->Options = [this] { return options_; };
    // The "C:\A  SeeTree" of old is read from the home folder.
    genNormPage_->HomeFolder = [this] { return QvPaths::withTrailingSlash(settings_.HomeDir); };
}

void QvSendingPart::setupPageHooks() {
    // Every hook captures this; they stay valid only while this part lives, which is why the
    // destructor deletes the pages.
    QvMsgGenTab& tab = *msgGenTab_;
    tab.Settings = &settings_;
    tab.Repository = [this]() -> const QvTree* { return &document_.ValueRepository; };
    tab.OpenScriptEntry = [this](const QString& path) { return openScriptEntry(path); };
    tab.GenerateMessage = [this](bool xml) { return generateMessage(xml); };
    tab.ConfirmScriptRun = [this] { return confirmScriptRun(); };
    tab.ReopenProfile = [this] { reopenProfile(); };
    tab.RunningChanged = [this](bool running) { runningChanged(running); };
    // A tray mode of 0 leaves the blink off.
    tab.PassStarted = [this] {
        if (frame_.trayMode() != 0)
            tmMsgGen.start();
    };
    tab.ShowInTray = [this] { sbGenTrayClick(); };
    tab.ShowMainWindow = [this] {
        // The blink stops before the window leaves the tray, so no later tick changes the tray
        // picture.
        tmMsgGen.stop();
        frame_.leaveTray(kGenerationMode);
    };
    tab.CloseTab = [this] { closeMsgGenTab(); };
    tab.ShowViewer = [this](const QString& title, const QString& text, int width) { frame_.showText(title, text, width); };
    tab.FileDialog = [this](bool save, const QString& title, const QString& filter, const QString& suffix) {
        // messageFolder_ was copied from ProjectDir at construction; a later change of ProjectDir
        // does not move it.
        return frame_.askFile(title, messageFolder_, filter, save, suffix);
    };
    // The lag option is read as a number, with 0 as the fallback.
    tab.LagSeconds = [this] { return options_.NumberValue(QvGenerationOptions::kLagTime, 0); };
    tab.ValueSetsInUse = [this] {
        // Both must hold: the option on and a value-set tree with nodes.
        return options_.Has(QvGenerationOptions::UseValueSets) && !document_.ValueRelations.isEmpty();
    };
    tab.RepositoryModel = [this] { return &repository_; };
    tab.CloseFilterWindow = [this] {
        if (RepositoryFilterWindow)
            RepositoryFilterWindow->close();
    };
    // These four buttons are handled here because they open windows and collections that belong to
    // this part.
    connect(tab.ui.sbFilt, &QPushButton::clicked, this, &QvSendingPart::sbFiltClick);
    connect(tab.ui.sbMGConnect, &QPushButton::clicked, this, &QvSendingPart::sbMGConnectClick);
    connect(tab.ui.sbMGenOpts, &QPushButton::clicked, this, &QvSendingPart::sbMGenOptsClick);
    connect(tab.ui.jvSCol, &QCheckBox::clicked, this, &QvSendingPart::jvSColClick);
}

void QvSendingPart::setupScript() {
    // The script's check box is the page's; a run walks the script after its missing files are dropped.
    GenScript.UseScriptChanged = [this] {
        msgGenTab_->ShowUseScript(GenScript.UseScript.enabled, GenScript.UseScript.checked, GenScript.UseScript.caption);
    };
    // The box's state is written back, keeping GenScript.UseScript.checked equal to what the user
    // sees.
    connect(msgGenTab_->ui.cbUseScript, &QCheckBox::toggled, this, [this](bool on) { GenScript.UseScript.checked = on; });
    msgGenTab_->ScriptEntries = [this] {
        // Runs first so missing files are dropped before the paths are read; value_or gives an
        // empty list when there is no script, and the page then sees no entries.
        GenScript.CheckScriptFiles();
        QStringList paths;
        for (const TNameValuePair& pair : GenScript.ScriptList.value_or(QList<TNameValuePair>()))
            paths.append(pair.Value);
        return paths;
    };
    // The library folder is the settings', read when a dialog opens.
    GenScript.ScriptFileDialog = [this](bool save, const QString&) {
        // The title argument is not used; the dialog starts in LibDir as read at call time, unlike
        // repositoryFolder_, which was copied at construction.
        return askFile(save, settings_.LibDir, kScriptFilter, QStringLiteral("mgs"));
    };
    GenScript.EditScript = [this](const QList<TNameValuePair>& entries) -> std::optional<QList<TNameValuePair>> {
        TfMGScript window(dialogParent());
        window.Ini = &ini_;
        window.ProjectFolder = settings_.ProjectDir;
        window.HighlightColour = QvHighlight::colour(settings_.HiliteColor);
        window.SetEntries(entries);
        // A cancelled window gives nullopt, so the caller keeps its entries; OK gives the edited
        // list.
        if (frame_.execDialog(window) != QDialog::Accepted)
            return std::nullopt;
        return window.Entries();
    };
}

void QvSendingPart::setupFileMenu() {
    QMenu* file = mMsgGen_->addMenu(QStringLiteral("&File"));
    // Each item gets its object name, is appended to File and calls its handler on this part.
    auto add = [&](QAction*& slot, const char* name, const QString& text, void (QvSendingPart::*handler)()) {
        slot = action(file, name, text);
        file->addAction(slot);
        connect(slot, &QAction::triggered, this, handler);
    };
    add(OpenRepositoryFile1, "OpenRepositoryFile1", QStringLiteral("Open Repository File"),
        &QvSendingPart::OpenRepositoryFile1Click);
    add(miSaveRF, "miSaveRF", QStringLiteral("Save As  Repository File"), &QvSendingPart::miSaveRFClick);
    add(miGetVals, "miGetVals", QStringLiteral("Add Element Values from Profile"), &QvSendingPart::miGetValsClick);
    add(miInstVals, "miInstVals", QStringLiteral("Get Values from Message Instances"), &QvSendingPart::miInstValsClick);
    add(miRepImp, "miRepImp", QStringLiteral("Merge with Another Repository"), &QvSendingPart::miRepImpClick);
    // Starts disabled; aboutToShow works out its state each time the menu opens.
    miRepImp->setEnabled(false);
    // The merge needs a repository to merge into: enabled exactly while the tree has nodes. The
    // checks show the document's repository choice, whichever way it was loaded.
    connect(file, &QMenu::aboutToShow, this, [this] {
        miRepImp->setEnabled(!repository_.Tree().isEmpty());
        showRepositoryChoice();
    });
    miSavetoProfile = file->addAction(QStringLiteral("Save Repository with Profile"));
    miSavetoProfile->setObjectName(QStringLiteral("miSavetoProfile"));
    miSavetoProfile->setCheckable(true);
    miRemRep = file->addAction(QStringLiteral("Remove Repository from Profile"));
    miRemRep->setObjectName(QStringLiteral("miRemRep"));
    miRemRep->setCheckable(true);
    // The checks are the document's repository choice; each choice unchecks the other.
    connect(miSavetoProfile, &QAction::toggled, this, [this](bool on) {
        document_.repositoryWithProfile = on;
        // Example: checking "Save Repository with Profile" while "Remove" is checked sets
        // repositoryWithProfile, then unchecks miRemRep, whose toggled(false) handler clears
        // repositoryRemoved and leaves the other flag alone.
        if (on)
            miRemRep->setChecked(false);
    });
    connect(miRemRep, &QAction::toggled, this, [this](bool on) {
        document_.repositoryRemoved = on;
        if (on)
            miSavetoProfile->setChecked(false);
    });
}

void QvSendingPart::setupScriptMenu() {
    QMenu* script = mMsgGen_->addMenu(QStringLiteral("Script"));
    script->setObjectName(QStringLiteral("miScript"));
    // Each item only forwards to GenScript; the script keeps its own state between calls.
    script->addAction(QStringLiteral("New..."), this, [this] { GenScript.miNewScriptClick(); });
    script->addAction(QStringLiteral("Open..."), this, [this] { GenScript.miOpenScriptClick(); });
    script->addAction(QStringLiteral("Edit..."), this, [this] { GenScript.miEditScriptClick(); });
    script->addAction(QStringLiteral("Save"), this, [this] { GenScript.miSaveScriptClick(); });
    script->addAction(QStringLiteral("SaveAs..."), this, [this] { GenScript.miSaveAsScriptClick(); });
    script->addAction(QStringLiteral("View..."), this, [this] { GenScript.miViewScriptClick(); });
}

void QvSendingPart::setupTrayMenu() {
    // Parented to the page, so it is deleted with it.
    pmTrayGen_ = new QMenu(msgGenTab_);
    pmTrayGen_->setObjectName(QStringLiteral("pmTrayGen"));
    const auto item = [this](const char* name, const QString& text) {
        QAction* made = action(pmTrayGen_, name, text);
        pmTrayGen_->addAction(made);
        return made;
    };
    miGenTROpen_ = item("miGenTROpen", QStringLiteral("Open Profile"));
    SetupMsgGen1 = item("SetupMsgGen1", QStringLiteral("Setup Msg Gen"));
    // Disabled, as it only shows a count; pmTrayGenPopup rewrites its text each time the menu
    // opens.
    miGenStatus = item("miGenStatus", QStringLiteral("Processed: (0)"));
    miGenStatus->setEnabled(false);
    miGenStatus->setToolTip(QStringLiteral("How many messages the generation has sent"));
    QAction* stop = item("miGenStop", QStringLiteral("Stop Msg Gen"));
    QAction* exit = item("miGenExit", QStringLiteral("Exit"));
    connect(SetupMsgGen1, &QAction::triggered, this, [this] {
        // The tray is left in whatever mode the frame is in, then the generation page is shown.
        frame_.leaveTray(frame_.trayMode());
        frame_.showPage(msgGenTab_);
    });
    // Stop goes straight to the page's own stop command.
    connect(stop, &QAction::triggered, msgGenTab_, &QvMsgGenTab::sbStopGenClick);
    connect(exit, &QAction::triggered, this, &QvSendingPart::miGenExitClick);
    connect(pmTrayGen_, &QMenu::aboutToShow, this, &QvSendingPart::pmTrayGenPopup);
}

void QvSendingPart::bindRepositoryControls() {
    // A node chosen in the view passes to the page, which puts its text into leAddtxt.
    connect(valRepBinder_.get(), &QvTreeViewBinder::nodeSelected, msgGenTab_, &QvMsgGenTab::tvValRepClick);
    QAbstractItemModel* model = msgGenTab_->ui.tvValRep->model();
    // Any change to the tree's rows or layout runs RepositoryChanged again, so "Filter..." and
    // "Value Sets" follow whether the tree has nodes.
    connect(model, &QAbstractItemModel::rowsInserted, msgGenTab_, &QvMsgGenTab::RepositoryChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, msgGenTab_, &QvMsgGenTab::RepositoryChanged);
    connect(model, &QAbstractItemModel::modelReset, msgGenTab_, &QvMsgGenTab::RepositoryChanged);
    connect(model, &QAbstractItemModel::layoutChanged, msgGenTab_, &QvMsgGenTab::RepositoryChanged);
    // Called once so the buttons match the tree before any change signal arrives.
    msgGenTab_->RepositoryChanged();
}

// Dialogs are parented to the page's top-level window rather than to the page.
QWidget* QvSendingPart::dialogParent() const { return msgGenTab_->window(); }

// ---- the page ---------------------------------------------------------------------------------------

void QvSendingPart::muMsgGenClick() {
    // The page is made visible first so showPage can switch to it; the repository is loaded before
    // it is shown.
    frame_.setPageVisible(msgGenTab_, true);
    msgGenTab_->muMsgGenClick(settings_.ProjectDir);
    repository_.LoadForGenerationTab();
    frame_.showPage(msgGenTab_);
    // Also reached through pageChanged; calling it twice does no harm, since it only fills an
    // empty port.
    pageEntered();
}

void QvSendingPart::pageEntered() {
    // Example: an empty leSPRT gets settings_.DefValPort; a port already typed is kept.
    if (msgGenTab_->ui.leSPRT->text().isEmpty())
        msgGenTab_->ui.leSPRT->setText(settings_.DefValPort);
}

void QvSendingPart::closeMsgGenTab() {
    if (document_.repositoryWithProfile)
        repository_.KeepForNextSession();
    else
        document_.ValueRepository.clear();
    // The script in use is cleared whichever repository choice applies.
    GenScript.ClearScriptInUse();
    // The profile page is made current before the generation page is hidden, so the current page
    // is never the hidden one.
    frame_.showProfilePage();
    frame_.setPageVisible(msgGenTab_, false);
}

void QvSendingPart::showRepositoryChoice() {
    miSavetoProfile->setChecked(document_.repositoryWithProfile);
    miRemRep->setChecked(document_.repositoryRemoved);
}

void QvSendingPart::generationDropped() {
    // The client sends for the document's session: it goes with the document.
    msgGenTab_->Client().StopHl7Client();
    // Both panes are cleared with the client, so nothing from the dropped session stays on screen.
    msgGenTab_->ui.memAck->clear();
    msgGenTab_->ui.MemMsgInst->clear();
    showRepositoryChoice();
}


void QvSendingPart::mainWindowClosing() { msgGenTab_->mainWindowClosing(); }

bool QvSendingPart::eventFilter(QObject* watched, QEvent* event) {
    // Only a right-button release on tvValRep's viewport pastes. QObject::eventFilter returns
    // false, so the view still handles the event.
    if (watched == msgGenTab_->ui.tvValRep->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        tvValRepMouseUp();
    return QObject::eventFilter(watched, event);
}

// ---- runs ---------------------------------------------------------------------------------------------

void QvSendingPart::runningChanged(bool running) {
    // tmMsgGenTimer tests running_: when a run ends, the timer stops itself on its next tick
    // instead of being stopped here.
    running_ = running;
    frame_.setQuietOpens(running);
    if (running && frame_.trayMode() != 0)
        tmMsgGen.start();
}

bool QvSendingPart::confirmScriptRun() {
    const QString path = document_.ProfilePath;
    QString question;
    // The question depends on the profile's state: no path means an unsaved profile, a path with
    // changes or saving enabled means changes are lost, otherwise saving is only recommended.
    if (path.isEmpty())
        question = QStringLiteral("The current profile will be lost if not saved.\r\t Save now?");
    else if (document_.ProfileModified || frame_.saveEnabled())
        question = QStringLiteral("Changes to the profile made during this session will be lost unless saved.\r\t Save now?");
    else
        question = QStringLiteral("Save profile first (recommended)?");
    // Yes saves and ends the run when the save fails; No goes on without saving; Cancel or any
    // other answer ends the run.
    switch (frame_.prompter().messageDialog(question, QvPrompter::Kind::Confirmation, QvPrompter::Buttons::YesNoCancel)) {
    case QvPrompter::Answer::Yes:
        if (!frame_.saveDocument())
            return false;
        break;
    case QvPrompter::Answer::No:
        break;
    default:
        return false;
    }
    // Taken after a possible save, so a profile saved just now for the first time is the one
    // reopened; an empty path makes reopenProfile do nothing.
    scriptReopenPath_ = document_.ProfilePath;
    return true;
}

bool QvSendingPart::openScriptEntry(const QString& path) {
    // The current document is discarded before each entry is opened.
    frame_.discardDocument(true);
    const QString ext = QFileInfo(path).suffix().toLower();
    bool profile = false;
    // The extension with its dot within ",.qvn,.xml", as the scripts have always been read.
    if (!ext.isEmpty() && QStringLiteral(",.qvn,.xml").contains(QStringLiteral(".") + ext)) {
        // Example: "Data.QVN" gives "qvn", ".qvn" is found, a copy is opened and the result is
        // true; "notes.txt" gives ".txt", not found, so the entry counts as raw text.
        if (ext == QStringLiteral("qvn")) {
            frame_.openProfileCopy(path);
            profile = true;
        } else {
            profile = frame_.importXmlProfile(path, true);
        }
    }
    // Lets queued events from the open run before the run goes on.
    QApplication::processEvents();
    return profile;
}

void QvSendingPart::reopenProfile() {
    const QString path = scriptReopenPath_;
    // Cleared before opening, so a second call does nothing.
    scriptReopenPath_.clear();
    // The open within a run skips the steps that name the document: its path is set here.
    if (!path.isEmpty() && frame_.openProfile(path))
        document_.ProfilePath = path;
}

QvBuiltEntry QvSendingPart::generateMessage(bool xml) {
    // XML asks for TRuleXMLHL7, otherwise TRuleER7; either one collects lines in Output as the
    // message is generated.
    std::unique_ptr<TRuleProduction> production;
    if (xml)
        production = std::make_unique<TRuleXMLHL7>();
    else
        production = std::make_unique<TRuleER7>();
    QvRandom random;
    // A copy, so the value-set tree set here never reaches the program's options.
    QvGenerationOptions options = options_;
    options.ValueSetTree = &document_.ValueRelations;
    const QString message =
        QvGeneration::generateTestMessage(document_.MsgTree, genNormPage_->InstanceTree(), document_.ValueRepository,
                                          document_.ValueRepositoryIndex, options, *production, document_.CurrentHeader(), random);
    // The entry pairs the generated message with the production's output lines joined by '\n'.
    return {message, production->Output.join(QLatin1Char('\n'))};
}

// ---- the tray -----------------------------------------------------------------------------------------

void QvSendingPart::sbGenTrayClick() { frame_.showInTray(kGenerationMode, pmTrayGen_); }

// Refreshed on every popup from the page's counters, so the count is current when the menu opens.
void QvSendingPart::pmTrayGenPopup() { miGenStatus->setText(msgGenTab_->trayStatusText()); }

void QvSendingPart::miGenExitClick() {
    // The icon is removed before quitting.
    frame_.removeTrayIcon();
    frame_.quit();
}

void QvSendingPart::tmMsgGenTimer() {
    // Example: while running, blinkPhase_ false shows the generation picture and flips to true;
    // the next tick shows the blink picture. After the run, the timer stops on the generation
    // picture.
    if (!running_) {
        tmMsgGen.stop();
        frame_.setTrayPicture(kGenerationTrayIcon);
        return;
    }
    frame_.setTrayPicture(blinkPhase_ ? kBlinkTrayIcon : kGenerationTrayIcon);
    blinkPhase_ = !blinkPhase_;
}

// ---- options, value sets and the repository -------------------------------------------------------------

QString QvSendingPart::askFile(bool save, const QString& folder, const QString& filter, const QString& suffix) {
    return frame_.askFile(QString(), folder, filter, save, suffix);
}

QString QvSendingPart::askRepositoryFile() {
    // repositoryFolder_ is LibDir as it was at construction.
    const QString path = askFile(false, repositoryFolder_, kRepositoryOpenFilter, QStringLiteral("mvr"));
    // Only a chosen file is remembered; a cancelled dialog leaves ODMVRFileName as it was.
    if (!path.isEmpty())
        ODMVRFileName = path;
    return path;
}

void QvSendingPart::sbMGenOptsClick() {
    TfMsgGenOpt dialog(dialogParent());
    dialog.Ini = &ini_;
    // The dialog changes the program's options in place; the value-set label is refreshed only on
    // OK.
    dialog.Options = &options_;
    dialog.LibraryFolder = settings_.LibDir;
    dialog.LastRepositoryFile = ODMVRFileName;
    dialog.LoadRepositoryWhenEmpty = [this](const QString& path) {
        // A repository file is loaded only into an empty tree, so an existing repository is never
        // replaced this way.
        if (repository_.Tree().isEmpty())
            repository_.OpenRepositoryFile(path);
    };
    if (frame_.execDialog(dialog) == QDialog::Accepted)
        msgGenTab_->UpdateValueSetLabel();
}

void QvSendingPart::sbMGConnectClick() {
    const TMsgStats* header = document_.CurrentHeader();
    // Without a current header, the builder gets an empty QvStorageRef.
    const QvValueSetBuilder::Context context{&document_.MsgTree, &document_.ValueRelations, &document_.ValueRepository,
                                             &options_, header ? header->HL7TableStg : QvStorageRef()};
    TftvMsgVu window(context, dialogParent());
    // A QPointer to a window on the stack: it becomes null when the window is destroyed at the end
    // of this function.
    ValueSetBuilder = &window;
    window.LibraryFolder = settings_.LibDir;
    window.FileDialog = [this](const QString& folder, const QString& filter, const QString& suffix, bool save) {
        return askFile(save, folder, filter, suffix);
    };
    // The window's size is kept in the ini file under "ftvMsgVu\\".
    keepFormPlacement(ini_, &window, QStringLiteral("ftvMsgVu\\"), frame_.prompter());
    // The window closes its builder when it finishes: the profile's value set is in place here.
    if (frame_.execDialog(window) == QDialog::Accepted) {
        // OK marks the profile changed and enables saving, so the new value set can be saved.
        document_.ProfileModified = true;
        frame_.setSaveEnabled(true);
        msgGenTab_->UpdateValueSetLabel();
    }
}

void QvSendingPart::OpenRepositoryFile1Click() {
    // A cancelled dialog changes nothing.
    if (const QString path = askRepositoryFile(); !path.isEmpty())
        repository_.OpenRepositoryFile(path);
}

void QvSendingPart::miSaveRFClick() {
    const QString path = askFile(true, repositoryFolder_, kRepositorySaveFilter, QStringLiteral("mvr"));
    if (!path.isEmpty())
        repository_.SaveRepositoryFile(path);
}

void QvSendingPart::miGetValsClick() { repository_.AddValuesFromProfile(); }

void QvSendingPart::miRepImpClick() {
    if (const QString path = askRepositoryFile(); !path.isEmpty())
        repository_.MergeRepositoryFile(path);
}

void QvSendingPart::miInstValsClick() {
    // One collection at a time: a new request is ignored while one is active.
    if (ValueCollectionActive())
        return;
    const QString path = askFile(false, messageFolder_, kMessageFilter, QString());
    if (path.isEmpty())
        return;
    // The whole file is read into lines before the collection starts; the halt switch is shown
    // checked and the prompter stays busy until collectionFinished.
    valueCollection_->start(QvFiles::readTextLines(path));
    msgGenTab_->ui.jvSCol->setChecked(true);
    msgGenTab_->ui.jvSCol->show();
    frame_.prompter().setBusy(true);
}

bool QvSendingPart::ValueCollectionActive() const { return valueCollection_->active(); }

void QvSendingPart::collectionFinished() {
    msgGenTab_->ui.jvSCol->hide();
    frame_.prompter().setStatus(QString());
    frame_.prompter().setBusy(false);
}

void QvSendingPart::jvSColClick() {
    if (!ValueCollectionActive())
        return;
    QvPrompter& prompter = frame_.prompter();
    prompter.beep();
    const bool halt = prompter.askYesNo(QStringLiteral("Discontinue Repository Value Processing?"));
    // The click has already toggled the box; Yes halts and leaves it off, No puts it back on.
    if (halt)
        valueCollection_->halt();
    // No keeps the switch on.
    msgGenTab_->ui.jvSCol->setChecked(!halt);
}

void QvSendingPart::sbFiltClick() {
    // Made on first use, or again after the window was destroyed and the QPointer went null;
    // otherwise the open window is shown and raised.
    if (!RepositoryFilterWindow) {
        RepositoryFilterWindow = new TfMVRFilt(repository_, dialogParent());
    }
    RepositoryFilterWindow->show();
    RepositoryFilterWindow->raise();
}

void QvSendingPart::tvValRepMouseUp() {
    // Pastes only while an element is selected; the clipboard text is split into lines, one value
    // each.
    if (repository_.Tree().selected())
        repository_.PasteValues(QvText::splitLines(QApplication::clipboard()->text()));
}
