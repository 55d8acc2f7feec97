#pragma once
// Instance profiles: for every kind of received message (type, event, version) the statistics of
// every element seen in its parse trees, saved as ".mip" compound files, and the extraction of
// chosen element values into delimited values files.
//
// Thread safety: a list, its profiles and their statistics are used by one thread (the
// validation service's).

#include "platform/QvCompoundFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <climits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QvTree;
class QvTreeNode;
class TMsgInstProfileList;
class TMsgInstanceProfile;

namespace QvText {
class QvNameValueIndex;
}

// The statistics of one element of one message kind.
class TMsgElemInstanceStats {
public:
    QString ElemID;        // fElemID: PID.3(1).2
    QString SingletonID;   // fElemSingletonID: PID.3.2
    QString SortID;        // fElemSortID: PID.0003(0001).0002
    int ElemType = 0;      // fElemType: 0 segment, 1 field, 2 component, 3 subcomponent
    bool Primitive = false;
    int EncounterCount = 0;
    int ParentEncounterCount = 0;
    int EncounterNoValCount = 0;
    int MaxRepCount = -1;
    int MinRepCount = INT_MAX;
    int ValMaxLen = -1;
    int ValMinLen = INT_MAX;
    bool IsRep = false;
    int RepSeq = 0;
    int PrincipalFldMaxRepCount = -1;
    int PrincipalFldMinRepCount = INT_MAX;
    int PrincipalElemMaxRepCount = 0;
    int PrincipalElemMinRepCount = INT_MAX;
    bool HasRepetitions = false;
    int MsgCount = 0;

    // Not stored.
    QString NormalisedID;  // PID.3.1 and PID.3.1.1 give PID.3; PID.1 stays
    QString ParentID;      // the singleton id without its last piece; a segment is its own parent
    TMsgElemInstanceStats* Parent = nullptr;
    TMsgElemInstanceStats* Principal = nullptr;
    // Per message: field occurrences and valued repetitions counted on a principal, and a
    // repetition's own valued count; restarted whenever the element is met again.
    int MsgFldOccurrences = 0;
    int MsgValuedReps = 0;
    int MsgOwnRepCount = 0;
    int MsgMark = 0;  // the profile's MsgCount when the per-message counts last restarted
    // 0 never present, 1 sometimes, 2 always; computed when a ".mip" file is read.
    int Presence = 0;

    // Ids, sort key and parent derived from ElemID.
    void setIds(const QString& elemId);
    // The 20 stored lines "key=value" in their order (a largest integer written as -1).
    QStringList streamLines() const;
    // Reads the stored keys back: numbers default to 0, flags are true only for "1".
    void loadFromKeys(const QvText::QvNameValueIndex& keys);
    // A primitive element: never present when never seen or never valued, always when always
    // valued and seen as often as its parent; any other element always when seen as often as its
    // stored message count.
    void computePresence();

    static QString singletonIdOf(const QString& elemId);
    static QString sortIdOf(const QString& elemId);
    static QString normalisedIdOf(const QString& singletonId);
    static QString parentIdOf(const QString& singletonId);
};

// The instance profile of one message kind.
class TMsgInstanceProfile {
public:
    explicit TMsgInstanceProfile(TMsgInstProfileList* owner = nullptr) : Owner(owner) {}
    TMsgInstanceProfile(const TMsgInstanceProfile&) = delete;
    TMsgInstanceProfile& operator=(const TMsgInstanceProfile&) = delete;

    QString EventKey;
    QString Version;  // not saved
    int MsgCount = 0;
    QString AssocConfProf;
    QString ProfileDate;
    // One record: the extract ids in column order, each with its value slots.
    using Record = std::vector<std::pair<QString, QStringList>>;
    Record CurrentRecord;
    TMsgElemInstanceStats* PrevStats = nullptr;
    TMsgInstProfileList* Owner = nullptr;
    QString LastSegmentId;

    // The elements in insertion order.
    const QStringList& elementIds() const { return order_; }
    TMsgElemInstanceStats* element(const QString& id) const;
    int elementCount() const { return int(order_.size()); }

    // Counts one parse tree into the statistics; nothing for an empty tree. flags: the list's
    // (2: extract values into CurrentRecord and the owner's Records).
    void AddInstanceToProfile(const QvTree& parseTree, int flags);
    // Writes the ".mip" file into the owner's ExtractFolder (see MipFileName); false, after a
    // beep and a message, when it cannot be created.
    bool SaveProfileFile();
    // The ".mip" path: the folder, the key made safe as a file name, "_MsgIntProf.mip".
    QString MipFileName() const;
    // Reads a ".mip" root back; false after a beep and "Unable to access profile stream." when
    // its header stream is missing.
    bool LoadFromStorage(const QvStorageRef& storage);
    // The element ids sorted by SortID, each with its statistics.
    QList<std::pair<QString, TMsgElemInstanceStats*>> SortedElements() const;

    // The stream name of an element id in "MsgInstElements": the id itself when a compound file
    // can hold it as a name, else a name derived from it.
    static QString streamNameOf(const QString& elemId);

private:
    TMsgElemInstanceStats* statsForNode(const QvTreeNode* node, const QString& id);
    void insertPrincipalFor(TMsgElemInstanceStats* stats);
    void updateStats(TMsgElemInstanceStats* stats, const QvTreeNode* node);
    void prepareRecord(const QvTree& parseTree);
    void closeMessage();
    void touch(TMsgElemInstanceStats* stats);

    QStringList order_;
    std::map<QString, std::unique_ptr<TMsgElemInstanceStats>> elements_;
    std::vector<TMsgElemInstanceStats*> touched_;  // met or counted on in the current message
};

// The profiling session.
class TMsgInstProfileList {
public:
    TMsgInstProfileList();
    TMsgInstProfileList(const TMsgInstProfileList&) = delete;
    TMsgInstProfileList& operator=(const TMsgInstProfileList&) = delete;

    int Flags = 0;  // 1 build and save instance profiles, 2 extract values
    int MessageCount = 0;
    bool UniqueOnly = false;
    qint64 FlushThreshold = 1000000;
    QString FileCounter = QStringLiteral("0");
    QString Delimiter = QStringLiteral(",");
    QString ExtractFolder;  // the temporary folder until the caller sets one
    QString Description;
    bool RecordSeparator = true;
    bool IncludeMsgIndex = false;
    QStringList SeenValues;
    std::map<QString, std::unique_ptr<TMsgInstanceProfile>> Profiles;
    QStringList ExtractList;
    QStringList FieldIds;
    std::vector<TMsgInstanceProfile::Record> Records;
    qint64 RunningSize = 0;

    void SetDelimiter(const QString& delimiter) { Delimiter = delimiter; }
    // The profile of the key, created with its key, version and date when new.
    TMsgInstanceProfile* ProfileFor(const QString& key, const QString& version);
    // Flag 1: every profile saved as ".mip"; flag 2: the pending records written and released.
    // False when a file could not be written.
    bool SaveAll();
    // Writes the pending records to the next values file, then the ".mel" list. False when a
    // file cannot be written.
    bool FlushExtract();
    void FreeRecords();
    QString NextExtractFileName();
    // ExtractFolder with a trailing "/".
    QString folderPath() const;
    QString ExtractListFileName() const;

private:
    QHash<QString, bool> seen_;
    friend class TMsgInstanceProfile;
};
