#pragma once
// The note editors reach a note by its property name at run time (a notebook tab is named after
// the property). One table per level maps each name to a getter and a setter; the setters are the
// objects' own, so their rules and side effects apply. A read-only note has no setter.

#include <QString>
#include <QStringList>

class TMsgElement;
class TMsgStats;

class QvNoteAccessor {
public:
    // The object whose notes are reached: an element, or the header when element is null. header
    // also feeds the element's message note.
    QvNoteAccessor(TMsgElement* element, TMsgStats* header) : element_(element), header_(header) {}

    // False when the object has no note of that name (names compare without case).
    bool read(const QString& name, QString& commaText) const;
    // False when the object has no note of that name or the note is read-only.
    bool write(const QString& name, const QString& commaText) const;
    bool readOnly(const QString& name) const;

    // As read and write, but a missing note beeps and shows "Unable to retreive " + name + "Note"
    // or "Unable to record " + name + " Note"; lines are left as they were then.
    bool loadLines(const QString& name, QStringList& lines) const;
    bool record(const QString& name, const QString& commaText) const;

    // A note counts as empty when it is missing, empty, or a Regex of only two quotation marks.
    bool isEmpty(const QString& name) const;

private:
    TMsgElement* element_;
    TMsgStats* header_;
};
