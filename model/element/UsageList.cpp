/*
 * Builds usage pick lists, either from fixed usage tables or from the program-wide user list, and
 * pushes required usage up an element tree, led by example values and by each parent's first
 * child.
 */
#include "model/element/UsageList.h"

#include "model/element/TMEField.h"

namespace {

const std::vector<TMEOption> kHl7Usages{meRequired, meOptional, meConditional, meNotUsed, meBackward, meUnknown, meWithdrawn};
const std::vector<TMEOption> kStrictUsages{meRequired, meConditional, meNotUsed, meReqEmpty, meCondEmpty};
const std::vector<TMEOption> kLooseUsages{meRequired, meOptional, meConditional, meNotUsed, meReqEmpty, meCondEmpty};

// Kind 3 and unknown kinds give an empty table here, and FillUsageList handles kind 3 itself
// before calling. Kind 4 lists every ordinal from 0 to kMEOptionCount - 1.
std::vector<TMEOption> usagesOfKind(int kind) {
    switch (kind) {
    case 0: return kHl7Usages;
    case 1: return kStrictUsages;
    case 2: return kLooseUsages;
    case 4: {
        std::vector<TMEOption> all;
        for (int i = 0; i < kMEOptionCount; ++i)
            all.push_back(TMEOption(i));
        return all;
    }
    default: return {};
    }
}

}  // namespace

QvUsageList& QvUsage::userList() {
    static QvUsageList list;
    return list;
}

void FreeUserUsageList() { QvUsage::userList().clear(); }

void FillUsageList(int kind, QvUsageList& list) {
    list.clear();
    if (kind == 3) {
        for (const QvUsageListEntry& entry : QvUsage::userList()) {
            // Each copy is owned by the target list, so emptying the user list later leaves filled
            // pick lists intact. An entry without an object copies as an entry with none.
            auto copy = entry.Object ? std::make_unique<TUsageListElement>(*entry.Object) : nullptr;
            list.push_back({entry.Text, std::move(copy)});
        }
        return;
    }
    for (TMEOption usage : usagesOfKind(kind))
        list.push_back({QvUsage::name(usage), std::make_unique<TUsageListElement>(usage, QvUsage::code(usage), QvUsage::name(usage))});
}

void PropagateRequiredUsage(QvTreeNode* node) {
    for (QvTreeNode* n = node; n; n = n->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(n);
        // Children are settled before their parent is examined. A first-child leaf with an example
        // under an optional parent becomes R first, and the parent then takes R from it.
        if (n->hasChildren())
            PropagateRequiredUsage(n->firstChild());
        if (!e)
            continue;
        if (!n->hasChildren()) {
            if (QvValueSource::hasExample(*e) && !QvUsage::isInUse(e->Optionality()))
                e->SetOptionality(meRequired);
        } else if (const TMsgElement* first = TMsgElement::Of(n->firstChild());
                   first && QvUsage::isInUse(first->Optionality()) && !QvUsage::isInUse(e->Optionality())) {
            e->SetOptionality(first->Optionality());
        }
    }
}
