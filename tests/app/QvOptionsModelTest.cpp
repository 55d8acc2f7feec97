// The options dialog's rules and its apply step, without widgets.
#include "app/QvOptionsModel.h"

#include "model/library/LibraryRecords.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <gtest/gtest.h>

namespace {

using namespace QvOptionRules;

// The cap of twelve is inclusive: 13 becomes 12, 12 stays 12 and 5 is kept.
TEST(QvOptionRulesTest, RecentFilesBoxIsCappedAtTwelve) {
    const struct {
        int typed, shown;
    } cases[] = {{20, 12}, {13, 12}, {12, 12}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(capMruSize(c.typed), c.shown);
    }
}

// The low and high bytes trade places while the middle byte stays: 0x123456 gives 0x563412, and
// 255 (0x0000FF) gives 0xFF0000. Every row is checked both ways.
TEST(QvOptionRulesTest, HighlightColourSwapsRedAndBlue) {
    const struct {
        int stored;
        unsigned rgb;
    } cases[] = {{255, 0xFF0000u}, {0xFF0000, 0x0000FFu}, {0x00FF00, 0x00FF00u}, {0x123456, 0x563412u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(hiliteToRgb(c.stored), c.rgb);
        EXPECT_EQ(hiliteFromRgb(c.rgb), c.stored);
    }
    // This mapping is one-way: -1, meaning no colour was chosen, shows as red.
    EXPECT_EQ(hiliteToRgb(-1), 0xFF0000u) << "none chosen shows red";
}

// A stored blank and a stored "." both show Period with resetToPeriod set. "_" shows Underscore,
// and any other text, such as "/" or "::", shows Other with that text in the other box.
TEST(QvOptionRulesTest, PathDelimiterOnOpen) {
    using C = PathDelimShown;
    const struct {
        QString stored;
        C::Choice choice;
        QString other;
        bool reset;
    } cases[] = {
        {QStringLiteral("/"), C::Other, QStringLiteral("/"), false},
        {QStringLiteral(" "), C::Period, QString(), true},
        {QStringLiteral("_"), C::Underscore, QString(), false},
        {QStringLiteral("."), C::Period, QString(), true},
        {QStringLiteral("::"), C::Other, QStringLiteral("::"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const PathDelimShown shown = showPathDelim(c.stored);
        EXPECT_EQ(shown.choice, c.choice);
        EXPECT_EQ(shown.other, c.other);
        EXPECT_EQ(shown.resetToPeriod, c.reset);
    }
}

// Period and Underscore ignore the other box. Other takes its text, but falls back to "." when the
// box is empty.
TEST(QvOptionRulesTest, PathDelimiterOnOk) {
    using C = PathDelimShown;
    EXPECT_EQ(pathDelimFrom(C::Period, QStringLiteral("x")), QStringLiteral("."));
    EXPECT_EQ(pathDelimFrom(C::Underscore, QString()), QStringLiteral("_"));
    EXPECT_EQ(pathDelimFrom(C::Other, QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(pathDelimFrom(C::Other, QString()), QStringLiteral(".")) << "an emptied other box";
}

// Exactly nine entries are checked by default, matched without regard to case. The entry names are
// listed without the "f" that the stored parameters carry.
TEST(QvOptionRulesTest, FieldCompareDefaultChecksTheConformanceAttributes) {
    const QStringList entries = fieldCompareEntries();
    QStringList checked;
    for (const QString& e : entries)
        if (isDefaultCompareEntry(e))
            checked << e;
    QStringList expected = {QStringLiteral("Name"), QStringLiteral("Sequence"), QStringLiteral("DataType"),
                            QStringLiteral("Length"), QStringLiteral("Optionality"), QStringLiteral("Table"),
                            QStringLiteral("Repeatable"), QStringLiteral("Quantity"), QStringLiteral("QuantityMin")};
    ASSERT_EQ(checked.size(), expected.size()) << checked.join(u',').toStdString();
    for (const QString& e : expected)
        EXPECT_TRUE(checked.contains(e, Qt::CaseInsensitive)) << e.toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("fName"))) << "entries drop their leading f";
}

// The result "flength,fName,fTable" shows that the sort ignores case; a code-point sort would put
// lower-case "length" after "Table".
TEST(QvOptionRulesTest, FieldCompareParamsAreSortedWithTheirF) {
    EXPECT_EQ(fieldCompareParams({QStringLiteral("Table"), QStringLiteral("Name"), QStringLiteral("length")}),
              QStringLiteral("flength,fName,fTable"));
    EXPECT_TRUE(isCheckedCompareEntry(QStringLiteral("Name"), QStringLiteral("fName,fTable")));
    EXPECT_FALSE(isCheckedCompareEntry(QStringLiteral("Length"), QStringLiteral("fName,fTable")));
}

// Rows become comma text of code=description. A row is skipped when it has no code or is marked
// deleted, and a description with a blank is quoted as a whole entry.
TEST(QvOptionRulesTest, ExtendedUsageRows) {
    const struct {
        const char* fault;
        QList<GridRow> rows;
        QString stored;
    } cases[] = {
        {"a description without a code is dropped",
         {{QStringLiteral("X"), QStringLiteral("Local"), false}, {QString(), QStringLiteral("Orphan"), false}},
         QStringLiteral("X=Local")},
        {"a deleted row is dropped though it holds text",
         {{QStringLiteral("X"), QStringLiteral("Local"), true}, {QStringLiteral("Y"), QStringLiteral("Site"), false}},
         QStringLiteral("Y=Site")},
        {"a description with blanks survives the comma text",
         {{QStringLiteral("Z"), QStringLiteral("Two words"), false}},
         QStringLiteral("\"Z=Two words\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(usageExtensionsFrom(c.rows), c.stored);
    }
    // Twelve filled rows store only eleven entries.
    QList<GridRow> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append({QString::number(i), QStringLiteral("d"), false});
    EXPECT_EQ(QvText::fromCommaText(usageExtensionsFrom(twelve)).size(), 11) << "rows 1 to 11 only";
}

// checkGrid reports the row number counting from one and names the list by the kind passed, here
// "Constant". A name without a value sets ok to false, but later rows are still collected. Deleted
// and nameless rows are skipped without a notice.
TEST(QvOptionRulesTest, GridCheck) {
    const struct {
        const char* fault;
        QList<GridRow> rows;
        QStringList list;
        QStringList notices;
        bool ok;
    } cases[] = {
        {"a replicate name without case is dropped with a notice",
         {{QStringLiteral("ZIP"), QStringLiteral("1"), false}, {QStringLiteral("zip"), QStringLiteral("2"), false}},
         {QStringLiteral("ZIP=1")},
         {QStringLiteral("Removing replicate Constant name: zip in row 2")},
         true},
        {"a name without a value fails, and the visit goes on",
         {{QStringLiteral("A"), QString(), false}, {QStringLiteral("B"), QStringLiteral("2"), false}},
         {QStringLiteral("B=2")},
         {},
         false},
        {"deleted rows and rows without a name are skipped",
         {{QStringLiteral("A"), QString(), true}, {QString(), QStringLiteral("v"), false},
          {QStringLiteral("C"), QStringLiteral("3"), false}},
         {QStringLiteral("C=3")},
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const GridCheck check = checkGrid(c.rows, QStringLiteral("Constant"));
        EXPECT_EQ(check.list, c.list);
        EXPECT_EQ(check.notices, c.notices);
        EXPECT_EQ(check.ok, c.ok);
    }
}

TEST(QvOptionRulesTest, AnnotationTabs) {
    // Ten tabs: the two chosen entries first, then the standard entries other than Regex=Regex.
    const QList<AnnotationTab> tabs = annotationTabs(QStringLiteral("Regex=Regex,\"HL7Usage=Local Note\""));
    ASSERT_EQ(tabs.size(), 10) << "two chosen, then the standard entries not held exactly (all but Regex=Regex)";
    EXPECT_EQ(tabs[0].entry(), QStringLiteral("Regex=Regex"));
    EXPECT_TRUE(tabs[1].checked);
    // A standard "HL7Usage=Local" differs from the chosen "HL7Usage=Local Note", so it appears
    // again, unchecked.
    EXPECT_EQ(tabs[2].entry(), QStringLiteral("HL7Usage=Local"));
    EXPECT_FALSE(tabs[2].checked);
    // Only checked tabs are written back, and the entry with a blank is quoted again.
    EXPECT_EQ(docSetListFrom(tabs), QStringLiteral("Regex=Regex,\"HL7Usage=Local Note\""));
}

// The IntRevNote entry of the first list stays in front while its Regex=Regex does not survive,
// and the second list's entries follow. An empty first list yields the second list unchanged.
TEST(QvOptionRulesTest, WorkingTabListKeepsItsOwnEntriesInFront) {
    EXPECT_EQ(docSetListInUse(QStringLiteral("\"IntRevNote=Internal Rev\",Regex=Regex"), QStringLiteral("Predicate=Predicate")),
              QStringLiteral("\"IntRevNote=Internal Rev\",Predicate=Predicate"));
    EXPECT_EQ(docSetListInUse(QString(), QStringLiteral("Predicate=Predicate")), QStringLiteral("Predicate=Predicate"));
}

// Versions come from the table in order, then any stored version the table lacks. The doubled
// quotes protect a library file name with blanks inside the quoted entry.
TEST(QvOptionRulesTest, VersionLibraries) {
    const auto versions = versionLibraries({QStringLiteral("2.4"), QStringLiteral("2.5")},
                                           QStringLiteral("\"2.5=\"\"HL7 2-5.mcf\"\",b.mcf\",2.9=x.mcf"));
    ASSERT_EQ(versions.size(), 3);
    EXPECT_TRUE(versions[0].libraries.isEmpty());
    EXPECT_EQ(versions[1].libraries, (QStringList{QStringLiteral("HL7 2-5.mcf"), QStringLiteral("b.mcf")}));
    EXPECT_EQ(versions[2].version, QStringLiteral("2.9")) << "a version the table lacks is appended";
    // A table version with no libraries is still written, as "2.4=".
    EXPECT_EQ(verLibAssocFrom(versions), QStringLiteral("2.4=,\"2.5=\"\"HL7 2-5.mcf\"\",b.mcf\",2.9=x.mcf"));
    // Reading the written text with an empty table recovers the same libraries for 2.5.
    EXPECT_EQ(versionLibraries({}, verLibAssocFrom(versions))[1].libraries, versions[1].libraries) << "reads back";
}

// Known "PkgSave" names set flags and other names become reports. On writing, the flags come in a
// fixed order, segment libraries, table library, .qvn file, data-type library, then the reports,
// whatever the input order was.
TEST(QvOptionRulesTest, PackageContentOrder) {
    const PackageContent content = packageContent(QStringLiteral("PkgSaveDTLib,Summary,PkgSaveSegLibs"));
    EXPECT_TRUE(content.segmentLibs);
    EXPECT_TRUE(content.dataTypeLib);
    EXPECT_FALSE(content.tableLib);
    EXPECT_EQ(content.reports, QStringList{QStringLiteral("Summary")});
    PackageContent all = content;
    all.tableLib = all.qvnFile = true;
    EXPECT_EQ(profPkgListFrom(all),
              QStringLiteral("PkgSaveSegLibs,PkgSaveTableLib,PkgSaveQVNFile,PkgSaveDTLib,Summary"));
}

// An empty stored list checks every report name; otherwise only the listed names are checked.
TEST(QvOptionRulesTest, EmptyReportListChecksEveryReport) {
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B")};
    EXPECT_EQ(checkedReports(names, QString()), names);
    EXPECT_EQ(checkedReports(names, QStringLiteral("B")), QStringList{QStringLiteral("B")});
}

// "_", a tab, and a string with an ASCII "x" after a non-ASCII character are accepted. A string of
// only non-ASCII characters, or the single control character 0x01, is refused.
TEST(QvOptionRulesTest, SubstituteNeedsAPrintableCharacter) {
    EXPECT_TRUE(isUsableSubstitute(QStringLiteral("_")));
    EXPECT_TRUE(isUsableSubstitute(QStringLiteral("\t")));
    EXPECT_TRUE(isUsableSubstitute(QString::fromUtf8("\xc3\xa9x")));
    EXPECT_FALSE(isUsableSubstitute(QString::fromUtf8("\xc3\xa9\xc3\xbc")));
    EXPECT_FALSE(isUsableSubstitute(QString(QChar(0x01))));
}

// Each call replaces one side of a name=value entry and keeps the other.
TEST(QvOptionRulesTest, RegistryEntryEdits) {
    EXPECT_EQ(withEntryName(QStringLiteral("a=1"), QStringLiteral("b")), QStringLiteral("b=1"));
    EXPECT_EQ(withEntryValue(QStringLiteral("a=1"), QStringLiteral("2")), QStringLiteral("a=2"));
}

// The constants branch with Field Separator (linked to a profile node) and ZIP (unlinked); a
// database root after it makes the tree larger than two nodes, which the removal needs.
class ConstantsTree : public ::testing::Test {
protected:
    // Under the root are a linked "Field Separator" and an unlinked "ZIP", with a second top-level
    // "db" node after the root.
    void SetUp() override {
        QvTreeNode* root = tree.addChild(nullptr, QStringLiteral("Constant/Non-active Links"), new TDataNode);
        linked = new TDataNode;
        // The linked node points into profile. profile is declared before tree, so it is destroyed
        // after tree and the link target outlives the node that points to it.
        linked->SetLinkNode(profile.addChild(nullptr, QStringLiteral("MSH")));
        tree.addChild(root, QStringLiteral("Field Separator"), linked);
        tree.addChild(root, QStringLiteral("ZIP"), new TDataNode);
        tree.addChild(nullptr, QStringLiteral("db"), new TDataNode);
    }
    // Frees each TDataNode that SetUp allocated with new, including the one on "db".
    void TearDown() override {
        tree.forEach([](QvTreeNode* n) { delete n->data(); });
    }
    // The texts of the constants root's children, in order.
    QStringList constantTexts() const {
        QStringList out;
        for (QvTreeNode* c = tree.topLevel(0)->firstChild(); c; c = c->nextSibling())
            out << c->text();
        return out;
    }
    QvTree profile;
    QvTree tree;
    TDataNode* linked = nullptr;
};

// The returned names are upper-cased. The linked Field Separator stays, the unlinked ZIP that is
// absent from the list is removed, and City is appended with its value, its name in ExtraText,
// level 2, the constant source and the image index passed (4).
TEST_F(ConstantsTree, LinkedConstantStaysUnlinkedGoes) {
    const QStringList names = reconcileConstants(tree, {QStringLiteral("City=Rome")}, 4);
    EXPECT_EQ(names, QStringList{QStringLiteral("CITY")});
    EXPECT_EQ(constantTexts(), (QStringList{QStringLiteral("Field Separator"), QStringLiteral("City")}));
    const auto* city = dynamic_cast<TDataNode*>(tree.topLevel(0)->lastChild()->data());
    ASSERT_TRUE(city);
    EXPECT_EQ(city->Value, QStringLiteral("Rome"));
    EXPECT_EQ(city->ExtraText, QStringLiteral("City"));
    EXPECT_EQ(city->Level, 2);
    EXPECT_EQ(city->SourceType, vsConstant);
    EXPECT_EQ(tree.topLevel(0)->lastChild()->imageIndex(), 4);
}

// The existing ZIP node is kept once, and "zip" ends up as its own node after it.
TEST_F(ConstantsTree, KeptConstantIsNotAddedTwiceAndMatchesWithoutCase) {
    reconcileConstants(tree, {QStringLiteral("ZIP=1"), QStringLiteral("zip=2")}, 4);
    EXPECT_EQ(constantTexts(), (QStringList{QStringLiteral("Field Separator"), QStringLiteral("ZIP"), QStringLiteral("zip")}));
}

// ---- the model: fill and apply --------------------------------------------------------------------

class QvOptionsModelTest : public ::testing::Test {
protected:
    // Points the host's list and value pointers at fixture members, so the tests can read what
    // apply hands to the main window.
    void SetUp() override {
        host.ConstantsList = &constants;
        host.ConstantNames = &names;
        host.RegexLibList = &regexes;
        host.FieldCompareList = &compareList;
        host.DiffColor = &diffColor;
        host.XmlPathDelim = &pathDelim;
    }
    // Fills the model with one known version, 2.5, and the report names A and B.
    void fill() { model.fill(settings, host, {QStringLiteral("2.5")}, {QStringLiteral("A"), QStringLiteral("B")}); }
    // Fails the test if check refuses, and returns check's messages followed by apply's messages.
    QStringList ok() {
        QStringList messages;
        EXPECT_TRUE(model.check(messages));
        return messages + model.apply(settings);
    }
    TQVNSettings settings;
    QvOptionsHost host;
    QvOptionsModel model;
    QStringList constants, names, regexes, compareList;
    int diffColor = 0;
    QString pathDelim;
};

TEST_F(QvOptionsModelTest, RecentFilesAndColour) {
    fill();
    model.mruSize = 20;
    model.hiliteColor = 255;
    ok();
    EXPECT_EQ(settings.MRUSize, 12);
    EXPECT_EQ(settings.HiliteColor, 255);
    // The colour is copied to the host's DiffColor as well as to the setting.
    EXPECT_EQ(diffColor, 255) << "the main window's DiffColor follows";
}

// While compareShown is false, edits to compareChecked are ignored and the stored "fName" reaches
// the host list unchanged. Once the compare page is marked shown with the defaults set, the nine
// default entries are stored.
TEST_F(QvOptionsModelTest, FieldCompareUntouchedUnlessShown) {
    settings.FieldCompareParams = QStringLiteral("fName");
    fill();
    model.compareChecked = {QStringLiteral("Table")};
    ok();
    EXPECT_EQ(settings.FieldCompareParams, QStringLiteral("fName"));
    EXPECT_EQ(compareList, QStringList{QStringLiteral("fName")});
    fill();
    model.compareShown = true;
    model.compareEntries = fieldCompareEntries();
    model.setDefaultCompare();
    ok();
    EXPECT_EQ(QvText::fromCommaText(settings.FieldCompareParams).size(), 9);
}

TEST_F(QvOptionsModelTest, OpeningResetsABlankPathDelimiterAtOnce) {
    settings.XMLPathDelim = QStringLiteral(" ");
    fill();
    // fill itself rewrites a blank delimiter in the settings, before check or apply, so the change
    // stays even when the dialog is cancelled.
    EXPECT_EQ(settings.XMLPathDelim, QStringLiteral(".")) << "an immediate change, kept on Cancel";
    settings.XMLPathDelim = QStringLiteral("/");
    fill();
    // "/" opened as Other. Choosing Underscore with the other box cleared stores "_" in both the
    // settings and the host.
    model.pathDelim.other.clear();
    model.pathDelim.choice = PathDelimShown::Underscore;
    ok();
    EXPECT_EQ(settings.XMLPathDelim, QStringLiteral("_"));
    EXPECT_EQ(pathDelim, QStringLiteral("_"));
}

TEST_F(QvOptionsModelTest, EmptyReportListStoresAllNames) {
    settings.ProfPkgList = QStringLiteral("PkgSaveQVNFile,B");
    fill();
    // Both reports are checked because RptList is empty, while PkgSaveQVNFile sets the qvnFile
    // flag. On OK the empty list is stored as all names, "A,B", and ProfPkgList keeps its text.
    EXPECT_EQ(model.reportsChecked.size(), 2);
    EXPECT_TRUE(model.package.qvnFile);
    ok();
    EXPECT_EQ(settings.RptList, QStringLiteral("A,B"));
    EXPECT_EQ(settings.ProfPkgList, QStringLiteral("PkgSaveQVNFile,B"));
}

TEST_F(QvOptionsModelTest, RegistrySwitchSavesUnderTheRegistryShownBefore) {
    settings.RegDefaults = QStringLiteral("a=1");
    settings.LocRegDefaults = QStringLiteral("b=2");
    fill();
    // fill shows the global registry first.
    EXPECT_FALSE(model.localRegistry);
    model.registryFields[0] = withEntryValue(model.registryFields[0], QStringLiteral("9"));
    model.registryChanged = true;
    // The changed global fields are saved to RegDefaults before the local ones are loaded, turning
    // "a=1" into "a=9".
    model.switchRegistry(settings, true, true);
    EXPECT_EQ(settings.RegDefaults, QStringLiteral("a=9"));
    EXPECT_EQ(model.registryFields, QStringList{QStringLiteral("b=2")});
    model.registryFields.append(QStringLiteral("c=x,y"));
    ok();
    // A comma inside a value would split the stored comma text, so it is stored as ";".
    EXPECT_EQ(settings.LocRegDefaults, QStringLiteral("b=2,c=x;y")) << "\",\" becomes \";\" on OK";
}

// Both grid failures are reported, constants first and then regexes.
TEST_F(QvOptionsModelTest, FailedCheckNamesBothGrids) {
    fill();
    model.constantRows = {{QStringLiteral("A"), QString(), false}};
    model.regexRows = {{QStringLiteral("R"), QString(), false}};
    QStringList messages;
    EXPECT_FALSE(model.check(messages));
    EXPECT_EQ(messages, (QStringList{kConstantsCheckFailed, kRegexCheckFailed}));
}

// Deleting the only row empties the setting and the host's regex list alike.
TEST_F(QvOptionsModelTest, DeletingTheOnlyRegexEmptiesRegexLib) {
    settings.RegexLib = QStringLiteral("Zip=\\d{5}");
    fill();
    ASSERT_EQ(model.regexRows.size(), 1);
    model.regexRows[0].deleted = true;
    ok();
    EXPECT_TRUE(settings.RegexLib.isEmpty());
    EXPECT_TRUE(regexes.isEmpty());
}

// The row goes to the host's constants list as Zip=12345, its name upper-cased to the names list,
// and the data-tree copy hook runs.
TEST_F(QvOptionsModelTest, ConstantsGoToTheMainWindowLists) {
    fill();
    model.constantRows = {{QStringLiteral("Zip"), QStringLiteral("12345"), false}};
    bool copied = false;
    host.CopyDataTree = [&] { copied = true; };
    ok();
    EXPECT_EQ(constants, QStringList{QStringLiteral("Zip=12345")});
    EXPECT_EQ(names, QStringList{QStringLiteral("ZIP")});
    EXPECT_TRUE(copied);
}

// The table is neither open nor can it be opened, so apply returns the missing-file message with
// the path, and still stores the other options, such as chkLenAdj.
TEST_F(QvOptionsModelTest, MissingMasterTableIsReportedAndTheRestApplied) {
    host.MasterTableOpen = [] { return false; };
    host.OpenMasterTable = [](const QString&) { return false; };
    fill();
    model.hl7Table = QStringLiteral("/nowhere/t.qvt");
    model.checks[QStringLiteral("chkLenAdj")] = true;
    const QStringList messages = ok();
    EXPECT_EQ(messages, QStringList{kMissingTableFile + QStringLiteral("/nowhere/t.qvt")});
    EXPECT_TRUE(settings.AutoAdjMaxLen);
}

// The profile hook runs only when the cardinality check differs from the stored setting: zero
// calls with no change, then one after toggling it.
TEST_F(QvOptionsModelTest, CardinalityRulesReachTheProfileOnlyWhenChanged) {
    int calls = 0;
    host.SetIgnoreCardinalityRules = [&](bool) { ++calls; };
    fill();
    ok();
    EXPECT_EQ(calls, 0);
    model.checks[QStringLiteral("cbCardRules")] = !settings.IgnoreCardinalityRules;
    ok();
    EXPECT_EQ(calls, 1);
}

// An emptied substitute is stored as "_". Automatic linking of table values is stored off while
// adding table data types is off, even though its own box is checked.
TEST_F(QvOptionsModelTest, SubstituteAndTableOptions) {
    fill();
    model.xmlSubstitute.clear();
    model.checks[QStringLiteral("cbTblDT")] = false;
    model.checks[QStringLiteral("cbAutoLinkTbl")] = true;
    ok();
    EXPECT_EQ(settings.XmlSubstitute, QStringLiteral("_"));
    EXPECT_FALSE(settings.AutoLinkTblVals) << "linking table elements needs adding them";
}

// saved starts non-empty, so an empty saved list proves the hook ran with the emptied list; the
// setting is then cleared.
TEST_F(QvOptionsModelTest, EmptiedCustomListClearsTheSetting) {
    settings.CustReportList = QStringLiteral("Mine");
    QStringList saved{QStringLiteral("untouched")};
    host.SaveCustomReports = [&](const QStringList& list, QString& out) {
        saved = list;
        out = QvText::commaText(list);
        return true;
    };
    fill();
    model.customReports.clear();
    ok();
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(settings.CustReportList.isEmpty());
}

// Apply calls the structure-store hook. The 27 groups named are the model's whole list of option
// groups.
TEST_F(QvOptionsModelTest, StructureStoreGroupIsAHook) {
    bool called = false;
    host.ApplyStructureStores = [&](TQVNSettings&) { called = true; };
    fill();
    ok();
    EXPECT_TRUE(called);
    EXPECT_EQ(QvOptionsModel::groupNames().size(), 27);
}

}  // namespace
