/*
 * Checks THLMessage's ER7 parse and the helpers around it. The Parse struct installs an engine
 * context and a recording prompter, sets InputLines, ParseTree and Quiet, and calls
 * ParseER7ToTree. The leaves, levelNode and valueAt helpers then walk the result: each field,
 * repetition, component or subcomponent is a level node whose children end in a value node
 * carrying a TCapResults record. A quiet parse puts its problems into the context's
 * DiscrepancyList, and a shown parse gives them to the prompter. Further tests cover header
 * fields, structure strings, subtrees made at a segment's first look and their arena cost, line
 * splitting, ER7 paths, the header stream, the syntax check and messages built from profile trees.
 */
#include "engine/message/THLMessage.h"
#include "engine/profile/ProfileStore.h"

#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationStats.h"
#include "engine/validation/QvWalkOptions.h"
#include "model/element/ModelRecords.h"
#include "model/element/TMsgStats.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"
#include "tests/engine/QvTestProfile.h"
#include "tests/QvTestPaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace {

// Header used by most tests: default delimiters, MSH-3 with two components, MSH-9 ADT^A01, and
// twelve fields after the name. The node counts further down build on that field count.
const QString kMsh = QStringLiteral("MSH|^~\\&|APP^FAC|F|R|RF|20240101||ADT^A01|C1|P|2.5.1");

// A parse with findings and prompts of its own: the engine context and the prompter are
// installed for the test's thread only.
struct Parse {
    QvEngineContext context;
    // Members are built in declaration order, so this scope and the prompter's are in place before
    // the constructor body parses. They are destroyed after tree and msg.
    QvEngineContextScope scope{context};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvTree tree;
    THLMessage msg;
    bool ok = false;

    // ok keeps ParseER7ToTree's result. quiet false sends problems to the prompter instead of the
    // findings, and ignoreReplicates is passed straight to the parse.
    explicit Parse(const QStringList& lines, bool quiet = true, bool ignoreReplicates = false) {
        msg.InputLines = lines;
        msg.MsgEncoding = QStringLiteral("ER7");
        msg.ParseTree = &tree;
        msg.Quiet = quiet;
        ok = msg.ParseER7ToTree(ignoreReplicates);
    }
    // Reads the DiscrepancyList of this parse's own context.
    QStringList findings() const { return context.DiscrepancyList.lines(); }
    // Index 0 is the segment of the first line, normally MSH.
    QvTreeNode* segment(int i) const { return tree.topLevel(i); }
};

// Every parse-tree node's data is read as its TCapResults record, level nodes as well as value
// nodes.
const TCapResults* recordOf(const QvTreeNode* node) { return static_cast<const TCapResults*>(node->data()); }

// "4/4.2/4.2.1=Y" for every value node below the segment: the level nodes above it, then the
// value node's text (or the raw text of its record).
QStringList leaves(const QvTreeNode* segment, bool raw = false) {
    QStringList out;
    // A node without children is a value node. Its line is the texts of the level nodes above it
    // joined by slashes, leaving out the segment itself. Example: PID|X^Y gives field node 1 over
    // component 1.1 over value X, read as 1/1.1=X.
    std::function<void(const QvTreeNode*, const QString&)> walk = [&](const QvTreeNode* node, const QString& path) {
        for (int i = 0; i < node->childCount(); ++i) {
            const QvTreeNode* child = node->child(i);
            if (!child->hasChildren())
                out << path + u'=' + (raw ? recordOf(child)->RawValue() : child->text());
            else
                walk(child, path.isEmpty() ? child->text() : path + u'/' + child->text());
        }
    };
    walk(segment, QString());
    return out;
}

// The level node of that text below the segment, searched depth first.
const QvTreeNode* levelNode(const QvTreeNode* segment, const QString& text) {
    for (int i = 0; i < segment->childCount(); ++i) {
        const QvTreeNode* child = segment->child(i);
        // The hasChildren check keeps a value node with matching text, such as a value 1, from
        // being taken for the level node 1. The first match in preorder is returned.
        if (child->text() == text && child->hasChildren())
            return child;
        // The recursion also enters value nodes, which return null because they have no children.
        if (const QvTreeNode* found = levelNode(child, text))
            return found;
    }
    return nullptr;
}

// The record of the value node below the level node of that text.
const TCapResults* valueAt(const QvTreeNode* segment, const QString& text) {
    const QvTreeNode* level = levelNode(segment, text);
    // For a level node with components, child 0 is its first component node, which also carries a
    // record.
    return level ? recordOf(level->child(0)) : nullptr;
}

// ---- tree shape ----

struct ShapeCase {
    const char* fault;
    QString line;
    QStringList leaves;
};

TEST(THLMessage, SegmentLinesGiveTheTreeTheirDelimitersOpen) {
    // Level nodes are named by position. A repetition after the first gets its index in brackets,
    // as in 3(1). Components and subcomponents add a dotted number, as in 4.2.1. A level holding
    // one plain value has no sublevel, as in 3=A.
    const std::vector<ShapeCase> cases = {
        {"fields, repetitions, components and subcomponents",
         QStringLiteral("PID|1||A~B~C|X^Y&Z"),
         {"0=PID", "1=1", "2=", "3=A", "3(1)=B", "3(2)=C", "4/4.1=X", "4/4.2/4.2.1=Y", "4/4.2/4.2.2=Z"}},
        {"empty repetition between two", QStringLiteral("PID|A~~B"), {"0=PID", "1=A", "1(1)=", "1(2)=B"}},
        {"empty first repetition", QStringLiteral("PID|~B"), {"0=PID", "1=", "1(1)=B"}},
        {"empty last repetition", QStringLiteral("PID|A~"), {"0=PID", "1=A", "1(1)="}},
        {"empty last component", QStringLiteral("PID|X^"), {"0=PID", "1/1.1=X", "1/1.2="}},
        {"subcomponents without a component separator", QStringLiteral("PID|X&Y"),
         {"0=PID", "1/1.1/1.1.1=X", "1/1.1/1.1.2=Y"}},
        {"segment name alone", QStringLiteral("PID"), {"0=PID"}},
        {"one field separator", QStringLiteral("PID|"), {"0=PID", "1="}},
        {"three field separators", QStringLiteral("PID|||"), {"0=PID", "1=", "2=", "3="}},
        {"escaped field separator stays in its component", QStringLiteral("PID|A\\F\\B^C"),
         {"0=PID", "1/1.1=A|B", "1/1.2=C"}},
        {"trailing <CR> text", QStringLiteral("PID|1<CR>"), {"0=PID", "1=1"}},
        {"escape sequences between plain text", QStringLiteral("PID|a\\T\\b\\S\\c\\.br\\d"), {"0=PID", "1=a&b^cd"}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.fault);
        Parse p({kMsh, c.line});
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.tree.topLevelCount(), 2);
        EXPECT_EQ(leaves(p.segment(1)), c.leaves);
    }
}

TEST(THLMessage, DelimitersOutsideAsciiWork) {
    // The header's field separator is a non-ASCII character: MSH-1 shows it and MSH-2 holds the
    // encoding characters. The ^ in MSH-3 still splits components because it is this header's
    // component separator.
    Parse p({QString::fromUtf8("MSH\xc2\xa6^~\\&\xc2\xa6" "A^B"), QString::fromUtf8("PID\xc2\xa6" "1\xc2\xa6X^Y~Z")});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(leaves(p.segment(0)), QStringList({"0=MSH", QString::fromUtf8("1=\xc2\xa6"), "2=^~\\&", "3/3.1=A", "3/3.2=B"}));
    EXPECT_EQ(leaves(p.segment(1)), QStringList({"0=PID", "1=1", "2/2.1=X", "2/2.2=Y", "2(1)=Z"}));

    // Texts long enough to be scanned several characters at a time, with a field and a component
    // separator outside ASCII.
    const QString field = QString::fromUtf8("\xc2\xa6");
    const QString component = QString::fromUtf8("\xc2\xa7");
    for (int length = 1; length <= 20; ++length) {
        SCOPED_TRACE(length);
        const QString text(length, u'x');
        // The component separator is also replaced by a non-ASCII character, and each length moves
        // both separators to new offsets in the line.
        Parse q({QStringLiteral("MSH") + field + component + QStringLiteral("~\\&") + field + u'A',
                 QStringLiteral("PID") + field + text + component + text + field + text});
        ASSERT_TRUE(q.ok);
        EXPECT_EQ(leaves(q.segment(1)), QStringList({"0=PID", "1/1.1=" + text, "1/1.2=" + text, "2=" + text}));
    }
}

TEST(THLMessage, EscapedValuesKeepTheirRawText) {
    Parse p({kMsh, QStringLiteral("PID|A\\F\\B^C")});
    const TCapResults* first = valueAt(p.segment(1), QStringLiteral("1.1"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Value(), QStringLiteral("A|B"));
    EXPECT_EQ(first->RawValue(), QStringLiteral("A\\F\\B"));
    EXPECT_EQ(valueAt(p.segment(1), QStringLiteral("1.2"))->Value(), QStringLiteral("C"));
    EXPECT_TRUE(p.findings().isEmpty()) << p.findings().join(u'\n').toStdString();
}

TEST(THLMessage, MshFieldsFollowTheStandardNumbering) {
    Parse p({kMsh});
    ASSERT_TRUE(p.ok);
    const QvTreeNode* msh = p.segment(0);
    // MSH-1 is the field separator itself, so the first field after it is MSH-2. APP^FAC is MSH-3,
    // one more than its index in a split on |.
    EXPECT_EQ(leaves(msh).mid(0, 5),
              QStringList({"0=MSH", "1=|", "2=^~\\&", "3/3.1=APP", "3/3.2=FAC"}));
    const TCapResults* separator = valueAt(msh, QStringLiteral("1"));
    EXPECT_EQ(separator->DisplayText(), QStringLiteral("|"));
    EXPECT_TRUE(separator->Value().isEmpty());  // the separator record holds only its display text
    const TCapResults* encoding = valueAt(msh, QStringLiteral("2"));
    EXPECT_EQ(encoding->Value(), QStringLiteral("^~\\&"));
    EXPECT_EQ(encoding->RawValue(), QStringLiteral("\\S\\\\R\\\\E\\\\T\\"));
    // SendApp joins MSH-3's two components as second (first).
    EXPECT_EQ(p.msg.SendApp, QStringLiteral("FAC (APP)"));
    EXPECT_TRUE(p.findings().isEmpty()) << p.findings().join(u'\n').toStdString();
}

TEST(THLMessage, LaterHeaderSegmentsAreProtectedToo) {
    Parse p({QStringLiteral("FHS|^~\\&|A"), QStringLiteral("BHS|^~\\&|B^C"), kMsh});
    ASSERT_EQ(p.tree.topLevelCount(), 3);
    EXPECT_EQ(leaves(p.segment(1)), QStringList({"0=BHS", "1=|", "2=^~\\&", "3/3.1=B", "3/3.2=C"}));
    // msg.Lines keeps BHS-2 written as escape sequences, while the tree's leaf for it shows the
    // characters themselves.
    EXPECT_EQ(p.msg.Lines.at(1), QStringLiteral("BHS|\\S\\\\R\\\\E\\\\T\\|B^C"));
    EXPECT_TRUE(p.findings().isEmpty()) << p.findings().join(u'\n').toStdString();
}

TEST(THLMessage, NodesCarryImagesAndRecords) {
    Parse p({kMsh, QStringLiteral("PID|A~B|X^Y&Z|")});
    const QvTreeNode* pid = p.segment(1);
    EXPECT_EQ(pid->text(), QStringLiteral("PID"));
    // Image and selected indexes go by level: segment 0 and 4, field 1 and 6, component 2 and 7,
    // subcomponent 3 and 8, value 4 and 4, empty value 9 and 9.
    EXPECT_EQ(pid->imageIndex(), 0);
    EXPECT_EQ(pid->selectedIndex(), 4);

    const QvTreeNode* first = levelNode(pid, QStringLiteral("1"));
    const QvTreeNode* repeat = levelNode(pid, QStringLiteral("1(1)"));
    // levelNode finds 1 before 1(1) because the repetition follows the field in preorder.
    ASSERT_TRUE(first && repeat);
    EXPECT_EQ(first->imageIndex(), 1);
    EXPECT_EQ(first->selectedIndex(), 6);
    // State index 3 marks a repetition after the first; the first occurrence has -1.
    EXPECT_EQ(first->stateIndex(), -1);
    EXPECT_EQ(repeat->stateIndex(), 3);
    EXPECT_FALSE(recordOf(first)->IsRepetition);
    EXPECT_EQ(recordOf(first)->FieldNumber(), QStringLiteral("1"));
    EXPECT_TRUE(recordOf(repeat)->IsRepetition);
    EXPECT_EQ(recordOf(repeat)->RepetitionNumber, 1);
    // A repetition keeps its field's number 1 and adds RepetitionNumber 1.
    EXPECT_EQ(recordOf(repeat)->FieldNumber(), QStringLiteral("1"));
    EXPECT_EQ(recordOf(repeat)->Value(), QStringLiteral("B"));

    // A level node holds a copy of its first value's record.
    const QvTreeNode* field2 = levelNode(pid, QStringLiteral("2"));
    // Field 2 reads X, the first value of its first component, and component 2.2 reads Y, the
    // first value below it.
    EXPECT_EQ(recordOf(field2)->Value(), QStringLiteral("X"));
    const QvTreeNode* component = levelNode(pid, QStringLiteral("2.2"));
    EXPECT_EQ(component->imageIndex(), 2);
    EXPECT_EQ(component->selectedIndex(), 7);
    EXPECT_EQ(recordOf(component)->Value(), QStringLiteral("Y"));
    // Only field records carry a FieldNumber; a component's is empty.
    EXPECT_TRUE(recordOf(component)->FieldNumber().isEmpty());
    const QvTreeNode* sub = levelNode(pid, QStringLiteral("2.2.2"));
    EXPECT_EQ(sub->imageIndex(), 3);
    EXPECT_EQ(sub->selectedIndex(), 8);

    const QvTreeNode* value = sub->child(0);
    EXPECT_EQ(value->text(), QStringLiteral("Z"));
    EXPECT_EQ(value->imageIndex(), 4);
    EXPECT_EQ(value->selectedIndex(), 4);
    // Field 3 is the empty field that the trailing | opens. Its value node has image 9 both ways.
    const QvTreeNode* empty = levelNode(pid, QStringLiteral("3"))->child(0);
    EXPECT_EQ(empty->imageIndex(), 9);
    EXPECT_EQ(empty->selectedIndex(), 9);
    EXPECT_TRUE(p.tree.ownsData());
}

// Labels are made once and shared between trees, yet a component's label is its field's text
// as it stands when the label is first read, whatever that text is.
TEST(THLMessage, ComponentLabelsFollowTheirFieldsText) {
    const QString longText(60, u'F');
    const struct {
        QString fieldText;  // empty: left as parsed
        QString first, second;
    } cases[] = {
        {QString(), QStringLiteral("2.1"), QStringLiteral("2.2")},
        {QStringLiteral("X"), QStringLiteral("X.1"), QStringLiteral("X.2")},
        {longText, longText + QStringLiteral(".1"), longText + QStringLiteral(".2")},
        {QString(), QStringLiteral("2.1"), QStringLiteral("2.2")},  // after the others: nothing kept from them
        {QStringLiteral("2(1)"), QStringLiteral("2(1).1"), QStringLiteral("2(1).2")},
    };
    for (const auto& c : cases) {
        Parse p({kMsh, QStringLiteral("PID|A|B^C&D")});
        QvTreeNode* field = const_cast<QvTreeNode*>(levelNode(p.segment(1), QStringLiteral("2")));
        ASSERT_TRUE(field);
        // The field's text is changed before any child is read. The rows with an empty text keep
        // the parsed 2, and the fourth row shows nothing carried over from the rows before it.
        if (!c.fieldText.isEmpty())
            field->setText(c.fieldText);
        EXPECT_EQ(field->child(0)->text(), c.first) << c.fieldText.toStdString();
        EXPECT_EQ(field->child(1)->text(), c.second) << c.fieldText.toStdString();
        // A subcomponent's label builds on its component's label: with X, the second subcomponent
        // of X.2 is X.2.2.
        EXPECT_EQ(field->child(1)->child(1)->text(), c.second + QStringLiteral(".2")) << c.fieldText.toStdString();
    }
}

TEST(THLMessage, LongValuesShowAMarkerButKeepTheirText) {
    const QString long81(81, u'x');
    const QString long80(80, u'y');
    Parse p({kMsh, QStringLiteral("OBX|") + long81 + u'|' + long80 + QStringLiteral("|\\E\\") + long81});
    const TCapResults* v = valueAt(p.segment(1), QStringLiteral("1"));
    // At 81 characters the display text is a marker and the tree node shows it too, while Value
    // and RawValue keep the whole text. At 80 the text is shown whole.
    EXPECT_EQ(v->DisplayText(), QStringLiteral("<max value length exceeded>"));
    EXPECT_EQ(v->Value(), long81);
    EXPECT_EQ(v->RawValue(), long81);
    EXPECT_EQ(levelNode(p.segment(1), QStringLiteral("1"))->child(0)->text(),
              QStringLiteral("<max value length exceeded>"));
    EXPECT_EQ(valueAt(p.segment(1), QStringLiteral("2"))->DisplayText(), long80);
    const TCapResults* escaped = valueAt(p.segment(1), QStringLiteral("3"));
    EXPECT_EQ(escaped->DisplayText(), QStringLiteral("<max value length exceeded>"));
    EXPECT_EQ(escaped->Value(), u'\\' + long81);
}

// ---- ignore replicates ----

TEST(THLMessage, IgnoreReplicatesChangesOnlyRepetitionsAfterComponentLists) {
    struct Case {
        const char* fault;
        QString line;
        bool ignore;
        QStringList leaves;
    };
    // With the flag, a repetition after a component list ends the segment there, dropping PID-2's
    // B. A repetition after subcomponents is added as another field 2 with no repetition number.
    // Plain repetitions are not touched.
    const std::vector<Case> cases = {
        {"components then a repetition, flag off", QStringLiteral("PID|X^Y~Z|B"), false,
         {"0=PID", "1/1.1=X", "1/1.2=Y", "1(1)=Z", "2=B"}},
        {"components then a repetition: the rest of the segment is left out", QStringLiteral("PID|X^Y~Z|B"), true,
         {"0=PID", "1/1.1=X", "1/1.2=Y"}},
        {"subcomponents then a repetition: added without numbering", QStringLiteral("PID|A|X&1^Y~Z|B"), true,
         {"0=PID", "1=A", "2/2.1/2.1.1=X", "2/2.1/2.1.2=1", "2/2.2=Y", "2=Z", "3=B"}},
        {"plain repetitions are kept", QStringLiteral("PID|A~B"), true, {"0=PID", "1=A", "1(1)=B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Parse p({kMsh, c.line}, true, c.ignore);
        EXPECT_EQ(leaves(p.segment(1)), c.leaves);
    }
    Parse p({kMsh, QStringLiteral("PID|A|X&1^Y~Z|B")}, true, true);
    // Children 0 to 2 are the name, field 1 and field 2. The extra node for Z follows at index 3
    // with field 2's text.
    const QvTreeNode* unnumbered = p.segment(1)->child(3);
    ASSERT_EQ(unnumbered->text(), QStringLiteral("2"));
    EXPECT_FALSE(recordOf(unnumbered)->IsRepetition);
    EXPECT_EQ(recordOf(unnumbered)->RepetitionNumber, 0);
    // The extra node carries neither a repetition record nor the repetition state image.
    EXPECT_EQ(unnumbered->stateIndex(), -1);
}

// ---- header ----

TEST(THLMessage, HeaderFieldsAndTheLastMsa) {
    // MSH-9 has four components, MSA appears twice and MSH-21 repeats. This shows which component,
    // which MSA and which repetition each header field takes.
    Parse p({QStringLiteral("MSH|^~\\&|SA^SAX|SF|RA|RF^RFX|20240101120000||ORU^R01^ORU_R01^X|CTRL1|P|2.5.1|||AL|NE|"
                            "USA|UNICODE UTF-8|EN^English|ISO IR87|P1~P2"),
             QStringLiteral("MSA|AA|C1"), QStringLiteral("PID|1"), QStringLiteral("MSA|AE|C2|text")});
    const THLMessage& m = p.msg;
    EXPECT_EQ(m.FieldSep, QStringLiteral("|"));
    EXPECT_EQ(m.CompSep, QStringLiteral("^"));
    EXPECT_EQ(m.RepeatSep, QStringLiteral("~"));
    EXPECT_EQ(m.EscapeChr, QStringLiteral("\\"));
    EXPECT_EQ(m.SubCompSep, QStringLiteral("&"));
    // DelimiterSet is LF, then the five delimiters, then CR.
    EXPECT_EQ(m.DelimiterSet, QStringLiteral("\n|^~\\&\r"));
    EXPECT_EQ(m.SendApp, QStringLiteral("SAX (SA)"));
    EXPECT_EQ(m.SendFac, QStringLiteral("SF"));
    EXPECT_EQ(m.RecApp, QStringLiteral("RA"));
    EXPECT_EQ(m.RecFac, QStringLiteral("RFX (RF)"));
    EXPECT_EQ(m.MsgDT, QStringLiteral("20240101120000"));
    EXPECT_EQ(m.MT, QStringLiteral("ORU"));
    EXPECT_EQ(m.ET, QStringLiteral("R01"));
    // MS takes everything after the event: the third and fourth components with their separator.
    EXPECT_EQ(m.MS, QStringLiteral("ORU_R01^X"));
    EXPECT_EQ(m.ControlID, QStringLiteral("CTRL1"));
    EXPECT_EQ(m.Ver, QStringLiteral("2.5.1"));
    EXPECT_EQ(m.AcceptAck, QStringLiteral("AL"));
    EXPECT_EQ(m.AppAck, QStringLiteral("NE"));
    EXPECT_EQ(m.Country, QStringLiteral("USA"));
    EXPECT_EQ(m.Charset, QStringLiteral("UNICODE UTF-8"));
    // Lang reads MSH-19 as second (first), like SendApp.
    EXPECT_EQ(m.Lang, QStringLiteral("English (EN)"));
    EXPECT_EQ(m.AltCharsetScheme, QStringLiteral("ISO IR87"));
    // ProfileIDs joins MSH-21's repetitions with commas, and ProfileID is the first of them.
    EXPECT_EQ(m.ProfileIDs, QStringLiteral("P1,P2"));
    EXPECT_EQ(m.ProfileID, QStringLiteral("P1"));
    // The later MSA wins: its AE and C2 replace the first MSA's values.
    EXPECT_EQ(m.MSAAckCode, QStringLiteral("AE"));
    EXPECT_EQ(m.MSAControlID, QStringLiteral("C2"));
    EXPECT_EQ(m.SimpleMsgStruct, QStringLiteral("MSH,MSA,PID,MSA"));
}

TEST(THLMessage, ShortHeadersLeaveLaterFieldsEmpty) {
    // The header ends at MSH-9 with only a type, and MSA has no fields, so ET, MS and the later
    // header values read as empty. With one component, SendApp is plain A.
    Parse p({QStringLiteral("MSH|^~\\&|A||||||ADT"), QStringLiteral("MSA")});
    EXPECT_EQ(p.msg.SendApp, QStringLiteral("A"));
    EXPECT_EQ(p.msg.MT, QStringLiteral("ADT"));
    EXPECT_TRUE(p.msg.ET.isEmpty());
    EXPECT_TRUE(p.msg.MS.isEmpty());
    EXPECT_TRUE(p.msg.ControlID.isEmpty());
    EXPECT_TRUE(p.msg.ProfileIDs.isEmpty());
    EXPECT_TRUE(p.msg.MSAAckCode.isEmpty());
}

TEST(THLMessage, UnusableFirstLinesAreRefused) {
    struct Case {
        const char* fault;
        QStringList lines;
        QString message;
    };
    const QString tooShort = QStringLiteral("Encoding characters must follow the Field Separator in MSH");
    const std::vector<Case> cases = {
        {"first line of 7 characters", {QStringLiteral("MSH|^~\\"), QStringLiteral("PID|1")}, tooShort},
        {"7 characters once trimmed", {QStringLiteral("  MSH|^~\\ \t")}, tooShort},
        {"no lines at all", {}, tooShort},
        {"only blank lines", {QStringLiteral("  "), QString()}, tooShort},
        {"component and repetition separators alike", {QStringLiteral("MSH|^^\\&|A")},
         QStringLiteral("Field separator and encoding characters must be unique: \t\t\n|^^\\&\r")},
        {"field separator repeated as an encoding character", {QStringLiteral("MSH|^~\\||A")},
         QStringLiteral("Field separator and encoding characters must be unique: \t\t\n|^~\\|\r")},
    };
    // Lines are trimmed before the length check, and no lines or only blank ones count as too
    // short. The uniqueness message ends with two tabs and the delimiter set read from the line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A quiet parse puts the message into the findings under Initialization=Error and tells
        // the prompter nothing.
        Parse quiet(c.lines, true);
        EXPECT_FALSE(quiet.ok);
        EXPECT_TRUE(quiet.msg.Lines.isEmpty());
        // Nothing of the refused message is kept: no lines, no tree nodes and no structure.
        EXPECT_TRUE(quiet.tree.isEmpty());
        EXPECT_TRUE(quiet.msg.SimpleMsgStruct.isEmpty());
        EXPECT_EQ(quiet.findings(), QStringList({QStringLiteral("Initialization=Error: ") + c.message}));
        EXPECT_TRUE(quiet.prompter.events().isEmpty());

        // A shown parse does the opposite: one beep and the bare message, and no finding.
        Parse shown(c.lines, false);
        EXPECT_FALSE(shown.ok);
        EXPECT_TRUE(shown.findings().isEmpty());
        EXPECT_EQ(shown.prompter.beeps(), 1);
        EXPECT_EQ(shown.prompter.messages(), QStringList({c.message}));
    }
}

// ---- findings ----

TEST(THLMessage, IllegalEscapesAndCharactersBecomeParseFindings) {
    Parse p({kMsh, QStringLiteral("PID|A\\Q\\B|\\.br\\\\X20\\\\C00E9\\\\.sp+2\\"), QString::fromUtf8("NTE|A\xc3\xa9")});
    EXPECT_EQ(p.findings(),
              QStringList({
                  "PARSE=Error: Illegal Escape Sequence(\\) detected in PID at offset 5(context= |A\\Q\\",
                  "PARSE=Error: Illegal Escape Sequence(\\) detected in PID at offset 7(context= \\Q\\B|",
                  QString::fromUtf8("PARSE=Error: Illegal Character(\xc3\xa9,#233) detected in NTEat offset 5(context= |A\xc3\xa9"),
              }));
    // An illegal sequence stays in the value as written, as in the raw text.
    EXPECT_EQ(valueAt(p.segment(1), QStringLiteral("1"))->Value(), QStringLiteral("A\\Q\\B"));
    EXPECT_EQ(valueAt(p.segment(1), QStringLiteral("1"))->RawValue(), QStringLiteral("A\\Q\\B"));
}

TEST(THLMessage, EscapeCheckKnowsHexadecimalData) {
    struct Case {
        const char* fault;
        QString line;
        QStringList findings;
    };
    const std::vector<Case> cases = {
        {"line breaks as hexadecimal data reported illegal", QStringLiteral("NTE|1||one\\X0D\\\\X0A\\two"), {}},
        {"lower-case hexadecimal digits reported illegal", QStringLiteral("NTE|1||one\\X0d0a\\two"), {}},
        {"an odd number of hexadecimal digits taken for valid", QStringLiteral("NTE|1||a\\X123\\b"),
         {"PARSE=Error: Illegal Escape Sequence(\\) detected in NTE at offset 8(context= |a\\X1",
          "PARSE=Error: Illegal Escape Sequence(\\) detected in NTE at offset 13(context= 23\\b"}},
    };
    // Both hexadecimal rows must give no findings: paired digits in upper or lower case are valid.
    // In a\X123\b the odd digit count makes both escape characters findings, at offsets 8 and 13.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Parse p({kMsh, c.line});
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.findings(), c.findings);
    }
}

// MSH-18 naming UTF-8 (in its first repetition) makes letters beyond ASCII legal; control
// characters and the replacement character of bytes that were no UTF-8 stay illegal.
TEST(THLMessage, AUtf8MessageHasLettersBeyondAscii) {
    const QString line = QString::fromUtf8("NTE|Jos\xc3\xa9\x7f\xc2\x85\xef\xbf\xbd");
    struct Case {
        const char* fault;
        QString charset;
        int findings;
    } cases[] = {
        {"UTF-8 named in MSH-18", QStringLiteral("UNICODE UTF-8"), 3},
        {"UTF-8 named in lower case", QStringLiteral("utf8"), 3},
        {"UTF-8 named in a later repetition only", QStringLiteral("8859/1~UNICODE UTF-8"), 4},
        {"no MSH-18", QString(), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Six separators after kMsh's last field, MSH-12, put the charset into MSH-18.
        Parse p({kMsh + QStringLiteral("||||||") + c.charset, line});
        ASSERT_TRUE(p.ok);
        // Naming UTF-8 in the first repetition, in either spelling or case, gives one finding
        // fewer. Naming it only in a later repetition counts the same as not naming it.
        EXPECT_EQ(p.findings().size(), c.findings) << p.findings().join('|').toStdString();
        // The replacement character is reported last in every case.
        EXPECT_TRUE(p.findings().last().startsWith(QString::fromUtf8("PARSE=Error: Illegal Character(\xef\xbf\xbd,#65533)")));
    }
}

TEST(THLMessage, CharactersOutsideTheBmpAreOneFinding) {
    Parse p({kMsh, QString::fromUtf8("NTE|\xf0\x9f\x98\x80")});
    // The character takes two UTF-16 units but gives one finding, with its full code point and the
    // whole character in the context.
    EXPECT_EQ(p.findings(), QStringList({QString::fromUtf8(
                                "PARSE=Error: Illegal Character(\xf0\x9f\x98\x80,#128512) detected in NTEat offset "
                                "4(context= E|\xf0\x9f\x98\x80")}));
}

// A letter as the escape character matches its other cases too; the lines are looked at once
// before they are checked, and that look must not miss them.
TEST(THLMessage, AnEscapeLetterIsFoundInEveryCase) {
    struct Case {
        const char* fault;
        QChar escape;
        QString line;
        QStringList findings;  // those of the NTE line
    };
    // Each row puts the escape letter into the NTE line in another case, and the finding shows the
    // form found. With escape K, the kelvin sign is also an illegal character, which gives a
    // second finding at the same offset.
    const QChar kelvin(0x212A);
    const std::vector<Case> cases = {
        {"the other ASCII case missed", u'Q', QStringLiteral("NTE|aqb"),
         {"PARSE=Error: Illegal Escape Sequence(q) detected in NTE at offset 5(context= |aqb"}},
        {"a case beyond ASCII of an ASCII letter missed", u'K', QStringLiteral("NTE|a") + kelvin + u'b',
         {QStringLiteral("PARSE=Error: Illegal Escape Sequence(") + kelvin +
              QStringLiteral(") detected in NTE at offset 5(context= |a") + kelvin + u'b',
          QStringLiteral("PARSE=Error: Illegal Character(") + kelvin +
              QStringLiteral(",#8490) detected in NTEat offset 5(context= |a") + kelvin + u'b'}},
        {"an ASCII case of a letter beyond ASCII missed", kelvin, QStringLiteral("NTE|aKb"),
         {"PARSE=Error: Illegal Escape Sequence(K) detected in NTE at offset 5(context= |aKb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Parse p({QStringLiteral("MSH|^~") + c.escape + QStringLiteral("&|A"), c.line});
        ASSERT_TRUE(p.ok);
        // The filter keeps only the NTE findings, the illegal character finding included.
        EXPECT_EQ(p.findings().filter(QStringLiteral(" NTE")), c.findings);
    }
}

TEST(THLMessage, UnmatchedEscapeLeavesTheValueEmptyAndGoesOn) {
    const QString line = QStringLiteral("PID|A\\X7C^B|C");
    const QString finding = QStringLiteral("Unmatched escape sequence at - A\\X7C^");
    Parse quiet({kMsh, line});
    ASSERT_TRUE(quiet.ok);
    // The escape opened by \X7C does not close before ^, so component 1.1 is left empty and the
    // parse goes on with B and C.
    EXPECT_EQ(leaves(quiet.segment(1)), QStringList({"0=PID", "1/1.1=", "1/1.2=B", "2=C"}));
    // The escape check of the line runs before its values are read.
    EXPECT_EQ(quiet.findings(),
              QStringList({"PARSE=Error: Illegal Escape Sequence(\\) detected in PID at offset 5(context= |A\\X7",
                           QStringLiteral("Unmatched ESCAPE SEQUENCE=Error: ") + finding}));
    EXPECT_TRUE(quiet.prompter.events().isEmpty());

    Parse shown({kMsh, line}, false);
    EXPECT_EQ(shown.prompter.beeps(), 1);
    // Shown, the same problem gives one beep and one message, with a note appended after two CRs
    // and a tab.
    EXPECT_EQ(shown.prompter.messages(), QStringList({finding + QStringLiteral("\r\r\t Parse will not be accurate")}));
}

TEST(THLMessage, FindingsOfOneLineAreCapped) {
    // Every character illegal: one finding each would be millions for a large line.
    QString line = QStringLiteral("NTE|");
    for (int i = 0; i < 5000; ++i)
        line += QChar(0xe9);
    Parse p({kMsh, line});
    const QStringList f = p.findings();
    // 5,000 illegal characters give 1,000 findings plus one summary line for the other 4,000.
    ASSERT_EQ(f.size(), 1001);
    EXPECT_EQ(f.last(),
              QStringLiteral("PARSE=Error: Illegal Characters detected in NTE beyond the first 1000 not listed: 4000 more"));
}

// The escape check, written out for speed, finds exactly what the pattern finds.
TEST(THLMessage, EscapeSequenceScanAgreesWithThePattern) {
    const QString body = QStringLiteral(
        "([fsterhn]|X([0-9A-F]{2})+|Z[0-9]*|C[0-9A-F]{4}|M[0-9A-F]{4}([0-9A-F]{2})?|"
        "[.](sp([+-]\\d+)*|br|fi|nf|in([+-]\\d+)|ti[+-]\\d+|sk([+-]\\d+)|ce))");
    // The alphabet mixes escape letters in both cases, digits, signs, | and some non-ASCII
    // letters. The escape character is added three more times so that it turns up often.
    const QString alphabet = QString::fromUtf8("XxZzCcMmAaFf.sSpPkKbrinteHNTRE019+-,|\xc5\xbf\xe2\x84\xaa\xc4\xb0");
    // A fixed seed gives the same 28,000 texts on every run, so a failing text can be found again.
    std::mt19937 random(7);
    for (QChar e : {QChar(u'\\'), QChar(u'!'), QChar(u'1'), QChar(u'.'), QChar(u','), QChar(u's'), QChar(u'X')}) {
        SCOPED_TRACE(QString(e).toStdString());
        // A letter or digit goes into the pattern as it is; any other escape character is quoted
        // with a backslash.
        const QString quoted = e.isLetterOrNumber() ? QString(e) : QStringLiteral("\\") + e;
        QvRegex regex;
        ASSERT_TRUE(regex.compile(quoted + body + quoted, true)) << regex.errorString().toStdString();
        const QString letters = alphabet + e + e + e;
        for (int n = 0; n < 4000; ++n) {
            QString text;
            // Texts have 0 to 13 characters.
            const int length = int(random() % 14);
            for (int i = 0; i < length; ++i)
                text += letters.at(qsizetype(random() % quint32(letters.size())));
            // The scan must leave exactly the text the regex leaves after it removes every match.
            ASSERT_EQ(QvMessageText::removeValidEscapeSequences(text, e), regex.removeAll(text)) << text.toStdString();
        }
    }
}

// ---- structure strings ----

TEST(THLMessage, ConsolidateStructureFoldsRepeatedRuns) {
    struct Case {
        QString simple, consolidated;
    };
    // A run that repeats back to back is written once in braces, nested where a run holds one:
    // OBR,OBX,OBX twice reads {OBR,{OBX}}. The run of eleven names is folded, the run of twelve is
    // left as written, and empty names fold like any other.
    const std::vector<Case> cases = {
        {"MSH,PID,NK1,NK1,NK1,PV1", "MSH,PID,{NK1},PV1"},
        {"MSH,PID,OBR,OBX,OBX,OBR,OBX,OBX", "MSH,PID,{OBR,{OBX}}"},
        {"MSH,A,B,A,B,A,B,C", "MSH,{A,B},C"},
        {"MSH,A,A,B,A,A,B", "MSH,{{A},B}"},
        {"MSH,A,A,B,B", "MSH,{A},{B}"},
        {"MSH,AB,A,A", "MSH,AB,{A}"},
        // Short names are compared as numbers: longer and empty names must still compare whole.
        {"MSH,ZABC,ZABD", "MSH,ZABC,ZABD"},
        {"MSH,ZABC,ZABD,ZABC,ZABD", "MSH,{ZABC,ZABD}"},
        {"MSH,,,A,", "MSH,{},A,"},
        {"MSH,A,B,C,D,E,F,G,H,I,J,K,A,B,C,D,E,F,G,H,I,J,K", "MSH,{A,B,C,D,E,F,G,H,I,J,K}"},
        {"MSH,A,B,C,D,E,F,G,H,I,J,K,L,A,B,C,D,E,F,G,H,I,J,K,L", "MSH,A,B,C,D,E,F,G,H,I,J,K,L,A,B,C,D,E,F,G,H,I,J,K,L"},
        {"MSH", "MSH"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(THLMessage::ConsolidateStructure(c.simple), c.consolidated) << c.simple.toStdString();
}

TEST(THLMessage, StructureStringsAndTheChoice) {
    Parse p({kMsh, QStringLiteral("PID|1"), QStringLiteral("NK1|1"), QStringLiteral("NK1|2"), QStringLiteral("PV1|1")});
    EXPECT_EQ(p.msg.SimpleMsgStruct, QStringLiteral("MSH,PID,NK1,NK1,PV1"));
    EXPECT_EQ(p.msg.ConsMsgStruct, QStringLiteral("MSH,PID,{NK1},PV1"));
    EXPECT_EQ(p.msg.Structure, p.msg.ConsMsgStruct);
    // SelectStructure returns the flag it is given here: false picks the simple string, and true
    // picks the consolidated one that the parse chose first.
    EXPECT_FALSE(p.msg.SelectStructure(false));
    EXPECT_EQ(p.msg.Structure, p.msg.SimpleMsgStruct);
    EXPECT_TRUE(p.msg.SelectStructure(true));
    EXPECT_EQ(p.msg.Structure, p.msg.ConsMsgStruct);
}

TEST(THLMessage, TMapBitsRow) {
    // A row of n bits prints as n characters, each 0 or 1, bit 0 first.
    TMapBits a(4), b(6);
    EXPECT_EQ(a.text(), QByteArray("0000"));
    EXPECT_FALSE(a.any());
    a.set(1);
    a.set(9);  // outside the row: ignored
    EXPECT_TRUE(a.test(1));
    EXPECT_FALSE(a.test(9));
    b.set(3);
    b.set(5);
    // orMerge keeps a's four bits. b's bit 3 is taken and its bit 5, beyond a, is dropped, which
    // with bit 1 gives 0101.
    a.orMerge(b);
    EXPECT_EQ(a.text(), QByteArray("0101"));
    a.clear(1);
    a.clear(3);
    EXPECT_FALSE(a.any());
}

// ---- small services ----

TEST(THLMessage, EscapeTextsUseTheMessageDelimiters) {
    QvEngineContext context;
    QvEngineContextScope scope(context);
    // The delimiters are reset to the defaults first, so the later check of the field separator
    // reflects only this test's calls.
    CurrentDelimiters() = QvDelimiterSet::defaults();
    THLMessage m;
    m.InputLines = QStringList{QStringLiteral("MSH#$*!%#A")};
    QString message;
    // ReadHeader takes #, $, *, ! and % from the line as the field, component, repetition, escape
    // and subcomponent delimiters.
    ASSERT_TRUE(m.ReadHeader(message));
    EXPECT_EQ(m.DecodeEscapeCode(u"F"), QStringLiteral("#"));
    EXPECT_EQ(m.DecodeEscapeCode(u"S"), QStringLiteral("$"));
    EXPECT_EQ(m.DecodeEscapeCode(u"R"), QStringLiteral("*"));
    EXPECT_EQ(m.DecodeEscapeCode(u"E"), QStringLiteral("!"));
    EXPECT_EQ(m.DecodeEscapeCode(u"T"), QStringLiteral("%"));
    // A code that names no delimiter, or is longer than one letter, decodes to nothing.
    EXPECT_EQ(m.DecodeEscapeCode(u"H"), QString());
    EXPECT_EQ(m.DecodeEscapeCode(u"FF"), QString());
    EXPECT_EQ(CurrentDelimiters().fieldSep, QStringLiteral("|"));  // restored after each call
    // Indexes 0 to 6 give the sequences H, N, F, S, T, R and E, each wrapped in the message's
    // escape character; any other index gives an empty text.
    const QStringList expected{"!H!", "!N!", "!F!", "!S!", "!T!", "!R!", "!E!"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(m.EscapeSequenceText(i), expected.at(i));
    EXPECT_TRUE(m.EscapeSequenceText(7).isEmpty());
    EXPECT_TRUE(m.EscapeSequenceText(-1).isEmpty());
    // The stored header line has its encoding characters written as escape sequences with the
    // message's own escape character.
    EXPECT_EQ(m.Lines.first(), QStringLiteral("MSH#!S!!R!!E!!T!#A"));
}

TEST(THLMessage, ParseModes) {
    QvValidationStats stats;
    QvWalkOptions options;
    options.Stats = &stats;
    Parse p({kMsh});
    // Mode 0 counts one validation in the stats; mode 7 throws QvError without counting.
    p.msg.Parse(0, false, options);
    EXPECT_EQ(stats.ValidatedCount(), 1);
    EXPECT_THROW(p.msg.Parse(7, false, options), QvError);
    EXPECT_EQ(stats.ValidatedCount(), 1);
    // Mode 1 builds from the document tree: without one the message has no structure.
    EXPECT_TRUE(p.msg.Parse(1, false, options));
    EXPECT_EQ(stats.ValidatedCount(), 2);
    EXPECT_TRUE(p.msg.SimpleMsgStruct.isEmpty());
}

TEST(THLMessage, TraceRowsGoToTheHook) {
    QStringList rows;
    QvEngineContext context;
    QvEngineContextScope scope(context);
    QvTree tree;
    THLMessage m;
    m.InputLines = QStringList{kMsh, QStringLiteral("PID|1^2")};
    m.ParseTree = &tree;
    m.Quiet = true;
    // rows keeps the list the hook was given last.
    m.ParseTrace = [&](const QStringList& r) { rows = r; };
    ASSERT_TRUE(m.ParseER7ToTree(false));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), QStringLiteral("Branch\tAct\t\tPos\tNode\tAtom\tVal\tEtyp\tfEtyp\tRepetit\tRep"));
    EXPECT_EQ(rows.count(QString()), 2);  // one empty row after each segment
    EXPECT_TRUE(rows.filter(QStringLiteral("SetVal")).size() >= 4);
}

TEST(THLMessage, ParseWithoutATreeStillReportsAndDerives) {
    QvEngineContext context;
    QvEngineContextScope scope(context);
    THLMessage m;
    // No ParseTree is set. The two PID lines still fold into {PID}, and the non-ASCII character in
    // the first one still gives one finding.
    m.InputLines = QStringList{kMsh, QString::fromUtf8("PID|\xc3\xa9"), QStringLiteral("PID|2")};
    m.Quiet = true;
    ASSERT_TRUE(m.ParseER7ToTree(false));
    EXPECT_EQ(m.ConsMsgStruct, QStringLiteral("MSH,{PID}"));
    EXPECT_EQ(context.DiscrepancyList.size(), 1);
}

// ---- ER7 paths ----

TEST(THLMessage, Er7PathsAndPositions) {
    QvEngineContext context;
    QvEngineContextScope scope(context);
    CurrentDelimiters() = QvDelimiterSet::defaults();
    struct Case {
        QString partial, path;
    };
    const std::vector<Case> cases = {
        {"PID|1||A~B^C", "PID.3(1).2"},  {"MSH|^~\\&|A^B", "MSH.3.2"}, {"MSH|^~", "MSH.2"},
        {"MSH|^~\\&", "MSH.2"},         {"PID", "PID"},                {"PID|A&B", "PID.1.1.2"},
        {"PID|A^B&C&D", "PID.1.2.3"},   {"BHS|^~\\&|x~y", "BHS.3(1)"}, {"PID|A~B|", "PID.2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Er7PathAtPosition(c.partial), c.path) << c.partial.toStdString();

    // For MSH, field 1 is the separator at index 3 and field 2 starts at index 4. Positions are
    // 0-based indexes of an element's first character.
    EXPECT_EQ(Er7PositionOfPath(QStringLiteral("MSH|^~\\&|A"), QStringLiteral("1")), 3);
    EXPECT_EQ(Er7PositionOfPath(QStringLiteral("MSH|^~\\&|A"), QStringLiteral("2")), 4);
    // A field past the line's end, field 0, a non-number, a path with the segment name and a
    // component 0 all give 0.
    EXPECT_EQ(Er7PositionOfPath(QStringLiteral("PID|1|2"), QStringLiteral("9")), 0);
    EXPECT_EQ(Er7PositionOfPath(QStringLiteral("PID|1|2"), QStringLiteral("0")), 0);
    EXPECT_EQ(Er7PositionOfPath(QStringLiteral("PID|1|2"), QStringLiteral("x")), 0);
    EXPECT_EQ(Er7PositionOfPath(QStringLiteral("PID|1|2"), QStringLiteral("PID.2")), 0);
    EXPECT_EQ(Er7PositionOfPath(QStringLiteral("PID|1|2"), QStringLiteral("2.0")), 0);

    // Every position just after a delimiter gives a path that leads back to it.
    for (const QString& line : {QStringLiteral("PID|1||A~B^C&D&E^F~G|H"), QStringLiteral("MSH|^~\\&|APP^FAC|X~Y&Z|"),
                               QStringLiteral("OBX|1|CE|a^b&c~d^e&f&g||")}) {
        const bool header = line.startsWith(QLatin1String("MSH"));
        for (int p = 1; p <= line.size(); ++p) {
            // Only positions just after |, ^, ~ or & are tried. In MSH, positions up to 8 are
            // skipped because they fall inside MSH-1 and MSH-2.
            if (!QStringLiteral("|^~&").contains(line.at(p - 1)) || (header && p <= 8))
                continue;
            const QString path = Er7PathAtPosition(line.left(p));
            // The path loses its segment name because Er7PositionOfPath takes only the field and
            // lower numbers.
            const QString withoutName = path.mid(path.indexOf(u'.') + 1);
            // Example: in PID|1||A~B^C&D&E^F~G|H the | at index 6 makes p 7 and the path PID.3, so
            // field 3 must start at 7.
            EXPECT_EQ(Er7PositionOfPath(line, withoutName), p) << line.left(p).toStdString() << " " << path.toStdString();
        }
    }
}

// ---- raw text ----

TEST(THLMessage, MessageTextSplitsAtEveryLineEnd) {
    struct Case {
        const char* fault;
        QByteArray bytes;
        QStringList lines;
    };
    const QString msh = QStringLiteral("MSH|^~\\&|A");
    const std::vector<Case> cases = {
        {"CR", "MSH|^~\\&|A\rPID|1\r", {msh, "PID|1"}},
        {"LF", "MSH|^~\\&|A\nPID|1\n", {msh, "PID|1"}},
        {"CR LF", "MSH|^~\\&|A\r\nPID|1\r\n", {msh, "PID|1"}},
        {"no final line end", "MSH|^~\\&|A\r\nPID|1", {msh, "PID|1"}},
        {"byte-order mark", "\xef\xbb\xbfMSH|^~\\&|A\rPID|1", {msh, "PID|1"}},
        {"trailing blank lines", "MSH|^~\\&|A\r\nPID|1\r\n\r\n  \r\n\n", {msh, "PID|1"}},
        {"blank line between messages kept", "MSH|^~\\&|A\r\rMSH|^~\\&|A\r", {msh, "", msh}},
        // CR and LF are each looked for once past the last line end: mixed ends must not be missed.
        {"each kind of line end in one text", "MSH|^~\\&|A\nB\rC\r\nD\n\rE", {msh, "B", "C", "D", "", "E"}},
        {"each kind of line end in UTF-8 text", "MSH|^~\\&|A|||||||||||||||UNICODE UTF-8\nB\rC\r\nD\n\rE",
         {"MSH|^~\\&|A|||||||||||||||UNICODE UTF-8", "B", "C", "D", "", "E"}},
        {"Latin-1 by default", "MSH|^~\\&|A\rPID|\xe9", {msh, QString::fromUtf8("PID|\xc3\xa9")}},
        {"UTF-8 named in MSH-18",
         "MSH|^~\\&|A|||||||||||||||UNICODE UTF-8\rPID|\xc3\xa9",
         {"MSH|^~\\&|A|||||||||||||||UNICODE UTF-8", QString::fromUtf8("PID|\xc3\xa9")}},
        {"invalid UTF-8 gives replacement characters",
         "MSH|^~\\&|A|||||||||||||||UNICODE UTF-8\rPID|\xff\xc3",
         {"MSH|^~\\&|A|||||||||||||||UNICODE UTF-8", QStringLiteral("PID|") + QChar(0xfffd) + QChar(0xfffd)}},
        {"UTF-8 only as an alternative stays Latin-1",
         "MSH|^~\\&|A|||||||||||||||8859/1~UNICODE UTF-8\rPID|\xc3\xa9",
         {"MSH|^~\\&|A|||||||||||||||8859/1~UNICODE UTF-8", QString::fromUtf8("PID|\xc3\x83\xc2\xa9")}},
        {"empty", "", {}},
    };
    // LF followed by CR counts as two line ends with an empty line between, while CR LF is one. A
    // BOM is dropped, trailing blank lines (including whitespace-only ones) go, and a blank line
    // inside the text stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Bytes are read as Latin-1 unless MSH-18's first repetition names UTF-8. In that case
        // each bad byte becomes one replacement character.
        EXPECT_EQ(QvMessageText::split(c.bytes), c.lines);
    }
}

TEST(THLMessage, LineEndsDoNotChangeTheTree) {
    QStringList reference;
    for (const QByteArray& end : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
        // Each pass uses another line end, with a BOM in front and two blank lines after.
        QByteArray bytes = "\xef\xbb\xbfMSH|^~\\&|A|B" + end + "PID|1||X^Y" + end + "OBX|1|ST|Z" + end + end + end;
        Parse p(QvMessageText::split(bytes));
        ASSERT_TRUE(p.ok);
        QStringList all;
        for (int i = 0; i < p.tree.topLevelCount(); ++i)
            all << leaves(p.segment(i));
        // The first pass's leaves become the reference that the later passes must equal.
        if (reference.isEmpty())
            reference = all;
        EXPECT_EQ(all, reference);
        EXPECT_EQ(p.msg.SimpleMsgStruct, QStringLiteral("MSH,PID,OBX"));
        EXPECT_TRUE(p.findings().isEmpty()) << p.findings().join(u'\n').toStdString();
    }
}

// Long texts are scanned a block of characters at a time: a delimiter is found at every place
// in or after the first block, and the character after the block still counts.
TEST(THLMessage, ADelimiterEndsALongTextWhereverItStands) {
    struct Case {
        const char* fault;
        QString delimiter;
        QStringList leaves;  // %1 the text before the delimiter
    };
    const std::vector<Case> cases = {
        {"a field separator missed", QStringLiteral("|"), {"0=NTE", "1=%1", "2=y"}},
        {"a component separator missed", QStringLiteral("^"), {"0=NTE", "1/1.1=%1", "1/1.2=y"}},
        {"a repetition separator missed", QStringLiteral("~"), {"0=NTE", "1=%1", "1(1)=y"}},
        {"a subcomponent separator missed", QStringLiteral("&"), {"0=NTE", "1/1.1/1.1.1=%1", "1/1.1/1.1.2=y"}},
        {"an escape sequence missed", QStringLiteral("\\F\\"), {"0=NTE", "1=%1|y"}},
    };
    for (const Case& c : cases)
        for (int length = 1; length <= 50; ++length) {
            SCOPED_TRACE(std::string(c.fault) + " after " + std::to_string(length) + " characters");
            const QString text(length, u'x');
            Parse p({kMsh, QStringLiteral("NTE|") + text + c.delimiter + u'y'});
            ASSERT_TRUE(p.ok);
            QStringList expected;
            for (const QString& leaf : c.leaves)
                expected << (leaf.contains(u'%') ? leaf.arg(text) : leaf);
            EXPECT_EQ(leaves(p.segment(1)), expected);
        }
}

TEST(THLMessage, TenMegabyteBase64ValueParses) {
    const qsizetype size = 10 * 1024 * 1024;
    static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray big(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        big[i] = kBase64[(i * 7 + i / 64) % 64];
    // The value is OBX-5's fifth component, after an empty first one, application, pdf and Base64.
    // Six separators after it bring OBX-11, F.
    const QByteArray bytes = "MSH|^~\\&|A|B|C|D|20240101||ORU^R01|1|P|2.5.1\r\nPID|1\r\nOBX|1|ED|PDF^Report||^application^pdf^Base64^" +
                             big + "||||||F\r\n";
    Parse p(QvMessageText::split(bytes));
    ASSERT_TRUE(p.ok);
    const TCapResults* value = valueAt(p.segment(2), QStringLiteral("5.5"));
    ASSERT_TRUE(value);
    // Value and RawValue keep all 10,485,760 characters, while the display text is the marker.
    EXPECT_EQ(value->Value().size(), size);
    EXPECT_EQ(value->RawValue().size(), size);
    EXPECT_EQ(value->DisplayText(), QStringLiteral("<max value length exceeded>"));
    EXPECT_EQ(valueAt(p.segment(2), QStringLiteral("5.4"))->Value(), QStringLiteral("Base64"));
    EXPECT_EQ(valueAt(p.segment(2), QStringLiteral("11"))->Value(), QStringLiteral("F"));
    EXPECT_TRUE(p.findings().isEmpty());
}

// A segment of empty fields is the densest tree a message gives: two nodes and two records for
// every byte of it. Unpacked nodes and records took about 456 bytes of the tree's arena a byte.
TEST(THLMessage, ARunOfFieldSeparatorsTakesAtMost260TreeBytesEach) {
    constexpr int kFields = 100'000;
    Parse p({kMsh, QStringLiteral("PID") + QString(kFields, u'|')});
    ASSERT_TRUE(p.ok);
    // childCount is the first look below PID, so all field nodes exist when the arena is read
    // next.
    ASSERT_GE(p.segment(1)->childCount(), kFields - 1);
    EXPECT_LE(double(p.tree.arena()->reserved()) / kFields, 260.0);
}

// A segment's values are made when something first looks below it: until then a parsed run of
// field separators holds its line and one segment node, not a node and a record per value (about
// 250 tree bytes a byte when they were made at parse).
TEST(THLMessage, AParsedRunOfFieldSeparatorsTakesNoTreeBytesPerValueUntilLookedAt) {
    constexpr int kFields = 100'000;
    Parse p({kMsh, QStringLiteral("PID") + QString(kFields, u'|')});
    ASSERT_TRUE(p.ok);
    // Read before any look below PID, the arena holds under half a byte per field.
    EXPECT_LE(double(p.tree.arena()->reserved()) / kFields, 0.5);
    EXPECT_EQ(p.segment(1)->childCount(), kFields + 1);  // the name is field 0
    // The childCount call was the first look, and after it the arena passes 100 bytes per field.
    EXPECT_GT(double(p.tree.arena()->reserved()) / kFields, 100.0);
}

// Every line a trace reads at parse; without one, segments are read at their first look. Both
// trees must read alike, node for node: text, images, record.
QStringList nodeLines(const QvTree& tree) {
    QStringList out;
    tree.forEach([&out](QvTreeNode* n) {
        const TCapResults* r = recordOf(n);
        // absoluteIndex is part of each line, so the nodes must also stand at the same preorder
        // places in both trees.
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(QString::number(n->level()), n->text(), QString::number(n->imageIndex()),
                        QString::number(n->selectedIndex()), QString::number(n->stateIndex()), r->Value(),
                        r->RawValue(), r->DisplayText(), r->FieldNumber()) +
                   QStringLiteral("|%1|%2|%3|%4|%5").arg(r->Number).arg(r->RepetitionNumber).arg(r->IsRepetition).arg(int(r->NodeKind)).arg(n->absoluteIndex());
    });
    return out;
}

TEST(THLMessage, SegmentsReadAtTheirFirstLookReadAsSegmentsReadAtParse) {
    const QString longValue(100, u'x');
    // The lines cover repetitions, long values, an escaped and an illegal sequence, a mixed
    // repetition list, 5,000 empty fields, a segment name alone, and empty repetitions and
    // components.
    const QStringList lines = {kMsh,
                               QStringLiteral("PID|1||A~B^C~D&E^F||") + longValue + QStringLiteral("^") + longValue,
                               QStringLiteral("NTE|1|\\F\\ escaped, \\Q\\ illegal: read at parse"),
                               QStringLiteral("OBX|1|CE|A^B&C&D~E^F~~G|H"),
                               QStringLiteral("ZFS") + QString(5000, u'|'),
                               QStringLiteral("ZZZ"),
                               QStringLiteral("PV1||~^&~|X~Y")};
    for (const bool ignoreReplicates : {false, true}) {
        SCOPED_TRACE(ignoreReplicates);
        Parse later(lines, true, ignoreReplicates);
        // The same message again, with a trace: every segment is read at parse.
        QvEngineContext eagerContext;
        QvTree eagerTree;
        THLMessage eager;
        QStringList rows;
        eager.InputLines = lines;
        eager.ParseTree = &eagerTree;
        // Parse later still holds its scope on this thread. Findings points eager at
        // eagerContext's own list so the two sets can be compared.
        eager.Findings = &eagerContext.DiscrepancyList;
        eager.Quiet = true;
        eager.ParseTrace = [&rows](const QStringList& r) { rows = r; };
        ASSERT_TRUE(eager.ParseER7ToTree(ignoreReplicates));
        ASSERT_FALSE(rows.isEmpty());
        // ZFS's 5,000 empty fields are made at the first look below it, not at parse.
        const size_t atParse = later.tree.arena()->reserved();
        // childCount is the first look below ZFS. It brings 5,000 field nodes plus the name, and
        // the arena grows by more than 100 bytes for each.
        EXPECT_GT(later.segment(4)->childCount(), 5000);
        EXPECT_GT(later.tree.arena()->reserved(), atParse + 5000 * 100);
        // Every node is compared, including those of segments that later has not yet looked at.
        EXPECT_EQ(nodeLines(later.tree), nodeLines(eagerTree));
        EXPECT_EQ(later.tree.count(), eagerTree.count());
        EXPECT_EQ(later.findings(), eagerContext.DiscrepancyList.lines());
        EXPECT_FALSE(later.findings().isEmpty());  // NTE's illegal escape
        EXPECT_EQ(later.msg.SimpleMsgStruct, eager.SimpleMsgStruct);
    }
}

// Nodes made at the first look are parse-tree nodes like the others: a weak reference to one
// turns null when the tree is cleared, and the tree's count and preorder see them before any
// node below is visited.
TEST(THLMessage, NodesMadeAtTheFirstLookAreCountedAndLetGoWithTheTree) {
    Parse p({kMsh, QStringLiteral("PID|1|A^B"), QString(QStringLiteral("OBX")) + QString(3000, u'|')});
    ASSERT_TRUE(p.ok);
    const size_t atParse = p.tree.arena()->reserved();
    // count() is the first look below OBX: the arena grows by more than 100 bytes per field after
    // it.
    const int count = p.tree.count();
    EXPECT_GT(p.tree.arena()->reserved(), atParse + 3000 * 100);
    // Three segments; MSH: the name and 12 fields, each a node with its value, MSH-3 and MSH-9
    // with two components and their values instead; PID: the name and two fields, PID-2 with
    // two components; OBX: the name and 3,000 empty fields.
    EXPECT_EQ(count, 3 + (2 * 13 + 3 * 2) + (2 * 3 + 3) + 2 * 3001);
    QvTreeNode* last = p.tree.last();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->absoluteIndex(), count - 1);
    // The last node in preorder has index count - 1 both ways, so nodes made late are numbered
    // like the rest.
    EXPECT_EQ(p.tree.nodeAt(count - 1), last);
    // Child 2 of PID is field 2, its child 1 is component 2.2, and that component's child is the
    // value B.
    QvNodeRef ref(p.segment(1)->child(2)->child(1)->child(0));
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->text(), QStringLiteral("B"));
    p.tree.clear();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(p.tree.isEmpty());
}

// A field's empty value is made at the first look below the field, like a segment's subtree, and
// the empty values share one record: looked at down to the fields, a run of field separators is a
// field node and its record for each (190 tree bytes a byte when each field's value node was made
// with it, 259 with a value record each).
TEST(THLMessage, EmptyFieldsShareOneValueRecordMadeAtTheFirstLookBelowThem) {
    constexpr int kFields = 100'000;
    Parse p({kMsh, QStringLiteral("PID") + QString(kFields, u'|')});
    ASSERT_TRUE(p.ok);
    const QvTreeNode* pid = p.segment(1);
    ASSERT_EQ(pid->childCount(), kFields + 1);
    const size_t fieldsOnly = p.tree.arena()->reserved();
    // After childCount only the field nodes and their records exist, at most 130 bytes per field.
    EXPECT_LE(double(fieldsOnly) / kFields, 130.0);
    const TCapResults* first = recordOf(pid->child(1)->child(0));
    const QvTreeNode* value = pid->child(kFields)->child(0);
    ASSERT_TRUE(value);
    // Field 1's value and the last field's value point to one record, whose Value is null rather
    // than just empty.
    EXPECT_EQ(recordOf(value), first);
    EXPECT_TRUE(first->Value().isNull());
    EXPECT_EQ(first->NodeKind, TCapResults::Kind::Value);
    EXPECT_EQ(value->imageIndex(), 9);
    EXPECT_EQ(value->text(), QString());
    // Two segment nodes, 32 for MSH's fields as above, and two nodes for each PID child, the name
    // included.
    EXPECT_EQ(p.tree.count(), 2 + (2 * 13 + 3 * 2) + 2 * (kFields + 1));  // the name is field 0
}

TEST(THLMessage, LargeLineOfEscapesAndForeignCharactersStaysLinear) {
    // Two megabytes of escapes, valid and not, between non-ASCII characters: a scan that restarts
    // for each escape would take hours here.
    QString line = QStringLiteral("NTE|");
    // Each chunk holds a valid line break, a non-ASCII letter, an unknown \Q\, valid hex data and
    // another non-ASCII character, so every kind of scan runs over the whole line.
    const QString chunk = QStringLiteral("\\.br\\\u00e9\\Q\\\\X0D\\\u4e2d");
    while (line.size() < 2 * 1024 * 1024)
        line += chunk;
    Parse p({kMsh, line});
    ASSERT_TRUE(p.ok);
    const QStringList f = p.findings();
    // Escape findings and character findings are capped separately, 1,000 each, with one
    // not-listed line for each kind.
    EXPECT_EQ(f.filter(QStringLiteral("Illegal Escape Sequence(")).size(), 1000);
    EXPECT_EQ(f.filter(QStringLiteral("Illegal Character(")).size(), 1000);
    EXPECT_EQ(f.filter(QStringLiteral("not listed")).size(), 2);
}

TEST(THLMessage, RandomBytesNeverCrash) {
    std::mt19937 random(12345);
    // Rounds vary the input: even ones start with a valid header, every fourth also has a BOM
    // before it, and every third ignores replicates.
    for (int round = 0; round < 40; ++round) {
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        for (char& b : bytes) {
            const quint32 r = random();
            // Delimiters and line ends often enough to give many segments, fields and escapes.
            b = (r % 5 == 0) ? "|^~\\&\r\n"[(r >> 8) % 7] : char(r >> 16);
        }
        if (round % 2 == 0)
            bytes.prepend("MSH|^~\\&|");
        if (round % 4 == 0)
            bytes.prepend("\xef\xbb\xbf");
        SCOPED_TRACE(round);
        // The random bytes go through split before the parse, so the split is exercised too.
        Parse p(QvMessageText::split(bytes), true, round % 3 == 0);
        if (round % 2 == 0) {
            // Only rounds with the header must parse. Any round must either be refused with an
            // empty tree or give one top-level node per line.
            EXPECT_TRUE(p.ok);
        }
        EXPECT_EQ(p.tree.topLevelCount(), p.ok ? p.msg.Lines.size() : 0);
    }
}

// Records are views into text the tree keeps: a tree cleared and parsed again must show the new
// message only, and weak references into the old one must be null (one taken before any text of
// its node was read, one after).
TEST(THLMessage, AParseTreeClearedAndParsedAgainHoldsOnlyTheNewMessage) {
    Parse p({kMsh, QStringLiteral("PID|A\\F\\B|C^D")});
    QvNodeRef unread(p.segment(1)->child(1)->child(0));  // PID-1's value (child 0 is the name)
    QvNodeRef read(p.segment(1)->child(2)->child(1));    // PID-2.2
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(), QStringLiteral("2.2"));
    EXPECT_EQ(read->child(0)->text(), QStringLiteral("D"));
    p.tree.clear();
    EXPECT_FALSE(unread);
    EXPECT_FALSE(read);
    p.msg.InputLines = QStringList{kMsh, QStringLiteral("PV1|X\\S\\Y")};
    ASSERT_TRUE(p.msg.ParseER7ToTree(false));
    ASSERT_EQ(p.tree.topLevelCount(), 2);
    EXPECT_EQ(p.segment(1)->text(), QStringLiteral("PV1"));
    EXPECT_EQ(valueAt(p.segment(1), QStringLiteral("1"))->Value(), QStringLiteral("X^Y"));
    EXPECT_EQ(valueAt(p.segment(1), QStringLiteral("1"))->RawValue(), QStringLiteral("X\\S\\Y"));
}

TEST(THLMessage, ParsesOnTwoThreadsKeepTheirFindingsApart) {
    // Each thread installs its own context and parses 300 times. It stops at the first round whose
    // findings are not the single expected one, leaving that round's results for the checks.
    const auto work = [](const QString& marker, const QStringList& lines, QStringList& findings, QString& value) {
        QvEngineContext context;
        QvEngineContextScope scope(context);
        for (int i = 0; i < 300; ++i) {
            context.DiscrepancyList.clear();
            QvTree tree;
            THLMessage m;
            m.InputLines = lines;
            m.ParseTree = &tree;
            m.Quiet = true;
            m.ParseER7ToTree(false);
            findings = context.DiscrepancyList.lines();
            // Child 1 of segment 1 is PID-1, and its child 0 is the value.
            value = recordOf(tree.topLevel(1)->child(1)->child(0))->Value();
            if (findings.size() != 1 || !findings.first().contains(marker))
                return;
        }
    };
    const QStringList first{kMsh, QString::fromUtf8("PID|A\\F\\B\xc3\xa9")};
    // The second message has its own delimiters, # for fields and ! for escapes, so !F! decodes to
    // #, and the control character gives its finding.
    const QStringList second{QStringLiteral("MSH#$*!%#A"), QStringLiteral("PID#A!F!B\x01" "C")};
    QStringList findings1, findings2;
    QString value1, value2;
    // The program-wide context is counted before and after, so a finding that left a thread's own
    // context would show.
    const int programFindings = QvEngine::programContext().DiscrepancyList.size();
    std::thread t1(work, QStringLiteral("#233"), first, std::ref(findings1), std::ref(value1));
    std::thread t2(work, QStringLiteral("#1)"), second, std::ref(findings2), std::ref(value2));
    t1.join();
    t2.join();
    ASSERT_EQ(findings1.size(), 1);
    EXPECT_TRUE(findings1.first().contains(QStringLiteral("#233"))) << findings1.first().toStdString();
    ASSERT_EQ(findings2.size(), 1);
    EXPECT_TRUE(findings2.first().contains(QStringLiteral("#1)"))) << findings2.first().toStdString();
    EXPECT_EQ(value1, QString::fromUtf8("A|B\xc3\xa9"));
    EXPECT_EQ(value2, QStringLiteral("A#B\x01" "C"));
    EXPECT_EQ(QvEngine::programContext().DiscrepancyList.size(), programFindings);
}

// ---- real messages ----

// The leaves a plain split of the cleaned line gives, in the form of leaves(..., raw = true).
QStringList splitLeaves(const QString& line, bool header) {
    QStringList out;
    // Fields, repetitions, components and subcomponents are split on the default delimiters, and
    // the leaf names follow the tree's naming. Example: PID|1||A~B^C gives 3=A, 3(1)/3(1).1=B and
    // 3(1)/3(1).2=C.
    const QStringList fields = line.split(u'|');
    for (int k = 0; k < fields.size(); ++k) {
        // In MSH, split index k is field k+1 because MSH-1 is the separator itself.
        const QString number = QString::number(header && k > 0 ? k + 1 : k);
        const QStringList reps = fields.at(k).split(u'~');
        for (int r = 0; r < reps.size(); ++r) {
            const QString occurrence = r == 0 ? number : number + u'(' + QString::number(r) + u')';
            const QStringList components = reps.at(r).split(u'^');
            for (int c = 0; c < components.size(); ++c) {
                const QStringList subs = components.at(c).split(u'&');
                const QString component = occurrence + u'.' + QString::number(c + 1);
                for (int s = 0; s < subs.size(); ++s) {
                    // A repetition with one component and one subcomponent is a plain value.
                    // Otherwise a component level is added to the path, with a subcomponent level
                    // below it where there are several subcomponents.
                    if (components.size() == 1 && subs.size() == 1)
                        out << occurrence + u'=' + subs.at(s);
                    else if (subs.size() == 1)
                        out << occurrence + u'/' + component + u'=' + subs.at(s);
                    else
                        out << occurrence + u'/' + component + u'/' + component + u'.' + QString::number(s + 1) +
                                   u'=' + subs.at(s);
                }
            }
        }
        // MSH-1's leaf comes right after the name.
        if (k == 0 && header && fields.size() > 1)
            out << QStringLiteral("1=");  // the separator's record holds no raw text
    }
    return out;
}

TEST(THLMessage, EverySampleMessageParsesAsAPlainSplitSaysIt) {
    const QString dir = QvTestPaths::samplesDir();
    // Samples are optional: without their folder the test is skipped.
    if (dir.isEmpty()) {
        GTEST_SKIP() << "no sample messages beside " << QvTestPaths::sourceDir().toStdString();
    }
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.hl7")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    int refused = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(QDir(dir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::unique_ptr<Parse> p;
        // An exception from splitting or parsing a sample fails the test at this point.
        ASSERT_NO_THROW(p = std::make_unique<Parse>(QvMessageText::split(file.readAll())));
        if (!p->ok) {
            // Some samples are broken on purpose (an MSH without its encoding characters): they
            // are refused with a finding, never half parsed.
            ++refused;
            ASSERT_EQ(p->findings().size(), 1);
            EXPECT_TRUE(p->findings().first().startsWith(QLatin1String("Initialization=Error: ")));
            EXPECT_TRUE(p->tree.isEmpty());
            continue;
        }
        // Every line is one segment, so segment i must match line i.
        ASSERT_EQ(p->tree.topLevelCount(), p->msg.Lines.size());
        for (int i = 0; i < p->msg.Lines.size(); ++i) {
            const QString& line = p->msg.Lines.at(i);
            const bool header = line.startsWith(QLatin1String("MSH|"));
            // Raw texts are compared, so escape sequences stay as written on both sides.
            ASSERT_EQ(leaves(p->segment(i), true), splitLeaves(line, header)) << line.toStdString();
        }
        // Split index 8 is MSH-9, and MT is its first component.
        EXPECT_EQ(p->msg.MT, p->msg.Lines.first().split(u'|').value(8).section(u'^', 0, 0));
        EXPECT_TRUE(p->findings().filter(QStringLiteral("Unmatched")).isEmpty());
    }
    // Fewer than one sample in ten may be refused.
    EXPECT_LT(refused, files.size() / 10);
}

}  // namespace

// ---- header stream, message keys and node identifiers ----

namespace {

QStringList headerStreamLines(const THLMessage& msg, const QByteArray& before = QByteArray()) {
    // before is written first, so the header lands after it at the stream's position. Only the
    // bytes past it are read back, as Latin-1 lines ending in CR LF.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write(before);
    msg.SaveHeaderToStream(buffer);
    const QByteArray bytes = buffer.data().mid(before.size());
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    return QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

TEST(THLMessage, HeaderStreamWritesItsNineteenLinesInOrder) {
    THLMessage m;
    // Each value differs from every other, so a key written with another's value shows.
    m.MSAAckCode = "AE";
    m.PrincipalLang = "de";
    m.MsgEncoding = "ER7";
    m.SimpleMsgStruct = "MSH,PID,PID";
    m.ConsMsgStruct = "MSH,{PID}";
    m.SendApp = "SAX (SA)";
    m.RecApp = "RA";
    m.RecFac = "RF";
    m.AcceptAck = "AL";
    m.AppAck = "NE";
    m.Country = "USA";
    m.Charset = "8859/1";
    m.Lang = "English (EN)";
    m.AltCharsetScheme = "ISO IR87";
    m.MS = "ADT_A01";
    m.MT = "ADT";
    m.ET = "A01";
    m.Ver = "2.5";
    m.MsgDT = "20240101";
    // Not part of the stream.
    m.SendFac = "SF";
    m.ControlID = "CTRL";
    m.ProfileIDs = "P1,P2";
    m.ProfileID = "P1";
    m.MSAControlID = "C9";
    const QStringList expected{
        "fMSAAckCode=AE", "fPrincipalLang=de", "fMsgEncoding=ER7", "fSimpleMsgStruct=MSH,PID,PID",
        "fConsMsgStruct=MSH,{PID}", "fSendApp=SAX (SA)", "fRecApp=RA", "fRecFac=RF", "fAcceptAck=AL",
        "fAppAck=NE", "fCountry=USA", "fCharset=8859/1", "fLang=English (EN)", "fAltCharsetScheme=ISO IR87",
        "fMS=ADT_A01", "fMT=ADT", "fET=A01", "fVer=2.5", "fMsgDT=20240101"};
    EXPECT_EQ(headerStreamLines(m), expected);
    // Written at the stream's position, after what is there.
    EXPECT_EQ(headerStreamLines(m, "kept\r\n"), expected);
}

TEST(THLMessage, HeaderStreamOfAMessageWithoutMsaStartsWithAnEmptyAckCode) {
    Parse p({kMsh, QStringLiteral("PID|1")});
    ASSERT_TRUE(p.ok);
    const QStringList lines = headerStreamLines(p.msg);
    // The parsed message gives the same 19 keys, in the order of the stream test above: index 2 is
    // fMsgEncoding, 3 is fSimpleMsgStruct and 17 is fVer.
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines.first(), "fMSAAckCode=");
    EXPECT_EQ(lines.at(2), "fMsgEncoding=ER7");
    EXPECT_EQ(lines.at(3), "fSimpleMsgStruct=MSH,PID");
    EXPECT_EQ(lines.at(17), "fVer=2.5.1");
}

TEST(THLMessage, MessageKeyNameMarksEachEmptyPart) {
    struct Case {
        const char* name;
        QString type, event, version, key;
    };
    // A key is type_event:version, with each empty part replaced by its own placeholder.
    const Case cases[] = {
        {"all given", "ADT", "A01", "2.5", "ADT_A01:2.5"},
        {"no type", "", "A01", "2.5", "MT???_A01:2.5"},
        {"no event", "ACK", "", "2.5.1", "ACK_ET???:2.5.1"},
        {"no version", "ORU", "R01", "", "ORU_R01:VER???"},
        {"nothing", "", "", "", "MT???_ET???:VER???"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageKeyName(c.type, c.event, c.version), c.key);
    }
}

TEST(THLMessage, ElementIdOfANodeIsItsSegmentAndItsOwnText) {
    // The line has a repetition with a component holding two subcomponents, so each naming level
    // appears.
    Parse p({kMsh, QStringLiteral("PID|1||A~B^C&D")});
    ASSERT_TRUE(p.ok);
    const QvTreeNode* pid = p.segment(1);
    ASSERT_NE(pid, nullptr);
    EXPECT_EQ(ElementIdOfNode(pid), "PID");
    struct Case {
        const char* level;
        QString node, id;
    };
    const Case cases[] = {
        {"field", "1", "PID.1"},
        {"repetition", "3(1)", "PID.3(1)"},
        {"component of a repetition", "3(1).2", "PID.3(1).2"},
        {"subcomponent", "3(1).2.2", "PID.3(1).2.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const QvTreeNode* node = levelNode(pid, c.node);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(ElementIdOfNode(node), c.id);
    }
    // A value node below a component is named below the same segment.
    const QvTreeNode* component = levelNode(pid, "3(1).1");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(ElementIdOfNode(component), "PID.3(1).1");
    EXPECT_EQ(ElementIdOfNode(nullptr), QString());
}

// ---- syntax check ----

TEST(THLMessage, CheckMessageSyntaxTable) {
    const QString cr = QStringLiteral("\r");
    struct Case {
        const char* name;
        QString delimiters;  // field, component, repetition, escape, subcomponent
        QString text;
        bool valid;
    };
    // The text may have anything before MSH, must end every segment with a CR alone, and must hold
    // at least one segment after the header. Segment names have three characters, escape sequences
    // must be known ones, and every character tried outside printable ASCII is refused.
    const Case cases[] = {
        {"header and one segment", "|^~\\&", "MSH|^~\\&|A" + cr + "PID|1" + cr, true},
        {"the header alone", "|^~\\&", "MSH|^~\\&|A" + cr, false},
        {"line feeds for line ends", "|^~\\&", "MSH|^~\\&|A\nPID|1\n", false},
        {"carriage return and line feed", "|^~\\&", "MSH|^~\\&|A\r\nPID|1\r\n", false},
        {"text before MSH", "|^~\\&", "junk\x01 before MSH|^~\\&|A" + cr + "PID|1" + cr, true},
        {"a stray character between segments", "|^~\\&", "MSH|^~\\&|A" + cr + " PID|1" + cr, false},
        {"a segment without its last carriage return", "|^~\\&", "MSH|^~\\&|A" + cr + "PID|1", false},
        {"a segment name of two characters", "|^~\\&", "MSH|^~\\&|A" + cr + "PI|1" + cr, false},
        {"an escaped field separator", "|^~\\&", "MSH|^~\\&|A" + cr + "NTE|1|a\\F\\b" + cr, true},
        {"hexadecimal line break data", "|^~\\&", "MSH|^~\\&|A" + cr + "NTE|1|a\\X0D0A\\b" + cr, true},
        {"a formatting command", "|^~\\&", "MSH|^~\\&|A" + cr + "NTE|1|a\\.br\\b" + cr, true},
        {"an unknown escape letter", "|^~\\&", "MSH|^~\\&|A" + cr + "NTE|1|a\\Q\\b" + cr, false},
        {"an escape character alone", "|^~\\&", "MSH|^~\\&|A" + cr + "NTE|1|a\\b" + cr, false},
        {"other delimiters", "!@*\\#", "MSH!@*\\#!A@B" + cr + "PID!1!x*y#z" + cr, true},
        {"other delimiters, the usual field separator is a value",
         "!@*\\#", "MSH!@*\\#!A" + cr + "PID!1|2" + cr, true},
        {"a Latin-1 letter", "|^~\\&", "MSH|^~\\&|A" + cr + "PID|1|Ren" + QChar(0xE9) + cr, false},
        {"a letter above U+00FF", "|^~\\&", "MSH|^~\\&|A" + cr + "PID|1|" + QChar(0x0101) + cr, false},
        {"a control character in a value", "|^~\\&", "MSH|^~\\&|A" + cr + "PID|1|a\tb" + cr, false},
        {"DEL in a value", "|^~\\&", "MSH|^~\\&|A" + cr + "PID|1|a" + QChar(0x7F) + cr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THLMessage msg;
        // The delimiters come from the message's fields, not from the text, so with ! as field
        // separator a | in PID is plain data.
        msg.FieldSep = c.delimiters.mid(0, 1);
        msg.CompSep = c.delimiters.mid(1, 1);
        msg.RepeatSep = c.delimiters.mid(2, 1);
        msg.EscapeChr = c.delimiters.mid(3, 1);
        msg.SubCompSep = c.delimiters.mid(4, 1);
        QvRegex regex;
        EXPECT_EQ(CheckMessageSyntax(regex, msg, c.text), c.valid);
    }
}

TEST(THLMessage, CheckMessageSyntaxTakesATenMegabyteBase64Value) {
    // 7,340,043 random bytes encode to 9,786,724 base64 characters.
    QByteArray data(7 * 1024 * 1024 + 11, '\0');
    std::mt19937 random(7);
    for (char& b : data)
        b = char(random() & 0xFF);
    const QString base64 = QString::fromLatin1(data.toBase64());
    ASSERT_GE(base64.size(), 9'000'000);
    Parse p({kMsh, QStringLiteral("PID|1"), QStringLiteral("OBX|1|ED|PDF||^application^pdf^Base64^") + base64});
    ASSERT_TRUE(p.ok);
    // The lines are joined with CR and end with one, as the table above requires.
    const QString text = p.msg.InputLines.join(u'\r') + u'\r';
    QvRegex regex;
    EXPECT_TRUE(CheckMessageSyntax(regex, p.msg, text));
    // The same value with one character that no segment admits.
    QString broken = text;
    // One character, 100 places before the end and inside the base64 value, is replaced by a
    // non-ASCII letter.
    broken[broken.size() - 100] = QChar(0xE9);
    EXPECT_FALSE(CheckMessageSyntax(regex, p.msg, broken));
}

// ---- message from a profile tree ----

TEST(THLMessage, MessageFromTreeParsesTheProfilesExampleMessage) {
    struct Case {
        const char* name;
        QString segment;       // the first segment of the profile
        QStringList examples;  // the examples of its fields 1, 2, ...
        bool parsed;
        QString firstLine;     // the message's first line when parsed
    };
    const Case cases[] = {
        {"a header with its values", "MSH", {"|", "^~\\&", "SA", "SF", "", "", "", "", "ADT^A01", "C1", "P", "2.5"},
         true, "MSH|^~\\&|SA|SF|||||ADT^A01|C1|P|2.5"},
        {"a short first line takes the usual delimiters", "MSH", {"|", "^"}, true, "MSH|^~\\&"},
        {"a first segment that is no header", "PID", {"1", "2"}, false, ""},
        {"a first line under four characters", "AB", {}, false, ""},
    };
    // Field 1's example is the separator and field 2's holds the encoding characters, and they
    // open the first line. The usual characters are filled in when the encoding characters are
    // short, and later examples become the fields. A first segment that is not MSH, or a first
    // line under four characters, builds nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QvEngineContext context;
        QvEngineContextScope scope{context};
        QvRecordingPrompter prompter;
        QvPrompterScope prompterScope{&prompter};
        QvTestProfile profile;
        QvTreeNode* segment = profile.segment(c.segment);
        QList<QvTreeNode*> fields;
        // The first segment gets one field per example, then PID gets one field with example 1.
        for (int i = 0; i < c.examples.size(); ++i)
            fields << profile.child(segment, QString("Field %1").arg(i + 1));
        QvTreeNode* pid = profile.segment("PID");
        QvTreeNode* pid1 = profile.child(pid, "Set ID");
        profile.finish();
        for (int i = 0; i < c.examples.size(); ++i)
            QvTestProfile::example(fields[i], c.examples[i]);
        QvTestProfile::example(pid1, "1");
        QvTree tree;
        THLMessage msg;
        msg.ParseTree = &tree;
        msg.Quiet = true;
        // When refused, MessageFromTree leaves InputLines and the tree empty. When built, the
        // message is parsed, so header values and the structure can be read from msg.
        EXPECT_EQ(MessageFromTree(profile.tree, msg), c.parsed);
        if (!c.parsed) {
            EXPECT_TRUE(msg.InputLines.isEmpty());
            EXPECT_TRUE(tree.isEmpty());
            continue;
        }
        EXPECT_EQ(msg.InputLines.value(0), c.firstLine);
        EXPECT_EQ(msg.SimpleMsgStruct, "MSH,PID");
        EXPECT_EQ(tree.topLevelCount(), 2);
        // Only the full header row has MSH-9 to MSH-12 to read the type, event, version and
        // control id from.
        if (c.examples.size() > 2) {
            EXPECT_EQ(msg.MT, "ADT");
            EXPECT_EQ(msg.ET, "A01");
            EXPECT_EQ(msg.Ver, "2.5");
            EXPECT_EQ(msg.SendApp, "SA");
            EXPECT_EQ(msg.ControlID, "C1");
        }
    }
}

// The profile the program ships: its own example values make an ADT^A01 message whose header the
// parse reads, as the diagram editor takes header values from it.
TEST(THLMessage, MessageFromTreeOfTheShippedSampleIsAParsedAdtA01) {
    QvEngineContext context;
    QvEngineContextScope scope{context};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QTemporaryDir dir;
    // Profile files are opened exclusively: the test reads a copy.
    const QString copy = dir.filePath(QStringLiteral("sample.qvn"));
    ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), copy));
    QvStorageRef root = OpenStorageFile(copy);
    ASSERT_TRUE(root);
    TMsgStats header;
    // The stored header goes to MessageFromTree together with the loaded tree.
    QvProfileFile::readHeader(root, header);
    QvTree profile;
    profile.setOwnsData(true);
    ASSERT_TRUE(LoadFullTree(root, profile, false));
    QvTree tree;
    THLMessage msg;
    msg.ParseTree = &tree;
    msg.Quiet = true;
    ASSERT_TRUE(MessageFromTree(profile, msg, &header));
    EXPECT_EQ(msg.InputLines.value(0).left(9), "MSH|^~\\&|");
    EXPECT_EQ(msg.MT, "ADT") << msg.InputLines.value(0).toStdString();
    EXPECT_EQ(msg.ET, "A01");
    EXPECT_EQ(msg.MS, "ADT_A01");
    EXPECT_EQ(msg.Ver, "2.5");
    EXPECT_EQ(msg.FieldSep, "|");
    EXPECT_EQ(msg.CompSep, "^");
    // Only the start MSH,SFT,EVN,PID of the sample's structure is checked.
    EXPECT_TRUE(msg.SimpleMsgStruct.startsWith("MSH,SFT,EVN,PID,")) << msg.SimpleMsgStruct.toStdString();
    // Every input line became one top-level segment.
    EXPECT_EQ(tree.topLevelCount(), msg.InputLines.size());
    // Status texts of the load aside, nothing was shown.
    EXPECT_TRUE(prompter.events().filter(QRegularExpression("^(message|dialog|beep)")).isEmpty())
        << prompter.events().join('|').toStdString();
}
