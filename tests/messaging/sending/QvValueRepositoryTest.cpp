// The value repository over a real ADT_A01 profile of the shipped 2.5 library: the index kept equal
// to the element nodes under every command, the highlight, the reconcile, and the collection of
// values from message instances.

#include "messaging/sending/QvValueCollection.h"
#include "messaging/sending/QvValueRepository.h"

#include "engine/generation/MessageValues.h"
#include "messaging/compare/QvComparisonProfile.h"
#include "platform/QvFiles.h"
#include "tests/libraries/FirstRunProfileFixture.h"
#include "tests/messaging/sending/AdmissionMessages.h"

#include <QSet>

namespace {

// Exercises the value repository over an ADT_A01 document: element nodes sit at the top level of
// the ValueRepository tree, and their child nodes hold values. A sorted index
// (ValueRepositoryIndex) maps each element text to its node. Commands act on the tree's selected
// node and report through the recording prompter, whose messages, beeps, status events and queued
// answers the tests inspect. After each command, expectIndexMatchesTree compares the index with
// the tree. Further tests cover highlighting by value count, reconciling keys against the profile,
// collecting values from message instances, and keeping a repository for the next session.
class QvValueRepositoryTest : public FirstRunProfileFixture {
protected:
    void SetUp() override {
        FirstRunProfileFixture::SetUp();
        newDocument("ADT_A01", "Ours A01");
        repository = std::make_unique<QvValueRepository>(*document);
    }
    void TearDown() override {
        repository.reset();
        FirstRunProfileFixture::TearDown();
    }

    // Fails when the index is not exactly the element nodes under their texts, sorted.
    void expectIndexMatchesTree(const char* step) {
        SCOPED_TRACE(step);
        QvTree& tree = document->ValueRepository;
        QvValueIndex& index = document->ValueRepositoryIndex;
        // Counts are compared first, so a missing or extra entry fails before the per-entry
        // checks; an ASSERT failure here returns only from this helper.
        ASSERT_EQ(index.Count(), tree.topLevelCount());
        QSet<QvTreeNode*> seen;
        for (int i = 0; i < index.Count(); ++i) {
            QvTreeNode* node = index.Node(i);
            // A null node means the index still holds a key whose element node is gone.
            ASSERT_NE(node, nullptr) << "a stale entry " << index.Key(i).toStdString();
            EXPECT_EQ(node->parent(), nullptr);
            EXPECT_EQ(index.Key(i), node->text());
            // The seen set catches one node indexed under two entries, which the count check alone
            // would miss.
            EXPECT_FALSE(seen.contains(node)) << "twice: " << node->text().toStdString();
            seen.insert(node);
            if (i > 0) {
                // Written as "not less than the previous key" so that equal neighbouring keys
                // still count as sorted.
                EXPECT_FALSE(index.Key(i) < index.Key(i - 1)) << "not sorted";
            }
        }
    }
    QvTreeNode* element(const QString& key) { return document->ValueRepositoryIndex.Find(key); }
    QStringList valuesOf(const QString& key) {
        QStringList values;
        if (QvTreeNode* node = element(key))
            for (QvTreeNode* v = node->firstChild(); v; v = v->nextSibling())
                values << v->text();
        return values;
    }
    QString writeMvr(const char* name, const QStringList& lines) {
        const QString path = projects + QString::fromLatin1(name);
        QvFiles::writeTextLines(path, lines);
        return path;
    }
    // The new element is named by SetSelectedText right after AddElementNode. The element is
    // reselected before each value, because the value text is set by SetSelectedText after
    // AddValueNode, and without reselecting, the next value would not be added under the element.
    QvTreeNode* addElement(const QString& key, const QStringList& values) {
        QvTreeNode* node = repository->AddElementNode();
        repository->SetSelectedText(key);
        for (const QString& value : values) {
            document->ValueRepository.setSelected(node);
            repository->AddValueNode();
            repository->SetSelectedText(value);
        }
        return node;
    }

    std::unique_ptr<QvValueRepository> repository;
};

TEST_F(QvValueRepositoryTest, TheIndexEqualsTheElementNodesAfterEveryCommand) {
    // Lines without indentation are element keys, and tab-indented lines are values of the element
    // above them.
    repository->OpenRepositoryFile(writeMvr("base.mvr", {"Administrative Sex", "\tF", "Zed Key", "\tz1"}));
    expectIndexMatchesTree("open");
    QvTreeNode* added = repository->AddElementNode();
    expectIndexMatchesTree("add element");
    // Typed with leading spaces, yet found under "Marital Status" below, so the text is trimmed
    // before it becomes a key.
    repository->SetSelectedText(QStringLiteral("   Marital Status"));
    expectIndexMatchesTree("rename");
    EXPECT_EQ(element("Marital Status"), added) << "found once its text is typed";
    repository->AddValueNode();
    repository->SetSelectedText(QStringLiteral("S"));
    expectIndexMatchesTree("add value");
    document->ValueRepository.setSelected(element("Zed Key"));
    ASSERT_TRUE(repository->DeleteNode());
    expectIndexMatchesTree("delete");
    addElement(QStringLiteral("Not A Key"), {QStringLiteral("n")});
    std::vector<QvNodeRef> checked;
    // The lines reported by this filter are taken as the checked nodes; "Not A Key" is among them,
    // and removing them must also drop its index entry.
    for (const QvFilterReportLine& line : repository->Filter(vfNoRefInProfile))
        checked.push_back(line.node);
    ASSERT_FALSE(checked.empty());
    repository->RemoveNodes(checked);
    expectIndexMatchesTree("filter removal");
    EXPECT_EQ(element("Not A Key"), nullptr);
    // Merging appends M after the existing F under "Administrative Sex" rather than making a
    // second element, and it adds "Zed Merged" as a new key.
    repository->MergeRepositoryFile(writeMvr("other.mvr", {"Zed Merged", "\tq", "Administrative Sex", "\tM"}));
    expectIndexMatchesTree("merge");
    EXPECT_EQ(valuesOf("Administrative Sex"), (QStringList{"F", "M"}));
    EXPECT_EQ(valuesOf("Zed Merged"), QStringList{"q"});
    // Reconcile drops "Zed Merged", which is not a key of the profile.
    repository->Reconcile();
    expectIndexMatchesTree("reconcile");
    EXPECT_EQ(element("Zed Merged"), nullptr);
    repository->AddValuesFromProfile();
    expectIndexMatchesTree("values from profile");
    document->ValueRepository.setSelected(element("Administrative Sex"));
    repository->PasteValues({QStringLiteral("U")});
    expectIndexMatchesTree("paste");
    EXPECT_EQ(valuesOf("Administrative Sex"), (QStringList{"F", "M", "U"}));
    // Clear asks first; the queued Yes lets it go ahead and empty both the tree and the index.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    ASSERT_TRUE(repository->Clear());
    expectIndexMatchesTree("clear");
}

TEST_F(QvValueRepositoryTest, WithoutASelectionNothingIsAddedOrDeleted) {
    addElement(QStringLiteral("Family Name"), {});
    document->ValueRepository.setSelected(nullptr);
    EXPECT_EQ(repository->AddValueNode(), nullptr);
    EXPECT_FALSE(repository->DeleteNode());
    // Each of the two commands beeps once and shows the same message, and the single element node
    // stays.
    EXPECT_EQ(prompter.beeps(), 2);
    EXPECT_EQ(prompter.messages(), (QStringList{"Select a node first", "Select a node first"}));
    EXPECT_EQ(document->ValueRepository.count(), 1);
}

TEST_F(QvValueRepositoryTest, ClearAnsweredNoKeepsEverything) {
    addElement(QStringLiteral("Family Name"), {QStringLiteral("DOE")});
    // No answer is queued, and Clear returns false, keeping both the element and its value (count
    // 2) with the index unchanged.
    EXPECT_FALSE(repository->Clear());
    EXPECT_EQ(prompter.messages(), QStringList{"Remove all loaded repository values?"});
    EXPECT_EQ(document->ValueRepository.count(), 2);
    expectIndexMatchesTree("no");
}

TEST_F(QvValueRepositoryTest, HighlightThresholdThree) {
    QvTreeNode* two = addElement(QStringLiteral("Two"), {"a", "b"});
    QvTreeNode* three = addElement(QStringLiteral("Three"), {"a", "b", "c"});
    QvTreeNode* none = addElement(QStringLiteral("None"), {});
    const int noneImage = none->imageIndex();
    // With threshold "3", Two (two values) gets the highlight images, Three (three values) keeps
    // the element images, and None (no values) keeps whatever image it had.
    ASSERT_TRUE(repository->Highlight(QStringLiteral("3")));
    EXPECT_EQ(two->imageIndex(), QvValueRepository::kHighlightImage);
    EXPECT_EQ(two->selectedIndex(), QvValueRepository::kHighlightSelectedImage);
    EXPECT_EQ(three->imageIndex(), QvValueRepository::kElementImage);
    EXPECT_EQ(three->selectedIndex(), QvValueRepository::kElementSelectedImage);
    EXPECT_EQ(none->imageIndex(), noneImage);
    // A threshold that is not a number is refused with a message and one beep.
    EXPECT_FALSE(repository->Highlight(QStringLiteral("x")));
    EXPECT_EQ(prompter.messages(), QStringList{"Enter a values highlighting threshhold number"});
    EXPECT_EQ(prompter.beeps(), 1);
}

TEST_F(QvValueRepositoryTest, ReconcileWithAllKeysPresentAddsNothingAndRemovesOtherKeys) {
    // Run on an empty repository, Reconcile fills in the profile's keys, more than ten of them;
    // the second run adds none and removes the "Stranger" key.
    repository->Reconcile();
    const int keys = document->ValueRepository.topLevelCount();
    ASSERT_GT(keys, 10);
    addElement(QStringLiteral("Stranger"), {"s"});
    repository->Reconcile();
    EXPECT_EQ(document->ValueRepository.topLevelCount(), keys);
    EXPECT_EQ(element("Stranger"), nullptr);
    expectIndexMatchesTree("reconciled twice");
}

TEST_F(QvValueRepositoryTest, ReconcileLeavesOutNotSupportedBranches) {
    QvTreeNode* pid = FindNodeByPath(document->MsgTree, QStringLiteral("PID.19"));
    ASSERT_NE(pid, nullptr);
    const QString key = ValueKeyOfNode(pid);
    // Marking PID.19 as not used makes Reconcile leave out its key, while other keys such as
    // "Administrative Sex" are still present.
    TMsgElement::Of(pid)->SetOptionality(meNotUsed);
    repository->Reconcile();
    EXPECT_EQ(element(key), nullptr) << key.toStdString();
    EXPECT_NE(element(QStringLiteral("Administrative Sex")), nullptr);
}

TEST_F(QvValueRepositoryTest, HaltingAfterTheFirstOfFiveMessagesKeepsTheFirstsValues) {
    const QString ssn = ValueKeyOfNode(FindNodeByPath(document->MsgTree, QStringLiteral("PID.19")));
    QvValueCollection collection(*repository);
    collection.Start(admissionMessages(5));
    ASSERT_EQ(collection.Count(), 5);
    // Each Next collects one message and posts its "Processing Message n of 5" status; after Halt,
    // Next returns false and Position stays at 1.
    ASSERT_TRUE(collection.Next());
    EXPECT_TRUE(prompter.events().contains("status 0: Processing Message 1 of 5"));
    collection.Halt();
    EXPECT_FALSE(collection.Next());
    EXPECT_EQ(collection.Position(), 1);
    EXPECT_EQ(valuesOf(ssn), QStringList{"999001"});
    expectIndexMatchesTree("collected");
    // Starting again runs all five messages from the first. 999001 appears once in the result, so
    // a value the element already has is not stored twice.
    collection.Start(admissionMessages(5));
    while (collection.Next()) {
    }
    EXPECT_EQ(valuesOf(ssn), (QStringList{"999001", "999002", "999003", "999004", "999005"}));
    EXPECT_EQ(prompter.events().last(), "status 0: ");
}

TEST_F(QvValueRepositoryTest, ACollectionLeavesTheHeaderTheTreeAndAComparisonProfileAsTheyWere) {
    // The document is saved and loaded as a comparison profile, so the collection must leave a
    // second tree and the comparison header untouched.
    ASSERT_TRUE(document->saveAs(projects + "a.qvn", false));
    QvComparisonProfile comparison(settings, libraries);
    ASSERT_TRUE(comparison.load(projects + "a.qvn", *document));
    TMsgStats* header = document->CurrentHeader();
    TMsgStats* compared = document->ComparisonHeader();
    // Loose conformance is set on the document's own header so the test can see whether the
    // collection changed it.
    header->SetConformanceType(mcLoose);
    const QStringList profileBefore = treeImage(document->MsgTree);
    const QStringList comparisonBefore = treeImage(comparison.tree());
    const QString encodings = header->EncodeList;

    QvValueCollection collection(*repository);
    collection.Start(admissionMessages(5));
    while (collection.Next()) {
    }
    EXPECT_GT(document->ValueRepository.topLevelCount(), 3);
    EXPECT_EQ(document->CurrentHeader(), header);
    EXPECT_EQ(document->ComparisonHeader(), compared);
    EXPECT_EQ(header->ConformanceType(), mcLoose) << "the scratch header took strict, not this one";
    EXPECT_EQ(header->MsgTree, &document->MsgTree);
    EXPECT_EQ(header->EncodeList, encodings);
    EXPECT_EQ(treeImage(document->MsgTree), profileBefore);
    EXPECT_EQ(treeImage(comparison.tree()), comparisonBefore);
}

}  // namespace

namespace {

TEST_F(QvValueRepositoryTest, ARepositoryKeptAtASessionsEndComesBackWhenTheTabOpensAgain) {
    addElement(QStringLiteral("Administrative Sex"), {QStringLiteral("F")});
    const QString kept = repository->KeepForNextSession();
    EXPECT_TRUE(kept.startsWith(projects + "mvr")) << kept.toStdString();
    EXPECT_TRUE(kept.endsWith(".tmp"));
    EXPECT_TRUE(settings.TempFileList.contains(kept)) << "recorded for the purge";
    addElement(QStringLiteral("Marital Status"), {QStringLiteral("S")});
    EXPECT_EQ(repository->KeepForNextSession(), kept) << "one file for the program run";
    document->ValueRepository.clear();
    repository->LoadForGenerationTab();
    EXPECT_EQ(valuesOf("Administrative Sex"), QStringList{"F"});
    EXPECT_EQ(valuesOf("Marital Status"), QStringList{"S"});
    expectIndexMatchesTree("loaded again");
    addElement(QStringLiteral("Extra"), {});
    repository->LoadForGenerationTab();
    EXPECT_NE(element("Extra"), nullptr) << "a tree with nodes stays";
}

TEST_F(QvValueRepositoryTest, WithoutAKeptRepositoryTheTabLoadsTheDefaultOne) {
    writeMvr("default.mvr", {"Zed Default", "\tz"});
    ASSERT_TRUE(QFile::copy(projects + "default.mvr", lib + "default.mvr"));
    generation.Values[2] = QStringLiteral("Default Values Repository=default.mvr");
    repository->LoadForGenerationTab();
    EXPECT_EQ(valuesOf("Zed Default"), QStringList{"z"});
}

}  // namespace
