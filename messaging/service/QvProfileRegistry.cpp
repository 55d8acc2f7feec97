/*
 * Implements the registry's entry list and the MSH-21 profile choice. Each entry is split at its
 * first "=": the part before it is matched against identifiers without case, and the part after it
 * is the profile path. The entries are read from and written back to the settings' comma text.
 * SelectProfileByMsh21 takes the requested identifier, checks it against the current profile first
 * and only then looks it up in the registry.
 */
#include "messaging/service/QvProfileRegistry.h"

#include "engine/message/THLMessage.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvText.h"

#include <QFileInfo>

namespace {

// The text before the first "=": "ADT=C:/p/a.xml" gives "ADT". An entry without "=" is all name.
QString namePart(const QString& entry) {
    const qsizetype eq = entry.indexOf(u'=');
    return eq < 0 ? entry : entry.left(eq);
}

// Everything after the first "=", so a path holding "=" stays whole ("A=b=c" gives "b=c"). Without
// "=" this is a null string, which pruneMissing treats as a missing file.
QString valuePart(const QString& entry) {
    const qsizetype eq = entry.indexOf(u'=');
    return eq < 0 ? QString() : entry.mid(eq + 1);
}

}  // namespace

QvProfileRegistry::QvProfileRegistry(const QString& commaText) : entries_(QvText::fromCommaText(commaText)) {}

QvProfileRegistry QvProfileRegistry::fromSettings(const TQVNSettings& settings) {
    return QvProfileRegistry(settings.ProfileDiretory);
}

int QvProfileRegistry::indexOf(const QString& id) const {
    if (id.isEmpty())
        return -1;
    for (int row = 0; row < size(); ++row) {
        if (namePart(entries_.at(row)).compare(id, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QString QvProfileRegistry::entry(const QString& id) const {
    const int row = indexOf(id);
    return row < 0 ? QString() : entries_.at(row);
}

int QvProfileRegistry::pruneMissing() {
    int dropped = 0;
    // Walking backwards means removeAt shifts only rows that have already been checked.
    for (int row = size() - 1; row >= 0; --row) {
        const QFileInfo file(valuePart(entries_.at(row)));
        // An empty path is dropped here, before isFile is ever asked about it.
        if (file.filePath().isEmpty() || !file.isFile()) {
            entries_.removeAt(row);
            ++dropped;
        }
    }
    return dropped;
}

int QvProfileRegistry::add(const QString& id, const QString& path) {
    if (id.isEmpty())
        return -1;
    const int row = indexOf(id);
    // A duplicate identifier keeps the path already stored, even when path differs from it.
    if (row >= 0)
        return row;
    entries_.append(id + u'=' + path);
    return size() - 1;
}

bool QvProfileRegistry::removeAt(int row) {
    if (row < 0 || row >= size())
        return false;
    entries_.removeAt(row);
    return true;
}

QString QvProfileRegistry::commaText() const {
    return QvText::commaText(entries_);
}

void QvProfileRegistry::store(TQVNSettings& settings) const { settings.ProfileDiretory = commaText(); }

QString QvProfileChoice::path() const {
    return valuePart(line);
}

QString QvProfileSelection::requestedId(const QString& profileIds, const QString& componentSeparator) {
    // "P1^X,P2" with component separator "^" gives "P1". An empty separator skips the component
    // split.
    QString first = profileIds.section(u',', 0, 0);
    if (!componentSeparator.isEmpty())
        first = first.section(componentSeparator, 0, 0);
    return first.trimmed();
}

QvProfileChoice SelectProfileByMsh21(const THLMessage& message, const QString& currentId,
                                     const QString& currentPath, const QvProfileRegistry& registry) {
    QvProfileChoice choice;
    choice.id = QvProfileSelection::requestedId(message.ProfileIDs, message.CompSep);
    if (choice.id.isEmpty())
        return choice;
    // The current profile wins over the registry: its path comes from currentPath and registered
    // stays false, so the caller loads nothing.
    if (choice.id.compare(currentId, Qt::CaseInsensitive) == 0) {
        choice.line = choice.id + u'=' + currentPath;
        return choice;
    }
    choice.line = registry.entry(choice.id);
    choice.registered = !choice.line.isEmpty();
    return choice;
}
