// Adding segments, fields and groups by hand, on the ADT_A01 profile of the shipped 2.5 library
// (groups PROCEDURE and INSURANCE).
#include "engine/profile/ElementInsertion.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvTestPaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using QvTestPaths::kLib;
// A library list entry: the shipped 2.5 segment library path followed by '='.
const QString kSegmentLibrary = kLib + "HL7 2-5.mcf=";
// The data type definitions, read for the components that a new or retyped field gets.
const QString kDatatypes = kLib + "HL7 2-5 Datatypes.mdf";

class ElementInsertionTest : public ::testing::Test {
protected:
    // Builds the ADT_A01 tree from the structure listed for it in the shipped structure file, and
    // normalises it. The prompter is cleared last, so only prompts raised by each case are
    // counted.
    void SetUp() override {
        tree.setOwnsData(true);
        const QString structure = structureFromList(kLib + "MsgStructs/HL725structs.txt", "ADT_A01");
        ASSERT_FALSE(structure.isEmpty());
        ASSERT_TRUE(BuildTreeFromStructure({kSegmentLibrary}, structure, tree));
        NormaliseProfileTree(tree, false);
        prompter.clear();
    }

    // Finds a node by path, such as "PID.3.4.1", or by a group name such as "PROCEDURE".
    QvTreeNode* node(const QString& path) const { return nodeAtPath(tree, path); }
    static TMsgElement* at(const QvTreeNode* n) { return n ? TMsgElement::Of(n) : nullptr; }
    // An insertion of the mnemonic next to the reference, in the main tree, from the shipped
    // library. With after left as it is, the segment goes after the reference.
    QvSegmentInsertion segment(QvTreeNode* reference, const QString& mnemonic) {
        QvSegmentInsertion s;
        s.tree = &tree;
        s.reference = reference;
        s.mnemonic = mnemonic;
        s.libraries = {kSegmentLibrary};
        s.mainTree = true;
        return s;
    }
    // A field insertion using the shipped data type file. Name and data type may be empty for
    // refusals and data type changes.
    QvFieldInsertion field(QvTreeNode* reference, const QString& name, const QString& dataType) {
        QvFieldInsertion f;
        f.reference = reference;
        f.name = name;
        f.dataType = dataType;
        f.datatypeFile = kDatatypes;
        return f;
    }
    // Counts the nodes whose text matches exactly; used to see that no "Dummy Segment" or "Dummy
    // Field" node stays.
    int count(const QString& text) const {
        int n = 0;
        tree.forEach([&](QvTreeNode* x) { n += x->text() == text ? 1 : 0; });
        return n;
    }

    // Declared before scope, so the prompter is built before the scope installs it and outlives
    // it.
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QvTree tree;
};

// ---- segments -------------------------------------------------------------------------------------------

TEST_F(ElementInsertionTest, SegmentAfterItsOwnNameBecomesItsRepetition) {
    QvTreeNode* pid = node("PID");
    // PID after PID becomes a repetition placed right after the principal, which stays a
    // principal. The new node is selected, and structureText matches the tree's own structure
    // text.
    const QvSegmentInserted added = InsertSegment(segment(pid, "PID"));
    ASSERT_TRUE(added.node);
    EXPECT_EQ(added.node, pid->nextSibling());
    EXPECT_EQ(at(added.node)->Name(), "PID");
    EXPECT_TRUE(at(added.node)->IsRep());
    EXPECT_FALSE(at(pid)->IsRep());
    EXPECT_EQ(tree.selected(), added.node);
    EXPECT_EQ(added.structureText, StructureTextFromTree(tree.first()));
}

TEST_F(ElementInsertionTest, SegmentAfterOneWithRepetitionsLandsAfterTheLast) {
    QvTreeNode* pid = node("PID");
    // Gives PID a repetition first.
    QvTreeNode* first = InsertSegment(segment(pid, "PID")).node;
    ASSERT_TRUE(first);
    // Though PID is the reference, ZZ1 lands after PID's repetition, not between the two.
    const QvSegmentInserted added = InsertSegment(segment(pid, "ZZ1"));
    ASSERT_TRUE(added.node);
    EXPECT_EQ(added.node->prevSibling(), first);
    EXPECT_EQ(at(added.node)->Name(), "ZZ1");
}

TEST_F(ElementInsertionTest, NoPlaceholderIsLeftAfterAGroupsLastChild) {
    QvTreeNode* procedure = node("PROCEDURE");
    QvTreeNode* lastChild = procedure->lastChild();
    // An image of the whole tree, to show that a refused insertion leaves it unchanged.
    const QStringList before = treeImage(tree);

    // Unpaired brackets: the build fails and the tree stays as it was.
    EXPECT_FALSE(InsertSegment(segment(lastChild, "ZZ1]")).node);
    EXPECT_EQ(treeImage(tree), before);

    // After PROCEDURE's last child, the new NTE joins the group as its new last child.
    const QvSegmentInserted added = InsertSegment(segment(lastChild, "NTE"));
    ASSERT_TRUE(added.node);
    EXPECT_EQ(added.node->parent(), procedure);
    EXPECT_EQ(procedure->lastChild(), added.node);
    EXPECT_EQ(count("Dummy Segment"), 0);
}

TEST_F(ElementInsertionTest, OptionalRepeatableSegmentAndUnderscoreSuffix) {
    QvSegmentInsertion s = segment(node("PV1"), "NTE");
    // Optional and repeatable: the node text gains "{[" in front of the mnemonic.
    s.optional = true;
    s.repeatable = true;
    const QvSegmentInserted added = InsertSegment(s);
    ASSERT_TRUE(added.node);
    EXPECT_EQ(at(added.node)->Optionality(), meOptional);
    EXPECT_TRUE(at(added.node)->Repeatable());
    EXPECT_EQ(added.node->text(), "{[NTE");

    // The underscore and what follows are dropped from both the element name and the node text, so
    // "PV2_X" becomes "PV2".
    const QvSegmentInserted suffixed = InsertSegment(segment(node("PV1"), "PV2_X"));
    ASSERT_TRUE(suffixed.node);
    EXPECT_EQ(at(suffixed.node)->Name(), "PV2");
    EXPECT_EQ(suffixed.node->text(), "PV2");
}

TEST_F(ElementInsertionTest, BeforeInsertsInFrontOfTheReference) {
    QvSegmentInsertion s = segment(node("PV1"), "ZZ1");
    // With after false, the new segment goes just before PV1.
    s.after = false;
    const QvSegmentInserted added = InsertSegment(s);
    ASSERT_TRUE(added.node);
    EXPECT_EQ(added.node->nextSibling(), node("PV1"));
}

TEST_F(ElementInsertionTest, ReferenceNodeChecksSayWhy) {
    QvTreeNode* pid = node("PID");
    // A repetition of PID, to use as a reference.
    QvTreeNode* rep = AddRepetitionNode(pid);
    struct Row {
        const char* fault;
        const QvTreeNode* node;
        QString message;
    };
    // Each fault names what would be wrong if the check failed. A refusal gives one message, with
    // '\r' between its lines, and one beep; an accepted node gives neither.
    const std::vector<Row> rows{
        {"no node accepted", nullptr,
         "Select a reference node for insertion in the Message Tree\rOn the main form"},
        {"a field accepted", pid->firstChild(),
         "Reference node must be a Segment or Seg Group\rSelect a principal Segment node in the message tree."},
        {"a repetition accepted", rep, "Reference node cannot be a seg repetition\rSelect a principal segment node."},
        {"a principal segment refused", pid, ""},
        {"a group refused", node("PROCEDURE"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        prompter.clear();
        // CheckReferenceNode returns true exactly when no message is expected.
        EXPECT_EQ(CheckReferenceNode(row.node), row.message.isEmpty());
        EXPECT_EQ(prompter.messages(), row.message.isEmpty() ? QStringList() : QStringList{row.message});
        EXPECT_EQ(prompter.beeps(), row.message.isEmpty() ? 0 : 1);
    }
}

TEST_F(ElementInsertionTest, MnemonicKeys) {
    struct Row {
        const char* fault;
        QChar key;
        int caret;
        QChar want;
        QString message;
    };
    const QString notAlnum = "Segment mnemonic must be comnposed of alpha and numeric characters only";
    // Each row gives a key, a caret position and the key to keep; a null QChar means refused, with
    // one message and one beep. A digit is refused at position 0 but kept at 2, a lower-case
    // letter comes back upper-cased, and backspace passes through.
    const std::vector<Row> rows{
        {"a digit first accepted", u'1', 0, QChar(), "First character of segment mnemonic must be alpha"},
        {"a hyphen accepted", u'-', 1, QChar(), notAlnum},
        {"an underscore accepted", u'_', 2, QChar(), notAlnum},
        {"a letter not upper-cased", u'a', 0, u'A', ""},
        {"a later digit refused", u'1', 2, u'1', ""},
        {"backspace refused", u'\b', 0, u'\b', ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        prompter.clear();
        EXPECT_EQ(QvInsertion::checkSegmentMnemonicKey(row.key, row.caret), row.want);
        EXPECT_EQ(prompter.messages(), row.message.isEmpty() ? QStringList() : QStringList{row.message});
        EXPECT_EQ(prompter.beeps(), row.message.isEmpty() ? 0 : 1);
    }
}

// ---- fields ---------------------------------------------------------------------------------------------

TEST_F(ElementInsertionTest, FieldRefusalsInTheirOrder) {
    QvTreeNode* pid3 = node("PID.3");
    QvTreeNode* rep = AddRepetitionNode(pid3);
    struct Row {
        const char* fault;
        QvFieldInsertion insertion;
        QString message;
        QString focus;
        int beeps;
    };
    QvFieldInsertion full = field(pid3, "Extra", "ST");
    // The rows start with everything cleared and put back one value at a time, so each row shows
    // the next check in order: name, data type, usage, reference, and then a repetition as
    // reference. Only the usage check beeps.
    std::vector<Row> rows;
    QvFieldInsertion f = full;
    f.name.clear();
    f.dataType.clear();
    f.usageChosen = false;
    f.reference = nullptr;
    rows.push_back({"the name is not checked first", f, "Enter a Field Name to add", "ebFld", 0});
    f.name = "Extra";
    rows.push_back({"the data type is not checked second", f, "Select a data type for the field to be added", "cbDT", 0});
    f.dataType = "ST";
    rows.push_back({"the usage is not checked third", f, "Valid Usage required", "cbOT", 1});
    f.usageChosen = true;
    rows.push_back({"a missing reference is not refused",
                    f, "Select a reference node for insertion in the\rMessage Tree on the main form", "", 0});
    f.reference = rep;
    rows.push_back({"a repetition reference is not refused", f,
                    "Can't use a repetition as a reference node.\rSelect principal field.", "", 0});
    const QStringList before = treeImage(tree);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        prompter.clear();
        // Starts as "unset", so the empty focus expected for the reference checks shows it was
        // set, not left alone.
        QString focus = "unset";
        EXPECT_FALSE(QvInsertion::addField(row.insertion, &focus));
        EXPECT_EQ(prompter.messages(), QStringList{row.message});
        EXPECT_EQ(focus, row.focus);
        EXPECT_EQ(prompter.beeps(), row.beeps);
        // Every refusal leaves the tree as it was.
        EXPECT_EQ(treeImage(tree), before);
    }
}

TEST_F(ElementInsertionTest, FieldAfterAFieldWithRepetitionsLandsAfterTheSecond) {
    QvTreeNode* pid3 = node("PID.3");
    AddRepetitionNode(pid3);
    // The second repetition is added after the first, so PID.3 ends up with two.
    QvTreeNode* second = AddRepetitionNode(pid3->nextSibling());
    ASSERT_TRUE(at(second)->IsRep());
    QvFieldInsertion f = field(pid3, "Extra", "CX");
    f.repeatable = true;
    f.quantity = 3;
    f.table = "0203";

    // PID.3 is the reference, yet the field lands after its second repetition.
    QvTreeNode* added = QvInsertion::addField(f);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->prevSibling(), second);
    TMsgElement& e = *at(added);
    EXPECT_EQ(e.Name(), "Extra");
    EXPECT_EQ(e.Kind(), meFld);
    EXPECT_EQ(e.DataType(), "CX");
    EXPECT_TRUE(e.InUse());
    EXPECT_TRUE(e.Repeatable());
    EXPECT_EQ(e.Quantity(), 3);
    EXPECT_EQ(e.Table(), "0203");
    // CX brings more than five components from the data type file.
    EXPECT_GT(added->childCount(), 5);  // the components of CX
    EXPECT_EQ(at(added->firstChild())->Kind(), meComp);
    EXPECT_EQ(count("Dummy Field"), 0);
}

TEST_F(ElementInsertionTest, FieldAfterASegmentBecomesItsFirstFieldAndAfterTheLastNoPlaceholderStays) {
    QvTreeNode* pv1 = node("PV1");
    // With a segment as the reference, the field becomes the segment's first field, with sequence
    // 1.
    QvTreeNode* added = InsertField(field(pv1, "First", "ST"));
    ASSERT_TRUE(added);
    EXPECT_EQ(pv1->firstChild(), added);
    EXPECT_EQ(at(added)->Sequence(), 1);

    QvTreeNode* last = pv1->lastChild();
    // A field added after the last field becomes the last child.
    QvTreeNode* appended = InsertField(field(last, "Last", "ST"));
    ASSERT_TRUE(appended);
    EXPECT_EQ(pv1->lastChild(), appended);
    EXPECT_EQ(count("Dummy Field"), 0);
}

TEST_F(ElementInsertionTest, DataTypesWithComponentsOfComponents) {
    EXPECT_TRUE(DataTypeHasSubComponents(kDatatypes, "CX"));  // CX.4 is an HD
    EXPECT_FALSE(DataTypeHasSubComponents(kDatatypes, "CE"));
    EXPECT_FALSE(DataTypeHasSubComponents(kDatatypes, "ST"));
}

// ---- groups ---------------------------------------------------------------------------------------------

TEST_F(ElementInsertionTest, GroupRefusalsInTheirOrder) {
    QvTreeNode* pid = node("PID");
    QvTreeNode* pv1 = node("PV1");
    QvTreeNode* pr1 = node("PROCEDURE")->firstChild();
    struct Row {
        const char* fault;
        QvTreeNode* first;
        QvTreeNode* last;
        bool optional, repeatable;
        QvGroupRefusal refusal;
        QString message;
    };
    // Each refusal has its own value, one message and one beep. pr1 lies inside PROCEDURE while
    // pv1 is at top level, and the last row sets optional and repeatable both false.
    const std::vector<Row> rows{
        {"an empty box accepted", pid, nullptr, true, true, QvGroupRefusal::Empty,
         "Select both a starting and an ending segment for the group"},
        {"one segment accepted", pid, pid, true, true, QvGroupRefusal::SameNode,
         "A segment group must contain at least 2 segments"},
        {"a higher last accepted", pr1, pv1, true, true, QvGroupRefusal::HigherLevel,
         "Invalid grouping: cannot enclose a seg at a higher level within a group at a lower level"},
        {"a field accepted", pid, pid->firstChild(), true, true, QvGroupRefusal::NotSegments,
         "Starting and ending group nodes must be segments or seg groups."},
        {"neither kind accepted", pid, pv1, false, false, QvGroupRefusal::NeitherKind,
         "A segment group must be otional, repeatable or both"},
    };
    const QStringList before = treeImage(tree);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        prompter.clear();
        const QvGroupInserted made =
            QvInsertion::addGroup({&tree, row.first, row.last, row.optional, row.repeatable, false});
        EXPECT_EQ(made.refusal, row.refusal);
        EXPECT_FALSE(made.group);
        EXPECT_EQ(prompter.messages(), QStringList{row.message});
        EXPECT_EQ(prompter.beeps(), 1);
        EXPECT_EQ(treeImage(tree), before);
    }
}

// An optional repeating group gives two nested nodes: an outer "[" node whose only child is the
// "{" group, which holds PID through PV1's repetition.
TEST_F(ElementInsertionTest, OptionalRepeatingGroupHoldsTheRunAndTheLastSegmentsRepetitions) {
    QvTreeNode* pid = node("PID");
    QvTreeNode* pv1 = node("PV1");
    QvTreeNode* pv1Rep = AddRepetitionNode(pv1);
    const int before = tree.topLevelCount();

    const QvGroupInserted made = QvInsertion::addGroup({&tree, pid, pv1, true, true, false});
    ASSERT_EQ(made.refusal, QvGroupRefusal::None);
    ASSERT_TRUE(made.group);
    QvTreeNode* outer = pid->parent() ? pid->parent()->parent() : nullptr;
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->text().left(1), "[");
    EXPECT_EQ(pid->parent()->text().left(1), "{");
    EXPECT_EQ(pid->parent()->firstChild(), pid);
    EXPECT_EQ(pid->parent()->lastChild(), pv1Rep);
    EXPECT_EQ(outer->childCount(), 1);
    // If the inner group holds k nodes, those k top-level nodes become one, so the count drops by
    // k − 1.
    EXPECT_EQ(tree.topLevelCount(), before - (pid->parent()->childCount() - 1));
    EXPECT_EQ(made.structureText, StructureTextFromTree(tree.first()));
}

// ---- replacing and replicating fields ---------------------------------------------------------------------

TEST_F(ElementInsertionTest, DataTypeChangeReplacesAFieldAndItsRepetitions) {
    QvTreeNode* pid3 = node("PID.3");
    AddRepetitionNode(pid3);
    AddRepetitionNode(pid3->nextSibling());
    at(pid3)->SetUsageNote("keep me");
    at(pid3)->SetReference("ref");
    const int fields = node("PID")->childCount();
    QvDataTypeChange change;
    change.node = pid3;
    change.dataType = "CE";
    change.composite = true;
    change.values = field(nullptr, "", "");
    // Yes to the question about losing data links.
    prompter.queueAnswer(QvPrompter::Answer::Yes);

    // PID.3 and both of its repetitions are replaced in place by CE fields. PID keeps its number
    // of children, and the first replacement is selected.
    QvTreeNode* first = QvInsertion::changeDataType(change);
    ASSERT_TRUE(first);
    EXPECT_EQ(node("PID")->childCount(), fields);
    EXPECT_EQ(tree.selected(), first);
    QvTreeNode* n = first;
    for (int i = 0; i < 3; ++i, n = n->nextSibling()) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(n);
        EXPECT_EQ(at(n)->DataType(), "CE");
        EXPECT_EQ(at(n)->Name(), "Patient Identifier List");
        EXPECT_EQ(at(n)->IsRep(), i > 0);
        EXPECT_EQ(at(n)->Kind(), meFld);
        EXPECT_EQ(at(n->firstChild())->Kind(), meComp);
        // The replacements keep the field's name. The usage note stays on the principal only, as
        // Reference does, and the sequence stays 3.
        EXPECT_EQ(at(n)->UsageNote(), i == 0 ? "keep me" : "");
    }
    EXPECT_EQ(at(first)->Reference(), "ref");
    EXPECT_EQ(at(first)->Sequence(), 3);
    // The next node, after the last repetition, is left as it was.
    EXPECT_NE(at(n)->Name(), "Patient Identifier List");
}

TEST_F(ElementInsertionTest, DataTypeChangeRefusals) {
    QvTreeNode* pid3 = node("PID.3");
    QvTreeNode* component = pid3->firstChild();
    struct Row {
        const char* fault;
        QvTreeNode* node;
        bool compact;
        bool usageChosen;
        QStringList events;
    };
    // The events record beeps, messages and dialogs in order; a component beeps twice before its
    // message. With no answer queued for the links question, only the dialog is recorded and
    // nothing changes.
    const std::vector<Row> rows{
        {"a compact profile accepted", pid3, true, true,
         {"beep", "message: Field data types not allowed to vary from library for Compact profiles"}},
        {"a component accepted", component, false, true,
         {"beep", "beep", "message: Can only change datatype at field level"}},
        {"no usage accepted", pid3, false, false, {"beep", "message: Valid Usage required"}},
        {"No to the links question goes on", pid3, false, true,
         {"dialog: Any data linkages to this field or its components will be\rlost in this operation.\r\r"
          "                 Continue?"}},
    };
    const QStringList before = treeImage(tree);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        prompter.clear();
        QvDataTypeChange change;
        change.node = row.node;
        change.dataType = "CE";
        change.composite = true;
        change.compactProfile = row.compact;
        change.values = field(nullptr, "", "");
        change.values.usageChosen = row.usageChosen;
        EXPECT_FALSE(QvInsertion::changeDataType(change));
        EXPECT_EQ(prompter.events(), row.events);
        EXPECT_EQ(treeImage(tree), before);
    }
}

TEST_F(ElementInsertionTest, ReplicateIsARepetitionWithTheOriginalsDescendants) {
    QvTreeNode* pid3 = node("PID.3");
    at(pid3)->SetOptionality(meRequired);
    at(pid3)->SetUsageNote("note");
    at(pid3)->SetHL7Usage("hl7");
    at(pid3->firstChild())->SetDescription("changed in the original");
    at(pid3->firstChild())->SetLength(7);
    QvFieldInsertion values = field(nullptr, "", "");

    // The replicate of PID.3 is placed right after it and selected.
    QvTreeNode* made = AddReplicate(pid3, values, true, false);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->prevSibling(), pid3);
    EXPECT_EQ(tree.selected(), made);
    TMsgElement& e = *at(made);
    EXPECT_TRUE(e.IsRep());
    EXPECT_EQ(e.QuantityMin(), 1);
    // The usage note, HL7 usage and predicate are not carried over, while the data type is.
    EXPECT_EQ(e.UsageNote(), "");
    EXPECT_EQ(e.HL7Usage(), "");
    EXPECT_EQ(e.Predicate(), "");
    EXPECT_EQ(e.DataType(), "CX");
    ASSERT_EQ(made->childCount(), pid3->childCount());
    // Descendants are copied with the original's edits, and each copy is tied to its own new node.
    EXPECT_EQ(at(made->firstChild())->Description(), "changed in the original");
    EXPECT_EQ(at(made->firstChild())->StoredLength(), 7);
    EXPECT_EQ(at(made->firstChild())->TreeNode(), made->firstChild());
}

TEST_F(ElementInsertionTest, AddRepeatClonesASegmentAsItsRepetition) {
    QvTreeNode* pd1 = node("PD1");
    // PD1 starts optional, not repeatable, and with no repetition after it.
    ASSERT_EQ(at(pd1)->Optionality(), meOptional);
    ASSERT_FALSE(at(pd1)->Repeatable());
    ASSERT_FALSE(pd1->nextSibling() && at(pd1->nextSibling())->IsRep());
    const int children = pd1->childCount();

    // No callback is given for a segment.
    QvTreeNode* made = QvInsertion::addRepeat(pd1, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->prevSibling(), pd1);
    EXPECT_EQ(at(made)->Name(), "PD1");
    EXPECT_TRUE(at(made)->IsRep());
    // The clone is a repetition that is not itself repeatable, while PD1 becomes repeatable and
    // stays the principal.
    EXPECT_FALSE(at(made)->Repeatable());
    EXPECT_EQ(made->childCount(), children);
    EXPECT_TRUE(at(pd1)->Repeatable());
    EXPECT_FALSE(at(pd1)->IsRep());
}

TEST_F(ElementInsertionTest, AddRepeatRefusesComponentsAndHandsFieldsOn) {
    const int nodes = tree.count();
    QvTreeNode* handed = nullptr;
    // Records the node it is handed and returns it.
    const auto replicate = [&](QvTreeNode* n) {
        handed = n;
        return n;
    };
    // A component and a subcomponent: each is refused with one message and one beep.
    for (const char* path : {"PID.3.1", "PID.3.4.1"}) {
        prompter.clear();
        EXPECT_EQ(QvInsertion::addRepeat(node(path), replicate), nullptr) << path;
        EXPECT_EQ(prompter.messages(), QStringList{"Repetitions are only valid only for Groups, Segs and Fields"});
        EXPECT_EQ(prompter.beeps(), 1);
    }
    // The callback was never called, and the tree kept its size.
    EXPECT_EQ(handed, nullptr);
    EXPECT_EQ(tree.count(), nodes);
    // A field is handed to the callback, and what the callback returns is what addRepeat returns.
    EXPECT_EQ(QvInsertion::addRepeat(node("PID.3"), replicate), node("PID.3"));
    EXPECT_EQ(handed, node("PID.3"));
}

}  // namespace
