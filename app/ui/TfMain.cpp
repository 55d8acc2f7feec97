/*
 * Builds and runs the main window over a QvProgram that it either owns or borrows. Construction
 * sets up the form, status bar, menus and profile tree, then the frame, and then the parts in a
 * fixed order. Each part takes the document, settings and program services it needs. A failure
 * during creation is reported and marks the window terminated; show, activation and close handling
 * then skip their work. The first showing finishes setup and opens the command-line profile.
 * Closing asks the parts' guards and the save question, then saves the settings and form states.
 * The destructor tears the parts down in dependency order before it releases the program.
 */
#include "app/ui/TfMain.h"

#include "libraries/QvMasterTables.h"
#include "platform/QvFiles.h"
#include "platform/widgets/QvEventFilter.h"
#include "platform/widgets/QvFormStorage.h"
#include "app/ui/MainMenus.h"
#include "app/ui/QvWindowFrame.h"
#include "libraries/ui/QvDataTypeCommands.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "libraries/ui/QvLibrarySetCommands.h"
#include "libraries/ui/QvSegmentLibraryCommands.h"
#include "libraries/ui/QvTableCommands.h"
#include "publishing/export/ui/QvExportPart.h"
#include "app/ui/WindowServices.h"
#include "platform/widgets/QvWidgetHelpers.h"
#include "profileview/ui/QvElementEditorPanel.h"
#include "platform/widgets/QvFormFont.h"
#include "editor/QvTextFind.h"
#include "editor/ui/QvFindDialog.h"
#include "editor/ui/QvAddPart.h"
#include "editor/ui/QvConformancePart.h"
#include "editor/ui/QvEditPart.h"
#include "editor/ui/QvElementEditing.h"
#include "editor/ui/QvHeaderPart.h"
#include "editor/ui/QvMsgStructsPage.h"
#include "editor/ui/QvNotesPart.h"
#include "editor/ui/QvTreePart.h"
#include "editor/ui/QvStructurePart.h"
#include "editor/ui/TfDocView.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/message/THLMessage.h"
#include "engine/validation/TQVNDB.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "messaging/capture/ui/QvCaptureAccess.h"
#include "messaging/capture/ui/QvCapturePart.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/compare/ui/QvComparePart.h"
#include "messaging/capture/ui/TfMIProf.h"
#include "messaging/service/ui/TfQVNProfReg.h"
#include "messaging/service/ui/QvServicePart.h"
#include "messaging/capture/ui/TfRemedList.h"
#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/StartupServices.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/element/UsageList.h"
#include "platform/QvIniFile.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvComparisonService.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "messaging/sending/ui/QvSendingPart.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "platform/widgets/QvReportView.h"
#include "publishing/reports/ui/QvReportsPart.h"
#include "publishing/diagrams/ui/QvDiagramsPart.h"
#include "publishing/reviews/ui/QvReviewsPart.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSessionManager>
#include <QStatusBar>
#include <QTabBar>
#include <QUrl>

namespace {

// The one main window reached through Instance(). Set by the constructor and cleared only by the
// destructor of the same instance.
TfMain* g_main = nullptr;

// Puts a window of its own under owner, shown as it was.
void moveWindowUnder(QWidget* window, QWidget* owner) {
    // Already under owner: nothing to do, and no setParent, which would hide the window.
    if (window->parentWidget() == owner)
        return;
    const bool shown = window->isVisible();
    // Keeping the window flags keeps it a separate window. setParent hides a widget, hence the
    // show again below.
    window->setParent(owner, window->windowFlags());
    if (shown)
        window->show();
}

const QString kIniFile = QStringLiteral("QVN.ini");
const QString kRetiredPathsFile = QStringLiteral("QVN Options Directory Retired Paths-URLs.txt");
// The properties the main window keeps in "QVN.ini" besides its size.
const QStringList kMainFormProperties{
    QStringLiteral("chkGenSes.Checked"), QStringLiteral("chkMLLPtxt.Checked"), QStringLiteral("rgGEnc.ItemIndex"),
    QStringLiteral("rgGEnc.Items"),      QStringLiteral("seAckTO.Value"),      QStringLiteral("chkDisconnect.Checked"),
    QStringLiteral("leSIP.Text"),        QStringLiteral("leSPRT.Text"),        QStringLiteral("lblQVNVer.Caption")};
// Panels of the status bar after the status text; comparison mode adds its own.
constexpr int kStatusPanels = 2;

// A QvError gives its own message; any other exception gives what() read as UTF-8.
QString messageOf(const std::exception& e) {
    if (const auto* q = dynamic_cast<const QvError*>(&e))
        return q->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

TfMain* TfMain::Instance() { return g_main; }

QvMainFrame& TfMain::Frame() const { return *frame_; }

// ---- creation -------------------------------------------------------------------------------------

TfMain::TfMain(const QvStartupOptions& options, QWidget* parent)
    : TfMain(std::make_unique<QvProgram>(options), parent) {}

// program.get() is read before ownership passes. The move happens only in the target's member
// initializer.
TfMain::TfMain(std::unique_ptr<QvProgram> program, QWidget* parent) : TfMain(program.get(), std::move(program), parent) {}

// Borrows the program: ownProgram_ stays empty, and the caller keeps the program alive beyond the
// window.
TfMain::TfMain(QvProgram& program, QWidget* parent) : TfMain(&program, nullptr, parent) {}

TfMain::TfMain(QvProgram* program, std::unique_ptr<QvProgram>&& own, QWidget* parent)
    : QMainWindow(parent),
      CommandLine(program->commandLine()),
      Lists(program->lists()),
      NetworkInfo(program->networkInfo()),
      ownProgram_(std::move(own)),
      program_(*program) {
    // Set first, so anything reached during construction already finds this window through
    // Instance().
    g_main = this;
    ui.setupUi(this);
    // Pages that hide the tool bar keep its place: the tab row stays under the mouse.
    QSizePolicy toolBarPlace = ui.ControlBar1->sizePolicy();
    toolBarPlace.setRetainSizeWhenHidden(true);
    ui.ControlBar1->setSizePolicy(toolBarPlace);
    setupStatusBar();
    setupMenus();
    setupProfileTree();
    // The frame comes after the form and menus, because its constructor maps the form's menus and
    // the window's pop-up menus.
    frame_ = std::make_unique<QvWindowFrame>(*this);
    // Made before the creation steps, because the data links and tree parts add their commands to
    // it.
    librariesPart_ = new QvLibrariesPart(*frame_, this);
    tray_.setPictures(QvTray::pictures(program_.programFolder()));

    // There are no critical-error boxes to switch off here: the process error mode has no
    // counterpart on this platform.
    applyDeveloperSwitches();
    BatchMode = program_.batchMode();
    // The tree's drag offers the reference record type "QVNRefRec" (profile tree view).
    ui.Tools->setEnabled(false);

    // Session end is handled by onCommitDataRequest.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TfMain::onCommitDataRequest);
    // Both steps share one try. If the creation steps fail, the service part is never made and the
    // window is left terminated.
    try {
        runCreationSteps();
        makeServicePart();
    } catch (const std::exception& e) {
        creationFailed(e);
    }
}

void TfMain::trace(const QString& line) { program_.trace(line); }

// Made once the document, the settings and the capture tab are there.
void TfMain::makeServicePart() {
    // Needs capturePart_, so this runs only after runCreationSteps has made it.
    const QvServicePartContext context{Document(),
                                       Settings(),
                                       Ini(),
                                       program_.activeLibraries(),
                                       program_.masterTables(),
                                       NetworkInfo,
                                       capturePart_->tab(),
                                       QvEngine::programContext().DiscrepancyList,
                                       QvProgramSwitches::program()};
    servicePart_ = new QvServicePart(*frame_, context, this);
}

void TfMain::creationFailed(const std::exception& error) {
    const QString message = messageOf(error);
    if (QvDebugLog::enabled()) {
        try {
            DebugLog(QStringLiteral("*** ERROR: ") + message);
        } catch (const QvIoError&) {
            // The log may be what failed; the message below still tells the user.
        }
    }
    // The failure text says that the application will end. terminated_ then makes show, activation
    // and close skip their usual work.
    QvPrompter::current().showMessage(QvProgram::creationFailure(error) +
                                      QStringLiteral("\rthe QVN application will be terminated"));
    terminated_ = true;
}

void TfMain::runCreationSteps() {
    // The program starts before anything here reads settings, libraries or the document.
    program_.startUp();
    UsageExtensionList.clear();

    // One item for each element kind from meGrp to meSub, with the kind's number as item data.
    for (int kind = meGrp; kind <= meSub; ++kind)
        ui.cbET->addItem(QvElement::typeText(TMEType(kind)), kind);
    QvUsageList usages;
    FillUsageList(0, usages);
    // Entries without an object carry -1 as data.
    for (const QvUsageListEntry& entry : usages)
        ui.cbOT->addItem(entry.Text, entry.Object ? int(entry.Object->Usage) : -1);
    // Nothing is selected until an element's details are shown.
    ui.cbET->setCurrentIndex(-1);
    ui.cbOT->setCurrentIndex(-1);

    loadSettingsFile();
    makeHeaders();
    setupReportsPart();
    exportPart_ = new QvExportPart(*frame_, Document(), Settings(), program_.activeLibraries(), Ini(), this);

    // The capture part comes before the compare part; makeServicePart needs its tab later.
    makeCapturePart();
    program_.openMasterTables();
    makeComparePart();
    // The recently-used list follows the File menu's fixed items, the parts' among them.
    MruMenuBase = int(ui.mnuFile->actions().size());
    BuildMruMenu();

    ui.tbSave->setEnabled(false);
    // Binds the utility page's tree view to the scratch tree in the settings.
    utilBinder_ = std::make_unique<QvTreeViewBinder>(ui.tvUtil, Settings().ScratchTree);

    applyFeatureSwitches();

    od1Folder = Settings().ProjectDir;
    Document().InventoryList.clear();

    // Restored last, once every part has put its widgets on the form.
    fsQVN_ = std::make_unique<QvFormStorage>(Ini(), this, QStringLiteral("fMain\\"), QvFormStorage::Keep::Size, kMainFormProperties);
    fsQVN_->Restore();
}

void TfMain::makeCapturePart() {
    capturePart_ = new QvCapturePart(*frame_, Document(), Settings(), Ini(), QvProgramSwitches::program(), this);
    // The tab gets the active libraries right after it is made, before the service part is built
    // on it.
    capturePart_->tab().Libraries = &program_.activeLibraries();
}

void TfMain::makeComparePart() {
    QvHeaderEditors header;
    // Each header box paired with its object name, for the compare part.
    header.boxes = {{ui.ebSpecname, "ebSpecname"}, {ui.ebMT, "ebMT"},   {ui.ebET, "ebET"},
                    {ui.ebOC, "ebOC"},             {ui.ebOrg, "ebOrg"}, {ui.ebEDesc, "ebEDesc"},
                    {ui.ebVer, "ebVer"},           {ui.ebStruct, "ebStruct"}, {ui.ebStatus, "ebStatus"},
                    {ui.ebSver, "ebSver"}};
    header.ckQryMsg = ui.ckQryMsg;
    // elementPanel_'s widgets must exist by now; the compare part edits through them.
    comparePart_ = new QvComparePart(*frame_, Document(), Settings(), program_.masterTables(), elementPanel_->widgets(),
                                     header, this);
}

void TfMain::loadSettingsFile() {
    // FirstRun is read only after the settings are loaded.
    program_.loadSettings();
    FirstRun = program_.firstRun();
    // On a first run the label already holds the current version, so checkVersion on the first
    // showing finds them equal and resets no URLs.
    if (FirstRun)
        ui.lblQVNVer->setText(Settings().GetVersion());
    SD1Folder = Settings().ProjectDir;
    elementPanel_->setDataTypes(QvActiveLibraries::program().DatatypeRecords);  // sorted without case, as the box shows them

    trace(QStringLiteral("before get MsgStruct"));
    // The store menu is built only when stores exist. A default store is then selected and its
    // structures fill the menu.
    if (!Settings().StructStoreList.isEmpty())
        BuildStructureListMenu();
    if (!Settings().StructStoreDefault.isEmpty())
        SelectStructureList(Settings().StructStoreDefault);
}

QTextEdit* TfMain::reportEditor() const { return frame_->find<QvReportView>()->editor; }

void TfMain::setupReportFind(const QvReportView& reports) {
    QTextEdit* editor = reports.editor;
    // Parented to the editor. With the shortcut context below, the keys act only while focus is in
    // the report editor or its children.
    auto* muFind = new QAction(QStringLiteral("Find ..."), editor);
    muFind->setShortcut(QKeySequence::Find);
    auto* muFindNext = new QAction(QStringLiteral("Find Next"), editor);
    muFindNext->setShortcut(QKeySequence::FindNext);
    auto* replace1 = new QAction(QStringLiteral("Replace..."), editor);
    replace1->setShortcut(QKeySequence::Replace);
    for (QAction* a : {muFind, muFindNext, replace1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        editor->addAction(a);
    }
    // They lead the report menu.
    reports.menu->insertActions(reports.menu->actions().value(0), {muFind, muFindNext, replace1});
    connect(muFind, &QAction::triggered, this, [this, editor] {
        // Each dialog is made on first use and then reused; every Find re-centres it over the
        // editor.
        if (!FindDialog)
            FindDialog = new QvFindDialog(editor, this);
        FindDialog->move(editor->mapToGlobal(editor->rect().center()) - FindDialog->rect().center());
        FindDialog->show();
    });
    connect(muFindNext, &QAction::triggered, this, [this] {
        // Find Next does nothing until Find has made the dialog.
        if (FindDialog)
            FindDialog->FindDialogFind();
    });
    connect(replace1, &QAction::triggered, this, [this, editor] {
        if (!ReplaceDialog)
            ReplaceDialog = new QvReplaceDialog(editor, this);
        // Placed with its right edge at the editor's top-right corner.
        ReplaceDialog->move(editor->mapToGlobal(editor->rect().topRight()) - QPoint(ReplaceDialog->width(), 0));
        ReplaceDialog->show();
    });
    // EditorMouseDown: where the caret stands.
    class CaretStatus : public QObject {
    public:
        CaretStatus(QTextEdit* editor, QStatusBar* status) : QObject(editor), editor_(editor), status_(status) {}
        // Returns false so the editor still handles the release. Line and column are 1-based: a
        // caret at the very start shows 1 and 1.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonRelease) {
                const QTextCursor c = editor_->textCursor();
                status_->showMessage(QvTextFind::caretStatus(c.blockNumber() + 1, c.positionInBlock() + 1,
                                                             editor_->toPlainText().size()));
            }
            return false;
        }

    private:
        QTextEdit* editor_;
        QStatusBar* status_;
    };
    // The filter's parent is the editor, so it goes with the editor.
    editor->viewport()->installEventFilter(new CaretStatus(editor, ui.sbMain));
}

// The utility page's word wrap.
void TfMain::setupTextEditors() {
    // Inserted just before the editor when its parent's layout is a box layout; otherwise it stays
    // an unplaced child.
    auto* chkWW = new QCheckBox(QStringLiteral("Word Wrap"), ui.reDebugUtil->parentWidget());
    chkWW->setObjectName(QStringLiteral("chkWW"));
    if (auto* layout = qobject_cast<QBoxLayout*>(ui.reDebugUtil->parentWidget()->layout()))
        layout->insertWidget(layout->indexOf(ui.reDebugUtil), chkWW);
    // The box starts in step with the editor's current wrap mode.
    chkWW->setChecked(ui.reDebugUtil->lineWrapMode() != QTextEdit::NoWrap);
    connect(chkWW, &QCheckBox::toggled, this, [this](bool wrap) {
        ui.reDebugUtil->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    });
}

void TfMain::setupReportsPart() {
    trace(QStringLiteral("before setup empty html file"));
    XmlPathDelim = Settings().GetXMLPathDelim();
    trace(QStringLiteral("before init report list"));
    reportsPart_ = new QvReportsPart(*frame_, Document(), Settings(), program_.settingsPath(), this);
    trace(QStringLiteral("after init report list"));
    // Runs after the reports part exists, because that part registers the QvReportView that the
    // find commands attach to.
    setupReportFind(*frame_->find<QvReportView>());
}

void TfMain::makeHeaders() {
    // The document makes the headers; the working cardinality flag starts as the setting.
    program_.makeDocument();
    // Hooked right after the document is made, before any part uses it.
    hookDocument();
    makeDataLinksPart();
    makeEditorParts();
    makeTreeParts();
    new QvReviewsPart(*frame_, Document(), Settings(), *program_.reviewsStore(), QvProgramSwitches::program(),
                      *profilePage().lrevEgg, this);
    new QvDiagramsPart(*frame_, Document(), Settings(), program_.settingsPath(), this);
    // Made after the document, because it binds to the document's message tree.
    msgBinder_ = std::make_unique<QvTreeViewBinder>(ui.tvMsg, program_.document()->MsgTree);
    bindProfileTree();
    ElementEditors = {ui.ebName, ui.cbET, ui.cbOT, ui.ckRep, ui.seQuant, ui.sePos, ui.ckPrim,
                      ui.ckUse,  ui.cbDT, ui.ebLen, ui.ebTable, ui.ebDLink, ui.seQuantMin};
    makeSendingPart();
}

void TfMain::makeDataLinksPart() {
    const QvDataLinksPartContext context{Document(), program_.dataLinks(), QVNDB(), Ini(), program_.programFolder(),
                                         [this] { program_.refreshConstants(); }};
    dataLinksPart_ = new QvDataLinksPart(*frame_, context, {ui.tsDef, ui.ebDLink, ui.ebExample, ui.rgConf}, this);
    // The Data Sources page follows the profile page, ahead of the other parts' pages.
    ui.pc1->tabBar()->moveTab(ui.pc1->indexOf(dataLinksPart_->page()), ui.pc1->indexOf(ui.tsDef) + 1);
    // "Show Table" and "Code System Values" join the tree pop-up after the data links' commands.
    librariesPart_->makeTableCommands({Settings(), Ini(), program_.masterTables(), Document()});
}

void TfMain::makeTreeParts() {
    addPart_ = new QvAddPart(*frame_, Document(), Settings(), program_.activeLibraries(), Ini(), profilePage(), this);
    structurePart_ = new QvStructurePart(*frame_, Document(), program_.activeLibraries(), Settings(),
                                         QvEngine::programContext().DiscrepancyList, profilePage(), this);
    librariesPart_->addSegmentLibraryCommands({Document(), Settings(), program_.activeLibraries(), program_.masterTables()});
    librariesPart_->addLibrarySetCommands({Settings(), Ini(), program_.activeLibraries()});
    librariesPart_->addDataTypeCommands({Document(), Settings(), Ini(), program_.activeLibraries(), program_.masterTables(),
                                         QvEngine::programContext().DiscrepancyList});
    librariesPart_->makeImports({Document(), Settings(), Ini(), program_.programFolder(), program_.activeLibraries(),
                                 program_.masterTables()});
    // headerPart_ already exists, since makeEditorParts runs before makeTreeParts in makeHeaders.
    connect(structurePart_, &QvStructurePart::messageCompiled, headerPart_, &QvHeaderPart::ckQryMsgClick);
}

void TfMain::makeSendingPart() {
    const QvSendingPartContext context{*program_.document(), *program_.valueRepository(), program_.generationOptions(),
                                       Settings(), Ini(), QvProgramSwitches::program().MGenNormTabVisible};
    sendingPart_ = new QvSendingPart(*frame_, context, this);
    // servicePart_ is made after every creation step, and the action only fires once the window is
    // running.
    connect(sendingPart_->miGenTROpen(), &QAction::triggered, this, [this] { servicePart_->miValTROpenClick(); });
}

void TfMain::applyDeveloperSwitches() {
    // The program applied the switches from "QVN.ini"; the window shows what they open.
    const QvProgramSwitches& sw = QvProgramSwitches::program();
    // The utility page shows only when the program switches open it.
    ui.pc1->setTabVisible(ui.pc1->indexOf(ui.tsUtil), sw.UtilTabVisible);
    if (sw.Developer) {
        ui.ebLenMin->setVisible(true);
        ui.Label56->setVisible(true);
    }
}

void TfMain::miQVNProfileRegClick() {
    TfQVNProfReg dialog(this);
    // The current profile's id and path go to the dialog only when pages are shown and a header
    // exists.
    if (!ui.pc1->isHidden() && CurrentHeader()) {
        dialog.CurrentId = CurrentHeader()->QVNProfileID;
        dialog.CurrentPath = Document().ProfilePath;
    }
    dialog.Ini = &Ini();
    dialog.Settings = &Settings();
    // Ini and settings are set before FormCreate, which comes before the dialog runs.
    dialog.FormCreate();
    ExecDialog(&dialog);
}

void TfMain::miReviewInstProfClick() {
    TfMIProf window(this);
    window.HomeFolder = Settings().HomeDir;
    window.Ini = &Ini();
    // Adapts the window's file dialog to the four-argument form that TfMIProf expects.
    window.FileDialog = [this](const QString& caption, const QString& folder, const QString& filter, bool save) {
        FileDialogRequest request;
        request.save = save;
        request.title = caption;
        request.folder = folder;
        request.filter = filter;
        return FileDialog(request);
    };
    window.RunDialog = [this](QDialog& child) { ExecDialog(&child); };
    window.open(TfMIProf::Mode::Results);
    ExecDialog(&window);
}

void TfMain::applyFeatureSwitches() {
    QvProgramSwitches& sw = QvProgramSwitches::program();
    const QString section = QStringLiteral("HIDDEN");
    // The "HIDDEN" section feeds the feature switches; with no such section they get an empty
    // list.
    sw.ApplyFeatureSwitches(Ini().sectionExists(section) ? Ini().readSection(section) : QStringList());
    exportPart_->showSwitchedCommands(sw);
    QvEngine::programContext().RepValidDebug = sw.RepValidDebug;
    // "MINSTPROF" enables the instance-profiling commands.
    ui.miReviewInstProf->setEnabled(sw.MInstProf);
}

void TfMain::setupStatusBar() {
    ui.sbMain->setSizeGripEnabled(true);
    // With kStatusPanels = 2 this adds sbMainPanel1 and sbMainPanel2 after the status text.
    for (int i = 0; i < kStatusPanels; ++i) {
        auto* panel = new QLabel(ui.sbMain);
        panel->setObjectName(QStringLiteral("sbMainPanel%1").arg(i + 1));
        panel->setMinimumWidth(120);
        ui.sbMain->addPermanentWidget(panel);
        statusPanels_.append(panel);
    }
    // The progress bar comes after the panels and stays hidden until used.
    pbMain_ = new QProgressBar(ui.sbMain);
    pbMain_->setObjectName(QStringLiteral("pbMain"));
    pbMain_->setMaximumWidth(200);
    pbMain_->setVisible(false);
    ui.sbMain->addPermanentWidget(pbMain_);
}

QLabel* TfMain::StatusPanel(int index) const {
    // 1-based: StatusPanel(1) is the first panel; 0, or anything above the count, gives null.
    return index >= 1 && index <= statusPanels_.size() ? statusPanels_.at(index - 1) : nullptr;
}

void TfMain::setupMenus() {
    // Exit closes the window, so it goes through closeEvent and its save question.
    connect(ui.MainExit, &QAction::triggered, this, &QWidget::close);
    miQVNProfileReg = ui.Tools->addAction(QStringLiteral("QVN Profile Registry"), this, &TfMain::miQVNProfileRegClick);
    miQVNProfileReg->setObjectName(QStringLiteral("miQVNProfileReg"));
    connect(ui.miReviewInstProf, &QAction::triggered, this, &TfMain::miReviewInstProfClick);
    connect(ui.ClearMRUList1, &QAction::triggered, this, &TfMain::ClearMRUList1Click);
    setupOptionsAction();
    setupDocumentActions();
}

// ---- first showing and activation -----------------------------------------------------------------

void TfMain::showEvent(QShowEvent* event) {
    // Qt calls showEvent on every showing; RunFirstShowSteps runs its work only once.
    QMainWindow::showEvent(event);
    RunFirstShowSteps();
}

void TfMain::RunFirstShowSteps() {
    if (shownOnce_ || terminated_)
        return;
    // Set before the steps, so a failing step is not retried on the next showing.
    shownOnce_ = true;
    try {
        firstShowSteps();
    } catch (const std::exception& e) {
        const QString message = messageOf(e);
        if (QvDebugLog::enabled()) {
            try {
                DebugLog(QStringLiteral("*** ERROR: ") + message);
            } catch (const QvIoError&) {
                // The log may be what failed; the message below still tells the user.
            }
        }
        // A failure here is reported and the window stays open.
        QvPrompter::current().showMessage(QStringLiteral("The following error occured upon QVN activation: ") + message);
    }
}

void TfMain::firstShowSteps() {
    trace(QStringLiteral("-------------- Main form OnShow --------------"));
    checkVersion();
    // The path label floats beside the tree, over the element editors: out of the page's layout.
    ui.vlDef->removeWidget(ui.lbTreePath);
    ui.lbTreePath->setParent(ui.tsDef);
    ui.lbTreePath->hide();

    // Unset font settings take the window's own font, so the values stored are never empty or
    // zero.
    if (Settings().FontName.isEmpty())
        Settings().FontName = font().family();
    if (Settings().FontSize == 0)
        Settings().FontSize = font().pointSize();
    ChosenFontName = Settings().FontName;
    ChosenFontSize = Settings().FontSize;
    const auto applyFont = [this](QWidget* form) {
        ApplyFormFont(form, Settings().FontName, Settings().FontSize, Settings().ScaleForm);
    };
    applyFont(this);
    // Other forms get the same font through this applier; the destructor clears it.
    QvFormFont::setApplier(applyFont);

    trace(QStringLiteral("before get db aliases"));
    // The data sources of the Data Sources page; the import pages copy the aliases when first shown.
    dataLinksPart_->fillDataSources();

    ui.pc1->setCurrentWidget(ui.tsDef);
    // The Help tab starts hidden; the help page loads only if its file is found.
    ui.pc1->setTabVisible(ui.pc1->indexOf(ui.tsHelp), false);

    trace(QStringLiteral("before call IE5 Navigate for Help page"));
    const QString help = QvPaths::findNoCase(Settings().HomeDir, QStringLiteral("Help/default.htm"));
    if (QFileInfo(help).isFile())
        ui.wbHelp->setSource(QUrl::fromLocalFile(help));

    // The profile opens after the fonts and help are set up, so its pages show in the chosen font.
    openCommandLineProfile();
    applyEditorWordWrap();
    reportEditor()->setCurrentFont(QApplication::font());
}

void TfMain::checkVersion() {
    const QString version = Settings().GetVersion();
    // With an unchanged version, nothing happens. Otherwise the old label is kept for
    // FormActivate's message and the default URLs are reset.
    if (version == ui.lblQVNVer->text())
        return;
    PreviousVersion = ui.lblQVNVer->text();
    QStringList replaced;
    ResetDefaultUrls(Settings(), replaced);
    ui.lblQVNVer->setText(version);
    // RetiredPaths is set only when some path was replaced; FormActivate then reports it once.
    if (replaced.isEmpty())
        return;
    RetiredPaths = replaced;
    QvFiles::writeTextLines(Settings().ProjectDir + kRetiredPathsFile, replaced);
}

void TfMain::openCommandLineProfile() {
    // "/p" first, else "/sf"; the switch leaves the command line here.
    CommandLineProfile = CommandLine.TakeProfileToOpen(Settings().HomeDir, program_.startFolder());
    if (!CommandLineProfile)
        return;
    const QvProfileOpenRequest& request = *CommandLineProfile;
    Document().ProfilePath = request.path;
    // A "/p" profile opens with the request's batch flag and is not recorded as recently used. The
    // other source joins the recently-used list and opens with the busy indicator on.
    if (request.source == QvProfileOpenRequest::Source::ProfileSwitch) {
        OpenProfilePath(request.path, request.batch);
        return;
    }
    QvPrompter::current().setBusy(true);
    AddToMru(request.path);
    OpenProfilePath(request.path, false);
    QvPrompter::current().setBusy(false);
}

void TfMain::applyEditorWordWrap() {
    const bool wrap = Settings().EditorWordWrap;
    // The three memos share the editors' word-wrap setting. The horizontal scroll bar shows only
    // when they don't wrap.
    for (QPlainTextEdit* memo : {ui.memHL7, ui.memImp, ui.memPred}) {
        memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    }
}

void TfMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Activation changes come when the window gains and loses focus; only gaining, on a live
    // window, runs FormActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !terminated_)
        FormActivate();
}

void TfMain::FormActivate() {
    trace(QStringLiteral("before form Activate"));
    if (!Settings().AltBkgPic.isEmpty() && QFileInfo(Settings().AltBkgPic).isFile())
        SetAltBackgroundPicture(Settings().AltBkgPic);
    trace(QStringLiteral("after form Activate"));
    // The message shows once: both values are reset right after.
    if (RetiredPaths) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        QString text = QStringLiteral("An QVN Version update from \"v%1\" to \"v%2\" has been detected.\r").arg(PreviousVersion, Settings().GetVersion()) +
                       QStringLiteral("Some or all of the Directory Options (Maint\\Options Directories tab) have\r") +
                       QStringLiteral("been changed for this release. The previous ones have been saved to the text file: \r\t") +
                       kRetiredPathsFile + QStringLiteral("\r\rPaths/Urls replaced:\r");
        for (const QString& line : *RetiredPaths)
            text += line + QStringLiteral("\r\n");
        prompter.showMessage(text);
        RetiredPaths.reset();
        PreviousVersion.clear();
    }
    update();
}

void TfMain::SetAltBackgroundPicture(const QString& file) {
    // An empty path or an unreadable file gives a null picture, which brings back the standard
    // picture.
    const QPixmap picture = file.isEmpty() ? QPixmap() : QPixmap(file);
    if (!picture.isNull()) {
        ui.ImageMainAlt->setPixmap(picture);
        ui.ImageMainAlt->setScaledContents(true);
        ui.ImageMainAlt->show();
        ui.ImageMain->hide();
        return;
    }
    ui.ImageMainAlt->clear();
    ui.ImageMainAlt->setScaledContents(false);
    ui.ImageMainAlt->hide();
    ui.ImageMain->show();
}

// ---- recently-used list and structure lists -------------------------------------------------------

void TfMain::AddToMru(const QString& path) {
    // When addToMruList reports no change, the menu stays as it is.
    if (!QvMenus::addToMruList(Lists.MruList, path, Settings().MRUSize))
        return;
    // Copied first, because ClearMRUList1Click empties the list along with the menu items.
    const QStringList list = Lists.MruList;
    ClearMRUList1Click();
    Lists.MruList = list;
    BuildMruMenu();
}

void TfMain::BuildMruMenu() {
    ::BuildMruMenu(ui.mnuFile, MruMenuBase, Lists.MruList, Settings().MRUSize,
                   [this](QAction* item) { connect(item, &QAction::triggered, this, &TfMain::miMRUClick); });
}

void TfMain::ClearMRUList1Click() {
    Lists.MruList.clear();
    QvMenus::clearMruMenu(ui.mnuFile, MruMenuBase);
}

void TfMain::BuildStructureListMenu() {
    // The store checked is the one in use, or the default store when none is in use.
    QvMenus::buildStructureListMenu(ui.miChngSTLst, Settings().StructStoreList, Settings().CurrentStructStore.isEmpty()
                                                                                   ? Settings().StructStoreDefault
                                                                                   : Settings().CurrentStructStore,
                                    [this](QAction* item) { connect(item, &QAction::triggered, this, &TfMain::miStLstClick); });
}

void TfMain::SelectStructureList(const QString& name) {
    QStringList entries;
    Settings().LoadMsgStructures(program_.settingsPath(), name, entries);
    ActiveStructList = entries;
    Settings().CurrentStructStore = name;
    QvMenus::fillStructureMenu(ui.miMsgStruct, entries, [this](QAction* item) { connect(item, &QAction::triggered, this, &TfMain::miSLClick); });
    // A Qt submenu cannot also be a command: the selection dialog is its first item.
    QAction* const first = ui.miMsgStruct->actions().isEmpty() ? nullptr : ui.miMsgStruct->actions().first();
    auto* select = new QAction(QStringLiteral("Select Msg Structure..."), ui.miMsgStruct);
    select->setObjectName(QStringLiteral("miMsgStructSel"));
    connect(select, &QAction::triggered, this, &TfMain::miMsgStructClick);
    // With an empty menu, first is null and insertAction appends, so the select item still comes
    // first.
    ui.miMsgStruct->insertAction(first, select);
    ui.miMsgStruct->insertSeparator(first);
    // Only items whose data is name are checked here.
    for (QAction* item : ui.miChngSTLst->actions())
        if (item->data().toString() == name)
            item->setChecked(true);
}

void TfMain::connectStructurePage(QvMsgStructsPage* page) {
    page->document = &Document();
    page->selectLibraries = [this] { return frame_->find<QvLibrarySelection>()->select(); };
    connect(page, &QvMsgStructsPage::structureMenuChanged, this, [this](const QString& name) {
        SelectStructureList(name);
        ui.miMsgStruct->setEnabled(true);
    });
    // The menu of stores checks the default store, whichever store is in use.
    connect(page, &QvMsgStructsPage::storeMenuChanged, this, [this] {
        QvMenus::buildStructureListMenu(ui.miChngSTLst, Settings().StructStoreList, Settings().StructStoreDefault,
                                        [this](QAction* item) { connect(item, &QAction::triggered, this, &TfMain::miStLstClick); });
        ui.miChngSTLst->setEnabled(true);
    });
    QvProfileGenerator::Hooks& hooks = page->generatorHooks;
    // The generator learns from DocClosed whether the new document replaced the old one.
    hooks.closeAndNew = [this] {
        NewDocExecute();
        return DocClosed;
    };
    // The name box takes the whole profile name: a save copies the boxes into the header.
    hooks.headerFilled = [this](const TMsgStats& header) {
        ui.ebSpecname->setText(header.SpecName);
        ui.ebMT->setText(header.MsgType);
        ui.ebET->setText(header.EventType);
        ui.ebEDesc->setText(header.EventDesc);
        ui.ebStruct->setText(header.MsgStruct);
        ui.ebVer->setText(header.Version);
        ui.ebSver->setText(header.SpecVersion);
        ui.ebOrg->setText(header.OrgName);
    };
    // Saves to the given path with false as the second argument.
    hooks.saveProfile = [this](const QString& path) { return SaveProfile(path, false); };
    hooks.reportText = [this](const QStringList& lines) {
        reportEditor()->setPlainText(lines.join(u'\n'));
    };
}

void TfMain::miStLstClick() {
    // The store's name is in the triggering action's data.
    if (auto* item = qobject_cast<QAction*>(sender()))
        SelectStructureList(item->data().toString());
}

void TfMain::SaveProgramSettings() { program_.saveSettings(); }

// ---- tray, session end, other windows ---------------------------------------------------------------

void TfMain::ShowInTray(int mode, QMenu* menu) {
    // BatchMode is set on entering the tray, so closeQuery no longer asks about saving.
    BatchMode = true;
    tray_.enter(mode, menu);
    hide();
}

void TfMain::RemoveTrayIcon() { tray_.remove(); }

void TfMain::onCommitDataRequest(QSessionManager& manager) {
    // The session may always end; it then closes the window as if the user did. Asking the save
    // question needs the session manager's leave to interact.
    if (!QueryEndSession())
        manager.cancel();
    manager.allowsInteraction();
    EndSession(true);
}

void TfMain::EndSession(bool ending) {
    // Only an ending session closes the window, through closeEvent.
    if (ending)
        close();
}

void TfMain::SetIntRevWindow(QWidget* window) {
    // Guarded by the destroyed connection, which also trims the document-set list.
    IntRevWindow = window;
    if (window)
        connect(window, &QObject::destroyed, this, &TfMain::onIntRevWindowDestroyed);
}

void TfMain::onIntRevWindowDestroyed() {
    IntRevWindow.clear();
    // The internal-review window put its note kind first in the working document-set list.
    QStringList entries = QvText::fromCommaText(Settings().DocSetListInUse);
    // An empty list stays empty.
    if (!entries.isEmpty())
        entries.removeFirst();
    Settings().DocSetListInUse = QvText::commaText(entries);
}

void TfMain::ResetProgressAndStatus() {
    if (pbMain_) {
        pbMain_->setValue(0);
        pbMain_->setVisible(false);
    }
    ui.sbMain->clearMessage();
}

// ---- closing and destruction ----------------------------------------------------------------------

void TfMain::closeEvent(QCloseEvent* event) {
    // Closing is set by shutDown, so a close after that, or on a terminated window, is accepted
    // without a question.
    if (Closing || terminated_) {
        event->accept();
        return;
    }
    if (!closeQuery()) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
    // Emitted only after a close that passed the query and ran the shut-down.
    Q_EMIT closed();
}

bool TfMain::closeQuery() {
    // A refusing guard leaves everything as it was, the snapshot file included.
    if (!frame_->mayDiscardDocument())
        return false;
    if (!Settings().ValidationSnapshotFile.isEmpty()) {
        QFile::remove(Settings().ValidationSnapshotFile);
        Settings().ValidationSnapshotFile.clear();
    }
    if (batchSelection())
        editPart_->LeaveBatchSelection();
    // No question in batch mode or when Save is disabled, that is, when there is nothing to save.
    if (BatchMode || !ui.tbSave->isEnabled())
        return true;
    switch (QvPrompter::current().messageDialog(QStringLiteral("Save specification before exiting?"),
                                                 QvPrompter::Kind::Confirmation, QvPrompter::Buttons::YesNoCancel)) {
    case QvPrompter::Answer::Yes:
        SaveCurrentProfile();
        // A save that fails or is cancelled leaves Save enabled, so the close is refused.
        return !ui.tbSave->isEnabled();
    case QvPrompter::Answer::No:
        return true;
    default:
        return false;
    }
}

void TfMain::shutDown() {
    // Save is disabled first, so nothing later asks about saving.
    ui.tbSave->setEnabled(false);
    program_.shutDown();
    // A recording generation session writes its "Parameters.txt"; the MLLP client stops.
    if (sendingPart_)
        sendingPart_->mainWindowClosing();
    Closing = true;
    try {
        // An I/O error skips the remaining form saves and is shown to the user.
        fsQVN_->Save();
        if (fsDocView_)
            fsDocView_->Save();
        if (fsRemedList_)
            fsRemedList_->Save();
    } catch (const QvIoError& e) {
        QvPrompter::current().showMessage(e.message());
    }
}

TfDocView* TfMain::DocViewer() {
    // Made on first use, with its size and state restored from the ini file at that point.
    if (!docView_) {
        docView_ = new TfDocView(this);
        fsDocView_ = std::make_unique<QvFormStorage>(Ini(), docView_, QStringLiteral("fDocView\\"),
                                                     QvFormStorage::Keep::Size | QvFormStorage::Keep::State, QStringList());
        fsDocView_->Restore();
    }
    return docView_;
}

void TfMain::ShowDocument(int kind, const QString& path) {
    TfDocView* viewer = DocViewer();
    viewer->setAddress(path);
    viewer->setMode(kind);
    viewer->show();
}

TfRemedList* TfMain::RemedList() {
    if (!remedList_) {
        remedList_ = new TfRemedList(QvEngine::programContext().DiscrepancyList, this);
        // Selecting a node in the list selects it in the profile tree and shows its details.
        remedList_->ShowProfileNode = [this](QvTreeNode* node) {
            program_.document()->MsgTree.setSelected(node);
            ShowElementDetails(node);
        };
        // Gives null when no capture access is registered with the frame.
        remedList_->ParseTree = [this]() -> QvTree* {
            QvCaptureAccess* capture = Frame().find<QvCaptureAccess>();
            return capture ? &capture->captureTree() : nullptr;
        };
        remedList_->InternalReview = [this] { return !IntRevWindow.isNull(); };
        remedList_->PrintList = [](QListWidget* list, QPrinter& printer) { return PrintListBox(list, printer); };
        fsRemedList_ = std::make_unique<QvFormStorage>(
            Ini(), remedList_, QStringLiteral("fRemedList\\"), QvFormStorage::Keep::Size | QvFormStorage::Keep::State,
            QStringList{QStringLiteral("ckShowWarn.Checked"), QStringLiteral("sbSort.Caption")});
        fsRemedList_->Restore();
    }
    return remedList_;
}

// A running modal window (the validation service's) lets only its own windows take input: the list
// opened from it is its window until it hides, then the main window's again.
void TfMain::lendToModalWindow(QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    // Nothing to do when no modal window runs, when window is the modal one, or when it is already
    // under it.
    if (!modal || modal == window || window->parentWidget() == modal)
        return;
    moveWindowUnder(window, modal);
    // The filter watches the modal window. A guarded pointer skips the move back if the list has
    // already been destroyed.
    modal->installEventFilter(new QvEventFilter(modal, [this, lent = QPointer<QWidget>(window)](QEvent* event) {
        if (event->type() == QEvent::Hide && lent)
            moveWindowUnder(lent, this);
        return false;
    }));
}

void TfMain::showRemediationWindow() {
    TfRemedList* window = RemedList();
    lendToModalWindow(window);
    // Shown already: showing again would not rebuild it.
    if (window->isVisible())
        window->FormShow();
    else
        window->show();
    window->raise();
}

TfMain::~TfMain() {
    // The parts withdraw their services from the frame, so they go before it; the service part's
    // windows close through the capture tab, so it goes while the tab is here.
    delete servicePart_;
    delete comparePart_;
    delete capturePart_;
    delete notesPart_;
    delete conformancePart_;
    delete headerPart_;
    delete editPart_;
    delete treePart_;
    delete addPart_;
    delete structurePart_;
    delete librariesPart_;
    // Cleared so that forms shown later don't call back into a destroyed window.
    QvFormFont::setApplier({});
    // The widgets go after this object's members: their focus and page changes on the way out must
    // not reach handlers that read the members.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(ui.pc1, nullptr, this, nullptr);
    // The tree views' event handlers are emptied so they can't call into members that are going.
    ui.tvMsg->events = {};
    ui.tvNoNS->events = {};
    utilBinder_.reset();
    msgBinder_.reset();
    // The part's trees point into the profile: it goes while the profile is here.
    delete sendingPart_;
    sendingPart_ = nullptr;
    // The observer unhooks itself from the document's tree, so it goes first.
    treeAdditions_.reset();
    // The part's page and data-link window show the data links' trees: they go before them.
    delete dataLinksPart_;
    dataLinksPart_ = nullptr;
    // The document's hooks call this window; a program that outlives it keeps a quiet document.
    if (QvProfileDocument* document = program_.document())
        document->hooks = {};
    if (!Closing) {
        // Never closed (creation failed, or a test let it go): the shared working copy must not
        // stay open on a file of this instance.
        QvMasterTables::program().storage.reset();
    }
    // An owned program is released last, after every part that refers to it; a borrowed one is
    // left alone.
    ownProgram_.reset();
    // Cleared only if Instance() still points at this window.
    if (g_main == this)
        g_main = nullptr;
}
