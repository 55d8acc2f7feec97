#pragma once
// libgsf as an independent reader and writer of compound files: the tests check our own codec
// against it in both directions.

#include "platform/QvCompoundFile.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace GsfReference {

// Reads a whole compound file. Returns null and sets error when the bytes are not a readable
// compound file, also when libgsf warns about a damaged one (it would otherwise drop entries).
std::unique_ptr<QvCfNode> read(const QByteArray& bytes, QString& error);

// Writes the tree as a compound file. Returns false and sets error on failure.
bool write(const QvCfNode& root, QByteArray& out, QString& error);

}  // namespace GsfReference
