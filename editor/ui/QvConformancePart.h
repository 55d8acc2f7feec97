#pragma once
// The conformance type of the open profile in the main window: choosing it in rgConf, the
// automatic upgrade from HL7, the usage check with its discrepancy window, the usage choices that
// follow the type, the usage extensions of the extended type (sbUsageExt), the conformance
// parameters window and the encodings dialog, and the options dialog's "Usage Ext" page. It offers
// the usage check to the other parts.
//
// Used on the user-interface thread.

#include "editor/ui/QvProfilePageWidgets.h"
#include "engine/validation/QvUsageCheck.h"

#include <QObject>
#include <QPointer>

class QPushButton;
class QWidget;
class QvFindingList;
class QvIniFile;
class QvMainFrame;
class QvProfileDocument;
class QvTree;
class TMsgStats;
class TQVNSettings;
class TfUsageChk;

class QvConformancePart : public QObject {
    Q_OBJECT
public:
    QvConformancePart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, QvIniFile& ini,
                      const QvProfilePageWidgets& page, QObject* parent = nullptr);
    ~QvConformancePart() override;

    // "Conformance Profile": the conformance parameters window, once the header names its message;
    // enabled for a type other than HL7.
    QPushButton* sbConfInfo = nullptr;
    // The usage discrepancy window while it exists.
    QPointer<TfUsageChk> UsageCheckWindow;
    // Set while a refused choice is taken back: the click it causes is no choice.
    bool ConfTypeGuard = false;

    void rgConfClick();
    // Applies the type selected in rgConf to header (the current or the comparison one) and its
    // tree; the usage check is skipped with skipCheck.
    void ApplyConformanceType(TMsgStats& header, QvTree& tree, bool skipCheck);
    // True when every element's usage is among the choices of cbOT; otherwise the elements are
    // listed in the usage discrepancy window (shown unless the header is being reviewed) and, while
    // reviewing, in findings.
    bool CheckUsageCodes(QvFindingList* findings, bool skipCheck);
    void AdjustOptionalityForConformance(QvTree& tree);
    // Fills cbOT with the usages of a conformance type; nothing is chosen.
    void fillUsageChoices(int kind);
    void sbEncodClick();
    void sbConfInfoClick();
    // The usage extensions dialog; after its OK the extended type's usage choices are filled again
    // and, with AutoConfUsage, every element's usage is restricted to them.
    void sbUsageExtClick();
    // The options dialog's "Usage Ext" page (tsUsage): the default extended usage set, whose grid
    // and button the dialog binds by name.
    static QWidget* makeOptionsPage();

private:
    bool editorsFilling() const;
    void setEditorsFilling(bool filling);
    // The automatic upgrade of an HL7 type, asked or silent as the settings say.
    void upgradeFromHL7(TMsgStats& header, QvTree& tree);
    // Refuses the extended type while no usage set is defined; false when refused.
    bool extendedTypeDefined(TMsgStats& header);
    void colourForComparison(const TMsgStats& header);
    QWidget* window() const;

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QvIniFile& ini_;
    const QvProfilePageWidgets page_;
    // CheckUsageCodes for the other parts, offered through the frame.
    QvUsageCheck usageCheck_;
};
