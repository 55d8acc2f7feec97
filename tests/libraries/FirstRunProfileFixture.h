#pragma once
// What a first run of the program sets up, without the program: the shipped 2.5 library, its data
// types and master tables copied into a library folder, a projects folder, the settings a first
// run gives that loads and saves read, the default library active and a master table copy open;
// with profile documents over the program's kind of libraries (QvActiveProfileLibraries).

#include "engine/generation/QvGenerationOptions.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "model/element/TMsgStats.h"
#include "model/program/StartupServices.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "tests/ProfileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class FirstRunProfileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString root = QvPaths::withTrailingSlash(dir.path());
        lib = root + "Lib/";
        projects = root + "Projects/";
        ASSERT_TRUE(QDir().mkpath(lib + "MsgStructs"));
        ASSERT_TRUE(QDir().mkpath(projects));
        const QString built = QvPaths::programDir() + "Lib/";
        for (const char* name : {"HL7 2-5.mcf", "HL7 2-5 Datatypes.mdf", "HL7 Datatypes.mdf", "HL7TableFile25.qvt"})
            ASSERT_TRUE(QFile::copy(built + name, lib + name)) << name;
        ASSERT_TRUE(QFile::copy(built + "MsgStructs/HL725structs.txt", lib + "MsgStructs/HL725structs.txt"));

        settings.HomeDir = root;
        settings.LibDir = lib;
        settings.ProjectDir = projects;
        settings.HL7Table = lib + "HL7TableFile25.qvt";
        settings.LocConformDefault = lib + "HL7 2-5.mcf";
        settings.IgnoreCardinalityRules = false;
        settings.AutoSGConsol = false;
        settings.AutoAdjMaxLen = true;
        previousSettings = QvSettings::program();
        QvSettings::setProgram(&settings);

        ASSERT_TRUE(AddDefaultSegmentLibrary(state, settings));
        tables.settings = &settings;
        tables.OpenMasterTableCopy();
        ASSERT_TRUE(tables.storage);
        document = makeDocument();
    }
    void TearDown() override {
        document.reset();
        tables.storage.reset();
        QvSettings::setProgram(previousSettings);
    }

    std::unique_ptr<QvProfileDocument> makeDocument() {
        auto made = std::make_unique<QvProfileDocument>(settings, libraries, &generation);
        made->CurrentHeader()->HL7TableStg = tables.storage;
        made->ComparisonHeader()->HL7TableStg = tables.storage;
        return made;
    }

    // A new document whose tree is the message's structure in the shipped 2.5 library, its header
    // filled as the main window's editors fill it.
    void newDocument(QvProfileDocument& d, const QString& message, const QString& specName) {
        d.newDocument();
        ASSERT_TRUE(BuildTreeFromStructure(state.ActiveLibraryList,
                                           structureFromList(lib + "MsgStructs/HL725structs.txt", message), d.MsgTree));
        NormaliseProfileTree(d.MsgTree, false);
        TMsgStats& header = *d.CurrentHeader();
        header.SpecName = specName;
        header.MsgType = message.section('_', 0, 0);
        header.EventType = message.section('_', 1, 1);
        header.MsgStruct = StructureTextFromTree(d.MsgTree.first());
    }
    void newDocument(const QString& message, const QString& specName) { newDocument(*document, message, specName); }

    QTemporaryDir dir;
    QString lib;
    QString projects;
    TQVNSettings settings;
    TQVNSettings* previousSettings = nullptr;
    QvActiveLibraries state;
    QvMasterTables tables;
    QvActiveProfileLibraries libraries{state, tables, settings};
    QvGenerationOptions generation;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    std::unique_ptr<QvProfileDocument> document;
};
