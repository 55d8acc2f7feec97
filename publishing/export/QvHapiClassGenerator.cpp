/*
 * Generates one Java segment class for each distinct segment name in a profile tree, placed under
 * the toolkit's model package. GenerateHapiClasses checks the tree and the version, makes the
 * model folders, and walks the tree, descending into groups. Each segment whose name takeName
 * accepts is copied, together with its following siblings, into a fresh tree. That copy is written
 * as XML, cleaned, transformed to registry XML through a temporary file, and transformed again
 * into the .java file. Afterwards the source folder can be zipped to a path from the hooks, and
 * the accepted names are reported. zOnly_, generated_ and modelFolder_ carry state from
 * GenerateHapiClasses into the per-segment calls.
 */
#include "publishing/export/QvHapiClassGenerator.h"

#include "engine/generation/XslTransform.h"
#include "model/element/TMEField.h"
#include "model/store/TempFiles.h"
#include "model/store/QvShellOp.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"
#include "platform/QvZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

const QString kPatience = QStringLiteral("This may take several minutes, please be patient.");
// The folders of the toolkit's message-model package below "source".
const QString kModelPackage = QStringLiteral("/source/ca/uhn/hl7v2/model/v2");

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// A node counts as a group only when it carries an element of kind meGrp.
bool isSegmentGroup(const QvTreeNode* node) {
    const TMsgElement* element = TMsgElement::Of(node);
    return element && element->Kind() == meGrp;
}

int segmentCount(const QvTree& tree) {
    int count = 0;
    // Counts segment elements at every depth; the bool adds 0 or 1. The total is the progress
    // maximum.
    tree.forEach([&count](QvTreeNode* node) {
        const TMsgElement* element = TMsgElement::Of(node);
        count += element && element->Kind() == meSeg;
    });
    return count;
}

// A new field element with the values of source's element, under parent of copy, with its
// descendants in the same shape.
void copyNode(const QvTreeNode* source, QvTree& copy, QvTreeNode* parent) {
    // Every copied node becomes a TMEField, whatever its source's kind. Values are copied only
    // when the source has an element. Children are copied recursively in order.
    auto* element = new TMEField;
    if (const TMsgElement* values = TMsgElement::Of(source))
        CopyElementValues(*element, *values);
    QvTreeNode* node = copy.addChild(parent, source->text(), element);
    element->SetTreeNode(node);
    for (const QvTreeNode* child = source->firstChild(); child; child = child->nextSibling())
        copyNode(child, copy, node);
}

// "5" of "2.5": the pieces after the first, joined by ".".
QString piecesAfterFirst(const QString& version) {
    // Assumes a dot is present; versionSuffix checks this first. "2.5.1" gives "5.1".
    QStringList pieces = version.split(u'.');
    pieces.removeFirst();
    return pieces.join(u'.');
}

bool askForVersionX() {
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    // Yes accepts the "X" suffix; No stops generation before any folder is made.
    return prompter.askYesNo(QStringLiteral(
        "The \"HL7 Version\" attribute for the profile must be in the form of \"2.n.n\" or the literal \"2X\" will be "
        "assigned.\rClick \"No\" to revise the \"HL7 Version\" or \"Yes\" to accept a \"2X\" assignment"));
}

// Transforms lines with the stylesheet into output; false after the transform's message.
bool transform(const QStringList& lines, const QString& stylesheet, const QString& output) {
    QString kind, error;
    try {
        // A thrown QvError is shown to the user and counted as failure.
        return XslTransformText(lines, stylesheet, output, kind, error, true);
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(e.message());
        return false;
    }
}

// Replaces lines by their registry XML, made through a temporary file in folder that is deleted
// again; false after the message when that fails.
bool toRegistryXml(QStringList& lines, const QString& stylesheet, const QString& folder) {
    QString file;
    bool done = false;
    try {
        // The name is taken inside the try, so a failure there is also shown; file then stays
        // empty and nothing is removed.
        file = UniqueTempFileName(folder, QStringLiteral("tmp"));
        done = transform(lines, stylesheet, file);
        if (done)
            lines = QvFiles::readTextLines(file);
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(e.message());
        done = false;
    }
    // The temporary file is removed whether or not the transform worked.
    if (!file.isEmpty())
        QFile::remove(file);
    return done;
}

}  // namespace

QvHapiClassGenerator::QvHapiClassGenerator(QvHapiSources sources, QvHapiHooks hooks)
    : sources_(std::move(sources)), hooks_(std::move(hooks)) {}

QString QvHapiClassGenerator::generationFolder(const QString& projectDir) {
    // Example: "C:/p" gives "C:/p/QVN HAPI Java Class Gen".
    return QvPaths::withTrailingSlash(projectDir) + QStringLiteral("QVN HAPI Java Class Gen");
}

QString QvHapiClassGenerator::versionSuffix(const QString& versionText) {
    static const QRegularExpression folderSafe(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // The suffix must be usable in a folder name. "2.5" gives "5", while "2", "2." and "2.5/x"
    // give empty, which makes the caller ask about "X".
    const QString suffix = versionText.contains(u'.') ? piecesAfterFirst(versionText) : QString();
    return folderSafe.match(suffix).hasMatch() ? suffix : QString();
}

bool QvHapiClassGenerator::isJavaClassName(const QString& name) {
    // A letter, then letters, digits or underscores: "ZXY" passes, but "1AB" and "Z-1" fail.
    static const QRegularExpression javaName(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return javaName.match(name).hasMatch();
}

bool QvHapiClassGenerator::confirmGeneration(const QString& projectDir) {
    const QString folder = generationFolder(projectDir);
    QvPrompter& prompter = QvPrompter::current();
    // An existing folder needs a Yes; a new one only gets the notice, and the method then always
    // returns true.
    if (QFileInfo(folder).isDir())
        return prompter.askYesNo(kPatience + QStringLiteral("\r\rJava files in ") + quoted(folder) +
                                 QStringLiteral(" may be overwritten. Continue?"));
    prompter.showMessage(kPatience);
    return true;
}

void QvHapiClassGenerator::GenerateHapiClasses(QvTree& tree, bool zOnly) {
    QvPrompter& prompter = QvPrompter::current();
    // Cleared each run so names from an earlier run do not block this one.
    generated_.clear();
    if (tree.isEmpty()) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("No Message Profile Defined"));
        return;
    }
    QString suffix = versionSuffix(sources_.versionText);
    if (suffix.isEmpty()) {
        if (!askForVersionX())
            return;
        suffix = QStringLiteral("X");
    }
    // Read by takeName during the walk below.
    zOnly_ = zOnly;
    const int steps = segmentCount(tree);
    prompter.setProgress(0, steps);
    // Every exit after progress starts resets it to (0, 0).
    if (!makeModelFolders(suffix)) {
        prompter.setProgress(0, 0);
        return;
    }
    int step = 0;
    walk(tree.first(), step, steps);
    offerZip();
    prompter.setProgress(0, 0);
    prompter.showMessage(QStringLiteral("Java classes have been generated for the following segments:\r\r") +
                         generated_.join(u',') + QStringLiteral("\r\rThey are located in ") +
                         quoted(generationFolder(sources_.projectDir)));
}

bool QvHapiClassGenerator::makeModelFolders(const QString& suffix) {
    // Example: projectDir "C:/p" with suffix "5" gives "C:/p/QVN HAPI Java Class
    // Gen/source/ca/uhn/hl7v2/model/v25/".
    modelFolder_ = generationFolder(sources_.projectDir) + kModelPackage + suffix + u'/';
    for (const char* sub : {"segment", "message", "group", "datatype"}) {
        // Stops at the first folder that cannot be made, after saying which.
        if (!QDir().mkpath(modelFolder_ + QLatin1String(sub))) {
            QvPrompter::current().showMessage(QStringLiteral("Cannot create the folder ") + modelFolder_ + QLatin1String(sub));
            return false;
        }
    }
    return true;
}

// A group is entered; every other node is a segment's.
void QvHapiClassGenerator::walk(QvTreeNode* first, int& step, int steps) {
    for (QvTreeNode* node = first; node; node = node->nextSibling()) {
        if (isSegmentGroup(node)) {
            walk(node->firstChild(), step, steps);
            continue;
        }
        // Every non-group node counts as a step, even one that is skipped. min keeps the reported
        // step from passing steps.
        GenerateHapiSegmentClass(node);
        QvPrompter::current().setProgress(std::min(++step, steps), steps);
    }
}

bool QvHapiClassGenerator::takeName(const QString& name) {
    // With zOnly, only names starting with Z or z pass.
    if (zOnly_ && !name.startsWith(u'Z', Qt::CaseInsensitive))
        return false;
    // Duplicates are skipped silently, ignoring case; only an invalid Java name gets a message.
    if (generated_.contains(name, Qt::CaseInsensitive))
        return false;
    if (!isJavaClassName(name)) {
        QvPrompter::current().showMessage(QStringLiteral("Segment name cannot be a Java class name: ") + name);
        return false;
    }
    // Recorded before the file is written; writeSegmentFile reads the name back through constLast.
    generated_.append(name);
    return true;
}

void QvHapiClassGenerator::GenerateHapiSegmentClass(QvTreeNode* node) {
    const TMsgElement* segment = TMsgElement::Of(node);
    if (!segment || !takeName(QvText::trim(segment->Name())))
        return;
    // The segment and the nodes after it on its level, as the stylesheets read them.
    QvTree copy;
    // The copy owns its TMEField elements, so they are freed along with the copy.
    copy.setOwnsData(true);
    for (const QvTreeNode* source = node; source; source = source->nextSibling())
        copyNode(source, copy, nullptr);
    // constLast is the trimmed name that takeName just appended.
    writeSegmentFile(copy, generated_.constLast());
    copy.clear();
}

void QvHapiClassGenerator::writeSegmentFile(QvTree& copy, const QString& name) {
    QStringList lines;
    WriteSpecificationXml(copy, lines, {}, {}, qtmBodyOnly, sources_.xml);
    // The hook sees the XML before its non-printable characters are replaced.
    if (hooks_.showSegmentXml)
        hooks_.showSegmentXml(lines.join(u'\n'));
    QvRegex regex;
    ReplaceNonPrintableChars(lines, regex, sources_.xmlSubstitute);
    const QString libDir = QvPaths::withTrailingSlash(sources_.libDir);
    // The Java transform runs only when the registry XML was made. Its temporary file lives in
    // projectDir, and the output is named after the segment.
    if (toRegistryXml(lines, libDir + QStringLiteral("RegistryTransforms/ExportHL7RegTX.xsl"), sources_.projectDir))
        transform(lines, libDir + QStringLiteral("XSL HAPI/javaZ.1.0.xsl"),
                  modelFolder_ + QStringLiteral("segment/") + name + QStringLiteral(".java"));
}

void QvHapiClassGenerator::offerZip() {
    // The proposal is built in the profile's folder, or in the project folder when there is no
    // profile path, and ends in "HAPI".
    const QString profileFolder =
        sources_.profilePath.isEmpty() ? sources_.projectDir : QFileInfo(sources_.profilePath).absolutePath();
    const QString proposal =
        QvPaths::withTrailingSlash(profileFolder) + ExtractFileTitle(sources_.profilePath) + QStringLiteral("HAPI");
    const QString archive = hooks_.askZipPath ? hooks_.askZipPath(proposal) : QString();
    // With no hook, or an empty answer, no archive is made.
    if (archive.isEmpty())
        return;
    try {
        // The whole source folder is zipped, not just this version's model folder. A failure is
        // shown, and the summary still follows.
        QvZipWriter::writeTree(archive, generationFolder(sources_.projectDir) + QStringLiteral("/source"));
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(e.message());
    }
}
