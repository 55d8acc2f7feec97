/*
 * Builds and edits a segment library from constituent profile files. open reads an existing
 * library's constituents, data type link and segment list into controls. addSpecs and deleteSpec
 * change the constituent list. compile merges the constituents' segments into a work file and may
 * re-expand their fields from the attached data type library, and save or saveAs puts that file in
 * place by renaming. Work files come from newWorkFile, which records them in the settings and in
 * made_ so that a failed compile can delete them. The controls structure is the shared state
 * mirroring the dialog; each step sets its flags and lists.
 */
#include "libraries/QvLibrarySet.h"

#include "engine/profile/ProfileStore.h"
#include "engine/profile/SegmentReconciliation.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "model/store/QvShellOp.h"
#include "model/store/TempFiles.h"
#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>

namespace {

// Names of streams and storages inside library and profile files; kSetLibraryLine is appended to a
// file path in the list given to BuildTreeFromStructure.
const QString kSetConstituents = QStringLiteral("Constituents");
const QString kSetLibID = QStringLiteral("LibID");
const QString kSetDatatypeFile = QStringLiteral("DatatypeFile");
const QString kSetNodes = QStringLiteral("Nodes");
const QString kSetLibraryLine = QStringLiteral("=LibSet");

// Messages, status text and the busy state all go through the current prompter rather than one
// passed in.
QvPrompter& setPrompter() { return QvPrompter::current(); }

// The hourglass while a step runs.
class SetBusy {
public:
    // Scoped: the destructor clears the busy state on any exit, including a thrown QvError.
    SetBusy() { setPrompter().setBusy(true); }
    ~SetBusy() { setPrompter().setBusy(false); }
    // Not copyable, so no copy's destructor can end the busy state while the original is still
    // alive.
    SetBusy(const SetBusy&) = delete;
    SetBusy& operator=(const SetBusy&) = delete;
};

// Each heading appears only when its list is non-empty, and a blank line separates the two
// sections either way.
QString setRefusedMessage(const QStringList& nonLibrary, const QStringList& compressed) {
    QString text = QStringLiteral("The following file(s) cannot be included in the build:\r");
    if (!nonLibrary.isEmpty()) {
        text += QStringLiteral(" The following are not Quorvane Library Files:\r");
        for (const QString& path : nonLibrary)
            text += path + u'\r';
    }
    text += u'\r';
    if (!compressed.isEmpty()) {
        text += QStringLiteral(" The following files are compressed specification files:\r");
        for (const QString& path : compressed)
            text += path + u'\r';
    }
    return text;
}

// A compact profile, or one whose header cannot be read, cannot give its segments.
bool isCompactConstituent(const QString& path) {
    QvStorageRef root;
    TOleStreamPtr stream;
    // Failing to open the snapshot or its MsgStats stream returns true, so an unreadable header
    // counts as compact and the file is refused.
    if (!QvStorageLayer::openSnapshotQuiet(path, root) ||
        !OpenStreamQuiet(root, QStringLiteral("MsgStats"), stream))
        return true;
    try {
        TMsgStats header;
        header.LoadFromStream(*stream);
        return header.CondensedSpec();
    } catch (const QvError&) {
        return true;
    }
}

// An element stream read whole; one cut short or unreadable stops with the loader's message,
// naming the file and the node.
void readConstituentElement(const QvStorageRef& nodes, const QString& name, TMEField& element, const QString& file) {
    try {
        // The whole stream is read before parsing so that requireWholeLines can reject a cut-short
        // stream; the node name is numeric and is passed as a number for its message.
        const QByteArray bytes = nodes->openStream(name, QvStorage::Access::ReadOnly)->readAll();
        QvProfileFile::requireWholeLines(bytes, name.toInt());
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        element.LoadFromStream(buffer);
    } catch (const QvError& e) {
        // Any QvError from reading or loading is rethrown with the node and file added, which is
        // what compile's catch shows.
        throw QvError(QvProfileFile::restoreErrorText(e.message(), QStringLiteral("Node#: ") + name, file));
    }
}

void writeSetElement(TMsgElement& element, int index, const QvStorageRef& storage) {
    // Element streams are named by their index, so a segment's streams are "0", "1", and so on in
    // write order.
    if (!WriteElementStream(element, QString::number(index), storage))
        throw QvError(QStringLiteral("Unable to write stream ") + QString::number(index) + QStringLiteral(" of ") +
                      storage->name());
}

QvStorageRef createSetFile(const QString& path) {
    QvStorageRef root = CreateStorageFile(path);
    if (!root)
        throw QvError(QStringLiteral("Unable to create ") + path);
    return root;
}

QvStorageRef openSetFile(const QString& path) {
    QvStorageRef root = OpenStorageFile(path);
    if (!root)
        throw QvError(QStringLiteral("Unable to open ") + path);
    return root;
}

void saveSetConstituents(const QvStorageRef& root, QStringList list) { SaveListToStream(root, kSetConstituents, list); }

// The current time as a day number, the form in which EditDateTime is stored.
double setNow() { return QvDayNumbers::fromDateTime(QDateTime::currentDateTime()); }

}  // namespace

QvLibrarySet::QvLibrarySet(TQVNSettings& settings, QvActiveLibraries& libraries, const QString& libraryPath)
    : LibraryPath(libraryPath), settings_(settings), libraries_(libraries) {
    // LibraryName is the path relative to the library folder; an empty path leaves it empty.
    if (!libraryPath.isEmpty())
        LibraryName = QDir(libraryFolder()).relativeFilePath(libraryPath);
}

QvLibrarySet::~QvLibrarySet() {
    // removeWorkFile skips empty paths, so a set never compiled, or one whose compile was saved
    // and cleared, deletes nothing here.
    removeWorkFile(CompiledFile);
    removeWorkFile(ExpansionFile);
}

QString QvLibrarySet::libraryFolder() const { return LibraryFolder(settings_); }

QString QvLibrarySet::projectFolder() const { return settings_.ProjectDir; }

QString QvLibrarySet::newWorkFile(const QString& prefix) {
    const QString path = UniqueTempFileName(libraryFolder(), prefix);
    // Each work file is recorded in the settings and in made_; compile's catch deletes everything
    // in made_.
    settings_.RecordTempFile(path);
    made_ << path;
    return path;
}

void QvLibrarySet::removeWorkFile(QString& path) {
    if (!path.isEmpty())
        QFile::remove(path);
    // Clearing the path makes a second call do nothing.
    path.clear();
}

// ---- opening ----------------------------------------------------------------------------------

bool QvLibrarySet::open() {
    // When editing() is false there is no library to load, and this counts as success.
    if (!editing())
        return true;
    controls.stFile = LibraryName;
    setPrompter().setStatus(QStringLiteral("Loading source specifications"));
    {
        // The storage lives only in this block, so it goes out of scope before readLink,
        // ListSubStorages and writeLibraryId open the file again.
        const QvStorageRef root = OpenStorageFile(LibraryPath);
        if (!root) {
            setPrompter().setStatus(QString());
            return false;
        }
        readConstituents(root);
        LibID = ReadStreamString(root, kSetLibID);
    }
    readLink();
    {
        SetBusy busy;
        setPrompter().setStatus(QStringLiteral("Loading constituent segments list - please be patient"));
        QStringList segments;
        ListSubStorages(LibraryPath, segments);
        // Sorted without case, the same order compileInto gives the list after a compile.
        segments.sort(Qt::CaseInsensitive);
        controls.lbSeg = segments;
    }
    // A library without an id gets one written back before the backup step.
    if (LibID.isEmpty())
        writeLibraryId();
    setPrompter().setStatus(QStringLiteral("Creating backup"));
    CompactStorageFile(LibraryPath, false);
    controls.bbSaveAs = true;
    controls.replaceFileOffered = true;
    setPrompter().setStatus(QString());
    // When the data type library is newer than the link, or either date is unreadable, Compile is
    // enabled and the operation set to 0.
    if (datatypesNewerThanLink()) {
        controls.bbComp = true;
        controls.rgOps = 0;
    }
    return true;
}

// Constituents whose files are gone are dropped without a word.
void QvLibrarySet::readConstituents(const QvStorageRef& root) {
    // A library with no Constituents stream was not built from profiles; PlainLibrary changes how
    // mergeConstituents and deleteSpec treat its list.
    if (!StreamExists(root, kSetConstituents)) {
        PlainLibrary = true;
        return;
    }
    QStringList lines;
    LoadListFromStream(root, kSetConstituents, lines);
    for (const QString& line : lines)
        if (QFileInfo::exists(line))
            ConstituentList << line;
    // LoadedConstituents keeps the list as opened, so in mode 1 a non-plain library merges only
    // the constituents added since.
    LoadedConstituents = ConstituentList;
    controls.lbSrc = ConstituentList;
    if (!ConstituentList.isEmpty())
        controls.rgOpsEnabled = controls.bbComp = controls.bbDel = true;
}

void QvLibrarySet::readLink() {
    LibraryLink.LoadFromLibraryFile(LibraryPath, kSetDatatypeFile, settings_.LibDir);
    controls.stDTF = LibraryLink.FilePath();
    controls.stHTML = LibraryLink.DocPath(settings_.LibDir);
    // With no linked data type file the user is told, and stDTF stays empty so compile refuses
    // until one is attached.
    if (LibraryLink.FilePath().isEmpty()) {
        setPrompter().showMessage(kLibSetNoDatatypeLinked);
        controls.stDTF.clear();
    } else if (DatatypeIdentity.LoadFromLibraryFile(LibraryLink.FilePath(), QStringLiteral("DatatypeFileID"),
                                                    settings_.LibDir)) {
        // The identity records the file it came from, which maySaveAs tests before a save.
        DatatypeIdentity.SetFilePath(LibraryLink.FilePath());
    }
    controls.leHL7Ver = LibraryLink.Version();
    // A link without a version takes the data type file's version, and the link is updated so that
    // a later save writes it.
    if (controls.leHL7Ver.isEmpty()) {
        controls.leHL7Ver = DatatypeIdentity.Version();
        LibraryLink.SetVersion(controls.leHL7Ver);
    }
}

bool QvLibrarySet::writeLibraryId() {
    const QvStorageRef root = OpenStorageFile(LibraryPath);
    if (!root)
        return false;
    // A new braced GUID text, committed to the library file at once.
    LibID = QvIds::newBracedGuidText();
    WriteStreamString(root, kSetLibID, LibID);
    root->commit();
    return true;
}

// A date that cannot be read is 0: the segments are rebuilt rather than trusted.
bool QvLibrarySet::datatypesNewerThanLink() const {
    const double link = LibraryLink.EditDateTime();
    const double library = DatatypeIdentity.EditDateTime();
    // For example, a link dated 100.5 and a library dated 101.0 give true; equal non-zero dates
    // give false.
    return link == 0 || library == 0 || library > link;
}

// ---- constituents -----------------------------------------------------------------------------

void QvLibrarySet::addSpecs(const QStringList& files) {
    QStringList nonLibrary, compressed;
    // Files are checked from last to first, so accepted ones are appended in reverse of the given
    // order; refused ones are reported together in one message.
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        const QString& path = files.at(i);
        if (!IsStorageFile(path))
            nonLibrary << path;
        else if (isCompactConstituent(path))
            compressed << path;
        else {
            controls.lbSrc << path;
            ConstituentList << path;
        }
    }
    if (!nonLibrary.isEmpty() || !compressed.isEmpty())
        setPrompter().showMessage(setRefusedMessage(nonLibrary, compressed));
    afterConstituentsChange();
}

void QvLibrarySet::afterConstituentsChange() {
    // With no constituents, operations and Delete are disabled; when editing, Save As stays
    // available for the library as it stands.
    if (ConstituentList.isEmpty()) {
        controls.rgOpsEnabled = controls.bbDel = false;
        if (editing())
            controls.bbSaveAs = true;
        return;
    }
    if (editing())
        controls.rgOpsEnabled = true;
    controls.bbDel = controls.bbComp = true;
    // A changed non-empty list turns Save As off; a successful compile turns it on again.
    controls.bbSaveAs = false;
}

void QvLibrarySet::deleteSpec(int row) {
    // A row outside the list, such as -1 with nothing selected, asks the user to select a file.
    if (row < 0 || row >= controls.lbSrc.size()) {
        setPrompter().showMessage(kLibSetSelectFile);
        return;
    }
    // takeAt removes the row from the shown list, and removeOne drops only the first equal path
    // from ConstituentList, so a path added twice stays once.
    ConstituentList.removeOne(controls.lbSrc.takeAt(row));
    // Compile and Delete are disabled only for a plain library; a library built from constituents
    // can still be compiled with none left.
    if (PlainLibrary && ConstituentList.isEmpty())
        controls.bbComp = controls.bbDel = false;
    controls.rgOpsEnabled = !ConstituentList.isEmpty();
}

// ---- compile ----------------------------------------------------------------------------------

bool QvLibrarySet::compile() {
    // Compiling needs a data type file; stDTF is empty when the library has no link and none was
    // attached.
    if (controls.stDTF.isEmpty()) {
        setPrompter().beep();
        setPrompter().showMessage(kLibSetNoDatatypeToCompile);
        return false;
    }
    setPrompter().setStatus(QStringLiteral("Compiling library file"));
    SetBusy busy;
    // made_ is reset so that the catch below deletes only this compile's work files.
    made_.clear();
    // The earlier compiled file is kept until this compile succeeds, and the segment list is saved
    // so that a failure can restore it.
    const QString previous = CompiledFile;
    const QStringList segments = controls.lbSeg;
    QString result;
    try {
        result = newWorkFile(QStringLiteral("mcf"));
        compileInto(result);
        // Re-expansion runs when the data type library is newer than the link, when rgComp is 1,
        // or for a datatype-only compile.
        if (datatypesNewerThanLink() || controls.rgComp == 1 || DatatypeOnlyCompile)
            result = reexpand(result);
    } catch (const QvError& e) {
        // The loop takes copies because removeWorkFile clears the path it is given; ExpansionFile
        // is in made_, so only its name is cleared afterwards.
        for (QString path : made_)
            removeWorkFile(path);
        ExpansionFile.clear();
        controls.lbSeg = segments;
        setPrompter().setStatus(QString());
        setPrompter().showMessage(e.message());
        return false;
    }
    // The previous compiled file is removed only when a different file replaces it.
    if (previous != result && !previous.isEmpty())
        QFile::remove(previous);
    CompiledFile = result;
    // Save stays on if it already was, and editing turns it on.
    controls.bbSave = controls.bbSave || editing();
    controls.bbSaveAs = true;
    setPrompter().setStatus(QString());
    return true;
}

bool QvLibrarySet::compileDatatypesOnly() {
    DatatypeOnlyCompile = true;
    // With lbSrc cleared, reexpand skips takeDefaultsFromConstituents even though rgComp is 0; the
    // flag is reset whatever compile returns.
    controls.lbSrc.clear();
    controls.rgComp = 0;
    const bool compiled = compile();
    DatatypeOnlyCompile = false;
    return compiled;
}

void QvLibrarySet::compileInto(const QString& target) {
    // Outside editing the mode is always 2, a new file built from the constituents alone; other
    // modes start from a copy of the library, and mode 1 also skips segments and constituents it
    // already holds.
    const int mode = editing() ? controls.rgOps : 2;
    QvStorageRef root;
    if (mode != 2) {
        root = CopyStorageFile(LibraryPath, target);
        if (!root)
            throw QvError(QStringLiteral("Unable to copy ") + LibraryPath);
        // The backup is written only after the copy succeeds.
        writeBackup();
    } else {
        root = createSetFile(target);
    }
    mergeConstituents(root, mode);
    root->commit();
    QStringList segments;
    // The segment list is read back from the committed file, so it holds the segments kept from a
    // copied library as well as those merged in.
    for (const QvElementStat& stat : root->elements())
        if (QvStorageLayer::isSubStorage(stat))
            segments << stat.name;
    segments.sort(Qt::CaseInsensitive);
    controls.lbSeg = segments;
}

// The library as it stands before the compile, written whole beside it and renamed over the old
// backup.
void QvLibrarySet::writeBackup() {
    QFile library(LibraryPath);
    // A library that cannot be read stops the compile before the backup is replaced.
    if (!library.open(QIODevice::ReadOnly))
        throw QvError(QStringLiteral("Unable to read ") + LibraryPath + QStringLiteral(": ") + library.errorString());
    QvFiles::writeFileAtomically(QvLibraryFiles::segmentLibraryBackupPath(LibraryPath), library.readAll());
}

void QvLibrarySet::mergeConstituents(const QvStorageRef& target, int mode) {
    // The constituent list is written into the target first, in every mode.
    saveSetConstituents(target, ConstituentList);
    // repetitions counts renamed repeating segments by upper-case name across every constituent of
    // this merge, so the numbers stay unique between files.
    QHash<QString, int> repetitions;
    for (const QString& path : ConstituentList)
        if (mode != 1 || PlainLibrary || !LoadedConstituents.contains(path))
            mergeConstituent(path, target, mode, repetitions);
    // A missing id is assigned here only in mode 1.
    if (mode == 1 && LibID.isEmpty()) {
        LibID = QvIds::newBracedGuidText();
        WriteStreamString(target, kSetLibID, LibID);
    }
}

// The profile's element streams in storage order, which is its tree's preorder: each segment
// with the fields, components and subcomponents that follow it. Groups end a segment.
void QvLibrarySet::mergeConstituent(const QString& path, const QvStorageRef& target, int mode,
                                    QHash<QString, int>& repetitions) {
    QvStorageRef profile, nodes;
    // A file that is not a storage, or that lacks the Nodes storage, stops the compile with a
    // message naming the file.
    if (!QvStorageLayer::openSnapshotQuiet(path, profile))
        throw QvError(QvProfileFile::restoreErrorText(path + QStringLiteral(" is not a structured storage file."),
                                                      QString(), path));
    if (!TryOpenSubStorage(profile, kSetNodes, nodes))
        throw QvError(QvProfileFile::restoreErrorText(QStringLiteral("The profile has no element streams"), kSetNodes,
                                                      path));
    QvStorageRef segment;
    // next is the index of the next stream in the open segment's storage; stream 0 is the segment
    // element itself.
    int next = 0;
    for (const QvElementStat& stat : nodes->elements()) {
        // Only streams carry elements; sub-storages of Nodes are passed over.
        if (stat.type != QvElementType::Stream)
            continue;
        TMEField element;
        readConstituentElement(nodes, stat.name, element, path);
        if (element.Kind() == meSeg) {
            // The previous segment is closed before the checks, so the fields of a skipped segment
            // are dropped too.
            segment.reset();
            // In mode 1 a segment already in the target keeps its existing content, and this one
            // is skipped.
            if (mode == 1 && target->hasElement(element.Name()))
                continue;
            // With chkRepSeg, a repeating segment becomes a numbered single one: the first
            // repeating "ABC" is named "ABC_1" and the next "ABC_2", counted without case.
            if (element.IsRep() && controls.chkRepSeg) {
                element.SetIsRep(false);
                element.SetName(element.Name() + u'_' + QString::number(++repetitions[element.Name().toUpper()]));
            }
            segment = target->createStorage(element.Name());
            writeSetElement(element, 0, segment);
            next = 1;
        } else if (element.Kind() >= meFld) {
            if (segment)
                writeSetElement(element, next++, segment);
        } else {
            segment.reset();
        }
    }
}

// ---- re-expansion -----------------------------------------------------------------------------

QString QvLibrarySet::reexpand(const QString& compiled) {
    setPrompter().setStatus(QStringLiteral("Associating datatype file with library - this will take a few minutes..."));
    SetBusy busy;
    TDTFileID identity;
    // DataTypes is filled here; writeExpansionFile and expandField read it.
    LoadDataTypeLibrary(controls.stDTF, DataTypes, identity, false);
    // A temporary file, removed once the fields are rebuilt and, on failure, by compile's catch
    // through made_.
    ExpansionFile = newWorkFile(QStringLiteral("flt"));
    writeExpansionFile();
    QString expanded = newWorkFile(QStringLiteral("mcf"));
    rebuildFields(compiled, expanded);
    removeWorkFile(ExpansionFile);
    // Defaults are carried over only when rgComp is 0 and constituents are listed.
    if (controls.rgComp == 0 && !controls.lbSrc.isEmpty())
        expanded = takeDefaultsFromConstituents(compiled, expanded);
    // The unexpanded compile is deleted; the caller is given the expanded path instead.
    QFile::remove(compiled);
    return expanded;
}

// Per composite data type a storage of its component tree, one element stream per node.
void QvLibrarySet::writeExpansionFile() {
    const QvStorageRef root = createSetFile(ExpansionFile);
    for (int i = 0; i < DataTypes.size(); ++i) {
        // Only composite types get a storage, so expandField treats a field whose type has none as
        // primitive.
        if (!DataTypes.object(i)->Composite)
            continue;
        QvTree tree;
        tree.setOwnsData(true);
        LoadDataTypeComponents(controls.stDTF, DataTypes.name(i), tree, nullptr, nullptr);
        const QvStorageRef storage = root->createStorage(DataTypes.name(i));
        int index = 0;
        // Nodes are written in tree order and numbered from 0.
        for (QvTreeNode* node = tree.first(); node; node = node->next())
            if (TMsgElement* element = TMsgElement::Of(node))
                writeSetElement(*element, index++, storage);
    }
    root->commit();
}

// Every segment of the compile again, its fields expanded from the data type library.
void QvLibrarySet::rebuildFields(const QString& compiled, const QString& expanded) {
    const QvStorageRef source = openSetFile(compiled);
    const QvStorageRef expansion = openSetFile(ExpansionFile);
    const QvStorageRef target = createSetFile(expanded);
    saveSetConstituents(target, ConstituentList);
    // Segments are taken in the sorted order of lbSeg; a name the compiled file lacks is skipped.
    for (const QString& name : controls.lbSeg) {
        QvStorageRef segment;
        if (!TryOpenSubStorage(source, name, segment))
            continue;
        const QvStorageRef rebuilt = target->createStorage(name);
        int next = 0;
        TOleStreamPtr stream;
        // Streams are read by number from 0 up to the first one missing.
        for (int k = 0; OpenStreamQuiet(segment, QString::number(k), stream); ++k) {
            TMEField element;
            element.LoadFromStream(*stream);
            // The stream is released before the next OpenStreamQuiet reuses the pointer.
            stream.reset();
            if (element.Kind() == meSeg) {
                writeSetElement(element, 0, rebuilt);
                next = 1;
            } else if (element.Kind() == meFld) {
                expandField(element, expansion, rebuilt, next);
            }
        }
    }
    target->commit();
}

void QvLibrarySet::expandField(TMEField& field, const QvStorageRef& expansion, const QvStorageRef& segment,
                               int& next) {
    QvStorageRef type;
    // A field of a composite type is written as non-primitive, followed by its type's components,
    // each primitive unless its own type is composite too.
    if (!field.DataType().isEmpty() && TryOpenSubStorage(expansion, field.DataType(), type)) {
        field.SetIsPrimitive(false);
        writeSetElement(field, next++, segment);
        for (const QvElementStat& stat : type->elements()) {
            TMEField component;
            component.LoadFromStream(*type->openStream(stat.name, QvStorage::Access::ReadOnly));
            component.SetIsPrimitive(component.DataType().isEmpty() || !expansion->hasElement(component.DataType()));
            writeSetElement(component, next++, segment);
        }
        return;
    }
    field.SetIsPrimitive(true);
    if (const int i = DataTypes.indexOf(field.DataType()); i >= 0 && !field.DataType().isEmpty()) {
        const TDataTypes& record = *DataTypes.object(i);
        TValueSource& values = field.ValueSource();
        // The regexp and example come from the data type record only when the field has none,
        // unless cbFReg forces them.
        if (values.VSRegExp().isEmpty() || controls.cbFReg)
            values.SetVSRegExp(record.Regexp);
        if (values.VSExample().isEmpty() || controls.cbFReg)
            values.SetVSExample(record.ExValue);
    }
    writeSetElement(field, next++, segment);
}

// The compiled segments' attributes carried onto the rebuilt ones, below field level too, and the
// result written as a new library.
QString QvLibrarySet::takeDefaultsFromConstituents(const QString& compiled, QString expanded) {
    // The segment names joined by commas select what BuildTreeFromStructure loads from each file.
    const QString structure = controls.lbSeg.join(u',');
    QvTree compiledTree, expandedTree, work;
    for (QvTree* tree : {&compiledTree, &expandedTree, &work})
        tree->setOwnsData(true);
    BuildTreeFromStructure({compiled + kSetLibraryLine}, structure, compiledTree);
    BuildTreeFromStructure({expanded + kSetLibraryLine}, structure, expandedTree);
    TDTFileID identity;
    LoadDataTypeLibrary(controls.stDTF, DataTypes, identity, false);
    QvReconcileOptions options;
    options.knownDataTypes = DataTypes.names();
    options.datatypeFile = controls.stDTF;
    options.workTree = &work;
    QStringList report;
    ReconcileSegments(expandedTree, compiledTree, options, report);
    // The expanded file is deleted and replaced by a newly written library, so the caller gets a
    // different path than it passed in.
    removeWorkFile(expanded);
    const QString result = newWorkFile(QStringLiteral("mcf"));
    const QvStorageRef root = createSetFile(result);
    WriteSegmentLibrary(expandedTree, root, &ConstituentList, nullptr, false);
    root->commit();
    return result;
}

// ---- saving -----------------------------------------------------------------------------------

bool QvLibrarySet::maySaveAs() {
    // Saving needs a data type identity with a file path, set by readLink or attachDatatypes.
    if (!DatatypeIdentity.FilePath().isEmpty())
        return true;
    setPrompter().beep();
    setPrompter().showMessage(kLibSetNoDatatypeToSave);
    return false;
}

// The link as a save writes it: EditDateTime now, DocPath the chosen documentation folder.
TDTFileID QvLibrarySet::linkToWrite(bool newId, const QString& version) const {
    TDTFileID link = DatatypeIdentity;
    // Without newId the identity's own id is kept.
    if (newId)
        link.SetID(QvIds::newBracedGuidText());
    link.SetEditDateTime(setNow());
    link.SetDocPath(controls.stHTML);
    link.SetVersion(version);
    return link;
}

bool QvLibrarySet::writeLink(const QString& file, TDTFileID link) {
    const QvStorageRef root = OpenStorageFile(file);
    if (!root)
        return false;
    link.SaveToStorage(root, kSetDatatypeFile);
    root->commit();
    return true;
}

bool QvLibrarySet::save() {
    if (!maySaveAs())
        return false;
    SetBusy busy;
    // Without a compile the library is copied to a work file, so the link is written there and the
    // library is touched only by the rename.
    if (CompiledFile.isEmpty()) {
        made_.clear();
        CompiledFile = newWorkFile(QStringLiteral("mcf"));
        if (!CopyStorageFile(LibraryPath, CompiledFile)) {
            removeWorkFile(CompiledFile);
            return false;
        }
    }
    // Every operation except 1 gives the link a new id.
    const TDTFileID link = linkToWrite(controls.rgOps != 1, controls.leHL7Ver);
    if (!writeLink(CompiledFile, link))
        return false;
    libraries_.HL7DocFolder = controls.stHTML;
    // beforeRename, when set, is handed the finished file and its destination just before the
    // replacement.
    if (beforeRename)
        beforeRename(CompiledFile, LibraryPath);
    QvFiles::setModeOfReplacement(CompiledFile, LibraryPath);
    // Renames only: a failed step leaves the library where it was.
    if (!QvLibraryFiles::replaceKeepingBackup(CompiledFile, LibraryPath,
                                              QvLibraryFiles::segmentLibraryBackupPath(LibraryPath))) {
        // CompiledFile is forgotten on failure as well, so the destructor will not delete it.
        CompiledFile.clear();
        return false;
    }
    CompiledFile.clear();
    Saved = true;
    controls.bbSave = false;
    return true;
}

bool QvLibrarySet::saveAs(const QString& path) {
    SetBusy busy;
    const bool compiled = !CompiledFile.isEmpty();
    const QString source = compiled ? CompiledFile : LibraryPath;
    // A compiled set writes the identity's version and an uncompiled one the version being edited;
    // saveAs always makes a new id.
    TDTFileID link = linkToWrite(true, compiled ? DatatypeIdentity.Version() : controls.leHL7Ver);
    link.SetCaseLessRegex(true);
    // A compiled file gets the link before copying; an uncompiled library gets it only in the
    // temporary copy, so the library itself is left as it was.
    if (compiled && !writeLink(CompiledFile, link))
        return false;
    if (!copyToNewFile(source, path, compiled ? nullptr : &link))
        return false;
    Saved = true;
    // Only a compiled save updates the shown file name and turns Save off.
    if (compiled) {
        controls.stFile = QFileInfo(path).fileName();
        controls.bbSave = false;
    }
    return true;
}

// The copy is made beside target and renamed over it, so a failure leaves target as it was. Without
// a compile the link is written into the copy before it takes target's place.
bool QvLibrarySet::copyToNewFile(const QString& source, const QString& target, const TDTFileID* link) {
    const QString temporary = UniqueTempFileName(QFileInfo(target).absolutePath() + u'/', QStringLiteral("mcf"));
    settings_.RecordTempFile(temporary);
    const bool same = QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath();
    bool written = CopyFileContents(same ? target : source, temporary);
    if (written && link)
        written = writeLink(temporary, *link);
    if (written && beforeRename)
        beforeRename(temporary, target);
    if (written)
        QvFiles::setModeOfReplacement(temporary, target);
    // The rename puts the finished copy in target's place; errno gives the reason shown when it
    // fails.
    if (written && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        setPrompter().showMessage(QStringLiteral("Unable to copy file: \r") + QvFiles::errnoText(errno));
        written = false;
    }
    // The temporary file is removed on every failure, whichever step failed.
    if (!written)
        QFile::remove(temporary);
    return written;
}

// ---- attached data type library and documentation folder ----------------------------------------

bool QvLibrarySet::attachDatatypes(const QString& path) {
    // DataTypes is cleared even when the path is empty or unchanged.
    DataTypes.clear();
    // An empty path, or the file already linked, changes nothing and counts as success.
    if (path.isEmpty() || path == LibraryLink.FilePath())
        return true;
    TDTFileID identity;
    // A file without a DatatypeFileID identity is refused, and the current link stays.
    if (!identity.LoadFromLibraryFile(path, QStringLiteral("DatatypeFileID"), settings_.LibDir)) {
        setPrompter().showMessage(kLibSetNoDatatypeId);
        return false;
    }
    DatatypeIdentity = identity;
    DatatypeIdentity.SetFilePath(path);
    LibraryLink.SetFilePath(path);
    controls.stDTF = path;
    controls.bbComp = true;
    return true;
}

void QvLibrarySet::setDocFolder(const QString& folder) {
    DocFolder = folder;
    controls.stHTML = folder;
    // A new documentation folder enables Save, since the link a save writes carries the folder.
    controls.bbSave = true;
}

void QvLibrarySet::setDefaultsFrom(int choice) {
    controls.rgComp = choice;
    // Choice 1 enables Compile, because that choice makes compile re-expand.
    if (choice == 1)
        controls.bbComp = true;
}

// Saved is set only by save and saveAs; otherwise the user is asked whether to abandon the
// changes.
bool QvLibrarySet::mayClose() { return Saved || setPrompter().askYesNo(kLibSetAbandon); }
