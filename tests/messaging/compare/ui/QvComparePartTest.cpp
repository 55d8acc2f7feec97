// The comparison's share of the main window on a test frame over the program: its menu, pop-up
// item, panels and hidden Reconcile page; the shipped sample compared with a changed copy of it,
// an element's editors coloured by its pair, the header choices coloured while comparison is on,
// and comparison ended by a reset of the document view.
#include "tests/messaging/compare/ui/ComparePartFixture.h"

#include "platform/widgets/QvComparisonService.h"
#include "model/element/TMsgStats.h"

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace {

void hoverOver(QWidget* widget) {
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class ComparePartTest : public ComparePartFixture {};

}  // namespace

TEST_F(ComparePartTest, PutsItsMenuPopupItemPanelsAndHiddenPageOnTheFrame) {
    ASSERT_EQ(frame.barMenus.size(), 1);
    QMenu* compare = frame.barMenus.first();
    EXPECT_EQ(compare->objectName(), "pmCompare");
    EXPECT_EQ(compare->title(), "&Compare");
    QStringList names;
    for (QAction* action : compare->actions())
        names << action->objectName();
    EXPECT_EQ(names, QStringList({"GetCompSpec", "pmCompOn", "pmAutoComp", "muRec", "mubtchRecon", "muCodes"}));
    EXPECT_EQ(frame.action("Tree", "muCNDiff"), mode().muCNDiff);
    EXPECT_EQ(part->page()->objectName(), "tsReconcile");
    EXPECT_EQ(frame.pages.tabText(frame.pages.indexOf(part->page())), "Reconcile");
    EXPECT_EQ(frame.statusBar.findChildren<QLabel*>().size(), 6);
    // The open dialog starts in the open profile's folder.
    EXPECT_EQ(frame.fileQuestions, QStringList({"open: Quorvane Open Specification|" + QFileInfo(sample).absolutePath() +
                                                "/|Quorvane Files  (*.qvn);;All Files (*.*)"}));
    mode().muRec->trigger();
    EXPECT_TRUE(frame.pageVisible(part->page()));
    EXPECT_EQ(frame.pages.currentWidget(), part->page());
}

// The options dialog's page of the attributes to compare is the part's, made anew each time.
TEST_F(ComparePartTest, TheFieldComparisonPageGoesToTheOptionsDialog) {
    ASSERT_EQ(frame.optionsPages.size(), 1);
    const std::unique_ptr<QWidget> page(frame.optionsPages.first()());
    EXPECT_EQ(page->objectName(), "tsComp");
    EXPECT_EQ(page->windowTitle(), "Fld Comp");
    EXPECT_TRUE(page->findChild<QListWidget*>("clComp"));
    EXPECT_EQ(page->findChild<QPushButton*>("sbDef")->toolTip(), "Sets list to required attributes for Conformance assessment");
}

TEST_F(ComparePartTest, AnEditedElementIsColouredAgainAndItsPanelsReadTheDifference) {
    const struct {
        const char* path;
        QLineEdit* QvElementEditorWidgets::*editor;
        void (*edit)(TMsgElement&, const char*);
        const char* value;
        bool different;
        const char* verdict;  // panel 3 while hovering the editor
        const char* shown;    // panel 5
    } cases[] = {
        // Set to the comparison's values, the editors read as the same again ...
        {"PID.3", &QvElementEditorWidgets::ebItem, [](TMsgElement& e, const char* v) { e.SetItemNo(v); }, "99999", false, "", ""},
        {"PID.8", &QvElementEditorWidgets::ebLen, [](TMsgElement& e, const char* v) { e.SetLength(QString(v).toInt()); }, "7", false, "", ""},
        // ... and set away from them, as different.
        {"PID.8", &QvElementEditorWidgets::ebLen, [](TMsgElement& e, const char* v) { e.SetLength(QString(v).toInt()); }, "3", true, "DIFFERENT", "7"},
        {"PID.3", &QvElementEditorWidgets::ebItem, [](TMsgElement& e, const char* v) { e.SetItemNo(v); }, "123", true, "DIFFERENT", "99999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        showEdited(c.path);
        QLineEdit* editor = editors.w.*c.editor;
        ASSERT_NE(highlighted(editor), c.different);
        c.edit(*TMsgElement::Of(nodeAt(c.path)), c.value);
        showEdited(c.path);
        EXPECT_EQ(highlighted(editor), c.different);
        hoverOver(editor);
        EXPECT_EQ(mode().panel(3)->text(), c.verdict);
        EXPECT_EQ(mode().panel(5)->text(), c.shown);
    }
}

TEST_F(ComparePartTest, HeaderChoicesTakeTheHighlightWhileComparisonIsOnAndLoseItWhenItEnds) {
    QWidget* choices[] = {editors.rgRole0, editors.ckPRule, editors.ckQryMsg, editors.rgConf0};
    for (QWidget* choice : choices)
        part->colourHeaderChoice(choice, true);
    for (QWidget* choice : choices)
        EXPECT_TRUE(highlighted(choice, QPalette::WindowText)) << choice->objectName().toStdString();

    // The query box's hover names the comparison's status.
    ASSERT_EQ(document().ComparisonHeader()->QueryStatus, mQNon);
    editors.ckQryMsg->setChecked(true);
    hoverOver(editors.ckQryMsg);
    EXPECT_EQ(mode().panel(3)->text(), "DIFFERENT");
    EXPECT_EQ(mode().panel(5)->text(), "Event");

    // The same as the comparison's value, the choice reads in the window text colour again.
    part->colourHeaderChoice(editors.ckPRule, false);
    EXPECT_FALSE(highlighted(editors.ckPRule, QPalette::WindowText));

    // An edited element coloured before switching off is reset with the header choices.
    TMsgElement::Of(nodeAt("PID.8"))->SetLength(3);
    showEdited("PID.8");
    ASSERT_TRUE(highlighted(editors.w.ebLen));
    mode().pmCompOn->trigger();
    ASSERT_FALSE(part->comparisonOn());
    for (QWidget* choice : choices)
        EXPECT_FALSE(highlighted(choice, QPalette::WindowText)) << choice->objectName().toStdString();
    EXPECT_FALSE(highlighted(editors.w.ebLen));

    // Off, nothing is coloured.
    part->colourHeaderChoice(editors.ckQryMsg, true);
    EXPECT_FALSE(highlighted(editors.ckQryMsg, QPalette::WindowText));
}

// The other parts reach the comparison through the frame; a reset of the document view ends it
// and shows the profile's page.
TEST_F(ComparePartTest, OffersItsAccessAndEndsComparisonWhenTheViewIsReset) {
    QvComparisonService* access = frame.find<QvComparisonService>();
    ASSERT_NE(access, nullptr);
    EXPECT_TRUE(access->comparisonOn());
    EXPECT_EQ(&access->comparisonTree(), &mode().comparison().tree());
    EXPECT_GT(access->comparisonTree().count(), 0);
    mode().muRec->trigger();
    ASSERT_TRUE(frame.pageVisible(part->page()));
    const int shown = frame.profilePageShown;
    Q_EMIT frame.viewReset();
    EXPECT_FALSE(access->comparisonOn());
    EXPECT_FALSE(mode().pmCompOn->isChecked());
    EXPECT_FALSE(frame.pageVisible(part->page()));
    EXPECT_EQ(frame.profilePageShown, shown + 1);
    part.reset();
    EXPECT_EQ(frame.find<QvComparisonService>(), nullptr);
}
