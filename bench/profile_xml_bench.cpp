// Profile document XML speed: the largest message structure of the shipped 2.5 library (DFT_P11,
// about 10,400 nodes) written as the document every report and export starts from, cleaned of
// characters XML does not allow and parsed by libxml2. Items are tree nodes.
#include "engine/profile/ProfileTreeOps.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/TMsgStats.h"
#include "platform/QvRegex.h"
#include "platform/QvTree.h"
#include "platform/xml/QvXml.h"
#include "publishing/export/ProfileXmlWriter.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"

#include <benchmark/benchmark.h>

namespace {

const QString kLib = QStringLiteral(QV_LIB_DIR "/");
const QString kLargest = QStringLiteral("DFT_P11");

struct LargeDocument : QvEngineFixture {
    QvTree tree;
    bool ok = false;

    LargeDocument() {
        tree.setOwnsData(true);
        settings.LibDir = kLib;
        const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), kLargest);
        ok = !structure.isEmpty() && BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5.mcf=")}, structure, tree);
        NormaliseProfileTree(tree, false);
        header.MsgTree = &tree;
        header.SpecName = kLargest;
    }
    QStringList write() {
        QStringList lines;
        WriteSpecificationXml(tree, lines, {}, {}, qtmBodyOnly, QvProfileXml::fromSettings(&header, settings, {}));
        return lines;
    }
};

void BM_WriteLargestProfileXml(benchmark::State& state) {
    LargeDocument document;
    if (!document.ok) {
        state.SkipWithError("the shipped 2.5 library or structure list is missing");
        return;
    }
    qsizetype lines = 0;
    for (auto _ : state)
        lines = document.write().size();
    state.SetItemsProcessed(state.iterations() * document.tree.count());
    state.counters["nodes"] = document.tree.count();
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_WriteLargestProfileXml)->Unit(benchmark::kMillisecond);

void BM_CleanAndParseLargestProfileXml(benchmark::State& state) {
    LargeDocument document;
    if (!document.ok) {
        state.SkipWithError("the shipped 2.5 library or structure list is missing");
        return;
    }
    const QStringList written = document.write();
    for (auto _ : state) {
        QStringList lines = written;
        QvRegex regex;
        ReplaceNonPrintableChars(lines, regex, QStringLiteral("_"));
        QvXml::Document parsed;
        if (!parsed.loadXml(lines.join(QStringLiteral("\r\n"))))
            state.SkipWithError("the document does not parse");
    }
    state.SetItemsProcessed(state.iterations() * document.tree.count());
}
BENCHMARK(BM_CleanAndParseLargestProfileXml)->Unit(benchmark::kMillisecond);

}  // namespace
