#include "platform/QvPaths.h"

#include <QFileInfo>

namespace QvPaths {

QString programDir() {
    static const QString dir = withTrailingSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
    return dir;
}

QString withTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

}  // namespace QvPaths
