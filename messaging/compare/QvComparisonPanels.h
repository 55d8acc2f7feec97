#pragma once
// What the comparison mode shows, decided without a window: which element editors read as
// different, what the three extra status panels say for a hovered attribute or header field, and
// the fixed panel texts. The window only paints what comes back.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class TMsgElement;
class TMsgStats;

// Attribute numbers: each element editor carries its number as its tag.
enum QvCompareAttribute : int {
    caName, caKind, caUsage, caRepeatable, caQuantity, caSequence, caItemNo, caInUse,
    caDataType, caLength, caTable, caDataLink, caQuantityMin, caDescription
};
// The editors in the element editor list (numbers 0 to 12); the description is hover-only.
constexpr int kCompareEditorCount = 13;

inline const QString kComparisonOn = QStringLiteral("Comparison On");
inline const QString kVerdictSame = QStringLiteral("Same");
inline const QString kVerdictDifferent = QStringLiteral("DIFFERENT");
inline const QString kVerdictNotPresent = QStringLiteral("NOT PRESENT");
inline const QString kNoAttributesSelected = QStringLiteral("No attributes selected for comparison");
inline const QString kNoDifferencesDetected = QStringLiteral("No differences in selected attributes detected");

// Panels 3 to 5 of the status bar: the verdict, the word "Value" and the comparison value; raised
// bevels for a verdict or value to be noticed.
struct QvDifferencePanels {
    QString verdict;
    bool verdictRaised = false;
    QString label;
    QString value;
    bool valueRaised = false;
    bool operator==(const QvDifferencePanels&) const = default;
};

// The element editors' colouring for one element: which editors read as different, and what
// panel 3 says afterwards (empty when no step set it).
struct QvEditorMarks {
    std::array<bool, kCompareEditorCount> different{};
    QString verdict;
    bool verdictRaised = false;
};

namespace QvComparisonPanels {

// The panels for attribute number no of element while hovering (only while comparison is on):
// "NOT PRESENT" without a comparison node; "DIFFERENT" with "Value" (when the value is not empty)
// and the comparison element's value when that attribute differs; otherwise empty. In use (7) and
// numbers outside the table only empty the panels.
QvDifferencePanels elementDifference(int no, const TMsgElement& element);
// The colouring of the element editors (autoCompare: the auto compare flag).
QvEditorMarks editorMarks(const TMsgElement& element, bool autoCompare);
// The panels for a header field.
QvDifferencePanels headerDifference(bool same, const QString& comparisonValue);

// The header fields the header editors show, by editor name ("ebSpecname", "ebMT", ... "ebSver");
// nullopt for a name that is no header editor.
std::optional<QString> headerValue(const TMsgStats& header, const QString& editorName);
// The header editors of the list, in order (nine: ebSver is hover-only).
const QStringList& headerEditorNames();

// The name of a query status by its ordinal ("Event", "Query", "Response", "Non Query"); empty
// beyond them.
QString queryStatusName(int ordinal);
// The "Query Message" box against the comparison header: it agrees when checked exactly while the
// comparison's status is a query one.
bool queryBoxAgrees(bool checked, const TMsgStats& comparison);
// Panel 1 while comparison is on: "Spec: " + SpecName + "-" + message title.
QString specPanelText(const TMsgStats& comparison);
// Panel 0 while reconciling: "Reconciling " + comparison SpecName + " to " + current SpecName + "-"
// + current message title.
QString reconcilingPanelText(const TMsgStats& comparison, const TMsgStats& current);
// What "Comparison Node Differences" says instead of showing the list (settingsAttributes: the
// settings' FieldCompareParams); empty when the list is to be shown.
QString differenceListRefusal(const QStringList& settingsAttributes, const TMsgElement& element);

}  // namespace QvComparisonPanels
