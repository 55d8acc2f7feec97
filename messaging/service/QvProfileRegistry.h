#pragma once
// The local profile registry (settings ProfileDiretory) as an editable list, and the choice of
// the profile a received message names in MSH-21.
//
// An entry is the profile identifier, "=" and the profile file's path. Identifiers are compared
// without case; the first entry of an identifier is the one found, later ones are kept as they
// are. The list is a copy: nothing reaches the settings before store(). Used on one thread.

#include <QString>
#include <QStringList>

class TQVNSettings;

class THLMessage;

class QvProfileRegistry {
public:
    QvProfileRegistry() = default;
    // Entries read from comma text, as the settings keep them.
    explicit QvProfileRegistry(const QString& commaText);
    // The registry kept in the settings (ProfileDiretory).
    static QvProfileRegistry fromSettings(const TQVNSettings& settings);

    const QStringList& entries() const { return entries_; }
    int size() const { return int(entries_.size()); }
    // The row of the first entry of id, -1 when none; an empty id finds nothing.
    int indexOf(const QString& id) const;
    // The whole entry ("id=path") of id; empty when none.
    QString entry(const QString& id) const;

    // Drops every entry whose path is not an existing file, from the last entry to the first;
    // the number dropped.
    int pruneMissing();
    // The row of id: an entry already there is kept with its path; otherwise "id=path" is
    // appended. -1 for an empty id.
    int add(const QString& id, const QString& path);
    // False when row is no entry.
    bool removeAt(int row);

    // The entries as comma text, the settings' form.
    QString commaText() const;
    // Writes the entries to the settings (saved with them).
    void store(TQVNSettings& settings) const;

private:
    QStringList entries_;
};

// What SelectProfileByMsh21 decided for one message.
struct QvProfileChoice {
    QString id;              // the identifier MSH-21 asks for; empty when MSH-21 is empty
    QString line;            // "id=path" of the profile chosen; empty: the current profile, unnamed
    bool registered = false; // line is a registry entry other than the current profile: load it
    QString path() const;
};

namespace QvProfileSelection {

// The identifier asked for: the first component of the first repetition of MSH-21 (the parser
// keeps repetitions separated by ","), trimmed.
QString requestedId(const QString& profileIds, const QString& componentSeparator);

}  // namespace QvProfileSelection

// The profile a received message is validated against. MSH-21's identifier naming the current
// profile (compared without case) gives the identifier, "=" and currentPath; one naming a
// registered profile gives its first registry entry, marked registered; anything else, or an
// empty MSH-21, gives an empty line: the current profile stays. Nothing is opened here: the
// caller loads a registered profile and keeps it as its current profile for later messages.
QvProfileChoice SelectProfileByMsh21(const THLMessage& message, const QString& currentId,
                                     const QString& currentPath, const QvProfileRegistry& registry);
