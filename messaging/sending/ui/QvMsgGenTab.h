#pragma once
// The "Msg Instance Gen" page of the main window: the generation run, its session, the two panes
// and the HL7 client. The steps live in QvGenerationRun, the files in QvGenerationSession, the
// connection in QvHl7Client; this page reads its widgets, starts them and shows what comes back.
// What belongs to the main window (the open profile, script entries, the tray, the other tabs)
// is reached through the hooks, which test messages' part (QvSendingPart) sets.
//
// Its controls come from its form (fMsgGenPage.ui).

#include "messaging/sending/QvGenerationRun.h"
#include "messaging/sending/QvGenerationSession.h"
#include "messaging/sending/QvHl7Client.h"

#include "ui_fMsgGenPage.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QvTree;
class QvTreeNode;
class QvValueRepository;
class TQVNSettings;

class QvMsgGenTab : public QWidget {
    Q_OBJECT
public:
    explicit QvMsgGenTab(QWidget* parent = nullptr);
    ~QvMsgGenTab() override;

    QvHl7Client& Client() { return client_; }
    QvGenerationRun& Run() { return run_; }
    QvGenerationSession& Session() { return session_; }

    // ---- hooks of the part ----
    TQVNSettings* Settings = nullptr;
    // The repository tree tvValRep shows; a run refuses to start while it is empty.
    std::function<const QvTree*()> Repository;
    // Opens a script entry's file as the open profile (".qvn" through a copy, ".xml" imported);
    // false when the entry is raw text.
    std::function<bool(const QString& path)> OpenScriptEntry;
    // One message from the open profile, XML encoded when xml.
    std::function<QvBuiltEntry(bool xml)> GenerateMessage;
    // The generation script's paths, missing files dropped (CheckScriptFiles); empty for none.
    std::function<QStringList()> ScriptEntries;
    // Before a script run: the save question; false ends the run (Cancel, or a failed save).
    std::function<bool()> ConfirmScriptRun;
    // After a script run's passes: the profile open before it opened again.
    std::function<void()> ReopenProfile;
    std::function<void(bool running)> RunningChanged;  // GenerationRunning
    std::function<void()> PassStarted;                // TrayActive and the blink
    std::function<void()> ShowInTray;                 // ShowInTray(2); false when no tray
    std::function<void()> ShowMainWindow;
    // End Generation Session's window steps: the repository kept or cleared, the tab hidden,
    // "Message Definition" active, the menu unmerged, the tool bar shown.
    std::function<void()> CloseTab;
    // The read-only editor with text, a title and the pane's width (the context menu).
    std::function<void(const QString& title, const QString& text, int width)> ShowViewer;
    // A file dialog: the chosen path, or empty when cancelled.
    std::function<QString(bool save, const QString& title, const QString& filter, const QString& suffix)> FileDialog;
    // "Lag time(sec) between messages sent from file" as a number (0 when it is none).
    std::function<int()> LagSeconds;
    // The profile's value-set tree has nodes and "Use Value Sets" is on.
    std::function<bool()> ValueSetsInUse;
    // The repository model over tvValRep the repository buttons work on.
    std::function<QvValueRepository*()> RepositoryModel;
    // The repository filter window closed when it is open (a run's start, the session's end).
    std::function<void()> CloseFilterWindow;

    // The page's controls; the repository trees tvValRep and tvMEValRel are shown by the part.
    Ui::fMsgGenPage ui;

    // ---- commands ----
    // "Generate Msg Instances": a session folder named, the value-set label.
    void muMsgGenClick(const QString& projectsFolder);
    void sbMsgBldClick();
    void sbReadSendClick();
    void sbResendMsgClick();
    void sbStopGenClick();
    void sbEndGenSesClick();
    void chkGenSesClick(bool checked);
    void sbClrGenClick();
    void sbSavGenMSgClick();
    void sbGenTrayClick();
    void UpdateValueSetLabel();
    // Writes "Parameters.txt" and the session files when the pane has lines.
    void EndGenerationSession();
    // The main window's close: a recording session ends, the client stops.
    void mainWindowClosing();
    // "Processed: " + "#Msg Gen" + "/" + "Send #" ("1" when empty).
    QString trayStatusText() const;
    // The pane the erase and save buttons act on: 1 generated, 2 replies, 0 none.
    int selectedPane() const { return selectedPane_; }
    void selectPane(int pane);
    // The pane's lines; none for an empty pane.
    static QStringList paneLines(const QPlainTextEdit* pane);
    void showPaneViewer(int pane);

    // ---- the value repository ----
    void sbClearRepClick();
    void sbDelNodeClick();
    void sbAddTagNodeClick();
    void sbAddValNodeClick();
    void leAddtxtChange(const QString& text);
    // A node chosen in tvValRep: its text into leAddtxt.
    void tvValRepClick(QvTreeNode* node);
    void sbTHHiliteClick();
    void sbPFiltClick();
    // The repository tree changed: "Filter..." and "Value Sets" enabled exactly while it has
    // nodes ("Filter..." stays off during a run).
    void RepositoryChanged();
    // The generation script's check box shown as the script says.
    void ShowUseScript(bool enabled, bool checked, const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QvBuiltEntry buildEntry(const QString& entry);
    void connectControls();
    QvGenerationRunSettings runSettings() const;
    void startRun();
    void runFinished();
    void appendTo(QPlainTextEdit* pane, const QString& text);
    void addToCounter(QLabel* counter);
    static void clearPane(QPlainTextEdit* pane);
    void flushPanes();
    bool refuseWhileRunning();
    QvValueRepository* repositoryModel() const;

    QvHl7Client client_;
    QvGenerationRun run_;
    QvGenerationSession session_;
    int selectedPane_ = 0;
    bool scriptRun_ = false;
    bool buildRun_ = false;     // a Build/Send run, which keeps "Filter..." off
    bool filterWasOn_ = false;  // "Filter..." before that run
};
