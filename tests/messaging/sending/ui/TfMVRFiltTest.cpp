// "QVN Filter Values Repository" over real widgets and a repository of an ADT_A01 profile.

#include "messaging/sending/ui/TfMVRFilt.h"

#include "messaging/sending/QvValueRepository.h"
#include "tests/libraries/FirstRunProfileFixture.h"

#include <QPointer>

namespace {

// The repository is reconciled with a new ADT_A01 document, then gets two keys, "Nowhere One" and
// "Nowhere Two", which nothing in the profile refers to.
class TfMVRFiltTest : public FirstRunProfileFixture {
protected:
    void SetUp() override {
        FirstRunProfileFixture::SetUp();
        newDocument("ADT_A01", "Ours A01");
        repository = std::make_unique<QvValueRepository>(*document);
        repository->Reconcile();
        for (const char* key : {"Nowhere One", "Nowhere Two"}) {
            repository->AddElementNode();
            repository->SetSelectedText(QString::fromLatin1(key));
        }
        // The window is held by a QPointer, so TearDown's delete of data() does nothing when
        // closing has already freed the window.
        window = new TfMVRFilt(*repository);
    }
    void TearDown() override {
        delete window.data();
        repository.reset();
        FirstRunProfileFixture::TearDown();
    }
    QStringList entries() const {
        QStringList list;
        for (int i = 0; i < window->ui.clbElements->count(); ++i)
            list << window->ui.clbElements->item(i)->text();
        return list;
    }

    std::unique_ptr<QvValueRepository> repository;
    QPointer<TfMVRFilt> window;
};

TEST_F(TfMVRFiltTest, TheAttributesAreTheSevenFilterBits) {
    ASSERT_EQ(window->ui.clbFilt->count(), 7);
    EXPECT_EQ(window->ui.clbFilt->item(2)->text(), "Double Quotes (\"\")");
    window->ui.clbFilt->item(5)->setCheckState(Qt::Checked);
    window->ui.clbFilt->item(6)->setCheckState(Qt::Checked);
    // Items 5 and 6 match vfNoRefInProfile and vfNoValues, and FilterBits ORs together the bits of
    // the checked items.
    EXPECT_EQ(window->FilterBits(), vfNoRefInProfile | vfNoValues);
    window->ui.clbFilt->item(6)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(window->FilterBits(), vfNoRefInProfile);
}

TEST_F(TfMVRFiltTest, RemovingTheCheckedThenReconcilingLeavesNoStaleEntries) {
    window->ui.clbFilt->item(5)->setCheckState(Qt::Checked);
    // Filtering by "no reference in profile" lists just the two added keys, with "Nowhere One"
    // first.
    window->sbFiltClick();
    ASSERT_EQ(entries().size(), 2);
    EXPECT_TRUE(entries().first().contains("Nowhere One"));
    window->ui.clbElements->item(1)->setCheckState(Qt::Checked);
    // Inverting swaps the checks, so only "Nowhere One" stays checked and it is the one removed.
    window->sbInvClick();
    EXPECT_EQ(window->ui.clbElements->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(window->ui.clbElements->item(1)->checkState(), Qt::Unchecked);
    window->sbRemClick();
    EXPECT_EQ(entries().size(), 1);
    QvValueIndex& index = document->ValueRepositoryIndex;
    EXPECT_EQ(index.Find(QStringLiteral("Nowhere One")), nullptr);
    ASSERT_NE(index.Find(QStringLiteral("Nowhere Two")), nullptr);
    // Double-clicking an entry selects that key's node in the document's repository.
    window->clbElementsDblClick(window->ui.clbElements->item(0));
    EXPECT_EQ(document->ValueRepository.selected(), index.Find(QStringLiteral("Nowhere Two")));
    repository->Reconcile();
    // After reconciling, the index and the top-level keys match in count, no entry points at a
    // null node, and "Nowhere Two" is gone too.
    EXPECT_EQ(index.Count(), document->ValueRepository.topLevelCount());
    for (int i = 0; i < index.Count(); ++i)
        EXPECT_NE(index.Node(i), nullptr) << index.Key(i).toStdString();
    EXPECT_EQ(index.Find(QStringLiteral("Nowhere Two")), nullptr);
}

TEST_F(TfMVRFiltTest, ClosingFreesTheWindow) {
    window->show();
    window->close();
    // Closing frees the window through a deferred delete. Sending the posted DeferredDelete events
    // runs it, and the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

}  // namespace
