// The libraries the build places beside the executables, checked against the text definitions
// they were made from, the table file against the HL7 2.5 code tables, and the structure lists
// against the 2.5 library and their group names against misspellings.

#include "data/builder/Hl7TextData.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/ConformanceIds.h"
#include "model/library/LibraryRecords.h"
#include "model/store/StorageLayer.h"
#include "model/library/THL7Table.h"
#include "model/element/TMEField.h"
#include "model/text/TextRoutines.h"
#include "platform/QvFiles.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;
const QString kText = QvTestPaths::sourceDir() + QStringLiteral("/data/hl7/");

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

// The table file holds the code tables of HL7 2.5, not those of a later version.
TEST_F(DefaultLibrariesTest, TheTableFileHoldsThe25CodeTables) {
    QvStorageRef tables = OpenStorageFile(kLib + QStringLiteral("HL7TableFile25.qvt"));
    ASSERT_TRUE(tables);
    const auto has = [&](const char* table, const char* code) {
        return FindTableElementByCode(tables, QString::fromLatin1(table), QString::fromLatin1(code)).found;
    };
    // OBX-2 values of 2.5 messages; DTM and CWE came with a later version.
    EXPECT_TRUE(has("0125", "CE"));
    EXPECT_TRUE(has("0125", "TS"));
    EXPECT_FALSE(has("0125", "DTM"));
    EXPECT_FALSE(has("0125", "CWE"));
    EXPECT_TRUE(has("0104", "2.5"));
    EXPECT_TRUE(has("0104", "2.5.1"));  // the one code beyond the 2.5 sets: the shipped 2.5.1 libraries
    EXPECT_FALSE(has("0104", "2.6"));
    // 2.5 specimen sources that the later version moved to 0487.
    EXPECT_TRUE(has("0070", "ACNE"));
    // The file writes these "2 _" and "BRP_030"; the converter repairs them.
    EXPECT_TRUE(has("0359", "2"));
    EXPECT_TRUE(has("0418", "2"));
    EXPECT_TRUE(has("0354", "BRP_O30"));
    // 0354 lists a structure's events, where static profile identifiers look an event up; the
    // file writes the event O22 with a digit zero there, which the converter repairs.
    EXPECT_EQ(FindMessageStructureRef(tables, QStringLiteral("ORL"), QStringLiteral("O22")).code, QStringLiteral("ORL_O22"));
    // A table of a later version only.
    EXPECT_FALSE(TableExists(tables, QStringLiteral("0553")));
    // A user-defined table new to the file, which has no suggested values.
    std::unique_ptr<THL7Table> staff;
    ASSERT_TRUE(LoadTable(tables, QStringLiteral("0182"), staff));
    EXPECT_EQ(staff->TType, ttUSER);
    EXPECT_TRUE(staff->NoElements);
    // A table new to the file, with its codes.
    EXPECT_TRUE(has("0399", "AFG"));
}

// Every segment and field of every version, and every table, as the text gives them.
TEST_F(DefaultLibrariesTest, LibrariesMatchTheTextDefinitions) {
    for (const Version& v : kVersions) {
        SCOPED_TRACE(v.folder);
        const QvHl7VersionData data = QvHl7Data::readVersion(kText + QString::fromLatin1(v.folder));
        QStringList names;
        for (const QvHl7Segment& s : data.segments)
            names << s.name;
        LibraryTree t(kLib + QString::fromLatin1(v.library), names.join(u','));
        ASSERT_TRUE(t.ok);
        for (const QvHl7Segment& s : data.segments) {
            const TMsgElement* seg = t.segment(s.name);
            ASSERT_TRUE(seg) << s.name.toStdString();
            ASSERT_FALSE(seg->StubSeg()) << s.name.toStdString();
            for (const QvHl7Field& f : s.fields) {
                const TMsgElement* field = LibraryTree::child(seg, f.sequence);
                ASSERT_TRUE(field) << s.name.toStdString() << "-" << f.sequence;
                EXPECT_EQ(field->DataType(), f.dataType) << s.name.toStdString() << "-" << f.sequence;
                EXPECT_EQ(field->StoredLength(), f.length) << s.name.toStdString() << "-" << f.sequence;
                EXPECT_EQ(field->Optionality(), QvHl7Data::usageOf(f.usage))
                    << s.name.toStdString() << "-" << f.sequence;
                EXPECT_EQ(field->Table(), f.table) << s.name.toStdString() << "-" << f.sequence;
                EXPECT_EQ(field->Repeatable(), f.maxRepetitions != 1) << s.name.toStdString() << "-" << f.sequence;
                if (const QvHl7DataType* type = data.dataType(f.dataType)) {
                    EXPECT_EQ(field->TreeNode()->childCount(), type->components.size()) << s.name.toStdString() << "-" << f.sequence;
                }
            }
        }
        // The data type library the segment library names holds every data type of the version.
        const auto identity = ReadLibraryDatatypeFile(kLib + QString::fromLatin1(v.library) + u'=', settings.LibDir);
        QvNamedObjects<TDataTypes> types;
        TDTFileID read;
        LoadDataTypeLibrary(identity->FilePath(), types, read, false);
        EXPECT_EQ(types.size(), data.dataTypes.size());
        for (const QvHl7DataType& type : data.dataTypes)
            EXPECT_GE(types.indexOf(type.name), 0) << type.name.toStdString();
    }
    // Every table with its name, type, and codes with their descriptions; no other table.
    QvStorageRef tables = OpenStorageFile(kLib + QStringLiteral("HL7TableFile25.qvt"));
    QStringList ids;
    for (const QvHl7Table& table : QvHl7Data::readTables(kText + QStringLiteral("tables.txt"))) {
        SCOPED_TRACE(table.id.toStdString());
        ids << table.id;
        std::unique_ptr<THL7Table> loaded;
        ASSERT_TRUE(LoadTable(tables, table.id, loaded));
        EXPECT_EQ(loaded->Name, table.name);
        EXPECT_EQ(loaded->TType, table.user ? ttUSER : ttHL7);
        EXPECT_EQ(loaded->NoElements, table.values.isEmpty());
        QSet<QString> expected;
        for (const auto& [code, description] : table.values)
            expected << code + u'\t' + description;
        QSet<QString> stored;
        for (int i = 0; !loaded->NoElements && i < loaded->ElementCount(); ++i)
            stored << loaded->Element(i)->Code + u'\t' + loaded->Element(i)->Description;
        EXPECT_EQ(loaded->NoElements ? 0 : loaded->ElementCount(), table.values.size());
        EXPECT_EQ(QSet(expected).subtract(stored).values(), QStringList()) << "codes missing";
        EXPECT_EQ(QSet(stored).subtract(expected).values(), QStringList()) << "codes tables.txt does not have";
    }
    QStringList stored;
    for (const QvElementStat& e : EnumStorageElements(tables))
        if (QvStorageLayer::isSubStorage(e))
            stored << e.name;
    stored.sort();
    ids.sort();
    EXPECT_EQ(stored, ids);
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

namespace {

// Two words one letter apart: one changed, added or dropped.
bool oneLetterApart(const QString& a, const QString& b) {
    if (a == b || qAbs(a.size() - b.size()) > 1)
        return false;
    qsizetype k = 0;
    while (k < a.size() && k < b.size() && a.at(k) == b.at(k))
        ++k;
    if (a.size() == b.size())
        return a.mid(k + 1) == b.mid(k + 1);
    return a.size() > b.size() ? a.mid(k + 1) == b.mid(k) : a.mid(k) == b.mid(k + 1);
}

}  // namespace

// The words of the shipped lists' group names: a word one letter away from another one is a
// misspelling, unless it is a plural or one of the pairs the standard has itself.
TEST_F(DefaultLibrariesTest, NoGroupNameOfAShippedStructureListIsMisspelled) {
    static const QRegularExpression groupName(QStringLiteral("\\(([A-Z0-9_]+)\\)"));
    const QSet<QString> standardPair{QStringLiteral("STATS"), QStringLiteral("STATUS")};  // NMD's APP_STATS, APP_STATUS
    QSet<QString> words;
    const QStringList lists = QDir(kLib + QStringLiteral("MsgStructs")).entryList({QStringLiteral("*.txt")}, QDir::Files);
    ASSERT_EQ(lists.size(), 6);
    for (const QString& list : lists)
        for (const QString& line : QvFiles::readTextLines(kLib + QStringLiteral("MsgStructs/") + list))
            for (const QRegularExpressionMatch& m : groupName.globalMatch(line))
                for (const QString& word : m.captured(1).split(u'_'))
                    words.insert(word);
    ASSERT_TRUE(words.contains(QStringLiteral("TIMING")));
    QStringList misspelled;
    for (const QString& a : words)
        for (const QString& b : words)
            if (a < b && a.size() > 3 && b.size() > 3 && oneLetterApart(a, b) && a + u'S' != b && b + u'S' != a &&
                !(standardPair.contains(a) && standardPair.contains(b)))
                misspelled << a + QStringLiteral(" / ") + b;
    EXPECT_TRUE(misspelled.isEmpty()) << misspelled.join(u'\n').toStdString();
}
