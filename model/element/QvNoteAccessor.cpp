/*
 * Maps note names to getter and setter lambdas in two static tables, one for elements and one for
 * the header, and dispatches read and write through them. Regex is handled apart, because it lives
 * in a field's value source rather than in a table row. A row with a null setter marks a read-only
 * note, which write refuses. loadLines and record wrap read and write with a beep and a message on
 * failure, and isEmpty is built on read.
 */
#include "model/element/QvNoteAccessor.h"

#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <functional>

namespace {

using ElementGet = std::function<QString(TMsgElement&, TMsgStats*)>;
using ElementSet = std::function<void(TMsgElement&, const QString&)>;
using HeaderGet = std::function<QString(TMsgStats&)>;
using HeaderSet = std::function<void(TMsgStats&, const QString&)>;

struct ElementNote {
    const char16_t* name;
    ElementGet get;
    ElementSet set;  // empty: read-only
};

struct HeaderNote {
    const char16_t* name;
    HeaderGet get;
    HeaderSet set;
};

// Builds a row from one property name: u## #prop makes the name a UTF-16 literal, so
// QV_ELEMENT_NOTE(UsageNote) gives u"UsageNote" with e.UsageNote() as getter and e.SetUsageNote(v)
// as setter.
#define QV_ELEMENT_NOTE(prop)                                                  \
    ElementNote {                                                              \
        u## #prop, [](TMsgElement& e, TMsgStats*) { return e.prop(); },        \
            [](TMsgElement& e, const QString& v) { e.Set##prop(v); }           \
    }

const std::vector<ElementNote>& elementNotes() {
    // Built once, on the first call, as a function-local static; lookup scans it in order, so the
    // first row with a matching name wins.
    static const std::vector<ElementNote> table = {
        QV_ELEMENT_NOTE(HL7Usage),
        QV_ELEMENT_NOTE(UsageNote),
        QV_ELEMENT_NOTE(Predicate),
        QV_ELEMENT_NOTE(DesignNote),
        QV_ELEMENT_NOTE(OtherNote),
        QV_ELEMENT_NOTE(ReviewNote),
        QV_ELEMENT_NOTE(LongDescription),
        QV_ELEMENT_NOTE(IntRevNote),
        QV_ELEMENT_NOTE(DocLink),
        QV_ELEMENT_NOTE(Reference),
        // Derived from the profile by the engine's builders, never stored from an editor.
        {u"MessageNote", [](TMsgElement& e, TMsgStats* h) { return e.MessageNote(h); }, nullptr},
    };
    return table;
}

#undef QV_ELEMENT_NOTE

// Header notes are plain members, so the getter and setter read and assign the member directly,
// with no setter rules in between.
#define QV_HEADER_NOTE(prop)                                                                \
    HeaderNote {                                                                            \
        u## #prop, [](TMsgStats& h) { return h.prop; }, [](TMsgStats& h, const QString& v) { \
            h.prop = v;                                                                     \
        }                                                                                   \
    }

const std::vector<HeaderNote>& headerNotes() {
    static const std::vector<HeaderNote> table = {
        QV_HEADER_NOTE(ImplementationNote),
        QV_HEADER_NOTE(ReviewNote),
        QV_HEADER_NOTE(LocalUsage),
        QV_HEADER_NOTE(DesignNote),
        QV_HEADER_NOTE(OtherNote),
        QV_HEADER_NOTE(IntRevNote),
        {u"MessageNote", [](TMsgStats& h) { return h.MessageNote(); }, nullptr},
    };
    return table;
}

#undef QV_HEADER_NOTE

// Linear and case-insensitive: "reviewnote" finds the ReviewNote row; nullptr when no row matches.
template <typename Row>
const Row* findNote(const std::vector<Row>& table, const QString& name) {
    for (const Row& row : table)
        if (name.compare(QString::fromUtf16(row.name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

bool isRegex(const QString& name) { return name.compare(QStringLiteral("Regex"), Qt::CaseInsensitive) == 0; }

}  // namespace

bool QvNoteAccessor::read(const QString& name, QString& commaText) const {
    if (element_) {
        // Regex lives in the value source, which only fields carry: a segment has no such note.
        if (isRegex(name)) {
            auto* field = dynamic_cast<TMEField*>(element_);
            if (!field)
                return false;
            commaText = field->Regex();
            return true;
        }
        const ElementNote* note = findNote(elementNotes(), name);
        if (!note || !note->get)
            return false;
        // header_ may be null here; only the MessageNote getter uses it, passing it on to the
        // element.
        commaText = note->get(*element_, header_);
        return true;
    }
    // With neither an element nor a header there is nothing to read, so every name fails.
    const HeaderNote* note = header_ ? findNote(headerNotes(), name) : nullptr;
    if (!note)
        return false;
    commaText = note->get(*header_);
    return true;
}

bool QvNoteAccessor::write(const QString& name, const QString& commaText) const {
    if (element_) {
        // Regex is tested before the table, so writing it goes through SetRegex, which stores
        // without mirroring into a compact copy.
        if (isRegex(name)) {
            auto* field = dynamic_cast<TMEField*>(element_);
            if (!field)
                return false;
            field->SetRegex(commaText);
            return true;
        }
        const ElementNote* note = findNote(elementNotes(), name);
        // An unknown name and a row without a setter (MessageNote) both fail, so write never
        // changes a derived note.
        if (!note || !note->set)
            return false;
        note->set(*element_, commaText);
        return true;
    }
    const HeaderNote* note = header_ ? findNote(headerNotes(), name) : nullptr;
    if (!note || !note->set)
        return false;
    note->set(*header_, commaText);
    return true;
}

bool QvNoteAccessor::readOnly(const QString& name) const {
    // Only the name is checked, not the level: MessageNote is read-only for elements and the
    // header alike, and any other name reports writable even when no note of that name exists.
    return name.compare(QStringLiteral("MessageNote"), Qt::CaseInsensitive) == 0;
}

bool QvNoteAccessor::loadLines(const QString& name, QStringList& lines) const {
    QString text;
    if (!read(name, text)) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Unable to retreive ") + name + QStringLiteral("Note"));
        return false;
    }
    // An empty note gives no lines, rather than whatever fromCommaText makes of an empty string.
    lines = text.isEmpty() ? QStringList() : QvText::fromCommaText(text);
    return true;
}

bool QvNoteAccessor::record(const QString& name, const QString& commaText) const {
    if (!write(name, commaText)) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Unable to record ") + name + QStringLiteral(" Note"));
        return false;
    }
    return true;
}

bool QvNoteAccessor::isEmpty(const QString& name) const {
    QString text;
    // A note that cannot be read and a note with empty text both count as empty.
    if (!read(name, text) || text.isEmpty())
        return true;
    // For Regex, text of exactly two quotation marks also counts as empty; for any other name,
    // non-empty text means not empty.
    return isRegex(name) && text == u"\"\"";
}
