/*
 * Reads and writes the records of data type and segment libraries kept in structured storage
 * files. The identity record keeps its six raw lines and its parsed fields in step, and data type
 * records and component rows are key=value streams. Component trees are built by expanding
 * composite types recursively into element nodes. Segment libraries are written from an element
 * tree, one sub-storage per segment. Whole files are replaced through a temporary storage file and
 * a backup rename. Most reads are quiet: a missing storage or stream gives an empty, null or false
 * result.
 */
#include "model/library/LibraryRecords.h"

#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvFiles.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kComponents = QStringLiteral("Components");
const QString kDatatypeFileID = QStringLiteral("DatatypeFileID");

// Positions of the identity stream's lines; kIdLines, equal to 6, is the full line count.
enum IdLine { idID, idFilePath, idVersion, idEditDateTime, idDocPath, idCaseLess, kIdLines };

QString libraryFolder(const QString& libDir) { return QvPaths::withTrailingSlash(libDir); }

// Stored paths may come from another system: "\" separates too.
QString storedFileName(const QString& path) {
    // Example: C:\libs\types.lib gives types.lib. With no separator both searches give -1, and
    // mid(0) returns the whole path.
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

// The program's own files are found without case.
QString fileInFolder(const QString& folder, const QString& name) {
    if (name.isEmpty())
        return {};
    // An exact name wins. Otherwise the folder's files are scanned and the first one equal without
    // case is used, in entryList order. An empty folder means the current directory.
    if (QFileInfo::exists(folder + name))
        return folder + name;
    const QStringList entries = QDir(folder.isEmpty() ? QStringLiteral(".") : folder).entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + entry;
    return {};
}

// Blank or unparsable text gives day 0 instead of an error, so a damaged edit date never stops an
// identity from loading.
double dayNumberOrZero(const QString& text) {
    if (text.trimmed().isEmpty())
        return 0;
    try {
        return DotStrToFloat(text.trimmed());
    } catch (const QvFormatError&) {
        return 0;
    }
}


// A number the record cannot do without: the read ends with the conversion error.
int requiredNumber(const QvText::QvNameValueIndex& keys, const QString& key) {
    const QString text = keys.value(key);
    // Empty or non-numeric text, after trimming, throws QvFormatError. The caller's load stops
    // there, and the fields read before it keep their new values.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw QvFormatError(QStringLiteral("'%1' is not a valid integer value").arg(QvText::sample(text)));
    return v;
}

// Only the exact text "1" is true; "true", " 1" or an empty value read as false.
bool flag(const QvText::QvNameValueIndex& keys, const QString& key) { return keys.value(key) == u"1"; }

QString line(const char* key, const QString& value) { return QString::fromLatin1(key) + u'=' + QvText::oneLine(value); }
QString line(const char* key, int value) { return QString::fromLatin1(key) + u'=' + QString::number(value); }
QString line(const char* key, bool value) { return QString::fromLatin1(key) + u'=' + QvText::flagText(value); }

}  // namespace

// ---- TDTFileID -----------------------------------------------------------------------------------

TDTFileID::TDTFileID()
    : lines_{QString(), QString(), QString(), QStringLiteral("0"), QString(), QStringLiteral("1")} {}

std::unique_ptr<TDTFileID> TDTFileID::CreateNew(const QString& filePath, bool caseLess, const QString& docFolder,
                                                const QString& version) {
    // Every setter writes both the raw line and its field, so the new identity saves all six
    // lines: a fresh braced GUID, the current moment as a day number, and the given path, version,
    // documentation folder and case flag.
    auto id = std::make_unique<TDTFileID>();
    id->SetID(QvIds::newBracedGuidText());
    id->SetFilePath(filePath);
    id->SetVersion(version);
    id->SetEditDateTime(QvDayNumbers::fromDateTime(QDateTime::currentDateTime()));
    id->SetDocPath(docFolder);
    id->SetCaseLessRegex(caseLess);
    return id;
}

void TDTFileID::SetID(const QString& value) {
    // Each setter keeps lines_ and the parsed field in step. SaveToStream writes only lines_, so
    // the setters are what makes a change reach the stream.
    setLine(idID, value);
    id_ = value;
}

void TDTFileID::SetFilePath(const QString& value) {
    setLine(idFilePath, value);
    filePath_ = value;
}

void TDTFileID::SetVersion(const QString& value) {
    setLine(idVersion, value);
    version_ = value;
}

void TDTFileID::SetEditDateTime(double value) {
    setLine(idEditDateTime, FloatToDotStr(value));
    editDateTime_ = value;
}

QString TDTFileID::DocPath(const QString& libDir) const {
    // A stored path that is empty or not an existing folder falls back to the HL7HTML folder
    // inside libDir. The fallback is cached only in docPath_, not in lines_, so saving keeps the
    // stored path.
    if (!docPath_.isEmpty() && QFileInfo(docPath_).isDir())
        return docPath_;
    docPath_ = libraryFolder(libDir) + QStringLiteral("HL7HTML");
    return docPath_;
}

void TDTFileID::SetDocPath(const QString& value) {
    setLine(idDocPath, value);
    docPath_ = value;
}

void TDTFileID::SetCaseLessRegex(bool value) {
    setLine(idCaseLess, QvText::flagText(value));
    caseLess_ = value;
}

void TDTFileID::LoadFromStream(QIODevice& stream) {
    lines_ = QvStorageLayer::listFromStreamBytes(stream.readAll());
    // A damaged identity shorter than four lines reads with empty fields.
    while (lines_.size() < idDocPath)
        lines_.append(QString());
    // Trace: a three-line stream is padded to four by the loop and to five here, leaving an empty
    // documentation path. It then gets "1" below as its sixth line.
    if (lines_.size() < idCaseLess)
        lines_.append(QString());
    // Only an identity of exactly six lines reads its stored case flag. Any other length gets "1"
    // appended and reads as caseless.
    if (lines_.size() == kIdLines) {
        caseLess_ = lines_.at(idCaseLess) == u"1";
    } else {
        lines_.append(QStringLiteral("1"));
        caseLess_ = true;
    }
    readFields();
}

void TDTFileID::readFields() {
    id_ = lines_.at(idID);
    filePath_ = lines_.at(idFilePath);
    version_ = lines_.at(idVersion);
    docPath_ = lines_.at(idDocPath);
    editDateTime_ = dayNumberOrZero(lines_.at(idEditDateTime));
}

void TDTFileID::SaveToStream(QIODevice& stream) {
    // Lines past the sixth, such as the one appended on load to a longer identity, are dropped
    // from lines_ before writing.
    while (lines_.size() > kIdLines)
        lines_.removeLast();
    stream.write(QvStorageLayer::listStreamBytes(lines_));
}

void TDTFileID::SaveToStorage(const QvStorageRef& storage, const QString& streamName) {
    if (TOleStreamPtr stream = CreateStream(storage, streamName))
        SaveToStream(*stream);
}

bool TDTFileID::LoadFromLibraryFile(const QString& file, const QString& streamName, const QString& libDir) {
    QvStorageRef root;
    TOleStreamPtr stream;
    // An unopenable file or a missing stream leaves the identity untouched and gives false.
    if (!OpenStorageFileQuiet(file, root) || !OpenStreamQuiet(root, streamName, stream))
        return false;
    LoadFromStream(*stream);
    // The stored path is cut to its file name and looked up without case in the library folder.
    // When no file matches, fileInFolder gives empty text and FilePath becomes empty.
    SetFilePath(fileInFolder(libraryFolder(libDir), storedFileName(filePath_)));
    return true;
}

// ---- TDataTypes and TMsgComponents ---------------------------------------------------------------

void TDataTypes::SaveToStream(QIODevice& stream) const {
    // These key names are the stream format that LoadFromStream reads back; the link is written
    // under fFDocLink.
    const QStringList lines{
        line("fDT", DT),           line("fName", Name),         line("fComposite", Composite),
        line("fUsage", Usage),     line("fComment", Comment),   line("fMaxLength", MaxLength),
        line("fDeleted", Deleted), line("fRegexp", Regexp),     line("fFDocLink", DocLink),
        line("fExValue", ExValue),
    };
    stream.write(QvStorageLayer::listStreamBytes(lines));
}

void TDataTypes::LoadFromStream(QIODevice& stream) {
    const QvText::QvNameValueIndex keys = QvStorageLayer::readStreamKeys(stream);
    DT = keys.value(QStringLiteral("fDT"));
    Name = keys.value(QStringLiteral("fName"));
    Composite = flag(keys, QStringLiteral("fComposite"));
    Usage = keys.value(QStringLiteral("fUsage"));
    Comment = keys.value(QStringLiteral("fComment"));
    MaxLength = keys.number(QStringLiteral("fMaxLength"));
    Deleted = flag(keys, QStringLiteral("fDeleted"));
    Regexp = keys.value(QStringLiteral("fRegexp"));
    // Other writers spell the link key with one F.
    DocLink = keys.value(keys.contains(u"fFDocLink") ? QStringLiteral("fFDocLink") : QStringLiteral("fDocLink"));
    ExValue = keys.value(QStringLiteral("fExValue"));
}

void TDataTypes::Assign(const TDataTypes& other) {
    // Copies through a save and a load in a memory buffer, so exactly the streamed fields are
    // copied and any other member keeps its value.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    other.SaveToStream(buffer);
    buffer.seek(0);
    LoadFromStream(buffer);
}

void TMsgComponents::SaveToStream(QIODevice& stream) const {
    const QStringList lines{
        line("fName", Name),
        line("fRepeatable", Repeatable),
        line("fOrder", Order),
        line("fDT", DT),
        line("fComment", Comment),
        line("fPredicate", Predicate),
        line("fOptionality", int(Optionality)),
        line("fQty", Qty),
        line("fComposite", Composite),
        line("flength", Length),
        line("fReference", Reference),
        line("fTable", Table),
        line("fExValue", ExValue),
        line("fRegExp", RegExp),
        line("fDocLink", DocLink),
    };
    stream.write(QvStorageLayer::listStreamBytes(lines));
}

void TMsgComponents::LoadFromStream(QIODevice& stream) {
    const QvText::QvNameValueIndex keys = QvStorageLayer::readStreamKeys(stream);
    Name = keys.value(QStringLiteral("fName"));
    Repeatable = flag(keys, QStringLiteral("fRepeatable"));
    // Order, optionality and quantity go through requiredNumber. A missing or non-numeric value
    // throws and ends the row read, and the fields before it are already set.
    Order = requiredNumber(keys, QStringLiteral("fOrder"));
    DT = keys.value(QStringLiteral("fDT"));
    Comment = keys.value(QStringLiteral("fComment"));
    Predicate = keys.value(QStringLiteral("fPredicate"));
    // An out-of-range ordinal is clamped: -1 reads as 0, and any value past the last usage reads
    // as kMEOptionCount - 1.
    Optionality = TMEOption(std::clamp(requiredNumber(keys, QStringLiteral("fOptionality")), 0, kMEOptionCount - 1));
    Qty = requiredNumber(keys, QStringLiteral("fQty"));
    Composite = flag(keys, QStringLiteral("fComposite"));
    Length = keys.number(QStringLiteral("flength"));
    Reference = keys.value(QStringLiteral("fReference"));
    Table = keys.value(QStringLiteral("fTable"));
    ExValue = keys.value(QStringLiteral("fExValue"));
    RegExp = keys.value(QStringLiteral("fRegExp"));
    DocLink = keys.value(QStringLiteral("fDocLink"));
}

// ---- TDataNode and CopyDataTree --------------------------------------------------------------------

void TDataNode::Assign(const TDataNode& other) {
    // The link itself is copied, so both nodes refer to the same linked tree node, not to a copy
    // of it.
    Name = other.Name;
    Value = other.Value;
    ExtraText = other.ExtraText;
    Level = other.Level;
    SourceType = other.SourceType;
    DataSetType = other.DataSetType;
    ExtraLink = other.ExtraLink;
    Available = other.Available;
    linkIndex_ = other.linkIndex_;
    linkNode_ = other.linkNode_;
}

int TDataNode::GetLinkIndex() const {
    // The index is recomputed from the linked node on each call. An expired link is dropped and
    // gives -1; with no linked node, the cached index is returned as it stands.
    if (linkNode_.expired()) {
        linkNode_.reset();
        linkIndex_ = -1;
    } else if (const QvTreeNode* node = linkNode_.get()) {
        linkIndex_ = node->absoluteIndex();
    }
    return linkIndex_;
}

namespace {

void copyNode(QvTree& copy, const QvTreeNode* from, QvTreeNode* parent) {
    // Children are copied in order, so the copy's preorder lines up position by position with the
    // source's, which CopyDataTree relies on.
    QvTreeNode* to = copy.addChild(parent, from->text(), from->data());
    to->setImageIndex(from->imageIndex());
    to->setSelectedIndex(from->selectedIndex());
    to->setStateIndex(from->stateIndex());
    for (int i = 0; i < from->childCount(); ++i)
        copyNode(copy, from->child(i), to);
}

std::vector<QvTreeNode*> preorder(const QvTree& tree) {
    std::vector<QvTreeNode*> nodes;
    tree.forEach([&](QvTreeNode* n) { nodes.push_back(n); });
    return nodes;
}

// Removes a node without data from both trees and frees the data of its descendants.
void removePair(QvTree& source, QvTree& copy, QvTreeNode* from, QvTreeNode* to) {
    // The descendants' data is gathered first because the nodes are gone after remove. It is
    // deleted only after both subtrees have been removed.
    std::vector<QvNodeData*> data;
    for (QvTreeNode* n = from->firstChild(); n && n->isDescendantOf(from); n = n->next())
        if (n->data())
            data.push_back(n->data());
    source.remove(from);
    copy.remove(to);
    for (QvNodeData* d : data)
        delete d;
}

void pointLinkedElementAt(const QvTreeNode* from, QvTreeNode* to) {
    // Only a data node linked to a field element has any effect: that field's value source is
    // pointed at the copy's node, so the element follows the copy instead of the source.
    const auto* dataNode = dynamic_cast<const TDataNode*>(from->data());
    if (!dataNode)
        return;
    if (auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(dataNode->LinkNode())))
        field->ValueSource().SetLinkNode(to);
}

}  // namespace

void CopyDataTree(QvTree& source, QvTree& copy) {
    copy.beginUpdate();
    // The copy is emptied first. Nodes without data are then removed from the source as well as
    // from the copy, so the source tree changes too.
    copy.clear();
    for (int i = 0; i < source.topLevelCount(); ++i)
        copyNode(copy, source.topLevel(i), nullptr);
    const std::vector<QvTreeNode*> from = preorder(source);
    const std::vector<QvTreeNode*> to = preorder(copy);
    // Backwards: a node is visited before its ancestors, so nothing visited later is inside a removed subtree.
    for (size_t i = from.size(); i-- > 0;) {
        if (!from[i]->data())
            removePair(source, copy, from[i], to[i]);
        else
            pointLinkedElementAt(from[i], to[i]);
    }
    copy.endUpdate();
}

// ---- reading data type libraries ---------------------------------------------------------------------

namespace {

// Rows are streams named 0, 1, 2 and so on, read until the first missing number; streams 0, 1 and
// 3 give two rows. A row whose numbers do not parse throws out of here.
std::vector<std::unique_ptr<TMsgComponents>> rowsOf(const QvStorageRef& typeComponents) {
    std::vector<std::unique_ptr<TMsgComponents>> rows;
    TOleStreamPtr stream;
    for (int n = 0; OpenStreamQuiet(typeComponents, QString::number(n), stream); ++n) {
        auto row = std::make_unique<TMsgComponents>();
        row->LoadFromStream(*stream);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::unique_ptr<TDataTypes> QvLibraryFiles::loadDataTypeRecord(const QvStorageRef& library, const QString& dataType) {
    QvStorageRef typeStorage;
    TOleStreamPtr stream;
    // The record is a stream named after the type, inside a sub-storage of the same name; if
    // either is missing, the result is null.
    if (!OpenSubStorageQuiet(library, dataType, typeStorage) || !OpenStreamQuiet(typeStorage, dataType, stream))
        return nullptr;
    auto record = std::make_unique<TDataTypes>();
    record->LoadFromStream(*stream);
    return record;
}

std::vector<std::unique_ptr<TMsgComponents>> QvLibraryFiles::loadComponentRows(const QvStorageRef& library,
                                                                               const QString& dataType) {
    QvStorageRef components, typeComponents;
    // Rows live under Components/<type>; if either storage is missing, the list is empty.
    if (!OpenSubStorageQuiet(library, kComponents, components) ||
        !OpenSubStorageQuiet(components, dataType, typeComponents))
        return {};
    return rowsOf(typeComponents);
}

void LoadDataTypeLibrary(const QString& path, QvNamedObjects<TDataTypes>& list, TDTFileID& identity,
                         bool withDeleted) {
    // An empty path changes nothing. An unopenable file sets only the identity's path, and the
    // list is cleared only once the file opens.
    if (path.isEmpty())
        return;
    identity.SetFilePath(path);
    QvStorageRef root;
    if (!OpenStorageFileQuiet(path, root))
        return;
    list.clear();
    for (const QvElementStat& element : EnumStorageElements(root)) {
        if (!QvStorageLayer::isSubStorage(element))
            continue;
        std::unique_ptr<TDataTypes> record = QvLibraryFiles::loadDataTypeRecord(root, element.name);
        // Each sub-storage is a candidate type. One without a readable record is skipped, and so
        // is a deleted one unless withDeleted is set.
        if (record && (withDeleted || !record->Deleted))
            list.add(element.name, std::move(record));
    }
    TOleStreamPtr idStream;
    if (OpenStreamQuiet(root, kDatatypeFileID, idStream)) {
        identity.LoadFromStream(*idStream);
        // The path is set again because loading replaced it with the stored one. Without an
        // identity stream, only a new ID is given, and the other identity fields stay as they
        // were.
        identity.SetFilePath(path);
    } else {
        identity.SetID(QvIds::newBracedGuidText());
    }
}

// Builds a reverse index from each primitive component data type to the names of the types whose
// rows use it, each name listed once without regard to case. For example, types A and B with ST
// components give ST with A and B.
void ListComponentUsage(const QvStorageRef& library, QvNamedObjects<QStringList>& list) {
    QvStorageRef components;
    if (!OpenSubStorageQuiet(library, kComponents, components))
        return;
    for (const QvElementStat& element : EnumStorageElements(components)) {
        QvStorageRef typeComponents;
        if (!QvStorageLayer::isSubStorage(element) || !OpenSubStorageQuiet(components, element.name, typeComponents))
            continue;
        for (const auto& row : rowsOf(typeComponents)) {
            if (row->Composite)
                continue;
            int at = list.indexOf(row->DT);
            if (at < 0) {
                list.add(row->DT, std::make_unique<QStringList>());
                at = list.size() - 1;
            }
            if (!list.object(at)->contains(element.name, Qt::CaseInsensitive))
                list.object(at)->append(element.name);
        }
    }
}

bool DataTypeInLibrary(const QString& path, const QString& dataType) {
    const QvStorageRef root = OpenStorageFile(path);
    QvStorageRef typeStorage;
    // True when the file opens and holds a sub-storage of that name. Unlike loadDataTypeRecord,
    // this does not check the record stream inside.
    return root && TryOpenSubStorage(root, dataType, typeStorage);
}

std::unique_ptr<TDTFileID> ReadLibraryDatatypeFile(const QString& entry, const QString& libDir) {
    // Unreadable input still gives an identity with the constructor's defaults, never null. The
    // path opened is the name part of a name=value line.
    auto identity = std::make_unique<TDTFileID>();
    QvStorageRef root;
    TOleStreamPtr stream;
    if (!OpenStorageFileQuiet(QvLibraryFiles::libraryLinePath(entry), root) ||
        !OpenStreamQuiet(root, QStringLiteral("DatatypeFile"), stream))
        return identity;
    identity->LoadFromStream(*stream);
    const QString name = storedFileName(identity->FilePath());
    const QString found = fileInFolder(libraryFolder(libDir), name);
    // Unlike LoadFromLibraryFile, a name not found in the library folder still gives the folder
    // plus the stored name.
    identity->SetFilePath(found.isEmpty() ? libraryFolder(libDir) + name : found);
    return identity;
}

QString QvLibraryFiles::libraryLinePath(const QString& line) {
    // A line without = is a bare path, and its identity is empty text.
    return line.contains(u'=') ? GetNamePart(line) : line;
}

QString QvLibraryFiles::libraryLineIdentity(const QString& line) {
    return line.contains(u'=') ? GetValuePart(line) : QString();
}

// ---- expanding a data type ---------------------------------------------------------------------------

namespace {

TMEType childKind(const TMsgElement* parent) {
    // One level deeper than the parent's kind, capped at meSub. With no parent element, the rows
    // are components.
    return parent ? TMEType(std::min(int(parent->Kind()) + 1, int(meSub))) : meComp;
}

QvTreeNode* addRowNode(const TMsgComponents& row, QvTree& tree, QvTreeNode* node) {
    TMsgElement* parent = TMsgElement::Of(node);
    auto* e = new TMEField;  // owned by whoever removes the node
    e->SetKind(childKind(parent));
    e->SetName(row.Name);
    SetOptionalityDirect(*e, row.Optionality);
    e->SetSequence(row.Order);
    e->SetDataType(row.DT);
    e->SetTable(row.Table);
    e->SetReference(row.Reference);
    e->SetUsageNote(row.Comment);
    e->SetPredicate(row.Predicate);
    e->SetStoredLength(row.Length);
    e->SetIsPrimitive(!row.Composite);
    if (!row.Composite)
        e->ValueSource().SetVSRegExp(row.RegExp);
    QvTreeNode* child = tree.addChild(node, row.Name, e);
    e->SetTreeNode(child);
    e->ValueSource().SetVSExample(row.ExValue);  // escaping looks at the parent
    // The compact-profile flag is inherited from the parent element; with no parent element it is
    // false.
    e->SetCompactProfile(parent && parent->CompactProfile());
    return child;
}

std::vector<QvTreeNode*> addRowNodes(const QvStorageRef& typeComponents, QvTree& tree, QvTreeNode* node,
                                     QvNamedObjects<TMsgComponents>* list) {
    std::vector<QvTreeNode*> made;
    QString lastName;
    int n = 0;
    try {
        TOleStreamPtr stream;
        // Each node is linked back from its row before the row moves into the list. Without a
        // list, the row is freed at the end of the pass.
        for (; OpenStreamQuiet(typeComponents, QString::number(n), stream); ++n) {
            auto row = std::make_unique<TMsgComponents>();
            row->LoadFromStream(*stream);
            made.push_back(addRowNode(*row, tree, node));
            row->Node = QvNodeRef(made.back());
            lastName = row->Name;
            if (list) {
                const QString name = row->Name;  // the row moves into the list
                list->add(name, std::move(row));
            }
        }
    } catch (const QvError&) {
        // On a read error, the rows made so far stay and are returned. The message shows the
        // failing row number and the last name read, such as 3 - Name when row 3 fails.
        QvPrompter::current().showMessage(QString::number(n) + QStringLiteral(" - ") + lastName);
    }
    return made;
}

void expandType(const QvStorageRef& library, const QString& dataType, QvTree& tree, QvTreeNode* node,
                QvNamedObjects<TMsgComponents>* list, QStringList path) {
    std::vector<QvTreeNode*> made;
    {
        QvStorageRef typeStorage;
        TOleStreamPtr stream;
        if (!OpenSubStorageQuiet(library, dataType, typeStorage) || !OpenStreamQuiet(typeStorage, dataType, stream))
            return;  // the library does not hold the type
        made = AddDataTypeComponentNodes(library, *stream, dataType, tree, node, list);
    }
    // Our rule: a type already on the expansion path is not expanded again (no loop), and
    // subcomponents are never expanded.
    path.append(dataType);
    for (QvTreeNode* child : made) {
        const TMsgElement* e = TMsgElement::Of(child);
        if (e->Kind() < meSub && !path.contains(e->DataType(), Qt::CaseInsensitive))
            expandType(library, e->DataType(), tree, child, list, path);
    }
}

}  // namespace

std::vector<QvTreeNode*> AddDataTypeComponentNodes(const QvStorageRef& library, QIODevice& stream,
                                                   const QString& dataType, QvTree& tree, QvTreeNode* node,
                                                   QvNamedObjects<TMsgComponents>* list) {
    TDataTypes type;
    type.LoadFromStream(stream);
    TMsgElement* owner = TMsgElement::Of(node);
    if (!type.Composite) {
        if (owner)
            owner->SetIsPrimitive(true);
        return {};
    }
    // Our rule: components of a subcomponent are never made.
    if (owner && owner->Kind() >= meSub)
        return {};
    const QvStorageRef components = OpenSubStorage(library, kComponents);
    QvStorageRef typeComponents;
    if (!components || !OpenSubStorageQuiet(components, dataType, typeComponents))
        return {};
    return addRowNodes(typeComponents, tree, node, list);
}

bool LoadDataTypeComponents(const QString& path, const QString& dataType, QvTree& tree,
                            QvNamedObjects<TMsgComponents>* list, QvTreeNode* node) {
    // Gives false when the file cannot open, when the type has no sub-storage (the node's element
    // is then marked primitive), or when it has no record stream (the element is left unmarked).
    // Gives true once expansion has run, even if it added no nodes.
    const QvStorageRef library = OpenStorageFile(path);
    if (!library)
        return false;
    {
        QvStorageRef typeStorage;
        if (!OpenSubStorageQuiet(library, dataType, typeStorage)) {
            if (TMsgElement* e = TMsgElement::Of(node))
                e->SetIsPrimitive(true);
            return false;
        }
        if (!StreamExists(typeStorage, dataType))
            return false;
    }
    tree.beginUpdate();
    expandType(library, dataType, tree, node, list, {});
    tree.endUpdate();
    return true;
}

// ---- segment libraries -----------------------------------------------------------------------------

namespace {

// A copy of the element made from its stream form, so that writing changes nothing in the profile.
std::unique_ptr<TMsgElement> streamCopy(TMsgElement& element) {
    // The copy is rebuilt from the element's property lines. A field also reloads its value source
    // and carries no link (index -1); any other element gets its value copied directly.
    QStringList lines;
    element.GetPropertyList(lines);
    std::unique_ptr<TMsgElement> copy;
    if (dynamic_cast<TMEField*>(&element)) {
        auto field = std::make_unique<TMEField>();
        field->LoadFromList(lines);
        field->LoadValueSourceFromList(lines);
        field->ValueSource().SetVSLinkIndex(-1);
        copy = std::move(field);
    } else {
        copy = std::make_unique<TMsgElement>();
        copy->LoadFromList(lines);
        copy->SetValue(element.Value());
    }
    copy->SetName(element.Name());  // reading cuts a "_rep" suffix; the name is written as it stands
    return copy;
}

bool writeCopy(TMsgElement& copy, const QString& name, const QvStorageRef& storage) {
    TOleStreamPtr stream = CreateStream(storage, name);
    if (!stream)
        return false;
    copy.SaveToStream(*stream);
    // Each written element stream ends with an extra CRLF after its own content.
    stream->write("\r\n", 2);
    return true;
}

void writeSegment(TMsgElement& segment, const QvStorageRef& storage) {
    std::unique_ptr<TMsgElement> copy = streamCopy(segment);
    // In the library, the segment record is always required and not repeatable, whatever the
    // profile says; only the copy is changed.
    copy->SetOptionality(meRequired);
    copy->SetRepeatable(false);
    writeCopy(*copy, QStringLiteral("0"), storage);
}

}  // namespace

bool WriteElementStream(TMsgElement& element, const QString& name, const QvStorageRef& storage) {
    std::unique_ptr<TMsgElement> copy = streamCopy(element);
    return writeCopy(*copy, name, storage);
}

void WriteSegmentLibrary(const QvTree& tree, const QvStorageRef& storage, const QStringList* constituents,
                         const TDTFileID* identity, bool makeLibraryId) {
    if (!storage)
        return;
    QvStorageRef segment;
    int next = 0;
    // Stream 0 of each segment's sub-storage holds the segment. Every following non-segment
    // element, up to the next segment, is written flat as 1, 2, 3 and so on. Elements before the
    // first segment are skipped, and so are those after a segment storage that could not be made.
    tree.forEach([&](QvTreeNode* node) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e || e->Kind() == meMsg || e->Kind() == meGrp)
            return;
        if (e->Kind() == meSeg) {
            segment.reset();  // a repeated name replaces the storage: it must not be open
            segment = CreateSubStorage(storage, e->Name());
            if (segment)
                writeSegment(*e, segment);
            next = 1;
        } else if (segment) {
            WriteElementStream(*e, QString::number(next++), segment);
        }
    });
    segment.reset();
    if (constituents) {
        QStringList lines = *constituents;
        SaveListToStream(storage, QStringLiteral("Constituents"), lines);
    }
    if (makeLibraryId)
        WriteStreamString(storage, QStringLiteral("LibID"), QvIds::newBracedGuidText());
    if (identity) {
        // A copy is saved because saving trims lines_, and the given identity is const.
        TDTFileID all = *identity;
        all.SaveToStorage(storage, QStringLiteral("DatatypeFile"));
    }
}

QString QvLibraryFiles::segmentLibraryBackupPath(const QString& path) {
    return QvStorageLayer::compactBackupPath(path);
}

bool QvLibraryFiles::writeSegmentLibraryFile(const QString& path, const QvTree& tree, const QStringList* constituents,
                                             const TDTFileID* identity, bool makeLibraryId) {
    // The library is written into a temporary storage file, which then takes the file's place; the
    // old file is kept at the compact backup path.
    return QvLibraryFiles::writeStorageFileKeepingBackup(path, QvLibraryFiles::segmentLibraryBackupPath(path), [&](const QvStorageRef& root) {
        WriteSegmentLibrary(tree, root, constituents, identity, makeLibraryId);
        return true;
    });
}

// ---- whole-file writes with a backup -------------------------------------------------------------------

namespace {

bool renamePath(const QString& from, const QString& to) {
    // rename(2) replaces an existing target in one step. On failure, errno holds the reason for
    // the caller.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The renames are made durable; a folder that cannot be synced costs durability only.
void syncFolder(const QString& path) {
    // The folder itself, not a file, is synced, which is what makes the renamed directory entries
    // durable.
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool failed(const QString& step, const QString& file, int err) {
    QvPrompter::current().showMessage(step + u' ' + file + QStringLiteral(": ") + QvFiles::errnoText(err));
    return false;
}

bool commitRoot(const QvStorageRef& root) {
    // Only a QvStorageError is caught and shown; any other exception passes to the caller.
    try {
        root->commit();
        return true;
    } catch (const QvStorageError& e) {
        QvPrompter::current().showMessage(QStringLiteral("Message File Creation Error: ") + e.message());
        return false;
    }
}

}  // namespace

bool QvLibraryFiles::replaceKeepingBackup(const QString& newPath, const QString& path, const QString& backupPath) {
    // Order: the old file becomes the backup, then the new file takes its name. Any earlier backup
    // is replaced by the first rename, and with no old file no backup is made.
    const bool hadOld = QFileInfo::exists(path);
    if (hadOld && !renamePath(path, backupPath)) {
        const int err = errno;
        QFile::remove(newPath);
        return failed(QStringLiteral("Unable to make the backup"), backupPath, err);
    }
    if (!renamePath(newPath, path)) {
        const int err = errno;
        // The backup is moved back so that the path again holds the previous file, and the new
        // file is removed. The message names the target path.
        if (hadOld)
            renamePath(backupPath, path);  // the previous file goes back
        QFile::remove(newPath);
        return failed(QStringLiteral("Unable to replace"), path, err);
    }
    syncFolder(path);
    return true;
}

bool QvLibraryFiles::writeStorageFileKeepingBackup(const QString& path, const QString& backupPath,
                                                   const std::function<bool(const QvStorageRef&)>& write) {
    // The new file is one of the library's own temporaries, held by its root until it has taken the
    // library's place: a write killed on the way leaves a leftover that the library's next open or
    // save removes, and no other process takes the finished file for one before the rename.
    const QvStorageRef root = QvStorageLayer::createTemporaryStorageFile(path);
    if (!root)
        return false;
    // The temporary name is taken while the root is open, because it is needed after commit for
    // the mode and the rename.
    const QString temp = root->name();
    if (!write(root) || !commitRoot(root)) {
        root->discardChanges();  // released unwritten, the root removes its file
        return false;
    }
    // The library keeps the mode of the file it replaces, or a new file's usual mode.
    QvFiles::setModeOfReplacement(temp, path);
    return QvLibraryFiles::replaceKeepingBackup(temp, path, backupPath);
}
