// The registry form reader over pages written for the test.
#include "publishing/export/RegistryForm.h"

#include "platform/QvPrompter.h"

#include <gtest/gtest.h>

namespace {

// Each case gives a page and the fields its first form yields, as name=value in document order. A
// named submit button counts too (Go=Send), while later forms, such as "Second", are ignored.
TEST(RegistryFormTest, FirstFormFields) {
    const struct {
        const char* fault;
        QByteArray page;
        QStringList fields;
    } cases[] = {
        {"inputs, a select, a text area in order; the unnamed input is left out",
         "<html><body><form action='x'><input name='Org' value='Acme, Inc'><input value='nameless'>"
         "<select name='Ver'><option value='2.4'>2.4</option><option value='2.5' selected>2.5</option></select>"
         "<textarea name='Desc'>two words</textarea><input type='submit' name='Go' value='Send'></form>"
         "<form><input name='Second' value='no'></form></body></html>",
         {QStringLiteral("Org=Acme, Inc"), QStringLiteral("Ver=2.5"), QStringLiteral("Desc=two words"),
          QStringLiteral("Go=Send")}},
        {"a select without a selected option gives its first option's value, or its text",
         "<form><select name='S'><option>first</option><option value='b'>second</option></select></form>",
         {QStringLiteral("S=first")}},
        {"fields inside tables of the form count; an input without value is empty",
         "<form><table><tr><td><input name='In' ></td></tr></table></form>",
         {QStringLiteral("In=")}},
        {"a page without a form gives no fields", "<html><body><p>no form</p></body></html>", {}},
        {"a script is text, never run, and its markup is no field",
         "<form><script>document.write(\"<input name='evil' value='1'>\")</script><input name='ok' value='1'></form>",
         {QStringLiteral("ok=1")}},
        {"a password never becomes a stored default",
         "<form><input name='user' value='me'><input type='PassWord' name='pw' value='s3cret'></form>",
         {QStringLiteral("user=me")}},
    };
    // The list starts as "old=1" in each case, so the expected lists show that a successful read
    // replaces the list rather than appending to it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QvRecordingPrompter prompter;
        // The scope sets up the recording prompter for this case, and its beep count is checked
        // after the read. A successful read gives none.
        QvPrompterScope scope(&prompter);
        QStringList list{QStringLiteral("old=1")};
        EXPECT_TRUE(ReadFormFields(c.page, list));
        EXPECT_EQ(list, c.fields);
        EXPECT_EQ(prompter.beeps(), 0);
    }
}

// An empty page is refused with one kUnableToLoadForm message and one beep.
TEST(RegistryFormTest, NoPageIsUnableToLoad) {
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    QStringList list{QStringLiteral("old=1")};
    EXPECT_FALSE(ReadFormFields(QByteArray(), list));
    EXPECT_EQ(prompter.messages(), QStringList{kUnableToLoadForm});
    EXPECT_EQ(prompter.beeps(), 1);
    // Unlike a successful read, a failed one leaves the caller's list as it was.
    EXPECT_EQ(list, QStringList{QStringLiteral("old=1")});
}

}  // namespace
