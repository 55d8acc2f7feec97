// "&Options...": the options dialog over the settings and the main window's state, and the
// settings file written after its OK.
#include "app/ui/TfMain.h"

#include "app/ui/QvWindowFrame.h"
#include "app/ui/TfOptSet.h"
#include "editor/ui/QvMsgStructsPage.h"
#include "editor/ui/TfPictSel.h"
#include "engine/profile/EngineHelpers.h"
#include "libraries/QvMasterTables.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "model/element/TMsgStats.h"
#include "model/library/THL7Table.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvSpellChecker.h"
#include "publishing/reports/ui/QvReportsPart.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The HL7 versions: the codes of table "0104" of the master tables.
QStringList tableVersions() {
    // Returns an empty list when no master table storage is open or table "0104" cannot be loaded;
    // otherwise one code per element line, in the table's order.
    std::unique_ptr<THL7Table> table;
    QStringList codes;
    const QvStorageRef& storage = QvMasterTables::program().storage;
    if (!storage || !LoadTable(storage, QStringLiteral("0104"), table))
        return codes;
    for (int i = 0; i < table->ElementCount(); ++i) {
        const QString& line = table->ElementLine(i);
        const qsizetype eq = line.indexOf(u'=');
        // The code is the text after the first '=', so a line "A=2.5" gives "2.5"; a line with no
        // '=' is taken whole.
        codes << (eq < 0 ? line : line.mid(eq + 1));
    }
    return codes;
}

// The languages whose hunspell dictionary is installed.
QList<QPair<QString, int>> installedLanguages() {
    QList<QPair<QString, int>> out;
    const QDir folder(QvSpellChecker::dictionaryFolder());
    // Only languages whose dictionary name plus ".dic" exists in the dictionary folder are
    // offered, each paired with its number.
    for (const QvSpellLanguage& language : QvSpellChecker::languages())
        if (folder.exists(QString::fromLatin1(language.dictionary) + QStringLiteral(".dic")))
            out.append({QString::fromLatin1(language.name), language.number});
    return out;
}

}  // namespace

void TfMain::setupOptionsAction() {
    DirSet = ui.Tools->addAction(QStringLiteral("&Options..."), this, &TfMain::DirSetExecute);
    DirSet->setObjectName(QStringLiteral("DirSet"));
}

// Most fields point at this window's own lists and settings, so the options dialog edits them in
// place and the host must not outlive the window. The callbacks let the dialog reach the data
// links, trees, reports and editors.
QvOptionsHost TfMain::optionsHost() {
    QvOptionsHost host;
    host.ConstantsList = &Lists.ConstantsList;
    host.ConstantNames = &Lists.ConstantNames;
    host.RegexLibList = &Lists.RegexLibList;
    host.FieldCompareList = &Lists.FieldCompareList;
    host.DiffColor = &Lists.DiffColor;
    host.XmlPathDelim = &XmlPathDelim;
    host.DataSources = &program_.dataLinks().Dsel;
    host.ConstantImage = QvDataImage::Field;
    host.ReleaseDataCopy = [this] { dataLinksPart_->releaseDataCopy(); };
    host.CopyDataTree = [this] { dataLinksPart_->constantsChanged(); };
    // Applied to every node of the profile tree first, then to the current header when there is
    // one.
    host.SetIgnoreCardinalityRules = [this](bool ignore) {
        SetIgnoreCardinalityRulesAll(program_.document()->MsgTree, ignore);
        if (TMsgStats* header = CurrentHeader())
            header->SetIgnoreCardinalityRules(ignore);
    };
    host.MasterTableOpen = [] { return bool(QvMasterTables::program().storage); };
    // The program's storage is replaced only when the file opens; on failure false is returned and
    // the storage already open stays.
    host.OpenMasterTable = [](const QString& path) {
        QvStorageRef storage;
        if (!OpenStorageFileQuiet(path, storage))
            return false;
        QvMasterTables::program().storage = storage;
        return true;
    };
    host.RefreshComparison = [this] {
        if (TMsgStats* header = CurrentHeader())
            header->RefreshComparison();
    };
    // The list passed in is not used: both report callbacks reload the reports part the same way.
    host.RebuildReportChoices = [this](const QStringList&) { reportsPart_->reloadReports(); };
    host.ReloadReportChoices = [this] { reportsPart_->reloadReports(); };
    host.ShowAlternatePicture = [this](const QString& path) { SetAltBackgroundPicture(path); };
    host.ApplyWordWrap = [this](bool) { applyEditorWordWrap(); };
    return host;
}

void TfMain::DirSetExecute() {
    // The "Msg Structs" page is made inside the dialog, after it: its OK step reaches the page
    // through this pointer.
    auto structures = std::make_shared<QPointer<QvMsgStructsPage>>();
    QvOptionsHost host = optionsHost();
    // The callback does nothing once the page is gone, since the QPointer then reads null.
    host.ApplyStructureStores = [structures](TQVNSettings& settings) {
        if (*structures)
            (*structures)->apply(settings);
    };
    // The dialog is created before the page because the page is placed in the dialog's "Msg
    // Structs" tab and so is destroyed with the dialog.
    auto* dialog = new TfOptSet(Settings(), host, program_.settingsPath(), frame_->optionsPages(),
                                frame_->optionsSections(), this);
    auto* page = new QvMsgStructsPage(dialog->ui.tsMStruct);
    dialog->ui.tsMStructLayout->addWidget(page);
    page->load(Settings(), program_.settingsPath(), QvMasterTables::program().storage);
    connectStructurePage(page);
    *structures = page;
    dialog->TableVersions = tableVersions();
    dialog->SpellLanguages = installedLanguages();
    dialog->FontTarget = this;
    dialog->ChosenFontName = &ChosenFontName;
    dialog->ChosenFontSize = &ChosenFontSize;
    // An empty string stands for a cancelled picture choice.
    dialog->AskPicture = [this, dialog] {
        TfPictSel picker(dialog);
        return picker.exec() == QDialog::Accepted ? picker.fileName() : QString();
    };
    dialog->EditCustomReports = [this] { editCustomReports(); };
    // ExecDialog, when set, runs the dialog in place of exec(). The settings file is written only
    // on Accepted, so a cancel writes nothing.
    const int result = ExecDialog ? ExecDialog(dialog) : dialog->exec();
    if (result == QDialog::Accepted)
        SaveProgramSettings();
    delete dialog;
    // Cleared after the dialog is deleted, so editCustomReports, which reads this global, sees no
    // dialog and returns.
    TfOptSet::Global().clear();
}

void TfMain::editCustomReports() {
    TfOptSet* options = TfOptSet::Global();
    if (!options)
        return;
    // The editor works on a copy: the dialog's list changes only when the reports part's
    // editCustomReports returns true, so a cancelled edit leaves it as it was.
    QvReportList reports = options->CustomReports;
    // Same runner as DirSetExecute, passed on so the report editor's own dialogs also go through
    // ExecDialog when it is set.
    const auto exec = [this](QDialog* dialog) { return ExecDialog ? ExecDialog(dialog) : dialog->exec(); };
    if (reportsPart_->editCustomReports(reports, options->rep.lbCR->currentRow(), options, exec))
        options->TakeCustomReports(reports);
}
