// The "Message Capture" page over real widgets: the format switch, the cleaning parse, the
// separators and characteristics, caret and capture tree in both directions, the mouse on the
// text, the trees and the tree's label, the version's libraries, and "Validate to Spec" with its
// "Discrepancy Log".

#include "messaging/capture/ui/QvCaptureTab.h"

#include "platform/widgets/QvFormFont.h"
#include "engine/validation/QvEngineContext.h"
#include "libraries/QvActiveLibraries.h"
#include "messaging/capture/ui/QvFindingLineData.h"
#include "messaging/capture/ui/TfFixVaries.h"
#include "messaging/capture/ui/TfMsgParams.h"
#include "messaging/capture/ui/TfRound.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "model/element/ModelRecords.h"
#include "model/element/TMsgElement.h"
#include "model/text/QvDelimiterSet.h"
#include "tests/QvEngineFixture.h"
#include "tests/engine/QvTestProfile.h"
#include "tests/QvTestPaths.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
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

// Drives the "Message Capture" tab as a standalone widget, with its callbacks for the profile
// tree, tab switches, editor, dialogs and libraries bound to lambdas and objects the test owns, so
// each effect is recorded as a string in a list or a prompter event. Each test fills the message
// text or loads a file, clicks the tab's own buttons or sends real mouse events, and then checks
// the text, the capture tree, the status line and what was shown. The prompter, settings, context
// and header come from QvEngineFixture. The profile is built per test with QvTestProfile, before
// parsing or validating. kTabMsh is the shared ER7 header, an ORU^R01 of version 2.5, that most
// cases start from.
const QString kTabMsh = QStringLiteral("MSH|^~\\&|A|F|R|RF|20240101||ORU^R01|C1|P|2.5");

// Members are built in declaration order and destroyed in reverse, so dir and profile are created
// before the tab and outlive it. The lambdas set in SetUp capture this to reach them.
class QvCaptureTabTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        // Every test writes under this folder through projectDir or the settings, and some then
        // check that it holds no files.
        ASSERT_TRUE(dir.isValid());
        // CurrentDelimiters() returns an assignable reference that is not owned by this tab;
        // resetting it makes each test start from the default separators whatever ran before.
        CurrentDelimiters() = QvDelimiterSet::defaults();
        // The tab reads its profile through this callback on each use, so a later obxProfile() is
        // seen without wiring it again.
        tab.ProfileTree = [this] { return &profile.tree; };
        // Tab switches are only recorded by name, so tests can compare which tabs were asked for
        // and in what order.
        tab.ShowDefinitionTab = [this] { shown << "definition"; };
        tab.ShowReportsTab = [this] { shown << "reports"; };
        // The editor receives the discrepancy log when sbDisc is right-clicked.
        tab.Editor = &editor;
        // Branch files of the capture service go under the temporary folder, never the working
        // directory.
        tab.Service().BranchFiles.projectDir = dir.path() + u'/';
        // A fixed size gives the text and tree widgets room, so the cursor and row rectangles used
        // for mouse positions are not empty.
        tab.resize(800, 600);
    }
    QString lastStatus() const {
        // Status text reaches the test only as prompter events of the form "status 0: <text>"; the
        // last one wins.
        const QStringList statuses = prompter.events().filter(QRegularExpression("^status 0: "));
        return statuses.isEmpty() ? QStringLiteral("(none)") : statuses.last().mid(10);
    }
    // Lines are joined with '\n', the form the text box holds after a parse, so cleaned text
    // compares equal to the expected text.
    void setText(const QStringList& lines) { tab.memMsg->setPlainText(lines.join(u'\n')); }
    // The row of a capture node in tvParse, made visible; its centre is where the mouse goes.
    QPoint centreOf(QvTreeNode* node) {
        // Every ancestor is expanded first: under a collapsed parent the row has no visual
        // rectangle and the mouse would land on another row.
        for (QvTreeNode* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        // The view's model maps a tree node to its index; the cast expects tvParse to use a
        // QvTreeItemModel.
        const QModelIndex index = qobject_cast<QvTreeItemModel*>(tab.tvParse->model())->indexOf(node);
        // Scrolling the row into view keeps its centre inside the viewport, where the mouse events
        // are sent.
        tab.tvParse->scrollTo(index);
        return tab.tvParse->visualRect(index).center();
    }
    void showTab() {
        // Mouse tests need a mapped window; until it is exposed, cursor and row rectangles may
        // still be empty.
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    }
    void placeCaret(int line, int column) {
        QTextCursor cursor(tab.memMsg->document()->findBlockByNumber(line));
        cursor.setPosition(cursor.position() + column);
        tab.memMsg->setTextCursor(cursor);
    }
    // MSH and a required OBX of one coded field: "OBX|1|ST|A" conforms.
    void obxProfile() { obxProfile(profile, true); }
    // MSH plus an OBX of Set ID, Value Type and an ST Observation Identifier. identifierRequired
    // picks meRequired or meOptional, so "OBX|1|ST" has findings against one such profile and none
    // against the other.
    static void obxProfile(QvTestProfile& into, bool identifierRequired) {
        into.messageHeader();
        QvTreeNode* obx = into.segment("OBX");
        into.child(obx, "Set ID");
        into.child(obx, "Value Type");
        // The identifier is the OBX's third child, the one that later tests reach as child(2).
        into.child(obx, "Observation Identifier", "ST", identifierRequired ? meRequired : meOptional);
        into.finish();
    }

    QTemporaryDir dir;
    QvTestProfile profile;
    // Declared after profile and dir, so it is destroyed before the tree and folder its callbacks
    // point at.
    QvCaptureTab tab;
    // Records the tab switches the tab asked for, by name and in order.
    QStringList shown;
    QTextEdit editor;
};

// The parse reads the first line to choose the format and sets the radio buttons to match,
// whatever they showed before.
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
        {"an ER7 text switches XML to ER7", {kTabMsh, "OBX|1|ST|A"}, true, false},
    };
    for (const Case& c : cases) {
        // Each case starts in the opposite format, so a correct choice can only come from the
        // text.
        SCOPED_TRACE(c.fault);
        (c.startXml ? tab.rbXML : tab.rbER7)->setChecked(true);
        setText(c.lines);
        tab.sbParse->click();
        EXPECT_EQ(tab.rbXML->isChecked(), c.xml);
        EXPECT_EQ(tab.rbER7->isChecked(), !c.xml);
        // Both messages have MSH and one segment after it, so two top-level rows show the parse
        // worked; on failure the prompter's messages explain why.
        EXPECT_EQ(tab.tvParse->model()->rowCount(), 2) << prompter.messages().join('\n').toStdString();
    }
}

// Loading a file fills the text, derives the profile path from the file name and picks the format
// from the extension.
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
    // The path is caught here: for "oru.XmL" the expected path is "oru.qvn" in the same folder,
    // built from completeBaseName.
    tab.SetProfilePath = [&profilePath](const QString& path) { profilePath = path; };
    tab.ShowCaptureTab = [this] { shown << "capture"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case starts with the other format checked, so only the extension can set it.
        shown.clear();
        (c.xml ? tab.rbER7 : tab.rbXML)->setChecked(true);
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Both files hold the same ER7 text, so the name alone decides the format.
        file.write((kTabMsh + "\nOBX|1|ST|A").toUtf8());
        file.close();
        // Replaces the file dialog; the click reads this path.
        tab.AskMessageFile = [path] { return path; };
        tab.sbGetMsg->click();
        EXPECT_EQ(tab.memMsg->toPlainText(), kTabMsh + "\nOBX|1|ST|A");
        EXPECT_EQ(profilePath, dir.filePath(QFileInfo(c.name).completeBaseName() + ".qvn"));
        EXPECT_EQ(tab.rbXML->isChecked(), c.xml);
        // Loaded text enables Parse, as typed text does.
        EXPECT_TRUE(tab.sbParse->isEnabled());
        EXPECT_EQ(shown, QStringList{"capture"});
        QFile::remove(path);
    }
}

// A file's bytes are read as messages are: CR and CR LF each end a segment and show as '\n', bytes
// are Latin-1 by default, and UTF-8 is used only when MSH-18 names it. For example, the bytes C3
// A9 give one é under UTF-8, where Latin-1 would give two characters.
TEST_F(QvCaptureTabTest, AMessageFileIsReadAsMessagesAre) {
    const QByteArray utf8Msh = "MSH|^~\\&|A|F|R|RF|20240101||ORU^R01|C1|P|2.5||||||UNICODE UTF-8";
    struct Case {
        const char* fault;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"segments ended by CR, a Latin-1 character", kTabMsh.toLatin1() + "\rOBX|1|ST|Caf\xE9\r",
         kTabMsh + "\nOBX|1|ST|Caf" + QChar(0xE9)},
        {"CR LF line ends", kTabMsh.toLatin1() + "\r\nOBX|1|ST|A\r\n", kTabMsh + "\nOBX|1|ST|A"},
        {"UTF-8 when MSH-18 names it", utf8Msh + "\rOBX|1|ST|Caf\xC3\xA9", QString::fromLatin1(utf8Msh) + "\nOBX|1|ST|Caf" + QChar(0xE9)},
    };
    // One path for all cases; Truncate below keeps no byte of an earlier case.
    const QString path = dir.filePath("message.hl7");
    tab.AskMessageFile = [path] { return path; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        tab.sbGetMsg->click();
        // A trailing line end leaves no empty last line in the text.
        EXPECT_EQ(tab.memMsg->toPlainText(), c.text);
    }
}

TEST_F(QvCaptureTabTest, ParseRemovesBlankLinesAndShowsTheMessage) {
    // Parse stays disabled while the text is empty.
    EXPECT_FALSE(tab.sbParse->isEnabled());
    // Whitespace-only and empty lines must be dropped, and trailing spaces trimmed: "OBX|1|ST|A  "
    // becomes "OBX|1|ST|A".
    setText({kTabMsh, "   ", "", "OBX|1|ST|A  ", "\t"});
    EXPECT_TRUE(tab.sbParse->isEnabled());
    // Validate is enabled only by a successful parse.
    EXPECT_FALSE(tab.sbValidate->isEnabled());
    tab.sbParse->click();
    EXPECT_EQ(tab.memMsg->toPlainText(), kTabMsh + "\nOBX|1|ST|A");
    // The structure box lists the segment names, comma-separated and in order.
    EXPECT_EQ(tab.memStruct->toPlainText(), "MSH,OBX");
    EXPECT_EQ(tab.tvParse->model()->rowCount(), 2);
    EXPECT_TRUE(tab.sbValidate->isEnabled());
    EXPECT_TRUE(tab.sbViewSep->isEnabled());

    // Clear empties the text and the tree; with no text left, Parse is disabled again.
    tab.sbClear->click();
    EXPECT_EQ(tab.memMsg->toPlainText(), "");
    EXPECT_EQ(tab.tvParse->model()->rowCount(), 0);
    EXPECT_FALSE(tab.sbParse->isEnabled());
}

// The subcomponent separator '&' appears as "&&" in the separator list, the form a literal
// ampersand takes in Qt text that treats '&' as a mnemonic mark.
TEST_F(QvCaptureTabTest, ViewSeparatorsDoublesTheAmpersand) {
    setText({kTabMsh});
    tab.sbParse->click();
    tab.sbViewSep->click();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().contains("&&  - Sub-Component Separator"))
        << prompter.messages().first().toStdString();
}

// The caret reports its element as a status line and selects the matching node in the capture
// tree.
TEST_F(QvCaptureTabTest, TheCaretNamesItsElementAndSelectsItsCaptureNode) {
    setText({kTabMsh, "OBX|1|ST|A^B"});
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
        // Clearing the selection first keeps a node left over from the last case from passing the
        // check.
        tab.Service().CaptureTree().setSelected(nullptr);
        prompter.clear();
        placeCaret(c.line, c.column);
        // Called directly, with no event needed, since the caret was placed in code.
        tab.ShowCaretPosition();
        EXPECT_EQ(lastStatus(), c.status);
        QvTreeNode* selected = tab.SelectedParseNode();
        if (c.segment.isEmpty()) {
            EXPECT_EQ(selected, nullptr);
            continue;
        }
        ASSERT_NE(selected, nullptr);
        // Climbs to the top-level node: its caption is the segment name, and its index equals the
        // line number, since each line is one top-level node.
        QvTreeNode* top = selected;
        while (top->parent())
            top = top->parent();
        EXPECT_EQ(top->text(), c.segment);
        EXPECT_EQ(top->index(), c.line);
    }
}

// The reverse direction: a capture node places the caret at its own text.
TEST_F(QvCaptureTabTest, ACaptureNodeSelectsItsText) {
    setText({kTabMsh, "OBX|1|ST|A^B"});
    tab.sbParse->click();
    placeCaret(1, 11);
    tab.ShowCaretPosition();
    QvTreeNode* node = tab.SelectedParseNode();
    ASSERT_NE(node, nullptr);
    // The caret is moved away first, so the check proves SelectTextOfParseNode moved it back.
    placeCaret(0, 0);
    tab.SelectTextOfParseNode(node);
    const QTextCursor cursor = tab.memMsg->textCursor();
    EXPECT_EQ(cursor.blockNumber(), 1);
    EXPECT_EQ(tab.memMsg->document()->findBlockByNumber(1).text().left(cursor.positionInBlock()), "OBX|1|ST|A^");
    EXPECT_EQ(tab.SelectedParseNode(), node);
}

TEST_F(QvCaptureTabTest, ValidateToSpecTellsWhatIsMissing) {
    // Enabled by hand so the click reaches the tab's own check that a parse came first.
    tab.sbValidate->setEnabled(true);
    tab.sbValidate->click();
    EXPECT_EQ(prompter.messages(), QStringList{"Parse the message instance first"});

    prompter.clear();
    setText({kTabMsh, "OBX|1|ST|A"});
    tab.sbParse->click();
    tab.sbValidate->click();  // the profile tree is empty
    EXPECT_EQ(prompter.messages(), QStringList{"A profile must be loaded to validate against"});
    // A missing profile also asks for the definition tab.
    EXPECT_EQ(shown, QStringList{"definition"});
    // No findings, so the log button stays disabled.
    EXPECT_FALSE(tab.sbDisc->isEnabled());
}

TEST_F(QvCaptureTabTest, AConformingMessageLeavesTheLogDisabledAndNoSchemaFile) {
    obxProfile();
    setText({kTabMsh, "OBX|1|ST|A"});
    tab.sbParse->click();
    tab.sbValidate->click();
    // A conforming message gives exactly one message; on failure the findings are printed.
    EXPECT_EQ(prompter.messages(), QStringList{"No discrepancies discovered"})
        << context.DiscrepancyList.lines().join('\n').toStdString();
    EXPECT_FALSE(tab.sbDisc->isEnabled());
    // The folder stays empty: validating writes no file here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(QvCaptureTabTest, ARightClickOnTheLogFillsTheEditor) {
    obxProfile();
    setText({kTabMsh, "OBX|1|ST"});  // the required identifier is missing
    tab.sbParse->click();
    tab.sbValidate->click();
    // OBX-3 is required and missing, so validation must find it.
    ASSERT_FALSE(context.DiscrepancyList.isEmpty());
    ASSERT_TRUE(tab.sbDisc->isEnabled());
    // Findings also showed the definition tab, once.
    EXPECT_EQ(shown, QStringList{"definition"});
    editor.clear();
    shown.clear();
    QTest::mouseClick(tab.sbDisc, Qt::RightButton);
    QStringList expected;
    for (const QString& line : context.DiscrepancyList.lines())
        expected << line.section(u'=', 1);
    EXPECT_EQ(editor.toPlainText(), expected.join(u'\n'));
    EXPECT_FALSE(editor.toPlainText().isEmpty());
    // Filling the editor asks for the reports tab.
    EXPECT_EQ(shown, QStringList{"reports"});
    // Each line keeps its finding's node pair, so a click on it can find the nodes.
    const QvFindingList& list = context.DiscrepancyList;
    // One editor block per finding, so block i can be compared with finding i.
    ASSERT_EQ(editor.document()->blockCount(), list.size());
    int paired = 0;
    for (int i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list.line(i).toStdString());
        const TMsgValidationNodePair* pair = QvFindingLineData::pairOf(editor.document()->findBlockByNumber(i));
        // Findings with no nodes give a null pair; paired counts those that have one.
        EXPECT_EQ(pair, list.pair(i));
        paired += pair ? 1 : 0;
    }
    EXPECT_GT(paired, 0) << "the missing identifier's finding names its nodes";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The dialog's rows come from the service; here: that it is the one shown, in the program's font.
TEST_F(QvCaptureTabTest, TheCharacteristicsDialogTakesTheFormFont) {
    // Records the forms given the program's font instead of changing any font.
    QStringList applied;
    QvFormFont::setApplier([&applied](QWidget* form) { applied << form->objectName(); });
    // Its destructor restores the default applier even when an ASSERT ends the test early.
    struct Reset {
        ~Reset() { QvFormFont::setApplier({}); }
    } reset;
    setText({kTabMsh, "OBX|1|ST|A"});
    tab.sbParse->click();
    QString caption, length;
    // Replaces the dialog's run: the dialog is read while it still exists.
    tab.RunDialog = [&](QDialog& dialog) {
        auto& params = dynamic_cast<TfMsgParams&>(dialog);
        caption = params.windowTitle();
        // The cell at row 18, column 1 is expected to equal the number of characters in the
        // cleaned text.
        length = params.sgMC->item(18, 1)->text();
    };
    tab.sbViewMC->click();
    // Exactly one form, the fMsgParams dialog, took the form font.
    EXPECT_EQ(applied, QStringList{"fMsgParams"});
    EXPECT_EQ(caption, "QVN Captured Message Characteristics");
    EXPECT_EQ(length, QString::number(tab.memMsg->toPlainText().size()));
}

// A press in the text moves the caret and reports its element, as the caret test does, but through
// real mouse events.
TEST_F(QvCaptureTabTest, APressInTheTextNamesTheElementUnderIt) {
    setText({kTabMsh, "OBX|1|ST|A^B"});
    tab.sbParse->click();
    showTab();
    struct Case {
        const char* fault;
        Qt::MouseButton button;
        int column;
        QString status;
    };
    const Case cases[] = {
        {"the left button reads the caret where the press put it", Qt::LeftButton, 11,
         "Segment Position: OBX.3.2 Character Position: 11"},
        {"another field", Qt::LeftButton, 6, "Segment Position: OBX.2 Character Position: 6"},
        {"the right button names nothing", Qt::RightButton, 11, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        QTextCursor cursor(tab.memMsg->document()->findBlockByNumber(1));
        cursor.setPosition(cursor.position() + c.column);
        // Just right of the caret's place, so the press lands before that character.
        const QPoint at = tab.memMsg->cursorRect(cursor).center() + QPoint(1, 0);
        // Sent to the viewport, the widget that receives a text edit's mouse events.
        QTest::mouseClick(tab.memMsg->viewport(), c.button, {}, at);
        // Lets queued handlers run before the status is read.
        QCoreApplication::processEvents();
        // Column 6 is the S of "ST", so OBX.2; the right button leaves the status untouched, hence
        // "(none)".
        EXPECT_EQ(lastStatus(), c.status);
    }
}

// Moving the mouse over the capture tree shows lbCapPath with the profile element that node stands
// for, at the mouse's height.
TEST_F(QvCaptureTabTest, TheHintNamesTheProfileElementUnderTheMouse) {
    profile.messageHeader();
    QvTreeNode* obx = profile.obx("A", false);
    profile.finish();
    // The profile's third OBX child: its caption is the hint expected for field 3.
    QvTreeNode* identifier = obx->child(2);
    // The label is shown only while ShowCapTreePaths is on.
    settings.ShowCapTreePaths = true;
    settings.ProjectDir = dir.path() + u'/';
    tab.Settings = &settings;
    // Field 4, "X", has no profile element, which gives the "? CM datatype" hint.
    setText({kTabMsh, "OBX|1|CE|A^B|X"});
    tab.sbParse->click();
    showTab();
    // Top-level row 1 is the OBX line.
    QvTreeNode* segment = tab.Service().CaptureTree().topLevel(1);
    ASSERT_NE(segment, nullptr);
    // The segment's first child is its name; its fields follow by number.
    const auto field = [segment](const QString& number) {
        // Fields are found by caption, not position, because the first child is the segment's
        // name.
        for (QvTreeNode* n = segment->firstChild(); n; n = n->nextSibling())
            if (n->text() == number)
                return n;
        return static_cast<QvTreeNode*>(nullptr);
    };
    ASSERT_NE(field("3"), nullptr);
    ASSERT_NE(field("4"), nullptr);
    struct Case {
        const char* fault;
        QvTreeNode* node;
        bool paths;
        QString hint;  // empty: hidden
    };
    const Case cases[] = {
        {"the segment's name node", segment->firstChild(), true, "Segment"},
        {"the name below it, whose parent is 0", segment->firstChild()->firstChild(), true, "Segment"},
        {"a field with components names its element", field("3"), true, identifier->text()},
        {"a leaf goes by its parent", field("3")->firstChild()->firstChild(), true, identifier->firstChild()->text()},
        {"a field the profile lacks", field("4"), true, "? CM datatype"},
        {"a segment node has no parent", segment, true, ""},
        {"ShowCapTreePaths off", field("3"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_NE(c.node, nullptr);
        settings.ShowCapTreePaths = c.paths;
        // Hidden before each move, so its visibility comes from this move alone.
        tab.lbCapPath->hide();
        const QPoint at = centreOf(c.node);
        QTest::mouseMove(tab.tvParse->viewport(), at);
        EXPECT_EQ(!tab.lbCapPath->isHidden(), !c.hint.isEmpty());
        if (c.hint.isEmpty())
            continue;
        EXPECT_EQ(tab.lbCapPath->text(), c.hint);
        // The label's top must equal the mouse's y in the tab's coordinates.
        EXPECT_EQ(tab.lbCapPath->y(), tab.tvParse->viewport()->mapTo(&tab, at).y()) << "at the mouse's height";
    }
}

// After validation, a double click on a capture node opens its bound profile element, and one on a
// profile element opens its capture node.
TEST_F(QvCaptureTabTest, DoubleClicksSwitchBetweenTheBoundNodes) {
    profile.messageHeader();
    QvTreeNode* obx = profile.segment("OBX");
    profile.child(obx, "Set ID");
    profile.child(obx, "Value Type");
    profile.child(obx, "Observation Identifier", "ST", meRequired);
    // The message has no Units field, so validation binds no capture node to it.
    QvTreeNode* notBound = profile.child(obx, "Units");  // the message leaves it out
    profile.finish();
    tab.ShowCaptureTab = [this] { shown << "capture"; };
    setText({kTabMsh, "OBX|1|ST|A"});
    tab.sbParse->click();
    // Validation binds each profile node to the capture node it matched.
    tab.sbValidate->click();
    ASSERT_EQ(prompter.messages(), QStringList{"No discrepancies discovered"});
    showTab();
    // The walk bound the profile's OBX-3 and a capture node to each other.
    QvTreeNode* boundProfile = obx->child(2);
    QvTreeNode* bound = TMsgElement::Of(boundProfile)->CapTreeNode();
    ASSERT_NE(bound, nullptr);
    // The name node below OBX's name, which no profile node is bound to, as the loop below
    // confirms.
    QvTreeNode* unbound = tab.Service().CaptureTree().topLevel(1)->firstChild()->firstChild();
    ASSERT_NE(unbound, bound);
    for (QvTreeNode* n = profile.tree.first(); n; n = n->next())
        ASSERT_NE(TMsgElement::Of(n)->CapTreeNode(), unbound);
    ASSERT_EQ(TMsgElement::Of(notBound)->CapTreeNode(), nullptr);
    struct Case {
        const char* fault;
        QvTreeNode* node;
        bool xml;
        QStringList shown;
    };
    const Case cases[] = {
        {"a bound capture node opens the definition", bound, false, {"definition"}},
        {"an unbound one opens nothing", unbound, false, {}},
        {"in XML format nothing", bound, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        (c.xml ? tab.rbXML : tab.rbER7)->setChecked(true);
        // The XML case shows that the format alone blocks the double click on a bound node.
        shown.clear();
        // As the window system delivers one: press, release, double click, release.
        const QPoint at = centreOf(c.node);
        QTest::mouseClick(tab.tvParse->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tab.tvParse->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(tab.tvParse->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(shown, c.shown);
    }
    // The XML case left XML checked; the profile-side clicks below run in ER7.
    tab.rbER7->setChecked(true);

    shown.clear();
    // Called directly with the profile node; a bound one shows the capture tab.
    tab.tvMsgDblClick(boundProfile);
    EXPECT_EQ(shown, QStringList{"capture"});
    shown.clear();
    tab.tvMsgDblClick(notBound);
    EXPECT_EQ(shown, QStringList());
    // Clearing empties the capture tree, so even the bound profile node opens nothing.
    tab.sbClear->click();
    tab.tvMsgDblClick(boundProfile);
    EXPECT_EQ(shown, QStringList()) << "an empty capture tree keeps the definition";
}

// A press on Label25 toggles the shadow tree: only a right press with both Shift and Alt, or any
// press while the internal review window is open.
TEST_F(QvCaptureTabTest, TheLabelChordShowsOrHidesTheShadowTree) {
    bool reviewOpen = false;
    tab.InternalReviewOpen = [&reviewOpen] { return reviewOpen; };
    struct Case {
        const char* fault;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool review;
        bool toggles;
    };
    const Case cases[] = {
        {"right button with Shift and Alt", Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, false, true},
        {"Shift alone", Qt::RightButton, Qt::ShiftModifier, false, false},
        {"Alt alone", Qt::RightButton, Qt::AltModifier, false, false},
        {"the left button", Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, false, false},
        {"any press while the internal review window is open", Qt::LeftButton, Qt::NoModifier, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        reviewOpen = c.review;
        // Each case runs from hidden and from shown, so a toggle is told apart from always showing
        // or always hiding.
        for (const bool hiddenBefore : {true, false}) {
            tab.tvPShad->setHidden(hiddenBefore);
            QTest::mousePress(tab.Label25, c.button, c.modifiers);
            EXPECT_EQ(tab.tvPShad->isHidden(), c.toggles ? !hiddenBefore : hiddenBefore);
        }
    }
}

// A press with either button selects the node; the right button also shows its value when it
// differs from its caption.
TEST_F(QvCaptureTabTest, APressOnANodeSelectsItAndTheRightButtonShowsItsValue) {
    setText({kTabMsh, "OBX|1|ST|A^B"});
    tab.sbParse->click();
    showTab();
    QvTreeNode* segment = tab.Service().CaptureTree().topLevel(1);
    // Child 0 is the segment's name, so child(3) is the node captioned "3", field 3.
    QvTreeNode* identifier = segment->child(3);
    ASSERT_NE(identifier, nullptr);
    ASSERT_TRUE(identifier->hasChildren());
    // A leaf below the field, whose value is asserted to equal its caption.
    QvTreeNode* leaf = identifier->firstChild()->firstChild();
    ASSERT_NE(leaf, nullptr);
    ASSERT_EQ(TCapResults::Of(leaf)->Value(), leaf->text());
    const QString value = TCapResults::Of(identifier)->Value();
    ASSERT_NE(value, identifier->text());
    struct Case {
        const char* fault;
        QvTreeNode* node;
        Qt::MouseButton button;
        QStringList messages;
    };
    const Case cases[] = {
        {"the right button on a node whose value is not its caption", identifier, Qt::RightButton, {value}},
        {"the left button shows nothing", identifier, Qt::LeftButton, {}},
        {"a value equal to the caption is not shown", leaf, Qt::RightButton, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        tab.Service().CaptureTree().setSelected(nullptr);
        prompter.clear();
        QTest::mousePress(tab.tvParse->viewport(), c.button, {}, centreOf(c.node));
        EXPECT_EQ(prompter.messages(), c.messages);
        EXPECT_EQ(tab.SelectedParseNode(), c.node);
        // The release completes the press, so the next case's press does not become a double
        // click.
        QTest::mouseRelease(tab.tvParse->viewport(), c.button, {}, centreOf(c.node));
    }

    // Collapsing the selected node deselects it.
    tab.Service().CaptureTree().setSelected(identifier);
    // Collapsing through the view must deselect the node.
    tab.tvParse->collapse(qobject_cast<QvTreeItemModel*>(tab.tvParse->model())->indexOf(identifier));
    EXPECT_EQ(tab.SelectedParseNode(), nullptr);
}

// With RepValidDebug on, validation creates the session's debug folder under ProjectDir and stores
// its path in the settings.
TEST_F(QvCaptureTabTest, TheRepetitionDebugFolderBecomesTheSettings) {
    obxProfile();
    settings.ProjectDir = dir.path() + u'/';
    settings.ShowLibReminder = false;
    tab.Settings = &settings;
    context.RepValidDebug = true;
    setText({kTabMsh, "OBX|1|ST|A"});
    tab.sbParse->click();
    tab.sbValidate->click();
    // The first session's folder is ValidationSession0.
    EXPECT_EQ(settings.ValDebugFolder, dir.path() + "/--MsgValSessions/ValidationSession0/ValRepDebug");
    EXPECT_TRUE(QFileInfo(settings.ValDebugFolder).isDir());
}

TEST_F(QvCaptureTabTest, PositionShowsTheSelectedNodesReference) {
    setText({kTabMsh, "OBX|1|ST|A^B"});
    tab.sbParse->click();
    QAction* position = nullptr;
    // Found by object name, since the menu holds other actions too.
    for (QAction* action : tab.pmTVParse->actions())
        if (action->objectName() == "mitvParsePosition")
            position = action;
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->text(), "Position");
    QvTree& tree = tab.Service().CaptureTree();
    // Field 3 of the second segment.
    QvTreeNode* below = tree.topLevel(1)->child(3);
    ASSERT_NE(below, nullptr);
    struct Case {
        const char* fault;
        QvTreeNode* node;
        QStringList messages;
    };
    // Position shows a 1-based ordinal: topLevel(1) gives "[2]", and a node below adds its
    // caption, as in "[2.3]".
    const Case cases[] = {
        {"nothing selected, nothing shown", nullptr, {}},
        {"a segment: its ordinal", tree.topLevel(1), {"[2]"}},
        {"a node below: ordinal and caption", below, {"[2." + below->text() + "]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        tree.setSelected(c.node);
        position->trigger();
        EXPECT_EQ(prompter.messages(), c.messages);
    }
}

// Parsing reads the message's version and looks it up in VerLibAssoc, each entry "version=file"
// with the file relative to LibDir.
TEST_F(QvCaptureTabTest, TheMessagesVersionChoosesTheActiveLibraries) {
    QvActiveLibraries libraries;
    tab.Libraries = &libraries;
    settings.LibDir = dir.path() + u'/';
    settings.ProjectDir = dir.path() + u'/';
    settings.ShowLibReminder = false;
    tab.Settings = &settings;
    bool review = false;
    tab.ReviewMode = [&review] { return review; };
    int changed = 0;
    tab.DatatypesChanged = [&changed] { ++changed; };
    // Library entries end in '=', as the library at 771 does; each case starts from this single
    // entry.
    const QString other = dir.path() + "/Other.mcf=";
    struct Case {
        const char* fault;
        QString associations;
        bool review;
        QStringList active;
        int changed;  // the main window lists the data types again
    };
    const Case cases[] = {
        {"the version's libraries replace the list", "2.5=V25.mcf", false, {dir.path() + "/V25.mcf="}, 1},
        {"another version's keep the list, whose first gives the data types", "2.4=V24.mcf", false, {other}, 1},
        {"review mode changes nothing", "2.5=V25.mcf", true, {other}, 0},
        {"no associations change nothing", "", false, {other}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        libraries.ActiveLibraryList = {other};
        settings.VerLibAssoc = c.associations;
        review = c.review;
        // Counts how often the main window is asked to list the data types again.
        changed = 0;
        setText({kTabMsh, "OBX|1|ST|A"});  // version 2.5
        tab.sbParse->click();
        EXPECT_EQ(libraries.ActiveLibraryList, c.active);
        EXPECT_EQ(changed, c.changed);
    }
}

// Deriving a profile from the message runs the main window's steps in a fixed order, with the
// round-off and VARIES dialogs between them.
TEST_F(QvCaptureTabTest, DeriveSpecificationRunsTheMainWindowsStepsAndBothDialogs) {
    QvActiveLibraries libraries;
    tab.Libraries = &libraries;
    const QString library = QvTestPaths::libDir() + QStringLiteral("/HL7 2-5.mcf=");
    // Real library and table files, so data types and the event description are found.
    ApplyLibraryDatatypeFile(libraries, library, settings);
    libraries.ActiveLibraryList = {library};
    ASSERT_TRUE(openTables(QvTestPaths::libDir() + QStringLiteral("/HL7TableFile25.qvt")));
    obxProfile();
    QStringList steps;
    tab.Header = [this] { return &header; };
    tab.ProfilePath = [] { return QString(); };
    // Clears the profile tree, as a new profile would, so the tree checked at the end is the
    // derived one.
    tab.StartDerivedProfile = [&] {
        steps << "start";
        profile.tree.clear();
    };
    tab.SetProfilePath = [&](const QString& path) { steps << path; };
    tab.ShowDerivedHeader = [&](const QvDerivedHeader& shown) { steps << "header " + shown.eventDescription; };
    // Records "element=type", applies the type and returns the same node.
    tab.ChangeElementDataType = [&](QvTreeNode* node, const QString& type) {
        steps << TMsgElement::Of(node)->Name() + u'=' + type;
        TMsgElement::Of(node)->SetDataType(type);
        return node;
    };
    tab.CorrectLengths = [&] { steps << "lengths"; };
    tab.SetConformance = [&](int choice) { steps << "conformance " + QString::number(choice); };
    tab.TreeRefresh = [&] { steps << "refresh"; };
    // The round-off keeps its default; the VARIES element is ignored, answered Yes.
    QStringList dialogs;
    // Each dialog is shown and then closed by its own OK, which must hide it.
    tab.RunDialog = [&](QDialog& dialog) {
        dialogs << dialog.windowTitle();
        dialog.show();
        if (auto* round = dynamic_cast<TfRound*>(&dialog)) {
            round->ui.bbOK->click();
        } else if (auto* fix = dynamic_cast<TfFixVaries*>(&dialog)) {
            // The Yes answers the question that ticking Ignore in the VARIES dialog raises.
            prompter.queueAnswer(QvPrompter::Answer::Yes);
            fix->ui.ckbIgnore->setChecked(true);
            fix->ui.bbOK->click();
        }
        EXPECT_FALSE(dialog.isVisible()) << dialog.windowTitle().toStdString();
    };
    // OBX-2 holds "ZZ", and the test expects this message to bring up the VARIES dialog for OBX-5.
    setText({kTabMsh, "OBX|1|ZZ|G^Glucose||5.5"});
    tab.sbParse->click();
    // With automatic lengths on, the "lengths" step runs.
    tab.chkAutoLen->setChecked(true);
    tab.sbDeriveSpec->click();
    EXPECT_EQ(dialogs, (QStringList{"QVN Round Off", "QVN Capture - Replace VARIES Data type"}));
    // The round-off kept its default of 10.
    EXPECT_EQ(header.RoundOffTo, 10);
    EXPECT_EQ(steps, (QStringList{"start", "NewMsgSpec.qvn", "header Unsolicited transmission of an observation message",
                                  "Observation Value=ST", "lengths", "conformance 0", "refresh"}));
    ASSERT_FALSE(profile.tree.isEmpty());
    EXPECT_EQ(TMsgElement::Of(profile.tree.first())->Name(), "MSH");
    // Each busy state begun during the derivation has ended.
    EXPECT_EQ(prompter.busyDepth(), 0);
}

}  // namespace

// What the validation service shows here: its message as if pasted, parsed and validated, with no
// question, message or tab change; a close of the service window empties the page.
TEST_F(QvCaptureTabTest, AServiceMessageIsShownParsedAndValidatedUnattended) {
    // The tab's own profile requires the identifier.
    obxProfile();
    struct Case {
        const char* name;
        QString text;
        bool findings;
    };
    const Case cases[] = {
        {"conforming", kTabMsh + "\rOBX|1|ST|A\r", false},
        {"identifier missing", kTabMsh + "\rOBX|1|ST\r", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        shown.clear();
        tab.ShowServiceMessage(c.text);
        // CR is turned into '\n' before the compare, and the ends are trimmed.
        EXPECT_EQ(tab.memMsg->toPlainText().trimmed(), QString(c.text).replace(u'\r', u'\n').trimmed());
        EXPECT_FALSE(tab.Service().CaptureTree().isEmpty());
        // Message type and event come from MSH-9, ORU^R01.
        EXPECT_EQ(tab.eMT->text(), QStringLiteral("ORU"));
        EXPECT_EQ(tab.eET->text(), QStringLiteral("R01"));
        EXPECT_EQ(tab.rbER7->isChecked(), true);
        EXPECT_EQ(!context.DiscrepancyList.isEmpty(), c.findings) << context.DiscrepancyList.lines().join('\n').toStdString();
        EXPECT_EQ(tab.sbDisc->isEnabled(), c.findings);
        // Unattended: no message and no tab change.
        EXPECT_TRUE(prompter.messages().isEmpty());
        EXPECT_TRUE(shown.isEmpty());
    }
    // A close of the service window empties the text, the structure and both trees.
    tab.ClearForService();
    EXPECT_TRUE(tab.memMsg->toPlainText().isEmpty());
    EXPECT_TRUE(tab.memStruct->toPlainText().isEmpty());
    EXPECT_TRUE(tab.Service().CaptureTree().isEmpty());
    EXPECT_TRUE(tab.Service().ShadowTree().isEmpty());
}

// The service hands over the profile MSH-21 chose for its message: the tab validates against it
// (or only parses), and its own profile stays for the user's commands.
TEST_F(QvCaptureTabTest, AServiceMessageIsValidatedAgainstTheProfileTheServiceChose) {
    // The tab's own profile, which requires the identifier.
    obxProfile();
    // The chosen profile does not require the identifier the message lacks.
    QvTestProfile chosen;
    // The chosen profile makes the identifier optional.
    obxProfile(chosen, false);
    struct Case {
        const char* name;
        bool validate;
        QvTree* tree;
        bool findings;
    };
    const Case cases[] = {
        {"the open profile requires the identifier", true, nullptr, true},
        {"the chosen profile does not", true, &chosen.tree, false},
        {"parsed only", false, nullptr, false},
    };
    // The identifier is missing, so only the tab's own profile finds a fault.
    const QString text = kTabMsh + "\rOBX|1|ST\r";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each case, since the parse-only case does not validate.
        context.DiscrepancyList.clear();
        // A null tree validates against the tab's own profile; with validate false the message is
        // only parsed.
        tab.ShowServiceMessage(text, c.validate, c.tree, nullptr);
        EXPECT_FALSE(tab.Service().CaptureTree().isEmpty());
        EXPECT_EQ(!context.DiscrepancyList.isEmpty(), c.findings) << context.DiscrepancyList.lines().join('\n').toStdString();
        // The tab's own profile tree is restored after the service's chosen tree was used.
        EXPECT_EQ(tab.Service().ProfileTree, &profile.tree) << "the tab's own profile is back";
        EXPECT_TRUE(prompter.messages().isEmpty());
    }
}
