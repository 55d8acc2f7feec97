#pragma once
// The engine state of a test or benchmark in one place: a worker scope (an engine context of its
// own, so findings never mix with another test's, its delimiter set, empty as the program's before
// a profile is loaded, and a recording prompter whose texts can be asserted), a settings object
// installed as the program's while the fixture lives, and a profile header whose table file can be
// opened. Derive a test fixture from it beside ::testing::Test; members are ready before SetUp.

#include "engine/profile/ProfileStore.h"
#include "engine/validation/QvWalkOptions.h"
#include "engine/validation/QvWorkerScope.h"
#include "model/element/TMsgStats.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPaths.h"
#include "tests/QvSettingsScope.h"

#include <QFile>

struct QvEngineFixture {
    QvWorkerScope worker{QvWorkerScope::Prompts::Recorded};
    QvEngineContext& context = worker.context();
    QvRecordingPrompter& prompter = *worker.recorder();
    TQVNSettings settings;
    QvSettingsScope settingsScope{&settings};
    TMsgStats header;

    // Opens the table file as the header's table library (HL7TableStg); false when it cannot be.
    bool openTables(const QString& path) {
        header.HL7TableStg = OpenStorageFile(path);
        return bool(header.HL7TableStg);
    }
    // Reads the shipped sample profile into tree and the header, which keeps the table library opened
    // before; from a copy in folder, as profile files are opened exclusively.
    bool loadShippedSample(const QString& folder, QvTree& tree) {
        const QString copy = folder + QStringLiteral("/sample.qvn");
        if (!QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), copy))
            return false;
        QvStorageRef root = OpenStorageFile(copy);
        if (!root)
            return false;
        const QvStorageRef tables = header.HL7TableStg;
        QvProfileFile::readHeader(root, header);
        header.HL7TableStg = tables;
        header.MsgTree = &tree;
        return LoadFullTree(root, tree, false);
    }
    // The walk options of the installed settings, as the program would take them.
    QvWalkOptions walkOptions() const { return QvWalkOptions::fromSettings(settings); }
};
