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
constexpr int kUnknownLength = 3;  // a component whose length is no number

// The linked texts of one record, each checked against what a library file can hold.
class QvRecordReader {
public:
    QvRecordReader(const QvDataSet& dataSet, const QvImportLinks& links) : dataSet_(dataSet), links_(links) {}

    QString text(int record, const QString& edit, bool trimmed = false) const {
        const QString value = LinkedText(dataSet_, record, links_, edit, trimmed);
        CheckStorableText(value, record, links_.value(edit), kLibraryFile);
        return value;
    }
    // Reads every linked text of every record, in the page's order, before the tree is touched.
    void checkAll() const {
        for (int record = 0; record < dataSet_.recordCount(); ++record)
            for (const QString& edit : QvDataTypeLinks::all())
                text(record, edit);
    }
    // The number in the edit's column; ok false when it holds none.
    int number(int record, const QString& edit, bool& ok) const { return text(record, edit, true).toInt(&ok); }

private:
    const QvDataSet& dataSet_;
    const QvImportLinks& links_;
};

// Table ids as the imports store them: none for "0", "0000" or nothing; short numeric ids padded.
QString importedTable(const QString& text) {
    if (text.isEmpty() || text == u"0" || text == u"0000")
        return {};
    return FormatTableId(text);
}

TMEField* addElement(QvTree& tree, QvTreeNode* parent, TMEType kind, const QString& text) {
    auto* element = new TMEField;
    element->SetKind(kind);
    element->SetTreeNode(tree.addChild(parent, text, element));
    return element;
}

TMEField* addField(QvTree& tree, QvTreeNode* segment, const QvRecordReader& rows, int record) {
    using namespace QvDataTypeLinks;
    const QString mnemonic = rows.text(record, kMnemonic);
    TMEField* field = addElement(tree, segment, meFld, mnemonic.toUpper());
    field->SetDataType(mnemonic.toUpper());
    field->SetName(mnemonic);
    SetOptionalityDirect(*field, meOptional);
    field->SetReference(rows.text(record, kReference));
    field->SetDescription(rows.text(record, kName));
    field->SetIsPrimitive(rows.text(record, kPrimitive, true).toUpper() == u"Y");
    field->SetDocLink(rows.text(record, kHtmlRef));
    field->SetUsageNote(rows.text(record, kUsage));
    return field;
}

void addComponent(QvTree& tree, TMEField& field, const QvRecordReader& rows, int record, int sequence) {
    using namespace QvDataTypeLinks;
    const QString name = rows.text(record, kComponentName);
    if (name.isEmpty())
        return;
    TMEField* component = addElement(tree, field.TreeNode(), meComp, name);
    component->SetName(name);
    component->SetSequence(sequence);
    component->SetIsPrimitive(true);
    SetOptionalityDirect(*component, UsageFromCode(rows.text(record, kComponentUsage, true)));
    component->SetDataType(rows.text(record, kComponentType).toUpper());
    bool ok = false;
    const int length = rows.number(record, kComponentLength, ok);
    component->SetLength(ok ? length : kUnknownLength, false);
    component->SetTable(importedTable(rows.text(record, kComponentTable, true)));
    component->SetDescription(rows.text(record, kComponentDescription));
    component->ValueSource().SetVSExampleDirect(rows.text(record, kExample));
}

// The rows from first on with first's mnemonic; returns the record after the run.
int importRun(QvTree& tree, QvTreeNode* segment, const QvRecordReader& rows, int first, int count,
              const std::function<void()>& step) {
    TMEField* field = addField(tree, segment, rows, first);
    const QString mnemonic = rows.text(first, QvDataTypeLinks::kMnemonic);
    int length = 0;
    int record = first;
    for (; record < count && rows.text(record, QvDataTypeLinks::kMnemonic) == mnemonic; ++record) {
        if (!field->IsPrimitive())
            addComponent(tree, *field, rows, record, record - first + 1);
        bool ok = false;
        const int rowLength = rows.number(record, QvDataTypeLinks::kComponentLength, ok);
        length += ok ? rowLength : 0;
        if (step)
            step();
    }
    field->SetLength(length, false);
    if (step)
        step();
    return record;
}

TMsgElement& segmentRoot(QvTree& tree, const QString& name, const QString& description) {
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
    definition.Type.DT = element.Name();
    definition.Type.Name = element.Description();
    definition.Type.Usage = element.UsageNote();
    definition.Type.Composite = node->hasChildren();
    definition.Type.DocLink = element.DocLink();
    int order = 0;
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
    QString missing;
    if (links.value(kMnemonic).isEmpty())
        missing += QStringLiteral("Data type mnemonic,");
    if (links.value(kName).isEmpty())
        missing += QStringLiteral(" Data type name,");
    if (links.value(kPrimitive).isEmpty())
        missing += QStringLiteral(" Data type Primitive (Y/N),");
    if (missing.isEmpty())
        return {};
    missing.chop(1);
    return QStringLiteral("The following attributes must be linked before importing:\r\r") + missing;
}

QString ImportDataTypesFromDataset(QvTree& tree, const QvDataSet& dataSet, const QvImportLinks& links,
                                   const std::function<void()>& step) {
    const QvRecordReader rows(dataSet, links);
    rows.checkAll();
    QvTreeNode* segment =
        segmentRoot(tree, kDataTypeSegment, QStringLiteral("Uber Segment for data type definition modification"))
            .TreeNode();
    const int count = dataSet.recordCount();
    for (int record = 0; record < count;)
        record = importRun(tree, segment, rows, record, count, step);
    return count > 0 ? rows.text(count - 1, QvDataTypeLinks::kVersion) : QString();
}

void SetDataTypeImportHeader(TMsgStats& header, const QString& source, const QString& dataSetName,
                             const QString& version, const QvTree& tree) {
    header.SpecName = source + QStringLiteral(" - ") + dataSetName;
    header.MsgType = QStringLiteral("ZZZ");
    header.EventType = QStringLiteral("ZZZ");
    header.EventDesc = QStringLiteral("Import database data type definitions");
    header.Version = version;
    header.MsgStruct = tree.first() ? tree.first()->text() : QString();
}

QString DataTypeSaveRefusal(const QvTree& tree, const QString& version) {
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
        if (element && !element->Name().isEmpty() && element->Name() != kDataTypeProfilePlaceholder)
            types.push_back(definitionOf(node));
    }
    return types;
}

bool SaveDataTypeFile(const QvTree& tree, const QString& path, const QString& version) {
    TDTFileID identity;  // the other lines keep a new record's defaults
    identity.SetID(QvIds::newBracedGuidText());
    identity.SetFilePath(path);
    identity.SetVersion(version);
    return QvDataTypeLibrary::writeFile(path, DataTypesFromTree(tree), identity);
}

void BuildDataTypeProfile(QvTree& tree, TMsgStats& header, const QString& libraryPath,
                          const std::vector<const TDataTypes*>& types, const QString& version) {
    TMsgElement& root = segmentRoot(tree, kDataTypeProfileRoot, QString());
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
