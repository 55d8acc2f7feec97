// ER7 parse speed: every sample message (decoding, line split, header, tree, checks and structure
// strings), one message carrying a 10 MB base64 value, and "PID" followed by two million field
// separators. Each also counts the heap a parsed message holds (its lines and its parse tree) per
// byte of message text: heap_per_byte. A tree makes a segment's nodes when they are first looked
// at, so the "walked" runs also visit every node and read its text, as a caller reading the whole
// message does, and count the heap of the tree then.
#include "bench/QvBench.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/message/THLMessage.h"
#include "platform/QvTree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A parsed message with its tree; the tree goes first, as callers free it.
struct Parsed {
    THLMessage message;
    QvTree tree;
};

void parseInto(const QByteArray& bytes, QvEngineContext& context, Parsed& parsed, bool walk) {
    context.DiscrepancyList.clear();
    parsed.message.InputLines = QvMessageText::split(bytes);
    parsed.message.ParseTree = &parsed.tree;
    parsed.message.Quiet = true;
    benchmark::DoNotOptimize(parsed.message.ParseER7ToTree(false));
    if (!walk)
        return;
    qint64 length = 0;
    for (const QvTreeNode* node = parsed.tree.first(); node; node = node->next())
        length += node->text().size();
    benchmark::DoNotOptimize(length);
}

void parseOnce(const QByteArray& bytes, QvEngineContext& context, bool walk) {
    Parsed parsed;
    parseInto(bytes, context, parsed, walk);
}

// Heap held by the parsed messages while all of them live, per byte of message text. Findings
// are cleared first: the checks of a message are not its tree.
double heapPerByte(const std::vector<QByteArray>& messages, QvEngineContext& context, bool walk) {
    context.DiscrepancyList.clear();
    qint64 bytes = 0;
    for (const QByteArray& m : messages)
        bytes += m.size();
    std::vector<std::unique_ptr<Parsed>> kept;
    kept.reserve(messages.size());
    const qint64 before = QvBench::heapInUse();
    for (const QByteArray& m : messages) {
        kept.push_back(std::make_unique<Parsed>());
        parseInto(m, context, *kept.back(), walk);
    }
    context.DiscrepancyList.clear();
    const qint64 held = QvBench::heapInUse() - before;
    return bytes > 0 ? double(held) / double(bytes) : 0.0;
}

void runParse(benchmark::State& state, const std::vector<QByteArray>& messages, bool walk = false) {
    qint64 bytes = 0;
    for (const QByteArray& m : messages)
        bytes += m.size();
    QvEngineContext context;
    QvEngineContextScope scope(context);
    for (auto _ : state)
        for (const QByteArray& m : messages)
            parseOnce(m, context, walk);
    state.SetItemsProcessed(state.iterations() * qint64(messages.size()));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["heap_per_byte"] = heapPerByte(messages, context, walk);
}

void parseSamples(benchmark::State& state, bool walk) {
    std::vector<QByteArray> messages;
    for (const QvBench::Sample& s : QvBench::loadSamples())
        messages.push_back(s.bytes);
    if (messages.empty()) {
        state.SkipWithError(("no sample messages in " + QvTestPaths::samplesDir().toStdString()).c_str());
        return;
    }
    runParse(state, messages, walk);
}

void BM_ParseSampleMessages(benchmark::State& state) { parseSamples(state, false); }
BENCHMARK(BM_ParseSampleMessages)->Unit(benchmark::kMillisecond);

void BM_ParseAndWalkSampleMessages(benchmark::State& state) { parseSamples(state, true); }
BENCHMARK(BM_ParseAndWalkSampleMessages)->Unit(benchmark::kMillisecond);

void BM_ParseLargeBase64Value(benchmark::State& state) {
    static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray big(10 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = kBase64[(i * 7 + i / 64) % 64];
    const QByteArray message = "MSH|^~\\&|A|B|C|D|20240101||ORU^R01|1|P|2.5.1\rPID|1\rOBX|1|ED|PDF^Report||^application^pdf^Base64^" +
                               big + "||||||F\r";
    runParse(state, {message}, state.range(0) != 0);
}
BENCHMARK(BM_ParseLargeBase64Value)->Arg(0)->Arg(1)->ArgName("walked")->Unit(benchmark::kMillisecond);

// Every byte a field: the densest tree a message can give.
void BM_ParseFieldSeparatorRun(benchmark::State& state) {
    const QByteArray message = "MSH|^~\\&|A|B|C|D|20240101||ADT^A01|1|P|2.5.1\rPID" + QByteArray(2'000'000, '|') + '\r';
    runParse(state, {message}, state.range(0) != 0);
}
BENCHMARK(BM_ParseFieldSeparatorRun)->Arg(0)->Arg(1)->ArgName("walked")->Unit(benchmark::kMillisecond);

}  // namespace
