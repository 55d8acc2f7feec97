// The export commands' share of the main window on a test frame: its registry commands go into
// Tools before the window's anchor, disabled with their reason, and the switches show them and
// the "Code Gen" menu.
#include "tests/TestFrame.h"

#include "model/program/QvProgramSwitches.h"
#include "publishing/export/ui/QvExportPart.h"

#include <QTextEdit>

#include <gtest/gtest.h>

TEST(ExportPart, PutsItsRegistryCommandsBeforeTheAnchorDisabledWithTheirReason) {
    TestFrame frame;
    QMenu* tools = frame.menu(QStringLiteral("Tools"));
    QAction* before = tools->addAction(QStringLiteral("before"));
    QAction* anchor = tools->addSeparator();
    anchor->setObjectName(QStringLiteral("sepExport"));
    QvExportPart part(frame);
    const QList<QAction*> expected{before, part.miSendprof(), part.miChngReg(), anchor};
    EXPECT_EQ(tools->actions(), expected);
    const struct {
        QAction* action;
        const char* name;
        const char* text;
    } commands[] = {{part.miSendprof(), "miSendprof", "Send &Profile..."}, {part.miChngReg(), "miChngReg", "Change Profile ID"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.action->objectName(), QLatin1String(c.name));
        EXPECT_EQ(c.action->text(), QLatin1String(c.text));
        EXPECT_TRUE(c.action->shortcut().isEmpty());
        EXPECT_FALSE(c.action->isEnabled());
        EXPECT_EQ(c.action->toolTip(), QStringLiteral("Not available in this version: registry submission"));
    }
    EXPECT_EQ(part.reHAPI()->objectName(), QStringLiteral("reHAPI"));
    EXPECT_TRUE(part.reHAPI()->isHidden());
    EXPECT_EQ(frame.pages.count(), 0);
}

TEST(ExportPart, TheSwitchesShowItsCommandsAndTheCodeGenMenu) {
    const struct {
        const char* name;
        bool developer, regId, codeGen;
    } cases[] = {{"every switch off", false, false, false},
                 {"developer only", true, false, false},
                 {"registry id change only", false, true, false},
                 {"code generation only", false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrame frame;
        QvExportPart part(frame);
        QvProgramSwitches switches;
        switches.Developer = c.developer;
        switches.AllowRegIdChange = c.regId;
        switches.HAPICodeGen = c.codeGen;
        part.showSwitchedCommands(switches);
        EXPECT_EQ(part.miSendprof()->isVisible(), c.developer);
        EXPECT_EQ(part.miChngReg()->isVisible(), c.regId);
        EXPECT_EQ(frame.menu(QStringLiteral("Code Gen"))->menuAction()->isVisible(), c.codeGen);
    }
}

// The options dialog's "Auto Reg" page, made anew for each opening, with the controls the dialog
// binds by name.
TEST(ExportPart, ContributesTheRegistryOptionsPage) {
    TestFrame frame;
    QvExportPart part(frame);
    ASSERT_EQ(frame.optionsPages.size(), 1);
    const std::unique_ptr<QWidget> page(frame.optionsPages.first()());
    const std::unique_ptr<QWidget> again(frame.optionsPages.first()());
    EXPECT_NE(page.get(), again.get());
    EXPECT_EQ(page->objectName(), QStringLiteral("tsAreg"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Auto Reg"));
    for (const char* name : {"ebHL7Tmp", "ebLocTmp", "ebNam", "ebVal", "sbHL7", "sbLOC", "rbHL7Reg", "rbLocReg",
                             "lbFrmFlds", "sbAddF", "sbDelf", "sbWebInit", "sbDefInit"})
        EXPECT_TRUE(page->findChild<QWidget*>(QLatin1String(name))) << name;
}
