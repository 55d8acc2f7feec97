#pragma once
// The largest message structure of the shipped 2.5 library (DFT_P11, every segment with every
// field, component and subcomponent: about 10,400 nodes), built once per benchmark as a user would
// build it, with its header and a settings object; saved quietly, full or compact, when asked.

#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/TMsgStats.h"
#include "platform/QvTree.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QTemporaryDir>

namespace QvBench {

struct LargestProfile : QvEngineFixture {
    // Found by building every structure of the 2.5 list: DFT_P11 gives the most nodes.
    inline static const QString kName = QStringLiteral("DFT_P11");
    inline static const QString kLib = QvTestPaths::libDir() + QStringLiteral("/");

    QTemporaryDir dir;
    QvTree tree;
    QString path;
    bool ok = false;  // false when the shipped library or its structure list is missing

    LargestProfile() {
        tree.setOwnsData(true);
        settings.LibDir = kLib;
        const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), kName);
        ok = !structure.isEmpty() && BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5.mcf=")}, structure, tree);
        NormaliseProfileTree(tree, false);
        header.MsgTree = &tree;
        header.SpecName = kName;
        header.MsgStruct = structure;
        path = dir.filePath(QStringLiteral("large.qvn"));
    }

    // A compact save of this tree, never opened compact, marks its differences first.
    bool save(bool compact = false) {
        QvProfileSaveJob job;
        job.compact = compact;
        job.header = &header;
        job.libraries = {kLib + QStringLiteral("HL7 2-5.mcf=")};
        job.registerFile = false;
        QStringList inventory;
        return SaveProfileFile(path, true, job, inventory) == QvSaveResult::Saved;
    }
};

}  // namespace QvBench
