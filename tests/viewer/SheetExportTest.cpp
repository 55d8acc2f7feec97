// The spreadsheet export read back by other readers: Debian's python3-xlrd (through /usr/bin/python3,
// with formatting information) and python3-olefile for the compound file around it.
#include "tests/PythonScript.h"
#include "tests/ProfileTestSupport.h"
#include "tests/viewer/ViewerFixture.h"

#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "viewer/QvBiff5Writer.h"
#include "viewer/QvViewedProfile.h"
#include "viewer/SheetExport.h"
#include "viewer/ViewerRows.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Everything the test compares, as xlrd reads it.
const char* kReadSheet = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
cells = []
for r in range(sheet.nrows):
    row = []
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        xf = book.xf_list[cell.xf_index]
        font = book.font_list[xf.font_index]
        row.append([cell.value, xf.font_index, font.bold, font.colour_index, font.height, font.name,
                    xf.alignment.vert_align, xf.alignment.text_wrapped])
    cells.append(row)
print(json.dumps({
    "biff": book.biff_version, "names": book.sheet_names(), "nrows": sheet.nrows, "ncols": sheet.ncols,
    "cells": cells, "widths": {str(k): v.width for k, v in sheet.colinfo_map.items()},
    "grid": sheet.show_grid_lines, "headings": sheet.show_sheet_headers}))
)";

// Each test gets a fresh temporary folder and its own copy of the shipped sample, loaded into
// profile. scope installs the recording prompter for the fixture's lifetime, so any message goes
// into prompter and nothing is shown. prompter is declared before scope, so it exists when scope
// takes its address and outlives scope on destruction.
struct ExportTest : ::testing::Test {
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QvViewedProfile profile;

    void SetUp() override {
        const QString copy = dir.filePath(QStringLiteral("sample.qvn"));
        // The sample is copied so each test works only on a file in its own folder. A failed
        // ASSERT in SetUp stops the test before its body runs.
        ASSERT_TRUE(QFile::copy(QvTestPaths::binDir() + QStringLiteral("/Projects/ADT_A01 Sample.qvn"), copy));
        ASSERT_TRUE(LoadViewedProfile(copy, profile));
    }

    // Column c is (60 + 10 c) pixels wide, its "W" 11 pixels.
    static QList<QvSheetColumn> columns(const QStringList& captions) {
        QList<QvSheetColumn> list;
        for (int c = 0; c < captions.size(); ++c)
            list << QvSheetColumn{captions[c], 60 + 10 * c, 11, true};
        return list;
    }
    QvSheetGrid headerGrid() const {
        QvSheetGrid grid;
        grid.columns = columns(QvViewerRows::headerGridCaptions());
        // A single data row of header texts. It has -1 in the kind slot, where element rows carry
        // meMsg through meSub.
        grid.rows << QvSheetRow{QvViewerRows::headerRow(profile.header()), -1, false};
        return grid;
    }
    QvSheetGrid elementGrid() const {
        QvSheetGrid grid;
        grid.elementGrid = true;
        grid.columns = columns(QvViewerRows::elementGridCaptions());
        // One row per tree node. The rows are built here, so a later change to node expansion does
        // not alter them.
        grid.rows = QvSheetExport::elementRows(profile.tree());
        return grid;
    }
    // The export as the window makes it: header, one empty row, the tree.
    static void exportTo(const QString& path, const QvSheetGrid& header, const QvSheetGrid& elements) {
        // ExportGridToSheet returns the first sheet row after the grid it wrote. The header grid
        // fills rows 0 (captions) and 1 (values), so r is 2. The elements then start at r + 1 = 3,
        // which leaves row 2 empty.
        QvBiff5Writer sheet(QvSheetExport::exportSheetFormats());
        const int r = ExportGridToSheet(header, sheet, 0);
        ExportGridToSheet(elements, sheet, r + 1);
        sheet.save(path);
    }
    static QJsonObject read(const QString& path) {
        // The script gets the path as sys.argv[1]. A nonzero exit is reported with stderr but does
        // not stop the test. Output that is not JSON yields an empty object, so the later checks
        // fail on empty values.
        const PythonRun run = runPython(QString::fromLatin1(kReadSheet), {path});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QJsonDocument::fromJson(run.out.toUtf8()).object();
    }
};

QString cellText(const QJsonObject& sheet, int row, int column) {
    // Each cell from the script is [value, font index, bold, colour, height, font name, vertical
    // alignment, wrapped]. Element 0 is the value.
    return sheet["cells"].toArray()[row].toArray()[column].toArray()[0].toString();
}

TEST_F(ExportTest, SampleReadByXlrd) {
    const QString xls = dir.filePath("sample.xls");
    const QvSheetGrid header = headerGrid();
    const QvSheetGrid elements = elementGrid();
    // Some rows collapsed: the export still holds every row.
    profile.tree().forEach([](QvTreeNode* n) { n->setExpanded(false); });
    exportTo(xls, header, elements);
    const QJsonObject sheet = read(xls);
    // xlrd reports 50 for a BIFF5 workbook.
    EXPECT_EQ(sheet["biff"].toInt(), 50);
    EXPECT_EQ(sheet["names"].toArray(), QJsonArray{"Sheet1"});
    EXPECT_TRUE(sheet["grid"].toInt());
    EXPECT_TRUE(sheet["headings"].toInt());
    // Four rows come before the tree: header captions, header values, the empty row and element
    // captions. Each node adds one row.
    ASSERT_EQ(sheet["nrows"].toInt(), 4 + profile.tree().count());
    EXPECT_EQ(sheet["ncols"].toInt(), 13);
    // The header grid has 6 columns, so only those are compared in rows 0 and 1.
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(cellText(sheet, 0, c), QvViewerRows::headerGridCaptions()[c]);
        EXPECT_EQ(cellText(sheet, 1, c), QvViewerRows::headerRow(profile.header())[c]);
    }
    for (int c = 0; c < 13; ++c) {
        EXPECT_EQ(cellText(sheet, 2, c), "") << "row 2 stays empty";
        EXPECT_EQ(cellText(sheet, 3, c), QvViewerRows::elementGridCaptions()[c]);
    }
    int index = 0;
    // Counts rows per kind, indexed by kind value 0 to 5.
    int indented[6] = {};
    for (QvTreeNode* n = profile.tree().first(); n; n = n->next(), ++index) {
        SCOPED_TRACE(index);
        const QStringList texts = FillElementRow(n).texts;
        const int kind = TMsgElement::Of(n)->Kind();
        // Worked: (kind - 2) * 3 gives 3 spaces for meFld (3), 6 for meComp and 9 for meSub.
        // Message, group and segment rows get none.
        const QString blanks(kind >= meFld ? (kind - 2) * 3 : 0, u' ');
        ++indented[kind];
        ASSERT_EQ(cellText(sheet, 4 + index, 0), blanks + texts[0]);
        for (int c = 1; c < 13; ++c)
            ASSERT_EQ(cellText(sheet, 4 + index, c), texts[c]);
    }
    // At least one component row proves the deeper indentation was exercised.
    EXPECT_GT(indented[meComp], 0);
    // Widths of the tree's columns, which replace the header's: (pixels * 2 / W) characters.
    const QJsonObject widths = sheet["widths"].toObject();
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(widths[QString::number(c)].toInt(), (60 + 10 * c) * 2 / 11 * 256) << c;
}

// The format of each kind's first cell: font bold, colour index.
TEST_F(ExportTest, FormatsReadByXlrd) {
    QvSheetGrid grid;
    grid.elementGrid = true;
    grid.columns = columns({"Message Tree", "Description"});
    // One row per kind, plus a second field with its flag set. Below the caption row these occupy
    // sheet rows 1 to 7.
    grid.rows = {{{"ADT", "m"}, meMsg, false},     {{"G", "g"}, meGrp, false},    {{"MSH", "s"}, meSeg, false},
                 {{"F", "f"}, meFld, false},       {{"C", "c"}, meComp, false},   {{"S", "sc"}, meSub, false},
                 {{"NS", "ns"}, meFld, true}};
    const QString xls = dir.filePath("formats.xls");
    QvBiff5Writer sheet(QvSheetExport::exportSheetFormats());
    ExportGridToSheet(grid, sheet, 0);
    sheet.save(xls);
    // Qualified because the local named read is already in scope inside its own initializer.
    const QJsonObject read = ExportTest::read(xls);
    struct Expect {
        int row;
        int column;
        bool bold;
        int colour;
    };
    // 0x7FFF: the window text of a cell without a format.
    const Expect expects[] = {{0, 0, true, 8},  {1, 0, true, 16},  {2, 0, true, 8},     {3, 0, true, 8},
                              {4, 0, false, 0x7FFF}, {5, 0, false, 13}, {6, 0, false, 22}, {7, 0, false, 23},
                              {7, 1, false, 23}, {1, 1, false, 0x7FFF}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(QStringLiteral("R%1C%2").arg(e.row).arg(e.column).toStdString());
        const QJsonArray cell = read["cells"].toArray()[e.row].toArray()[e.column].toArray();
        EXPECT_EQ(cell[2].toInt() != 0, e.bold);
        EXPECT_EQ(cell[3].toInt(), e.colour);
        // xlrd gives font height in twentieths of a point, so 200 is 10 pt.
        EXPECT_EQ(cell[4].toInt(), 200);
        EXPECT_EQ(cell[5].toString(), "Arial");
        // In xlrd, vert_align 0 is top.
        EXPECT_EQ(cell[6].toInt(), 0) << "top-aligned";
        EXPECT_EQ(cell[7].toInt(), 0) << "not wrapped";
    }
    // Field, component and subcomponent indentation as 3, 6 and 9 leading spaces.
    EXPECT_EQ(cellText(read, 4, 0), "   F");
    EXPECT_EQ(cellText(read, 5, 0), "      C");
    EXPECT_EQ(cellText(read, 6, 0), "         S");
}

TEST_F(ExportTest, HiddenDescription) {
    QvSheetGrid elements = elementGrid();
    elements.columns[1].visible = false;
    const QString xls = dir.filePath("hidden.xls");
    exportTo(xls, headerGrid(), elements);
    const QJsonObject sheet = read(xls);
    // Hiding the description drops it from the sheet: 12 columns instead of 13, and every later
    // column shifts one left.
    EXPECT_EQ(sheet["ncols"].toInt(), 12);
    EXPECT_EQ(cellText(sheet, 3, 1), "Seq");
    // The first element row: its sequence where the description was.
    EXPECT_EQ(cellText(sheet, 4, 1), FillElementRow(profile.tree().first()).texts[2]);
}

TEST_F(ExportTest, OlefileListsBook) {
    const QString xls = dir.filePath("ole.xls");
    exportTo(xls, headerGrid(), elementGrid());
    const PythonRun run = runPython(
        QStringLiteral("import olefile, sys\nprint(olefile.OleFileIO(sys.argv[1]).listdir())"), {xls});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A BIFF5 workbook is held in one stream named Book at the top of the compound file.
    EXPECT_EQ(run.out.trimmed(), "[['Book']]");
}

TEST_F(ExportTest, TooLongCellWritesNoFile) {
    const QString xls = dir.filePath("long.xls");
    QFile old(xls);
    // An existing file with known bytes shows whether a failed export leaves it alone.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    QvSheetGrid grid;
    grid.columns = columns({"A", "B"});
    // 255 characters is accepted; the second row exceeds it by one. With the caption row at sheet
    // row 0, that second row sits at sheet row 2.
    grid.rows = {{{"x", QString(255, u'y')}, -1, false}, {{"x", QString(256, u'z')}, -1, false}};
    QvBiff5Writer sheet(QvSheetExport::exportSheetFormats());
    try {
        ExportGridToSheet(grid, sheet, 0);
        sheet.save(xls);
        // Reached only if neither the export nor the save throws.
        FAIL() << "no error for 256 bytes";
    } catch (const QvFormatError& e) {
        // The cell at sheet row 2 (0-based), column 1 (0-based).
        EXPECT_EQ(e.message(), "Cell R3,C2: String length more than 255 bytes");
    }
    // The error stops the write before the old file is replaced or changed.
    EXPECT_EQ(fileBytes(xls), "kept");
}

}  // namespace
