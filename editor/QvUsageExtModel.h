#pragma once
// The usage extension list's lists and rules: the standard and the extended usages, and the
// profile's working set taken from them. Refusals beep and speak through the prompter.

#include "model/element/UsageList.h"

#include <QString>

#include <vector>

class TMsgStats;

class QvUsageExtModel {
public:
    struct Entry {
        TMEOption usage = meUnknown;
        QString code;
        QString name;
        bool extension = false;
        QString text() const { return code + u'=' + name; }
    };
    enum class List { Standard, Extended, Working };

    // Fills the lists: the extensions from the "UsageExtensions" setting (code=name pairs as
    // comma text), the standard usages R O C NS RE CE with NS moved into the working set. A
    // non-empty working usage list (its last entry is the appended "Unknown") replaces the
    // working set and its entries leave their lists.
    void activate(const QString& usageExtensions, const QvUsageList& workingList);

    const std::vector<Entry>& list(List which) const;
    // Moves entry index of the standard or extended list into the working set.
    void add(List from, int index);
    void useAll(List from);
    // Moves the working set's entry back to its list; false, with a beep and a message, for NS.
    bool remove(int index);
    // False, with a beep and a message, for an empty working set or one without extensions.
    // Otherwise the working list becomes the working set plus an "Unknown" extension entry, and
    // the header's WorkUsageSet and UsageExt are written.
    bool commit(TMsgStats& header, QvUsageList& workingList) const;

private:
    std::vector<Entry> standard_, extended_, working_;
    std::vector<Entry>& mutableList(List which);
};
