// The profile tree on screen: the largest message structure of the shipped 2.5 library (DFT_P11,
// about 10,400 nodes) shown in the main window's tree, fully expanded in one update of the tree,
// and every node shown in the element editors as a click shows it. Runs the real main window
// under whatever platform QT_QPA_PLATFORM names (offscreen without a display).
//
// BM_ShowAndExpandLargestProfile: the tree filled into the shown view, expanded and laid out
// (items: tree nodes). BM_ShowElementDetailsEveryNode: items_per_second is nodes shown per second.
#include "app/ui/QvApplication.h"
#include "app/ui/TfMain.h"
#include "editor/ui/QvTreePart.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "platform/QvPrompter.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using QvTestPaths::kLib;
const QString kLargest = QStringLiteral("DFT_P11");

// A program folder of its own with the 2.5 library, and the main window started in it with a new
// document; the messages of a start go to a recorder.
struct ShownProgram {
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    std::unique_ptr<TfMain> window;
    QString structure;

    ShownProgram() {
        const QString program = dir.filePath(QStringLiteral("prog/"));
        QDir().mkpath(program + QStringLiteral("Lib/MsgStructs"));
        for (const char* name : {"HL7 2-5.mcf", "HL7 2-5 Datatypes.mdf", "HL7 Datatypes.mdf", "HL7TableFile25.qvt"})
            QFile::copy(kLib + QString::fromLatin1(name), program + QStringLiteral("Lib/") + QString::fromLatin1(name));
        for (const QString& name : QDir(kLib + QStringLiteral("MsgStructs")).entryList(QDir::Files))
            QFile::copy(kLib + QStringLiteral("MsgStructs/") + name, program + QStringLiteral("Lib/MsgStructs/") + name);
        QvStartupOptions options;
        options.programFolder = program;
        window = std::make_unique<TfMain>(options);
        window->resize(1200, 900);
        window->show();
        QCoreApplication::processEvents();
        window->NewDocExecute();
        structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), kLargest);
    }
    ~ShownProgram() {
        // Nothing to save: the close asks nothing.
        window->ui.tbSave->setEnabled(false);
        window->close();
    }

    QvTree& tree() const { return window->Document().MsgTree; }
    // Built in one update, as a load fills the tree.
    bool fill() {
        QvTree& t = tree();
        t.beginUpdate();
        const bool ok = BuildTreeFromStructure(QvActiveLibraries::program().ActiveLibraryList, structure, t);
        NormaliseProfileTree(t, false);
        t.endUpdate();
        return ok && !t.isEmpty();
    }
    // The view lays the expanded rows out and paints what is visible.
    void layOut() {
        QTreeView* view = window->ui.tvMsg;
        view->scrollToBottom();
        view->viewport()->repaint();
        QCoreApplication::processEvents();
    }
};

void BM_ShowAndExpandLargestProfile(benchmark::State& state) {
    ShownProgram program;
    if (program.structure.isEmpty()) {
        state.SkipWithError("the shipped 2.5 structure list is missing");
        return;
    }
    double expandSeconds = 0;
    for (auto _ : state) {
        if (!program.fill()) {
            state.SkipWithError("the structure could not be built");
            return;
        }
        QElapsedTimer expanding;
        expanding.start();
        program.window->TreePart().SetProfileTreeExpanded(true);
        program.layOut();
        expandSeconds += expanding.nsecsElapsed() / 1e9;
        state.PauseTiming();
        program.window->TreePart().SetProfileTreeExpanded(false);
        program.layOut();
        state.ResumeTiming();
    }
    const int nodes = program.tree().count();
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["nodes"] = nodes;
    state.counters["expand_ms"] = 1000 * expandSeconds / double(state.iterations());
}
BENCHMARK(BM_ShowAndExpandLargestProfile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowElementDetailsEveryNode(benchmark::State& state) {
    ShownProgram program;
    if (program.structure.isEmpty() || !program.fill()) {
        state.SkipWithError("the largest structure could not be built");
        return;
    }
    program.window->TreePart().SetProfileTreeExpanded(true);
    program.layOut();
    QvTree& tree = program.tree();
    for (auto _ : state) {
        for (QvTreeNode* node = tree.first(); node; node = node->next()) {
            tree.setSelected(node);
            program.window->ShowElementDetails(node);
        }
    }
    state.SetItemsProcessed(state.iterations() * tree.count());
    state.counters["nodes"] = tree.count();
}
BENCHMARK(BM_ShowElementDetailsEveryNode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QvApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
