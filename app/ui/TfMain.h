#pragma once
// The main window: the frame of the subsystems' parts (their commands and pages, reached through
// QvWindowFrame), the program's start-up (creation and first showing), its activation, closing and
// destruction, the window events it answers (session end, the tray, the internal-review window
// going away), the status bar, page switching, the profile document's commands and showing an
// element's details, Help, and the options dialog.
//
// One instance (TfMain::Instance(), the program's fMain). Used on the user-interface thread only.

#include "app/QvCommandLine.h"
#include "app/QvProgram.h"
#include "app/QvSettingsFile.h"
#include "app/QvOptionsModel.h"
#include "platform/widgets/QvFormStorage.h"
#include "platform/widgets/QvTrayState.h"
#include "engine/profile/QvEditorState.h"
#include "editor/ui/QvProfilePageWidgets.h"
#include "engine/profile/QvProfileDocument.h"
#include "platform/QvTree.h"

#include "ui_fMain.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QKeyEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QSessionManager;
class QvMsgStructsPage;
class QUrl;
class QvComparePart;
class QvElementEditorPanel;
class QvIniFile;
class QvCapturePart;
class QvDataLinksPart;
class QvTreeViewBinder;
class TfDocView;
class TfRemedList;
class QvMainFrame;
class QvWindowFrame;
class QvLibrariesPart;
class QvServicePart;
class QvReportsPart;
struct QvReportView;
class QvExportPart;
class QvSendingPart;
class QvNotesPart;
class QvConformancePart;
class QvHeaderPart;
class QvEditPart;
class QvTreePart;
class QvAddPart;
class QvStructurePart;
struct QvElementEditing;
class QvFindDialog;
class QvReplaceDialog;
class TMsgStats;
class TQVNSettings;

class TfMain : public QMainWindow {
    Q_OBJECT
    // The frame forwards the parts' requests to the window's own steps.
    friend class QvWindowFrame;

public:
    // Runs the window's creation steps over the program's. A failure in them is shown and leaves
    // Terminated() set: the program then ends without running its loop. The program outlives the
    // window.
    explicit TfMain(QvProgram& program, QWidget* parent = nullptr);
    // A window with a program of its own, made from the options (tests of the whole window).
    explicit TfMain(const QvStartupOptions& options, QWidget* parent = nullptr);
    ~TfMain() override;

    // The program's main window, or null while there is none.
    static TfMain* Instance();

    Ui::fMain ui;

    // ---- program entry -----------------------------------------------------------------------
    bool Terminated() const { return terminated_; }
    // The steps of the window's first showing; showing the window runs them, and they run once.
    void RunFirstShowSteps();
    // The window agreed to close and its shut-down steps ran.
    bool IsClosed() const { return Closing; }

    // ---- state the other windows and the program entry read and set ---------------------------
    QvCommandLine& CommandLine;  // the program's, normalised; a switch is removed once handled
    bool BatchMode = false;     // batch export, server mode or the tray: no save question at exit
    bool FirstRun = false;      // the settings file did not exist at start-up
    QvSettingsLists& Lists;      // the program's recently-used list, constants, regular expressions, compare list
    int MruMenuBase = 0;        // the File menu's fixed items before the recently-used ones
    QList<QWidget*> ElementEditors;
    std::optional<QStringList> RetiredPaths;  // settings replaced after a version change
    QString PreviousVersion;
    // Set while a part's run opens profiles: they open without a recently-used entry, caption or
    // page shown.
    bool QuietOpens = false;
    bool Closing = false;
    QPointer<QWidget> IntRevWindow;
    // The document viewer, made on first use and kept (closing only hides it); its size and state
    // are kept under "fDocView\".
    TfDocView* DocViewer();
    // The remediation list, made on first use over the discrepancy list and kept (closing only
    // hides it); its size, state, "Show Warnings" and sort caption are kept under "fRemedList\".
    TfRemedList* RemedList();
    // Shows the remediation list (not modally), rebuilt from the discrepancy list; over the running
    // modal window, when there is one, so that it takes input.
    void showRemediationWindow();
    void lendToModalWindow(QWidget* window);
    bool EditorsFilling = false;
    bool DocClosed = false;

    // ---- program-wide objects made at start-up ------------------------------------------------
    QvProgram& Program() const { return program_; }
    // The window as the subsystems' parts see it.
    QvMainFrame& Frame() const;
    QvLibrariesPart& LibrariesPart() const { return *librariesPart_; }
    QvServicePart& ServicePart() const { return *servicePart_; }
    QvCapturePart& CapturePart() const { return *capturePart_; }
    QvComparePart& ComparePart() const { return *comparePart_; }
    QvSendingPart& SendingPart() const { return *sendingPart_; }
    QvNotesPart& NotesPart() const { return *notesPart_; }
    QvConformancePart& ConformancePart() const { return *conformancePart_; }
    QvDataLinksPart& DataLinksPart() const { return *dataLinksPart_; }
    QvAddPart& AddPart() const { return *addPart_; }
    QvStructurePart& StructurePart() const { return *structurePart_; }
    TQVNSettings& Settings() const { return program_.settings(); }
    const QString& SettingsPath() const { return program_.settingsPath(); }
    const QString& StartFolder() const { return program_.startFolder(); }  // current when the program started
    QvIniFile& Ini() const { return program_.ini(); }
    // The open profile the window shows (tvMsg its tree; test messages' part its value repository
    // and relations); made at start-up, after the settings.
    QvProfileDocument& Document() const { return *program_.document(); }
    // The document's headers; null before the document is made and after the profile is closed.
    TMsgStats* CurrentHeader() const { return program_.document() ? program_.document()->CurrentHeader() : nullptr; }
    TMsgStats* ComparisonHeader() const { return program_.document() ? program_.document()->ComparisonHeader() : nullptr; }
    QStringList& NetworkInfo;        // the program's description of the machine's network
    QStringList UsageExtensionList;
    QStringList ActiveStructList;    // the entries of the active message-structure list
    QString XmlPathDelim;
    // Initial folders of the file dialogs, which are made when used.
    QString od1Folder, SD1Folder;
    // The profile the command line named, worked out and opened at the first showing.
    std::optional<QvProfileOpenRequest> CommandLineProfile;

    static QString OpenDialogTitle() { return QStringLiteral("Quorvane Open Specification"); }
    static QString OpenDialogFilter() { return QStringLiteral("Quorvane Files  (*.qvn);;All Files (*.*)"); }
    static QString SaveDialogTitle() { return QStringLiteral("Quorvane Save Specification"); }
    static QString SaveDialogFilter() { return QStringLiteral("Quorvane Files (*.qvn);;All Files (*.*)"); }
    static QString BackupDialogFilter() {
        return QStringLiteral("Quorvane Backup  Files  (*.~qvn);;Msg Library Backup Files (*.~mcf)");
    }

    // ---- the profile document's commands (TfMainDocument.cpp) -----------------------------------
    // A file dialog the document commands show. FileDialog answers the chosen path, or an empty
    // text when the dialog is cancelled; it shows a real dialog unless a test replaces it.
    struct FileDialogRequest {
        bool save = false;
        QString title;
        QString folder;
        QString fileName;  // proposed
        QString filter;
        QString defaultSuffix;
    };
    std::function<QString(const FileDialogRequest&)> FileDialog;
    // Runs a modal dialog of a command and answers its result (QDialog::exec unless a test
    // replaces it).
    std::function<int(QDialog*)> ExecDialog;

    QString ReportName;             // the document's file name up to its first "."
    // Save: writes the open profile into its file (asking first for a compact one), else Save As.
    // True when the profile was saved.
    bool SaveCurrentProfile();
    // Save As (compact false) and Save Compact (compact true): a name from the save dialog, a new
    // identifier for a new name, then a fresh file. True when the profile was saved.
    bool SaveProfileAs(bool compact);
    // Writes the open profile into the existing file at path; a file that cannot be opened turns
    // this into Save As. True when saved.
    bool SaveProfile(const QString& path, bool compact);
    // True when nothing is missing in the editors and the document; else missing holds the
    // missing items.
    bool CheckSpecification(QString& missing);
    // The validation service's copy of the open profile in a temporary file, and its return.
    void SaveProfileSnapshot();
    void RestoreProfileSnapshot();

    // Reads the profile file into the document and shows it; true when its tree was restored.
    // Shows its messages.
    bool LoadProfile(const QString& path);
    void OpenDocExecute();

    void NewDocExecute();
    void CloseDocExecute();
    void RestoreBackup1Click();
    // "Import XML Conformance &Profile": closes the document, asks for the registry file in the
    // projects folder and imports it (ImportXmlProfile).
    void ImportXMLSpec1Click();
    // Imports the registry profile at path into the document (noValidate: its NoValidateXMLSpec)
    // and shows it with Save enabled and no file of its own; true on success.
    bool ImportXmlProfile(const QString& path, bool noValidate);
    static QString ImportDialogFilter() { return QStringLiteral("XML Files(*.xml);;All Files(*.*)"); }
    // Opens a profile by path (command line, recently-used list, generation scripts); batch is the
    // command line's batch export or server run. True when it was loaded.
    bool OpenProfilePath(const QString& path, bool batch);
    // Opens a profile through a temporary copy, so that the file itself stays free.
    void OpenProfileCopy(const QString& path);
    void ResetDocumentView(bool keepGeneration);
    void ClearProfileTrees();
    void DiscardDocument(bool keepGeneration);
    // Asks to save before a close: false when cancelled or when the save failed.
    bool ConfirmSaveBeforeClose();
    void CompactWithBackup(const QString& path);
    void SetWindowCaption(const QString& path);

    // ---- operations --------------------------------------------------------------------------
    // The recently-used list (see MainMenus.h).
    void AddToMru(const QString& path);
    void BuildMruMenu();
    void ClearMRUList1Click();
    // Rebuilds "Change Structure L&ist" from the settings.
    void BuildStructureListMenu();
    // Makes the named list the active structure list and fills "&Load Msg Structure..." with it.
    void SelectStructureList(const QString& name);
    // The options dialog's "Msg Structs" page: its saves rebuild the structure menus, and its
    // profile generation works on the open profile and shows each profile in the window.
    void connectStructurePage(QvMsgStructsPage* page);
    // Saves the settings file with the recently-used list; makes the master table working copy
    // anew when "HL7Table" names another file now.
    void SaveProgramSettings();
    // "&Options...": the options dialog, modal; after its OK the settings file is written.
    QAction* DirSet = nullptr;
    void DirSetExecute();
    // The font "Change QVN font" chose last; "default" in the options makes it the configured one.
    QString ChosenFontName;
    int ChosenFontSize = 0;

    // Puts the program into the system tray (mode 1 validation service, 2 message generation) with
    // the mode's menu on the icon, and hides the window.
    void ShowInTray(int mode, QMenu* menu = nullptr);
    // The program's tray mode, pictures and icon.
    QvTrayState& Tray() { return tray_; }
    // Takes the tray icon out of the tray; the program leaves the tray and the tray mode ends.
    void RemoveTrayIcon();

    // Ends the program from the tray; the program's quit unless a test replaces it.
    std::function<void()> Terminate;

    // The alternative background picture; an empty path or one that is no picture restores the
    // program's own.
    void SetAltBackgroundPicture(const QString& file);
    // The internal-review window; when it is destroyed its slot is cleared and the first entry of
    // the working document-set list (the one it put first) is dropped.
    void SetIntRevWindow(QWidget* window);

    // Session end: the query is always answered yes; the end itself closes the window (the closing
    // rules apply) when ending is true.
    bool QueryEndSession() { return true; }
    void EndSession(bool ending);

    QProgressBar* pbMain() const { return pbMain_; }
    // The status bar panels after the first (which is the status text).
    QLabel* StatusPanel(int index) const;
    // What the unhandled-exception handler resets.
    void ResetProgressAndStatus();

    // Activation, as the window system raises it; public for server mode and tests.
    void FormActivate();

    // ---- the profile tree and the element details (TfMainEditor.cpp) ----------------------------
    // Fills the element editors from node's element and enables and colours them by its kind and
    // usage (QvEditorStates::computeEditorState). Nothing for no node. In batch-selection mode the
    // node only becomes CurrentNode and EditorsFilling stays set: the editors then collect batch
    // values.
    void ShowElementDetails(QvTreeNode* node);
    // The element editors as one panel.
    QvElementEditorPanel& ElementPanel() const { return *elementPanel_; }
    // What the element editors need to know beyond the node.
    QvEditorContext EditorContext() const;
    // The settings' highlight colour (HiliteColor, 0x00BBGGRR; pure red when none is chosen).
    QColor HighlightColour() const;
    QvNodeRef CurrentNode;                // the node whose details were shown last
    // The frame's "Tree" and "Example" menu groups: the tree's and the example value's pop-ups, which
    // the parts fill and show.
    QMenu* pmTree = nullptr;
    QMenu* pmDV = nullptr;
    // The tree's events, pop-up, expansion and drag and drop.
    QvTreePart& TreePart() const { return *treePart_; }
    // The profile was edited: it is marked modified and Save is offered (the frame's markModified).
    void ebSpecnameEnter();
    // The element editors' commands and batch selection.
    QvEditPart& EditPart() const { return *editPart_; }
    QvHeaderPart& HeaderPart() const { return *headerPart_; }
    // A node was added to the profile tree: the Tools menu is enabled, and Save unless a file is
    // being loaded.
    void tvMsgAddition();
    // ---- help browser, web links, About (TfMainHelp.cpp) ----
    // Opens an address of the web in the desktop's browser; tests replace it.
    std::function<void(const QUrl&)> OpenExternalUrl;
    QAction* muRegProf = nullptr;
    QAction* muQVNUpd = nullptr;
    QAction* muQVNList = nullptr;
    void QVNHelp1Click();
    // F1 in ebSpecname: the help on the header fields.
    void ShowSpecNameHelp();
    // Shows the Help tab at this page.
    void showHelpPage(const QUrl& page);
    void tbHomeClick();
    void tbBackClick();
    void tbFwdClick();
    void ToolButton24Click();
    void muRegProfClick();
    // Tools: "QVN Profile Registry", the local profile registry's dialog, modal.
    QAction* miQVNProfileReg = nullptr;
    void miQVNProfileRegClick();
    // Tools: "Review Msg Instance Profile" (HIDDEN switch MINSTPROF), the instance profile window
    // with its results tab only, modal.
    void miReviewInstProfClick();
    void muQVNUpdClick();
    void muQVNListClick();
    void Aout1Click();
    void ToolButton29Click();
    // Page switching: false refuses to leave page.
    bool pc1Changing(QWidget* page);
    void pc1Change(QWidget* page);

    // ---- the report editor's find and replace, the utility page's word wrap ----
    QPointer<QvFindDialog> FindDialog;
    QPointer<QvReplaceDialog> ReplaceDialog;
    // Shows a file or address in the document viewer (mode: the viewer's display mode).
    void ShowDocument(int kind, const QString& path);
Q_SIGNALS:
    // The window accepted a close and ran its shut-down steps.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    // F1 that no control of a page took opens the page's section of the help.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void trace(const QString& line);
    void runCreationSteps();
    void creationFailed(const std::exception& error);
    void firstShowSteps();
    void setupStatusBar();
    void setupMenus();
    // Made with the document: the part shows the document's repository and value sets.
    void makeSendingPart();
    // Made with the document, before the parts that add to the tree pop-up after it.
    void makeDataLinksPart();
    void applyDeveloperSwitches();
    void applyFeatureSwitches();
    void loadSettingsFile();
    // The reports part, made once the settings and the document are: the capture tab and the
    // find commands use its report view.
    void setupReportsPart();
    // The report editor's find and replace, in the report menu.
    void setupReportFind(const QvReportView& reports);
    // The report editor of the reports part's view.
    QTextEdit* reportEditor() const;
    void makeHeaders();
    void makeCapturePart();
    void makeComparePart();
    void checkVersion();
    void openCommandLineProfile();
    void applyEditorWordWrap();
    bool closeQuery();
    void shutDown();
    void onIntRevWindowDestroyed();
    void onCommitDataRequest(QSessionManager& manager);
    void miMRUClick();
    void miStLstClick();
    void miSLClick();
    void miMsgStructClick();
    void setupDocumentActions();
    void setupOptionsAction();
    QvOptionsHost optionsHost();
    void editCustomReports();
    // Shows the program's document through its hooks.
    void hookDocument();
    QString showFileDialog(const FileDialogRequest& request);
    void applyLoadOptions();
    void showHeader(const TMsgStats& header);
    void applyUsageExtensions();
    void showConformanceOf(const TMsgStats* header);
    void showCompactState();
    void followTreeAdditions();
    void setupHelp();
    void showHelpTab();
    void loadHelp(const QUrl& url);
    void openWebLink(QString TQVNSettings::*key, const QString& fallback);
    void showCorruptStructure();
    void applyDatatypeNames();
    // TfMainEditor.cpp: the profile tree, its binder and the page switching
    void setupProfileTree();
    void bindProfileTree();
    void onPageChanged(int index);
    void mergeMenu(QMenu* menu, bool merged);
    // The tree pop-up's groups, and the data type viewer's reason.
    void setupTreeMenus();
    // Batch selection is on (the edit part's mode).
    bool batchSelection() const;
    bool LoadingProfile = false;  // set while LoadProfile reads a file into the tree
    QAction* ToolButton29 = nullptr;  // the help tab's "Refresh"
    void CompareNodeAttributes(QvTreeNode* node);
    bool comparisonOn() const;
    void showCaptureNode(QvTreeNode* node);
    void setupTextEditors();
    // The profile page's widgets the editor's parts work on.
    QvProfilePageWidgets profilePage() const;
    // The editor's parts, made with the document.
    void makeEditorParts();
    // The profile tree's add, reshaping and check commands, made with the document.
    void makeTreeParts();
    std::unique_ptr<QvElementEditing> elementEditing_;
    // What the editors show of the node shown last; the parts read its commands' states.
    std::optional<QvEditorState> shownState_;

    TfMain(std::unique_ptr<QvProgram> program, QWidget* parent);
    TfMain(QvProgram* program, std::unique_ptr<QvProgram>&& own, QWidget* parent);
    // Set when the window was made from options: it then owns its program.
    std::unique_ptr<QvProgram> ownProgram_;
    QvProgram& program_;
    std::unique_ptr<QvWindowFrame> frame_;
    QvLibrariesPart* librariesPart_ = nullptr;
    QvServicePart* servicePart_ = nullptr;
    QvExportPart* exportPart_ = nullptr;
    QvReportsPart* reportsPart_ = nullptr;
    QvCapturePart* capturePart_ = nullptr;
    QvComparePart* comparePart_ = nullptr;
    QvSendingPart* sendingPart_ = nullptr;
    QvNotesPart* notesPart_ = nullptr;
    QvConformancePart* conformancePart_ = nullptr;
    QvDataLinksPart* dataLinksPart_ = nullptr;
    QvHeaderPart* headerPart_ = nullptr;
    QvEditPart* editPart_ = nullptr;
    QvTreePart* treePart_ = nullptr;
    QvAddPart* addPart_ = nullptr;
    QvStructurePart* structurePart_ = nullptr;
    bool terminated_ = false;
    bool shownOnce_ = false;
    std::unique_ptr<QvFormStorage> fsQVN_;
    QPointer<TfDocView> docView_;
    std::unique_ptr<QvFormStorage> fsDocView_;
    QPointer<TfRemedList> remedList_;
    std::unique_ptr<QvFormStorage> fsRemedList_;
    // Declared after the trees they show (the document's trees, the settings' scratch tree), so
    // they go first.
    std::unique_ptr<QvTreeViewBinder> msgBinder_;
    std::unique_ptr<QvTreeViewBinder> utilBinder_;
    std::unique_ptr<QvElementEditorPanel> elementPanel_;
    // Follows additions to the document's tree; goes before the document.
    std::unique_ptr<QvTreeObserver> treeAdditions_;
    QPointer<QWidget> currentPage_;  // the page of pc1 last entered
    bool pageSwitching_ = false;     // set while a refused page change is taken back
    QProgressBar* pbMain_ = nullptr;
    QList<QLabel*> statusPanels_;
    QvTrayState tray_;
    void makeServicePart();
};
