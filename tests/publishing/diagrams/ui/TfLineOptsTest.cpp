// The line options dialog: its design choice, a change of orientation and what OK and Cancel give.
#include "publishing/diagrams/ui/TfLineOpts.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// The untouched dialog starts on Both, with the second start style (Round) and the first end style
// (Arrow) checked. OK on it reports {3, 2, 1} in WhatOkGives.
TEST(LineOptions, TheFormAsDesigned) {
    TfLineOpts dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("QVN Diagam Line Options"));
    EXPECT_EQ(dialog.ui.rgLineOrient->title(), QStringLiteral("Line Point Orientation"));
    EXPECT_EQ(dialog.ui.gbPointStyle->title(), QStringLiteral("Line Point Style"));
    EXPECT_EQ(dialog.ui.rgSpStyle->title(), QStringLiteral("Start Pt"));
    EXPECT_EQ(dialog.ui.rgEPStyle->title(), QStringLiteral("End Pt"));
    const QStringList orientations{dialog.ui.rgLineOrient0->text(), dialog.ui.rgLineOrient1->text(),
                                   dialog.ui.rgLineOrient2->text(), dialog.ui.rgLineOrient3->text()};
    EXPECT_EQ(orientations, QStringList({"None", "Start Point", "End Point", "Both"}));
    EXPECT_EQ(QStringList({dialog.ui.rgSpStyle0->text(), dialog.ui.rgSpStyle1->text()}), QStringList({"Arrow", "Round"}));
    EXPECT_EQ(QStringList({dialog.ui.rgEPStyle0->text(), dialog.ui.rgEPStyle1->text()}), QStringList({"Arrow", "Round"}));
    EXPECT_TRUE(dialog.ui.rgLineOrient3->isChecked());
    EXPECT_TRUE(dialog.ui.rgSpStyle1->isChecked());
    EXPECT_TRUE(dialog.ui.rgEPStyle0->isChecked());
    EXPECT_EQ(dialog.ui.chkDef->text(), QStringLiteral("Set as default"));
    EXPECT_FALSE(dialog.ui.chkDef->isChecked());
    // A fixed frame: the dialog cannot be resized.
    dialog.show();
    // The size limits are compared on the exposed window. Equal minimum and maximum sizes leave
    // the user no room to resize.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

TEST(LineOptions, WhatOkGives) {
    const struct {
        const char* name;
        std::function<void(TfLineOpts&)> use;
        // Orientation is the index of the checked orientation button. Each style is its button's
        // index plus one, with 0 when no button of that end is checked. For example, rgSpStyle1
        // gives 2 and rgEPStyle0 gives 1.
        QvLineDefaults chosen;
    } cases[] = {
        {"untouched", [](TfLineOpts&) {}, {3, 2, 1}},
        {"Start Point without a style", [](TfLineOpts& d) { d.ui.rgLineOrient1->click(); },
         {1, 0, 0}},
        {"Start Point with an arrow",
         [](TfLineOpts& d) {
             // Clicking a new orientation unchecks every style button, so the start style reads 0
             // until rgSpStyle0 is clicked and makes it 1.
             d.ui.rgLineOrient1->click();
             d.ui.rgSpStyle0->click();
         },
         {1, 1, 0}},
        {"End Point with a dot",
         [](TfLineOpts& d) {
             d.ui.rgLineOrient2->click();
             d.ui.rgEPStyle1->click();
         },
         {2, 0, 2}},
        {"the chosen orientation clicked again keeps the styles",
         [](TfLineOpts& d) { d.ui.rgLineOrient3->click(); }, {3, 2, 1}},
        {"\"Set as default\" changes nothing",
         [](TfLineOpts& d) { d.ui.chkDef->click(); }, {3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case, so no case sees the clicks of an earlier one.
        TfLineOpts dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        c.use(dialog);
        // Nothing is chosen before OK, whatever was clicked.
        EXPECT_FALSE(dialog.chosen().has_value());
        dialog.ui.bbOK->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.chosen(), std::optional<QvLineDefaults>(c.chosen));
    }
}

// Both is left out of the table because it is the starting choice, and clicking it again keeps the
// styles.
TEST(LineOptions, EachOrientationEnablesTheStylesOfItsEnds) {
    const struct {
        const char* name;
        QRadioButton* (*button)(TfLineOpts&);
        bool start, end;
    } cases[] = {{"None leaves both disabled", [](TfLineOpts& d) { return d.ui.rgLineOrient0; }, false, false},
                 {"Start Point", [](TfLineOpts& d) { return d.ui.rgLineOrient1; }, true, false},
                 {"End Point", [](TfLineOpts& d) { return d.ui.rgLineOrient2; }, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfLineOpts dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        c.button(dialog)->click();
        EXPECT_EQ(dialog.ui.rgSpStyle->isEnabled(), c.start);
        EXPECT_EQ(dialog.ui.rgEPStyle->isEnabled(), c.end);
        // The enabled group is cleared too, which is why "Start Point without a style" gives {1,
        // 0, 0}.
        for (QRadioButton* style : {dialog.ui.rgSpStyle0, dialog.ui.rgSpStyle1, dialog.ui.rgEPStyle0, dialog.ui.rgEPStyle1})
            EXPECT_FALSE(style->isChecked());
    }
}

TEST(LineOptions, CancelGivesNoResult) {
    TfLineOpts dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Changing the orientation before Cancel shows that a pending change is dropped rather than
    // reported.
    dialog.ui.rgLineOrient0->click();
    dialog.ui.bbOK->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.chosen().has_value());
}
