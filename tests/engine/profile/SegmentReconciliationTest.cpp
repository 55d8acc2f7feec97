// The segment steps of reconciliation over small trees: the three methods against empty and zero
// values, missing fields and repeated segments.
#include "engine/profile/SegmentReconciliation.h"
#include "model/element/TMEField.h"
#include "platform/QvTree.h"

#include <gtest/gtest.h>

namespace {

// A tree of top-level segments, each "NAME:F1,F2" with fields of table "T" + position; the
// fields' sequences count from 1.
void buildTree(QvTree& tree, const QStringList& segments) {
    tree.setOwnsData(true);
    for (const QString& spec : segments) {
        auto* segment = new TMEField;
        segment->SetKind(meSeg);
        // section(':', 0, 0) keeps the text before the first colon, so "ZZ1:A,B,C" names the
        // segment "ZZ1".
        segment->SetName(spec.section(u':', 0, 0));
        QvTreeNode* node = tree.addChild(nullptr, segment->Name(), segment);
        // Both links are set: addChild attaches the element to the node, and SetTreeNode records
        // that node on the element.
        segment->SetTreeNode(node);
        int sequence = 0;
        // section(':', 1) is everything after the first colon. With SkipEmptyParts, "ZZ1:" or a
        // bare "ZZ1" gives a segment with no fields.
        for (const QString& name : spec.section(u':', 1).split(u',', Qt::SkipEmptyParts)) {
            auto* field = new TMEField;
            field->SetKind(meFld);
            field->SetName(name);
            // Pre-increment makes the first field's sequence 1.
            field->SetSequence(++sequence);
            field->SetDataType(QStringLiteral("ST"));
            field->SetTreeNode(tree.addChild(node, name, field));
        }
    }
}

// Both indexes count from 0 and must exist: fieldOf(tree, 1, 0) steps once to the second top-level
// segment and returns its first field.
TMsgElement& fieldOf(QvTree& tree, int segment, int field) {
    QvTreeNode* node = tree.first();
    for (int i = 0; i < segment; ++i)
        node = node->nextSibling();
    return *TMsgElement::Of(node->child(field));
}

}  // namespace

TEST(ReconcileMethodTest, MethodsAgainstEmptyAndZeroValues) {
    struct Case {
        const char* fault;
        int method;
        const char* target;
        const char* source;
        const char* result;
    };
    // Each case gives the method, the target's and source's Table values, and the Table the target
    // must end with.
    const Case cases[] = {
        {"method 0 takes an empty source value", 0, "0001", "", ""},
        {"method 0 takes a source 0, which reads back as no table", 0, "0001", "0", ""},
        {"method 0 replaces a valued target", 0, "0001", "0002", "0002"},
        {"method 1 never takes an empty source value", 1, "0001", "", "0001"},
        {"method 1 never takes a source 0", 1, "0001", "0", "0001"},
        {"method 1 replaces a valued target", 1, "0001", "0002", "0002"},
        {"method 2 keeps a valued target", 2, "0001", "0002", "0001"},
        {"method 2 fills an empty target", 2, "", "0002", "0002"},
        {"method 2 counts a target 0 as not valued", 2, "0", "0002", "0002"},
        {"method 2 never takes a source 0", 2, "", "0", ""},
    };
    // Each case reconciles fresh one-segment trees, so no case sees an earlier one's changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvTree target, source;
        buildTree(target, {"ZZ1:F"});
        buildTree(source, {"ZZ1:F"});
        fieldOf(target, 0, 0).SetTable(c.target);
        fieldOf(source, 0, 0).SetTable(c.source);
        QvReconcileOptions options;
        options.method = c.method;
        // Only the Table attribute is compared, so any change in the report comes from it.
        options.attributes = QStringList{"Table"};
        QStringList report;
        ReconcileSegments(target, source, options, report);
        EXPECT_EQ(fieldOf(target, 0, 0).Table(), c.result);
        // The report holds one line in every case, plus one more when the target's Table changed:
        // "0001" against "0002" under method 0 gives 2 lines, and method 2 keeping "0001" gives 1.
        EXPECT_EQ(report.size(), 1 + (QString(c.target) != c.result ? 1 : 0)) << report.join('\n').toStdString();
        // The attributes here lack "Datatype". In the shape tests, whose lists include it, the
        // checked reports hold no such line.
        EXPECT_EQ(report.first(), kNoDatatypeAttribute);
    }
}

TEST(ReconcileShapeTest, MissingFieldsAndRepeatedSegments) {
    {
        SCOPED_TRACE("without adding, only the first missing field is reported");
        QvTree target, source;
        buildTree(target, {"ZZ1:A"});
        buildTree(source, {"ZZ1:A,B,C"});
        QvReconcileOptions options;
        options.attributes = QStringList{"Name", "Datatype"};
        QStringList report;
        ReconcileSegments(target, source, options, report);
        // Only B is reported even though C is missing too, and the target keeps its single field.
        EXPECT_EQ(report, QStringList{"ZZ1 ZZ1- Field -B- ** ADDED *** to specification"});
        EXPECT_EQ(target.first()->childCount(), 1);
    }
    {
        SCOPED_TRACE("report only with adding still stops at the first missing field");
        QvTree target, source;
        buildTree(target, {"ZZ1:A"});
        buildTree(source, {"ZZ1:A,B,C"});
        QvReconcileOptions options;
        // With report-only adding, the missing field is reported as "NOT IN" instead of "ADDED",
        // and reading still stops at B.
        options.reportOnly = true;
        options.addMissingFields = true;
        options.attributes = QStringList{"Name", "Datatype"};
        QStringList report;
        ReconcileSegments(target, source, options, report);
        EXPECT_EQ(report, QStringList{"ZZ1 ZZ1- Field -B- *** NOT IN *** specification"});
    }
    {
        SCOPED_TRACE("a segment twice in the target changes only the first");
        QvTree target, source;
        // Two ZZ1 segments in the target; only the first takes the source's "0009", and the second
        // keeps its empty Table.
        buildTree(target, {"ZZ1:A", "ZZ1:A"});
        buildTree(source, {"ZZ1:A"});
        fieldOf(source, 0, 0).SetTable("0009");
        QvReconcileOptions options;
        QStringList report;
        ReconcileSegments(target, source, options, report);
        EXPECT_EQ(fieldOf(target, 0, 0).Table(), "0009");
        EXPECT_EQ(fieldOf(target, 1, 0).Table(), "");
    }
    {
        SCOPED_TRACE("a source occurrence without a partner went into the first one, and unreported");
        QvTree target, source;
        buildTree(target, {"ZZ1:A"});
        // The first source ZZ1 pairs with the target's ZZ1, so field A takes "0009" and the "0010"
        // of the second copy never reaches the target. The report gives the change, then one "NOT
        // IN" line for each source segment left without a partner.
        buildTree(source, {"ZZ1:A", "ZZ1:A", "ZZ2:A"});
        fieldOf(source, 0, 0).SetTable("0009");
        fieldOf(source, 1, 0).SetTable("0010");
        QvReconcileOptions options;
        options.attributes = QStringList{"Table", "Datatype"};
        QStringList report;
        ReconcileSegments(target, source, options, report);
        EXPECT_EQ(fieldOf(target, 0, 0).Table(), "0009");
        EXPECT_EQ(report, (QStringList{"ZZ1.1 (Field) -A- attribute -TABLE- changed from -- to -0009- ",
                                       "ZZ1 - Segment -ZZ1- *** NOT IN *** specification",
                                       "ZZ2 - Segment -ZZ2- *** NOT IN *** specification"}));
    }
}
