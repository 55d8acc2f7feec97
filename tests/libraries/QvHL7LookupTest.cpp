/*
 * Checks how library stream numbers are assigned to profile nodes, and how a node's help document
 * is found from them. LookupProfile builds a hand-made PID and OBX tree. NumberLibraryStreams is
 * checked on that tree directly. The lookup fixture writes a library whose PID storage holds
 * streams "0" to "9", each naming its own document, and QvHL7Lookup::documentPath must return the
 * document of the stream that the node maps to. An element's own doc link and a library without
 * the node's segment are checked too.
 */
#include "libraries/QvHL7Lookup.h"

#include "model/element/TMEField.h"
#include "model/store/StorageLayer.h"
#include "tests/QvEngineFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// PID whose first field has three components and whose other fields have none, then a repeated
// field 2 (a repetition node with a component) and an OBX segment after it.
struct LookupProfile {
    QvTree tree;
    QvTreeNode *pid, *f1, *c13, *f2, *f2rep, *c2rep1, *f3, *f5, *obx, *obx1;
    LookupProfile() {
        // The elements that add allocates with new are handed to the tree, which is set to own
        // them.
        tree.setOwnsData(true);
        pid = add(nullptr, "PID", meSeg);
        f1 = add(pid, "F1", meFld);
        add(f1, "C1", meComp);
        add(f1, "C2", meComp);
        c13 = add(f1, "C3", meComp);
        f2 = add(pid, "F2", meFld);
        // A sibling of f2 under PID, also named F2 and marked as a repetition; it is not a child
        // of f2.
        f2rep = add(pid, "F2", meFld, true);
        c2rep1 = add(f2rep, "C1", meComp);
        f3 = add(pid, "F3", meFld);
        add(pid, "F4", meFld);
        f5 = add(pid, "F5", meFld);
        obx = add(nullptr, "OBX", meSeg);
        obx1 = add(obx, "OBX1", meFld);
    }
    QvTreeNode* add(QvTreeNode* parent, const char* name, TMEType kind, bool rep = false) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(QString::fromLatin1(name));
        e->SetIsRep(rep);
        QvTreeNode* node = tree.addChild(parent, e->Name(), e);
        // Links element and node in both directions and records the parent's element.
        e->SetTreeNode(node);
        if (parent)
            e->SetParent(TMsgElement::Of(parent));
        return node;
    }
};

}  // namespace

TEST(NumberLibraryStreams, NumbersInLibraryOrderSkippingRepetitions) {
    LookupProfile p;
    // Worked through the cases: F1 is 1, and its three components use 2 to 4 while mapping back to
    // 1, so F2 is 5. The repetition and its component add nothing, so F3 is 6, F4 is 7 and F5 is
    // 8.
    const auto numbers = NumberLibraryStreams(p.pid);
    struct Case {
        const char* label;
        const QvTreeNode* node;
        int number;
    } cases[] = {
        {"segment", p.pid, 0},
        {"first field", p.f1, 1},
        {"component takes its field's number", p.c13, 1},
        {"field after three components", p.f2, 5},
        {"repetition takes its principal's number", p.f2rep, 5},
        {"component of a repetition", p.c2rep1, 5},
        {"repetition's components add nothing", p.f3, 6},
        {"fifth field reads stream 8", p.f5, 8},
        {"next segment restarts", p.obx, 0},
        {"next segment's field", p.obx1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(numbers.contains(c.node));
        EXPECT_EQ(numbers.value(c.node), c.number);
    }
}

namespace {

struct HL7LookupTest : ::testing::Test, QvEngineFixture {
    QTemporaryDir dir;
    LookupProfile p;
    QString library() const { return dir.filePath(QStringLiteral("fixture.mcf")); }
    void SetUp() override {
        settings.LibDir = dir.path() + u'/';
        QvStorageRef root = CreateStorageFile(library());
        QvStorageRef pid = CreateSubStorage(root, QStringLiteral("PID"));
        // One element per stream, each naming its own document, so a wrong number reads another one.
        for (int i = 0; i <= 9; ++i) {
            TMsgElement e;
            e.SetDocLink(QStringLiteral("pid%1.htm").arg(i));
            WriteObjectStream(pid, &e, QString::number(i));
        }
    }
};

}  // namespace

TEST_F(HL7LookupTest, ReadsTheLibraryEntrysDocLink) {
    struct Case {
        const char* label;
        QvTreeNode* node;
        const char* document;
    } cases[] = {
        {"segment reads stream 0", p.pid, "pid0.htm"},
        {"fifth field", p.f5, "pid8.htm"},
        {"component goes up to its field", p.c13, "pid1.htm"},
        {"repetition reads its principal's stream", p.f2rep, "pid5.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A sentinel: documentPath must overwrite the folder, and the path it returns must start
        // with the new folder.
        QString folder = QStringLiteral("/before");
        // The active list entry is the library path followed by "={X}".
        const QString path = QvHL7Lookup::documentPath(*TMsgElement::Of(c.node), QString(),
                                                       {library() + QStringLiteral("={X}")}, settings, folder);
        EXPECT_NE(folder, QStringLiteral("/before"));
        EXPECT_TRUE(path.endsWith(u'/' + QString::fromLatin1(c.document))) << path.toStdString();
        EXPECT_TRUE(path.startsWith(folder));
    }
}

TEST_F(HL7LookupTest, OwnDocLinkWinsAndMissingEntriesShowNothing) {
    TMsgElement::Of(p.f3)->SetDocLink(QStringLiteral("own.htm"));
    QString folder = QStringLiteral("/docs");
    // With its own doc link and an empty library list, the result is the given folder plus that
    // name.
    EXPECT_EQ(QvHL7Lookup::documentPath(*TMsgElement::Of(p.f3), QString(), {}, settings, folder), QStringLiteral("/docs/own.htm"));
    // The header's lookup library wins over the active list; OBX is not in the fixture library.
    EXPECT_EQ(QvHL7Lookup::documentPath(*TMsgElement::Of(p.obx1), QStringLiteral("fixture.mcf"), {}, settings, folder), QString());
    TMsgElement group;
    group.SetKind(meGrp);
    // A group element yields an empty path even when the library is named.
    EXPECT_EQ(QvHL7Lookup::documentPath(group, QStringLiteral("fixture.mcf"), {}, settings, folder), QString());
}
