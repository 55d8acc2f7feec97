/*
 * Applies one QvBatchValues set to every selected node of a QvTree. ApplyBatchParameters first
 * refuses empty input, an illegal length, or an uncompilable pattern the user declines to keep. It
 * then visits the selection, may swap a field for a node of another data type through the caller's
 * callback, and hands each element to applyToElement, which decides per element kind which values
 * reach it.
 */
#include "editor/QvBatchValues.h"

#include "model/element/TMEField.h"
#include "model/element/UsageList.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <vector>

namespace {

// A whole number without a leading zero.
bool legalLength(const QString& text) {
    // This rejects "", "0", "007" and any non-digit, so only whole numbers from 1 upwards pass.
    if (text.isEmpty() || text.at(0) < u'1' || text.at(0) > u'9')
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// Kinds ordered at or after meFld count as below a segment; length, repetition and in-use changes
// reach only those.
bool belowSegment(const TMsgElement& e) { return e.Kind() >= meFld; }

void applyFixedValue(TMEField& field, bool fixed) {
    TValueSource& source = field.ValueSource();
    // Only a required leaf with an example can be fixed to it.
    if (!field.IsPrimitive() || source.VSExample().isEmpty() || field.Optionality() != meRequired)
        return;
    // Fixing turns the example into a constant data set. Unfixing clears the constant and sets no
    // data set.
    source.VSDataSetType = fixed ? vsDSTConstant : vsDSTNone;
    source.VSConstantValue = fixed ? source.VSExample() : QString();
    source.SetVSFixedValue(fixed);
}

void applyToElement(TMsgElement& e, const QvBatchValues& values) {
    // Usage reaches every element kind, segments and groups included.
    if (values.usageChosen)
        SetOptionalityDirect(e, values.usage);
    // The not-supported test sees a usage chosen in this same batch. When both boxes of a pair are
    // set, the positive one wins, because only inUse, repeatable or fixed is passed on.
    if ((values.inUse || values.notInUse) && belowSegment(e) && !QvUsage::isNotSupported(e.Optionality()))
        ApplyUsageInUse(e, values.inUse);
    if ((values.repeatable || values.notRepeatable) && belowSegment(e))
        e.SetRepeatable(values.repeatable);
    // legalLength has already passed this text, so it is a positive digit string.
    if (!values.length.isEmpty() && belowSegment(e))
        e.SetLength(values.length.toInt());
    if (!values.reference.isEmpty())
        e.SetReference(QvText::trim(values.reference));
    auto* field = dynamic_cast<TMEField*>(&e);
    // A pattern reaches only TMEField elements.
    if (!values.pattern.isEmpty() && field && e.Kind() >= meSeg)
        field->ValueSource().SetVSRegExp(QvText::trim(values.pattern));
    if ((values.fixed || values.notFixed) && field)
        applyFixedValue(*field, values.fixed);
}

}  // namespace

bool BatchValuesEntered(const QvBatchValues& values) {
    // With only a length of "0" entered, the user gets the no-values message rather than the
    // illegal-length one.
    return values.usageChosen || !values.dataType.isEmpty() ||
           (!values.length.isEmpty() && values.length != QStringLiteral("0")) || !values.reference.isEmpty() ||
           !values.pattern.isEmpty() || values.repeatable || values.notRepeatable || values.inUse || values.notInUse ||
           values.fixed || values.notFixed;
}

bool ApplyBatchParameters(QvTree& tree, const QvBatchValues& values, QvRegex& regex,
                          const QvBatchDataTypeChange& changeDataType) {
    QvPrompter& prompter = QvPrompter::current();
    if (!BatchValuesEntered(values)) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("No Parameter values entered for application"));
        return false;
    }
    // A failed compile only asks. Answering yes continues, and the pattern text is still stored on
    // the elements.
    if (!values.pattern.isEmpty() && !regex.compile(values.pattern)) {
        prompter.beep();
        if (!prompter.askYesNo(QStringLiteral("Invalid Regex Match Pattern.  Continue anyway?")))
            return false;
    }
    // All checks run before any node is touched, so a refusal leaves the tree unchanged.
    if (!values.length.isEmpty() && !legalLength(values.length)) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Illegal Length value - no changes will be made"));
        return false;
    }
    // A data type change replaces its node: the others are held weakly.
    std::vector<QvNodeRef> nodes;
    // References are taken up front because a data type change can remove a node. A reference that
    // reads null is skipped below.
    for (QvTreeNode* node : tree.selectionList())
        nodes.emplace_back(node);
    const auto liveSelection = [&nodes] {
        std::vector<QvTreeNode*> live;
        for (const QvNodeRef& ref : nodes)
            if (ref.get())
                live.push_back(ref.get());
        return live;
    };
    for (QvNodeRef& ref : nodes) {
        QvTreeNode* node = ref.get();
        if (!node || !TMsgElement::Of(node))
            continue;
        // Before each change, the node becomes the primary selection, and the selection is rebuilt
        // from the references still alive.
        tree.setSelection(liveSelection(), node);
        if (!values.dataType.isEmpty() && TMsgElement::Of(node)->Kind() == meFld && changeDataType) {
            if (QvTreeNode* made = changeDataType(node, values.dataType)) {
                // Replacing the reference keeps the new node in the selection for the nodes that
                // follow.
                ref = QvNodeRef(made);
                node = made;
                tree.setSelection(liveSelection(), node);
            }
        }
        if (TMsgElement* e = TMsgElement::Of(node))
            applyToElement(*e, values);
    }
    return true;
}
