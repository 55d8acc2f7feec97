// Profile file speed: the largest message structure of the shipped 2.5 library (DFT_P11, every
// segment with every field, component and subcomponent: about 10,400 nodes) saved as a full profile
// and loaded again, and saved compact (the marking of its differences from the library included).
// Items are tree nodes.
#include "model/store/StorageLayer.h"
#include "bench/QvLargestProfile.h"
#include "platform/QvTree.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

using LargeProfile = QvBench::LargestProfile;

void BM_SaveLargestProfile(benchmark::State& state) {
    LargeProfile profile;
    if (!profile.ok) {
        state.SkipWithError("the shipped 2.5 library or structure list is missing");
        return;
    }
    for (auto _ : state)
        if (!profile.save())
            state.SkipWithError("the save failed");
    state.SetItemsProcessed(state.iterations() * profile.tree.count());
    state.counters["nodes"] = profile.tree.count();
    state.counters["file_MB"] = double(QFile(profile.path).size()) / (1024 * 1024);
}
BENCHMARK(BM_SaveLargestProfile)->Unit(benchmark::kMillisecond);

void BM_SaveLargestProfileCompact(benchmark::State& state) {
    LargeProfile profile;
    if (!profile.ok) {
        state.SkipWithError("the shipped 2.5 library or structure list is missing");
        return;
    }
    for (auto _ : state)
        if (!profile.save(true))
            state.SkipWithError("the compact save failed");
    state.SetItemsProcessed(state.iterations() * profile.tree.count());
    state.counters["nodes"] = profile.tree.count();
    state.counters["file_MB"] = double(QFile(profile.path).size()) / (1024 * 1024);
}
BENCHMARK(BM_SaveLargestProfileCompact)->Unit(benchmark::kMillisecond);

void BM_LoadLargestProfile(benchmark::State& state) {
    LargeProfile profile;
    if (!profile.ok || !profile.save()) {
        state.SkipWithError("the largest profile could not be built and saved");
        return;
    }
    int nodes = 0;
    for (auto _ : state) {
        QvStorageRef root = OpenStorageFile(profile.path);
        TMsgStats header;
        QvProfileFile::readHeader(root, header);
        QvTree tree;
        tree.setOwnsData(true);
        // As the program loads: every element takes the working cardinality flag.
        if (!LoadFullTree(root, tree, false, false))
            state.SkipWithError("the load failed");
        nodes = tree.count();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_LoadLargestProfile)->Unit(benchmark::kMillisecond);

}  // namespace
