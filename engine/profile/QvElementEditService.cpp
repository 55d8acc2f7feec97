/*
 * Applies a change made in one element editor to the element behind a tree node and reports, in a
 * QvEditResult, what the window has to redraw. Each change method finds the element and returns an
 * empty result when the node has none; otherwise it writes through the element's setters and fills
 * hints keyed by editor. The example, minimum-length and fixed-value checks live in private
 * helpers that chain: a table change runs the example check, which redoes the fixed value and then
 * the minimum length, and a compiling pattern change runs the example check too. Segment and group
 * changes rewrite the node text and then the structure text, sometimes after a segment-group
 * consolidation that may remove the node. The settings in s_ are read throughout; only
 * toggleCaselessRegex changes one.
 */
#include "engine/profile/QvElementEditService.h"

#include "engine/profile/ElementChecks.h"
#include "engine/profile/EngineHelpers.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/TMEField.h"
#include "model/library/THL7Table.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using E = QvElementEditor;

// A number typed into a box; fallback when the text is none.
int boxNumber(const QString& text, int fallback) {
    // Surrounding blanks are trimmed first, so " 7 " gives 7; empty or non-numeric text such as
    // "12a" makes toInt fail and yields the fallback.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// Removes only the first occurrence of c, so "[[MSH" becomes "[MSH"; text without c comes back
// unchanged.
QString withoutFirst(QString text, QChar c) {
    const qsizetype at = text.indexOf(c);
    if (at >= 0)
        text.remove(at, 1);
    return text;
}

// The example names a coding system of its own: no table lookup.
bool namesCodingSystem(const QString& example) {
    // The same pattern as kCodingSystemPattern in the editor display, so change and display skip
    // the table lookup for the same examples; the function-local static compiles it once.
    static const QRegularExpression pattern(QStringLiteral("^(HL7\\d{4}|L\\d+|99[a-zA-Z0-9]+|QZ\\d{3})$"));
    return pattern.match(example).hasMatch();
}

}  // namespace

// Starts from the tree's first node, not from node, so the structure text covers the whole tree;
// node only leads to its tree.
void QvElementEditService::rebuildStructure(QvEditResult& r, QvTreeNode* node) {
    r.structureRebuilt = true;
    r.structureText = StructureTextFromTree(node->tree()->first());
}

QvEditResult QvElementEditService::changeName(QvTreeNode* node, const QString& text) {
    QvEditResult r;
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return r;
    const QString name = text.trimmed();
    // A group's node text holds only its bracket marks (see changeUsage and changeRepeatable), so
    // a group is never renamed in the tree and only its element name is compared.
    r.modified = name != e->Name() || (e->Kind() != meGrp && node->text() != name);
    e->SetName(name);
    if (e->Kind() != meGrp)
        node->setText(name);
    return r;
}

QvEditResult QvElementEditService::changeUsage(QvTreeNode* node, const QvUsageEntry& entry,
                                               const QvEditorTexts& editors) {
    QvEditResult r;
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return r;
    // The unknown usage is refused in an extended profile before anything changes; showDetails
    // lets the window refill the usage box from the unchanged element.
    if (s_.conformance == mcExt && entry.text == QvUsage::name(meUnknown)) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Cannot assign optionality ") + u'"' + entry.text + u'"' +
                                          QStringLiteral(" in an extended profile"));
        r.refused = true;
        r.showDetails = true;
        return r;
    }
    // Choosing the current usage again is no change, except the unknown usage, which always passes
    // on to the extension check.
    if (entry.usage == e->Optionality() && entry.usage != meUnknown)
        return r;
    // An extension is stored below as "code=text", so its first section is the code; picking an
    // entry with that code again changes nothing.
    if (e->UsageExtension().section(u'=', 0, 0) == entry.code)
        return r;

    e->SetOptionality(entry.usage);
    if (entry.extension)
        e->SetUsageExtension(entry.code + u'=' + entry.text);
    RecountTreeLinks(*e);
    r.modified = true;
    // A conditional usage opens the predicate memo; any other usage clears the memo's text in the
    // hint only, not the element's predicate.
    QvEditorHint& pred = r.hint(E::memPred);
    if (QvUsage::isConditional(e->Optionality())) {
        pred.enabled = true;
        pred.colour = QvColourRole::Window;
    } else {
        pred.text = QString();
    }

    if (e->Kind() == meSeg) {
        // A segment is bracketed when optional, or when required-or-empty under strict
        // conformance; an optional "PID" becomes "[PID", and a usage that needs no bracket drops
        // the first '['.
        const bool bracketed = e->Optionality() == meOptional || (e->Optionality() == meReqEmpty && s_.conformance == mcStrict);
        QString text = node->text();
        if (bracketed && !text.contains(u'['))
            text.prepend(u'[');
        else if (!bracketed)
            text = withoutFirst(text, u'[');
        node->setText(text);
        rebuildStructure(r, node);
    } else if (e->Kind() == meGrp) {
        // A group's node text is only its opening marks: "{" when required, "{[" when the repeat
        // box is checked, else "[".
        node->setText(e->Optionality() == meRequired ? QStringLiteral("{")
                      : editors.ckRep                ? QStringLiteral("{[")
                                                     : QStringLiteral("["));
        // ConsolidateSegGroups may delete this node; the QvNodeRef tells afterwards whether it
        // still exists, and the structure and description are only touched when it does.
        const QvNodeRef kept(node);
        if (s_.autoSGConsol)
            ConsolidateSegGroups(*node->tree());
        if (kept.get()) {
            rebuildStructure(r, node);
            e->SetDescription(e->GetNamePath());
        }
    }
    r.showDetails = true;
    return r;
}

QvEditResult QvElementEditService::changeQuantity(QvTreeNode* node, int value) {
    QvEditResult r;
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return r;
    const int before = e->Quantity();
    e->SetQuantity(std::max(value, 0));
    // Compares the getter after the set, so only a real change is reported, whatever the setter
    // made of the value.
    r.modified = e->Quantity() != before;
    r.showDetails = true;
    return r;
}

QvEditResult QvElementEditService::changeQuantityMin(QvTreeNode* node, int value) {
    QvEditResult r;
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return r;
    const int before = e->QuantityMin();
    e->SetQuantityMin(std::max(value, 0));
    r.modified = e->QuantityMin() != before;
    r.showDetails = true;
    return r;
}

std::optional<QString> QvElementEditService::overflowExample(const QvTreeNode* node) {
    const auto* field = dynamic_cast<const TMEField*>(TMsgElement::Of(node));
    if (!field || !field->IsPrimitive())
        return std::nullopt;
    const QString& overflow = field->ValueSource().VSOflowExample;
    if (overflow.isEmpty() || overflow == field->ValueSource().VSExample())
        return std::nullopt;
    return overflow;
}

QvEditResult QvElementEditService::changeRepeatable(QvTreeNode* node, bool checked) {
    QvEditResult r;
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return r;
    e->SetRepeatable(checked);
    r.modified = true;
    for (const E box : {E::seQuant, E::seQuantMin}) {
        QvEditorHint& h = r.hint(box);
        // The cardinality boxes stay editable while the element ignores the cardinality rules,
        // whatever the check box says.
        const bool open = e->IgnoreCardinalityRules() || checked;
        h.enabled = open;
        h.colour = open ? QvColourRole::Window : QvColourRole::Shadow;
    }
    // Under the rules a repeatable segment gets one leading '{'; a non-repeatable element falls
    // back to quantity 1 when in use, else 0, and a segment loses its first '{'.
    if (!e->IgnoreCardinalityRules()) {
        if (checked) {
            if (e->Kind() == meSeg && !node->text().contains(u'{'))
                node->setText(u'{' + node->text());
        } else {
            e->SetQuantity(e->InUse() ? 1 : 0);
            r.hint(E::seQuant).text = QString::number(e->InUse() ? 1 : 0);
            if (e->Kind() == meSeg)
                node->setText(withoutFirst(node->text(), u'{'));
        }
    }
    const QvNodeRef kept(node);
    if (e->Kind() == meGrp) {
        // Unchecking a group makes a required group optional with text "["; checking turns only an
        // optional group into "{[" and leaves other texts as they are.
        if (!checked) {
            if (e->Optionality() == meRequired)
                e->SetOptionality(meOptional);
            node->setText(QStringLiteral("["));
        } else if (e->Optionality() == meOptional) {
            node->setText(QStringLiteral("{["));
        }
        if (s_.autoSGConsol)
            ConsolidateSegGroups(*node->tree());
        if (kept.get())
            e->SetDescription(e->GetNamePath());
    }
    // The structure is rebuilt only for kinds up to segment and only while the node survived
    // consolidation.
    if (kept.get() && e->Kind() <= meSeg)
        rebuildStructure(r, node);
    r.showDetails = !s_.batchMode;
    return r;
}

QvEditResult QvElementEditService::changeLength(QvTreeNode* node, const QvEditorTexts& editors) {
    QvEditResult r;
    TMsgElement* e = TMsgElement::Of(node);
    if (!e || s_.batchMode)
        return r;
    QString text = editors.ebLen;
    // An empty box counts as 0 and is written back into the box; non-numeric text falls back to 3.
    if (text.isEmpty()) {
        text = QStringLiteral("0");
        r.hint(E::ebLen).text = text;
    }
    e->SetLength(boxNumber(text, 3));
    r.modified = true;
    // Refilled from the element after the new length is set, so the box shows the minimum the
    // element holds with it.
    r.hint(E::ebLenMin).text = QString::number(e->LengthMin());
    // Length 5 with a 7-character example turns the length box to the highlight colour and the
    // example text too.
    const bool over = e->Length() < editors.ebExample.size();
    r.hint(E::ebLen).colour = over ? QvColourRole::Highlight : QvColourRole::Window;
    r.hint(E::ebExample).highlightFont = over;
    return r;
}

void QvElementEditService::lengthMinInto(QvEditResult& r, TMsgElement& e, const QvEditorTexts& editors) {
    QString text = editors.ebLenMin;
    if (text.isEmpty()) {
        // An empty minimum box defaults to 0 for a zero or negative length or a not-supported
        // usage, else 1, and the default is written back.
        text = e.Length() <= 0 || QvUsage::isNotSupported(e.Optionality()) ? QStringLiteral("0") : QStringLiteral("1");
        r.hint(E::ebLenMin).text = text;
    }
    const int minimum = boxNumber(text, 1);
    // A minimum above the length, say 6 against length 4, is refused with a beep and the box reset
    // to the stored minimum; nothing is modified.
    if (minimum > e.Length()) {
        QvPrompter::current().beep();
        r.refused = true;
        r.hint(E::ebLenMin).text = QString::number(e.LengthMin());
        return;
    }
    e.SetLengthMin(minimum);
    r.modified = true;
    // The example is held against the minimum only for a required element or a non-empty example:
    // minimum 3 with example "AB" highlights both boxes.
    const bool checked = e.Optionality() == meRequired || !editors.ebExample.isEmpty();
    const bool short_ = checked && editors.ebExample.size() < e.LengthMin();
    r.hint(E::ebLenMin).colour = short_ ? QvColourRole::Highlight : QvColourRole::Window;
    if (short_)
        r.hint(E::ebExample).highlightFont = true;
}

QvEditResult QvElementEditService::changeLengthMin(QvTreeNode* node, const QvEditorTexts& editors) {
    QvEditResult r;
    TMsgElement* e = TMsgElement::Of(node);
    if (!e || s_.batchMode)
        return r;
    lengthMinInto(r, *e, editors);
    return r;
}

QvEditResult QvElementEditService::changeTable(QvTreeNode* node, const QvEditorTexts& editors) {
    QvEditResult r;
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return r;
    // The trimmed name is stored; with automatic table assignment it is also handed to
    // PropagateTableToLeaf for the node.
    e->SetTable(editors.ebTable.trimmed());
    r.modified = true;
    if (s_.autoTableAssign)
        PropagateTableToLeaf(e->Table(), node);
    r.tableFlag = QvElementChecks::checkElementTable(e->Table(), e->Optionality(), s_.tables, s_.localTables);
    // With a table set, the example is checked again against it, which also reruns the fixed-value
    // and minimum checks.
    if (!e->Table().isEmpty())
        exampleInto(r, node, editors);
    return r;
}

void QvElementEditService::fixedValueInto(QvEditResult& r, TMsgElement& e, bool checked) {
    auto* field = dynamic_cast<TMEField*>(&e);
    if (!field)
        return;
    TValueSource& vs = field->ValueSource();
    // A fixed value needs a required element with an example; otherwise the box is disabled and
    // unchecked and the value source drops its constant.
    const bool allowed = !vs.VSExample().isEmpty() && e.Optionality() == meRequired;
    QvEditorHint& box = r.hint(E::ckFV);
    box.enabled = allowed;
    const bool fixed = allowed && checked;
    if (!allowed)
        box.checked = false;
    const bool before = vs.VSFixedValue();
    const QString constantBefore = vs.VSConstantValue;
    vs.VSDataSetType = fixed ? vsDSTConstant : vsDSTNone;
    vs.VSConstantValue = fixed ? vs.VSExample() : QString();
    vs.SetVSFixedValue(fixed);
    // Modified only when the flag or the constant actually changes, so a rerun from exampleInto
    // with equal values reports nothing.
    if (before != fixed || constantBefore != vs.VSConstantValue)
        r.modified = true;
}

QvEditResult QvElementEditService::changeFixedValue(QvTreeNode* node, const QvEditorTexts& editors) {
    QvEditResult r;
    if (TMsgElement* e = TMsgElement::Of(node))
        fixedValueInto(r, *e, editors.ckFV);
    return r;
}

void QvElementEditService::exampleInto(QvEditResult& r, QvTreeNode* node, QvEditorTexts editors) {
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(node));
    // Only a field node without children carries an example; anything else returns with no hints.
    if (!field || node->hasChildren())
        return;
    TValueSource& vs = field->ValueSource();
    const QString& text = editors.ebExample;
    // While an overflow example is stored the box text is not written into the value source.
    if (vs.VSOflowExample.isEmpty() && vs.VSExample() != text) {
        vs.SetVSExample(text);
        r.modified = true;
    }
    fixedValueInto(r, *field, editors.ckFV);
    QvEditorHint& example = r.hint(E::ebExample);
    example.colour = QvColourRole::Window;
    // The pattern is matched against the stored example, which can differ from the box text while
    // an overflow example is held; a pattern that fails to compile leaves the window colour.
    if (!vs.VSRegExp().isEmpty() && !text.isEmpty()) {
        const QvPatternCheck check =
            QvElementChecks::checkElementPattern(vs.VSRegExp(), vs.VSExample(), s_.caselessRegex);
        if (check.compiles && !check.matches)
            example.colour = QvColourRole::Highlight;
    }
    const bool over = field->Length() < text.size();
    // In batch mode an over-long example stops here, before the length, table, label and minimum
    // hints.
    if (over && s_.batchMode)
        return;
    example.highlightFont = over;
    r.hint(E::ebLen).colour = over ? QvColourRole::Highlight : QvColourRole::Window;
    if (!editors.ebTable.isEmpty()) {
        bool unknown = false;
        // Empty examples and examples naming a coding system are never marked unknown in the
        // table.
        if (!text.isEmpty() && !namesCodingSystem(text))
            unknown = !FindTableElementByCode(s_.tables, editors.ebTable.trimmed(), text).found;
        r.hint(E::ebTable).highlightFont = unknown;
    }
    const TMEOption usage = field->Optionality();
    r.exampleLabelBold = text.isEmpty() && (usage == meRequired || usage == meReqEmpty);
    const std::optional<bool> lengthFont = example.highlightFont;
    lengthMinInto(r, *field, editors);
    // The minimum's check only adds its colour; a long example keeps the font the maximum gave it.
    if (lengthFont.value_or(false))
        example.highlightFont = true;
}

QvEditResult QvElementEditService::changeExample(QvTreeNode* node, const QvEditorTexts& editors) {
    QvEditResult r;
    exampleInto(r, node, editors);
    return r;
}

QvEditResult QvElementEditService::changePattern(QvTreeNode* node, const QString& pattern,
                                                 const QvEditorTexts& editors) {
    QvEditResult r;
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(node));
    if (!field || s_.batchMode)
        return r;
    const QString before = field->ValueSource().VSRegExp();
    field->ValueSource().SetVSRegExp(pattern);
    r.modified = before != field->ValueSource().VSRegExp();
    const QvPatternCheck check =
        QvElementChecks::checkElementPattern(field->ValueSource().VSRegExp(), QString(), s_.caselessRegex);
    r.hint(E::leRegex).colour = check.compiles ? QvColourRole::Window : QvColourRole::Highlight;
    // With a compiling pattern and an example in the box, the whole example check runs again with
    // the new pattern.
    if (check.compiles && !editors.ebExample.isEmpty()) {
        const bool modified = r.modified;
        exampleInto(r, node, editors);
        r.modified = r.modified || modified;
    }
    return r;
}

QvEditResult QvElementEditService::toggleCaselessRegex(TMsgStats& header, QvTreeNode* node, const QString& pattern,
                                                       const QvEditorTexts& editors) {
    // Header and service copy flip together so the rerun of changePattern uses the new option; the
    // toggle counts as a modification even when the pattern is unchanged.
    header.CaselessRegex = !header.CaselessRegex;
    s_.caselessRegex = header.CaselessRegex;
    QvEditResult r = changePattern(node, pattern, editors);
    r.modified = true;
    return r;
}

QString QvElementEditService::dataTypeHint(const QString& boxText, const QString& name, bool composite) {
    // "ST", "String Data", false gives "ST - String Data ( simple)".
    return boxText + QStringLiteral(" - ") + name + QStringLiteral(" (") +
           (composite ? QStringLiteral(" complex") : QStringLiteral(" simple")) + u')';
}

bool QvElementEdit::switchCardinalityRules(TMsgStats& header, bool ignoring, bool editorsFilling) {
    // Suspending the rules needs a Yes; on No neither header nor working flag changes and false is
    // returned.
    if (!ignoring) {
        if (!QvPrompter::current().askYesNo(QStringLiteral(
                "This action will allow you to enter inconsistent cardinality values. Continue?")))
            return false;
        header.SetIgnoreCardinalityRules(true);
        return true;
    }
    // Applying the rules again always returns false, but clears the header's flag only while the
    // editors are being filled.
    if (editorsFilling)
        header.SetIgnoreCardinalityRules(false);
    return false;
}

QString QvElementEdit::cardinalityRulesCaption(bool ignoring) {
    return ignoring ? QStringLiteral("Apply Cardinality Rules") : QStringLiteral("Ignore Cardinality Rules");
}
