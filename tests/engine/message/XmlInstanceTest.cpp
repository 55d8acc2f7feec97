// XML messages: the document tree, the parse tree built from it in the ER7 parser's shapes, the
// question after a document that breaks its own DTD, and documents that try to read files or
// expand entities without end.
#include "engine/message/XmlInstance.h"

#include "engine/message/QvDomNodeData.h"
#include "engine/message/THLMessage.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvWalkOptions.h"
#include "model/element/ModelRecords.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"
#include "platform/xml/QvXml.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Everything one load needs, kept for the object's lifetime. The context and the prompter are made
// current by the scope members, which are declared after what they wrap, so they are built after
// it and torn down before it. ok holds the result of the last er7 or xml call, and the trees stay
// filled for the checks that follow.
struct Loaded {
    QvEngineContext context;
    QvEngineContextScope scope{context};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvTree parseTree;
    QvTree domTree;
    THLMessage msg;
    bool ok = false;

    // Parses the lines as ER7 into parseTree alone, quietly; these results are what the XML loads
    // are compared with.
    void er7(const QStringList& lines) {
        msg.InputLines = lines;
        msg.MsgEncoding = "ER7";
        msg.ParseTree = &parseTree;
        msg.Quiet = true;
        ok = msg.Parse(0, false, QvWalkOptions());
    }
    // Splits the text at each newline into InputLines and loads it through LoadXmlInstance, which
    // fills both parseTree and domTree. With quiet false, the default, any question or message
    // reaches the recording prompter, where the checks read it; header may be null.
    void xml(const QString& text, TMsgStats* header = nullptr, bool quiet = false, bool ignoreReplicates = false) {
        msg.InputLines = text.split(u'\n');
        msg.MsgEncoding = "XML";
        msg.ParseTree = &parseTree;
        msg.DomTree = &domTree;
        msg.Quiet = quiet;
        ok = LoadXmlInstance(ignoreReplicates, msg, header, QvWalkOptions());
    }
};

// "level/level=value" for every value node below the node, with the level nodes' texts.
QStringList leafTexts(const QvTreeNode* segment) {
    QStringList out;
    // A std::function rather than a plain lambda, so the lambda can call itself. Each leaf yields
    // "path=text|raw value", where the path joins the level nodes' texts with '/'. For example, a
    // CX.1 leaf under field node "3" gives "3/3.1=ID1|ID1".
    std::function<void(const QvTreeNode*, const QString&)> walk = [&](const QvTreeNode* node, const QString& path) {
        for (int i = 0; i < node->childCount(); ++i) {
            const QvTreeNode* child = node->child(i);
            // A node without children is a value node, so a field with components adds only its
            // components' lines, never one of its own.
            if (!child->hasChildren())
                out << path + u'=' + child->text() + u'|' + TCapResults::Of(child)->RawValue();
            else
                walk(child, path.isEmpty() ? child->text() : path + u'/' + child->text());
        }
    };
    // An empty starting path keeps the segment's own text out of every path.
    walk(segment, QString());
    return out;
}

// The texts of all nodes, in forEach order; used to search a tree for text that must not appear,
// or to add up how much text it holds.
QStringList allTexts(const QvTree& tree) {
    QStringList texts;
    tree.forEach([&](QvTreeNode* node) { texts << node->text(); });
    return texts;
}

// The reference message: PID-3 repeats, PID-5 has subcomponents, two OBX segments follow one OBR,
// and the MSA fills the acknowledgement fields of the header.
const QStringList kEr7{
    "MSH|^~\\&|SA^SAX|SF|RA|RF|20240101||ORU^R01^ORU_R01|C1|P|2.5",
    "PID|1||ID1^A~ID2^B||DOE&X^JOHN",
    "OBR|1",
    "OBX|1|ST|C1^Code||V1",
    "OBX|2|ST|C2^Other||V2",
    "MSA|AA|C0",
};

// The same message in XML; the header's MSH-1 and MSH-2 are given by the caller.
QString xmlMessage(const QString& msh12) {
    // Segment-group elements such as ORU_R01.PATIENT_RESULT wrap the segments here, though ER7 has
    // no such level. The line breaks fall between groups, not after each segment. The expected
    // structure still lists segments only.
    return "<?xml version=\"1.0\"?>\n<ORU_R01>\n<MSH>" + msh12 +
           "<MSH.3><HD.1>SA</HD.1><HD.2>SAX</HD.2></MSH.3><MSH.4>SF</MSH.4><MSH.5>RA</MSH.5><MSH.6>RF</MSH.6>"
           "<MSH.7>20240101</MSH.7><MSH.9><MSG.1>ORU</MSG.1><MSG.2>R01</MSG.2><MSG.3>ORU_R01</MSG.3></MSH.9>"
           "<MSH.10>C1</MSH.10><MSH.11>P</MSH.11><MSH.12>2.5</MSH.12></MSH>\n"
           "<ORU_R01.PATIENT_RESULT><ORU_R01.PATIENT>"
           // No PID.2: the gap before PID.3.
           "<PID><PID.1>1</PID.1><PID.3><CX.1>ID1</CX.1><CX.2>A</CX.2></PID.3>"
           "<PID.3><CX.1>ID2</CX.1><CX.2>B</CX.2></PID.3>"
           "<PID.5><XPN.1><FN.1>DOE</FN.1><FN.2>X</FN.2></XPN.1><XPN.2>JOHN</XPN.2></PID.5></PID>"
           "</ORU_R01.PATIENT>\n<ORU_R01.ORDER_OBSERVATION><OBR><OBR.1>1</OBR.1></OBR>"
           "<ORU_R01.OBSERVATION><OBX><OBX.1>1</OBX.1><OBX.2>ST</OBX.2><OBX.3><CE.1>C1</CE.1><CE.2>Code</CE.2></OBX.3>"
           "<OBX.5>V1</OBX.5></OBX></ORU_R01.OBSERVATION>"
           "<ORU_R01.OBSERVATION><OBX><OBX.1>2</OBX.1><OBX.2>ST</OBX.2><OBX.3><CE.1>C2</CE.1><CE.2>Other</CE.2></OBX.3>"
           "<OBX.5>V2</OBX.5></OBX></ORU_R01.OBSERVATION>"
           "</ORU_R01.ORDER_OBSERVATION></ORU_R01.PATIENT_RESULT>\n"
           "<MSA><MSA.1>AA</MSA.1><MSA.2>C0</MSA.2></MSA></ORU_R01>";
}

// The separators, header fields, acknowledgement fields and both structure strings in one list, so
// one comparison covers them all and a failure prints every value.
QStringList headerOf(const THLMessage& m) {
    return {m.FieldSep, m.CompSep, m.RepeatSep, m.EscapeChr, m.SubCompSep, m.DelimiterSet, m.SendApp, m.SendFac,
            m.RecApp, m.RecFac, m.MsgDT, m.MT, m.ET, m.MS, m.ControlID, m.Ver, m.MSAAckCode, m.MSAControlID,
            m.SimpleMsgStruct, m.ConsMsgStruct};
}

}  // namespace

TEST(XmlInstance, BothEncodingsGiveTheSameHeaderStructureAndTree) {
    Loaded er7;
    er7.er7(kEr7);
    ASSERT_TRUE(er7.ok);
    struct Case {
        const char* name;
        QString msh12;
    };
    // MSH-1 and MSH-2 are either written out, with & as &amp;, or left as empty elements. Both
    // must give the ER7 header, so even with empty elements the standard separators are expected.
    const Case cases[] = {
        {"MSH-1 and MSH-2 given", "<MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2>"},
        {"MSH-1 and MSH-2 empty", "<MSH.1/><MSH.2/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded xml;
        xml.xml(xmlMessage(c.msh12));
        ASSERT_TRUE(xml.ok) << xml.prompter.messages().join("\n").toStdString();
        EXPECT_EQ(headerOf(xml.msg), headerOf(er7.msg));
        EXPECT_EQ(xml.msg.SimpleMsgStruct, "MSH,PID,OBR,OBX,OBX,MSA");
        // Compared with ConsolidateStructure's own output rather than a literal, so this holds
        // whatever form the consolidation takes.
        EXPECT_EQ(xml.msg.ConsMsgStruct, THLMessage::ConsolidateStructure(xml.msg.SimpleMsgStruct));
        // Asserted first, so the loop below never indexes past the end of the XML tree.
        ASSERT_EQ(xml.parseTree.topLevelCount(), er7.parseTree.topLevelCount());
        for (int i = 0; i < er7.parseTree.topLevelCount(); ++i) {
            SCOPED_TRACE(er7.parseTree.topLevel(i)->text().toStdString());
            EXPECT_EQ(xml.parseTree.topLevel(i)->text(), er7.parseTree.topLevel(i)->text());
            // The ER7 leaves are the expected lines. Only MSH, the first segment, holds MSH-2, so
            // only i == 0 needs the rewrite below.
            QStringList expected = leafTexts(er7.parseTree.topLevel(i));
            // ER7 keeps MSH-2's escaped form as its raw text; an XML value's raw text is the value.
            if (i == 0)
                expected.replaceInStrings("=^~\\&|\\S\\\\R\\\\E\\\\T\\", "=^~\\&|^~\\&");
            EXPECT_EQ(leafTexts(xml.parseTree.topLevel(i)), expected);
        }
        // A well-formed document with no DTD raises no question or message at all.
        EXPECT_TRUE(xml.prompter.messages().isEmpty());
        // After loading, the first input line is a declaration naming UTF-8, although the text
        // given had a version-only declaration.
        EXPECT_EQ(xml.msg.InputLines.first(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    }
}

TEST(XmlInstance, DelimitersInsideValuesKeepTheHeaderFieldsInPlace) {
    const QStringList lines{"MSH|^~\\&|SA^SAX|S\\F\\F|RA|RF|20240101||ORU^R01^ORU_R01|C\\S\\1\\T\\2\\R\\3\\E\\|P|2.5",
                            "MSA|AA|C\\F\\0"};
    Loaded er7;
    er7.er7(lines);
    ASSERT_TRUE(er7.ok);
    Loaded xml;
    // The same values with the delimiters written literally, and & as &amp;.
    xml.xml("<ORU_R01><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2>"
            "<MSH.3><HD.1>SA</HD.1><HD.2>SAX</HD.2></MSH.3><MSH.4>S|F</MSH.4><MSH.5>RA</MSH.5><MSH.6>RF</MSH.6>"
            "<MSH.7>20240101</MSH.7><MSH.9><MSG.1>ORU</MSG.1><MSG.2>R01</MSG.2><MSG.3>ORU_R01</MSG.3></MSH.9>"
            "<MSH.10>C^1&amp;2~3\\</MSH.10><MSH.11>P</MSH.11><MSH.12>2.5</MSH.12></MSH>"
            "<MSA><MSA.1>AA</MSA.1><MSA.2>C|0</MSA.2></MSA></ORU_R01>");
    ASSERT_TRUE(xml.ok) << xml.prompter.messages().join("\n").toStdString();
    // Lines is the ER7 text built from the XML, and it must equal the escaped form character for
    // character. For example, "S|F" in MSH.4 comes out as "S\F\F".
    EXPECT_EQ(xml.msg.Lines, lines);
    EXPECT_EQ(xml.msg.SendFac, "S\\F\\F");
    // If the | in MSH.4 were left unescaped, every later MSH field would move one place and Ver
    // would no longer read 2.5.
    EXPECT_EQ(xml.msg.Ver, "2.5");
    EXPECT_EQ(headerOf(xml.msg), headerOf(er7.msg));
    // The tree keeps an XML value as it is.
    EXPECT_TRUE(leafTexts(xml.parseTree.topLevel(0)).contains("4=S|F|S|F")) << leafTexts(xml.parseTree.topLevel(0)).join(" ").toStdString();
}

TEST(XmlInstance, NodeShapesOfXml) {
    Loaded xml;
    // PID-3 occurs three times, the first with CX.1 and a CX.4 holding HD subcomponents. PID-5 has
    // 81 characters, and PID-1, PID-2 and PID-4 are absent.
    xml.xml("<ADT_A01><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2></MSH>"
            "<PID><PID.3><CX.1>ID1</CX.1><CX.4><HD.1>HOSP</HD.1><HD.2>X</HD.2></CX.4></PID.3><PID.3>ID2</PID.3>"
            "<PID.3>ID3</PID.3><PID.5>" + QString(81, u'x') + "</PID.5></PID></ADT_A01>");
    ASSERT_TRUE(xml.ok);
    const QvTreeNode* pid = xml.parseTree.topLevel(1);
    ASSERT_NE(pid, nullptr);
    // Absent fields still get nodes, with empty text and raw value. PID-5's node shows the
    // placeholder text, while its raw value keeps all 81 characters.
    const QStringList expected{
        "0=PID|PID", "1=|", "2=|",
        // The empty components between CX.1 and CX.4 have no nodes.
        "3/3.1=ID1|ID1", "3/3.4/3.4.1=HOSP|HOSP", "3/3.4/3.4.2=X|X",
        // Repetitions in the ER7 form, the first after the principal numbered 1.
        "3(1)=ID2|ID2", "3(2)=ID3|ID3", "4=|",
        "5=<max value length exceeded>|" + QString(81, u'x')};
    EXPECT_EQ(leafTexts(pid), expected);
    // The rebuilt ER7 line has the empty CX.2 and CX.3 between carets, the HD parts joined by &,
    // the repetitions joined by ~, and the empty PID-4 between two bars.
    EXPECT_EQ(xml.msg.Lines.value(1), "PID|||ID1^^^HOSP&X~ID2~ID3||" + QString(81, u'x'));
    // Children 0 to 3 are the name node and fields 1 to 3, so index 4 is the first repetition,
    // "3(1)".
    const QvTreeNode* repetition = pid->child(4);
    EXPECT_EQ(repetition->text(), "3(1)");
    EXPECT_TRUE(TCapResults::Of(repetition)->IsRepetition);
    // Its stateIndex is the principal field's number, 3, not its position, 4.
    EXPECT_EQ(repetition->stateIndex(), 3);
}

TEST(XmlInstance, IgnoreReplicatesLeavesRepetitionsOut) {
    Loaded xml;
    // The last argument, ignoreReplicates, is true.
    xml.xml("<ADT_A01><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2></MSH>"
            "<PID><PID.3>ID1</PID.3><PID.3>ID2</PID.3><PID.4>Z</PID.4></PID></ADT_A01>",
            nullptr, false, true);
    ASSERT_TRUE(xml.ok);
    // Only ID1 is kept, and field 4 follows at once, with no "3(1)" node between.
    EXPECT_EQ(leafTexts(xml.parseTree.topLevel(1)), QStringList({"0=PID|PID", "1=|", "2=|", "3=ID1|ID1", "4=Z|Z"}));
}

TEST(XmlInstance, TheDocumentTreeHoldsElementsTextsAndPaths) {
    QvXml::Document document;
    // A comment before the root, an attribute on the root, a text child and an empty element.
    ASSERT_TRUE(document.loadXml("<?xml version=\"1.0\"?><!--c--><A x=\"1\"><B>t</B><C/></A>"));
    for (bool dropEmpty : {false, true}) {
        SCOPED_TRACE(dropEmpty);
        QvTree tree;
        // Run with dropEmpty both false and true; LoadDomIntoTree must succeed either way.
        EXPECT_TRUE(LoadDomIntoTree(tree, document, dropEmpty));
        QStringList image;
        // One line per node: a dot per level, then the text, the Path and the attributes joined by
        // ';'.
        tree.forEach([&](QvTreeNode* node) {
            image << QString(node->level(), u'.') + node->text() + u' ' + QvDomNodeData::Of(node)->Path + u' ' +
                         QvDomNodeData::Of(node)->Attributes.join(u';');
        });
        // The declaration gets no node, so the comment is the document's child 0 and A is child 1.
        // Path lists child indices from the top, each followed by a comma: t is child 0 of B,
        // which is child 0 of A, which is child 1 of the document, hence "1,0,0,". Attributes read
        // "name=value".
        QStringList expected{"#document  ", ".#comment 0, ", ".A 1, x=1", "..B 1,0, ", "...t 1,0,0, "};
        // C, with no children and no attributes, is dropped only when dropEmpty is true.
        if (!dropEmpty)
            expected << "..C 1,1, ";
        EXPECT_EQ(image, expected);
    }
}

TEST(XmlInstance, ADocumentBreakingItsOwnDtdAsksAndLoadsOnceValidationIsOff) {
    // The internal DTD lets ADT_A01 hold only MSH, yet a PID follows. The document is well-formed
    // but invalid against its own DTD.
    const QString text = "<?xml version=\"1.0\"?>\n<!DOCTYPE ADT_A01 [<!ELEMENT ADT_A01 (MSH)>"
                         "<!ELEMENT MSH (#PCDATA)><!ELEMENT PID (#PCDATA)>]>\n"
                         "<ADT_A01><MSH>x</MSH><PID>y</PID></ADT_A01>";
    TMsgStats header;
    {
        Loaded first;
        // Yes to any question, including whether to turn validation off.
        first.prompter.setDefaultAnswer(QvPrompter::Answer::Yes);
        first.xml(text, &header);
        // Even with Yes this load fails. The answer is only kept in header.NoValidateXMLSpec, and
        // the document tree stays empty.
        EXPECT_FALSE(first.ok);
        ASSERT_EQ(first.prompter.messages().size(), 2);
        EXPECT_TRUE(first.prompter.messages().first().startsWith("Invalid XML file!"));
        EXPECT_EQ(first.prompter.messages().last(), "Turn off validation andf try again?");
        EXPECT_TRUE(first.domTree.isEmpty());
        EXPECT_TRUE(header.NoValidateXMLSpec);
    }
    Loaded second;
    // The same header, with the flag now set, so this load asks nothing and reads both segments.
    second.xml(text, &header);
    EXPECT_TRUE(second.ok);
    EXPECT_TRUE(second.prompter.messages().isEmpty());
    EXPECT_EQ(second.msg.SimpleMsgStruct, "MSH,PID");

    // No leafTexts validation on.
    TMsgStats other;
    // A fresh header and no answer set on the prompter: the load fails and the flag stays false.
    Loaded refused;
    refused.xml(text, &other);
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(other.NoValidateXMLSpec);
}

TEST(XmlInstance, FilesNamedByTheDocumentAreNeverRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The marker is written into both files, so it can reach the results only if one of them is
    // read.
    const QString marker = "MARKER-7f3a9c";
    {
        QFile dtd(dir.filePath("m.dtd"));
        ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
        dtd.write(("<!ENTITY leak \"" + marker + "\">").toUtf8());
        QFile txt(dir.filePath("m.txt"));
        ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
        txt.write(marker.toUtf8());
    }
    // The DOCTYPE names m.dtd as the external subset, which would declare leak as the marker. The
    // internal subset declares ext as m.txt's content. PID-3 and PID-5 refer to both.
    const QString text = "<?xml version=\"1.0\"?>\n<!DOCTYPE ADT_A01 SYSTEM \"file://" + dir.filePath("m.dtd") +
                         "\" [<!ENTITY ext SYSTEM \"file://" + dir.filePath("m.txt") + "\">]>\n"
                         "<ADT_A01><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2></MSH>"
                         "<PID><PID.3>&ext;</PID.3><PID.5>&leak;</PID.5></PID></ADT_A01>";
    // Both quiet settings must keep the files unread.
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        Loaded xml;
        TMsgStats header;
        xml.xml(text, &header, quiet);
        // ok is not checked. A refused load and one that loads without the files' content both
        // pass, as long as the marker appears in neither tree and in neither InputLines nor Lines.
        EXPECT_FALSE(allTexts(xml.domTree).join(' ').contains(marker));
        EXPECT_FALSE(allTexts(xml.parseTree).join(' ').contains(marker));
        EXPECT_FALSE(xml.msg.InputLines.join(' ').contains(marker));
        EXPECT_FALSE(xml.msg.Lines.join(' ').contains(marker));
    }
}

TEST(XmlInstance, NestedEntitiesAreNotExpanded) {
    // l0 is "lol", and each of l1 to l9 is ten references to the one below. So &l9; expands to
    // 10^9 copies of "lol", 3,000,000,000 characters; l5 alone would already give 300,000.
    QString text = "<?xml version=\"1.0\"?>\n<!DOCTYPE ADT_A01 [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        text += QString("<!ENTITY l%1 \"").arg(i) + QString("&l%1;").arg(i - 1).repeated(10) + "\">";
    text += "]>\n<ADT_A01><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2></MSH><PID><PID.5>&l9;</PID.5></PID></ADT_A01>";
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        Loaded xml;
        TMsgStats header;
        xml.xml(text, &header, quiet);
        // Text across both trees and the input lines. The limit of 100,000 is far more than the
        // document's own length, yet below the full expansion of l5, so any expansion of &l9; to
        // that depth is caught.
        qsizetype total = 0;
        for (const QString& t : allTexts(xml.domTree) + allTexts(xml.parseTree) + xml.msg.InputLines)
            total += t.size();
        // A billion characters expanded would show here; the document text itself is small.
        EXPECT_LT(total, 100'000);
    }
}

TEST(XmlInstance, QuietLoadOfABrokenDocumentGivesAnEmptyMessage) {
    Loaded xml;
    TMsgStats header;
    // Both elements are left unclosed, and quiet is on.
    xml.xml("<ADT_A01><MSH>", &header, true);
    // Nothing is prompted, the parse tree and structure stay empty, and the validation flag is
    // left as it was.
    EXPECT_TRUE(xml.prompter.messages().isEmpty());
    EXPECT_TRUE(xml.parseTree.isEmpty());
    EXPECT_TRUE(xml.msg.SimpleMsgStruct.isEmpty());
    EXPECT_FALSE(header.NoValidateXMLSpec);
}

TEST(XmlInstance, EntityReferencesAreLeftOutOfTheDocumentTree) {
    QvXml::Document document;
    // The document declares e as "inner" and refers to it between two runs of text.
    ASSERT_TRUE(document.loadXml("<!DOCTYPE A [<!ENTITY e \"inner\">]><A>x&e;y</A>"));
    QvTree tree;
    LoadDomIntoTree(tree, document, false);
    // The text on each side becomes its own node, while the reference gives neither a node nor the
    // text "inner".
    EXPECT_EQ(allTexts(tree), QStringList({"#document", "A", "x", "y"}));
}

// 100,000 sibling elements, each with an attribute, load whole: children and attributes are
// walked once each.
TEST(XmlInstance, ManySiblingsLoadIntoTheDocumentTree) {
    QvXml::Document document;
    // 100,000 B elements, each with one attribute and one text child.
    ASSERT_TRUE(document.loadXml("<A>" + QString("<B c=\"1\">x</B>").repeated(100'000) + "</A>"));
    QvTree tree;
    EXPECT_TRUE(LoadDomIntoTree(tree, document, false));
    // first() is the #document node, and its first child is A.
    const QvTreeNode* root = tree.first()->firstChild();
    ASSERT_EQ(root->childCount(), 100'000);
    const QvTreeNode* last = root->lastChild();
    // A is the document's child 0 and the last B is A's child 99,999, so its Path is "0,99999,".
    EXPECT_EQ(static_cast<const QvDomNodeData*>(last->data())->Path, "0,99999,");
    EXPECT_EQ(static_cast<const QvDomNodeData*>(last->data())->Attributes, QStringList{"c=1"});
    EXPECT_EQ(last->firstChild()->text(), "x");
}
