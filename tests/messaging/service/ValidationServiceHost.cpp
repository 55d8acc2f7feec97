// For tests only, never installed: runs the validation service core on a real port with a
// program folder's settings, as the program would, without a window.
//
//   qv_validation_service_host <program folder> <profile.qvn> <port>
//
// The folder's "QVNProps.qvp" gives the settings (ProjectDir, the profile registry) and its
// "QVN.ini" the service's options and "BindAddress". Once listening the host prints, as its first
// line, where it listens (QvMllp::listeningText: "Listening on 127.0.0.1, port 2323"), then
// "; session folder " and the folder. SIGTERM ends it through the core's close (listener stopped,
// session files saved or the folder trashed). Messages the program would show are printed on
// stderr.

#include "app/QvSettingsFile.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "messaging/service/QvValidationService.h"
#include "model/program/StartupServices.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvIniFile.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int termPipe[2] = {-1, -1};

void onTerm(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(termPipe[1], &byte, 1);
}

// The "Service IP" as the window chooses it: the machine's first address other than 0.0.0.0 and
// 127.0.0.1 (127.0.0.1 on a machine without one).
QString firstServiceIp() {
    for (const QString& line : NetworkInfoList())
        if (line.startsWith(QLatin1String("QVN_IP_List=")))
            for (const QString& ip : line.section(u'=', 1).split(u',', Qt::SkipEmptyParts))
                if (ip != QLatin1String("0.0.0.0") && ip != QLatin1String("127.0.0.1"))
                    return ip;
    return QStringLiteral("127.0.0.1");
}

// Prints what the program would show; asks nothing.
class QvStderrPrompter : public QvSilentPrompter {
public:
    void showMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: qv_validation_service_host <program folder> <profile.qvn> <port>\n");
        return 2;
    }
    QvStderrPrompter prompter;
    QvPrompterScope prompts(&prompter);
    const QString folder = QvPaths::withTrailingSlash(args.at(1));

    TQVNSettings settings;
    QvActiveLibraries state;
    QvSettingsLists lists;
    QvSettingsFile(folder, folder).LoadProgramSettings(false, settings, state, lists);
    QvSettings::setProgram(&settings);
    QvMasterTables tables;
    tables.settings = &settings;
    QvActiveProfileLibraries libraries(state, tables, settings);
    QvIniFile ini(folder + QStringLiteral("QVN.ini"));

    QvValidationServiceSetup setup = QvValidationServiceSetup::fromProgram(settings, state, ini, firstServiceIp());
    setup.Libraries = &libraries;
    setup.ProfileFile = args.at(2);
    bool number = false;
    setup.Port = args.at(3).toInt(&number);
    if (!number)
        setup.Port = -1;

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, termPipe) != 0)
        return 1;
    std::signal(SIGTERM, onTerm);
    QSocketNotifier notifier(termPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    QvValidationService service;
    QObject::connect(&service, &QvValidationService::errorReported,
                     [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    if (!service.start(setup))
        return 1;
    std::printf("%s; session folder %s\n", qPrintable(service.listeningText()), qPrintable(service.sessionFolder()));
    std::fflush(stdout);
    app.exec();
    service.close(setup.Options.SaveSessionFiles);
    QvSettings::setProgram(nullptr);
    return 0;
}
