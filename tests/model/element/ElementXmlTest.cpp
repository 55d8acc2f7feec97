// The XML, DTD and listing texts of elements: golden lines for the cases that decide each item of
// the opening tag, the notes, differences and data values, the listing, the attribute texts and
// the DTD declarations of a small tree.

#include "model/element/TMsgElement.h"

#include "model/element/TMEField.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A tree of field elements; each element is set up by the test before its children are added.
class ElementTree {
public:
    QvTree tree;

    // Sets kind, name, sequence and usage on the new element, then links element and node both
    // ways: the node is given the element pointer and the element its node. A null parent makes a
    // root. The node is labelled with the element's name, so siblings may share a label, as the
    // two PID.3 fields in the DTD test do. The returned pointer stays valid while the fixture
    // lives.
    TMEField* add(TMEField* parent, TMEType kind, const QString& name, TMEOption usage, int seq = 0) {
        auto e = std::make_unique<TMEField>();
        e->SetKind(kind);
        e->SetName(name);
        e->SetSequence(seq);
        SetOptionalityDirect(*e, usage);
        QvTreeNode* node = tree.addChild(parent ? parent->TreeNode() : nullptr, name, e.get());
        e->SetTreeNode(node);
        elements_.push_back(std::move(e));
        return elements_.back().get();
    }

private:
    // Owns every element added. Each element sits behind its own unique_ptr, so its address does
    // not move when the vector grows, and the pointers handed to the tree stay valid.
    std::vector<std::unique_ptr<TMEField>> elements_;
};

QStringList openingLines(TMsgElement& e, const QvXmlTextOptions& options = {}) {
    QStringList lines;
    QString text;
    e.WriteXml(true, &lines, text, options);
    return lines;
}

}  // namespace

// Each case builds a fresh root element named PID with usage O and lets setUp change it. Only the
// first written line is compared with its golden tag, so the attribute order and which attributes
// each kind writes are fixed here.
TEST(ElementXml, OpeningTagOfEachKind) {
    struct Case {
        const char* what;
        TMEType kind;
        std::function<void(TMEField&)> setUp;
        QString expected;
    } cases[] = {
        {"a repeatable segment with maximum 0 writes Max *", meSeg,
         [](TMEField& e) {
             e.SetDescription(QStringLiteral("Patient Identification"));
             SetOptionalityDirect(e, meRequired);
             // Repeatable, with cardinality rules ignored and no maximum set: the golden line
             // writes Max="*", while Min 1 is written as given.
             e.SetRepeatableDirect(true);
             e.SetIgnoreCardinalityRules(true);
             e.SetQuantityMin(1);
         },
         QStringLiteral("<Segment Name=\"PID\" Description=\"Patient Identification\" Optionality=\"R\" Sequence=\"0\" "
                        "Repeatable=\"True\" Min=\"1\" Max=\"*\" Reference=\"\" Predicate=\"\" >")},
        {"a single segment with maximum 0 keeps 0", meSeg, [](TMEField&) {},
         QStringLiteral("<Segment Name=\"PID\" Description=\"\" Optionality=\"O\" Sequence=\"0\" Repeatable=\"False\" "
                        "Min=\"0\" Max=\"0\" Reference=\"\" Predicate=\"\" >")},
        {"a component has no Repeatable, but data type and length", meComp,
         [](TMEField& e) {
             // For components, subcomponents and fields the golden lines add Datatype and Length
             // after Min and Max. Segments and groups write Repeatable instead.
             e.SetDataType(QStringLiteral("ST"));
             e.SetStoredLength(15);
             e.SetSequence(2);
         },
         QStringLiteral("<Component Name=\"PID\" Description=\"\" Optionality=\"O\" Sequence=\"2\" Min=\"0\" Max=\"1\" "
                        "Datatype=\"ST\" Length=\"15\" Reference=\"\" Predicate=\"\" >")},
        {"usage U with an extension writes the extension's code", meSub,
         [](TMEField& e) {
             SetOptionalityDirect(e, meUnknown);
             // With usage U, the extension "X1=Local use" supplies the written Optionality: the
             // part before '=', here X1.
             e.SetUsageExtension(QStringLiteral("X1=Local use"));
         },
         QStringLiteral("<SubComponent Name=\"PID\" Description=\"\" Optionality=\"X1\" Sequence=\"0\" Min=\"0\" "
                        "Max=\"1\" Datatype=\"\" Length=\"0\" Reference=\"\" Predicate=\"\" >")},
        {"a group's long name", meGrp, [](TMEField& e) { e.SetDescription(QStringLiteral("Visit & stay")); },
         QStringLiteral("<SegGroup Name=\"PID\" Description=\"Visit &amp; stay\" Optionality=\"O\" Sequence=\"0\" "
                        "Repeatable=\"False\" Min=\"0\" Max=\"0\" LongName=\"Visit &amp; stay\" Reference=\"\" "
                        "Predicate=\"\" >")},
        {"a field's item, table, trimmed reference and predicate lines", meFld,
         [](TMEField& e) {
             SetOptionalityDirect(e, meConditional);
             e.SetItemNo(QStringLiteral("00111"));
             e.SetDataType(QStringLiteral("IS"));
             e.SetStoredLength(1);
             e.SetTable(QStringLiteral("0001"));
             e.SetSequence(8);
             e.SetRepeatableDirect(false);
             e.SetIgnoreCardinalityRules(true);
             // A quantity of 1 gives Max="1" while Min stays 0.
             e.SetQuantity(1);
             // The predicate is comma text of two quoted lines. It is written with the quotes
             // removed and the lines joined by CRLF: "if a\r\nthen b".
             e.SetPredicate(QStringLiteral("\"if a\",\"then b\""));
         },
         QStringLiteral("<Field Name=\"PID\" Description=\"\" Optionality=\"C\" Sequence=\"8\" Repeatable=\"False\" "
                        "Min=\"0\" Max=\"1\" ItemNo=\"00111\" Datatype=\"IS\" Length=\"1\" Table=\"0001\" "
                        "Reference=\"\" Predicate=\"if a\r\nthen b\" >")},
        {"a constant primitive example, over-long, is written in full", meComp,
         [](TMEField& e) {
             e.SetIsPrimitive(true);
             e.ValueSource().SetVSExample(QString(100, u'x'));
             // A primitive with the constant data set type writes its 100-character example in
             // full as ConstantValue, between Reference and Predicate.
             e.ValueSource().VSDataSetType = vsDSTConstant;
         },
         QStringLiteral("<Component Name=\"PID\" Description=\"\" Optionality=\"O\" Sequence=\"0\" Min=\"0\" Max=\"1\" "
                        "Datatype=\"\" Length=\"0\" Reference=\"\" ConstantValue=\"") +
             QString(100, u'x') + QStringLiteral("\" Predicate=\"\" >")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementTree t;
        TMEField* e = t.add(nullptr, c.kind, QStringLiteral("PID"), meOptional);
        if (c.kind == meComp || c.kind == meSub)
            e->SetKind(c.kind);  // components and subcomponents: max 1
        // setUp runs after the kind is final, so its setters act on the element as the kind under
        // test.
        c.setUp(*e);
        const QStringList lines = openingLines(*e);
        // ASSERT returns from the whole test, so an empty list ends every remaining case before
        // at(0) is reached.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.at(0), c.expected);
    }
}

TEST(ElementXml, ReferenceIsKeptTrimmedAndClosingTagNamesTheKind) {
    ElementTree t;
    TMEField* e = t.add(nullptr, meSeg, QStringLiteral("PID"), meOptional);
    // The reference is loaded with blanks on both sides. The written attribute and Reference()
    // both show "3.4.1", trimmed.
    e->LoadFromList({QStringLiteral("fKind=2"), QStringLiteral("fName=PID"), QStringLiteral("fReference=  3.4.1  ")});
    EXPECT_TRUE(openingLines(*e).at(0).contains(QStringLiteral(" Reference=\"3.4.1\" ")));
    EXPECT_EQ(e->Reference(), QStringLiteral("3.4.1"));
    QString text;
    QStringList lines;
    // The closing form puts the same single tag into the text and, as its only entry, into the
    // line list.
    e->WriteXml(false, &lines, text, {});
    EXPECT_EQ(text, QStringLiteral("</Segment>"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("</Segment>")});
}

TEST(ElementXml, NoteParagraphs) {
    struct Case {
        const char* what;
        QString note;  // comma text
        QStringList paragraphs;
        QString stored;
    } cases[] = {
        {"an empty line is written as the nbsp text", QStringLiteral("a,\"\",b"),
         {QStringLiteral("<Paragraph>a</Paragraph>"), QStringLiteral("<Paragraph>#</Paragraph>"),
          QStringLiteral("<Paragraph>b</Paragraph>")},
         QStringLiteral("a,,b")},
        {"a note of blanks only writes nothing and is stored emptied", QStringLiteral("\"   \",\"  \""), {}, QString()},
        {"trailing blanks of lines and blank lines at the ends are dropped", QStringLiteral("\"\",\"a  \",\"\""),
         {QStringLiteral("<Paragraph>a</Paragraph>")}, QStringLiteral("a")},
        {"runs of blanks become nbsp copies, single blanks stay", QStringLiteral("\"a  b c\""),
         {QStringLiteral("<Paragraph>a##b c</Paragraph>")}, QStringLiteral("\"a  b c\"")},
        {"markup characters are escaped", QStringLiteral("\"x<y & 'z' \"\"q\"\"\""),
         {QStringLiteral("<Paragraph>x&lt;y &amp; &apos;z&apos; &quot;q&quot;</Paragraph>")},
         QStringLiteral("\"x<y & 'z' \"\"q\"\"\"")},
    };
    QvXmlTextOptions options;
    // The nbsp text is set to "#" so the golden paragraphs show where it is put. For example, "a
    // b c" becomes "a##b c": each blank of a run becomes one copy, while a single blank stays.
    options.nbsp = QStringLiteral("#");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementTree t;
        TMEField* e = t.add(nullptr, meSeg, QStringLiteral("PID"), meOptional);
        e->SetDesignNote(c.note);
        QStringList expected;
        // A note that writes no paragraph gets no DesignNote wrapper either, so the expected list
        // stays empty.
        if (!c.paragraphs.isEmpty())
            expected << QStringLiteral("<DesignNote>") << c.paragraphs << QStringLiteral("</DesignNote>");
        // mid(1) drops the opening tag and keeps the lines written after it.
        EXPECT_EQ(openingLines(*e, options).mid(1), expected);
        // DesignNote() returns the note as stored. For example, 'a,"",b' is stored as 'a,,b', and
        // a note of blanks only is stored empty.
        EXPECT_EQ(e->DesignNote(), c.stored);
    }
}

TEST(ElementXml, NotesInOrderWithDifferencesAndDataValues) {
    ElementTree t;
    TMEField* e = t.add(nullptr, meFld, QStringLiteral("PID.3"), meOptional, 3);
    e->SetIsPrimitive(true);
    e->SetOtherNote(QStringLiteral("other"));
    e->SetLongDescription(QStringLiteral("long"));
    e->SetDesignNote(QStringLiteral("design"));
    e->SetReviewNote(QStringLiteral("review"));
    e->SetHL7Usage(QStringLiteral("local"));
    e->SetUsageNote(QStringLiteral("usage"));
    e->SetDifferences(true);
    e->DifferenceList() = {QStringLiteral("name=A&B"), QStringLiteral("kind=Field"), QStringLiteral("optionality=R")};
    e->ValueSource().SetVSExample(QString(90, u'y'));  // the placeholder is never written
    e->ValueSource().VSDataSetType = vsDSTConstant;
    e->ValueSource().SetVSRegExp(QStringLiteral("^[<a>]$"));
    QStringList lines = openingLines(*e);
    // One opening line, then six notes of three lines each (tag, paragraph, closing tag), then the
    // Differences and DataValues lines: 1 + 18 + 2 = 21.
    ASSERT_EQ(lines.size(), 1 + 6 * 3 + 2);
    lines.removeFirst();
    QStringList tags;
    for (int i = 0; i < 6; ++i)
        tags << lines.at(i * 3);
    // The setters above run in the reverse of this order, so the written order comes from the
    // writer and not from the order in which the notes were set.
    EXPECT_EQ(tags, (QStringList{"<ImpNote>", "<HL7Definition>", "<ReviewNote>", "<DesignNote>", "<LongDescription>",
                                 "<OtherNote>"}));
    // "kind" has no attribute name and is left out.
    EXPECT_EQ(lines.at(18), QStringLiteral("<Differences Name=\"A&amp;B\" Optionality=\"R\"/>"));
    // The DataValues line starts with one blank. It carries the 90-character example in full,
    // Fixed="True" for the constant data set type, and the regex with its markup escaped.
    EXPECT_EQ(lines.at(19), QStringLiteral(" <DataValues ExValue=\"") + QString(90, u'y') +
                                QStringLiteral("\" Fixed=\"True\" Regex=\"^[&lt;a&gt;]$\"/>"));
    QString text;
    // GetXmlText gives the opening form as one string, and that string ends with the same
    // DataValues text as the line list.
    e->GetXmlText(true, text, {});
    EXPECT_TRUE(text.endsWith(lines.at(19)));
}

TEST(ElementXml, ElementMapComesFromExtAttNameList) {
    ElementTree t;
    TMEField* e = t.add(nullptr, meSeg, QStringLiteral("PID"), meOptional);
    const QStringList map{QStringLiteral("FNAME=N"), QStringLiteral("fSequence=S")};
    // Map keys match property names without regard to case: FNAME maps fName to N. A property
    // missing from a set map gets an empty name.
    e->SetExtAttNameList(&map);
    EXPECT_EQ(e->XmlAttributeName(QStringLiteral("fName")), QStringLiteral("N"));
    EXPECT_EQ(e->XmlAttributeName(QStringLiteral("fOptionality")), QString());
    // Unmapped properties are still written, under an empty name: Description as ="" and
    // Optionality as ="O".
    EXPECT_TRUE(openingLines(*e).at(0).startsWith(QStringLiteral("<Segment N=\"PID\" =\"\" =\"O\" S=\"0\" ")));
    // With no map the built-in names apply, again matched without case. fKind has no built-in XML
    // name.
    e->SetExtAttNameList(nullptr);
    EXPECT_EQ(e->XmlAttributeName(QStringLiteral("FOPTIONALITY")), QStringLiteral("Optionality"));
    EXPECT_EQ(e->XmlAttributeName(QStringLiteral("fKind")), QString());
}

TEST(ElementXml, ListingLines) {
    ElementTree t;
    TMEField* seg = t.add(nullptr, meSeg, QStringLiteral("PID"), meRequired);
    // A segment's listing is three lines: the kind, a tab-separated header, and a row holding
    // sequence, name, usage code and N for a single element.
    EXPECT_EQ(seg->GetListing(), (QStringList{"Element Type: Segment", "Seq\tName\t\t\t\t\tR/O\tRep", "0\tPID\t\t\t\tR\tN"}));
    TMEField* field = t.add(seg, meFld, QStringLiteral("Patient Identifier List"), meReqEmpty, 3);
    field->SetRepeatableDirect(true);
    field->SetDataType(QStringLiteral("CX"));
    field->SetStoredLength(250);
    field->SetTable(QStringLiteral("0203"));
    // A field adds the DT, Len and Tbl columns. RE is the code written for meReqEmpty, and Y marks
    // the field as repeatable.
    EXPECT_EQ(field->GetListing(), (QStringList{"Element Type: Field", "Seq\tName\t\t\t\t\tR/O\tRep\t\t\tDT\tLen\tTbl",
                                                "3\tPatient Identifier List\t\t\t\tRE\tY\tCX\t250\t0203"}));
}

// Required gives no sign when single and + when repeatable. Withdrawn gives no sign either way.
// Each other usage listed gives ? and *.
TEST(ElementXml, OccurrenceSignOfEachUsage) {
    const struct {
        TMEOption usage;
        QString single, repeatable;
    } cases[] = {{meRequired, "", "+"},   {meOptional, "?", "*"}, {meConditional, "?", "*"},
                 {meNotUsed, "?", "*"},   {meBackward, "?", "*"}, {meUnknown, "?", "*"},
                 {meReqEmpty, "?", "*"},  {meCondEmpty, "?", "*"}, {meWithdrawn, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QvUsage::code(c.usage).toStdString());
        // A bare element outside any tree is enough to get the sign.
        TMEField e;
        SetOptionalityDirect(e, c.usage);
        EXPECT_EQ(e.OccurrenceSign(), c.single);
        e.SetRepeatableDirect(true);
        EXPECT_EQ(e.OccurrenceSign(), c.repeatable);
    }
}

TEST(ElementXml, AttributeTexts) {
    TMEField e;
    e.SetKind(meFld);
    e.SetName(QStringLiteral("A<B"));
    e.SetDataType(QStringLiteral("ST"));
    QStringList lines;
    QString text;
    // GetXmlAttributes fills lines with well over 30 entries and text with every attribute. The
    // text starts with Table, writes Kind as a number, escapes values, and ends with a blank.
    e.GetXmlAttributes(lines, text);
    EXPECT_GT(lines.size(), 30);
    EXPECT_TRUE(text.startsWith(QStringLiteral(" Table=\"\" Kind=\"3\" ParentKind=\"0\" Name=\"A&lt;B\" ")));
    EXPECT_TRUE(text.endsWith(u' '));

    // Names in the comma list match property names without regard to case. Lines get f-prefixed
    // name=value entries, and here the text keeps "A<B" unescaped, unlike GetXmlAttributes.
    e.GetXmlAttributesNamed(lines, QStringLiteral("name,DATATYPE"), text);
    EXPECT_EQ(lines, (QStringList{"fName=A<B", "fDataType=ST"}));
    EXPECT_EQ(text, QStringLiteral(" Name=\"A<B\" DataType=\"ST\" "));
    const QStringList keys{QStringLiteral("Sequence")};
    // GetXmlAttributesOf takes the attribute names to write from the given key list.
    e.GetXmlAttributesOf(lines, &keys, text);
    EXPECT_EQ(text, QStringLiteral(" Sequence=\"0\" "));
}

TEST(ElementXml, DtdDeclarations) {
    // MSG > G1 (PID, G1 again, ZNS with only NS fields) ; NS children left out unless NSinDTD.
    ElementTree t;
    TMEField* msg = t.add(nullptr, meMsg, QStringLiteral("ADT_A01"), meRequired);
    TMEField* g1 = t.add(msg, meGrp, QStringLiteral("G1"), meOptional);
    g1->SetDescription(QStringLiteral("first -- group"));
    TMEField* pid = t.add(g1, meSeg, QStringLiteral("PID"), meRequired);
    t.add(pid, meFld, QStringLiteral("PID.1"), meOptional, 1);
    TMEField* f3 = t.add(pid, meFld, QStringLiteral("PID.3"), meRequired, 3);
    f3->SetRepeatableDirect(true);
    // A second PID.3 marked as a repetition. By name, it is listed in PID's content without a sign
    // and gets no declaration of its own.
    TMEField* f3r = t.add(pid, meFld, QStringLiteral("PID.3"), meRequired, 3);
    f3r->SetIsRep(true);
    // A second group with the same name. The message lists G1 twice, but only the first G1 is
    // declared, so PV1 never gets a section.
    TMEField* g1again = t.add(msg, meGrp, QStringLiteral("G1"), meOptional);
    t.add(g1again, meSeg, QStringLiteral("PV1"), meOptional);
    TMEField* zns = t.add(msg, meSeg, QStringLiteral("ZNS"), meOptional);
    // A not-used field: ZNS is declared as #PCDATA unless NSinDTD is set.
    t.add(zns, meFld, QStringLiteral("ZNS.1"), meNotUsed, 1);

    QStringList lines, declared;
    QString name;
    // The true form writes by element names. name returns the DTD name of the element written, and
    // declared carries the names already written through one run, so it is cleared before the next
    // run.
    msg->WriteDtd(true, lines, name, declared, {});
    EXPECT_EQ(name, QStringLiteral("ADT_A01"));
    // Each section starts with an empty line and a comment. The description's "--" is written "-
    // -" because an XML comment may not hold two hyphens in a row. Leaf fields are declared right
    // after their segment.
    const QStringList expectedByName = {
        "",
        "<!-- ADT_A01 section -->",
        "<!ELEMENT ADT_A01  (G1?, G1?, ZNS? )>",
        "",
        "<!-- G1 - first - - group section -->",
        "<!ELEMENT G1  (PID )>",
        "",
        "<!-- PID section -->",
        "<!ELEMENT PID  (PID.1?, PID.3+, PID.3 )>",
        "<!ELEMENT PID.1  (#PCDATA)>",
        "<!ELEMENT PID.3  (#PCDATA)>",
        "",
        "<!-- ZNS section -->",
        "<!ELEMENT ZNS  (#PCDATA)>",
    };
    EXPECT_EQ(lines, expectedByName);

    // By paths: repetition nodes get names of their own, made XML names.
    lines.clear();
    declared.clear();
    QvXmlTextOptions options;
    options.NSinDTD = true;
    options.AttsInDTD = true;
    // The false form names each element by its dotted path from the root. The repetition node
    // becomes ADT_A01.G1.PID.3-1-.
    pid->WriteDtd(false, lines, name, declared, options);
    EXPECT_EQ(name, QStringLiteral("ADT_A01.G1.PID"));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.at(2), QStringLiteral("<!ELEMENT ADT_A01.G1.PID  (ADT_A01.G1.PID.1?, ADT_A01.G1.PID.3+, "
                                          "ADT_A01.G1.PID.3-1- )>"));
    // AttsInDTD adds an ATTLIST right after the element's declaration, with each value as its
    // default, e.g. Name "PID".
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("<!ATTLIST ADT_A01.G1.PID Name CDATA \"PID\" ")));
    EXPECT_TRUE(lines.at(3).endsWith(u'>'));
    EXPECT_TRUE(lines.contains(QStringLiteral("<!ELEMENT ADT_A01.G1.PID.3-1-  (#PCDATA)>")));
    lines.clear();
    declared.clear();
    zns->WriteDtd(true, lines, name, declared, options);
    EXPECT_EQ(lines.at(2), QStringLiteral("<!ELEMENT ZNS  (ZNS.1? )>"));
}
