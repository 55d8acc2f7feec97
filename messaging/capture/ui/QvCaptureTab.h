#pragma once
// The "Message Capture" page of the main window: the message text, its capture trees and the
// commands around them. The rules live in QvCaptureService; this page reads its widgets, calls the
// service and shows what comes back. What belongs to the main window (the profile tree, the other
// tabs, the current profile path, the report editor) is reached through the hooks below.

#include "messaging/capture/QvCaptureService.h"
#include "messaging/capture/QvDeriveSpecification.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTreeView;
class QvIniFile;
struct QvActiveLibraries;
class QvTreeViewBinder;
class TQVNSettings;
class TMsgStats;

class QvCaptureTab : public QWidget {
    Q_OBJECT
public:
    explicit QvCaptureTab(QWidget* parent = nullptr);
    ~QvCaptureTab() override;

    QvCaptureService& Service() { return service_; }

    // ---- hooks of the main window ----
    TQVNSettings* Settings = nullptr;               // the program's settings, once made
    QvActiveLibraries* Libraries = nullptr;         // the program's library state, once made
    std::function<QvTree*()> ProfileTree;          // the open profile's tree (tvMsg)
    std::function<TMsgStats*()> Header;            // the open profile's header; may answer null
    std::function<bool()> ReviewMode;              // the open profile is in review mode
    std::function<bool()> InternalReviewOpen;      // the internal review window is open
    std::function<void()> ShowDefinitionTab;       // "Message Definition" becomes active
    std::function<void()> ShowCaptureTab;          // this page becomes active
    std::function<void()> NewDocument;             // a new empty profile
    std::function<void(const QString&)> SetProfilePath;
    // The active data type library changed: the main window lists its data types again (cbDT).
    std::function<void()> DatatypesChanged;
    std::function<void(QvTreeNode*)> ShowProfileNode;    // selects, shows and details a profile node
    QPointer<QTextEdit> Editor;                          // the report editor on "Display/Reports"
    // The walk trace with its title into the utility tab's text box (developer switch NavSegTree).
    std::function<void(const QString& title, const QString& text)> ShowNavLog;
    std::function<void()> ShowReportsTab;                // "Display/Reports" becomes active
    std::function<QString()> AskMessageFile;       // odMsg; empty when cancelled
    // The remediation list window, made once and shown; the window comes with its own work.
    std::function<void()> RemediationWindow;
    // ---- the main window's parts of "Derive Specification" ----
    std::function<QString()> ProfilePath;            // the current profile path; empty for none
    std::function<bool()> ConfirmSaveBeforeClose;
    // Compile off, comparison off, the profile trees cleared and fresh headers.
    std::function<void()> StartDerivedProfile;
    std::function<void()> FillConstantNodes;         // the data-link trees get their constants again
    std::function<void(const QvDerivedHeader&)> ShowDerivedHeader;  // editors, details, definition tab
    // TfMain.ChangeElementDataType: the new node, shown.
    std::function<QvTreeNode*(QvTreeNode*, const QString&)> ChangeElementDataType;
    std::function<void()> CorrectLengths;            // the message tree's lengths corrected
    std::function<void(int choice)> SetConformance;  // rgConf
    std::function<void()> TreeRefresh;
    QvIniFile* Ini = nullptr;                        // form storage of the round-off dialog

    // ---- controls ----
    QPlainTextEdit* memMsg = nullptr;
    QRadioButton* rbER7 = nullptr;  // "Msg Format" 0
    QRadioButton* rbXML = nullptr;  // "Msg Format" 1
    QLabel* Label25 = nullptr;      // "Message Parse Tree:"
    QTreeView* tvParse = nullptr;
    QTreeView* tvPShad = nullptr;
    QMenu* pmTVParse = nullptr;
    QLabel* lbCapPath = nullptr;
    QPlainTextEdit* memStruct = nullptr;
    QLineEdit* eMT = nullptr;
    QLineEdit* eET = nullptr;
    QCheckBox* chkCons = nullptr;
    QCheckBox* chkIgnoreRepFld = nullptr;
    QPushButton* sbGetMsg = nullptr;
    QPushButton* sbParse = nullptr;
    QPushButton* sbClear = nullptr;
    QPushButton* sbViewSep = nullptr;
    QPushButton* sbViewMC = nullptr;
    QPushButton* sbValidate = nullptr;
    QCheckBox* chkExVal = nullptr;
    QPushButton* sbDisc = nullptr;  // "Discrepancy Log"
    QPushButton* sbDeriveSpec = nullptr;
    QCheckBox* chkREx = nullptr;
    QCheckBox* chkAutoLen = nullptr;
    QCheckBox* chkImplement = nullptr;

    // ---- commands ----
    void CaptureExternalMessage1Click();
    void sbGetMsgClick();
    // Loads a message file as "Get Message File" does after the dialog.
    void LoadMessageFile(const QString& path);
    void memMsgChange();
    void memMsgExit();
    void sbClearClick();
    // A message the validation service processed, shown as if pasted, parsed and validated here
    // (text, capture trees, findings), but unattended: nothing is asked or told, no tab changes.
    // validate false: parsed only. chosenTree (with its header): the profile MSH-21 chose for the
    // message, validated against in place of the open one; not owned, kept by the caller.
    void ShowServiceMessage(const QString& text, bool validate = true, QvTree* chosenTree = nullptr,
                            TMsgStats* chosenHeader = nullptr);
    // The service window closed: the capture trees, the message box and the structure box empty.
    void ClearForService();
    void sbParseClick();
    void chkConsClick();
    void sbViewSepClick();
    void sbViewMCClick();
    void sbValidateClick();
    // "Derive Specification" (QvDeriveSpecification) with the dialogs TfRound and TfFixVaries.
    void sbDeriveSpecClick();
    void sbDiscMouseUp(Qt::MouseButton button);
    void ShowRemediationList();
    // The findings into Editor, one line each with its node pair (QvFindingLineData).
    void FillDiscrepancyEditor(const QvFindingList& list);
    // The characteristics dialog, made by sbViewMCClick; shown modally unless a test only builds it.
    std::function<void(QDialog&)> RunDialog;

    // ---- text and trees ----
    void ShowCaretPosition();
    void SelectParseNodeByPath(const QString& path);
    void SelectTextOfParseNode(QvTreeNode* node);
    void tsParseShow();
    void tvParseChange(QvTreeNode* node);
    void tvParseDblClick(QvTreeNode* node);
    // A double click on a profile element: with a capture node bound to it, this page.
    void tvMsgDblClick(QvTreeNode* profileNode);
    void tvParseMouseDown(const QPoint& pos, Qt::MouseButton button);
    void tvParseMouseUp();
    void tvParseMouseMove(const QPoint& pos);
    void pmTVParsePopup();
    void Label25MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // The capture node selected in tvParse; null when none.
    QvTreeNode* SelectedParseNode() const;
    // "Msg Format": true for XML.
    bool xmlFormat() const;
    // Forgets the captured message with its text (the profile is closed).
    void forgetMessage();
    // The service's inputs from the main window and the settings, before a parse or a walk.
    void prepareService();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Modal through RunDialog when set (tests script it), else exec().
    void runModal(QDialog& dialog);
    // Parses the message box as "Parse" does, up to the version reminder; null when nothing parsed.
    THLMessage* parseText(bool ignoreReplicates);
    void enableParse();
    void applyVersionLibraries();
    QStringList textLines() const;
    QvTreeNode* boundProfileNode(const QvTreeNode* captureNode) const;
    QString capPathText(const QvTreeNode* node) const;

    QvCaptureService service_;
    std::unique_ptr<QvTreeViewBinder> parseBinder_;
    std::unique_ptr<QvTreeViewBinder> shadowBinder_;
};
