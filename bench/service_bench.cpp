// The validation service over loopback: a client sends one ADT^A01 frame at a time and waits for
// its acknowledgement, while the service parses, validates against its profile and answers.
// BM_ServiceAdtA01 takes a two-segment profile with the session files off; BM_ServiceSample runs
// as a user runs it: the shipped sample profile, a full ADT^A01, the session files on (/1) and off
// (/0). Beside them, simple-hl7's server answers the same messages with a bare ACK
// (bench/peer/simple_hl7_ack_server.js; the npm package pinned in bench/peer/package.json, which
// scripts/install-bench-peer.sh installs into the build tree; skipped, saying so, when absent).
// BM_ServiceMemoryAfter10000 reports the resident memory the process gains over 10,000 messages,
// the grid's rows and kept findings included.
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "messaging/service/QvValidationService.h"
#include "model/program/TQVNSettings.h"
#include "tests/messaging/service/ServiceProfiles.h"
#include "tests/QvTestPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The process's resident memory in kB (VmRSS): the service allocates on its own thread, outside
// the main arena that QvBench::heapInUse reads.
double residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    return 0;
}

const QByteArray kFrame = '\x0B' + serviceMessage(QStringLiteral("B1"), kCleanPid) + "\x1C\r";
const QByteArray kSampleFrame = '\x0B' + sampleAdtA01(QStringLiteral("MSG00001")) + "\x1C\r";

// One message out, its whole reply in; false on a time-out or a reply that is no acceptance.
bool exchange(QTcpSocket& socket, const QByteArray& frame = kFrame) {
    socket.write(frame);
    QByteArray reply;
    while (!reply.endsWith("\x1C\r")) {
        if (!socket.waitForReadyRead(5000))
            return false;
        reply += socket.readAll();
    }
    return reply.contains("MSA|");
}

class ServiceUnderTest {
public:
    QTemporaryDir dir;
    TQVNSettings settings;
    QvActiveLibraries active;
    QvMasterTables tables;
    QvActiveProfileLibraries libraries{active, tables, settings};
    QvValidationService service;
    QTcpSocket socket;

    // The service started and the client connected to it; false, with the reason in state, when not.
    // sample: the shipped sample profile with session files as saveFiles says.
    bool start(benchmark::State& state, bool sample = false, bool saveFiles = false) {
        if (!startService(sample, saveFiles)) {
            state.SkipWithError("the service did not start");
            return false;
        }
        socket.connectToHost(QHostAddress::LocalHost, service.port());
        if (!socket.waitForConnected(5000)) {
            state.SkipWithError("no connection to the service");
            return false;
        }
        return true;
    }

private:
    bool startService(bool sample, bool saveFiles) {
        const QString projects = dir.path() + QStringLiteral("/");
        const QString profile = projects + (sample ? kSampleProfileName : QStringLiteral("A.qvn"));
        const bool written = sample ? QFile::copy(QvTestPaths::binDir() + QStringLiteral("/Projects/") + kSampleProfileName, profile)
                                    : writeServiceProfile(profile, kProfileAId, true);
        if (!written)
            return false;
        settings.ProjectDir = projects;
        QvValidationServiceSetup setup;
        setup.Settings = &settings;
        setup.Libraries = &libraries;
        setup.ProfileFile = profile;
        setup.ProjectDir = projects;
        setup.ServiceIp = QStringLiteral("127.0.0.1");
        setup.Options.SaveSessionFiles = saveFiles;
        return service.start(setup);
    }
};

void BM_ServiceAdtA01(benchmark::State& state) {
    ServiceUnderTest under;
    if (!under.start(state))
        return;
    for (auto _ : state) {
        if (!exchange(under.socket)) {
            state.SkipWithError("no acknowledgement");
            break;
        }
        QCoreApplication::processEvents();  // the grid's rows reach the model
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = double(under.service.model().rowCount());
    under.service.close(false);
}
BENCHMARK(BM_ServiceAdtA01)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ServiceSample(benchmark::State& state) {
    ServiceUnderTest under;
    const bool saveFiles = state.range(0) != 0;
    if (!under.start(state, true, saveFiles))
        return;
    for (auto _ : state) {
        if (!exchange(under.socket, kSampleFrame)) {
            state.SkipWithError("no acknowledgement");
            break;
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(saveFiles ? "session files on" : "session files off");
    under.service.close(saveFiles);
}
BENCHMARK(BM_ServiceSample)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ServiceMemoryAfter10000(benchmark::State& state) {
    for (auto _ : state) {
        ServiceUnderTest under;
        if (!under.start(state))
            return;
        exchange(under.socket);
        QCoreApplication::processEvents();
        const double before = residentKb();
        for (int i = 0; i < 10000; ++i) {
            if (!exchange(under.socket)) {
                state.SkipWithError("no acknowledgement");
                return;
            }
            QCoreApplication::processEvents();
        }
        state.counters["rss_growth_kB"] = residentKb() - before;
        state.counters["rss_kB"] = residentKb();
        state.counters["rows"] = double(under.service.model().rowCount());
        under.service.close(false);
    }
}
BENCHMARK(BM_ServiceMemoryAfter10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 1 answers the sample message, 0 the two-segment one.
void BM_SimpleHl7BareAck(benchmark::State& state) {
    const QString peer = QvTestPaths::buildDir() + QStringLiteral("/bench-peer");
    if (!QFileInfo::exists(peer + QStringLiteral("/node_modules/simple-hl7/package.json"))) {
        state.SkipWithError(("simple-hl7, the npm package pinned in bench/peer/package.json, is not installed in " +
                             peer.toStdString() + " (scripts/install-bench-peer.sh installs it): this side is skipped")
                                .c_str());
        return;
    }
    const QByteArray& frame = state.range(0) != 0 ? kSampleFrame : kFrame;
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), peer + QStringLiteral("/node_modules"));
    node.setProcessEnvironment(env);
    const QString server = QvTestPaths::sourceDir() + QStringLiteral("/bench/peer/simple_hl7_ack_server.js");
    node.start(QStringLiteral("node"), {server, QString::number(port)});
    QTcpSocket socket;
    // The server listens once node has loaded it: connect until it does, for a bounded time.
    for (int attempt = 0; attempt < 100 && socket.state() != QAbstractSocket::ConnectedState; ++attempt) {
        socket.abort();
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(100))
            node.waitForFinished(50);
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        state.SkipWithError("simple-hl7's server did not listen");
        node.kill();
        node.waitForFinished(5000);
        return;
    }
    for (auto _ : state) {
        if (!exchange(socket, frame)) {
            state.SkipWithError("no acknowledgement");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    socket.abort();
    node.kill();
    node.waitForFinished(5000);
}
BENCHMARK(BM_SimpleHl7BareAck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
