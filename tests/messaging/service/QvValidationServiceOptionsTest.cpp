/*
 * Checks QvValidationServiceOptions::read over an ini file, both with nothing stored and with
 * values stored in the fValServ section under the window's control keys.
 */
#include "messaging/service/QvValidationServiceOptions.h"

#include "platform/QvIniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(QvValidationServiceOptions, DefaultsWithoutStoredValues) {
    // The ini path lies in a fresh temporary folder and is never written, so every option must
    // take its default.
    QTemporaryDir dir;
    QvIniFile ini(dir.filePath("QVN.ini"));
    const QvValidationServiceOptions options = QvValidationServiceOptions::read(ini);
    EXPECT_TRUE(options.AckReturn);
    EXPECT_TRUE(options.SaveSessionFiles);
    EXPECT_FALSE(options.NoValidation);
    EXPECT_FALSE(options.SaveDiscrete);
    EXPECT_FALSE(options.Er7WellFormed);
    EXPECT_FALSE(options.MultiConnect);
    EXPECT_FALSE(options.UseAppAck);
    EXPECT_FALSE(options.ForceAccept);
    EXPECT_EQ(options.ReceiveTimeoutSec, 30);
    EXPECT_EQ(options.AckTimeoutSec, 30);
    EXPECT_EQ(options.IdleLimitSec, 60);
    EXPECT_EQ(options.MaxSeparators, 1'000'000);
}

TEST(QvValidationServiceOptions, StoredValuesOfTheWindowsFormStorage) {
    QTemporaryDir dir;
    QvIniFile ini(dir.filePath("QVN.ini"));
    ini.writeString("fValServ", "ckACK.Checked", "FALSE");
    ini.writeString("fValServ", "ckNoVal.Checked", "TRUE");
    ini.writeString("fValServ", "ckSF.Checked", "FALSE");
    ini.writeString("fValServ", "ckDiscMsg.Checked", "TRUE");
    ini.writeString("fValServ", "ckER7WF.Checked", "TRUE");
    // Y is written here and MultiConnect is read as true from it.
    ini.writeString("fValServ", "ckmulti.Checked", "Y");
    ini.writeString("fValServ", "seRTO.Value", "5");
    // A value that is not a number leaves AckTimeoutSec at its default of 30.
    ini.writeString("fValServ", "sePTACKTO.Value", "seven");  // no number: the default stays
    ini.writeString("fValServ", "IdleLimit", "2");
    ini.writeString("fValServ", "MaxSeparators", "500");
    // Never stored by the window: a value planted in the file is not taken.
    ini.writeString("fValServ", "ckAppAck.Checked", "TRUE");
    // ckAppAck and ckSimpVal are written as TRUE, yet UseAppAck and ForceAccept stay false.
    ini.writeString("fValServ", "ckSimpVal.Checked", "TRUE");
    const QvValidationServiceOptions options = QvValidationServiceOptions::read(ini);
    EXPECT_FALSE(options.AckReturn);
    EXPECT_TRUE(options.NoValidation);
    EXPECT_FALSE(options.SaveSessionFiles);
    EXPECT_TRUE(options.SaveDiscrete);
    EXPECT_TRUE(options.Er7WellFormed);
    EXPECT_TRUE(options.MultiConnect);
    EXPECT_EQ(options.ReceiveTimeoutSec, 5);
    EXPECT_EQ(options.AckTimeoutSec, 30);
    EXPECT_EQ(options.IdleLimitSec, 2);
    EXPECT_EQ(options.MaxSeparators, 500);
    EXPECT_FALSE(options.UseAppAck);
    EXPECT_FALSE(options.ForceAccept);
}
