// "QVN Message Instance Profiling" over real widgets: the setup tab with the capture parse tree
// and a small profile as sources, its ".mel" lists and the options read back on OK; the results
// tab over ".mip" files written by a real profiling session.

#include "messaging/capture/ui/TfMIProf.h"

#include "messaging/capture/ui/QvPresenceImages.h"
#include "messaging/capture/ui/TfIlegend.h"

#include "engine/message/QvInstanceProfileTree.h"
#include "engine/message/THLMessage.h"
#include "platform/QvIniFile.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "tests/QvEngineFixture.h"
#include "tests/TestPrinters.h"
#include "tests/engine/QvTestProfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kProfilingMsh = QStringLiteral("MSH|^~\\&|A|B|C|D|20240101||ADT^A01|C1|P|2.5");

// Gives the window a temporary home folder and replaces its file dialog with a hook that records
// "caption|folder|filter[|save]" and returns chosenFile, so tests run without real dialogs.
class TfMIProfTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        window.HomeFolder = dir.path();
        window.FileDialog = [this](const QString& caption, const QString& folder, const QString& filter, bool save) {
            dialogs << caption + u'|' + folder + u'|' + filter + (save ? "|save" : "");
            return chosenFile;
        };
    }
    // Quiet parse of ER7 lines into the given tree; the test stops if parsing fails.
    void parse(const QStringList& lines, QvTree& tree) {
        THLMessage msg;
        msg.InputLines = lines;
        msg.ParseTree = &tree;
        msg.Quiet = true;
        ASSERT_TRUE(msg.ParseER7ToTree(false));
    }
    // Returns the first selection node with the id that has children; value leaves share their
    // component's id and are skipped by the childCount test.
    QvTreeNode* selectionNode(const QString& id) {
        QvTreeNode* found = nullptr;
        window.selectionTree().forEach([&](QvTreeNode* n) {
            if (!found && ElementIdOfNode(n) == id && n->childCount() > 0)
                found = n;
        });
        return found;
    }
    // Setting the combo text does not run the change handler here, so it is called directly.
    void chooseSource(const QString& text) {
        window.ui.cbTree->setCurrentText(text);
        window.cbTreeChange();
    }
    // Two messages of one kind into a ".mip" file; its path.
    QString writeMip() {
        TMsgInstProfileList list;
        list.Flags = 1;
        list.ExtractFolder = dir.path();
        // Message 1 repeats PID.3 (X~Y) and leaves PID.4 empty; message 2 fills PID.4 with Q.
        // These differences drive the presence pictures checked later.
        for (const QStringList& lines : {QStringList{kProfilingMsh, "PID|1||X~Y||A^B|^"}, QStringList{kProfilingMsh, "PID|1||Z|Q|C|^", "NK1|1|N"}}) {
            QvTree tree;
            parse(lines, tree);
            list.ProfileFor(QStringLiteral("ADT_A01:2.5"), QStringLiteral("2.5"))->AddInstanceToProfile(tree, list.Flags);
        }
        TMsgInstanceProfile* profile = list.Profiles.begin()->second.get();
        EXPECT_TRUE(profile->SaveProfileFile());
        return profile->MipFileName();
    }

    QTemporaryDir dir;
    TfMIProf window;
    QvTree capture;
    QStringList dialogs;
    QString chosenFile;
};

// With an empty profile tree only the capture tree is offered; setup mode shows only the setup
// page, and choosing the source copies every capture node into the selection tree, whose top rows
// are MSH and PID.
TEST_F(TfMIProfTest, OnlyACaptureTreeOffersItAloneAndChoosingItShowsIt) {
    parse({kProfilingMsh, "PID|1||X||DOE^JOHN"}, capture);
    QvTree emptyProfile;
    window.ProfileTree = &emptyProfile;
    window.CaptureTree = &capture;
    window.ExtractionEnabled = true;
    window.open(TfMIProf::Mode::Setup);
    ASSERT_EQ(window.ui.cbTree->count(), 1);
    EXPECT_EQ(window.ui.cbTree->itemText(0), QStringLiteral("Capture Parse Tree"));
    EXPECT_EQ(window.ui.pc1->count(), 1);
    EXPECT_EQ(window.ui.pc1->widget(0), window.ui.tsIsetup);
    chooseSource(QStringLiteral("Capture Parse Tree"));
    EXPECT_EQ(window.selectionTree().count(), capture.count());
    EXPECT_EQ(window.ui.tvElemSel->model()->rowCount(), 2);
    EXPECT_EQ(window.ui.tvElemSel->model()->index(1, 0).data().toString(), QStringLiteral("PID"));
}

// Picking a component lists its field id once: PID.5.1 gives "PID.5", its value leaf gives the
// same id, and the PID.5 structure is ignored. Listed nodes get state 2; removing the entry sets
// the state back to -1.
TEST_F(TfMIProfTest, ParseNodesAreListedOnceByNormalisedId) {
    parse({kProfilingMsh, "PID|1||X||DOE^JOHN"}, capture);
    window.CaptureTree = &capture;
    window.ExtractionEnabled = true;
    window.open(TfMIProf::Mode::Setup);
    window.ui.rgProfType2->click();
    chooseSource(QStringLiteral("Capture Parse Tree"));
    QvTreeNode* family = selectionNode("PID.5.1");
    ASSERT_NE(family, nullptr);
    window.tvElemSelDblClick(family);
    window.tvElemSelDblClick(family->firstChild());  // the value stands for its component
    window.tvElemSelDblClick(selectionNode("PID.5"));  // a structure is ignored
    EXPECT_EQ(window.listedIds(), QStringList{"PID.5"});
    EXPECT_EQ(family->stateIndex(), 2);
    window.ui.eElemId->setText(QStringLiteral("PID.5"));
    // PID.5 is already listed, so only OBX.5 is added: typed ids are not duplicated.
    QTest::mouseClick(window.ui.sbAddElem, Qt::LeftButton);
    window.ui.eElemId->setText(QStringLiteral("OBX.5"));
    QTest::mouseClick(window.ui.sbAddElem, Qt::LeftButton);
    EXPECT_EQ(window.listedIds(), (QStringList{"PID.5", "OBX.5"}));
    window.ui.lbElems->item(0)->setSelected(true);
    QTest::mouseClick(window.ui.sbDelElems, Qt::LeftButton);
    EXPECT_EQ(window.listedIds(), QStringList{"OBX.5"});
    EXPECT_EQ(family->stateIndex(), -1);
}

TEST_F(TfMIProfTest, TheCarriedListKeepsTheIdsTheChosenTreeHas) {
    parse({kProfilingMsh, "PID|1||X||DOE^JOHN"}, capture);
    window.CaptureTree = &capture;
    window.CarriedIds = {"PID.5", "ZZZ.1", "PID.3"};
    window.ExtractionEnabled = true;
    window.open(TfMIProf::Mode::Setup);
    EXPECT_EQ(window.ui.lbElems->count(), 0);  // shown once a source tree is chosen
    chooseSource(QStringLiteral("Capture Parse Tree"));
    EXPECT_EQ(window.listedIds(), (QStringList{"PID.5", "PID.3"}));
    EXPECT_EQ(selectionNode("PID.3")->stateIndex(), 2);
}

// Without ExtractionEnabled the extraction panel is hidden and the selection tree and auto button
// are disabled. With it, run type 1 enables the list and the unique-only box, and the delimiter
// character is editable only with the third delimiter option.
TEST_F(TfMIProfTest, RunTypeAndSwitchesEnableTheChoice) {
    window.CaptureTree = &capture;
    window.open(TfMIProf::Mode::Setup);
    EXPECT_TRUE(window.ui.Panel2->isHidden());
    EXPECT_EQ(window.ui.rgProfType1->text(), QStringLiteral("---- ---------- ----"));
    EXPECT_EQ(window.ui.rgProfType2->text(), QStringLiteral("------- --- ----------"));
    EXPECT_FALSE(window.ui.tvElemSel->isEnabled());
    EXPECT_FALSE(window.ui.sbAutoNS->isEnabled());
    TfMIProf enabled;
    enabled.ExtractionEnabled = true;
    enabled.open(TfMIProf::Mode::Setup);
    EXPECT_FALSE(enabled.ui.Panel2->isHidden());
    enabled.ui.rgProfType1->click();
    EXPECT_TRUE(enabled.ui.lbElems->isEnabled() && enabled.ui.chkUniqueOnly->isEnabled());
    EXPECT_FALSE(enabled.ui.meDelimChar->isEnabled());
    enabled.ui.rgDelim3->click();
    EXPECT_TRUE(enabled.ui.meDelimChar->isEnabled());
}

// Set ID is in use and Unused is not; the in-use button lists only PID.1, and the second auto
// button then appends PID.2 after it.
TEST_F(TfMIProfTest, AutoSelectionFromTheProfileTree) {
    QvTestProfile profile;
    QvTreeNode* pid = profile.segment("PID");
    QvTreeNode* setId = profile.child(pid, "Set ID", "SI", meRequired);
    QvTreeNode* unused = profile.child(pid, "Unused", "ST", meOptional);
    profile.finish();
    TMsgElement::Of(pid)->SetInUse(true);
    TMsgElement::Of(setId)->SetInUse(true);
    TMsgElement::Of(unused)->SetInUse(false);
    window.ProfileTree = &profile.tree;
    window.ExtractionEnabled = true;
    window.open(TfMIProf::Mode::Setup);
    window.ui.rgProfType1->click();
    chooseSource(QStringLiteral("Profile Message Tree"));
    QTest::mouseClick(window.ui.sbAutoInUse, Qt::LeftButton);
    EXPECT_EQ(window.listedIds(), QStringList{"PID.1"});
    QTest::mouseClick(window.ui.sbAutoNS, Qt::LeftButton);
    EXPECT_EQ(window.listedIds(), (QStringList{"PID.1", "PID.2"}));
}

// The selection tree holds its own nodes, so the Family node is found by its element, not by its
// pointer.
TEST_F(TfMIProfTest, HoverShowsThePathAndUpAndDownReorderTheList) {
    QvTestProfile profile;
    QvTreeNode* pid = profile.segment("PID");
    profile.child(pid, "Set ID");
    QvTreeNode* name = profile.child(pid, "Name", "XPN");
    QvTreeNode* family = profile.child(name, "Family");
    profile.finish();
    window.ProfileTree = &profile.tree;
    window.ExtractionEnabled = true;
    window.open(TfMIProf::Mode::Setup);
    chooseSource(QStringLiteral("Profile Message Tree"));
    QvTreeNode* copied = nullptr;
    window.selectionTree().forEach([&](QvTreeNode* n) {
        if (TMsgElement::Of(n) == TMsgElement::Of(family))
            copied = n;
    });
    ASSERT_NE(copied, nullptr);
    window.tvElemSelHover(copied);
    // Family is the first child of Name, the second PID field, so hovering shows PID.2.1.
    EXPECT_EQ(window.ui.lbPath->text(), QStringLiteral("PID.2.1"));
    window.ui.rgProfType1->click();
    for (const char* id : {"PID.1", "PID.2", "PID.3"}) {
        window.ui.eElemId->setText(QString::fromUtf8(id));
        QTest::mouseClick(window.ui.sbAddElem, Qt::LeftButton);
    }
    // Up on row 2 swaps it with row 1; Down on row 0 then moves PID.3 to the top. The next Up
    // brings PID.1 back to row 0, and a further Up at the top changes nothing.
    window.ui.lbElems->setCurrentRow(2);
    QTest::mouseClick(window.ui.sbUp, Qt::LeftButton);
    EXPECT_EQ(window.listedIds(), (QStringList{"PID.1", "PID.3", "PID.2"}));
    window.ui.lbElems->setCurrentRow(0);
    QTest::mouseClick(window.ui.sbDown, Qt::LeftButton);
    EXPECT_EQ(window.listedIds(), (QStringList{"PID.3", "PID.1", "PID.2"}));
    QTest::mouseClick(window.ui.sbUp, Qt::LeftButton);
    QTest::mouseClick(window.ui.sbUp, Qt::LeftButton);  // at the top already
    EXPECT_EQ(window.listedIds(), (QStringList{"PID.1", "PID.3", "PID.2"}));
}

// The list is written one id per CRLF-ended line and read back in the same order. The save dialog
// opens in the home folder, the load dialog in its "--MsgValSessions" subfolder.
TEST_F(TfMIProfTest, ExtractListsRoundTripThroughMelFiles) {
    window.ExtractionEnabled = true;
    window.open(TfMIProf::Mode::Setup);
    window.ui.rgProfType2->click();
    for (const char* id : {"PID.5", "PID.3.4", "OBX.5"}) {
        window.ui.eElemId->setText(QString::fromUtf8(id));
        QTest::mouseClick(window.ui.sbAddElem, Qt::LeftButton);
    }
    chosenFile = dir.filePath("chosen.mel");
    QTest::mouseClick(window.ui.sbSaveList, Qt::LeftButton);
    QFile file(chosenFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("PID.5\r\nPID.3.4\r\nOBX.5\r\n"));
    QTest::mouseClick(window.ui.sbClearList, Qt::LeftButton);
    EXPECT_TRUE(window.listedIds().isEmpty());
    QTest::mouseClick(window.ui.sbLoadList, Qt::LeftButton);
    EXPECT_EQ(window.listedIds(), (QStringList{"PID.5", "PID.3.4", "OBX.5"}));
    EXPECT_EQ(dialogs, (QStringList{"Save Extract List|" + dir.path() + "|QVN Elem Extract list (*.mel)|save",
                                    "Load Extract List|" + dir.path() + "/--MsgValSessions|QVN Elem Extract list (*.mel)"}));
}

// OK's reading of the setup: the two description lines become quoted, comma-joined text; the
// extract list keeps "PID.3.4" while the field ids cut it to "PID.3"; the flush box is read in
// millions, so "3" gives 3000000.
TEST_F(TfMIProfTest, OkReadsTheSetupIntoASession) {
    window.ExtractionEnabled = true;
    window.open(TfMIProf::Mode::Setup);
    window.ui.rgProfType2->click();
    window.ui.rePDesc->setPlainText(QStringLiteral("night run\nward 3"));
    window.ui.eElemId->setText(QStringLiteral("PID.3.4"));
    QTest::mouseClick(window.ui.sbAddElem, Qt::LeftButton);
    window.ui.chkUniqueOnly->setChecked(true);
    window.ui.leEFS->setText(QStringLiteral("3"));
    window.ui.chkRecSep->setChecked(false);
    window.ui.chkIncMI->setChecked(true);
    window.ui.rgDelim3->click();
    window.ui.meDelimChar->setText(QStringLiteral("|"));
    TMsgInstProfileList list;
    window.readInto(list);
    EXPECT_EQ(list.Flags, 3);
    EXPECT_EQ(list.Description, QStringLiteral("\"night run\",\"ward 3\""));
    EXPECT_EQ(list.ExtractList, QStringList{"PID.3.4"});
    EXPECT_EQ(list.FieldIds, QStringList{"PID.3"});
    EXPECT_TRUE(list.UniqueOnly);
    EXPECT_EQ(list.FlushThreshold, 3000000);
    EXPECT_FALSE(list.RecordSeparator);
    EXPECT_TRUE(list.IncludeMsgIndex);
    EXPECT_EQ(list.Delimiter, QStringLiteral("|"));
}

// Results mode starts on the profile view page, and the open dialog uses the session folder.
TEST_F(TfMIProfTest, AMipFileShowsItsTreeWithPresencePicturesAndStatistics) {
    chosenFile = writeMip();
    window.SessionFolder = dir.filePath("session");
    window.open(TfMIProf::Mode::Results);
    EXPECT_EQ(window.ui.pc1->widget(0), window.ui.tsViewProf);
    QTest::mouseClick(window.ui.sbOpenProf, Qt::LeftButton);
    EXPECT_EQ(dialogs, QStringList{"Instance Profile|" + dir.filePath("session") + "|QVN Instance Profile (*.mip)"});
    EXPECT_EQ(window.ui.leprofile->text(), chosenFile);
    EXPECT_EQ(window.ui.lePID->text(), QStringLiteral("ADT_A01:2.5"));
    // Two instances were added, so the message count is 2.
    EXPECT_EQ(window.ui.leMCount->text(), QStringLiteral("2"));
    EXPECT_FALSE(window.ui.leProfDate->text().isEmpty());
    EXPECT_EQ(window.ui.lbSortElem->item(0)->text(), QStringLiteral("MSH"));
    // Image indices follow the legend: 7 is structure always present, 0 element never present, 6
    // element always present, 3 element sometimes present, 4 structure sometimes present. Only
    // PID.3, which repeats in message 1, has the repeating state picture.
    const struct {
        const char* id;
        int image;
        bool repeating;
    } rows[] = {{"PID", 7, false}, {"PID.2", 0, false}, {"PID.3(1)", 6, true}, {"PID.4", 3, false}, {"PID.6", 4, false}};
    auto* model = static_cast<QvTreeItemModel*>(window.ui.tvElems->model());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        QvTreeNode* node = nullptr;
        window.resultsTree().forEach([&](QvTreeNode* n) {
            if (n->text() == QString::fromUtf8(r.id))
                node = n;
        });
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->imageIndex(), r.image);
        // The tree model's icon must be the very image at that index, compared by cache key.
        EXPECT_EQ(model->indexOf(node).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                  QvPresenceImages::images().at(r.image).cacheKey());
        EXPECT_EQ(node->stateIndex() == QvInstanceProfileTree::kRepeatingStateImage, r.repeating);
    }
    // The first node is selected and its 20 lines shown; a list entry shows its own.
    EXPECT_EQ(window.ui.repp->toPlainText().split(u'\n').size(), 20);
    EXPECT_TRUE(window.ui.repp->toPlainText().startsWith(QStringLiteral("fElemID=MSH\n")));
    window.ui.lbSortElem->setCurrentRow(window.ui.lbSortElem->count() - 1);
    EXPECT_TRUE(window.ui.repp->toPlainText().startsWith(
        QStringLiteral("fElemID=") + window.ui.lbSortElem->currentItem()->text() + u'\n'));
}

// A file that is not a compound file and a profile with no statistics each give their own message
// and one beep; the empty one leaves the results tree empty.
TEST_F(TfMIProfTest, UnreadableOrEmptyProfilesAreTold) {
    window.open(TfMIProf::Mode::Results);
    chosenFile = dir.filePath("not a compound file.mip");
    QFile junk(chosenFile);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    QTest::mouseClick(window.ui.sbOpenProf, Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), QStringList{"unable to open Instance Profile."});
    EXPECT_EQ(prompter.beeps(), 1);

    TMsgInstProfileList list;
    list.Flags = 1;
    list.ExtractFolder = dir.path();
    TMsgInstanceProfile* empty = list.ProfileFor(QStringLiteral("ADT_A01:2.5"), QStringLiteral("2.5"));
    ASSERT_TRUE(empty->SaveProfileFile());
    prompter.clear();
    chosenFile = empty->MipFileName();
    QTest::mouseClick(window.ui.sbOpenProf, Qt::LeftButton);
    EXPECT_EQ(prompter.messages(), QStringList{"No profile element statistics available."});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_TRUE(window.resultsTree().isEmpty());
}

// RunDialog replaces the modal run, so the legend's title is recorded instead of blocking. Closing
// the window writes the last profile file and the window state to the ini file, and a new window
// built on that ini reads the file name back.
TEST_F(TfMIProfTest, LegendOpensModallyAndStateGoesToTheIniFile) {
    QvIniFile ini(dir.filePath("QVN.ini"));
    window.Ini = &ini;
    QStringList shown;
    window.RunDialog = [&](QDialog& d) { shown << d.windowTitle(); };
    window.open(TfMIProf::Mode::Results);
    QTest::mouseClick(window.ui.sbLegend, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{"QVN Instance Tree Legend"});
    chosenFile = writeMip();
    QTest::mouseClick(window.ui.sbOpenProf, Qt::LeftButton);
    window.done(QDialog::Accepted);
    QvIniFile reread(dir.filePath("QVN.ini"));
    EXPECT_EQ(reread.readString("fMIProf", "odProf.FileName"), chosenFile);
    EXPECT_EQ(reread.readString("fMIProf", "WindowState"), QStringLiteral("0"));
    TfMIProf again;
    again.Ini = &reread;
    again.open(TfMIProf::Mode::Results);
    EXPECT_EQ(again.lastProfileFile(), chosenFile);
}

}  // namespace
