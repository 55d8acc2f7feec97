/*
 * Edits one data type library file. listTypes loads the file's types into types_, sorted without
 * case. The type being edited lives in fields and in the component tree tree_. saveType writes
 * record() and rows() to the file through QvDataTypeLibrary, updates types_ and clears the form.
 * File operations first pass unsavedCheck, which asks the user when fileTouched or componentEdited
 * is set. Opening a file backs it up first, and exit restores that backup when component edits
 * were left unsaved. remembered_ keeps "mnemonic=pattern" for the primitive types seen, so
 * propagatePatterns and initPatterns can rewrite component rows that still carry an old pattern.
 * Every refusal is shown through the current prompter and returns false.
 */
#include "libraries/QvDataTypeEditor.h"

#include "libraries/DataTypeLibrary.h"
#include "model/element/TMEField.h"
#include "model/store/StorageLayer.h"
#include "model/store/TempFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QFile>

#include <algorithm>

namespace {

using Answer = QvPrompter::Answer;

// The prompter is looked up at each use rather than stored.
QvPrompter& editorPrompter() { return QvPrompter::current(); }

// Always returns false, so callers can write "return editorRefuses(...)".
bool editorRefuses(const QString& message) {
    editorPrompter().showMessage(message);
    return false;
}

// Null when the node's element is not a TMEField.
TMEField* rowElement(const QvTreeNode* node) { return dynamic_cast<TMEField*>(TMsgElement::Of(node)); }

// Sums the stored lengths of leaves only, ignoring a composite row's own length. For example, a
// row with subcomponents of lengths 5 and 10 gives 15; a leaf without a field element counts 0.
int leafLengths(const QvTreeNode* node) {
    if (!node->hasChildren())
        return rowElement(node) ? rowElement(node)->StoredLength() : 0;
    int sum = 0;
    for (int i = 0; i < node->childCount(); ++i)
        sum += leafLengths(node->child(i));
    return sum;
}

// True when any direct child has children of its own, that is, when the row reaches a third level.
bool nestsBeyondSubcomponents(const QvTreeNode* row) {
    for (int i = 0; i < row->childCount(); ++i)
        if (row->child(i)->hasChildren())
            return true;
    return false;
}

// Usage notes are kept as comma text of their lines, trailing blanks and breaks dropped.
QString usageText(const QString& memo) {
    QString text = memo;
    // Only trailing whitespace is removed, so "a\nb\n\n" becomes the lines "a" and "b".
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return QvText::commaText(text.split(u'\n'));
}

// Writes the open file now: the rows must reach the disk before the next operation opens it.
void commitEdits(const QvStorageRef& library) {
    // A failed commit is reported to the user and not rethrown, so the caller carries on.
    try {
        library->commit();
    } catch (const QvStorageError& e) {
        editorPrompter().showMessage(QStringLiteral("Storage File Save Error: ") + e.message());
    }
}

}  // namespace

QvDataTypeEditor::QvDataTypeEditor(const QString& libraryFolder, bool allowExpunge)
    : libraryFolder_(libraryFolder), allowExpunge_(allowExpunge) {
    // The tree owns the element data, so each node's element is freed with the tree.
    tree_.setOwnsData(true);
}

const TDataTypes* QvDataTypeEditor::type(const QString& mnemonic) const {
    // A linear search without case; the first match wins.
    const auto found = std::find_if(types_.begin(), types_.end(), [&](const TDataTypes& t) {
        return t.DT.compare(mnemonic, Qt::CaseInsensitive) == 0;
    });
    return found == types_.end() ? nullptr : &*found;
}

void QvDataTypeEditor::listTypes(const QString& path) {
    QvNamedObjects<TDataTypes> list;
    // allowExpunge_ is passed in the withDeleted position, so deleted types are listed only when
    // expunging is allowed. The call also fills identity_.
    LoadDataTypeLibrary(path, list, identity_, allowExpunge_);
    types_.clear();
    for (int i = 0; i < list.size(); ++i)
        types_.push_back(*list.object(i));
    std::sort(types_.begin(), types_.end(),
              [](const TDataTypes& a, const TDataTypes& b) { return a.DT.compare(b.DT, Qt::CaseInsensitive) < 0; });
    // Later component loads read from this file.
    typesFrom_ = path;
}

// ---- File ----------------------------------------------------------------------------------------

bool QvDataTypeEditor::unsavedCheck() {
    if (!fileTouched && !componentEdited)
        return true;
    if (!editorPrompter().askYesNo(QStringLiteral("Continue without saving?")))
        return false;
    // On Yes the flags and the form are cleared, discarding the edits.
    fileTouched = componentEdited = false;
    clear();
    return true;
}

// The listed types stay: they remain available as component types of the new library.
bool QvDataTypeEditor::fileNew() {
    if (!unsavedCheck())
        return false;
    // The new file is created in the library folder, starting from the name "NewDT.mdf".
    const QString path = UniqueFileName(libraryFolder_ + QStringLiteral("NewDT.mdf"));
    if (!CreateStorageFile(path))
        return false;
    path_ = path;
    backupPath_.clear();
    isNew_ = true;
    // The identity is reset; the form's version and case setting are left as they are.
    identity_ = TDTFileID();
    return true;
}

bool QvDataTypeEditor::fileOpen(const QString& path) {
    if (!unsavedCheck())
        return false;
    // The storage layer names what is wrong with a file that is no library.
    if (!OpenStorageFile(path))
        return false;
    // The backup is made before listing; if it fails, the editor keeps its previous file and
    // state.
    if (!QvDataTypeLibrary::backup(path))
        return false;
    listTypes(path);
    path_ = path;
    // exit uses this path to restore, and fileSaveAs passes it to move.
    backupPath_ = QvDataTypeLibrary::dataTypeBackupPath(path);
    isNew_ = false;
    // The form's case setting and version are taken from the file's identity.
    fields.caseLess = identity_.CaseLessRegex();
    fields.version = identity_.Version();
    return true;
}

bool QvDataTypeEditor::restoreBackup(const QString& backupPath) {
    if (!unsavedCheck())
        return false;
    const QString library = QvDataTypeLibrary::restoreBackupFile(backupPath);
    // An empty path means no library was restored, and nothing else changes.
    if (library.isEmpty())
        return false;
    listTypes(library);
    path_ = library;
    // The restored file has no backup from this session.
    backupPath_.clear();
    isNew_ = false;
    fields.caseLess = identity_.CaseLessRegex();
    fields.version = identity_.Version();
    return true;
}

bool QvDataTypeEditor::fileSave() {
    if (fields.version.trimmed().isEmpty())
        return editorRefuses(QStringLiteral("HL7 Version Required"));
    // A type open in the form is saved first; if that fails, the file is not saved.
    if (!fields.mnemonic.isEmpty() && !saveType())
        return false;
    // A new library gets its identity only through fileSaveAs, so this returns false even when a
    // type was just written above.
    if (isNew_)
        return false;
    if (!QvDataTypeLibrary::saveIdentity(path_, identity_, fields.version, fields.caseLess))
        return false;
    editorPrompter().showMessage(QStringLiteral("Reminder:\r     Be sure to re-compile any segment library files\r"
                                          "     associated with this data type file"));
    fileTouched = componentEdited = false;
    return true;
}

bool QvDataTypeEditor::fileSaveAs(const QString& newPath) {
    if (fields.version.trimmed().isEmpty())
        return editorRefuses(QStringLiteral("HL7 Version Required"));
    // Saving an existing file under its own name is a plain save.
    if (newPath == path_ && !isNew_)
        return fileSave();
    if (!fields.mnemonic.isEmpty() && !saveType())
        return false;
    // The move is also given the backup path, which is then cleared.
    if (!QvDataTypeLibrary::move(path_, newPath, backupPath_))
        return false;
    path_ = newPath;
    backupPath_.clear();
    if (isNew_) {
        // Only a new file gets an empty ID and its identity written here.
        identity_.SetID(QString());
        QvDataTypeLibrary::saveIdentity(path_, identity_, fields.version, fields.caseLess);
    }
    isNew_ = false;
    // The edits are kept under the new name: there is nothing left to restore.
    fileTouched = componentEdited = false;
    return true;
}

// The flag is read before the check: its Yes clears it.
bool QvDataTypeEditor::exit() {
    // componentEdited alone does not restore the file; only fileTouched does.
    const bool touched = fileTouched;
    if (!unsavedCheck())
        return false;
    if (touched && !path_.isEmpty())
        QvDataTypeLibrary::restore(path_, backupPath_);
    return true;
}

// ---- Data Type -------------------------------------------------------------------------------------

bool QvDataTypeEditor::switchCheck() {
    if (fields.mnemonic.isEmpty())
        return true;
    if (fields.name.trimmed().isEmpty())
        return editorRefuses(QStringLiteral("Name required"));
    const Answer answer = editorPrompter().messageDialog(QStringLiteral("Save before editing new type?"),
                                                   QvPrompter::Kind::Confirmation, QvPrompter::Buttons::YesNoCancel);
    if (answer == Answer::Cancel)
        return false;
    // No switches without saving; Yes switches only when saveType succeeds.
    return answer != Answer::Yes || saveType();
}

bool QvDataTypeEditor::newType(const QString& mnemonic, const QString& cloneFrom) {
    // The mnemonic is stored trimmed and upper-case; the lookup itself ignores case.
    const QString typed = mnemonic.trimmed().toUpper();
    if (type(typed))
        return editorRefuses(typed + QStringLiteral(" is an exisiting data type mnemonic"));
    // A null cloneFrom means no clone; an empty but non-null name is looked up and refused.
    if (!cloneFrom.isNull() && !type(cloneFrom))
        return editorRefuses(QStringLiteral("Select a data type to clone."));
    clear();
    // openType fills the form from the clone; the new mnemonic then overwrites it, and opened_ is
    // cleared so record() saves the clone as not deleted.
    if (!cloneFrom.isNull())
        openType(cloneFrom);
    fields.mnemonic = typed;
    fields.deleted = false;
    opened_.clear();
    return true;
}

void QvDataTypeEditor::openType(const QString& mnemonic) {
    const TDataTypes* chosen = type(mnemonic);
    if (!chosen)
        return;
    // The chosen record is copied before clear() resets the form.
    const TDataTypes shown = *chosen;
    clear();
    fields.mnemonic = shown.DT;
    fields.deleted = shown.Deleted;
    fields.name = shown.Name;
    fields.usage = QvText::fromCommaText(shown.Usage).join(u'\n');
    fields.maxLength = shown.MaxLength;
    opened_ = shown.DT;
    // A composite loads its components from typesFrom_ into the tree and selects the first. Its
    // pattern, example and documentation link stay empty, and nothing is remembered.
    if (shown.Composite) {
        LoadDataTypeComponents(typesFrom_, shown.DT, tree_, nullptr, nullptr);
        tree_.setSelected(tree_.first());
        return;
    }
    fields.pattern = shown.Regexp;
    fields.example = shown.ExValue;
    fields.docLink = shown.DocLink;
    // The primitive's pattern as loaded is remembered for later propagation.
    remember(shown.DT, shown.Regexp);
}

void QvDataTypeEditor::remember(const QString& mnemonic, const QString& pattern) {
    // Only the first pattern for a mnemonic is kept, so later calls cannot overwrite the old
    // pattern that propagation matches against.
    for (const QString& line : remembered_)
        if (line.section(u'=', 0, 0) == mnemonic)
            return;
    remembered_ << mnemonic + u'=' + pattern;
}

void QvDataTypeEditor::clear() {
    tree_.clear();
    const QString version = fields.version;
    const bool caseLess = fields.caseLess;
    const bool autoLength = fields.autoLength;
    // Version, case setting and automatic length belong to the file, not the type, so they survive
    // a reset.
    fields = QvDataTypeFields();
    fields.version = version;
    fields.caseLess = caseLess;
    fields.autoLength = autoLength;
    opened_.clear();
}

// Only top-level rows are written: Order counts from 1, Qty is always 1, and Composite means the
// row has children.
std::vector<TMsgComponents> QvDataTypeEditor::rows() const {
    std::vector<TMsgComponents> out;
    for (int i = 0; i < tree_.topLevelCount(); ++i) {
        const QvTreeNode* node = tree_.topLevel(i);
        const TMEField* e = rowElement(node);
        TMsgComponents r;
        r.Name = e->Name();
        r.Repeatable = e->Repeatable();
        r.Order = i + 1;
        r.DT = e->DataType();
        r.Comment = e->UsageNote();
        r.Predicate = e->Predicate();
        r.Optionality = e->Optionality();
        r.Qty = 1;
        r.Composite = node->hasChildren();
        r.Length = e->StoredLength();
        r.Reference = e->Reference();
        r.Table = e->Table();
        r.ExValue = e->ValueSource().VSExample();
        r.RegExp = e->ValueSource().VSRegExp();
        out.push_back(r);
    }
    return out;
}

int QvDataTypeEditor::lengthSum() const {
    int sum = 0;
    for (int i = 0; i < tree_.topLevelCount(); ++i)
        sum += leafLengths(tree_.topLevel(i));
    return sum;
}

int QvDataTypeEditor::savedMaxLength() {
    // With automatic length or a length of 0, the sum of leaf lengths is used; for example, leaves
    // of 5 and 10 save 15.
    if (fields.autoLength || fields.maxLength == 0)
        fields.maxLength = lengthSum();
    return fields.maxLength;
}

TDataTypes QvDataTypeEditor::record() {
    TDataTypes r;
    r.DT = fields.mnemonic.trimmed();
    r.Name = fields.name.trimmed();
    r.Usage = usageText(fields.usage);
    // The type is composite exactly when the tree has rows.
    r.Composite = !tree_.isEmpty();
    r.Regexp = fields.pattern;
    r.ExValue = fields.example;
    r.DocLink = fields.docLink;
    r.MaxLength = savedMaxLength();
    const TDataTypes* listed = type(r.DT);
    // The deleted flag is kept only for a listed type that was opened; new and cloned types are
    // saved as not deleted.
    r.Deleted = listed && !opened_.isEmpty() ? fields.deleted : false;
    return r;
}

bool QvDataTypeEditor::saveType() {
    if (fields.mnemonic.trimmed().isEmpty() || fields.name.trimmed().isEmpty())
        return editorRefuses(QStringLiteral("Mnemonic and Name are required"));
    // With no file yet, a new library is created first.
    if (path_.isEmpty() && !fileNew())
        return false;
    TDataTypes saved = record();
    // A composite drops its pattern and example and is removed from remembered_; a primitive is
    // remembered.
    if (saved.Composite) {
        saved.Regexp.clear();
        saved.ExValue.clear();
        remembered_.erase(std::remove_if(remembered_.begin(), remembered_.end(),
                                         [&](const QString& l) { return l.section(u'=', 0, 0) == saved.DT; }),
                          remembered_.end());
    } else {
        remember(saved.DT, saved.Regexp);
    }
    if (!QvDataTypeLibrary::saveDataType(path_, saved, rows()))
        return editorRefuses(QStringLiteral("Can't open Datatype definition file -") + path_);
    // A listed record is updated in place, otherwise the record is appended; the list is then
    // re-sorted.
    if (const TDataTypes* listed = type(saved.DT))
        const_cast<TDataTypes&>(*listed).Assign(saved);
    else
        types_.push_back(saved);
    std::sort(types_.begin(), types_.end(),
              [](const TDataTypes& a, const TDataTypes& b) { return a.DT.compare(b.DT, Qt::CaseInsensitive) < 0; });
    // As in listTypes, a deleted type stays listed only when expunging is allowed.
    if (saved.Deleted && !allowExpunge_)
        types_.erase(std::remove_if(types_.begin(), types_.end(), [&](const TDataTypes& t) { return t.DT == saved.DT; }),
                     types_.end());
    // The form is cleared after each successful save.
    clear();
    return true;
}

bool QvDataTypeEditor::deleteType(bool deleted) {
    const TDataTypes* listed = type(fields.mnemonic);
    // Only a type already in the list, that is, one already saved, can be deleted.
    if (!listed)
        return editorRefuses(deleted ? QStringLiteral("Data type must be saved before it can be deleted")
                              : QStringLiteral("Data type must be saved before it can be un-deleted"));
    if (!deleted && !listed->Deleted)
        return editorRefuses(QStringLiteral("Data type has not been deleted"));
    fields.deleted = deleted;
    // Deleting or undeleting is a save with the flag changed.
    return saveType();
}

bool QvDataTypeEditor::expungeType() {
    if (fields.mnemonic.isEmpty())
        return editorRefuses(QStringLiteral("Select a data type to expunge from the Data Type/Edit menu"));
    if (editorPrompter().messageDialog(QStringLiteral("This will permanently remove this datatype from the library. Proceed?"),
                                 QvPrompter::Kind::Confirmation, QvPrompter::Buttons::OkCancel) != Answer::Ok)
        return false;
    const QString gone = fields.mnemonic;
    // The type is removed from the file first and then, ignoring case, from the list.
    if (!QvDataTypeLibrary::expungeDataType(path_, gone))
        return editorRefuses(QStringLiteral("Unable to open data type storage file"));
    types_.erase(std::remove_if(types_.begin(), types_.end(),
                                [&](const TDataTypes& t) { return t.DT.compare(gone, Qt::CaseInsensitive) == 0; }),
                 types_.end());
    clear();
    return true;
}

// ---- component rows ------------------------------------------------------------------------------

void QvDataTypeEditor::fillRow(QvTree& tree, QvTreeNode* node, const TDataTypes& chosen) {
    TMEField* e = rowElement(node);
    // A composite row takes its usage note from Comment and loads its subcomponents under the
    // node; a primitive row takes usage, pattern, example and length from the type.
    if (chosen.Composite) {
        e->SetUsageNote(chosen.Comment);
        e->ValueSource().SetVSRegExpDirect(chosen.Regexp);
        LoadDataTypeComponents(typesFrom_, chosen.DT, tree, nullptr, node);
        return;
    }
    e->SetUsageNote(chosen.Usage);
    e->ValueSource().SetVSRegExpDirect(chosen.Regexp);
    e->ValueSource().SetVSExampleDirect(chosen.ExValue);
    e->SetStoredLength(chosen.MaxLength);
}

namespace {

QvTreeNode* makeRow(QvTree& tree, QvTreeNode* after, const TDataTypes& chosen) {
    // The new row is an optional field named after the type, inserted after after or appended at
    // top level.
    auto* e = new TMEField;
    e->SetKind(meFld);
    e->SetName(chosen.Name);
    e->SetDataType(chosen.DT);
    SetOptionalityDirect(*e, meOptional);
    QvTreeNode* node = after ? tree.insertAfter(after, chosen.Name, e) : tree.addChild(nullptr, chosen.Name, e);
    // The element is linked back to its node.
    e->SetTreeNode(node);
    return node;
}

}  // namespace

bool QvDataTypeEditor::addComponent(const QString& mnemonic) {
    const TDataTypes* chosen = type(mnemonic);
    if (!chosen)
        return false;
    // A type cannot contain itself as a component.
    if (chosen->DT.compare(fields.mnemonic.trimmed(), Qt::CaseInsensitive) == 0)
        return editorRefuses(QStringLiteral("Cannot assign a component of the same dataype as the parent"));
    if (chosen->Deleted)
        return editorRefuses(QStringLiteral("Cannot assign a data type that has been deleted"));
    // Adding a component makes the type composite, so its own pattern and example are cleared.
    fields.pattern.clear();
    fields.example.clear();
    // A scratch tree shows how deep the row would nest before tree_ is touched; it is discarded on
    // return.
    QvTree scratch;
    scratch.setOwnsData(true);
    fillRow(scratch, makeRow(scratch, nullptr, *chosen), *chosen);
    if (nestsBeyondSubcomponents(scratch.first()) &&
        !editorPrompter().askYesNo(QStringLiteral("Addition of this component will result in elements nested beyond the\r"
                                            "sub-compoent level. Such constructs are not parsable or valid\r"
                                            "according to the standard.\r\rClick yes to continuewith this illegal "
                                            "definition, or no to abort.")))
        return false;
    // The row goes after the top-level ancestor of the selection, or at the end when nothing is
    // selected.
    QvTreeNode* after = tree_.selected();
    while (after && after->parent())
        after = after->parent();
    QvTreeNode* row = makeRow(tree_, after, *chosen);
    fillRow(tree_, row, *chosen);
    tree_.setSelected(row);
    // The length is recomputed whatever the automatic setting.
    fields.maxLength = lengthSum();
    fileTouched = true;
    return true;
}

bool QvDataTypeEditor::storeRow(QvTreeNode* node, const QvComponentFields& row) {
    TMEField* e = rowElement(node);
    // Subcomponent rows and nodes without a field element are accepted unchanged.
    if (!e || node->parent())
        return true;
    if (row.name.trimmed().isEmpty())
        return editorRefuses(QStringLiteral("Name parameter is required."));
    e->SetName(row.name.trimmed());
    node->setText(e->Name());
    e->SetUsageNote(row.description);
    e->SetPredicate(row.predicate);
    SetOptionalityDirect(*e, row.usage);
    e->SetStoredLength(row.length);
    e->SetTable(row.table);
    e->SetReference(row.reference);
    e->ValueSource().SetVSExampleDirect(row.example);
    e->ValueSource().SetVSRegExpDirect(row.pattern);
    // Here the length is recomputed only with automatic length on.
    if (fields.autoLength)
        fields.maxLength = lengthSum();
    return true;
}

bool QvDataTypeEditor::removeRow(QvTreeNode* node) {
    if (!node)
        return false;
    // Only top-level rows can be removed.
    if (node->parent())
        return editorRefuses(QStringLiteral("Cannot delete sub-components from structure"));
    tree_.remove(node);
    fields.maxLength = lengthSum();
    // An opened, listed type is written to the file at once; an unsaved type changes only in
    // memory.
    const TDataTypes* listed = opened_.isEmpty() ? nullptr : type(fields.mnemonic);
    if (!listed)
        return true;
    TDataTypes kept = *listed;
    // Removing the last row makes the type primitive.
    kept.Composite = !tree_.isEmpty();
    if (!QvDataTypeLibrary::saveDataType(path_, kept, rows()))
        return editorRefuses(QStringLiteral("Datatype storage file unavailable"));
    const_cast<TDataTypes&>(*listed).Assign(kept);
    return true;
}

void QvDataTypeEditor::moveRow(QvTreeNode* node, int step) {
    if (!node || node->parent())
        return;
    // Only the sign of step counts: the row moves one place, and nothing happens at either end.
    QvTreeNode* target = step < 0 ? node->prevSibling() : node->nextSibling();
    if (target)
        tree_.move(node, target, step < 0 ? QvAttach::Insert : QvAttach::InsertAfter);
}

// ---- patterns ------------------------------------------------------------------------------------

// Rows of the composites using dataType whose pattern is oldPattern or empty get newPattern.
void QvDataTypeEditor::writeRowPatterns(const QString& dataType, const QString& oldPattern, const QString& newPattern) {
    QvStorageRef library = OpenStorageFile(path_);
    if (!library)
        return;
    QvNamedObjects<QStringList> usage;
    ListComponentUsage(library, usage);
    // usage maps each type to the composites that use it.
    const int at = usage.indexOf(dataType);
    if (at < 0)
        return;
    for (const QString& composite : *usage.object(at)) {
        std::unique_ptr<TDataTypes> owner = QvLibraryFiles::loadDataTypeRecord(library, composite);
        if (!owner)
            continue;
        std::vector<TMsgComponents> rows;
        for (auto& r : QvLibraryFiles::loadComponentRows(library, composite)) {
            // For example, with "ST=old" remembered and ST's pattern now "new", ST rows holding
            // "old" or no pattern get "new", while custom patterns stay; the type match is
            // case-sensitive.
            if (r->DT == dataType && (r->RegExp == oldPattern || r->RegExp.isEmpty()))
                r->RegExp = newPattern;
            rows.push_back(*r);
        }
        QvDataTypeLibrary::writeEntry(library, *owner, rows);
    }
    // One commit after all composites have been rewritten.
    commitEdits(library);
}

bool QvDataTypeEditor::propagatePatterns() {
    // A type open in the form is saved first; remember keeps its first remembered pattern.
    if (!fields.mnemonic.isEmpty() && !saveType())
        return false;
    for (const QString& line : remembered_) {
        const QString dataType = line.section(u'=', 0, 0);
        if (const TDataTypes* listed = type(dataType))
            writeRowPatterns(listed->DT, line.section(u'=', 1), listed->Regexp);
    }
    return true;
}

namespace {

// Rows naming a type that has no rows of its own are marked as not composite.
void markPrimitiveRows(const QvStorageRef& library, const QString& dataType) {
    QvStorageRef components;
    if (!OpenSubStorageQuiet(library, QStringLiteral("Components"), components))
        return;
    std::unique_ptr<TDataTypes> owner = QvLibraryFiles::loadDataTypeRecord(library, dataType);
    // Only composite types have rows to check.
    if (!owner || !owner->Composite)
        return;
    std::vector<TMsgComponents> rows;
    for (auto& r : QvLibraryFiles::loadComponentRows(library, dataType)) {
        QvStorageRef own;
        if (r->Composite && !OpenSubStorageQuiet(components, r->DT, own))
            r->Composite = false;
        rows.push_back(*r);
    }
    QvDataTypeLibrary::writeEntry(library, *owner, rows);
}

// The type's record with the new pattern; its rows stay.
void rewritePattern(const QvStorageRef& library, const QString& dataType, const QString& pattern) {
    std::unique_ptr<TDataTypes> record = QvLibraryFiles::loadDataTypeRecord(library, dataType);
    if (!record)
        return;
    record->Regexp = pattern;
    std::vector<TMsgComponents> rows;
    for (auto& r : QvLibraryFiles::loadComponentRows(library, dataType))
        rows.push_back(*r);
    QvDataTypeLibrary::writeEntry(library, *record, rows);
}

}  // namespace

bool QvDataTypeEditor::initPatterns(const QStringList& lines) {
    QStringList entries;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            entries << line;
    if (entries.isEmpty())
        return editorRefuses(QStringLiteral("Illegal file format for Regex Initialization"));
    // Only component edits force a save of the open type here.
    if (componentEdited && !fields.mnemonic.isEmpty() && !saveType())
        return false;
    // The file is opened once for both passes; if it does not open, the file passes are skipped
    // but the list update below still runs.
    if (QvStorageRef library = OpenStorageFile(path_)) {
        for (const TDataTypes& listed : types_)
            markPrimitiveRows(library, listed.DT);
        for (const QString& line : entries) {
            const QString name = line.section(u'=', 0, 0);
            // An empty name is written as "-".
            rewritePattern(library, name.isEmpty() ? QStringLiteral("-") : name, line.section(u'=', 1));
        }
        commitEdits(library);
    }
    for (const QString& line : entries)
        if (TDataTypes* listed = const_cast<TDataTypes*>(type(line.section(u'=', 0, 0)))) {
            // Rows are rewritten while Regexp still holds the old pattern, so the old pattern must
            // be read before it is replaced on the next line.
            writeRowPatterns(listed->DT, listed->Regexp, line.section(u'=', 1));
            listed->Regexp = line.section(u'=', 1);
        }
    // All remembered patterns are dropped after initialisation.
    remembered_.clear();
    return true;
}
