// The header editors of the Message Definition tab on the shipped sample profile, and the Tools
// menu that follows the tree.
#include "StartedProgram.h"

#include "model/element/TMsgStats.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        EXPECT_FALSE(program->ui.Tools->isEnabled());  // no profile yet
        ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
        ASSERT_FALSE(program->Document().MsgTree.isEmpty());
    }
    TMsgStats& header() const { return *program->CurrentHeader(); }
    // Replaces the box's text as a user does: select all, then type.
    static void retype(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        box->del();
        QTest::keyClicks(box, text);
    }

    ProgramFolder folder;
    StartedProgram program{folder};
};

TEST_F(MainHeaderTest, OnlyANewNameTurnsSaveIntoSaveAs) {
    // One letter typed over in upper case: the name differs only in case.
    QLineEdit* box = program->ui.ebSpecname;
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

    retype(program->ui.ebSpecname, "Renamed");
    EXPECT_EQ(header().SpecName, "Renamed");
    EXPECT_TRUE(header().NameChanged);
    QStringList proposed;
    program->FileDialog = [&](const TfMain::FileDialogRequest& request) {
        proposed << request.fileName;
        return QString();
    };
    EXPECT_FALSE(program->SaveCurrentProfile());
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_TRUE(proposed.first().contains("Renamed")) << proposed.first().toStdString();
}

TEST_F(MainHeaderTest, TheEventFillsStructureAndDescriptionFromTheTables) {
    retype(program->ui.ebMT, "ADT");
    retype(program->ui.ebET, "A04");
    EXPECT_EQ(header().MsgType, "ADT");
    EXPECT_EQ(header().EventType, "A04");
    EXPECT_EQ(program->ui.ebStructID->text(), "ADT_A01");
    EXPECT_EQ(program->ui.ebEDesc->text(), "ADT/ACK - Register a patient");
    EXPECT_EQ(header().EventDesc, "ADT/ACK - Register a patient");

    // Filling the editors from a header looks nothing up.
    program->EditorsFilling = true;
    program->ui.ebET->setText("A08");
    program->EditorsFilling = false;
    EXPECT_EQ(header().EventType, "A08");
    EXPECT_EQ(program->ui.ebStructID->text(), "ADT_A01");
    EXPECT_EQ(program->ui.ebEDesc->text(), "ADT/ACK - Register a patient");
}

TEST_F(MainHeaderTest, TextEditorsWriteThrough) {
    const struct {
        QLineEdit* box;
        QString TMsgStats::*field;
    } rows[] = {{program->ui.ebOrg, &TMsgStats::OrgName},     {program->ui.ebVer, &TMsgStats::Version},
                {program->ui.ebStatus, &TMsgStats::Status},   {program->ui.ebOC, &TMsgStats::OrderControl},
                {program->ui.ebEDesc, &TMsgStats::EventDesc}, {program->ui.ebStructID, &TMsgStats::MsgStructuretype},
                {program->ui.ebSver, &TMsgStats::SpecVersion}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.box->objectName().toStdString());
        retype(row.box, "Typed");
        EXPECT_EQ(header().*row.field, "Typed");
    }
    program->ui.rgRole->findChild<QRadioButton*>("rgRole1")->click();
    EXPECT_EQ(header().Role, mrReceiver);
    program->ui.rgRole->findChild<QRadioButton*>("rgRole0")->click();
    EXPECT_EQ(header().Role, mrSender);
}

TEST_F(MainHeaderTest, StructureTypingFollowsTheTree) {
    QLineEdit* box = program->ui.ebStruct;
    const QString before = box->text();
    box->setFocus();
    box->end(false);
    QTest::keyClicks(box, "pv2");
    EXPECT_EQ(box->text(), before);  // the tree has nodes: nothing typed arrives
    EXPECT_TRUE(program->ui.Tools->isEnabled());

    program->Document().ClearProfileTrees();  // frees the elements with the nodes
    box->setText("MSH,");
    EXPECT_FALSE(program->ui.Tools->isEnabled());
    EXPECT_EQ(box->toolTip(), "MSH,");
    box->end(false);
    QTest::keyClicks(box, "pv1");
    EXPECT_EQ(box->text(), "MSH,PV1");
    EXPECT_EQ(header().MsgStruct, "MSH,PV1");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "MSH,PV1");
}

TEST_F(MainHeaderTest, ThePositionCannotBeTyped) {
    QvTreeNode* node = program->Document().MsgTree.first()->child(1);
    program->Document().MsgTree.setSelected(node);
    program->ShowElementDetails(node);
    const int sequence = TMsgElement::Of(node)->Sequence();
    program->ui.sePos->setValue(sequence + 3);
    EXPECT_EQ(program->ui.sePos->value(), sequence);
    EXPECT_EQ(TMsgElement::Of(node)->Sequence(), sequence);
}

}  // namespace
