/*
 * Tests TMEField with its elements placed on a QvTree. In-use flags and unlinked-part counts climb
 * from a field to its segment and message. Linking a value source ties its link index to a
 * data-tree node. Examples are split into escaped and overflow forms. Elements are written and
 * read as key=value lines, both in memory and through a compound storage file. The fixture
 * installs the default delimiters and a recording prompter through scope objects, builds elements
 * with `add`, and keeps them alive in `owned` for the whole test.
 */
#include "model/element/TMEField.h"

#include "model/text/QvDelimiterSet.h"
#include "model/element/LinkStatus.h"
#include "model/store/StorageLayer.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "tests/StorageTestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <random>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// Every test runs with the default delimiters loaded for its thread only.
class FieldTest : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so each scope object is
    // declared after the object it points at and is destroyed before it.
    QvDelimiterSet delimiters = QvDelimiterSet::defaults();
    QvDelimiterScope scope{&delimiters};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvTree tree;
    // Holds every element that `add` creates; the tree nodes only point at them.
    std::vector<std::unique_ptr<TMsgElement>> owned;

    // Runs before every test, so link-status lookups such as LinkStatus() start from a freshly
    // initialised table.
    void SetUp() override { InitLinkStatusTable(); }

    // Adds a node carrying a new field element; the element is bound after it is the node's data.
    TMEField* add(QvTreeNode* parent, const QString& name, TMEType kind, TMEOption usage, bool primitive,
                  int sequence = 0) {
        auto e = std::make_unique<TMEField>();
        e->SetKind(kind);
        e->SetName(name);
        e->SetSequence(sequence);
        // The usage is stored through SetOptionalityDirect rather than SetOptionality, so the
        // starting usage is set as given before the test makes its own changes.
        SetOptionalityDirect(*e, usage);
        e->SetIsPrimitive(primitive);
        QvTreeNode* node = tree.addChild(parent, name, e.get());
        e->SetTreeNode(node);
        owned.push_back(std::move(e));
        // `owned` holds TMsgElement pointers, so the element is cast back to the TMEField it was
        // made as.
        return static_cast<TMEField*>(owned.back().get());
    }
};

// Writes the element into an in-memory buffer opened read-write, then splits the written bytes
// into key=value lines with the storage layer's own reader. The result is what a stream file would
// hold.
QStringList savedLines(TMsgElement& e) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    e.SaveToStream(buffer);
    return QvStorageLayer::listFromStreamBytes(buffer.data());
}

// The keys every element writes, in the exact order expected. A composite element writes only
// these.
const QStringList kElementKeys{
    "fTable",        "fKind",        "fParentKind", "fName",          "fRepeatable",
    "fSequence",     "fValue",       "fInUse",      "fDataType",      "fLength",
    "fLengthMin",    "fIsPrimitive", "fLinkStatus", "fOptionality",   "fQuantity",
    "fQuantityMin",  "fDescription", "fLongDesc",   "fPredicate",     "fUsageNote",
    "fHL7Usage",     "fReviewNote",  "fDesignNote", "fOtherNote",     "fIntRevNote",
    "fReference",    "fIgnoreCardinalityRules",     "fItemNo",        "fUsageExtension",
    "fIsRep",        "fDocLink",     "fExcelRow",   "fSegLib"};
// Value-source keys, written after kElementKeys only by primitive elements.
const QStringList kValueSourceKeys{"fVSValued",       "fVSFixedValue",   "fVSType",       "fVSDBName",
                                   "fVSDataSetName",  "fVSDataSetType",  "fVSFieldName",  "fVSFieldAlias",
                                   "fVSConstantValue", "fVSLinkIndex",   "fVSExample",    "fVSEscExample",
                                   "fVSOflowExample", "fVSRegExp",       "fVSCharset"};

}  // namespace

TEST_F(FieldTest, UseCountsAndUnlinkedPartsClimbTheTree) {
    // A message, segment and primitive field chain, all optional, so nothing is in use until the
    // field is made required.
    TMEField* msg = add(nullptr, "ADT_A01", meMsg, meOptional, false);
    TMEField* seg = add(msg->TreeNode(), "PID", meSeg, meOptional, false);
    TMEField* fld = add(seg->TreeNode(), "PID.3", meFld, meOptional, true, 3);
    EXPECT_FALSE(seg->InUse());
    fld->SetOptionality(meRequired);
    EXPECT_TRUE(fld->InUse());
    EXPECT_TRUE(seg->InUse());
    EXPECT_TRUE(msg->InUse());
    // The field counts itself: it is in use, primitive and has no linked value source. The segment
    // and message count children with unlinked parts, so each reads 1, not a running total.
    EXPECT_EQ(fld->UnLinkCount(), 1);  // in use, primitive, no value source linked
    EXPECT_EQ(seg->UnLinkCount(), 1);  // one child with unlinked parts, however often it was recounted
    EXPECT_EQ(msg->UnLinkCount(), 1);
    EXPECT_EQ(fld->LinkStatus(), dlPrequnlnk);
    EXPECT_EQ(fld->TreeNode()->imageIndex(), 9);
    EXPECT_EQ(seg->LinkStatus(), dlCoptunlnk);

    // Required usage keeps an element in use regardless of SetInUse, so the usage must go back to
    // optional before SetInUse(false) can take effect.
    fld->SetOptionality(meOptional);
    fld->SetInUse(false);
    EXPECT_FALSE(fld->InUse());
    EXPECT_FALSE(seg->InUse());  // its only in-use child left
    EXPECT_EQ(fld->LinkStatus(), dlPnolnk);
}

// Use changes recount only the changed element's own part; after any sequence of them, links and
// unlinks among them and elements with parts that count a value of their own, a full recount from
// the root must find nothing to correct.
TEST_F(FieldTest, UseChangesKeepLinkCountsEqualToAFullRecount) {
    // Builds 1 message and 3 segments of 4 fields each. Even-numbered fields are composite with 3
    // primitive components, odd ones are primitive, giving 1 + 3 × (1 + 4 + 2 × 3) = 34 elements.
    TMEField* msg = add(nullptr, "ORU_R01", meMsg, meOptional, false);
    std::vector<TMEField*> elements{msg};
    for (int s = 0; s < 3; ++s) {
        TMEField* seg = add(msg->TreeNode(), QStringLiteral("S%1").arg(s), meSeg, meOptional, false);
        elements.push_back(seg);
        for (int f = 1; f <= 4; ++f) {
            const bool composite = f % 2 == 0;
            TMEField* fld = add(seg->TreeNode(), QStringLiteral("F%1").arg(f), meFld, meOptional, !composite, f);
            elements.push_back(fld);
            for (int c = 1; composite && c <= 3; ++c)
                elements.push_back(add(fld->TreeNode(), QStringLiteral("C%1").arg(c), meComp, meOptional, true, c));
        }
    }
    // Captures in-use flag, unlinked count and tree image for every element, so a recount that
    // changes any of them shows up as a mismatch.
    auto snapshot = [&] {
        std::vector<std::tuple<bool, int, int>> state;
        for (TMsgElement* e : elements)
            state.emplace_back(e->InUse(), e->UnLinkCount(), e->TreeNode()->imageIndex());
        return state;
    };
    QvTree dataTree;
    QvTreeNode* column = dataTree.addChild(dataTree.addChild(nullptr, QStringLiteral("db")), QStringLiteral("name"));
    // Fixed seed, so a failing step number always names the same sequence of changes.
    std::mt19937 random(11);
    const TMEOption usages[] = {meOptional, meRequired, meReqEmpty, meNotUsed};
    for (int step = 0; step < 600; ++step) {
        // Index 1 + (0..32) picks any element but the message root at index 0.
        TMEField* e = elements[1 + random() % (elements.size() - 1)];
        // Values 0–2 pick a usage change, a link toggle or a primitive toggle. Every other value,
        // and any 1 or 2 whose guard fails, toggles in-use, so in-use changes are the most
        // frequent step.
        const unsigned what = random() % 8;
        if (what == 0)
            e->SetOptionality(usages[random() % 4]);
        else if (what == 1 && e->IsPrimitive() && !e->Linked())
            LinkValueSource(*e, vsODBC, QStringLiteral("db"), column, QStringLiteral("x"), QString(), QStringLiteral("n"),
                            QStringLiteral("name"), QStringLiteral("db"), vsDSTTable);
        else if (what == 1 && e->Linked())
            UnlinkValueSource(*e);
        else if (what == 2 && e->TreeNode()->hasChildren() && e->Kind() == meFld) {
            // Turning a composite field primitive gives it a value of its own beside its parts. A
            // full recount follows at once, so the check below tests the use changes that come
            // after it, not this toggle.
            e->SetIsPrimitive(!e->IsPrimitive());  // a value of its own beside its parts
            RecountTreeLinks(*msg);
        } else {
            e->SetInUse(random() % 2 == 0);
        }
        // The full recount must leave every element exactly as the incremental updates left it.
        // ASSERT stops at the first step that differs and reports it.
        const auto before = snapshot();
        RecountTreeLinks(*msg);
        ASSERT_EQ(snapshot(), before) << "step " << step;
    }
}

TEST_F(FieldTest, LinkIndexFollowsTheNodeAndTurnsMinusOneWhenItIsRemoved) {
    TMEField* seg = add(nullptr, "PID", meSeg, meOptional, false);
    TMEField* fld = add(seg->TreeNode(), "PID.5", meFld, meOptional, true, 5);
    QvTree dataTree;
    QvTreeNode* db = dataTree.addChild(nullptr, QStringLiteral("db"));
    QvTreeNode* table = dataTree.addChild(db, QStringLiteral("patients"));
    QvTreeNode* column = dataTree.addChild(table, QStringLiteral("name"));
    // Linking a primitive, in-use field clears its unlinked count and its parent's.
    LinkValueSource(*fld, vsODBC, QStringLiteral("db"), column, QStringLiteral("DOE^JOHN"), QString(),
                    QStringLiteral("n"), QStringLiteral("name"), QStringLiteral("patients"), vsDSTTable);
    EXPECT_TRUE(fld->Linked());
    EXPECT_TRUE(fld->InUse());
    EXPECT_EQ(fld->UnLinkCount(), 0);
    EXPECT_EQ(seg->UnLinkCount(), 0);  // the parent's image no longer shows an unlinked part
    // The index counts nodes in tree order from the start: db 0, patients 1, name 2. After "first"
    // is inserted before db, name is 3.
    EXPECT_EQ(fld->ValueSource().VSLinkIndex(), 2);
    dataTree.insertBefore(db, QStringLiteral("first"));
    EXPECT_EQ(fld->ValueSource().VSLinkIndex(), 3);  // recomputed from the node
    // Removing the table also removes its column child. The value source loses its node, and its
    // index becomes -1.
    dataTree.remove(table);
    EXPECT_EQ(fld->ValueSource().VSLinkIndex(), -1);
    EXPECT_EQ(fld->ValueSource().LinkNode(), nullptr);

    // Unlinking resets the source type, data-set type and example, and the field and its segment
    // both count one unlinked part again.
    UnlinkValueSource(*fld);
    EXPECT_FALSE(fld->Linked());
    EXPECT_EQ(fld->ValueSource().VSType, vsNone);
    EXPECT_EQ(fld->ValueSource().VSDataSetType, vsDSTNA);
    EXPECT_TRUE(fld->ValueSource().VSExample().isEmpty());
    EXPECT_EQ(fld->UnLinkCount(), 1);
    EXPECT_EQ(seg->UnLinkCount(), 1);
}

TEST_F(FieldTest, ElementForgetsItsNodeWhenTheNodeIsRemoved) {
    TMEField* seg = add(nullptr, "PID", meSeg, meOptional, false);
    // The removal clears the element's back pointer to the node. Later setters must then work
    // without a tree node.
    tree.remove(seg->TreeNode());
    EXPECT_EQ(seg->TreeNode(), nullptr);
    seg->SetOptionality(meRequired);  // works on the stored values only
    EXPECT_TRUE(seg->InUse());
}

TEST_F(FieldTest, ExamplesAreKeptEscapedOrInFull) {
    TMEField* seg = add(nullptr, "PID", meSeg, meOptional, false);
    TMEField* fld = add(seg->TreeNode(), "PID.5", meFld, meOptional, true, 5);
    TValueSource& vs = fld->ValueSource();
    // Each row gives the value set as example, then the expected visible example, the escaped
    // form, the overflow text and ValueLength().
    struct Case {
        QString value;
        QString example, escaped, overflow;
        int length;
    } cases[] = {
        {"DOE", "DOE", "", "", 3},
        {"A|B", "A|B", "A\\F\\B", "", 5},
        {QString(80, u'x'), QString(80, u'x'), "", "", 80},
        {QString(81, u'y'), kExampleTooLongText, "", QString(81, u'y'), 81},
        {"\\F\\", "\\F\\", "\\F\\", "", 3},  // already escaped: kept as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        vs.SetVSExample(c.value);
        EXPECT_EQ(vs.VSExample(), c.example);
        EXPECT_EQ(vs.VSEscExample, c.escaped);
        EXPECT_EQ(vs.VSOflowExample, c.overflow);
        EXPECT_EQ(fld->ValueLength(), c.length);
    }
    // A non-primitive element reports no value length, even with an example set.
    fld->SetIsPrimitive(false);
    EXPECT_EQ(fld->ValueLength(), 0);
}

TEST_F(FieldTest, HeaderSeparatorsAndCmValuesAreNeverEscaped) {
    // In each header segment, fields 1 and 2 hold the separators themselves, so their examples are
    // never escaped. Field 3 is escaped as usual.
    for (const char* header : {"MSH", "BHS", "FHS"}) {
        SCOPED_TRACE(header);
        TMEField* seg = add(nullptr, header, meSeg, meRequired, false);
        TMEField* f1 = add(seg->TreeNode(), "1", meFld, meRequired, true, 1);
        TMEField* f2 = add(seg->TreeNode(), "2", meFld, meRequired, true, 2);
        TMEField* f3 = add(seg->TreeNode(), "3", meFld, meRequired, true, 3);
        f1->ValueSource().SetVSExample(QStringLiteral("|"));
        f2->ValueSource().SetVSExample(QStringLiteral("^~\\&"));
        f3->ValueSource().SetVSExample(QStringLiteral("A|B"));
        EXPECT_TRUE(f1->ValueSource().VSEscExample.isEmpty());
        EXPECT_TRUE(f2->ValueSource().VSEscExample.isEmpty());
        EXPECT_EQ(f3->ValueSource().VSEscExample, QStringLiteral("A\\F\\B"));
    }
    // Data type CM also suppresses escaping, while an element with no parent escapes "^" as \S\.
    TMEField cm;
    cm.SetDataType(QStringLiteral("CM"));
    cm.ValueSource().SetVSExample(QStringLiteral("a^b"));
    EXPECT_TRUE(cm.ValueSource().VSEscExample.isEmpty());
    TMEField orphan;  // no parent: always escaped
    orphan.ValueSource().SetVSExample(QStringLiteral("a^b"));
    EXPECT_EQ(orphan.ValueSource().VSEscExample, QStringLiteral("a\\S\\b"));
}

TEST_F(FieldTest, RegexTravelsAsCommaText) {
    TMEField e;
    const QString pattern = QStringLiteral("^[A-Z]{2,3}( [0-9]+)?$");
    // SetRegex takes comma text. One quoted item becomes the pattern, and Regex() hands it back
    // quoted again.
    e.SetRegex(QvText::commaText({pattern}));
    EXPECT_EQ(e.ValueSource().VSRegExp(), pattern);
    EXPECT_EQ(e.Regex(), QStringLiteral("\"^[A-Z]{2,3}( [0-9]+)?$\""));
    e.SetRegex(QvText::commaText({QStringLiteral("a"), QStringLiteral("b")}));
    // Several items are joined with CRLF into one pattern.
    EXPECT_EQ(e.ValueSource().VSRegExp(), QStringLiteral("a\r\nb"));
    // Only primitive elements write value-source keys, so the element is made primitive before the
    // saved line is checked.
    e.SetIsPrimitive(true);
    EXPECT_TRUE(savedLines(e).contains(QStringLiteral("fVSRegExp=a\\r\\nb")));  // one line, same meaning
}

TEST_F(FieldTest, StreamKeysAreWrittenInOrderAndSpelledExactly) {
    TMEField composite;
    composite.SetKind(meSeg);
    // A segment, which is composite, writes exactly the element keys in order. A primitive field
    // appends the value-source keys after them.
    EXPECT_EQ(keysOf(savedLines(composite)), kElementKeys);
    TMEField primitive;
    primitive.SetKind(meFld);
    primitive.SetIsPrimitive(true);
    EXPECT_EQ(keysOf(savedLines(primitive)), kElementKeys + kValueSourceKeys);
}

TEST_F(FieldTest, EveryKindRoundTripsThroughACompoundFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.qvn"));
    std::vector<QStringList> written;
    {
        // The braces close the storage before it is reopened for reading below, so the reads see
        // the finished file.
        QvStorageRef root = CreateStorageFile(path);
        QvStorageRef nodes = CreateSubStorage(root, QStringLiteral("Nodes"));
        // Writes one element per kind, from meMsg through meSub, each as a stream named by its
        // kind number under "Nodes".
        for (int kind = meMsg; kind <= meSub; ++kind) {
            TMEField e;
            e.SetKind(TMEType(kind));
            e.SetName(QStringLiteral("E%1").arg(kind));
            // The description carries both a non-ASCII character and an "=", to show neither
            // breaks the key=value lines.
            e.SetDescription(QStringLiteral("caf\u00E9 = %1").arg(kind));  // "=" inside a value
            SetOptionalityDirect(e, meConditional);
            e.SetPredicate(QStringLiteral("when X"));
            e.SetRepeatable(kind <= meFld);
            e.SetQuantity(kind + 2);
            e.SetQuantityMin(1);
            e.SetDataType(QStringLiteral("ST"));
            e.SetTable(QStringLiteral("76"));
            e.SetLength(20 + kind);
            e.SetReviewNote(QvText::commaText({QStringLiteral("line one"), QStringLiteral("line, two")}));
            // A message has no parent kind. Every other kind gets the kind just above it.
            e.SetParentKind(kind == meMsg ? kUnknownParentKind : quint8(kind - 1));
            e.SetExcelRow(kind);
            e.SetIsPrimitive(kind >= meFld);
            if (kind >= meFld)  // only primitive elements store their value source
                e.ValueSource().SetVSExample(QStringLiteral("v|%1").arg(kind));
            e.ValueSource().VSCharset = QStringLiteral("8859/1");
            written.push_back(savedLines(e));
            WriteObjectStream(nodes, &e, QString::number(kind));
        }
    }
    QvStorageRef root = OpenStorageFile(path);
    QvStorageRef nodes = OpenSubStorage(root, QStringLiteral("Nodes"));
    for (int kind = meMsg; kind <= meSub; ++kind) {
        SCOPED_TRACE(kind);
        TMEField back;
        back.LoadFromStream(*OpenStream(nodes, QString::number(kind)));
        EXPECT_EQ(back.Kind(), kind);
        // "76" was written padded to four digits, so it reads back as "0076".
        EXPECT_EQ(back.Table(), QStringLiteral("0076"));
        EXPECT_EQ(back.Predicate(), QStringLiteral("when X"));
        EXPECT_EQ(back.Description(), QStringLiteral("caf\u00E9 = %1").arg(kind));
        // Every line read back must match what the same element wrote before storage.
        EXPECT_EQ(savedLines(back), written[size_t(kind)]);
    }
}

TEST_F(FieldTest, ReadingUsesDefaultsAndTheFirstKeyWithoutCase) {
    TMEField e;
    e.SetPredicate(QStringLiteral("kept"));
    // Keys match without case, and the first occurrence wins: "fname" beats "FNAME". A
    // "_repeat_rep1" or "_rep" suffix is cut off the name. "fTable=0" reads as empty. With this
    // usage the stored predicate is not read, so "kept" stays. fValue, unknown keys and a bad
    // fKind value do not stop the read.
    e.LoadFromList({QStringLiteral("fname=XX_repeat_rep1"), QStringLiteral("FNAME=second"),
                    QStringLiteral("fTable=0"), QStringLiteral("fPredicate=ignored for O"),
                    QStringLiteral("fOptionality=1"), QStringLiteral("fValue=not read"),
                    QStringLiteral("fUnknownKey=1"), QStringLiteral("fKind=bad")});
    EXPECT_EQ(e.Name(), QStringLiteral("XX"));
    EXPECT_TRUE(e.Table().isEmpty());
    EXPECT_EQ(e.Predicate(), QStringLiteral("kept"));
    EXPECT_EQ(e.Kind(), meMsg);
    // Missing keys take defaults: parent kind unknown, written as 255, Excel row -1, and
    // cardinality rules ignored.
    EXPECT_EQ(e.ParentKind(), kUnknownParentKind);
    EXPECT_EQ(e.ExcelRow(), -1);
    EXPECT_TRUE(e.IgnoreCardinalityRules());
    EXPECT_TRUE(e.Value().isEmpty());
    EXPECT_TRUE(savedLines(e).contains(QStringLiteral("fParentKind=255")));

    TMEField bare;
    bare.LoadFromList({});
    // With no fOptionality key the usage reads as required.
    EXPECT_EQ(bare.Optionality(), meRequired);
    // With this usage the predicate line is read.
    bare.LoadFromList({QStringLiteral("fIgnoreCardinalityRules=0"), QStringLiteral("fName=OBX_rep"),
                       QStringLiteral("fOptionality=7"), QStringLiteral("fPredicate=if CE")});
    EXPECT_FALSE(bare.IgnoreCardinalityRules());
    EXPECT_EQ(bare.Name(), QStringLiteral("OBX"));
    EXPECT_EQ(bare.Predicate(), QStringLiteral("if CE"));
}

TEST_F(FieldTest, ReadingStoresUsageDirectlyAndForcesInUseThroughPrimitive) {
    TMEField ns;
    // Reading stores usage and quantity as given, with no cardinality rule, so a Not Supported
    // element keeps quantity 5. Its in-use flag is still forced off.
    ns.LoadFromList({QStringLiteral("fOptionality=3"), QStringLiteral("fInUse=1"), QStringLiteral("fDataType=-"),
                     QStringLiteral("fQuantity=5")});
    EXPECT_EQ(ns.Optionality(), meNotUsed);
    EXPECT_FALSE(ns.InUse());  // NS forces it out through the primitive setter
    EXPECT_EQ(ns.Quantity(), 5);  // no rule ran
    TMEField r;
    // Here the usage is required, so the element is in use despite "fInUse=0". "-" read as data
    // type does not force Not Supported, unlike SetDataType.
    r.LoadFromList({QStringLiteral("fOptionality=0"), QStringLiteral("fInUse=0"), QStringLiteral("fDataType=-")});
    EXPECT_EQ(r.Optionality(), meRequired);  // "-" read directly changes nothing
    EXPECT_TRUE(r.InUse());
}

TEST_F(FieldTest, WritingNormalisesTablesAndBlankNotes) {
    TMEField e;
    e.SetTable(QStringLiteral("5"));
    e.SetLongDescription(QStringLiteral("   "));
    e.SetUsageNote(QStringLiteral("note"));
    e.SetIntRevNote(QStringLiteral("  "));
    // Writing pads the table to four digits and keeps the padded value in the element. A
    // whitespace-only long description is written empty.
    const QStringList lines = savedLines(e);
    EXPECT_EQ(e.Table(), QStringLiteral("0005"));
    EXPECT_TRUE(lines.contains(QStringLiteral("fTable=0005")));
    EXPECT_TRUE(lines.contains(QStringLiteral("fLongDesc=")));
    EXPECT_TRUE(lines.contains(QStringLiteral("fUsageNote=note")));
    // Table "0" is written empty and also empties the element's own table.
    e.SetTable(QStringLiteral("0"));
    EXPECT_TRUE(savedLines(e).contains(QStringLiteral("fTable=")));
    EXPECT_TRUE(e.Table().isEmpty());
    // The base class writes a whitespace-only note unchanged.
    TMsgElement plain;
    plain.SetDescription(QStringLiteral("x"));
    plain.LoadFromList({QStringLiteral("fIntRevNote=  "), QStringLiteral("fDescription=two\r\nlines")});
    EXPECT_TRUE(savedLines(plain).contains(QStringLiteral("fIntRevNote=  ")));  // written as it is
}

TEST_F(FieldTest, NonPrimitiveFieldReadsValueSourceDefaults) {
    TMEField e;
    // Values set beforehand that reading must replace with defaults.
    e.ValueSource().SetVSLinkIndex(9);
    e.ValueSource().VSDataSetType = vsDSTQuery;
    e.LoadFromList({});
    // The lowercase key is still found, since value-source keys also match without case.
    e.LoadValueSourceFromList({QStringLiteral("fvsoflowexample=long text")});
    EXPECT_EQ(e.ValueSource().VSType, vsODBC);
    EXPECT_EQ(e.ValueSource().VSDataSetType, vsDSTTable);
    EXPECT_EQ(e.ValueSource().VSLinkIndex(), 0);
    EXPECT_TRUE(e.ValueSource().VSRegExp().isEmpty());
    EXPECT_EQ(e.ValueSource().VSOflowExample, QStringLiteral("long text"));
}

TEST_F(FieldTest, LoadDelimitersFromTheHeaderExamples) {
    QvDelimiterSet set;
    // A nested scope, so this test's own empty set receives the loaded delimiters instead of the
    // fixture's defaults.
    QvDelimiterScope own(&set);
    TMEField* msh = add(nullptr, "MSH", meSeg, meRequired, false);
    TMEField* f1 = add(msh->TreeNode(), "MSH.1", meFld, meRequired, true, 1);
    TMEField* f2 = add(msh->TreeNode(), "MSH.2", meFld, meRequired, true, 2);
    f1->ValueSource().SetVSExample(QStringLiteral("!"));
    // Field 1 gives the field separator. Field 2's four characters give component, repetition,
    // escape and subcomponent separators in that order. The segment terminator stays "\r".
    f2->ValueSource().SetVSExample(QStringLiteral("#*%$"));
    LoadDelimitersFromProfile(tree);
    EXPECT_EQ(set.fieldSep, QStringLiteral("!"));
    EXPECT_EQ(set.componentSep, QStringLiteral("#"));
    EXPECT_EQ(set.repetitionSep, QStringLiteral("*"));
    EXPECT_EQ(set.escapeChar, QStringLiteral("%"));
    EXPECT_EQ(set.subcomponentSep, QStringLiteral("$"));
    EXPECT_EQ(set.segmentTerminator, QStringLiteral("\r"));
    // When field 2 is not exactly four characters the whole set returns to the defaults, including
    // the field separator, even though field 1 still holds "!".
    f2->ValueSource().SetVSExample(QStringLiteral("^~"));  // not four characters: the defaults
    LoadDelimitersFromProfile(tree);
    EXPECT_EQ(set.fieldSep, QStringLiteral("|"));
    EXPECT_EQ(set.componentSep, QStringLiteral("^"));
}
