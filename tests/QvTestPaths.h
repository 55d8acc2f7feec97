#pragma once
// Where tests and benchmarks find the build's programs and data and the checkout's files. Read when
// the process runs, never compiled in: a folder in a compile's text differs in every clone, and the
// compiler cache would then serve no build in another folder.
//
// Every test and benchmark program is built into the build's program folder (bin/), beside the
// shipped data it reads.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace QvTestPaths {

// The folder of the running program: the build's program folder.
inline QString binDir() {
    static const QString dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return dir;
}

// The build tree's root, the program folder's parent.
inline QString buildDir() {
    static const QString dir = QFileInfo(binDir()).absolutePath();
    return dir;
}

// The shipped libraries the build made.
inline QString libDir() { return binDir() + QStringLiteral("/Lib"); }

// The shipped libraries' folder with its slash, as tests join file names to it.
inline const QString kLib = libDir() + QStringLiteral("/");

// A program built beside the tests.
inline QString program(const QString& name) { return binDir() + u'/' + name; }

// The checkout the build was configured from, as the configuration wrote it into the build tree.
// A build tree without that note is a broken one: the program says so and stops.
inline QString sourceDir() {
    static const QString dir = [] {
        QFile note(buildDir() + QStringLiteral("/qvtests-source-dir.txt"));
        if (!note.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: the build tree's note of its source folder cannot be read\n",
                         qPrintable(note.fileName()));
            std::abort();
        }
        return QString::fromUtf8(note.readAll()).trimmed();
    }();
    return dir;
}

// The folder of sample messages beside the checkout; empty when the checkout has none.
inline QString samplesDir() {
    QDir dir(sourceDir());
    for (int up = 0; up < 4; ++up) {
        for (const QString& relative : {QStringLiteral("shared/samples/hl7v2"), QStringLiteral("samples/hl7v2")})
            if (QFileInfo(dir.filePath(relative)).isDir())
                return dir.filePath(relative);
        if (!dir.cdUp())
            break;
    }
    return {};
}

}  // namespace QvTestPaths
