// Saving and printing in the report tab: an ".rtf" save read back by an independent reader
// (unrtf), the overwrite question, the copy of the browser's page, printing to a PDF.

#include "model/element/TMsgStats.h"
#include "publishing/reports/ui/QvReportTab.h"
#include "publishing/reports/ui/QvRtfWriter.h"
#include "tests/QvEngineFixture.h"

#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file never equals the expected
// content.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the external unrtf program in the given mode. A run that does not finish within 30 seconds
// gives an empty string, so the contains checks fail instead of the test waiting.
QString unrtf(const QString& mode, const QString& path) {
    QProcess process;
    process.start(QStringLiteral("unrtf"), {mode, path});
    if (!process.waitForFinished(30000))
        return {};
    // unrtf writes the document's own 8-bit code page (here Windows-1252, Latin-1 for é).
    return QString::fromLatin1(process.readAllStandardOutput());
}

class QvReportTabTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.ProjectDir = dir.path() + u'/';
        header.SpecName = QStringLiteral("Lab");
        tab.Sources = [this] {
            QvReportSources s;
            s.header = &header;
            s.settings = &settings;
            return s;
        };
        // Every save request is kept for inspection, and `answer` is returned as the chosen path.
        tab.AskSavePath = [this](const QvReportTab::SaveRequest& r) {
            requests.push_back(r);
            return answer;
        };
        wb.hide();
        tab.LoadCatalogue();
    }
    // Only selects the report. Saving then uses the selected report's type for its filter.
    void choose(const QString& name) { cbRpt.setCurrentIndex(cbRpt.findText(name)); }

    QTemporaryDir dir;
    QComboBox cbRpt;
    QTextEdit editor;
    QTextBrowser wb;
    QvReportTab tab{&cbRpt, &editor, &wb, settings, QString()};
    std::vector<QvReportTab::SaveRequest> requests;
    QString answer;
};

TEST_F(QvReportTabTest, RtfSaveReadsBackWithItsBoldRun) {
    choose(QStringLiteral("Spec Rich Txt"));
    // The HTML has one bold run, an é outside ASCII, and braces that RTF must escape.
    editor.setHtml(QStringLiteral("<p>plain words <b>bold words</b> caf\u00e9 {x}</p><p align=\"center\">second</p>"));
    answer = dir.filePath(QStringLiteral("out.rtf"));
    tab.SaveButtonClick();
    ASSERT_EQ(requests.size(), 1u);
    // The offered file name is the header's SpecName.
    EXPECT_EQ(requests[0].fileName, QStringLiteral("Lab"));
    EXPECT_EQ(requests[0].folder, settings.ProjectDir);  // standard reports start in the projects folder
    EXPECT_TRUE(requests[0].selectedFilter.startsWith(QStringLiteral("RTF Rich text format")));
    const QString text = unrtf(QStringLiteral("--text"), answer);
    EXPECT_TRUE(text.contains(QStringLiteral("plain words bold words caf\u00e9 {x}"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("second")));
    const QString html = unrtf(QStringLiteral("--html"), answer);
    EXPECT_TRUE(html.contains(QStringLiteral("<b>bold words</b>"))) << html.toStdString();
    // The bold run does not begin before "bold words".
    EXPECT_FALSE(html.contains(QStringLiteral("<b>plain")));
}

TEST_F(QvReportTabTest, NoToOverwriteKeepsTheFile) {
    choose(QStringLiteral("Spec Plain Txt"));
    editor.setPlainText(QStringLiteral("new text"));
    answer = dir.filePath(QStringLiteral("out.txt"));
    QFile old(answer);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // No and Cancel both leave the old file. Each asks once, so two identical questions are
    // recorded.
    for (QvPrompter::Answer a : {QvPrompter::Answer::No, QvPrompter::Answer::Cancel}) {
        prompter.queueAnswer(a);
        tab.SaveButtonClick();
        EXPECT_EQ(fileBytes(answer), QByteArray("old"));
    }
    EXPECT_EQ(prompter.messages(), QStringList(2, QStringLiteral("OK to overwrite ") + answer));
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    tab.SaveButtonClick();
    EXPECT_EQ(fileBytes(answer), QByteArray("new text"));
}

TEST_F(QvReportTabTest, HtmlInFrontIsSavedAsACopyOfThePage) {
    choose(QStringLiteral("Spec XML"));
    // An HTML result makes the browser's page what is saved when the browser is in front.
    tab.SelectedReport()->ResultKind = QStringLiteral("html");
    const QString page = dir.filePath(QStringLiteral("tmp0.tmp"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body><p>the page</p></body></html>\r\n");
    file.close();
    tab.BrowserSink().showFile(page);
    editor.setPlainText(QStringLiteral("<Specification/>"));
    // tbbredClick toggles which of the browser and the editor is in front.
    tab.tbbredClick();
    ASSERT_TRUE(tab.browserInFront());
    answer = dir.filePath(QStringLiteral("page.html"));
    tab.SaveButtonClick();
    EXPECT_EQ(requests.back().defaultSuffix, QStringLiteral("html"));
    // The saved file is a byte-for-byte copy of the page, CRLF included.
    EXPECT_EQ(fileBytes(answer), fileBytes(page));

    // With the editor in front the editor's text is saved.
    tab.tbbredClick();
    answer = dir.filePath(QStringLiteral("doc.xml"));
    tab.SaveButtonClick();
    EXPECT_EQ(fileBytes(answer), QByteArray("<Specification/>"));
}

TEST_F(QvReportTabTest, PrintingToAPdf) {
    editor.setPlainText(QStringLiteral("a report to print"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
    // Prints the editor's text to the PDF file.
    tab.PrintTo(printer);
    const QByteArray pdf = fileBytes(printer.outputFileName());
    EXPECT_TRUE(pdf.startsWith("%PDF")) << pdf.left(20).toStdString();
    // Besides the header, the file must exceed 500 bytes to count as a real document.
    EXPECT_GT(pdf.size(), 500);
}

TEST(QvRtfWriterTest, EscapesAndCodePage) {
    QTextDocument document;
    document.setPlainText(QStringLiteral("a\\b{c}\td\u00e9\u0394"));
    const QByteArray rtf = QvRtfWriter::toRtf(document);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.contains("a\\\\b\\{c\\}\\tab d\\'e9\\u916?")) << rtf.toStdString();
}

}  // namespace
