/*
 * Runs the options dialog. At construction it inserts the contributed pages into the tab widget in
 * kPageOrder rank and appends contributed sections to named pages. It then looks up the controls
 * those pages carry, by object name, into the rep, reg, cmp, use, cst and rgx groups, and only
 * after that connects any signal. The first show fills Model from the settings and host and copies
 * Model into the controls; most edits stay in the controls, though several handlers write to Model
 * or settings_ at once. OK reads every control back into Model, lets Model.check stop the close
 * with messages, then applies Model to settings_ and accepts. File, folder, colour and font
 * prompts go through replaceable callbacks that default to the Qt dialogs, and a one-second timer
 * counts the ticks that bound the wait for the registry web page.
 */
#include "app/ui/TfOptSet.h"

#include "model/library/LibraryRecords.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvFormFont.h"
#include "publishing/export/RegistryForm.h"

#include <QColorDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QRadioButton>
#include <QTableWidget>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

using namespace QvOptionRules;

// Row count given to sgConst when Model holds no constants; with constants it gets their number
// plus kGrowBy instead.
const int kConstantRows = 12;
// sgExtUse always gets exactly this many rows, and fillGrid leaves out any usage rows beyond it.
const int kUsageRows = 10;
// Number of spare blank rows added below the data in sgConst and sgRegex, and the step by which
// sgConstEnter grows a grid whose bottom row has a name.
const int kGrowBy = 10;
// The dialog's pages in the order they show, its own and those the parts contribute.
const QStringList kPageOrder{QStringLiteral("tsGen"),  QStringLiteral("tsDir"),     QStringLiteral("tsConst"),
                             QStringLiteral("tsReps"), QStringLiteral("tsComp"),    QStringLiteral("tsMStruct"),
                             QStringLiteral("tsUsage"), QStringLiteral("tsAreg"),   QStringLiteral("tsMisc")};

// Rebuilds a two-column grid. clear() drops the items and the headings, so the labels are set
// again. Rows past rowCount are left out, and rows past rows.size() get no items, which cell()
// reads as empty text.
void fillGrid(QTableWidget* grid, const QList<GridRow>& rows, int rowCount, const QStringList& headings) {
    grid->clear();
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels(headings);
    grid->setRowCount(rowCount);
    for (int i = 0; i < rows.size() && i < rowCount; ++i) {
        grid->setItem(i, 0, new QTableWidgetItem(rows[i].name));
        grid->setItem(i, 1, new QTableWidgetItem(rows[i].value));
    }
}

// Returns empty text for cells that were never given an item, such as the spare rows that fillGrid
// adds.
QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// The rows in the order shown (sgConst's rows can be dragged), deleted ones marked.
QList<GridRow> gridRows(const QTableWidget* grid) {
    QList<GridRow> rows;
    for (int visual = 0; visual < grid->rowCount(); ++visual) {
        // logicalIndex maps a screen position to the row that holds the items. After a drag,
        // visual row 0 may be logical row 3, so the rows come out in on-screen order.
        const int row = grid->verticalHeader()->logicalIndex(visual);
        // Spare rows with no items come back with an empty name and value, so the list always has
        // rowCount entries.
        rows.append({cell(grid, row, 0), cell(grid, row, 1), grid->isRowHidden(row)});
    }
    return rows;
}

// Deleting only hides the row, so gridRows still returns it with its hidden flag set. With no
// current row (-1), nothing happens.
void hideCurrentRow(QTableWidget* grid) {
    if (grid->currentRow() >= 0)
        grid->setRowHidden(grid->currentRow(), true);
}

// Collects the texts of the checked items in list order. An empty list, or one with nothing
// checked, gives an empty result.
QStringList checkedItems(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// Rebuilds the list from items and checks each item whose exact text appears in checked. A name in
// checked that is not in items has no effect.
void fillCheckList(QListWidget* list, const QStringList& items, const QStringList& checked) {
    list->clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(text) ? Qt::Checked : Qt::Unchecked);
    }
}

// Returns every item's text in display order, whether checked or not.
QStringList listTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

}  // namespace

// This is a function-local static QPointer, so it resets to null when the dialog it points to is
// destroyed. The constructor claims it only while it is null, so it returns the first dialog still
// alive.
QPointer<TfOptSet>& TfOptSet::Global() {
    static QPointer<TfOptSet> instance;
    return instance;
}

// Order matters here. Pages and sections must be in the tab widget before bindPageControls
// searches it by name, and the controls must be bound before connectHandlers wires them.
TfOptSet::TfOptSet(TQVNSettings& settings, const QvOptionsHost& host, const QString& settingsFile,
                   const QList<std::function<QWidget*()>>& pages,
                   const QList<QPair<QString, std::function<QWidget*()>>>& sections, QWidget* parent)
    : QDialog(parent), settings_(settings), host_(host), settingsFile_(settingsFile) {
    ui.setupUi(this);
    addPages(pages);
    addSections(sections);
    bindPageControls();
    QvFormFont::apply(this);
    if (!Global())
        Global() = this;
    // Gives host_ a SaveCustomReports callback that writes this dialog's current CustomReports to
    // settingsFile_. The callback ignores its first argument.
    host_.SaveCustomReports = [this](const QStringList&, QString& names) {
        return QvReports::saveCustomReports(settingsFile_, CustomReports, names);
    };
    // The timer runs for the dialog's whole life and adds one to TickCounter each second;
    // sbWebInitClick uses those ticks as its timeout clock.
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TfOptSet::Timer1Timer);
    timer_->start();
    network_ = new QNetworkAccessManager(this);
    // The rows of sgConst can be reordered by dragging the vertical header, which is why gridRows
    // and sgConstEnter read in visual order.
    cst.sgConst->verticalHeader()->setSectionsMovable(true);
    // Focus entering the grid, and a mouse release on its viewport (where the clicks land), both
    // reach eventFilter, which may add spare rows. sgRegex is watched for focus only.
    cst.sgConst->installEventFilter(this);
    cst.sgConst->viewport()->installEventFilter(this);
    rgx.sgRegex->installEventFilter(this);
    ui.ebColor->setFlat(true);
    connectHandlers();
}

TfOptSet::~TfOptSet() = default;

// Sorts by insertion. Each new page goes before the first existing tab whose rank is not lower,
// and names missing from kPageOrder rank after all the listed ones. Example: with tabs tsGen (0)
// and tsMisc (8), a page named tsComp (4) lands at index 1. A page whose rank equals an existing
// tab's goes in front of it, so unlisted pages end up in reverse order of arrival.
void TfOptSet::addPages(const QList<std::function<QWidget*()>>& pages) {
    const auto rank = [](const QWidget* page) {
        const qsizetype at = kPageOrder.indexOf(page->objectName());
        return at < 0 ? kPageOrder.size() : at;
    };
    for (const auto& make : pages) {
        QWidget* page = make();
        int at = 0;
        while (at < ui.pcOpts->count() && rank(ui.pcOpts->widget(at)) < rank(page))
            ++at;
        ui.pcOpts->insertTab(at, page, page->windowTitle());
    }
}

// Each section widget is appended to the layout of the page found by object name anywhere under
// pcOpts. That page must exist and already have a layout; the code asserts both.
void TfOptSet::addSections(const QList<QPair<QString, std::function<QWidget*()>>>& sections) {
    for (const auto& [name, make] : sections) {
        auto* page = ui.pcOpts->findChild<QWidget*>(name);
        Q_ASSERT_X(page && page->layout(), "TfOptSet", qPrintable(name));
        page->layout()->addWidget(make());
    }
}

// Finds a control by object name anywhere under pcOpts, so it reaches widgets on contributed pages
// and sections as well as on the dialog's own tabs. A missing name asserts in debug builds and
// yields null otherwise.
template <typename Control>
Control* TfOptSet::pageControl(const char* name) const {
    auto* control = ui.pcOpts->findChild<Control*>(QLatin1String(name));
    Q_ASSERT_X(control, "TfOptSet", name);
    return control;
}

// Caches the controls that pages and sections supply into the grouped members. It runs once, after
// addPages and addSections, and the handlers then use these pointers instead of searching again.
void TfOptSet::bindPageControls() {
    rep.ebXSLSpec = pageControl<QLineEdit>("ebXSLSpec");
    rep.ebXSLMsg = pageControl<QLineEdit>("ebXSLMsg");
    rep.ebXSLComp = pageControl<QLineEdit>("ebXSLComp");
    rep.ebOther = pageControl<QLineEdit>("ebOther");
    rep.leXMLSub = pageControl<QLineEdit>("leXMLSub");
    rep.sbSpec = pageControl<QToolButton>("sbSpec");
    rep.sbMsg = pageControl<QToolButton>("sbMsg");
    rep.sbComp = pageControl<QToolButton>("sbComp");
    rep.cLBRep = pageControl<QListWidget>("cLBRep");
    rep.lbCR = pageControl<QListWidget>("lbCR");
    rep.sbAddCR = pageControl<QPushButton>("sbAddCR");
    rep.rbPeriod = pageControl<QRadioButton>("rbPeriod");
    rep.rbUnderscore = pageControl<QRadioButton>("rbUnderscore");
    rep.ckPER7 = pageControl<QCheckBox>("ckPER7");
    rep.ckPXML = pageControl<QCheckBox>("ckPXML");
    rep.ckEEr7 = pageControl<QCheckBox>("ckEEr7");
    rep.ckEXML = pageControl<QCheckBox>("ckEXML");
    reg.ebHL7Tmp = pageControl<QLineEdit>("ebHL7Tmp");
    reg.ebLocTmp = pageControl<QLineEdit>("ebLocTmp");
    reg.ebNam = pageControl<QLineEdit>("ebNam");
    reg.ebVal = pageControl<QLineEdit>("ebVal");
    reg.sbHL7 = pageControl<QToolButton>("sbHL7");
    reg.sbLOC = pageControl<QToolButton>("sbLOC");
    reg.rbHL7Reg = pageControl<QRadioButton>("rbHL7Reg");
    reg.rbLocReg = pageControl<QRadioButton>("rbLocReg");
    reg.lbFrmFlds = pageControl<QListWidget>("lbFrmFlds");
    reg.sbAddF = pageControl<QPushButton>("sbAddF");
    reg.sbDelf = pageControl<QPushButton>("sbDelf");
    reg.sbWebInit = pageControl<QPushButton>("sbWebInit");
    reg.sbDefInit = pageControl<QPushButton>("sbDefInit");
    cmp.tsComp = pageControl<QWidget>("tsComp");
    cmp.clComp = pageControl<QListWidget>("clComp");
    cmp.sbClear = pageControl<QPushButton>("sbClear");
    cmp.sbInvert = pageControl<QPushButton>("sbInvert");
    cmp.sbDef = pageControl<QPushButton>("sbDef");
    use.sgExtUse = pageControl<QTableWidget>("sgExtUse");
    use.sbUseDel = pageControl<QPushButton>("sbUseDel");
    cst.sgConst = pageControl<QTableWidget>("sgConst");
    cst.sbDel = pageControl<QPushButton>("sbDel");
    rgx.sgRegex = pageControl<QTableWidget>("sgRegex");
    rgx.sbDelRegex = pageControl<QPushButton>("sbDelRegex");
}

void TfOptSet::connectHandlers() {
    // Shorthand that binds a button's clicked signal to a member slot that takes no arguments.
    const auto click = [this](QAbstractButton* button, void (TfOptSet::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    connect(ui.bbOK, &QPushButton::clicked, this, &TfOptSet::bbOKClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    click(ui.ebColor, &TfOptSet::ebColorClick);
    // seMRUChange sees every value change, including the setValue from fillControls.
    connect(ui.seMRU, &QSpinBox::valueChanged, this, &TfOptSet::seMRUChange);
    click(ui.sbConf, &TfOptSet::sbConfClick);
    click(ui.SpeedButton1, &TfOptSet::SpeedButton1Click);
    click(ui.SpeedButton2, &TfOptSet::SpeedButton2Click);
    click(ui.SpeedButton3, &TfOptSet::SpeedButton3Click);
    click(ui.SpeedButton4, &TfOptSet::SpeedButton4Click);
    click(ui.SpeedButton5, &TfOptSet::SpeedButton5Click);
    click(rep.sbSpec, &TfOptSet::sbSpecClick);
    click(rep.sbMsg, &TfOptSet::sbMsgClick);
    click(rep.sbComp, &TfOptSet::sbCompClick);
    click(ui.cbTblDT, &TfOptSet::cbTblDTClick);
    click(ui.cbAutoCUsage, &TfOptSet::cbAutoCUsageClick);
    click(ui.cbAskCupdate, &TfOptSet::cbAskCupdateClick);
    click(rep.ckPER7, &TfOptSet::ckPER7Click);
    click(rep.ckEEr7, &TfOptSet::ckEEr7Click);
    click(ui.sbFont, &TfOptSet::sbFontClick);
    click(ui.chkFdef, &TfOptSet::chkFdefClick);
    connect(rep.ebOther, &QLineEdit::textChanged, this, &TfOptSet::ebOtherChange);
    connect(rep.leXMLSub, &QLineEdit::textChanged, this, &TfOptSet::leXMLSubChange);
    click(rep.sbAddCR, &TfOptSet::sbAddCRClick);
    // The comparison list is filled lazily, each time its tab becomes current, rather than in
    // fillControls.
    connect(ui.pcOpts, &QTabWidget::currentChanged, this, [this] {
        if (ui.pcOpts->currentWidget() == cmp.tsComp)
            tsCompShow();
    });
    click(cmp.sbClear, &TfOptSet::sbClearClick);
    click(cmp.sbInvert, &TfOptSet::sbInvertClick);
    click(cmp.sbDef, &TfOptSet::sbDefClick);
    click(use.sbUseDel, &TfOptSet::sbUseDelClick);
    click(reg.sbHL7, &TfOptSet::sbHL7Click);
    click(reg.sbLOC, &TfOptSet::sbLOCClick);
    // Both radio buttons share one handler. The flag says which registry was picked, and clicking
    // the one already chosen returns early there.
    connect(reg.rbLocReg, &QRadioButton::clicked, this, [this] { rgHL7LOCClick(true); });
    connect(reg.rbHL7Reg, &QRadioButton::clicked, this, [this] { rgHL7LOCClick(false); });
    // Selection changes, not clicks, drive lbFrmFldsClick, so choosing an entry with the keyboard
    // also updates the name and value boxes.
    connect(reg.lbFrmFlds, &QListWidget::itemSelectionChanged, this, &TfOptSet::lbFrmFldsClick);
    // textEdited fires only for user typing, not for setText or clear, so filling the boxes from
    // code does not write back into the list.
    connect(reg.ebNam, &QLineEdit::textEdited, this, &TfOptSet::ebNamChange);
    connect(reg.ebVal, &QLineEdit::textEdited, this, &TfOptSet::ebValChange);
    click(reg.sbAddF, &TfOptSet::sbAddFClick);
    click(reg.sbDelf, &TfOptSet::sbDelfClick);
    click(reg.sbWebInit, &TfOptSet::sbWebInitClick);
    click(reg.sbDefInit, &TfOptSet::sbDefInitClick);
    click(ui.SpeedButton6, &TfOptSet::SpeedButton6Click);
    click(ui.SpeedButton7, &TfOptSet::SpeedButton7Click);
    // The signals of VerCB are blocked while fillControls repopulates it.
    connect(ui.VerCB, &QComboBox::currentIndexChanged, this, &TfOptSet::VerCBChange);
    click(ui.AddRESL, &TfOptSet::AddRESLClick);
    click(ui.sbDelRESL, &TfOptSet::sbDelRESLClick);
    click(ui.sbRELup, &TfOptSet::sbRELupClick);
    click(ui.sbRELDwn, &TfOptSet::sbRELDwnClick);
    click(cst.sbDel, &TfOptSet::sbDelClick);
    click(rgx.sbDelRegex, &TfOptSet::sbDelRegexClick);
}

// FormActivate runs on every show but fills the controls only the first time, so a dialog that is
// hidden and shown again keeps unsaved edits.
void TfOptSet::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
}

// The filter only observes: it returns the base result, so the watched widgets still receive every
// event.
bool TfOptSet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == cst.sgConst || watched == rgx.sgRegex))
        sgConstEnter(static_cast<QTableWidget*>(watched));
    else if (event->type() == QEvent::MouseButtonRelease && watched == cst.sgConst->viewport())
        sgConstEnter(cst.sgConst);
    return QDialog::eventFilter(watched, event);
}

// ---- opening ------------------------------------------------------------------------------------

void TfOptSet::FormActivate() {
    // filled_ makes this run once per dialog.
    if (filled_)
        return;
    filled_ = true;
    QStringList reportNames;
    for (const QvReportEntry& entry : StandardReportList())
        reportNames << entry.name;
    // Model.fill receives the names of the standard reports gathered just above, together with the
    // settings, the host and TableVersions.
    Model.fill(settings_, host_, TableVersions, reportNames);
    CustomReports.clear();
    // Custom reports are reloaded from settingsFile_, and their names replace whatever
    // Model.customReports held.
    LoadCustomReports(CustomReports, settings_, settingsFile_);
    Model.customReports.clear();
    for (const QvReportEntry& entry : std::as_const(CustomReports))
        Model.customReports << entry.name;
    fillControls();
    ui.pcOpts->setCurrentWidget(ui.tsGen);
}

void TfOptSet::fillControls() {
    // Generic checkboxes and line edits are matched to Model by object name. A key whose control
    // is not found in the dialog is skipped, and a key missing from Model gives false or empty
    // text.
    for (const auto& k : QvOptionsModel::boolKeys())
        if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(k.control)))
            box->setChecked(Model.checks.value(QString::fromLatin1(k.control)));
    for (const auto& k : QvOptionsModel::textKeys())
        if (auto* edit = findChild<QLineEdit*>(QString::fromLatin1(k.control)))
            edit->setText(Model.texts.value(QString::fromLatin1(k.control)));
    // Dependent boxes are enabled from the loaded state of their parents, by the same rules the
    // click handlers apply later.
    ui.cbAutoLinkTbl->setEnabled(ui.cbTblDT->isChecked());
    ui.cbAskCupdate->setEnabled(ui.cbAutoCUsage->isChecked());
    ui.cbAlwaysCUpdate->setEnabled(ui.cbAskCupdate->isChecked());
    ui.seMRU->setValue(Model.mruSize);
    showColour();
    ui.ebProjDir->setText(Model.projectDir);
    ui.ebLibDir->setText(Model.libDir);
    ui.stLib->setText(QFileInfo(Model.localConformDefault).fileName());
    ui.stTBL->setText(QFileInfo(Model.hl7Table).fileName());
    rep.leXMLSub->setText(Model.xmlSubstitute);
    rep.rbPeriod->setChecked(Model.pathDelim.choice == PathDelimShown::Period);
    rep.rbUnderscore->setChecked(Model.pathDelim.choice == PathDelimShown::Underscore);
    rep.ebOther->setText(Model.pathDelim.other);

    // sgConst gets kConstantRows blank rows when it is empty, otherwise its rows plus kGrowBy
    // spares; for example, 5 constants give 15 rows.
    fillGrid(cst.sgConst, Model.constantRows,
             Model.constantRows.isEmpty() ? kConstantRows : int(Model.constantRows.size()) + kGrowBy,
             {QStringLiteral("Name"), QStringLiteral("Value")});
    // sgRegex always gets kGrowBy spares, so an empty list shows 10 blank rows.
    fillGrid(rgx.sgRegex, Model.regexRows, int(Model.regexRows.size()) + kGrowBy,
             {QStringLiteral("Regex ID"), QStringLiteral("Pearl Compatible Regular Expression")});
    fillGrid(use.sgExtUse, Model.usageRows, kUsageRows, {QStringLiteral("Use Code"), QStringLiteral("Description")});

    fillRegistryList();
    fillCheckList(rep.cLBRep, Model.reportNames, Model.reportsChecked);
    fillCheckList(ui.cklbrpt, Model.reportNames, Model.package.reports);
    ui.cKSegLib->setChecked(Model.package.segmentLibs);
    ui.ckTableLib->setChecked(Model.package.tableLib);
    ui.ckDTLib->setChecked(Model.package.dataTypeLib);
    ui.ckQVNFile->setChecked(Model.package.qvnFile);
    rep.lbCR->clear();
    rep.lbCR->addItems(Model.customReports);

    ui.cklAnnot->clear();
    for (const AnnotationTab& tab : std::as_const(Model.annotationTabs)) {
        auto* item = new QListWidgetItem(tab.caption, ui.cklAnnot);
        item->setData(Qt::UserRole, tab.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(tab.checked ? Qt::Checked : Qt::Unchecked);
    }
    ui.slc->clear();
    // Languages numbered 0 are not offered. If Model.spellLanguage matches none of the added
    // entries, findData returns -1 and nothing is selected, which readControls later stores as 0.
    for (const auto& [caption, number] : std::as_const(SpellLanguages))
        if (number != 0)
            ui.slc->addItem(caption, number);
    ui.slc->setCurrentIndex(ui.slc->findData(Model.spellLanguage));

    // The blocker keeps clear() and addItem from firing VerCBChange in the middle of the fill, so
    // showVersionLibraries is called once, explicitly, instead. It stays in force to the end of
    // the function.
    const QSignalBlocker block(ui.VerCB);
    ui.VerCB->clear();
    for (const VersionLibraries& v : std::as_const(Model.versions))
        ui.VerCB->addItem(v.version);
    ui.VerCB->setCurrentIndex(ui.VerCB->count() > 0 ? 0 : -1);
    showVersionLibraries();
    showFont();
}

// The highlight colour is shown as the button's text colour, not its background, after conversion
// through hiliteToRgb.
void TfOptSet::showColour() {
    QPalette palette = ui.ebColor->palette();
    palette.setColor(QPalette::ButtonText, QColor::fromRgb(hiliteToRgb(Model.hiliteColor)));
    ui.ebColor->setPalette(palette);
}

// Shows the family and size of FontTarget, or of the dialog's own font when no target is set.
// chkFdef is ticked only when both the family and the size match the stored settings, and the
// blocker silences its signals during that change.
void TfOptSet::showFont() {
    const QFont font = FontTarget ? FontTarget->font() : this->font();
    ui.stFont->setText(font.family());
    ui.stFSize->setText(QString::number(font.pointSize()));
    const QSignalBlocker block(ui.chkFdef);
    ui.chkFdef->setChecked(font.family() == settings_.FontName && font.pointSize() == settings_.FontSize);
}

// editingRegistry_ is held true while the list and the boxes are reset, so ebNamChange and
// ebValChange leave the list alone.
void TfOptSet::fillRegistryList() {
    editingRegistry_ = true;
    reg.rbLocReg->setChecked(Model.localRegistry);
    reg.rbHL7Reg->setChecked(!Model.localRegistry);
    reg.lbFrmFlds->clear();
    reg.lbFrmFlds->addItems(Model.registryFields);
    reg.ebNam->clear();
    reg.ebVal->clear();
    editingRegistry_ = false;
}

// ---- OK -------------------------------------------------------------------------------------------

void TfOptSet::readControls() {
    // Mirrors fillControls and reads every control back into Model. The grids include their hidden
    // rows (flagged) and their empty spare rows.
    for (const auto& k : QvOptionsModel::boolKeys())
        if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(k.control)))
            Model.checks[QString::fromLatin1(k.control)] = box->isChecked();
    for (const auto& k : QvOptionsModel::textKeys())
        if (auto* edit = findChild<QLineEdit*>(QString::fromLatin1(k.control)))
            Model.texts[QString::fromLatin1(k.control)] = edit->text();
    Model.mruSize = ui.seMRU->value();
    Model.xmlSubstitute = rep.leXMLSub->text();
    // When neither radio button is checked, the choice becomes Other. ebOtherChange unchecks both
    // as soon as ebOther has text.
    Model.pathDelim.choice = rep.rbPeriod->isChecked()       ? PathDelimShown::Period
                             : rep.rbUnderscore->isChecked() ? PathDelimShown::Underscore
                                                            : PathDelimShown::Other;
    Model.pathDelim.other = rep.ebOther->text();
    Model.constantRows = gridRows(cst.sgConst);
    Model.regexRows = gridRows(rgx.sgRegex);
    Model.usageRows = gridRows(use.sgExtUse);
    Model.registryFields = listTexts(reg.lbFrmFlds);
    Model.localRegistry = reg.rbLocReg->isChecked();
    Model.reportsChecked = checkedItems(rep.cLBRep);
    Model.package.reports = checkedItems(ui.cklbrpt);
    Model.package.segmentLibs = ui.cKSegLib->isChecked();
    Model.package.tableLib = ui.ckTableLib->isChecked();
    Model.package.dataTypeLib = ui.ckDTLib->isChecked();
    Model.package.qvnFile = ui.ckQVNFile->isChecked();
    Model.customReports = listTexts(rep.lbCR);
    Model.annotationTabs.clear();
    for (int i = 0; i < ui.cklAnnot->count(); ++i) {
        const QListWidgetItem* item = ui.cklAnnot->item(i);
        Model.annotationTabs.append(
            {item->data(Qt::UserRole).toString(), item->text(), item->checkState() == Qt::Checked});
    }
    // With no language selected, 0 is stored.
    Model.spellLanguage = ui.slc->currentIndex() >= 0 ? ui.slc->currentData().toInt() : 0;
    // The comparison list holds real data only after its tab has been shown; until then
    // Model.compareChecked is left as it was.
    if (Model.compareShown) {
        Model.compareChecked = checkedItems(cmp.clComp);
    }
}

// Messages from check are shown even when the check passes. A failing check keeps the dialog open
// with the edits intact. Messages from apply are shown before accept closes the dialog.
void TfOptSet::bbOKClick() {
    readControls();
    QStringList messages;
    const bool ok = Model.check(messages);
    for (const QString& message : std::as_const(messages))
        QvPrompter::current().showMessage(message);
    if (!ok)
        return;
    for (const QString& message : Model.apply(settings_))
        QvPrompter::current().showMessage(message);
    accept();
}

// ---- General ------------------------------------------------------------------------------------

void TfOptSet::seMRUChange(int value) {
    // Clamps down to kMaxMruSize. The setValue enters this slot once more, with an allowed value,
    // which then does nothing.
    if (value > kMaxMruSize)
        ui.seMRU->setValue(kMaxMruSize);
}

// AskColour gets its default only if nothing was installed before, so a caller may supply its own.
// A nullopt result means cancel and leaves the colour unchanged.
void TfOptSet::ebColorClick() {
    if (!AskColour)
        AskColour = [this](const QColor& start) -> std::optional<QColor> {
            const QColor chosen = QColorDialog::getColor(start, this);
            return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
        };
    const auto chosen = AskColour(QColor::fromRgb(hiliteToRgb(Model.hiliteColor)));
    if (!chosen)
        return;
    // The mask keeps the low 24 bits (red, green, blue) and drops alpha before converting back to
    // Model's form; for example, 0xFF336699 becomes 0x336699.
    Model.hiliteColor = hiliteFromRgb(chosen->rgb() & 0xFFFFFFu);
    showColour();
}

QString TfOptSet::libraryFolder() const { return Model.libDir; }

// Uses the same lazy default as AskColour: a QFileDialog open-file prompt that starts in folder.
// An empty result means cancelled.
QString TfOptSet::browseFile(const QString& folder, const QString& filter) {
    if (!AskFile)
        AskFile = [this](const QString& start, const QString& filters) {
            return QFileDialog::getOpenFileName(this, QString(), start, filters);
        };
    return AskFile(folder, filter);
}

// Model keeps the full path, while the label shows only the file name. When LoadFromLibraryFile
// succeeds for DatatypeFile, its path becomes Model.dataTypeFile; otherwise the previous value
// stays.
void TfOptSet::sbConfClick() {
    const QString path = browseFile(libraryFolder(), QStringLiteral("QVN Library File (*.mcf)"));
    if (path.isEmpty())
        return;
    Model.localConformDefault = path;
    ui.stLib->setText(QFileInfo(path).fileName());
    TDTFileID identity;
    if (identity.LoadFromLibraryFile(path, QStringLiteral("DatatypeFile"), settings_.LibDir))
        Model.dataTypeFile = identity.FilePath();
}

// Unlike sbConfClick, this also rejects a path that does not exist.
void TfOptSet::SpeedButton1Click() {
    const QString path = browseFile(libraryFolder(), QStringLiteral("HL7 Table File (*.qvt)"));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    Model.hl7Table = path;
    ui.stTBL->setText(QFileInfo(path).fileName());
}

// AskPicture has no default, so without one the button does nothing.
void TfOptSet::SpeedButton2Click() {
    if (!AskPicture)
        return;
    const QString path = AskPicture();
    if (!path.isEmpty())
        ui.ebPictDir->setText(path);
}

// Defaults to the Qt folder prompt. An empty result means cancelled.
QString TfOptSet::askFolder(const QString& start) {
    if (!AskFolder)
        AskFolder = [this](const QString& from) { return QFileDialog::getExistingDirectory(this, QString(), from); };
    return AskFolder(start);
}

// Writes both Model, through the reference, and the box, and only when a folder was chosen. The
// prompt starts at the current Model value.
void TfOptSet::chooseFolder(QString& choice, QLineEdit* box) {
    const QString folder = askFolder(choice);
    if (folder.isEmpty())
        return;
    choice = folder;
    box->setText(folder);
}

void TfOptSet::SpeedButton3Click() { chooseFolder(Model.projectDir, ui.ebProjDir); }

void TfOptSet::SpeedButton4Click() { chooseFolder(Model.libDir, ui.ebLibDir); }

// The HTML folder is held only in ebHtml: its current text is the starting point, and nothing is
// written to Model here.
void TfOptSet::SpeedButton5Click() {
    const QString folder = askFolder(ui.ebHtml->text());
    if (!folder.isEmpty())
        ui.ebHtml->setText(folder);
}

// The starting folder is libDir followed directly by subFolder, with no separator added; for
// example, "/lib/" gives "/lib/XSL Spec".
void TfOptSet::chooseStylesheet(QLineEdit* box, const QString& subFolder) {
    const QString path = browseFile(libraryFolder() + subFolder, QStringLiteral("XML Style Sheet (*.xsl)"));
    if (!path.isEmpty())
        box->setText(path);
}

void TfOptSet::sbSpecClick() { chooseStylesheet(rep.ebXSLSpec, QStringLiteral("XSL Spec")); }

void TfOptSet::sbMsgClick() { chooseStylesheet(rep.ebXSLMsg, QStringLiteral("XSL Msg")); }

void TfOptSet::sbCompClick() { chooseStylesheet(rep.ebXSLComp, QStringLiteral("XSL Comp")); }

// Turning cbTblDT off also unticks and disables cbAutoLinkTbl, so the dependent box cannot stay
// ticked after its parent is cleared.
void TfOptSet::cbTblDTClick() {
    if (!ui.cbTblDT->isChecked())
        ui.cbAutoLinkTbl->setChecked(false);
    ui.cbAutoLinkTbl->setEnabled(ui.cbTblDT->isChecked());
}

// cbAskCupdate follows cbAutoCUsage in both state and enablement. setChecked emits no clicked
// signal, so cbAskCupdateClick is called by hand to refresh cbAlwaysCUpdate.
void TfOptSet::cbAutoCUsageClick() {
    ui.cbAskCupdate->setChecked(ui.cbAutoCUsage->isChecked());
    ui.cbAskCupdate->setEnabled(ui.cbAutoCUsage->isChecked());
    cbAskCupdateClick();
}

void TfOptSet::cbAskCupdateClick() { ui.cbAlwaysCUpdate->setEnabled(ui.cbAskCupdate->isChecked()); }

// Ticking ckPER7 copies its state onto ckPXML, which can still be changed on its own afterwards.
void TfOptSet::ckPER7Click() { rep.ckPXML->setChecked(rep.ckPER7->isChecked()); }

// Applies the same pairing to ckEEr7 and ckEXML.
void TfOptSet::ckEEr7Click() { rep.ckEXML->setChecked(rep.ckEEr7->isChecked()); }

void TfOptSet::sbFontClick() {
    if (!AskFont)
        AskFont = [this](const QFont& start, const std::function<void(const QFont&)>& preview) -> std::optional<QFont> {
            QFontDialog dialog(start, this);
            dialog.setOption(QFontDialog::ScalableFonts);
            // Each font the user moves to in the prompt is previewed through the callback.
            connect(&dialog, &QFontDialog::currentFontChanged, this, preview);
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            return dialog.selectedFont();
        };
    const QFont start = FontTarget ? FontTarget->font() : font();
    // The preview applies each candidate font to this dialog while the prompt is open.
    const auto chosen = AskFont(start, [this](const QFont& f) { fdApply(f); });
    if (chosen) {
        // Styles are not part of the program's font.
        QFont plain(chosen->family(), chosen->pointSize());
        if (FontTarget) {
            FontTarget->setFont(plain);
            FontTarget->update();
        }
        if (ChosenFontName)
            *ChosenFontName = plain.family();
        if (ChosenFontSize)
            *ChosenFontSize = plain.pointSize();
    }
    // Restores the dialog's font after the previews. With a target this is the target's font,
    // which is the new one if a font was accepted; without a target it is the starting font, even
    // when a font was chosen.
    setFont(FontTarget ? FontTarget->font() : start);
    showFont();
    // After choosing a font that differs from the stored default, focus goes to chkFdef, ready to
    // make it the default.
    if (chosen && !ui.chkFdef->isChecked())
        ui.chkFdef->setFocus();
}

// This is only a preview; sbFontClick resets the font once the prompt closes.
void TfOptSet::fdApply(const QFont& font) { setFont(font); }

void TfOptSet::chkFdefClick() {
    // Checking "default" makes the chosen font the configured one at once.
    if (!ui.chkFdef->isChecked())
        return;
    // Without a ChosenFontName or ChosenFontSize pointer, the stored value is kept. Unticking the
    // box changes nothing.
    settings_.FontName = ChosenFontName ? *ChosenFontName : settings_.FontName;
    settings_.FontSize = ChosenFontSize ? *ChosenFontSize : settings_.FontSize;
}

// ---- Reports ------------------------------------------------------------------------------------

void TfOptSet::ebOtherChange(const QString& text) {
    // Any text in ebOther disables both radio buttons. Emptying it enables them again but leaves
    // both unchecked, so the choice stays Other until one of them is clicked.
    rep.rbPeriod->setEnabled(text.isEmpty());
    rep.rbUnderscore->setEnabled(text.isEmpty());
    if (!text.isEmpty()) {
        // Both unchecked: the group would otherwise keep one of them checked.
        for (QRadioButton* rb : {rep.rbPeriod, rep.rbUnderscore}) {
            rb->setAutoExclusive(false);
            rb->setChecked(false);
            rb->setAutoExclusive(true);
        }
    }
}

// Text that isUsableSubstitute rejects is removed whole, with a beep, rather than trimmed back.
// clear() raises textChanged again with empty text, which returns at once.
void TfOptSet::leXMLSubChange(const QString& text) {
    if (text.isEmpty() || isUsableSubstitute(text))
        return;
    QvPrompter::current().beep();
    rep.leXMLSub->clear();
}

// Does nothing when no EditCustomReports callback is set.
void TfOptSet::sbAddCRClick() {
    if (EditCustomReports)
        EditCustomReports();
}

// Replaces both the full entries, which the constructor's SaveCustomReports callback writes out,
// and the names in lbCR, which readControls copies into Model.
void TfOptSet::TakeCustomReports(const QvReportList& reports) {
    CustomReports = reports;
    rep.lbCR->clear();
    for (const QvReportEntry& entry : reports)
        rep.lbCR->addItem(entry.name);
}

// ---- Fld Comp ------------------------------------------------------------------------------------

void TfOptSet::tsCompShow() {
    // The first showing builds the entries and ticks those that isCheckedCompareEntry accepts from
    // the settings. Later showings read the user's ticks from the list before rebuilding it, so
    // they survive.
    if (!Model.compareShown) {
        Model.compareShown = true;
        Model.compareEntries = fieldCompareEntries();
        Model.compareChecked.clear();
        for (const QString& entry : std::as_const(Model.compareEntries))
            if (isCheckedCompareEntry(entry, settings_.FieldCompareParams))
                Model.compareChecked << entry;
    } else {
        Model.compareChecked = checkedItems(cmp.clComp);
    }
    fillCompare();
}

void TfOptSet::fillCompare() { fillCheckList(cmp.clComp, Model.compareEntries, Model.compareChecked); }

void TfOptSet::sbClearClick() {
    Model.compareChecked.clear();
    fillCompare();
}

void TfOptSet::sbInvertClick() {
    // invertCompare works on Model.compareChecked, so the current ticks are read first.
    // sbClearClick needs no read because it empties the set.
    Model.compareChecked = checkedItems(cmp.clComp);
    Model.invertCompare();
    fillCompare();
}

// The list is rebuilt from Model after setDefaultCompare, so ticks made since the last read are
// replaced.
void TfOptSet::sbDefClick() {
    Model.setDefaultCompare();
    fillCompare();
}

// ---- grids ---------------------------------------------------------------------------------------

void TfOptSet::sbUseDelClick() {
    const int row = use.sgExtUse->currentRow();
    // Unlike the other grids, a row whose two cells are both empty is not hidden, so the spare
    // rows stay visible.
    if (row >= 0 && !(cell(use.sgExtUse, row, 0).isEmpty() && cell(use.sgExtUse, row, 1).isEmpty()))
        use.sgExtUse->setRowHidden(row, true);
}

// Grows the grid by kGrowBy when the bottom row on screen has a name, so a blank row is available
// to type into; for example, 15 rows with a name in the last give 25. The bottom row goes through
// logicalIndex because the rows of sgConst may have been dragged.
void TfOptSet::sgConstEnter(QTableWidget* grid) {
    const int last = grid->rowCount() - 1;
    if (last >= 0 && !cell(grid, grid->verticalHeader()->logicalIndex(last), 0).isEmpty())
        grid->setRowCount(grid->rowCount() + kGrowBy);
}

void TfOptSet::sbDelClick() { hideCurrentRow(cst.sgConst); }

void TfOptSet::sbDelRegexClick() { hideCurrentRow(rgx.sgRegex); }

// ---- Auto Reg -------------------------------------------------------------------------------------

void TfOptSet::chooseTemplate(QLineEdit* box) {
    // Both template buttons use one filter and start in libDir.
    const QString path = browseFile(libraryFolder(), QStringLiteral("Text (*.txt);;All (*.*)"));
    if (!path.isEmpty())
        box->setText(path);
}

void TfOptSet::sbHL7Click() { chooseTemplate(reg.ebHL7Tmp); }

void TfOptSet::sbLOCClick() { chooseTemplate(reg.ebLocTmp); }

void TfOptSet::rgHL7LOCClick(bool toLocal) {
    if (toLocal == Model.localRegistry)
        return;
    // List edits are stored in Model first. The user is asked about saving only if registryChanged
    // is set. switchRegistry then gets the target, the answer and settings_, and the list and the
    // radio buttons are refilled from Model.
    Model.registryFields = listTexts(reg.lbFrmFlds);
    const bool save = Model.registryChanged && QvPrompter::current().askYesNo(QStringLiteral("Save default value changes?"));
    Model.switchRegistry(settings_, toLocal, save);
    fillRegistryList();
}

// Splits the entry at the first '='. For example, "a=b=c" gives the name "a" and the value "b=c".
// An entry with no '=' is all name with an empty value, and with nothing selected both boxes
// become empty.
void TfOptSet::lbFrmFldsClick() {
    editingRegistry_ = true;
    const QListWidgetItem* item = reg.lbFrmFlds->currentItem();
    const bool selected = item && item->isSelected();
    const QString entry = selected ? item->text() : QString();
    const qsizetype eq = entry.indexOf(u'=');
    reg.ebNam->setText(selected ? (eq < 0 ? entry : entry.left(eq)) : QString());
    reg.ebVal->setText(selected && eq >= 0 ? entry.mid(eq + 1) : QString());
    editingRegistry_ = false;
}

// Rewrites only the name part of the current entry, through withEntryName, and marks the registry
// changed. It is ignored while code fills the boxes or when no item is current.
void TfOptSet::ebNamChange(const QString& text) {
    if (editingRegistry_ || !reg.lbFrmFlds->currentItem())
        return;
    reg.lbFrmFlds->currentItem()->setText(withEntryName(reg.lbFrmFlds->currentItem()->text(), text));
    Model.registryChanged = true;
}

// Does the same for the value part, through withEntryValue.
void TfOptSet::ebValChange(const QString& text) {
    if (editingRegistry_ || !reg.lbFrmFlds->currentItem())
        return;
    reg.lbFrmFlds->currentItem()->setText(withEntryValue(reg.lbFrmFlds->currentItem()->text(), text));
    Model.registryChanged = true;
}

void TfOptSet::sbAddFClick() {
    reg.lbFrmFlds->addItem(QStringLiteral("?\?\?="));
    reg.lbFrmFlds->setCurrentRow(reg.lbFrmFlds->count() - 1);
    // ebNam is enabled again because sbDefInitClick and sbWebInitClick disable it.
    reg.ebNam->setEnabled(true);
    editingRegistry_ = true;
    reg.ebNam->setText(QStringLiteral("???"));
    reg.ebVal->clear();
    editingRegistry_ = false;
    Model.registryChanged = true;
}

void TfOptSet::sbDelfClick() {
    // Deleting a null current item does nothing; registryChanged is set either way.
    delete reg.lbFrmFlds->currentItem();
    editingRegistry_ = true;
    reg.ebNam->clear();
    reg.ebVal->clear();
    editingRegistry_ = false;
    Model.registryChanged = true;
}

// Reads the template for the chosen registry from the RegistryTemplates folder under libDir. It
// decodes the text with QvText::fromWin1252 and splits it into lines that replace the list. A
// missing file beeps, shows the path and leaves the list unchanged.
void TfOptSet::sbDefInitClick() {
    reg.ebNam->setEnabled(false);
    const QString name = reg.rbLocReg->isChecked() ? QStringLiteral("QVNLocalNVPInit.txt") : QStringLiteral("QVNHL7NVPInit.txt");
    const QString path = libraryFolder() + QStringLiteral("RegistryTemplates/") + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("File ") + path + QStringLiteral(" not found"));
        return;
    }
    reg.lbFrmFlds->clear();
    reg.lbFrmFlds->addItems(QvText::splitLines(QvText::fromWin1252(file.readAll())));
}

// Only counts. The one-second interval set in the constructor makes TickCounter roughly the number
// of seconds since its last reset.
void TfOptSet::Timer1Timer() { ++TickCounter; }

void TfOptSet::sbWebInitClick() {
    // Busy is cleared again on every return path below.
    QvPrompter::current().setBusy(true);
    Model.registryChanged = true;
    reg.ebNam->setEnabled(false);
    const bool local = reg.rbLocReg->isChecked();
    const QString address = local ? settings_.URLLocRegistry : settings_.URLRegistry;
    if (address.isEmpty()) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(
            local ? QStringLiteral("The URL to the local manual Registry input form must be defined on the Directories Tab")
                  : QStringLiteral("The URL to the manual Registry input form must be defined on the Directories Tab"));
        QvPrompter::current().setBusy(false);
        return;
    }
    // The page loads while the dialog's timer ticks; more than ConnectLimit ticks give up.
    QNetworkReply* reply = network_->get(QNetworkRequest(QUrl::fromUserInput(address)));
    // A local event loop waits while the UI keeps running. It quits on finished, or once the tick
    // slot sees TickCounter above ConnectLimit; for example, a limit of 10 gives up on the 11th
    // tick, about 11 seconds in.
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Reset after the finished connection so the wait counts from zero. Timer1Timer, connected in
    // the constructor, runs before this check on each tick.
    TickCounter = 0;
    const QMetaObject::Connection ticks = connect(timer_, &QTimer::timeout, &loop, [this, &loop] {
        if (TickCounter > ConnectLimit)
            loop.quit();
    });
    // A reply that has already finished would never signal the new loop, so exec is skipped.
    if (!reply->isFinished())
        loop.exec();
    // Disconnected because the slot captures the local loop by reference.
    disconnect(ticks);
    // A timeout leaves the reply unfinished. abort stops it, and deleteLater frees it once control
    // returns to the event loop.
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        reply->abort();
        reply->deleteLater();
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Unable to connect with registry"));
        QvPrompter::current().setBusy(false);
        return;
    }
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // Only an HTML page is a document with forms; anything else is no page to read.
    const QByteArray page = type.startsWith(QStringLiteral("text/html"), Qt::CaseInsensitive) ? reply->readAll() : QByteArray();
    reply->deleteLater();
    QStringList fields = listTexts(reg.lbFrmFlds);
    // ReadFormFields gets the current list, and an empty page for replies that are not HTML. The
    // list is replaced only when it reports success, with every comma turned into a semicolon.
    if (ReadFormFields(page, fields)) {
        for (QString& field : fields)
            field.replace(u',', u';');
        reg.lbFrmFlds->clear();
        reg.lbFrmFlds->addItems(fields);
    }
    QvPrompter::current().setBusy(false);
}

// ---- Misc -----------------------------------------------------------------------------------------

void TfOptSet::moveSelected(QListWidget* list, int step) {
    // Moves the current item one place by step. At either end, or with nothing current, it does
    // nothing. takeItem followed by insertItem keeps the item and its check state; for example,
    // row 2 with step -1 ends at row 1 and stays current.
    const int row = list->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= list->count())
        return;
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(to, item);
    list->setCurrentRow(to);
}

void TfOptSet::SpeedButton6Click() { moveSelected(ui.cklAnnot, -1); }

void TfOptSet::SpeedButton7Click() { moveSelected(ui.cklAnnot, 1); }

// The index argument is ignored; the combo box's current index is read again.
void TfOptSet::VerCBChange(int) { showVersionLibraries(); }

// Shows the library list stored for the selected version. An index of -1, or one past the end of
// Model.versions, leaves the list empty.
void TfOptSet::showVersionLibraries() {
    ui.lbREL->clear();
    const int at = ui.VerCB->currentIndex();
    if (at >= 0 && at < Model.versions.size())
        ui.lbREL->addItems(Model.versions[at].libraries);
}

// Every change to lbREL is written back at once, because switching VerCB refills the list from
// Model and would otherwise lose it.
void TfOptSet::storeVersionLibraries() {
    const int at = ui.VerCB->currentIndex();
    if (at >= 0 && at < Model.versions.size())
        Model.versions[at].libraries = listTexts(ui.lbREL);
}

// Only the file name is kept, not its folder.
void TfOptSet::AddRESLClick() {
    const QString path = browseFile(libraryFolder(), QStringLiteral("QVN Library File (*.mcf)"));
    if (path.isEmpty())
        return;
    ui.lbREL->addItem(QFileInfo(path).fileName());
    storeVersionLibraries();
}

void TfOptSet::sbDelRESLClick() {
    // With no current item, nothing is deleted, but the list is still stored.
    delete ui.lbREL->currentItem();
    storeVersionLibraries();
}

void TfOptSet::sbRELupClick() {
    moveSelected(ui.lbREL, -1);
    storeVersionLibraries();
}

void TfOptSet::sbRELDwnClick() {
    moveSelected(ui.lbREL, 1);
    storeVersionLibraries();
}
