#pragma once
// The profile header: what describes a profile as a whole (names, versions, message type and
// structure, acknowledgement and conformance settings, use case, profile notes), the table
// storages in use, the comparison partner, and the switches that apply to the whole element tree.
// Persisted as the key=value stream "MsgStats" of the profile file.
//
// Ownership: the header owns its lists. It never owns MsgTree, ComparisonSpec or the tables
// behind the storage references; the references are released with the header. Used on one thread.

#include "model/element/ElementPaths.h"
#include "model/element/QvNamedStrings.h"
#include "model/element/QvXmlTextOptions.h"
#include "model/store/StorageLayer.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

class QvTree;

// Stored as ordinals; a stored ordinal outside an enumeration is clamped into it when read.
enum TConformanceType : int { mcHL7, mcStrict, mcLoose, mcExt, mcAll };
enum TMsgAckType : int { AckAL, AckNE, AckSU, AckER };
enum TMsgAckMode : int { mAckDeferred, mAckImmediate };
enum TMsgQueryStatus : int { mQNon, mQ, mQResp };
enum TMsgQueryMode : int { mqmNA, mqmBatch, mqmRT, mqmBoth };
enum TMRoleType : int { mrSender, mrReceiver };
enum TMProcessingRule : int { mrHL7, mrStrict };
enum TMPHasLocTbl : int { mlcUnk, mlcYes, mlcNo };

constexpr int kConformanceTypeCount = 5;
constexpr int kMsgAckTypeCount = 4;
constexpr int kMsgAckModeCount = 2;
constexpr int kMsgQueryStatusCount = 3;
constexpr int kMsgQueryModeCount = 4;
constexpr int kMRoleTypeCount = 2;
constexpr int kMProcessingRuleCount = 2;
constexpr int kMPHasLocTblCount = 3;

namespace QvProfileHeader {

// Display texts; empty for a value outside the enumeration.
QString conformanceTypeText(TConformanceType type);          // "HL7 Standard", "Strict Conformance", ...
QString conformanceTypeRegistryText(TConformanceType type);  // "HL7", "Implementable", ...
QString msgAckTypeText(TMsgAckType type);                    // "AL", "NE", "SU", "ER"
QString msgAckModeText(TMsgAckMode mode);                    // "Deferred", "Immediate"
QString msgQueryStatusText(TMsgQueryStatus status);          // "Event", "Query", "Response"
QString msgQueryModeText(TMsgQueryMode mode);                // "Non Query", "Batch", "Real Time", "Both"
QString roleTypeText(TMRoleType role);                       // "Sender", "Receiver"
QString processingRuleText(TMProcessingRule rule);           // "HL7", "Strict"

// The spreadsheet-export settings of a new header.
QStringList defaultExportParams();

}  // namespace QvProfileHeader

class TMsgStats : public QvNamedStrings {
public:
    TMsgStats();
    ~TMsgStats() override;
    TMsgStats(const TMsgStats&) = delete;
    TMsgStats& operator=(const TMsgStats&) = delete;

    // ---- texts ----
    QString SpecName, OrgName, Version, SpecVersion, Status;
    QString MsgType, EventType, OrderControl, EventDesc;
    QString MsgStruct;         // the abstract message structure text
    QString MsgStructuretype;  // message structure id
    QString QueryAssocSpec;
    QString HL7OID;
    // Use case items: each the comma text of name=value lines.
    QString Actors, PreConditions, PostConditions, Flows, DerivativeEvents;
    // Profile notes: each the comma text of its lines.
    QString ImplementationNote, LocalUsage, ReviewNote, DesignNote, OtherNote, IntRevNote;
    QString EncodeList;
    QString UsageExt;      // code=description lines as comma text; extended conformance only
    QString WorkUsageSet;  // extended conformance only
    QString ETDocLink;
    QString RevLastSubBy, RevLastRevBy;
    QString ProfileFile;
    QString HL7LkUpLib, MasterTableLib;
    QString QVNProfileID;  // GUID text without braces

    // ---- settings ----
    TMsgAckType AcceptAck = AckNE;
    TMsgAckType ApplicationAck = AckAL;
    TMsgAckMode AckMode = mAckDeferred;
    TMsgQueryStatus QueryStatus = mQNon;
    TMsgQueryMode QueryMode = mqmNA;
    TMRoleType Role = mrSender;
    TMProcessingRule ProcRule = mrHL7;
    bool CaselessRegex = true;
    bool NoValidateXMLSpec = false;
    int RoundOffTo = 0;
    bool Reviewing = false;  // a qualification run is in progress

    bool CondensedSpec() const { return FCondensedSpec; }
    // Also clears MissingLibraries.
    void SetCondensedSpec(bool v);
    TConformanceType ConformanceType() const { return FConformanceType; }
    // Any type but mcExt clears UsageExt and WorkUsageSet.
    void SetConformanceType(TConformanceType v);
    bool IgnoreCardinalityRules() const { return FIgnoreCardinalityRules; }
    // A change is passed to every element of MsgTree through its own setter (clearing the flag
    // applies each element's cardinality rules); the tree's selected node is kept.
    void SetIgnoreCardinalityRules(bool v);
    // The stored value unless mlcUnk; then whether ProfileFile has a sub-storage "Tables"
    // (mlcUnk when the file cannot be opened). The answer found in the file is not stored.
    TMPHasLocTbl HasLocTable() const;
    TMPHasLocTbl StoredHasLocTable() const { return FHasLocTable; }
    void SetHasLocTable(TMPHasLocTbl v) { FHasLocTable = v; }
    bool Differences() const { return FDifferences; }
    void SetDifferences(bool v) { FDifferences = v; }

    // ---- comparison ----
    // Stores the comparison header (not owned) and runs CompareWithSpec.
    void SetComparisonSpec(TMsgStats* header);
    // Rebuilds DifferenceList: "key=other value" for each stream line whose value differs, the key
    // as written, enumerations as their texts, "(np)" for a value the other lacks or for every line
    // without a comparison header. Gives both headers an identifier when they lack one.
    void CompareWithSpec();
    // CompareWithSpec, then every element of MsgTree compares again with its comparison node.
    void RefreshComparison();
    // Clears the Differences flag of the header and of every element; the lists stay.
    void ClearDifferences();

    // ---- links (not owned) ----
    QvTree* MsgTree = nullptr;
    TMsgStats* ComparisonSpec = nullptr;
    QvStorageRef HL7TableStg, DeafaultTableStg, LocalTableStg;

    // ---- working state ----
    // Set by the profile loader when libraries needed to rebuild a compact profile are missing.
    bool MissingLibraries = false;
    // Set by the specification-name editor when the name changes other than in case: the next
    // Save then asks for a file name made from the new name.
    bool NameChanged = false;
    QStringList DifferenceList;  // key=other value lines of the last header comparison
    QStringList ExportParams;
    QString MessageNoteText;     // the last message note made
    QStringList ExtAttNameList;  // header keys to XML attribute names
    // The header keys written into each XML element, as comma lists.
    QString SpecificationKeys, ConformanceKeys, MessageKeys;

    // Sorted without case; an id already listed (without case) is not added again.
    const QStringList& UsedTables() const { return FUsedTables; }
    void AddUsedTable(const QString& id);
    void ClearUsedTables() { FUsedTables.clear(); }

    // ---- stream "MsgStats" ----
    // Appends the 45 key=value lines; an empty QVNProfileID first gets a new identifier, kept.
    void SaveToList(QStringList& lines);
    void SaveToStringStream(QIODevice& stream);
    // Replaces the stream "MsgStats" of storage; a storage failure is shown and raised again.
    void SaveToStorage(const QvStorageRef& storage);
    // Keys without case, the first line of a key winning. Values are stored as they stand: no
    // setter rule runs. A present but malformed conformance type, acknowledgement or
    // acknowledgement mode throws QvFormatError; the keys read before it keep their new values.
    void LoadFromStream(QIODevice& stream);
    void LoadFromList(const QStringList& lines);

    // ---- tree ----
    // Gives every element that has repetition nodes its cardinality rules, unless the rules are
    // ignored or there is no tree; the selected node is kept.
    void ApplyRepetitionCardinality();
    // The rules of the conformance type, through the element setters, for every element of
    // MsgTree (nothing without a tree) or of the given tree, in tree order; the types mcHL7 and
    // mcExt have none. Not-supported usages become NS and conditional ones in use; below an
    // element in use, a not-supported usage goes out of use, an optional component of a parent
    // used once takes the parent's usage and use, and under mcStrict a remaining O becomes RE or
    // NS by its use; an optional message, group or segment becomes RE. The selected node is kept.
    void ApplyConformanceRules();
    void ApplyConformanceRulesToTree(QvTree& tree);
    // Refills UsedTables with the tables of the elements outside not-supported branches.
    void CollectUsedTables();
    // CollectUsedTables, then appends the XML of each of those tables read from HL7TableStg;
    // a table that cannot be read there is left out.
    void ListUsedTables(QStringList& lines);
    // Length statistics of MsgTree rounded to RoundOffTo; null without a tree.
    std::unique_ptr<TMsgElemStats> GetTreeStats(bool adjust);

    // ---- XML texts (HeaderXml.cpp) ----
    // Fills ExtAttNameList with the header keys' XML attribute names; run by the constructor.
    void InitAttributeNames();
    // The attribute name of a header key (without case); empty for a key the map lacks.
    QString XmlAttributeName(const QString& key) const;
    // Opening: the Specification element with the profile notes and differences; else its end.
    QStringList GetSpecificationXml(bool opening, const QvXmlTextOptions& options);
    void GetMessageXml(bool opening, QString& text) const;
    // The Conformance element (identifiers from HL7TableStg) and the Encodings element.
    void GetConformanceXml(QString& text) const;
    // The UseCase element; empty when it would hold nothing.
    void GetUseCaseXml(QString& text) const;
    // MsgType/EventType[/OrderControl], "???" for an empty type or event.
    void GetMessageTitle(QString& text) const;
    // The example encodings of the whole tree (the engine's note builder), kept in MessageNoteText.
    QString MessageNote();

    bool stringProperty(const QString& name, QString& value) const override;

private:
    // Calls fn for the element of every node of MsgTree, keeping the selected node.
    template <typename Fn>
    void forEachElement(Fn&& fn);

    bool FCondensedSpec = false;
    TConformanceType FConformanceType = mcHL7;
    bool FIgnoreCardinalityRules = false;
    TMPHasLocTbl FHasLocTable = mlcUnk;
    bool FDifferences = false;
    QStringList FUsedTables;
};
