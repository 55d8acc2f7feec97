// What a new user meets first on the main window: menus whose keyboard letters each reach one
// item, and a tab row that stays where the mouse expects it on every page.
#include "StartedProgram.h"

#include "tests/WidgetGeometry.h"

#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/QvSendingPart.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <map>

namespace {

// "menu: &Item / It&em" for each letter that two items of one menu (or of the menu bar) share.
QStringList sharedAccelerators(const QString& where, const QList<QAction*>& actions) {
    std::map<QString, QStringList> byKey;
    for (const QAction* action : actions) {
        const QString key = QKeySequence::mnemonic(action->text()).toString();
        if (!action->isSeparator() && !key.isEmpty())
            byKey[key.toUpper()] << action->text();
    }
    QStringList shared;
    for (const auto& [key, texts] : byKey)
        if (texts.size() > 1)
            shared << where + QStringLiteral(": ") + texts.join(QStringLiteral(" / "));
    return shared;
}

// The menu and its submenus, with their paths.
void walkMenu(const QString& path, const QMenu* menu, QStringList& shared) {
    shared << sharedAccelerators(path, menu->actions());
    for (const QAction* action : menu->actions())
        if (action->menu())
            walkMenu(path + u'/' + action->text(), action->menu(), shared);
}

TEST(MainWindowLayout, NoTwoItemsOfOneMenuShareAnAccelerator) {
    ProgramFolder folder;
    StartedProgram program(folder);
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    QMenuBar* bar = program->ui.MMain;
    QTabWidget* pc1 = program->ui.pc1;
    pc1->setTabVisible(pc1->indexOf(&program->SendingPart().MsgGenTab()), true);
    // A page's own menu joins the bar while the page is shown: the bar is checked on every page.
    QStringList shared;
    QList<QMenu*> menus;
    for (int i = 0; i < pc1->count(); ++i) {
        if (!pc1->isTabVisible(i))
            continue;
        pc1->setCurrentIndex(i);
        shared << sharedAccelerators(QStringLiteral("menu bar on ") + pc1->tabText(i), bar->actions());
        for (QAction* action : bar->actions())
            if (action->menu() && !menus.contains(action->menu()))
                menus << action->menu();
    }
    for (const QMenu* menu : menus)
        walkMenu(menu->title(), menu, shared);
    shared.removeDuplicates();
    EXPECT_EQ(shared, QStringList());
}

// A page whose part hides the tool bar moved the tabs up under the mouse.
TEST(MainWindowLayout, TheTabRowStaysInPlaceOnEveryPage) {
    ProgramFolder folder;
    StartedProgram program(folder);
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    QTabWidget* pc1 = program->ui.pc1;
    const auto tabRowTop = [&] { return pc1->tabBar()->mapTo(program.window.get(), QPoint()).y(); };
    pc1->setTabVisible(pc1->indexOf(&program->SendingPart().MsgGenTab()), true);
    pc1->setCurrentWidget(program->ui.tsDef);
    QCoreApplication::processEvents();
    const int top = tabRowTop();
    for (int i = 0; i < pc1->count(); ++i) {
        if (!pc1->isTabVisible(i))
            continue;
        pc1->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(tabRowTop(), top) << pc1->tabText(i).toStdString();
    }
}

// The Msg Instance Gen page where the user meets it: in the window at its first size and at 800x600.
TEST(MainWindowLayout, NoWidgetOfTheGenerationPageLiesOverAnother) {
    ProgramFolder folder;
    StartedProgram program(folder);
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    QTabWidget* pc1 = program->ui.pc1;
    QWidget* page = &program->SendingPart().MsgGenTab();
    pc1->setTabVisible(pc1->indexOf(page), true);
    pc1->setCurrentWidget(page);
    for (const QSize size : {program->size(), QSize(800, 600)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        program->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(QvWidgetGeometry::overlaps(page), QStringList());
    }
}

}  // namespace
