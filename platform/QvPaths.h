#pragma once
// Folders of the program itself.

#include <QString>

namespace QvPaths {

// The folder of the running executable, with a trailing "/"; known without a QCoreApplication.
QString programDir();
// The text with one trailing "/" added when it has none; an empty text stays empty.
QString withTrailingSlash(const QString& folder);
// The program's own data ("Lib/", "MsgStructs/", "Help/", ...) is found without case: folder +
// relative when that exists, else the path whose every part matches without case; folder +
// relative as given when nothing matches. folder ends with "/" or is empty (the current folder).
QString findNoCase(const QString& folder, const QString& relative);

}  // namespace QvPaths
