// "Value Sets" over the shipped sample profile: the builder opens modally over the document's
// trees, and what it keeps reaches the document's value set, its links and the options.
#include "StartedProgram.h"

#include "messaging/sending/ui/TftvMsgVu.h"
#include "model/element/TMsgElement.h"
#include "platform/QvIniFile.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainValueSetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
        // The save button starts disabled, so a test can tell whether closing the builder enabled
        // it.
        program->ui.tbSave->setEnabled(false);
        // With every option bit cleared, a test can see whether the builder turned UseValueSets
        // on.
        program->GenerationOptions.Bits = 0;
        // The builder is not run modally. The hook shows it, drops the first leaf of the clone
        // tree that may be dragged onto the value set, and lets the test's close end it. It then
        // hands back the dialog's result as the result of exec.
        program->ExecDialog = [this](QDialog* dialog) {
            auto* window = qobject_cast<TftvMsgVu*>(dialog);
            EXPECT_EQ(program->ValueSetBuilder, window);
            window->show();
            QvTree& clone = window->Builder().clone();
            // The loop stops at the first leaf that may be dragged. The tests later assert that an
            // element was found.
            for (QvTreeNode* n = clone.first(); n && !leaf; n = n->next())
                if (!n->hasChildren() && QvValueSetBuilder::canDragFromClone(n))
                    leaf = n;
            element = TMsgElement::Of(leaf);
            window->tvValSetDragDrop(leaf, nullptr);
            close(*window);
            return window->result();
        };
        program.prompter.clear();
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QvTreeNode* leaf = nullptr;
    TMsgElement* element = nullptr;
    // Each test must set this before calling sbMGConnectClick, because the hook calls it without
    // checking.
    std::function<void(TftvMsgVu&)> close;
};

// While the builder is open, the generation options read the builder's working value set. After
// Save they read the document's ValueRelations again, which then holds the dropped element's node
// first. The profile is marked changed, the builder is released, and the window width is written
// to the ini file.
TEST_F(MainValueSetsTest, SaveKeepsTheValueSetWithTheChangedProfile) {
    EXPECT_EQ(program->GenerationOptions.ValueSetTree, &program->Document().ValueRelations);
    bool readsWorkingCopy = false;
    close = [&](TftvMsgVu& window) {
        readsWorkingCopy = program->GenerationOptions.ValueSetTree == &window.Builder().valueSet();
        window.bbSaveClick();
    };
    program->sbMGConnectClick();
    EXPECT_TRUE(readsWorkingCopy);
    ASSERT_TRUE(element);
    QvTree& relations = program->Document().ValueRelations;
    ASSERT_EQ(relations.count(), 2);
    EXPECT_EQ(TMsgElement::Of(relations.first()), element);
    EXPECT_EQ(element->ValueSetNode(), relations.first());
    EXPECT_EQ(element->CloneNode(), nullptr);
    EXPECT_EQ(program->GenerationOptions.ValueSetTree, &relations);
    EXPECT_TRUE(program->GenerationOptions.Has(QvGenerationOptions::UseValueSets));
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    EXPECT_TRUE(program->Document().ProfileModified);
    EXPECT_EQ(program->ValueSetBuilder, nullptr);
    EXPECT_GT(program->Ini().readInteger(QStringLiteral("ftvMsgVu"), QStringLiteral("Width"), -1), 0);
}

// Ignore discards the drop. The relations stay empty, the element gets no value set node, the save
// button stays disabled, and no option bit is set.
TEST_F(MainValueSetsTest, IgnoreLeavesTheProfileAsItWas) {
    close = [](TftvMsgVu& window) { window.ui.bbIgnore->click(); };
    program->sbMGConnectClick();
    ASSERT_TRUE(element);
    EXPECT_TRUE(program->Document().ValueRelations.isEmpty());
    EXPECT_EQ(element->ValueSetNode(), nullptr);
    EXPECT_EQ(program->GenerationOptions.ValueSetTree, &program->Document().ValueRelations);
    EXPECT_FALSE(program->ui.tbSave->isEnabled());
    EXPECT_EQ(program->GenerationOptions.Bits, 0);
}

}  // namespace
