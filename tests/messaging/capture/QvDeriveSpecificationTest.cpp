// "Derive Specification" without its window: real messages become profiles that validate them
// without structural findings, also once saved and opened again; the steps' order and where the
// command stops; the QPD parameters the dialog leaves for the walk.

#include "messaging/capture/QvDeriveSpecification.h"

#include "engine/profile/ElementInsertion.h"
#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/validation/QvEngineContext.h"
#include "libraries/QvActiveLibraries.h"
#include "messaging/capture/QvCaptureService.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMsgElement.h"
#include "model/text/QvDelimiterSet.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using QvTestPaths::kLib;

// The categories that say a profile has no place for what the message holds.
bool structural(const QString& category) {
    // A category is structural if it is listed here or starts with "Illegal"; the derive test
    // allows no structural finding in the category of any line.
    static const QStringList kCategories{"Unexpected Segment", "Missing Segment", "MISSING SegGroup",
                                         "Max segment cardinality", "Extra Fields",
                                         "Msg Data Unaccounted for in Profile", "Repeatability", "Cardinality"};
    return kCategories.contains(category) || category.startsWith(QLatin1String("Illegal"));
}

// section(u'=', 0, 0) gives the text before the first equals sign, or the whole line if it has
// none.
QString categoryOf(const QString& line) { return line.section(u'=', 0, 0); }

class QvDeriveSpecificationTest : public ::testing::Test, protected QvEngineFixture {
protected:
    QTemporaryDir dir;
    QvTree profile;
    QvCaptureService capture;
    QvActiveLibraries libraries;
    QStringList steps;  // the hooks in the order they were called

    // The HL7 table is opened from the library folder because the derive takes event descriptions
    // from it; header.MsgTree points at the fixture's tree so the derive builds the profile there.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CurrentDelimiters() = QvDelimiterSet();
        settings.LibDir = kLib;
        settings.HL7Table = QStringLiteral("HL7TableFile25.qvt");
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        header.MsgTree = &profile;
        capture.BranchFiles.projectDir = dir.path() + u'/';
    }
    // The profile tree is emptied after each test, as the tests also do before each case they run.
    void TearDown() override { QvProfileTree::clear(profile); }

    void parse(const QStringList& message, bool consolidated = true) {
        QStringList lines = message;
        bool xml = false;
        ASSERT_TRUE(capture.parse(lines, false, xml));
        // After parsing, the message's structure is chosen, consolidated by default, before the
        // derive reads message.Structure.
        capture.CapturedMessage()->SelectStructure(consolidated);
    }
    void useLibrary(const QString& mcf) {
        // The datatype file of the library's "mcf=" entry is applied, and the capture walk's
        // options and header are set from the same settings.
        ApplyLibraryDatatypeFile(libraries, kLib + mcf + u'=', settings);
        settings.DatatypeFile = libraries.ActiveDatatypeFile;
        capture.Options = walkOptions();
        capture.Header = &header;
    }
    // A derive over the parsed message as the capture tab sets it up; the user keeps the default
    // round-off of 10 and treats every VARIES element the message leaves open as ST.
    QvDeriveSpecification derive(const QString& mcf) {
        useLibrary(mcf);
        const THLMessage& message = *capture.CapturedMessage();
        // Each hook stands in for a window step and appends its name to steps, so the tests can
        // check the order and where the command stops.
        QvDeriveSpecification d(capture);
        d.Libraries = {kLib + mcf + u'='};
        d.Structure = message.Structure;
        d.MessageType = message.MT;
        d.EventType = message.ET;
        d.AdjustLength = true;
        d.profileTree = [this] { return &profile; };
        d.header = [this] { return &header; };
        d.confirmSave = [this] { steps << "confirm"; return true; };
        d.startProfile = [this] { steps << "start"; };
        d.fillConstantNodes = [this] { steps << "constants"; };
        d.roundOff = [this] {
            steps << "round";
            // The round-off is set here, before the lengths step reads header.RoundOffTo; the
            // default of 10 is the one the user keeps.
            header.RoundOffTo = 10;
        };
        d.setProfilePath = [this](const QString& path) { steps << "path " + path; };
        d.showHeader = [this](const QvDerivedHeader& h) {
            steps << "header " + QStringList{h.structure.left(3), h.messageType, h.eventType, h.eventDescription,
                                             h.version, h.specName, h.organisation}
                                     .join(u'|');
        };
        d.correctLengths = [this] {
            steps << "lengths";
            // The profile's lengths are recomputed with the round-off set by the earlier round
            // step.
            GetTreeStats(profile, true, header.RoundOffTo);
        };
        d.setConformance = [this](int choice) { steps << "conformance " + QString::number(choice); };
        d.refreshTree = [this] {
            steps << "refresh";
            NormaliseProfileTree(profile, false);
        };
        d.Varies.DataTypes = libraries.DatatypeRecords;
        const QString datatypeFile = libraries.ActiveDatatypeFile;
        // The datatype file is captured by value, so the callback still uses this library's file
        // when the walk calls it later.
        d.Varies.ChangeElementDataType = [datatypeFile](QvTreeNode* node, const QString& type) {
            const TMsgElement& e = *TMsgElement::Of(node);
            return ChangeElementDataType(node, type, QvInsertion::valuesOf(e, datatypeFile, false), e.InUse(), false);
        };
        // Each open VARIES element is made ST, then the list is cleared so that no entries are
        // left after the hook.
        d.fixVaries = [this](QvVariesList& list) {
            steps << "varies " + QString::number(list.entries().size());
            for (const QvVariesEntry& entry : list.entries())
                if (QvTreeNode* node = entry.node.get())
                    list.ChangeElementDataType(node, QStringLiteral("ST"));
            list.entries().clear();
        };
        return d;
    }
    QStringList validate(QvTree& tree) {
        QvFindingList list;
        // A plain validation, not a consistency check, of the captured message against the given
        // tree.
        capture.ValidateInstance(false, &tree, list, capture.CaptureTree());
        return list.lines();
    }
};

TEST_F(QvDeriveSpecificationTest, DerivedProfilesValidateTheirMessagesWithoutStructuralFindings) {
    const QString samples = QvTestPaths::samplesDir();
    if (samples.isEmpty())
        GTEST_SKIP() << "no sample messages beside " << QvTestPaths::sourceDir().toStdString();
    struct Sample {
        const char* file;
        QString mcf;
    };
    const Sample cases[] = {
        {"141_ORU_R01_v251.hl7", "HL7 2-5-1.mcf"}, {"163_ORM_O01_v251.hl7", "HL7 2-5-1.mcf"},
        {"140_OML_O21_v251.hl7", "HL7 2-5-1.mcf"}, {"165_ADT_A01_v23.hl7", "HL7 2-3.mcf"},
        {"181_ORU_R01_v23.hl7", "HL7 2-3.mcf"},
        // Its OBX-2 names CE first, then NM, TX and ST: no one type is held against the others.
        {"150_ORU_R01_v251.hl7", "HL7 2-5-1.mcf"}, {"186_ADT_A01_v28.hl7", "HL7 2-5-1.mcf"},
    };
    for (const Sample& c : cases) {
        SCOPED_TRACE(c.file);
        // The fixture is shared by all samples, so the profile is emptied before each derive.
        QvProfileTree::clear(profile);
        QFile file(samples + u'/' + QLatin1String(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        parse(QvMessageText::split(file.readAll()));
        QvDeriveSpecification d = derive(c.mcf);
        ASSERT_TRUE(d.run());
        ASSERT_FALSE(profile.isEmpty());

        const QStringList findings = validate(profile);
        // Non-structural findings are only counted and printed, to show what remains for each
        // sample.
        QMap<QString, int> rest;
        for (const QString& line : findings) {
            const QString category = categoryOf(line);
            EXPECT_FALSE(structural(category)) << line.toStdString();
            EXPECT_NE(category, "Length") << line.toStdString();
            EXPECT_NE(category, "Required Element") << line.toStdString();
            EXPECT_FALSE(category.endsWith("Data Type Discrepancy")) << line.toStdString();
            ++rest[category];
        }
        for (auto it = rest.cbegin(); it != rest.cend(); ++it)
            std::cout << c.file << ": " << it.key().toStdString() << " x" << it.value() << '\n';

        // Saved and opened again, the profile gives the same findings.
        const QString path = dir.filePath(QLatin1String(c.file) + QStringLiteral(".qvn"));
        QvProfileSaveJob job;
        job.header = &header;
        job.libraries = d.Libraries;
        QStringList inventory;
        // The save must return Saved; the inventory is filled by the save and not checked here.
        ASSERT_EQ(SaveProfileFile(path, true, job, inventory), QvSaveResult::Saved);
        QvTree reopened;
        {
            const QvStorageRef root = OpenStorageFile(path);
            ASSERT_TRUE(root);
            ASSERT_TRUE(LoadFullTree(root, reopened, false));
        }
        // The reopened tree must match the derived one node for node before its findings are
        // compared.
        EXPECT_EQ(treeImage(reopened), treeImage(profile));
        EXPECT_EQ(validate(reopened), findings);
        QvProfileTree::clear(reopened);
    }
}

TEST_F(QvDeriveSpecificationTest, StepsRunInTheirOrderAndFindingsGetTheHeading) {
    // OBX-5 has no length the value fits and PID-3 repeats: the derive walk reports what it
    // adjusted, so the list is not empty.
    parse({QStringLiteral("MSH|^~\\&|APP|FAC|R|RF|20240101||ORU^R01|C1|P|2.5.1"),
           QStringLiteral("PID|1||ID1~ID2||DOE^JOHN"), QStringLiteral("OBR|1|||G^Glucose"),
           QStringLiteral("OBX|1|NM|G^Glucose||5.5|mg")});
    QvDeriveSpecification d = derive(QStringLiteral("HL7 2-5-1.mcf"));
    d.MakeImplementable = true;
    ASSERT_TRUE(d.run());
    // With no profile path, no confirmation is asked and the placeholder name NewMsgSpec.qvn is
    // set; the header step gives the structure's first three characters, the event's description
    // from the table and the sending application and facility.
    EXPECT_EQ(steps, (QStringList{"start", "constants", "round", "path NewMsgSpec.qvn",
                                  "header MSH|ORU|R01|Unsolicited transmission of an observation message|2.5.1|APP|FAC",
                                  "lengths", "conformance 1", "refresh"}));
    // OBX-2 named NM: OBX-5 became NM without the dialog.
    const TMsgElement* obx5 = TMsgElement::Of(FindNodeByPosition(*TMsgElement::Of(profile.first()), QStringLiteral("OBX.5")));
    ASSERT_TRUE(obx5);
    EXPECT_EQ(obx5->DataType(), "NM");
    const QvFindingList& list = context.DiscrepancyList;
    // The list begins with the heading and an empty line, and holds at least one finding after
    // them.
    ASSERT_GE(list.size(), 3);
    EXPECT_EQ(list.line(0), "Derived Specification Discrepancies");
    EXPECT_EQ(list.line(1), "");
    // The QPD parameter list exists only during the derive; it is gone again afterwards.
    EXPECT_FALSE(context.QpdParameterList);
    // Every busy state the derive enters is left again, whether or not it built a profile.
    EXPECT_EQ(prompter.busyDepth(), 0);
}

TEST_F(QvDeriveSpecificationTest, RequiredElementsTheMessageLeavesEmptyTakeAnOfferedUsage) {
    struct Case {
        const char* fault;
        bool implementable;
        TMEOption usage;  // of PID-3 and PID-5, required in the library and absent from the message
    };
    const Case cases[] = {
        {"an implementable profile kept R for what its message lacks", true, meReqEmpty},
        {"an HL7 profile kept R, or took RE, which it does not offer", false, meOptional},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvProfileTree::clear(profile);
        parse({QStringLiteral("MSH|^~\\&|APP|FAC|R|RF|20240101||ADT^A01|C1|P|2.5.1"), QStringLiteral("PID|1")});
        QvDeriveSpecification d = derive(QStringLiteral("HL7 2-5-1.mcf"));
        // The structure is set to MSH and PID alone so the derive builds just those segments.
        d.Structure = QStringLiteral("MSH,PID");
        d.MakeImplementable = c.implementable;
        ASSERT_TRUE(d.run());
        const TMsgElement& root = *TMsgElement::Of(profile.first());
        for (const char* position : {"PID.3", "PID.5"})
            EXPECT_EQ(TMsgElement::Of(FindNodeByPosition(root, QString::fromLatin1(position)))->Optionality(), c.usage)
                << position;
        // What the message lacked is still listed.
        EXPECT_TRUE(context.DiscrepancyList.lines().filter(QStringLiteral("Required Element=")).size() >= 2);
        // The derived profile, validated against the same message, no longer reports them as
        // required.
        EXPECT_TRUE(validate(profile).filter(QStringLiteral("Required Element=")).isEmpty());
    }
}

TEST_F(QvDeriveSpecificationTest, WhereTheCommandStops) {
    struct Case {
        const char* fault;
        QString path;
        bool confirmed;
        QString structure;
        QStringList steps;  // the first steps taken
        bool built;
    };
    // A refused confirmation stops at once; a structure with an unclosed brace stops after the
    // round step; in both the profile and the discrepancy list stay empty.
    const Case cases[] = {
        {"a refused save went on", "/p/a.qvn", false, "MSH,PID", {"confirm"}, false},
        {"the placeholder name missing without a profile path", "", true, "MSH,PID",
         {"start", "constants", "round", "path NewMsgSpec.qvn", "header MSH|ADT|A01|Admit/visit notification|2.5.1|APP|FAC"}, true},
        {"a structure the library cannot expand built a profile", "/p/a.qvn", true, "MSH,{PID",
         {"confirm", "start", "constants", "round"}, false},
    };
    parse({QStringLiteral("MSH|^~\\&|APP|FAC|R|RF|20240101||ADT^A01|C1|P|2.5.1"), QStringLiteral("PID|1||ID1")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        steps.clear();
        QvProfileTree::clear(profile);
        context.DiscrepancyList.clear();
        QvDeriveSpecification d = derive(QStringLiteral("HL7 2-5-1.mcf"));
        d.ProfilePath = c.path;
        d.confirmSave = [&] {
            steps << "confirm";
            return c.confirmed;
        };
        d.Structure = c.structure;
        const bool built = d.run();
        EXPECT_EQ(built, c.built);
        // Only the first steps are compared, since a built profile goes on to later steps.
        EXPECT_EQ(steps.mid(0, c.steps.size()), c.steps);
        if (!c.built) {
            EXPECT_EQ(steps, c.steps);
            EXPECT_TRUE(profile.isEmpty());
            EXPECT_TRUE(context.DiscrepancyList.isEmpty());
        }
        EXPECT_FALSE(context.QpdParameterList);
        EXPECT_EQ(prompter.busyDepth(), 0);
    }
}

TEST_F(QvDeriveSpecificationTest, QpdParametersOfTheDialogShapeTheColumns) {
    parse({QStringLiteral("MSH|^~\\&|APP|FAC|R|RF|20240101||QBP^Q11|C1|P|2.5.1"),
           QStringLiteral("QPD|Q1^Query^HL7|T1|42|DOE")});
    QvDeriveSpecification d = derive(QStringLiteral("HL7 2-5-1.mcf"));
    d.Structure = QStringLiteral("MSH,QPD");
    d.fixVaries = [this](QvVariesList& list) {
        steps << "varies " + QString::number(list.entries().size());
        // The dialog's lines go where the walk reads them.
        ASSERT_TRUE(context.QpdParameterList);
        *context.QpdParameterList << QStringLiteral("Age=NM=3") << QStringLiteral("Name=ST=20");
        list.entries().clear();
    };
    ASSERT_TRUE(d.run());
    EXPECT_TRUE(steps.contains("varies 1"));
    QStringList columns;
    // The columns start at QPD-3 and follow its later siblings.
    for (QvTreeNode* n = FindNodeByPosition(*TMsgElement::Of(profile.first()), QStringLiteral("QPD.3")); n; n = n->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(n);
        columns << e->Name() + u'/' + e->Description() + u'/' + e->DataType() + u'/' + QString::number(e->StoredLength());
    }
    EXPECT_EQ(columns, (QStringList{"Parameters/Age/NM/3", "Parameters/Name/ST/20"}));
    EXPECT_FALSE(context.QpdParameterList);
}

TEST(EventDescriptionTest, TheTextAfterTheDash) {
    QvEngineFixture fixture;
    ASSERT_TRUE(fixture.openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
    EXPECT_EQ(EventDescription(fixture.header.HL7TableStg, QStringLiteral("A01")), "Admit/visit notification");
    // An event code the table lacks gives an empty description.
    EXPECT_EQ(EventDescription(fixture.header.HL7TableStg, QStringLiteral("Z99")), "");
}

}  // namespace
