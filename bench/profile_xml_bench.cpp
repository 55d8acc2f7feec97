// Profile document XML speed: the largest message structure of the shipped 2.5 library (DFT_P11,
// about 10,400 nodes) written as the document every report and export starts from, cleaned of
// characters XML does not allow and parsed by libxml2. Items are tree nodes.
#include "platform/QvRegex.h"
#include "bench/QvLargestProfile.h"
#include "platform/QvTree.h"
#include "platform/xml/QvXml.h"
#include "engine/generation/ProfileXmlWriter.h"
#include "engine/message/XmlInstance.h"

#include <benchmark/benchmark.h>

namespace {

struct LargeDocument : QvBench::LargestProfile {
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

// An XML message of 100,000 sibling elements into its document tree: children and attributes are
// walked once, never fetched by index. Items are sibling elements.
void BM_LoadManySiblingsIntoDomTree(benchmark::State& state) {
    constexpr int kSiblings = 100'000;
    QvXml::Document document;
    if (!document.loadXml(QStringLiteral("<ADT_A01>") + QStringLiteral("<NTE a=\"1\">x</NTE>").repeated(kSiblings) +
                          QStringLiteral("</ADT_A01>"))) {
        state.SkipWithError("the document did not load");
        return;
    }
    for (auto _ : state) {
        QvTree tree;
        LoadDomIntoTree(tree, document, false);
        benchmark::DoNotOptimize(tree.count());
    }
    state.SetItemsProcessed(state.iterations() * kSiblings);
}
BENCHMARK(BM_LoadManySiblingsIntoDomTree)->Unit(benchmark::kMillisecond);
