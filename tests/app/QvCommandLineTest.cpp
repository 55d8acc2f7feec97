/*
 * Checks how QvCommandLine turns an argument list into lower-cased switch lines, debug, server and
 * batch flags, and a profile path to open. The table test feeds every Case row to a fresh
 * QvCommandLine, with SCOPED_TRACE naming the row that fails, and resolves the path against kHome
 * and kStart. The second test shows that TakeProfileToOpen removes one switch per call: first
 * "/p", then "/sf", then nothing. Paths from "/p" and "/xsl" are based on kHome, and plain file
 * arguments on kStart.
 */
#include "app/QvCommandLine.h"

#include <gtest/gtest.h>

namespace {

// Base for relative "/p" and "/xsl" values: "/p=Demo" becomes "/opt/quorvane/Demo.qvn", with
// ".qvn" added because no extension was given.
const QString kHome = QStringLiteral("/opt/quorvane/");
// Base for relative plain file arguments: "Profiles/ADT A01.qvn" becomes
// "/home/ana/work/Profiles/ADT A01.qvn".
const QString kStart = QStringLiteral("/home/ana/work/");

// One command line and everything it should produce; the flags default to false, so a row may stop
// after the last value it sets.
struct Case {
    const char* name;  // the fault the row catches
    QStringList arguments;
    QStringList lines;
    bool debug = false;
    bool server = false;
    bool batch = false;
    QString open;  // the worked-out profile path, empty for none
    // True when the request comes from the "/p" switch rather than from a plain file recorded as
    // "/sf".
    bool openWithP = false;
};

// A plain file argument is stored as "/sf=" plus the argument. When a row has both "/p" and a
// file, the "/p" path wins.
const Case kCases[] = {
    {"no arguments opens nothing", {}, {}, false, false, false, {}},
    {"an absolute path is a file, not a switch", {"/home/ana/adt.qvn"}, {"/sf=/home/ana/adt.qvn"}, false, false, false,
     "/home/ana/adt.qvn"},
    {"a relative file is taken from the start folder", {"Profiles/ADT A01.qvn"}, {"/sf=Profiles/ADT A01.qvn"}, false, false,
     false, "/home/ana/work/Profiles/ADT A01.qvn"},
    {"switch names are lower-cased, values keep their case", {"/D", "/P=Demo"}, {"/d", "/p=Demo"}, true, false, false,
     "/opt/quorvane/Demo.qvn", true},
    {"/d and /p with demo open demo.qvn from the home folder", {"/d", "/p=demo"}, {"/d", "/p=demo"}, true, false, false,
     "/opt/quorvane/demo.qvn", true},
    {"a /p value with an extension keeps it", {"/p=lab/adt.v25"}, {"/p=lab/adt.v25"}, false, false, false,
     "/opt/quorvane/lab/adt.v25", true},
    {"an absolute /p path without extension gets .qvn", {"/p=/srv/profiles/ADT"}, {"/p=/srv/profiles/ADT"}, false, false, false,
     "/srv/profiles/ADT.qvn", true},
    {"a folder with a point does not count as an extension", {"/p=v2.5/adt"}, {"/p=v2.5/adt"}, false, false, false,
     "/opt/quorvane/v2.5/adt.qvn", true},
    {"/p takes precedence over a file", {"/home/ana/a.qvn", "/p=b"}, {"/sf=/home/ana/a.qvn", "/p=b"}, false, false, false,
     "/opt/quorvane/b.qvn", true},
    {"the first of two files is opened", {"/tmp/a.qvn", "/tmp/b.qvn"}, {"/sf=/tmp/a.qvn", "/sf=/tmp/b.qvn"}, false, false,
     false, "/tmp/a.qvn"},
    {"/vs is server and batch mode", {"/vs"}, {"/vs"}, false, true, true, {}},
    {"/xp with a value is batch mode without /p", {"/xp=/tmp/out.xml"}, {"/xp=/tmp/out.xml"}, false, false, true, {}},
    {"/xp without a value is no batch mode", {"/xp"}, {"/xp"}, false, false, false, {}},
    {"/xp with an empty value is no batch mode", {"/xp="}, {"/xp="}, false, false, false, {}},
    {"a valued /d is not the debug switch", {"/d=1"}, {"/d=1"}, false, false, false, {}},
    {"an unknown switch-like argument is a file", {"/x"}, {"/sf=/x"}, false, false, false, "/x"},
    {"a plain /p opens nothing", {"/p"}, {"/p"}, false, false, false, {}},
    {"/SF is the file switch", {"/SF=/tmp/Adt.qvn"}, {"/sf=/tmp/Adt.qvn"}, false, false, false, "/tmp/Adt.qvn"},
};

}  // namespace

TEST(CommandLine, TableOfCommandLinesAndTheirEffects) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QvCommandLine line(c.arguments);
        EXPECT_EQ(line.lines(), c.lines);
        EXPECT_EQ(line.DebugLog(), c.debug);
        EXPECT_EQ(line.ServerMode(), c.server);
        EXPECT_EQ(line.BatchMode(), c.batch);
        const auto request = line.ProfileToOpen(kHome, kStart);
        // An empty open in a row means no request at all, so an unexpected request fails here
        // before the path is compared.
        ASSERT_EQ(request.has_value(), !c.open.isEmpty());
        if (!request)
            continue;
        EXPECT_EQ(request->path, c.open);
        EXPECT_EQ(request->source == QvProfileOpenRequest::Source::ProfileSwitch, c.openWithP);
        // "/p" opens with the command line's batch flag, "/sf" interactively.
        EXPECT_EQ(request->batch, c.openWithP && c.batch);
    }
}

// The first take returns "b" from "/p" with batch true, because "/xp" has a value. It deletes only
// "/p=b" and leaves "/xp" and "/xsl" readable. The second take returns the "/sf" file, and a third
// returns nothing.
TEST(CommandLine, TakingTheProfileRemovesOnlyItsSwitch) {
    QvCommandLine line({"/home/ana/a.qvn", "/p=b", "/xp=/tmp/out.xml", "/xsl=XSL Spec/x.xsl"});
    const auto first = line.TakeProfileToOpen(kHome, kStart);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, "/opt/quorvane/b.qvn");
    EXPECT_TRUE(first->batch);
    EXPECT_EQ(line.lines(), QStringList({"/sf=/home/ana/a.qvn", "/xp=/tmp/out.xml", "/xsl=XSL Spec/x.xsl"}));
    EXPECT_EQ(line.ExportPath(), "/tmp/out.xml");
    // A relative "/xsl" value, blank included, is joined to kHome.
    EXPECT_EQ(line.StylesheetPath(kHome), "/opt/quorvane/XSL Spec/x.xsl");
    const auto second = line.TakeProfileToOpen(kHome, kStart);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->path, "/home/ana/a.qvn");
    EXPECT_FALSE(line.TakeProfileToOpen(kHome, kStart));
}

// With no "/xsl" the path is empty; an absolute value is returned unchanged.
TEST(CommandLine, StylesheetPaths) {
    EXPECT_EQ(QvCommandLine(QStringList()).StylesheetPath(kHome), "");
    EXPECT_EQ(QvCommandLine({"/xsl=/srv/x.xsl"}).StylesheetPath(kHome), "/srv/x.xsl");
}
