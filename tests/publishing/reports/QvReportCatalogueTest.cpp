// The report catalogue: the standard table, RptList narrowing in both list forms, custom reports
// stored in a real settings file (checked with python3-olefile), the stored form's rules and the
// custom report name check.

#include "model/store/StorageLayer.h"
#include "publishing/reports/QvReportCatalogue.h"
#include "tests/PythonScript.h"
#include "tests/QvEngineFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collects the entry names in list order, so that a test can compare a whole catalogue with one
// expected QStringList.
QStringList namesOf(const QvReportList& list) {
    QStringList names;
    for (const QvReportEntry& entry : list)
        names.append(entry.name);
    return names;
}

// Each test gets a fresh settings file in its own temporary directory; store writes custom report
// streams into that file, and list receives what LoadReportCatalogue builds from it.
class QvReportCatalogueTest : public ::testing::Test, protected QvEngineFixture {
protected:
    // The empty storage file is created and committed here, so the later OpenStorageFile calls in
    // store and in the catalogue load find a file that already exists.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("QVNProps.qvp"));
        QvStorageRef root = CreateStorageFile(file);
        ASSERT_TRUE(root);
        root->commit();
    }
    // Stores streams of lines under "CustReports".
    void store(const QList<std::pair<QString, QStringList>>& streams) {
        // The file is reopened on each call and the CustReports sub-storage is created in it. Each
        // pair becomes one stream, named by the first member and holding the lines of the second.
        // Committing the root at the end makes the streams persist.
        QvStorageRef root = OpenStorageFile(file);
        QvStorageRef reports = CreateSubStorage(root, QStringLiteral("CustReports"));
        for (auto [name, lines] : streams)
            SaveListToStream(reports, name, lines);
        root->commit();
    }
    // The descriptor has every field of the stored form filled in, and only the name and the id
    // vary. With "My HTML" and 0, these values give the twelve lines that
    // StoredFormHasTwelveLinesInOrderAndReadsBack expects.
    static TRptFileParams custom(const QString& name, int id) {
        TRptFileParams p;
        p.ReportName = name;
        p.BaseReport = QStringLiteral("Spec XML");
        p.RptID = id;
        p.ext = QStringLiteral(".html");
        p.fltIndx = 1;
        p.XSL = QStringLiteral("/x/a.xsl");
        p.PreferredDir = 0;
        return p;
    }

    QTemporaryDir dir;
    QString file;
    // One list is reused across repeated LoadReportCatalogue calls. The per-case checks expect
    // exact name lists, so each load must replace the contents rather than add to them.
    QvReportList list;
};

// With no RptList and no custom reports, the catalogue is the sixteen standard reports. Their ids
// run from 0 to 16 and skip 9.
TEST_F(QvReportCatalogueTest, StandardTableInCatalogueOrder) {
    LoadReportCatalogue(list, settings, file);
    ASSERT_EQ(list.size(), 16);
    QList<int> ids;
    for (const QvReportEntry& entry : list) {
        ids.append(entry.params->RptID);
        EXPECT_EQ(entry.params->PreferredDir, 2);
        EXPECT_EQ(entry.name, entry.params->ReportName);
        // Every default extension is the extension of its file type.
        EXPECT_EQ(QvReports::fileTypes()[entry.params->fltIndx].section(u'=', 0, 0), entry.params->ext.mid(1).toUpper());
    }
    EXPECT_EQ(ids, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16}));
    // find ignores case: "spec rich txt" finds the standard report whose name is "Spec Rich Txt".
    EXPECT_EQ(QvReports::find(list, QStringLiteral("spec rich txt"))->PlainText, QStringLiteral("N"));
    EXPECT_EQ(QvReports::find(list, QStringLiteral("Ex MSg HL7 - XML Schema"))->RptType, 3);
    // The table still has sixteen entries after the load, so loading does not alter the shared
    // standard table.
    EXPECT_EQ(StandardReportList().size(), 16);
}

TEST_F(QvReportCatalogueTest, RptListNarrowsTheStandardReportsOnly) {
    TRptFileParams a = custom(QStringLiteral("My HTML"), 0);
    store({{QStringLiteral("My HTML"), a.SaveReportParams()}});
    // The quotes in CustReportList match the quoted list form that RptList also accepts.
    settings.CustReportList = QStringLiteral("\"My HTML\"");
    struct Case {
        const char* name;
        QString rptList;
        QStringList expected;
    };
    // all is built from standardReports in table order, which is the order the catalogue keeps
    // when RptList is empty.
    const QStringList all = namesOf([] {
        QvReportList l;
        for (const auto& r : QvReports::standardReports())
            l.append({r->ReportName, r});
        return l;
    }());
    // RptList filters only the standard reports, and it matches names without case. Custom reports
    // named in CustReportList always follow the standard ones, whichever RptList is used.
    const Case cases[] = {
        {"EmptyOffersAll", QString(), all + QStringList{QStringLiteral("My HTML")}},
        {"PlainFormWithBlanksInNames", QStringLiteral("Spec XML,spec rich txt"),
         {QStringLiteral("Spec XML"), QStringLiteral("Spec Rich Txt"), QStringLiteral("My HTML")}},
        {"QuotedFormTheSettingsWrite", QStringLiteral("\"Spec XML\",\"spec rich txt\""),
         {QStringLiteral("Spec XML"), QStringLiteral("Spec Rich Txt"), QStringLiteral("My HTML")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plain and quoted comma-separated forms must narrow to the same entries, even with
        // spaces inside the names.
        settings.RptList = c.rptList;
        LoadReportCatalogue(list, settings, file);
        EXPECT_EQ(namesOf(list), c.expected);
        EXPECT_EQ(StandardReportList().size(), 16);
    }
}

TEST_F(QvReportCatalogueTest, StoredFormHasTwelveLinesInOrderAndReadsBack) {
    const TRptFileParams a = custom(QStringLiteral("My HTML"), 0);
    // DTD is written as "DTD=" even when it is empty. PreferredDir comes last, after XSL, so the
    // line order is a fixed one rather than a sorted one.
    EXPECT_EQ(a.SaveReportParams(),
              (QStringList{QStringLiteral("BaseReport=Spec XML"), QStringLiteral("DoNotApplyDTD=0"),
                           QStringLiteral("DoNotApplyXSL=0"), QStringLiteral("DTD="), QStringLiteral("ext=.html"),
                           QStringLiteral("fltIndx=1"), QStringLiteral("ReportName=My HTML"), QStringLiteral("RptID=0"),
                           QStringLiteral("RptType=0"), QStringLiteral("SpecRpt=0"), QStringLiteral("XSL=/x/a.xsl"),
                           QStringLiteral("PreferredDir=0")}));

    // Two custom reports with different ids show that saving and loading keep each stream
    // separate.
    QvReportList customs = {{QStringLiteral("My HTML"), std::make_shared<TRptFileParams>(a)},
                            {QStringLiteral("Second"), std::make_shared<TRptFileParams>(custom(QStringLiteral("Second"), 13))}};
    QString names;
    // saveCustomReports writes the streams and returns, in names, the list text that
    // CustReportList needs for the catalogue to find them again.
    ASSERT_TRUE(QvReports::saveCustomReports(file, customs, names));
    settings.CustReportList = names;
    settings.RptList = QStringLiteral("Spec XML");
    LoadReportCatalogue(list, settings, file);
    // RptList keeps only Spec XML among the standard reports, yet both saved custom reports still
    // follow it.
    EXPECT_EQ(namesOf(list), (QStringList{QStringLiteral("Spec XML"), QStringLiteral("My HTML"), QStringLiteral("Second")}));
    // The descriptor read back for Second produces exactly the lines it was saved with.
    EXPECT_EQ(list[2].params->SaveReportParams(), customs[1].params->SaveReportParams());

    // An independent reader sees the storage and its twelve lines.
    const PythonRun run = runPython(QStringLiteral(
        "import olefile,sys\n"
        "f=olefile.OleFileIO(sys.argv[1])\n"
        "print(sorted('/'.join(e) for e in f.listdir()))\n"
        "print(f.openstream('CustReports/My HTML').read().decode('cp1252'))\n"), {file});
    // A non-zero exit status fails the test and prints Python's error output.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("'CustReports/My HTML'")));
    EXPECT_TRUE(run.out.contains(a.SaveReportParams().join(QStringLiteral("\r\n"))));
}

// Keys match regardless of case. fltIndx, RptID and RptType must be present and numeric, and a
// missing PreferredDir reads as 2.
TEST_F(QvReportCatalogueTest, StoredFormReadingRules) {
    struct Case {
        const char* name;
        QStringList lines;
        bool reads;
        int preferredDir;
    };
    const Case cases[] = {
        {"KeysWithoutCase", {QStringLiteral("FLTINDX=1"), QStringLiteral("rptid=3"), QStringLiteral("RptType=1"),
                             QStringLiteral("preferreddir=1")}, true, 1},
        {"MissingPreferredDirReadsTwo", {QStringLiteral("fltIndx=1"), QStringLiteral("RptID=3"), QStringLiteral("RptType=1")}, true, 2},
        {"FilterIndexNoNumber", {QStringLiteral("fltIndx=x"), QStringLiteral("RptID=3"), QStringLiteral("RptType=1")}, false, 0},
        {"ReportIdMissing", {QStringLiteral("fltIndx=1"), QStringLiteral("RptType=1")}, false, 0},
        {"TypeNoNumber", {QStringLiteral("fltIndx=1"), QStringLiteral("RptID=3"), QStringLiteral("RptType=")}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRptFileParams p;
        // PreferredDir starts at 0, so a 2 in the missing-key case can only come from
        // LoadReportParams.
        p.PreferredDir = 0;
        // When LoadReportParams returns false, PreferredDir is not checked, because no value is
        // promised after a failed read.
        EXPECT_EQ(p.LoadReportParams(c.lines), c.reads);
        if (c.reads) {
            EXPECT_EQ(p.PreferredDir, c.preferredDir);
        }
    }
}

TEST_F(QvReportCatalogueTest, UnreadableCustomReportsAreSkippedAndNamedOnce) {
    TRptFileParams good = custom(QStringLiteral("Good"), 0);
    // BadA has a non-numeric RptID and BadB lacks RptType. NoStream, listed in the settings, has
    // no stream at all.
    store({{QStringLiteral("Good"), good.SaveReportParams()},
           {QStringLiteral("BadA"), {QStringLiteral("RptID=x"), QStringLiteral("fltIndx=1"), QStringLiteral("RptType=0")}},
           {QStringLiteral("BadB"), {QStringLiteral("RptID=1"), QStringLiteral("fltIndx=1")}}});
    settings.RptList = QStringLiteral("Spec XML");
    settings.CustReportList = QStringLiteral("BadA,NoStream,Good,BadB");
    LoadReportCatalogue(list, settings, file);
    // The unreadable reports are left out, and Good keeps its place after the narrowed standard
    // list.
    EXPECT_EQ(namesOf(list), (QStringList{QStringLiteral("Spec XML"), QStringLiteral("Good")}));
    // A single message covers every unreadable report. It names BadA and BadB in list order, and
    // NoStream, which has no stream, is not named.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].endsWith(QStringLiteral("BadA, BadB"))) << prompter.messages()[0].toStdString();
}

TEST_F(QvReportCatalogueTest, FileTypeFilter) {
    // The filter joins the six fileTypes entries with '|', each as type=description|patterns.
    EXPECT_EQ(BuildTypeFilter(),
              QStringLiteral("XML=XML Files(*.xml)|*.xml|HTML=HTML Hypertext Markup(*.html)|*.html;*.htm|"
                             "DTD=DTD Doc Type Def(*.dtd)|*.dtd|TXT=TXT Text Files(*.txt)|*.txt|"
                             "RTF=RTF Rich text format(*.rtf)|*.rtf|XSD=XML Schema (*.xsd)|*.xsd"));
    // TypeFilterIndex matches the type without case, gives the position in that list, and returns
    // -1 for an unknown type.
    EXPECT_EQ(TypeFilterIndex(QStringLiteral("html")), 1);
    EXPECT_EQ(TypeFilterIndex(QStringLiteral("XSD")), 5);
    EXPECT_EQ(TypeFilterIndex(QStringLiteral("PDF")), -1);
}

TEST_F(QvReportCatalogueTest, CustomNameMustBeAStreamNameAndUnique) {
    LoadReportCatalogue(list, settings, file);
    const TRptFileParamsPtr mine = std::make_shared<TRptFileParams>(custom(QStringLiteral("Mine"), 0));
    list.append({QStringLiteral("Mine"), mine});
    struct Case {
        const char* name;
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        {"Plain", QStringLiteral("My report"), true},
        {"ThirtyOneCharacters", QString(31, u'a'), true},
        {"ThirtyTwoCharacters", QString(32, u'a'), false},
        {"Slash", QStringLiteral("a/b"), false},
        {"Backslash", QStringLiteral("a\\b"), false},
        {"Colon", QStringLiteral("a:b"), false},
        {"Bang", QStringLiteral("a!"), false},
        {"StandardNameOtherCase", QStringLiteral("spec xml"), false},
        {"ItsOwnName", QStringLiteral("MINE"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With mine passed as the report being renamed, its own name in another case is accepted.
        EXPECT_EQ(QvReports::customNameProblem(c.text, list, mine).isEmpty(), c.accepted);
    }
    // Without the report being renamed, "MINE" clashes with the existing Mine entry.
    EXPECT_FALSE(QvReports::customNameProblem(QStringLiteral("MINE"), list).isEmpty());
}

}  // namespace
