#pragma once
// Runs a Python 3 snippet, for checks by readers other than our own (python3-olefile).

#include <QProcess>
#include <QStringList>

struct PythonRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// python3 -c script with the arguments; waits up to a minute.
inline PythonRun runPython(const QString& script, const QStringList& arguments = {}) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    PythonRun run;
    run.finished = python.waitForFinished(60000);
    run.exitCode = run.finished ? python.exitCode() : -1;
    run.out = QString::fromUtf8(python.readAllStandardOutput());
    run.err = QString::fromUtf8(python.readAllStandardError());
    return run;
}
