#pragma once
// The message encodings a profile supports (its header's EncodeList, comma text in list order)
// as the encodings dialog edits them: a check list, additions, and the rule that one must stay.

#include <QString>

#include <vector>

class QvEncodingList {
public:
    struct Entry {
        QString name;
        bool checked = true;
    };

    // Every stored encoding checked; none stored gives ER7 checked and XML unchecked.
    explicit QvEncodingList(const QString& encodeList);

    const std::vector<Entry>& entries() const { return entries_; }
    void setChecked(int index, bool checked) { entries_.at(size_t(index)).checked = checked; }
    // An empty name does nothing; a listed name (exact) is checked; a new one appended, checked.
    void add(const QString& name);
    // Drops the unchecked entries. With none left: a beep and "At least one encoding must be
    // defined" through the prompter, false. Otherwise encodeList becomes the entries' comma text.
    bool accept(QString& encodeList);

    // "Encoding - " and the one encoding, or "Encodings - multiple".
    static QString buttonCaption(const QString& encodeList);

private:
    std::vector<Entry> entries_;
};
