/*
 * Builds a throwaway table library in a temporary storage file and checks how table rows,
 * organisations and message structures become the "name(number)" parts of conformance signatures.
 * Every test uses the five tables from SetUp, so the numbers in the expected strings follow
 * insertion order. For example, code 2.5 is the third entry of table 0104 and so appears as
 * "2.5(3)". A lookup that finds nothing gives "null(0)" with row 0.
 */
#include "model/element/ConformanceIds.h"

#include "model/store/StorageLayer.h"
#include "model/library/THL7Table.h"
#include "platform/QvPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ConformanceIdsTest : public ::testing::Test {
protected:
    // Declared before library, so the storage is released before the directory is removed, since
    // members are destroyed in reverse order.
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    // Installs the recording prompter for the fixture's lifetime; it comes after prompter so the
    // prompter outlives it.
    QvPrompterScope scope{&prompter};
    QvStorageRef library;

    void addTable(const QString& id, const QList<std::pair<QString, QString>>& entries) {
        THL7Table table;
        table.TID = id;
        for (const auto& [code, description] : entries) {
            auto e = std::make_unique<THL7TableElement>();
            e->Code = code;
            e->Description = description;
            // Each element is keyed as description=code; the tests read rows counted from 1 in the
            // order added.
            table.AddElement(description + u'=' + code, std::move(e));
        }
        table.SaveToStorage(library, id);
    }

    void SetUp() override {
        library = CreateStorageFile(dir.filePath(QStringLiteral("t.qvt")));
        addTable(QStringLiteral("0104"), {{"2.3", "Release 2.3"}, {"2.4", "Release 2.4"}, {"2.5", "Release 2.5"}});
        addTable(QStringLiteral("0076"), {{"ACK", "General acknowledgment"}, {"ADT", "ADT message"}});
        addTable(QStringLiteral("0003"), {{"A01", "Admit"}, {"A04", "Register"}});
        addTable(QStringLiteral("0119"), {{"NW", "New order"}});
        addTable(QStringLiteral("0354"), {{"ADT_A01", "A01, A04, A08, A13"}, {"ADT_A02", "A02"}, {"ORM_O01", "O01, A04"}});
    }
};

}  // namespace

TEST_F(ConformanceIdsTest, TableReferencesAndOrganisations) {
    // The flag picks what is matched: true looks up the code "2.5", and false, below, the
    // description "ADT message", the second entry, hence row 2.
    EXPECT_EQ(TableCodeRef(library, QStringLiteral("0104"), QStringLiteral("2.5"), true).text, QStringLiteral("2.5(3)"));
    EXPECT_EQ(TableCodeRef(library, QStringLiteral("0076"), QStringLiteral("ADT message"), false).row, 2);
    const QvTableRef missing = TableCodeRef(library, QStringLiteral("0003"), QStringLiteral("Z99"), true);
    EXPECT_EQ(missing.text, QStringLiteral("null(0)"));
    EXPECT_EQ(missing.row, 0);
    // "hl7" maps to its fixed number, the other name "Acme" to 1 and an empty name to null(0).
    EXPECT_EQ(QvConformanceIds::organisationPart(QStringLiteral("hl7")), QStringLiteral("hl7(113883)"));
    EXPECT_EQ(QvConformanceIds::organisationPart(QString()), QStringLiteral("null(0)"));
    EXPECT_EQ(QvConformanceIds::organisationPart(QStringLiteral("Acme")), QStringLiteral("Acme(1)"));
}

TEST_F(ConformanceIdsTest, MessageStructures) {
    // A04 appears in the descriptions of ADT_A01 (row 1) and ORM_O01 (row 3); the message type
    // decides which line is taken.
    const QvStructureRef adt = FindMessageStructureRef(library, QStringLiteral("ADT"), QStringLiteral("A04"));
    EXPECT_EQ(adt.text, QStringLiteral("ADT_A01(1)"));
    const QvStructureRef orm = FindMessageStructureRef(library, QStringLiteral("ORM"), QStringLiteral("O01"));
    EXPECT_EQ(orm.text, QStringLiteral("ORM_O01(3)"));  // the last line
    // An empty message type gives null(0) text while code is still filled from the scan for the
    // event.
    const QvStructureRef none = FindMessageStructureRef(library, QString(), QStringLiteral("A04"));
    EXPECT_EQ(none.text, QStringLiteral("null(0)"));
    EXPECT_EQ(none.code, QStringLiteral("ORM_O01"));  // the last line that held the event
}

TEST_F(ConformanceIdsTest, Signatures) {
    const QvProfileId dynamic = BuildDynamicProfileId(library, QStringLiteral("HL7"), QStringLiteral("2.5"), 1, 0, 1);
    EXPECT_EQ(dynamic.text, QStringLiteral("{ConfSig(1) hl7(113883) 2.5(3) dynamic-profile(2) AccAL_AppNE(5) immed_mode_ack(2)}"));
    // The numeric form repeats each part's number, except the organisation, which is 1 here but
    // 113883 in the text.
    EXPECT_EQ(dynamic.numeric, QStringLiteral("{1 1 3 2 5 2}"));
    // Arguments and signature parts come in different orders: Receiver, the fourth argument, is
    // the last part of the text, and values that match nothing show as null(0).
    const QvProfileId stat = BuildStaticProfileId(library, QStringLiteral("Acme"), QStringLiteral("2.5"),
                                                  QStringLiteral("Receiver"), QStringLiteral("1.0"), QStringLiteral("NW"),
                                                  QStringLiteral("A01"), QStringLiteral("ZZZ"));
    EXPECT_EQ(stat.text, QStringLiteral("{ConfSig(1) Acme(1) 2.5(3) static-profile(1) null(0) A01(1) NW(1) null(0) 1.0(1) Receiver(2)}"));
    EXPECT_EQ(stat.numeric, QStringLiteral("{1 1 3 1 0 1 1 0 1 2}"));
}
