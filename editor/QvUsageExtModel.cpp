/*
 * Keeps three entry lists and moves entries between them. An entry sits in the standard or
 * extended list until it is added to the working set, and on removal it goes back to the list its
 * extension flag names. activate rebuilds all three lists from the settings text and a stored
 * working list. commit writes the working set out as a usage list plus two header texts. Refusals
 * beep and show their text through the current prompter.
 */
#include "editor/QvUsageExtModel.h"

#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <algorithm>

namespace {

// Wraps each entry's code=name in double quotes and joins them with commas, so entries A=x and B=y
// give "A=x","B=y"; with extensionsOnly the standard entries are skipped.
QString quotedTexts(const std::vector<QvUsageExtModel::Entry>& entries, bool extensionsOnly) {
    QStringList items;
    for (const auto& e : entries)
        if (!extensionsOnly || e.extension)
            items << u'"' + e.text() + u'"';
    return items.join(u',');
}

}  // namespace

void QvUsageExtModel::activate(const QString& usageExtensions, const QvUsageList& workingList) {
    standard_.clear();
    extended_.clear();
    working_.clear();
    for (const QString& pair : QvText::fromCommaText(usageExtensions))
        extended_.push_back({meUnknown, pair.section(u'=', 0, 0), pair.section(u'=', 1), true});
    QvUsageList standard;
    FillUsageList(2, standard);
    for (const QvUsageListEntry& e : standard)
        standard_.push_back({e.Object->Usage, e.Object->Code, e.Object->Name, false});
    // The standard NS entry can't be removed from the working set, so by default it starts there
    // rather than in the standard list.
    const auto ns = std::find_if(standard_.begin(), standard_.end(), [](const Entry& e) { return e.usage == meNotUsed; });
    if (ns != standard_.end()) {
        working_.push_back(*ns);
        standard_.erase(ns);
    }
    if (workingList.empty())
        return;
    // A stored working list overrides the default set, NS included. Its last entry is skipped, and
    // each kept entry is taken out, by code, of the list its flag names.
    working_.clear();
    for (std::size_t i = 0; i + 1 < workingList.size(); ++i) {
        const TUsageListElement* u = workingList[i].Object.get();
        if (!u)
            continue;
        working_.push_back({u->Usage, u->Code, u->Name, u->Flag});
        auto& from = u->Flag ? extended_ : standard_;
        std::erase_if(from, [u](const Entry& e) { return e.code == u->Code; });
    }
}

const std::vector<QvUsageExtModel::Entry>& QvUsageExtModel::list(List which) const {
    // Reuses mutableList's switch. The cast only selects a list; nothing is changed through it.
    return const_cast<QvUsageExtModel*>(this)->mutableList(which);
}

std::vector<QvUsageExtModel::Entry>& QvUsageExtModel::mutableList(List which) {
    switch (which) {
    case List::Standard: return standard_;
    case List::Extended: return extended_;
    case List::Working: break;
    }
    return working_;
}

void QvUsageExtModel::add(List from, int index) {
    std::vector<Entry>& source = mutableList(from);
    // The working set is never a source, and an index out of range does nothing.
    if (from == List::Working || index < 0 || index >= int(source.size()))
        return;
    working_.push_back(source[index]);
    source.erase(source.begin() + index);
}

void QvUsageExtModel::useAll(List from) {
    // Always takes the front entry, so the working set receives the list in its own order.
    while (from != List::Working && !mutableList(from).empty())
        add(from, 0);
}

bool QvUsageExtModel::remove(int index) {
    // An index outside the working set counts as done: it returns true and changes nothing.
    if (index < 0 || index >= int(working_.size()))
        return true;
    const Entry e = working_[index];
    // Only a standard entry with meNotUsed is refused; an extension carrying that usage may leave.
    if (!e.extension && e.usage == meNotUsed) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(u'"' + e.name + QStringLiteral("\" cannot be removed from extension list"));
        return false;
    }
    working_.erase(working_.begin() + index);
    (e.extension ? extended_ : standard_).push_back(e);
    return true;
}

bool QvUsageExtModel::commit(TMsgStats& header, QvUsageList& workingList) const {
    QvPrompter& prompter = QvPrompter::current();
    if (working_.empty()) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Nothing on usage list. Click Cancel to quit, or add to  list"));
        return false;
    }
    if (std::none_of(working_.begin(), working_.end(), [](const Entry& e) { return e.extension; })) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("No extended codes selected.\rSelect one or more usage extensions or click Cancel to quit"));
        return false;
    }
    workingList.clear();
    for (const Entry& e : working_) {
        auto element = std::make_unique<TUsageListElement>(e.usage, e.code, e.name);
        element->Flag = e.extension;
        workingList.push_back({e.name, std::move(element)});
    }
    // Both header texts come from the working set before Unknown is appended, so Unknown appears
    // in neither.
    header.WorkUsageSet = quotedTexts(working_, false);
    header.UsageExt = quotedTexts(working_, true);
    // The Unknown entry always ends the list, which is why activate drops the last entry when it
    // reads the list back.
    auto unknown = std::make_unique<TUsageListElement>(meUnknown, QStringLiteral("U"), QvUsage::name(meUnknown));
    unknown->Flag = true;
    workingList.push_back({unknown->Name, std::move(unknown)});
    return true;
}
