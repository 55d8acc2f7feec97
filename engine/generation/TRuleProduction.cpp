/*
 * Writes ER7 text from a profile tree and holds the base behaviour every production shares:
 * occurrence marks, leaf values per condition, and a throw for any extension point a subclass does
 * not override. TRuleER7::ProduceWithCondition loads the profile's delimiters and copies them into
 * the separator fields. ProduceNode then walks groups and segments, writing one Output line per
 * segment. ProduceFieldText recurses down the levels and along the siblings, returning the text of
 * a node together with everything after it. ExpandedMsg and the tree's empty-repetition setting
 * decide there whether empty positions keep their separators.
 */
#include "engine/generation/TRuleProduction.h"

#include "model/element/ElementPaths.h"
#include "model/text/QvDelimiterSet.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/element/QvTreeSettings.h"
#include "platform/QvError.h"
#include "platform/QvTree.h"

namespace {

// SeparatorBefore returns this marker in place of a delimiter when the sibling's kind ranks above
// meSub.
const QString kInvalidSubSubComponent = QStringLiteral("_<invalid sub-sub component>_");

// ER7 levels run 1 field, 2 component, 3 subcomponent, 4 repetition, 5 escape; below level 5
// the walk starts again at the component level.
int nextLevel(int level) { return level + 1 > 5 ? 2 : level + 1; }

// A null element does not count as beyond, so a node without an element keeps its separator.
bool beyondSubcomponent(const TMsgElement* e) { return e && e->Kind() > meSub; }

}  // namespace

bool QvProduction::isHeaderSegmentText(const QString& text) {
    return text == u"MSH" || text == u"BHS" || text == u"FHS";
}

// ---- TRuleProduction ---------------------------------------------------------------------------

void TRuleProduction::notImplemented(const char* operation) const {
    // className is virtual, so the message names the class actually driven: a TRuleDTDHL7 driven
    // through ProduceTree reports "TRuleDTDHL7 does not implement ProduceTree".
    throw QvError(className() + QStringLiteral(" does not implement ") + QString::fromLatin1(operation));
}

bool TRuleProduction::reviewing() const { return Header && Header->Reviewing; }

QString TRuleProduction::GetOccurrenceMark(QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    // A node without an element gets no mark, the same as a required single element.
    if (!e)
        return {};
    const bool required = RequiresValue(*e);
    if (e->Repeatable())
        return required ? QStringLiteral("+") : QStringLiteral("*");
    return required ? QString() : QStringLiteral("?");
}

void TRuleProduction::ProduceTree(const QvTree&, QString&) { notImplemented("ProduceTree"); }
void TRuleProduction::ProduceNode(QvTreeNode*) { notImplemented("ProduceNode"); }
void TRuleProduction::ProduceFieldText(QvTreeNode*, int, QString&) { notImplemented("ProduceFieldText"); }
void TRuleProduction::ProduceWithCondition(const QvTree&, TMgCondition, QString&) {
    notImplemented("ProduceWithCondition");
}

void TRuleProduction::GetLeafValue(const TMEField& field, TMgCondition condition, QString& result) {
    MsgGenerateCondition = condition;
    switch (condition) {
    case mgTest:
    case mgConsistency:
        result = field.ValueSource().VSExample();
        break;
    case mgVerify:
        // E.g. data type ST gives "(((ST)))".
        result = QStringLiteral("(((") + field.DataType() + QStringLiteral(")))");
        break;
    case mgRun:
        result = field.Value();
        break;
    case mgMiGen:
        result.clear();
        break;
    }
}

// ---- TRuleER7 ----------------------------------------------------------------------------------

TRuleER7::TRuleER7() { copyDelimiters(); }

// A snapshot of the thread's current delimiters; SeparatorBefore reads CurrentDelimiters()
// directly, so the two agree only while no other profile has been loaded since.
void TRuleER7::copyDelimiters() {
    const QvDelimiterSet& d = CurrentDelimiters();
    FieldSep = d.fieldSep;
    CompSep = d.componentSep;
    SubCompSep = d.subcomponentSep;
    RepeatSep = d.repetitionSep;
    SegTerm = d.segmentTerminator;
    EscapeChr = d.escapeChar;
}

bool TRuleER7::emptyRepetitionsAllowed(const QvTreeNode* node) {
    return QvTreeSettings::allowEmptyRepetitions(*node->tree());
}

void TRuleER7::ProduceWithCondition(const QvTree& tree, TMgCondition condition, QString& result) {
    MsgGenerateCondition = condition;
    LoadDelimitersFromProfile(tree);
    // This must follow the load, or FieldSep and RepeatSep would keep the previous profile's
    // separators while SeparatorBefore already uses the new ones.
    copyDelimiters();
    ProduceTree(tree, result);
}

void TRuleER7::ProduceTree(const QvTree& tree, QString& result) {
    // result is cleared and stays empty; the lines are appended to Output, which is not cleared
    // first.
    result.clear();
    ProduceNode(tree.first());
}

void TRuleER7::ProduceNode(QvTreeNode* node) {
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e || e->Optionality() == meNotUsed)
            continue;  // a not-supported segment or group leaves no line, its children neither
        if (e->Kind() == meGrp) {
            ProduceNode(node->firstChild());
            continue;
        }
        QString fields;
        ProduceFieldText(node->firstChild(), 1, fields);
        // The FieldSep after the name doubles as field 1 of MSH, BHS and FHS, which
        // ProduceFieldText skips; e.g. "PID" and fields "1||X" give "PID|1||X".
        Output.append(e->Name() + FieldSep + fields);
    }
}

QString TRuleER7::SeparatorBefore(QvTreeNode* sibling, int level) const {
    const TMsgElement* e = TMsgElement::Of(sibling);
    if (beyondSubcomponent(e))
        return kInvalidSubSubComponent;
    if (e && e->IsRep())
        return CurrentDelimiters().repetitionSep;
    return CurrentDelimiters().at(level);
}

QString TRuleER7::LeafText(QvTreeNode* node) {
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(node));
    if (!field)
        return {};
    if (field->BranchIsNS() && !reviewing())
        return {};
    QString text = field->ValueSource().GetEffectiveExample();
    if (reviewing() && field->Optionality() == meNotUsed)
        text.clear();
    // A generated message writes the values given to the leaves, escaped as examples are: a code
    // text such as "L&I" must not read as two subcomponents.
    if (MsgGenerateCondition == mgMiGen)
        text = field->RepositoryValue == QChar(kNoValueChar) ? QString() : field->RepositoryValue;
    // The delimiters themselves, composite texts of the old CM type and a message written back
    // from its parse tree stand as they are; so does a text that is already properly escaped.
    const QvTreeNode* parent = node->parent();
    // Only fields 1 and 2 of a header segment, the field separator and the encoding characters,
    // skip escaping, so "^~\&" is written as it is.
    const bool delimiterField = parent && QvProduction::isHeaderSegmentText(parent->text()) && field->Kind() == meFld &&
                                (field->Sequence() == 1 || field->Sequence() == 2);
    if (!delimiterField && field->DataType() != u"CM" && MsgGenerateCondition != mgConsistency &&
        !QvDelimiters::isEscapedHl7Text(text, escapedTextRegex_))
        text = EscapeHl7Text(text);
    return text;
}

void TRuleER7::ProduceFieldText(QvTreeNode* node, int level, QString& result) {
    result.clear();
    if (!node)
        return;
    TMsgElement* e = TMsgElement::Of(node);
    QString own;
    if (node->hasChildren())
        ProduceFieldText(node->firstChild(), nextLevel(level), own);
    else
        own = LeafText(node);

    QvTreeNode* sibling = node->nextSibling();
    // Field 1 of a header segment is the field separator itself: ProduceNode has written it.
    if (const QvTreeNode* parent = node->parent(); parent && QvProduction::isHeaderSegmentText(parent->text()) && node->index() == 0) {
        // The node's own text is dropped and its siblings follow with no separator before them,
        // since the separator after the segment name already stands there.
        ProduceFieldText(sibling, level, result);
        return;
    }

    QString rest;
    if (e && own.isEmpty() && !emptyRepetitionsAllowed(node) && (e->IsRep() || HasRepetitionNodes(*e))) {
        // An empty repetition leaves no trace, not even its separator.
        if (!sibling)
            return;
        ProduceFieldText(sibling, level, rest);
        // A following repetition of the same element takes the empty one's place without a
        // separator, while a different element keeps its separator so that its position stays
        // right: an empty repetition, then "B", then field "C" give "B|C".
        result = sibling->text() == node->text() ? rest : SeparatorBefore(sibling, level) + rest;
        return;
    }

    if (ExpandedMsg) {
        result = own;
        // An element below subcomponent level ends the chain: it and every sibling after it are
        // left out.
        if (sibling && !beyondSubcomponent(TMsgElement::Of(sibling))) {
            ProduceFieldText(sibling, level, rest);
            result += SeparatorBefore(sibling, level) + rest;
        }
        return;
    }

    // Compact: trailing empty positions vanish with their separators.
    ProduceFieldText(sibling, level, rest);
    // Trailing empty positions vanish with their separators: with ^ as the component separator,
    // components "A", "", "" give "A", while "A", "", "C" give "A^^C".
    if (rest.isEmpty() || beyondSubcomponent(TMsgElement::Of(sibling))) {
        result = own;
        return;
    }
    QString separator = SeparatorBefore(sibling, level);
    // E.g. repetition "X", then an empty repetition, then field "Y": the empty one returns "|Y",
    // so "X|Y" is written rather than "X~|Y".
    if (separator == RepeatSep && rest.startsWith(FieldSep) && !emptyRepetitionsAllowed(node))
        separator.clear();  // a trailing empty repetition vanishes
    result = own + separator + rest;
}
