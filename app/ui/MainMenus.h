#pragma once
// The main window's menus built from lists: the recently-used profiles at the end of the File
// menu, "Change Structure L&ist" (one radio item per message-structure list) and "&Load Msg
// Structure..." (one item per entry of the active list).
//
// Item texts are shown as they stand: a "&" in a path or structure name is no access key.

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;

// ---- recently-used list ----

namespace QvMenus {

// Puts path first and keeps at most mruSize earlier entries, dropping empty ones and the path's
// earlier place. Nothing changes, and false is returned, for an empty path, for the path that is
// first already, and for a path whose extension is not exactly ".qvn".
bool addToMruList(QStringList& list, const QString& path, int mruSize);

// Deletes the recently-used items: every item after the first fixedCount items and the one
// separator that follows them (the separator stays).
void clearMruMenu(QMenu* fileMenu, int fixedCount);

}  // namespace QvMenus

// Appends an item "miMRU" + position for every entry from position 0 while the position is at most
// maximum (all entries when maximum is 0 or less); an empty entry gets no item but counts. Makes
// sure that one separator follows the fixed items first, when the list has entries. Each item
// carries its path as data; onItem is called for each new item (to connect it).
void BuildMruMenu(QMenu* fileMenu, int fixedCount, const QStringList& list, int maximum,
                  const std::function<void(QAction*)>& onItem);

// ---- message-structure lists ----

namespace QvMenus {

// Rebuilds the submenu: a checkable item "miStLst" + position per name of the comma list, checked
// when it is current, in one exclusive group; enabled only with more than one item. An empty name
// (a list whose file was missing) gets no item but counts.
void buildStructureListMenu(QMenu* menu, const QString& storeList, const QString& current,
                            const std::function<void(QAction*)>& onItem);
// Rebuilds the submenu with an item "miSL" + position per entry (name=structure), showing the
// name; enabled only when there are entries.
void fillStructureMenu(QMenu* menu, const QStringList& entries, const std::function<void(QAction*)>& onItem);
// The text of a menu item showing text literally.
QString literalMenuText(const QString& text);

}  // namespace QvMenus
