// The libraries' share of the main window on a test frame: its pages are added hidden, and the
// table constraint page keeps the user when the question is answered No.
#include "tests/TestFrame.h"

#include "libraries/ui/QvLibrariesPart.h"

#include <gtest/gtest.h>

TEST(LibrariesPart, AddsItsPagesHiddenAndAsksBeforeTheConstraintPageIsLeft) {
    TestFrame frame;
    QvLibrariesPart part(frame);
    const QList<QWidget*> pages{part.segmentImportPage(), part.datatypeImportPage(), part.tableFilePage(),
                                part.tableImportPage(), part.tableConstraintPage()};
    ASSERT_EQ(frame.pages.count(), pages.size());
    for (QWidget* page : pages) {
        EXPECT_NE(frame.pages.indexOf(page), -1);
        EXPECT_FALSE(frame.pageVisible(page)) << page->windowTitle().toStdString();
        EXPECT_FALSE(page->windowTitle().isEmpty());
    }
    EXPECT_TRUE(frame.mayLeave(part.segmentImportPage()));
    EXPECT_TRUE(frame.recorder.messages().isEmpty());

    frame.recorder.queueAnswer(QvPrompter::Answer::No);
    EXPECT_FALSE(frame.mayLeave(part.tableConstraintPage()));
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    EXPECT_TRUE(frame.mayLeave(part.tableConstraintPage()));
    EXPECT_EQ(frame.recorder.messages(), QStringList(2, QStringLiteral("Abandon changes from this table constraint session?")));
}
