// The header part over a test frame and a profile page of its own: the header boxes write through
// to the current header of the shipped sample profile, the event looks up its structure and
// description, the structure box follows the tree, and the position cannot be typed.
#include "ProfilePageFixture.h"

#include "editor/ui/QvHeaderPart.h"
#include "model/element/TMsgStats.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HeaderPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded());
        part = std::make_unique<QvHeaderPart>(world.frame, world.document(), world.page);
        world.host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&world.host));
    }
    TMsgStats& header() const { return *world.document().CurrentHeader(); }
    // Replaces the box's text as a user does: select all, then type.
    static void retype(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        box->del();
        QTest::keyClicks(box, text);
    }

    ProfilePageFixture world;
    std::unique_ptr<QvHeaderPart> part;
};

TEST_F(HeaderPartTest, OnlyANewNameMarksTheNameChanged) {
    // One letter typed over in upper case: the name differs only in case.
    QLineEdit* box = world.page.ebSpecname;
    box->setText(header().SpecName);
    const QString name = box->text();
    const qsizetype lower = std::distance(name.begin(), std::find_if(name.begin(), name.end(), [](QChar c) { return c.isLower(); }));
    ASSERT_LT(lower, name.size());
    box->setFocus();
    box->setSelection(int(lower), 1);
    QTest::keyClicks(box, QString(name.at(lower).toUpper()));
    QString upper = name;
    upper[lower] = name.at(lower).toUpper();
    EXPECT_EQ(header().SpecName, upper);
    EXPECT_FALSE(header().NameChanged);

    retype(box, "Renamed");
    EXPECT_EQ(header().SpecName, "Renamed");
    EXPECT_TRUE(header().NameChanged);
}

TEST_F(HeaderPartTest, TheEventFillsStructureAndDescriptionFromTheTables) {
    retype(world.page.ebMT, "ADT");
    retype(world.page.ebET, "A04");
    EXPECT_EQ(header().MsgType, "ADT");
    EXPECT_EQ(header().EventType, "A04");
    EXPECT_EQ(world.page.ebStructID->text(), "ADT_A01");
    EXPECT_EQ(world.page.ebEDesc->text(), "ADT/ACK - Register a patient");
    EXPECT_EQ(header().EventDesc, "ADT/ACK - Register a patient");

    // Filling the editors from a header looks nothing up.
    world.filling = true;
    world.page.ebET->setText("A08");
    world.filling = false;
    EXPECT_EQ(header().EventType, "A08");
    EXPECT_EQ(world.page.ebStructID->text(), "ADT_A01");
    EXPECT_EQ(world.page.ebEDesc->text(), "ADT/ACK - Register a patient");
}

TEST_F(HeaderPartTest, TextEditorsWriteThrough) {
    const struct {
        QLineEdit* box;
        QString TMsgStats::*field;
    } rows[] = {{world.page.ebOrg, &TMsgStats::OrgName},     {world.page.ebVer, &TMsgStats::Version},
                {world.page.ebStatus, &TMsgStats::Status},   {world.page.ebOC, &TMsgStats::OrderControl},
                {world.page.ebEDesc, &TMsgStats::EventDesc}, {world.page.ebStructID, &TMsgStats::MsgStructuretype},
                {world.page.ebSver, &TMsgStats::SpecVersion}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.box->objectName().toStdString());
        retype(row.box, "Typed");
        EXPECT_EQ(header().*row.field, "Typed");
    }
    world.page.rgRole->findChild<QRadioButton*>("rgRole1")->click();
    EXPECT_EQ(header().Role, mrReceiver);
    world.page.rgRole->findChild<QRadioButton*>("rgRole0")->click();
    EXPECT_EQ(header().Role, mrSender);
}

TEST_F(HeaderPartTest, TheStructureBoxKeepsTheHeadersStructureAndTheToolsFollowTheTree) {
    QMenu* tools = world.frame.menu(QStringLiteral("Tools"));
    world.page.ebStruct->setText("MSH,PID");
    EXPECT_TRUE(tools->isEnabled());  // the tree has nodes
    EXPECT_EQ(header().MsgStruct, "MSH,PID");

    world.document().ClearProfileTrees();  // frees the elements with the nodes
    world.page.ebStruct->setText("MSH,");
    EXPECT_FALSE(tools->isEnabled());
    EXPECT_EQ(world.page.ebStruct->toolTip(), "MSH,");
    EXPECT_EQ(header().MsgStruct, "MSH,");
}

TEST_F(HeaderPartTest, ThePositionCannotBeTyped) {
    QvTreeNode* node = world.tree().first()->child(1);
    world.select(node);
    const int sequence = TMsgElement::Of(node)->Sequence();
    world.page.sePos->setValue(sequence + 3);
    EXPECT_EQ(world.page.sePos->value(), sequence);
    EXPECT_EQ(TMsgElement::Of(node)->Sequence(), sequence);
    EXPECT_FALSE(world.filling);
}

}  // namespace
