#pragma once
// The validation service core's test fixture: a listener on 127.0.0.1 with a port the system
// chooses, a raw MLLP peer that sends frames and reads what comes back, the two profiles of
// ServiceProfiles.h written into a temporary projects folder.

#include "messaging/service/QvValidationService.h"

#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "platform/QvPrompter.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvSettingsScope.h"
#include "tests/messaging/service/ServiceProfiles.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QByteArray framed(const QByteArray& message) {
    return '\x0B' + message + "\x1C\r";
}

class ValidationServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tables.settings = &settings;
        projects = dir.path() + QStringLiteral("/Projects/");
        ASSERT_TRUE(QDir().mkpath(projects));
        settings.ProjectDir = projects;
        profileA = projects + QStringLiteral("A.qvn");
        profileB = projects + QStringLiteral("B.qvn");
        ASSERT_TRUE(writeServiceProfile(profileA, kProfileAId, true));
        ASSERT_TRUE(writeServiceProfile(profileB, kProfileBId, false));
        setup.Settings = &settings;
        setup.Libraries = &libraries;
        setup.ProfileFile = profileA;
        setup.Registry.add(kProfileBId, profileB);
        setup.ServiceIp = QStringLiteral("127.0.0.1");
        setup.ProjectDir = projects;
        QObject::connect(&service, &QvValidationService::errorReported, [this](const QString& text) { errors << text; });
        QObject::connect(&service, &QvValidationService::fileValidated, [this](const QString&, int n) { fileMessages = n; });
    }
    void TearDown() override { service.close(false); }

    bool start() {
        if (!service.start(setup))
            return false;
        return peer.connectTo(service.port());
    }
    // Between the rows of a table: the service closed, the peer disconnected, the grid emptied.
    void stop() {
        service.close(false);
        peer.socket.abort();
        peer.closed = false;
        service.model().clear();
    }
    // Sends one frame and waits until its row is in the grid and, when a reply is expected, for
    // the whole reply; returns the reply without its framing.
    QByteArray send(const QByteArray& message, bool replyExpected = true) {
        const int rows = service.model().rowCount();
        peer.received.clear();
        peer.write(framed(message));
        waitUntil([&] { return service.model().rowCount() > rows || !errors.isEmpty(); }, 10000);
        if (replyExpected)
            waitUntil([&] { return peer.received.endsWith("\x1C\r"); }, 10000);
        else
            spin(200);  // a reply, were one sent, would be here by now
        QByteArray reply = peer.received;
        return reply.replace('\x0B', "").replace("\x1C\r", "");
    }
    const QvStatsRow& lastRow() { return service.model().row(service.model().rowCount() - 1); }
    QStringList sessionFiles(const QString& pattern) {
        return QDir(service.sessionFolder()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
    QString projects, profileA, profileB;
    TQVNSettings settings;
    QvSettingsScope settingsScope{&settings};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvActiveLibraries state;
    QvMasterTables tables;
    QvActiveProfileLibraries libraries{state, tables, settings};
    QvValidationServiceSetup setup;
    QvValidationService service;
    MllpTestPeer peer;
    QStringList errors;
    int fileMessages = -1;
};
