/*
 * Generates profiles in a batch from lines of the form "name=structure". For each selected line it
 * refills the current header, builds and normalises the message tree, and saves a native file,
 * XML, or both into the output folder. A guard restores the active library list when run returns.
 * The main window takes part only through optional hooks; an empty hook falls back to the
 * document's own action.
 */
#include "editor/QvProfileGenerator.h"

#include "editor/QvStructureStore.h"
#include "engine/generation/ProfileXmlWriter.h"
#include "engine/generation/XslTransform.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileLibraries.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvMasterTables.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "model/text/ModelHelpers.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

void applyLibraries(QvProfileLibraries& libraries, const QStringList& list) {
    // The data type library comes from the first entry. An empty list still replaces the active
    // list but applies no data type file.
    libraries.activeLibraryList() = list;
    if (!list.isEmpty())
        libraries.applyLibraryDatatypeFile(list.first());
}

}  // namespace

QvLibraryListGuard::QvLibraryListGuard(QvProfileLibraries& libraries)
    : libraries_(libraries), saved_(libraries.activeLibraryList()) {}

QvLibraryListGuard::~QvLibraryListGuard() { applyLibraries(libraries_, saved_); }

QvProfileGenerator::QvProfileGenerator(QvProfileDocument& document, TQVNSettings& settings)
    : document_(document), settings_(settings) {}

QList<int> QvProfileGenerator::run(const QStringList& lines, const QList<int>& selectedRows,
                                   const QStringList& libraries, const TRptCompParms& parms) {
    // The guard is declared first so the saved list is put back on every return, including the
    // early one when the profile cannot be closed.
    const QvLibraryListGuard guard(document_.Libraries());
    QList<int> passed;
    if (!closeAndNew())
        return passed;
    // A new profile starts with the default library alone: the run builds with the chosen ones.
    useLibraries(libraries);
    // The run's versions and organisation go onto the new profile's header before any line runs;
    // fillHeader sets them again for each line.
    if (TMsgStats* header = document_.CurrentHeader()) {
        header->Version = parms.hl7Version;
        header->SpecVersion = parms.specVersion;
        header->OrgName = parms.orgName;
    }
    QvPrompter::current().setBusy(true);
    // A unique_ptr holding a non-null pointer acts as a scope guard: its deleter clears the busy
    // state however run is left.
    const std::unique_ptr<void, void (*)(void*)> idle(this, [](void*) { QvPrompter::current().setBusy(false); });
    for (int row = 0; row < lines.size(); ++row) {
        // Rows are visited in list order, whatever the order of selectedRows. A row counts as
        // passed before it is generated, so a row that stops the run is included.
        if (!selectedRows.contains(row))
            continue;
        passed.append(row);
        if (hooks.lineReached)
            hooks.lineReached(row);
        if (!generate(lines.at(row), parms))
            break;
    }
    if (hooks.reportText)
        hooks.reportText({});
    closeAndNew();
    return passed;
}

QString QvProfileGenerator::outputPath(const QString& outFolder, const QString& lineName, const QString& extension) {
    const QString folder = QDir::cleanPath(QDir(outFolder).absolutePath());
    const QString path = QDir::cleanPath(folder + u'/' + QvTableFiles::safeFileNamePart(lineName) + extension);
    // When the cleaned file's parent is not the output folder itself, the result is empty and
    // nothing is written for that name.
    return QFileInfo(path).absolutePath() == folder ? path : QString();
}

bool QvProfileGenerator::closeAndNew() {
    if (hooks.closeAndNew)
        return hooks.closeAndNew();
    document_.newDocument();
    return true;
}

void QvProfileGenerator::useLibraries(const QStringList& libraries) { applyLibraries(document_.Libraries(), libraries); }

bool QvProfileGenerator::generate(const QString& line, const TRptCompParms& parms) {
    TMsgStats* header = document_.CurrentHeader();
    if (!header)
        return false;
    // The previous line's trees are cleared, then the header is refilled and the tree is rebuilt
    // from its MsgStruct.
    document_.ClearProfileTrees();
    fillHeader(*header, line, parms);
    if (hooks.headerFilled)
        hooks.headerFilled(*header);
    BuildTreeFromStructure(document_.Libraries().activeLibraryList(), header->MsgStruct, document_.MsgTree);
    NormaliseProfileTree(document_.MsgTree, settings_.AutoSGConsol);
    const QString name = line.section(u'=', 0, 0);
    // A native save never ends the run; only the XML save's answer can.
    if (parms.native())
        saveNative(name, parms);
    if (parms.xml())
        return saveXml(name, parms);
    return true;
}

void QvProfileGenerator::fillHeader(TMsgStats& header, const QString& line, const TRptCompParms& parms) {
    const QString name = line.section(u'=', 0, 0);
    const qsizetype underscore = name.indexOf(u'_');
    header.SpecName = parms.rootName + QStringLiteral("__") + name;
    // For example, "ADT_A01=..." gives message type ADT and event A01; a name without "_" is all
    // message type, with no event.
    header.MsgType = underscore < 0 ? name : name.left(underscore);
    header.EventType = underscore < 0 ? QString() : name.mid(underscore + 1);
    header.EventDesc = QvStructureStore::selectedDescription(header.HL7TableStg, header.EventType);
    header.MsgStruct = line.section(u'=', 1, 1);
    header.Version = parms.hl7Version;
    header.SpecVersion = parms.specVersion;
    header.OrgName = parms.orgName;
    // Each profile of a run is a profile of its own: one identifier for all would register every
    // file under the same identifier.
    header.QVNProfileID = NewGuidText();
}

void QvProfileGenerator::saveNative(const QString& name, const TRptCompParms& parms) {
    const QString path = outputPath(parms.outFolder, name, QStringLiteral(".qvn"));
    // The storage file is created first. If creation fails, nothing is saved and the run goes on.
    if (path.isEmpty() || !CreateStorageFile(path))
        return;
    if (hooks.saveProfile)
        hooks.saveProfile(path);
    else
        document_.SaveProfile(path, false);
}

bool QvProfileGenerator::saveXml(const QString& name, const TRptCompParms& parms) {
    TMsgStats* header = document_.CurrentHeader();
    QStringList lines;
    WriteSpecificationXml(document_.MsgTree, lines, {}, {}, qtmBodyOnly,
                          QvProfileXml::fromSettings(header, settings_, document_.DiagramStore));
    QvRegex regex;
    ReplaceNonPrintableChars(lines, regex, settings_.XmlSubstitute);
    if (hooks.reportText)
        hooks.reportText(lines);
    const QString path = outputPath(parms.outFolder, name, QStringLiteral(".xml"));
    bool done = !path.isEmpty();
    // Without a stylesheet, the lines are written as text, and a write error is shown but still
    // counts as done. With a stylesheet, the XSL transform writes the file, and its result
    // decides.
    if (done && parms.stylesheet.isEmpty()) {
        try {
            QvFiles::writeTextLines(path, lines);
        } catch (const QvIoError& e) {
            QvPrompter::current().showMessage(e.message());
        }
    } else if (done) {
        QString kind, error;
        try {
            done = XslTransformText(lines, parms.stylesheet, path, kind, error, false);
        } catch (const QvError&) {
            done = false;
        }
    }
    if (hooks.reportText)
        hooks.reportText({});
    if (done)
        return true;
    QvPrompter::current().beep();
    // After a failure the user decides: yes continues the run, no ends it.
    return QvPrompter::current().askYesNo(QStringLiteral("Unable to translate document\r\rContinue?"));
}
