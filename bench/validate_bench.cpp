// Validation speed: an ORU_R01 sample message, and every 2.5.1 sample of the ORU_R01, ORM_O01 and
// OML_O21 structures, taken from their bytes through decoding, parse and walk against a profile of
// their structure built from the shipped 2.5.1 library, with the steps the capture tab and the
// validation service take per message (ValidateMessage with the repetition-branch schemas).
#include "bench/QvBench.h"
#include "bench/QvSampleProfiles.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvValidationResult.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

using QvTestPaths::kLib;

// The product's steps: branch schemas written below folder, checked against the header's tables.
QvValidationSteps productSteps(const QTemporaryDir& folder, const TMsgStats& header) {
    QvValidationSteps steps;
    steps.BranchSchemas = true;
    steps.BranchFiles.projectDir = folder.path() + u'/';
    steps.BranchFiles.tables = header.HL7TableStg;
    return steps;
}
void BM_ParseAndValidateOruR01(benchmark::State& state) {
    QFile file(QvTestPaths::samplesDir() + QStringLiteral("/158_ORU_R01_v251.hl7"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError(("no ORU_R01 sample in " + QvTestPaths::samplesDir().toStdString()).c_str());
        return;
    }
    const QByteArray bytes = file.readAll();
    QvEngineFixture engine;
    engine.settings.LibDir = kLib;
    QvTree profile;
    profile.setOwnsData(true);
    const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL7251structs.txt"), QStringLiteral("ORU_R01"));
    if (structure.isEmpty() || !BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5-1.mcf=")}, structure, profile)) {
        state.SkipWithError("the shipped 2.5.1 library or structure list is missing");
        return;
    }
    NormaliseProfileTree(profile, true);
    if (!engine.openTables(kLib + QStringLiteral("HL7TableFile25.qvt"))) {
        state.SkipWithError("the shipped 2.5 table file is missing");
        return;
    }
    const QvWalkOptions options = engine.walkOptions();
    const QTemporaryDir folder;
    const QvValidationSteps steps = productSteps(folder, engine.header);
    qint64 findings = 0;
    for (auto _ : state) {
        const QvValidationResult result = ValidateMessage(bytes, profile, &engine.header, options, steps);
        findings = result.ParseFindings.size() + result.WalkFindings.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["finding_lines"] = double(findings);
}
BENCHMARK(BM_ParseAndValidateOruR01)->Unit(benchmark::kMillisecond);

// One profile per structure, each validated against again and again as a service would.
void BM_ParseAndValidateSamples(benchmark::State& state) {
    QvEngineFixture engine;
    engine.settings.LibDir = kLib;
    if (!engine.openTables(kLib + QStringLiteral("HL7TableFile25.qvt"))) {
        state.SkipWithError("the shipped 2.5 table file is missing");
        return;
    }
    std::map<QString, QvTree> profiles;
    std::vector<QvBench::ProfiledSample> jobs;
    if (!QvBench::loadProfiledSamples(profiles, jobs)) {
        state.SkipWithError("the shipped 2.5.1 library or structure list is missing");
        return;
    }
    qint64 bytes = 0;
    for (const QvBench::ProfiledSample& job : jobs)
        bytes += job.bytes.size();
    if (jobs.empty()) {
        state.SkipWithError(("no 2.5.1 sample messages in " + QvTestPaths::samplesDir().toStdString()).c_str());
        return;
    }
    const QvWalkOptions options = engine.walkOptions();
    const QTemporaryDir folder;
    const QvValidationSteps steps = productSteps(folder, engine.header);
    qint64 findings = 0;
    for (auto _ : state) {
        findings = 0;
        for (const QvBench::ProfiledSample& job : jobs) {
            const QvValidationResult result = ValidateMessage(job.bytes, *job.profile, &engine.header, options, steps);
            findings += result.ParseFindings.size() + result.WalkFindings.size();
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(jobs.size()));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["messages"] = double(jobs.size());
    state.counters["finding_lines"] = double(findings);
}
BENCHMARK(BM_ParseAndValidateSamples)->Unit(benchmark::kMillisecond);

// The memory a field-dense message takes while its result lives: an ADT^A01 whose PID holds
// 100,000 empty fields, validated against the ORU_R01 profile's road (the walk reports the extra
// fields). bytes_per_message_byte is the heap the result holds over the message's length.
// Nearly all of it is the PID's subtree, made by the walk: each empty field (one byte, its "|")
// takes a field node (64 bytes), its field record (48) and its slot in the PID's list (8): 120 of
// the 125.1. Its value node is made only when something looks below the field, which the walk
// does not for an empty one (188.7 with a value node each; 212.9 with 72-byte nodes and a
// one-slot array per field).
void BM_FieldDenseMessageMemory(benchmark::State& state) {
    QvEngineFixture engine;
    engine.settings.LibDir = kLib;
    QvTree profile;
    profile.setOwnsData(true);
    const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), QStringLiteral("ADT_A01"));
    if (structure.isEmpty() || !BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5.mcf=")}, structure, profile) ||
        !engine.openTables(kLib + QStringLiteral("HL7TableFile25.qvt"))) {
        state.SkipWithError("the shipped 2.5 library, structure list or table file is missing");
        return;
    }
    NormaliseProfileTree(profile, true);
    const QByteArray bytes = "MSH|^~\\&|A|B|C|D|20240101||ADT^A01|1|P|2.5\rEVN|A01\rPID|1||1||DOE" +
                             QByteArray(100000, '|') + "\rPV1|1|I\r";
    const QvWalkOptions options = engine.walkOptions();
    const QTemporaryDir folder;
    const QvValidationSteps steps = productSteps(folder, engine.header);
    double perByte = 0;
    for (auto _ : state) {
        const qint64 before = QvBench::heapInUse();
        const QvValidationResult result = ValidateMessage(bytes, profile, &engine.header, options, steps);
        perByte = double(QvBench::heapInUse() - before) / double(bytes.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["bytes_per_message_byte"] = perByte;
}
BENCHMARK(BM_FieldDenseMessageMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
