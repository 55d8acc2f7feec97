// Compound-file speed: a profile-sized file (one storage with many element streams) written and read.
#include "model/store/Checksums.h"
#include "model/store/StorageLayer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Each call makes one root storage holding a "Nodes" sub-storage with streams named "0", "1", …
// "streams-1", each holding the same 400-byte body; with streams = 10000 that is 4,000,000 body
// bytes.
void writeProfileLike(const QString& path, int streams) {
    QvStorageRef root = CreateStorageFile(path);
    QvStorageRef nodes = CreateSubStorage(root, QStringLiteral("Nodes"));
    const QByteArray body(400, 'e');  // about the size of one element's name=value lines
    for (int i = 0; i < streams; ++i)
        CreateStream(nodes, QString::number(i))->write(body);
}

void BM_WriteCompoundFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.qvn"));
    // Every iteration writes the whole file again at the same path, so each timed iteration covers
    // one complete write.
    for (auto _ : state)
        writeProfileLike(path, int(state.range(0)));
    // Items are streams, so Arg(10000) run for 5 iterations reports 50,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteCompoundFile)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_ReadAndChecksumCompoundFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.qvn"));
    // The file is written once, before the timed loop, so only opening and checksumming are
    // measured.
    writeProfileLike(path, int(state.range(0)));
    for (auto _ : state) {
        QvStorageRef root = OpenStorageFile(path);
        // DoNotOptimize keeps the checksum's result in use, so the call cannot be removed as dead
        // work.
        benchmark::DoNotOptimize(StorageChecksum(root));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAndChecksumCompoundFile)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
