/*
 * Builds the capture page's widgets and ties them to a capture service (service_), which parses
 * the message text, owns the capture and shadow trees, and runs validation and specification
 * derivation. The window supplies state and actions through callback members (ProfileTree, Header,
 * Settings, ShowCaptureTab, RunDialog and others), and most of them are tested before use, so the
 * tab still works with any of them unset. prepareService copies the current profile, header,
 * consolidation choice and settings into the service before each parse, validation and derivation.
 * Two binders mirror the service's trees in tvParse and tvPShad. The event filter turns raw mouse
 * and focus events on the text box, parse tree, label and log button into the handlers below.
 */
#include "messaging/capture/ui/QvCaptureTab.h"

#include "engine/validation/QvEngineContext.h"
#include "engine/validation/ValidationFindings.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/ui/TfLibRem.h"
#include "messaging/capture/ui/QvFindingLineData.h"
#include "messaging/capture/ui/TfFixVaries.h"
#include "messaging/capture/ui/TfMsgParams.h"
#include "messaging/capture/ui/TfRound.h"
#include "model/element/ElementPaths.h"
#include "model/element/ModelRecords.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The caption and object name are read as UTF-8, and the parent owns the new button, so callers
// never delete it.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    return b;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromUtf8(name));
    return c;
}

// Both the visible parse tree and the hidden shadow tree use this read-only view with no header.
QTreeView* captureTreeView(QWidget* parent, const char* name) {
    auto* view = new QTreeView(parent);
    view->setObjectName(QString::fromUtf8(name));
    view->setHeaderHidden(true);
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

}  // namespace

// The controls must exist before the binders, which take tvParse and tvPShad. The service's two
// callbacks route findings into the editor and the navigation log. ShowNavLog is tested when it is
// called, so the window may set it after construction.
QvCaptureTab::QvCaptureTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CaptureTab"));
    buildControls();
    parseBinder_ = std::make_unique<QvTreeViewBinder>(tvParse, service_.CaptureTree());
    shadowBinder_ = std::make_unique<QvTreeViewBinder>(tvPShad, service_.ShadowTree());
    // A node selected through the binder reaches tvParseChange, which shows the profile node bound
    // to it.
    connect(parseBinder_.get(), &QvTreeViewBinder::nodeSelected, this, &QvCaptureTab::tvParseChange);
    service_.FillDiscrepancyEditor = [this](const QvFindingList& list) { FillDiscrepancyEditor(list); };
    service_.ShowNavLog = [this](const QString& title, const QString& text) {
        if (ShowNavLog)
            ShowNavLog(title, text);
    };
}

QvCaptureTab::~QvCaptureTab() {
    // The binders go before the trees they watch.
    parseBinder_.reset();
    shadowBinder_.reset();
}

// memMsg and its viewport both get the filter: focus-out arrives at the widget, while mouse
// presses arrive at its viewport.
void QvCaptureTab::buildControls() {
    memMsg = new QPlainTextEdit(this);
    memMsg->setObjectName(QStringLiteral("memMsg"));
    memMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
    memMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMsg->installEventFilter(this);
    memMsg->viewport()->installEventFilter(this);

    auto* rgMsgFormat = new QGroupBox(QStringLiteral("Msg Format"), this);
    rgMsgFormat->setObjectName(QStringLiteral("rgMsgFormat"));
    rbER7 = new QRadioButton(QStringLiteral("ER7"), rgMsgFormat);
    rbXML = new QRadioButton(QStringLiteral("XML"), rgMsgFormat);
    // ER7 is only the starting choice. Loading a file and parsing both set the radio buttons from
    // what they find.
    rbER7->setChecked(true);
    auto* formatLayout = new QHBoxLayout(rgMsgFormat);
    formatLayout->addWidget(rbER7);
    formatLayout->addWidget(rbXML);

    Label25 = new QLabel(QStringLiteral("Message Parse Tree:"), this);
    Label25->setObjectName(QStringLiteral("Label25"));
    Label25->installEventFilter(this);
    tvParse = captureTreeView(this, "tvParse");
    // Mouse tracking lets MouseMove reach the filter without a button held, which the floating
    // path label needs.
    tvParse->setMouseTracking(true);
    tvParse->viewport()->installEventFilter(this);
    tvParse->setContextMenuPolicy(Qt::CustomContextMenu);
    tvPShad = captureTreeView(this, "tvPShad");
    // The shadow tree stays hidden until Label25MouseDown toggles it.
    tvPShad->hide();
    pmTVParse = new QMenu(this);
    pmTVParse->setObjectName(QStringLiteral("pmTVParse"));
    QAction* position = pmTVParse->addAction(QStringLiteral("Position"));
    position->setObjectName(QStringLiteral("mitvParsePosition"));
    connect(position, &QAction::triggered, this, &QvCaptureTab::pmTVParsePopup);
    connect(tvParse, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTVParse->popup(tvParse->viewport()->mapToGlobal(pos)); });
    // A selected node whose branch collapses would stay selected while hidden, so its selection is
    // dropped.
    connect(tvParse, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (QvTreeItemModel::nodeAt(index) == SelectedParseNode())
            service_.CaptureTree().setSelected(nullptr);
    });
    connect(tvParse, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { tvParseDblClick(QvTreeItemModel::nodeAt(index)); });
    // lbCapPath is a child of the tab but is in no layout. tvParseMouseMove sizes it, places it by
    // hand and shows it.
    lbCapPath = new QLabel(this);
    lbCapPath->setObjectName(QStringLiteral("lbCapPath"));
    lbCapPath->setFrameShape(QFrame::Box);
    lbCapPath->setAutoFillBackground(true);
    lbCapPath->hide();

    auto* structLabel = new QLabel(QStringLiteral("Derived Message Structure"), this);
    memStruct = new QPlainTextEdit(this);
    memStruct->setObjectName(QStringLiteral("memStruct"));
    memStruct->setMaximumHeight(60);
    eMT = new QLineEdit(this);
    eMT->setObjectName(QStringLiteral("eMT"));
    eET = new QLineEdit(this);
    eET->setObjectName(QStringLiteral("eET"));

    chkCons = checkBox(this, "chkCons", "Consolidate Repeat Segments");
    chkIgnoreRepFld = checkBox(this, "chkIgnoreRepFld", "Ignore Replicate Fields");
    sbGetMsg = button(this, "sbGetMsg", "Get Message File");
    sbParse = button(this, "sbParse", "Parse Message");
    sbClear = button(this, "sbClear", "Clear Message");
    sbViewSep = button(this, "sbViewSep", "View Separators");
    sbViewMC = button(this, "sbViewMC", "View Msg Characteristics");
    sbValidate = button(this, "sbValidate", "Validate to Spec");
    chkExVal = checkBox(this, "chkExVal", "Capture Example Vals");
    sbDisc = button(this, "sbDisc", "Discrepancy Log");
    // With no context menu on this button, a right click does nothing by itself. The filter turns
    // its right-button release into the reports command.
    sbDisc->setContextMenuPolicy(Qt::PreventContextMenu);
    sbDisc->installEventFilter(this);
    sbDeriveSpec = button(this, "sbDeriveSpec", "Derive Specification");
    chkREx = checkBox(this, "chkREx", "Ex Val = Required");
    chkAutoLen = checkBox(this, "chkAutoLen", "Adjust Length");
    chkImplement = checkBox(this, "chkImplement", "Make Implementable");
    // These stay disabled until there is text or a parsed message. enableParse, parseText and the
    // commands turn them on.
    for (QWidget* w : std::initializer_list<QWidget*>{sbParse, chkCons, sbViewSep, sbViewMC, sbValidate, sbDisc,
                                                      sbDeriveSpec})
        w->setEnabled(false);

    auto* commands = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{sbGetMsg, sbParse, sbClear, sbViewSep, sbViewMC, rgMsgFormat,
                                                      chkIgnoreRepFld})
        commands->addWidget(w);
    commands->addStretch();
    auto* validation = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{sbValidate, chkExVal, sbDisc, sbDeriveSpec, chkREx, chkAutoLen,
                                                      chkImplement})
        validation->addWidget(w);
    validation->addStretch();
    auto* type = new QHBoxLayout;
    type->addWidget(new QLabel(QStringLiteral("Msg Type"), this));
    type->addWidget(eMT);
    type->addWidget(new QLabel(QStringLiteral("Event"), this));
    type->addWidget(eET);
    type->addWidget(chkCons);
    type->addStretch();
    auto* trees = new QHBoxLayout;
    trees->addWidget(tvParse, 2);
    trees->addWidget(tvPShad, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(commands);
    layout->addWidget(memMsg, 3);
    layout->addWidget(Label25);
    layout->addLayout(trees, 3);
    layout->addWidget(structLabel);
    layout->addWidget(memStruct);
    layout->addLayout(type);
    layout->addLayout(validation);

    connect(sbGetMsg, &QPushButton::clicked, this, &QvCaptureTab::sbGetMsgClick);
    connect(sbParse, &QPushButton::clicked, this, &QvCaptureTab::sbParseClick);
    connect(sbClear, &QPushButton::clicked, this, &QvCaptureTab::sbClearClick);
    connect(sbViewSep, &QPushButton::clicked, this, &QvCaptureTab::sbViewSepClick);
    connect(sbViewMC, &QPushButton::clicked, this, &QvCaptureTab::sbViewMCClick);
    connect(sbValidate, &QPushButton::clicked, this, &QvCaptureTab::sbValidateClick);
    connect(sbDeriveSpec, &QPushButton::clicked, this, &QvCaptureTab::sbDeriveSpecClick);
    // Left clicks come through clicked() and right releases through the filter. Both end in
    // sbDiscMouseUp with their button.
    connect(sbDisc, &QPushButton::clicked, this, [this] { sbDiscMouseUp(Qt::LeftButton); });
    connect(chkCons, &QCheckBox::clicked, this, &QvCaptureTab::chkConsClick);
    // Each edit recomputes whether Parse and Consolidate are offered.
    connect(memMsg, &QPlainTextEdit::textChanged, this, &QvCaptureTab::memMsgChange);
}

// ---- helpers ------------------------------------------------------------------------------------

QStringList QvCaptureTab::textLines() const {
    // Each text block is one line of the box. An empty box still has one block, so it yields a
    // single empty string.
    QStringList lines;
    for (QTextBlock block = memMsg->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

bool QvCaptureTab::xmlFormat() const { return rbXML->isChecked(); }

// The selection lives in the service's capture tree, not in the view, so code that sets it there
// moves the view's highlight too.
QvTreeNode* QvCaptureTab::SelectedParseNode() const { return service_.CaptureTree().selected(); }

// Runs before each parse, validation and derivation, so a profile opened since the last command is
// used. Without Settings, only the tree, header and consolidation are refreshed, and the options
// and branch files keep their earlier values. A header's table setting overrides the table path
// taken from the settings.
void QvCaptureTab::prepareService() {
    service_.ProfileTree = ProfileTree ? ProfileTree() : nullptr;
    service_.Header = Header ? Header() : nullptr;
    service_.Consolidated = chkCons->isChecked();
    if (!Settings)
        return;
    const QvEngineContext& context = QvEngine::context();
    service_.Options = QvWalkOptions::fromSettings(*Settings);
    service_.BranchFiles = QvBranchFiles::fromSettings(*Settings, context.RepValidDebug);
    if (service_.Header)
        service_.BranchFiles.tables = service_.Header->HL7TableStg;
    service_.NavSegTree = context.TraceSegmentWalk;
    service_.NavLogPath = QvFindings::navLogPath(Settings->HomeDir);
}

// isEmpty is false for any character, so a box holding only spaces or newlines still enables
// Parse.
void QvCaptureTab::enableParse() {
    const bool hasLines = !memMsg->document()->isEmpty();
    sbParse->setEnabled(hasLines);
    chkCons->setEnabled(hasLines);
}

// Walks the profile tree from first() along next() and returns the node whose element was bound to
// this capture node by the last walk. It returns null when there is no profile, no node, or no
// binding.
QvTreeNode* QvCaptureTab::boundProfileNode(const QvTreeNode* captureNode) const {
    QvTree* profile = ProfileTree ? ProfileTree() : nullptr;
    if (!profile || !captureNode)
        return nullptr;
    for (QvTreeNode* node = profile->first(); node; node = node->next()) {
        const TMsgElement* element = TMsgElement::Of(node);
        if (element && element->CapTreeNode() == captureNode)
            return node;
    }
    return nullptr;
}

// ---- commands -----------------------------------------------------------------------------------

void QvCaptureTab::CaptureExternalMessage1Click() {
    // A new document comes first, so the captured message is taken against a fresh profile before
    // the page is shown.
    if (NewDocument)
        NewDocument();
    if (ShowCaptureTab)
        ShowCaptureTab();
    memMsg->setFocus();
}

void QvCaptureTab::sbGetMsgClick() {
    // An AskMessageFile callback replaces the file dialog when it is set. An empty path means the
    // user cancelled, and nothing is loaded.
    const QString path = AskMessageFile
                             ? AskMessageFile()
                             : QFileDialog::getOpenFileName(
                                   this, QString(), QString(),
                                   QStringLiteral("Text (*.txt);;XML (*.xml);;All Files(*.*) (*)"));
    if (!path.isEmpty())
        LoadMessageFile(path);
}

void QvCaptureTab::LoadMessageFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened leaves the box as it was.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const QFileInfo info(path);
    // The format comes only from the suffix, ignoring case: "adt.XML" is XML, while "adt.txt" or a
    // name with no suffix is ER7.
    const bool xml = info.suffix().compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0;
    // An ER7 file is read as messages are (Latin-1 unless MSH-18 names UTF-8, segments ending at
    // CR, LF or CR LF); an XML file is UTF-8 text.
    memMsg->setPlainText(xml ? QvText::splitLines(QString::fromUtf8(bytes)).join(u'\n')
                             : QvMessageText::split(bytes).join(u'\n'));
    if (SetProfilePath)
        SetProfilePath(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".qvn"));
    (xml ? rbXML : rbER7)->setChecked(true);
    // setPlainText has already emitted textChanged, but the explicit call keeps the buttons right
    // even if that signal is blocked.
    enableParse();
    if (ShowCaptureTab)
        ShowCaptureTab();
}

void QvCaptureTab::memMsgChange() {
    enableParse();
    if (memMsg->document()->isEmpty())
        QvPrompter::current().setStatus(QString());
}

// Leaving the box always clears the status line, whereas an edit clears it only when the box
// becomes empty.
void QvCaptureTab::memMsgExit() {
    enableParse();
    QvPrompter::current().setStatus(QString());
}

void QvCaptureTab::sbClearClick() {
    // Clearing the box emits textChanged, so memMsgChange also disables Consolidate and clears the
    // status.
    memMsg->clear();
    memStruct->clear();
    service_.CaptureTree().clear();
    eMT->clear();
    eET->clear();
    sbViewMC->setEnabled(false);
    sbParse->setEnabled(false);
    sbDeriveSpec->setEnabled(false);
    memMsg->setFocus();
}

// Shows and parses a message handed over from outside the page, without user prompts. Blocking
// signals keeps memMsgChange from running, and CRs become line breaks, so "MSH|..\rPID|.." shows
// as two lines. With validation and a chosen tree, the service validates against that tree and
// header instead of the tab's own.
void QvCaptureTab::ShowServiceMessage(const QString& text, bool validate, QvTree* chosenTree, TMsgStats* chosenHeader) {
    // While scope lives, prompts from the parse and validation go to the quiet prompter.
    QvSilentPrompter quiet;
    QvPrompterScope scope(&quiet);
    {
        const QSignalBlocker blocker(memMsg);
        memMsg->setPlainText(QString(text).replace(u'\r', u'\n'));
    }
    enableParse();
    // Replicate fields are never ignored here. A failed parse stops before any validation.
    if (!parseText(false))
        return;
    sbValidate->setEnabled(true);
    // The chosen tree's old capture bindings are cleared first, so the walk binds it afresh to
    // this message.
    if (validate && chosenTree) {
        // The profile MSH-21 chose for this message; the tab's own stays for the user's commands.
        for (QvTreeNode* node = chosenTree->first(); node; node = node->next())
            if (TMsgElement* element = TMsgElement::Of(node))
                element->SetCapTreeNode(nullptr);
        service_.ProfileTree = chosenTree;
        service_.Header = chosenHeader;
        if (chosenHeader)
            service_.BranchFiles.tables = chosenHeader->HL7TableStg;
    }
    // Validation needs both a non-empty profile and a non-empty capture tree. Otherwise only the
    // parse is shown.
    if (validate && service_.ProfileTree && !service_.ProfileTree->isEmpty() && !service_.CaptureTree().isEmpty())
        service_.ValidateCapturedMessage();
    // prepareService points the service back at the tab's own profile and header after a chosen
    // tree was used.
    if (chosenTree)
        prepareService();
    sbDisc->setEnabled(service_.DiscrepancyLogEnabled());
}

// Also empties the type and event fields, which forgetMessage keeps.
void QvCaptureTab::ClearForService() {
    forgetMessage();
    eMT->clear();
    eET->clear();
}

void QvCaptureTab::forgetMessage() {
    {
        // Closing the profile is not the user emptying the box: the status stays.
        const QSignalBlocker blocker(memMsg);
        memMsg->clear();
    }
    enableParse();
    memStruct->clear();
    // Drops the service's capture tree and parsed message, so later commands find no message.
    service_.clear();
}

// Clears the global discrepancy list and every profile binding first, so nothing from the previous
// message survives. Returns null when the service parsed no message, leaving the structure, type
// and event fields as they were.
THLMessage* QvCaptureTab::parseText(bool ignoreReplicates) {
    QvEngine::context().DiscrepancyList.clear();
    // Every profile element forgets the capture node of the last walk.
    if (QvTree* profile = ProfileTree ? ProfileTree() : nullptr)
        for (QvTreeNode* node = profile->first(); node; node = node->next())
            if (TMsgElement* element = TMsgElement::Of(node))
                element->SetCapTreeNode(nullptr);
    prepareService();

    QStringList lines = textLines();
    bool xml = false;
    // The service reports through xml which format it found. It may also rewrite lines.
    service_.parse(lines, ignoreReplicates, xml);
    (xml ? rbXML : rbER7)->setChecked(true);
    // The box is rewritten only when the lines changed, because setPlainText resets undo history
    // and emits textChanged.
    if (lines.join(u'\n') != memMsg->toPlainText())
        memMsg->setPlainText(lines.join(u'\n'));
    THLMessage* message = service_.CapturedMessage();
    if (!message)
        return nullptr;
    // The structure shown is the consolidated or the full one, as chkCons chooses.
    message->SelectStructure(chkCons->isChecked());
    memStruct->setPlainText(message->Structure);
    eMT->setText(message->MT);
    eET->setText(message->ET);
    sbViewSep->setEnabled(true);
    sbViewMC->setEnabled(true);
    return message;
}

// The library reminder, when the settings ask for it, comes before the version libraries are
// applied.
void QvCaptureTab::sbParseClick() {
    THLMessage* message = parseText(chkIgnoreRepFld->isChecked());
    if (!message)
        return;

    if (Settings && Settings->ShowLibReminder) {
        TfLibRem reminder(Settings, this);
        reminder.setMessage(message->Ver.isEmpty()
                                ? QStringLiteral("Captured Message does not indicate HL7 Version")
                                : QStringLiteral("Captured Message indicates HL7 version ") + message->Ver);
        // A RunDialog callback lets the window run the dialog; without it the dialog runs modally
        // here.
        if (RunDialog)
            RunDialog(reminder);
        else
            reminder.exec();
    }
    applyVersionLibraries();
    sbDeriveSpec->setEnabled(true);
    sbValidate->setEnabled(true);
}

// Does nothing when the message names no version, review mode is on, settings or libraries are
// missing, or no version-library associations exist. The active list is replaced only when
// AddVersionLibraries succeeds with a non-empty list. Of its first entry "A=B", only "A" picks the
// datatype file.
void QvCaptureTab::applyVersionLibraries() {
    const THLMessage* message = service_.CapturedMessage();
    if (!message || message->Ver.isEmpty() || (ReviewMode && ReviewMode()) || !Settings || !Libraries ||
        Settings->VerLibAssoc.isEmpty())
        return;
    QvActiveLibraries& libraries = *Libraries;
    QStringList listed;
    if (Settings->AddVersionLibraries(listed, message->Ver) && !listed.isEmpty())
        libraries.ActiveLibraryList = listed;
    if (libraries.ActiveLibraryList.isEmpty())
        return;
    ApplyLibraryDatatypeFile(libraries, libraries.ActiveLibraryList.first().section(u'=', 0, 0), *Settings);
    if (DatatypesChanged)
        DatatypesChanged();
}

// Only the first line of the structure box is replaced, and any lines the user added below it are
// kept. split always returns at least one element, so lines[0] exists even for an empty box.
void QvCaptureTab::chkConsClick() {
    THLMessage* message = service_.CapturedMessage();
    if (!message)
        return;
    service_.Consolidated = chkCons->isChecked();
    message->SelectStructure(chkCons->isChecked());
    QStringList lines = memStruct->toPlainText().split(u'\n');
    lines[0] = message->Structure;
    memStruct->setPlainText(lines.join(u'\n'));
}

void QvCaptureTab::sbViewSepClick() {
    if (service_.CapturedMessage())
        QvPrompter::current().showMessage(service_.separatorsText());
}

// The characteristics take the length of the box's whole text, newlines included.
void QvCaptureTab::sbViewMCClick() {
    if (service_.CaptureTree().isEmpty())
        return;
    TfMsgParams dialog(this);
    dialog.setRows(service_.characteristicsRows(memMsg->toPlainText().size()));
    if (RunDialog)
        RunDialog(dialog);
    else
        dialog.exec();
}

// The check boxes go into the service, which may change ExamplesRequired and AdjustLength. The
// boxes are then set back from it. With no profile the definition tab is shown. Only a discrepancy
// outcome opens the remediation list as well.
void QvCaptureTab::sbValidateClick() {
    prepareService();
    service_.CaptureExamples = chkExVal->isChecked();
    service_.AdjustLength = chkAutoLen->isChecked();
    service_.ExamplesRequired = chkREx->isChecked();
    const QvValidateOutcome outcome = service_.ValidateToSpec();
    if (Settings && QvEngine::context().RepValidDebug)
        Settings->ValDebugFolder = service_.Options.DebugFolder;
    chkREx->setChecked(service_.ExamplesRequired);
    chkAutoLen->setChecked(service_.AdjustLength);
    sbDisc->setEnabled(service_.DiscrepancyLogEnabled());
    if (outcome == QvValidateOutcome::NoProfile && ShowDefinitionTab)
        ShowDefinitionTab();
    if (outcome != QvValidateOutcome::Discrepancies)
        return;
    if (ShowDefinitionTab)
        ShowDefinitionTab();
    ShowRemediationList();
}

// Copies the service options, the form's fields and the window callbacks into one
// QvDeriveSpecification, which performs the derivation in run(). Its round-off and varies steps
// open their dialogs through runModal. The log button is refreshed afterwards because the
// derivation may add findings.
void QvCaptureTab::sbDeriveSpecClick() {
    prepareService();
    service_.CaptureExamples = chkExVal->isChecked();
    service_.AdjustLength = chkAutoLen->isChecked();
    service_.ExamplesRequired = chkREx->isChecked();
    QvDeriveSpecification derive(service_);
    derive.Libraries = Libraries ? Libraries->ActiveLibraryList : QStringList();
    derive.Structure = memStruct->toPlainText();
    derive.MessageType = eMT->text();
    derive.EventType = eET->text();
    derive.ProfilePath = ProfilePath ? ProfilePath() : QString();
    derive.AdjustLength = chkAutoLen->isChecked();
    derive.MakeImplementable = chkImplement->isChecked();
    derive.confirmSave = ConfirmSaveBeforeClose;
    derive.startProfile = StartDerivedProfile;
    derive.profileTree = ProfileTree;
    derive.header = Header;
    derive.fillConstantNodes = FillConstantNodes;
    derive.setProfilePath = SetProfilePath;
    derive.showHeader = ShowDerivedHeader;
    derive.correctLengths = CorrectLengths;
    derive.setConformance = SetConformance;
    derive.refreshTree = TreeRefresh;
    // The rounding dialog gets the header current at the time it opens, not when the derivation
    // was set up.
    derive.roundOff = [this] {
        TfRound round(this);
        round.Header = Header ? Header() : nullptr;
        round.Ini = Ini;
        runModal(round);
    };
    if (Libraries)
        derive.Varies.DataTypes = Libraries->DatatypeRecords;
    derive.Varies.ShowNode = ShowProfileNode;
    derive.Varies.ChangeElementDataType = ChangeElementDataType;
    // The dialog edits the varies list in place through the pointer, with the capture tree and QPD
    // parameters beside it.
    derive.fixVaries = [this](QvVariesList& list) {
        TfFixVaries fix(this);
        fix.Varies = &list;
        fix.CaptureTree = &service_.CaptureTree();
        fix.QpdParameterList = QvEngine::context().QpdParameterList.get();
        runModal(fix);
    };
    derive.run();
    sbDisc->setEnabled(service_.DiscrepancyLogEnabled());
}

void QvCaptureTab::runModal(QDialog& dialog) {
    if (RunDialog)
        RunDialog(dialog);
    else
        dialog.exec();
}

// The window opens only when the service reports remediation findings and a RemediationWindow
// callback is set.
void QvCaptureTab::ShowRemediationList() {
    if (QvCaptureService::remediationFindingsTold() && RemediationWindow)
        RemediationWindow();
}

void QvCaptureTab::FillDiscrepancyEditor(const QvFindingList& list) {
    if (Editor)
        QvFindingLineData::fill(*Editor, list);
}

// The filter delivers right-button releases even to a disabled button, so the check stops a
// disabled log from acting. A right release fills the editor from the global discrepancy list and
// shows the reports tab. A left release opens the remediation list.
void QvCaptureTab::sbDiscMouseUp(Qt::MouseButton button) {
    if (!sbDisc->isEnabled())
        return;
    if (button == Qt::RightButton) {
        FillDiscrepancyEditor(QvEngine::context().DiscrepancyList);
        if (ShowReportsTab)
            ShowReportsTab();
    } else if (button == Qt::LeftButton) {
        ShowRemediationList();
    }
}

// ---- text and trees -----------------------------------------------------------------------------

void QvCaptureTab::ShowCaretPosition() {
    // Caret tracking is for ER7 only. Line and column become a status text and a path. At the
    // origin, or with an empty path, the tree selection does not move.
    if (xmlFormat())
        return;
    const QTextCursor cursor = memMsg->textCursor();
    const QvCaretPosition caret =
        QvCapture::caretPosition(textLines(), cursor.blockNumber(), cursor.positionInBlock());
    QvPrompter::current().setStatus(caret.status);
    if (!caret.atOrigin && !caret.path.isEmpty())
        SelectParseNodeByPath(caret.path);
}

void QvCaptureTab::SelectParseNodeByPath(const QString& path) {
    // The caret's line number goes with the path. Nothing changes when the service finds no node.
    QvTreeNode* node = service_.SelectParseNodeByPath(path, memMsg->textCursor().blockNumber());
    if (!node)
        return;
    service_.CaptureTree().setSelected(node);
    tvParse->scrollTo(parseBinder_->model()->indexOf(node));
}

void QvCaptureTab::SelectTextOfParseNode(QvTreeNode* node) {
    if (!node)
        return;
    // A negative offset means the node has no place in the text, and the caret stays where it was.
    const int offset = service_.SelectTextOfParseNode(node, textLines());
    if (offset < 0)
        return;
    memMsg->setFocus();
    QTextCursor cursor = memMsg->textCursor();
    cursor.setPosition(offset);
    memMsg->setTextCursor(cursor);
    memMsg->ensureCursorVisible();
    // The status is recomputed from the new caret, which also re-selects the node through its
    // path.
    ShowCaretPosition();
}

// When the page is shown with a parsed message, the caret moves to the selected node's text.
void QvCaptureTab::tsParseShow() {
    if (!service_.CaptureTree().isEmpty())
        SelectTextOfParseNode(SelectedParseNode());
}

// XML captures show no profile node. An exception from showing the details is dropped, so
// selection still works.
void QvCaptureTab::tvParseChange(QvTreeNode* node) {
    if (xmlFormat() || !ShowProfileNode)
        return;
    if (QvTreeNode* profileNode = boundProfileNode(node)) {
        try {
            ShowProfileNode(profileNode);
        } catch (...) {
            // the details of a node the walk bound are a convenience; a failure there changes nothing
        }
    }
}

void QvCaptureTab::tvParseDblClick(QvTreeNode* node) {
    if (!xmlFormat() && boundProfileNode(node) && ShowDefinitionTab)
        ShowDefinitionTab();
}

// A profile node bound by the last walk brings the capture page forward, but only while a parsed
// message is present.
void QvCaptureTab::tvMsgDblClick(QvTreeNode* profileNode) {
    const TMsgElement* element = TMsgElement::Of(profileNode);
    if (element && element->CapTreeNode() && !service_.CaptureTree().isEmpty() && ShowCaptureTab)
        ShowCaptureTab();
}

// Any button selects the node under the pointer. A right press also shows the captured value when
// it differs from the node's caption.
void QvCaptureTab::tvParseMouseDown(const QPoint& pos, Qt::MouseButton button) {
    QvTreeNode* node = QvTreeItemModel::nodeAt(tvParse->indexAt(pos));
    if (!node)
        return;
    service_.CaptureTree().setSelected(node);
    if (button != Qt::RightButton)
        return;
    if (const TCapResults* results = TCapResults::Of(node); results && results->Value() != node->text())
        QvPrompter::current().showMessage(results->Value());
}

void QvCaptureTab::tvParseMouseUp() { SelectTextOfParseNode(SelectedParseNode()); }

// The node must have a parent, which tvParseMouseMove checks. A root-level parent's first child,
// or a child of a node captioned "0", reads "Segment". Otherwise the position is top ancestor plus
// caption: a leaf under "3" in segment "PID" is looked up as "PID.3" from the profile's root
// element.
QString QvCaptureTab::capPathText(const QvTreeNode* node) const {
    const QvTreeNode* parent = node->parent();
    if ((!parent->parent() && parent->firstChild() == node) || parent->text() == QStringLiteral("0"))
        return QStringLiteral("Segment");
    const QvTreeNode* top = node;
    while (top->parent())
        top = top->parent();
    const QString caption = node->hasChildren() ? node->text() : parent->text();
    QvTree* profile = ProfileTree ? ProfileTree() : nullptr;
    const TMsgElement* root = profile ? TMsgElement::Of(profile->first()) : nullptr;
    QvTreeNode* found = root ? FindNodeByPosition(*root, top->text() + u'.' + caption) : nullptr;
    return found ? found->text() : QStringLiteral("? CM datatype");
}

// The label shows only for a node with a parent, with the setting on and a non-empty profile. It
// is right-aligned to the viewport's right edge at the pointer's row, mapped into the tab because
// the label is the tab's child.
void QvCaptureTab::tvParseMouseMove(const QPoint& pos) {
    QvTree* profile = ProfileTree ? ProfileTree() : nullptr;
    QvTreeNode* node = QvTreeItemModel::nodeAt(tvParse->indexAt(pos));
    if (!node || !node->parent() || !Settings || !Settings->ShowCapTreePaths || !profile || profile->isEmpty()) {
        lbCapPath->hide();
        return;
    }
    lbCapPath->setText(capPathText(node));
    lbCapPath->adjustSize();
    const QPoint at = tvParse->viewport()->mapTo(this, QPoint(tvParse->viewport()->width(), pos.y()));
    lbCapPath->move(at.x() - lbCapPath->width(), at.y());
    lbCapPath->raise();
    lbCapPath->show();
}

void QvCaptureTab::pmTVParsePopup() {
    if (QvTreeNode* node = SelectedParseNode())
        QvPrompter::current().showMessage(GetInstanceNodeRef(node));
}

// Shift+Alt with the right button toggles the shadow tree. While InternalReviewOpen reports true,
// any press on the label toggles it.
void QvCaptureTab::Label25MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    const bool chord = button == Qt::RightButton && modifiers.testFlag(Qt::ShiftModifier) &&
                       modifiers.testFlag(Qt::AltModifier);
    if (chord || (InternalReviewOpen && InternalReviewOpen()))
        tvPShad->setVisible(tvPShad->isHidden());
}

bool QvCaptureTab::eventFilter(QObject* watched, QEvent* event) {
    // mouse is null for non-mouse events. Every branch that reads it first checks for a mouse
    // event type, and Leave reads nothing from it.
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (watched == memMsg->viewport() && event->type() == QEvent::MouseButtonPress &&
        mouse->button() == Qt::LeftButton) {
        // The caret moves when the press is handled; the position is read after it.
        QTimer::singleShot(0, this, &QvCaptureTab::ShowCaretPosition);
    } else if (watched == memMsg && event->type() == QEvent::FocusOut) {
        memMsgExit();
    } else if (watched == tvParse->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            tvParseMouseDown(mouse->position().toPoint(), mouse->button());
        else if (event->type() == QEvent::MouseButtonRelease)
            tvParseMouseUp();
        else if (event->type() == QEvent::MouseMove)
            tvParseMouseMove(mouse->position().toPoint());
        else if (event->type() == QEvent::Leave)
            lbCapPath->hide();
    } else if (watched == Label25 && event->type() == QEvent::MouseButtonPress) {
        Label25MouseDown(mouse->button(), mouse->modifiers());
    } else if (watched == sbDisc && event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton) {
        sbDiscMouseUp(Qt::RightButton);
    }
    // The filter only watches. Every event still goes on to its widget.
    return QWidget::eventFilter(watched, event);
}
