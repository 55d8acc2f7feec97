/*
 * Floating, stay-on-top list of one vocabulary's entries. The constructor splits name=value lines
 * into rows, and entries() joins the rows back into lines. A filter on the table's viewport turns
 * a press followed by enough movement into startDrag, which sends the current row's entry under
 * the vocabulary mime type. The owner learns of activation and closing through the onActivated and
 * onClosed callbacks.
 */
#include "publishing/diagrams/ui/TfVocab.h"

#include "publishing/diagrams/ui/TfDraw.h"

#include <QCloseEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

TfVocab::TfVocab(int kind, const QString& title, const QStringList& entries, bool editable, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), kind_(kind) {
    ui.setupUi(this);
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + title);
    for (const QString& line : entries)
        addRow(line.section(u'=', 0, 0), line.section(u'=', 1));
    ui.vleVocab->setEditTriggers(editable ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
    ui.pnlAdd->setVisible(editable);
    // Add is enabled only while the name is non-empty.
    connect(ui.ebName, &QLineEdit::textChanged, this, [this](const QString& text) { ui.btnAdd->setEnabled(!text.isEmpty()); });
    connect(ui.btnAdd, &QPushButton::clicked, this, &TfVocab::btnAddClick);
    ui.vleVocab->viewport()->installEventFilter(this);
}

void TfVocab::addRow(const QString& key, const QString& value) {
    const int row = ui.vleVocab->rowCount();
    ui.vleVocab->insertRow(row);
    ui.vleVocab->setItem(row, 0, new QTableWidgetItem(key));
    ui.vleVocab->setItem(row, 1, new QTableWidgetItem(value));
}

QStringList TfVocab::entries() const {
    QStringList lines;
    for (int row = 0; row < ui.vleVocab->rowCount(); ++row)
        lines << ui.vleVocab->item(row, 0)->text() + u'=' + ui.vleVocab->item(row, 1)->text();
    return lines;
}

std::optional<std::pair<QString, QString>> TfVocab::currentEntry() const {
    const int row = ui.vleVocab->currentRow();
    if (row < 0)
        return std::nullopt;
    return std::make_pair(ui.vleVocab->item(row, 0)->text(), ui.vleVocab->item(row, 1)->text());
}

// Keys are unique: a name already listed becomes the current row instead.
void TfVocab::btnAddClick() {
    const QString name = ui.ebName->text();
    // MatchFixedString ignores case and searches both columns, so only a first hit in the key
    // column counts as already listed.
    const auto found = ui.vleVocab->findItems(name, Qt::MatchFixedString);
    if (!found.isEmpty() && found.first()->column() == 0)
        ui.vleVocab->setCurrentCell(found.first()->row(), 0);
    else
        addRow(name, QString());
    ui.ebName->clear();
}

bool TfVocab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // The base filter returns false, so the table still handles the press and makes the row
        // under it current.
        pressAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseMove && pressAt_) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // A press at (10,10) followed by a move to (40,35) gives 30 + 25 = 55, which is enough to
        // start a drag.
        if ((at - *pressAt_).manhattanLength() >= kDragDistance) {
            // Cleared first so that further moves within the same press start no second drag.
            pressAt_.reset();
            startDrag();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        pressAt_.reset();
    }
    return QWidget::eventFilter(watched, event);
}

// The entry travels as the kind, the key and the value on lines of their own, as the canvas reads it.
void TfVocab::startDrag() {
    const auto entry = currentEntry();
    if (!entry)
        return;
    auto* mime = new QMimeData;
    // Kind 2, key "K" and value "V" give "2\nK\nV".
    const QString text = QString::number(kind_) + u'\n' + entry->first + u'\n' + entry->second;
    mime->setData(QvDiagramMime::kVocabulary, text.toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
    if (ui.pnlAdd->isVisible())
        ui.ebName->setFocus();
}

void TfVocab::changeEvent(QEvent* event) {
    // ActivationChange also arrives when activation is lost; the isActiveWindow check keeps only
    // the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && onActivated)
        onActivated(this);
    QWidget::changeEvent(event);
}

void TfVocab::closeEvent(QCloseEvent* event) {
    if (onClosed)
        onClosed(this);
    QWidget::closeEvent(event);
}
