/*
 * Turns a message profile header into key=value lines and back, shows stored enum ordinals as
 * readable text, and applies header-wide rules to the message element tree. SaveToList writes one
 * fixed sequence of keys. Stream saving, storage saving and the header comparison all reuse it,
 * and LoadFromList reads the keys back through StatsReader, pinning each ordinal into its enum's
 * range. Work on the tree goes through the tree's forEach, wrapped in beginUpdate/endUpdate, and
 * the selected node is put back afterwards. CompareWithSpec compares this header's lines with
 * those of ComparisonSpec and lists each key that differs in DifferenceList.
 */
#include "model/element/TMsgStats.h"

#include "model/text/ModelHelpers.h"
#include "model/library/THL7Table.h"
#include "model/element/TMsgElement.h"
#include "platform/QvError.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <algorithm>

namespace {

// Each table is indexed by the ordinal of its enum and sized by that enum's count constant, so
// textAt's bound N is that count.
const char16_t* const kConformanceTexts[kConformanceTypeCount] = {
    u"HL7 Standard", u"Strict Conformance", u"Conformance with Optionality", u"Extended", u"Non Conformant"};
// Shorter labels for the same conformance ordinals; headerDisplayValue uses these rather than
// kConformanceTexts.
const char16_t* const kConformanceRegistryTexts[kConformanceTypeCount] = {u"HL7", u"Implementable", u"Constrainable",
                                                                          u"Extended", u"None"};
const char16_t* const kAckTypeTexts[kMsgAckTypeCount] = {u"AL", u"NE", u"SU", u"ER"};
const char16_t* const kAckModeTexts[kMsgAckModeCount] = {u"Deferred", u"Immediate"};
const char16_t* const kQueryStatusTexts[kMsgQueryStatusCount] = {u"Event", u"Query", u"Response"};
const char16_t* const kQueryModeTexts[kMsgQueryModeCount] = {u"Non Query", u"Batch", u"Real Time", u"Both"};
const char16_t* const kRoleTexts[kMRoleTypeCount] = {u"Sender", u"Receiver"};
const char16_t* const kProcRuleTexts[kMProcessingRuleCount] = {u"HL7", u"Strict"};

// N comes from the array reference, so the bound check needs no separate count argument.
template <int N>
QString textAt(const char16_t* const (&texts)[N], int ordinal) {
    // A negative or too-large ordinal gives an empty string instead of reading past the table. For
    // example, textAt(kRoleTexts, 2) is empty because N is 2, and headerDisplayValue then falls
    // back to the raw number.
    return ordinal >= 0 && ordinal < N ? QString::fromUtf16(texts[ordinal]) : QString();
}

// Reads the stored lines in the order of the stream, so that a load stopped by a malformed
// number leaves the keys before it read.
class StatsReader {
public:
    // The lines are indexed by key, so lookups do not depend on where a key sits in the list.
    explicit StatsReader(const QStringList& lines) : keys_(lines) {}

    QString text(const char16_t* key) const { return keys_.value(QString::fromUtf16(key)); }
    // Only the exact text "1" counts as true, so "true", " 1" or an absent key all read as false.
    bool flag(const char16_t* key) const { return text(key) == u"1"; }
    // Tells a missing key apart from a key present with an empty value; LoadFromList needs this
    // for the fIgnoreCardinalityRules default.
    bool has(const char16_t* key) const { return keys_.contains(QString::fromUtf16(key)); }

    // Empty gives fallback; anything else must be a whole number.
    int strictInt(const char16_t* key, int fallback) const {
        const QString value = text(key);
        if (value.isEmpty())
            return fallback;
        bool ok = false;
        // Surrounding whitespace is trimmed before base-10 parsing, so " 3 " reads as 3, while
        // "3a" throws QvFormatError naming the key and a sample of the value.
        const int v = QvText::trim(value).toInt(&ok, 10);
        if (!ok)
            throw QvFormatError(QStringLiteral("'%1' is not a valid integer value (key %2)")
                                    .arg(QvText::sample(value), QString::fromUtf16(key)));
        return v;
    }
    // Parsing is left to the index's number(), so the keys read this way never reach strictInt's
    // error.
    int looseInt(const char16_t* key) const { return keys_.number(QString::fromUtf16(key)); }
    template <typename E>
    static E clamped(int ordinal, int count) {
        // Pins the ordinal to 0..count-1. For example, a stored 7 with count 4 becomes 3, and -1
        // becomes 0. count must be at least 1.
        return E(std::clamp(ordinal, 0, count - 1));
    }

private:
    QvText::QvNameValueIndex keys_;
};

}  // namespace

// Each method maps an enum value to its table entry through textAt, giving an empty string for an
// ordinal outside the table.
QString QvProfileHeader::conformanceTypeText(TConformanceType type) { return textAt(kConformanceTexts, type); }
QString QvProfileHeader::conformanceTypeRegistryText(TConformanceType type) {
    return textAt(kConformanceRegistryTexts, type);
}
QString QvProfileHeader::msgAckTypeText(TMsgAckType type) { return textAt(kAckTypeTexts, type); }
QString QvProfileHeader::msgAckModeText(TMsgAckMode mode) { return textAt(kAckModeTexts, mode); }
QString QvProfileHeader::msgQueryStatusText(TMsgQueryStatus status) { return textAt(kQueryStatusTexts, status); }
QString QvProfileHeader::msgQueryModeText(TMsgQueryMode mode) { return textAt(kQueryModeTexts, mode); }
QString QvProfileHeader::roleTypeText(TMRoleType role) { return textAt(kRoleTexts, role); }
QString QvProfileHeader::processingRuleText(TMProcessingRule rule) { return textAt(kProcRuleTexts, rule); }

// Nine name=value settings. The constructor uses them, and LoadFromList also uses them when
// fExcelParams is empty. SaveToList writes them back joined as comma text.
QStringList QvProfileHeader::defaultExportParams() {
    return {QStringLiteral("ExImpNote=-1"), QStringLiteral("ExLocNote=-1"), QStringLiteral("ExRef=-1"),
            QStringLiteral("ExExVal=-1"),   QStringLiteral("ExMsgElem=-1"), QStringLiteral("ExQVNNote=-1"),
            QStringLiteral("ExQVNQues=-1"), QStringLiteral("ExDocPath="),   QStringLiteral("ExSheet=")};
}

// ---- construction -------------------------------------------------------------------------------

TMsgStats::TMsgStats()
    : ExportParams(QvProfileHeader::defaultExportParams()),
      SpecificationKeys(QStringLiteral("fOrgName,fVersion,fSpecVersion,fSpecName,fStatus,fConformanceType,fRole,"
                                       "fHL7OID,fProcRule")),
      // fAppAck twice and the spelling fMsgStType are what the XML writer has always been given.
      ConformanceKeys(QStringLiteral("fAccAck,fAppAck,fAppAck,fStatic,fDynamic,fMsgAckMode,fMsgStType")),
      MessageKeys(QStringLiteral("fMsgType,fEventType,fOrderControl,fEventDesc,fMsgStruct")) {
    // CompareWithSpec repeats this call whenever ExtAttNameList is empty.
    InitAttributeNames();
}

TMsgStats::~TMsgStats() = default;

// ---- properties with rules ------------------------------------------------------------------------

void TMsgStats::SetCondensedSpec(bool v) {
    FCondensedSpec = v;
    // Reset on every call, even when the value does not change.
    MissingLibraries = false;
}

void TMsgStats::SetConformanceType(TConformanceType v) {
    FConformanceType = v;
    // Only the extended conformance type keeps the extension usage data; switching to any other
    // type discards it.
    if (v != mcExt) {
        WorkUsageSet.clear();
        UsageExt.clear();
    }
}

// Callers must check MsgTree first; every caller in this file does. Nodes that are not TMsgElement
// are skipped.
template <typename Fn>
void TMsgStats::forEachElement(Fn&& fn) {
    // The selected node is held in a QvNodeRef across the walk and restored after endUpdate.
    const QvNodeRef selected(MsgTree->selected());
    MsgTree->beginUpdate();
    MsgTree->forEach([&](QvTreeNode* node) {
        if (TMsgElement* e = TMsgElement::Of(node))
            fn(*e);
    });
    MsgTree->endUpdate();
    MsgTree->setSelected(selected.get());
}

void TMsgStats::SetIgnoreCardinalityRules(bool v) {
    // Returning early on an unchanged value avoids walking the whole tree.
    if (v == FIgnoreCardinalityRules)
        return;
    FIgnoreCardinalityRules = v;
    if (MsgTree)
        forEachElement([v](TMsgElement& e) { e.SetIgnoreCardinalityRules(v); });
}

// Returns the cached value unless it is mlcUnk. Otherwise it probes the profile file and returns
// the result without storing it, because the method is const.
TMPHasLocTbl TMsgStats::HasLocTable() const {
    if (FHasLocTable != mlcUnk)
        return FHasLocTable;
    QvStorageRef root;
    // A profile file that cannot be opened leaves the answer unknown rather than no.
    if (!OpenStorageFileQuiet(ProfileFile, root))
        return mlcUnk;
    QvStorageRef tables;
    // The answer depends only on whether a "Tables" sub-storage opens under the root.
    return OpenSubStorageQuiet(root, QStringLiteral("Tables"), tables) ? mlcYes : mlcNo;
}

// Keeps FUsedTables sorted and free of duplicates, both ignoring case, by binary-search insertion.
// For example, "hl70001" is not added when "HL70001" is already there. The list must already be in
// this order.
void TMsgStats::AddUsedTable(const QString& id) {
    const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    const auto at = std::lower_bound(FUsedTables.begin(), FUsedTables.end(), id, less);
    if (at == FUsedTables.end() || at->compare(id, Qt::CaseInsensitive) != 0)
        FUsedTables.insert(at, id);
}

// ---- stream "MsgStats" ------------------------------------------------------------------------------

void TMsgStats::SaveToList(QStringList& lines) {
    // The profile ID is created before writing so the saved lines always carry one; this is why
    // SaveToList changes the object.
    if (QVNProfileID.isEmpty())
        QVNProfileID = NewGuidText();
    // A line break inside a value would end its line and start a bogus key.
    const auto text = [](const QString& v) { return QvText::oneLine(v); };
    // Enum fields are written as decimal ordinals, and LoadFromList clamps them back into range.
    const auto number = [](int v) { return QString::number(v); };
    // This order is also the order of DifferenceList, because CompareWithSpec walks these lines.
    // ExportParams is joined as comma text and then flattened to one line like every other text
    // value.
    lines << QStringLiteral("fSpecName=") + text(SpecName)
          << QStringLiteral("fOrgName=") + text(OrgName)
          << QStringLiteral("fVersion=") + text(Version)
          << QStringLiteral("fStatus=") + text(Status)
          << QStringLiteral("fMsgType=") + text(MsgType)
          << QStringLiteral("fEventType=") + text(EventType)
          << QStringLiteral("fOrderControl=") + text(OrderControl)
          << QStringLiteral("fEventDesc=") + text(EventDesc)
          << QStringLiteral("fMsgStruct=") + text(MsgStruct)
          << QStringLiteral("fCondensedSpec=") + QvText::flagText(FCondensedSpec)
          << QStringLiteral("fConformanceType=") + number(FConformanceType)
          << QStringLiteral("fAccAck=") + number(AcceptAck)
          << QStringLiteral("fAppAck=") + number(ApplicationAck)
          << QStringLiteral("fMsgAckMode=") + number(AckMode)
          << QStringLiteral("fMSgSTType=") + text(MsgStructuretype)
          << QStringLiteral("fPreConds=") + text(PreConditions)
          << QStringLiteral("fPostConds=") + text(PostConditions)
          << QStringLiteral("fActors=") + text(Actors)
          << QStringLiteral("fFlows=") + text(Flows)
          << QStringLiteral("fDerivEvents=") + text(DerivativeEvents)
          << QStringLiteral("fSpecVersion=") + text(SpecVersion)
          << QStringLiteral("fQueryStatus=") + number(QueryStatus)
          << QStringLiteral("fQueryMode=") + number(QueryMode)
          << QStringLiteral("fQryAssocSpec=") + text(QueryAssocSpec)
          << QStringLiteral("fImpNote=") + text(ImplementationNote)
          << QStringLiteral("fReviewNote=") + text(ReviewNote)
          << QStringLiteral("fIntRevNote=") + text(IntRevNote)
          << QStringLiteral("fLocalUsage=") + text(LocalUsage)
          << QStringLiteral("fDesignNote=") + text(DesignNote)
          << QStringLiteral("fOtherNote=") + text(OtherNote)
          << QStringLiteral("fIgnoreCardinalityRules=") + QvText::flagText(FIgnoreCardinalityRules)
          << QStringLiteral("fHL7OID=") + text(HL7OID)
          << QStringLiteral("fRole=") + number(Role)
          << QStringLiteral("fEncodeList=") + text(EncodeList)
          << QStringLiteral("fProcRule=") + number(ProcRule)
          << QStringLiteral("fUsageExt=") + text(UsageExt)
          << QStringLiteral("fWorkUsageSet=") + text(WorkUsageSet)
          << QStringLiteral("fETDocLink=") + text(ETDocLink)
          << QStringLiteral("fExcelParams=") + text(QvText::commaText(ExportParams))
          << QStringLiteral("fRevLastSubBy=") + text(RevLastSubBy)
          << QStringLiteral("fRevLastRevBy=") + text(RevLastRevBy)
          << QStringLiteral("fHL7LkUpLib=") + text(HL7LkUpLib)
          << QStringLiteral("fMasterTableLib=") + text(MasterTableLib)
          << QStringLiteral("fHasLocTable=") + number(FHasLocTable)
          << QStringLiteral("fQVNProfileID=") + text(QVNProfileID);
}

void TMsgStats::SaveToStringStream(QIODevice& stream) {
    QStringList lines;
    SaveToList(lines);
    // The lines are encoded with listStreamBytes, which listFromStreamBytes in LoadFromStream
    // decodes.
    stream.write(QvStorageLayer::listStreamBytes(lines));
}

void TMsgStats::SaveToStorage(const QvStorageRef& storage) {
    QStringList lines;
    SaveToList(lines);
    // Stored under the stream name "MsgStats" inside the given storage.
    SaveListToStream(storage, QStringLiteral("MsgStats"), lines);
}

void TMsgStats::LoadFromStream(QIODevice& stream) {
    // Reads everything left on the device as one list of lines.
    LoadFromList(QvStorageLayer::listFromStreamBytes(stream.readAll()));
}

void TMsgStats::LoadFromList(const QStringList& lines) {
    // Fields are assigned one by one, so a throw from strictInt leaves later fields with the
    // values they had before the call.
    const StatsReader r(lines);
    SpecName = r.text(u"fSpecName");
    OrgName = r.text(u"fOrgName");
    Version = r.text(u"fVersion");
    Status = r.text(u"fStatus");
    MsgType = r.text(u"fMsgType");
    EventType = r.text(u"fEventType");
    OrderControl = r.text(u"fOrderControl");
    EventDesc = r.text(u"fEventDesc");
    MsgStruct = r.text(u"fMsgStruct");
    FCondensedSpec = r.flag(u"fCondensedSpec");
    // A missing key gives the default (mcHL7, AckAL, mAckDeferred) before clamping. The field is
    // assigned directly, so the usage clearing in SetConformanceType does not run; UsageExt and
    // WorkUsageSet are read from the stream below anyway.
    FConformanceType = r.clamped<TConformanceType>(r.strictInt(u"fConformanceType", mcHL7), kConformanceTypeCount);
    AcceptAck = r.clamped<TMsgAckType>(r.strictInt(u"fAccAck", AckAL), kMsgAckTypeCount);
    ApplicationAck = r.clamped<TMsgAckType>(r.strictInt(u"fAppAck", AckAL), kMsgAckTypeCount);
    AckMode = r.clamped<TMsgAckMode>(r.strictInt(u"fMsgAckMode", mAckDeferred), kMsgAckModeCount);
    MsgStructuretype = r.text(u"fMSgSTType");
    PreConditions = r.text(u"fPreConds");
    PostConditions = r.text(u"fPostConds");
    Actors = r.text(u"fActors");
    Flows = r.text(u"fFlows");
    DerivativeEvents = r.text(u"fDerivEvents");
    SpecVersion = r.text(u"fSpecVersion");
    // These ordinals go through looseInt, so a malformed value here does not raise the strictInt
    // error.
    QueryStatus = r.clamped<TMsgQueryStatus>(r.looseInt(u"fQueryStatus"), kMsgQueryStatusCount);
    QueryMode = r.clamped<TMsgQueryMode>(r.looseInt(u"fQueryMode"), kMsgQueryModeCount);
    QueryAssocSpec = r.text(u"fQryAssocSpec");
    ImplementationNote = r.text(u"fImpNote");
    ReviewNote = r.text(u"fReviewNote");
    IntRevNote = r.text(u"fIntRevNote");
    LocalUsage = r.text(u"fLocalUsage");
    DesignNote = r.text(u"fDesignNote");
    OtherNote = r.text(u"fOtherNote");
    // Profiles from before the switch existed ignored the rules.
    FIgnoreCardinalityRules = !r.has(u"fIgnoreCardinalityRules") || r.flag(u"fIgnoreCardinalityRules");
    HL7OID = r.text(u"fHL7OID");
    Role = r.clamped<TMRoleType>(r.looseInt(u"fRole"), kMRoleTypeCount);
    EncodeList = r.text(u"fEncodeList");
    ProcRule = r.clamped<TMProcessingRule>(r.looseInt(u"fProcRule"), kMProcessingRuleCount);
    UsageExt = r.text(u"fUsageExt");
    WorkUsageSet = r.text(u"fWorkUsageSet");
    ETDocLink = r.text(u"fETDocLink");
    // A profile saved before the export settings existed gets the settings of a new header.
    const QString exportParams = r.text(u"fExcelParams");
    // An empty value is treated like a missing one and gets the defaults.
    ExportParams =
        exportParams.isEmpty() ? QvProfileHeader::defaultExportParams() : QvText::fromCommaText(exportParams);
    RevLastSubBy = r.text(u"fRevLastSubBy");
    RevLastRevBy = r.text(u"fRevLastRevBy");
    HL7LkUpLib = r.text(u"fHL7LkUpLib");
    MasterTableLib = r.text(u"fMasterTableLib");
    // Loading a known value lets HasLocTable answer without opening the profile file; mlcUnk sends
    // it back to probing.
    FHasLocTable = r.clamped<TMPHasLocTbl>(r.looseInt(u"fHasLocTable"), kMPHasLocTblCount);
    QVNProfileID = r.text(u"fQVNProfileID");
    // A stream without an ID gets a fresh one, so the ID stays unstable until the header is saved.
    if (QVNProfileID.isEmpty())
        QVNProfileID = NewGuidText();
}

// ---- tree ---------------------------------------------------------------------------------------------

void TMsgStats::ApplyRepetitionCardinality() {
    // Skipped when there is no tree or when cardinality rules are switched off.
    if (!MsgTree || FIgnoreCardinalityRules)
        return;
    forEachElement([](TMsgElement& e) {
        if (HasRepetitionNodes(e))
            e.ApplyCardinalityRules();
    });
}

namespace {

// The rules for fields, components and subcomponents below an element in use.
void applyBelowInUseParent(TMsgElement& e, const TMsgElement& parent, TConformanceType type) {
    // An unsupported usage switches the element off and marks it not used.
    if (QvUsage::isNotSupported(e.Optionality())) {
        e.SetInUse(false);
        e.SetOptionality(meNotUsed);
    }
    // An optional component or subcomponent under a parent used at most once takes the parent's
    // usage, with a conditional usage turned into meReqEmpty, and also takes the parent's in-use
    // flag.
    if ((e.Kind() == meComp || e.Kind() == meSub) && e.Optionality() == meOptional && parent.UseCount() <= 1) {
        e.SetOptionality(QvUsage::isConditional(parent.Optionality()) ? meReqEmpty : parent.Optionality());
        e.SetInUse(parent.InUse());
    }
    // Under strict conformance any optional element still left becomes meReqEmpty if in use,
    // otherwise meNotUsed.
    if (type == mcStrict && e.Optionality() == meOptional)
        e.SetOptionality(e.InUse() ? meReqEmpty : meNotUsed);
}

// The order of steps matters. Mapping unsupported usage first means the later checks see
// meNotUsed, and the in-use flag set for conditionals is what the child rule reads from its
// parent.
void applyConformanceRule(TMsgElement& e, TConformanceType type) {
    if (QvUsage::isNotSupported(e.Optionality()))
        e.SetOptionality(meNotUsed);
    if (QvUsage::isConditional(e.Optionality()))
        e.SetInUse(true);
    // TreeParent can be null, so the parent rules only apply when a parent exists and is in use.
    const TMsgElement* parent = e.TreeParent();
    // The kind comparisons rely on the enum order: meFld and above covers fields and their parts,
    // and meSeg and below covers segments and what holds them.
    if (e.Kind() >= meFld && parent && parent->InUse())
        applyBelowInUseParent(e, *parent, type);
    if (e.Kind() <= meSeg && e.Optionality() == meOptional)
        e.SetOptionality(meReqEmpty);
}

}  // namespace

void TMsgStats::ApplyConformanceRules() {
    if (MsgTree)
        ApplyConformanceRulesToTree(*MsgTree);
}

void TMsgStats::ApplyConformanceRulesToTree(QvTree& tree) {
    // HL7 and extended profiles are left as they are; only mcStrict changes the behaviour inside
    // applyBelowInUseParent.
    if (FConformanceType == mcHL7 || FConformanceType == mcExt)
        return;
    const TConformanceType type = FConformanceType;
    // Same save, update and restore of the selection as forEachElement, but for any tree passed
    // in.
    const QvNodeRef selected(tree.selected());
    tree.beginUpdate();
    tree.forEach([type](QvTreeNode* node) {
        if (TMsgElement* e = TMsgElement::Of(node))
            applyConformanceRule(*e, type);
    });
    tree.endUpdate();
    tree.setSelected(selected.get());
}

void TMsgStats::CollectUsedTables() {
    // Clearing first gives AddUsedTable the sorted list it needs.
    FUsedTables.clear();
    if (!MsgTree)
        return;
    for (QvTreeNode* node = MsgTree->first(); node; node = node->next()) {
        const TMsgElement* e = TMsgElement::Of(node);
        // Elements without a table, and elements where BranchIsNS holds, add no table.
        if (e && !e->Table().isEmpty() && !e->BranchIsNS())
            AddUsedTable(e->Table());
    }
}

void TMsgStats::ListUsedTables(QStringList& lines) {
    // The list is rebuilt on every call. Without HL7TableStg, FUsedTables is still filled but no
    // lines are written.
    CollectUsedTables();
    if (!HL7TableStg)
        return;
    for (const QString& id : std::as_const(FUsedTables)) {
        std::unique_ptr<THL7Table> table;
        // A table that fails to load is skipped and writes nothing.
        if (LoadTable(HL7TableStg, FormatTableId(id), table))
            table->WriteXml(lines);
    }
}

std::unique_ptr<TMsgElemStats> TMsgStats::GetTreeStats(bool adjust) {
    // Returns null when there is no tree; RoundOffTo is passed through unchanged.
    return MsgTree ? ::GetTreeStats(*MsgTree, adjust, RoundOffTo) : nullptr;
}

// ---- named string properties ----------------------------------------------------------------------

bool TMsgStats::stringProperty(const QString& name, QString& value) const {
    // Maps property names to member pointers; the static table is built once. ProfileFile can be
    // looked up here although SaveToList does not write it.
    static const std::pair<const char16_t*, QString TMsgStats::*> kTexts[] = {
        {u"SpecName", &TMsgStats::SpecName},
        {u"OrgName", &TMsgStats::OrgName},
        {u"Version", &TMsgStats::Version},
        {u"SpecVersion", &TMsgStats::SpecVersion},
        {u"Status", &TMsgStats::Status},
        {u"MsgType", &TMsgStats::MsgType},
        {u"EventType", &TMsgStats::EventType},
        {u"OrderControl", &TMsgStats::OrderControl},
        {u"EventDesc", &TMsgStats::EventDesc},
        {u"MsgStruct", &TMsgStats::MsgStruct},
        {u"MsgStructuretype", &TMsgStats::MsgStructuretype},
        {u"QueryAssocSpec", &TMsgStats::QueryAssocSpec},
        {u"HL7OID", &TMsgStats::HL7OID},
        {u"Actors", &TMsgStats::Actors},
        {u"PreConditions", &TMsgStats::PreConditions},
        {u"PostConditions", &TMsgStats::PostConditions},
        {u"Flows", &TMsgStats::Flows},
        {u"DerivativeEvents", &TMsgStats::DerivativeEvents},
        {u"ImplementationNote", &TMsgStats::ImplementationNote},
        {u"LocalUsage", &TMsgStats::LocalUsage},
        {u"ReviewNote", &TMsgStats::ReviewNote},
        {u"DesignNote", &TMsgStats::DesignNote},
        {u"OtherNote", &TMsgStats::OtherNote},
        {u"IntRevNote", &TMsgStats::IntRevNote},
        {u"EncodeList", &TMsgStats::EncodeList},
        {u"UsageExt", &TMsgStats::UsageExt},
        {u"WorkUsageSet", &TMsgStats::WorkUsageSet},
        {u"ETDocLink", &TMsgStats::ETDocLink},
        {u"RevLastSubBy", &TMsgStats::RevLastSubBy},
        {u"RevLastRevBy", &TMsgStats::RevLastRevBy},
        {u"ProfileFile", &TMsgStats::ProfileFile},
        {u"HL7LkUpLib", &TMsgStats::HL7LkUpLib},
        {u"MasterTableLib", &TMsgStats::MasterTableLib},
        {u"QVNProfileID", &TMsgStats::QVNProfileID},
    };
    // A linear search ignoring case; an unknown name returns false and leaves value untouched.
    for (const auto& [key, field] : kTexts)
        if (name.compare(QString::fromUtf16(key), Qt::CaseInsensitive) == 0) {
            value = this->*field;
            return true;
        }
    return false;
}

namespace {

// Stored ordinals shown as the texts an analyst reads; keys without case.
QString headerDisplayValue(const QString& key, const QString& value) {
    // Key comparisons ignore case.
    const auto is = [&key](const char16_t* name) { return key.compare(QStringView(name), Qt::CaseInsensitive) == 0; };
    bool ok = false;
    const int ordinal = value.toInt(&ok);
    // A value that is not a number is returned unchanged.
    if (!ok)
        return value;
    QString text;
    if (is(u"fAppAck") || is(u"fAccAck"))
        text = QvProfileHeader::msgAckTypeText(TMsgAckType(ordinal));
    else if (is(u"fConformanceType"))
        text = QvProfileHeader::conformanceTypeRegistryText(TConformanceType(ordinal));
    else if (is(u"fProcRule"))
        text = QvProfileHeader::processingRuleText(TMProcessingRule(ordinal));
    else if (is(u"fMsgAckMode"))
        text = QvProfileHeader::msgAckModeText(TMsgAckMode(ordinal));
    else if (is(u"fRole"))
        text = QvProfileHeader::roleTypeText(TMRoleType(ordinal));
    // Only five keys are mapped, and an ordinal outside its table also gives empty text. So
    // fRole=1 shows "Receiver", fRole=5 stays "5", and fConformanceType=2 shows "Constrainable".
    return text.isEmpty() ? value : text;
}

}  // namespace

void TMsgStats::SetComparisonSpec(TMsgStats* header) {
    ComparisonSpec = header;
    // The comparison runs at once; passing null lists every key as not present.
    CompareWithSpec();
}

void TMsgStats::CompareWithSpec() {
    if (ExtAttNameList.isEmpty())
        InitAttributeNames();
    DifferenceList.clear();
    QStringList own;
    SaveToList(own);
    if (!ComparisonSpec) {
        for (const QString& line : std::as_const(own))
            DifferenceList << line.section(u'=', 0, 0) + QStringLiteral("=(np)");
        FDifferences = true;
        return;
    }
    QStringList theirs;
    // This call can also give ComparisonSpec a new profile ID, so fQVNProfileID differs unless
    // both headers hold the same ID.
    ComparisonSpec->SaveToList(theirs);
    const QvText::QvNameValueIndex index(theirs);
    for (const QString& line : std::as_const(own)) {
        const QString key = line.section(u'=', 0, 0);
        const QString value = index.value(key);
        // section(u'=', 1) keeps everything after the first '=', so a value that contains '=' is
        // compared in full.
        if (value == line.section(u'=', 1))
            continue;
        // The entry shows the other header's value, or "(np)" when that value is empty.
        DifferenceList << key + u'=' + (value.isEmpty() ? QStringLiteral("(np)") : headerDisplayValue(key, value));
    }
    FDifferences = !DifferenceList.isEmpty();
}

void TMsgStats::RefreshComparison() {
    CompareWithSpec();
    if (MsgTree)
        forEachElement([](TMsgElement& e) { e.SetComparisonNode(e.ComparisonNode()); });
}

void TMsgStats::ClearDifferences() {
    // Only the flags are reset; DifferenceList keeps its entries until the next comparison.
    FDifferences = false;
    if (MsgTree)
        forEachElement([](TMsgElement& e) { e.SetDifferences(false); });
}
