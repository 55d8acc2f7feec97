#pragma once
// The 2.5.1 sample messages of the structures the validation benchmarks measure, each with a profile
// of its structure built from the shipped 2.5.1 library, as a user would build one.

#include "bench/QvBench.h"
#include "engine/message/THLMessage.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvTestPaths.h"

#include <map>
#include <vector>

namespace QvBench {

struct ProfiledSample {
    QByteArray bytes;
    QvTree* profile = nullptr;
};

// The samples of ORU_R01, ORM_O01 and OML_O21 with their profiles, which profiles holds (one per
// structure); false when the shipped library or its structure list is missing.
inline bool loadProfiledSamples(std::map<QString, QvTree>& profiles, std::vector<ProfiledSample>& samples) {
    const QString lib = QvTestPaths::libDir() + QStringLiteral("/");
    for (const Sample& s : loadSamples(QStringLiteral("*_v251.hl7"))) {
        THLMessage head;
        head.InputLines = QvMessageText::split(s.bytes);
        QString refusal;
        if (!head.ReadHeader(refusal))
            continue;
        const QString key = head.MT + u'_' + head.ET;
        if (key != u"ORU_R01" && key != u"ORM_O01" && key != u"OML_O21")
            continue;
        QvTree& profile = profiles[key];
        if (profile.isEmpty()) {
            profile.setOwnsData(true);
            const QString structure = structureFromList(lib + QStringLiteral("MsgStructs/HL7251structs.txt"), key);
            if (structure.isEmpty() ||
                !BuildTreeFromStructure({lib + QStringLiteral("HL7 2-5-1.mcf=")}, structure, profile))
                return false;
            NormaliseProfileTree(profile, true);
        }
        samples.push_back({s.bytes, &profile});
    }
    return true;
}

}  // namespace QvBench
