/*
 * Starts a private PostgreSQL cluster for the test executable and tells tests whether it runs.
 * SetUp takes the newest installed server's binaries, makes a temporary folder (owned by
 * "postgres" when run as root), picks a port, runs initdb and then pg_ctl start. At the first
 * failing step it stores the reason in g_why and returns, so instance() stays null. run() starts
 * each program, through runuser as root, and waits for it. TearDown clears the running instance,
 * stops the server at once and deletes the folder. g_running and g_why are file-level state read
 * by the static instance() and why().
 */
#include "QvTestPostgres.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Set only at the end of a successful SetUp and cleared at the start of TearDown, so instance() is
// non-null only while the server is up.
QvTestPostgres* g_running = nullptr;
// Kept when SetUp never ran; each failing step of SetUp replaces it.
QString g_why = QStringLiteral("the PostgreSQL cluster was not started");

// The newest installed server of Debian's postgresql package.
QString findBinDir() {
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts numerically, newest first: "16" comes before "9", where a string sort would put "9"
    // first; a name that is not a number reads as 0 and sorts last.
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : versions) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        // A version counts only when both initdb and pg_ctl are executable; the first such, the
        // newest, wins.
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() && QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable())
            return bin;
    }
    return QString();
}

// A port no one listens on: the server opens no TCP socket, but its Unix socket is named by it.
int freePort() {
    // Binding to port 0 lets the kernel choose a free port, read back through getsockname; any
    // failure leaves 0. The socket is closed before returning, so the port is not held, which is
    // enough because the number only names the Unix socket file.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

}  // namespace

QvTestPostgres* QvTestPostgres::instance() { return g_running; }
QString QvTestPostgres::why() { return g_why; }

bool QvTestPostgres::run(const QString& program, const QStringList& arguments, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (::geteuid() == 0)
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), superUser(), QStringLiteral("--"), program} + arguments);
    else
        process.start(program, arguments);
    // Waits at most 60 s; a program still running then is killed and counts as failed.
    const bool finished = process.waitForFinished(60000);
    if (!finished)
        process.kill();
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // Output is read even on failure so callers can put it into g_why; success needs a normal exit
    // with code 0.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void QvTestPostgres::SetUp() {
    bin_ = findBinDir();
    if (bin_.isEmpty()) {
        g_why = QStringLiteral("Debian's postgresql package is not installed (no /usr/lib/postgresql/*/bin/initdb)");
        return;
    }
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qvpg-XXXXXX"));
    if (!dir_->isValid()) {
        g_why = QStringLiteral("no temporary folder for the cluster");
        return;
    }
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        // The server runs as "postgres" and must be able to write the data folder and its socket
        // in this folder.
        if (!user || ::chown(QFile::encodeName(dir_->path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            g_why = QStringLiteral("the postgresql package's user \"postgres\" cannot own the cluster folder");
            return;
        }
    }
    port_ = freePort();
    const QString data = dir_->filePath(QStringLiteral("data"));
    QString output;
    if (!run(bin_ + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-U"), superUser(),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             &output)) {
        g_why = QStringLiteral("initdb failed: ") + output;
        return;
    }
    // -k puts the socket in the temporary folder, -p names it by the port, -F turns fsync off, and
    // an empty listen_addresses opens no TCP socket.
    const QString options = QStringLiteral("-k %1 -p %2 -F -c listen_addresses=").arg(dir_->path()).arg(port_);
    // -w with -t 30 makes pg_ctl wait up to 30 s for the server to accept connections before it
    // returns.
    if (!run(bin_ + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("-o"), options,
              QStringLiteral("-l"), dir_->filePath(QStringLiteral("server.log")), QStringLiteral("start")},
             &output)) {
        g_why = QStringLiteral("pg_ctl start failed: ") + output;
        return;
    }
    running_ = true;
    g_running = this;
}

void QvTestPostgres::TearDown() {
    g_running = nullptr;
    if (running_) {
        // Immediate mode stops without waiting for open connections; the result is not checked,
        // and the folder is removed either way.
        run(bin_ + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), dir_->filePath(QStringLiteral("data")), QStringLiteral("-m"),
                                               QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
        running_ = false;
    }
    dir_.reset();  // removes the folder
}
