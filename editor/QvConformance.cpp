/*
 * Checks a profile tree's element usages against its conformance type. upgradeClassification walks
 * the nodes in tree order, skipping elements under a not-supported branch, and picks the strictest
 * type the usages allow. automaticUpgrade decides, through the settings and a question, whether to
 * take that type. usageDiscrepancies does its own depth-first walk so it can stop at not-supported
 * elements, and returns node references that changeUsages later edits.
 */
#include "editor/QvConformance.h"

#include "engine/validation/QvFindingList.h"
#include "engine/validation/ValidationFindings.h"
#include "model/element/TMEField.h"
#include "model/program/TQVNSettings.h"

namespace {

// Below a not-supported element nothing counts: that branch is left out of the profile in use.
bool underNotSupported(const TMsgElement& e) {
    // Only the direct parent is asked. An element without a parent is always looked at.
    const TMsgElement* parent = e.TreeParent();
    return parent && parent->BranchIsNS();
}

bool hl7Only(TMEOption usage) {
    // Values outside the enum's range count like B, U and W.
    return usage == meBackward || usage == meUnknown || usage == meWithdrawn || usage < 0 || usage >= kMEOptionCount;
}

}  // namespace

TConformanceType QvConformance::upgradeClassification(const QvTree& tree) {
    TConformanceType result = mcStrict;
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e || underNotSupported(*e))
            continue;
        // One HL7-only usage settles the result at once, while O only lowers Strict to Loose and
        // the walk goes on.
        if (hl7Only(e->Optionality()))
            return mcHL7;
        if (e->Optionality() == meOptional)
            result = mcLoose;
    }
    return result;
}

QString QvConformance::upgradeTypeText(TConformanceType result) {
    return result == mcStrict ? QStringLiteral("an - Implement[able] - ") : QStringLiteral("a - Constrain[able] - ");
}

TConformanceType QvConformance::automaticUpgrade(const TMsgStats& header, const QvTree& tree, bool isComparison,
                                                 TQVNSettings& settings,
                                                 const std::function<QvUpgradeAnswer(const QString&)>& ask) {
    // Any header not of type mcHL7 gets mcHL7, meaning no upgrade, whatever its own type is.
    if (header.ConformanceType() != mcHL7 || !settings.AutoConfUsage)
        return mcHL7;
    const TConformanceType result = upgradeClassification(tree);
    // A comparison profile gets the classification without a question and without any change to
    // the settings.
    if (result == mcHL7 || isComparison)
        return result;
    if (settings.AskConformanceUpgrade) {
        const QvUpgradeAnswer answer = ask(upgradeTypeText(result));
        // The check boxes are stored even when the answer is No.
        if (answer.dontAsk)
            settings.AskConformanceUpgrade = false;
        if (answer.alwaysUpgrade)
            settings.AlwaysUpgradeConformanceType = true;
        return answer.yes ? result : mcHL7;
    }
    return settings.AlwaysUpgradeConformanceType ? result : mcHL7;
}

std::vector<QvConformance::QvUsageDiscrepancy> QvConformance::usageDiscrepancies(const TMsgStats& header,
                                                                                  const QStringList& allowedNames,
                                                                                  QvFindingList* findings) {
    std::vector<QvUsageDiscrepancy> lines;
    QvTreeNode* node = header.MsgTree ? header.MsgTree->first() : nullptr;
    while (node) {
        TMsgElement* e = TMsgElement::Of(node);
        if (e) {
            // This changes the tree: a W becomes NS before the check, so it is listed as NS when
            // NS is not allowed.
            if (e->Optionality() == meWithdrawn)
                e->SetOptionality(meNotUsed);
            const TMEOption usage = e->Optionality();
            if (!allowedNames.contains(QvUsage::name(usage))) {
                lines.push_back({e->GetPathRep(QStringLiteral(".")) + QStringLiteral(" [") + e->Name() + QStringLiteral("](")
                                     + QvUsage::name(usage) + QStringLiteral(" - ") + QvUsage::code(usage) + u')',
                                 QvNodeRef(node)});
                if (header.Reviewing && findings)
                    FormatFinding(*findings, node, nullptr,
                                  QStringLiteral("Usage Code [") + QvUsage::code(usage)
                                      + QStringLiteral("] Not valid for this profile type"),
                                  QStringLiteral("Invalid Usage Code"), true);
            }
        }
        // The test runs after a W may have become NS, so a withdrawn element's children are
        // skipped too.
        const bool enter = node->firstChild() && !(e && QvUsage::isNotSupported(e->Optionality()));
        if (enter) {
            node = node->firstChild();
            continue;
        }
        // The walk climbs to the nearest ancestor with a next sibling; past the root it ends.
        while (node && !node->nextSibling())
            node = node->parent();
        node = node ? node->nextSibling() : nullptr;
    }
    return lines;
}

void QvConformance::restrictUsages(QvTree& tree, const QStringList& allowed) {
    tree.forEach([&allowed](QvTreeNode* node) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            return;
        const QString description = GetUsageExtDescription(*e);
        if (!allowed.contains(description) && !allowed.contains(QvUsage::name(e->Optionality())))
            e->SetOptionality(meNotUsed);
        // This catches a U whose usage name is allowed but whose description is not.
        if (!allowed.contains(description) && e->Optionality() == meUnknown)
            e->SetOptionality(meNotUsed);
    });
}

void QvConformance::changeUsages(std::vector<QvUsageDiscrepancy>& lines, const std::vector<bool>& selected,
                                 TMEOption usage, const std::function<void(QvTreeNode*)>& shown) {
    // The walk runs from the end, so erasing line i keeps the indexes still to visit. Lines beyond
    // the shorter vector are untouched. A selected line whose node is gone is still removed.
    for (size_t i = std::min(lines.size(), selected.size()); i-- > 0;) {
        if (!selected[i])
            continue;
        if (TMsgElement* e = TMsgElement::Of(lines[i].node.get())) {
            e->SetOptionality(usage);
            if (shown)
                shown(lines[i].node.get());
        }
        lines.erase(lines.begin() + qsizetype(i));
    }
}
