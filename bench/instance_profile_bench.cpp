// Instance profiling speed: the sample ORU_R01 messages, parsed once beforehand, each added to
// the instance profile of its kind with value extraction on (records written to a values file
// whenever they pass the threshold, as the validation service does).
#include "bench/QvBench.h"
#include "engine/message/THLMessage.h"
#include "engine/message/TMsgInstProfileList.h"
#include "engine/validation/QvEngineContext.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The message's ParseTree points at the tree in the same object, so each sample sits behind a
// unique_ptr and its address stays fixed while the vector grows.
struct ProfiledSample {
    THLMessage message;
    QvTree tree;
};

void BM_InstanceProfileOruSamples(benchmark::State& state) {
    QvEngineContext context;
    QvEngineContextScope scope(context);
    QvSilentPrompter prompter;
    QvPrompterScope prompterScope(&prompter);
    std::vector<std::unique_ptr<ProfiledSample>> messages;
    // Samples are split and parsed once, before timing starts, so the loop measures only the
    // profiling.
    for (const QvBench::Sample& s : QvBench::loadSamples(QStringLiteral("*ORU_R01*.hl7"))) {
        auto parsed = std::make_unique<ProfiledSample>();
        parsed->message.InputLines = QvMessageText::split(s.bytes);
        parsed->message.ParseTree = &parsed->tree;
        parsed->message.Quiet = true;
        parsed->message.ParseER7ToTree(false);
        messages.push_back(std::move(parsed));
    }
    if (messages.empty()) {
        state.SkipWithError(("no ORU_R01 sample messages in " + QvTestPaths::samplesDir().toStdString()).c_str());
        return;
    }
    QTemporaryDir dir;
    TMsgInstProfileList list;
    list.Flags = 3;
    // Extracted values go into the temporary directory, which is removed when the benchmark
    // returns.
    list.ExtractFolder = dir.path();
    list.ExtractList = {QStringLiteral("PID.3"), QStringLiteral("PID.5"), QStringLiteral("OBX.3"),
                        QStringLiteral("OBX.5")};
    list.FieldIds = {QStringLiteral("PID.3"), QStringLiteral("PID.5"), QStringLiteral("OBX.3"),
                     QStringLiteral("OBX.5")};
    for (auto _ : state)
        for (const auto& m : messages) {
            // The count keeps growing across all iterations, as every added instance is counted.
            ++list.MessageCount;
            // The profile is looked up by the key built from message type, event and version, so
            // messages of the same kind share one profile, and it keeps growing over the
            // iterations.
            list.ProfileFor(MessageKeyName(m->message.MT, m->message.ET, m->message.Ver), m->message.Ver)
                ->AddInstanceToProfile(m->tree, list.Flags);
        }
    state.SetItemsProcessed(state.iterations() * qint64(messages.size()));
    // Records are freed after timing ends and before the temporary folder goes away.
    list.FreeRecords();
}
BENCHMARK(BM_InstanceProfileOruSamples)->Unit(benchmark::kMillisecond);

}  // namespace
