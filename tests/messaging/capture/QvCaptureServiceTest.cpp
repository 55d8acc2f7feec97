// The capture service without its window: the format rule, the parse entry points, the separators
// and characteristics texts, and the arithmetic between text, caret and capture tree.

#include "messaging/capture/QvCaptureService.h"

#include "engine/validation/QvEngineContext.h"
#include "model/element/TMsgElement.h"
#include "model/text/QvDelimiterSet.h"
#include "tests/QvEngineFixture.h"
#include "tests/engine/QvTestProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kCaptureMsh = QStringLiteral("MSH|^~\\&|SA^SAX|SF|RA|RF|20240101||ADT^A01^ADT_A01|C1|P|2.5|||AL|NE|USA|8859/1|EN^English|ISO IR87");

// Each test gets a fresh capture service; the prompter, the engine context and the shared
// delimiter set come from QvEngineFixture and are checked after the service's calls.
class QvCaptureServiceTest : public ::testing::Test, protected QvEngineFixture {
protected:
    QvCaptureService capture;
    // In "PID|1||ID1^A~ID2^B&C||DOE", column 4 holds PID-1, column 17 the "B" of the second
    // repetition's second component, column 19 its "C" subcomponent, and PID-5 "DOE" begins at
    // column 22: the caret tests below rely on these columns.
    QStringList lines{kCaptureMsh, QStringLiteral("PID|1||ID1^A~ID2^B&C||DOE")};
    // The delimiter set is shared state, so each test starts from a default-constructed one; the
    // parse test then proves that parsing writes "|" and "\r" into it.
    void SetUp() override { CurrentDelimiters() = QvDelimiterSet(); }
};

TEST_F(QvCaptureServiceTest, XmlWhenTheFirstLineHoldsTheDeclaration) {
    struct Case {
        const char* fault;
        QStringList lines;
        bool xml;
    };
    const Case cases[] = {
        {"the declaration on the first line", {"<?xml version=\"1.0\"?>", "<ADT_A01/>"}, true},
        {"anywhere in the first line", {"  <?xml version=\"1.0\"?><ADT_A01/>"}, true},
        {"only on the second line", {"MSH|^~\\&|A", "<?xml version=\"1.0\"?>"}, false},
        {"a document without declaration", {"<ADT_A01/>"}, false},
        {"no lines", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // QStringList::value(0) yields an empty string for an empty list, so the "no lines" case
        // tests isXml on an empty first line rather than indexing past the end.
        EXPECT_EQ(QvMessageText::isXml(c.lines.value(0)), c.xml);
    }
}

TEST_F(QvCaptureServiceTest, ParseRemovesBlankLinesAndKeepsTheMessage) {
    // Leading and trailing blanks on the header, an empty line, a line of blanks and a tab, and a
    // trailing blank line: only the two segments must survive.
    QStringList text{"  " + kCaptureMsh + " ", "", "   \t", "PID|1||ID1", " "};
    // The flag starts as true so the test proves that parse writes false for an ER7 text instead
    // of leaving the caller's value.
    bool xml = true;
    ASSERT_TRUE(capture.parse(text, false, xml));
    EXPECT_FALSE(xml);
    // parse edits the caller's list in place: each line is trimmed and the blank ones are removed
    // before the message is built.
    EXPECT_EQ(text, (QStringList{kCaptureMsh, "PID|1||ID1"}));
    ASSERT_TRUE(capture.CapturedMessage());
    EXPECT_EQ(capture.CapturedMessage()->MsgEncoding, "ER7");
    // One top-level node per segment: MSH and PID.
    EXPECT_EQ(capture.CaptureTree().topLevelCount(), 2);
    EXPECT_EQ(CurrentDelimiters().fieldSep, "|");
    EXPECT_EQ(CurrentDelimiters().segmentTerminator, "\r");

    // A text of blanks leaves the message and the trees as they were.
    const THLMessage* before = capture.CapturedMessage();
    QStringList blank{" ", ""};
    // parseMessage of a text of blanks reports failure and, unlike parse in the next test, keeps
    // both the captured message pointer and the two top-level nodes of the capture tree.
    EXPECT_FALSE(capture.parseMessage(false, false, blank));
    EXPECT_EQ(capture.CapturedMessage(), before);
    EXPECT_EQ(capture.CaptureTree().topLevelCount(), 2);
}

TEST_F(QvCaptureServiceTest, ParseMessageOfABlankTextEmptiesTheTreesAndKeepsTheMessage) {
    bool xml = false;
    ASSERT_TRUE(capture.parse(lines, false, xml));
    // A node is put in the shadow tree so that emptying it is visible.
    capture.ShadowTree().addChild(nullptr, QStringLiteral("shadow"));
    const THLMessage* before = capture.CapturedMessage();
    QStringList blank{" ", "\t", ""};
    // Through parse, a blank text is emptied in the caller's list, fails, and clears both trees
    // while the captured message pointer stays the same.
    EXPECT_FALSE(capture.parse(blank, false, xml));
    EXPECT_EQ(blank, QStringList());
    EXPECT_EQ(capture.CapturedMessage(), before);
    EXPECT_TRUE(capture.CaptureTree().isEmpty());
    EXPECT_TRUE(capture.ShadowTree().isEmpty());
}

TEST_F(QvCaptureServiceTest, XmlDeclarationSwitchesTheParser) {
    // MSH-2 is written with "&amp;" because a bare ampersand would not be well-formed XML.
    QStringList text{"<?xml version=\"1.0\"?>",
                     "<ADT_A01><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2><MSH.3><HD.1>SA</HD.1></MSH.3>"
                     "<MSH.9><MSG.1>ADT</MSG.1><MSG.2>A01</MSG.2></MSH.9><MSH.12>2.5</MSH.12></MSH>"
                     "<PID><PID.1>1</PID.1></PID></ADT_A01>"};
    bool xml = false;
    // On failure the prompter's messages are printed, since they carry the XML parser's
    // complaints.
    ASSERT_TRUE(capture.parse(text, false, xml)) << prompter.messages().join("\n").toStdString();
    EXPECT_TRUE(xml);
    EXPECT_EQ(capture.CapturedMessage()->MsgEncoding, "XML");
    EXPECT_EQ(capture.CapturedMessage()->MT, "ADT");
    // Two top-level nodes, one each for the MSH and PID elements, as for the ER7 text.
    EXPECT_EQ(capture.CaptureTree().topLevelCount(), 2);
    EXPECT_FALSE(capture.ShadowTree().isEmpty()) << "the document tree is kept beside the capture tree";
}

// The "ParseDebug" trace of a two-segment parse: the title row, then per segment the steps of
// the tree builder in their columns and an empty row; a service parse never traces.
TEST_F(QvCaptureServiceTest, AnInteractiveParseHandsItsTraceRowsOver) {
    QList<QStringList> traces;
    // Every trace the service hands over is collected; the callback is the only way the rows leave
    // the service.
    capture.ParseTrace = [&](const QStringList& rows) { traces << rows; };
    QStringList service = lines;
    // The second argument marks a service parse: it must produce no trace even with the callback
    // set.
    ASSERT_TRUE(capture.parseMessage(false, true, service));
    EXPECT_TRUE(traces.isEmpty());
    ASSERT_TRUE(capture.parseMessage(false, false, lines));
    ASSERT_EQ(traces.size(), 1);
    const QStringList& rows = traces.first();
    // The title row has eleven tab-separated columns, the third of them empty (two tabs after
    // "Act").
    EXPECT_EQ(rows.first(), QStringLiteral("Branch\tAct\t\tPos\tNode\tAtom\tVal\tEtyp\tfEtyp\tRepetit\tRep"));
    EXPECT_EQ(rows.last(), QString());
    // Exactly two empty rows, one closing each of the two segments; the last row is one of them.
    EXPECT_EQ(rows.count(QString()), 2);
    const QStringList branches{"Top", "BkOut", "LvNAme", "Bottom"};
    const QStringList actions{"Enter", "AddNam", "SetVal", "GetAtm", "NxtVal", "Proc", "SetVals"};
    QStringList values;
    // mid(1) skips the title row; empty rows are the segment ends counted above.
    for (const QString& row : rows.mid(1)) {
        if (row.isEmpty())
            continue;
        SCOPED_TRACE(row.toStdString());
        const QStringList columns = row.split(u'\t');
        ASSERT_EQ(columns.size(), 11);
        EXPECT_TRUE(branches.contains(columns.at(0)));
        EXPECT_TRUE(actions.contains(columns.at(1)));
        // The Atom and Val columns hold at most five and six characters; "DOE" fits, so it must
        // appear whole in the values.
        EXPECT_LE(columns.at(5).size(), 5);
        EXPECT_LE(columns.at(6).size(), 6);
        // The Repetit column is a Y/N flag.
        EXPECT_TRUE(columns.at(9) == u"Y" || columns.at(9) == u"N");
        values << columns.at(6);
    }
    EXPECT_TRUE(values.contains(QStringLiteral("DOE")));  // PID-5 of the second segment
}

TEST_F(QvCaptureServiceTest, SeparatorsTextDoublesTheAmpersand) {
    // Before any parse there are no separators to show, so the text is empty.
    EXPECT_TRUE(capture.separatorsText().isEmpty());
    ASSERT_TRUE(capture.parseMessage(false, false, lines));
    // The title is followed by an empty line, each entry ends in "\r", the sub-component separator
    // is written "&&", and the escape character is a single backslash.
    EXPECT_EQ(capture.separatorsText(),
              "Message Separators: \r\r|  - Field Separator\r^  - Component Separator\r&&  - Sub-Component Separator\r"
              "~  - Repeat Separator\r\\  - Escape Character");
}

TEST_F(QvCaptureServiceTest, CharacteristicsRowsInTheirOrder) {
    ASSERT_TRUE(capture.parseMessage(false, false, lines));
    // The message length is given by the caller, not measured from the text: 123 comes back as the
    // last row unchanged.
    const auto rows = capture.characteristicsRows(123);
    QStringList shown;
    for (const auto& [name, value] : rows)
        shown << name + "=" + value;
    // Where a field has two components, the second is shown with the first in parentheses: MSH-3
    // "SA^SAX" gives "SAX (SA)" and MSH-19 "EN^English" gives "English (EN)". The header rows come
    // first, then the five encoding characters, then the length.
    EXPECT_EQ(shown, (QStringList{"Sending Application=SAX (SA)", "Sending Facility=SF", "Receiving Application=RA",
                                  "Receiving Facility=RF", "Message Type=ADT", "Event Type=A01",
                                  "Message Structure Type=ADT_A01", "HL7 Version=2.5", "Accept ACK Type=AL",
                                  "Application Ack Type=NE", "Character set=8859/1", "Principal Language=English (EN)",
                                  "Alt Char set Handling Scheme=ISO IR87", "Field Separator=|",
                                  "Component Separator=^", "Sub-component Separator=&", "Repeat Separator=~",
                                  "Escape Character=\\", "Message Length=123"}));
}

TEST_F(QvCaptureServiceTest, CaretPositionNamesTheElement) {
    ASSERT_TRUE(capture.parseMessage(false, false, lines));
    struct Case {
        const char* fault;
        int line, column;
        bool origin;
        QString status;
    };
    const Case cases[] = {
        {"line 0 column 0 clears the status", 0, 0, true, ""},
        // The prefix "PI" holds no separator: it becomes "PID|", the segment's first field.
        {"a caret inside PID stands at the first field separator", 1, 2, false,
         "Segment Position: PID.1 Character Position: 4"},
        {"a repetition's component", 1, 17, false, "Segment Position: PID.3(1).2 Character Position: 17"},
        {"a subcomponent", 1, 19, false, "Segment Position: PID.3(1).2.2 Character Position: 19"},
        {"a line without a path gives its number", 2, 3, false, "Line: 2 Character Position: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // caretPosition is static and reads only the text lines, so the parse above matters only
        // for the node selection tests.
        const QvCaretPosition position = QvCapture::caretPosition(lines, c.line, c.column);
        EXPECT_EQ(position.atOrigin, c.origin);
        EXPECT_EQ(position.status, c.status);
    }
}

TEST_F(QvCaptureServiceTest, TextOffsetsCountOneSeparatorPerLine) {
    const QStringList text{"abc", "", "de"};
    EXPECT_EQ(QvCapture::lineOffset(text, 0), 0);
    EXPECT_EQ(QvCapture::lineOffset(text, 1), 4);
    EXPECT_EQ(QvCapture::lineOffset(text, 2), 5);
    EXPECT_EQ(QvCapture::lineAndColumn(text, 4), (QPair<int, int>{1, 0}));
    EXPECT_EQ(QvCapture::lineAndColumn(text, 6), (QPair<int, int>{2, 1}));
    EXPECT_EQ(QvCapture::lineAndColumn(text, 99), (QPair<int, int>{2, 2}));
}

TEST_F(QvCaptureServiceTest, CaretPathSelectsItsNodeAndTheNodeItsText) {
    ASSERT_TRUE(capture.parseMessage(false, false, lines));
    struct Case {
        const char* fault;
        int line, column;
        QString leafParent;  // the caption above the leaf selected
        int textColumn;      // where the node's text begins in the line
    };
    const Case cases[] = {
        {"a field", 1, 4, "1", 4},
        {"a component with subcomponents goes to its first", 1, 17, "3(1).2.1", 17},
        {"a subcomponent", 1, 19, "3(1).2.2", 19},
        {"a field of the header, numbered as the standard does", 0, 12, "3.2", 12},
        {"a caret inside the segment name goes to the first field", 1, 1, "1", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const QvCaretPosition position = QvCapture::caretPosition(lines, c.line, c.column);
        // The path from the caret names the node, and the line picks the segment instance in the
        // capture tree.
        QvTreeNode* node = capture.SelectParseNodeByPath(position.path, c.line);
        ASSERT_TRUE(node);
        // Selection always descends to a leaf: a component with subcomponents gives its first
        // subcomponent.
        EXPECT_FALSE(node->hasChildren());
        EXPECT_EQ(node->parent()->text(), c.leafParent);
        // The returned value is an offset into the whole text, counted as lineOffset counts, so
        // lineAndColumn turns it back into the line and the column where the node's text begins.
        const int offset = capture.SelectTextOfParseNode(node, lines);
        EXPECT_EQ(QvCapture::lineAndColumn(lines, offset), (QPair<int, int>{c.line, c.textColumn}));
    }
    EXPECT_EQ(capture.SelectParseNodeByPath("PID.1", 5), nullptr) << "no segment at that line";
}

// ---- validating a captured message -------------------------------------------------------------

const QString kObxMsh = QStringLiteral("MSH|^~\\&|A|F|R|RF|20240101||ORU^R01|C1|P|2.5");

// A profile of MSH and a repeated OBX whose principal and repetition node fix different codes in
// OBX-3.1: each code is a branch with a schema file of its own. The files land in dir.
class QvCaptureValidationTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        // The schema files and the session folders are written under the temporary directory, so a
        // failed directory leaves nothing to check.
        ASSERT_TRUE(dir.isValid());
        // The project directory needs a trailing slash; the branch schema paths and the
        // "--MsgValSessions" folder are built beneath it.
        capture.BranchFiles.projectDir = dir.path() + u'/';
        // Each branch schema path the walk writes is recorded, so a test can count the schemas
        // even though they are removed afterwards.
        capture.BranchFiles.record = [this](const QString& path) { recorded << path; };
        capture.ProfileTree = &profile.tree;
        CurrentDelimiters() = QvDelimiterSet::defaults();
    }
    void repeatedObx() {
        profile.messageHeader();  // as many fields as kObxMsh has, so the header conforms
        profile.obx("A", false);
        profile.obx("B", true);
        profile.finish();
    }
    // parseMessage takes a non-const list, so the text is copied first.
    bool parse(const QStringList& text) {
        QStringList lines = text;
        return capture.parseMessage(false, false, lines);
    }
    // Only files directly in the project directory are listed: the walk's branch schemas must not
    // remain there.
    QStringList filesLeft() const { return QDir(dir.path()).entryList(QDir::Files); }
    QStringList findings() const { return context.DiscrepancyList.lines(); }

    QTemporaryDir dir;
    QStringList recorded;
    QvTestProfile profile;
    QvCaptureService capture;
};

TEST_F(QvCaptureValidationTest, NothingParsedOrNoProfileIsTold) {
    // Before any parse, validating gives NotParsed, one message and one beep.
    EXPECT_EQ(capture.ValidateToSpec(), QvValidateOutcome::NotParsed);
    EXPECT_EQ(prompter.messages(), QStringList{"Parse the message instance first"});
    EXPECT_EQ(prompter.beeps(), 1);

    prompter.clear();
    ASSERT_TRUE(parse({kObxMsh, "OBX|1|ST|A"}));
    // After a parse with the profile tree still empty, the outcome is NoProfile.
    EXPECT_EQ(capture.ValidateToSpec(), QvValidateOutcome::NoProfile);  // the profile tree is empty
    EXPECT_EQ(prompter.messages(), QStringList{"A profile must be loaded to validate against"});
    EXPECT_EQ(prompter.beeps(), 1);
    capture.ProfileTree = nullptr;
    // With no profile tree at all, ValidateCapturedMessage fails and tells the user once more,
    // giving two messages since the clear.
    EXPECT_FALSE(capture.ValidateCapturedMessage());
    EXPECT_EQ(prompter.messages().size(), 2);
}

TEST_F(QvCaptureValidationTest, AConformingMessageHasNoDiscrepanciesAndLeavesNoSchemaFile) {
    repeatedObx();
    ASSERT_TRUE(parse({kObxMsh, "OBX|1|ST|A^First", "OBX|2|ST|B^Second"}));
    // A stale finding from an earlier message is added first; the outcome must still be
    // NoDiscrepancies, so it does not count.
    context.DiscrepancyList.add("stale=Error: from an earlier message");
    EXPECT_EQ(capture.ValidateToSpec(), QvValidateOutcome::NoDiscrepancies) << findings().join('\n').toStdString();
    EXPECT_EQ(prompter.messages(), QStringList{"No discrepancies discovered"});
    EXPECT_FALSE(capture.DiscrepancyLogEnabled());
    // The walk had branch schemas to check against, and none of their files is left.
    EXPECT_EQ(recorded.size(), 2);
    EXPECT_EQ(filesLeft(), QStringList());
}

TEST_F(QvCaptureValidationTest, RepValidDebugKeepsTheRenderingsInANewSessionFromMessageZero) {
    repeatedObx();
    // The session folder is expected in the project directory, beside where the branch schemas are
    // written.
    const QString sessions = dir.path() + "/--MsgValSessions";
    ASSERT_TRUE(parse({kObxMsh, "OBX|1|ST|A^First", "OBX|2|ST|B^Second"}));
    capture.ValidateToSpec();
    EXPECT_FALSE(QFileInfo::exists(sessions)) << "without the switch no session folder is made";
    EXPECT_EQ(capture.Options.DebugFolder, QString());

    context.RepValidDebug = true;
    // Two parses count two messages; validating starts the count again, so the renderings are
    // those of message 0, not 2.
    ASSERT_TRUE(parse({kObxMsh, "OBX|1|ST|A^First"}));
    ASSERT_TRUE(parse({kObxMsh, "OBX|1|ST|A^First", "OBX|2|ST|B^Second"}));
    // Each parseMessage call counts one message, so two parses give a count of 2.
    EXPECT_EQ(capture.ParseCounter().ValidatedCount(), 2);
    capture.ValidateToSpec();
    const QString debug = sessions + "/ValidationSession0/ValRepDebug";
    EXPECT_EQ(capture.Options.DebugFolder, debug);
    EXPECT_EQ(capture.BranchFiles.debugFolder, debug);
    // The single message folder is named from message number 0, padded to nine digits.
    EXPECT_EQ(QDir(debug).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Msg000000000"});
    EXPECT_FALSE(QDir(debug + "/Msg000000000").entryList(QDir::Files).isEmpty());
    // Copies of the branch schemas stay in the debug folder while the project directory is left
    // empty.
    EXPECT_FALSE(QDir(debug).entryList({"*.xsd"}, QDir::Files).isEmpty()) << "the branch schemas' copies";
    EXPECT_EQ(filesLeft(), QStringList());

    // Each further validation opens the next session folder: ValidationSession1 after
    // ValidationSession0.
    capture.ValidateToSpec();
    EXPECT_EQ(capture.Options.DebugFolder, sessions + "/ValidationSession1/ValRepDebug");
}

// The profile's own length statistics are findings only for a consistency check, each with its
// profile node.
TEST_F(QvCaptureValidationTest, ConsistencyAddsTheProfilesLengthFindings) {
    settings.AutoAdjMaxLen = false;  // else the length would grow to the example's
    profile.messageHeader();
    QvTreeNode* obx = profile.segment("OBX");
    profile.child(obx, "Set ID");
    profile.child(obx, "Value Type");
    // OBX-3 is a required ST element; only its stored length and example matter below.
    QvTreeNode* identifier = profile.child(obx, "Observation Identifier", "ST", meRequired);
    profile.finish();
    // Stored length 2 against the 8 characters of "TOO LONG" gives the "[8] exceeds maximum
    // specified [2]" finding.
    QvTestProfile::field(identifier).SetStoredLength(2);
    QvTestProfile::example(identifier, "TOO LONG");
    // The header's message tree is pointed at the profile so the length statistics are taken from
    // it.
    header.MsgTree = &profile.tree;
    capture.Header = &header;
    ASSERT_TRUE(parse({kObxMsh, "OBX|1|ST|A"}));
    struct Case {
        const char* fault;
        bool consistency;
        int lengthFindings;
    };
    const Case cases[] = {
        {"a validation leaves the profile's lengths alone", false, 0},
        {"a consistency check reports the example longer than its element", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh list for each case, so findings from the consistency case do not leak into the
        // count of the other.
        QvFindingList list;
        capture.ValidateInstance(c.consistency, &profile.tree, list, capture.CaptureTree());
        int found = 0;
        // Only the "Values Length" lines are counted; other findings of the walk are left
        // unchecked here.
        for (int i = 0; i < list.size(); ++i) {
            if (!list.line(i).startsWith("Values Length="))
                continue;
            ++found;
            EXPECT_TRUE(list.line(i).startsWith("Values Length=Error: "));
            EXPECT_TRUE(list.line(i).endsWith(" - Example VALUE LENGTH(s) [8] exceeds maximum specified [2]"))
                << list.line(i).toStdString();
            // The finding comes from the profile's statistics, not from the message, so its pair
            // holds the profile node and no instance node.
            ASSERT_NE(list.pair(i), nullptr);
            EXPECT_EQ(list.pair(i)->ProfileNode.get(), identifier);
            EXPECT_EQ(list.pair(i)->InstanceNode.get(), nullptr);
        }
        EXPECT_EQ(found, c.lengthFindings) << list.lines().join('\n').toStdString();
    }
}

TEST_F(QvCaptureValidationTest, RequiredRepetitionNoInstanceMatched) {
    repeatedObx();
    // Both OBX carry a code neither branch allows.
    ASSERT_TRUE(parse({kObxMsh, "OBX|1|ST|C^Other", "OBX|2|ST|D^Other"}));
    EXPECT_EQ(capture.ValidateToSpec(), QvValidateOutcome::Discrepancies);
    EXPECT_TRUE(capture.DiscrepancyLogEnabled());
    const QStringList lines = findings();
    // Each required repetition with no matching OBX is expected to produce a "No INSTANCE of
    // required" line in the list.
    const QStringList noInstance = lines.filter("No INSTANCE of required");
    ASSERT_FALSE(noInstance.isEmpty()) << lines.join('\n').toStdString();
    for (const QString& line : noInstance)
        EXPECT_TRUE(line.startsWith("No INSTANCE of required Segment repetition=Error: Message instance contains no "
                                    "corresponding instance for profile element "))
            << line.toStdString();
    EXPECT_EQ(filesLeft(), QStringList());
}

TEST_F(QvCaptureValidationTest, FindingsFillTheEditorWithTheTextAfterEachEquals) {
    repeatedObx();
    QStringList filled;
    // The editor is filled through this callback only when the validation has findings.
    capture.FillDiscrepancyEditor = [&filled](const QvFindingList& list) {
        filled << QvCaptureService::discrepancyEditorText(list);
    };
    ASSERT_TRUE(parse({kObxMsh, "OBX|1|ST|A^First", "OBX|2|ST|B^Second"}));
    capture.ValidateToSpec();
    EXPECT_EQ(filled, QStringList());  // nothing found, nothing filled

    ASSERT_TRUE(parse({kObxMsh, "OBX|1|ST|C^Other", "OBX|2|ST|D^Other"}));
    ASSERT_EQ(capture.ValidateToSpec(), QvValidateOutcome::Discrepancies);
    ASSERT_EQ(filled.size(), 1);
    QStringList expected;
    // section(u'=', 1) keeps everything after the first equals sign, so the expected text drops
    // each line's category as the editor text does.
    for (const QString& line : findings())
        expected << line.section(u'=', 1);
    EXPECT_EQ(filled.first(), expected.join(u'\n'));
    // The category "No INSTANCE of required Segment repetition" is one of the findings but must
    // not appear in the editor.
    EXPECT_FALSE(filled.first().contains("No INSTANCE of required Segment repetition="));
}

TEST_F(QvCaptureValidationTest, TheRemediationListNeedsFindings) {
    // With the shared discrepancy list empty, the check fails, tells the user and beeps once.
    EXPECT_FALSE(QvCaptureService::remediationFindingsTold());
    EXPECT_EQ(prompter.messages(), QStringList{"No Message Capture Errors/Warnings to remediate."});
    EXPECT_EQ(prompter.beeps(), 1);
    prompter.clear();
    // One finding in the shared list is enough for the check to pass silently.
    context.DiscrepancyList.add("Usage=Error: required");
    EXPECT_TRUE(QvCaptureService::remediationFindingsTold());
    EXPECT_EQ(prompter.messages(), QStringList());
}

TEST(QvCaptureEditorText, EachLineGivesTheTextAfterItsFirstEquals) {
    struct Case {
        const char* fault;
        QStringList lines;
        QString text;
    };
    const Case cases[] = {
        {"the category is dropped", {"Usage=Error: required"}, "Error: required"},
        {"only the first equals splits", {"Value=Warning: a=b"}, "Warning: a=b"},
        {"a line without equals stays whole", {"plain"}, "plain"},
        {"one line each", {"A=one", "B=two"}, "one\ntwo"},
        {"no findings", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvFindingList list;
        for (const QString& line : c.lines)
            list.add(line);
        EXPECT_EQ(QvCaptureService::discrepancyEditorText(list), c.text);
    }
}

TEST_F(QvCaptureValidationTest, WalkFlagsFollowTheCheckBoxes) {
    struct Case {
        const char* fault;
        bool consolidated, examples, adjust, required;
        bool validate, consistency, derive;
        quint8 flags;
    };
    // Each check box adds its own value to validating's 0x04: consolidated gives 0x05, examples
    // 0x06 and adjust 0x0C; ExamplesRequired changes nothing unless deriving (0x22), and
    // consistency gives 0x44.
    const Case cases[] = {
        {"validating alone", false, false, false, false, true, false, false, 0x04},
        {"consolidated repeat segments", true, false, false, false, true, false, false, 0x05},
        {"capture example values", false, true, false, false, true, false, false, 0x06},
        {"adjust length", false, false, true, false, true, false, false, 0x0C},
        {"examples required only when deriving", false, false, false, true, true, false, false, 0x04},
        {"deriving takes examples and may make them required", false, false, false, true, false, false, true, 0x22},
        {"consistency", false, false, false, false, true, true, false, 0x44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        capture.Consolidated = c.consolidated;
        capture.CaptureExamples = c.examples;
        capture.AdjustLength = c.adjust;
        capture.ExamplesRequired = c.required;
        EXPECT_EQ(capture.walkFlags(c.validate, c.consistency, c.derive), c.flags);
    }
}

TEST_F(QvCaptureValidationTest, NavSegTreeTraceIsRewrittenAtEveryWalk) {
    repeatedObx();
    ASSERT_TRUE(parse({kObxMsh, "OBX|1|ST|A^First"}));
    capture.NavSegTree = true;
    // The log goes to the temporary directory so the test can read the file back and compare it
    // with the text shown.
    capture.NavLogPath = dir.filePath("NavLog.txt");
    QString shownTitle, shownText;
    capture.ShowNavLog = [&](const QString& title, const QString& text) {
        shownTitle = title;
        shownText = text;
    };
    // A longer trace is written first: if the walk appended, or overwrote without truncating, its
    // text would survive.
    QFile old(capture.NavLogPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older walk's trace, longer than the new one would be if appended to it\r\n");
    old.close();
    capture.ValidateToSpec();
    QFile log(capture.NavLogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(log.readAll());
    EXPECT_EQ(text, shownText);
    EXPECT_EQ(shownTitle, "NavigateSegTree Log (" + capture.NavLogPath + ")");
    // The log starts with the MSH row of the walk, each row ending in CRLF.
    EXPECT_TRUE(text.startsWith("0,MSH,MSH,nil\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("older walk"));
    // The profile outline (MSH and both OBX nodes), then the instance's segments.
    const QString dashes(53, u'-');
    EXPECT_TRUE(text.contains(dashes + "\r\n\r\nMSH\r\nOBX\r\nOBX\r\n" + dashes + "\r\n\r\nMSH\r\nOBX\r\n"))
        << text.toStdString();
    // The service's own trace buffer is emptied once the log has been written.
    EXPECT_TRUE(capture.NavTrace().isEmpty());
    EXPECT_FALSE(context.TraceSegmentWalk) << "the engine's switch is left as it was";
}

}  // namespace
