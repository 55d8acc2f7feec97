// The element editors as a panel: a state shown in real widgets, the attribute numbers, the data
// type entries with their records, and emptying.
#include "profileview/ui/QvElementEditorPanel.h"

#include "model/library/LibraryRecords.h"
#include "tests/profileview/ui/StandInElementEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

using E = QvElementEditor;

// Builds the editor widgets on one form, fills the kind and obligation boxes, widens the spin
// boxes, and makes the panel last, over widgets already set up.
struct Editors {
    QWidget form;
    QvElementEditorWidgets w;
    std::unique_ptr<QvElementEditorPanel> panel;

    Editors() {
        w = makeStandInElementEditors(form);
        w.cbDT->setEditable(true);
        w.cbOT->addItems({"Required", "Optional", "Conditional"});
        w.cbET->addItems({"SegGroup", "Segment", "Field", "Component", "SubComponent"});
        // QSpinBox stops at 99 by default; 99999 lets larger quantities and positions reach the
        // boxes.
        for (QSpinBox* box : {w.seQuant, w.seQuantMin, w.sePos})
            box->setMaximum(99999);
        panel = std::make_unique<QvElementEditorPanel>(w);
    }
};

// A library data type record with only its code and name set.
std::shared_ptr<const TDataTypes> dataType(const char* dt, const char* name) {
    auto t = std::make_shared<TDataTypes>();
    t->DT = QString::fromUtf8(dt);
    t->Name = QString::fromUtf8(name);
    return t;
}

// The panel tags each editor with its attribute number as a dynamic property; editors outside the
// numbered set carry -1, and ckPrim carries no property at all.
TEST(QvElementEditorPanel, EditorsCarryTheirAttributeNumbers) {
    Editors e;
    const std::pair<QWidget*, int> numbers[] = {
        {e.w.ebName, 0}, {e.w.cbET, 1},     {e.w.cbOT, 2},   {e.w.ckRep, 3},   {e.w.seQuant, 4},  {e.w.sePos, 5},
        {e.w.ebItem, 6}, {e.w.ckUse, 7},    {e.w.cbDT, 8},   {e.w.ebLen, 9},   {e.w.ebTable, 10}, {e.w.ebDLink, 11},
        {e.w.seQuantMin, 12}, {e.w.ebDesc, 13}, {e.w.ebExample, -1}, {e.w.ebRef, -1}, {e.w.memImp, -1}, {e.w.memHL7, -1},
    };
    for (const auto& [widget, number] : numbers) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_EQ(widget->property(QvElementEditorPanel::kAttributeNumber), QVariant(number));
    }
    EXPECT_FALSE(e.w.ckPrim->property(QvElementEditorPanel::kAttributeNumber).isValid()) << "ckPrim has none";
    // contains tells which widgets the panel handles: memPred is one, the stExVal label is not.
    EXPECT_TRUE(e.panel->contains(e.w.memPred));
    EXPECT_FALSE(e.panel->contains(e.w.stExVal));
}

TEST(QvElementEditorPanel, AStateReachesEveryKindOfEditor) {
    Editors e;
    e.panel->setDataTypes({dataType("CX", "Extended Composite ID"), dataType("ST", "String Data")});
    QvEditorState s;
    // fills marks a state that writes into the widgets; a state without it leaves them as they
    // are.
    s.fills = true;
    s[E::ebName].text = "Patient Identifier List";
    s[E::cbET].text = "Field";
    s[E::cbOT].text = "Conditional";
    s[E::cbDT].text = "cx";  // entries are found without case
    s[E::ckRep].checked = true;
    s[E::seQuant].value = 7;
    s[E::memImp].text = "one\ntwo";
    s[E::ebItem].enabled = false;
    // Shadow and Highlight are colour roles; the panel turns Highlight into the colour passed to
    // apply.
    s[E::ebItem].colour = QvColourRole::Shadow;
    s[E::ebLen].colour = QvColourRole::Highlight;
    s[E::ebExample].highlightFont = true;
    s.exampleLabelBold = true;
    s.tableFlag = "Table not in lib";
    const QColor highlight(255, 0, 0);
    e.panel->apply(s, highlight);

    EXPECT_EQ(e.w.ebName->text(), "Patient Identifier List");
    EXPECT_EQ(e.w.cbET->currentText(), "Field");
    EXPECT_EQ(e.w.cbOT->currentText(), "Conditional");
    // The lowercase cx matches the CX entry, first in the list, so the index is 0 and its record
    // is the one named Extended Composite ID.
    EXPECT_EQ(e.w.cbDT->currentIndex(), 0);
    EXPECT_EQ(e.panel->dataTypeAt(e.w.cbDT->currentIndex())->Name, "Extended Composite ID");
    EXPECT_TRUE(e.w.ckRep->isChecked());
    EXPECT_EQ(e.w.seQuant->value(), 7);
    EXPECT_EQ(e.w.memImp->toPlainText(), "one\ntwo");
    EXPECT_FALSE(e.w.ebItem->isEnabled());
    // The button-shadow colour, as the disabled box shows it.
    EXPECT_EQ(e.w.ebItem->palette().color(QPalette::Disabled, QPalette::Base), e.w.ebItem->palette().color(QPalette::Active, QPalette::Dark));
    EXPECT_EQ(e.w.ebLen->palette().color(QPalette::Base), highlight);
    EXPECT_EQ(e.w.ebExample->palette().color(QPalette::Text), highlight);
    EXPECT_NE(e.w.ebName->palette().color(QPalette::Base), highlight);
    EXPECT_TRUE(e.w.stExVal->font().bold());
    // A non-empty table flag shows the label with that text in the highlight colour; an empty one
    // hides it.
    EXPECT_FALSE(e.w.stBogusTable->isHidden());
    EXPECT_EQ(e.w.stBogusTable->text(), "Table not in lib");
    EXPECT_EQ(e.w.stBogusTable->palette().color(QPalette::WindowText), highlight);

    // A type the library lacks is still shown; the kind box shows none for the root.
    s[E::cbDT].text = "ZZ";
    s[E::cbET].text = "";
    s.tableFlag.clear();
    e.panel->apply(s, highlight);
    // ZZ has no entry, so no index is chosen while the editable box still shows the text; an empty
    // kind clears cbET's choice.
    EXPECT_EQ(e.w.cbDT->currentIndex(), -1);
    EXPECT_EQ(e.w.cbDT->currentText(), "ZZ");
    EXPECT_EQ(e.w.cbET->currentIndex(), -1);
    EXPECT_TRUE(e.w.stBogusTable->isHidden());

    // A state that does not fill leaves everything.
    QvEditorState batch;
    e.panel->apply(batch, highlight);
    EXPECT_EQ(e.w.ebName->text(), "Patient Identifier List");

    // New records keep the box as it was: no first entry chosen by itself.
    e.panel->setDataTypes({dataType("AD", "Address"), dataType("CX", "Extended Composite ID")});
    EXPECT_EQ(e.w.cbDT->currentText(), "ZZ");

    // clear empties every editor and takes back the highlight colours and the bold label; data
    // types set afterwards still choose no first entry.
    e.panel->clear();
    e.panel->setDataTypes({dataType("AD", "Address")});
    EXPECT_EQ(e.w.cbDT->currentIndex(), -1);
    EXPECT_EQ(e.w.ebName->text(), "");
    EXPECT_EQ(e.w.cbOT->currentIndex(), -1);
    EXPECT_EQ(e.w.cbDT->currentText(), "");
    EXPECT_FALSE(e.w.ckRep->isChecked());
    EXPECT_EQ(e.w.memImp->toPlainText(), "");
    EXPECT_NE(e.w.ebLen->palette().color(QPalette::Base), highlight);
    EXPECT_FALSE(e.w.stExVal->font().bold());
    EXPECT_TRUE(e.w.stBogusTable->isHidden());
}

}  // namespace
