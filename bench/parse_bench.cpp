// ER7 parse speed: every sample message (decoding, line split, header, tree, checks and structure
// strings), and one message carrying a 10 MB base64 value.
#include "engine/validation/QvEngineContext.h"
#include "engine/message/THLMessage.h"
#include "platform/QvTree.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<QByteArray> loadSamples() {
    std::vector<QByteArray> messages;
    const QDir dir(QStringLiteral(QV_SAMPLES_DIR));
    for (const QString& name : dir.entryList({QStringLiteral("*.hl7")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            messages.push_back(file.readAll());
    }
    return messages;
}

void parseOnce(const QByteArray& bytes, QvEngineContext& context) {
    context.DiscrepancyList.clear();
    QvTree tree;
    THLMessage message;
    message.InputLines = QvMessageText::split(bytes);
    message.ParseTree = &tree;
    message.Quiet = true;
    benchmark::DoNotOptimize(message.ParseER7ToTree(false));
}

void BM_ParseSampleMessages(benchmark::State& state) {
    const std::vector<QByteArray> messages = loadSamples();
    if (messages.empty()) {
        state.SkipWithError("no sample messages in " QV_SAMPLES_DIR);
        return;
    }
    qint64 bytes = 0;
    for (const QByteArray& m : messages)
        bytes += m.size();
    QvEngineContext context;
    QvEngineContextScope scope(context);
    for (auto _ : state)
        for (const QByteArray& m : messages)
            parseOnce(m, context);
    state.SetItemsProcessed(state.iterations() * qint64(messages.size()));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ParseSampleMessages)->Unit(benchmark::kMillisecond);

void BM_ParseLargeBase64Value(benchmark::State& state) {
    static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray big(10 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = kBase64[(i * 7 + i / 64) % 64];
    const QByteArray message = "MSH|^~\\&|A|B|C|D|20240101||ORU^R01|1|P|2.5.1\rPID|1\rOBX|1|ED|PDF^Report||^application^pdf^Base64^" +
                               big + "||||||F\r";
    QvEngineContext context;
    QvEngineContextScope scope(context);
    for (auto _ : state)
        parseOnce(message, context);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * message.size());
}
BENCHMARK(BM_ParseLargeBase64Value)->Unit(benchmark::kMillisecond);

}  // namespace
