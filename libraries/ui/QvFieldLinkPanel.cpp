/*
 * Implements the link panel with one event filter on the list's viewport and on each edit, or on a
 * memo's viewport. pressOrMove follows the left button and starts a QDrag whose data holds this
 * panel's address, a kind, and either a column name or a target's index. dragOver decodes that
 * data, accepts only this panel's drags of the kind the widget takes, and on drop calls link or
 * unlink. Each link change recolours the edit, refreshes its text and emits linksChanged.
 * QvImportPageSteps orders the shared page steps: alias, then table or procedure, then close.
 */
#include "libraries/ui/QvFieldLinkPanel.h"

#include "libraries/QvTableLibraryItems.h"
#include "platform/widgets/QvMainFrame.h"

#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <algorithm>
#include <optional>
#include <cstdlib>

namespace {

// A drag of this panel: the panel's address, then "column" and the column's name, or "edit" and
// the dragged edit's place among the targets. Drags of another panel or program carry another
// address and are refused.
const QString kLinkMime = QStringLiteral("application/x-quorvane-field-link");
const QString kFromList = QStringLiteral("column");
const QString kFromEdit = QStringLiteral("edit");

// The program's drag threshold for links: a deliberate move, not a shaky click.
constexpr int kDragDistance = 50;

// Lime marks a linked edit.
const QColor kLinkedColour(0x00, 0xFF, 0x00);

// A decoded drag of this panel: its kind, and the column name or target index.
struct LinkDrag {
    QString kind;
    QString name;
};

QMimeData* linkMime(const QObject* panel, const QString& kind, const QString& name) {
    auto* mime = new QMimeData;
    // Gives "address\nkind\nname"; for example, a panel at 4096 dragging column NAME gives
    // "4096\ncolumn\nNAME".
    const QString text = QString::number(quintptr(panel)) + u'\n' + kind + u'\n' + name;
    mime->setData(kLinkMime, text.toUtf8());
    return mime;
}

// The panel's own drag in the event; none for any other.
std::optional<LinkDrag> linkDrag(const QObject* panel, const QMimeData* mime) {
    if (mime == nullptr || !mime->hasFormat(kLinkMime))
        return std::nullopt;
    const QStringList parts = QString::fromUtf8(mime->data(kLinkMime)).split(u'\n');
    // A column name containing a line break splits into more than three parts, so its drag is
    // refused.
    if (parts.size() != 3 || parts[0] != QString::number(quintptr(panel)))
        return std::nullopt;
    return LinkDrag{parts[1], parts[2]};
}

// Widgets of any other type are left unchanged.
void setEditText(QWidget* edit, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(edit))
        memo->setPlainText(text);
}

// Where a memo's mouse and drop events arrive: its viewport, not the memo itself.
QWidget* eventWidget(QWidget* edit) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(edit))
        return memo->viewport();
    return edit;
}

// The window's share of ClearImportLinks: "Discrepancy Log" and the progress bar reset.
void resetImportLog(QvMainFrame& frame) {
    // The log is reset only when the window has table library items that carry the reset callback.
    if (const QvTableLibraryItems* items = frame.find<QvTableLibraryItems>(); items && items->resetDiscrepancyLog)
        items->resetDiscrepancyLog();
    // reset leaves the bar showing no progress at all.
    frame.progressBar()->reset();
}

void fillCombo(QComboBox* box, const QStringList& items) {
    box->clear();
    box->addItems(items);
    // Leaves no item chosen, so the user has to pick one.
    box->setCurrentIndex(-1);
}

}  // namespace

QvFieldLinkPanel::QvFieldLinkPanel(QListWidget& fieldList, QObject* parent) : QObject(parent), fieldList_(fieldList) {
    // Turns off the list's own item dragging, so drags start only through this panel's filter;
    // drops are accepted on the viewport, where they arrive.
    fieldList_.setDragDropMode(QAbstractItemView::NoDragDrop);
    fieldList_.setAcceptDrops(true);
    fieldList_.viewport()->setAcceptDrops(true);
    fieldList_.viewport()->installEventFilter(this);
    connect(&fieldList_, &QListWidget::itemClicked, this,
            [this](const QListWidgetItem* item) { fieldList_.setToolTip(item->text()); });
}

QvFieldLinkPanel::~QvFieldLinkPanel() = default;

void QvFieldLinkPanel::addEdit(QWidget* edit, const QString& label) {
    // Read-only, so an edit's text comes only from its linked column.
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setReadOnly(true);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(edit))
        memo->setReadOnly(true);
    edit->setAcceptDrops(true);
    eventWidget(edit)->setAcceptDrops(true);
    eventWidget(edit)->installEventFilter(this);
    // Its place in targets_ is the index an edit's drag carries; targets are only appended.
    targets_.push_back({edit, label, {}});
}

void QvFieldLinkPanel::setColumns(const QStringList& columns) {
    // The list is emptied first, so the old columns never mix with the new ones.
    clearLinks(true);
    fieldList_.addItems(columns);
}

void QvFieldLinkPanel::setDataSet(const QvDataSet* dataSet) {
    dataSet_ = dataSet;
    showCurrentRecord();
}

void QvFieldLinkPanel::clearLinks(bool emptyList) {
    for (Target& target : targets_) {
        // Linked columns return to the list only when it is kept.
        if (!target.column.isEmpty() && !emptyList)
            fieldList_.addItem(target.column);
        target.column.clear();
        paint(target);
        show(target);
    }
    if (emptyList)
        fieldList_.clear();
    Q_EMIT linksChanged();
}

bool QvFieldLinkPanel::link(QWidget* edit, const QString& column) {
    Target* target = targetOf(edit);
    // Only the first exact match is taken out of the list.
    const QList<QListWidgetItem*> items = fieldList_.findItems(column, Qt::MatchExactly);
    if (target == nullptr || items.isEmpty())
        return false;
    delete items.first();
    // An edit linked anew gives its previous column back, so no column is lost from the list.
    if (!target->column.isEmpty())
        fieldList_.addItem(target->column);
    target->column = column;
    paint(*target);
    show(*target);
    Q_EMIT linksChanged();
    return true;
}

void QvFieldLinkPanel::unlink(QWidget* edit) {
    Target* target = targetOf(edit);
    // An edit that is unknown or not linked changes nothing and emits no signal.
    if (target == nullptr || target->column.isEmpty())
        return;
    fieldList_.addItem(target->column);
    target->column.clear();
    paint(*target);
    show(*target);
    Q_EMIT linksChanged();
}

QString QvFieldLinkPanel::column(const QWidget* edit) const {
    const Target* target = targetOf(edit);
    return target == nullptr ? QString() : target->column;
}

QvImportLinks QvFieldLinkPanel::links() const {
    QvImportLinks links;
    for (const Target& target : targets_)
        if (target.edit && !target.column.isEmpty())
            links.insert(target.edit->objectName(), target.column);
    return links;
}

QString QvFieldLinkPanel::label(const QWidget* edit) const {
    const Target* target = targetOf(edit);
    return target == nullptr ? QString() : target->label;
}

void QvFieldLinkPanel::showCurrentRecord() {
    for (Target& target : targets_)
        show(target);
}

bool QvFieldLinkPanel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    // True only when a drag has started, so that move is swallowed.
    case QEvent::MouseMove: return pressOrMove(watched, event);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return dragOver(watched, event);
    default: return false;
    }
}

// Tracks a left-button press and starts a drag once the mouse has gone kDragDistance pixels
// along either axis; the widget still sees the press (the list selects the pressed column).
bool QvFieldLinkPanel::pressOrMove(QObject* watched, QEvent* event) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress) {
        pressed_ = mouse->button() == Qt::LeftButton ? widget : nullptr;
        pressAt_ = mouse->position().toPoint();
        return false;
    }
    // A move without the left button held drops the press.
    if (event->type() == QEvent::MouseButtonRelease || !(mouse->buttons() & Qt::LeftButton)) {
        pressed_ = nullptr;
        return false;
    }
    const QPoint moved = mouse->position().toPoint() - pressAt_;
    // For a press at (10,10), a move to (40,70) gives max(30,60) = 60, which starts a drag, while
    // (40,50) gives 40, which does not. The move must also be over the pressed widget.
    if (pressed_ != widget || std::max(std::abs(moved.x()), std::abs(moved.y())) < kDragDistance)
        return false;
    pressed_ = nullptr;
    startDrag(widget);
    return true;
}

// A column of the list is dropped on an edit; a linked edit is dropped on the list.
bool QvFieldLinkPanel::dragOver(QObject* watched, QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<LinkDrag> drag = linkDrag(this, drop->mimeData());
    const bool onList = watched == fieldList_.viewport();
    Target* target = onList ? nullptr : targetOf(watched);
    // The list takes only drags from edits; an edit takes only column drags, and only when it is a
    // target.
    const bool accepted = drag && (onList ? drag->kind == kFromEdit : drag->kind == kFromList && target != nullptr);
    if (!accepted) {
        drop->ignore();
        // This panel's drag of the wrong kind is still consumed; foreign drags go on to the
        // widget.
        return drag.has_value();
    }
    drop->acceptProposedAction();
    // Enter and move only accept; linking waits for the drop.
    if (event->type() != QEvent::Drop)
        return true;
    if (!onList)
        link(target->edit, drag->name);
    else if (const int index = drag->name.toInt(); index >= 0 && index < int(targets_.size()))
        unlink(targets_[index].edit);
    return true;
}

QString QvFieldLinkPanel::draggedColumn(const QWidget* source) const {
    if (source == fieldList_.viewport()) {
        // Uses the item under the press point, since pressAt_ was recorded in the viewport's
        // coordinates.
        const QListWidgetItem* item = fieldList_.itemAt(pressAt_);
        return item == nullptr ? QString() : item->text();
    }
    // An unlinked edit has no column, so no drag starts.
    return column(source);
}

void QvFieldLinkPanel::startDrag(QWidget* source) {
    const QString column = draggedColumn(source);
    if (column.isEmpty())
        return;
    QMimeData* mime = nullptr;
    if (source == fieldList_.viewport())
        mime = linkMime(this, kFromList, column);
    else
        mime = linkMime(this, kFromEdit, QString::number(targetOf(source) - targets_.data()));
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    // exec runs until the drop ends, and the drop handlers call link or unlink during it.
    drag->exec(Qt::MoveAction);
}

void QvFieldLinkPanel::show(Target& target) {
    if (!target.edit)
        return;
    // Text is shown only when a data set is shown, the edit is linked and the current record is
    // not negative; a column the data set lacks shows as empty.
    const bool shown = dataSet_ != nullptr && !target.column.isEmpty() && dataSet_->current() >= 0;
    setEditText(target.edit, shown ? dataSet_->value(target.column).value_or(QString()) : QString());
}

void QvFieldLinkPanel::paint(Target& target) {
    if (!target.edit)
        return;
    target.edit->setToolTip(target.column.isEmpty() ? QString() : QStringLiteral("Linked to ") + target.column);
    if (target.column.isEmpty()) {
        // The default palette brings back the window colour.
        target.edit->setPalette(QPalette());
        return;
    }
    QPalette palette = target.edit->palette();
    palette.setColor(QPalette::Base, kLinkedColour);
    target.edit->setPalette(palette);
}

QvFieldLinkPanel::Target* QvFieldLinkPanel::targetOf(const QObject* edit) {
    // Shares the const lookup.
    return const_cast<Target*>(std::as_const(*this).targetOf(edit));
}

const QvFieldLinkPanel::Target* QvFieldLinkPanel::targetOf(const QObject* edit) const {
    const auto found = std::find_if(targets_.begin(), targets_.end(), [edit](const Target& target) {
        // Matches the edit itself or the viewport its memo events arrive at.
        return target.edit && (target.edit == edit || eventWidget(target.edit) == edit);
    });
    return found == targets_.end() ? nullptr : &*found;
}

void ClearImportLinks(QvFieldLinkPanel& panel, QvMainFrame& frame, bool emptyList) {
    panel.clearLinks(emptyList);
    resetImportLog(frame);
}

QvImportPageSteps::QvImportPageSteps(QvFieldLinkPanel& panel, QvImportSource& source, QvMainFrame& frame, QWidget& page,
                                     Boxes boxes)
    : panel_(panel), source_(source), frame_(frame), page_(page), boxes_(boxes) {}

void QvImportPageSteps::clearLinks(bool emptyList) {
    ClearImportLinks(panel_, frame_, emptyList);
    if (linksCleared)
        linksCleared();
}

void QvImportPageSteps::showPage() {
    if (!frame_.pagesShown()) {
        frame_.newDocument();
        frame_.clearProfileTrees(false);  // the new profile's trees are empty: only compiling goes off
        frame_.setSaveEnabled(false);
    }
    // Copied at the first show, so aliases configured since the start are offered.
    if (boxes_.alias->count() == 0)
        fillCombo(boxes_.alias, source_.AliasNames());
    frame_.showPage(&page_);
    boxes_.alias->setFocus();
}

void QvImportPageSteps::chooseAlias(const QString& alias) {
    // The old alias's tables and procedures go before its links are cleared.
    boxes_.table->clear();
    boxes_.procedure->clear();
    clearLinks(true);
    panel_.setDataSet(nullptr);  // the alias's open closes the data set the panel shows
    QStringList tables;
    QStringList procedures;
    // Fills both lists for the chosen alias.
    source_.OpenImportAlias(alias, tables, procedures);
    fillCombo(boxes_.table, tables);
    fillCombo(boxes_.procedure, procedures);
}

bool QvImportPageSteps::chooseTable(const QString& table) {
    QStringList fields;
    return opened(source_.OpenImportTable(table, fields), fields);
}

bool QvImportPageSteps::chooseProcedure(const QString& procedure) {
    QStringList fields;
    return opened(source_.OpenImportProcedure(procedure, fields), fields);
}

bool QvImportPageSteps::opened(bool ok, const QStringList& fields) {
    panel_.setColumns(ok ? fields : QStringList());  // clears the links
    // The log is reset and linksCleared is called here directly, because setColumns has already
    // cleared the links together with the list.
    resetImportLog(frame_);
    if (linksCleared)
        linksCleared();
    // A failed open shows no data set.
    const QvDataSet* dataSet = ok ? source_.ImportDataSet() : nullptr;
    panel_.setDataSet(dataSet);
    if (dataSet)
        frame_.progressBar()->setMaximum(dataSet->recordCount());
    return ok;
}

void QvImportPageSteps::close() {
    // The panel drops the data set before the sets are closed, so it never shows a closed one.
    clearLinks(true);
    panel_.setDataSet(nullptr);
    source_.CloseImportDataSets();
    frame_.setPageVisible(&page_, false);
    frame_.showProfilePage();
}
