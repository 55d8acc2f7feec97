// Every standard report run headless on the shipped sample profile with the shipped stylesheets:
// what each gives and how its result is checked by libxml2 (XML parsed, DTDs read, the schema
// compiled, HTML parsed by the HTML parser), the refusals and the small rules around the runs.

#include "engine/profile/ProfileStore.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPaths.h"
#include "platform/xml/QvXml.h"
#include "publishing/reports/QvReportCatalogue.h"
#include "publishing/reports/QvReportRunner.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QTemporaryDir>

#include <libxml/HTMLparser.h>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;

// Records each path passed to showFile. reset clears the record, so after a run shown holds only
// the files from that run.
class RecordingBrowser : public QvReportBrowser {
public:
    void reset() override { shown.clear(); }
    void showFile(const QString& path) override { shown.append(path); }
    QStringList shown;
};

// Returns an empty string when the file cannot be opened, so a missing file fails the comparisons
// instead of stopping the test.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// libxml2's HTML parser reads the page and finds its body.
bool htmlParses(const QString& text) {
    // Network access is off and libxml2 error and warning output is silenced. A page passes only
    // if a root element named html, in any case, was built.
    const QByteArray bytes = text.toUtf8();
    htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), "report.html", "UTF-8",
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    const bool ok = doc && xmlDocGetRootElement(doc) &&
                    xmlStrcasecmp(xmlDocGetRootElement(doc)->name, reinterpret_cast<const xmlChar*>("html")) == 0;
    xmlFreeDoc(doc);
    return ok;
}

// Each test loads the HL7 tables and the shipped sample profile into tree, points the stylesheet
// settings at the library, and fills sources for RunReport.
class QvReportRunnerTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.LibDir = kLib;
        // ProjectDir gets a trailing slash, the same form as kLib, which is joined directly to
        // file names.
        settings.ProjectDir = dir.path() + u'/';
        settings.XSLSpec = kLib + QStringLiteral("XSL Spec/QVNProfile.xsl");
        settings.XSLComp = kLib + QStringLiteral("XSL Comp/QVNSpecComparison.xsl");
        tree.setOwnsData(true);
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        ASSERT_TRUE(loadShippedSample(dir.path(), tree));
        // This runs after the settings are set, so the runner's active stylesheets take the
        // XSLSpec and XSLComp paths given just above.
        runner.resetActiveStylesheets(settings);
        sources.header = &header;
        sources.settings = &settings;
        // datatypeNames is filled from the data types that the loaded tree's fields actually use.
        sources.datatypeNames = typesOfTree();
        sources.datatypeFile = kLib + QStringLiteral("HL7 Datatypes.mdf");
    }
    // Releases the table storage held in the header after each test.
    void TearDown() override { header.HL7TableStg.reset(); }

    // Walks every node and keeps elements whose kind is meFld or beyond in the enum. Each data
    // type is kept once, in first-seen order.
    QStringList typesOfTree() const {
        QStringList types;
        tree.forEach([&types](QvTreeNode* node) {
            if (const TMsgElement* e = TMsgElement::Of(node))
                if (e->Kind() >= meFld && !types.contains(e->DataType()))
                    types.append(e->DataType());
        });
        return types;
    }
    // The standard descriptor of that id, run; its lines.
    QStringList run(int id, TRptFileParamsPtr* descriptor = nullptr) {
        TRptFileParamsPtr d;
        for (const TRptFileParamsPtr& r : QvReports::standardReports())
            if (r->RptID == id)
                d = r;
        EXPECT_TRUE(d) << id;
        if (!d)
            return {};
        if (descriptor)
            *descriptor = d;
        QStringList lines;
        output.clear();
        browser.reset();
        runner.RunReport(tree, lines, &output, *d, &browser, sources);
        return lines;
    }

    QTemporaryDir dir;
    QvTree tree;
    QvReportRunner runner;
    QvReportSources sources;
    RecordingBrowser browser;
    QStringList output;
};

TEST_F(QvReportRunnerTest, ProfileDocumentReportsGiveWellFormedXmlAndHtml) {
    // Ids 0, 13 and 14 give XML documents turned into HTML pages. 13 and 14 add hl7tables, and 14
    // leaves out the Message element.
    for (int id : {0, 13, 14}) {
        SCOPED_TRACE(id);
        TRptFileParamsPtr d;
        const QStringList lines = run(id, &d);
        QvXml::Document document;
        EXPECT_TRUE(document.loadXml(lines.join(QStringLiteral("\r\n")))) << document.parseError().reason.toStdString();
        // The descriptor keeps the active stylesheet and the kind of its result.
        EXPECT_EQ(d->XSL, settings.XSLSpec);
        EXPECT_EQ(d->ResultKind, QStringLiteral("html"));
        ASSERT_EQ(browser.shown.size(), 1);
        EXPECT_TRUE(htmlParses(fileText(browser.shown[0])));
        EXPECT_TRUE(output.join(u'\n').contains(QStringLiteral("<html>")));
        EXPECT_EQ(lines.join(u'\n').contains(QStringLiteral("<hl7tables>")), id != 0);
        EXPECT_EQ(lines.join(u'\n').contains(QStringLiteral("<Message ")), id != 14);
    }
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
}

// For ids 3, 5 and 12, the file shown must hold the report lines joined by CRLF, with a final
// CRLF.
TEST_F(QvReportRunnerTest, ExampleMessagesAreWellFormedXmlShownAsFiles) {
    for (int id : {3, 5, 12}) {
        SCOPED_TRACE(id);
        const QStringList lines = run(id);
        ASSERT_FALSE(lines.isEmpty());
        QvXml::Document document;
        EXPECT_TRUE(document.loadXml(lines.join(QStringLiteral("\r\n")))) << document.parseError().reason.toStdString();
        ASSERT_EQ(browser.shown.size(), 1);
        EXPECT_EQ(fileText(browser.shown[0]), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    QvXml::Document hl7;
    ASSERT_TRUE(hl7.loadXml(run(12).join(QStringLiteral("\r\n"))));
    // When there is no DTD, the root is named MsgType_EventType, here ADT_A01.
    EXPECT_EQ(hl7.documentElement().name(), QStringLiteral("ADT_A01"));  // no DTD: MsgType_EventType
}

// Each DTD report is written to a file and used to validate a trivial document. Validation fails
// because x is not declared, but the error must not be the one for an unreadable DTD.
TEST_F(QvReportRunnerTest, DtdsAreReadAndTheSchemaCompiles) {
    for (int id : {4, 15}) {
        SCOPED_TRACE(id);
        const QStringList lines = run(id);
        ASSERT_FALSE(lines.isEmpty());
        QFile file(dir.filePath(QStringLiteral("report%1.dtd").arg(id)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        file.close();
        QvXml::Document document;
        ASSERT_TRUE(document.loadXml(QStringLiteral("<x/>")));
        QvXml::ParseError error;
        document.validateWithDtd(file.fileName(), error);  // <x/> is not declared; the DTD must read
        EXPECT_FALSE(error.reason.startsWith(QStringLiteral("Cannot read the DTD"))) << error.reason.toStdString();
    }
    // The schema report, id 16, shows one file, and SchemaCache must compile it.
    const QStringList schema = run(16);
    ASSERT_FALSE(schema.isEmpty());
    ASSERT_EQ(browser.shown.size(), 1);
    QvXml::SchemaCache cache;
    QString reason;
    EXPECT_TRUE(cache.add(browser.shown[0], reason)) << reason.toStdString();
}

// Reports 1 and 2 give the same lines, and the first line is empty. Reports 6 and 7 give the same
// lines, starting with MSH. Report 8 has as many lines as 6 but different text.
TEST_F(QvReportRunnerTest, TextReportsAndTheirTwins) {
    const QStringList rich = run(1), plain = run(2);
    ASSERT_FALSE(rich.isEmpty());
    EXPECT_EQ(rich, plain);
    EXPECT_EQ(rich[0], QString());
    const QStringList er7 = run(6);
    ASSERT_FALSE(er7.isEmpty());
    EXPECT_TRUE(er7[0].startsWith(QStringLiteral("MSH")));
    EXPECT_EQ(run(7), er7);
    const QStringList expanded = run(8);
    EXPECT_EQ(expanded.size(), er7.size());
    EXPECT_NE(expanded, er7);  // every position keeps its separator
}

// A clean tree gives one line. After PID.3 gets an unknown type, exactly one line names it, and no
// line keeps a text before '='.
TEST_F(QvReportRunnerTest, DataTypeCheck) {
    EXPECT_EQ(run(11), QStringList{QStringLiteral("No data type discrepancies found.")});
    fieldAt(tree, QStringLiteral("PID.3")).SetDataType(QStringLiteral("ZZQ"));
    const QStringList lines = run(11);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.filter(QStringLiteral("ZZQ")).size() == 1) << lines.join(u'|').toStdString();
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(u'='));
}

// Comparison report 10 without sources.comparison gives one message and no lines, and leaves
// DoNotApplyXSL as it was.
TEST_F(QvReportRunnerTest, ComparisonNeedsAComparisonProfile) {
    TRptFileParamsPtr d;
    for (const TRptFileParamsPtr& r : QvReports::standardReports())
        if (r->RptID == 10)
            d = r;
    d->DoNotApplyXSL = true;
    QStringList lines;
    runner.RunReport(tree, lines, &output, *d, &browser, sources);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("A comparison specification must be selected first")});
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(d->DoNotApplyXSL);  // kept for the run after a comparison profile is chosen
    EXPECT_EQ(d->XSL, settings.XSLComp);

    // With one, the document names its stylesheet and the comparison page is HTML.
    TMsgStats other;
    other.MsgTree = &tree;
    sources.comparison = &other;
    d->DoNotApplyXSL = false;
    runner.RunReport(tree, lines, &output, *d, &browser, sources);
    ASSERT_GE(lines.size(), 2);
    // With a comparison set, the second line is the stylesheet instruction naming XSLComp.
    EXPECT_EQ(lines[1], QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"") + settings.XSLComp + QStringLiteral("\"?>"));
    EXPECT_EQ(d->ResultKind, QStringLiteral("html"));
    ASSERT_EQ(browser.shown.size(), 1);
    EXPECT_TRUE(htmlParses(fileText(browser.shown[0])));
    // other is detached from the fixture's tree before it goes out of scope.
    other.MsgTree = nullptr;
}

// The two flags suppress the stylesheet and the DTD for one run, and that run clears them. The
// second run applies both, and the missing DTD gives one message.
TEST_F(QvReportRunnerTest, OneShotFlagsSuppressOnceAndAreCleared) {
    TRptFileParamsPtr d;
    for (const TRptFileParamsPtr& r : QvReports::standardReports())
        if (r->RptID == 0)
            d = r;
    d->DoNotApplyXSL = true;
    d->DoNotApplyDTD = true;
    d->DTD = dir.filePath(QStringLiteral("missing.dtd"));
    QStringList lines;
    runner.RunReport(tree, lines, &output, *d, &browser, sources);
    EXPECT_TRUE(browser.shown.isEmpty());
    EXPECT_TRUE(prompter.messages().isEmpty());  // neither the stylesheet nor the DTD was applied
    EXPECT_FALSE(d->DoNotApplyXSL);
    EXPECT_FALSE(d->DoNotApplyDTD);
    runner.RunReport(tree, lines, &output, *d, &browser, sources);
    EXPECT_EQ(browser.shown.size(), 1);
    EXPECT_EQ(prompter.messages().size(), 1);  // the DTD that cannot be read
}

TEST_F(QvReportRunnerTest, MissingStylesheetIsReported) {
    // A stylesheet path that does not exist gives one message starting with "Unable to translate:"
    // and two carriage returns, and no file is shown.
    settings.XSLSpec = dir.filePath(QStringLiteral("none.xsl"));
    runner.resetActiveStylesheets(settings);
    run(0);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("Unable to translate:\r\r")));
    EXPECT_TRUE(browser.shown.isEmpty());
}

// resetActiveStylesheets overwrites all three active stylesheets with the paths from settings.
TEST_F(QvReportRunnerTest, EnteringTheTabResetsTheActiveStylesheets) {
    runner.ActiveSpecStylesheet = QStringLiteral("a");
    runner.ActiveMessageStylesheet = QStringLiteral("b");
    runner.ActiveComparisonStylesheet = QStringLiteral("c");
    settings.XSLMsgEx = QStringLiteral("msg.xsl");
    runner.resetActiveStylesheets(settings);
    EXPECT_EQ(runner.ActiveSpecStylesheet, settings.XSLSpec);
    EXPECT_EQ(runner.ActiveMessageStylesheet, QStringLiteral("msg.xsl"));
    EXPECT_EQ(runner.ActiveComparisonStylesheet, settings.XSLComp);
}

// An id above sixteen empties lines, which here held "old", and still clears the one-shot
// stylesheet flag.
TEST_F(QvReportRunnerTest, IdsAboveSixteenProduceNothing) {
    TRptFileParams d;
    d.RptID = 17;
    d.DoNotApplyXSL = true;
    QStringList lines = {QStringLiteral("old")};
    runner.RunReport(tree, lines, &output, d, &browser, sources);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(d.DoNotApplyXSL);
}

TEST_F(QvReportRunnerTest, DtdElementsOfTheMessage) {
    header.EventDesc = QStringLiteral("Admit");
    QStringList lines;
    // The first line is a comment built from the message name and EventDesc. The second declares
    // the message element with occurrence signs from each segment's usage.
    WriteDtdElements(tree.first(), header, lines, true, settings);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("<!-- ADT-A01 - Admit section -->"));
    // MSH is required and single, EVN too; PD1 optional; ROL optional and repeatable.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("<!ELEMENT ADT-A01 (MSH, SFT*, EVN, PID, PD1?, ROL*"))) << lines[1].toStdString();
}

TEST_F(QvReportRunnerTest, SmallRules) {
    TMsgStats h;
    h.MsgType = QStringLiteral("ADT");
    h.EventType = QStringLiteral("A01");
    // The root name is the file's base name cut at the first '-' or '.', so a dot in a directory
    // has no effect. An empty path falls back to MsgType_EventType.
    EXPECT_EQ(QvReports::rootNameForDtd(QStringLiteral("/a/b/ADT_A01-mod.dtd"), h), QStringLiteral("ADT_A01"));
    EXPECT_EQ(QvReports::rootNameForDtd(QStringLiteral("/a.b/ORU_R01.v25.dtd"), h), QStringLiteral("ORU_R01"));
    EXPECT_EQ(QvReports::rootNameForDtd(QString(), h), QStringLiteral("ADT_A01"));

    // A profile file wins and loses only its extension, a spec name comes next, and Untitled is
    // used when neither is set.
    EXPECT_EQ(QvReports::proposedSaveName(h), QStringLiteral("Untitled"));
    h.SpecName = QStringLiteral("My profile");
    EXPECT_EQ(QvReports::proposedSaveName(h), QStringLiteral("My profile"));
    h.ProfileFile = QStringLiteral("/p/x.y/Lab.qvn");
    EXPECT_EQ(QvReports::proposedSaveName(h), QStringLiteral("/p/x.y/Lab"));

    struct Case {
        TMEOption usage;
        bool repeatable;
        const char* sign;
    };
    // Required gives "+" when repeatable and nothing when single. Optional and conditional kinds
    // give "*" or "?", and every other usage gives nothing whatever the repetition.
    const Case cases[] = {{meRequired, true, "+"},  {meRequired, false, ""},   {meOptional, true, "*"},
                          {meOptional, false, "?"}, {meReqEmpty, false, "?"},  {meConditional, true, "*"},
                          {meCondEmpty, false, "?"}, {meNotUsed, true, ""},    {meBackward, false, ""},
                          {meUnknown, true, ""},    {meWithdrawn, false, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(QvReports::dtdOccurrence(c.usage, c.repeatable), QString::fromLatin1(c.sign)) << c.usage;

    // The text up to and including the first '=' is dropped, and a line without '=' passes
    // unchanged.
    EXPECT_EQ(QvReports::datatypeCheckText({QStringLiteral("PID.3=Unkown data type - ZZQ"), QStringLiteral("plain")}),
              (QStringList{QStringLiteral("Unkown data type - ZZQ"), QStringLiteral("plain")}));
}

}  // namespace
