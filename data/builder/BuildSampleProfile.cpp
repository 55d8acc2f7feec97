// Builds the sample profile the program ships with: the ADT^A01 message of the default HL7 2.5
// library, every segment with its fields, components and subcomponents, saved as a full profile,
// so that a new user has a real profile to open at once. Run by the build.
//
// usage: qvsampleprofile <library folder> <profile file>

#include "engine/profile/QvProfileTree.h"
#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "model/store/StorageLayer.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/element/QvTreeSettings.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

const QString kLibrary = QStringLiteral("HL7 2-5.mcf");
const QString kStructureList = QStringLiteral("MsgStructs/HL725structs.txt");
const QString kMessage = QStringLiteral("ADT_A01");

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "qvsampleprofile: %s\n", qPrintable(why));
    std::exit(1);
}

// Fails the build on the first message a step shows.
class FailingPrompter : public QvRecordingPrompter {
public:
    void showMessage(const QString& text) override { fail(text); }
};

// The structure list line of the message: name "=" structure "=" description.
QStringList structureLine(const QString& lib) {
    QFile file(lib + kStructureList);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + file.fileName());
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(kMessage.toLatin1() + '='))
            return QString::fromLatin1(line).trimmed().split(u'=');
    fail(kMessage + QStringLiteral(" is not in ") + file.fileName());
}

// The header's example values, so that the profile's own example message has a header that
// names its delimiters, message type and version (diagrams take their header values from it).
void setHeaderExamples(const QvTree& tree) {
    const std::pair<const char*, const char*> examples[] = {
        {"MSH.1", "|"},         {"MSH.2", "^~\\&"},  {"MSH.9.1", "ADT"},    {"MSH.9.2", "A01"},
        {"MSH.9.3", "ADT_A01"}, {"MSH.11.1", "P"}, {"MSH.12.1", "2.5"},
    };
    for (const auto& [path, value] : examples) {
        auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(FindNodeByPath(tree, QString::fromLatin1(path))));
        if (!field)
            fail(QStringLiteral("no element at ") + QString::fromLatin1(path));
        field->ValueSource().SetVSExample(QString::fromLatin1(value));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qvsampleprofile <library folder> <profile file>\n");
        return 2;
    }
    FailingPrompter prompter;
    QvPrompterScope scope(&prompter);
    TQVNSettings settings;
    QvSettings::setProgram(&settings);
    const QString lib = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    const QString profile = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    settings.LibDir = lib;
    QDir().mkpath(QFileInfo(profile).absolutePath());
    try {
        const QStringList line = structureLine(lib);
        QvTree tree;
        tree.setOwnsData(true);
        QvTreeSettings::apply(tree, settings);
        // The library is named by its file name: a profile finds it in whatever library folder it
        // is opened with.
        const QString libraryLine = lib + kLibrary + u'=' + ReadStreamString(QvStorageLayer::openSnapshot(lib + kLibrary), QStringLiteral("LibID"));
        if (!BuildTreeFromStructure({libraryLine}, line.value(1), tree))
            fail(QStringLiteral("cannot build ") + kMessage);
        NormaliseProfileTree(tree, false);
        setHeaderExamples(tree);

        TMsgStats header;
        header.MsgTree = &tree;
        header.SpecName = kMessage + QStringLiteral(" Sample");
        header.OrgName = QStringLiteral("Quorvane");
        header.Version = QStringLiteral("2.5");
        header.Status = QStringLiteral("Draft");
        header.MsgType = QStringLiteral("ADT");
        header.EventType = QStringLiteral("A01");
        header.EventDesc = line.value(2);
        header.MsgStructuretype = kMessage;
        header.MsgStruct = StructureTextFromTree(tree.first());
        header.SpecVersion = QStringLiteral("1.0");
        header.EncodeList = QStringLiteral("ER7");

        QvProfileSaveJob job;
        job.header = &header;
        job.libraries = {libraryLine};
        job.registerFile = false;
        QStringList inventory;
        if (SaveProfileFile(profile, true, job, inventory) != QvSaveResult::Saved)
            fail(QStringLiteral("cannot save ") + profile);
    } catch (const QvError& e) {
        fail(e.message());
    }
    QvSettings::setProgram(nullptr);
    return 0;
}
