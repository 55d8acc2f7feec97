// The erase, document link, find and replace, text search and index windows driven through their
// widgets over small profiles.
#include "editor/ui/QvFindDialog.h"
#include "editor/ui/TfDocLink.h"
#include "editor/ui/TfEraseNotes.h"
#include "editor/ui/TfRNIndex.h"
#include "editor/ui/TfRefVu.h"
#include "editor/ui/TfTxtSrch.h"

#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"
#include "tests/ElementTestProfile.h"
#include "tests/QvTestPaths.h"

#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;

// Each test installs the recording prompter for its own lifetime. It works on a small element
// profile and on a standalone header that some windows read and write.
class NoteWindows : public ::testing::Test {
protected:
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    ElementTestProfile p;
    TMsgStats header;
};

TEST_F(NoteWindows, EraseReviewClearsTheElementsAndTheHeader) {
    for (const char* path : {"PID", "PID.1", "PID.2.1"})
        p.field(QString::fromLatin1(path)).SetReviewNote(QStringLiteral("look"));
    header.ReviewNote = QStringLiteral("profile");
    // The same dialog setup runs twice. On No the dialog is rejected and every note survives. On
    // Yes it is accepted and the review notes of the three elements and of the header are cleared.
    for (auto answer : {QvPrompter::Answer::No, QvPrompter::Answer::Yes}) {
        TfEraseNotes dialog(&p.tree, &header);
        // Row 3 of the note list is the review kind, as reviewChecked confirms.
        dialog.ui.clbNotes->item(3)->setCheckState(Qt::Checked);
        EXPECT_TRUE(dialog.reviewChecked());
        prompter.queueAnswer(answer);
        QTest::mouseClick(dialog.ui.sbErase, Qt::LeftButton);
        const bool erased = answer == QvPrompter::Answer::Yes;
        EXPECT_EQ(dialog.result(), erased ? QDialog::Accepted : QDialog::Rejected);
        for (const char* path : {"PID", "PID.1", "PID.2.1"})
            EXPECT_EQ(p.field(QString::fromLatin1(path)).ReviewNote(), erased ? QString() : QStringLiteral("look"));
        EXPECT_EQ(header.ReviewNote, erased ? QString() : QStringLiteral("profile"));
    }
    EXPECT_EQ(prompter.messages().value(0),
              QStringLiteral("This will erase all of the selected notes types from the profile\r Continue?"));
}

TEST_F(NoteWindows, DocLinkWritesTheSelectedElementsLink) {
    TMsgElement* selected = &p.field("PID.1");
    // The window asks the callback for the element at each leDocLinkClick. Edits to leDocLink are
    // written straight into the element current at that time.
    TfDocLink window([&] { return selected; });
    window.leDocLinkClick();
    EXPECT_EQ(window.ui.stElement->text(), QStringLiteral("Set ID - PID"));
    window.ui.leDocLink->setText(QStringLiteral("pid1.htm"));
    EXPECT_EQ(p.field("PID.1").DocLink(), QStringLiteral("pid1.htm"));
    selected = &p.field("PID.2");
    window.leDocLinkClick();
    // Switching to an element without a link shows an empty editor and leaves PID.1's link
    // untouched.
    EXPECT_EQ(window.ui.leDocLink->text(), QString());
    EXPECT_EQ(p.field("PID.1").DocLink(), QStringLiteral("pid1.htm"));
    selected = nullptr;
    // With no element the editor is disabled and the element label is emptied.
    window.leDocLinkClick();
    EXPECT_FALSE(window.ui.leDocLink->isEnabled());
    EXPECT_EQ(window.ui.stElement->text(), QString());
}

TEST_F(NoteWindows, FindNextUpwardsAtTheStartCannotFind) {
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("alpha beta alpha"));
    QvFindDialog find(&editor);
    find.ui.ebFind->setText(QStringLiteral("alpha"));
    find.ui.rbUp->setChecked(true);
    EXPECT_FALSE(find.FindDialogFind());  // the caret stands at the start
    EXPECT_EQ(prompter.messages(), QStringList{"Cannot find alpha"});
    find.ui.rbDown->setChecked(true);
    ASSERT_TRUE(find.FindDialogFind());
    EXPECT_EQ(editor.textCursor().selectionStart(), 0);
    ASSERT_TRUE(find.FindDialogFind());
    // "alpha beta " is 5+1+4+1 = 11 characters, so the second match starts at 11. Searching upward
    // from there finds the first one at 0.
    EXPECT_EQ(editor.textCursor().selectionStart(), 11);
    find.ui.rbUp->setChecked(true);
    ASSERT_TRUE(find.FindDialogFind());
    EXPECT_EQ(editor.textCursor().selectionStart(), 0);
    EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("alpha"));
}

TEST_F(NoteWindows, ReplaceAllWithTheCaretInTheMiddleKeepsTheFirstHalf) {
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("one one | one one"));
    QTextCursor caret = editor.textCursor();
    // Position 8 lies just after "one one ", before the "|". Replace All acts only from the caret
    // onward, so the two words before it stay.
    caret.setPosition(8);
    editor.setTextCursor(caret);
    QvReplaceDialog replace(&editor);
    replace.ui.ebFind->setText(QStringLiteral("one"));
    replace.ui.ebReplace->setText(QStringLiteral("two"));
    QTest::mouseClick(replace.ui.bbReplaceAll, Qt::LeftButton);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("one one | two two"));
    // Replace: the selection becomes the replacement, selected. Without a selection the search
    // starts at the top of the text.
    ASSERT_TRUE(replace.ReplaceDialogFind());
    replace.ui.ebReplace->setText(QStringLiteral("2"));
    replace.ReplaceDialogReplace(false);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("2 one | two two"));
    EXPECT_EQ(editor.textCursor().selectedText(), QStringLiteral("2"));
}

TEST_F(NoteWindows, TextSearchDefaultsEmptyTextAndDeletedNodes) {
    TfTxtSrch window;
    // Each library entry is a path followed by "={ID}". The check list shows only the file name.
    window.activeLibraries = {kLib + QStringLiteral("HL7 2-5.mcf={ID}")};
    window.tableFile = kLib + QStringLiteral("HL7TableFile25.qvt");
    window.sources = [&] {
        QvTextSearchParams params;
        params.libraryFolder = kLib;
        params.tree = &p.tree;
        params.header = &header;
        return params;
    };
    QvTreeNode* selected = nullptr;
    window.selectNode = [&](QvTreeNode* n) { selected = n; };
    window.show();
    auto checked = [](QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                out << list->item(i)->text();
        return out;
    };
    EXPECT_EQ(checked(window.ui.cLBSegLibs), QStringList{"HL7 2-5.mcf"});
    EXPECT_EQ(checked(window.ui.cLBTblLibs), QStringList{"HL7TableFile25.qvt"});
    for (int i = 0; i < window.ui.cLBTblLibs->count(); ++i)
        window.ui.cLBTblLibs->item(i)->setCheckState(Qt::Checked);
    window.ui.cLBSegLibs->item(0)->setCheckState(Qt::Checked);
    // Restore defaults resets only the list it is given: the table list goes back to its one
    // default, while the segment list keeps what was checked.
    window.RestoreDefaults1Click(window.ui.cLBTblLibs);
    EXPECT_EQ(checked(window.ui.cLBTblLibs), QStringList{"HL7TableFile25.qvt"});
    EXPECT_TRUE(checked(window.ui.cLBSegLibs).contains(QStringLiteral("HL7 2-5.mcf")));

    QTest::mouseClick(window.ui.bbSearch, Qt::LeftButton);
    // An empty search text gives this message and no result lines.
    EXPECT_EQ(prompter.messages(), QStringList{"Enter text to search on"});
    EXPECT_EQ(window.ui.lb->count(), 0);

    for (QListWidget* list : {window.ui.cLBSegLibs, window.ui.cLBTblLibs})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
    window.ui.letxt->setText(QStringLiteral("Set ID"));
    // With every library unchecked and the profile unchecked, nothing is searched, so no
    // specification heading appears.
    window.ui.chkProf->setChecked(false);
    window.bbSearchClick();
    EXPECT_TRUE(window.ui.lb->findItems(QStringLiteral(" -- Specification --"), Qt::MatchExactly).isEmpty());
    window.ui.chkProf->setChecked(true);
    window.bbSearchClick();
    const auto hits = window.ui.lb->findItems(QStringLiteral("ADT_A01.PID.1 [Name] - Set ID - PID"), Qt::MatchExactly);
    ASSERT_EQ(hits.size(), 1);
    window.ui.lb->setCurrentItem(hits[0]);
    // A double-click selects the node behind the current hit. After that node and its elements are
    // deleted, the same hit selects nothing.
    window.lbDblClick();
    EXPECT_EQ(selected, p.node("PID.1"));
    selected = nullptr;
    QvProfileTree::deleteNodeAndElements(p.tree, p.node("PID.1"));
    window.lbDblClick();
    EXPECT_EQ(selected, nullptr);
}

TEST_F(NoteWindows, ReviewIndexGrowsAndShowsWholeNotes) {
    int notes = 0;
    // Review notes are set on the first 16 nodes in tree order. The first note's commas become
    // line breaks in its cell.
    for (QvTreeNode* n = p.tree.first(); n && notes < 16; n = n->next(), ++notes)
        TMsgElement::Of(n)->SetReviewNote(notes == 0 ? QStringLiteral("one,two,three") : QStringLiteral("x"));
    ASSERT_EQ(notes, 16);
    TfRNIndex window(&p.tree);
    QvTreeNode* selected = nullptr;
    window.selectNode = [&](QvTreeNode* n) { selected = n; };
    // The grid has 15 rows before it is shown and 25 after. Row 0 is taller than row 1 because its
    // note spans several lines.
    EXPECT_EQ(window.ui.sg->rowCount(), 15);
    window.show();
    EXPECT_EQ(window.ui.sg->rowCount(), 25);
    EXPECT_EQ(window.ui.sg->item(0, 0)->text(), QStringLiteral("ADT_A01 - ADT_A01\n\none\ntwo\nthree"));
    EXPECT_GT(window.ui.sg->rowHeight(0), window.ui.sg->rowHeight(1));
    window.ui.sg->setCurrentCell(1, 0);
    window.sgDblClick();
    EXPECT_EQ(selected, p.tree.first()->next());
    selected = nullptr;
    // Row 20 is beyond the 16 noted elements.
    window.ui.sg->setCurrentCell(20, 0);  // a row without an element
    window.sgDblClick();
    EXPECT_EQ(selected, nullptr);
}

TEST_F(NoteWindows, ReferenceIndexIsSortedAndReachesItsElements) {
    p.field("PID.1").SetReference(QStringLiteral("zeta"));
    p.field("PID.4").SetReference(QStringLiteral("alpha"));
    // PID.5 lies in a not-supported branch and is left out, so only two references are listed,
    // sorted, with "alpha" first.
    p.field("PID.5").SetReference(QStringLiteral("beta"));  // usage U: a not-supported branch
    TfRefVu window(&p.tree, [] { return nullptr; });
    window.setKind(8);
    QvTreeNode* selected = nullptr;
    window.selectNode = [&](QvTreeNode* n) { selected = n; };
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QVN Reference Attribute Index"));
    ASSERT_EQ(window.ui.lbRef->count(), 2);
    EXPECT_EQ(window.ui.lbRef->item(0)->text(), QStringLiteral("alpha"));
    EXPECT_EQ(window.ui.stCount->text(), QStringLiteral("2"));
    window.ui.lbRef->setCurrentRow(0);
    // Row 0 is "alpha", which belongs to PID.4.
    QTest::mouseClick(window.ui.sbSel, Qt::LeftButton);
    EXPECT_EQ(selected, p.node("PID.4"));
}

TEST_F(NoteWindows, UsageIndexOfAnNSElementBeeps) {
    // For an element with NS usage the window shows this message and lists nothing.
    SetOptionalityDirect(p.field("PID.1"), meNotUsed);
    TfRefVu window(&p.tree, [&]() -> const TMsgElement* { return &p.field("PID.1"); });
    window.setKind(1);
    window.show();
    EXPECT_EQ(prompter.messages(), QStringList{"Cannot search for elements with NS usage"});
    EXPECT_EQ(window.ui.lbRef->count(), 0);
}

}  // namespace
