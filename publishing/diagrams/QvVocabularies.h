#pragma once
// The diagram bench's vocabularies: values of the open profile that diagram objects can be bound
// to. A binding is the kind's letter followed by an entry's key; a bound object's caption is the
// entry's value.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QvVocabularies {
public:
    enum Kind { Profile, Msh, Table, Custom, Local, Annotation, Actors, EventFlow, PreCondition, PostCondition, Derived };
    static constexpr int kCount = Derived + 1;
    // The window titles by kind: "Profile", "MSH", ..., "Derived Events".
    static const QStringList& titles();

    // The entries (name=value) by kind.
    std::array<QStringList, kCount> lists;

    // Adds the entries of the profile's header lines and its message header lines (name=value);
    // a second load appends the comma-text kinds again (lookups take the first).
    void load(const QStringList& header, const QStringList& messageHeader);
    // The caption a binding gives: the entry's value, or "-+-" + key + "-+-" when the key is not
    // there. A local binding always gives the marked key and adds key= to localVocabulary when
    // missing. None for kinds that leave the caption alone (tables, unknown letters).
    std::optional<QString> boundCaption(const QString& binding, QStringList& localVocabulary) const;
};
