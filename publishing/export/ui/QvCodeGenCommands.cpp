/*
 * Adds the two HAPI generation actions to the frame's "Code Gen" menu and routes both to one
 * handler. The handler gathers the shown version, paths and profile XML settings into
 * QvHapiSources. It supplies hooks that show segment XML in reHAPI and ask for a zip path, then
 * runs QvHapiClassGenerator while the prompter is busy.
 */
#include "publishing/export/ui/QvCodeGenCommands.h"

#include "engine/profile/QvProfileDocument.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"
#include "publishing/export/QvHapiClassGenerator.h"

#include <QAction>
#include <QMenu>
#include <QTextEdit>

QvCodeGenCommands::QvCodeGenCommands(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings,
                                     QTextEdit& reHAPI, QObject* parent)
    : QObject(parent), frame_(frame), document_(document), settings_(settings), reHAPI_(reHAPI) {
    miHAPIGen_ = QvWindows::namedAction(QStringLiteral("miHAPIGen"), QStringLiteral("Generate HAPI Classes"), this);
    miHAPIZOnly_ =
        QvWindows::namedAction(QStringLiteral("miHAPIZOnly"), QStringLiteral("Generate HAPI Z Seg Classes Only"), this);
    frame.menu(QStringLiteral("Code Gen"))->addActions({miHAPIGen_, miHAPIZOnly_});
    for (QAction* item : {miHAPIGen_, miHAPIZOnly_})
        connect(item, &QAction::triggered, this, [this, item] { miHAPIGenClick(item); });
}

void QvCodeGenCommands::miHAPIGenClick(const QAction* item) {
    // A false answer stops before anything is gathered or generated.
    if (!QvHapiClassGenerator::confirmGeneration(settings_.ProjectDir))
        return;
    QvHapiSources sources;
    sources.versionText = frame_.shownHeader().version;
    sources.profilePath = document_.ProfilePath;
    sources.projectDir = settings_.ProjectDir;
    sources.libDir = settings_.LibDir;
    sources.xmlSubstitute = settings_.XmlSubstitute;
    sources.xml = QvProfileXml::fromSettings(document_.CurrentHeader(), settings_, document_.DiagramStore);
    QvHapiHooks hooks;
    hooks.showSegmentXml = [this](const QString& xml) { reHAPI_.setPlainText(xml); };
    // Mnemonic markers are stripped for the dialog caption: "&Save" becomes "Save".
    const QString caption = QString(item->text()).remove(u'&');
    // The hook copies the caption, so it stays valid inside the generator after this expression
    // ends.
    hooks.askZipPath = [this, caption](const QString& proposal) {
        return frame_.askFile(caption, proposal, QStringLiteral("Zip compressed file (*.zip);;All files (*.*)"), true,
                              QStringLiteral("zip"));
    };
    QvHapiClassGenerator generator(std::move(sources), std::move(hooks));
    QvPrompter& prompter = frame_.prompter();
    prompter.setBusy(true);
    // Comparing with miHAPIGen_ selects the mode: any other action means Z segments only.
    generator.GenerateHapiClasses(document_.MsgTree, item != miHAPIGen_);
    prompter.setBusy(false);
}
