/*
 * Checks that QvNoteAccessor maps each note name, compared without regard to case, onto its own
 * property of an element or its own field of a header. Writing stores the comma text as given, and
 * loading splits it into lines. Regex goes through the element's value source, where a stored ""
 * counts as empty. A missing or read-only note beeps and names the note. QvMessageNotes::install
 * supplies the builders for the derived MessageNote and is reset to null at the end. The
 * QvEraseNotes cases set one choice and check that run clears those notes on every element of the
 * tree and the matching header field, leaving the rest untouched.
 */
#include "model/element/QvNoteAccessor.h"

#include "model/element/QvEraseNotes.h"
#include "model/element/QvMessageNotes.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"
#include "tests/model/element/ProfileTree.h"

#include <gtest/gtest.h>

namespace {

// The engine's builder is not linked here; a stand-in shows that the message note is derived.
QStringList fakeElementNote(TMsgElement& element, const TMsgStats*) { return {element.Name() + QStringLiteral(" note")}; }
// Gives the header's MessageNote as its SpecName plus " note"; with SpecName ADT the expected line
// is "ADT note".
QStringList fakeHeaderNote(TMsgStats& header) { return {header.SpecName + QStringLiteral(" note")}; }

}  // namespace

TEST(QvNoteAccessor, EveryElementNoteReachesItsOwnProperty) {
    struct Case {
        const char* name;
        QString (*stored)(const TMEField&);
    } cases[] = {
        {"HL7Usage", [](const TMEField& e) { return e.HL7Usage(); }},
        {"UsageNote", [](const TMEField& e) { return e.UsageNote(); }},
        {"Predicate", [](const TMEField& e) { return e.Predicate(); }},
        {"DesignNote", [](const TMEField& e) { return e.DesignNote(); }},
        {"OtherNote", [](const TMEField& e) { return e.OtherNote(); }},
        {"ReviewNote", [](const TMEField& e) { return e.ReviewNote(); }},
        {"LongDescription", [](const TMEField& e) { return e.LongDescription(); }},
        {"IntRevNote", [](const TMEField& e) { return e.IntRevNote(); }},
        {"DocLink", [](const TMEField& e) { return e.DocLink(); }},
        {"reviewnote", [](const TMEField& e) { return e.ReviewNote(); }},  // names compare without case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileTree p;
        TMEField* f = p.add(nullptr, "PID.3", meFld, meRequired, 3, false, true);
        // Built with an element and no header, so the element's notes are the ones written.
        QvNoteAccessor notes(f, nullptr);
        const QString name = QString::fromLatin1(c.name);
        // write stores the comma text unchanged. loadLines then splits it into two lines and drops
        // the quotes around "second line".
        ASSERT_TRUE(notes.write(name, QStringLiteral("first,\"second line\"")));
        EXPECT_EQ(c.stored(*f), QStringLiteral("first,\"second line\""));
        QStringList lines;
        ASSERT_TRUE(notes.loadLines(name, lines));
        EXPECT_EQ(lines, (QStringList{"first", "second line"}));
        EXPECT_FALSE(notes.isEmpty(name));
    }
}

TEST(QvNoteAccessor, EveryHeaderNoteReachesItsOwnField) {
    struct Case {
        const char* name;
        QString TMsgStats::*field;
    } cases[] = {
        {"ImplementationNote", &TMsgStats::ImplementationNote}, {"ReviewNote", &TMsgStats::ReviewNote},
        {"LocalUsage", &TMsgStats::LocalUsage},                 {"DesignNote", &TMsgStats::DesignNote},
        {"OtherNote", &TMsgStats::OtherNote},                   {"IntRevNote", &TMsgStats::IntRevNote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMsgStats header;
        // Built with a header and no element, so the names reach the header's fields.
        QvNoteAccessor notes(nullptr, &header);
        ASSERT_TRUE(notes.write(QString::fromLatin1(c.name), QStringLiteral("a,b")));
        EXPECT_EQ(header.*c.field, QStringLiteral("a,b"));
        QString back;
        ASSERT_TRUE(notes.read(QString::fromLatin1(c.name), back));
        EXPECT_EQ(back, QStringLiteral("a,b"));
    }
}

TEST(QvNoteAccessor, RegexGoesThroughTheValueSourceAndTwoQuotesCountAsEmpty) {
    ProfileTree p;
    TMEField* f = p.add(nullptr, "PID.3", meFld, meRequired, 3, false, true);
    QvNoteAccessor notes(f, nullptr);
    // Regex written as comma text is stored in the value source with its lines joined by CRLF.
    ASSERT_TRUE(notes.write(QStringLiteral("Regex"), QStringLiteral("[0-9]+,[A-Z]")));
    EXPECT_EQ(f->ValueSource().VSRegExp(), QStringLiteral("[0-9]+\r\n[A-Z]"));
    EXPECT_FALSE(notes.isEmpty(QStringLiteral("Regex")));
    // Once the stored regex is emptied, read returns '""' and isEmpty reports the Regex note as
    // empty.
    f->ValueSource().SetVSRegExpDirect(QString());
    QString text;
    ASSERT_TRUE(notes.read(QStringLiteral("Regex"), text));
    EXPECT_EQ(text, QStringLiteral("\"\""));  // the comma text of one empty line
    EXPECT_TRUE(notes.isEmpty(QStringLiteral("Regex")));
    // Two quotes only count as empty for Regex.
    f->SetDesignNote(QStringLiteral("\"\""));
    EXPECT_FALSE(notes.isEmpty(QStringLiteral("DesignNote")));
}

TEST(QvNoteAccessor, MissingAndReadOnlyNotesBeepAndNameTheNote) {
    QvMessageNotes::install(fakeElementNote, fakeHeaderNote);
    TMsgElement plain;  // a segment: no value source, so no Regex
    plain.SetName(QStringLiteral("PID"));
    TMsgStats header;
    header.SpecName = QStringLiteral("ADT");
    struct Case {
        const char* label;
        TMsgElement* element;
        const char* name;
        bool loads;
        const char* loadMessage;
        const char* recordMessage;
    } cases[] = {
        {"unknown name", &plain, "Bogus", false, "Unable to retreive BogusNote", "Unable to record Bogus Note"},
        {"Regex on a segment", &plain, "Regex", false, "Unable to retreive RegexNote", "Unable to record Regex Note"},
        {"element message note is derived", &plain, "MessageNote", true, "", "Unable to record MessageNote Note"},
        {"header has no HL7Usage", nullptr, "HL7Usage", false, "Unable to retreive HL7UsageNote",
         "Unable to record HL7Usage Note"},
        {"header message note is derived", nullptr, "MessageNote", true, "", "Unable to record MessageNote Note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QvRecordingPrompter prompter;
        // Each case gets a fresh prompter, so the messages and beeps counted belong to that case
        // alone.
        QvPrompterScope scope(&prompter);
        // With a null element the header is the target; otherwise the element is.
        QvNoteAccessor notes(c.element, &header);
        // "kept" shows that a failed load leaves the caller's list untouched.
        QStringList lines{"kept"};
        EXPECT_EQ(notes.loadLines(QString::fromLatin1(c.name), lines), c.loads);
        if (c.loads)
            EXPECT_EQ(lines, QStringList{c.element ? QStringLiteral("PID note") : QStringLiteral("ADT note")});
        else
            EXPECT_EQ(lines, QStringList{"kept"});
        // record fails in every case, including MessageNote, which can be loaded because it is
        // derived but cannot be recorded.
        EXPECT_FALSE(notes.record(QString::fromLatin1(c.name), QStringLiteral("x")));
        QStringList expected;
        if (*c.loadMessage)
            expected << QString::fromLatin1(c.loadMessage);
        expected << QString::fromLatin1(c.recordMessage);
        EXPECT_EQ(prompter.messages(), expected);
        // Each message comes with exactly one beep.
        EXPECT_EQ(prompter.beeps(), expected.size());
    }
    // Cleared so later tests see no builders installed.
    QvMessageNotes::install(nullptr, nullptr);
}

TEST(QvEraseNotes, ReviewClearsEveryElementAndTheHeader) {
    ProfileTree p;
    TMEField* seg = p.add(nullptr, "PID", meSeg, meRequired);
    TMEField* f3 = p.add(seg->TreeNode(), "PID.3", meFld, meRequired, 3, false, true);
    TMEField* f5 = p.add(seg->TreeNode(), "PID.5", meFld, meRequired, 5, false, true);
    for (TMEField* e : {seg, f3, f5}) {
        e->SetReviewNote(QStringLiteral("check ") + e->Name());
        e->SetUsageNote(QStringLiteral("kept"));
    }
    TMsgStats header;
    header.ReviewNote = QStringLiteral("profile review");
    header.ImplementationNote = QStringLiteral("kept");
    QvEraseNotes erase;
    erase.review = true;
    // run walks every node of the tree and also clears the header's review note. The usage and
    // implementation notes, not chosen, keep their text.
    erase.run(p.tree, &header);
    for (TMEField* e : {seg, f3, f5}) {
        SCOPED_TRACE(e->Name().toStdString());
        EXPECT_EQ(e->ReviewNote(), QString());
        EXPECT_EQ(e->UsageNote(), QStringLiteral("kept"));
    }
    EXPECT_EQ(header.ReviewNote, QString());
    EXPECT_EQ(header.ImplementationNote, QStringLiteral("kept"));
}

TEST(QvEraseNotes, EachChoiceClearsItsOwnNotes) {
    struct Case {
        const char* label;
        bool QvEraseNotes::*choice;
        QString (*left)(const TMEField&);
        QString TMsgStats::*headerField;  // null: the header keeps all
    } cases[] = {
        {"Implementation", &QvEraseNotes::implementation, [](const TMEField& e) { return e.UsageNote(); },
         &TMsgStats::ImplementationNote},
        {"HL7/Local", &QvEraseNotes::localDefinition, [](const TMEField& e) { return e.HL7Usage(); }, nullptr},
        {"Predicate", &QvEraseNotes::predicate, [](const TMEField& e) { return e.Predicate(); }, nullptr},
        {"Internal Review", &QvEraseNotes::internalReview, [](const TMEField& e) { return e.IntRevNote(); },
         &TMsgStats::IntRevNote},
        {"Reference", &QvEraseNotes::reference, [](const TMEField& e) { return e.Reference(); }, nullptr},
        {"Example Value", &QvEraseNotes::example, [](const TMEField& e) { return e.ValueSource().VSExample(); },
         nullptr},
        {"Regex", &QvEraseNotes::regex, [](const TMEField& e) { return e.ValueSource().VSRegExp(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProfileTree p;
        TMEField* f = p.add(nullptr, "PID.3", meFld, meRequired, 3, false, true);
        f->SetUsageNote(QStringLiteral("n"));
        f->SetHL7Usage(QStringLiteral("n"));
        f->SetPredicate(QStringLiteral("n"));
        f->SetIntRevNote(QStringLiteral("n"));
        f->SetReference(QStringLiteral("n"));
        // Over the overflow limit: the setter must not leave the overflow marker behind.
        f->ValueSource().SetVSExample(QString(200, u'x'));
        f->ValueSource().SetVSRegExp(QStringLiteral("n"));
        TMsgStats header;
        // LocalUsage stays "h" in every case, even for the HL7/Local choice, which clears only the
        // element's HL7Usage.
        header.ImplementationNote = header.IntRevNote = header.LocalUsage = QStringLiteral("h");
        QvEraseNotes erase;
        // Sets only the one choice named by the member pointer; every other choice stays false.
        erase.*c.choice = true;
        erase.run(p.tree, &header);
        EXPECT_EQ(c.left(*f), QString());
        // Clearing the example also empties the value source's overflow text.
        if (erase.example) {
            EXPECT_TRUE(f->ValueSource().VSOflowExample.isEmpty());
        }
        EXPECT_EQ(header.LocalUsage, QStringLiteral("h"));
        if (c.headerField) {
            EXPECT_EQ(header.*c.headerField, QString());
        }
    }
}
