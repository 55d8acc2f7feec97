/*
 * Exercises the free functions that reshape a profile tree of TMsgElement data: normalising names,
 * sequences, node texts and kinds; deleting with prompts and refusals; moving; wrapping into
 * groups; repetition nodes; example delimiter checks; copying, inserting and cloning subtrees; and
 * recomputing lengths. The fixture builds elements by hand with add and segment, linking each
 * element and its node both ways. The tree owns the element data, and the recording prompter both
 * logs beeps, messages and dialogs and supplies queued answers. Most tests call
 * NormaliseProfileTree after building, because the names, sequences and texts they check come from
 * it.
 */
#include "engine/profile/QvProfileTree.h"

#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvFindingList.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The "\r" inside both texts separates the lines of the prompt. The tests compare these texts
// against the prompter's recorded events.
const QString kOneElementLeft = QStringLiteral(
    "Can't leave seg group with only one element.\rDelete then entire seg group, or the grouping, and delete "
    "individual elements");
const QString kAskGroup =
    QStringLiteral("Delete entire segment group?\r[Respond NO to retain child segments or segment groups]");

class ProfileTreeOpsTest : public ::testing::Test {
protected:
    // With data ownership on, this tree frees the elements attached to its nodes, including after
    // QvProfileTree::clear between cases.
    void SetUp() override { tree.setOwnsData(true); }

    // Groups get a plain TMsgElement and every other kind gets a TMEField, so dynamic_cast to
    // TMEField succeeds for segments too. The direct setters set usage and repeatability before
    // any normalising. A null parent adds a root.
    TMsgElement* add(TMsgElement* parent, TMEType kind, const QString& name, TMEOption usage = meRequired,
                     bool repeatable = false) {
        TMsgElement* e = kind == meGrp ? new TMsgElement : new TMEField;
        e->SetKind(kind);
        e->SetName(name);
        SetOptionalityDirect(*e, usage);
        e->SetRepeatableDirect(repeatable);
        QvTreeNode* n = tree.addChild(parent ? parent->TreeNode() : nullptr, name, e);
        e->SetTreeNode(n);
        return e;
    }
    // Fields are named NAME.1 to NAME.fields. Passing 0 gives a bare segment.
    TMsgElement* segment(TMsgElement* parent, const QString& name, int fields) {
        TMsgElement* seg = add(parent, meSeg, name);
        for (int i = 1; i <= fields; ++i)
            add(seg, meFld, name + u'.' + QString::number(i));
        return seg;
    }
    static TMsgElement* at(QvTreeNode* node) { return TMsgElement::Of(node); }
    // Walks siblings from first, adding "(rep)" after each repetition's name. A null first gives
    // an empty list.
    QStringList names(QvTreeNode* first) const {
        QStringList out;
        for (QvTreeNode* n = first; n; n = n->nextSibling())
            out << at(n)->Name() + (at(n)->IsRep() ? QStringLiteral("(rep)") : QString());
        return out;
    }
    QStringList roots() const { return names(tree.first()); }
    void select(TMsgElement* e) { tree.setSelected(e->TreeNode()); }

    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QvTree tree;
};

// Root groups are named "G" plus their position plus a usage letter. Optional groups show "[",
// required repeating groups show "{", and an optional repeating segment shows "{[OBX". Roots are
// numbered across the top level (g3 is 3), segments within their group (pv1 is 2), and fields
// restart at each segment. Only leaves become primitive, so c loses that with its "bare" child.
// The bare node also gets a TMEField of kind meSub.
TEST_F(ProfileTreeOpsTest, NormaliseNamesNumbersTextsAndKinds) {
    TMsgElement* g1 = add(nullptr, meGrp, "", meOptional);
    segment(g1, "PID", 2);
    TMsgElement* pv1 = segment(g1, "PV1", 1);
    TMsgElement* g2 = add(nullptr, meGrp, "", meRequired, true);
    TMsgElement* obx = add(g2, meSeg, "OBX", meOptional, true);
    TMsgElement* f = add(obx, meFld, "OBX.5");
    TMsgElement* c = add(f, meComp, "OBX.5.1");
    TMsgElement* c2 = add(f, meComp, "OBX.5.2");
    TMsgElement* g3 = add(nullptr, meGrp, "", meReqEmpty);
    segment(g3, "NTE", 1);
    tree.addChild(c->TreeNode(), "bare");  // a node without element

    NormaliseProfileTree(tree, false);

    EXPECT_EQ(roots(), QStringList({"G1O", "G2R", "G3O"}));  // RE takes the letter O
    EXPECT_EQ(g1->TreeNode()->text(), "[");
    EXPECT_EQ(g2->TreeNode()->text(), "{");
    EXPECT_EQ(obx->TreeNode()->text(), "{[OBX");
    EXPECT_EQ(g3->Sequence(), 3);
    EXPECT_EQ(pv1->Sequence(), 2);
    EXPECT_EQ(at(pv1->TreeNode()->firstChild())->Sequence(), 1);  // fields restart at each segment
    EXPECT_EQ(obx->Sequence(), 1);
    EXPECT_EQ(f->Sequence(), 1);
    EXPECT_EQ(c2->Sequence(), 2);
    EXPECT_EQ(obx->Kind(), meSeg);
    EXPECT_EQ(obx->Parent(), g2);
    EXPECT_EQ(obx->ParentKind(), meGrp);
    EXPECT_TRUE(g1->TreeNode()->isExpanded());
    EXPECT_FALSE(f->IsPrimitive());
    EXPECT_TRUE(c2->IsPrimitive());
    EXPECT_FALSE(c->IsPrimitive());
    TMsgElement* bare = at(c->TreeNode()->firstChild());
    ASSERT_TRUE(dynamic_cast<TMEField*>(bare));
    EXPECT_EQ(bare->Kind(), meSub);
    EXPECT_EQ(bare->Parent(), c);
    EXPECT_TRUE(bare->IsPrimitive());
}

// Deleting PID.2 returns "PID", the parent's name, and renumbers PID.3 to sequence 2 while keeping
// its name. A repetition keeps its principal's sequence (1 after PID.1 goes) and state index 3.
TEST_F(ProfileTreeOpsTest, DeletingAFieldRenumbersAndRepetitionsKeepThePrincipalsNumber) {
    TMsgElement* seg = segment(nullptr, "PID", 3);
    NormaliseProfileTree(tree, false);
    select(at(seg->TreeNode()->child(1)));
    EXPECT_EQ(DeleteSelectedElement(tree), "PID");
    EXPECT_EQ(names(seg->TreeNode()->firstChild()), QStringList({"PID.1", "PID.3"}));
    EXPECT_EQ(at(seg->TreeNode()->child(1))->Sequence(), 2);

    AddRepetitionNode(seg->TreeNode()->child(1));
    select(at(seg->TreeNode()->child(0)));
    DeleteSelectedElement(tree);
    EXPECT_EQ(names(seg->TreeNode()->firstChild()), QStringList({"PID.3", "PID.3(rep)"}));
    EXPECT_EQ(at(seg->TreeNode()->child(0))->Sequence(), 1);
    EXPECT_EQ(at(seg->TreeNode()->child(1))->Sequence(), 1);
    EXPECT_EQ(seg->TreeNode()->child(1)->stateIndex(), 3);
}

// Each case rebuilds MSH, a repeating group of ORC and OBR, and PID. Exactly one question is
// asked. Cancel changes nothing, No appends the children after PID, and Yes removes the group with
// them.
TEST_F(ProfileTreeOpsTest, DeletingAGroupAsksWhatToKeep) {
    struct Case {
        const char* fault;
        QvPrompter::Answer answer;
        QStringList roots;
    };
    const std::vector<Case> cases = {
        {"cancel deletes nothing", QvPrompter::Answer::Cancel, {"MSH", "G1R", "PID"}},
        {"no keeps the children at the end of the parent", QvPrompter::Answer::No, {"MSH", "PID", "ORC", "OBR"}},
        {"yes deletes the whole group", QvPrompter::Answer::Yes, {"MSH", "PID"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvProfileTree::clear(tree);
        prompter.clear();
        segment(nullptr, "MSH", 1);
        TMsgElement* group = add(nullptr, meGrp, "", meRequired, true);
        segment(group, "ORC", 1);
        segment(group, "OBR", 1);
        segment(nullptr, "PID", 1);
        NormaliseProfileTree(tree, false);
        select(group);
        prompter.queueAnswer(c.answer);
        DeleteSelectedElement(tree);
        EXPECT_EQ(roots(), c.roots);
        EXPECT_EQ(prompter.events(), QStringList({"dialog: " + kAskGroup}));
    }
}

// Deleting INNER empties OUTER, so OUTER goes too. When OUTER also holds OBR, deleting INNER would
// leave OUTER with one element: after the question the deletion is refused with a beep and
// message, and INNER stays. A group without children is deleted silently.
TEST_F(ProfileTreeOpsTest, DeletingAGroupDeletesAncestorsLeftEmptyButNeverLeavesOneElement) {
    segment(nullptr, "MSH", 1);
    TMsgElement* outer = add(nullptr, meGrp, "OUTER");
    TMsgElement* inner = add(outer, meGrp, "INNER");
    segment(inner, "ORC", 1);
    NormaliseProfileTree(tree, false);
    select(inner);
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    DeleteSelectedElement(tree);
    EXPECT_EQ(roots(), QStringList({"MSH"}));

    QvProfileTree::clear(tree);
    prompter.clear();
    outer = add(nullptr, meGrp, "OUTER");
    inner = add(outer, meGrp, "INNER");
    segment(inner, "ORC", 1);
    segment(outer, "OBR", 1);
    NormaliseProfileTree(tree, false);
    select(inner);
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    DeleteSelectedElement(tree);
    EXPECT_EQ(names(outer->TreeNode()->firstChild()), QStringList({"INNER", "OBR"}));
    EXPECT_EQ(prompter.events(), QStringList({"dialog: " + kAskGroup, "beep", "message: " + kOneElementLeft}));

    prompter.clear();
    TMsgElement* empty = add(nullptr, meGrp, "EMPTY");
    select(empty);
    DeleteSelectedElement(tree);  // an empty group goes without a question
    EXPECT_EQ(roots(), QStringList({"OUTER"}));
    EXPECT_TRUE(prompter.events().isEmpty());
}

// ORC and OBR are the group's only two elements, and ORC has one field, so both deletions are
// refused.
TEST_F(ProfileTreeOpsTest, DeleteRefusals) {
    TMsgElement* group = add(nullptr, meGrp, "");
    TMsgElement* orc = segment(group, "ORC", 1);
    TMsgElement* obr = segment(group, "OBR", 2);
    NormaliseProfileTree(tree, false);

    select(orc);
    DeleteSelectedElement(tree);
    select(at(orc->TreeNode()->firstChild()));
    DeleteSelectedElement(tree);
    EXPECT_EQ(prompter.events(), QStringList({"beep", "message: " + kOneElementLeft, "beep",
                                              "message: Can't delete last field in segment - delete segment"}));
    EXPECT_EQ(names(group->TreeNode()->firstChild()), QStringList({"ORC", "OBR"}));
    EXPECT_EQ(orc->TreeNode()->childCount(), 1);
    EXPECT_EQ(obr->TreeNode()->childCount(), 2);
}

// The field deleted from the principal also disappears from both repetitions. All three top-level
// nodes remain.
TEST_F(ProfileTreeOpsTest, DeletingAFieldOfARepeatedSegmentDeletesItInEveryRepetition) {
    TMsgElement* seg = segment(nullptr, "OBX", 3);
    AddRepetitionNode(seg->TreeNode());
    AddRepetitionNode(seg->TreeNode());
    NormaliseProfileTree(tree, false);
    select(at(seg->TreeNode()->child(1)));
    DeleteSelectedElement(tree);
    for (QvTreeNode* n = tree.first(); n; n = n->nextSibling()) {
        SCOPED_TRACE(n->index());
        EXPECT_EQ(names(n->firstChild()), QStringList({"OBX.1", "OBX.3"}));
    }
    EXPECT_EQ(tree.topLevelCount(), 3);
}

// The second repetition is cloned from b1 before the rename, so it stays "B", and it lands
// directly after b1. Moving B takes its whole run of three along. Moves at either end are silent.
// Moving a repetition above its principal, or below the run's end once C follows, is refused with
// a message.
TEST_F(ProfileTreeOpsTest, MovingUpAndDownKeepsRepetitionsWithTheirPrincipal) {
    TMsgElement* a = segment(nullptr, "A", 1);
    TMsgElement* b = segment(nullptr, "B", 1);
    QvTreeNode* b1 = AddRepetitionNode(b->TreeNode());
    AddRepetitionNode(b1);
    at(b1)->SetName("B1");  // tell the repetitions apart
    NormaliseProfileTree(tree, false);
    EXPECT_EQ(roots(), QStringList({"A", "B", "B1(rep)", "B(rep)"}));

    MoveElement(b->TreeNode(), QvMoveDirection::Up);
    EXPECT_EQ(roots(), QStringList({"B", "B1(rep)", "B(rep)", "A"}));
    MoveElement(b->TreeNode(), QvMoveDirection::Down);
    EXPECT_EQ(roots(), QStringList({"A", "B", "B1(rep)", "B(rep)"}));
    MoveElement(b->TreeNode(), QvMoveDirection::Down);  // the run is already last
    EXPECT_EQ(roots(), QStringList({"A", "B", "B1(rep)", "B(rep)"}));
    EXPECT_TRUE(prompter.events().isEmpty());

    MoveElement(b1, QvMoveDirection::Up);
    MoveElement(tree.topLevel(3), QvMoveDirection::Down);  // last sibling: nothing
    MoveElement(b1, QvMoveDirection::Down);
    EXPECT_EQ(roots(), QStringList({"A", "B", "B(rep)", "B1(rep)"}));
    segment(nullptr, "C", 1);
    MoveElement(b1, QvMoveDirection::Down);
    EXPECT_EQ(roots(), QStringList({"A", "B", "B(rep)", "B1(rep)", "C"}));
    EXPECT_EQ(prompter.events(), QStringList({"beep", "message: Can't move repetition beyond principal element", "beep",
                                              "message: Can't move repetition beyond replication sequence"}));
    MoveElement(a->TreeNode(), QvMoveDirection::Up);  // first sibling: nothing
    EXPECT_EQ(tree.first(), a->TreeNode());
}

// Moving In makes the previous sibling the parent.
TEST_F(ProfileTreeOpsTest, MovingOutAndIn) {
    TMsgElement* group = add(nullptr, meGrp, "");
    TMsgElement* pid = segment(group, "PID", 2);
    TMsgElement* zz1 = add(group, meSeg, "ZZ1");
    NormaliseProfileTree(tree, false);

    // In: a segment without fields becomes a field of type String under the previous segment.
    MoveElement(zz1->TreeNode(), QvMoveDirection::In);
    // The moved field becomes PID's third child, after PID.1 and PID.2, hence sequence 3.
    QvTreeNode* moved = pid->TreeNode()->lastChild();
    auto* field = dynamic_cast<TMEField*>(at(moved));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->Name(), "ZZ1");
    EXPECT_EQ(field->DataType(), "String");
    EXPECT_EQ(field->Kind(), meFld);
    EXPECT_EQ(field->Sequence(), 3);
    EXPECT_TRUE(field->IsPrimitive());
    EXPECT_EQ(moved->text(), "ZZ1");

    // Out: a field becomes the last child of its grandparent, a segment again.
    MoveElement(moved, QvMoveDirection::Out);
    EXPECT_EQ(names(group->TreeNode()->firstChild()), QStringList({"PID", "ZZ1"}));
    EXPECT_EQ(at(moved)->Kind(), meSeg);
    EXPECT_EQ(at(moved)->Parent(), group);
    // The group is a root with no grandparent, so Out leaves the tree unchanged.
    MoveElement(group->TreeNode(), QvMoveDirection::Out);  // a root: nothing
    EXPECT_EQ(tree.topLevelCount(), 1);
    // PID lands after G1R, the name normalising gave the group, and its text loses any group
    // bracket.
    MoveElement(pid->TreeNode(), QvMoveDirection::Out);
    EXPECT_EQ(roots(), QStringList({"G1R", "PID"}));
    EXPECT_EQ(pid->Parent(), nullptr);
    EXPECT_EQ(pid->Kind(), meSeg);  // at the top level still a segment, not a group
    EXPECT_EQ(tree.topLevel(1)->text(), "PID");

    // A group moved in under a group stays a group.
    TMsgElement* second = add(nullptr, meGrp, "SECOND");
    segment(second, "OBR", 1);
    // SECOND starts as the last root, so one Up places it right after G1R, which In then makes its
    // parent.
    MoveElement(second->TreeNode(), QvMoveDirection::Up);
    MoveElement(second->TreeNode(), QvMoveDirection::In);
    EXPECT_EQ(second->Kind(), meGrp);
    EXPECT_EQ(second->TreeNode()->parent(), group->TreeNode());
    EXPECT_EQ(at(second->TreeNode()->firstChild())->Kind(), meSeg);
}

// The arguments after the range are consolidate, optional and repeating. With consolidation, one
// optional repeating group "{[(G1O)" holds PID and PV1. Without it, an optional group holds a
// repeating "{" group. NTE stays outside. In both cases the new group is the first root, named and
// described "G1O".
TEST_F(ProfileTreeOpsTest, WrappingTwoSegments) {
    struct Case {
        const char* fault;
        bool consolidate;
        QStringList texts;  // the outline below the first root
    };
    const std::vector<Case> cases = {
        {"consolidation merges into one optional repeating group", true, {"{[(G1O)", "\tPID", "\tPV1", "NTE"}},
        {"without consolidation an optional group holds a repeating one", false,
         {"[(G1O)", "\t{", "\t\tPID", "\t\tPV1", "NTE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvProfileTree::clear(tree);
        TMsgElement* pid = segment(nullptr, "PID", 0);
        TMsgElement* pv1 = segment(nullptr, "PV1", 0);
        segment(nullptr, "NTE", 0);
        QvTreeNode* group = WrapInGroup(tree, pid->TreeNode(), pv1->TreeNode(), c.consolidate, true, true);
        ASSERT_TRUE(group);
        EXPECT_EQ(tree.outlineLines(), c.texts);
        EXPECT_EQ(group, tree.first());
        TMsgElement* made = at(group);
        EXPECT_EQ(made->Optionality(), meOptional);
        EXPECT_EQ(made->Name(), "G1O");
        EXPECT_EQ(made->Description(), "G1O");
        EXPECT_EQ(made->Repeatable(), c.consolidate);
    }
}

// A described group's text is its brackets plus the description in parentheses. Its repetition is
// not repeatable, so it shows only "[". With consolidation, the optional outer group and its
// required repeating inner group merge into one root "{[(INSURANCE)".
TEST_F(ProfileTreeOpsTest, GroupNodesShowTheirDescriptions) {
    struct Case {
        const char* fault;
        bool consolidate;
        std::function<void()> make;
        int root;  // the root whose text is checked
        QString text;
    };
    const auto procedure = [this] {
        TMsgElement* group = add(nullptr, meGrp, "PROCEDURE", meOptional, true);
        group->SetDescription("PROCEDURE");
        segment(group, "PR1", 1);
        return group;
    };
    const std::vector<Case> cases = {
        {"a described group shows only its brackets", false, [&] { procedure(); }, 0, "{[(PROCEDURE)"},
        {"a repetition of a described group shows only its bracket", false,
         [&] { AddRepetitionNode(procedure()->TreeNode()); }, 1, "[(PROCEDURE)"},
        {"a group merged by the consolidation shows only its brackets", true,
         [&] {
             TMsgElement* outer = add(nullptr, meGrp, "", meOptional);
             TMsgElement* inner = add(outer, meGrp, "INSURANCE", meRequired, true);
             inner->SetDescription("INSURANCE");
             segment(inner, "IN1", 1);
         },
         0, "{[(INSURANCE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvProfileTree::clear(tree);
        c.make();
        NormaliseProfileTree(tree, c.consolidate);
        ASSERT_LT(c.root, tree.topLevelCount());
        EXPECT_EQ(tree.topLevel(c.root)->text(), c.text);
        EXPECT_EQ(at(tree.topLevel(c.root))->Kind(), meGrp);
    }
}

// Each refused range must return nullptr and leave the outline exactly as before.
TEST_F(ProfileTreeOpsTest, WrapRefusesRangesItCannotWrap) {
    TMsgElement* group = add(nullptr, meGrp, "");
    TMsgElement* orc = segment(group, "ORC", 1);
    TMsgElement* pid = segment(nullptr, "PID", 2);
    NormaliseProfileTree(tree, false);
    const QStringList before = tree.outlineLines();
    struct Case {
        const char* fault;
        QvTreeNode* first;
        QvTreeNode* last;
        bool optional, repeating;
    };
    const std::vector<Case> cases = {
        {"last inside the first's subtree", group->TreeNode(), orc->TreeNode(), true, true},
        {"first inside the last's subtree", orc->TreeNode(), group->TreeNode(), true, true},
        {"last before first", pid->TreeNode(), group->TreeNode(), true, true},
        {"fields below a segment", pid->TreeNode()->child(0), pid->TreeNode()->child(1), true, false},
        {"neither optional nor repeating", group->TreeNode(), pid->TreeNode(), false, false},
        {"no node", nullptr, pid->TreeNode(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(WrapInGroup(tree, c.first, c.last, true, c.optional, c.repeating), nullptr);
        EXPECT_EQ(tree.outlineLines(), before);
    }
}

// The group under PID is removed together with its field X, leaving 2 nodes: PID and PID.1.
TEST_F(ProfileTreeOpsTest, ConsolidationDeletesGroupsBelowSegments) {
    TMsgElement* pid = segment(nullptr, "PID", 1);
    TMsgElement* stray = add(pid, meGrp, "STRAY");
    add(stray, meFld, "X");
    NormaliseProfileTree(tree, true);
    EXPECT_EQ(names(pid->TreeNode()->firstChild()), QStringList({"PID.1"}));
    EXPECT_EQ(tree.count(), 2);
}

// The repetition is inserted directly after its principal with the same text. It is marked IsRep,
// is not itself repeatable, and has state index 3. Its subtree is deep-cloned, and each cloned
// element points at its own new node rather than the original's.
TEST_F(ProfileTreeOpsTest, AddRepetitionNodeClonesTheSubtree) {
    TMsgElement* pid = segment(nullptr, "PID", 0);
    TMsgElement* seg = segment(nullptr, "OBX", 1);
    pid->SetRepeatableDirect(true);
    add(at(seg->TreeNode()->firstChild()), meComp, "OBX.1.1");
    seg->SetRepeatableDirect(true);
    QvTreeNode* rep = AddRepetitionNode(seg->TreeNode());
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->prevSibling(), seg->TreeNode());
    EXPECT_EQ(rep->text(), "OBX");
    TMsgElement* r = at(rep);
    EXPECT_TRUE(r->IsRep());
    EXPECT_FALSE(r->Repeatable());
    EXPECT_EQ(rep->stateIndex(), 3);
    EXPECT_EQ(r->TreeNode(), rep);
    EXPECT_TRUE(HasRepetitionNodes(*seg));
    ASSERT_EQ(rep->childCount(), 1);
    ASSERT_EQ(rep->firstChild()->childCount(), 1);
    TMsgElement* clonedComponent = at(rep->firstChild()->firstChild());
    EXPECT_EQ(clonedComponent->Name(), "OBX.1.1");
    EXPECT_NE(clonedComponent, at(seg->TreeNode()->firstChild()->firstChild()));
    EXPECT_EQ(clonedComponent->TreeNode(), rep->firstChild()->firstChild());

    QvTreeNode* pidRep = AddRepetitionNode(pid->TreeNode());
    // PID is root 0, so its repetition takes index 1, ahead of OBX.
    EXPECT_EQ(pidRep->index(), 1);  // directly after its principal, not at the end
    EXPECT_EQ(AddRepetitionNode(nullptr), nullptr);
}

TEST_F(ProfileTreeOpsTest, CheckExampleDelimiters) {
    QvEngineContext context;
    context.OwnDelimiters = QvDelimiterSet::defaults();
    QvEngineContextScope contextScope(context);
    TMsgElement* msh = segment(nullptr, "MSH", 2);
    TMsgElement* pid = segment(nullptr, "PID", 6);
    NormaliseProfileTree(tree, false);
    const auto example = [&](TMsgElement* seg, int field, const QString& value) {
        auto* f = dynamic_cast<TMEField*>(at(seg->TreeNode()->child(field - 1)));
        f->ValueSource().SetVSExample(value);
    };
    example(msh, 2, "A^B");
    example(pid, 1, "A^B");
    example(pid, 2, "A|B");
    example(pid, 3, "A\\B");
    example(pid, 4, "A\\S\\B");  // correctly escaped
    example(pid, 5, QString(85, u'x') + u'~');
    QvFindingList findings;
    CheckExampleDelimiters(findings, tree.first());
    const QStringList expected = {
        "ENCODING CHR (^) in proposed example value",
        "FIELD SEPARATOR in proposed example value (will throw field positioning off in error report)",
        "ESCAPE CHR (\\) in proposed example value",
        "ENCODING CHR (~) in proposed example value",
    };
    ASSERT_EQ(findings.size(), expected.size()) << findings.lines().join('\n').toStdString();
    for (int i = 0; i < findings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(findings.line(i).startsWith("Delimiter in Value=Error: "));
        EXPECT_TRUE(findings.line(i).endsWith(" - " + expected.at(i))) << findings.line(i).toStdString();
        ASSERT_TRUE(findings.pair(i));
        EXPECT_EQ(findings.pair(i)->ProfileNode.get(), pid->TreeNode()->child(i == 3 ? 4 : i));
    }

    // An empty delimiter set gives no findings at all.
    context.OwnDelimiters = QvDelimiterSet();  // no delimiters loaded: nothing to check against
    QvFindingList none;
    CheckExampleDelimiters(none, tree.first());
    EXPECT_TRUE(none.isEmpty());
}

// Copying root 1 into an empty target reproduces both roots, with the copy of R2 at index 1. The
// shared elements are relinked to the target's nodes, and their parents still resolve to the
// original elements.
TEST_F(ProfileTreeOpsTest, CopyingTheLastRootCopiesTheWholeForest) {
    TMsgElement* r1 = segment(nullptr, "R1", 2);
    TMsgElement* r2 = segment(nullptr, "R2", 1);
    QvTree target;  // shares the elements: the source tree frees them
    QvTreeNode* copy = CopySubtreeInto(tree.topLevel(1), target, nullptr, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(target.outlineLines(), tree.outlineLines());
    EXPECT_EQ(copy, target.topLevel(1));
    EXPECT_EQ(r1->TreeNode(), target.topLevel(0));
    EXPECT_EQ(r2->TreeNode(), copy);
    EXPECT_EQ(at(target.topLevel(0)->child(1))->TreeNode(), target.topLevel(0)->child(1));
    EXPECT_EQ(at(target.topLevel(0)->child(1))->Parent(), r1);

    // Copying root 0 before the "END" node places only R1 and its fields ahead of it. A null
    // source returns nullptr.
    QvTree positioned;
    positioned.addChild(nullptr, "END");
    CopySubtreeInto(tree.topLevel(0), positioned, positioned.first(), false);
    EXPECT_EQ(positioned.outlineLines(), QStringList({"R1", "\tR1.1", "\tR1.2", "END"}));
    EXPECT_EQ(CopySubtreeInto(nullptr, positioned, nullptr, false), nullptr);
}

// After insertion the target is normalised: R2 gets sequence 2, and its third field gets sequence
// 3 and becomes primitive.
TEST_F(ProfileTreeOpsTest, InsertSubtreeNormalisesTheTarget) {
    segment(nullptr, "R1", 2);
    segment(nullptr, "R2", 3);
    QvTree target;
    InsertSubtree(tree.topLevel(1), target, nullptr);
    EXPECT_EQ(at(target.topLevel(1))->Sequence(), 2);
    EXPECT_EQ(at(target.topLevel(1)->child(2))->Sequence(), 3);
    EXPECT_TRUE(at(target.topLevel(1)->child(2))->IsPrimitive());
}

// RecomputeLengths replaces the field's own 5 with 30, the sum of its components' 10 and 20.
// CloneElement copies the name but not the node link.
TEST_F(ProfileTreeOpsTest, ClonesFreesAndLengths) {
    TMsgElement* seg = segment(nullptr, "PID", 1);
    TMsgElement* field = at(seg->TreeNode()->firstChild());
    field->SetStoredLength(5);
    add(field, meComp, "PID.1.1")->SetStoredLength(10);
    add(field, meComp, "PID.1.2")->SetStoredLength(20);
    RecomputeLengths(tree);
    EXPECT_EQ(field->StoredLength(), 30);

    std::unique_ptr<TMEField> clone = CloneElement(*field);
    EXPECT_EQ(clone->Name(), "PID.1");
    EXPECT_EQ(clone->TreeNode(), nullptr);

    QvTreeNode* holder = tree.addChild(nullptr, "HOLDER", new TMsgElement);
    // HOLDER is PID's next sibling, so this call must add nothing to it.
    CloneSubtree(holder, seg->TreeNode());  // PID and its following sibling HOLDER would clone itself
    EXPECT_EQ(holder->childCount(), 0);
    // Cloning the field copies its two components, under a new element.
    CloneSubtree(holder, field->TreeNode());
    ASSERT_EQ(holder->childCount(), 1);
    EXPECT_EQ(holder->firstChild()->childCount(), 2);
    EXPECT_NE(at(holder->firstChild()), field);

    // Freeing the node's element leaves the node with null data.
    FreeNodeElement(holder);
    EXPECT_EQ(holder->data(), nullptr);
}

}  // namespace
