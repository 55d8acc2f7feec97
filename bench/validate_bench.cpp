// Validation speed: an ORU_R01 sample message taken from its bytes through decoding, parse and
// walk against a profile of the 2.5.1 ORU_R01 structure built from the shipped libraries, as the
// validation service does per message (ValidateMessage).
#include "engine/profile/ProfileTreeOps.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvValidationResult.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

const QString kLib = QStringLiteral(QV_LIB_DIR "/");
void BM_ParseAndValidateOruR01(benchmark::State& state) {
    QFile file(QStringLiteral(QV_SAMPLES_DIR "/158_ORU_R01_v251.hl7"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no ORU_R01 sample in " QV_SAMPLES_DIR);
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
    qint64 findings = 0;
    for (auto _ : state) {
        const QvValidationResult result = ValidateMessage(bytes, profile, &engine.header, options);
        findings = result.ParseFindings.size() + result.WalkFindings.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["finding_lines"] = double(findings);
}
BENCHMARK(BM_ParseAndValidateOruR01)->Unit(benchmark::kMillisecond);

}  // namespace
