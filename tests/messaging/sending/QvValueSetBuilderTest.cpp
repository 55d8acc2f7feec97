// The value set builder's rules on a three-field segment: the edge cases of adding, valuing,
// nesting, editing and clearing as one table over the same fixture, then deleting, moving, the
// open/close hand-over to the profile's value set and the ".mvs" round trip.

#include "messaging/sending/QvValueSetBuilder.h"

#include "engine/generation/MessageValues.h"
#include "model/element/TMsgElement.h"
#include "model/library/THL7Table.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "tests/engine/QvTestProfile.h"
#include "tests/messaging/sending/ValueSetProfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Answer = QvPrompter::Answer;
using Bit = QvGenerationOptions::Bit;
using Source = QvValueSetBuilder::Source;

// Tests the value set builder on a test profile segment ZZZ with three fields (Colour, Sex,
// Shade). The builder keeps a clone of the profile tree and a working value set. Associations are
// made from clone leaves; their children are values, and a value may hold nested associations.
// Each element keeps links to its clone node and to its value-set node. open points the generation
// options at the working set. saveToProfile and close(true) copy it into the profile's relations
// tree, and close(false) discards it. One table of edge cases runs each case on a fresh fixture,
// comparing the set's outline and the option bits afterwards.
const auto shape = ValueSetProfile::shape;

class ValueSetFixture : public ValueSetProfile {
public:
    // Both option bits start on, and the builder is opened so that the clone and the element links
    // exist before any step runs.
    ValueSetFixture() {
        options.Bits = Bit::UseValueSets | Bit::TableValues;
        builder.open();
    }
    // The copy node standing for a profile node (its element's copy link goes with its association).
    QvTreeNode* copyOf(QvTreeNode* profileNode) {
        // Matches on the node's data, the element it carries, and returns the first such clone
        // node, or null when no clone node carries that element.
        QvTreeNode* found = nullptr;
        builder.clone().forEach([&](QvTreeNode* n) {
            if (!found && n->data() == profileNode->data())
                found = n;
        });
        return found;
    }
    // addElement gives null when the element is already in the set, as the
    // OnlyLeavesNotYetInTheSetAreTaken test shows.
    QvTreeNode* add(QvTreeNode* profileNode) { return builder.addElement(copyOf(profileNode)); }
    QvTreeNode* addWithValues(QvTreeNode* profileNode, const QStringList& values) {
        QvTreeNode* a = add(profileNode);
        builder.assignValues(a, values, Source::Local);
        return a;
    }

    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QvTree relations;
    QvTree repository;
    QvGenerationOptions options;
    // The builder gets the profile tree, the profile's value-set tree (relations), a repository
    // tree, the options and an empty library reference.
    QvValueSetBuilder builder{{&p.tree, &relations, &repository, &options, {}}};
};

// One case of the table: fault labels the trace, outline is the expected shape of the working set,
// and bits are the expected options.
struct EdgeCase {
    const char* fault;
    std::function<void(ValueSetFixture&)> steps;
    QStringList outline;
    quint16 bits;  // the options afterwards
};

TEST(QvValueSetBuilderTest, EdgeCasesOfBuildingAValueSet) {
    const quint16 start = Bit::UseValueSets | Bit::TableValues;
    // Each case runs on a fresh fixture. The first gives Colour just its two local values. The
    // three cases assigning "Female=F" differ only by source and element: from a table, the coded
    // Sex gets "F" and the text field Shade gets "Female", while a repository line for Sex gives
    // "Female".
    const std::vector<EdgeCase> cases = {
        {"a new association keeps the no-value text beside its first local values",
         [](ValueSetFixture& f) { f.addWithValues(f.colour, {QStringLiteral("red"), QStringLiteral("blue")}); },
         {"ZZZ.1 -  Colour", "\tred", "\tblue"}, start},
        {"a value the association already has is added again",
         [](ValueSetFixture& f) {
             QvTreeNode* a = f.addWithValues(f.colour, {QStringLiteral("red")});
             // Assigning red again together with "green=g" yields red, green: the repeated red is
             // not added a second time, and a local "name=code" line keeps only the part before
             // the "=".
             f.builder.assignValues(a, {QStringLiteral("red"), QStringLiteral("green=g")}, Source::Local);
         },
         {"ZZZ.1 -  Colour", "\tred", "\tgreen"}, start},
        {"a coded element takes the description instead of the code",
         [](ValueSetFixture& f) { f.builder.assignValues(f.add(f.sex), {QStringLiteral("Female=F")}, Source::Table); },
         {"ZZZ.2 -  Sex", "\tF"}, start},
        {"a text element takes the code instead of the description",
         [](ValueSetFixture& f) { f.builder.assignValues(f.add(f.shade), {QStringLiteral("Female=F")}, Source::Table); },
         {"ZZZ.3 -  Shade", "\tFemale"}, start},
        {"a repository line of a coded element is cut like a table line",
         [](ValueSetFixture& f) { f.builder.assignValues(f.add(f.sex), {QStringLiteral("Female=F")}, Source::Repository); },
         {"ZZZ.2 -  Sex", "\tFemale"}, start},
        {"nesting keeps B's own values or misses one of A's values",
         [](ValueSetFixture& f) {
             QvTreeNode* a = f.addWithValues(f.colour, {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")});
             QvTreeNode* b = f.addWithValues(f.shade, {QStringLiteral("dark"), QStringLiteral("light")});
             ASSERT_TRUE(f.builder.moveAssociation(b, a));
         },
         {"ZZZ.1 -  Colour", "\tred", "\t\tZZZ.3 -  Shade", "\t\t\t<none>", "\tgreen", "\t\tZZZ.3 -  Shade",
          "\t\t\t<none>", "\tblue", "\t\tZZZ.3 -  Shade", "\t\t\t<none>"},
         start},
        {"a value added after nesting lacks the nested association",
         [](ValueSetFixture& f) {
             QvTreeNode* a = f.addWithValues(f.colour, {QStringLiteral("red")});
             f.builder.moveAssociation(f.add(f.shade), a);
             f.builder.assignValues(a, {QStringLiteral("blue")}, Source::Local);
         },
         {"ZZZ.1 -  Colour", "\tred", "\t\tZZZ.3 -  Shade", "\t\t\t<none>", "\tblue", "\t\tZZZ.3 -  Shade", "\t\t\t<none>"},
         start},
        {"an emptied value stays beside other values",
         [](ValueSetFixture& f) {
             QvTreeNode* a = f.addWithValues(f.colour, {QStringLiteral("red"), QStringLiteral("blue")});
             a->firstChild()->setText(QString());
             // leaveValue returns true and removes the emptied red, because blue is still left.
             EXPECT_TRUE(f.builder.leaveValue(a->firstChild()));
         },
         {"ZZZ.1 -  Colour", "\tblue"}, start},
        {"an emptied only value disappears",
         [](ValueSetFixture& f) {
             QvTreeNode* a = f.addWithValues(f.colour, {QStringLiteral("red")});
             a->firstChild()->setText(QString());
             EXPECT_FALSE(f.builder.leaveValue(a->firstChild()));
         },
         {"ZZZ.1 -  Colour", "\t<none>"}, start},
        {"\"Clear Value Set\" answered No clears the set or the option",
         [](ValueSetFixture& f) {
             f.addWithValues(f.colour, {QStringLiteral("red")});
             f.prompter.queueAnswer(Answer::No);
             // The No answer makes clearValueSet return false, leaving the red value and both bits
             // as they were.
             EXPECT_FALSE(f.builder.clearValueSet());
         },
         {"ZZZ.1 -  Colour", "\tred"}, start},
        {"\"Clear Value Set\" answered Yes keeps the set or the option",
         [](ValueSetFixture& f) {
             f.addWithValues(f.colour, {QStringLiteral("red")});
             f.prompter.queueAnswer(Answer::Yes);
             EXPECT_TRUE(f.builder.clearValueSet());
             // After Yes, the set is empty, the element's link to it is cleared, and the
             // UseValueSets bit is off while TableValues remains.
             EXPECT_EQ(TMsgElement::Of(f.colour)->ValueSetNode(), nullptr);
         },
         {}, Bit::TableValues},
        {"\"Save\" leaves the option off",
         [](ValueSetFixture& f) {
             f.options.Bits = 0;
             // With all bits cleared, switchValueSetsOn sets only UseValueSets and leaves the
             // fresh set empty.
             f.builder.switchValueSetsOn();
         },
         {}, Bit::UseValueSets},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.fault);
        ValueSetFixture f;
        c.steps(f);
        EXPECT_EQ(shape(f.builder.valueSet()), c.outline);
        EXPECT_EQ(f.options.Bits, c.bits);
    }
}

TEST(QvValueSetBuilderTest, TheClearValueSetQuestionIsAskedWithABeep) {
    ValueSetFixture f;
    // Even on an empty set, the question is asked with a beep.
    f.builder.clearValueSet();
    EXPECT_EQ(f.prompter.beeps(), 1);
    EXPECT_EQ(f.prompter.messages(), QStringList{QStringLiteral("This will erase the current valueset. Continue?")});
}

TEST(QvValueSetBuilderTest, OnlyLeavesNotYetInTheSetAreTaken) {
    ValueSetFixture f;
    QvTreeNode* segmentCopy = f.builder.clone().first();
    // The segment copy has children and cannot be dragged, while a leaf field copy can.
    EXPECT_FALSE(QvValueSetBuilder::canDragFromClone(segmentCopy));
    EXPECT_TRUE(QvValueSetBuilder::canDragFromClone(f.copyOf(f.colour)));
    EXPECT_FALSE(f.builder.acceptsCloneNode(segmentCopy));  // it has children
    QvTreeNode* a = f.add(f.colour);
    ASSERT_TRUE(a);
    EXPECT_EQ(TMsgElement::Of(a), TMsgElement::Of(f.colour));
    EXPECT_EQ(TMsgElement::Of(f.colour)->ValueSetNode(), a);
    EXPECT_FALSE(f.builder.acceptsCloneNode(f.copyOf(f.colour)));
    // Once Colour is in the set, its clone node is refused and a second add gives null.
    EXPECT_EQ(f.add(f.colour), nullptr);
    // Nested under another element's value it is still in the set.
    QvTreeNode* s = f.addWithValues(f.shade, {QStringLiteral("dark")});
    f.builder.moveAssociation(a, s);
    EXPECT_FALSE(f.builder.acceptsCloneNode(f.copyOf(f.colour)));
    // After nesting under Shade's value "dark", Colour's value-set link follows it to the nested
    // node, and its clone node is still refused.
    EXPECT_EQ(TMsgElement::Of(f.colour)->ValueSetNode(), s->firstChild()->firstChild());
}

TEST(QvValueSetBuilderTest, MovesWithinTheSetAreTakenInTwoCasesOnly) {
    ValueSetFixture f;
    QvTreeNode* a = f.addWithValues(f.colour, {QStringLiteral("red")});
    QvTreeNode* b = f.add(f.shade);
    QvTreeNode* c = f.add(f.sex);
    f.builder.valueSet().removeChildren(c);  // an association without values
    // Only two moves are accepted here: a top-level association dropped on a top-level association
    // that has values, and a nested association dropped on empty space.
    EXPECT_TRUE(QvValueSetBuilder::acceptsMove(b, a));
    EXPECT_FALSE(QvValueSetBuilder::acceptsMove(b, c));              // no values
    EXPECT_FALSE(QvValueSetBuilder::acceptsMove(a->firstChild(), b));  // a value
    EXPECT_FALSE(QvValueSetBuilder::acceptsMove(b, b->firstChild()));  // onto a value
    EXPECT_FALSE(QvValueSetBuilder::acceptsMove(b, nullptr));          // top level onto empty space
    f.builder.moveAssociation(b, a);
    QvTreeNode* nested = a->firstChild()->firstChild();
    EXPECT_TRUE(QvValueSetBuilder::acceptsMove(nested, nullptr));
    EXPECT_FALSE(QvValueSetBuilder::acceptsMove(a, nested));  // inside the dragged association
    EXPECT_FALSE(QvValueSetBuilder::acceptsMove(nested, a));  // a nested one onto an association
}

TEST(QvValueSetBuilderTest, UnnestingKeepsTheFirstCopyWithItsValuesAtTheEnd) {
    ValueSetFixture f;
    QvTreeNode* a = f.addWithValues(f.colour, {QStringLiteral("red"), QStringLiteral("blue")});
    f.add(f.sex);
    f.builder.moveAssociation(f.add(f.shade), a);
    // The nested Shade under red is the first copy, and only it is given "dark".
    QvTreeNode* first = a->firstChild()->firstChild();
    f.builder.assignValues(first, {QStringLiteral("dark")}, Source::Local);
    // Moving the copy under blue, the last copy, out to the top level keeps the first copy's value
    // "dark". The Shade association lands after Sex, and the nesting under Colour's values is
    // gone.
    ASSERT_TRUE(f.builder.moveAssociation(a->lastChild()->firstChild(), nullptr));
    EXPECT_EQ(shape(f.builder.valueSet()),
              (QStringList{"ZZZ.1 -  Colour", "\tred", "\tblue", "ZZZ.2 -  Sex", "\t<none>", "ZZZ.3 -  Shade", "\tdark"}));
    EXPECT_EQ(TMsgElement::Of(f.shade)->ValueSetNode(), f.builder.valueSet().topLevel(2));
}

TEST(QvValueSetBuilderTest, DeletingAssociationsAndValues) {
    ValueSetFixture f;
    QvTreeNode* a = f.addWithValues(f.colour, {QStringLiteral("red"), QStringLiteral("blue")});
    f.builder.moveAssociation(f.addWithValues(f.shade, {QStringLiteral("dark")}), a);
    QvTree& set = f.builder.valueSet();
    const QString question = QStringLiteral("All ZZZ.3 -  Shade nodes in Value Set will be deleted\r\t\tContinue?");

    f.prompter.queueAnswer(Answer::No);
    EXPECT_FALSE(f.builder.deleteNode(a->lastChild()->firstChild()));
    EXPECT_EQ(set.count(), 7);
    f.prompter.queueAnswer(Answer::Yes);
    // The Yes answer deletes both Shade copies. It also clears both of the element's links, so its
    // clone node is accepted again.
    EXPECT_TRUE(f.builder.deleteNode(a->lastChild()->firstChild()));  // the other copy goes too
    EXPECT_EQ(shape(set), (QStringList{"ZZZ.1 -  Colour", "\tred", "\tblue"}));
    EXPECT_EQ(f.prompter.messages(), (QStringList{question, question}));
    EXPECT_EQ(f.prompter.beeps(), 2);
    EXPECT_EQ(TMsgElement::Of(f.shade)->ValueSetNode(), nullptr);
    EXPECT_EQ(TMsgElement::Of(f.shade)->CloneNode(), nullptr);
    EXPECT_TRUE(f.builder.acceptsCloneNode(f.copyOf(f.shade)));

    f.prompter.clear();
    // red can be deleted, but blue, now Colour's last value, is refused with a message and a beep.
    EXPECT_TRUE(f.builder.deleteNode(a->firstChild()));
    EXPECT_FALSE(f.builder.deleteNode(a->firstChild()));
    EXPECT_EQ(shape(set), (QStringList{"ZZZ.1 -  Colour", "\tblue"}));
    EXPECT_EQ(f.prompter.messages(), QStringList{QStringLiteral("Can't delete last value node for an element.")});
    EXPECT_EQ(f.prompter.beeps(), 1);
}

TEST(QvValueSetBuilderTest, AddValMakesTheTypedTextTheSelectedElementsValue) {
    ValueSetFixture f;
    QvTreeNode* a = f.add(f.colour);
    QStringList lines = QvValueSetBuilder::initialLocalValues();
    ASSERT_EQ(lines, (QStringList{kValueSetNoValue, QStringLiteral("\"\"")}));
    // The typed value joins the null value already chosen; a value selects its association.
    QList<int> selected{1};
    // Index 1 is the "\"\"" line. The node passed is a value, so its association receives both the
    // selected "\"\"" and the typed red, and the selection is emptied.
    f.builder.addLocalValue(lines, selected, QStringLiteral("red"), a->firstChild());
    EXPECT_EQ(lines, (QStringList{kValueSetNoValue, QStringLiteral("\"\""), QStringLiteral("red")}));
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(shape(f.builder.valueSet()), (QStringList{"ZZZ.1 -  Colour", "\t\"\"", "\tred"}));
    // Without a value-set node the local selection is assigned to nothing; a typed text already
    // listed is not listed twice.
    selected = {0};
    // red is already listed, so it is not appended again; with no node given, the set is
    // unchanged.
    f.builder.addLocalValue(lines, selected, QStringLiteral("red"), nullptr);
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(shape(f.builder.valueSet()), (QStringList{"ZZZ.1 -  Colour", "\t\"\"", "\tred"}));
    // An empty last line (from pasted text) goes.
    lines << QString();
    // The trailing empty line is dropped, bringing the list back to three lines.
    f.builder.addLocalValue(lines, selected, QString(), a);
    EXPECT_EQ(lines.size(), 3);
}

TEST(QvValueSetBuilderTest, ListsForAnElement) {
    ValueSetFixture f;
    f.repository.addChild(nullptr, QStringLiteral("Colour"));
    f.repository.addChild(f.repository.first(), QStringLiteral("red"));
    f.repository.addChild(f.repository.first(), QStringLiteral("blue"));
    QvValueSetBuilder reopened({&f.p.tree, &f.relations, &f.repository, &f.options, {}});
    reopened.open();
    // The repository's "Colour" values come back as blue, red, sorted. Shade has no repository
    // element, so its list is empty, and the segment node has no field name.
    EXPECT_EQ(reopened.repositoryValues(*TMsgElement::Of(f.colour)), (QStringList{"blue", "red"}));
    EXPECT_TRUE(reopened.repositoryValues(*TMsgElement::Of(f.shade)).isEmpty());
    EXPECT_EQ(QvValueSetBuilder::fieldName(*TMsgElement::Of(f.shade)), QStringLiteral("Shade"));
    EXPECT_TRUE(QvValueSetBuilder::fieldName(*TMsgElement::Of(f.p.tree.first())).isEmpty());
}

TEST(QvValueSetBuilderTest, TableListsOfCodesAndOfCodingSystemComponents) {
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    QvStorageRef library = CreateStorageFile(dir.filePath(QStringLiteral("tables.qvt")));
    for (const char* id : {"0001", "0396"}) {
        THL7Table table;
        table.TID = QString::fromLatin1(id);
        table.TType = ttHL7;
        table.AddElement(QStringLiteral("Female=F"), nullptr);
        table.AddElement(QStringLiteral("Male=M"), nullptr);
        if (table.TID == u"0396")
            table.AddElement(QStringLiteral("Local codes=99zzz"), nullptr);
        // Both tables hold Female=F and Male=M, and only 0396 has the extra local line, which none
        // of the lists below contain.
        table.SaveToStorage(library, table.TID);
    }
    QvTestProfile p;
    QvTreeNode* ce = p.child(p.segment(QStringLiteral("ZZZ")), QStringLiteral("Coded"), QStringLiteral("CE"));
    std::vector<QvTreeNode*> components;
    for (const char* name : {"Identifier", "Text", "Name of Coding System"})
        components.push_back(p.child(ce, QString::fromLatin1(name)));
    p.finish();
    QvTree relations, repository;
    QvGenerationOptions options;
    QvValueSetBuilder builder({&p.tree, &relations, &repository, &options, library});
    TMsgElement& identifier = *TMsgElement::Of(components[0]);
    TMsgElement& system = *TMsgElement::Of(components[2]);
    identifier.SetTable(QStringLiteral("0001"));
    system.SetTable(QStringLiteral("0001"));
    EXPECT_EQ(builder.tableLines(identifier), (QStringList{"Female=F", "Male=M"}));
    // With table 0001, the coding-system component (the third child) lists a single line instead
    // of the table's lines.
    EXPECT_EQ(builder.tableLines(system), QStringList{QStringLiteral("HL70001")});  // the third child
    // Its own table "0396" lists every line of the table the component reads (the identifier's).
    system.SetTable(QStringLiteral("0396"));
    // With its own table set to 0396, the coding-system component lists the identifier's table
    // lines. The text component, which has no table of its own, lists the same lines.
    EXPECT_EQ(builder.tableLines(system), (QStringList{"Female=F", "Male=M"}));
    EXPECT_EQ(builder.tableLines(*TMsgElement::Of(components[1])), (QStringList{"Female=F", "Male=M"}));  // the second child
}

TEST(QvValueSetBuilderTest, TheWorkingSetReachesTheProfileOnlyWhenKept) {
    ValueSetFixture f;
    // Opening points the options' value-set tree at the working set and links each element to its
    // clone copy; the clone's outline equals the profile's.
    EXPECT_EQ(f.options.ValueSetTree, &f.builder.valueSet());
    EXPECT_EQ(TMsgElement::Of(f.shade)->CloneNode(), f.copyOf(f.shade));  // every element links its copy
    EXPECT_EQ(f.builder.clone().outlineLines(), f.p.tree.outlineLines());
    f.addWithValues(f.colour, {QStringLiteral("red")});
    EXPECT_EQ(TMsgElement::Of(f.colour)->CloneNode(), f.copyOf(f.colour));
    EXPECT_NE(f.copyOf(f.colour), nullptr);
    // close(false) leaves the profile's value set empty, points the options back at it, and clears
    // both links on each element.
    f.builder.close(false);
    EXPECT_TRUE(f.relations.isEmpty());
    EXPECT_EQ(f.options.ValueSetTree, &f.relations);
    EXPECT_EQ(TMsgElement::Of(f.colour)->CloneNode(), nullptr);
    EXPECT_EQ(TMsgElement::Of(f.colour)->ValueSetNode(), nullptr);

    f.builder.open();
    f.addWithValues(f.colour, {QStringLiteral("red")});
    // saveToProfile copies the set into relations at once. blue, added afterwards, reaches
    // relations only with close(true), which also links Colour to the relations node.
    f.builder.saveToProfile();  // at once, before the builder closes
    EXPECT_EQ(shape(f.relations), (QStringList{"ZZZ.1 -  Colour", "\tred"}));
    f.builder.assignValues(f.builder.valueSet().first(), {QStringLiteral("blue")}, Source::Local);
    f.builder.close(true);
    EXPECT_EQ(shape(f.relations), (QStringList{"ZZZ.1 -  Colour", "\tred", "\tblue"}));
    EXPECT_EQ(TMsgElement::Of(f.colour)->ValueSetNode(), f.relations.first());
    EXPECT_EQ(TMsgElement::Of(f.relations.first()), TMsgElement::Of(f.colour));

    // Opened again, the builder works on a linked copy of the profile's value set.
    f.builder.open();
    EXPECT_EQ(shape(f.builder.valueSet()), shape(f.relations));
    EXPECT_EQ(TMsgElement::Of(f.colour)->ValueSetNode(), f.builder.valueSet().first());
    // The reopened copy gets image 4 for an association and image 3 for a value.
    EXPECT_EQ(f.builder.valueSet().first()->imageIndex(), 4);
    EXPECT_EQ(f.builder.valueSet().first()->firstChild()->imageIndex(), 3);
}

TEST(QvValueSetBuilderTest, AnMvsFileRoundTripIsLinkedAgainToTheProfile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("colours.mvs"));
    ValueSetFixture f;
    QvTreeNode* a = f.addWithValues(f.colour, {QStringLiteral("red"), QStringLiteral("blue")});
    f.builder.moveAssociation(f.add(f.shade), a);
    f.add(f.sex);
    const QStringList saved = shape(f.builder.valueSet());
    f.builder.saveToFile(path);

    f.prompter.queueAnswer(Answer::Yes);
    // clearForExternalFile asks before emptying the working set; the queued Yes lets it clear.
    ASSERT_TRUE(f.builder.clearForExternalFile());
    EXPECT_EQ(f.prompter.messages(), QStringList{QStringLiteral("Current changes will be lost.  Continue?")});
    EXPECT_TRUE(f.builder.valueSet().isEmpty());
    f.builder.loadFile(path);
    QvTree& set = f.builder.valueSet();
    // The loaded file restores the saved outline and relinks each association to its profile
    // element, including Shade nested under red and Sex at top level.
    EXPECT_EQ(shape(set), saved);
    QvTreeNode* colourSet = set.first();
    QvTreeNode* nestedShade = colourSet->firstChild()->firstChild();
    EXPECT_EQ(TMsgElement::Of(colourSet), TMsgElement::Of(f.colour));
    EXPECT_EQ(TMsgElement::Of(nestedShade), TMsgElement::Of(f.shade));
    EXPECT_EQ(TMsgElement::Of(set.topLevel(1)), TMsgElement::Of(f.sex));
    EXPECT_EQ(TMsgElement::Of(f.sex)->ValueSetNode(), set.topLevel(1));
    EXPECT_EQ(nestedShade->imageIndex(), 4);
    EXPECT_EQ(colourSet->firstChild()->imageIndex(), 3);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is written one node per line with CRLF endings, using tabs for depth.
    EXPECT_TRUE(file.readAll().startsWith("ZZZ.1 -  Colour\r\n\tred\r\n\t\tZZZ.3 -  Shade\r\n\t\t\t\x1aNo Value\r\n"));

    // Refusing to lose the changes leaves the set as it is.
    f.prompter.queueAnswer(Answer::No);
    // With No, clearForExternalFile returns false and the loaded set stays as saved.
    EXPECT_FALSE(f.builder.clearForExternalFile());
    EXPECT_EQ(shape(set), saved);
}

}  // namespace
