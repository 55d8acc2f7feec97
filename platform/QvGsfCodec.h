#pragma once
// The one place that speaks to libgsf: a whole compound file to an in-memory tree and back.
// Kept narrow so that it can be replaced by our own reader and writer.

#include "platform/QvCompoundFile.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace QvGsfCodec {

// Reads a whole compound file. Returns null and sets error when the bytes are not a readable
// compound file, also when libgsf warns about a damaged one (it would otherwise drop entries).
std::unique_ptr<QvCfNode> read(const QByteArray& bytes, QString& error);

// Writes the tree as a compound file. Returns false and sets error on failure.
bool write(const QvCfNode& root, QByteArray& out, QString& error);

}  // namespace QvGsfCodec
