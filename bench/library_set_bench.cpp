// Compiling a library set whose constituent is the largest profile (DFT_P11 of the shipped 2.5
// library, about 10,400 nodes): the merge of its element streams and the re-expansion of every
// field from the 2.5 data type library, which a new set always runs. Items are the element streams
// of the compiled library.
#include "bench/QvLargestProfile.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvLibrarySet.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

int segmentStreams(const QString& library) {
    int streams = 0;
    const QvStorageRef root = QvStorageLayer::openSnapshot(library);
    for (const QvElementStat& stat : root ? root->elements() : QList<QvElementStat>())
        if (QvStorageLayer::isSubStorage(stat))
            streams += int(OpenSubStorage(root, stat.name)->elements().size());
    return streams;
}

void BM_CompileLargestProfileSet(benchmark::State& state) {
    QvBench::LargestProfile profile;
    if (!profile.ok || !profile.save()) {
        state.SkipWithError("the largest profile could not be built and saved");
        return;
    }
    // Work files go to the library folder: a folder of the benchmark's, not the shipped one.
    const QString lib = profile.dir.path() + QStringLiteral("/");
    const QString datatypes = lib + QStringLiteral("HL7 2-5 Datatypes.mdf");
    QFile::copy(profile.kLib + QStringLiteral("HL7 2-5 Datatypes.mdf"), datatypes);
    profile.settings.LibDir = lib;
    QvActiveLibraries libraries;
    int streams = 0;
    for (auto _ : state) {
        QvLibrarySet set(profile.settings, libraries, QString());
        set.addSpecs({profile.path});
        set.attachDatatypes(datatypes);
        if (!set.compile()) {
            state.SkipWithError("the set could not be compiled");
            return;
        }
        state.PauseTiming();
        streams = segmentStreams(set.CompiledFile);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * streams);
    state.counters["streams"] = streams;
}
BENCHMARK(BM_CompileLargestProfileSet)->Unit(benchmark::kMillisecond);

}  // namespace
