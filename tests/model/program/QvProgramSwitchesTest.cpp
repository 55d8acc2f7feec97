/*
 * Checks how QvProgramSwitches turns "name=value" lines into boolean switches. Developer lines
 * match names without regard to case, and turn a switch on only for the exact value "T". A call
 * with any line at all sets Developer. Each call resets switches that its lines do not name.
 * Feature lines work the same way with "Y", and are also kept as given in HiddenSwitches. The
 * static SwitchOn lookup lets the first line for a name decide.
 */
#include "model/program/QvProgramSwitches.h"

#include <gtest/gtest.h>

TEST(ProgramSwitches, DeveloperSwitchesAreOnOnlyWithExactlyT) {
    QvProgramSwitches sw;
    // Both "t" and "TRUE" leave their switch off, so the value test is exact equality with "T",
    // not a case-free or prefix match.
    sw.ApplyDeveloperSwitches({"parsedebug=T", "NavSegTree=t", "UtilTabVisible=TRUE", "DOMTreeVisible=T"});
    EXPECT_TRUE(sw.ParseDebug);  // names without case
    EXPECT_FALSE(sw.NavSegTree);  // values with case
    EXPECT_FALSE(sw.UtilTabVisible);
    EXPECT_TRUE(sw.DOMTreeVisible);
    EXPECT_TRUE(sw.Developer);
}

TEST(ProgramSwitches, AnyLineSetsTheDeveloperFlagWhateverItsValue) {
    QvProgramSwitches sw;
    sw.ApplyDeveloperSwitches({"ParseDebug=F"});
    EXPECT_FALSE(sw.ParseDebug);
    EXPECT_TRUE(sw.Developer);
    // An empty list clears Developer, so the flag reflects only the latest call, not any earlier
    // one.
    sw.ApplyDeveloperSwitches({});
    EXPECT_FALSE(sw.Developer);
}

TEST(ProgramSwitches, ApplyingAgainClearsWhatTheSectionNoLongerHolds) {
    QvProgramSwitches sw;
    sw.ApplyDeveloperSwitches({"TestButtonVisible=T", "MissingLibWarning=T", "MGenNormTabVisible=T"});
    EXPECT_TRUE(sw.TestButtonVisible && sw.MissingLibWarning && sw.MGenNormTabVisible);
    // This call names only NavSegTree, and the three switches turned on above go back off.
    sw.ApplyDeveloperSwitches({"NavSegTree=T"});
    EXPECT_FALSE(sw.TestButtonVisible || sw.MissingLibWarning || sw.MGenNormTabVisible);
    EXPECT_TRUE(sw.NavSegTree);
}

TEST(ProgramSwitches, FeatureSwitchesAreOnOnlyWithExactlyYAndTheLinesAreKept) {
    QvProgramSwitches sw;
    // Only exact "Y" turns a switch on: "y", "N" and "YES" stay off, so four of these seven lines
    // count.
    const QStringList lines{"HAPICodeGen=Y", "allowcompdtchange=Y", "REPVALIDDEBUG=y", "ALLOWREGIDCHANGE=N",
                            "MINSTPROF=Y",   "VALSERVMULTICX=YES", "MINSTEXT=Y"};
    sw.ApplyFeatureSwitches(lines);
    EXPECT_TRUE(sw.HAPICodeGen);
    EXPECT_TRUE(sw.AllowCompDTChange);
    EXPECT_FALSE(sw.RepValidDebug);
    EXPECT_FALSE(sw.AllowRegIdChange);
    EXPECT_TRUE(sw.MInstProf);
    EXPECT_FALSE(sw.ValServMultiCx);
    EXPECT_TRUE(sw.MInstExt);
    // HiddenSwitches holds the input unchanged and in order, including the lines whose value
    // turned nothing on.
    EXPECT_EQ(sw.HiddenSwitches, lines);
}

TEST(ProgramSwitches, TheFirstLineOfANameWins) {
    // With a duplicated name only the first line is compared, so the later conflicting line never
    // changes the answer.
    EXPECT_TRUE(QvProgramSwitches::SwitchOn({"HAPICodeGen=Y", "HAPICodeGen=N"}, "HAPICodeGen", "Y"));
    EXPECT_FALSE(QvProgramSwitches::SwitchOn({"HAPICodeGen=N", "HAPICodeGen=Y"}, "HAPICodeGen", "Y"));
    EXPECT_FALSE(QvProgramSwitches::SwitchOn({}, "HAPICodeGen", ""));  // a missing name is off, even for an empty value
}
