/*
 * Writes a submission package one item at a time through PackageWriter, whose methods share the
 * folder, the base path folder + title, the document, the prompter and the log.
 * BuildSubmissionPackage calls the items in a fixed order: profile, conformance profile, segment,
 * data type and table libraries, HTML, ER7, then XML instance. It returns the writer's files list
 * in that order. Each item logs its "Adding" line before it runs. A written item that fails beeps
 * and shows a message, a library copy that fails is only logged, and later items still run either
 * way.
 */
#include "publishing/export/QvSubmissionPackage.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "engine/generation/TRuleProduction.h"
#include "engine/generation/TRuleXML.h"
#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileDocument.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/QvShellOp.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "publishing/export/QvProfilePackage.h"
#include "publishing/export/QvSpecTransform.h"

#include <QFile>
#include <QFileInfo>

namespace {

// files gathers each written path as its item succeeds, so its order is the call order in
// BuildSubmissionPackage.
class PackageWriter {
public:
    // base_ joins folder and title with no separator, so folder must already end with one: "out/"
    // and "ADT" give "out/ADT".
    PackageWriter(const QString& folder, const QString& title, QvProfileDocument& document, TQVNSettings& settings,
                  QvPrompter& prompter, const std::function<void(const QString&)>& log)
        : folder_(folder), base_(folder + title), document_(document), settings_(settings), prompter_(prompter),
          log_(log) {}

    void profile() {
        adding(QStringLiteral("profile .qvp"));
        const QString path = base_ + QStringLiteral(".qvn");
        // Only a Saved result adds the path; any other result leaves the profile out without a
        // message from here.
        if (document_.writeProfile(path, false, true, false) == QvSaveResult::Saved)
            files.append(path);
    }

    // Both the conformance profile and the HTML view come through here, differing only in
    // stylesheet, extension and failure text. showErrors is passed as true. The failure text ends
    // in "\r", so the transform's reason appears on the next line of the message.
    void transformed(const QString& item, const QString& stylesheet, const QString& ext, const QString& failure) {
        adding(item);
        QStringList lines;
        const QvProfileXmlSource source =
            QvProfileXml::fromSettings(document_.CurrentHeader(), settings_, document_.DiagramStore);
        const QvSpecTransformResult result =
            TransformSpecToRichEdit(document_.MsgTree, lines, stylesheet, true, source, settings_);
        if (result.transformed)
            write(base_ + ext, lines);
        else
            fail(failure + result.error);
    }

    void er7() {
        adding(QStringLiteral("Example ER7 Message Instance"));
        TMsgStats& header = *document_.CurrentHeader();
        // Reviewing is cleared on the document's own header before the rule runs, and it stays
        // cleared afterwards.
        header.Reviewing = false;
        TRuleER7 rule;
        rule.Header = &header;
        QString result;
        // The rule's text is read from rule.Output; the result string is not used afterwards.
        rule.ProduceWithCondition(document_.MsgTree, mgRun, result);
        write(base_ + QStringLiteral(".er7"), rule.Output);
    }

    void xmlInstance() {
        adding(QStringLiteral("Example XML Message Instance"));
        TMsgStats& header = *document_.CurrentHeader();
        TRuleXML rule;
        rule.Header = &header;
        QString result;
        // The second argument joins message type and event with "-": "ADT" and "A01" give
        // "ADT-A01".
        rule.Generate(document_.MsgTree, header.MsgType + u'-' + header.EventType, result, mgTest);
        write(base_ + QStringLiteral("_instance.xml"), rule.Output);
    }

    void libraries(const QString& item, const QStringList& paths) {
        adding(item);
        for (const QString& path : paths) {
            // Libraries of one name from two folders both go in: the second under its " - Copy" name.
            const QString copy = ShellCopyTarget(path, folder_);
            // QFile::copy does not overwrite an existing file, so a same-named file already in the
            // folder makes the copy fail and only be logged.
            if (QFile::copy(path, copy))
                files.append(copy);
            else
                log_(QStringLiteral("Unable to copy ") + path);
        }
    }

    QStringList files;

private:
    void adding(const QString& item) { log_(QStringLiteral("Adding ") + item + QStringLiteral(" to zip archive")); }

    // The path is appended only after the write returns; a QvError is shown like a failed
    // transform.
    void write(const QString& path, const QStringList& lines) {
        try {
            QvFiles::writeTextLines(path, lines);
            files.append(path);
        } catch (const QvError& e) {
            fail(e.message());
        }
    }

    void fail(const QString& text) {
        prompter_.beep();
        prompter_.showMessage(text);
    }

    QString folder_;
    QString base_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QvPrompter& prompter_;
    // A reference to the caller's function object, valid while BuildSubmissionPackage runs, which
    // is the writer's whole life.
    const std::function<void(const QString&)>& log_;
};

}  // namespace

QStringList BuildSubmissionPackage(const QString& folder, const QString& title, const QvPackageChoice& choice,
                                   QvProfileDocument& document, TQVNSettings& settings, QvPrompter& prompter,
                                   const std::function<void(const QString&)>& log) {
    PackageWriter writer(folder, title, document, settings, prompter, log);
    // Without a current header nothing is logged or written and the list is empty.
    if (!document.CurrentHeader())
        return {};
    if (choice.profileQvn)
        writer.profile();
    if (choice.profileXml)
        writer.transformed(QStringLiteral("HL7 Conformance profile"), QvProfilePackage::exportStylesheet(settings.LibDir),
                           QStringLiteral(".xml"), QStringLiteral("Unable to create HL7 Conformance profile:\r"));
    if (choice.segLibs)
        writer.libraries(QStringLiteral("Segment libraries"), choice.segLibFiles);
    if (choice.dtLib)
        writer.libraries(QStringLiteral("Data Type Libraries"), choice.dtFiles);
    if (choice.tableLib)
        writer.libraries(QStringLiteral("Table Libraries"), choice.tableFiles);
    if (choice.html)
        writer.transformed(QStringLiteral("Profile html"), settings.XSLSpec, QStringLiteral(".html"),
                           QStringLiteral("Unable to create HTML profile:\r"));
    if (choice.er7)
        writer.er7();
    if (choice.xmlInstance)
        writer.xmlInstance();
    return writer.files;
}
