// Repetition branches end to end on a 2.5 ORU_R01 profile built from the shipped library: OBX in
// three branches told apart by a fixed OBX-3.1, PID-3 in two told apart by a fixed PID-3.5, and
// ORDER_OBSERVATION in two, without and with notes. ER7 messages are parsed and walked with the list
// the builders filled; each repetition selects its branch, one no branch takes is reported with a
// pattern per schema, every schema written compiles and every rendering checked is well formed.

#include "engine/message/THLMessage.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationWalk.h"
#include "engine/validation/TRuleXSDValid.h"
#include "engine/validation/ValidationFindings.h"
#include "model/element/TMEField.h"
#include "platform/xml/QvXml.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;
const QString kBranchMsh = QStringLiteral("MSH|^~\\&|A|F|R|RF|20240101||ORU^R01^ORU_R01|C1|P|2.5\r");

// An OBX with its observation code and the result status (OBX-11) that 2.5 requires.
QString obx(int setId, const char* code) {
    return QStringLiteral("OBX|%1|ST|%2^Text||value||||||F\r").arg(setId).arg(QString::fromLatin1(code));
}

QvTreeNode* groupNamed(const QvTree& tree, const QString& name) {
    QvTreeNode* found = nullptr;
    tree.forEach([&](QvTreeNode* n) {
        const TMsgElement* e = TMsgElement::Of(n);
        if (!found && e && e->Kind() == meGrp && e->Name() == name)
            found = n;
    });
    return found;
}

QvTreeNode* childNamed(QvTreeNode* parent, const QString& name) {
    for (QvTreeNode* c = parent ? parent->firstChild() : nullptr; c; c = c->nextSibling())
        if (const TMsgElement* e = TMsgElement::Of(c); e && e->Name() == name)
            return c;
    return nullptr;
}

// A leaf that must hold exactly this value.
void fix(QvTreeNode* leaf, const QString& value) {
    auto& field = static_cast<TMEField&>(*TMsgElement::Of(leaf));
    SetOptionalityDirect(field, meRequired);
    field.ValueSource().SetVSFixedValueDirect(true);
    field.ValueSource().SetVSExample(value);
}

class ShippedBranchSchemasTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.LibDir = kLib;
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), "ORU_R01");
        ASSERT_FALSE(structure.isEmpty());
        profile.setOwnsData(true);
        ASSERT_TRUE(BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5.mcf=")}, structure, profile));
        NormaliseProfileTree(profile, true);

        pid3 = FindNodeByPath(profile, QStringLiteral("PID.3"));
        ASSERT_NE(pid3, nullptr);
        pid3Rep = AddRepetitionNode(pid3);
        order = groupNamed(profile, QStringLiteral("ORDER_OBSERVATION"));
        ASSERT_NE(order, nullptr);
        orderRep = AddRepetitionNode(order);
        // The OBX branches only in the first ORDER_OBSERVATION branch.
        obxNode[0] = childNamed(childNamed(order, QStringLiteral("OBSERVATION")), QStringLiteral("OBX"));
        ASSERT_NE(obxNode[0], nullptr);
        obxNode[1] = AddRepetitionNode(obxNode[0]);
        obxNode[2] = AddRepetitionNode(obxNode[1]);
        NormaliseProfileTree(profile, false);

        fix(pid3->child(4), QStringLiteral("MR"));
        fix(pid3Rep->child(4), QStringLiteral("SS"));
        // An order without notes takes the first branch, one with notes the second. (The walk
        // knows a group's next repetition by its first segment, so both begin with ORC.)
        SetOptionalityDirect(*TMsgElement::Of(childNamed(order, QStringLiteral("NTE"))), meNotUsed);
        TMsgElement::Of(obxNode[0])->SetRepeatable(true);
        const char* codes[] = {"A", "B", "C"};
        for (int k = 0; k < 3; ++k)
            fix(obxNode[k]->child(2)->firstChild(), QString::fromLatin1(codes[k]));

        files.projectDir = dir.path() + u'/';
        files.record = [this](const QString& path) { recorded << path; };
        files.tables = header.HL7TableStg;
        BuildGroupBranchSchemas(profile, branches, files);
        BuildSegmentBranchSchemas(profile, branches, files);

        context.RepValidDebug = true;
        options = walkOptions();
        options.DebugFolder = dir.filePath(QStringLiteral("debug"));
    }

    // The walk's findings for the message.
    QStringList walk(const QString& text) {
        QvTree tree;
        THLMessage message;
        message.InputLines = text.split(u'\r', Qt::SkipEmptyParts);
        message.MsgEncoding = QStringLiteral("ER7");
        message.ParseTree = &tree;
        message.Quiet = true;
        EXPECT_TRUE(message.ParseER7ToTree(false));
        QvFindingList findings;
        QvValidationWalk w(findings, &header, options);
        w.Branches = &branches;
        w.ValidateSegments(profile.first(), tree.first(), options.Flags);
        QStringList lines;
        for (int k = 0; k < findings.size(); ++k)
            lines << findings.line(k);
        return lines;
    }
    static int selections(QvTreeNode* node) { return TMsgElement::Of(node)->BranchSelections; }

    QTemporaryDir dir;
    QvTree profile;
    QvTreeNode *pid3 = nullptr, *pid3Rep = nullptr, *order = nullptr, *orderRep = nullptr;
    QvTreeNode* obxNode[3] = {};
    QvBranchFiles files;
    QStringList recorded;
    QvRepBranchList branches;
    QvWalkOptions options;
};

TEST_F(ShippedBranchSchemasTest, EachRepetitionSelectsItsBranch) {
    const QStringList findings = walk(kBranchMsh +
                                      "PID|1||111^^^^MR~222^^^^SS\r"
                                      "ORC|NW\rOBR|1\r" + obx(1, "B") + obx(2, "A") + obx(3, "C") +
                                      "ORC|NW\rOBR|2\rNTE|1\r" + obx(1, "A"));
    EXPECT_TRUE(findings.filter("Rep Format").isEmpty()) << findings.join('\n').toStdString();
    EXPECT_EQ(selections(pid3), 1);
    EXPECT_EQ(selections(pid3Rep), 1);
    EXPECT_EQ(selections(order), 1);
    EXPECT_EQ(selections(orderRep), 1) << findings.join('\n').toStdString();
    // The OBX of the second order is checked under the same path: its code A takes the first branch.
    EXPECT_EQ(selections(obxNode[0]), 2);
    EXPECT_EQ(selections(obxNode[1]), 1);
    EXPECT_EQ(selections(obxNode[2]), 1);
}

TEST_F(ShippedBranchSchemasTest, ARepetitionNoBranchTakesGivesOnePatternPerSchema) {
    const QStringList findings = walk(kBranchMsh + "PID|1||333^^^^XX\rORC|NW\rOBR|1\r" + obx(1, "Z"));
    const QStringList field = findings.filter("Illegal Fld Rep Format");
    ASSERT_EQ(field.size(), 1) << findings.join('\n').toStdString();
    EXPECT_EQ(field.first().count("pat#"), 2) << field.first().toStdString();
    const QStringList segment = findings.filter("Illegal Seg Rep Format");
    ASSERT_EQ(segment.size(), 1) << findings.join('\n').toStdString();
    EXPECT_EQ(segment.first().count("pat#"), 3) << segment.first().toStdString();
    for (QvTreeNode* node : {pid3, pid3Rep, obxNode[0], obxNode[1], obxNode[2]})
        EXPECT_EQ(selections(node), 0);
}

TEST_F(ShippedBranchSchemasTest, EverySchemaCompilesAndEveryRenderingIsWellFormed) {
    walk(kBranchMsh + "PID|1||111^^^^MR~333^^^^XX\rORC|NW\rOBR|1\r" + obx(1, "B") + obx(2, "Z") +
         "ORC|NW\rOBR|2\rNTE|1\r");
    // Two PID-3 branches, two ORDER_OBSERVATION branches, three OBX branches.
    EXPECT_EQ(recorded.size(), 7);
    for (const QString& path : recorded) {
        QvXml::SchemaCache cache;
        QString error;
        EXPECT_TRUE(cache.add(path, error)) << path.toStdString() << ": " << error.toStdString();
    }
    int renderings = 0;
    for (QDirIterator it(options.DebugFolder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        QvXml::Document document;
        EXPECT_TRUE(document.loadXml(QString::fromUtf8(fileBytes(path)))) << path.toStdString();
        ++renderings;
    }
    // Two PID-3 occurrences, one group, two OBX: the second order's OBX is checked too.
    EXPECT_GE(renderings, 5);
}

}  // namespace
