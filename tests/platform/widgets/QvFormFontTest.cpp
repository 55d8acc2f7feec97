// The program's window font: the scale a screen asks for, and a window and its children taking the font.
#include "platform/widgets/QvFormFont.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

TEST(QvFormFont, FormScaleFollowsTheScreen) {
    struct Case {
        const char* name;
        bool scaleForm;
        QSize screen, window;
        int fontSize;
        bool scale;
        int expectedFont;
        QSize expectedSize;
    };
    const Case cases[] = {
        {"scaling off changes only the font", false, {1920, 1080}, {800, 600}, 9, false, 9, {800, 600}},
        {"the design width changes nothing", true, {1024, 768}, {800, 600}, 9, false, 9, {800, 600}},
        {"a wider screen grows font and window", true, {1280, 1024}, {800, 600}, 8, true, 11, {1066, 800}},
        // Both sides follow the screen height, so the window keeps its proportions.
        {"a smaller screen shrinks them", true, {800, 600}, {1024, 720}, 10, true, 9, {800, 562}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QvFormScale s = QvWindows::computeFormScale(c.scaleForm, c.screen, c.window, c.fontSize);
        EXPECT_EQ(s.scale, c.scale);
        EXPECT_EQ(s.fontSize, c.expectedFont);
        EXPECT_EQ(s.size, c.expectedSize);
    }
}

TEST(QvFormFont, ApplyFormFontGivesTheFontAndChildrenTakeIt) {
    QWidget form;
    auto* label = new QLabel("x", &form);
    label->setFont(QFont("DejaVu Serif", 20));
    ApplyFormFont(&form, "DejaVu Sans", 11, false);
    EXPECT_EQ(form.font().pointSize(), 11);
    EXPECT_EQ(form.font().family(), "DejaVu Sans");
    EXPECT_EQ(label->font().pointSize(), 20);  // without scaling the children keep their own
    form.resize(1024, 768);
    ApplyFormFont(&form, "DejaVu Sans", 11, true);  // scaling: the offscreen screen is not 1024 wide
    EXPECT_NE(form.font().pointSize(), 11);
    EXPECT_EQ(label->font().pointSize(), form.font().pointSize());
    EXPECT_FALSE(label->testAttribute(Qt::WA_SetFont));
}
