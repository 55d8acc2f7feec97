// The syntax check over every sample message and over one message carrying a 10 MB base64 value,
// and an ORU_R01 message with 20 OBX parsed and walked against a profile whose OBX has three
// branches (the schemas built once per message, as the validation service does): items_per_second.
#include "bench/QvBench.h"
#include "engine/message/THLMessage.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvFindingList.h"
#include "engine/validation/QvValidationWalk.h"
#include "engine/validation/QvWalkOptions.h"
#include "engine/validation/TRuleXSDValid.h"
#include "engine/validation/ValidationFindings.h"
#include "platform/QvRegex.h"
#include "platform/QvTree.h"
#include "tests/engine/QvTestProfile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Pairs a header-read message with the CR-joined text that CheckMessageSyntax checks alongside it.
struct Checked {
    THLMessage message;
    QString text;
};

// The message's delimiters from its header, and its text with each segment ended by CR (the
// parser's Lines hold MSH-2 escaped: not the text received).
Checked prepare(const QByteArray& bytes) {
    Checked c;
    c.message.InputLines = QvMessageText::split(bytes);
    QString reason;
    // The result and the reason are ignored, so a message whose header fails to read is still
    // prepared and checked.
    c.message.ReadHeader(reason);
    QStringList lines = c.message.InputLines;
    // Empty lines are dropped so that the join below yields no empty "\r\r" segments.
    lines.removeAll(QString());
    // For example, {"MSH|...", "PID|1"} becomes "MSH|...\rPID|1\r".
    c.text = lines.join(u'\r') + u'\r';
    return c;
}

void BM_CheckMessageSyntaxSamples(benchmark::State& state) {
    // Loading and preparing happen before the timed loop, so only the syntax checks are measured.
    std::vector<Checked> messages;
    for (const QvBench::Sample& s : QvBench::loadSamples())
        messages.push_back(prepare(s.bytes));
    QvRegex regex;
    int valid = 0;
    for (auto _ : state) {
        // The count is reset on each pass, so the "valid" counter reports a single pass over the
        // samples rather than a running total.
        valid = 0;
        for (const Checked& c : messages)
            valid += CheckMessageSyntax(regex, c.message, c.text) ? 1 : 0;
    }
    // Each iteration checks every sample once, so items equal iterations times the sample count.
    state.SetItemsProcessed(state.iterations() * qint64(messages.size()));
    state.counters["valid"] = valid;
}
BENCHMARK(BM_CheckMessageSyntaxSamples)->Unit(benchmark::kMillisecond);

void BM_CheckMessageSyntaxLargeBase64(benchmark::State& state) {
    // 7,340,043 bytes are exactly 2,446,681 groups of three, which base64 turns into 9,786,724
    // characters with no padding.
    const QByteArray base64 = QByteArray(7 * 1024 * 1024 + 11, 'q').toBase64();
    const Checked c = prepare("MSH|^~\\&|A|F|R|RF|20240101||ORU^R01|C1|P|2.5\rPID|1\rOBX|1|ED|PDF||^application^pdf^Base64^" +
                              base64 + "\r");
    QvRegex regex;
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckMessageSyntax(regex, c.message, c.text));
    state.SetItemsProcessed(state.iterations());
    // The byte count is the text's length in QChars, taken from the CR-joined text.
    state.SetBytesProcessed(state.iterations() * c.text.size());
}
BENCHMARK(BM_CheckMessageSyntaxLargeBase64)->Unit(benchmark::kMillisecond);

// MSH, PID, OBR and OBX in three branches told apart by a fixed OBX-3.1.
struct BranchedProfile : QvTestProfile {
    // Three OBX segment nodes share one layout; the second and third are marked repeating through
    // SetIsRep, and only their Observation Identifier's first component tells them apart.
    BranchedProfile() {
        segment(QStringLiteral("MSH"));
        segment(QStringLiteral("PID"), meOptional);
        segment(QStringLiteral("OBR"), meOptional);
        std::vector<QvTreeNode*> codes;
        for (int branch = 0; branch < 3; ++branch) {
            QvTreeNode* obx = segment(QStringLiteral("OBX"), meOptional);
            if (branch > 0)
                field(obx).SetIsRep(true);
            child(obx, QStringLiteral("Set ID"));
            child(obx, QStringLiteral("Value Type"));
            QvTreeNode* identifier = child(obx, QStringLiteral("Observation Identifier"), QStringLiteral("CE"));
            codes.push_back(child(identifier, QStringLiteral("Identifier"), QStringLiteral("ST"), meRequired));
            child(identifier, QStringLiteral("Text"));
            child(obx, QStringLiteral("Sub-ID"));
            child(obx, QStringLiteral("Observation Value"));
        }
        finish();
        for (int branch = 0; branch < 3; ++branch) {
            // Branch n's OBX-3.1 gets a fixed value whose example is "CODEn", giving CODE0, CODE1
            // and CODE2.
            field(codes[size_t(branch)]).ValueSource().SetVSFixedValueDirect(true);
            example(codes[size_t(branch)], QStringLiteral("CODE%1").arg(branch));
        }
    }
};

void BM_ParseAndWalkTwentyObxAgainstThreeBranches(benchmark::State& state) {
    QvEngineContext context;
    QvEngineContextScope scope(context);
    QTemporaryDir dir;
    BranchedProfile profile;
    QvBranchFiles files;
    files.projectDir = dir.path() + u'/';
    QByteArray bytes = "MSH|^~\\&|A|F|R|RF|20240101||ORU^R01|C1|P|2.5\rPID|1\rOBR|1\r";
    // OBX i carries CODE(i % 3) and the value i × 7, giving 7 OBX for CODE0, 7 for CODE1 and 6 for
    // CODE2; the last is "OBX|20|NM|CODE1^Text||133".
    for (int i = 0; i < 20; ++i)
        bytes += "OBX|" + QByteArray::number(i + 1) + "|NM|CODE" + QByteArray::number(i % 3) + "^Text||" +
                 QByteArray::number(i * 7) + "\r";
    for (auto _ : state) {
        // The branch schemas are rebuilt inside the timed loop, once per message, so their cost is
        // part of each item.
        QvRepBranchList branches;
        BuildSegmentBranchSchemas(profile.tree, branches, files);
        QvTree tree;
        THLMessage message;
        message.InputLines = QvMessageText::split(bytes);
        // Pointing ParseTree at the local tree makes Parse fill it, which gives the walk a message
        // tree to compare.
        message.ParseTree = &tree;
        message.Quiet = true;
        message.Parse(0, false, QvWalkOptions());
        QvFindingList findings;
        QvValidationWalk walk(findings, nullptr, QvWalkOptions());
        walk.Branches = &branches;
        // The walk starts at the first node of the profile and the first node of the parsed
        // message.
        walk.ValidateSegments(profile.tree.first(), tree.first(), QvWalkOptions().Flags);
        benchmark::DoNotOptimize(findings.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseAndWalkTwentyObxAgainstThreeBranches)->Unit(benchmark::kMillisecond);

}  // namespace
