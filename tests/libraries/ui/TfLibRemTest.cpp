// The library reminder driven through its widgets: when it shows its message, how it switches
// itself off, its font.
#include "libraries/ui/TfLibRem.h"

#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvFormFont.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each row uses a new dialog. An empty message leaves the memo hidden and a non-empty one shows
// it, while the memo text always equals the message.
TEST(TfLibRem, HidesTheMemoWithoutAMessage) {
    TQVNSettings settings;
    const struct {
        const char* message;
        bool memoShown;
    } rows[] = {{"", false}, {"Captured Message does not indicate HL7 Version", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.message);
        TfLibRem dialog(&settings);
        dialog.setMessage(QString::fromUtf8(r.message));
        dialog.show();
        EXPECT_EQ(dialog.ui.memMsg->isVisible(), r.memoShown);
        EXPECT_EQ(dialog.ui.memMsg->toPlainText(), QString::fromUtf8(r.message));
    }
}

TEST(TfLibRem, OkWithTheCheckSwitchesTheReminderOff) {
    TQVNSettings settings;
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        // The setting is reset to true before each pass, so the check shows what OK does:
        // unchecked keeps the reminder on, checked turns it off. The dialog closes in both cases.
        settings.ShowLibReminder = true;
        TfLibRem dialog(&settings);
        dialog.show();
        dialog.ui.ckNoSHow->setChecked(checked);
        QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
        EXPECT_EQ(settings.ShowLibReminder, !checked);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(TfLibRem, TakesTheProgramFont) {
    TQVNSettings settings;
    QStringList applied;
    // The applier is swapped for one that records form names, so building the dialog alone shows
    // that the font is applied to fLibRem. It is reset before the check so that later tests do not
    // record.
    QvFormFont::setApplier([&applied](QWidget* form) { applied << form->objectName(); });
    { TfLibRem dialog(&settings); }
    QvFormFont::setApplier({});
    EXPECT_EQ(applied, QStringList{"fLibRem"});
}

}  // namespace
