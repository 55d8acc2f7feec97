/*
 * Finds the program's own folder and resolves data paths whose letter case on disk may differ from
 * the case asked for.
 */
#include "platform/QvPaths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace QvPaths {

QString programDir() {
    // Computed once from the resolved /proc/self/exe link; section drops the file name to leave
    // its folder.
    static const QString dir = withTrailingSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
    return dir;
}

QString withTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

QString findNoCase(const QString& folder, const QString& relative) {
    const QString given = folder + relative;
    // An exact match costs no directory listing.
    if (QFileInfo::exists(given))
        return given;
    QString found = folder;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    // Each part is matched against a listing of the folder found so far, taking the first entry in
    // listing order that matches without case: "lib/x.DAT" can find "Lib/X.dat".
    for (const QString& part : parts) {
        const QStringList entries =
            QDir(found.isEmpty() ? QStringLiteral(".") : found).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const auto match = std::find_if(entries.begin(), entries.end(),
                                        [&](const QString& e) { return e.compare(part, Qt::CaseInsensitive) == 0; });
        if (match == entries.end())
            return given;
        found = withTrailingSlash(found) + *match;
    }
    return relative.endsWith(u'/') ? withTrailingSlash(found) : found;
}

}  // namespace QvPaths
