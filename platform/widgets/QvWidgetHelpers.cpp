/*
 * Free helpers for table and list widgets, plus QvWindows helpers that find radio buttons and
 * actions by object name. Each works only on the widget passed in and keeps no state of its own.
 */
#include "platform/widgets/QvWidgetHelpers.h"

#include <QAction>
#include <QFontMetrics>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>

void DeleteGridRow(QTableWidget* grid, int row) {
    // A null grid or an out-of-range row changes nothing.
    if (!grid || row < 0 || row >= grid->rowCount())
        return;
    grid->removeRow(row);
    // Deleting row 4 of 5 leaves 4 rows, so the current cell moves to row 3. The column falls back
    // to 0 when no column was current.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(std::min(row, grid->rowCount() - 1), std::max(grid->currentColumn(), 0));
}

void FitListBoxExtent(QListWidget* list) {
    if (!list)
        return;
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()));
    // The list widget sizes its horizontal range from its items; a minimum width per item makes the
    // range reach the widest text plus the margin.
    const int height = metrics.height() + 2;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSizeHint(QSize(widest + 25, height));
}

int QvWindows::radioIndex(const QGroupBox* group) {
    // Buttons are probed by the suffix 0, 1, 2, … until one is missing, so a gap in the numbering
    // hides every later button.
    for (int i = 0;; ++i) {
        const auto* button = group->findChild<QRadioButton*>(group->objectName() + QString::number(i));
        if (!button)
            return 0;
        if (button->isChecked())
            return i;
    }
}

void QvWindows::setRadioIndex(QGroupBox* group, int index) {
    if (auto* button = group->findChild<QRadioButton*>(group->objectName() + QString::number(index)))
        button->setChecked(true);
}

QAction* QvWindows::namedAction(const QString& name, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    return action;
}

QAction* QvWindows::actionAfter(const QWidget* owner, const QString& name) {
    const QList<QAction*> actions = owner->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (actions.at(i)->objectName() == name)
            return actions.value(i + 1);
    return nullptr;
}

QAction* QvWindows::findAction(const QMenu* menu, const QString& name) {
    for (QAction* action : menu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}
