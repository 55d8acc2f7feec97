/*
 * Builds an instance profile from two parsed ADT messages, saves it to a file in a temporary
 * folder and loads it back. It then checks the display tree that QvInstanceProfileTree::build
 * makes from the loaded copy. addMessage parses each message under its own engine context and adds
 * its tree to the profile that ProfileFor returns for the message key. Both messages share one
 * key, so one profile holds them. Each PID or NK1 node becomes a row of indentation, text and
 * image index, with an R when its state image marks repetition.
 */
#include "engine/message/QvInstanceProfileTree.h"

#include "engine/message/THLMessage.h"
#include "engine/message/TMsgInstProfileList.h"
#include "engine/validation/QvEngineContext.h"
#include "platform/QvCompoundFile.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void addMessage(TMsgInstProfileList& list, const QStringList& lines) {
    QvEngineContext context;
    QvEngineContextScope scope(context);
    QvTree tree;
    THLMessage msg;
    msg.InputLines = lines;
    msg.ParseTree = &tree;
    msg.Quiet = true;
    msg.ParseER7ToTree(false);
    list.ProfileFor(MessageKeyName(msg.MT, msg.ET, msg.Ver), msg.Ver)->AddInstanceToProfile(tree, list.Flags);
}

TEST(QvInstanceProfileTree, NodesFollowTheSortOrderWithCombinedPresenceIcons) {
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope(&prompter);
    QTemporaryDir dir;
    TMsgInstProfileList list;
    list.Flags = 1;
    list.ExtractFolder = dir.path();
    const QString msh = QStringLiteral("MSH|^~\\&|A|B|C|D|20240101||ADT^A01|C1|P|2.5");
    addMessage(list, {msh, "PID|1||X~Y||A^B|^"});
    addMessage(list, {msh, "PID|1||Z|Q|C|^", "NK1|1|N"});
    TMsgInstanceProfile* saved = list.Profiles.begin()->second.get();
    ASSERT_TRUE(saved->SaveProfileFile());
    TMsgInstanceProfile profile;
    // Loading the saved file read-only means the tree below is built from what was stored, not
    // from the profile still in memory.
    ASSERT_TRUE(profile.LoadFromStorage(QvCompoundFile::open(saved->MipFileName(), QvStorage::Access::ReadOnly)));

    QvTree tree;
    tree.addChild(nullptr, "left over");
    QvInstanceProfileTree::build(profile, tree);
    QStringList rows;
    tree.forEach([&](QvTreeNode* node) {
        if (ElementIdOfNode(node).startsWith("PID") || ElementIdOfNode(node).startsWith("NK1"))
            rows << QString(node->level(), u'\t') + node->text() + u' ' + QString::number(node->imageIndex()) +
                        (node->stateIndex() == QvInstanceProfileTree::kRepeatingStateImage ? " R" : "");
    });
    // PID-3 repeats in the first message, PID-4 is valued only in the second, NK1 appears only in
    // the second, and PID-6 is a lone ^ in both. These cases give the rows 6 R, 3, 4 and 4.
    EXPECT_EQ(rows, QStringList({
                        "NK1 4",         // a segment seen in one message of two
                        "\tNK1.1 6",
                        "\tNK1.2 6",
                        "PID 7",
                        "\tPID.1 6",
                        "\tPID.2 0",     // never valued
                        "\tPID.3 6 R",
                        "\tPID.3(1) 6 R",
                        "\tPID.4 3",     // valued once of two
                        "\tPID.5 7",     // always, with a child always present
                        "\t\tPID.5.1 6",
                        "\t\tPID.5.2 6",
                        "\tPID.6 4",     // always present, but none of its children ever is
                        "\t\tPID.6.1 0",
                        "\t\tPID.6.2 0",
                    }))
        << rows.join("\n").toStdString();
    EXPECT_EQ(QvInstanceProfileTree::imageIndex(1, false), 4);
    EXPECT_EQ(QvInstanceProfileTree::imageIndex(0, true), 0);
}

}  // namespace
