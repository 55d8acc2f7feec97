#include "engine/generation/MessageValues.h"

#include "engine/profile/EngineHelpers.h"
#include "engine/generation/TRuleProduction.h"
#include "model/store/Checksums.h"
#include "model/element/ElementPaths.h"
#include "model/text/QvDelimiterSet.h"
#include "model/text/ModelHelpers.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/library/THL7Table.h"
#include "model/text/TextRoutines.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

const QString kHeaderSegments = QStringLiteral(",MSH,BHS,FHS");
const QString kCodedParentTypes = QStringLiteral(",CE,CNE,CWE");

// "Occurs within" as the stored lists of names use it: a non-empty text inside the list text.
bool occursWithin(const QString& text, const QString& list) { return !text.isEmpty() && list.contains(text); }

TMEField* leafFieldOf(const QvTreeNode* node) { return dynamic_cast<TMEField*>(TMsgElement::Of(node)); }

// The whole example as entered: "<Max Value length Exceeded>" stands in for a long one only on the
// screen, and the production escapes the value for the message's delimiters.
QString effectiveExample(const TMEField& leaf) { return leaf.ValueSource().FullExample(); }

// The first leaf of field 7 of a header segment: the time of the message, batch or file, whatever
// the library names the leaf ("Time Of An Event", "Time", "Date/Time Of Message").
bool isHeaderTimeLeaf(const TMEField& leaf) {
    const TMsgElement* field = &leaf;
    if (leaf.Kind() == meComp) {
        if (leaf.Sequence() != 1)
            return false;
        field = leaf.TreeParent();
    }
    return field && field->Kind() == meFld && field->Sequence() == 7;
}

// The value's pattern for the numeric, date and time types; null for a type of free text.
const QRegularExpression* typePattern(const QString& dataType) {
    static const QHash<QString, QRegularExpression> patterns{
        {QStringLiteral("NM"), QRegularExpression(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"))},
        {QStringLiteral("SI"), QRegularExpression(QStringLiteral("^\\d+$"))},
        {QStringLiteral("DT"), QRegularExpression(QStringLiteral("^\\d{4}(\\d{2}(\\d{2})?)?$"))},
        {QStringLiteral("TM"), QRegularExpression(QStringLiteral("^\\d{2}(\\d{2}(\\d{2}(\\.\\d{1,4})?)?)?([+-]\\d{4})?$"))},
        {QStringLiteral("DTM"),
         QRegularExpression(QStringLiteral("^\\d{4}(\\d{2}(\\d{2}(\\d{2}(\\d{2}(\\d{2}(\\.\\d{1,4})?)?)?)?)?)?([+-]\\d{4})?$"))},
    };
    static const QString kTimeStamp = QStringLiteral("TS");
    const auto found = patterns.constFind(dataType == kTimeStamp ? QStringLiteral("DTM") : dataType);
    return found == patterns.constEnd() ? nullptr : &*found;
}

bool fitsType(const TMsgElement& e, const QString& value) {
    const QRegularExpression* pattern = typePattern(e.DataType());
    return !pattern || pattern->match(value).hasMatch();
}

// A leaf's key part: its text without leading blanks; a field repetition goes by its principal.
QString keyPart(const QvTreeNode* node, const TMsgElement& e) {
    const QString text = QvText::trimLeft(node->text());
    if (!e.IsRep() || e.Kind() != meFld)
        return text;
    const qsizetype rep = text.indexOf(QStringLiteral("_rep"));
    return rep >= 0 ? text.left(rep) : e.Name();
}

enum class CodedKind { None, Code, Text, CodingSystem };

CodedKind codedKindOf(const TMsgElement& e) {
    const QString type = e.DataType().toLower();
    const QString name = e.Name().toLower();
    // Text and coding system leaves go by their names first: the coding system component of a CE
    // is itself a coded leaf (ID, table 0396), yet it names the table the identifier came from.
    if (name == u"text" || name == u"alternate text")
        return CodedKind::Text;
    if (name == u"name of coding system" || name == u"name of alternate coding system")
        return CodedKind::CodingSystem;
    if (type == u"id" || type == u"is" || name.contains(QStringLiteral("identifier")) ||
        (e.IsPrimitive() && !e.Table().isEmpty()))
        return CodedKind::Code;
    return CodedKind::None;
}

// The working state of one build, released at its end.
class QvValueBuilder {
public:
    QvValueBuilder(const TMsgStats* header, QvRandom& random, const QvGenerationOptions* options)
        : header_(header), random_(random), options_(options) {}

    // Walks the tree in order: header flag, segment counts, current table id, leaf values.
    void run(const QvTree& tree, const QvValueIndex* index);

private:
    bool option(QvGenerationOptions::Bit bit) const { return options_ && options_->Has(bit); }
    bool example() const { return !options_; }
    void track(const TMsgElement& e);
    QString headerValue(const TMEField& leaf) const;
    QString testValue(const TMEField& leaf, const QvValueIndex& index);
    QString exampleValue(const TMEField& leaf);
    QString fitted(const TMEField& leaf, QString value) const;
    QString fittedToTypeAndLength(const TMEField& leaf, QString value) const;
    void completeRequiredParts(const QvTree& tree);
    void completeParts(QvTreeNode* composite);
    void fillFirstLeaf(QvTreeNode* node);
    static bool holdsValue(const QvTreeNode* node);
    const THL7TableElement* drawEntry(const THL7Table& table, const TMEField& leaf);
    // Step 4 of a test value and the example coded value; false when the leaf is no code, text or
    // coding system leaf (the value then stays as it was).
    bool codedValue(const TMEField& leaf, QString& value);
    void drawCode(const TMEField& leaf, QString& value);
    void applyValueSets(QvTreeNode* node);

    const TMsgStats* header_;
    QvRandom& random_;
    const QvGenerationOptions* options_;  // null for an example message
    QHash<QString, int> setIds_;          // parent path -> last Set ID
    QSet<QString> emptyTables_, noLookupTables_;
    // Tables read once per build: a message draws from the same tables field after field.
    std::unordered_map<QString, std::unique_ptr<THL7Table>> tables_;
    QString tableId_, description_, codingSystem_;
    int mshCount_ = 0, bhsCount_ = 0;
    bool inHeader_ = false;
};

void QvValueBuilder::run(const QvTree& tree, const QvValueIndex* index) {
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        track(*e);
        TMEField* leaf = leafFieldOf(node);
        if (!leaf || node->hasChildren() || leaf->BranchIsNS())
            continue;
        if (example())
            leaf->RepositoryValue = exampleValue(*leaf);
        else if (inHeader_ && option(QvGenerationOptions::ProfileMsh))
            leaf->RepositoryValue = fitted(*leaf, headerValue(*leaf));
        else
            leaf->RepositoryValue = fitted(*leaf, testValue(*leaf, *index));
    }
    if (option(QvGenerationOptions::UseValueSets) && options_->ValueSetTree && options_->ValueSetTree->first())
        applyValueSets(options_->ValueSetTree->first());
    if (!example())
        completeRequiredParts(tree);
}

// The walk asks for more than RequiresValue says: a required composite field that holds no value
// lacks it as a whole, and a required part of a field or component that holds a value lacks its
// own. Such a part gets its type's filler.
void QvValueBuilder::completeRequiredParts(const QvTree& tree) {
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e || e->Kind() != meFld || !node->hasChildren() || e->BranchIsNS())
            continue;
        if (e->Optionality() == meRequired && !holdsValue(node))
            fillFirstLeaf(node);
        completeParts(node);
    }
}

void QvValueBuilder::completeParts(QvTreeNode* composite) {
    if (!holdsValue(composite))
        return;
    for (QvTreeNode* part = composite->firstChild(); part; part = part->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(part);
        if (e && e->Optionality() == meRequired && !holdsValue(part))
            fillFirstLeaf(part);
        if (part->hasChildren())
            completeParts(part);
    }
}

void QvValueBuilder::fillFirstLeaf(QvTreeNode* node) {
    while (node->hasChildren())
        node = node->firstChild();
    if (TMEField* leaf = leafFieldOf(node))
        leaf->RepositoryValue = fittedToTypeAndLength(*leaf, QvMessageValues::dataTypeDefault(*leaf));
}

bool QvValueBuilder::holdsValue(const QvTreeNode* node) {
    if (!node->hasChildren()) {
        const TMEField* leaf = leafFieldOf(node);
        return leaf && !leaf->RepositoryValue.isEmpty() && leaf->RepositoryValue != QChar(kNoValueChar);
    }
    for (const QvTreeNode* c = node->firstChild(); c; c = c->nextSibling())
        if (holdsValue(c))
            return true;
    return false;
}

void QvValueBuilder::track(const TMsgElement& e) {
    if (e.Kind() <= meSeg) {
        inHeader_ = e.Kind() == meSeg && occursWithin(e.Name(), kHeaderSegments);
        if (e.Kind() == meSeg && e.Name() == u"MSH")
            ++mshCount_;
        if (e.Kind() == meSeg && e.Name() == u"BHS")
            ++bhsCount_;
    }
    if (!example() && !option(QvGenerationOptions::TableValues))
        return;
    if (e.Kind() == meFld)
        tableId_ = e.Table();  // a field without a table ends the one before
    else if (!e.Table().isEmpty())
        tableId_ = e.Table();
}

QString QvValueBuilder::headerValue(const TMEField& leaf) const {
    const QString name = leaf.Name().toLower();
    const TMsgElement* parent = leaf.TreeParent();
    QString value;
    if (name == u"message control id" || name == u"batch control id" || name == u"file control id") {
        value = NewControlId();
    } else if (name == u"date/time" || isHeaderTimeLeaf(leaf)) {
        value = DateTimeToHL7TS(QDateTime::currentDateTime());
    } else if (name == u"batch message count") {
        value = QString::number(mshCount_);
    } else if (name == u"file batch count") {
        value = QString::number(bhsCount_);
    } else if ((name == u"entity identifier" && parent &&
                parent->Name().toLower() == u"message profile identifier") ||
               name == u"conformance statement id") {
        // An example always names its profile; a test message only unless the option says not to.
        if (header_ && (example() || !option(QvGenerationOptions::NoProfileIdInMsh21)))
            value = header_->QVNProfileID;
    } else {
        value = leaf.ValueSource().FullExample();
    }
    // Fields 1 and 2 are the delimiters: a header needs them even without examples. Only fields:
    // a component numbered 1 of a header field is an ordinary value.
    if (value.isEmpty() && leaf.Kind() == meFld && leaf.Sequence() == 1)
        value = QStringLiteral("|");
    else if (value.isEmpty() && leaf.Kind() == meFld && leaf.Sequence() == 2)
        value = QStringLiteral("^~\\&");
    return value;
}

QString QvValueBuilder::testValue(const TMEField& leaf, const QvValueIndex& index) {
    QString value;
    if (QvTreeNode* key = index.Find(ValueKeyOfNode(leaf.TreeNode()))) {
        if (!key->hasChildren())
            return {};  // a known key without values: the leaf stays empty, whatever else applies
        value = key->child(random_.Below(key->childCount()))->text();
    }
    if (option(QvGenerationOptions::UseProfileValue) && value.isEmpty())
        value = effectiveExample(leaf);
    if (option(QvGenerationOptions::CalculateSetIds) && leaf.DataType() == u"SI") {
        const TMsgElement* parent = leaf.TreeParent();
        const QString path = parent ? parent->GetPath(QStringLiteral("."), false) : QString();
        const int next = setIds_.value(path, 0) + 1;
        setIds_.insert(path, next);
        value = QString::number(next);
    }
    if (option(QvGenerationOptions::FixedValues) && leaf.ValueSource().VSFixedValue())
        value = effectiveExample(leaf);
    else if (option(QvGenerationOptions::TableValues) && !tableId_.isEmpty())
        codedValue(leaf, value);
    if (leaf.Optionality() == meReqEmpty && NoValueDraw(*options_, random_))
        value = QString(QChar(kNoValueChar));
    return value;
}

// The repository is keyed by element name, so a value may come from an element of another type;
// a required leaf left empty by every source would make the message invalid. A numeric, date or
// time value that does not read as its type becomes the type's filler; with the option, no value
// is longer than its element (codes included: drawEntry prefers codes that fit).
QString QvValueBuilder::fitted(const TMEField& leaf, QString value) const {
    if (value == QChar(kNoValueChar))
        return value;
    if (value.isEmpty() && RequiresValue(leaf))
        value = QvMessageValues::dataTypeDefault(leaf);
    return fittedToTypeAndLength(leaf, value);
}

QString QvValueBuilder::fittedToTypeAndLength(const TMEField& leaf, QString value) const {
    if (!value.isEmpty() && !fitsType(leaf, value))
        value = QvMessageValues::typeFiller(leaf);
    const int length = leaf.Length();
    if (option(QvGenerationOptions::TruncateLengths) && length != 0 && length < value.size())
        value.truncate(length);
    return value;
}

const THL7TableElement* QvValueBuilder::drawEntry(const THL7Table& table, const TMEField& leaf) {
    const int length = option(QvGenerationOptions::TruncateLengths) ? leaf.Length() : 0;
    if (length > 0) {
        std::vector<int> fitting;
        for (int i = 0; i < table.ElementCount(); ++i)
            if (table.Element(i)->Code.size() <= length)
                fitting.push_back(i);
        if (!fitting.empty())
            return table.Element(fitting.at(random_.Below(int(fitting.size()))));
    }
    return table.Element(random_.Below(table.ElementCount()));
}

QString QvValueBuilder::exampleValue(const TMEField& leaf) {
    QString value;
    if (inHeader_)
        value = headerValue(leaf);
    else if (!tableId_.isEmpty())
        codedValue(leaf, value);
    if (value.isEmpty())
        value = QvMessageValues::dataTypeDefault(leaf);
    return value;
}

bool QvValueBuilder::codedValue(const TMEField& leaf, QString& value) {
    const bool noLookup = noLookupTables_.contains(tableId_);
    switch (codedKindOf(leaf)) {
    case CodedKind::Code:
        drawCode(leaf, value);
        if (noLookupTables_.contains(tableId_) && value.isEmpty())
            value = effectiveExample(leaf);
        return true;
    case CodedKind::Text:
        value = noLookup ? effectiveExample(leaf) : description_;
        return true;
    case CodedKind::CodingSystem:
        value = noLookup ? effectiveExample(leaf) : codingSystem_;
        return true;
    case CodedKind::None:
        break;
    }
    return false;
}

void QvValueBuilder::drawCode(const TMEField& leaf, QString& value) {
    // Our rule where the texts leave it open: a table that is missing from the storage counts as
    // a table without entries, so it is asked for once per build.
    const auto noEntries = [&] {
        emptyTables_.insert(tableId_);
        if (example())
            value = leaf.ValueSource().FullExample();
    };
    if (emptyTables_.contains(tableId_))
        return noEntries();
    std::unique_ptr<THL7Table>& table = tables_[tableId_];
    if (!table && !LoadTable(header_ ? header_->HL7TableStg : QvStorageRef(), tableId_, table))
        return noEntries();
    if (table->NoLookup)
        noLookupTables_.insert(tableId_);
    if (table->NoElements)
        return noEntries();
    if (table->ElementCount() == 0) {
        if (example() || option(QvGenerationOptions::UseProfileValue))
            value = leaf.ValueSource().FullExample();
        return;
    }
    const THL7TableElement* entry = drawEntry(*table, leaf);
    value = entry->Code;
    description_ = entry->Description;
    codingSystem_ = table->GetCodingSystemName();
}

void QvValueBuilder::applyValueSets(QvTreeNode* node) {
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        // A value-set node carries the profile element itself or a copy bound to the profile node.
        TMEField* target = leafFieldOf(e->TreeNode());
        if (!target)
            continue;
        if (option(QvGenerationOptions::ValueSetValuesOnly))
            target->RepositoryValue.clear();
        if (!node->hasChildren())
            continue;
        QvTreeNode* drawn = node->child(random_.Below(node->childCount()));
        target->RepositoryValue = drawn->text() == kValueSetNoValue ? QString() : drawn->text();
        applyValueSets(drawn->firstChild());
    }
}

// Clears the values of a build however it ends.
class QvRepositoryValuesGuard {
public:
    explicit QvRepositoryValuesGuard(const QvTree& tree) : tree_(tree) {}
    ~QvRepositoryValuesGuard() { QvMessageValues::clearRepositoryValues(tree_); }
    QvRepositoryValuesGuard(const QvRepositoryValuesGuard&) = delete;
    QvRepositoryValuesGuard& operator=(const QvRepositoryValuesGuard&) = delete;

private:
    const QvTree& tree_;
};

QString produceMessage(const QvTree& tree, TRuleProduction& production, const TMsgStats* header) {
    if (!production.Header)
        production.Header = header;
    QString ignored;
    production.ProduceWithCondition(tree, mgMiGen, ignored);
    return JoinLinesCr(production.Output);
}

}  // namespace

QString ValueKeyOfNode(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    const QvTreeNode* parentNode = node ? node->parent() : nullptr;
    const TMsgElement* parent = TMsgElement::Of(parentNode);
    if (!e || !parent)
        return {};
    QString key = keyPart(node, *e);
    if (occursWithin(parent->DataType(), kCodedParentTypes))
        key = keyPart(parentNode, *parent) + u'_' + key;
    return key;
}

QString NewControlId() {
    const QString guid = QvIds::newBracedGuidText();
    QString bare = guid.mid(1, guid.size() - 2);
    bare.remove(u'-');
    return QvChecksums::crc32Text(StringCrc32(guid)) + QvChecksums::crc32Text(StringCrc32(bare));
}

bool NoValueDraw(const QvGenerationOptions& options, QvRandom& random) {
    return random.Below(100) < options.NoValueOdds();
}

QString QvMessageValues::dataTypeDefault(const TMsgElement& element) {
    if (const auto* field = dynamic_cast<const TMEField*>(&element); field && !field->ValueSource().FullExample().isEmpty())
        return field->ValueSource().FullExample();
    return typeFiller(element);
}

QString QvMessageValues::typeFiller(const TMsgElement& element) {
    const int n = element.Length() == 0 ? 1 : element.Length();
    const QString& type = element.DataType();
    if (occursWithin(type, QStringLiteral(",FT,ID,IS,TX,ST,")))
        return QString(n, u'A');
    if (occursWithin(type, QStringLiteral(",SI,NM,")))
        return QString(n, u'9');
    if (type == u"DT")
        return QStringLiteral("20070123");
    if (type == u"DTM")
        return QStringLiteral("20070123145608.1234+0600");
    if (type == u"TM")
        return QStringLiteral("145608");
    if (type == u"TN")
        return QStringLiteral("(999)199-9999");
    return QString(n, u'Z');
}

void QvMessageValues::assignTestValues(const QvTree& profileTree, const QvValueIndex& index,
                                       const QvGenerationOptions& options, const TMsgStats* header, QvRandom& random) {
    QvValueBuilder(header, random, &options).run(profileTree, &index);
}

void QvMessageValues::assignExampleValues(const QvTree& profileTree, const TMsgStats* header, QvRandom& random) {
    QvValueBuilder(header, random, nullptr).run(profileTree, nullptr);
}

void QvMessageValues::clearRepositoryValues(const QvTree& profileTree) {
    profileTree.forEach([](QvTreeNode* node) {
        if (TMEField* leaf = leafFieldOf(node); leaf && !node->hasChildren())
            leaf->RepositoryValue.clear();
    });
}

QString BuildEr7Message(QvTree& profileTree, const QvTree& repository, const QvValueIndex& index,
                        const QvGenerationOptions& options, TRuleProduction& production, const TMsgStats* header,
                        QvRandom& random) {
    if (profileTree.isEmpty() || repository.isEmpty())
        return {};
    LoadDelimitersFromProfile(profileTree);
    random.Seed();
    QvRepositoryValuesGuard guard(profileTree);
    QvMessageValues::assignTestValues(profileTree, index, options, header, random);
    return produceMessage(profileTree, production, header);
}

QString BuildEr7Example(QvTree& profileTree, TRuleER7& production, const TMsgStats* header, QvRandom& random) {
    if (profileTree.isEmpty())
        return {};
    LoadDelimitersFromProfile(profileTree);
    QvRepositoryValuesGuard guard(profileTree);
    QvMessageValues::assignExampleValues(profileTree, header, random);
    return produceMessage(profileTree, production, header);
}
