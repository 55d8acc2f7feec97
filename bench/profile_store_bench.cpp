// Profile file speed: the largest message structure of the shipped 2.5 library (DFT_P11, every
// segment with every field, component and subcomponent: about 10,400 nodes) saved as a full profile
// and loaded again. Items are tree nodes.
#include "engine/profile/ProfileStore.h"
#include "engine/profile/ProfileTreeOps.h"
#include "engine/profile/StructureGrammar.h"
#include "model/store/StorageLayer.h"
#include "model/element/TMsgStats.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kLib = QStringLiteral(QV_LIB_DIR "/");
// Found by building every structure of the 2.5 list: DFT_P11 gives the most nodes.
const QString kLargest = QStringLiteral("DFT_P11");

// The largest profile, built once, with its header and a settings object; saves and loads quietly.
struct LargeProfile : QvEngineFixture {
    QTemporaryDir dir;
    QvTree tree;
    QString path;
    bool ok = false;

    LargeProfile() {
        tree.setOwnsData(true);
        settings.LibDir = kLib;
        const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), kLargest);
        ok = !structure.isEmpty() && BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5.mcf=")}, structure, tree);
        NormaliseProfileTree(tree, false);
        header.MsgTree = &tree;
        header.SpecName = kLargest;
        path = dir.filePath(QStringLiteral("large.qvn"));
    }

    bool save() {
        QvProfileSaveJob job;
        job.header = &header;
        job.libraries = {kLib + QStringLiteral("HL7 2-5.mcf=")};
        job.registerFile = false;
        QStringList inventory;
        return SaveProfileFile(path, true, job, inventory) == QvSaveResult::Saved;
    }
};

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
