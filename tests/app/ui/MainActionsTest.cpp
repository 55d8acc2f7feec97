// Every command of the main window's menus, tool bars and pop-ups does something or says why not:
// it is connected to a handler (or opens a submenu), or it is disabled with the reason in its
// tooltip. The commands the window had before its subsystems' parts moved out are all still there,
// with the same text and shortcut (tests/app/ui/MainActions.txt).
#include "StartedProgram.h"

#include "tests/QvTestPaths.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QSet>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

void collect(QMenu* menu, const QString& path, QList<std::pair<QString, QAction*>>& out) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString here = path + u'/' + action->text();
        out.append({here, action});
        if (action->menu())
            collect(action->menu(), here, out);
    }
}

// The window's commands by their path of texts ("&File/&New"); tool-bar commands under their bar's
// name.
QList<std::pair<QString, QAction*>> commandsOf(TfMain& window) {
    QList<std::pair<QString, QAction*>> out;
    for (QAction* top : window.menuBar()->actions())
        if (top->menu())
            collect(top->menu(), top->text(), out);
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && !action->text().isEmpty())
                out.append({QStringLiteral("[") + bar->objectName() + QStringLiteral("]/") + action->text(), action});
    for (QMenu* popup : window.findChildren<QMenu*>())
        if (!popup->menuAction()->associatedObjects().size() || popup->parent() == &window)
            collect(popup, QStringLiteral("{") + popup->objectName() + u'}', out);
    return out;
}

// QObject answers whether a signal has receivers only to the object itself.
struct ActionPeek : QAction {
    static int receiversOf(QAction* action, const char* signal) { return static_cast<ActionPeek*>(action)->receivers(signal); }
};

int handlersOf(QAction* action) {
    return ActionPeek::receiversOf(action, SIGNAL(triggered(bool))) + ActionPeek::receiversOf(action, SIGNAL(toggled(bool)));
}

// The menus and tool bars that show an action connect to it themselves: a stand-in shown in the
// same places (a tool bar makes its own button) tells how many of its receivers are theirs.
bool connected(QAction* action) {
    if (action->menu())
        return true;
    QAction standIn;
    QList<QWidget*> shownIn;
    for (QObject* object : action->associatedObjects())
        if (auto* widget = qobject_cast<QWidget*>(object); widget && !qobject_cast<QToolBar*>(widget->parent())) {
            widget->addAction(&standIn);
            shownIn.append(widget);
        }
    const int theirs = handlersOf(&standIn);
    for (QWidget* widget : shownIn)
        widget->removeAction(&standIn);
    return handlersOf(action) > theirs;
}

// A command that does nothing must say why: disabled, with a reason for a tooltip (Qt's default
// tooltip is the text itself).
void expectEveryCommandDoesSomethingOrSaysWhy(TfMain& window) {
    for (const auto& [path, action] : commandsOf(window)) {
        if (connected(action))
            continue;
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(action->isEnabled());
        const QString text = QString(action->text()).remove(u'&');
        EXPECT_FALSE(action->toolTip().isEmpty() || action->toolTip() == text) << "no reason given";
    }
}

}  // namespace

TEST(MainActions, EveryCommandIsConnectedOrDisabledWithItsReason) {
    ProgramFolder folder;
    StartedProgram program(folder);
    {
        SCOPED_TRACE("started");
        expectEveryCommandDoesSomethingOrSaysWhy(*program.window);
    }
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    {
        SCOPED_TRACE("with a profile open");
        expectEveryCommandDoesSomethingOrSaysWhy(*program.window);
    }
}

// What the window offered before its parts moved out: each text with its shortcut, one per line.
TEST(MainActions, EveryEarlierCommandIsThereWithItsTextAndShortcut) {
    QFile file(QvTestPaths::sourceDir() + QStringLiteral("/tests/app/ui/MainActions.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList earlier = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(earlier.size(), 400);
    ProgramFolder folder;
    StartedProgram program(folder);
    QSet<QString> now;
    for (const auto& [path, action] : commandsOf(*program.window))
        now.insert(action->text() + u'\t' + action->shortcut().toString());
    for (const QString& line : earlier)
        EXPECT_TRUE(now.contains(line)) << "missing: " << line.toStdString();
}
