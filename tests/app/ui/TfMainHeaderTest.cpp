// The header editors in the whole window on the shipped sample profile: a new name turns Save into
// Save As, and the structure box and the Tools menu follow the tree. The header part itself is
// tested over a test frame (tests/editor/ui/QvHeaderPartTest.cpp).
#include "StartedProgram.h"

#include "model/element/TMsgStats.h"

#include <QLineEdit>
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

}  // namespace
