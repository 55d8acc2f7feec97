/*
 * Tests two window helpers while a recording prompter stands in for the user. PrintListBox renders
 * a list widget's items to a PDF printer, and the test checks the page count by counting page
 * objects in the written bytes. PostKeyStroke sends key strokes to a line edit, and the test
 * checks the edit's text. The print test uses the same printer twice, first with three items and
 * then with sixty, and points it at a new output file before the second run.
 */
#include "app/ui/WindowServices.h"
#include "platform/QvPrompter.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Counts "/Type /Page" entries followed by a newline, carriage return, slash or ">>", so the
// "/Type /Pages" tree root is not counted; returns -1 when the file cannot be opened, which fails
// every equality check below.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/") + pdf.count("/Type /Page>>"));
}

}  // namespace

TEST(WindowServices, PrintListBoxWritesTheItemsToThePrinter) {
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* list = new QListWidget(&form);
    layout->addWidget(list);
    list->addItems({"PID-3 Patient Identifier List", "PID-5 Patient Name", "PID-7 Date/Time of Birth"});
    form.resize(400, 300);
    // Shown so the list is laid out and its item rectangles have real heights, which the second
    // half measures.
    form.show();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("list.pdf"));
    ASSERT_TRUE(PrintListBox(list, printer));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(pdfPages(dir.filePath("list.pdf")), 1);
    // Zero means every busy-cursor level PrintListBox pushed was popped again, including on the
    // way out.
    EXPECT_EQ(prompter.busyDepth(), 0);  // the hourglass is back to normal

    // Items whose rectangles reach 784 pixels start new pages.
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("Item %1").arg(i);
    list->clear();
    list->addItems(many);
    const int rowHeight = list->visualItemRect(list->item(0)).height();
    ASSERT_GT(rowHeight, 0);
    // Every item whose exclusive bottom edge reaches 784 adds a page. With 20-pixel rows, row i
    // ends at 20i+20, so rows 39 to 59 count, giving 1 + 21 = 22 pages.
    int expectedPages = 1;
    for (int i = 0; i < list->count(); ++i)
        if (list->visualItemRect(list->item(i)).bottom() + 1 >= 784)
            ++expectedPages;
    // Sixty items must cross the 784 mark, or the multi-page path would go untested.
    ASSERT_GT(expectedPages, 1);
    printer.setOutputFileName(dir.filePath("many.pdf"));
    ASSERT_TRUE(PrintListBox(list, printer));
    EXPECT_EQ(pdfPages(dir.filePath("many.pdf")), expectedPages);
}

TEST(WindowServices, PostKeyStrokeTypesIntoTheControl) {
    QLineEdit edit;
    // The third argument carries modifiers: QvKeyShift turns Key_B into a capital B in the
    // expected "aB7".
    PostKeyStroke(&edit, Qt::Key_A, 0, false);
    PostKeyStroke(&edit, Qt::Key_B, QvKeyShift, false);
    PostKeyStroke(&edit, Qt::Key_7, 0, false);
    EXPECT_EQ(edit.text(), "aB7");
    PostKeyStroke(&edit, Qt::Key_Backspace, 0, false);
    EXPECT_EQ(edit.text(), "aB");
    // A null target must return without effect or crash.
    PostKeyStroke(nullptr, Qt::Key_A, 0, false);  // no window: nothing
}
