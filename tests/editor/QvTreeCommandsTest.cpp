// The tree structure commands on profiles built from the shipped 2.5 segment library.
#include "editor/QvTreeCommands.h"

#include "engine/profile/ElementInsertion.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvFindingList.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"
#include "tests/ElementTestProfile.h"
#include "tests/QvTestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace QvTreeCommands;

using QvTestPaths::kLib;
// A library entry as BuildTreeFromStructure and compile requests take it: the file's path followed
// by "=".
const QString kLibraryLine = kLib + "HL7 2-5.mcf=";

// Also the message for deleting the message root (see the refusal cases).
const QString kCannotDeleteComponents =
    QStringLiteral("Cannot delete components and sub-components directly\rDelete the parent field, and add a new one of "
                   "appropriate data type");
const QString kCannotDeleteRepetitionFields =
    QStringLiteral("Cannot delete fields from segment repetitions.\rDelete from the principal segment.");
const QString kCannotDeleteRepetitionSegments = QStringLiteral(
    "Cannot delete segments or seg groups from seg group repetitions.\rDelete from the principal seg group.");

class QvTreeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { tree.setOwnsData(true); }

    // Path is a dotted element path such as "PID.3.1".
    QvTreeNode* node(const QString& path) const { return nodeAtPath(tree, path); }
    // Null-tolerant, so checks on a missing node fail rather than crash.
    static TMsgElement* at(const QvTreeNode* n) { return n ? TMsgElement::Of(n) : nullptr; }
    // The profile of the structure text, normalised as the compile leaves it.
    void build(const QString& structure, bool consolidate = false) {
        ASSERT_TRUE(BuildTreeFromStructure({kLibraryLine}, structure, tree));
        NormaliseProfileTree(tree, consolidate);
        // Cleared so that messages given while building are not counted by the test.
        prompter.clear();
    }
    // Adds count repetition nodes after the segment or group at path.
    void repeat(const QString& path, int count) {
        for (int i = 0; i < count; ++i)
            AddRepetitionNode(node(path));
        // Normalised once after all repetitions are added, then cleared for the same reason as in
        // build.
        NormaliseProfileTree(tree, false);
        prompter.clear();
    }
    // The repetition flag of each segment with this name, in the order forEach visits them.
    std::vector<bool> repetitionFlags(const QString& name) const {
        std::vector<bool> flags;
        tree.forEach([&](QvTreeNode* n) {
            if (at(n) && at(n)->Kind() == meSeg && at(n)->Name() == name)
                flags.push_back(at(n)->IsRep());
        });
        return flags;
    }

    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QvTree tree;
};

// ---- deleting -------------------------------------------------------------------------------------------

TEST(QvTreeCommandsDeletion, RefusalsLeaveTheTreeAsItWas) {
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    ElementTestProfile profile;
    AddRepetitionNode(profile.node("PID"));
    AddRepetitionNode(profile.node("PROCEDURE"));
    NormaliseProfileTree(profile.tree, false);
    struct Case {
        const char* fault;
        std::function<QvTreeNode*()> target;
        QString message;
    };
    const std::vector<Case> cases = {
        {"the message root is deleted", [&] { return profile.root; }, kCannotDeleteComponents},
        {"a component is deleted", [&] { return profile.node("PID.2.1"); }, kCannotDeleteComponents},
        {"a subcomponent outside a query value is deleted", [&] { return profile.node("PID.2.2.1"); },
         kCannotDeleteComponents},
        {"a field of a segment repetition is deleted", [&] { return profile.node("PID")->nextSibling()->firstChild(); },
         kCannotDeleteRepetitionFields},
        {"a segment of a group repetition is deleted",
         [&] { return profile.node("PROCEDURE")->nextSibling()->firstChild(); }, kCannotDeleteRepetitionSegments},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvTreeNode* target = c.target();
        // Every target must carry an element, so a refusal cannot come from an empty node.
        ASSERT_TRUE(TMsgElement::Of(target));
        profile.tree.setSelected(target);
        const QStringList before = treeImage(profile.tree);
        prompter.clear();
        const QvDeletion deletion = deleteElement(profile.tree);
        EXPECT_FALSE(deletion.deleted);
        EXPECT_FALSE(deletion.modified);
        EXPECT_EQ(prompter.messages(), QStringList{c.message});
        EXPECT_EQ(prompter.beeps(), 1);
        EXPECT_EQ(treeImage(profile.tree), before);
    }
}

// AddQipValueElement gives QPD.1.3 a second value. Deleting the first value needs no confirmation
// and no beep, removes exactly one node and offers the second as the next selection. enableSave
// stays false. The second is held by QvNodeRef so it can be compared after the deletion.
TEST(QvTreeCommandsDeletion, QueryValueGoesDirectlyAndItsNextSiblingComesNext) {
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    ElementTestProfile profile;
    QvTreeNode* values = profile.node("QPD.1.3");
    AddQipValueElement(values);
    ASSERT_EQ(values->childCount(), 2);
    QvTreeNode* first = values->firstChild();
    const QvNodeRef second(first->nextSibling());
    const int nodes = profile.tree.count();
    profile.tree.setSelected(first);

    const QvDeletion deletion = deleteElement(profile.tree);
    EXPECT_TRUE(deletion.deleted);
    EXPECT_TRUE(deletion.modified);
    EXPECT_FALSE(deletion.enableSave);
    EXPECT_EQ(deletion.next.get(), second.get());
    EXPECT_EQ(profile.tree.count(), nodes - 1);
    EXPECT_EQ(prompter.beeps(), 0);
}

// NK1 gets two repetitions. Deleting the principal selects PV1, a non-repetition. Deleting the
// first repetition selects an NK1 that is a repetition. In both cases the deletion reports
// modified, enableSave and structureChanged.
TEST_F(QvTreeCommandsTest, NextNodeSkipsAPrincipalsRepetitionsButNotARepetitionsSiblings) {
    struct Case {
        const char* fault;
        int deleted;        // 0 the principal, 1 the first repetition
        QString nextName;   // the segment selected next
        bool nextIsRep;
    };
    const std::vector<Case> cases = {
        {"the principal's repetitions are taken as the next node", 0, "PV1", false},
        {"a repetition skips past its following repetition", 1, "NK1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case rebuilds the tree, so one deletion does not affect the next case.
        QvProfileTree::clear(tree);
        build("MSH,PID,{NK1},PV1");
        repeat("NK1", 2);
        QvTreeNode* target = node("NK1");
        for (int i = 0; i < c.deleted; ++i)
            target = target->nextSibling();
        tree.setSelected(target);
        const QvDeletion deletion = deleteElement(tree);
        ASSERT_TRUE(deletion.next.get());
        EXPECT_EQ(at(deletion.next.get())->Name(), c.nextName);
        EXPECT_EQ(at(deletion.next.get())->IsRep(), c.nextIsRep);
        EXPECT_TRUE(deletion.modified);
        EXPECT_TRUE(deletion.enableSave);
        EXPECT_TRUE(deletion.structureChanged);
    }
}

TEST_F(QvTreeCommandsTest, RefusedGroupDeletionStillNamesTheNextNode) {
    build("MSH,PID,[{(PROCEDURE)PR1,[{ROL}]}],PV1");
    // Removing PR1 would leave the group with one element: the tree refuses.
    QvTreeNode* pr1 = node("PROCEDURE")->firstChild();
    QvTreeNode* rol = pr1->nextSibling();
    tree.setSelected(pr1);
    const QStringList before = treeImage(tree);
    const QvDeletion deletion = deleteElement(tree);
    EXPECT_EQ(treeImage(tree), before);
    // Although the tree is unchanged, the result still names ROL as the next node and reports
    // modified.
    EXPECT_EQ(deletion.next.get(), rol);
    EXPECT_TRUE(deletion.modified);
}

// ---- moving and marking ---------------------------------------------------------------------------------

TEST_F(QvTreeCommandsTest, ComponentsAreNotMovedAndNoBeepIsGiven) {
    // A component and a subcomponent are refused with one message and no beep, while a field and a
    // segment are not refused.
    build("MSH,PID");
    for (const char* path : {"PID.3.1", "PID.3.4.1"}) {
        SCOPED_TRACE(path);
        prompter.clear();
        EXPECT_TRUE(moveRefused(node(path)));
        EXPECT_EQ(prompter.messages(), QStringList{"Cannot move components or sub-components"});
        EXPECT_EQ(prompter.beeps(), 0);
    }
    EXPECT_FALSE(moveRefused(node("PID.3")));
    EXPECT_FALSE(moveRefused(node("PID")));
}

// Three NK1s start as principals. Marking the third or the second leaves the first as principal
// and makes both later ones repetitions. Marking the first returns false and changes no flag.
TEST_F(QvTreeCommandsTest, MarkingWalksOverLikeSiblingsToThePrincipal) {
    struct Case {
        const char* fault;
        int marked;  // which NK1 (0-based) is marked
        bool changes;
        std::vector<bool> flags;
    };
    const std::vector<Case> cases = {
        {"the third of three leaves the first principal", 2, true, {false, true, true}},
        {"the second of three takes the third along", 1, true, {false, true, true}},
        {"the first has no previous sibling of its kind", 0, false, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvProfileTree::clear(tree);
        build("MSH,PID,NK1,NK1,NK1,PV1");
        ASSERT_EQ(repetitionFlags("NK1"), (std::vector<bool>{false, false, false}));
        // PID's next sibling is the first NK1.
        QvTreeNode* target = node("PID")->nextSibling();
        for (int i = 0; i < c.marked; ++i)
            target = target->nextSibling();
        EXPECT_EQ(markAsRepetition(target), c.changes);
        EXPECT_EQ(repetitionFlags("NK1"), c.flags);
    }
}

TEST_F(QvTreeCommandsTest, MarkingAfterADifferentSegmentChangesNothing) {
    build("MSH,PID,NK1,PV1");
    // PV1 follows an NK1, not a PV1, so it has nothing to be a repetition of.
    EXPECT_FALSE(markAsRepetition(node("PV1")));
    EXPECT_FALSE(at(node("PV1"))->IsRep());
}

// ---- cloning, tables --------------------------------------------------------------------------------------

TEST_F(QvTreeCommandsTest, CloneCopiesTheSubtreeWithNewElementsDirectlyAfterTheNode) {
    // Each copy is inserted between the original and its old next sibling and adds exactly as many
    // nodes as the original's subtree has. The copy has new elements that point back to their own
    // copy nodes, and the description set on the original is carried over.
    build("MSH,PID,NK1");
    for (const char* name : {"PID", "NK1"}) {
        SCOPED_TRACE(name);
        QvTreeNode* original = node(name);
        at(original)->SetDescription(QStringLiteral("kept by the copy"));
        QvTreeNode* following = original->nextSibling();
        const int nodes = tree.count();
        int subtree = 0;
        // A node counts once if the original is the node itself or one of its ancestors, so the
        // sum is the size of the subtree.
        tree.forEach([&](QvTreeNode* n) {
            for (QvTreeNode* p = n; p; p = p->parent())
                subtree += p == original ? 1 : 0;
        });
        QvTreeNode* copy = QvInsertion::cloneAfter(original);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->prevSibling(), original);
        EXPECT_EQ(copy->nextSibling(), following);
        EXPECT_EQ(tree.count(), nodes + subtree);
        EXPECT_NE(at(copy), at(original));
        EXPECT_EQ(at(copy)->TreeNode(), copy);
        EXPECT_EQ(at(copy)->Description(), "kept by the copy");
        EXPECT_EQ(at(copy->firstChild())->TreeNode(), copy->firstChild());
        EXPECT_NE(at(copy->firstChild()), at(original->firstChild()));
    }
    // The last sibling's placeholder is gone again.
    int unnamed = 0;
    tree.forEach([&](QvTreeNode* n) { unnamed += at(n) && at(n)->Name().isEmpty() ? 1 : 0; });
    EXPECT_EQ(unnamed, 0);
}

TEST_F(QvTreeCommandsTest, CloneRefusesFields) {
    build("MSH,PID");
    const int nodes = tree.count();
    // A field cannot be cloned: null is returned and no node is added.
    EXPECT_EQ(QvInsertion::cloneAfter(node("PID.3")), nullptr);
    EXPECT_EQ(tree.count(), nodes);
}

TEST_F(QvTreeCommandsTest, TableToChildGivesTheFirstLeafTheCompositesTable) {
    // PID.3 has composite type CX and gets table 0203, while its first leaf PID.3.1 has none.
    // After tableToChild, PID.3.1 carries 0203. PID.3.4 also has a table, but its first leaf
    // already has one and keeps it.
    build("MSH,PID");
    TMsgElement& cx = *at(node("PID.3"));
    TMsgElement& id = *at(node("PID.3.1"));
    ASSERT_FALSE(cx.IsPrimitive());
    cx.SetTable(QStringLiteral("0203"));
    id.SetTable(QString());
    // A leaf with a table of its own keeps it.
    TMsgElement& hd = *at(node("PID.3.4"));
    TMsgElement& namespaceId = *at(node("PID.3.4.1"));
    hd.SetTable(QStringLiteral("0300"));
    namespaceId.SetTable(QStringLiteral("0363"));
    EXPECT_GE(tableToChild(tree), 2);
    EXPECT_EQ(id.Table(), "0203");
    EXPECT_EQ(namespaceId.Table(), "0363");
}

// ---- compiling ----------------------------------------------------------------------------------------------

TEST_F(QvTreeCommandsTest, EmptyStructureBeepsAndLeavesTheTree) {
    // A request with no structure text gives EmptyText, one message and one beep, and leaves the
    // built tree untouched.
    build("MSH,PID");
    const QStringList before = treeImage(tree);
    QvCompileRequest request;
    request.libraries = {kLibraryLine};
    const QvCompiled compiled = compileStructure(request, tree);
    EXPECT_EQ(compiled.outcome, QvCompileOutcome::EmptyText);
    EXPECT_EQ(prompter.messages(), QStringList{"Enter a message structure to parse"});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(treeImage(tree), before);
}

TEST_F(QvTreeCommandsTest, CompileBuildsTheStructureAndReportsUnknownTypes) {
    QvCompileRequest request;
    // The ADT_A01 structure is taken from the shipped structure list.
    request.structure = structureFromList(kLib + "MsgStructs/HL725structs.txt", "ADT_A01");
    request.libraries = {kLibraryLine};
    request.ignoreCardinalityRules = true;
    int checked = 0;
    // Called once with the built tree. Its answer (true for a non-empty tree) is passed back as
    // compiled.unknownDatatypes.
    request.checkUnknownDatatypes = [&](const QvTree& built) {
        ++checked;
        return !built.isEmpty();
    };
    const QvCompiled compiled = compileStructure(request, tree);
    EXPECT_EQ(compiled.outcome, QvCompileOutcome::Built);
    EXPECT_TRUE(compiled.unknownDatatypes);
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(FindNodeByElementPath("PID", tree));
    // ignoreCardinalityRules in the request reaches the built elements, for example PID.3.
    EXPECT_TRUE(at(node("PID.3"))->IgnoreCardinalityRules());
    EXPECT_TRUE(prompter.events().contains("status 0: Parsing Message ..."));
    // Every busy state begun during the compile has been ended again.
    EXPECT_EQ(prompter.busyDepth(), 0);
}

// With no libraries, addDefaultLibrary is asked. A false answer gives NoLibraries and one message.
// A true answer makes the compile use librariesAfterDefault and build with no message.
TEST_F(QvTreeCommandsTest, CompileWithoutLibrariesRefusesUnlessADefaultIsAdded) {
    struct Case {
        const char* fault;
        bool defaultAdded;
        QvCompileOutcome outcome;
        int messages;
    };
    const std::vector<Case> cases = {
        {"no library and no default", false, QvCompileOutcome::NoLibraries, 1},
        {"the default library is used", true, QvCompileOutcome::Built, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        QvCompileRequest request;
        request.structure = QStringLiteral("MSH,PID");
        request.addDefaultLibrary = [&] { return c.defaultAdded; };
        request.librariesAfterDefault = [] { return QStringList{kLibraryLine}; };
        EXPECT_EQ(compileStructure(request, tree).outcome, c.outcome);
        EXPECT_EQ(prompter.messages().size(), c.messages);
        EXPECT_EQ(prompter.busyDepth(), 0);
    }
    // The second case ran last and gave no message.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// ---- listing and summaries --------------------------------------------------------------------------------

// Library descriptions are taken as they are; generated group names (G5O, G7O.G8R) are left out;
// the nested group at the end makes two closers remain, which step their blanks down.
TEST_F(QvTreeCommandsTest, StructureListingMatchesItsGoldenText) {
    // Built with consolidation on. "[{NK1}]" is listed as "{[NK1]}", and each nesting level adds
    // three blanks after the leading tab.
    build("MSH,[{NK1}],[{(INSURANCE)IN1,[IN2],[{IN3,ROL}]}],[{PR1,[{ROL,NTE}]}]", true);
    const QStringList golden = {
        "\tMSH\t\t\tMessage Header",
        "\t{[NK1]}\t\t\tNext of Kin / Associated Parties",
        "\t{[\t\t\t--- INSURANCE begin",
        "\t   IN1\t\t\tInsurance",
        "\t   [IN2]\t\t\tInsurance Additional Information",
        "\t   {[\t\t\t--- G1O.INSURANCE.G3O.G4R begin",
        "\t      IN3\t\t\tInsurance Additional Information, Certification",
        "\t      ROL\t\t\tRole",
        "\t      ]}\t\t\t--- G1O.INSURANCE.G3O.G4R end",
        "\t   ]}\t\t\t--- INSURANCE end",
        "\t{[\t\t\t--- G5O.G6R begin",
        "\t   PR1\t\t\tProcedures",
        "\t   {[\t\t\t--- G5O.G6R.G7O.G8R begin",
        "\t      ROL\t\t\tRole",
        "\t      NTE\t\t\tNotes and Comments",
        " ]}\t\t\t--- G5O.G6R.G7O.G8R end",
        "]}\t\t\t--- G5O.G6R end",
    };
    EXPECT_EQ(structureListing(tree), golden);
}

// Usage decides the brackets. Required PID has none, and its own description replaces the library
// one. Repeatable NK1 is "{NK1}". PV1, made meReqEmpty and repeatable, is "{[PV1]}".
TEST_F(QvTreeCommandsTest, StructureListingBracketsFollowUsage) {
    build("MSH,PID,{NK1},[PV1]");
    at(node("PID"))->SetDescription(QStringLiteral("described"));
    SetOptionalityDirect(*at(node("PV1")), meReqEmpty);
    at(node("PV1"))->SetRepeatable(true);
    const QStringList listing = structureListing(tree);
    ASSERT_EQ(listing.size(), 4);
    EXPECT_EQ(listing.at(1), "\tPID\t\t\tdescribed");
    EXPECT_TRUE(listing.at(2).startsWith("\t{NK1}\t\t\t"));
    EXPECT_TRUE(listing.at(3).startsWith("\t{[PV1]}\t\t\t"));
}

TEST_F(QvTreeCommandsTest, NodeCountTexts) {
    // An empty tree has no count text.
    EXPECT_EQ(treeNodeCountText(tree), QString());
    build("MSH,NTE");
    // Fewer leaves than nodes and fewer in use than leaves, so swapped numbers show.
    const auto whole = GetTreeStats(tree, false, 0);
    ASSERT_TRUE(whole);
    ASSERT_GT(whole->ElementCount, whole->PrimitiveCount);
    ASSERT_GT(whole->PrimitiveCount, 0);
    at(node("NTE.1"))->SetInUse(false);
    const auto counted = GetTreeStats(tree, false, 0);
    ASSERT_LT(counted->InUsePrimitiveCount, counted->PrimitiveCount);
    EXPECT_EQ(treeNodeCountText(tree), QString("Total nodes: \t\t%1\rLeaf nodes: \t\t%2\rLeaf nodes in use: \t%3")
                                           .arg(counted->ElementCount)
                                           .arg(counted->PrimitiveCount)
                                           .arg(counted->InUsePrimitiveCount));
    QvTreeNode* nte = node("NTE");
    // The segment text takes its two counts from CheckLengths on that segment alone.
    const auto segment = CheckLengths(*at(nte), false, 0);
    ASSERT_NE(segment->ElementCount, segment->PrimitiveCount);
    EXPECT_EQ(structureNodeCountText(nte),
              QString("Total nodes: \t%1\rLeaf nodes: \t%2").arg(segment->ElementCount).arg(segment->PrimitiveCount));
}

TEST_F(QvTreeCommandsTest, LengthTextsAndFindings) {
    // Every field gets a different number, so the texts show which field feeds which label. In the
    // message text, Field Specified comes from StoredLengthSum (11) and Primitive Elements from
    // TotalLengthSum (55). Conformance Elements comes from SupportedLengthSum (22), Calc Message
    // Instance from ValueLengthSum (33), and Actual Message Instance from the second argument
    // (66).
    TMsgElemStats stats;
    stats.StoredLengthSum = 11;
    stats.SupportedLengthSum = 22;
    stats.ValueLengthSum = 33;
    stats.OwnLength = 44;
    stats.TotalLengthSum = 55;
    EXPECT_EQ(messageLengthsText(stats, 66),
              "Message Tree Lengths: \r   Field Specified: \t\t11\r   Primitive Elements: \t\t55\r"
              "   Conformance Elements:\t22\r   Calc Message Instance:\t33\r   Actual Message Instance:\t66");
    EXPECT_EQ(elementLengthsText(stats),
              "Message Element Lengths: \r   Maximum Specified: \t\t\t44\r   Element Cum Specified: \t\t11\r"
              "   Primitive Elements Cum: \t\t55\r   Conformance Elements Cum:\t\t22\r   Message Instance Cum:\t\t33");

    build("MSH,PID");
    QvTreeNode* pid3 = node("PID.3");
    // The finding text is split at "=": lengthFindings turns it into "Specified Length=Error: …"
    // ending in " - " plus the rest, and keeps it paired with PID.3.
    stats.Findings.emplace_back(QStringLiteral("Specified Length=CHILD LENGTH SUM [9] exceeds maximum specified [2]"),
                                QvNodeRef(pid3));
    QvFindingList findings;
    lengthFindings(stats, findings);
    ASSERT_EQ(findings.size(), 1);
    EXPECT_TRUE(findings.line(0).startsWith("Specified Length=Error: ")) << findings.line(0).toStdString();
    EXPECT_TRUE(findings.line(0).endsWith(" - CHILD LENGTH SUM [9] exceeds maximum specified [2]"))
        << findings.line(0).toStdString();
    ASSERT_TRUE(findings.pair(0));
}

// ---- value patterns ------------------------------------------------------------------------------------------

std::shared_ptr<const TDataTypes> record(const QString& dataType) {
    auto datatype = std::make_shared<TDataTypes>();
    datatype->DT = dataType;
    datatype->Regexp = QStringLiteral("^from the library$");
    return datatype;
}

TEST_F(QvTreeCommandsTest, RegexUpdateReplacesOldTimeStampPatternsOnly) {
    build("MSH,EVN");
    // EVN-2 is a TS whose first component is an NM in the 2.5 library.
    // EVN-2 is a TS; its first component is made the NM of older libraries.
    QvTreeNode* ts = node("EVN.2");
    ASSERT_EQ(at(ts)->DataType(), "TS");
    auto& nm = dynamic_cast<TMEField&>(*at(ts->firstChild()));
    // The first component is given type NM so that the "NM" record applies to it.
    nm.SetDataType(QStringLiteral("NM"));
    auto& eventCode = fieldAt(tree, "EVN.1");
    auto& operatorId = fieldAt(tree, "EVN.4");
    ASSERT_TRUE(operatorId.IsPrimitive());
    const QList<std::shared_ptr<const TDataTypes>> records{record(eventCode.DataType()), record(operatorId.DataType()),
                                                           record("NM")};
    const QString current = QStringLiteral(
        R"(^\d{4}(((0[1-9])|(1[0-2]))(((0[1-9])|([1-2]\d)|(3[0-1]))((([01]\d|2[0-3])([0-5]\d))(([0-5]\d)((\.\d{1,4}))?)?)?)?)?([+-](([0]\d|1[0-3])([0-5]\d)))?$)");
    struct Case {
        const char* fault;
        QString before;
        QString after;
    };
    // After an update, the two listed patterns on the NM component become current, "^own$" stays
    // as it is and an empty pattern stays empty.
    const std::vector<Case> nmCases = {
        {"the plain number pattern not replaced", R"(^[+-]?\d*\.?\d*$)", current},
        {"the old time stamp pattern not replaced",
         R"(^\d{4}(((0[1-9])|(1[0-2]))?((([0-2][1-9])|(3[0-1]))?((([01]\d|2[0-3])([0-5]\d))?((([0-5]\d)?((\.\d{1,4})?))))))([+-](([0]\d|1[0-3])([0-5]\d)))?$)",
         current},
        {"an own pattern overwritten", "^own$", "^own$"},
        {"an empty pattern under TS filled from the library", "", ""},
    };
    for (const Case& c : nmCases) {
        SCOPED_TRACE(c.fault);
        nm.ValueSource().SetVSRegExpDirect(c.before);
        UpdateRegexFromLibrary(tree, records);
        EXPECT_EQ(nm.ValueSource().VSRegExp(), c.after);
    }
    // EVN.1 with no pattern takes the library's, while EVN.4 keeps its own "^mine$".
    eventCode.ValueSource().SetVSRegExpDirect(QString());
    operatorId.ValueSource().SetVSRegExpDirect(QStringLiteral("^mine$"));
    UpdateRegexFromLibrary(tree, records);
    EXPECT_EQ(eventCode.ValueSource().VSRegExp(), "^from the library$");
    EXPECT_EQ(operatorId.ValueSource().VSRegExp(), "^mine$");
}

}  // namespace
