// Validation speed: an ORU_R01 sample message parsed and validated against a profile of the 2.5.1
// ORU_R01 structure built from the shipped libraries, as the validation service does per message.
#include "engine/validation/QvEngineContext.h"
#include "engine/profile/ProfileTreeOps.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/message/THLMessage.h"
#include "engine/validation/QvValidationWalk.h"
#include "model/store/StorageLayer.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"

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
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope(&prompter);
    TQVNSettings settings;
    settings.LibDir = kLib;
    SetQVNSettings(&settings);
    QvEngineContext context;
    QvEngineContextScope scope(context);
    QvTree profile;
    profile.setOwnsData(true);
    const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL7251structs.txt"), QStringLiteral("ORU_R01"));
    if (structure.isEmpty() || !BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5-1.mcf=")}, structure, profile)) {
        state.SkipWithError("the shipped 2.5.1 library or structure list is missing");
        SetQVNSettings(nullptr);
        return;
    }
    NormaliseProfileTree(profile, true);
    TMsgStats header;
    header.HL7TableStg = OpenStorageFile(kLib + QStringLiteral("HL7TableFile25.qvt"));
    qint64 findings = 0;
    for (auto _ : state) {
        context.DiscrepancyList.clear();
        QvTree parse;
        THLMessage message;
        message.InputLines = SplitMessageText(bytes);
        message.ParseTree = &parse;
        message.Quiet = true;
        message.ParseER7ToTree(false);
        QvValidationWalk walk(context.DiscrepancyList, &header, QvWalkOptions::fromSettings(settings));
        walk.ValidateSegments(profile.first(), parse.first(), kWalkInstance);
        findings = context.DiscrepancyList.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["finding_lines"] = double(findings);
    header.HL7TableStg = QvStorageRef();
    SetQVNSettings(nullptr);
}
BENCHMARK(BM_ParseAndValidateOruR01)->Unit(benchmark::kMillisecond);

}  // namespace
