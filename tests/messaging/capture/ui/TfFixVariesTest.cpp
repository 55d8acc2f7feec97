// "QVN Capture - Replace VARIES Data type": each entry in turn, the dispositions and their
// refusals, the QPD grid and the parameter lines it leaves for the derive walk.

#include "messaging/capture/ui/TfFixVaries.h"

#include "messaging/capture/QvCaptureService.h"
#include "model/element/TMsgElement.h"
#include "model/library/LibraryRecords.h"
#include "model/text/QvDelimiterSet.h"
#include "tests/QvEngineFixture.h"
#include "tests/messaging/capture/QvDataTypeRecords.h"
#include "tests/engine/QvTestProfile.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a small profile with an OBX and a QPD that each hold a VARIES field, then drives the
// replacement dialog through its real widgets while recording every callback it makes.
class TfFixVariesTest : public ::testing::Test, protected QvEngineFixture {
protected:
    QvTestProfile profile;
    QvTreeNode* obx5 = nullptr;
    QvTreeNode* qpd3 = nullptr;
    QvCaptureService capture;
    QvVariesList list;
    QStringList parameters;
    // Filled by the ChangeElementDataType hook, in call order.
    QStringList changes;  // "name=type" per change
    QStringList shown;    // names of nodes shown
    TfFixVaries window;

    // The profile must be finished before the data type records and the hooks are wired in, and
    // the window must be given the list, the capture tree and the parameter list before any open()
    // call shows it.
    void SetUp() override {
        CurrentDelimiters() = QvDelimiterSet();
        profile.messageHeader();
        QvTreeNode* obx = profile.segment(QStringLiteral("OBX"));
        profile.child(obx, QStringLiteral("Set ID"));
        // The second child of OBX, so the dialog labels it "OBX.2 - Observation Value".
        obx5 = profile.child(obx, QStringLiteral("Observation Value"), QStringLiteral("VARIES"));
        QvTreeNode* qpd = profile.segment(QStringLiteral("QPD"));
        profile.child(qpd, QStringLiteral("Message Query Name"), QStringLiteral("CE"));
        profile.child(qpd, QStringLiteral("Query Tag"));
        // The third QPD child; its parameters follow the query name and query tag, so only fields
        // after the tag become grid rows.
        qpd3 = profile.child(qpd, QStringLiteral("User Parameters"), QStringLiteral("VARIES"));
        profile.finish();
        list.DataTypes = testDataTypeRecords();
        list.ShowNode = [this](QvTreeNode* node) { shown << TMsgElement::Of(node)->Name(); };
        // A replacement as the main window's: a new element at the node, which is not a repetition.
        list.ChangeElementDataType = [this](QvTreeNode* node, const QString& type) {
            TMsgElement* e = TMsgElement::Of(node);
            changes << e->Name() + u'=' + type;
            e->SetDataType(type);
            e->SetIsRep(false);
            return node;
        };
        window.Varies = &list;
        window.CaptureTree = &capture.CaptureTree();
        window.QpdParameterList = &parameters;
    }
    void parse(const QStringList& segments) {
        // Every parse begins with the same MSH, so a test only passes the segments it is about.
        QStringList lines{QStringLiteral("MSH|^~\\&|A|F|R|RF|20240101||QBP^Q11|C1|P|2.5.1")};
        lines << segments;
        bool xml = false;
        ASSERT_TRUE(capture.parse(lines, false, xml));
    }
    // Entries are rebuilt on each call, one per node, keyed by the parent segment's name; this
    // lets the loop-based tests reopen the dialog with a fresh list.
    void open(const QList<QvTreeNode*>& nodes) {
        list.entries().clear();
        for (QvTreeNode* node : nodes)
            list.entries().append({TMsgElement::Of(node->parent())->Name(), QvNodeRef(node)});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Clicks the real OK button, so the dialog's own accept path runs instead of a direct slot
    // call.
    void ok() { QTest::mouseClick(window.ui.bbOK, Qt::LeftButton); }
};

// Only the first of two entries is shown at first: ShowNode is called once and one beep is heard,
// the QPD grid stays hidden for an OBX field, and the data type box lists the three test records
// with nothing chosen.
TEST_F(TfFixVariesTest, ShowsTheFirstEntryOnTop) {
    parse({QStringLiteral("OBX|1|ZZ|G||5")});
    open({obx5, qpd3});
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.windowTitle(), "QVN Capture - Replace VARIES Data type");
    EXPECT_EQ(window.ui.stNode->text(), "OBX.2 - Observation Value");
    EXPECT_EQ(shown, QStringList{"Observation Value"});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_TRUE(window.ui.sgQPD->isHidden());
    EXPECT_EQ(window.ui.cbDT->count(), 3);
    EXPECT_EQ(window.ui.cbDT->currentIndex(), -1);
}

// Each case sets up one choice on the same OBX entry, presses OK, and checks whether a change was
// applied, which prompts appeared, and whether the dialog closed.
TEST_F(TfFixVariesTest, DispositionsOfAnEntry) {
    struct Case {
        const char* fault;
        QString chosen;             // cbDT's choice; empty for none
        bool ignore;
        // Only used when Ignore is checked; the other cases never reach the question.
        QvPrompter::Answer answer;  // to "This data type will be treated as an ST - OK?"
        QStringList changes;
        QStringList messages;
        bool ignoreAfter;
    };
    const Case cases[] = {
        {"a chosen type not applied", "NM", false, QvPrompter::Answer::Yes, {"Observation Value=NM"}, {}, false},
        {"no disposition accepted", "", false, QvPrompter::Answer::Yes, {}, {"Select a disposition for the VARIES data type"}, false},
        {"Ignore answered Yes not ST", "", true, QvPrompter::Answer::Yes, {"Observation Value=ST"},
         {"This data type will be treated as an ST - OK?"}, false},
        {"Ignore answered No applied", "", true, QvPrompter::Answer::No, {}, {"This data type will be treated as an ST - OK?"}, false},
    };
    parse({QStringLiteral("OBX|1|ZZ|G||5")});
    // The cases share one parsed message, so state that a case changes is put back at the start of
    // each pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A previous case may have replaced the type, and the hook clears the repetition flag;
        // both are reset so every case starts from a repeating VARIES field.
        TMsgElement::Of(obx5)->SetDataType(QStringLiteral("VARIES"));
        TMsgElement::Of(obx5)->SetIsRep(true);
        open({obx5});
        prompter.clear();
        changes.clear();
        prompter.queueAnswer(c.answer);
        // findText of an empty string gives -1, which leaves the combo box with no choice.
        window.ui.cbDT->setCurrentIndex(window.ui.cbDT->findText(c.chosen));
        window.ui.ckbIgnore->setChecked(c.ignore);
        ok();
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(prompter.messages(), c.messages);
        // Success is judged only by whether a change was recorded: the dialog then hides and its
        // entry is removed, while a refused or declined OK keeps both.
        const bool done = !c.changes.isEmpty();
        EXPECT_EQ(window.isVisible(), !done);
        EXPECT_EQ(list.entries().size(), done ? 0 : 1);
        // The Ignore box is cleared after every OK, whether or not the entry was accepted.
        EXPECT_EQ(window.ui.ckbIgnore->isChecked(), c.ignoreAfter);
        // The replacement keeps the repetition state the entry was shown with.
        EXPECT_TRUE(TMsgElement::Of(obx5)->IsRep());
        // Hidden so the next case's open() shows the window afresh.
        window.hide();
    }
}

// With two entries, an accepted OK moves to the next entry instead of closing; each entry shown
// beeps once, giving two beeps.
TEST_F(TfFixVariesTest, OkGoesOnToTheNextEntry) {
    parse({QStringLiteral("OBX|1|ZZ|G||5")});
    // Set ID is the field just before Observation Value, so it serves as a second entry without
    // building another node.
    QvTreeNode* obx1 = obx5->prevSibling();
    open({obx5, obx1});
    window.ui.cbDT->setCurrentIndex(window.ui.cbDT->findText("NM"));
    ok();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ui.stNode->text(), "OBX.1 - Set ID");
    EXPECT_EQ(prompter.beeps(), 2);
    window.ui.cbDT->setCurrentIndex(window.ui.cbDT->findText("CE"));
    ok();
    EXPECT_EQ(changes, (QStringList{"Observation Value=NM", "Set ID=CE"}));
    EXPECT_FALSE(window.isVisible());
    // The dialog closes with Accepted only after the last entry is handled.
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// The grid gets one row per field after the query tag: "QPD|Q1|T1|A|B" leaves A and B, so two rows
// numbered "1" and "2".
TEST_F(TfFixVariesTest, QpdGridHasARowPerUserParameter) {
    struct Case {
        const char* fault;
        QString qpd;
        QStringList positions;
    };
    const Case cases[] = {
        {"two parameters miscounted", "QPD|Q1|T1|A|B", {"1", "2"}},
        {"three parameters miscounted", "QPD|Q1|T1|A|B|C", {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case parses a new QPD, so the rows come from the current capture tree and not from
        // the previous case.
        parse({c.qpd});
        open({qpd3});
        EXPECT_FALSE(window.ui.sgQPD->isHidden());
        EXPECT_FALSE(window.ui.lQPD->isHidden());
        EXPECT_EQ(window.ui.lQPD->text(), "QPD List");
        QStringList titles;
        for (int column = 0; column < window.ui.sgQPD->columnCount(); ++column)
            titles << window.ui.sgQPD->horizontalHeaderItem(column)->text();
        EXPECT_EQ(titles, (QStringList{"Position", "Data type", "Description", "Length"}));
        QStringList positions;
        for (int row = 0; row < window.ui.sgQPD->rowCount(); ++row)
            positions << window.ui.sgQPD->item(row, 0)->text();
        EXPECT_EQ(positions, c.positions);
        // Typing into the data type column does nothing: only the list fills it.
        EXPECT_FALSE(window.ui.sgQPD->item(0, 1)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(window.ui.sgQPD->item(0, 2)->flags() & Qt::ItemIsEditable);
        window.hide();
    }
}

// Walks the grid from refusals, through a typed row, to the ST prompt and the stored
// "description=type=length" lines.
TEST_F(TfFixVariesTest, GridTakesTypesAndOkStoresTheLines) {
    parse({QStringLiteral("QPD|Q1|T1|42|DOE")});
    open({qpd3});
    // A choice with no row current, a double click with no choice.
    window.ui.sgQPD->setCurrentCell(-1, -1);
    window.ui.cbDT->setCurrentIndex(window.ui.cbDT->findText("NM"));
    window.cbDTClick();
    window.ui.cbDT->setCurrentIndex(-1);
    window.ui.sgQPD->setCurrentCell(0, 0);
    window.sgQPDDblClick();
    EXPECT_EQ(prompter.messages(),
              (QStringList{"Select a field position for this data type", "Select a data type for this field"}));
    EXPECT_EQ(window.ui.sgQPD->item(0, 1)->text(), "");

    // With row 0 current, choosing NM fills its type, and its description and length come from the
    // NM data type record.
    window.ui.cbDT->setCurrentIndex(window.ui.cbDT->findText("NM"));
    window.cbDTClick();
    EXPECT_EQ(window.ui.sgQPD->item(0, 1)->text(), "NM");
    EXPECT_EQ(window.ui.sgQPD->item(0, 2)->text(), "Numeric");
    EXPECT_EQ(window.ui.sgQPD->item(0, 3)->text(), "16");
    // The description column is editable, so a user-typed name replaces the record's one and is
    // what gets stored.
    window.ui.sgQPD->item(0, 2)->setText("Age");

    // Row 2 has no type: No keeps the dialog as it is, Yes makes it ST.
    prompter.clear();
    // Row 2 still has no type; answering No keeps the dialog open and stores no lines.
    prompter.queueAnswer(QvPrompter::Answer::No);
    ok();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(parameters.isEmpty());
    EXPECT_EQ(window.ui.sgQPD->item(1, 1)->text(), "");
    // The same question comes again, and Yes fills row 2 with ST, whose record gives "String Data"
    // and 199.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    ok();
    EXPECT_EQ(prompter.messages(), (QStringList{"All unvalued QPD data types will be set to ST. OK?",
                                                "All unvalued QPD data types will be set to ST. OK?"}));
    EXPECT_EQ(parameters, (QStringList{"Age=NM=16", "String Data=ST=199"}));
    // The QPD element keeps VARIES: the walk replaces it by the parameter columns.
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.ui.sgQPD->isHidden());
}

}  // namespace
