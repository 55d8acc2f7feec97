// The parse and the validation of the sample messages once each, for an instruction count under
// callgrind, which a shared machine cannot spoil as it spoils wall-clock time:
//   valgrind --tool=callgrind --toggle-collect='*countedRun*' qvinstructions parse|walk|validate [repeats]
// Only countedRun is counted: loading the samples and building the profiles are not. "walk" also
// makes every node of each parse tree and reads its text, as BM_ParseAndWalkSampleMessages does.
#include "bench/QvSampleProfiles.h"
#include "engine/message/THLMessage.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationResult.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

using QvTestPaths::kLib;

// Without a profile, a parse only.
using Job = QvBench::ProfiledSample;

// Not inlined, so that callgrind can collect this function alone.
__attribute__((noinline)) qint64 countedRun(const std::vector<Job>& jobs, int repeats, QvEngineFixture& engine,
                                            const QvWalkOptions& options, bool walk) {
    qint64 findings = 0;
    for (int r = 0; r < repeats; ++r)
        for (const Job& job : jobs) {
            if (job.profile) {
                const QvValidationResult result = ValidateMessage(job.bytes, *job.profile, &engine.header, options);
                findings += result.ParseFindings.size() + result.WalkFindings.size();
                continue;
            }
            engine.context.DiscrepancyList.clear();
            QvTree tree;
            THLMessage message;
            message.InputLines = QvMessageText::split(job.bytes);
            message.ParseTree = &tree;
            message.Quiet = true;
            findings += message.ParseER7ToTree(false);
            if (walk)
                for (const QvTreeNode* node = tree.first(); node; node = node->next())
                    findings += node->text().isEmpty() ? 0 : 1;
        }
    return findings;
}

}  // namespace

int main(int argc, char** argv) {
    const bool validate = argc > 1 && std::strcmp(argv[1], "validate") == 0;
    const bool walk = argc > 1 && std::strcmp(argv[1], "walk") == 0;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 1;
    QvEngineFixture engine;
    engine.settings.LibDir = kLib;
    if (!engine.openTables(kLib + QStringLiteral("HL7TableFile25.qvt"))) {
        std::fprintf(stderr, "the shipped table file is missing\n");
        return 1;
    }
    std::map<QString, QvTree> profiles;
    std::vector<Job> jobs;
    if (!validate) {
        for (const QvBench::Sample& s : QvBench::loadSamples())
            jobs.push_back({s.bytes, nullptr});
    } else if (!QvBench::loadProfiledSamples(profiles, jobs)) {
        std::fprintf(stderr, "the shipped 2.5.1 library or structure list is missing\n");
        return 1;
    }
    const qint64 findings = countedRun(jobs, repeats, engine, engine.walkOptions(), walk);
    std::printf("%zu messages x %d, %lld\n", jobs.size(), repeats, static_cast<long long>(findings));
    return 0;
}
