// The usage extension list: activation, moves, the refusals and what OK writes.
#include "editor/QvUsageExtModel.h"

#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"

#include <gtest/gtest.h>

namespace {

using List = QvUsageExtModel::List;
// The extension list as activate takes it: comma-separated quoted "code=text" entries, here the
// codes X and Y in that order.
const QString kExtensions = QStringLiteral("\"X=Local\",\"Y=Site\"");

// Flattens entries to their display texts, so a whole list compares in one expectation.
QStringList texts(const std::vector<QvUsageExtModel::Entry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << e.text();
    return out;
}

// Finds the position of the entry with the given code in one of the model's lists, or -1 when it
// is absent. Tests pass the result to add and remove as an index.
int indexOf(const QvUsageExtModel& model, List which, const QString& code) {
    const auto& entries = model.list(which);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].code == code)
            return int(i);
    return -1;
}

// Each test gets a fresh model and an empty working list. header and working are what commit
// writes into.
class QvUsageExtModelTest : public ::testing::Test {
protected:
    QvRecordingPrompter prompter;
    // Installs the recording prompter for the fixture's lifetime, so the model's beeps and
    // messages are captured. Being declared after the prompter, it is destroyed before it.
    QvPrompterScope scope{&prompter};
    QvUsageExtModel model;
    TMsgStats header;
    QvUsageList working;
};

// Activating over an empty working list puts Not Supported alone in the working set and leaves
// five codes in the standard list. The extended list comes from kExtensions in order.
TEST_F(QvUsageExtModelTest, ActivationMovesNotSupportedIntoTheWorkingSet) {
    model.activate(kExtensions, working);
    EXPECT_EQ(texts(model.list(List::Working)), QStringList{QStringLiteral("NS=Not Supported")});
    EXPECT_EQ(indexOf(model, List::Standard, QStringLiteral("NS")), -1);
    EXPECT_EQ(model.list(List::Standard).size(), 5u);
    EXPECT_EQ(texts(model.list(List::Extended)), (QStringList{QStringLiteral("X=Local"), QStringLiteral("Y=Site")}));
}

// Index 0 is Not Supported, the only working entry. Removing it fails with exactly one beep and
// one message, and the set is unchanged.
TEST_F(QvUsageExtModelTest, RemovingNotSupportedIsRefused) {
    model.activate(kExtensions, working);
    EXPECT_FALSE(model.remove(0));
    EXPECT_EQ(texts(model.list(List::Working)), QStringList{QStringLiteral("NS=Not Supported")});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("\"Not Supported\" cannot be removed from extension list")});
}

// OK writes the working set, NS, R and X, to WorkUsageSet and the extended codes alone to
// UsageExt. The working list then holds four entries, with U=Unknown flagged last. Reopening over
// that list shows the three chosen codes without Unknown, and R and X are gone from their source
// lists.
TEST_F(QvUsageExtModelTest, OkWritesTheSetsAndReopeningShowsThemWithoutUnknown) {
    model.activate(kExtensions, working);
    model.add(List::Standard, indexOf(model, List::Standard, QStringLiteral("R")));
    model.add(List::Extended, indexOf(model, List::Extended, QStringLiteral("X")));
    ASSERT_TRUE(model.commit(header, working));
    EXPECT_EQ(header.WorkUsageSet, QStringLiteral("\"NS=Not Supported\",\"R=Required\",\"X=Local\""));
    EXPECT_EQ(header.UsageExt, QStringLiteral("\"X=Local\""));
    ASSERT_EQ(working.size(), 4u);
    EXPECT_EQ(working.back().Object->GetCodeNameText(), QStringLiteral("U=Unknown"));
    EXPECT_TRUE(working.back().Object->Flag);
    EXPECT_TRUE(prompter.messages().isEmpty());

    QvUsageExtModel reopened;
    reopened.activate(kExtensions, working);
    EXPECT_EQ(texts(reopened.list(List::Working)),
              (QStringList{QStringLiteral("NS=Not Supported"), QStringLiteral("R=Required"), QStringLiteral("X=Local")}));
    EXPECT_EQ(indexOf(reopened, List::Standard, QStringLiteral("R")), -1);
    EXPECT_EQ(texts(reopened.list(List::Extended)), QStringList{QStringLiteral("Y=Site")});
}

// useAll(Extended) moves X and Y into the working set, and removing Y returns it to the extended
// list. useAll(Standard) then adds the five standard codes, so NS, X and five make 7.
TEST_F(QvUsageExtModelTest, RemoveMovesBackAndUseAllMovesAList) {
    model.activate(kExtensions, working);
    model.useAll(List::Extended);
    EXPECT_TRUE(model.list(List::Extended).empty());
    EXPECT_TRUE(model.remove(indexOf(model, List::Working, QStringLiteral("Y"))));
    EXPECT_EQ(texts(model.list(List::Extended)), QStringList{QStringLiteral("Y=Site")});
    model.useAll(List::Standard);
    EXPECT_TRUE(model.list(List::Standard).empty());
    EXPECT_EQ(model.list(List::Working).size(), 7u);
}

TEST_F(QvUsageExtModelTest, BothOkRefusalsKeepTheSet) {
    const struct {
        const char* name;
        bool emptySet;
        const char* message;
    } rows[] = {
        {"empty", true, "Nothing on usage list. Click Cancel to quit, or add to  list"},
        {"no extension", false, "No extended codes selected.\rSelect one or more usage extensions or click Cancel to quit"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Cleared on every row, so each row's beep and message counts are its own.
        prompter.clear();
        TMsgStats h;
        h.WorkUsageSet = QStringLiteral("\"old\"");
        QvUsageList list;
        QvUsageExtModel m;
        m.activate(kExtensions, list);
        // Not Supported cannot be removed, so an empty set is reached only by starting empty.
        if (r.emptySet)
            m = QvUsageExtModel();
        // The no-extension row still holds Not Supported, so it is refused only for lacking an
        // extended code. Either refusal leaves the header's old value and the list empty.
        EXPECT_FALSE(m.commit(h, list));
        EXPECT_EQ(h.WorkUsageSet, QStringLiteral("\"old\""));
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(prompter.beeps(), 1);
        EXPECT_EQ(prompter.messages(), QStringList{QString::fromUtf8(r.message)});
    }
}

}  // namespace
