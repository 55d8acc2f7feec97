/*
 * Builds the pseudo segment tree of an import from a data set's records, and turns such a tree
 * back into data type definitions for a library file. ImportDataTypesFromDataset checks every
 * record first, then clears the tree through segmentRoot and walks the records in runs of equal
 * mnemonics: importRun makes one field per run with addField and, for a composite, one component
 * per row with addComponent. DataTypesFromTree reads the first node's children back through
 * definitionOf and componentRow, and SaveDataTypeFile writes them under a fresh identity.
 */
#include "libraries/QvDataTypeImport.h"

#include "engine/database/QvDataSet.h"
#include "engine/profile/ElementInsertion.h"
#include "engine/profile/QvProfileTree.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/text/ModelHelpers.h"
#include "platform/QvTree.h"

#include <QFileInfo>

namespace {

const QString kLibraryFile = QStringLiteral("a library file");
// Only the component gets this value: importRun adds 0 to the field's length for the same row, so
// a field's length need not equal the sum of its components' lengths.
constexpr int kUnknownLength = 3;  // a component whose length is no number

QvImportRecord recordAt(const QvDataSet& dataSet, const QvImportLinks& links, int record) {
    return QvImportRecord(dataSet, links, record, kLibraryFile);
}

// Reads every linked text of every record, in the page's order, before the tree is touched.
void checkAll(const QvDataSet& dataSet, const QvImportLinks& links) {
    for (int record = 0; record < dataSet.recordCount(); ++record) {
        const QvImportRecord row = recordAt(dataSet, links, record);
        for (const QString& edit : QvDataTypeLinks::all())
            row.text(edit, false);
    }
}

// Every element made here is a TMEField whatever its kind; the tree node holds it and SetTreeNode
// points it back at that node. A null parent makes a top-level node, as segmentRoot uses.
TMEField* addElement(QvTree& tree, QvTreeNode* parent, TMEType kind, const QString& text) {
    auto* element = new TMEField;
    element->SetKind(kind);
    element->SetTreeNode(tree.addChild(parent, text, element));
    return element;
}

// Node text and data type take the upper-cased mnemonic while the name keeps it as read, so "st"
// gives type "ST" and name "st". The field is primitive only when the upper-cased primitive text
// is exactly "Y": "y" counts, "Yes" does not.
TMEField* addField(QvTree& tree, QvTreeNode* segment, const QvImportRecord& row) {
    using namespace QvDataTypeLinks;
    const QString mnemonic = row.text(kMnemonic, false);
    TMEField* field = addElement(tree, segment, meFld, mnemonic.toUpper());
    field->SetDataType(mnemonic.toUpper());
    field->SetName(mnemonic);
    SetOptionalityDirect(*field, meOptional);
    field->SetReference(row.text(kReference, false));
    field->SetDescription(row.text(kName, false));
    field->SetIsPrimitive(row.text(kPrimitive).toUpper() == u"Y");
    field->SetDocLink(row.text(kHtmlRef, false));
    field->SetUsageNote(row.text(kUsage, false));
    return field;
}

// sequence is the row's place in its run, so an unnamed row leaves a gap: with three rows whose
// second has no name, the components are numbered 1 and 3.
void addComponent(QvTree& tree, TMEField& field, const QvImportRecord& row, int sequence) {
    using namespace QvDataTypeLinks;
    const QString name = row.text(kComponentName, false);
    if (name.isEmpty())
        return;
    TMEField* component = addElement(tree, field.TreeNode(), meComp, name);
    component->SetName(name);
    component->SetSequence(sequence);
    component->SetIsPrimitive(true);
    SetOptionalityDirect(*component, UsageFromCode(row.text(kComponentUsage)));
    component->SetDataType(row.text(kComponentType, false).toUpper());
    bool ok = false;
    const int length = row.number(kComponentLength, &ok);
    component->SetLength(ok ? length : kUnknownLength, false);
    component->SetTable(ImportedTableId(row.text(kComponentTable)));
    component->SetDescription(row.text(kComponentDescription, false));
    component->ValueSource().SetVSExampleDirect(row.text(kExample, false));
}

// The rows from first on with first's mnemonic; returns the record after the run.
int importRun(QvTree& tree, QvTreeNode* segment, const QvDataSet& dataSet, const QvImportLinks& links, int first,
              const std::function<void()>& step) {
    // The caller passes a first below the record count, so the loop always takes at least the
    // first row and the returned record lies past it, which keeps the outer loop in
    // ImportDataTypesFromDataset moving.
    const QvImportRecord firstRow = recordAt(dataSet, links, first);
    TMEField* field = addField(tree, segment, firstRow);
    const QString mnemonic = firstRow.text(QvDataTypeLinks::kMnemonic, false);
    int length = 0;
    int record = first;
    for (; record < dataSet.recordCount(); ++record) {
        const QvImportRecord row = recordAt(dataSet, links, record);
        // Mnemonics are compared as read and case-sensitively, and only adjacent rows form a run:
        // "ST" rows split by another mnemonic, or "st" next to "ST", give two fields.
        if (row.text(QvDataTypeLinks::kMnemonic, false) != mnemonic)
            break;
        // A primitive field gets no components, but its rows' lengths still add to its own.
        if (!field->IsPrimitive())
            addComponent(tree, *field, row, record - first + 1);
        bool ok = false;
        const int rowLength = row.number(QvDataTypeLinks::kComponentLength, &ok);
        length += ok ? rowLength : 0;  // a length that is no number adds nothing to the field's
        if (step)
            step();
    }
    field->SetLength(length, false);
    if (step)
        step();
    return record;
}

TMsgElement& segmentRoot(QvTree& tree, const QString& name, const QString& description) {
    // Clearing first leaves the segment as the tree's only top-level node; every record must be
    // checked before this call, since the old tree is gone from here on.
    QvProfileTree::clear(tree);
    TMEField* segment = addElement(tree, nullptr, meSeg, name);
    segment->SetName(name);
    segment->SetDescription(description);
    SetOptionalityDirect(*segment, meRequired);
    return *segment;
}

TMsgComponents componentRow(const TMsgElement& element, int order) {
    TMsgComponents row;
    row.Name = element.Name();
    row.Order = order;
    row.Comment = element.UsageNote();
    row.DT = element.DataType();
    // Composite comes from the element's primitive flag here, while definitionOf decides a type's
    // own Composite from whether its node has children.
    row.Composite = !element.IsPrimitive();
    row.Optionality = element.Optionality();
    row.Length = element.Length(false);  // as stored: the tree's raising rule is the profile's, not the library's
    row.Table = element.Table();
    row.Reference = element.Reference();
    if (const auto* field = dynamic_cast<const TMEField*>(&element))
        row.ExValue = field->ValueSource().FullExample();
    return row;
}

QvDataTypeDefinition definitionOf(const QvTreeNode* node) {
    const TMsgElement& element = *TMsgElement::Of(node);
    QvDataTypeDefinition definition;
    // DT takes the element's name, which for an imported field is the mnemonic in its read case,
    // not the upper-cased node text.
    definition.Type.DT = element.Name();
    definition.Type.Name = element.Description();
    definition.Type.Usage = element.UsageNote();
    definition.Type.Composite = node->hasChildren();
    definition.Type.DocLink = element.DocLink();
    int order = 0;
    // Children without an element are skipped and take no order, so the rows are numbered 1, 2, 3
    // without gaps.
    for (const QvTreeNode* child = node->firstChild(); child; child = child->nextSibling())
        if (const TMsgElement* component = TMsgElement::Of(child))
            definition.Rows.push_back(componentRow(*component, ++order));
    return definition;
}

}  // namespace

QStringList QvDataTypeLinks::all() {
    return {kMnemonic,     kName,           kPrimitive,      kUsage,          kVersion,
            kHtmlRef,      kComponentName,  kComponentUsage, kComponentType,  kComponentLength,
            kComponentTable, kComponentDescription, kReference, kExample};
}

QString QvDataTypeLinks::missingLinksMessage(const QvImportLinks& links) {
    // The page's own spelling: the second and third labels start with a space, also when listed first.
    const std::pair<QString, QString> required[] = {{kMnemonic, QStringLiteral("Data type mnemonic")},
                                                    {kName, QStringLiteral(" Data type name")},
                                                    {kPrimitive, QStringLiteral(" Data type Primitive (Y/N)")}};
    QStringList missing;
    for (const auto& [edit, label] : required)
        if (links.value(edit).isEmpty())
            missing << label;
    return MissingLinksMessage(missing, QStringLiteral(","));
}

QString ImportDataTypesFromDataset(QvTree& tree, const QvDataSet& dataSet, const QvImportLinks& links,
                                   const std::function<void()>& step) {
    // checkAll runs before segmentRoot clears the tree, so a record that stops the import leaves
    // the previous tree whole.
    checkAll(dataSet, links);
    QvTreeNode* segment =
        segmentRoot(tree, kDataTypeSegment, QStringLiteral("Uber Segment for data type definition modification"))
            .TreeNode();
    const int count = dataSet.recordCount();
    for (int record = 0; record < count;)
        record = importRun(tree, segment, dataSet, links, record, step);
    // With no records the tree is left as the bare segment and the version is empty.
    return count > 0 ? recordAt(dataSet, links, count - 1).text(QvDataTypeLinks::kVersion, false) : QString();
}

void SetDataTypeImportHeader(TMsgStats& header, const QString& source, const QString& dataSetName,
                             const QString& version, const QvTree& tree) {
    SetImportHeader(header, source, dataSetName, QStringLiteral("Import database data type definitions"), version);
    header.MsgStruct = tree.first() ? tree.first()->text() : QString();
}

QString DataTypeSaveRefusal(const QvTree& tree, const QString& version) {
    // The tree is checked before the version, so an empty tree without a version gets the import
    // message.
    if (!tree.first())
        return QStringLiteral("Must import data types first");
    if (version.isEmpty())
        return QStringLiteral("HL7 Version Required");
    return {};
}

std::vector<QvDataTypeDefinition> DataTypesFromTree(const QvTree& tree) {
    std::vector<QvDataTypeDefinition> types;
    if (!tree.first())
        return types;
    for (const QvTreeNode* node = tree.first()->firstChild(); node; node = node->nextSibling()) {
        const TMsgElement* element = TMsgElement::Of(node);
        // Nodes without an element, unnamed ones and the placeholder are left out, so the same
        // reading serves an imported "XUS" tree and a "DTLib" tree.
        if (element && !element->Name().isEmpty() && element->Name() != kDataTypeProfilePlaceholder)
            types.push_back(definitionOf(node));
    }
    return types;
}

bool SaveDataTypeFile(const QvTree& tree, const QString& path, const QString& version) {
    TDTFileID identity;  // the other lines keep a new record's defaults
    // A new ID is made on each call, so saving the same tree twice gives two different identities.
    identity.SetID(QvIds::newBracedGuidText());
    identity.SetFilePath(path);
    identity.SetVersion(version);
    return QvDataTypeLibrary::writeFile(path, DataTypesFromTree(tree), identity);
}

void BuildDataTypeProfile(QvTree& tree, TMsgStats& header, const QString& libraryPath,
                          const std::vector<const TDataTypes*>& types, const QString& version) {
    TMsgElement& root = segmentRoot(tree, kDataTypeProfileRoot, QString());
    // The placeholder is added first and every field is inserted before it (after is false), so
    // the types end up in the order given, with the placeholder last.
    TMEField* placeholder = addElement(tree, root.TreeNode(), meFld, kDataTypeProfilePlaceholder);
    placeholder->SetName(kDataTypeProfilePlaceholder);
    for (const TDataTypes* type : types) {
        QvFieldInsertion insertion;
        insertion.reference = placeholder->TreeNode();
        insertion.after = false;
        insertion.name = type->DT;
        insertion.dataType = type->DT;
        insertion.datatypeFile = libraryPath;
        insertion.length = type->MaxLength;
        insertion.noRenormalise = true;
        if (QvTreeNode* field = InsertField(insertion))
            TMsgElement::Of(field)->SetDescription(type->Name);
    }
    header.MsgStruct = kDataTypeProfileRoot;
    header.SpecName = QFileInfo(libraryPath).fileName();
    header.MsgType = QStringLiteral("DTP");
    header.EventType = QStringLiteral("DTP");
    header.Version = version;
}
