// Builds the default libraries the program ships with from the reviewable text files under
// data/hl7: per HL7 version a data type library and a segment library whose segments carry every
// field with its components and subcomponents, the master HL7 table file, and the message
// structure lists. Run by the build; writes into the given library folder.
//
// usage: qvdatabuilder <data/hl7 folder> <library folder>

#include "data/builder/Hl7TextData.h"
#include "libraries/DataTypeLibrary.h"
#include "libraries/QvMasterTables.h"
#include "model/library/LibraryRecords.h"
#include "model/element/TMEField.h"
#include "model/element/QvTreeSettings.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Fails the build on the first message a library step shows.
class FailingPrompter : public QvRecordingPrompter {
public:
    // Any message shown by a library step prints to stderr and ends the process with exit code 1,
    // so the build stops at the first problem.
    void showMessage(const QString& text) override {
        std::fprintf(stderr, "qvdatabuilder: %s\n", qPrintable(text));
        std::exit(1);
    }
};

struct VersionFiles {
    const char* folder;        // under data/hl7
    const char* library;       // segment library file name
    const char* datatypes;     // data type library file name
};

// The versions are processed in this order, both for the libraries in main and for the
// structure-list copy.
const VersionFiles kVersions[] = {
    {"2.2", "HL7 2-2.mcf", "HL7 2-2 Datatypes.mdf"},       {"2.3", "HL7 2-3.mcf", "HL7 2-3 Datatypes.mdf"},
    {"2.3.1", "HL7 2-3-1.mcf", "HL7 2-3-1 Datatypes.mdf"}, {"2.4", "HL7 2-4.mcf", "HL7 2-4 Datatypes.mdf"},
    {"2.5", "HL7 2-5.mcf", "HL7 2-5 Datatypes.mdf"},       {"2.5.1", "HL7 2-5-1.mcf", "HL7 2-5-1 Datatypes.mdf"},
};
// The version-neutral data type library the program falls back to.
constexpr const char* kFallbackDatatypes = "HL7 Datatypes.mdf";
// This must equal one of the folder names above; otherwise the version-neutral data type library
// is never written.
constexpr const char* kFallbackVersion = "2.5";
constexpr const char* kMasterTables = "HL7TableFile25.qvt";

// Exit code 1 marks a build failure; main uses 2 only for wrong usage.
[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "qvdatabuilder: %s\n", qPrintable(why));
    std::exit(1);
}

// A type is composite exactly when it has components. Only primitive types get a pattern. Each
// component becomes one row with quantity 1, and the row is marked composite when that version's
// data calls its data type composite.
std::vector<QvDataTypeDefinition> datatypeDefinitions(const QvHl7VersionData& data) {
    std::vector<QvDataTypeDefinition> defs;
    for (const QvHl7DataType& type : data.dataTypes) {
        QvDataTypeDefinition def;
        def.Type.DT = type.name;
        def.Type.Name = type.description;
        def.Type.Composite = !type.components.isEmpty();
        if (!def.Type.Composite)
            def.Type.Regexp = QvHl7Data::primitivePattern(type.name);
        for (const QvHl7Component& c : type.components) {
            TMsgComponents row;
            row.Name = c.name;
            row.Order = c.sequence;
            row.DT = c.dataType;
            row.Optionality = QvHl7Data::usageOf(c.usage);
            row.Qty = 1;
            row.Composite = data.isComposite(c.dataType);
            row.Length = c.length;
            row.Table = c.table;
            def.Rows.push_back(row);
        }
        defs.push_back(std::move(def));
    }
    return defs;
}

void writeDatatypes(const QvHl7VersionData& data, const QString& path, const QString& version) {
    const auto identity = TDTFileID::CreateNew(path, true, QString(), version);
    if (!QvDataTypeLibrary::writeFile(path, datatypeDefinitions(data), *identity))
        fail(QStringLiteral("cannot write %1").arg(path));
}

// One element with its stored values, as a library holds it (no rule runs on them).
std::unique_ptr<TMEField> element(const QStringList& lines) {
    // The element is built only from its name=value lines, so no rule changes the values it is
    // given.
    auto e = std::make_unique<TMEField>();
    e->LoadFromList(lines);
    return e;
}

std::unique_ptr<TMEField> fieldElement(const QvHl7Field& f, bool primitive) {
    const TMEOption usage = QvHl7Data::usageOf(f.usage);
    // Any maxRepetitions other than 1 counts as repeating, so 0 does as well and gives
    // fQuantity=0; a value of 1 gives fRepeatable=0 and fQuantity=1.
    const bool repeats = f.maxRepetitions != 1;
    return element({QStringLiteral("fKind=%1").arg(int(meFld)), QStringLiteral("fParentKind=%1").arg(int(meSeg)),
                    QStringLiteral("fName=") + f.name, QStringLiteral("fDescription=") + f.name,
                    QStringLiteral("fSequence=%1").arg(f.sequence), QStringLiteral("fDataType=") + f.dataType,
                    QStringLiteral("fLength=%1").arg(f.length), QStringLiteral("fOptionality=%1").arg(int(usage)),
                    QStringLiteral("fRepeatable=%1").arg(repeats ? 1 : 0),
                    QStringLiteral("fQuantity=%1").arg(repeats ? f.maxRepetitions : 1),
                    QStringLiteral("fQuantityMin=%1").arg(usage == meRequired ? 1 : 0), QStringLiteral("fTable=") + f.table,
                    QStringLiteral("fIsPrimitive=%1").arg(primitive ? 1 : 0), QStringLiteral("fInUse=1"),
                    QStringLiteral("fIgnoreCardinalityRules=0")});
}

void writeSegments(const QvHl7VersionData& data, const QString& path, const QString& datatypesPath,
                   const QString& version) {
    QvTree tree;
    tree.setOwnsData(true);  // the segments, fields and the components the expansion makes
    // Lengths are stored as the definitions give them, not raised to the sum of the components.
    QvTreeSettings::setAutoAdjustLengths(tree, false);
    for (const QvHl7Segment& s : data.segments) {
        // Ownership is released to the tree, which owns its data here. SetTreeNode then links the
        // element back to the node that holds it.
        TMEField* seg = element({QStringLiteral("fKind=%1").arg(int(meSeg)), QStringLiteral("fParentKind=%1").arg(int(meMsg)),
                                 QStringLiteral("fName=") + s.name, QStringLiteral("fDescription=") + s.description,
                                 QStringLiteral("fOptionality=0"), QStringLiteral("fQuantity=1"), QStringLiteral("fQuantityMin=1"),
                                 QStringLiteral("fInUse=1"), QStringLiteral("fIgnoreCardinalityRules=0")})
                            .release();
        QvTreeNode* segNode = tree.addChild(nullptr, s.name, seg);
        seg->SetTreeNode(segNode);
        for (const QvHl7Field& f : s.fields) {
            const bool composite = data.isComposite(f.dataType);
            TMEField* field = fieldElement(f, !composite).release();
            QvTreeNode* fieldNode = tree.addChild(segNode, QString::number(f.sequence), field);
            field->SetTreeNode(fieldNode);
            // Components are read from the data type library written just before in main, so
            // writeDatatypes has to run before writeSegments for the same version.
            if (composite && !LoadDataTypeComponents(datatypesPath, f.dataType, tree, nullptr, fieldNode))
                fail(QStringLiteral("cannot expand %1 of %2-%3").arg(f.dataType, s.name).arg(f.sequence));
        }
    }
    // The segment library's identity is built from the data type library's path and the version.
    const auto identity = TDTFileID::CreateNew(datatypesPath, true, QString(), version);
    if (!QvLibraryFiles::writeSegmentLibraryFile(path, tree, nullptr, identity.get(), true))
        fail(QStringLiteral("cannot write %1").arg(path));
}

void writeTables(const QString& tablesText, const QString& path) {
    // This tree is not set to own its data; its table nodes are released by clearTableTree after
    // the save, whether or not the save succeeded.
    QvTree tree;
    for (const QvHl7Table& t : QvHl7Data::readTables(tablesText)) {
        auto table = std::make_unique<THL7Table>();
        table->TID = t.id;
        table->Name = t.name;
        table->TType = t.user ? 1 : 0;
        for (const auto& [code, description] : t.values) {
            auto entry = std::make_unique<THL7TableElement>();
            entry->Code = code;
            entry->Description = description;
            entry->Creator = 0;  // HL7
            // Each entry is keyed as description=code; for example, the code "M" with the
            // description "Male" gives "Male=M".
            table->AddElement(description + u'=' + code, std::move(entry));
        }
        QvTableFiles::addTableNode(tree, std::move(table), true);
    }
    // Any existing table file is removed first, so the save starts from an empty path.
    QFile::remove(path);
    const bool ok = QvTableFiles::save(path, tree);
    QvTableFiles::clearTableTree(tree);
    if (!ok)
        fail(QStringLiteral("cannot write %1").arg(path));
}

void copyStructureLists(const QString& source, const QString& target) {
    QDir().mkpath(target);
    for (const VersionFiles& v : kVersions) {
        const QDir folder(source + u'/' + QString::fromLatin1(v.folder) + QStringLiteral("/MsgStructs"));
        for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.txt")}, QDir::Files)) {
            const QString to = target + u'/' + file.fileName();
            // All versions copy into one MsgStructs folder, so a same-named list from a later
            // version in kVersions replaces the earlier one.
            QFile::remove(to);
            if (!QFile::copy(file.filePath(), to))
                fail(QStringLiteral("cannot copy %1").arg(file.filePath()));
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // A wrong argument count returns 2, which keeps usage errors apart from build failures (exit
    // 1).
    if (argc != 3) {
        std::fprintf(stderr, "usage: qvdatabuilder <data/hl7 folder> <library folder>\n");
        return 2;
    }
    FailingPrompter prompter;
    QvPrompterScope scope(&prompter);
    const QString source = QString::fromLocal8Bit(argv[1]);
    // The library folder is made absolute and given a trailing slash, so file names can be
    // appended directly.
    const QString lib = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + u'/';
    QDir().mkpath(lib);
    // A QvError thrown by any step is reported through fail, so it also ends with exit code 1.
    try {
        for (const VersionFiles& v : kVersions) {
            const QvHl7VersionData data = QvHl7Data::readVersion(source + u'/' + QString::fromLatin1(v.folder));
            const QString version = QString::fromLatin1(v.folder);
            const QString datatypes = lib + QString::fromLatin1(v.datatypes);
            writeDatatypes(data, datatypes, version);
            writeSegments(data, lib + QString::fromLatin1(v.library), datatypes, version);
            // The fallback library is a second write of the 2.5 data under the version-neutral
            // name.
            if (version == QLatin1String(kFallbackVersion))
                writeDatatypes(data, lib + QString::fromLatin1(kFallbackDatatypes), version);
        }
        // One tables.txt feeds the single master table file, which serves every version.
        writeTables(source + QStringLiteral("/tables.txt"), lib + QString::fromLatin1(kMasterTables));
        copyStructureLists(source, lib + QStringLiteral("MsgStructs"));
    } catch (const QvError& e) {
        fail(e.message());
    }
    return 0;
}
