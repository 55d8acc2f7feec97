// The bench's vocabularies from a profile's header lines, and the captions bindings give.
#include "publishing/diagrams/QvVocabularies.h"

#include <gtest/gtest.h>

namespace {

// Header lines in name=value form; fPreCond is not one of the list names and must land in no list,
// and fOrgName has an empty value.
const QStringList kHeader{"fSpecName=Orders", "fOrgName=", "fImpNote=careful", "fActors=Clerk,\"Lab=the lab\"",
                          "fPreConds=\"Ready=order placed\"", "fPreCond=ignored", "fPostConds=Done=filed",
                          "fFlows=Step1=send", "fDerivEvents=A02=transfer"};

// Profile and MSH entries keep only non-empty values and only the first MSH.9; list lines such as
// fActors split their comma items, quotes removed, into prefixed names, actors numbered by
// position.
TEST(QvVocabularies, LoadsEveryKindFromTheHeader) {
    QvVocabularies v;
    v.load(kHeader, {"MSH.9=ORM^O01", "MSH.10=", "MSH.9=again"});
    const struct {
        QvVocabularies::Kind kind;
        QStringList entries;
    } cases[] = {
        {QvVocabularies::Profile, {"fSpecName=Orders"}},
        {QvVocabularies::Msh, {"MSH.9=ORM^O01"}},
        {QvVocabularies::Annotation, {"fImpNote=careful"}},
        {QvVocabularies::Actors, {"fActors0=", "fActors1=Lab"}},  // an item without "=" gives an empty value
        {QvVocabularies::PreCondition, {"fPreCondsReady=order placed"}},
        {QvVocabularies::PostCondition, {"fPostCondsDone=filed"}},
        {QvVocabularies::EventFlow, {"fFlowsStep1=send"}},
        {QvVocabularies::Derived, {"fDerivEventsA02=transfer"}},
        {QvVocabularies::Table, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.lists[c.kind], c.entries) << QvVocabularies::titles()[c.kind].toStdString();
    // Loading again keeps one profile entry but leaves four actor entries, two from each load.
    v.load(kHeader, {});
    EXPECT_EQ(v.lists[QvVocabularies::Profile].size(), 1);
    EXPECT_EQ(v.lists[QvVocabularies::Actors].size(), 4);
}

// The binding's first letter picks the list; a missing name gives the -+-name-+- marker, an
// unknown local name is appended to local with an empty value, and a T binding gives no caption.
TEST(QvVocabularies, BindingsGiveCaptions) {
    QvVocabularies v;
    v.load(kHeader, {});
    QStringList local{"known=x"};
    const struct {
        const char* binding;
        std::optional<QString> caption;
    } cases[] = {
        {"PfSpecName", "Orders"},     {"PfOrgName", "-+-fOrgName-+-"}, {"AfActors1", "Lab"},
        {"RfPreCondsReady", "order placed"}, {"Lknown", "-+-known-+-"},  {"Lnew", "-+-new-+-"},
        {"T0001", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.boundCaption(c.binding, local), c.caption) << c.binding;
    EXPECT_EQ(local, QStringList({"known=x", "new="}));
}

}  // namespace
