/*
 * Commands on the open profile tree that need no widget: deleting the selection, refusing moves,
 * marking repetitions, pushing a table down to child elements, and compiling a structure text into
 * the tree. The file also builds the structure listing, the count and length texts and the length
 * findings. Commands report through result structs or counts and leave menus, selection and saving
 * to the caller. Refusals reach the calling thread's prompter. Element kinds are compared by their
 * order in TMEType. Primitive fields' value patterns are updated from datatype records.
 */
#include "editor/QvTreeCommands.h"

#include "engine/profile/EngineHelpers.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvFindingList.h"
#include "engine/validation/ValidationFindings.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/element/UsageList.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvPrompter.h"

#include <vector>

namespace QvTreeCommands {

namespace {

// Beeps before showing the text; the texts passed in break their lines with "\r".
void refuse(const QString& text) {
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(text);
}

bool isRepetition(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    return e && e->IsRep();
}

// A query input value: a subcomponent below a component of a QIP field.
bool isQueryValue(const QvTreeNode* node) {
    // Only the grandparent's data type decides; a node with no parent or no grandparent element is
    // no query value.
    const QvTreeNode* parent = node->parent();
    const TMsgElement* grandparent = parent ? TMsgElement::Of(parent->parent()) : nullptr;
    return grandparent && grandparent->DataType() == QStringLiteral("QIP");
}

}  // namespace

// ---- deleting ------------------------------------------------------------------------------------

QvDeletion deleteElement(QvTree& tree) {
    // Without a selected element the result goes back as constructed and nothing changes.
    QvDeletion result;
    QvTreeNode* node = tree.selected();
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return result;
    const TMsgElement* parent = TMsgElement::Of(node->parent());
    // Messages, components and subcomponents are refused, except subcomponents that are query
    // input values.
    if (e->Kind() == meMsg || e->Kind() == meComp || (e->Kind() == meSub && !isQueryValue(node))) {
        refuse(QStringLiteral("Cannot delete components and sub-components directly\rDelete the parent field, and add "
                              "a new one of appropriate data type"));
        return result;
    }
    if (e->Kind() == meSub) {
        // Query input values come and go one by one (Add QIP Value); nothing else depends on them.
        result.next = QvNodeRef(node->nextSibling());
        // The next sibling was read before the node is handed to deleteNodeAndElements;
        // structureChanged and enableSave are left as constructed.
        QvProfileTree::deleteNodeAndElements(tree, node);
        result.deleted = true;
        result.modified = true;
        return result;
    }
    if (e->Kind() == meFld && parent && parent->IsRep()) {
        refuse(QStringLiteral("Cannot delete fields from segment repetitions.\rDelete from the principal segment."));
        return result;
    }
    if ((e->Kind() == meSeg || e->Kind() == meGrp) && parent && parent->IsRep()) {
        refuse(QStringLiteral(
            "Cannot delete segments or seg groups from seg group repetitions.\rDelete from the principal seg group."));
        return result;
    }
    // Example: siblings PID, PID (repetition), PID (repetition), NK1: deleting the first PID makes
    // NK1 the next node, while deleting a repetition makes its own next sibling the next node.
    QvTreeNode* next = node->nextSibling();
    // A principal goes with its repetitions: the node after the last of them comes next.
    if (!e->IsRep())
        while (next && isRepetition(next))
            next = next->nextSibling();
    result.next = QvNodeRef(next);
    // The structure text DeleteSelectedElement answers goes back to the caller with
    // structureChanged set.
    result.structureText = DeleteSelectedElement(tree);
    result.structureChanged = true;
    result.deleted = true;
    result.modified = true;
    result.enableSave = true;
    return result;
}

// ---- moving, marking -----------------------------------------------------------------------------

bool moveRefused(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    // A node without an element, or of any kind ordered before meComp, may be moved; this refusal
    // shows its message without a beep, unlike refuse.
    if (!e || e->Kind() < meComp)
        return false;
    QvPrompter::current().showMessage(QStringLiteral("Cannot move components or sub-components"));
    return true;
}

bool markAsRepetition(QvTreeNode* node) {
    TMsgElement* e = TMsgElement::Of(node);
    QvTreeNode* previous = node ? node->prevSibling() : nullptr;
    const TMsgElement* p = TMsgElement::Of(previous);
    // Refused without a message when there is no element, the kind is ordered after meFld, there
    // is no previous sibling element, or the element is already a repetition.
    if (!e || e->Kind() > meFld || !p || e->IsRep())
        return false;
    const QString character = e->GroupCharacter();
    // The previous sibling must already be a repetition or share the group character; a previous
    // repetition of another character is accepted too.
    if (!p->IsRep() && p->GroupCharacter() != character)
        return false;
    e->SetIsRep(true);
    // A like sibling without repetitions of its own joins; the first that differs or already
    // leads repetitions (the principal) ends the walk.
    const auto joins = [&character](QvTreeNode* sibling) {
        TMsgElement* s = TMsgElement::Of(sibling);
        if (!s || s->GroupCharacter() != character || HasRepetitionNodes(*s))
            return false;
        s->SetIsRep(true);
        return true;
    };
    // Walks back from the previous sibling, then forward from the next one, each walk stopping at
    // the first sibling that does not join; true is answered even when none joined.
    for (QvTreeNode* sibling = previous; sibling && joins(sibling); sibling = sibling->prevSibling()) {
    }
    for (QvTreeNode* sibling = node->nextSibling(); sibling && joins(sibling); sibling = sibling->nextSibling()) {
    }
    return true;
}

int tableToChild(QvTree& tree) {
    std::vector<QvTreeNode*> composites;
    // All composites are gathered before any propagation runs, so the walk sees the tree as it
    // was.
    tree.forEach([&composites](QvTreeNode* node) {
        const TMsgElement* e = TMsgElement::Of(node);
        // Kinds from meFld on that are not primitive and carry a table are taken.
        if (e && e->Kind() >= meFld && !e->IsPrimitive() && !e->Table().isEmpty())
            composites.push_back(node);
    });
    for (QvTreeNode* node : composites)
        PropagateTableToLeaf(TMsgElement::Of(node)->Table(), node);
    // The count is of composites found, not of children changed.
    return int(composites.size());
}

// ---- compiling -----------------------------------------------------------------------------------

QvCompiled compileStructure(const QvCompileRequest& request, QvTree& tree) {
    QvCompiled result;
    QvPrompter& prompter = QvPrompter::current();
    // An empty structure is refused before the busy state is set.
    if (request.structure.isEmpty()) {
        refuse(QStringLiteral("Enter a message structure to parse"));
        return result;
    }
    prompter.setBusy(true);
    // Clears the busy state on every return below, and when an exception leaves.
    struct Restore {
        QvPrompter& prompter;
        ~Restore() { prompter.setBusy(false); }
    } restore{prompter};
    prompter.setStatus(QStringLiteral("Parsing Message ..."), 0);
    QStringList libraries = request.libraries;
    // With no libraries, addDefaultLibrary may add the default one; when it is unset or fails,
    // compiling stops with NoLibraries. After it succeeds, the list comes from
    // librariesAfterDefault, and it stays empty when that callback is unset.
    if (libraries.isEmpty()) {
        if (!request.addDefaultLibrary || !request.addDefaultLibrary()) {
            refuse(QStringLiteral("No valid segment libraries available for this profile.\rSelect a segment library to "
                                  "proceed with compilation.\r\rIt is also recommended that a default conformance file "
                                  "(sement library)\rbe defined (Maint/Options - General tab)."));
            result.outcome = QvCompileOutcome::NoLibraries;
            return result;
        }
        if (request.librariesAfterDefault)
            libraries = request.librariesAfterDefault();
    }
    // A failed build answers BuildFailed without the cardinality and datatype steps.
    if (!BuildTreeFromStructure(libraries, request.structure, tree, true)) {
        result.outcome = QvCompileOutcome::BuildFailed;
        return result;
    }
    prompter.setStatus(QString(), 0);
    // The cardinality setting is applied to the whole tree after each build; the datatype check
    // runs only when its callback is set, and unknownDatatypes stays false otherwise.
    SetIgnoreCardinalityRulesAll(tree, request.ignoreCardinalityRules);
    result.unknownDatatypes = request.checkUnknownDatatypes && request.checkUnknownDatatypes(tree);
    result.outcome = QvCompileOutcome::Built;
    return result;
}

// ---- listings and summaries ----------------------------------------------------------------------

namespace {

bool optionalUsage(TMEOption usage) { return usage == meOptional || usage == meReqEmpty; }

QString blanks(int count) { return QString(qMax(0, count), u' '); }

}  // namespace

QStringList structureListing(const QvTree& tree) {
    QStringList lines;
    std::vector<QString> closers;
    int previousLevel = -1;
    tree.forEach([&](QvTreeNode* node) {
        const TMsgElement* e = TMsgElement::Of(node);
        // Only kinds up to meSeg are listed; fields and anything deeper are skipped.
        if (!e || e->Kind() > meSeg)
            return;
        const int level = node->level();
        // Each level given up closes one bracket, the innermost first.
        for (int k = previousLevel; k > level && !closers.empty(); --k) {
            lines << u'\t' + blanks(3 * k) + closers.back();
            closers.pop_back();
        }
        previousLevel = level;
        QString text;
        QString description;
        if (e->Kind() == meSeg) {
            text = e->Name();
            // A segment gets "[ ]" when optional or required-empty, then "{ }" around that when
            // repeatable: an optional repeatable PID reads "{[PID]}".
            if (optionalUsage(e->Optionality()))
                text = u'[' + text + u']';
            if (e->Repeatable())
                text = u'{' + text + u'}';
            description = e->Description();
        } else {
            // Any other listed element opens a bracket pair: "{[" with "]}" when optional and
            // repeatable, "[" with "]" when optional or not used, else "{" with "}". The closer
            // waits on the stack until its level is given up.
            QString closer;
            if (optionalUsage(e->Optionality()) && e->Repeatable()) {
                text = QStringLiteral("{[");
                closer = QStringLiteral("]}");
            } else if (optionalUsage(e->Optionality()) || e->Optionality() == meNotUsed) {
                text = QStringLiteral("[");
                closer = QStringLiteral("]");
            } else {
                text = QStringLiteral("{");
                closer = QStringLiteral("}");
            }
            // A generated group has no name, so its brackets carry no begin and end markers.
            const QString name = IsGeneratedGroup(*e) ? QString() : e->Description().toUpper();
            if (!name.isEmpty()) {
                description = QStringLiteral("--- ") + name + QStringLiteral(" begin");
                closer += QStringLiteral("\t\t\t--- ") + name + QStringLiteral(" end");
            }
            closers.push_back(closer);
        }
        lines << u'\t' + blanks(3 * level) + text + QStringLiteral("\t\t\t") + description;
    });
    // Closers still open at the end are written innermost first, with one blank less than the
    // count still open and no tab: three open give 2, 1 and 0 blanks.
    for (int remaining = int(closers.size()); remaining > 0; --remaining) {
        lines << blanks(remaining - 1) + closers.back();
        closers.pop_back();
    }
    return lines;
}

QString treeNodeCountText(const QvTree& tree) {
    const std::unique_ptr<TMsgElemStats> stats = GetTreeStats(tree, false, 0);
    if (!stats)
        return QString();
    return QStringLiteral("Total nodes: \t\t") + QString::number(stats->ElementCount) + QStringLiteral("\r") +
           QStringLiteral("Leaf nodes: ") + QStringLiteral("\t\t") + QString::number(stats->PrimitiveCount) +
           QStringLiteral("\r") + QStringLiteral("Leaf nodes in use: ") + QStringLiteral("\t") +
           QString::number(stats->InUsePrimitiveCount);
}

QString structureNodeCountText(QvTreeNode* node) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return QString();
    const std::unique_ptr<TMsgElemStats> stats = CheckLengths(*e, false, 0);
    return QStringLiteral("Total nodes: \t") + QString::number(stats->ElementCount) + QStringLiteral("\r") +
           QStringLiteral("Leaf nodes: ") + QStringLiteral("\t") + QString::number(stats->PrimitiveCount);
}

// The five sums read as: the element's own maximum (OwnLength), the stored lengths (specified),
// the lengths as the getter gives them (primitive, raised to their children's), the supported
// lengths (conformance) and the example lengths (the calculated instance).
QString messageLengthsText(const TMsgElemStats& stats, int actualLength) {
    return QStringLiteral("Message Tree Lengths: \r   Field Specified: \t\t") + QString::number(stats.StoredLengthSum) +
           QStringLiteral("\r") + QStringLiteral("   Primitive Elements: ") + QStringLiteral("\t\t") +
           QString::number(stats.TotalLengthSum) + QStringLiteral("\r") + QStringLiteral("   Conformance Elements:") +
           QStringLiteral("\t") + QString::number(stats.SupportedLengthSum) + QStringLiteral("\r") +
           QStringLiteral("   Calc Message Instance:") + QStringLiteral("\t") + QString::number(stats.ValueLengthSum) +
           QStringLiteral("\r") + QStringLiteral("   Actual Message Instance:") + QStringLiteral("\t") +
           QString::number(actualLength);
}

QString elementLengthsText(const TMsgElemStats& stats) {
    return QStringLiteral("Message Element Lengths: \r   Maximum Specified: \t\t\t") + QString::number(stats.OwnLength) +
           QStringLiteral("\r") + QStringLiteral("   Element Cum Specified: ") + QStringLiteral("\t\t") +
           QString::number(stats.StoredLengthSum) + QStringLiteral("\r") + QStringLiteral("   Primitive Elements Cum: ") +
           QStringLiteral("\t\t") + QString::number(stats.TotalLengthSum) + QStringLiteral("\r") +
           QStringLiteral("   Conformance Elements Cum:") + QStringLiteral("\t\t") +
           QString::number(stats.SupportedLengthSum) + QStringLiteral("\r") + QStringLiteral("   Message Instance Cum:") +
           QStringLiteral("\t\t") + QString::number(stats.ValueLengthSum);
}

void lengthFindings(const TMsgElemStats& stats, QvFindingList& findings) {
    // Each finding line is "category=text", split at its first "="; without "=" the whole line is
    // the category and the text is empty. Example: "Length=too long" gives category "Length" and
    // text "too long".
    for (const auto& [line, node] : stats.Findings) {
        const qsizetype equals = line.indexOf(u'=');
        const QString category = equals < 0 ? line : line.left(equals);
        const QString text = equals < 0 ? QString() : line.mid(equals + 1);
        FormatFinding(findings, node.get(), nullptr, text, category, true);
    }
}

}  // namespace QvTreeCommands

// ---- value patterns ------------------------------------------------------------------------------

namespace {

// The two time stamp patterns older libraries gave the NM components of a TS; both let a partial
// date through where the current pattern does not.
const QString kOldNumberPattern = QStringLiteral(R"(^[+-]?\d*\.?\d*$)");
const QString kOldTimeStampPattern = QStringLiteral(
    R"(^\d{4}(((0[1-9])|(1[0-2]))?((([0-2][1-9])|(3[0-1]))?((([01]\d|2[0-3])([0-5]\d))?((([0-5]\d)?((\.\d{1,4})?))))))([+-](([0]\d|1[0-3])([0-5]\d)))?$)");
const QString kTimeStampPattern = QStringLiteral(
    R"(^\d{4}(((0[1-9])|(1[0-2]))(((0[1-9])|([1-2]\d)|(3[0-1]))((([01]\d|2[0-3])([0-5]\d))(([0-5]\d)((\.\d{1,4}))?)?)?)?)?([+-](([0]\d|1[0-3])([0-5]\d)))?$)");

}  // namespace

// Answers how many fields got a new pattern; the guard clears the busy state on any exit.
int UpdateRegexFromLibrary(QvTree& tree, const QList<std::shared_ptr<const TDataTypes>>& datatypes) {
    QvPrompter::current().setBusy(true);
    struct Restore {
        ~Restore() { QvPrompter::current().setBusy(false); }
    } restore;
    int changed = 0;
    tree.forEach([&](QvTreeNode* node) {
        auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(node));
        if (!field || !field->IsPrimitive())
            return;
        TValueSource& source = field->ValueSource();
        const TMsgElement* parent = node->parent() ? TMsgElement::Of(node->parent()) : nullptr;
        // For an NM component under a TS, only the two old patterns are replaced. Any other
        // pattern, even an empty one, stays as it is, and no datatype record is consulted.
        if (field->DataType() == QStringLiteral("NM") && parent && parent->DataType() == QStringLiteral("TS")) {
            if (source.VSRegExp() == kOldNumberPattern || source.VSRegExp() == kOldTimeStampPattern) {
                source.SetVSRegExp(kTimeStampPattern);
                ++changed;
            }
            return;
        }
        // Other primitives keep any pattern they have; an empty one takes the pattern of the first
        // record whose DT equals the field's data type, and null records are skipped.
        if (!source.VSRegExp().isEmpty())
            return;
        for (const auto& record : datatypes)
            if (record && record->DT == field->DataType()) {
                source.SetVSRegExp(record->Regexp);
                ++changed;
                return;
            }
    });
    return changed;
}
