// The viewer's load of the largest profile: the largest message structure of the shipped 2.5
// library (DFT_P11, about 10,400 nodes) saved as a full profile, opened read-only by the viewer and
// every node made into its element grid row (FillElementRow) and its sheet row. Items are nodes.
#include "bench/QvLargestProfile.h"
#include "platform/QvTree.h"
#include "viewer/QvViewedProfile.h"
#include "viewer/SheetExport.h"
#include "viewer/ViewerRows.h"


#include <benchmark/benchmark.h>

namespace {

// The largest profile, built and saved once per benchmark.
struct SavedLargeProfile : QvBench::LargestProfile {
    SavedLargeProfile() { ok = ok && save(); }
};

void BM_ViewerLoadLargestProfile(benchmark::State& state) {
    SavedLargeProfile profile;
    if (!profile.ok) {
        state.SkipWithError("the largest profile could not be built and saved");
        return;
    }
    int nodes = 0;
    for (auto _ : state) {
        QvViewedProfile viewed;
        if (!LoadViewedProfile(profile.path, viewed))
            state.SkipWithError("the viewer could not open the profile");
        int cells = 0;
        viewed.tree().forEach([&cells](QvTreeNode* node) { cells += int(FillElementRow(node).texts.size()); });
        benchmark::DoNotOptimize(cells);
        nodes = viewed.tree().count();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_ViewerLoadLargestProfile)->Unit(benchmark::kMillisecond);

void BM_ViewerSheetRowsLargestProfile(benchmark::State& state) {
    SavedLargeProfile profile;
    QvViewedProfile viewed;
    if (!profile.ok || !LoadViewedProfile(profile.path, viewed)) {
        state.SkipWithError("the largest profile could not be built, saved and opened");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(QvSheetExport::elementRows(viewed.tree()).size());
    state.SetItemsProcessed(state.iterations() * viewed.tree().count());
}
BENCHMARK(BM_ViewerSheetRowsLargestProfile)->Unit(benchmark::kMillisecond);

}  // namespace
