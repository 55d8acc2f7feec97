// "Value Sets" of test messages' part over the shipped sample profile: the builder opens modally
// over the document's trees, and what it keeps reaches the document's value set, its links and
// the options.
#include "SendingPartFixture.h"

#include "messaging/sending/ui/TftvMsgVu.h"
#include "model/element/TMsgElement.h"
#include "platform/QvIniFile.h"

#include <QTest>

namespace {

// Opens the shipped sample profile and drives the value set builder through runDialog. Each test
// only decides how the builder window is closed.
class SendingPartValueSetsTest : public SendingPartFixture {
protected:
    void SetUp() override {
        SendingPartFixture::SetUp();
        ASSERT_FALSE(openShippedSample().isEmpty());
        // With every bit cleared, the later UseValueSets check can only pass if the save sets that
        // bit, and Ignore must leave the bits at 0.
        options().Bits = 0;
        frame.runDialog = [this](QDialog& run) {
        QDialog* dialog = &run;
            auto* window = qobject_cast<TftvMsgVu*>(dialog);
            // While the modal run lasts, the part exposes the window it is running as
            // ValueSetBuilder.
            EXPECT_EQ(part->ValueSetBuilder, window);
            window->show();
            QvTree& clone = window->Builder().clone();
            // Picks the first leaf of the builder's clone tree that the builder allows to be
            // dragged, and records its element for the checks.
            for (QvTreeNode* n = clone.first(); n && !leaf; n = n->next())
                if (!n->hasChildren() && QvValueSetBuilder::canDragFromClone(n))
                    leaf = n;
            element = TMsgElement::Of(leaf);
            // Drops the leaf into the value set, with no target node.
            window->tvValSetDragDrop(leaf, nullptr);
            close(*window);
            return window->result();
        };
        frame.recorder.clear();
    }

    QvTreeNode* leaf = nullptr;
    TMsgElement* element = nullptr;
    // Set by each test before sbMGConnectClick. It is called on the window after the drop and
    // decides between Save and Ignore.
    std::function<void(TftvMsgVu&)> close;
};

TEST_F(SendingPartValueSetsTest, SaveKeepsTheValueSetWithTheChangedProfile) {
    EXPECT_EQ(options().ValueSetTree, &document().ValueRelations);
    bool readsWorkingCopy = false;
    close = [&](TftvMsgVu& window) {
        // While the builder is open, the options point at the builder's working value set, not at
        // the document's relations.
        readsWorkingCopy = options().ValueSetTree == &window.Builder().valueSet();
        window.bbSaveClick();
    };
    part->sbMGConnectClick();
    EXPECT_TRUE(readsWorkingCopy);
    ASSERT_TRUE(element);
    QvTree& relations = document().ValueRelations;
    ASSERT_EQ(relations.count(), 2);
    EXPECT_EQ(TMsgElement::Of(relations.first()), element);
    EXPECT_EQ(element->ValueSetNode(), relations.first());
    EXPECT_EQ(element->CloneNode(), nullptr);
    EXPECT_EQ(options().ValueSetTree, &relations);
    EXPECT_TRUE(options().Has(QvGenerationOptions::UseValueSets));
    EXPECT_TRUE(frame.saveEnabled());
    EXPECT_TRUE(document().ProfileModified);
    // Once the run ends the builder pointer is cleared, and the window's width has been written
    // under "ftvMsgVu".
    EXPECT_EQ(part->ValueSetBuilder, nullptr);
    EXPECT_GT(program->ini().readInteger(QStringLiteral("ftvMsgVu"), QStringLiteral("Width"), -1), 0);
}

TEST_F(SendingPartValueSetsTest, IgnoreLeavesTheProfileAsItWas) {
    close = [](TftvMsgVu& window) { window.ui.bbIgnore->click(); };
    part->sbMGConnectClick();
    ASSERT_TRUE(element);
    // After Ignore, the relations stay empty, the element gets no value set node, and saving stays
    // disabled.
    EXPECT_TRUE(document().ValueRelations.isEmpty());
    EXPECT_EQ(element->ValueSetNode(), nullptr);
    EXPECT_EQ(options().ValueSetTree, &document().ValueRelations);
    EXPECT_FALSE(frame.saveEnabled());
    EXPECT_EQ(options().Bits, 0);
}

}  // namespace
