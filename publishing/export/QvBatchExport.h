#pragma once
// The command-line export of a loaded profile: its document XML (no stylesheet instruction, no
// document type, no code tables), cleaned of characters XML does not allow, written to a file,
// optionally through a stylesheet. The file appears whole or not at all: the result is written
// beside it under a temporary name and renamed over it only when everything succeeded.

#include <QString>

class QvTree;
struct QvProfileXmlSource;

namespace QvBatchExport {

// Writes the export of tree to outputPath, making its folder when missing; with stylesheetPath
// the transform's output is written instead. Empty on success, else why, naming the path.
QString exportProfile(QvTree& tree, const QvProfileXmlSource& source, const QString& outputPath,
                      const QString& stylesheetPath, const QString& substitute);

}  // namespace QvBatchExport
