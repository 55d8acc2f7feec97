// The tray state on a recording tray double: a mode's picture and the program's name on the icon,
// the mode's menu on the icon's context request, leaving only the mode asked for, and removing.
#include "platform/widgets/QvTrayState.h"

#include "tests/QvRecordingTrayIcon.h"

#include <QApplication>
#include <QColor>
#include <QMenu>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

class QvTrayStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Six pictures that differ: a wrong index shows the wrong one.
        QList<QIcon> pictures;
        for (int i = 0; i < 6; ++i) {
            QPixmap picture(16, 16);
            picture.fill(QColor::fromHsv(i * 60, 255, 255));
            pictures << QIcon(picture);
        }
        tray.setPictures(pictures);
        tray.makeIcon = [this](QObject* parent) { return icon = new QvRecordingTrayIcon(desktopHasTray, parent); };
    }

    QvTrayState tray;
    QvRecordingTrayIcon* icon = nullptr;
    bool desktopHasTray = true;
};

TEST_F(QvTrayStateTest, EnteringShowsTheModesPictureAndLeavingEndsOnlyThatMode) {
    QMenu menu;
    tray.enter(2, &menu);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->icon().cacheKey(), tray.pictures().at(5).cacheKey());
    EXPECT_EQ(icon->toolTip(), QApplication::applicationDisplayName());
    EXPECT_EQ(tray.mode(), 2);
    EXPECT_TRUE(tray.active());

    tray.leave(1);
    EXPECT_EQ(tray.mode(), 2) << "another mode's end leaves this one";
    tray.leave(2);
    EXPECT_EQ(tray.mode(), 0);
    EXPECT_TRUE(tray.active());
    EXPECT_TRUE(icon->isVisible()) << "the icon stays until removed";

    tray.setPicture(3);
    EXPECT_EQ(icon->icon().cacheKey(), tray.pictures().at(3).cacheKey());
    tray.remove();
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FALSE(tray.active());
    EXPECT_EQ(tray.mode(), 0);
}

TEST_F(QvTrayStateTest, TheContextRequestShowsTheModesMenu) {
    QMenu menu;
    menu.addAction(QStringLiteral("Restore"));
    tray.enter(1, &menu);
    Q_EMIT icon->contextRequested();
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(QvTrayStateTest, NoIconIsMadeForAPictureAndTheDesktopSaysWhetherThereIsATray) {
    tray.setPicture(2);
    EXPECT_EQ(tray.icon(), nullptr);
    desktopHasTray = false;
    EXPECT_FALSE(tray.available());
    EXPECT_EQ(tray.icon(), icon);
}

}  // namespace
