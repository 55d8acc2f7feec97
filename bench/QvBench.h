#pragma once
// What the benchmarks share: the sample messages and the heap in use, for the memory counters.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <malloc.h>

#include <vector>
#include "tests/QvTestPaths.h"

namespace QvBench {

struct Sample {
    QString name;
    QByteArray bytes;
};

// The sample messages whose file names match pattern, in name order.
inline std::vector<Sample> loadSamples(const QString& pattern = QStringLiteral("*.hl7")) {
    std::vector<Sample> samples;
    const QDir dir(QvTestPaths::samplesDir());
    for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            samples.push_back({name, file.readAll()});
    }
    return samples;
}

// Bytes the allocator has handed out and not yet taken back, mapped blocks included. The
// benchmarks are single-threaded, so the main arena holds everything they allocate.
inline qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

}  // namespace QvBench
