/*
 * Steps through the messages of a file one at a time and collects each one's example values into
 * the repository. Start splits the lines and resets the position and the halt. Each Next advances
 * position_ before collecting, so Position counts skipped messages too, and it keeps the
 * prompter's status up to date. collect parses the message, builds a fresh work tree from its
 * structure, walks the parse against it with kCollectionFlags, applies strict conformance and
 * hands the tree to the repository.
 */
#include "messaging/sending/QvValueCollection.h"

#include "engine/generation/InstanceGeneration.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileLibraries.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvFindingList.h"
#include "engine/validation/QvValidationWalk.h"
#include "engine/validation/QvWalkOptions.h"
#include "messaging/capture/QvCaptureService.h"
#include "messaging/sending/QvValueRepository.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/net/QvMllpFraming.h"

namespace {

// Example values are read from the instance and count as required.
constexpr quint8 kCollectionFlags = 0x02 | 0x20;

// A profile tree that owns its elements and frees them however the collection of a message ends
// (a tree's destructor alone leaves its data).
class WorkTree : public QvTree {
public:
    // Owning its data lets clear() free the elements, and the destructor calls it, so every early
    // return in collect frees them.
    WorkTree() { setOwnsData(true); }
    ~WorkTree() { clear(); }
    WorkTree(const WorkTree&) = delete;
    WorkTree& operator=(const WorkTree&) = delete;
};

}  // namespace

QvValueCollection::QvValueCollection(QvValueRepository& repository) : repository_(repository) {}

QvValueCollection::~QvValueCollection() = default;

void QvValueCollection::Start(const QStringList& lines) {
    messages_.clear();
    SplitMessages(lines, messages_);
    position_ = 0;
    // Clearing the halt lets a halted collection start over.
    halted_ = false;
}

bool QvValueCollection::Next() {
    QvPrompter& prompter = QvPrompter::current();
    if (!Active()) {
        prompter.setStatus(QString());
        return false;
    }
    // Incremented first, so the status reads "1 of N" for the first message and position_ - 1
    // indexes it.
    ++position_;
    prompter.setStatus(QStringLiteral("Processing Message %1 of %2").arg(position_).arg(messages_.size()));
    collect(messages_.at(position_ - 1));
    // The status is cleared once the last message is done.
    if (!Active())
        prompter.setStatus(QString());
    return true;
}

std::unique_ptr<TMsgStats> QvValueCollection::NewCaptureHeader(QvTree& workTree) const {
    QvProfileDocument& document = repository_.Document();
    auto header = std::make_unique<TMsgStats>();
    // The header refers to the work tree without owning it; in collect, workTree is declared
    // before header, so header is destroyed first.
    header->MsgTree = &workTree;
    // The master tables are shared, not opened again: a new working copy would detach the
    // document's header from the one it reads.
    if (const TMsgStats* current = document.CurrentHeader())
        header->HL7TableStg = current->HL7TableStg;
    header->SetIgnoreCardinalityRules(document.Settings().IgnoreCardinalityRules);
    header->EncodeList = QStringLiteral("ER7");
    return header;
}

void QvValueCollection::collect(const QString& message) {
    QvProfileDocument& document = repository_.Document();
    QvCaptureService capture;
    capture.ProfileTree = &document.MsgTree;
    QStringList lines = QvText::splitLines(message);
    bool xml = false;
    capture.parse(lines, false, xml);
    // A message with no capture, or with an empty capture tree, is skipped; its position is still
    // counted.
    if (!capture.CapturedMessage() || capture.CaptureTree().isEmpty())
        return;

    WorkTree workTree;
    const std::unique_ptr<TMsgStats> header = NewCaptureHeader(workTree);
    if (!BuildTreeFromStructure(document.Libraries().activeLibraryList(), capture.CapturedMessage()->Structure,
                                workTree, true))
        return;
    QvFindingList findings;
    QvNodeRef furthest;
    QStringList columns;
    QvWalkOptions options = QvWalkOptions::fromSettings(document.Settings());
    // furthest, columns and findings are local and discarded; only the values the walk writes into
    // the work tree are kept.
    ValidateSegments(workTree.first(), capture.CaptureTree().first(), kCollectionFlags, furthest, nullptr, columns,
                     findings, header.get(), options);
    header->SetConformanceType(mcStrict);
    header->ApplyConformanceRulesToTree(workTree);
    // Values are added only after strict conformance has been applied to the tree.
    repository_.AddValuesFromTree(workTree);
}
