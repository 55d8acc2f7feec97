/*
 * Drives comparison mode for the open profile. A comparison profile is loaded and its tree paired
 * with the open tree; after that, six status panels, the editors' colours and the hover display
 * report the differences QvComparisonPanels computes. Event filters on the window's editors route
 * mouse moves, focus and clicks to the element or header comparison. Every highlighted widget is
 * recorded in coloured_ so resetColours can undo it. on_ and reconciling_ are set only by
 * SetComparisonMode, which ends comparison through endComparison. The Reconcile page calls back
 * into sbDoRecClick and bbCloseClick, which run single or batch reconciliation and then leave
 * comparison mode.
 */
#include "messaging/compare/ui/QvComparisonMode.h"

#include "engine/profile/QvProfileLibraries.h"
#include "messaging/compare/ProfileReconciliation.h"
#include "messaging/compare/ui/QvReconcilePage.h"
#include "messaging/compare/ui/TfDiffList.h"
#include "messaging/compare/ui/TfGetCodes.h"
#include "model/element/TMsgElement.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvHighlightColour.h"
#include "platform/widgets/QvMainFrame.h"

#include "ui_fReconcileTab.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextEdit>

namespace {

// The cells' least widths; each grows to show its text whole.
constexpr int kPanelWidths[6] = {95, 250, 50, 100, 50, 100};
// This is panel 0's least width while reconciling; comparison on and endComparison put it back to
// kPanelWidths[0].
constexpr int kReconcilingPanelWidth = 500;

// Only the lower bound is fixed; lifting the maximum undoes any earlier cap so the label can grow
// past it.
void setLeastWidth(QLabel* panel, int width) {
    panel->setMinimumWidth(width);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
}

// Shows the wait cursor for one scope and restores it on every exit path. Copying is deleted so
// each override is restored exactly once.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

QvComparisonMode::QvComparisonMode(QvMainFrame& frame, Widgets widgets, QvProfileDocument& open,
                                   TQVNSettings& settings, QvProfileLibraries& libraries, QObject* parent)
    : QObject(parent), frame_(frame), w_(std::move(widgets)), open_(open), settings_(settings), libraries_(libraries),
      comparison_(settings, libraries) {
    // The attribute list is read from the settings once here; pairing later passes both this list
    // and a fresh read.
    attributes_ = settingsAttributes();
    makeActions();
    makePanels();
    makePage();
    // Mouse tracking makes Qt deliver MouseMove without a pressed button, which the hover display
    // needs.
    for (const auto& [editor, number] : std::as_const(w_.hoverEditors)) {
        hoverNumbers_.insert(editor, number);
        editor->setMouseTracking(true);
        watch(editor);
    }
    // These editors get no mouse tracking: eventFilter shows their attribute on FocusIn instead of
    // on mouse moves.
    for (const auto& [editor, number] : std::as_const(w_.enterEditors)) {
        hoverNumbers_.insert(editor, number);
        enterEditors_.insert(editor);
        watch(editor);
    }
    // A click on ckRep or ckUse shows its attribute. hoverEditor finds the number through
    // hoverNumbers_, so a click editor missing from the hover list does nothing. Non-button
    // widgets are skipped.
    for (QWidget* editor : std::as_const(w_.clickEditors))
        if (auto* button = qobject_cast<QAbstractButton*>(editor))
            connect(button, &QAbstractButton::clicked, this, [this, editor] { hoverEditor(editor); });
    for (const auto& [editor, name] : std::as_const(w_.headerEditors)) {
        headerNames_.insert(editor, name);
        editor->setMouseTracking(true);
        watch(editor);
        // These are plain copies, since a structured binding cannot be captured by a lambda before
        // C++20. Each text change then compares the box again.
        QLineEdit* e = editor;
        const QString n = name;
        connect(editor, &QLineEdit::textChanged, this, [this, e, n] { headerEditorCompare(e, n); });
    }
    // The query box is optional; when it is absent, no hover is watched for it.
    if (w_.ckQryMsg) {
        w_.ckQryMsg->setMouseTracking(true);
        watch(w_.ckQryMsg);
    }
}

QvComparisonMode::~QvComparisonMode() {
    // The widgets keep calling a filter that is gone unless it is taken off them.
    for (const QPointer<QObject>& watched : std::as_const(filtered_))
        if (watched)
            watched->removeEventFilter(this);
    // The page goes with the mode: its buttons call the mode.
    delete tab_.data();
}

// filtered_ holds every watched object so the destructor can take the filter off; QPointer lets it
// skip objects already destroyed.
void QvComparisonMode::watch(QObject* editor) {
    editor->installEventFilter(this);
    filtered_.append(editor);
}

void QvComparisonMode::makeActions() {
    const auto make = [this](const char* name, const QString& text) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    GetCompSpec = make("GetCompSpec", QStringLiteral("&Select Comparison Spec"));
    // The actions that need a loaded spec start disabled; SetComparisonMode enables them when
    // comparison goes on.
    pmCompOn = make("pmCompOn", QStringLiteral("Comparison &On"));
    pmCompOn->setCheckable(true);
    pmCompOn->setEnabled(false);
    pmAutoComp = make("pmAutoComp", QStringLiteral("&Auto Compare"));
    pmAutoComp->setCheckable(true);
    pmAutoComp->setEnabled(false);
    muRec = make("muRec", QStringLiteral("Reconcile Profile"));
    muRec->setEnabled(false);
    mubtchRecon = make("mubtchRecon", QStringLiteral("Reconcile Profile Batch"));
    muCNDiff = make("muCNDiff", QStringLiteral("Comparison Node Differences"));
    muCNDiff->setEnabled(false);
    muCodes = make("muCodes", QStringLiteral("Code/ID Search"));
    connect(GetCompSpec, &QAction::triggered, this, &QvComparisonMode::GetCompSpecExecute);
    connect(pmCompOn, &QAction::triggered, this, &QvComparisonMode::pmCompOnClick);
    connect(pmAutoComp, &QAction::triggered, this, &QvComparisonMode::pmAutoCompClick);
    connect(muRec, &QAction::triggered, this, [this] { OpenReconcileTab(false); });
    // Batch reconciliation opens the page in batch form and then calls the page's sbDefClick
    // straight away.
    connect(mubtchRecon, &QAction::triggered, this, [this] {
        OpenReconcileTab(true);
        page_->sbDefClick();
    });
    connect(muCNDiff, &QAction::triggered, this, &QvComparisonMode::muCNDiffClick);
    connect(muCodes, &QAction::triggered, this, &QvComparisonMode::muCodesClick);
}

void QvComparisonMode::makePanels() {
    // Six labels, sbComparePanel0 to sbComparePanel5, join the frame's status bar hidden;
    // SetComparisonMode shows them.
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("sbComparePanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        setLeastWidth(label, kPanelWidths[i]);
        frame_.addStatusPanel(label);
        label->setVisible(false);
        panels_[i] = label;
    }
}

void QvComparisonMode::makePage() {
    tab_ = new QWidget;
    Ui::fReconcileTab form;
    form.setupUi(tab_);
    // The page's buttons call back through these functions. ChooseProfiles is looked up at each
    // call, so the part can set it after this constructor returns; if it is unset, the call yields
    // an empty list.
    page_ = form.sbProcrec;
    page_->Run = [this] { sbDoRecClick(); };
    page_->Close = [this] { bbCloseClick(); };
    page_->ChooseProfiles = [this] { return ChooseProfiles ? ChooseProfiles() : QStringList(); };
    frame_.addPage(tab_, tab_->windowTitle(), false);
}

QStringList QvComparisonMode::settingsAttributes() const {
    // The setting is comma-separated, with empty parts dropped: "a,,b," gives a and b, and an
    // empty setting gives an empty list.
    return settings_.FieldCompareParams.split(u',', Qt::SkipEmptyParts);
}

// The colour is read from the settings each time, so a changed highlight setting applies to the
// next painting.
QColor QvComparisonMode::highlightColour() const { return QvHighlight::colour(settings_.HiliteColor); }

// ---- loading and the mode -------------------------------------------------------------------------

bool QvComparisonMode::LoadComparisonSpec(const QString& path, bool silent) {
    // repaint paints the loading text at once, before the load blocks the event loop.
    if (!silent) {
        panel(0)->setText(kLoadingComparisonSpec);
        panel(0)->setVisible(true);
        panel(0)->repaint();
    }
    const bool loaded = comparison_.load(path, open_);
    // silent doubles as the reconciling flag, so a silent load (the batch's) takes the reconciling
    // branch. A failed load switches comparison off before the message appears.
    SetComparisonMode(loaded, silent, false);
    if (loaded) {
        // Pairing runs only on success, with the list read at construction and a fresh read of the
        // settings.
        PairProfileTrees(open_.MsgTree, comparison_.tree(), attributes_, settingsAttributes());
    } else {
        // A failure beeps and shows the message even on a silent load.
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(kUnableToCompare);
    }
    return loaded;
}

void QvComparisonMode::GetCompSpecExecute() {
    const QString path = ChooseProfile ? ChooseProfile() : QString();
    // A cancelled dialog or an unset chooser yields an empty path, and then nothing happens.
    if (path.isEmpty() || !LoadComparisonSpec(path, false))
        return;
    pmCompOn->setEnabled(true);
    // auto_ is cleared so that the toggle in pmAutoCompClick turns auto compare on, comparing the
    // header editors at once.
    auto_ = false;
    pmAutoCompClick();
}

void QvComparisonMode::SetComparisonMode(bool on, bool reconciling, bool keepPage) {
    on_ = on;
    // reconciling_ is never true while comparison is off.
    reconciling_ = reconciling && on;
    muCNDiff->setEnabled(on);
    // While reconciling, the menu checks are left alone. Switching on widens only panel 0 for the
    // reconciling text, which needs both the comparison and the current header; switching off ends
    // comparison.
    if (reconciling) {
        if (!on) {
            endComparison(keepPage);
            return;
        }
        setLeastWidth(panel(0), kReconcilingPanelWidth);
        panel(0)->setText(QvComparisonPanels::reconcilingPanelText(*open_.ComparisonHeader(), *open_.CurrentHeader()));
        panel(0)->setVisible(true);
        return;
    }
    pmCompOn->setChecked(on);
    pmCompOn->setEnabled(on);
    pmAutoComp->setEnabled(on);
    pmAutoComp->setChecked(false);
    // Every non-reconciling switch turns auto compare off; GetCompSpecExecute turns it back on
    // after a load.
    auto_ = false;
    if (!on) {
        endComparison(keepPage);
        return;
    }
    // Results an earlier spec left on the elements are cleared before the new display.
    open_.MsgTree.forEach([](QvTreeNode* node) {
        if (TMsgElement* e = TMsgElement::Of(node))
            e->ClearComparison();
    });
    muRec->setEnabled(true);
    frame_.progressBar()->setVisible(false);
    // Each panel returns to its least width and is cleared, undoing the panel 0 a reconciling run
    // widened.
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        setLeastWidth(panels_[i], kPanelWidths[i]);
        panels_[i]->clear();
        panels_[i]->setVisible(true);
    }
    panel(0)->setText(kComparisonOn);
    panel(1)->setText(QvComparisonPanels::specPanelText(*open_.ComparisonHeader()));
}

// The Reconcile page is hidden in every case; keepPage only decides whether the profile page is
// shown afterwards.
void QvComparisonMode::endComparison(bool keepPage) {
    muRec->setEnabled(false);
    panel(0)->clear();
    setLeastWidth(panel(0), kPanelWidths[0]);
    for (QLabel* label : panels_)
        label->setVisible(false);
    resetColours();
    frame_.setPageVisible(tab_, false);
    if (!keepPage)
        frame_.showProfilePage();
}

void QvComparisonMode::pmCompOnClick() {
    // The checkable action has already toggled when triggered fires, so isChecked gives the
    // requested state.
    BusyCursor busy;
    SetComparisonMode(pmCompOn->isChecked(), false, false);
}

void QvComparisonMode::pmAutoCompClick() {
    auto_ = !auto_;
    pmAutoComp->setChecked(auto_);
    // Turning auto compare off undoes every recorded colour, but only while comparison is on.
    if (!auto_) {
        if (on_)
            resetColours();
        return;
    }
    // Only editors whose names QvComparisonPanels lists are compared, and headerEditorCompare
    // still does nothing while comparison is off.
    for (const auto& [editor, name] : std::as_const(w_.headerEditors))
        if (QvComparisonPanels::headerEditorNames().contains(name))
            headerEditorCompare(editor, name);
}

// ---- painting --------------------------------------------------------------------------------------

void QvComparisonMode::setVerdict(const QString& text, bool raised) {
    QLabel* verdict = panel(3);
    verdict->setText(text);
    verdict->setFrameShadow(raised ? QFrame::Raised : QFrame::Sunken);
    // Panel 3 reads in the window text colour for "Same", the highlight colour otherwise.
    QPalette palette = verdict->palette();
    palette.setColor(QPalette::WindowText, text == kVerdictSame ? QApplication::palette().color(QPalette::WindowText)
                                                                : highlightColour());
    verdict->setPalette(palette);
}

void QvComparisonMode::showPanels(const QvDifferencePanels& panels) {
    setVerdict(panels.verdict, panels.verdictRaised);
    panel(4)->setText(panels.label);
    // Panel 4 is raised only when it has a label; panel 5 always reads in the highlight colour.
    panel(4)->setFrameShadow(panels.label.isEmpty() ? QFrame::Sunken : QFrame::Raised);
    panel(5)->setText(panels.value);
    panel(5)->setFrameShadow(panels.valueRaised ? QFrame::Raised : QFrame::Sunken);
    QPalette palette = panel(5)->palette();
    palette.setColor(QPalette::WindowText, highlightColour());
    panel(5)->setPalette(palette);
}

void QvComparisonMode::colourEditor(QWidget* editor, bool different) {
    if (!editor)
        return;
    // The editor's enabled state is restored once its palette is set.
    const bool wasEnabled = editor->isEnabled();
    editor->setEnabled(true);
    QPalette palette = editor->palette();
    const QPalette standard = QApplication::palette();
    // A button paints its background from the Window role only with autoFillBackground. So buttons
    // are marked by their background and other editors by their text colour.
    if (qobject_cast<QAbstractButton*>(editor)) {
        editor->setAutoFillBackground(true);
        palette.setColor(QPalette::Window, different ? highlightColour() : standard.color(QPalette::Button));
    } else {
        palette.setColor(QPalette::Text, different ? highlightColour() : standard.color(QPalette::WindowText));
        palette.setColor(QPalette::ButtonText, different ? highlightColour() : standard.color(QPalette::WindowText));
    }
    editor->setPalette(palette);
    editor->setEnabled(wasEnabled);
    // Only highlighted widgets are recorded, once each, for resetColours. Every call also sets the
    // verdict, so the last call decides what panel 3 shows.
    if (different && !coloured_.contains(editor))
        coloured_.append(editor);
    setVerdict(different ? kVerdictDifferent : kVerdictSame, different);
}

void QvComparisonMode::resetColours() {
    for (const QPointer<QWidget>& editor : std::as_const(coloured_))
        if (editor) {
            // An empty palette makes the widget inherit again, removing the colours set here.
            editor->setPalette(QPalette());
            editor->setAutoFillBackground(false);
        }
    coloured_.clear();
}

void QvComparisonMode::CompareNodeAttributes(QvTreeNode* node) {
    const TMsgElement* element = TMsgElement::Of(node);
    if (!element)
        return;
    // Every element editor goes back to standard colours and panels 3 to 5 are cleared before the
    // marks are painted. For example, with two differing attributes the last colourEditor call
    // leaves panel 3 at the different verdict. With none, panel 3 keeps what showPanels({}) set.
    for (QWidget* editor : w_.elementEditors)
        colourEditor(editor, false);
    showPanels({});
    const QvEditorMarks marks = QvComparisonPanels::editorMarks(*element, auto_);
    for (int no = 0; no < kCompareEditorCount; ++no)
        if (marks.different[std::size_t(no)])
            colourEditor(w_.elementEditors[std::size_t(no)], true);
    // Outside auto compare, an element judged the same gets its name editor painted again in the
    // standard colour, which puts the same verdict into panel 3.
    if (!auto_ && marks.verdict == kVerdictSame)
        colourEditor(w_.elementEditors[caName], false);
}

void QvComparisonMode::ShowElementDifference(int attributeNo, QvTreeNode* node) {
    // The hover display is off outside comparison and while reconciling; non-element nodes, null
    // included, show nothing.
    if (!on_ || reconciling_)
        return;
    const TMsgElement* element = TMsgElement::Of(node);
    if (!element)
        return;
    showPanels(QvComparisonPanels::elementDifference(attributeNo, *element));
}

void QvComparisonMode::ShowHeaderDifference(QWidget* editor, bool same, const QString& comparisonValue) {
    if (!on_)
        return;
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Text, same ? QApplication::palette().color(QPalette::Text) : highlightColour());
    // A check box draws its caption in the window text colour.
    if (qobject_cast<QAbstractButton*>(editor))
        palette.setColor(QPalette::WindowText,
                         same ? QApplication::palette().color(QPalette::WindowText) : highlightColour());
    editor->setPalette(palette);
    if (!same && !coloured_.contains(editor))
        coloured_.append(editor);
    showPanels(QvComparisonPanels::headerDifference(same, comparisonValue));
}

void QvComparisonMode::colourHeaderChoice(QWidget* control, bool different) {
    if (!on_ || !control)
        return;
    QPalette palette = control->palette();
    // The colour goes into both WindowText and ButtonText, and differing controls are recorded for
    // resetColours.
    const QColor colour = different ? highlightColour() : QApplication::palette().color(QPalette::WindowText);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    control->setPalette(palette);
    if (different && !coloured_.contains(control))
        coloured_.append(control);
}

void QvComparisonMode::queryBoxCompare() {
    const TMsgStats* comparison = open_.ComparisonHeader();
    // Nothing is shown without the box, a comparison header or comparison mode.
    if (!w_.ckQryMsg || !comparison || !on_)
        return;
    ShowHeaderDifference(w_.ckQryMsg, QvComparisonPanels::queryBoxAgrees(w_.ckQryMsg->isChecked(), *comparison),
                         QvComparisonPanels::queryStatusName(comparison->QueryStatus));
}

void QvComparisonMode::headerEditorCompare(QLineEdit* editor, const QString& name) {
    const TMsgStats* header = open_.ComparisonHeader();
    if (!header || !on_)
        return;
    // A name that headerValue does not know gives no value, and nothing is shown. Otherwise the
    // box text must match the comparison value exactly to count as the same.
    const std::optional<QString> value = QvComparisonPanels::headerValue(*header, name);
    if (value)
        ShowHeaderDifference(editor, editor->text() == *value, *value);
}

void QvComparisonMode::hoverEditor(QWidget* editor) {
    const auto number = hoverNumbers_.constFind(editor);
    // Editors without an attribute number and disabled editors show nothing; with no SelectedNode
    // callback, the null node shows nothing either.
    if (number == hoverNumbers_.cend() || !editor->isEnabled())
        return;
    ShowElementDifference(*number, SelectedNode ? SelectedNode() : nullptr);
}

bool QvComparisonMode::eventFilter(QObject* watched, QEvent* event) {
    // A mouse move over the query box or a header box compares the header. Over any other watched
    // editor except the enter editors, it shows the element's attribute. The static_cast holds
    // because headerNames_ keys come only from the header line edits.
    if (event->type() == QEvent::MouseMove) {
        if (watched == w_.ckQryMsg)
            queryBoxCompare();
        else if (const auto header = headerNames_.constFind(watched); header != headerNames_.cend())
            headerEditorCompare(static_cast<QLineEdit*>(watched), *header);
        else if (!enterEditors_.contains(watched))
            hoverEditor(static_cast<QWidget*>(watched));
    } else if (event->type() == QEvent::FocusIn && enterEditors_.contains(watched)) {
        hoverEditor(static_cast<QWidget*>(watched));
    }
    // Events are never consumed, so the editors still receive every event.
    return QObject::eventFilter(watched, event);
}

// ---- windows ---------------------------------------------------------------------------------------

void QvComparisonMode::muCNDiffClick() {
    const TMsgElement* element = TMsgElement::Of(SelectedNode ? SelectedNode() : nullptr);
    if (!element)
        return;
    // An empty refusal means the list may be shown; a missing attribute selection also beeps
    // before its message.
    const QString refusal = QvComparisonPanels::differenceListRefusal(settingsAttributes(), *element);
    if (refusal == kNoAttributesSelected)
        QvPrompter::current().beep();
    if (!refusal.isEmpty()) {
        QvPrompter::current().showMessage(refusal);
        return;
    }
    TfDiffList dialog;
    dialog.showDifferences(open_.ComparisonHeader()->SpecName, element->DifferenceList());
    frame_.execDialog(dialog);
}

void QvComparisonMode::muCodesClick() {
    // The comparison tree goes to the search only while Comparison On is checked; otherwise the
    // search gets null.
    const QvTree* comparisonTree = pmCompOn->isChecked() ? &comparison_.tree() : nullptr;
    TfGetCodes dialog(open_.MsgTree, comparisonTree, open_.CurrentHeader()->SpecName,
                      open_.ComparisonHeader()->SpecName, frame_.reportEditor());
    frame_.execDialog(dialog);
}

// ---- reconciliation --------------------------------------------------------------------------------

void QvComparisonMode::OpenReconcileTab(bool batch) {
    QvReconcilePage::Opening opening;
    opening.batch = batch;
    opening.settingsAttributes = settingsAttributes();
    opening.profileFile = QFileInfo(open_.ProfilePath).fileName();
    // The comparison comes from the current header's ComparisonSpec; a batch run ignores it and
    // leaves the comparison file unset.
    const TMsgStats* comparison = open_.CurrentHeader() ? open_.CurrentHeader()->ComparisonSpec : nullptr;
    if (!batch && comparison) {
        opening.comparisonFile = QFileInfo(comparison->ProfileFile).fileName();
        opening.comparisonHasTables = comparison->HasLocTable() == mlcYes;
    }
    page_->OpenReconcileTab(opening);
    frame_.showPage(tab_);
}

void QvComparisonMode::sbDoRecClick() {
    BusyCursor busy;
    QvReconcileOptions options = page_->options();
    // The page's options are completed with the active data type file, the known names and
    // workTree_, where a data type change builds its components.
    options.datatypeFile = libraries_.activeDatatypeFile();
    options.knownDataTypes = libraries_.datatypeNames();
    options.workTree = &workTree_;
    QStringList report;
    if (page_->isBatch()) {
        // Each batch entry loads its comparison silently, which puts the mode into the reconciling
        // state for that entry.
        const auto load = [this](const QString& path) { return LoadComparisonSpec(path, true); };
        QvReconciliation::reconcileBatch(page_->entries(), open_.MsgTree, *open_.CurrentHeader(), load,
                                         comparison_.tree(), *open_.ComparisonHeader(), options, report,
                                         BeforeNodeWrite);
        // A batch run that is not report-only leaves comparison through the reconciling branch.
        if (!options.reportOnly)
            SetComparisonMode(false, true, false);
    } else {
        ReconcileSegments(open_.MsgTree, comparison_.tree(), options, report);
        if (!options.reportOnly) {
            // The path is taken before the mode is switched off. The table library is installed
            // from it only when ckGetTbl is checked and the part set the callback.
            const QString comparisonPath = comparison_.path();
            frame_.applyConformanceType(open_.ComparisonHeader()->ConformanceType());
            SetComparisonMode(false, false, false);
            if (page_->ui.ckGetTbl->isChecked() && InstallTableLibrary)
                InstallTableLibrary(comparisonPath);
        }
    }
    // The data type check runs after every run, report-only or not.
    if (CheckDatatypes)
        CheckDatatypes(report);
    // The report editor is overwritten on each run, but the report page is shown only when there
    // are lines.
    frame_.reportEditor()->setPlainText(report.join(u'\n'));
    if (!report.isEmpty())
        frame_.showReportPage();
}

void QvComparisonMode::bbCloseClick() {
    // Ending through the reconciling branch hides the page. OpenReconcileTab then resets it to
    // single-profile form and shows it again, so it must be hidden a second time before the
    // profile page returns and the attribute list is cleared.
    SetComparisonMode(false, true, false);
    OpenReconcileTab(false);
    frame_.setPageVisible(tab_, false);
    frame_.showProfilePage();
    page_->ui.cklAtt->clear();
}
