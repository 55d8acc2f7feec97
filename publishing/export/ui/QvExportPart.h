#pragma once
// The export commands' share of the main window: the File menu's "Export HL7 Conformance
// Profile", "Export Profile Package ...", "Export Prof Pkg to Zip Archive ..." and "Save to Zip
// Archive" (after "Import XML Conformance Profile"); "Send Profile..." (the e-mail submission) and
// "Change Profile ID" of the Tools menu, each shown by its switch; the Help menu's registry pages;
// the "Code Gen" menu and its commands (QvCodeGenCommands); and reHAPI, the hidden rich edit the
// code generation writes one segment's XML into and reads back as lines. It contributes the options dialog's registry page and offers
// the registry posts of the report tab's registry button (QvRegistryPosting) through the frame.
// The packages run the report tab's reports through the QvPackageReports the frame offers.

#include <QObject>

#include <memory>

class QAction;
class QTextEdit;
class QvActiveLibraries;
class QvCodeGenCommands;
class QvIniFile;
class QvRegistryUploads;
class QvMainFrame;
class QvProfileDocument;
class QvProgramSwitches;
class TQVNSettings;
struct QvPackageHooks;
struct QvPackageSources;

class QvExportPart : public QObject {
    Q_OBJECT
public:
    QvExportPart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings, QvActiveLibraries& libraries,
                 QvIniFile& ini, QObject* parent = nullptr);
    ~QvExportPart() override;

    // Shows the commands the switches open: "Send Profile..." for a developer (section "VJQ"),
    // "Change Profile ID" for ALLOWREGIDCHANGE, "Code Gen" for HAPICODEGEN.
    void showSwitchedCommands(const QvProgramSwitches& switches);
    // The options dialog's "Auto Reg" page (the registry form's templates and defaults), which the
    // part contributes through the frame.
    static QWidget* makeOptionsPage();

    // "Export HL7 Conformance Profile": the profile through the export stylesheet into a chosen file.
    void miExpConfProfClick();
    // "Export Profile Package ...": the package into a chosen folder.
    void miExpProfPkgClick();
    // "Export Prof Pkg to Zip Archive ...": the package through a temporary folder into a zip archive.
    void miExpZipPkgClick();
    // "Save to Zip Archive": the profile file alone into a zip archive.
    void SaveZipExecute();
    // "Change Profile ID": a new identifier for the profile and its file.
    void miChngRegClick();
    // "Send &Profile...": the e-mail submission dialog, modal.
    void miSendprofClick();
    // "Register Profile &Locally": the local registry's page in the desktop browser.
    void RegisterProfileLocally1Click();
    // "Browse HL7 Registry": the registry's browse page (a profile started first when none is open).
    void BrowseHL7Registry1Click();

    QAction* miSendprof() const { return miSendprof_; }
    QAction* miChngReg() const { return miChngReg_; }
    QAction* RegisterProfileLocally1() const { return RegisterProfileLocally1_; }
    QAction* BrowseHL7Registry1() const { return BrowseHL7Registry1_; }
    QvRegistryUploads& registryUploads() const { return *uploads_; }
    QAction* miExpConfProf() const { return miExpConfProf_; }
    QAction* miExpProfPkg() const { return miExpProfPkg_; }
    QAction* miExpZipPkg() const { return miExpZipPkg_; }
    QAction* SaveZip() const { return SaveZip_; }
    // Never shown: it belongs to no page.
    QTextEdit* reHAPI() const { return reHAPI_.get(); }
    QvCodeGenCommands* codeGen() const { return codeGen_; }

private:
    void makeFileCommands();
    void makeRegistryCommands();
    void setExportEnabled(bool enabled);
    // False, after the message, when the profile cannot be exported or packaged.
    bool specificationComplete();
    bool packageListDefined();
    void writePackage(const QString& folder, QStringList& files);
    QvPackageSources packageSources() const;
    QvPackageHooks packageHooks();
    // The folder of the profile's file, or the projects folder for a profile without one.
    QString profileFolder() const;
    QString profileTitle() const;
    // The report editor ends empty after every export command.
    void clearReportEditor();

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QvActiveLibraries& libraries_;
    QvIniFile& ini_;
    QvRegistryUploads* uploads_;
    QAction* miSendprof_ = nullptr;
    QAction* RegisterProfileLocally1_ = nullptr;
    QAction* BrowseHL7Registry1_ = nullptr;
    bool profileShown_ = false;  // a profile is open and shown
    QAction* miChngReg_ = nullptr;
    QAction* miExpConfProf_ = nullptr;
    QAction* miExpProfPkg_ = nullptr;
    QAction* miExpZipPkg_ = nullptr;
    QAction* SaveZip_ = nullptr;
    std::unique_ptr<QTextEdit> reHAPI_;
    QvCodeGenCommands* codeGen_ = nullptr;
};
