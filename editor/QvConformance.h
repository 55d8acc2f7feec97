#pragma once
// What a profile's conformance type asks of its element usages, headless: the automatic upgrade
// of an HL7 profile to Implement or Constrain, the usage check that lists elements whose usage the
// type does not offer, restricting usages to an allowed list, and changing several usages at once.
// The main window asks the questions and shows the lists these return.

#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QvFindingList;
class TQVNSettings;

namespace QvConformance {

// The type the usages qualify an HL7 profile for: mcStrict (Implement) unless an element uses O
// (mcLoose, Constrain) or B, U, W or a usage beyond the nine (mcHL7). Elements below a
// not-supported element are not looked at; the not-supported element itself is.
TConformanceType upgradeClassification(const QvTree& tree);

// "an - Implement[able] - " or "a - Constrain[able] - ": what the upgrade question calls the type.
QString upgradeTypeText(TConformanceType result);

// The upgrade question's answer: Yes or No, and its two check boxes.
struct QvUpgradeAnswer {
    bool yes = false;
    bool dontAsk = false;
    bool alwaysUpgrade = false;
};

// The automatic upgrade of a header of type mcHL7 with its tree while "AutoConfUsage" is on: the
// type to select, or mcHL7 for none. ask runs only for the current header (not a comparison one) while
// "AskConformanceUpgrade" is on, with the type text; its check boxes update the two settings.
// Without asking, "AlwaysUpgradeConformanceType" decides.
TConformanceType automaticUpgrade(const TMsgStats& header, const QvTree& tree, bool isComparison, TQVNSettings& settings,
                                  const std::function<QvUpgradeAnswer(const QString& typeText)>& ask);

struct QvUsageDiscrepancy {
    QString line;  // path " [" name "](" usage name " - " code ")"
    QvNodeRef node;
};

// The usage check: depth first from the first node, not entering the children of a not-supported
// element. A W first becomes NS (through the usage setter). An element whose usage name is not in
// allowedNames is listed; while the header is Reviewing a finding "Invalid Usage Code" is added too.
std::vector<QvUsageDiscrepancy> usageDiscrepancies(const TMsgStats& header, const QStringList& allowedNames,
                                                   QvFindingList* findings);

// Every element whose usage-extension description and usage name are both missing from allowed
// becomes NS; so does a U whose description is missing.
void restrictUsages(QvTree& tree, const QStringList& allowed);

// Gives the elements of the selected lines the usage through the usage setter, last line first,
// removing each changed line; shown runs for each changed node.
void changeUsages(std::vector<QvUsageDiscrepancy>& lines, const std::vector<bool>& selected, TMEOption usage,
                  const std::function<void(QvTreeNode*)>& shown);

}  // namespace QvConformance
