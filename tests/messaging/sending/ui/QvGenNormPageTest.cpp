// The diagnostic page of message generation: an instance tree of a small profile, a node's lines,
// erasing, and the tree text file "A  SeeTree" of the home folder.

#include "messaging/sending/ui/QvGenNormPage.h"

#include "engine/generation/InstanceGeneration.h"
#include "tests/engine/QvTestProfile.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a profile of one PID segment with the fields Set ID and Patient Name, and points the
// page's ProfileTree and HomeFolder hooks at it and at a fresh temporary folder, the folder given
// with a trailing slash so the page can append "A  SeeTree" to it.
struct GenNormFixture {
    GenNormFixture() {
        QvTreeNode* pid = profile.segment(QStringLiteral("PID"));
        profile.child(pid, QStringLiteral("Set ID"));
        profile.child(pid, QStringLiteral("Patient Name"));
        profile.finish();
        page.ProfileTree = [this]() -> const QvTree* { return &profile.tree; };
        page.HomeFolder = [this] { return home.path() + QStringLiteral("/"); };
    }
    // The page's instance tree is handed to FreeGenerationTree at the fixture's end, whether the
    // test erased it or not.
    ~GenNormFixture() { FreeGenerationTree(page.InstanceTree()); }
    QvTestProfile profile;
    QTemporaryDir home;
    QvGenNormPage page;
    // Declared after page because members are built in declaration order, so the reference binds
    // to the page's tree only once the page exists.
    QvTree& instance = page.InstanceTree();
};

TEST(QvGenNormPageTest, NormaliseListsANodeAndErases) {
    GenNormFixture f;
    f.page.ui.sbMGNorm->click();
    ASSERT_EQ(f.instance.count(), 3);
    // The second child of the instance tree's first node; the test then expects its lines to
    // mention Patient Name.
    QvTreeNode* field = f.instance.first()->firstChild()->nextSibling();
    f.page.tvGNormDblClick(field);
    QStringList shown;
    for (int i = 0; i < f.page.ui.lbGNorm->count(); ++i)
        shown << f.page.ui.lbGNorm->item(i)->text();
    QStringList sorted = shown;
    sorted.sort();
    // The lines are expected in sorted order, so comparing them with a sorted copy checks this.
    EXPECT_EQ(shown, sorted);
    EXPECT_TRUE(shown.contains(QStringLiteral("Repository Value=")));
    EXPECT_TRUE(shown.filter(QStringLiteral("Patient Name")).size() >= 1);
    f.page.ui.sbGNErase->click();
    EXPECT_TRUE(f.instance.isEmpty());
}

// Load leaves the tree empty while the file is absent; once written, its three lines, the
// tab-indented one under MSH, give the three nodes counted.
TEST(QvGenNormPageTest, LoadsTheSeeTreeOfTheHomeFolderWhenThere) {
    GenNormFixture f;
    f.page.ui.sbGNLoad->click();
    EXPECT_TRUE(f.instance.isEmpty());
    QFile file(f.home.path() + QStringLiteral("/A  SeeTree"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MSH\r\n\tMSH.1\r\nPID\r\n");
    file.close();
    f.page.ui.sbGNLoad->click();
    EXPECT_EQ(f.instance.count(), 3);
    f.page.ui.sbGNErase->click();
    EXPECT_TRUE(f.instance.isEmpty());
}

}  // namespace
