/*
 * Keeps the recent paths latest first, each once, and at most kCapacity of them.
 */
#include "viewer/QvRecentFiles.h"

void QvRecentFiles::add(const QString& path) {
    items_.removeAll(path);
    items_.prepend(path);
    while (items_.size() > kCapacity)
        items_.removeLast();
}

void QvRecentFiles::setItems(const QStringList& items) {
    items_.clear();
    for (const QString& item : items) {
        const QString path = item.trimmed();
        // Paths are compared after trimming. The first of two equal entries is kept.
        if (!path.isEmpty() && !items_.contains(path) && items_.size() < kCapacity)
            items_ << path;
    }
}
