// The field walk of a matched segment (fields, repetitions, components, subcomponents) and the
// checks of one value: length, minimum length, required value, code table, value pattern.

#include "engine/message/THLMessage.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/validation/QvValidationWalkImpl.h"
#include "model/element/ElementPaths.h"
#include "model/text/QvDelimiterSet.h"
#include "model/element/ModelRecords.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvError.h"

#include <functional>
#include <typeinfo>

namespace {

// Nearly every leaf is exactly a TMEField: its type is compared before a cast is paid for.
const TMEField* asField(const TMsgElement* e) {
    if (e && typeid(*e) == typeid(TMEField))
        return static_cast<const TMEField*>(e);
    return dynamic_cast<const TMEField*>(e);
}

TMEField* fieldOf(const QvTreeNode* node) { return const_cast<TMEField*>(asField(TMsgElement::Of(node))); }

QString exampleOf(const QvTreeNode* node) {
    const TMEField* f = fieldOf(node);
    return f ? f->ValueSource().VSExample() : QString();
}

bool isFixed(const TMsgElement& e) {
    const auto* f = dynamic_cast<const TMEField*>(&e);
    return f && f->ValueSource().VSFixedValue();
}

// The element after node's repetition nodes: LastRepetitionNode(node)->nextSibling(), each
// sibling read once. Inlined: the field walk steps past every field with it.
__attribute__((always_inline)) inline QvTreeNode* afterRepetitions(const QvTreeNode* node) {
    QvTreeNode* next = node->nextSibling();
    while (next && QvWalk::isRepetitionNode(next))
        next = next->nextSibling();
    return next;
}

// Asks for what the next steps of a sibling walk read first: the next sibling's element (its node
// was asked for a step ago) and the node after it. The walk waits mostly on first touches of
// profile nodes and elements, which lie scattered on the heap; asked for early, they arrive while
// the current value is checked.
Q_ALWAYS_INLINE void fetchAhead(const QvTreeNode* p) {
    const QvTreeNode* next = p->nextSibling();
    if (!next)
        return;
    __builtin_prefetch(next->data());
    if (const QvTreeNode* after = next->nextSibling())
        __builtin_prefetch(after);
}

// A field met at most once that has no minimum and is no repetition node passes its cardinality
// check whatever it holds: every field of a segment passes here, few need the check.
bool cardinalityMayFail(const TMsgElement& e, int occurrences) {
    return e.IsRep() || occurrences > 1 || e.QuantityMin() > 0;
}

// Two double quotes: the value is present and null; never looked up nor matched.
bool isNullValue(QStringView value) {
    static constexpr QStringView kNull = u"\"\"";
    return value == kNull;
}

// Lengths count characters, not UTF-16 code units.
int characterCount(QStringView value) {
    int lowSurrogates = 0;
    const char16_t* units = value.utf16();
    for (qsizetype k = 0; k < value.size(); ++k)
        lowSurrogates += (units[k] & 0xFC00) == 0xDC00 ? 1 : 0;
    return int(value.size()) - lowSurrogates;
}

QvDelimiterSet currentOrDefaultDelimiters() {
    QvDelimiterSet set = CurrentDelimiters();
    return set.isLoaded() ? set : QvDelimiterSet::defaults();
}

const QString& separatorOfLevel(const QvDelimiterSet& set, int nodeLevel) {
    // A parse tree has segments at level 0, fields at 1, components at 2, subcomponents at 3.
    return nodeLevel >= 3 ? set.subcomponentSep : set.componentSep;
}

// A parse tree marks a value node by its picture.
bool isValueNode(const QvTreeNode* first) { return first->imageIndex() == 4 || first->imageIndex() == 9; }

// Most instance texts a finding quotes fit without growing.
constexpr qsizetype kInstanceTextRoom = 64;

// The delimiters are read once for the whole text, which is written into one string.
void appendInstanceText(QString& out, const QvTreeNode* node, const QvDelimiterSet& set) {
    const QvTreeNode* first = node ? node->firstChild() : nullptr;
    if (!first)
        return;
    if (isValueNode(first)) {
        out += QvInstance::valueView(node);
        return;
    }
    appendInstanceText(out, first, set);
    for (const QvTreeNode* s = first->nextSibling(); s; s = s->nextSibling()) {
        out += separatorOfLevel(set, s->level());
        appendInstanceText(out, s, set);
    }
}

const QString kRequiredElement = QStringLiteral("Required Element");

// s is the short word w: compared in place, as every field of the walk asks.
template <size_t N>
bool isWord(const QString& s, const char16_t (&w)[N]) {
    if (s.size() != qsizetype(N - 1))
        return false;
    for (size_t k = 0; k + 1 < N; ++k)
        if (s.at(qsizetype(k)).unicode() != w[k])
            return false;
    return true;
}

}  // namespace

// ---- instance tree questions ------------------------------------------------------------------------

namespace QvInstance {

namespace {

// holdsValue and valueView as the walk asks them, for every field and every value: made part of
// its steps.
Q_ALWAYS_INLINE bool holdsValueInline(const QvTreeNode* node) {
    const QvTreeNode* first = node ? node->firstChild() : nullptr;
    return first && isValueNode(first);
}

}  // namespace

bool holdsValue(const QvTreeNode* node) { return holdsValueInline(node); }

bool isComposite(const QvTreeNode* node) {
    const QvTreeNode* first = node ? node->firstChild() : nullptr;
    return first && !isValueNode(first);
}

namespace {

// Where the value of a node that holds one is read.
enum class ValueSource : quint8 { None, Record, Display, NodeText };

ValueSource valueSourceOf(const QvTreeNode* node, const QvTreeNode*& v, const TCapResults*& record) {
    v = node ? node->firstChild() : nullptr;
    if (!v || !isValueNode(v))
        return ValueSource::None;
    record = TCapResults::Of(v);
    if (!record)
        return ValueSource::NodeText;
    if (!record->ValueView().isEmpty())
        return ValueSource::Record;
    // The text a value node would make is its record's display text: read without making it.
    return v->textPending() && record->NodeKind == TCapResults::Kind::Value ? ValueSource::Display : ValueSource::NodeText;
}

QStringView viewOf(ValueSource source, const QvTreeNode* v, const TCapResults* record) {
    switch (source) {
    case ValueSource::None:
        break;
    case ValueSource::Record:
        return record->ValueView();
    case ValueSource::Display:
        return record->DisplayView();
    case ValueSource::NodeText:
        return v->text();
    }
    return {};
}

}  // namespace

QString value(const QvTreeNode* node) {
    const QvTreeNode* v = nullptr;
    const TCapResults* record = nullptr;
    const ValueSource source = valueSourceOf(node, v, record);
    // A text the node or the record already keeps is shared, not copied.
    if (source == ValueSource::NodeText)
        return v->text();
    if (source == ValueSource::Display)
        return record->DisplayText();
    return viewOf(source, v, record).toString();
}

namespace {

Q_ALWAYS_INLINE QStringView valueViewInline(const QvTreeNode* node) {
    const QvTreeNode* v = nullptr;
    const TCapResults* record = nullptr;
    const ValueSource source = valueSourceOf(node, v, record);
    return viewOf(source, v, record);
}

}  // namespace

QStringView valueView(const QvTreeNode* node) { return valueViewInline(node); }

QString text(const QvTreeNode* node) {
    if (!node || holdsValue(node))
        return value(node);
    QString out;
    out.reserve(kInstanceTextRoom);
    appendInstanceText(out, node, currentOrDefaultDelimiters());
    return out;
}

bool isRepetition(const QvTreeNode* node) { return node && node->stateIndex() >= 0; }

bool isEmpty(const QvTreeNode* node) {
    if (!node)
        return true;
    // The parse leaves a field's value to be made at the first look only when it is plainly
    // empty: a field-dense segment's fields are told empty without making a node each.
    if (node->childrenPending()) {
        const TCapResults* r = TCapResults::Of(node);
        if (r && r->NodeKind == TCapResults::Kind::Field)
            return true;
    }
    if (holdsValue(node))
        return valueView(node).isEmpty();
    for (const QvTreeNode* c = node->firstChild(); c; c = c->nextSibling())
        if (!isEmpty(c))
            return false;
    return true;
}

const QvTreeNode* lastChildWithData(const QvTreeNode* node) {
    const QvTreeNode* c = node ? node->lastChild() : nullptr;
    while (c && isEmpty(c))
        c = c->prevSibling();
    return c;
}

bool dataFollows(const QvTreeNode* node) {
    for (const QvTreeNode* n = node->nextSibling(); n; n = n->nextSibling())
        if (!isEmpty(n))
            return true;
    return false;
}

bool namesUtf8(const QvTreeNode* node) {
    const QvTree* tree = node ? node->tree() : nullptr;
    const QvTreeNode* header = tree ? tree->first() : nullptr;
    if (!header || header->text() != u"MSH")
        return false;
    for (const QvTreeNode* field = header->firstChild(); field; field = field->nextSibling())
        if (field->text() == u"18")
            return QvMessageText::namesUtf8(text(field));
    return false;
}

}  // namespace QvInstance

void QvValidationWalk::ValidateValue(TMsgElement& element, QvTreeNode* instanceNode, quint8 flags,
                                     const QString& value) {
    d->shapeChanged();  // the caller may have changed the profile since the last call
    d->unicodeClasses = QvInstance::namesUtf8(instanceNode);
    d->checkValue(element, instanceNode, flags, value);
}

// ---- the field walk ---------------------------------------------------------------------------------

// Siblings are walked in the loop; only components and subcomponents are recursion.
void QvValidationWalk::Impl::fieldWalk(QvTreeNode* p, quint8 flags, int level, QvTreeNode* i) {
    // In instance validation every occurrence of a field is checked against the same profile field
    // and their number against its cardinality.
    const bool counting = (flags & kWalkInstance) && !(flags & kWalkCaptureExamples);
    int occurrences = 1;  // of the instance field checked against p, in instance validation
    while (p) {
        fetchAhead(p);
        TMsgElement* e = TMsgElement::Of(p);
        if (!e) {
            p = p->nextSibling();
            continue;
        }
        if (!i) {
            if (requiredWhole(*e))
                add(p, nullptr, QStringLiteral("Captured Msg missing required element - truncated"), kRequiredElement, true);
            else if (counting && e->Kind() == meFld && cardinalityMayFail(*e, 0))
                cardinalityCheck(p, nullptr, 0);
            p = afterRepetitions(p);
            continue;
        }
        if (e->Kind() == meFld && !(flags & kWalkConsistency) && (e->IsRep() || hasRepetitionNodes(*e))) {
            p = fieldBranch(p, i);
            e = TMsgElement::Of(p);
        }
        bind(*e, i);
        if ((flags & kWalkConsistency) && !e->BranchIsNS())
            consistencyRules(*e, p, i);
        if (!isWord(e->DataType(), u"CM"))
            checkByDataType(p, *e, i, flags, level);
        else if (flags & kWalkCaptureExamples)
            captureCm(*e, p, i, flags);
        // Tested here as well as in the calls: every field passes, and few need the call.
        if (e->Repeatable() && collectRdf(*e, p))
            flags |= kWalkRdfColumns;
        if (p->index() == 1 || p->index() == 4)
            dataTypeDiscrepancy(p, i);

        QvTreeNode* checked = i;
        QvTreeNode* n = i->nextSibling();
        i = n;
        if (QvInstance::isRepetition(n)) {
            if (!(flags & kWalkInstance) || (flags & kWalkCaptureExamples)) {
                if (!QvWalk::isRepetitionNode(p->nextSibling())) {
                    AddRepetitionNode(p);
                    shapeChanged();
                }
                p = p->nextSibling();
            } else {
                ++occurrences;  // every occurrence is checked against the same profile field
            }
            continue;
        }
        if (counting && e->Kind() == meFld && cardinalityMayFail(*e, occurrences))
            cardinalityCheck(p, checked, occurrences);
        occurrences = 1;
        p = afterRepetitions(p);
    }
}

// The branch whose schema accepts the instance field takes p's place; p when none does.
QvTreeNode* QvValidationWalk::Impl::fieldBranch(QvTreeNode* p, QvTreeNode* i) {
    if (!hasBranches())
        return p;
    const QString key = TMsgElement::Of(p)->GetPath(QStringLiteral("."), false);
    if (!owner.Branches->find(key))
        return p;
    TMsgElement* e = TMsgElement::Of(p);
    TMsgElement* principal = e->IsRep() ? GetPrincipalElement(*e) : e;
    QvBranchCounters& counters = branchCounters[principal ? principal : e];
    QString report;
    if (QvTreeNode* selected = MatchFieldRepBranch(key, *owner.Branches, i, report, options)) {
        ++counters.selected;
        trace(9995, p, i, [&] { return QStringLiteral("Field Rep Branch Selected ") + key + u')'; });
        return TMsgElement::Of(selected) ? selected : p;
    }
    ++counters.notFound;
    add(p, i, QStringLiteral("Captured message fld does not match allowed Pattern(s) :") + report,
        QStringLiteral("Illegal Fld Rep Format"), true);
    trace(9996, p, i, [&] { return QStringLiteral("No Field Rep Branch Found ") + key + u')'; });
    return p;
}

void QvValidationWalk::Impl::consistencyRules(TMsgElement& e, QvTreeNode* p, QvTreeNode* i) {
    if (QvUsage::isConditional(e.Optionality()) && e.Predicate().isEmpty())
        add(p, i, QStringLiteral("CONDITIONAL elements require predicate documentation"),
            QStringLiteral("Conditional Element"), true);
    if (e.Optionality() == meOptional && header && header->ConformanceType() == mcStrict)
        add(p, i, QStringLiteral("[") + QvUsage::code(meOptional) + QStringLiteral("] USAGE not supported for conformance profile"),
            QStringLiteral("Ambiguos Usage"), true);
    if (e.DataType().compare(QStringLiteral("VARIES"), Qt::CaseInsensitive) == 0 || e.DataType() == u"*")
        add(p, i, QStringLiteral("VARIES data type must be resolved"), QStringLiteral("VARIES data type"), true);
}

// Part of fieldWalk, its only caller: a call for every field, component and subcomponent costs.
Q_ALWAYS_INLINE void QvValidationWalk::Impl::checkByDataType(QvTreeNode* p, TMsgElement& e, QvTreeNode* i,
                                                             quint8 flags, int level) {
    const bool primitive = e.IsPrimitive();
    // The instance node is asked once what it holds: a value, parts, or nothing.
    const bool holds = QvInstance::holdsValueInline(i);
    const bool composite = !holds && i && i->hasChildren();
    if (primitive && holds) {
        // Further repetitions of the profile's last field are that field again, not data beyond it;
        // empty positions after it are no data.
        if (i->nextSibling() && !p->nextSibling() && !QvInstance::isRepetition(i->nextSibling()) &&
            QvInstance::dataFollows(i))
            add(p, i,
                {u"Msg has data UNACCOUNTED for in profile (", i->nextSibling()->text(), u"). Data elements beyond ",
                 i->text(), u" will be ignored"},
                QStringLiteral("Msg Data Unaccounted for in Profile"), false);
        leafStep(p, i, flags);
    } else if (primitive && composite) {
        TMsgElement* parent = TMsgElement::Of(p->parent());
        if (!parent || !HasRepetitionNodes(*parent))
            add(p, i,
                {u"Captured value (", QvInstance::text(i), u") more complex than specified data type (", e.DataType(),
                 u") unexpected data will be ignored"},
                QStringLiteral("Invalid Data Type"), false);
    } else if (!primitive && holds) {
        leafStep(p, i, flags);
        if ((flags & kWalkConsistency) && QvUsage::isValueBearing(e.Optionality()))
            exampleValueCheck(p->firstChild(), i, QvInstance::value(i));
    } else if (!primitive && composite) {
        fieldWalk(p->firstChild(), flags, level + 1, i->firstChild());
    }
}

// A CM field is taken as one value: its structure cannot be checked.
void QvValidationWalk::Impl::captureCm(TMsgElement& e, QvTreeNode* p, QvTreeNode* i, quint8 flags) {
    if (TMEField* f = fieldOf(p))
        f->ValueSource().SetVSExample(QvInstance::text(i));
    e.SetIsPrimitive(true);
    add(p, i,
        QStringLiteral("CM datatype encountered in definition. Unable to verify structural validity. Components "
                       "treated as single primitive string value."),
        QStringLiteral("CM Datatype"), flags & kWalkConsistency);
}

// The column descriptions of an RDF segment start a new column list; true when p is one.
bool QvValidationWalk::Impl::collectRdf(TMsgElement& e, QvTreeNode* p) {
    // Every field passes here: the flag goes first.
    if (!e.Repeatable())
        return false;
    const TMsgElement* segment = TMsgElement::Of(p->parent());
    if (!segment || !isWord(segment->Name(), u"RDF"))
        return false;
    QStringList& list = columns();
    list.clear();
    list << exampleOf(p->child(0)) + u'=' + exampleOf(p->child(1)) + u'=' + exampleOf(p->child(2));
    return true;
}

// OBX-2, MFE-5 and MFA-5 name the data type of another field: the profile's example must agree.
void QvValidationWalk::Impl::dataTypeDiscrepancy(QvTreeNode* p, QvTreeNode* i) {
    // Every field passes here: only the second and fifth can name a data type.
    const int at = p->index();
    if (at != 1 && at != 4)
        return;
    TMsgElement* segment = TMsgElement::Of(p->parent());
    if (!segment)
        return;
    const QString& name = segment->Name();
    const bool obx = at == 1 && isWord(name, u"OBX");
    const bool masterFile = at == 4 && (isWord(name, u"MFE") || isWord(name, u"MFA"));
    if (!obx && !masterFile)
        return;
    const QString example = exampleOf(p);
    if (example.isEmpty() || HasRepetitionNodes(*segment))
        return;
    const QString category = obx ? QStringLiteral("OBX Data Type Discrepancy") : name + QStringLiteral(" Data Type Discrepancy");
    const QString value = QvInstance::text(i);
    if (value.isEmpty())
        add(p, i,
            (obx ? QStringLiteral("Message Instance Data type missing; profile specifies ")
                 : QStringLiteral("Message Instance Data type missing profile specifies ")) +
                example,
            category, true);
    else if (value != example)
        add(p, i, QStringLiteral("Message Instance Data type is ") + value + QStringLiteral(" profile specifies ") + example,
            category, true);
}

void QvValidationWalk::Impl::leafStep(QvTreeNode* p, QvTreeNode* i, quint8 flags) {
    TMsgElement& e = *TMsgElement::Of(p);
    // Read in place: a copy is made only for an example or a finding.
    const QStringView value = QvInstance::valueViewInline(i);
    const bool reviewing = QvWalk::reviewing(header);
    e.SetInUse(!value.isEmpty());
    if (!e.InUse() && !(reviewing && !value.isEmpty()))
        return;
    QvTreeNode* d = p;
    TMsgElement* below = &e;
    while (TMsgElement* first = TMsgElement::Of(d->firstChild())) {
        d = d->firstChild();
        below = first;
        if (!reviewing)
            first->SetInUse(true);
    }
    TMsgElement& leaf = *below;
    if (flags & kWalkConsistency)
        referenceCheck(leaf, i);
    // A required composite field present but empty lacks its value as a whole: reported once, at
    // the field, not again at its first part.
    const bool wholeMissing = &leaf != &e && value.isEmpty() && !(flags & kWalkConsistency) && requiredWhole(e);
    if (wholeMissing)
        add(p, i, QStringLiteral("MISSING required value"), kRequiredElement, true);
    checkValueHere(leaf, i, flags, value, !wholeMissing);
    if (!(flags & kWalkCaptureExamples))
        return;
    if (TMEField* f = fieldOf(d))
        f->ValueSource().SetVSExample(value.toString());
    if ((flags & kWalkRdfColumns) && e.Kind() == meComp) {
        QStringList& list = columns();
        if (p->index() == 0 || list.isEmpty())
            list << value.toString();
        else if (p->index() <= 2)
            list.last() += u'=' + value.toString();
    }
}

// A composite element that received one value: its later leaves that require a value lack one.
void QvValidationWalk::Impl::exampleValueCheck(QvTreeNode* first, QvTreeNode* i, const QString& value) {
    const bool reviewing = QvWalk::reviewing(header);
    bool firstLeaf = true;
    std::function<void(QvTreeNode*)> visit = [&](QvTreeNode* node) {
        for (QvTreeNode* n = node; n; n = n->nextSibling()) {
            if (n->hasChildren()) {
                visit(n->firstChild());
                continue;
            }
            const QString passed = firstLeaf ? value : QString();
            firstLeaf = false;
            TMsgElement* e = TMsgElement::Of(n);
            if (!e)
                continue;
            const bool needsValue = reviewing ? QvUsage::isValueBearing(e->Optionality()) : RequiresValue(*e);
            if (needsValue && !e->CapTreeNode() && !FieldRepeats(*e) && passed.isEmpty())
                add(n, i, QStringLiteral("MISSING required example value"), kRequiredElement, true);
        }
    };
    visit(first);
}

void QvValidationWalk::Impl::referenceCheck(TMsgElement& e, QvTreeNode* i) {
    if (QvUsage::isInUse(e.Optionality()) && e.IsPrimitive() && !HasReferenceUpward(e) && !isFixed(e))
        add(e.TreeNode(), i, QStringLiteral("Profile Element Missing Reference"), QStringLiteral("Element Reference"), false);
}

// An element that must be there with a value: one that requires a value, or a required composite
// field (its parts cannot be there without it). Absent at the end of its segment or present but
// empty, it is missing.
bool QvValidationWalk::Impl::requiredWhole(TMsgElement& e) {
    if (fieldRepeats(e) || e.Optionality() != meRequired)  // both cases below ask for a required element
        return false;
    return RequiresValue(e) || (e.Kind() == meFld && !e.IsPrimitive());
}

// The occurrences of a field in the message against its cardinality; last is the last occurrence
// (null when the segment ends before the field). A field that is there but empty has none. A
// required field without any is reported as missing, not here.
void QvValidationWalk::Impl::cardinalityCheck(QvTreeNode* p, QvTreeNode* last, int occurrences) {
    TMsgElement* e = TMsgElement::Of(p);
    TMsgElement* principal = e->IsRep() ? GetPrincipalElement(*e) : e;
    if (!principal)
        principal = e;
    const int minimum = principal->QuantityMin();
    if (occurrences == 1 && minimum > 0 && QvInstance::isEmpty(last))
        occurrences = 0;
    if (occurrences < minimum && (occurrences > 0 || principal->Optionality() != meRequired))
        add(p, last, {u"Min Cardinality (", minimum, u") not met (", occurrences, u')'}, QStringLiteral("Cardinality"), true);
    if (principal->Repeatable()) {
        if (principal->Quantity() > 0 && principal->Quantity() < occurrences)
            add(p, last, {u"Max Cardinality (", principal->Quantity(), u") exceeded (", occurrences, u')'},
                QStringLiteral("Cardinality"), true);
    } else if (occurrences > 1) {
        add(p, last, {u"Is not repeatable but has (", occurrences - 1, u") repetitions"}, QStringLiteral("Repeatability"),
            true);
    }
}

// ---- one value ---------------------------------------------------------------------------------------

// The checks below run for every value, and most end at their first test: they are made part of
// checkValue, which saves a call and its register saves for each.

void QvValidationWalk::Impl::checkValue(TMsgElement& e, QvTreeNode* i, quint8 flags, QStringView value) {
    checkValueHere(e, i, flags, value);
}

// The walk's own form, made part of leafStep.
Q_ALWAYS_INLINE void QvValidationWalk::Impl::checkValueHere(TMsgElement& e, QvTreeNode* i, quint8 flags,
                                                            QStringView value, bool requiredAsked) {
    if (branchIsNS(e))
        return;
    if (flags & kWalkExamplesRequired)
        MakeAncestorsRequired(e);
    lengthChecks(e, i, flags, value);
    if (requiredAsked)
        requiredValue(e, i, flags, value);
    codeTable(e, i, flags, value);
    tableWarnings(e, i, flags);
    valuePattern(e, i, flags, value);
}

// A length of 0 declares none: nothing is longer than it.
Q_ALWAYS_INLINE void QvValidationWalk::Impl::lengthChecks(TMsgElement& e, QvTreeNode* i, quint8 flags,
                                                          QStringView value) {
    // A character is one or two code units, so the value's size bounds its length both ways: the
    // characters are counted only where the bounds do not settle a check.
    const qsizetype units = value.size();
    int counted = -1;
    const auto length = [&] {
        if (counted < 0)
            counted = characterCount(value);
        return counted;
    };
    const bool adjust = options.AutoAdjustLengths;
    if ((flags & kWalkAdjustLength) && e.Length(adjust) < length()) {
        const int m = header ? header->RoundOffTo : 0;
        e.SetLength(m > 0 ? (length() / m + 1) * m : length(), adjust);
    }
    if (flags & kWalkConsistency)
        return;
    const int maximum = e.Length(adjust);
    if (maximum > 0 && units > maximum && length() > maximum)
        add(e.TreeNode(), i, {u"specified value LENGTH (", maximum, u") exceeded - \"", value, u"\" (", length(), u')'},
            QStringLiteral("Length"), true);
    const int minimum = e.LengthMin(adjust);
    if (units > 0 && units < 2 * qsizetype(minimum) && length() < minimum)
        add(e.TreeNode(), i,
            {u"specified MINIMUM value LENGTH (", minimum, u") insufficient - \"", value, u"\" (", length(), u')'},
            QStringLiteral("Min Length"), true);
}

Q_ALWAYS_INLINE void QvValidationWalk::Impl::requiredValue(TMsgElement& e, QvTreeNode* i, quint8 flags,
                                                           QStringView value) {
    if (!value.isEmpty() || fieldRepeats(e) || e.Optionality() != meRequired)
        return;
    if (((flags & kWalkConsistency) && RequiresValue(e)) || RequiresValueInTree(e, i))
        add(e.TreeNode(), i, QStringLiteral("MISSING required value"), kRequiredElement, true);
}

namespace {

QvValidationWalk::Impl::Acceptance acceptanceOf(const THL7Table& table) {
    using Acceptance = QvValidationWalk::Impl::Acceptance;
    if (table.NoLookup)
        return Acceptance::Any;
    if (table.TID == u"0301")
        return Acceptance::OneOfLmn;
    if (table.TID == u"0396")
        return Acceptance::KnownPrefix;
    if (table.TID == u"0354")
        return Acceptance::AckType;
    return Acceptance::Listed;
}

// Codes accepted without a lookup: the HL7 sets that cannot be listed in full.
bool acceptedWithoutLookup(QvValidationWalk::Impl::Acceptance acceptance, QStringView value, const QString& ownPrefix) {
    using Acceptance = QvValidationWalk::Impl::Acceptance;
    switch (acceptance) {
    case Acceptance::Listed:
        return false;
    case Acceptance::Any:
        return true;
    case Acceptance::OneOfLmn:
        return QStringView(u"L,M,N").contains(value);
    case Acceptance::KnownPrefix:
        return value.startsWith(u"HL7") || value.startsWith(u"QZ") || value.startsWith(u"SD") ||
               (!ownPrefix.isEmpty() && value.startsWith(ownPrefix));
    case Acceptance::AckType: {
        const qsizetype cut = value.indexOf(u'_');  // the first section, as QString::section gives it
        return (cut < 0 ? value : value.first(cut)) == u"ACK";
    }
    }
    return false;
}

}  // namespace

const QvValidationWalk::Impl::WalkTable* QvValidationWalk::Impl::table(const QString& id) {
    TableMemo& memo = tableMemo[(quintptr(id.constData()) >> 4) % tableMemo.size()];
    if (!memo.entry || memo.id.constData() != id.constData() || memo.id.size() != id.size()) {
        auto it = tables.find(id);
        if (it == tables.end()) {
            const QvStorageRef library = header ? header->HL7TableStg : QvStorageRef();
            WalkTable entry{QvEngine::context().TableCodes.table(library, id)};
            if (entry.shared && entry.shared->table)
                entry.acceptance = acceptanceOf(*entry.shared->table);
            it = tables.emplace(id, std::move(entry)).first;
        }
        memo.id = id;
        memo.entry = &it->second;
    }
    return memo.entry->shared && memo.entry->shared->table ? memo.entry : nullptr;
}

Q_ALWAYS_INLINE void QvValidationWalk::Impl::codeTable(TMsgElement& e, QvTreeNode* i, quint8 flags, QStringView value) {
    const QString& id = e.Table();
    if (id.isEmpty() || value.isEmpty() || isNullValue(value))
        return;
    const WalkTable* walkTable = table(id);
    if (!walkTable) {
        if (flags & kWalkConsistency)
            add(e.TreeNode(), i,
                QStringLiteral("Specified TABLE (") + id + QStringLiteral(") does not exist in table library (") +
                    options.TableLibraryName + u')',
                QStringLiteral("Non Existant Table"), true);
        return;
    }
    const Table* t = walkTable->shared.get();
    if (acceptedWithoutLookup(walkTable->acceptance, value, options.OwnCodePrefix) || t->codes.contains(value))
        return;
    if (t->table->TType == ttHL7)
        add(e.TreeNode(), i, {u"HL7 CODE value (", value, u") not an element of HL7 table ", id, u" - ", t->table->Name},
            QStringLiteral("Unknown HL7 Code"), true);
    else
        add(e.TreeNode(), i,
            {u"CODE value (", value, u") not an element of table ", id, u" - ", t->table->Name, u" (", t->table->TypeText(),
             u" table type)"},
            QStringLiteral("Unknown Code"), true);
}

void QvValidationWalk::Impl::tableWarnings(TMsgElement& e, QvTreeNode* i, quint8 flags) {
    if (!(flags & kWalkConsistency) || QvUsage::isNotSupported(e.Optionality()))
        return;
    const QString& id = e.Table();
    if (id.isEmpty()) {
        const QString& type = e.DataType();
        if ((type == u"IS" || type == u"ID") && e.Kind() == meFld)
            add(e.TreeNode(), i, QStringLiteral("Profile missing table reference for element with ") + type +
                                     QStringLiteral(" data type"),
                QStringLiteral("Missing Table Ref"), false);
        return;
    }
    const WalkTable* walkTable = table(id);
    const Table* t = walkTable ? walkTable->shared.get() : nullptr;
    if (!t || isFixed(e) || t->table->NoLookup || t->table->ElementCount() == 0 ||
        !t->table->ElementLine(0).contains(QStringLiteral("No suggested value")))
        return;
    add(e.TreeNode(), i,
        QStringLiteral("No tables ELEMENTS defined for table ") + id + QStringLiteral(" - ") + t->table->Name +
            QStringLiteral(", Test message generation and Validation may be adversley affected"),
        QStringLiteral("Empty Table"), false);
}

// A search that hits the match limits finds no match: the value is reported as failing.
Q_ALWAYS_INLINE void QvValidationWalk::Impl::valuePattern(TMsgElement& e, QvTreeNode* i, quint8 flags,
                                                          QStringView value) {
    if (value.isEmpty() || isNullValue(value))
        return;
    const TMEField* f = asField(&e);
    if (!f)
        return;
    const QString& pattern = f->ValueSource().VSRegExp();
    if (pattern.isEmpty())
        return;
    const bool caseless = header ? header->CaselessRegex : true;
    if (caseless != regexCaseless || unicodeClasses != regexUnicode ||
        (!pattern.isSharedWith(regexPattern) && QStringView(pattern) != regexPattern)) {
        regexValid = regex.compile(pattern, caseless, unicodeClasses);
        regexPattern = pattern;
        regexCaseless = caseless;
        regexUnicode = unicodeClasses;
    }
    if (!regexValid) {
        add(e.TreeNode(), i,
            {u"Profile supplied regex: [", pattern, u"] is incompetent and can't be used to evaluate captured value ", value},
            QStringLiteral("Invalid Profile Regex"), flags & kWalkConsistency);
        return;
    }
    if (!regex.matchInPlace(value))
        add(e.TreeNode(), i, {u"captured value: [", value, u"] fails to match REGEX: [", pattern, u']'},
            QStringLiteral("Regex Failure"), true);
}
