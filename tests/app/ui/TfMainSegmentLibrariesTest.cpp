// The segment library commands in the main window: their places in the Tools menu, on the tool
// bar, in Maint > Libraries and in the profile tree's pop-up.
#include "StartedProgram.h"

#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QStringList textsOf(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// The texts that follow after in the menu, as many as expected holds.
QStringList following(const QMenu* menu, const QString& after, qsizetype count) {
    const QStringList texts = textsOf(menu);
    const qsizetype at = texts.indexOf(after);
    return at < 0 ? QStringList() : texts.mid(at + 1, count);
}

}  // namespace

TEST(TfMainSegmentLibraries, CommandsSitInTheWindowsMenusToolBarAndPopUp) {
    ProgramFolder folder;
    StartedProgram program(folder);
    TfMain& window = *program.window;
    EXPECT_EQ(following(window.ui.Tools, QStringLiteral("View Data type definition"), 3),
              QStringList({"Select Conformance Lib", "Show Active Libs", "View Segment"}));
    EXPECT_EQ(textsOf(window.ui.muMaintLibraries),
              QStringList({"Select &Conformance Files", "Show Lib/Datatype Files in use", "&New Library File",
                           "&Edit Library File", "Restore Library Backup", "&Search Library Files",
                           "Rebuild Lib from Segs", "Import Lib from ODBC", "Create Lib from Current Profile"}));
    Q_EMIT window.ui.muMaint->aboutToShow();  // the submenu shows once it holds commands
    EXPECT_TRUE(window.ui.muMaintLibraries->menuAction()->isVisible());
    for (const char* name : {"tbLibDT", "tbSegVu"})
        EXPECT_TRUE(window.findChild<QToolButton*>(QString::fromLatin1(name))) << name;
    EXPECT_EQ(following(window.pmTree, QStringLiteral("HL7 Lookup"), 1), QStringList{"Set HL7 Lookup Lib"});
    EXPECT_TRUE(textsOf(window.pmTree).contains(QStringLiteral("Assign Seg Lib")));
}
