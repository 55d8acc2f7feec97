#pragma once
// Folders of the program itself.

#include <QString>

namespace QvPaths {

// The folder of the running executable, with a trailing "/"; known without a QCoreApplication.
QString programDir();
// The text with one trailing "/" added when it has none; an empty text stays empty.
QString withTrailingSlash(const QString& folder);

}  // namespace QvPaths
