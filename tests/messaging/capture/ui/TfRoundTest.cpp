// "QVN Round Off": what OK takes as RoundOffTo, what it refuses, and the form storage "fRound\".

#include "messaging/capture/ui/TfRound.h"

#include "model/element/TMsgStats.h"
#include "platform/QvIniFile.h"
#include "tests/QvEngineFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TfRoundTest : public ::testing::Test, protected QvEngineFixture {
protected:
    // Holds the ini file written by the dialog. It is removed when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(TfRoundTest, OkTakesIntegersOfZeroOrMore) {
    struct Case {
        const char* fault;
        QString text;
        bool taken;
        int roundOff;
    };
    // Each fault text names what would be wrong if that case failed. Refused cases expect
    // RoundOffTo to keep the 7 set before each pass.
    const Case cases[] = {
        {"the default refused", "10", true, 10},
        {"0 (no round off) refused", "0", true, 0},
        {"blanks around a number refused", " 25 ", true, 25},
        {"a negative value taken", "-5", false, 7},
        {"a fraction taken", "2.5", false, 7},
        {"a word taken", "ten", false, 7},
        {"an empty box taken", "", false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        // RoundOffTo is reset on each pass so refused input shows up as an unchanged 7. The edit
        // box still starts at "10", not at the header's value.
        header.RoundOffTo = 7;
        TfRound round;
        round.Header = &header;
        EXPECT_EQ(round.ui.leRO->text(), "10");
        round.show();
        // Surrounding blanks are accepted: " 25 " gives 25. Signs, fractions, words and an empty
        // box are refused with one message and one beep, and the dialog stays open.
        round.ui.leRO->setText(c.text);
        QTest::mouseClick(round.ui.bbOK, Qt::LeftButton);
        EXPECT_EQ(header.RoundOffTo, c.roundOff);
        EXPECT_EQ(round.isVisible(), !c.taken);
        EXPECT_EQ(round.result() == QDialog::Accepted, c.taken);
        EXPECT_EQ(prompter.messages(),
                  c.taken ? QStringList() : QStringList{"A positive integer value of 0 or greater is required"});
        EXPECT_EQ(prompter.beeps(), c.taken ? 0 : 1);
    }
}

TEST_F(TfRoundTest, CancelKeepsTheRoundOffAndSizeGoesToTheIniFile) {
    QvIniFile ini(dir.filePath("QVN.ini"));
    header.RoundOffTo = 3;
    {
        TfRound round;
        round.Header = &header;
        round.Ini = &ini;
        EXPECT_EQ(round.windowTitle(), "QVN Round Off");
        round.show();
        round.resize(333, 222);
        QTest::mouseClick(round.ui.bbCancel, Qt::LeftButton);
    }
    EXPECT_EQ(header.RoundOffTo, 3);
    QvIniFile reread(dir.filePath("QVN.ini"));
    EXPECT_EQ(reread.readInteger("fRound", "Width", 0), 333);
    EXPECT_EQ(reread.readInteger("fRound", "WindowState", -1), 0);
    // A new dialog on the same ini restores the stored width of 333.
    TfRound again;
    again.Ini = &reread;
    again.show();
    EXPECT_EQ(again.width(), 333);
}

}  // namespace
