/*
 * Builds the Data Sources page and drives its working tree, sources_.Data, which a
 * QvTreeViewBinder shows in tvData with the data images and the greying delegate. Choosing an
 * alias fills the table and procedure lists, and choosing a table, procedure or query adds a data
 * set whose records fill the grid. Clicking a tree node picks the editors that fit its level and
 * source type. Handlers refill combo boxes and editors under QSignalBlockers, so their own changes
 * don't call the handlers again. New constants go through the master: the working copy is copied
 * to it, links_ adds the constant, and the copy is made again.
 */
#include "messaging/datalinks/ui/QvDataSourcesTab.h"

#include "messaging/datalinks/ui/QvDataImages.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same widget, so creating and naming fit in one expression.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Answers the tree view's Delete key and right button to the page.
class QvDataTreeEvents : public QObject {
public:
    // Parented to the page, so it is deleted along with it.
    QvDataTreeEvents(QvDataSourcesTab* tab, QTreeView* view) : QObject(tab), tab_(tab), view_(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every key release on the view goes to the page; tvDataKeyUp itself ignores every key but
        // Delete.
        if (event->type() == QEvent::KeyRelease && watched == view_)
            tab_->tvDataKeyUp(static_cast<QKeyEvent*>(event)->key());
        // Mouse presses arrive at the viewport, not the view, which is why the filter watches
        // both.
        if (event->type() == QEvent::MouseButtonPress && watched == view_->viewport()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = view_->indexAt(mouse->position().toPoint());
            // Only on a node's label or icon.
            if (index.isValid() && mouse->button() == Qt::RightButton)
                tab_->tvDataRightClick(QvTreeItemModel::nodeAt(index));
        }
        // Never consumes the event, so the view's own selection and key handling still run.
        return false;
    }

private:
    QvDataSourcesTab* tab_;
    QTreeView* view_;
};

}  // namespace

QvDataSourcesTab::QvDataSourcesTab(QvDataLinks& links, TQVNDB& db, QWidget* parent)
    : QWidget(parent), links_(links), sources_(links, db) {
    setObjectName(QStringLiteral("pnlDS"));
    // The controls are built first because the binder needs tvData.
    buildControls();
    binder_ = std::make_unique<QvTreeViewBinder>(tvData, sources_.Data);
    binder_->model()->setImageList(QvDataImages::images());
    tvData->setItemDelegate(new QvDataStateDelegate(tvData));
    connectControls();
    // Sets the records area to match the shown data set, hiding it when none is named.
    showDataSet();
}

QvDataSourcesTab::~QvDataSourcesTab() = default;

void QvDataSourcesTab::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* sources = new QHBoxLayout;
    cbdb = named(new QComboBox, "cbdb");
    cbdb->setToolTip(QStringLiteral("Select Data Source"));
    cbtb = named(new QComboBox, "cbtb");
    cbtb->setToolTip(QStringLiteral("Select Dataset"));
    cbSp = named(new QComboBox, "cbSp");
    cbSp->setToolTip(QStringLiteral("Select Stored Procedure"));
    for (QComboBox* box : {cbdb, cbtb, cbSp}) {
        box->setMinimumContentsLength(16);
        sources->addWidget(box);
    }
    layout->addLayout(sources);

    auto* query = new QHBoxLayout;
    ebQuery = named(new QLineEdit, "ebQuery");
    ebQuery->setPlaceholderText(QStringLiteral("Enter Query Name"));
    MbQuery = named(new QPlainTextEdit, "MbQuery");
    MbQuery->setPlaceholderText(QStringLiteral("Enter Query"));
    MbQuery->setMaximumHeight(60);
    bAddQ = named(new QPushButton(QStringLiteral("Add Query Fields")), "bAddQ");
    bAddQ->setToolTip(QStringLiteral("Add Query Fields to Available Fields List"));
    cbEQ = named(new QComboBox, "cbEQ");
    query->addWidget(ebQuery);
    query->addWidget(MbQuery, 1);
    query->addWidget(bAddQ);
    query->addWidget(cbEQ);
    layout->addLayout(query);

    auto* split = new QSplitter(Qt::Horizontal);
    tvData = named(new QTreeView, "tvData");
    tvData->setHeaderHidden(true);
    tvData->setUniformRowHeights(true);
    tvData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(tvData);
    auto* records = new QWidget;
    auto* recordsLayout = new QVBoxLayout(records);
    recordsLayout->setContentsMargins(0, 0, 0, 0);
    lDSrecs = named(new QLabel, "lDSrecs");
    sgDSRecs = named(new QTableWidget, "sgDSRecs");
    sgDSRecs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgDSRecs->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgDSRecs->setSelectionMode(QAbstractItemView::SingleSelection);
    sbDSeg = named(new QPushButton(QStringLiteral("Apply as e.g.")), "sbDSeg");
    sbDSeg->setToolTip(QStringLiteral("Apply selected record field values as examples"));
    recordsLayout->addWidget(lDSrecs);
    recordsLayout->addWidget(sgDSRecs, 1);
    recordsLayout->addWidget(sbDSeg, 0, Qt::AlignLeft);
    split->addWidget(records);
    layout->addWidget(split, 1);

    auto* constants = named(new QGroupBox, "Panel3");
    auto* constantsLayout = new QHBoxLayout(constants);
    ebCName = named(new QLineEdit, "ebCName");
    ebCName->setPlaceholderText(QStringLiteral("Name"));
    ebCVal = named(new QLineEdit, "ebCVal");
    ebCVal->setPlaceholderText(QStringLiteral("Value"));
    auto* kinds = named(new QGroupBox(QStringLiteral("Value Type")), "rgValType");
    auto* kindsLayout = new QHBoxLayout(kinds);
    // Radio button i stands for constant kind i: chosenKind returns the index, and showConstant
    // maps DataSetType back to it.
    const char* kindTexts[3] = {"Constant", "Executable", "Info Only"};
    for (int i = 0; i < 3; ++i) {
        rgValType[i] = new QRadioButton(QString::fromLatin1(kindTexts[i]));
        kindsLayout->addWidget(rgValType[i]);
    }
    // Constant is the default; chosenKind also falls back to 0.
    rgValType[0]->setChecked(true);
    sbAddCon = named(new QPushButton(QStringLiteral("Add")), "sbAddCon");
    sbDelCon = named(new QPushButton(QStringLiteral("Delete")), "sbDelCon");
    sbDelCon->setEnabled(false);
    constantsLayout->addWidget(ebCName);
    constantsLayout->addWidget(ebCVal);
    constantsLayout->addWidget(kinds);
    constantsLayout->addWidget(sbAddCon);
    constantsLayout->addWidget(sbDelCon);
    layout->addWidget(constants);
    // The query editors stay disabled until an alias is chosen in cbdbChange; bAddQ also needs the
    // text checks in MbQueryChange.
    for (QWidget* w : std::initializer_list<QWidget*>{ebQuery, MbQuery, bAddQ})
        w->setEnabled(false);
}

void QvDataSourcesTab::connectControls() {
    // activated is emitted only when the user chooses an item, not on setCurrentIndex, so the
    // handlers below that set indices don't call each other in turn.
    connect(cbdb, &QComboBox::activated, this, [this] { cbdbChange(); });
    connect(cbtb, &QComboBox::activated, this, [this] { cbtbClick(); });
    connect(cbSp, &QComboBox::activated, this, [this] { cbSpClick(); });
    connect(cbEQ, &QComboBox::activated, this, [this] { cbEQChange(); });
    connect(bAddQ, &QPushButton::clicked, this, [this] { bAddQClick(); });
    connect(MbQuery, &QPlainTextEdit::textChanged, this, [this] { MbQueryChange(); });
    connect(ebQuery, &QLineEdit::textChanged, this, [this] { ebQueryChange(); });
    connect(sbDSeg, &QPushButton::clicked, this, [this] { sbDSegClick(); });
    connect(sbAddCon, &QPushButton::clicked, this, [this] { sbAddConClick(); });
    connect(sbDelCon, &QPushButton::clicked, this, [this] { sbDelConClick(); });
    connect(tvData, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { tvDataClick(QvTreeItemModel::nodeAt(index)); });
    // One filter serves both the view (keys) and its viewport (mouse).
    auto* events = new QvDataTreeEvents(this, tvData);
    tvData->installEventFilter(events);
    tvData->viewport()->installEventFilter(events);
}

void QvDataSourcesTab::FillAliases(QvIniFile& ini, const QString& programDir) {
    sources_.LoadAliases(ini, programDir);
    // Blocked so clearing and refilling the box raises no signals; index -1 leaves no alias
    // chosen.
    const QSignalBlocker block(cbdb);
    cbdb->clear();
    cbdb->addItems(sources_.AliasNames);
    cbdb->setCurrentIndex(-1);
}

void QvDataSourcesTab::LinksLoaded() {
    {
        const QSignalBlocker blockDb(cbdb), blockEq(cbEQ);
        cbdb->setCurrentIndex(-1);
        cbEQ->setCurrentIndex(-1);
    }
    // After links are read, nothing is chosen: no alias or query, empty lists and query editors,
    // and the grid shown again.
    sources_.Tables.clear();
    sources_.Procedures.clear();
    showLists();
    ebQuery->clear();
    MbQuery->clear();
    showDataSet();
}

void QvDataSourcesTab::CopyFromMaster() { sources_.CopyFromMaster(); }
void QvDataSourcesTab::CopyToMaster() { sources_.CopyToMaster(); }

void QvDataSourcesTab::showLists() {
    const QSignalBlocker blockTb(cbtb), blockSp(cbSp);
    cbtb->clear();
    cbtb->addItems(sources_.Tables);
    cbtb->setCurrentIndex(-1);
    cbSp->clear();
    cbSp->addItems(sources_.Procedures);
    cbSp->setCurrentIndex(-1);
}

void QvDataSourcesTab::showDataSet() {
    // An empty ShownName hides the records area; a named set with no data set object shows only
    // the label.
    const bool shown = !sources_.ShownName.isEmpty();
    lDSrecs->setVisible(shown);
    sgDSRecs->setVisible(shown);
    sbDSeg->setVisible(shown);
    sgDSRecs->clear();
    sgDSRecs->setRowCount(0);
    sgDSRecs->setColumnCount(0);
    if (!shown)
        return;
    lDSrecs->setText(QStringLiteral("Dataset: ") + sources_.ShownName);
    const QvDataSet* dataSet = sources_.Shown;
    if (!dataSet)
        return;
    sgDSRecs->setColumnCount(int(dataSet->fieldNames().size()));
    sgDSRecs->setHorizontalHeaderLabels(dataSet->fieldNames());
    sgDSRecs->setRowCount(dataSet->recordCount());
    // Each cell holds its value, or an empty string where the optional is empty.
    for (int r = 0; r < dataSet->recordCount(); ++r) {
        const auto& record = dataSet->record(r);
        for (int c = 0; c < int(record.size()); ++c)
            sgDSRecs->setItem(r, c, new QTableWidgetItem(record[c].value_or(QString())));
    }
    // A non-negative current record is selected in the grid; for example, current 2 selects the
    // third row.
    if (dataSet->current() >= 0)
        sgDSRecs->selectRow(dataSet->current());
}

void QvDataSourcesTab::cbdbChange() {
    const QString alias = cbdb->currentText();
    {
        // Blocked so clearing the query editors and cbEQ doesn't run MbQueryChange or
        // ebQueryChange and enable bAddQ again.
        const QSignalBlocker blockEq(cbEQ), blockQ(ebQuery), blockM(MbQuery);
        sources_.Tables.clear();
        sources_.Procedures.clear();
        showLists();
        ebQuery->clear();
        MbQuery->clear();
        cbEQ->clear();
    }
    ebQuery->setEnabled(!alias.isEmpty());
    MbQuery->setEnabled(!alias.isEmpty());
    // An empty alias also disables the query button and loads nothing.
    if (alias.isEmpty()) {
        bAddQ->setEnabled(false);
        return;
    }
    {
        const QSignalBlocker blockEq(cbEQ);
        cbEQ->addItems(sources_.QueriesOf(alias));
        cbEQ->setCurrentIndex(-1);
    }
    // showLists runs again after ChooseAlias, so the boxes show whatever table and procedure lists
    // the alias gave.
    sources_.ChooseAlias(alias);
    showLists();
}

void QvDataSourcesTab::cbtbClick() {
    sources_.AddDataSet(QvDataSetKind::Table, cbtb->currentText());
    showDataSet();
}

void QvDataSourcesTab::cbSpClick() {
    sources_.AddDataSet(QvDataSetKind::StoredProc, cbSp->currentText());
    showDataSet();
}

void QvDataSourcesTab::bAddQClick() {
    const QString name = ebQuery->text();
    // Lines are trimmed, blank ones dropped and the rest joined with single spaces: "select a",
    // "", "  from t " becomes "select a from t".
    QStringList lines = MbQuery->toPlainText().split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    const QString sql = lines.join(u' ').trimmed();
    const QvQueryAdd result = sources_.AddQuery(name, sql, cbdb->currentText());
    if (result == QvQueryAdd::Added || result == QvQueryAdd::Failed) {
        // The query went to the database as one line: the editor shows that line.
        const QSignalBlocker block(MbQuery);
        MbQuery->setPlainText(sql);
    }
    // Existing selects the query already in cbEQ; Added lists and selects the new name and shows
    // its data set; any other result changes no list.
    switch (result) {
    case QvQueryAdd::Existing:
        cbEQ->setCurrentIndex(cbEQ->findText(name));
        return;
    case QvQueryAdd::Added:
        cbEQ->addItem(name);
        cbEQ->setCurrentIndex(cbEQ->count() - 1);
        showDataSet();
        return;
    default:
        return;
    }
}

void QvDataSourcesTab::MbQueryChange() {
    // Needs a query name, non-blank query text and a chosen alias.
    bAddQ->setEnabled(!ebQuery->text().isEmpty() && !MbQuery->toPlainText().trimmed().isEmpty() &&
                      !cbdb->currentText().isEmpty());
}

void QvDataSourcesTab::ebQueryChange() {
    if (!MbQuery->toPlainText().trimmed().isEmpty())
        bAddQ->setEnabled(true);
}

void QvDataSourcesTab::cbEQChange() {
    // Blocked so loading the stored query text doesn't run MbQueryChange.
    const QSignalBlocker block(MbQuery);
    MbQuery->setPlainText(sources_.QueryText(cbEQ->currentText()));
}

void QvDataSourcesTab::tsDataShow() {
    sources_.Data.forEach([](QvTreeNode* n) { n->setExpanded(false); });
}

void QvDataSourcesTab::clearConstantEditors() {
    ebCName->clear();
    ebCVal->clear();
}

void QvDataSourcesTab::showConstant(const QvTreeNode* node) {
    // Only tvDataClick calls this, after it has checked that the node has data.
    const TDataNode* data = TDataNode::Of(node);
    sbDelCon->setEnabled(true);
    ebCName->setText(node->text());
    ebCName->setEnabled(false);
    ebCVal->setText(data->Value);
    // DataSetType is counted from vsDSTConstant and clamped to 0..2, so a value past the three
    // kinds checks the last button and one below checks the first.
    const int kind = qBound(0, int(data->DataSetType) - int(vsDSTConstant), 2);
    rgValType[kind]->setChecked(true);
}

void QvDataSourcesTab::tvDataClick(QvTreeNode* node) {
    const TDataNode* data = TDataNode::Of(node);
    // Every click first disables Delete and empties the constant editors; only a constant node at
    // level 2 fills them again.
    sbDelCon->setEnabled(false);
    clearConstantEditors();
    if (!data)
        return;
    // Level 0 with an ODBC source selects that alias; cbdbChange is called directly because
    // setCurrentIndex doesn't emit activated.
    if (node->level() == 0 && data->SourceType == vsODBC) {
        cbdb->setCurrentIndex(cbdb->findText(node->text()));
        cbdbChange();
    } else if (node->level() == 1) {
        {
            // Level 1 is a data set: the query editors are reset without signals, the node's data
            // set is shown, and a query node also gets its text loaded into the editor.
            const QSignalBlocker blockM(MbQuery), blockQ(ebQuery), blockEq(cbEQ);
            MbQuery->clear();
            ebQuery->clear();
            cbEQ->setCurrentIndex(-1);
        }
        sources_.ShowDataSetNode(node);
        showLists();
        if (data->DataSetType == vsDSTQuery) {
            cbEQ->setCurrentIndex(cbEQ->findText(node->text()));
            cbEQChange();
        }
        showDataSet();
    } else if (node->level() == 2 && data->SourceType == vsConstant) {
        showConstant(node);
    } else if (node->level() == 0 && data->SourceType == vsConstant) {
        ebCName->setEnabled(true);
    }
}

void QvDataSourcesTab::tvDataRightClick(QvTreeNode* node) {
    const TDataNode* data = TDataNode::Of(node);
    // Acts only on a node that has a link node, and only when the hook is set.
    if (data && data->LinkNode() && ShowLinkedElement)
        ShowLinkedElement(data->LinkNode());
}

void QvDataSourcesTab::tvDataKeyUp(int key) {
    // The lists and grid are refreshed only when Delete is pressed and DeleteSource removes the
    // selected node; other keys, or a refused delete, do nothing.
    if (key != Qt::Key_Delete || !sources_.DeleteSource(sources_.Data.selected()))
        return;
    showLists();
    showDataSet();
}

void QvDataSourcesTab::sbDSegClick() {
    // With no data set shown the button does nothing; otherwise the grid's current row, -1 when
    // there is none, goes to ApplyRecord.
    if (!sources_.Shown)
        return;
    sources_.ApplyRecord(sgDSRecs->currentRow());
}

int QvDataSourcesTab::chosenKind() const {
    for (int i = 0; i < 3; ++i)
        if (rgValType[i]->isChecked())
            return i;
    // Falls back to Constant when no button is checked.
    return 0;
}

void QvDataSourcesTab::sbAddConClick() {
    // Only an empty name is refused here.
    if (ebCName->text().isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("Unique Name Required"));
        return;
    }
    // The working copy goes to the master first, so its edits survive the copy back; the constant
    // is added to the master, and the copy is then rebuilt from it.
    sources_.CopyToMaster();
    links_.AddNamedConstant(ebCName->text(), ebCVal->text(), false, chosenKind());
    sources_.CopyFromMaster();
    clearConstantEditors();
}

void QvDataSourcesTab::sbDelConClick() {
    // The editors are cleared and Delete disabled only when DeleteConstant reports a removal.
    if (sources_.DeleteConstant(sources_.Data.selected())) {
        clearConstantEditors();
        sbDelCon->setEnabled(false);
    }
}
