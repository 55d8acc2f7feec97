// The help browser with the shipped help pages, and the Help menu's web links.
#include "StartedProgram.h"

#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/QvSendingPart.h"

#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Copies the shipped help pages into the folder's HELP/ before the program exists. The program is
// held in an optional and emplaced only after the copy. External URLs are recorded in opened
// instead of going to a browser.
class MainHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Upper case on purpose: the pages are found without case.
        const QString help = folder.path() + "HELP/";
        QDir().mkpath(help);
        for (const QString& page : QDir(QvPaths::programDir() + "Help/").entryList({"*.htm"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Help/" + page, help + page)) << page.toStdString();
        // Emplaced only after the pages are copied, so the program finds them from its start.
        program.emplace(folder);
        (*program)->OpenExternalUrl = [this](const QUrl& url) { opened << url; };
        ASSERT_FALSE(program->showAndOpenShippedSample().isEmpty());
    }
    TfMain& window() { return *program->window; }
    QString page() { return window().ui.wbHelp->source().toString(); }

    ProgramFolder folder;
    std::optional<StartedProgram> program;
    QList<QUrl> opened;
};

TEST_F(MainHelpTest, HelpAfterCloseLeavesANewDocumentWithTheHomePage) {
    window().CloseDocExecute();
    ASSERT_FALSE(window().ui.pc1->isVisible());
    // After a close, the help command shows the page control again with Save disabled. It opens
    // HELP/default.htm on the help tab.
    window().ui.QVNHelp1->trigger();
    EXPECT_TRUE(window().ui.pc1->isVisible());
    EXPECT_FALSE(window().ui.tbSave->isEnabled());
    EXPECT_EQ(window().ui.pc1->currentWidget(), window().ui.tsHelp);
    EXPECT_TRUE(page().endsWith("HELP/default.htm")) << page().toStdString();
    EXPECT_TRUE(window().ui.wbHelp->toPlainText().contains("Message Definition"));

    // Back from the home page has no earlier page to go to.
    window().tbBackClick();  // the home page stays
    EXPECT_TRUE(page().endsWith("HELP/default.htm"));

    // This click hides the help tab and returns to tsDef.
    window().ToolButton24Click();
    EXPECT_FALSE(window().ui.pc1->isTabVisible(window().ui.pc1->indexOf(window().ui.tsHelp)));
    EXPECT_EQ(window().ui.pc1->currentWidget(), window().ui.tsDef);
}

// The help index links a section for every tab and every menu of the window (a page's own menu
// included), named after its object; F1 on a page opens the page's section.
TEST_F(MainHelpTest, EveryTabAndMenuHasASectionTheIndexLinksAndF1OnAPageOpensIt) {
    const QString help = folder.path() + "HELP/";
    // Reads a whole file as UTF-8, or gives an empty string when it cannot be opened, so a missing
    // page counts as having no section.
    const auto text = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString index = text(help + "default.htm");
    // A name has a section when the index links "page#name" and that page holds name="name". For
    // example, href="a.htm#tsDef" requires a.htm to contain name="tsDef".
    const auto hasSection = [&](const QString& name) {
        const QRegularExpressionMatch link =
            QRegularExpression(R"(href="([^"#]+)#)" + QRegularExpression::escape(name) + u'"').match(index);
        return link.hasMatch() && text(help + link.captured(1)).contains("name=\"" + name + u'"');
    };
    QTabWidget* pc1 = window().ui.pc1;
    // The message generation tab is shown so its section and its menus are checked too.
    pc1->setTabVisible(pc1->indexOf(&window().SendingPart().MsgGenTab()), true);
    QStringList missing;
    QList<QMenu*> menus;
    // Every tab is checked for a section, but only shown tabs are made current to gather their
    // menus.
    for (int i = 0; i < pc1->count(); ++i) {
        if (!hasSection(pc1->widget(i)->objectName()))
            missing << pc1->widget(i)->objectName() + u'|' + pc1->tabText(i);
        // A page's own menu is on the bar while the page is shown.
        if (!pc1->isTabVisible(i))
            continue;
        pc1->setCurrentIndex(i);
        for (QAction* action : window().ui.MMain->actions())
            if (action->menu() && !menus.contains(action->menu()))
                menus << action->menu();
    }
    for (const QMenu* menu : menus)
        if (!hasSection(menu->objectName()))
            missing << menu->objectName() + u'|' + menu->title();
    // Each miss is listed as "objectName|title", so a failure names every absent section at once.
    EXPECT_EQ(missing, QStringList());

    // F1 on each shown page except help must switch to help, with the URL fragment equal to the
    // page's object name.
    for (int i = 0; i < pc1->count(); ++i) {
        QWidget* tab = pc1->widget(i);
        if (!pc1->isTabVisible(i) || tab == window().ui.tsHelp)
            continue;
        SCOPED_TRACE(tab->objectName().toStdString());
        pc1->setCurrentWidget(tab);
        QTest::keyClick(tab, Qt::Key_F1);
        EXPECT_EQ(pc1->currentWidget(), window().ui.tsHelp);
        EXPECT_EQ(window().ui.wbHelp->source().fragment(), tab->objectName());
    }
}

TEST_F(MainHelpTest, F1InTheNameBoxShowsTheHeaderHelp) {
    window().ui.ebSpecname->setFocus();
    QTest::keyClick(window().ui.ebSpecname, Qt::Key_F1);
    EXPECT_EQ(window().ui.pc1->currentWidget(), window().ui.tsHelp);
    EXPECT_EQ(window().ui.wbHelp->source().fragment(), "SpecDef");
    EXPECT_TRUE(page().contains("ExplanationsPage.htm")) << page().toStdString();

    // Back reaches the home page shown at first showing. A second forward has no later page, so
    // the page stays the same.
    window().tbBackClick();  // came from the home page shown at the first showing
    EXPECT_TRUE(page().endsWith("default.htm")) << page().toStdString();
    window().tbFwdClick();
    EXPECT_TRUE(page().contains("ExplanationsPage.htm"));
    window().tbFwdClick();  // no later page: nothing happens
    EXPECT_TRUE(page().contains("ExplanationsPage.htm"));
}

TEST_F(MainHelpTest, WebLinksOpenTheSettingsAddressOrOurDefault) {
    // The set update address is opened as given. The cleared registry address is filled with a
    // non-empty default, which is then opened.
    window().Settings().URLQVNUpd = "https://updates.test/qvn";
    window().Settings().URLRegistry.clear();
    window().muQVNUpd->trigger();
    window().muRegProf->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl("https://updates.test/qvn"));
    EXPECT_FALSE(window().Settings().URLRegistry.isEmpty());
    EXPECT_EQ(opened[1], QUrl(window().Settings().URLRegistry));
    EXPECT_EQ(window().ui.pc1->currentWidget(), window().ui.tsHelp);

    // A web address in a help page goes to the desktop's browser, not into the help browser.
    const QString before = page();
    // An http link clicked in a help page is handed to OpenExternalUrl, and the help page stays
    // the same.
    Q_EMIT window().ui.wbHelp->anchorClicked(QUrl("http://www.example.com/x"));
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(page(), before);

    // After a close, muQVNList shows the page control again with Save disabled, and opens a fourth
    // URL.
    window().CloseDocExecute();
    window().muQVNList->trigger();
    EXPECT_TRUE(window().ui.pc1->isVisible());
    EXPECT_FALSE(window().ui.tbSave->isEnabled());
    EXPECT_EQ(opened.size(), 4);
}

}  // namespace
