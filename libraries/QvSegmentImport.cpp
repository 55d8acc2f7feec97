/*
 * Reads the linked data set's records into groups of fields, one group per run of equal segment
 * ids, and then either builds a profile tree from them (Import) or matches them against the open
 * profile (Reconcile), reporting and optionally updating it. All records are converted in
 * readGroups before QvSegmentRun touches the tree, so a QvImportStopped raised while reading ends
 * the run with its message and no change. QvSegmentRun walks the groups in order: segmentStep
 * finds or adds the segment node and stores it in segment_, and fieldStep then works on that node.
 * Any change to the tree sets changed_. After a run, finish normalises the tree once and collects
 * the structure text. fillHeader and the Import* fields keep what SaveAsSegLib writes later.
 */
#include "libraries/QvSegmentImport.h"

#include "engine/database/QvDataSet.h"
#include "engine/profile/ElementInsertion.h"
#include "engine/profile/LibraryUpdate.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/store/StorageLayer.h"
#include "model/text/ModelHelpers.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <vector>

// Keep this list in step with the edit names in the header; a name added there is absent from this
// list until it is added here too.
QStringList QvSegmentImportEdits::all() {
    return {Version,  Segment,  SegmentDescription, SegmentChapter, SegmentDoc, Name,      Item,
            Sequence, Length,   DataType,           Optionality,    Repeatable, Table,     Max,
            Min,      Reference, Example,           FieldDoc,       InUse,      Note};
}

// The steps of the run, in a namespace of their own: the library's sources are compiled in batches.
namespace QvSegImport {

namespace E = QvSegmentImportEdits;

const QString kLibraryFile = QStringLiteral("a library file");

// One record group: consecutive records of one trimmed segment id.
struct RecordGroup {
    // description, chapter and docLink come from the group's first record only; the same columns
    // in later records of the group are ignored.
    QString segment, description, chapter, docLink;
    // Fields are kept in record order, and fieldStep matches them to a segment's existing children
    // by that position.
    std::vector<std::unique_ptr<TMEField>> fields;
};

// A number field's value; 0 when the text is no whole number.
int numberOrZero(const QvImportRecord& r, const QString& edit) {
    // A value such as "12a" fails the conversion, and the field gets 0 instead of an error.
    bool ok = false;
    const int value = r.number(edit, &ok);
    return ok ? value : 0;
}

// Used to compare against the page's true-values, so a cell holding "y" counts as true for a "Y"
// setting.
bool sameCaseless(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Only linked edits set an attribute; an unlinked one leaves the TMEField default in place. InUse
// and the item and note texts are the exceptions handled below.
std::unique_ptr<TMEField> fieldOf(const QvImportRecord& r, const QvSegmentImportOptions& o) {
    auto e = std::make_unique<TMEField>();
    e->SetKind(meFld);
    if (r.linked(E::Name))
        e->SetName(r.text(E::Name));
    const QString item = r.text(E::Item);
    if (!item.isEmpty())
        e->SetItemNo((QStringLiteral("0000") + item).right(5));
    if (r.linked(E::Sequence))
        e->SetSequence(numberOrZero(r, E::Sequence));
    if (r.linked(E::Length))
        e->SetLength(numberOrZero(r, E::Length));
    if (r.linked(E::DataType))
        e->SetDataType(r.text(E::DataType));
    if (r.linked(E::Optionality))
        e->SetOptionality(UsageFromCode(r.text(E::Optionality)));
    if (r.linked(E::Repeatable))
        e->SetRepeatable(sameCaseless(r.text(E::Repeatable, false), o.repeatableTrueValue));
    if (r.linked(E::Table))
        e->SetTable(ImportedTableId(r.text(E::Table)));
    if (r.linked(E::Max))
        e->SetQuantity(numberOrZero(r, E::Max));
    if (r.linked(E::Min))
        e->SetQuantityMin(numberOrZero(r, E::Min));
    if (r.linked(E::Reference))
        e->SetReference(r.text(E::Reference, false));
    if (r.linked(E::Example))
        e->ValueSource().SetVSExample(r.text(E::Example));
    if (r.linked(E::FieldDoc))
        e->SetDocLink(r.text(E::FieldDoc));
    // Unlike the other attributes, InUse is always set: it is false when the edit is unlinked or
    // the text does not match the option value.
    e->SetInUse(r.linked(E::InUse) && sameCaseless(r.text(E::InUse), o.inUseTrueValue));
    const QString note = r.text(E::Note, false);
    // Each of the three line-ending styles splits the note, so "a\r\nb" and "a\nb" both give the
    // lines a and b before commaText joins them.
    if (!note.isEmpty())
        e->SetUsageNote(QvText::commaText(note.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))));
    return e;
}

// Every record converted and checked first, so that a stop leaves the tree untouched.
std::vector<RecordGroup> readGroups(const QvDataSet& data, const QvImportLinks& links,
                                    const QvSegmentImportOptions& options) {
    // Groups are formed from consecutive records only, so the ids PID, PID, NK1, PID give three
    // groups, the last holding one field.
    std::vector<RecordGroup> groups;
    for (int i = 0; i < data.recordCount(); ++i) {
        // A QvImportStopped thrown while reading any record leaves this function, and run discards
        // the partly built groups.
        const QvImportRecord r(data, links, i, kLibraryFile);
        const QString segment = r.text(E::Segment);
        // The segment ids are compared case-sensitively, so "pid" after "PID" starts a new group.
        if (groups.empty() || groups.back().segment != segment) {
            RecordGroup group;
            group.segment = segment;
            group.description = r.text(E::SegmentDescription);
            group.chapter = r.text(E::SegmentChapter);
            group.docLink = r.text(E::SegmentDoc);
            groups.push_back(std::move(group));
        }
        groups.back().fields.push_back(fieldOf(r, options));
    }
    return groups;
}

// The attributes the linked edits give, in the update's names.
QStringList attributeList(const QvDataSet& data, const QvImportLinks& links) {
    // Maps each linked edit to the attribute name that UpdateFromLibrary takes. Note and the
    // segment-level edits have no entry, so an update never touches those attributes.
    static const std::pair<QString, QString> kAttributes[] = {
        {E::Name, QStringLiteral("Name")},          {E::Item, QStringLiteral("ItemNo")},
        {E::Sequence, QStringLiteral("Sequence")},  {E::Length, QStringLiteral("Length")},
        {E::DataType, QStringLiteral("DataType")},  {E::Optionality, QStringLiteral("Optionality")},
        {E::Repeatable, QStringLiteral("Repeatable")}, {E::Table, QStringLiteral("Table")},
        {E::Max, QStringLiteral("Quantity")},       {E::Min, QStringLiteral("QuantityMin")},
        {E::Reference, QStringLiteral("Reference")}, {E::Example, QStringLiteral("VSExample")},
        {E::InUse, QStringLiteral("InUse")},        {E::FieldDoc, QStringLiteral("DocLink")}};
    QStringList list;
    for (const auto& [edit, attribute] : kAttributes) {
        // Item counts only when the first record's linked text is non-empty, the same test
        // CheckLinks applies; every other edit counts as soon as it is linked.
        const bool given = edit == E::Item ? !LinkedText(data, 0, links, edit).isEmpty() : links.contains(edit);
        if (given)
            list << attribute;
    }
    return list;
}

// The data type names of the library, read once for the whole run; false when it does not open
// (the storage layer has named it).
bool readDataTypeNames(const QString& path, QSet<QString>& names) {
    const QvStorageRef root = QvStorageLayer::openSnapshot(path);
    // When the library does not open, names is left untouched and the caller ends the run.
    if (!root)
        return false;
    for (const QvElementStat& element : EnumStorageElements(root))
        if (QvStorageLayer::isSubStorage(element))
            names.insert(element.name.toUpper());
    return true;
}

// ---- the run ---------------------------------------------------------------------------------------

class QvSegmentRun {
public:
    // options and dataTypes are held by reference, so both must outlive the run;
    // QvSegmentImport::run keeps them on its stack for that time.
    QvSegmentRun(QvTree& tree, const QvSegmentImportOptions& options, bool import, const QString& datatypeFile,
                 const QSet<QString>& dataTypes)
        : tree_(tree), options_(options), import_(import), datatypeFile_(datatypeFile), dataTypes_(dataTypes) {}

    // steps: the progress maximum (a tenth of the record count); each group is one step.
    void run(std::vector<RecordGroup>& groups, const QStringList& attributes, int steps,
             const QvSegmentImportHooks& hooks, QvSegmentImportResult& result) {
        attributes_ = attributes;
        // The test is made once, before the loop. In an import into an empty tree every group is
        // therefore added as a new segment, even when an earlier group had the same id, and
        // fieldStep never runs.
        const bool treeNew = tree_.first() == nullptr;
        QvPrompter& prompter = QvPrompter::current();
        int step = 0;
        for (RecordGroup& group : groups) {
            // With 25 records steps is 2, so the bar reaches 2 of 2 at the second group and stays
            // there. With fewer than ten records it shows 0 of 0.
            prompter.setProgress(qMin(++step, steps), steps);
            if (hooks.processEvents)
                hooks.processEvents();
            segmentStep(group, treeNew, result.report);
            // fieldStep relies on the segment_ that segmentStep has just set, so the two calls
            // must stay in this order.
            if (!treeNew)
                fieldStep(group, result.report);
        }
        // modified reports only what this run changed; report lines written in report-only mode do
        // not count.
        result.modified = changed_;
    }

private:
    // An import always adds segments and fields; the two options matter only for a reconcile.
    bool addsSegments() const { return import_ || options_.addSegments; }
    bool addsFields() const { return import_ || options_.addFields; }

    void segmentStep(RecordGroup& group, bool treeNew, QStringList& report) {
        // Cleared first, so that a group whose segment is neither found nor added leaves fieldStep
        // with nothing to work on.
        segment_ = nullptr;
        if (!treeNew) {
            if (const TMsgElement* any = TMsgElement::Of(tree_.first()))
                segment_ = FindNodeByRepPath(*any, group.segment);
        }
        if (segment_) {
            takeDocLink(group.docLink);
            return;
        }
        if (!addsSegments())
            return;
        // The line is written in report-only mode too, with the wording changed to say that the
        // segment is missing.
        report << (options_.updateSpec ? QStringLiteral("Adding seg to spec: ") : QStringLiteral("Seg not in spec: ")) +
                      group.segment;
        if (options_.updateSpec)
            addSegment(group, report);
    }

    // A report-only run leaves the profile as it is, the segment's documentation link included.
    void takeDocLink(const QString& docLink) {
        TMsgElement* e = TMsgElement::Of(segment_);
        // The link is written, and the run marked changed, only when updating and when the stored
        // link differs.
        if (!options_.updateSpec || !e || e->DocLink() == docLink)
            return;
        e->SetDocLink(docLink);
        changed_ = true;
    }

    // The new segment goes at the top level as a required, in-use segment. segment_ is set before
    // the loop because insertField appends each field after the current last child of segment_.
    void addSegment(const RecordGroup& group, QStringList& report) {
        auto* e = new TMsgElement;
        e->SetName(group.segment);
        e->SetDescription(group.description);
        e->SetDocLink(group.docLink);
        e->SetReference(group.chapter);
        e->SetKind(meSeg);
        e->SetInUse(true);
        e->SetOptionality(meRequired);
        e->SetIsPrimitive(false);
        segment_ = tree_.addChild(nullptr, group.segment, e);
        // The element gets its tree node back so the two refer to each other.
        e->SetTreeNode(segment_);
        changed_ = true;
        for (const auto& field : group.fields)
            insertField(*field, report);
    }

    void fieldStep(RecordGroup& group, QStringList& report) {
        // An existing segment with no children is skipped, so none of its group's fields are
        // updated or added here.
        if (!segment_ || segment_->childCount() == 0)
            return;
        for (std::size_t i = 0; i < group.fields.size(); ++i) {
            TMEField& field = *group.fields[i];
            // The i-th record of the group updates the i-th child. Records beyond the child count
            // are added only when addsFields allows it, and children beyond the record count are
            // left alone.
            if (static_cast<int>(i) < segment_->childCount())
                update(group.segment, static_cast<int>(i), field, report);
            else if (addsFields())
                addField(group.segment, field, report);
        }
    }

    void update(const QString& segment, int i, TMEField& field, QStringList& report) {
        TMsgElement* child = TMsgElement::Of(segment_->child(i));
        if (!child)
            return;
        QStringList lines;
        // !updateSpec asks for report lines only. workTree_ is shared by every update of the run.
        // attributes_ limits the update to the linked attributes.
        UpdateFromLibrary(*child, options_.method, field, datatypeFile_, &workTree_, !options_.updateSpec, &lines,
                          &attributes_);
        for (const QString& line : lines)
            report << QStringLiteral("Segment: ") + segment + u' ' + line;
        // A changed flag needs both the update mode and at least one line back from the update.
        if (options_.updateSpec && !lines.isEmpty())
            changed_ = true;
    }

    void addField(const QString& segment, const TMEField& field, QStringList& report) {
        // The line reads, for example, "Seg -PID- Field -Set ID- added to specification", or "-
        // not in specification" in report-only mode.
        report << QStringLiteral("Seg -") + segment + QStringLiteral("- Field -") + field.Name() +
                      (options_.updateSpec ? QStringLiteral("- added to") : QStringLiteral("- not in")) +
                      QStringLiteral(" specification");
        if (options_.updateSpec)
            insertField(field, report);
    }

    // The field built as the add-field dialog builds it, appended to the current segment.
    void insertField(const TMEField& field, QStringList& report) {
        QvFieldInsertion insertion;
        // The reference is the segment's last child, or the segment node itself when it has no
        // children yet, so fields keep their record order.
        insertion.reference = segment_->lastChild() ? segment_->lastChild() : segment_;
        insertion.after = true;
        insertion.name = field.Name();
        insertion.dataType = checkedDataType(field, report);
        insertion.datatypeFile = datatypeFile_;
        insertion.usage = field.Optionality();
        insertion.repeatable = field.Repeatable();
        insertion.quantity = field.Quantity();
        insertion.quantityMin = field.QuantityMin();
        insertion.length = field.Length();
        insertion.table = field.Table();
        // Normalisation is skipped for each insert; finish normalises the whole tree once at the
        // end of the run.
        insertion.noRenormalise = true;
        auto* added = dynamic_cast<TMEField*>(TMsgElement::Of(InsertField(insertion)));
        // When the insertion fails or returns no field, the attributes below are not copied and
        // changed_ is left as it was.
        if (!added)
            return;
        // These attributes are not part of QvFieldInsertion, so they are copied onto the inserted
        // field afterwards.
        added->SetReference(field.Reference());
        added->ValueSource().SetVSExample(field.ValueSource().VSExample());
        added->SetUsageNote(field.UsageNote());
        added->SetInUse(field.InUse());
        changed_ = true;
    }

    // A field with no data type becomes "ST", and one not in the library becomes "CM"; both cases
    // add a report line. When no library file was given, the set is empty and every non-empty type
    // becomes "CM".
    QString checkedDataType(const TMEField& field, QStringList& report) const {
        const QString seq = QString::number(field.Sequence());
        if (field.DataType().isEmpty()) {
            report << QStringLiteral("*** Data type not defined for field: Seq ") + seq + QStringLiteral(" - ") +
                          field.Name() + QStringLiteral("- Substituting -ST- data type");
            return QStringLiteral("ST");
        }
        if (!dataTypes_.contains(field.DataType().toUpper())) {
            report << QStringLiteral("*** Unknown Data type (") + field.DataType() + QStringLiteral("): Seq ") + seq +
                          QStringLiteral(" - ") + field.Name() + QStringLiteral("- Substituting -CM- data type");
            return QStringLiteral("CM");
        }
        return field.DataType();
    }

    QvTree& tree_;
    const QvSegmentImportOptions& options_;
    bool import_;
    QString datatypeFile_;
    const QSet<QString>& dataTypes_;
    QStringList attributes_;
    QvTree workTree_;  // the run's own scratch tree for data type changes
    QvTreeNode* segment_ = nullptr;
    bool changed_ = false;
};

void refuse(const QString& text) {
    // The beep comes before the message, for every refusal in this file.
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(text);
}

void refuseMissing(const QvMissingLinks& missing) {
    // "\r" serves as the line break in the message text.
    refuse(QStringLiteral("Select a data source and link its fields\r\rThe following fields are not linked: \r") +
           missing.list);
}

// The hourglass for the length of a run, also when it ends early.
class BusyCursor {
public:
    // Busy is set in the constructor and cleared in the destructor, so every early return from a
    // run still clears it.
    BusyCursor() { QvPrompter::current().setBusy(true); }
    ~BusyCursor() { QvPrompter::current().setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace QvSegImport

// ---- entry points ----------------------------------------------------------------------------------

QvSegmentImport::QvSegmentImport(QvTree& tree, TMsgStats& header) : tree_(tree), header_(header) {}

// The checks look only at links and at the first record. Version counts as missing only when it is
// unlinked and no fixed version is given. Item counts as missing when its first-record text is
// empty, even if it is linked.
QvMissingLinks QvSegmentImport::CheckLinks(const QvDataSet& data, const QvImportLinks& links,
                                           const QString& fixedVersion) {
    namespace E = QvSegmentImportEdits;
    const auto unlinked = [&](const QString& edit) { return !links.contains(edit); };
    const std::pair<bool, QString> checks[] = {
        {unlinked(E::Version) && fixedVersion.isEmpty(), QStringLiteral("HL7 Version")},
        {unlinked(E::Segment), QStringLiteral("Segment ID")},
        {unlinked(E::Name), QStringLiteral("Name/Description")},
        {LinkedText(data, 0, links, E::Item).isEmpty(), QStringLiteral("Item#")},
        {unlinked(E::Optionality), QStringLiteral("Optionality")},
        {unlinked(E::Repeatable), QStringLiteral("Repeatability")},
        {unlinked(E::Sequence), QStringLiteral("Sequence#")},
        {unlinked(E::DataType), QStringLiteral("Data Type")},
        {unlinked(E::Length), QStringLiteral("Length")},
        {unlinked(E::Table), QStringLiteral("Table")},
        {unlinked(E::Max), QStringLiteral("Max cardinality")},
        {unlinked(E::Min), QStringLiteral("Min cardinality")},
        {unlinked(E::Reference), QStringLiteral("Reference")},
        {unlinked(E::Example), QStringLiteral("Example Value")}};
    QStringList missing;
    for (const auto& [absent, name] : checks)
        if (absent)
            missing << name;
    QvMissingLinks result;
    // Joining with a comma leaves no trailing comma, and no absent links give an empty list.
    result.list = missing.join(u',');
    // Only these four links can block an import; the other entries in the list only warn.
    result.importAllowed =
        !unlinked(E::Segment) && !unlinked(E::Name) && !unlinked(E::DataType) && !unlinked(E::Length);
    return result;
}

bool QvSegmentImport::ConfirmLinks(const QvDataSet& data, const QvImportLinks& links, const QString& fixedVersion,
                                   bool import) {
    const QvMissingLinks missing = CheckLinks(data, links, fixedVersion);
    // A reconcile is never refused here; it always gets the question.
    if (import && !missing.importAllowed) {
        QvSegImport::refuseMissing(missing);
        return false;
    }
    return QvPrompter::current().messageDialog(QStringLiteral("The following fields are not linked:\r") + missing.list +
                                                   QStringLiteral("\r\rContinue anyway?"),
                                               QvPrompter::Kind::Warning,
                                               QvPrompter::Buttons::YesNo) == QvPrompter::Answer::Yes;
}

QvSegmentImportResult QvSegmentImport::Import(const QvDataSet& data, const QvImportLinks& links,
                                              const QvSegmentImportOptions& options, const QString& datatypeFile,
                                              const QvSegmentImportHooks& hooks) {
    // These checks run in order and stop at the first failure, so no status text or busy cursor
    // appears for a refused import.
    if (datatypeFile.isEmpty()) {
        QvSegImport::refuse(QStringLiteral("Designation of data type file required for importing"));
        return {};
    }
    const QvMissingLinks missing = CheckLinks(data, links, options.fixedVersion);
    if (!missing.importAllowed) {
        QvSegImport::refuseMissing(missing);
        return {};
    }
    QvPrompter::current().setStatus(QStringLiteral("Importing seg definitions ..."));
    QvSegmentImportResult result = run(data, links, options, true, datatypeFile, hooks);
    // When the run did not take place, the header and the Import* fields keep their previous
    // values.
    if (!result.ran)
        return result;
    fillHeader(data, links, options);
    // ImportDatatypeFile is set only in update mode, so a report-only import keeps the earlier
    // path for SaveAsSegLib.
    if (options.updateSpec)
        ImportDatatypeFile = datatypeFile;
    return result;
}

QvSegmentImportResult QvSegmentImport::Reconcile(const QvDataSet& data, const QvImportLinks& links,
                                                 const QvSegmentImportOptions& options, const QString& datatypeFile,
                                                 const QvSegmentImportHooks& hooks) {
    QvSegmentImportResult result;
    // result.ran stays false on this path and on the declined questions below.
    if (!tree_.first()) {
        QvSegImport::refuse(QStringLiteral("Select a specification to reconcile"));
        result.showFirstPage = true;
        return result;
    }
    // The data-links question is asked only after the link confirmation has been answered Yes.
    if (!ConfirmLinks(data, links, options.fixedVersion, false) ||
        !QvPrompter::current().askYesNo(QStringLiteral("Any data links to spec fields will be lost. Continue?")))
        return result;
    QvPrompter::current().setStatus(QStringLiteral("Reconciling seg definitions ..."));
    return run(data, links, options, false, datatypeFile, hooks);
}

QvSegmentImportResult QvSegmentImport::run(const QvDataSet& data, const QvImportLinks& links,
                                           const QvSegmentImportOptions& options, bool import,
                                           const QString& datatypeFile, const QvSegmentImportHooks& hooks) {
    QvSegmentImportResult result;
    QvPrompter& prompter = QvPrompter::current();
    // Declared before any early return, so the busy state is cleared on every path out of run.
    const QvSegImport::BusyCursor busy;
    QSet<QString> dataTypes;
    // An empty path skips the library, leaving dataTypes empty. A library that fails to open ends
    // the run before any record is read.
    if (!datatypeFile.isEmpty() && !QvSegImport::readDataTypeNames(datatypeFile, dataTypes)) {
        prompter.setStatus(QString());
        return result;
    }
    std::vector<QvSegImport::RecordGroup> groups;
    try {
        // The groups are fully read and checked here, before any unlinking or tree change.
        groups = QvSegImport::readGroups(data, links, options);
    } catch (const QvImportStopped& stop) {
        prompter.setStatus(QString());
        QvSegImport::refuse(stop.message());
        return result;
    }
    // The links go only once nothing can stop the run any more.
    if (!import && hooks.unlinkAllData)
        hooks.unlinkAllData();
    QvSegImport::QvSegmentRun segmentRun(tree_, options, import, datatypeFile, dataTypes);
    // The progress maximum is a tenth of the record count, while the loop takes one step per
    // group, so the bar can fill before the end.
    segmentRun.run(groups, QvSegImport::attributeList(data, links), data.recordCount() / 10, hooks, result);
    // finish runs after every completed run, even when nothing was changed.
    finish(result);
    result.ran = true;
    return result;
}

void QvSegmentImport::finish(QvSegmentImportResult& result) {
    if (QvTreeNode* first = tree_.first()) {
        // The tree's first node is read again after normalising, so the later steps work on the
        // tree as normalised.
        NormaliseProfileTree(tree_, false);
        first = tree_.first();
        if (TMsgElement* top = TMsgElement::Of(first))
            RecountTreeLinks(*top);
        result.structureText = StructureTextFromTree(first);
        // The current selection is kept when there is one; otherwise the first node is shown.
        result.selected = tree_.selected() ? tree_.selected() : first;
    }
    // Clears the progress bar and status that the run set.
    QvPrompter::current().setProgress(0, 0);
    QvPrompter::current().setStatus(QString());
}

void QvSegmentImport::fillHeader(const QvDataSet& data, const QvImportLinks& links,
                                 const QvSegmentImportOptions& options) {
    namespace E = QvSegmentImportEdits;
    // The version comes from the first record only.
    const QString version = LinkedText(data, 0, links, E::Version, false);
    SetImportHeader(header_, options.alias, data.name(), QStringLiteral("Import database segment definitions"), version);
    // A fixed version, when given, overrides the linked one for the saved library, while the
    // header still gets the linked text.
    ImportVersion = options.fixedVersion.isEmpty() ? version : options.fixedVersion;
    ImportDocFolder = LinkedText(data, 0, links, E::SegmentDoc);
}

bool QvSegmentImport::SaveAsSegLib(const QString& path, bool caselessRegex) const {
    const QvSegImport::BusyCursor busy;
    // The identity uses the values kept from the last import; they stay empty when no import has
    // filled them.
    const std::unique_ptr<TDTFileID> identity =
        TDTFileID::CreateNew(ImportDatatypeFile, caselessRegex, ImportDocFolder, ImportVersion);
    return QvLibraryFiles::writeSegmentLibraryFile(path, tree_, nullptr, identity.get(), true);
}
