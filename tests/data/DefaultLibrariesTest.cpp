// The libraries the build places beside the executables, checked against the text definitions
// they were made from, and the structure lists against the 2.5 library.

#include "data/builder/Hl7TextData.h"
#include "engine/profile/StructureGrammar.h"
#include "model/store/FileOperations.h"
#include "model/library/LibraryRecords.h"
#include "model/store/StorageLayer.h"
#include "model/library/THL7Table.h"
#include "model/element/TMEField.h"
#include "model/text/TextRoutines.h"
#include "tests/QvEngineFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kLib = QStringLiteral(QV_LIB_DIR "/");
const QString kText = QStringLiteral(QV_HL7_TEXT "/");

struct Version {
    const char* folder;
    const char* library;
};
const Version kVersions[] = {{"2.2", "HL7 2-2.mcf"}, {"2.3", "HL7 2-3.mcf"}, {"2.3.1", "HL7 2-3-1.mcf"},
                             {"2.4", "HL7 2-4.mcf"}, {"2.5", "HL7 2-5.mcf"}, {"2.5.1", "HL7 2-5-1.mcf"}};

// Builds a tree of the named segments from the library, as profiles are built.
class LibraryTree {
public:
    LibraryTree(const QString& library, const QString& structure) {
        tree.setOwnsData(true);
        ok = BuildTreeFromStructure({library + u'='}, structure, tree);
    }
    QvTree tree;
    bool ok = false;
    TMsgElement* segment(const QString& name) const {
        for (QvTreeNode* n = tree.first(); n; n = n->next())
            if (TMsgElement* e = TMsgElement::Of(n); e && e->Kind() == meSeg && e->Name() == name)
                return e;
        return nullptr;
    }
    static TMsgElement* child(const TMsgElement* parent, int sequence) {
        for (QvTreeNode* n = parent->TreeNode()->firstChild(); n; n = n->nextSibling())
            if (TMsgElement* e = TMsgElement::Of(n); e && e->Sequence() == sequence)
                return e;
        return nullptr;
    }
};

class DefaultLibrariesTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        settings.LibDir = kLib;  // where a library's data type library is looked for
    }
};

}  // namespace

TEST_F(DefaultLibrariesTest, SpotChecksOfTheShipped25Library) {
    LibraryTree t(kLib + QStringLiteral("HL7 2-5.mcf"), QStringLiteral("MSH,PID"));
    ASSERT_TRUE(t.ok);
    const TMsgElement* msh7 = LibraryTree::child(t.segment(QStringLiteral("MSH")), 7);
    ASSERT_TRUE(msh7);
    EXPECT_EQ(msh7->DataType(), QStringLiteral("TS"));
    EXPECT_EQ(msh7->StoredLength(), 26);
    EXPECT_EQ(msh7->Optionality(), meRequired);
    const TMsgElement* pid3 = LibraryTree::child(t.segment(QStringLiteral("PID")), 3);
    ASSERT_TRUE(pid3);
    EXPECT_EQ(pid3->DataType(), QStringLiteral("CX"));
    EXPECT_EQ(pid3->Optionality(), meRequired);
    EXPECT_TRUE(pid3->Repeatable());
    ASSERT_EQ(pid3->TreeNode()->childCount(), 10);
    const TMsgElement* cx4 = LibraryTree::child(pid3, 4);
    ASSERT_TRUE(cx4);
    EXPECT_EQ(cx4->DataType(), QStringLiteral("HD"));
    EXPECT_EQ(cx4->Kind(), meComp);
    ASSERT_EQ(cx4->TreeNode()->childCount(), 3);
    EXPECT_EQ(TMsgElement::Of(cx4->TreeNode()->child(0))->Kind(), meSub);
    EXPECT_TRUE(prompter.events().isEmpty());

    QvStorageRef tables = OpenStorageFile(kLib + QStringLiteral("HL7TableFile25.qvt"));
    const QvTableLookup a01 = FindTableElementByCode(tables, QStringLiteral("0003"), QStringLiteral("A01"));
    ASSERT_TRUE(a01.found);
    EXPECT_EQ(a01.description, QStringLiteral("ADT/ACK - Admit/visit notification"));
}

// Every segment and field of every version, and every table, as the text gives them.
TEST_F(DefaultLibrariesTest, LibrariesMatchTheTextDefinitions) {
    for (const Version& v : kVersions) {
        SCOPED_TRACE(v.folder);
        const Hl7VersionData data = QvHl7Data::readVersion(kText + QString::fromLatin1(v.folder));
        QStringList names;
        for (const Hl7Segment& s : data.segments)
            names << s.name;
        LibraryTree t(kLib + QString::fromLatin1(v.library), names.join(u','));
        ASSERT_TRUE(t.ok);
        for (const Hl7Segment& s : data.segments) {
            const TMsgElement* seg = t.segment(s.name);
            ASSERT_TRUE(seg) << s.name.toStdString();
            ASSERT_FALSE(seg->StubSeg()) << s.name.toStdString();
            for (const Hl7Field& f : s.fields) {
                const TMsgElement* field = LibraryTree::child(seg, f.sequence);
                ASSERT_TRUE(field) << s.name.toStdString() << "-" << f.sequence;
                EXPECT_EQ(field->DataType(), f.dataType) << s.name.toStdString() << "-" << f.sequence;
                EXPECT_EQ(field->StoredLength(), f.length) << s.name.toStdString() << "-" << f.sequence;
                EXPECT_EQ(field->Optionality(), QvHl7Data::usageOf(f.usage))
                    << s.name.toStdString() << "-" << f.sequence;
                EXPECT_EQ(field->Table(), f.table) << s.name.toStdString() << "-" << f.sequence;
                EXPECT_EQ(field->Repeatable(), f.maxRepetitions != 1) << s.name.toStdString() << "-" << f.sequence;
                if (const Hl7DataType* type = data.dataType(f.dataType)) {
                    EXPECT_EQ(field->TreeNode()->childCount(), type->components.size()) << s.name.toStdString() << "-" << f.sequence;
                }
            }
        }
        // The data type library the segment library names holds every data type of the version.
        const auto identity = ReadLibraryDatatypeFile(kLib + QString::fromLatin1(v.library) + u'=');
        QvNamedObjects<TDataTypes> types;
        TDTFileID read;
        LoadDataTypeLibrary(identity->FilePath(), types, read, false);
        EXPECT_EQ(types.size(), data.dataTypes.size());
        for (const Hl7DataType& type : data.dataTypes)
            EXPECT_GE(types.indexOf(type.name), 0) << type.name.toStdString();
    }
    QvStorageRef tables = OpenStorageFile(kLib + QStringLiteral("HL7TableFile25.qvt"));
    for (const Hl7Table& table : QvHl7Data::readTables(kText + QStringLiteral("tables.txt"))) {
        std::unique_ptr<THL7Table> loaded;
        ASSERT_TRUE(LoadTable(tables, table.id, loaded)) << table.id.toStdString();
        EXPECT_EQ(loaded->Name, table.name);
        if (!table.values.isEmpty()) {
            EXPECT_EQ(loaded->ElementCount(), table.values.size()) << table.id.toStdString();
        }
    }
}

// A structure text in a form that ignores what writing changes on purpose: letter case,
// generated group names (an optional repeating named group is written as an optional generated
// group around the repeating one), {[X]} for a segment's [{X}], and the separators.
QString comparable(QString text) {
    // A generated name is the group's path whose last part is G<n>R or G<n>O.
    static const QRegularExpression generated(
        QStringLiteral("\\((?:[A-Z0-9_]+(?:\\(\\d+\\))?\\.)*G\\d+[RO](?:\\(\\d+\\))?\\)"));
    static const QRegularExpression optionalRepeating(QStringLiteral("\\[\\{([A-Z0-9]+)\\}\\]"));
    text = text.toUpper().remove(generated);
    text.replace(optionalRepeating, QStringLiteral("{[\\1]}"));  // a segment's [{X}] is written {[X]}
    return text.remove(u',').remove(u' ');
}

// Every 2.5 structure builds from the 2.5 library without a stub segment; writing the tree gives
// the line again up to those forms, and a text that builds the same tree and writes the same text.
TEST_F(DefaultLibrariesTest, Every25StructureBuildsAndWritesBackToAFixedPoint) {
    const QStringList lines = QvFiles::readTextLines(kLib + QStringLiteral("MsgStructs/HL725structs.txt"));
    ASSERT_GT(lines.size(), 300);
    const QString library = kLib + QStringLiteral("HL7 2-5.mcf");
    QStringList failures;
    for (const QString& line : lines) {
        const QString key = GetNamePart(line);
        const QString structure = GetValuePart(line).section(u'=', 0, 0);
        LibraryTree first(library, structure);
        bool stub = false;
        first.tree.forEach([&](QvTreeNode* n) {
            if (const TMsgElement* e = TMsgElement::Of(n); e && e->StubSeg())
                stub = true;
        });
        const QString written = first.ok ? StructureTextFromTree(first.tree.first()) : QString();
        LibraryTree second(library, written);
        const QString again = second.ok ? StructureTextFromTree(second.tree.first()) : QString();
        if (!first.ok || stub || written.isEmpty() || again != written || first.tree.count() != second.tree.count() ||
            comparable(written) != comparable(structure))
            failures << key + QStringLiteral(": ") + structure + QStringLiteral(" -> ") + written + QStringLiteral(" -> ") + again;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join(u'\n').toStdString();
}
