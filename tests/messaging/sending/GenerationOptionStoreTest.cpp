// The generation options read from and written to "QVN.ini": the nine switches of
// "fMsgGenOpt\MGBO_Items" and the values of "fMsgGenOpt\vLOpts_Strings".

#include "messaging/sending/GenerationOptionStore.h"

#include "platform/QvIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the bytes exactly as given, replacing any earlier contents. ASSERT_TRUE inside a void
// helper returns only from the helper, so a failed open still lets the calling test go on with no
// file written.
void writeIni(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// One parameter case: the ini text, and the switch bits it should load as; name becomes the test's
// suffix.
struct BitsCase {
    const char* name;
    QByteArray ini;
    quint16 bits;
};

class GenerationOptionBitsTest : public ::testing::TestWithParam<BitsCase> {};

// Each case writes its text to its own QVN.ini in a fresh temporary folder, so no case reads
// another's file.
TEST_P(GenerationOptionBitsTest, ReadsTheSwitches) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/QVN.ini");
    writeIni(path, GetParam().ini);
    QvIniFile ini(path);
    EXPECT_EQ(LoadGenerationOptionBits(ini), GetParam().bits);
}

// A file with no MGBO_Items section gives 511, all nine low bits, while an empty section gives 0,
// so a missing section and an empty one are told apart. "Use Value Sets=Y" alone gives bit 5 (32).
// In the third case 128 is the single bit left set by those lines.
INSTANTIATE_TEST_SUITE_P(
    Sections, GenerationOptionBitsTest,
    ::testing::Values(
        BitsCase{"NoSectionGivesAllNine", "[Other]\r\nUse Value Sets=N\r\n", 511},
        BitsCase{"OnlyUseValueSetsYesGives32", "[fMsgGenOpt\\MGBO_Items]\r\nUse Value Sets=Y\r\n", 32},
        // A line of another name, and a "y" that is not the stored "Y", set nothing.
        BitsCase{"UnknownNamesAndOtherTextsSetNothing",
                 "[fMsgGenOpt\\MGBO_Items]\r\nUse Values=Y\r\nFixed Values from Profile=y\r\n"
                 "Calculate Set ID values=Y\r\nTable Values from Library=N\r\n",
                 128},
        BitsCase{"EmptySectionGivesNone", "[fMsgGenOpt\\MGBO_Items]\r\n", 0}),
    [](const ::testing::TestParamInfo<BitsCase>& info) { return std::string(info.param.name); });

// When the file cannot be read, the bits fall back to the second argument, or to 31 (bits 0 to 4)
// when it is left out. That is not the 511 of a readable file that lacks the section. The values
// fall back to DefaultValues.
TEST(GenerationOptionStoreTest, AnUnreadableFileGivesTheCallersFallback) {
    QTemporaryDir dir;
    // A folder where the file should be: it exists but cannot be read as a file.
    const QString path = dir.path() + QStringLiteral("/QVN.ini");
    // mkpath makes a directory at the very path the ini file would have.
    ASSERT_TRUE(QDir().mkpath(path));
    QvIniFile ini(path);
    EXPECT_EQ(LoadGenerationOptionBits(ini), 31);
    EXPECT_EQ(LoadGenerationOptionBits(ini, 63), 63);
    EXPECT_EQ(LoadGenerationOptionValues(ini), QvGenerationOptions::DefaultValues());
}

// Count=3 makes three Item lines read. A known name replaces the default entry in its own place:
// Repetition Maximum at index 0, Default Values Repository at index 2. The other defaults keep
// their order, and the unknown "Extra=7" is appended after them.
TEST(GenerationOptionStoreTest, ValuesOverTheDefaultsAndUnknownNamesAdded) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/QVN.ini");
    writeIni(path,
             "[fMsgGenOpt\\vLOpts_Strings]\r\nCount=3\r\nItem0=Repetition Maximum=3\r\n"
             "Item1=Default Values Repository=base.mvr\r\nItem2=Extra=7\r\n");
    QvIniFile ini(path);
    EXPECT_EQ(LoadGenerationOptionValues(ini),
              (QStringList{"Repetition Maximum=3", "Odds/100 of No value=50", "Default Values Repository=base.mvr",
                           "Lag time(sec) between messages sent from file=10", "Extra=7"}));
}

// Each switch is stored as "Y" or "N": 32 turns on Use Value Sets and leaves Fixed Values from
// Profile off. A second QvIniFile on the same path then reads back 33 and the changed value list.
TEST(GenerationOptionStoreTest, WhatIsSavedReadsBack) {
    QTemporaryDir dir;
    QvIniFile ini(dir.path() + QStringLiteral("/QVN.ini"));
    QStringList values = QvGenerationOptions::DefaultValues();
    values[1] = QStringLiteral("Odds/100 of No value=20");
    QvGenerationOptionStore::saveOptions(ini, 32 | 1, values);
    EXPECT_EQ(ini.readString(QvGenerationOptionStore::kBitsSection, QStringLiteral("Use Value Sets")), "Y");
    EXPECT_EQ(ini.readString(QvGenerationOptionStore::kBitsSection, QStringLiteral("Fixed Values from Profile")), "N");
    QvIniFile again(ini.path());
    EXPECT_EQ(LoadGenerationOptionBits(again), 33);
    EXPECT_EQ(LoadGenerationOptionValues(again), values);
}

}  // namespace
