#pragma once
// Test messages' part of the main window over a headless program and a test frame: the program
// started in a folder of its own, the part made over its document, repository, options, settings
// and ini file as the window makes it.

#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "engine/generation/MessageNoteBuilder.h"
#include "engine/profile/QvProfileDocument.h"
#include "messaging/sending/QvValueRepository.h"
#include "messaging/sending/ui/QvGenNormPage.h"
#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/QvSendingPart.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

class SendingPartFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QvMessageNoteBuilder::install();
        program = std::make_unique<QvProgram>(folder.startFrom());
        program->create();
        makePart();
    }
    void TearDown() override {
        part.reset();
        program->shutDown();
        program.reset();
    }
    void makePart() {
        const QvSendingPartContext context{*program->document(), *program->valueRepository(), program->generationOptions(),
                                           program->settings(), program->ini(), false};
        part = std::make_unique<QvSendingPart>(frame, context);
    }

    QvProfileDocument& document() const { return *program->document(); }
    QvGenerationOptions& options() const { return program->generationOptions(); }
    QvMsgGenTab& tab() const { return part->MsgGenTab(); }

    // A copy of the shipped sample profile in the projects folder opened as the document, as the
    // window opens it; its path, empty when it failed.
    QString openShippedSample() {
        const QString projects = program->settings().ProjectDir;
        QDir().mkpath(projects);
        const QString name = QStringLiteral("ADT_A01 Sample.qvn");
        const QString sample = projects + name;
        if (!QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/") + name, sample) ||
            !document().LoadProfile(sample))
            return {};
        document().ProfilePath = sample;
        document().finishOpen(sample);
        Q_EMIT frame.documentOpened();
        return sample;
    }

    ProgramFolder folder;
    TestFrame frame;
    std::unique_ptr<QvProgram> program;
    std::unique_ptr<QvSendingPart> part;
};
