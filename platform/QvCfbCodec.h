#pragma once
// Reader and writer of the compound-file format (version 3, 512-byte sectors; version 4 files are
// read too): a whole file to the in-memory tree and back.
//
// The writer lays every storage's children out as a balanced binary tree with all entries black,
// which the format allows, so readers walking sibling chains stay shallow; its work is linear in
// the number of elements. The reader walks without recursion and checks every sector chain,
// directory link and element name, so a damaged file fails to open with a reason instead of losing
// entries.

#include "platform/QvCompoundFile.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace QvCfbCodec {

// The eight bytes every compound file begins with.
inline constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Returns null and sets error (naming what is damaged) when bytes are not a readable compound file.
std::unique_ptr<QvCfNode> read(const QByteArray& bytes, QString& error);

// The tree as a compound file. Names must already be valid element names.
QByteArray write(const QvCfNode& root);

}  // namespace QvCfbCodec
