/*
 * Puts the export commands into the frame's File, Tools and Help menus and runs them against the
 * open profile document and settings. The constructor builds the actions, the registry uploads,
 * the reHAPI editor handed to the Code Gen commands and the options page. It then follows frame
 * signals that enable the exports and track profileShown_. The export commands share checks (a
 * non-empty tree, a complete specification, a defined package list), keep the busy state through
 * BusyScope and report failures through the frame's prompter. QvZipWriter::writeFlat writes the
 * zip archives.
 */
#include "publishing/export/ui/QvExportPart.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMsgStats.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/QvZipWriter.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"
#include "publishing/export/QvPackageReports.h"
#include "publishing/export/QvProfilePackage.h"
#include "publishing/export/ui/QvCodeGenCommands.h"
#include "publishing/export/ui/QvRegistryUploads.h"
#include "publishing/export/ui/TfRegSubmit.h"
#include "platform/QvNetworkInfo.h"

#include "ui_fHAPIScratch.h"
#include "ui_fRegistryOptionsPage.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTextEdit>
#include <QUrl>

namespace {

// File dialog filter shared by the zip save dialogs.
const QString kZipFilter = QStringLiteral("Zip compressed file (*.zip);;All files (*.*)");

// The registry's browse page when the settings name none.
const QString kRegistryBrowseAddress = QStringLiteral("https://www.hl7.org/");

// The hourglass for the life of the scope.
class BusyScope {
public:
    explicit BusyScope(QvPrompter& prompter) : prompter_(prompter) { prompter_.setBusy(true); }
    // The destructor also runs when an exception leaves the scope, so a failed export still clears
    // the busy state.
    ~BusyScope() { prompter_.setBusy(false); }

private:
    QvPrompter& prompter_;
};

QString caption(const QAction* action) { return QString(action->text()).remove(u'&'); }

}  // namespace

QvExportPart::QvExportPart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings,
                           QvActiveLibraries& libraries, QvIniFile& ini, QObject* parent)
    : QObject(parent), frame_(frame), document_(document), settings_(settings), libraries_(libraries), ini_(ini),
      uploads_(new QvRegistryUploads(frame, document, settings, ini, this)), reHAPI_(std::make_unique<QTextEdit>()) {
    miSendprof_ = QvWindows::namedAction(QStringLiteral("miSendprof"), QStringLiteral("Send &Profile..."), this);
    miChngReg_ = QvWindows::namedAction(QStringLiteral("miChngReg"), QStringLiteral("Change Profile ID"), this);
    // Stays disabled until documentOpened, and a dropped document disables it again.
    miChngReg_->setEnabled(false);
    QMenu* tools = frame.menu(QStringLiteral("Tools"));
    // Before the Tools menu's separator "sepExport", or last where it has none.
    tools->insertActions(QvWindows::findAction(tools, QStringLiteral("sepExport")), {miSendprof_, miChngReg_});
    connect(miChngReg_, &QAction::triggered, this, &QvExportPart::miChngRegClick);
    connect(miSendprof_, &QAction::triggered, this, &QvExportPart::miSendprofClick);
    makeFileCommands();
    makeRegistryCommands();
    Ui::fHAPIScratch form;
    // The form is set up on reHAPI_ before codeGen_ receives a reference to it.
    form.setupUi(reHAPI_.get());
    codeGen_ = new QvCodeGenCommands(frame, document, settings, *reHAPI_, this);
    frame.addOptionsPage(&QvExportPart::makeOptionsPage);
    // A reset view offers the exports, a dropped document takes them away again (Close ends
    // with them disabled, New and Open with them enabled).
    connect(&frame, &QvMainFrame::viewReset, this, [this] { setExportEnabled(true); });
    connect(&frame, &QvMainFrame::documentOpened, this, [this] {
        miChngReg_->setEnabled(true);
        profileShown_ = true;
    });
    connect(&frame, &QvMainFrame::documentDropped, this, [this] {
        profileShown_ = false;
        setExportEnabled(false);
        miChngReg_->setEnabled(false);
    });
}

void QvExportPart::makeFileCommands() {
    miExpConfProf_ = QvWindows::namedAction(QStringLiteral("miExpConfProf"), QStringLiteral("Export HL7 Conformance Profile"), this);
    miExpProfPkg_ = QvWindows::namedAction(QStringLiteral("miExpProfPkg"), QStringLiteral("Export Profile Package ..."), this);
    miExpZipPkg_ = QvWindows::namedAction(QStringLiteral("miExpZipPkg"), QStringLiteral("Export Prof Pkg to Zip Archive ..."), this);
    SaveZip_ = QvWindows::namedAction(QStringLiteral("SaveZip"), QStringLiteral("Save to Zip Archive"), this);
    QMenu* file = frame_.menu(QStringLiteral("File"));
    // After "Import XML Conformance Profile", or last where the menu has none.
    const QList<QAction*> actions = file->actions();
    const qsizetype import = actions.indexOf(QvWindows::findAction(file, QStringLiteral("ImportXMLSpec1")));
    // value(import + 1) is null when the import command is last, and insertActions then appends;
    // with the import at index 3, the exports go before index 4.
    file->insertActions(import < 0 ? nullptr : actions.value(import + 1), {miExpConfProf_, miExpProfPkg_, miExpZipPkg_, SaveZip_});
    connect(miExpConfProf_, &QAction::triggered, this, &QvExportPart::miExpConfProfClick);
    connect(miExpProfPkg_, &QAction::triggered, this, &QvExportPart::miExpProfPkgClick);
    connect(miExpZipPkg_, &QAction::triggered, this, &QvExportPart::miExpZipPkgClick);
    connect(SaveZip_, &QAction::triggered, this, &QvExportPart::SaveZipExecute);
    // The exports start disabled until the frame's viewReset enables them.
    setExportEnabled(false);
}

QWidget* QvExportPart::makeOptionsPage() {
    auto* page = new QWidget;
    Ui::fRegistryOptionsPage form;
    form.setupUi(page);
    return page;
}

void QvExportPart::makeRegistryCommands() {
    RegisterProfileLocally1_ = QvWindows::namedAction(QStringLiteral("RegisterProfileLocally1"),
                                                      QStringLiteral("Register Profile &Locally"), this);
    BrowseHL7Registry1_ = QvWindows::namedAction(QStringLiteral("BrowseHL7Registry1"), QStringLiteral("Browse HL7 Registry"), this);
    frame_.menu(QStringLiteral("Help"))->addActions({RegisterProfileLocally1_, BrowseHL7Registry1_});
    connect(RegisterProfileLocally1_, &QAction::triggered, this, &QvExportPart::RegisterProfileLocally1Click);
    connect(BrowseHL7Registry1_, &QAction::triggered, this, &QvExportPart::BrowseHL7Registry1Click);
    frame_.offer<QvRegistryPosting>(uploads_);
}

QvExportPart::~QvExportPart() = default;

void QvExportPart::showSwitchedCommands(const QvProgramSwitches& switches) {
    miSendprof_->setVisible(switches.Developer);
    miChngReg_->setVisible(switches.AllowRegIdChange);
    // Hides the whole Code Gen menu, not just its commands.
    frame_.menu(QStringLiteral("Code Gen"))->menuAction()->setVisible(switches.HAPICodeGen);
}

void QvExportPart::setExportEnabled(bool enabled) {
    // SaveZip_ is not in this list, so it stays enabled with or without a document.
    for (QAction* action : {miExpConfProf_, miExpProfPkg_, miExpZipPkg_})
        action->setEnabled(enabled);
}

// The names come from the header the frame shows; the missing items are appended right after the
// colon.
bool QvExportPart::specificationComplete() {
    const QvShownHeader shown = frame_.shownHeader();
    QvSpecificationCheck check;
    check.specName = shown.specName;
    check.msgType = shown.messageType;
    check.msgStruct = shown.structure;
    // Without a current header the encode list is empty.
    check.encodeList = document_.CurrentHeader() ? document_.CurrentHeader()->EncodeList : QString();
    check.treeEmpty = document_.MsgTree.isEmpty();
    const QString missing = QvProfileFile::missingSpecificationItems(check);
    if (missing.isEmpty())
        return true;
    QvPrompter& prompter = frame_.prompter();
    prompter.beep();
    prompter.showMessage(QStringLiteral("The following required fields are missing:") + missing);
    return false;
}

QString QvExportPart::profileFolder() const {
    const QString path = document_.ProfilePath;
    // The saved profile's folder, else the project folder, with a trailing slash so a title can be
    // appended: "/p/ADT.qvn" gives "/p/".
    return QvPaths::withTrailingSlash(path.isEmpty() ? settings_.ProjectDir : QFileInfo(path).absolutePath());
}

QString QvExportPart::profileTitle() const { return QvProfilePackage::profileTitle(document_.ProfilePath); }

void QvExportPart::clearReportEditor() {
    if (QTextEdit* editor = frame_.reportEditor())
        editor->clear();
}

void QvExportPart::miExpConfProfClick() {
    if (document_.MsgTree.isEmpty() || !specificationComplete())
        return;
    const QString path = frame_.askFile(caption(miExpConfProf_), profileFolder() + profileTitle(),
                                        QStringLiteral("HL7 COnformance Profile  (*.xml)"), true, QStringLiteral("xml"));
    if (path.isEmpty())
        return;
    QString error;
    {
        // The busy scope ends before any error message, so the message is not shown under the
        // hourglass.
        const BusyScope busy(frame_.prompter());
        clearReportEditor();
        if (QTextEdit* editor = frame_.reportEditor())
            editor->setAcceptRichText(false);
        const QvProfileXmlSource source =
            QvProfileXml::fromSettings(document_.CurrentHeader(), settings_, document_.DiagramStore);
        error = QvProfilePackage::exportConformanceProfile(document_.MsgTree, source,
                                                           QvProfilePackage::exportStylesheet(settings_.LibDir), path,
                                                           settings_.XmlSubstitute);
        // Cleared again after the export so the editor does not keep the export's text.
        clearReportEditor();
    }
    if (error.isEmpty())
        return;
    frame_.prompter().beep();
    frame_.prompter().showMessage(QStringLiteral("Unable to export profile: ") + error);
}

bool QvExportPart::packageListDefined() {
    // An empty list only shows a message, with no beep.
    if (!QvText::nameList(settings_.ProfPkgList).isEmpty())
        return true;
    frame_.prompter().showMessage(QvProfilePackage::kNoPackageList);
    return false;
}

QvPackageSources QvExportPart::packageSources() const {
    return {settings_.ProfPkgList, libraries_.ActiveLibraryList, settings_.LibDir, settings_.HL7Table};
}

QvPackageHooks QvExportPart::packageHooks() {
    QvPackageHooks hooks;
    // The hooks capture this and are used only inside WritePackageFiles during this part's
    // commands.
    hooks.saveProfile = [this] { frame_.saveDocument(); };
    hooks.profilePath = [this] { return document_.ProfilePath; };
    hooks.setStatus = [this](const QString& text) { frame_.setStatus(text); };
    QvPackageReports* reports = frame_.find<QvPackageReports>();
    // Without a reports part, the hooks give no report names and an empty string for each report.
    hooks.reportNames = [reports] { return reports ? reports->reportNames() : QStringList(); };
    hooks.writeReport = [reports](const QString& name, const QString& stem) {
        return reports ? reports->writeReport(name, stem) : QString();
    };
    return hooks;
}

void QvExportPart::writePackage(const QString& folder, QStringList& files) {
    QvProfilePackage::WritePackageFiles(folder, files, packageSources(), packageHooks());
    clearReportEditor();
}

void QvExportPart::miExpProfPkgClick() {
    if (document_.MsgTree.isEmpty() || !specificationComplete() || !packageListDefined())
        return;
    const QString folder = frame_.askFolder(caption(miExpProfPkg_), profileFolder());
    if (folder.isEmpty())
        return;
    const BusyScope busy(frame_.prompter());
    QStringList files;
    // The written paths are collected but not used further for a folder export.
    writePackage(folder, files);
}

void QvExportPart::miExpZipPkgClick() {
    if (document_.MsgTree.isEmpty() || !specificationComplete() || !packageListDefined())
        return;
    const BusyScope busy(frame_.prompter());
    QStringList files;
    try {
        // A QvError here or from the zip removal goes to the outer catch and is shown.
        const QvZipPackageFolder package = QvProfilePackage::makeZipPackageFolder(settings_.ProjectDir, profileTitle());
        writePackage(package.folder, files);
        // Nothing written means no save dialog; the temporary package folder is still removed
        // below.
        const QString archive = files.isEmpty() ? QString()
                                                : frame_.askFile(caption(miExpZipPkg_), profileFolder() + profileTitle() + QStringLiteral("_pkg"),
                                                                 kZipFilter, true, QStringLiteral("zip"));
        QString error;
        if (!archive.isEmpty()) {
            try {
                QvZipWriter::writeFlat(archive, files);
            } catch (const QvError& e) {
                error = e.message();
            }
        }
        // Runs after success, a write error or a cancelled dialog, and before any error is shown.
        QvProfilePackage::removeZipPackage(package, files);
        if (!error.isEmpty())
            frame_.prompter().showMessage(error);
    } catch (const QvError& e) {
        frame_.prompter().showMessage(e.message());
    }
}

void QvExportPart::SaveZipExecute() {
    // An unsaved profile is saved first; if that leaves no path, the command stops with a message.
    if (document_.ProfilePath.isEmpty())
        frame_.saveDocument();
    const QString profile = document_.ProfilePath;
    if (profile.isEmpty()) {
        frame_.prompter().beep();
        frame_.prompter().showMessage(QStringLiteral("Save profile first"));
        return;
    }
    const QString archive = frame_.askFile(caption(SaveZip_), profileFolder() + profileTitle(), kZipFilter, true,
                                           QStringLiteral("zip"));
    if (archive.isEmpty())
        return;
    try {
        // The archive holds only the profile file.
        QvZipWriter::writeFlat(archive, {profile});
    } catch (const QvError& e) {
        frame_.prompter().showMessage(e.message());
    }
}

void QvExportPart::miChngRegClick() {
    const QString path = document_.ProfilePath;
    TMsgStats* header = document_.CurrentHeader();
    if (path.isEmpty() || !header)
        return;
    try {
        // A true result ends here; false means the file is gone, reported below with a "\r" line
        // break.
        if (QvProfilePackage::changeProfileId(path, *header, settings_.ProfileDiretory))
            return;
    } catch (const QvError& e) {
        frame_.prompter().showMessage(e.message());
        return;
    }
    frame_.prompter().beep();
    frame_.prompter().showMessage(QStringLiteral("File: ") + path + QStringLiteral("\ris no longer available."));
}

void QvExportPart::miSendprofClick() {
    QvRegSubmitSources sources;
    sources.dnsServers = QvNetworkInfo::readDescription().dnsServers;
    for (const QString& line : libraries_.ActiveLibraryList)
        sources.segmentLibraries.append(line.section(u'=', 0, 0));
    sources.datatypeFile = libraries_.ActiveDatatypeFile;
    TfRegSubmit dialog(document_, settings_, ini_, sources, frame_.dialogParent());
    dialog.askFile = [this](const QString& caption, const QString& filter) {
        // The open dialog starts in the project folder.
        return frame_.askFile(caption, settings_.ProjectDir, filter, false);
    };
    frame_.execDialog(dialog);
}

void QvExportPart::RegisterProfileLocally1Click() {
    QvPrompter& prompter = frame_.prompter();
    // profileShown_ is set by documentOpened and cleared by documentDropped.
    if (!profileShown_) {
        prompter.showMessage(QStringLiteral("Start a new specification or open an existing one first"));
        return;
    }
    if (settings_.URLLocRegistry.isEmpty()) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("No URL defined for local registry"));
        return;
    }
    frame_.openUrl(QUrl(settings_.URLLocRegistry));
}

void QvExportPart::BrowseHL7Registry1Click() {
    if (!profileShown_) {
        // Without a shown profile a new document is started, with saving disabled, before the page
        // opens.
        frame_.newDocument();
        frame_.setSaveEnabled(false);
    }
    if (settings_.URLRegBrowse.isEmpty())
        settings_.URLRegBrowse = kRegistryBrowseAddress;
    frame_.openUrl(QUrl(settings_.URLRegBrowse));
}
