/*
 * Builds, for each message kind, statistics on every element seen in its parse trees, saves them
 * as compound ".mip" files and reads them back, and optionally copies chosen element values into
 * delimited text files. ProfileFor gives one profile per key, and AddInstanceToProfile walks each
 * tree: statsForNode creates entries, insertPrincipalFor adds a repetition-free principal for
 * repeated ids, updateStats counts, and closeMessage folds per-message counts into bounds. touch
 * must run before an element is counted, because it restarts the per-message counters keyed by the
 * profile's MsgCount. With flag 2, each message fills CurrentRecord, which moves to the owner's
 * Records and is flushed to a file once RunningSize passes FlushThreshold. Profiles share the
 * owner's seen_ set, so UniqueOnly suppresses a value repeated across all of them.
 */
#include "engine/message/TMsgInstProfileList.h"

#include "engine/message/QvExtractSelection.h"
#include "engine/message/THLMessage.h"
#include "model/store/StorageLayer.h"
#include "model/store/TempFiles.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <exception>

namespace {

// A largest-integer bound (never reached) is written as -1.
QString boundText(int value) { return QString::number(value == INT_MAX ? -1 : value); }

// Zero-pads to four characters so ids compare as text in numeric order: "3" gives "0003"; longer
// strings are kept whole.
QString pad4(QStringView digits) { return digits.toString().rightJustified(4, u'0'); }

// "3(1)" gives 3 and 1; "3" gives 3 and 0.
std::pair<QString, QString> splitRepetition(QStringView piece) {
    const qsizetype open = piece.indexOf(u'(');
    if (open < 0)
        return {piece.toString(), QStringLiteral("0")};
    const qsizetype close = piece.indexOf(u')', open);
    // A missing ")" takes the rest of the piece: "3(1" gives 3 and 1.
    return {piece.left(open).toString(), piece.mid(open + 1, (close < 0 ? piece.size() : close) - open - 1).toString()};
}

// Every line, the last included, ends in CRLF; an empty list gives an empty string.
QString lineText(const QStringList& lines) {
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

// The values extracted from messages are patient data: the file is the user's alone.
bool writeTextFile(const QString& path, const QString& text) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file in place.
    QSaveFile file(path);
    // The owner-only mode is set before any data is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    file.write(QvText::toWin1252(text));
    // commit also returns false when an earlier write failed.
    return file.commit();
}

}  // namespace

// ---- TMsgElemInstanceStats ----

QString TMsgElemInstanceStats::singletonIdOf(const QString& elemId) {
    QString out = elemId;
    // Removes every parenthesised repetition: "PID.3(1).2" gives "PID.3.2"; an unclosed "(" drops
    // everything after it.
    for (qsizetype open = out.indexOf(u'('); open >= 0; open = out.indexOf(u'(')) {
        const qsizetype close = out.indexOf(u')', open);
        out.remove(open, (close < 0 ? out.size() : close + 1) - open);
    }
    return out;
}

// "PID.3(1).2" gives "PID.0003(0001).0002"; a field without a repetition gets "(0000)", so a
// principal sorts before its repetitions.
QString TMsgElemInstanceStats::sortIdOf(const QString& elemId) {
    const QStringList pieces = elemId.split(u'.');
    QString out = pieces.value(0);
    if (pieces.size() > 1) {
        const auto [field, rep] = splitRepetition(pieces.at(1));
        out += u'.' + pad4(field) + u'(' + pad4(rep) + u')';
    }
    if (pieces.size() > 2)
        out += u'.' + pad4(splitRepetition(pieces.at(2)).first);
    if (pieces.size() > 3)
        out += pad4(splitRepetition(pieces.at(3)).first);
    return out;
}

QString TMsgElemInstanceStats::normalisedIdOf(const QString& singletonId) {
    QStringList pieces = singletonId.split(u'.');
    // Only pieces after the field are dropped: "PID.3.1.1" gives "PID.3", "PID.3.2.1" gives
    // "PID.3.2", and "PID.1" stays.
    while (pieces.size() > 2 && pieces.last() == QLatin1String("1"))
        pieces.removeLast();
    return pieces.join(u'.');
}

QString TMsgElemInstanceStats::parentIdOf(const QString& singletonId) {
    const qsizetype dot = singletonId.lastIndexOf(u'.');
    // A segment id has no dot and is its own parent, which statsForNode and insertPrincipalFor
    // test to skip the parent lookup.
    return dot < 0 ? singletonId : singletonId.left(dot);
}

void TMsgElemInstanceStats::setIds(const QString& elemId) {
    ElemID = elemId;
    SingletonID = singletonIdOf(elemId);
    SortID = sortIdOf(elemId);
    NormalisedID = normalisedIdOf(SingletonID);
    ParentID = parentIdOf(SingletonID);
    // RepSeq comes from the last "(": "PID.3(2).1" gives 2; an id without one is no repetition and
    // gets 0.
    const qsizetype open = elemId.lastIndexOf(u'(');
    IsRep = open >= 0;
    RepSeq = IsRep ? elemId.mid(open + 1, elemId.indexOf(u')', open) - open - 1).toInt() : 0;
}

QStringList TMsgElemInstanceStats::streamLines() const {
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // A Min bound still at INT_MAX and a Max bound still at -1 are both written as -1, so after
    // loading either reads as -1.
    return {
        QStringLiteral("fElemID=") + ElemID,
        QStringLiteral("fElemSingletonID=") + SingletonID,
        QStringLiteral("fElemSortID=") + SortID,
        QStringLiteral("fElemType=") + QString::number(ElemType),
        QStringLiteral("fElemPrimitive=") + flag(Primitive),
        QStringLiteral("fElemEncounterCount=") + QString::number(EncounterCount),
        QStringLiteral("fParentEncounterCount=") + QString::number(ParentEncounterCount),
        QStringLiteral("fElemEncounterNoValCount=") + QString::number(EncounterNoValCount),
        QStringLiteral("fElemMaxRepCount=") + boundText(MaxRepCount),
        QStringLiteral("fElemMinRepCount=") + boundText(MinRepCount),
        QStringLiteral("fElemValMaxLen=") + boundText(ValMaxLen),
        QStringLiteral("fElemValMinLen=") + boundText(ValMinLen),
        QStringLiteral("fElemIsRep=") + flag(IsRep),
        QStringLiteral("fElemRepSeq=") + QString::number(RepSeq),
        QStringLiteral("fPrincipalFldMaxRepCount=") + boundText(PrincipalFldMaxRepCount),
        QStringLiteral("fPrincipalFldMinRepCount=") + boundText(PrincipalFldMinRepCount),
        QStringLiteral("fPrincipalElemMaxRepCount=") + boundText(PrincipalElemMaxRepCount),
        QStringLiteral("fPrincipalElemMinRepCount=") + boundText(PrincipalElemMinRepCount),
        QStringLiteral("fHasRepetitions=") + flag(HasRepetitions),
        QStringLiteral("fMsgCount=") + QString::number(MsgCount),
    };
}

void TMsgElemInstanceStats::loadFromKeys(const QvText::QvNameValueIndex& keys) {
    const auto flag = [&](const char* key) { return keys.value(QString::fromLatin1(key)) == QLatin1String("1"); };
    const auto number = [&](const char* key) { return keys.number(QString::fromLatin1(key), 0); };
    // setIds derives NormalisedID, ParentID, IsRep and RepSeq from the stored id; the stored
    // singleton and sort ids, flag and sequence then overwrite what it derived.
    setIds(keys.value(u"fElemID"));
    SingletonID = keys.value(u"fElemSingletonID");
    SortID = keys.value(u"fElemSortID");
    ElemType = number("fElemType");
    Primitive = flag("fElemPrimitive");
    EncounterCount = number("fElemEncounterCount");
    ParentEncounterCount = number("fParentEncounterCount");
    EncounterNoValCount = number("fElemEncounterNoValCount");
    MaxRepCount = number("fElemMaxRepCount");
    MinRepCount = number("fElemMinRepCount");
    ValMaxLen = number("fElemValMaxLen");
    ValMinLen = number("fElemValMinLen");
    IsRep = flag("fElemIsRep");
    RepSeq = number("fElemRepSeq");
    PrincipalFldMaxRepCount = number("fPrincipalFldMaxRepCount");
    PrincipalFldMinRepCount = number("fPrincipalFldMinRepCount");
    PrincipalElemMaxRepCount = number("fPrincipalElemMaxRepCount");
    PrincipalElemMinRepCount = number("fPrincipalElemMinRepCount");
    HasRepetitions = flag("fHasRepetitions");
    MsgCount = number("fMsgCount");
}

void TMsgElemInstanceStats::computePresence() {
    if (Primitive) {
        if (EncounterCount == 0 || EncounterNoValCount == EncounterCount)
            Presence = 0;
        else
            Presence = EncounterNoValCount == 0 && EncounterCount == ParentEncounterCount ? 2 : 1;
    } else {
        // MsgCount here is the profile's count stamped at the element's last update, not the
        // loaded header's.
        Presence = EncounterCount == MsgCount ? 2 : 1;
    }
}

// ---- TMsgInstanceProfile ----

TMsgElemInstanceStats* TMsgInstanceProfile::element(const QString& id) const {
    const auto it = elements_.find(id);
    // Looks up only and never creates; an unknown id gives null.
    return it == elements_.end() ? nullptr : it->second.get();
}

QString TMsgInstanceProfile::streamNameOf(const QString& elemId) {
    // Saving and loading both name element streams through this, so the mapping must stay the same
    // for files already written.
    if (QvCompoundFiles::isValidElementName(elemId))
        return elemId;
    // A compound file cannot name the stream after the id: a digest of it does, kept distinct
    // from any id by its leading "~".
    return u'~' + QString::fromLatin1(QCryptographicHash::hash(elemId.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
}

QString TMsgInstanceProfile::MipFileName() const {
    QString key = EventKey;
    // Any character other than a letter, digit, _ - . ? or + becomes "_", so "/" cannot add
    // folders: "ADT^A01/2.5" gives "ADT_A01_2.5".
    for (QChar& c : key)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u'?' || c == u'+'))
            c = u'_';
    // No ".." is left, so the name never climbs out of the folder.
    while (key.contains(QLatin1String("..")))
        key.replace(QLatin1String(".."), QLatin1String("_"));
    // folderPath already ends in "/", and one is appended to the temporary folder.
    const QString folder = Owner ? Owner->folderPath() : GetTempFolder() + u'/';
    return folder + key + QStringLiteral("_MsgIntProf.mip");
}

TMsgElemInstanceStats* TMsgInstanceProfile::statsForNode(const QvTreeNode* node, const QString& id) {
    auto stats = std::make_unique<TMsgElemInstanceStats>();
    stats->setIds(id);
    stats->ElemType = node->level();
    // A primitive is below segment level, is not a "0" node, and has exactly one child, whose text
    // updateStats reads as its value.
    stats->Primitive = node->level() > 0 && node->text() != QLatin1String("0") && node->childCount() == 1;
    // Parent is looked up by singleton id, so the components of "PID.3(2)" link to the principal
    // "PID.3"; an id not created yet leaves Parent null.
    if (stats->ParentID != stats->SingletonID)
        stats->Parent = element(stats->ParentID);
    // The raw pointer is taken before ownership moves into elements_.
    TMsgElemInstanceStats* raw = stats.get();
    elements_[id] = std::move(stats);
    // order_ keeps first-seen order, which is the order saved to MsgInstElemList.
    order_.append(id);
    if (raw->IsRep)
        insertPrincipalFor(raw);
    return raw;
}

void TMsgInstanceProfile::insertPrincipalFor(TMsgElemInstanceStats* stats) {
    // All repetitions share one principal under their repetition-free id: "PID.3(1)" and
    // "PID.3(2)" both use "PID.3".
    TMsgElemInstanceStats* principal = element(stats->SingletonID);
    if (!principal) {
        auto created = std::make_unique<TMsgElemInstanceStats>();
        created->setIds(stats->SingletonID);
        created->ElemType = stats->ElemType;
        created->Primitive = stats->Primitive;
        if (created->ParentID != created->SingletonID)
            created->Parent = element(created->ParentID);
        // After the element before it: the same id one number less, or the parent for number 1.
        const qsizetype dot = stats->SingletonID.lastIndexOf(u'.');
        // For "PID.3" the number is 3, so it goes after "PID.2"; for "PID.3.1" it goes after its
        // parent "PID.3"; when that id is absent it goes first.
        const int number = stats->SingletonID.mid(dot + 1).toInt();
        const QString preceding = number > 1 ? stats->SingletonID.left(dot + 1) + QString::number(number - 1)
                                             : created->ParentID;
        const qsizetype at = order_.indexOf(preceding);
        order_.insert(at < 0 ? 0 : at + 1, stats->SingletonID);
        principal = created.get();
        elements_[stats->SingletonID] = std::move(created);
    }
    principal->HasRepetitions = true;
    stats->Principal = principal;
}

void TMsgInstanceProfile::updateStats(TMsgElemInstanceStats* stats, const QvTreeNode* node) {
    // Only a primitive has a value: its single child's text.
    const QString value = stats->Primitive ? node->child(0)->text() : QString();
    stats->MsgCount = MsgCount;
    ++stats->EncounterCount;
    // The parent's count was already raised for this message, because the walk visits a parent
    // before its children.
    if (stats->Parent)
        stats->ParentEncounterCount = stats->Parent->EncounterCount;
    if (stats->Primitive) {
        if (value.isEmpty()) {
            ++stats->EncounterNoValCount;
        } else if (value != QLatin1String("\"\"")) {
            const int length = int(value.size());
            // Lengths widen the element's bounds and its principal's: values "AB" then "ABCD" give
            // minimum 2 and maximum 4.
            stats->ValMaxLen = std::max(stats->ValMaxLen, length);
            stats->ValMinLen = std::min(stats->ValMinLen, length);
            if (stats->Principal) {
                stats->Principal->ValMaxLen = std::max(stats->Principal->ValMaxLen, length);
                stats->Principal->ValMinLen = std::min(stats->Principal->ValMinLen, length);
            }
        }
        // Fills the RepSeq slot of each extract column whose id equals NormalisedID; a RepSeq
        // beyond the slots made by prepareRecord is dropped.
        for (auto& [id, cells] : CurrentRecord) {
            if (id != stats->NormalisedID || stats->RepSeq >= cells.size())
                continue;
            QString slotValue = value;
            // With UniqueOnly, a value already emitted for the same normalised id leaves its slot
            // empty; the "id=value" pairs are remembered across all of the owner's profiles.
            if (Owner && Owner->UniqueOnly) {
                const QString seen = stats->NormalisedID + u'=' + value;
                if (Owner->seen_.contains(seen)) {
                    slotValue.clear();
                } else {
                    Owner->seen_.insert(seen, true);
                    Owner->SeenValues.append(seen);
                }
            }
            cells[stats->RepSeq] = slotValue;
        }
    }
    // Touching the principal restarts its per-message counts in a new message; each field
    // repetition adds an occurrence, and each valued primitive repetition adds a valued
    // repetition.
    if (stats->IsRep && stats->Principal) {
        touch(stats->Principal);
        if (stats->ElemType == 1)
            ++stats->Principal->MsgFldOccurrences;
        if (stats->Primitive && !value.isEmpty()) {
            ++stats->Principal->MsgValuedReps;
            ++stats->MsgOwnRepCount;
            stats->MaxRepCount = std::max(stats->MaxRepCount, stats->MsgOwnRepCount);
            stats->MinRepCount = std::min(stats->MinRepCount, stats->MsgOwnRepCount);
        }
    }
    PrevStats = stats;
}

void TMsgInstanceProfile::prepareRecord(const QvTree& parseTree) {
    // most is the highest count of one repeated FieldIds field within a single segment: two
    // "PID.3(n)" fields in one segment give 2.
    int most = 0;
    const QStringList fieldIds = Owner ? Owner->FieldIds : QStringList();
    for (int s = 0; s < parseTree.topLevelCount(); ++s) {
        const QvTreeNode* segment = parseTree.topLevel(s);
        QHash<QString, int> repetitions;
        for (int f = 0; f < segment->childCount(); ++f) {
            const QString id = ElementIdOfNode(segment->child(f));
            if (!id.contains(u'('))
                continue;
            const QString fieldId = TMsgElemInstanceStats::singletonIdOf(id);
            if (fieldIds.contains(fieldId))
                most = std::max(most, ++repetitions[fieldId]);
        }
    }
    CurrentRecord.clear();
    if (Owner)
        for (const QString& id : Owner->ExtractList)
            CurrentRecord.emplace_back(id, QStringList(most + 1));
}

void TMsgInstanceProfile::touch(TMsgElemInstanceStats* stats) {
    // Only the first call in a message, detected by MsgMark, restarts the counts and registers the
    // element once in touched_ for closeMessage.
    if (stats->MsgMark == MsgCount)
        return;
    stats->MsgMark = MsgCount;
    stats->MsgFldOccurrences = 0;
    stats->MsgValuedReps = 0;
    touched_.push_back(stats);
}

void TMsgInstanceProfile::closeMessage() {
    // The principal bounds of this message: the most and fewest valued repetitions and field
    // occurrences that followed each principal met or counted on in it.
    for (TMsgElemInstanceStats* stats : touched_) {
        // Only principals carry HasRepetitions, so only their bounds are updated.
        if (!stats->HasRepetitions)
            continue;
        // A principal with three valued repetitions in one message and one in another ends with
        // maximum 3 and minimum 1.
        stats->PrincipalElemMaxRepCount = std::max(stats->PrincipalElemMaxRepCount, stats->MsgValuedReps);
        stats->PrincipalElemMinRepCount = std::min(stats->PrincipalElemMinRepCount, stats->MsgValuedReps);
        if (stats->ElemType == 1) {
            stats->PrincipalFldMaxRepCount = std::max(stats->PrincipalFldMaxRepCount, stats->MsgFldOccurrences);
            stats->PrincipalFldMinRepCount = std::min(stats->PrincipalFldMinRepCount, stats->MsgFldOccurrences);
        }
    }
}

void TMsgInstanceProfile::AddInstanceToProfile(const QvTree& parseTree, int flags) {
    if (parseTree.isEmpty())
        return;
    // MsgCount is raised first so that touch sees a new mark for every element.
    ++MsgCount;
    PrevStats = nullptr;
    const bool extract = (flags & 2) != 0;
    if (extract)
        prepareRecord(parseTree);
    touched_.clear();
    const auto visit = [&](const QvTreeNode* node, const auto& self) -> void {
        for (const QvTreeNode* n = node; n; n = n->nextSibling()) {
            // A non-segment node with text "0" is skipped together with its subtree.
            if (n->level() > 0 && n->text() == QLatin1String("0"))
                continue;
            const QString id = ElementIdOfNode(n);
            TMsgElemInstanceStats* stats = element(id);
            if (!stats)
                stats = statsForNode(n, id);
            touch(stats);
            // Restarted at each meeting, before updateStats counts the element.
            stats->MsgOwnRepCount = 0;
            if (n->level() == 0)
                LastSegmentId = id;
            // A failed update shows the id, and the walk goes on with the next node.
            try {
                updateStats(stats, n);
            } catch (const std::exception&) {
                QvPrompter::current().showMessage(id);
            }
            // Only nodes with more than one child are descended; a single child is the value a
            // primitive reads.
            if (n->childCount() > 1)
                self(n->firstChild(), self);
        }
    };
    // The walk starts at the first top-level node and follows its siblings.
    visit(parseTree.first(), visit);
    closeMessage();
    touched_.clear();
    if (extract && Owner) {
        Owner->Records.push_back(std::move(CurrentRecord));
        CurrentRecord.clear();
        // RunningSize grows by the length of the joined extract ids for each message; past
        // FlushThreshold the records are written to a file and freed.
        Owner->RunningSize += Owner->ExtractList.join(Owner->Delimiter).size();
        if (Owner->RunningSize > Owner->FlushThreshold) {
            Owner->FlushExtract();
            Owner->FreeRecords();
            Owner->RunningSize = 0;
        }
    }
}

bool TMsgInstanceProfile::SaveProfileFile() {
    const QString path = MipFileName();
    try {
        // Removed first so that the compound file is created fresh.
        QFile::remove(path);
        QvStorageRef root = QvCompoundFile::create(path);
        // An instance profile holds values of the messages, patient data: the file is the user's
        // alone, and its commit keeps the mode of the empty file it replaces.
        if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw QvIoError(QStringLiteral("Cannot make %1 private").arg(path));
        // When the owner lacks flag 1, an empty compound file is committed.
        if (!Owner || (Owner->Flags & 1)) {
            const QStringList header = {
                QStringLiteral("fMsgEventType=") + EventKey,
                QStringLiteral("fMsgCount=") + QString::number(MsgCount),
                QStringLiteral("fMsgAssocConfProf=") + AssocConfProf,
                QStringLiteral("fMsgProfileDate=") + ProfileDate,
            };
            // Layout read by LoadFromStorage: the header stream, the id list in order_, then one
            // stream per element inside "MsgInstElements".
            root->createStream(QStringLiteral("MsgInstProfile"))->write(QvStorageLayer::listStreamBytes(header));
            root->createStream(QStringLiteral("MsgInstElemList"))->write(QvStorageLayer::listStreamBytes(order_));
            QvStorageRef elements = root->createStorage(QStringLiteral("MsgInstElements"));
            for (const QString& id : order_)
                elements->createStream(streamNameOf(id))
                    ->write(QvStorageLayer::listStreamBytes(element(id)->streamLines()));
            // The substorage reference is released before the root commits.
            elements.reset();
        }
        root->commit();
    } catch (const std::exception&) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Unable to create .mip file for message instance profile"));
        return false;
    }
    return true;
}

bool TMsgInstanceProfile::LoadFromStorage(const QvStorageRef& storage) {
    if (!storage || !storage->hasElement(QStringLiteral("MsgInstProfile"))) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Unable to access profile stream."));
        return false;
    }
    {
        auto stream = storage->openStream(QStringLiteral("MsgInstProfile"), QvStorage::Access::ReadOnly);
        const QvText::QvNameValueIndex keys = QvStorageLayer::readStreamKeys(*stream);
        EventKey = keys.value(u"fMsgEventType");
        MsgCount = keys.number(u"fMsgCount", 0);
        AssocConfProf = keys.value(u"fMsgAssocConfProf");
        ProfileDate = keys.value(u"fMsgProfileDate");
    }
    QStringList ids;
    LoadListFromStream(storage, QStringLiteral("MsgInstElemList"), ids);
    // Loaded statistics have no Parent or Principal links, and computePresence relies only on
    // stored counts.
    elements_.clear();
    order_.clear();
    QvStorageRef elements;
    if (storage->hasElement(QStringLiteral("MsgInstElements")))
        elements = storage->openStorage(QStringLiteral("MsgInstElements"));
    for (const QString& id : ids) {
        auto stats = std::make_unique<TMsgElemInstanceStats>();
        stats->setIds(id);
        const QString name = streamNameOf(id);
        // An id without its stream keeps only its derived ids and default counts.
        if (elements && elements->hasElement(name)) {
            auto stream = elements->openStream(name, QvStorage::Access::ReadOnly);
            stats->loadFromKeys(QvStorageLayer::readStreamKeys(*stream));
            // A stream without fElemID leaves ElemID empty, so the ids are derived again from the
            // list entry.
            if (stats->ElemID.isEmpty())
                stats->setIds(id);
        }
        stats->computePresence();
        order_.append(id);
        elements_[id] = std::move(stats);
    }
    // True even when the id list or the elements storage is absent.
    return true;
}

QList<std::pair<QString, TMsgElemInstanceStats*>> TMsgInstanceProfile::SortedElements() const {
    QList<std::pair<QString, TMsgElemInstanceStats*>> out;
    for (const QString& id : order_)
        out.append({id, element(id)});
    // The stable sort keeps insertion order among equal SortIDs; "PID.3" ("PID.0003(0000)") sorts
    // before "PID.3(1)" ("PID.0003(0001)").
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second->SortID < b.second->SortID; });
    return out;
}

// ---- TMsgInstProfileList ----

TMsgInstProfileList::TMsgInstProfileList() : ExtractFolder(GetTempFolder()) {}

QString TMsgInstProfileList::folderPath() const {
    // A folder given without a trailing "/" still yields valid joined paths.
    return ExtractFolder.endsWith(u'/') ? ExtractFolder : ExtractFolder + u'/';
}

QString TMsgInstProfileList::ExtractListFileName() const {
    // The name is fixed, so each flush overwrites the list.
    return folderPath() + QStringLiteral("ValuesExtactFileElementExtractList.mel");
}

QString TMsgInstProfileList::NextExtractFileName() {
    // The counter is kept as text and raised on every call: "0" gives "ValuesExtactFile1.txt";
    // text that is not a number restarts at 1.
    FileCounter = QString::number(FileCounter.toInt() + 1);
    return folderPath() + QStringLiteral("ValuesExtactFile") + FileCounter + QStringLiteral(".txt");
}

TMsgInstanceProfile* TMsgInstProfileList::ProfileFor(const QString& key, const QString& version) {
    // operator[] inserts an empty slot for a new key, which is filled just below.
    auto& slot = Profiles[key];
    if (!slot) {
        slot = std::make_unique<TMsgInstanceProfile>(this);
        slot->EventKey = key;
        // Version and date are set only on creation; a later call with another version keeps the
        // first.
        slot->Version = version;
        slot->ProfileDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return slot.get();
}

bool TMsgInstProfileList::SaveAll() {
    bool ok = true;
    if (Flags & 1)
        for (const auto& [key, profile] : Profiles)
            ok = profile->SaveProfileFile() && ok;
    if ((Flags & 2) && !Records.empty()) {
        ok = FlushExtract() && ok;
        FreeRecords();
    }
    return ok;
}

bool TMsgInstProfileList::FlushExtract() {
    QStringList lines;
    // The header line names the columns, with an optional leading "Msg#" column.
    lines << (IncludeMsgIndex ? QStringLiteral("Msg#") + Delimiter : QString()) + ExtractList.join(Delimiter);
    if (RecordSeparator)
        lines << QString();
    // The message index counts records within this flush and restarts at 1 after each flush.
    int number = 0;
    for (const TMsgInstanceProfile::Record& record : Records) {
        ++number;
        qsizetype lineCount = 0;
        for (const auto& [id, values] : record)
            lineCount = std::max(lineCount, values.size());
        for (qsizetype j = 0; j < lineCount; ++j) {
            QStringList values;
            bool any = false;
            for (const auto& [id, slotValues] : record) {
                values << slotValues.value(j);
                any = any || !slotValues.value(j).isEmpty();
            }
            // With UniqueOnly, lines whose values were all suppressed or missing are dropped.
            if (UniqueOnly && !any)
                continue;
            const QString line = values.join(Delimiter);
            lines << (IncludeMsgIndex ? QString::number(number) + Delimiter + line : line);
        }
        if (RecordSeparator)
            lines << QString();
    }
    QDir().mkpath(ExtractFolder);
    // Each flush writes a new numbered file; the list file is written even when the values file
    // failed.
    bool ok = writeTextFile(NextExtractFileName(), lineText(lines));
    ok = QvExtractSelection::saveList(ExtractListFileName(), ExtractList) && ok;
    return ok;
}

void TMsgInstProfileList::FreeRecords() { Records.clear(); }
