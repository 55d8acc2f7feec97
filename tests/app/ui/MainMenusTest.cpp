/*
 * Tests the main window's menu helpers: the rules of addToMruList, building and clearing a menu's
 * recent-file items, the radio group of structure lists and the structure menu. The recent-file
 * rules are a case table, each case checked under its own trace name.
 */
#include "app/ui/MainMenus.h"

#include <QMenu>

#include <gtest/gtest.h>

// The new path goes first, and any earlier copy and any empty entry are dropped; an upper-case
// ".QVN" or another extension is not added, and the list keeps at most size older entries but at
// least one, as the size-0 case shows.
TEST(MainMenus, AddToMruListCases) {
    struct Case {
        const char* name;
        QStringList before;
        QString path;
        int size;
        QStringList after;
        bool added;
    };
    const Case cases[] = {
        {"an empty path adds nothing", {"a.qvn"}, "", 12, {"a.qvn"}, false},
        {"the first entry already", {"a.qvn", "b.qvn"}, "a.qvn", 12, {"a.qvn", "b.qvn"}, false},
        {"upper-case extension", {}, "/p/A.QVN", 12, {}, false},
        {"another extension", {}, "/p/a.qvr", 12, {}, false},
        {"first path", {}, "/p/a.qvn", 12, {"/p/a.qvn"}, true},
        {"an earlier place is dropped", {"b.qvn", "a.qvn", "c.qvn"}, "a.qvn", 12, {"a.qvn", "b.qvn", "c.qvn"}, true},
        {"empty entries are dropped", {"b.qvn", "", "c.qvn"}, "a.qvn", 12, {"a.qvn", "b.qvn", "c.qvn"}, true},
        {"four older with size 4 make five", {"1.qvn", "2.qvn", "3.qvn", "4.qvn"}, "n.qvn", 4, {"n.qvn", "1.qvn", "2.qvn", "3.qvn", "4.qvn"}, true},
        {"the fifth older goes with size 4", {"1.qvn", "2.qvn", "3.qvn", "4.qvn", "5.qvn"}, "n.qvn", 4, {"n.qvn", "1.qvn", "2.qvn", "3.qvn", "4.qvn"}, true},
        {"the first older stays even with size 0", {"1.qvn", "2.qvn"}, "n.qvn", 0, {"n.qvn", "1.qvn"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list = c.before;
        // The result is true only when the path was added: a path that is empty, already first or
        // of another extension returns false and leaves the list as it was.
        EXPECT_EQ(QvMenus::addToMruList(list, c.path, c.size), c.added);
        EXPECT_EQ(list, c.after);
    }
}

TEST(MainMenus, MruItemsFollowTheFixedItemsAfterOneSeparator) {
    QMenu file;
    file.addAction("&New");
    file.addAction("E&xit");
    int connected = 0;
    const auto onItem = [&](QAction*) { ++connected; };
    // Two fixed items precede the recent-file items; the "&" in a path is doubled in the text so
    // it is not taken as a mnemonic, and each shown item gets the handler once.
    BuildMruMenu(&file, 2, {"/p/a&b.qvn", "", "/p/c.qvn", "/p/d.qvn"}, 2, onItem);
    QStringList texts;
    for (QAction* a : file.actions())
        texts << (a->isSeparator() ? "-" : a->objectName() + "|" + a->text());
    // An empty entry counts as a position; positions up to the maximum are shown.
    EXPECT_EQ(texts, QStringList({"|&New", "|E&xit", "-", "miMRU0|/p/a&&b.qvn", "miMRU2|/p/c.qvn"}));
    EXPECT_EQ(connected, 2);
    // Clearing keeps the two fixed items; the rebuilds below add no second separator.
    QvMenus::clearMruMenu(&file, 2);
    BuildMruMenu(&file, 2, {"/p/z.qvn"}, 0, onItem);
    EXPECT_EQ(file.actions().size(), 4);
    EXPECT_TRUE(file.actions().at(2)->isSeparator());
    // Each recent-file item carries its path in its data.
    EXPECT_EQ(file.actions().at(3)->data().toString(), "/p/z.qvn");
    QvMenus::clearMruMenu(&file, 2);
    BuildMruMenu(&file, 2, {}, 0, onItem);
    EXPECT_EQ(file.actions().size(), 3);  // the separator stays, alone
}

TEST(MainMenus, StructureListMenuIsARadioGroupEnabledWithMoreThanOneList) {
    QMenu lists;
    // Names come as comma text; each item is named after its position, and the one matching the
    // selected name is checked.
    QvMenus::buildStructureListMenu(&lists, "\"HL7 2.4\",\"HL7 2.5\"", "HL7 2.5", {});
    ASSERT_EQ(lists.actions().size(), 2);
    EXPECT_EQ(lists.actions().at(0)->objectName(), "miStLst0");
    EXPECT_FALSE(lists.actions().at(0)->isChecked());
    EXPECT_TRUE(lists.actions().at(1)->isChecked());
    EXPECT_TRUE(lists.isEnabled());
    // The items form an exclusive group, so checking one unchecks the other.
    lists.actions().at(0)->setChecked(true);
    EXPECT_FALSE(lists.actions().at(1)->isChecked());
    // A list whose file was missing has no name and gets no item, but keeps its position.
    QvMenus::buildStructureListMenu(&lists, ",\"HL7 2.5\"", "HL7 2.5", {});
    ASSERT_EQ(lists.actions().size(), 1);
    EXPECT_EQ(lists.actions().at(0)->objectName(), "miStLst1");
    // The menu is enabled only when it holds more than one list.
    EXPECT_FALSE(lists.isEnabled());
}

TEST(MainMenus, StructureMenuShowsTheEntryNames) {
    QMenu menu;
    // Each item's text is the entry's name before "=", and its object name carries its position.
    QvMenus::fillStructureMenu(&menu, {"ADT_A01=MSH,EVN,PID", "ACK=MSH,MSA"}, {});
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(0)->text(), "ADT_A01");
    EXPECT_EQ(menu.actions().at(1)->objectName(), "miSL1");
    EXPECT_TRUE(menu.isEnabled());
    QvMenus::fillStructureMenu(&menu, {}, {});
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(menu.isEnabled());
}
