// Loading the largest profile (DFT_P11 of the shipped 2.5 library, about 10,400 nodes) as the
// comparison profile beside itself and pairing the two trees: what "Select Comparison Spec" costs
// before the window shows anything. Items are the nodes of the comparison tree.
#include "bench/QvLargestProfile.h"
#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "messaging/compare/QvComparisonProfile.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LoadAndPairLargestProfile(benchmark::State& state) {
    QvBench::LargestProfile profile;
    if (!profile.ok || !profile.save()) {
        state.SkipWithError("the largest profile could not be built and saved");
        return;
    }
    QvActiveLibraries libraryState;
    QvMasterTables tables;
    QvActiveProfileLibraries libraries{libraryState, tables, profile.settings};
    QvProfileDocument open(profile.settings, libraries);
    open.registerOnLoad = false;
    open.askToApplyCardinalityRules = false;
    if (!open.LoadProfile(profile.path)) {
        state.SkipWithError("the largest profile could not be opened");
        return;
    }
    QvComparisonProfile comparison(profile.settings, libraries);
    int nodes = 0;
    for (auto _ : state) {
        if (!comparison.load(profile.path, open))
            state.SkipWithError("the comparison profile could not be loaded");
        QStringList attributes;
        PairProfileTrees(open.MsgTree, comparison.tree(), attributes, {});
        nodes = comparison.tree().count();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_LoadAndPairLargestProfile)->Unit(benchmark::kMillisecond);

}  // namespace
