#include "engine/profile/QvEditorState.h"

#include "engine/profile/ElementChecks.h"
#include "engine/profile/QvTreeImages.h"
#include "model/element/TMEField.h"
#include "model/library/THL7Table.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

namespace {

using E = QvElementEditor;
using R = QvColourRole;

// An example that names a coding system itself is never looked up in the element's table.
const QString kCodingSystemPattern = QStringLiteral("^(HL7\\d{4}|L\\d+|99[a-zA-Z0-9]+|QZ\\d{3})$");
const QString kQip = QStringLiteral("QIP");

void shadow(QvEditorShow& show) {
    show.enabled = false;
    show.colour = R::Shadow;
}

void window(QvEditorShow& show) {
    show.enabled = true;
    show.colour = R::Window;
}

bool isRequiredOrEmpty(TMEOption usage) { return usage == meRequired || usage == meReqEmpty; }

const TMsgElement* elementAbove(const QvTreeNode* node, int levels) {
    for (int i = 0; node && i < levels; ++i)
        node = node->parent();
    return TMsgElement::Of(node);
}

// A query input value: the second component of a QIP field, or a subcomponent below one.
bool isQueryInputValue(const QvTreeNode* node, const TMsgElement& e) {
    if (e.Kind() == meComp && e.Sequence() == 2) {
        const TMsgElement* parent = elementAbove(node, 1);
        return parent && parent->DataType() == kQip;
    }
    if (e.Kind() == meSub) {
        const TMsgElement* grandparent = elementAbove(node, 2);
        return grandparent && grandparent->DataType() == kQip;
    }
    return false;
}

// The usage box's entry: the usage's name; an extension's entry by the extension's own name.
QString usageEntry(const TMsgElement& e, const QvEditorContext& context) {
    const QString name = QvUsage::name(e.Optionality());
    return context.extensionUsages.contains(name) ? GetUsageExtDescription(e) : name;
}

// The checks a change of the example runs, as far as they colour editors: the example against the
// pattern, the lengths and the code table. Display writes nothing into the element.
void showExampleChecks(QvEditorState& s, TMsgElement& e, const QString& example, const QvPatternCheck& pattern,
                       const QvEditorContext& context) {
    s[E::ebExample].colour = pattern.matches ? R::Window : R::Highlight;
    const bool tooLong = e.Length(context.autoAdjustLength) < example.size();
    s[E::ebExample].highlightFont = tooLong;
    s[E::ebLen].colour = tooLong ? R::Highlight : R::Window;
    const QString& table = s[E::ebTable].text;
    if (!table.isEmpty()) {
        QvRegex codingSystem(kCodingSystemPattern);
        const bool known = codingSystem.exactMatch(example) || FindTableElementByCode(context.tables, table, example).found;
        s[E::ebTable].highlightFont = !known;
    }
    if (example.size() < e.LengthMin(context.autoAdjustLength)) {
        s[E::ebLenMin].colour = R::Highlight;
        s[E::ebExample].highlightFont = true;
    }
}

void showValueSource(QvEditorState& s, QvTreeNode* node, TMEField& f, const QvEditorContext& context) {
    TValueSource& v = f.ValueSource();
    const QString& example = v.VSExample();
    if (!example.isEmpty()) {
        s[E::ckFV].enabled = true;
        s[E::ckFV].checked = v.VSFixedValue();
    } else if (isRequiredOrEmpty(f.Optionality())) {
        s.exampleLabelBold = true;
    }
    window(s[E::ebDLink]);
    window(s[E::ebExample]);
    s[E::ebExample].text = example;

    window(s[E::leRegex]);
    s[E::leRegex].text = v.VSRegExp();
    if (!v.VSRegExp().isEmpty()) {
        const QvPatternCheck pattern =
            QvElementChecks::checkElementPattern(v.VSRegExp(), example, context.caselessRegex);
        if (!pattern.compiles)
            s[E::leRegex].colour = R::Highlight;
        else if (!example.isEmpty() && !node->hasChildren())
            showExampleChecks(s, f, example, pattern, context);
    }
    // An example too long to keep was cut: the box says so in the highlight colour.
    s[E::ebExample].highlightFont = !v.VSOflowExample.isEmpty();

    if (!v.VSDBName.isEmpty())
        s[E::ebDLink].text = v.VSFieldAlias.isEmpty() ? v.VSFieldName : v.VSFieldAlias;
    else if (v.VSType == vsConstant)
        s[E::ebDLink].text = v.VSFieldName;

    // A link points into the data-link window's data-source tree; an index past its end is dropped.
    // Without that tree loaded the links are only carried: the index is kept, or the next save
    // would lose it.
    const int link = v.VSLinkIndex();
    s.linkIndex = link;
    if (link > 0 && context.dataTreeNodes) {
        if (link < *context.dataTreeNodes)
            s.dataNodeToSelect = link;
        else
            s.linkIndex = -1;
    }
}

}  // namespace

QString QvEditorStates::noteLines(const QString& commaText) {
    return commaText.isEmpty() ? QString() : QvText::fromCommaText(commaText).join(u'\n');
}

QvEditorState QvEditorStates::computeEditorState(QvTreeNode* node, const QvEditorContext& context) {
    QvEditorState s;
    TMsgElement* e = TMsgElement::Of(node);
    if (!e || context.batchMode)
        return s;
    s.fills = true;
    const TMEType kind = e->Kind();
    const TMEOption usage = e->Optionality();
    auto* field = dynamic_cast<TMEField*>(e);
    s.stateImage = e->IsRep() ? QvTreeImages::kRepetitionStateImage : -1;

    // The kind box only shows the kind; the root's display leaves it disabled for every element.
    s[E::cbET].enabled = false;
    if (node->absoluteIndex() == 0) {
        s[E::ckFV].enabled = false;
        s[E::ebItem].enabled = false;
    }
    shadow(s[E::leRegex]);
    s[E::ebName].text = e->Name();
    s[E::ebDesc].text = e->Description();
    s.hl7LookupEnabled = kind <= meFld && context.hl7FolderKnown;

    for (E box : {E::seQuant, E::seQuantMin}) {
        if (e->Repeatable() || context.ignoreCardinalityRules)
            window(s[box]);
        else
            shadow(s[box]);
    }
    if (kind != meMsg)
        s[E::cbET].text = e->GetKindText();

    shadow(s[E::ebDLink]);
    shadow(s[E::ebExample]);
    shadow(s[E::memPred]);
    shadow(s[E::ebItem]);
    s[E::memImp].text = QvEditorStates::noteLines(e->UsageNote());
    s[E::memHL7].text = QvEditorStates::noteLines(e->HL7Usage());
    s[E::ebRef].text = e->Reference();
    if (kind == meFld) {
        window(s[E::ebItem]);
        s[E::ebItem].text = e->ItemNo();
    }
    s[E::ckRep].enabled = kind != meComp && kind != meSub && usage != meNotUsed;
    s.addQipEnabled = isQueryInputValue(node, *e);
    s[E::ckFV].enabled = false;
    s[E::ckFV].checked = false;

    // The message root shows no kind and, like the data elements, its data type and lengths.
    const bool dataKind = kind == meMsg || kind >= meFld;
    if (dataKind) {
        for (E box : {E::cbDT, E::ebLen, E::ebLenMin, E::ebTable})
            window(s[box]);
    } else {
        for (E box : {E::cbDT, E::ebLen, E::ebLenMin, E::ebTable})
            shadow(s[box]);
        s[E::ebLen].text = QStringLiteral("0");
        s[E::ebLenMin].text = QStringLiteral("0");
    }

    s[E::cbOT].text = usageEntry(*e, context);
    s[E::ckRep].checked = e->Repeatable();
    s[E::seQuant].value = e->Quantity();
    s[E::seQuantMin].value = e->QuantityMin();
    s[E::sePos].value = e->Sequence();
    s[E::ckUse].checked = e->InUse();
    s[E::ckUse].enabled = usage == meOptional || QvUsage::isConditional(usage);
    s[E::ckPrim].checked = e->IsPrimitive();
    if (dataKind) {
        s[E::cbDT].text = e->DataType();
        s[E::ebLen].text = QString::number(e->Length(context.autoAdjustLength));
        s[E::ebLenMin].text = QString::number(e->LengthMin(context.autoAdjustLength));
        s[E::ebTable].text = e->Table();
    }
    if (QvUsage::isConditional(usage)) {
        window(s[E::memPred]);
        s[E::memPred].text = QvEditorStates::noteLines(e->Predicate());
    }
    if (field)
        s.linkIndex = field->ValueSource().VSLinkIndex();
    if (e->IsPrimitive() && field)
        showValueSource(s, node, *field, context);

    // A repetition takes its cardinality and data type from its principal element.
    if (e->IsRep()) {
        shadow(s[E::cbDT]);
        for (E box : {E::seQuant, E::seQuantMin}) {
            s[box].value = 1;
            s[box].enabled = false;
        }
        s[E::ckRep].checked = false;
        s[E::ckRep].enabled = false;
    }

    s.dataLinkBoxText = e->IsPrimitive() ? node->text() : QString();
    s.compareAttributes = context.comparisonMode;
    if (!s[E::ebTable].text.isEmpty())
        s.tableFlag = QvElementChecks::checkElementTable(s[E::ebTable].text, usage, context.tables,
                                                         [&] { return context.localTables && context.localTables(); });
    return s;
}
