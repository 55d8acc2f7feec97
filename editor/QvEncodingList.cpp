/*
 * Holds the encodings dialog's check list. It is built from the stored comma text and grown by
 * add. accept writes it back, keeping only the checked entries, and refuses an empty result
 * through the prompter. buttonCaption sums up a stored list for its button.
 */
#include "editor/QvEncodingList.h"

#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QStringList>

QvEncodingList::QvEncodingList(const QString& encodeList) {
    for (const QString& name : QvText::fromCommaText(encodeList))
        entries_.push_back({name, true});
    if (entries_.empty())
        entries_ = {{QStringLiteral("ER7"), true}, {QStringLiteral("XML"), false}};
}

void QvEncodingList::add(const QString& name) {
    if (name.isEmpty())
        return;
    for (Entry& entry : entries_)
        if (entry.name == name) {
            entry.checked = true;
            return;
        }
    entries_.push_back({name, true});
}

bool QvEncodingList::accept(QString& encodeList) {
    // The unchecked entries are removed from the list itself, so a refused accept leaves the
    // dialog with no entries.
    std::erase_if(entries_, [](const Entry& entry) { return !entry.checked; });
    if (entries_.empty()) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("At least one encoding must be defined"));
        return false;
    }
    QStringList names;
    for (const Entry& entry : entries_)
        names << entry.name;
    encodeList = QvText::commaText(names);
    return true;
}

QString QvEncodingList::buttonCaption(const QString& encodeList) {
    const QStringList names = QvText::fromCommaText(encodeList);
    return names.size() == 1 ? QStringLiteral("Encoding - ") + names.first() : QStringLiteral("Encodings - multiple");
}
