// "QVN Message Gen Script" over real widgets: removal, moving, adding and the items whose files
// are gone.

#include "messaging/sending/ui/TfMGScript.h"

#include "platform/QvPrompter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three empty profile files are created, and each becomes an entry whose name is the file name and
// whose value is the full path. The files have to exist because FormShow moves entries with
// missing files into the unavailable list.
class TfMGScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"a.qvn", "b.qvn", "c.qvn"}) {
            QFile f(path(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            entries.append(TNameValuePair(QString::fromLatin1(name), path(name)));
        }
        window.SetEntries(entries);
    }
    QString path(const char* name) const { return dir.path() + u'/' + QString::fromLatin1(name); }
    QStringList names() const {
        QStringList list;
        for (const TNameValuePair& pair : window.Entries())
            list << pair.Name;
        return list;
    }
    QStringList selected() const {
        QStringList list;
        for (int i = 0; i < window.ui.lbScript->count(); ++i)
            if (window.ui.lbScript->item(i)->isSelected())
                list << window.ui.lbScript->item(i)->text();
        return list;
    }
    // setCurrentRow leaves exactly one row selected.
    void select(int row) { window.ui.lbScript->setCurrentRow(row); }

    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QList<TNameValuePair> entries;
    TfMGScript window;
};

struct RemoveCase {
    const char* name;
    int selectedRow;
    QStringList left;
    QStringList selectedAfter;
};

// Each case selects one row, removes it, and names the entries left and the entry that should be
// selected next.
class TfMGScriptRemoveTest : public TfMGScriptTest, public ::testing::WithParamInterface<RemoveCase> {};

// After a removal, the selection moves to the row that now holds the removed row's former index,
// or to the new last row when the removed row was last.
TEST_P(TfMGScriptRemoveTest, RemovingSelectsByTheFormerIndex) {
    select(GetParam().selectedRow);
    window.sbDelClick();
    EXPECT_EQ(names(), GetParam().left);
    EXPECT_EQ(selected(), GetParam().selectedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TfMGScriptRemoveTest,
    ::testing::Values(RemoveCase{"SecondOfThreeSelectsTheOneMovedUp", 1, {"a.qvn", "c.qvn"}, {"c.qvn"}},
                      RemoveCase{"LastSelectsTheNewLast", 2, {"a.qvn", "b.qvn"}, {"b.qvn"}},
                      RemoveCase{"FirstSelectsTheNewFirst", 0, {"b.qvn", "c.qvn"}, {"b.qvn"}}),
    [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.name); });

// Removing rows 0 and 2 together leaves b, which is then selected. Removing b empties the list,
// and a third removal with nothing selected changes nothing.
TEST_F(TfMGScriptTest, RemovingSeveralAndTheLastOne) {
    window.ui.lbScript->item(0)->setSelected(true);
    window.ui.lbScript->item(2)->setSelected(true);
    window.sbDelClick();
    EXPECT_EQ(names(), QStringList{"b.qvn"});
    EXPECT_EQ(selected(), QStringList{"b.qvn"});
    window.sbDelClick();
    EXPECT_TRUE(names().isEmpty());
    window.sbDelClick();
    EXPECT_TRUE(names().isEmpty()) << "nothing selected, nothing happens";
}

// Moving up at row 0 does nothing. Three moves down take a from row 0 to row 2, and the third move
// stops at the end. The selection and the tooltip, which shows the path, travel with the item.
TEST_F(TfMGScriptTest, MovingStopsAtTheEndsAndKeepsTheSelection) {
    select(0);
    window.sbUpClick();
    EXPECT_EQ(names(), (QStringList{"a.qvn", "b.qvn", "c.qvn"}));
    window.sbDownClick();
    window.sbDownClick();
    window.sbDownClick();
    EXPECT_EQ(names(), (QStringList{"b.qvn", "c.qvn", "a.qvn"}));
    EXPECT_EQ(selected(), QStringList{"a.qvn"});
    EXPECT_EQ(window.ui.lbScript->item(2)->toolTip(), path("a.qvn"));
}

TEST_F(TfMGScriptTest, AddedFilesAreAppendedAndSelected) {
    // The filter string offers QVN profiles, conformance profiles and any file. The added files do
    // not need to exist.
    window.FilesDialog = [this](const QString&, const QString& filter) {
        EXPECT_EQ(filter, "QVN Profile File (*.qvn);;HL7 Conformance Profile (*.xml);;Any File (*.*)");
        return QStringList{path("d.xml"), path("e.txt")};
    };
    window.sbAddClick();
    EXPECT_EQ(names(), (QStringList{"a.qvn", "b.qvn", "c.qvn", "d.xml", "e.txt"}));
    EXPECT_EQ(window.Entries().at(3).Value, path("d.xml"));
    // Every added file is appended in the order returned and is selected.
    EXPECT_EQ(selected(), (QStringList{"d.xml", "e.txt"}));
}

// FormShow finds two missing files. They are listed in cbNA with the first one current, the list
// and its label are shown, and the user gets one beep and one message.
TEST_F(TfMGScriptTest, ProfilesGoneAtShowMoveIntoTheUnavailableList) {
    ASSERT_TRUE(QFile::remove(path("a.qvn")));
    ASSERT_TRUE(QFile::remove(path("c.qvn")));
    window.FormShow();
    EXPECT_EQ(names(), QStringList{"b.qvn"});
    ASSERT_EQ(window.ui.cbNA->count(), 2);
    EXPECT_EQ(window.ui.cbNA->itemText(0), path("a.qvn"));
    EXPECT_EQ(window.ui.cbNA->currentIndex(), 0);
    EXPECT_FALSE(window.ui.cbNA->isHidden());
    EXPECT_FALSE(window.ui.lblNA->isHidden());
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(prompter.messages(), QStringList{"One or more profiles no longer available at stated script location"});
}

TEST_F(TfMGScriptTest, AllPresentAtShowSaysNothing) {
    window.FormShow();
    EXPECT_EQ(names().size(), 3);
    EXPECT_TRUE(window.ui.cbNA->isHidden());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

}  // namespace
