#pragma once
// Test messages' share of the main window: the "Msg Instance Gen" page (tsMsgGen) with the value
// repository and the value sets beside it, the diagnostic page tsGenNorm, "Generate Msg
// Instances", the page's own menu "&Msg Gen" (repository files and choices, the script), the
// generation options, the value set builder, the repository filter window, the collection of
// values from message instances and the tray menu of a generation run. The tray icon, the
// document commands and the dialogs are the frame's.
//
// Made once the document exists; it goes before the document (the instance tree points into the
// profile). Used on the user-interface thread.

#include "messaging/sending/QvGenerationScript.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class QAction;
class QMenu;
class QvGenNormPage;
class QvGenerationOptions;
class QvIniFile;
class QvMainFrame;
class QvMsgGenTab;
class QvProfileDocument;
class QvTreeViewBinder;
class QvValueCollectionRun;
class QvValueRepository;
class TQVNSettings;
class TfMVRFilt;
class TftvMsgVu;
struct QvBuiltEntry;

struct QvSendingPartContext {
    QvProfileDocument& document;
    QvValueRepository& repository;
    QvGenerationOptions& options;  // the program's; the options dialog changes them
    TQVNSettings& settings;
    QvIniFile& ini;
    bool normPageVisible = false;  // the developer switch that shows tsGenNorm
};

class QvSendingPart : public QObject {
    Q_OBJECT
public:
    QvSendingPart(QvMainFrame& frame, const QvSendingPartContext& context, QObject* parent = nullptr);
    ~QvSendingPart() override;

    QvMsgGenTab& MsgGenTab() const { return *msgGenTab_; }
    QvGenNormPage& GenNormPage() const { return *genNormPage_; }
    QMenu* mMsgGen() const { return mMsgGen_; }      // "&Msg Gen", in the menu bar while the page is active
    QMenu* pmTrayGen() const { return pmTrayGen_; }  // the tray's menu during generation
    // The tray's "Open Profile": the tray's own command, joined by the window.
    QAction* miGenTROpen() const { return miGenTROpen_; }

    // The generation script; its check box is the page's.
    QvGenerationScript GenScript;
    QString ODMVRFileName;  // the file last chosen in the repository open dialog
    // The windows while they are open.
    QPointer<TfMVRFilt> RepositoryFilterWindow;
    QPointer<TftvMsgVu> ValueSetBuilder;

    QAction* muMsgGen = nullptr;  // "Generate Msg Instances"
    QAction* OpenRepositoryFile1 = nullptr;
    QAction* miSaveRF = nullptr;
    QAction* miGetVals = nullptr;
    QAction* miInstVals = nullptr;
    QAction* miRepImp = nullptr;         // "Merge with Another Repository": enabled while the tree has nodes
    QAction* miSavetoProfile = nullptr;  // "Save Repository with Profile"
    QAction* miRemRep = nullptr;         // "Remove Repository from Profile"
    QAction* SetupMsgGen1 = nullptr;
    QAction* miGenStatus = nullptr;  // "Processed: ..."
    QTimer tmMsgGen;                 // the tray's blink while a run is active, 3000 ms

    // "Generate Msg Instances": a session named, the page shown with a repository.
    void muMsgGenClick();
    // "System Tray" of the page: tray mode 2, or minimised where there is no tray.
    void sbGenTrayClick();
    void pmTrayGenPopup();
    void miGenExitClick();
    void tmMsgGenTimer();
    // "Generation Options": the options dialog, modal.
    void sbMGenOptsClick();
    // "Value Sets": the builder over the open profile, modally; OK marks the profile changed.
    void sbMGConnectClick();
    void OpenRepositoryFile1Click();
    void miSaveRFClick();
    void miGetValsClick();
    // "Get Values from Message Instances": the messages of a file, one per turn of the event loop,
    // until the last or until halted.
    void miInstValsClick();
    bool ValueCollectionActive() const;
    // "Halt Value Collection": "Discontinue Repository Value Processing?"; Yes halts.
    void jvSColClick();
    void miRepImpClick();
    // "Filter...": the filter window, made on first use.
    void sbFiltClick();
    // The right mouse button released over the repository: the clipboard's lines become values of
    // the selected element.
    void tvValRepMouseUp();
    // The main window's close: a recording session ends, the client stops.
    void mainWindowClosing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupPages(bool normPageVisible);
    void setupPageHooks();
    void setupScript();
    void setupFileMenu();
    void setupScriptMenu();
    void setupTrayMenu();
    void bindRepositoryControls();
    void pageEntered();
    void closeMsgGenTab();
    void showRepositoryChoice();
    void generationDropped();
    bool confirmScriptRun();
    bool openScriptEntry(const QString& path);
    void reopenProfile();
    void runningChanged(bool running);
    QvBuiltEntry generateMessage(bool xml);
    void collectionFinished();
    QString askFile(bool save, const QString& folder, const QString& filter, const QString& suffix);
    // The repository open dialog; the chosen file is remembered (ODMVRFileName).
    QString askRepositoryFile();
    QWidget* dialogParent() const;

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    QvValueRepository& repository_;
    QvGenerationOptions& options_;
    TQVNSettings& settings_;
    QvIniFile& ini_;
    QvMsgGenTab* msgGenTab_ = nullptr;
    QvGenNormPage* genNormPage_ = nullptr;
    QMenu* mMsgGen_ = nullptr;
    QMenu* pmTrayGen_ = nullptr;
    QAction* miGenTROpen_ = nullptr;
    std::unique_ptr<QvTreeViewBinder> valRepBinder_;
    std::unique_ptr<QvTreeViewBinder> valRelBinder_;
    std::unique_ptr<QvValueCollectionRun> valueCollection_;
    // Initial folders of the file dialogs: repository files and message files.
    QString repositoryFolder_, messageFolder_;
    QString scriptReopenPath_;
    bool running_ = false;  // a generation run is under way
    bool blinkPhase_ = false;
};
