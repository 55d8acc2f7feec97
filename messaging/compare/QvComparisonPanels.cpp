/*
 * Decides, with no window involved, what comparison mode shows. It compares one element's
 * attributes with its paired comparison element (reached through ComparisonNode()) to fill the
 * hover panels and the editor colouring. It also looks up header fields by editor name and builds
 * the fixed status panel texts. Every function returns a plain value for the window to paint.
 */
#include "messaging/compare/QvComparisonPanels.h"

#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"

namespace {

QString boolText(bool v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// The value an attribute number shows for an element; nullopt for a number without one.
std::optional<QString> attributeText(int no, const TMsgElement& e) {
    switch (no) {
    case caName: return e.Name();
    case caKind: return QvElement::typeText(e.Kind());
    case caUsage: return QvUsage::name(e.Optionality());
    case caRepeatable: return boolText(e.Repeatable());
    case caQuantity: return QString::number(e.Quantity());
    case caSequence: return QString::number(e.Sequence());
    case caItemNo: return e.ItemNo();
    case caDataType: return e.DataType();
    case caLength: return QString::number(e.Length());
    case caTable: return e.Table();
    case caDataLink: return boolText(e.Linked());
    case caQuantityMin: return QString::number(e.QuantityMin());
    case caDescription: return e.Description();
    default: return std::nullopt;
    }
}

// Every marked editor also raises the verdict to DIFFERENT. An element with no marks therefore
// keeps an empty verdict unless a caller sets one.
void mark(QvEditorMarks& marks, int no) {
    marks.different[std::size_t(no)] = true;
    marks.verdict = kVerdictDifferent;
    marks.verdictRaised = true;
}

// Only fields, components and subcomponents get the table and data type check in the non-primitive
// branch of editorMarks.
bool isBelowSegment(const TMsgElement& e) { return e.Kind() == meFld || e.Kind() == meComp || e.Kind() == meSub; }

}  // namespace

QvDifferencePanels QvComparisonPanels::elementDifference(int no, const TMsgElement& element) {
    QvDifferencePanels panels;
    const TMsgElement* other = TMsgElement::Of(element.ComparisonNode());
    if (!other) {
        panels.verdict = kVerdictNotPresent;
        panels.verdictRaised = true;
        return panels;
    }
    const std::optional<QString> own = attributeText(no, element);
    const std::optional<QString> theirs = attributeText(no, *other);
    // own and theirs come from the same attribute number, so theirs has a value whenever own does.
    if (!own || *own == *theirs)
        return panels;
    panels.verdict = kVerdictDifferent;
    panels.verdictRaised = true;
    // The "Value" label is left out when the comparison value is empty, while the empty value is
    // still shown raised.
    if (!theirs->isEmpty())
        panels.label = QStringLiteral("Value");
    panels.value = *theirs;
    panels.valueRaised = true;
    return panels;
}

QvEditorMarks QvComparisonPanels::editorMarks(const TMsgElement& e, bool autoCompare) {
    QvEditorMarks marks;
    const TMsgElement* o = TMsgElement::Of(e.ComparisonNode());
    // With auto compare off, only the name editor is judged, and a matching name sets "Same"
    // explicitly.
    if (!autoCompare) {
        if (!o || o->Name() != e.Name())
            mark(marks, caName);
        else
            marks.verdict = kVerdictSame;
        return marks;
    }
    if (!o) {
        // With no paired element, all 13 listed editors are marked, from 0 through 12.
        for (int no = 0; no < kCompareEditorCount; ++no)
            mark(marks, no);
        return marks;
    }
    const auto test = [&marks](bool differs, int no) {
        if (differs)
            mark(marks, no);
    };
    test(e.Name() != o->Name(), caName);
    test(e.ItemNo() != o->ItemNo(), caItemNo);
    test(e.Optionality() != o->Optionality(), caUsage);
    test(e.Repeatable() != o->Repeatable(), caRepeatable);
    test(e.Quantity() != o->Quantity(), caQuantity);
    test(e.QuantityMin() != o->QuantityMin(), caQuantityMin);
    // A primitive element paired with a non-primitive one is marked here, before the type-specific
    // checks below.
    test(e.IsPrimitive() != o->IsPrimitive(), caDataType);
    test(e.Sequence() != o->Sequence(), caSequence);
    if (e.IsPrimitive() && o->IsPrimitive()) {
        test(e.DataType() != o->DataType(), caDataType);
        test(e.Length() != o->Length(), caLength);
        test(e.Sequence() != o->Sequence(), caSequence);
    } else if (e.IsPrimitive()) {
        mark(marks, caDataType);
        mark(marks, caLength);
        mark(marks, caInUse);
    } else if (isBelowSegment(e)) {
        // A table difference takes precedence; the data type is compared only when the tables
        // match.
        if (e.Table() != o->Table())
            mark(marks, caTable);
        else
            test(e.DataType() != o->DataType(), caDataType);
    }
    return marks;
}

QvDifferencePanels QvComparisonPanels::headerDifference(bool same, const QString& comparisonValue) {
    QvDifferencePanels panels;
    if (same) {
        panels.verdict = kVerdictSame;
        return panels;
    }
    panels.verdict = kVerdictDifferent;
    panels.verdictRaised = true;
    if (!comparisonValue.isEmpty())
        panels.label = QStringLiteral("Value");
    panels.value = comparisonValue;
    panels.valueRaised = true;
    return panels;
}

std::optional<QString> QvComparisonPanels::headerValue(const TMsgStats& h, const QString& editorName) {
    // A table of pointers to members maps each editor name to a TMsgStats field. It includes
    // ebSver, which headerEditorNames leaves out, so hovering ebSver still finds its value.
    const struct {
        const char* editor;
        const QString TMsgStats::*field;
    } fields[] = {
        {"ebSpecname", &TMsgStats::SpecName}, {"ebMT", &TMsgStats::MsgType},      {"ebET", &TMsgStats::EventType},
        {"ebOC", &TMsgStats::OrderControl},   {"ebOrg", &TMsgStats::OrgName},     {"ebEDesc", &TMsgStats::EventDesc},
        {"ebVer", &TMsgStats::Version},       {"ebStruct", &TMsgStats::MsgStruct}, {"ebStatus", &TMsgStats::Status},
        {"ebSver", &TMsgStats::SpecVersion},
    };
    for (const auto& f : fields)
        if (editorName == QLatin1String(f.editor))
            return h.*(f.field);
    return std::nullopt;
}

const QStringList& QvComparisonPanels::headerEditorNames() {
    static const QStringList names{"ebSpecname", "ebMT", "ebET", "ebOC", "ebOrg",
                                   "ebEDesc", "ebVer", "ebStruct", "ebStatus"};
    return names;
}

QString QvComparisonPanels::queryStatusName(int ordinal) {
    static const QStringList names = {QStringLiteral("Event"), QStringLiteral("Query"), QStringLiteral("Response"),
                                      QStringLiteral("Non Query")};
    // QStringList::value returns an empty string for an out-of-range ordinal, such as 4 or -1.
    return names.value(ordinal);
}

bool QvComparisonPanels::queryBoxAgrees(bool checked, const TMsgStats& comparison) {
    // Worked example: the box checked while the comparison status is mQNon gives false; unchecked
    // with the same status gives true.
    return checked == (comparison.QueryStatus != mQNon);
}

QString QvComparisonPanels::specPanelText(const TMsgStats& comparison) {
    QString title;
    comparison.GetMessageTitle(title);
    return QStringLiteral("Spec: ") + comparison.SpecName + u'-' + title;
}

QString QvComparisonPanels::reconcilingPanelText(const TMsgStats& comparison, const TMsgStats& current) {
    QString title;
    current.GetMessageTitle(title);
    return QStringLiteral("Reconciling ") + comparison.SpecName + QStringLiteral(" to ") + current.SpecName + u'-' +
           title;
}

QString QvComparisonPanels::differenceListRefusal(const QStringList& settingsAttributes, const TMsgElement& element) {
    // An empty settings list is reported before the element's own difference list is looked at.
    if (settingsAttributes.isEmpty())
        return kNoAttributesSelected;
    if (element.DifferenceList().isEmpty())
        return kNoDifferencesDetected;
    return {};
}
