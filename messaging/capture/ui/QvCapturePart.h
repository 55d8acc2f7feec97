#pragma once
// Message capture's share of the main window: the "Message Capture" page (tsParse), "Capture
// External Message" in the File menu, and the profile consistency check with the length
// corrections and the code search in the Tools menu (the check also as the tool button tbConsist).
// It offers QvCaptureAccess to the rest of the window; it reaches the comparison through
// QvComparisonService. The captured message is forgotten when the document view is reset.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QPushButton;
class QWidget;
class QvCaptureTab;
class QvIniFile;
class QvMainFrame;
class QvProfileDocument;
class QvProgramSwitches;
class QvTreeNode;
class TQVNSettings;
struct QvCaptureAccess;
struct QvDerivedHeader;

class QvCapturePart : public QObject {
    Q_OBJECT
public:
    // The switches are read once: the DOM tree, the test button and the parse trace follow them.
    QvCapturePart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, QvIniFile& ini,
                  const QvProgramSwitches& switches, QObject* parent = nullptr);
    ~QvCapturePart() override;

    QWidget* page() const { return page_; }
    QvCaptureTab& tab() const { return *tab_; }
    QPushButton* testButton() const { return testButton_; }

    QAction* CaptureExternalMessage1 = nullptr;
    // "Profile Consistency check" (also the tool button tbConsist), "Correct Msg Spec Length",
    // "Correct Structure Spec Length" and "Code/ID Search" of the Tools menu.
    QAction* muQualProf = nullptr;
    QAction* tbConsist = nullptr;
    QAction* muCorMsgL = nullptr;
    QAction* muCorStLen = nullptr;
    QAction* muCodeSrch = nullptr;
    void muQualProfClick();
    void muCorMsgLClick();
    void muCorStLenClick();
    void muCodeSrchClick();
    // The developer's test button ("TestButtonVisible").
    void Button2Click();

private:
    void makePage(const QvProgramSwitches& switches);
    void hookTab();
    void hookDerive();
    void startDerivedProfile();
    void showDerivedHeader(const QvDerivedHeader& shown);
    void showProfileNode(QvTreeNode* node);
    void selectCaptureNode(QvTreeNode* node);
    void showParseTrace(const QStringList& rows);
    void makeCommands();
    void offerAccess();
    // Both corrections ask first to what the lengths are rounded (the header's RoundOffTo).
    void askRoundOff();

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QvIniFile& ini_;
    QPointer<QWidget> page_;  // the frame's page control holds it
    QvCaptureTab* tab_ = nullptr;
    QPushButton* testButton_ = nullptr;
    std::unique_ptr<QvCaptureAccess> access_;
    bool selectingCaptureNode_ = false;
};
