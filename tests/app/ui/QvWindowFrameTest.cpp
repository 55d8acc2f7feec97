// The main window as its parts see it: named menus, the "Maint" submenus that show once filled,
// pages and the page switches, the registry through which one part finds another's service, the
// tray and the document commands a part asks for.
#include "StartedProgram.h"
#include "tests/QvRecordingTrayIcon.h"

#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "model/element/TMEField.h"
#include "editor/ui/QvStructurePart.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QAction>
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
    EXPECT_EQ(profiles->actions().first(), program->StructurePart().muRegexUpd);
    EXPECT_EQ(program->StructurePart().muRegexUpd->toolTip(), QStringLiteral("Update legacy profile with Regex from data type lib"));
    EXPECT_FALSE(program->ui.Tools->actions().contains(program->StructurePart().muRegexUpd));

    QMenu* tables = frame.menu(QStringLiteral("Maint/HL7 Tables"));
    EXPECT_FALSE(tables->menuAction()->isVisible());
    tables->addAction(QStringLiteral("Table File Maint"));
    Q_EMIT maint->aboutToShow();
    EXPECT_TRUE(tables->menuAction()->isVisible());
    // Filled by the structure part after the frame was made: shown as Maint opens.
    EXPECT_TRUE(profiles->menuAction()->isVisible());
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

// The data type import's Close: the editors show no document, the tree is empty, the header stays;
// the data type profile's save goes with the view, after a reset as after New.
TEST(WindowFrame, ResettingTheDocumentViewEmptiesTheTreeAndDisablesTheDataTypeProfileSave) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QvMainFrame& frame = program->Frame();
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    QMenu* datatypes = frame.menu(QStringLiteral("Maint/Datatypes"));
    QStringList items;
    for (QAction* action : datatypes->actions())
        items << action->text();
    EXPECT_EQ(items, QStringList({"Add/Edit Datatype File", "Swap Datatype", "Import DT File", "Create Data Type Profile",
                                  "Save Profile as Data Type File"}));
    QAction* save = QvWindows::findAction(datatypes, QStringLiteral("muSaveDTProf"));
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->isEnabled());
    save->setEnabled(true);
    QSignalSpy reset(&frame, &QvMainFrame::viewReset);
    frame.resetDocumentView();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(program->Document().MsgTree.isEmpty());
    EXPECT_NE(program->Document().CurrentHeader(), nullptr);
    EXPECT_FALSE(save->isEnabled());
    save->setEnabled(true);
    program->NewDocExecute();
    EXPECT_FALSE(save->isEnabled());
}

// A script run swaps profiles keeping the test-message state; every other drop takes it along.
TEST(WindowFrame, TellsThePartsWhenTheGenerationStateGoesWithTheDocument) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QvMainFrame& frame = program->Frame();
    QSignalSpy dropped(&frame, &QvMainFrame::generationDropped);
    QSignalSpy reset(&frame, &QvMainFrame::viewReset);
    program->DiscardDocument(true);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(dropped.count(), 0);
    program->DiscardDocument(false);
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(dropped.count(), 1);
}

// The tray as a part asks for it: the window hides behind the icon of the mode with the part's
// menu, shows again and leaves the mode, and the exit ends the program.
TEST(WindowFrame, PutsTheWindowInTheTrayWithAPartsMenuAndBack) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QvRecordingTrayIcon* tray = nullptr;
    program->Tray().makeIcon = [&](QObject* parent) { return tray = new QvRecordingTrayIcon(true, parent); };
    bool terminated = false;
    program->Terminate = [&] { terminated = true; };
    program->show();
    QvMainFrame& frame = program->Frame();
    QMenu menu;
    ASSERT_TRUE(frame.showInTray(2, &menu));
    EXPECT_FALSE(program->isVisible());
    EXPECT_EQ(frame.trayMode(), 2);
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->icon().cacheKey(), program->Tray().pictures().at(5).cacheKey());
    frame.setTrayPicture(2);
    EXPECT_EQ(tray->icon().cacheKey(), program->Tray().pictures().at(2).cacheKey());
    frame.leaveTray(1);
    EXPECT_TRUE(program->isVisible());
    EXPECT_EQ(frame.trayMode(), 2) << "another mode's leave ends nothing";
    frame.leaveTray(2);
    EXPECT_EQ(frame.trayMode(), 0);
    frame.removeTrayIcon();
    frame.quit();
    EXPECT_TRUE(terminated);
    EXPECT_FALSE(tray->isVisible());
}

TEST(WindowFrame, WithoutATrayTheWindowIsMinimised) {
    ProgramFolder folder;
    StartedProgram program(folder);
    program->Tray().makeIcon = [](QObject* parent) { return new QvRecordingTrayIcon(false, parent); };
    program->show();
    QMenu menu;
    EXPECT_FALSE(program->Frame().showInTray(2, &menu));
    EXPECT_TRUE(program->isMinimized());
    EXPECT_EQ(program->Frame().trayMode(), 0);
}

// The window's side of what parts ask of the document and the menus.
TEST(WindowFrame, OffersSaveShowsAPagesMenuWithItsPageAndAsksWithASuffix) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QvMainFrame& frame = program->Frame();
    program->ui.tbSave->setEnabled(false);
    EXPECT_FALSE(frame.saveEnabled());
    frame.setSaveEnabled(true);
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    EXPECT_TRUE(frame.saveEnabled());
    QMenu menu(QStringLiteral("&Part"));
    auto* page = new QWidget;  // the page control takes it
    frame.addPage(page, QStringLiteral("Part"), true);
    frame.setPageMenu(page, &menu);
    frame.showPage(page);
    EXPECT_TRUE(program->ui.MMain->actions().contains(menu.menuAction()));
    EXPECT_TRUE(program->ui.ControlBar1->isHidden());
    frame.showProfilePage();
    EXPECT_FALSE(program->ui.MMain->actions().contains(menu.menuAction()));
    frame.setQuietOpens(true);
    EXPECT_TRUE(program->QuietOpens);
    TfMain::FileDialogRequest asked;
    program->FileDialog = [&](const TfMain::FileDialogRequest& request) {
        asked = request;
        return QStringLiteral("x.mgs");
    };
    EXPECT_EQ(frame.askFile(QStringLiteral("Script"), QStringLiteral("/lib"), QStringLiteral("*.mgs"), true, QStringLiteral("mgs")),
              "x.mgs");
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.defaultSuffix, "mgs");
    EXPECT_EQ(asked.folder, "/lib");
}

// The page control tells the parts which page it leaves before it tells which one it shows: the
// data links copy their tree on the way out of the profile's page.
TEST(WindowFrame, TellsThePartsWhichPageIsLeftBeforeTheOneShown) {
    ProgramFolder folder;
    StartedProgram program(folder);
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    QvMainFrame& frame = program->Frame();
    QStringList told;
    QObject::connect(&frame, &QvMainFrame::pageLeaving, [&](QWidget* page) { told << "leaving " + page->objectName(); });
    QObject::connect(&frame, &QvMainFrame::pageChanged, [&](QWidget* page) { told << "showing " + page->objectName(); });
    ASSERT_EQ(program->ui.pc1->currentWidget(), program->ui.tsDef);
    program->ui.pc1->setCurrentWidget(program->DataLinksPart().page());
    EXPECT_EQ(told, QStringList({"leaving tsDef", "showing tsData"}));
}

// The fixed-value box goes into the selected element as a click on it would: a required field with
// an example becomes fixed, and Save is offered.
TEST(WindowFrame, AppliesTheFixedValueBoxToTheSelectedElement) {
    ProgramFolder folder;
    StartedProgram program(folder);
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    QvTreeNode* node = program.nodeAt(QStringLiteral("PID.8"));
    ASSERT_TRUE(node);
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(node));
    ASSERT_TRUE(field);
    SetOptionalityDirect(*field, meRequired);
    field->ValueSource().SetVSExample(QStringLiteral("F"));
    program->Document().MsgTree.setSelected(node);
    program->ShowElementDetails(node);
    program->ui.ckFV->setChecked(true);
    program->ui.tbSave->setEnabled(false);
    program->Frame().applyFixedValue();
    EXPECT_TRUE(field->ValueSource().VSFixedValue());
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
}
