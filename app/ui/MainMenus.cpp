/*
 * Builds the File menu's recently-used items and the two message-structure submenus from string
 * lists, escaping every item text so a "&" shows literally. Each new item carries its path or name
 * as data and is passed to the caller's callback, which connects it. The recently-used list itself
 * is edited apart from the menu by addToMruList; clearMruMenu and BuildMruMenu only remove and add
 * the menu items.
 */
#include "app/ui/MainMenus.h"

#include "model/text/TextRoutines.h"
#include "platform/QvText.h"

#include <QActionGroup>
#include <QMenu>

bool QvMenus::addToMruList(QStringList& list, const QString& path, int mruSize) {
    if (path.isEmpty() || (!list.isEmpty() && list.first() == path) || !path.endsWith(QStringLiteral(".qvn")))
        return false;
    QStringList kept = list;
    // Walking backwards keeps removeAt from shifting entries not yet checked; position 0 is never
    // removed. Example: [a, "", p, b] with path p and size 12 loses positions 2 and 1, giving [a,
    // b], then [p, a, b].
    for (qsizetype i = kept.size() - 1; i >= 1; --i)
        if (kept.at(i).isEmpty() || kept.at(i) == path || i >= mruSize)
            kept.removeAt(i);
    kept.prepend(path);
    list = kept;
    return true;
}

QString QvMenus::literalMenuText(const QString& text) {
    QString out = text;
    // Qt takes a single "&" as an access-key marker and shows "&&" as one "&".
    return out.replace(u'&', QStringLiteral("&&"));
}

void QvMenus::clearMruMenu(QMenu* fileMenu, int fixedCount) {
    // The list is copied before removal, so deleting items does not shift the positions still to
    // visit; the item at fixedCount is the separator and stays.
    const QList<QAction*> actions = fileMenu->actions();
    for (qsizetype i = fixedCount + 1; i < actions.size(); ++i) {
        fileMenu->removeAction(actions.at(i));
        delete actions.at(i);
    }
}

void BuildMruMenu(QMenu* fileMenu, int fixedCount, const QStringList& list, int maximum,
                  const std::function<void(QAction*)>& onItem) {
    if (list.isEmpty())
        return;
    // The separator is added only when nothing follows the fixed items yet, so repeated rebuilds
    // reuse one separator.
    if (fileMenu->actions().size() <= fixedCount)
        fileMenu->addSeparator()->setObjectName(QStringLiteral("miMRUSep"));
    // The test is "at most", so maximum 4 yields positions 0 to 4, five entries.
    for (qsizetype i = 0; i < list.size() && (maximum <= 0 || i <= maximum); ++i) {
        if (list.at(i).isEmpty())
            continue;
        QAction* item = fileMenu->addAction(QvMenus::literalMenuText(list.at(i)));
        item->setObjectName(QStringLiteral("miMRU%1").arg(i));
        item->setData(list.at(i));
        if (onItem)
            onItem(item);
    }
}

void QvMenus::buildStructureListMenu(QMenu* menu, const QString& storeList, const QString& current,
                                     const std::function<void(QAction*)>& onItem) {
    menu->clear();
    // The previous rebuild's exclusive group is a direct child of the menu; deleting it keeps
    // groups from piling up with each rebuild.
    for (QActionGroup* old : menu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    const QStringList names = QvText::fromCommaText(storeList);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).isEmpty())
            continue;
        QAction* item = menu->addAction(QvMenus::literalMenuText(names.at(i)));
        item->setObjectName(QStringLiteral("miStLst%1").arg(i));
        item->setData(names.at(i));
        item->setCheckable(true);
        item->setChecked(names.at(i) == current);
        group->addAction(item);
        if (onItem)
            onItem(item);
    }
    // A single list leaves nothing to switch to, so the submenu is disabled.
    menu->setEnabled(menu->actions().size() > 1);
}

void QvMenus::fillStructureMenu(QMenu* menu, const QStringList& entries, const std::function<void(QAction*)>& onItem) {
    menu->clear();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& entry = entries.at(i);
        const QString name = entry.contains(u'=') ? GetNamePart(entry) : entry;  // without "=": a name alone
        QAction* item = menu->addAction(QvMenus::literalMenuText(name));
        item->setObjectName(QStringLiteral("miSL%1").arg(i));
        item->setData(name);
        if (onItem)
            onItem(item);
    }
    menu->setEnabled(!entries.isEmpty());
}
