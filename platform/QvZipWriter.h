#pragma once
// Zip archives of a list of files (each stored under its file name alone) or of a folder (every
// file below it under its path relative to the folder). Entry names are relative and "/"-separated,
// with no empty or ".." part, no "\" and no control character; a file whose name cannot be
// written so is refused, never renamed. Symbolic links are neither followed nor stored.
// The archive is built in memory and written atomically: it appears whole or not at all, and a
// failure leaves an existing archive as it was.

#include <QString>
#include <QStringList>

namespace QvZipWriter {

// Why name cannot be an entry name; empty when it can.
QString entryNameError(const QString& name);

// Writes archive with every file of files under its file name. Throws QvError naming the file
// that cannot be read or named, or the archive that cannot be written.
void writeFlat(const QString& archive, const QStringList& files);

// Writes archive with every file below baseFolder under its relative path. Throws as writeFlat.
void writeTree(const QString& archive, const QString& baseFolder);

}  // namespace QvZipWriter
