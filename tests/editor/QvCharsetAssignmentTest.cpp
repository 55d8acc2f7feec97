/*
 * Tests QvCharsetAssignment::assign on an ADT_A01 tree built from the shipped 2.5 library and
 * structure list. Assigning a set to a text element stores it on the element's value source, or
 * clears it when the set is the default held in MSH-18's own example. Each other set in use gets
 * one MSH-18 repetition node following it, which is removed once no element uses that set.
 * msh18Values reads MSH-18's example and those of the repetition siblings after it.
 */
#include "editor/QvCharsetAssignment.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "tests/ProfileTestSupport.h"
#include "model/element/TMEField.h"
#include "platform/QvPrompter.h"
#include "tests/QvTestPaths.h"

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;

// ADT_A01 from the shipped 2.5 library: MSH-18 is ID, PID-5.1.1 (surname) is ST.
class CharsetAssignmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.setOwnsData(true);
        const QString structure = structureFromList(kLib + "MsgStructs/HL725structs.txt", "ADT_A01");
        ASSERT_FALSE(structure.isEmpty());
        ASSERT_TRUE(BuildTreeFromStructure({kLib + "HL7 2-5.mcf="}, structure, tree));
        NormaliseProfileTree(tree, false);
        values.datatypeFile = kLib + "HL7 2-5 Datatypes.mdf";
        msh18 = FindNodeByPath(tree, QStringLiteral("MSH.18"));
        ASSERT_TRUE(msh18);
        surname = field(FindNodeByPath(tree, QStringLiteral("PID.5.1.1")));
        ASSERT_TRUE(surname);
        ASSERT_TRUE(QvCharsetAssignment::isTextType(surname->DataType()));
    }
    static TMEField* field(QvTreeNode* n) { return dynamic_cast<TMEField*>(TMsgElement::Of(n)); }
    // MSH-18 and its repetition nodes' examples, in order.
    QStringList msh18Values() const {
        QStringList out;
        // Stops at the first following sibling that is not a repetition, so only MSH-18's own
        // repetitions are read.
        for (QvTreeNode* n = msh18; n && (n == msh18 || field(n)->IsRep()); n = n->nextSibling())
            out << field(n)->ValueSource().VSExample();
        return out;
    }
    bool assign(TMEField& e, const QString& set) {
        return QvCharsetAssignment::assign(tree, e, set, values, true, false);
    }

    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QvTree tree;
    QvFieldInsertion values;
    QvTreeNode* msh18 = nullptr;
    TMEField* surname = nullptr;
};

}  // namespace

// The set equals MSH-18's example, so it is the default: the stale value is cleared and no
// repetition is added.
TEST_F(CharsetAssignmentTest, TheDefaultSetClearsTheElementsSetAndAddsNoRepetition) {
    field(msh18)->ValueSource().SetVSExample(QStringLiteral("UNICODE UTF-8"));
    surname->ValueSource().VSCharset = QStringLiteral("stale");
    ASSERT_TRUE(assign(*surname, QStringLiteral("UNICODE UTF-8")));
    EXPECT_EQ(surname->ValueSource().VSCharset, QString());
    EXPECT_EQ(msh18Values(), QStringList{"UNICODE UTF-8"});
}

TEST_F(CharsetAssignmentTest, ANewSetAddsOneRepetitionAndDroppingItsLastUseRemovesIt) {
    field(msh18)->ValueSource().SetVSExample(QStringLiteral("ASCII"));
    ASSERT_TRUE(assign(*surname, QStringLiteral("8859/1")));
    EXPECT_EQ(surname->ValueSource().VSCharset, QStringLiteral("8859/1"));
    EXPECT_EQ(msh18Values(), (QStringList{"ASCII", "8859/1"}));
    TMEField* repetition = field(msh18->nextSibling());
    EXPECT_EQ(repetition->Optionality(), meRequired);
    // The new repetition is required, and its length is that of "8859/1", 6 characters.
    EXPECT_EQ(repetition->StoredLength(), 6);
    // A second element on the same set adds no second repetition.
    TMEField* given = field(FindNodeByPath(tree, QStringLiteral("PID.5.2")));
    ASSERT_TRUE(assign(*given, QStringLiteral("8859/1")));
    EXPECT_EQ(msh18Values(), (QStringList{"ASCII", "8859/1"}));
    // Back to the default on both: the repetition is no longer in use.
    ASSERT_TRUE(assign(*surname, QStringLiteral("ASCII")));
    // The given name still uses 8859/1, so the repetition stays.
    EXPECT_EQ(msh18Values(), (QStringList{"ASCII", "8859/1"}));
    ASSERT_TRUE(assign(*given, QString()));
    // An empty set also drops the given name's use. With no element left on 8859/1, its repetition
    // is removed.
    EXPECT_EQ(msh18Values(), QStringList{"ASCII"});
}

// With no MSH-18 example, ASCII becomes the default and the new set is added after it. MSH-18
// turns required with the length of "ASCII", 5.
TEST_F(CharsetAssignmentTest, WithoutMsh18ValuesTheDefaultBecomesAscii) {
    ASSERT_TRUE(field(msh18)->ValueSource().VSExample().isEmpty());
    ASSERT_TRUE(assign(*surname, QStringLiteral("8859/1")));
    EXPECT_EQ(msh18Values(), (QStringList{"ASCII", "8859/1"}));
    EXPECT_EQ(field(msh18)->Optionality(), meRequired);
    EXPECT_EQ(field(msh18)->StoredLength(), 5);
}
