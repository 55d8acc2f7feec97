// The "Message Capture" page over real widgets: the format switch, the cleaning parse, the
// separators, caret and capture tree in both directions, and "Validate to Spec" with its
// "Discrepancy Log".

#include "messaging/capture/ui/QvCaptureTab.h"

#include "engine/validation/QvEngineContext.h"
#include "messaging/capture/ui/QvFindingLineData.h"
#include "model/element/TMsgElement.h"
#include "model/text/QvDelimiterSet.h"
#include "tests/QvEngineFixture.h"
#include "tests/engine/QvTestProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

const QString kMsh = QStringLiteral("MSH|^~\\&|A|F|R|RF|20240101||ORU^R01|C1|P|2.5");

class QvCaptureTabTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CurrentDelimiters() = QvDelimiterSet::defaults();
        tab.ProfileTree = [this] { return &profile.tree; };
        tab.ShowDefinitionTab = [this] { shown << "definition"; };
        tab.ShowReportsTab = [this] { shown << "reports"; };
        tab.Editor = &editor;
        tab.Service().BranchFiles.projectDir = dir.path() + u'/';
        tab.resize(800, 600);
    }
    QString lastStatus() const {
        const QStringList statuses = prompter.events().filter(QRegularExpression("^status 0: "));
        return statuses.isEmpty() ? QStringLiteral("(none)") : statuses.last().mid(10);
    }
    void setText(const QStringList& lines) { tab.memMsg->setPlainText(lines.join(u'\n')); }
    void placeCaret(int line, int column) {
        QTextCursor cursor(tab.memMsg->document()->findBlockByNumber(line));
        cursor.setPosition(cursor.position() + column);
        tab.memMsg->setTextCursor(cursor);
    }
    // MSH and a required OBX of one coded field: "OBX|1|ST|A" conforms.
    void obxProfile() {
        profile.messageHeader();
        QvTreeNode* obx = profile.segment("OBX");
        profile.child(obx, "Set ID");
        profile.child(obx, "Value Type");
        profile.child(obx, "Observation Identifier", "ST", meRequired);
        profile.finish();
    }

    QTemporaryDir dir;
    QvTestProfile profile;
    QvCaptureTab tab;
    QStringList shown;
    QTextEdit editor;
};

TEST_F(QvCaptureTabTest, TheFirstLineChoosesTheFormat) {
    struct Case {
        const char* fault;
        QStringList lines;
        bool startXml;
        bool xml;
    };
    const Case cases[] = {
        {"a declaration switches ER7 to XML",
         {"<?xml version=\"1.0\"?>",
          "<ADT_A01><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2><MSH.9><MSG.1>ADT</MSG.1><MSG.2>A01</MSG.2>"
          "</MSH.9><MSH.12>2.5</MSH.12></MSH><PID><PID.1>1</PID.1></PID></ADT_A01>"},
         false, true},
        {"an ER7 text switches XML to ER7", {kMsh, "OBX|1|ST|A"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        (c.startXml ? tab.rbXML : tab.rbER7)->setChecked(true);
        setText(c.lines);
        tab.sbParse->click();
        EXPECT_EQ(tab.rbXML->isChecked(), c.xml);
        EXPECT_EQ(tab.rbER7->isChecked(), !c.xml);
        EXPECT_EQ(tab.tvParse->model()->rowCount(), 2) << prompter.messages().join('\n').toStdString();
    }
}

TEST_F(QvCaptureTabTest, AMessageFileNamesTheProfileAndItsFormat) {
    struct Case {
        const char* fault;
        QString name;
        bool xml;
    };
    const Case cases[] = {
        {"a text file is ER7", "adt.txt", false},
        {"an XML extension in any case is XML", "oru.XmL", true},
    };
    QString profilePath;
    tab.SetProfilePath = [&profilePath](const QString& path) { profilePath = path; };
    tab.ShowCaptureTab = [this] { shown << "capture"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        shown.clear();
        (c.xml ? tab.rbER7 : tab.rbXML)->setChecked(true);
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((kMsh + "\nOBX|1|ST|A").toUtf8());
        file.close();
        tab.AskMessageFile = [path] { return path; };
        tab.sbGetMsg->click();
        EXPECT_EQ(tab.memMsg->toPlainText(), kMsh + "\nOBX|1|ST|A");
        EXPECT_EQ(profilePath, dir.filePath(QFileInfo(c.name).completeBaseName() + ".qvn"));
        EXPECT_EQ(tab.rbXML->isChecked(), c.xml);
        EXPECT_TRUE(tab.sbParse->isEnabled());
        EXPECT_EQ(shown, QStringList{"capture"});
        QFile::remove(path);
    }
}

TEST_F(QvCaptureTabTest, ParseRemovesBlankLinesAndShowsTheMessage) {
    EXPECT_FALSE(tab.sbParse->isEnabled());
    setText({kMsh, "   ", "", "OBX|1|ST|A  ", "\t"});
    EXPECT_TRUE(tab.sbParse->isEnabled());
    EXPECT_FALSE(tab.sbValidate->isEnabled());
    tab.sbParse->click();
    EXPECT_EQ(tab.memMsg->toPlainText(), kMsh + "\nOBX|1|ST|A");
    EXPECT_EQ(tab.memStruct->toPlainText(), "MSH,OBX");
    EXPECT_EQ(tab.tvParse->model()->rowCount(), 2);
    EXPECT_TRUE(tab.sbValidate->isEnabled());
    EXPECT_TRUE(tab.sbViewSep->isEnabled());

    tab.sbClear->click();
    EXPECT_EQ(tab.memMsg->toPlainText(), "");
    EXPECT_EQ(tab.tvParse->model()->rowCount(), 0);
    EXPECT_FALSE(tab.sbParse->isEnabled());
}

TEST_F(QvCaptureTabTest, ViewSeparatorsDoublesTheAmpersand) {
    setText({kMsh});
    tab.sbParse->click();
    tab.sbViewSep->click();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().contains("&&  - Sub-Component Separator"))
        << prompter.messages().first().toStdString();
}

TEST_F(QvCaptureTabTest, TheCaretNamesItsElementAndSelectsItsCaptureNode) {
    setText({kMsh, "OBX|1|ST|A^B"});
    tab.sbParse->click();
    struct Case {
        const char* fault;
        int line, column;
        QString status;
        QString segment;  // the top-level caption of the selected node; empty: nothing selected
    };
    const Case cases[] = {
        {"inside the segment name stands at the first field", 1, 1,
         "Segment Position: OBX.1 Character Position: 4", "OBX"},
        {"a component", 1, 11, "Segment Position: OBX.3.2 Character Position: 11", "OBX"},
        {"line 0 column 0 clears the status", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        tab.Service().CaptureTree().setSelected(nullptr);
        prompter.clear();
        placeCaret(c.line, c.column);
        tab.ShowCaretPosition();
        EXPECT_EQ(lastStatus(), c.status);
        QvTreeNode* selected = tab.SelectedParseNode();
        if (c.segment.isEmpty()) {
            EXPECT_EQ(selected, nullptr);
            continue;
        }
        ASSERT_NE(selected, nullptr);
        QvTreeNode* top = selected;
        while (top->parent())
            top = top->parent();
        EXPECT_EQ(top->text(), c.segment);
        EXPECT_EQ(top->index(), c.line);
    }
}

TEST_F(QvCaptureTabTest, ACaptureNodeSelectsItsText) {
    setText({kMsh, "OBX|1|ST|A^B"});
    tab.sbParse->click();
    placeCaret(1, 11);
    tab.ShowCaretPosition();
    QvTreeNode* node = tab.SelectedParseNode();
    ASSERT_NE(node, nullptr);
    placeCaret(0, 0);
    tab.SelectTextOfParseNode(node);
    const QTextCursor cursor = tab.memMsg->textCursor();
    EXPECT_EQ(cursor.blockNumber(), 1);
    EXPECT_EQ(tab.memMsg->document()->findBlockByNumber(1).text().left(cursor.positionInBlock()), "OBX|1|ST|A^");
    EXPECT_EQ(tab.SelectedParseNode(), node);
}

TEST_F(QvCaptureTabTest, ValidateToSpecTellsWhatIsMissing) {
    tab.sbValidate->setEnabled(true);
    tab.sbValidate->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Parse the message instance first"});

    prompter.clear();
    setText({kMsh, "OBX|1|ST|A"});
    tab.sbParse->click();
    tab.sbValidate->click();  // the profile tree is empty
    EXPECT_EQ(prompter.messages(), QStringList{"A profile must be loaded to validate against"});
    EXPECT_EQ(shown, QStringList{"definition"});
    EXPECT_FALSE(tab.sbDisc->isEnabled());
}

TEST_F(QvCaptureTabTest, AConformingMessageLeavesTheLogDisabledAndNoSchemaFile) {
    obxProfile();
    setText({kMsh, "OBX|1|ST|A"});
    tab.sbParse->click();
    tab.sbValidate->click();
    EXPECT_EQ(prompter.messages(), QStringList{"No discrepancies discovered"})
        << context.DiscrepancyList.lines().join('\n').toStdString();
    EXPECT_FALSE(tab.sbDisc->isEnabled());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(QvCaptureTabTest, ARightClickOnTheLogFillsTheEditor) {
    obxProfile();
    setText({kMsh, "OBX|1|ST"});  // the required identifier is missing
    tab.sbParse->click();
    tab.sbValidate->click();
    ASSERT_FALSE(context.DiscrepancyList.isEmpty());
    ASSERT_TRUE(tab.sbDisc->isEnabled());
    EXPECT_EQ(shown, QStringList{"definition"});
    editor.clear();
    shown.clear();
    QTest::mouseClick(tab.sbDisc, Qt::RightButton);
    QStringList expected;
    for (const QString& line : context.DiscrepancyList.lines())
        expected << line.section(u'=', 1);
    EXPECT_EQ(editor.toPlainText(), expected.join(u'\n'));
    EXPECT_FALSE(editor.toPlainText().isEmpty());
    EXPECT_EQ(shown, QStringList{"reports"});
    // Each line keeps its finding's node pair, so a click on it can find the nodes.
    const QvFindingList& list = context.DiscrepancyList;
    ASSERT_EQ(editor.document()->blockCount(), list.size());
    int paired = 0;
    for (int i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list.line(i).toStdString());
        const TMsgValidationNodePair* pair = QvFindingLineData::pairOf(editor.document()->findBlockByNumber(i));
        EXPECT_EQ(pair, list.pair(i));
        paired += pair ? 1 : 0;
    }
    EXPECT_GT(paired, 0) << "the missing identifier's finding names its nodes";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
