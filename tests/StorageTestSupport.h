#pragma once
// Helpers for tests that read what was stored: streams, list streams and name=value records.

#include "model/store/StorageLayer.h"
#include "model/text/TextRoutines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The stream's bytes, or "<missing>" when the storage has no such stream.
inline QByteArray streamBytes(const QvStorageRef& storage, const QString& name) {
    TOleStreamPtr s;
    return OpenStreamQuiet(storage, name, s) ? s->readAll() : QByteArray("<missing>");
}

// The lines of a list stream of the file; none when the file or the stream cannot be read.
inline QStringList streamLines(const QString& file, const QString& stream) {
    QStringList lines;
    QvStorageRef root;
    if (OpenStorageFileQuiet(file, root))
        LoadListFromStream(root, stream, lines);
    return lines;
}

// The names of name=value lines, in order.
inline QStringList keysOf(const QStringList& lines) {
    QStringList keys;
    for (const QString& line : lines)
        keys << GetNamePart(line);
    return keys;
}
