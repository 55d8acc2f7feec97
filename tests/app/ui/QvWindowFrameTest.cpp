// The main window as its parts see it: named menus, the "Maint" submenus that show once filled,
// pages, and the registry through which one part finds another's service.
#include "StartedProgram.h"

#include "platform/widgets/QvMainFrame.h"

#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct TableLookup {
    int opened = 0;
};

}  // namespace

TEST(WindowFrame, NamesTheMenusOfTheMenuBarAndTheTreePopUp) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QvMainFrame& frame = program->Frame();
    const std::pair<const char*, const char*> groups[] = {
        {"File", "&File"},  {"Tools", "&Tools"},         {"Maint", "Maint"},         {"Maint/Libraries", "Libraries"},
        {"Maint/HL7 Tables", "HL7 Tables"}, {"Maint/Datatypes", "Datatypes"}, {"Maint/Profiles", "Profiles"},
        {"Code Gen", "Code Gen"}, {"Help", "&Help"}};
    for (const auto& [group, title] : groups) {
        SCOPED_TRACE(group);
        QMenu* menu = frame.menu(QString::fromLatin1(group));
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), QString::fromLatin1(title));
    }
    EXPECT_EQ(frame.menu(QStringLiteral("Tree")), program->pmTree);
    EXPECT_EQ(frame.menu(QStringLiteral("Nowhere")), nullptr);
}

TEST(WindowFrame, MaintShowsASubmenuOnceAPartFilledIt) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QvMainFrame& frame = program->Frame();
    QMenu* maint = frame.menu(QStringLiteral("Maint"));
    ASSERT_TRUE(maint);
    // "Regex Update" lives under "Profiles", with its hint.
    QMenu* profiles = frame.menu(QStringLiteral("Maint/Profiles"));
    ASSERT_EQ(profiles->actions().size(), 1);
    EXPECT_EQ(profiles->actions().first(), program->ui.muRegexUpd);
    EXPECT_EQ(program->ui.muRegexUpd->toolTip(), QStringLiteral("Update legacy profile with Regex from data type lib"));
    EXPECT_FALSE(program->ui.Tools->actions().contains(program->ui.muRegexUpd));

    QMenu* tables = frame.menu(QStringLiteral("Maint/HL7 Tables"));
    EXPECT_FALSE(tables->menuAction()->isVisible());
    EXPECT_TRUE(profiles->menuAction()->isVisible());
    tables->addAction(QStringLiteral("Table File Maint"));
    Q_EMIT maint->aboutToShow();
    EXPECT_TRUE(tables->menuAction()->isVisible());
}

TEST(WindowFrame, AddsPagesHiddenOrShownAndShowsThem) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QvMainFrame& frame = program->Frame();
    QTabWidget* pages = program->ui.pc1;
    auto* page = new QWidget;
    frame.addPage(page, QStringLiteral("Table Import"), false);
    const int index = pages->indexOf(page);
    ASSERT_GE(index, 0);
    EXPECT_EQ(pages->tabText(index), QStringLiteral("Table Import"));
    EXPECT_FALSE(pages->isTabVisible(index));
    frame.showPage(page);
    EXPECT_TRUE(pages->isTabVisible(index));
    EXPECT_EQ(pages->currentWidget(), page);
}

TEST(WindowFrame, APartFindsTheServiceAnotherOffered) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QvMainFrame& frame = program->Frame();
    EXPECT_EQ(frame.find<TableLookup>(), nullptr);
    TableLookup lookup;
    frame.offer(&lookup);
    ASSERT_EQ(frame.find<TableLookup>(), &lookup);
    TableLookup other;
    frame.withdraw(&other);  // not the one offered: stays
    EXPECT_EQ(frame.find<TableLookup>(), &lookup);
    frame.withdraw(&lookup);
    EXPECT_EQ(frame.find<TableLookup>(), nullptr);
}

TEST(WindowFrame, TellsThePartsWhenAProfileIsOpenedAndWhenItGoes) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QvMainFrame& frame = program->Frame();
    QSignalSpy opened(&frame, &QvMainFrame::documentOpened);
    QSignalSpy discarded(&frame, &QvMainFrame::documentDiscarded);
    QSignalSpy reset(&frame, &QvMainFrame::viewReset);
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    EXPECT_EQ(opened.count(), 1);
    const int resetsBefore = reset.count();
    program->CloseDocExecute();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_GE(discarded.count(), 1);
    EXPECT_GT(reset.count(), resetsBefore);
    const int resetsAfterClose = reset.count();
    program->NewDocExecute();
    EXPECT_EQ(opened.count(), 2);
    EXPECT_GT(reset.count(), resetsAfterClose);
}
