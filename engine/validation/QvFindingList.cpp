/*
 * Holds finding lines and hands out node pairs carved from shared blocks. Each returned pointer
 * shares ownership of its whole block, so a block lives while any pair in it does. Blocks start at
 * 8 pairs and double up to 64.
 */
#include "engine/validation/QvFindingList.h"

#include <algorithm>

namespace {

// The first block is small, for the many lists with few findings; later blocks grow to a cap.
constexpr size_t kFirstPairBlock = 8;
constexpr size_t kLargestPairBlock = 64;

}  // namespace

// Only the lines are copied; the block is dropped so that this list never writes new pairs into a
// block another list is still filling.
QvFindingList& QvFindingList::operator=(const QvFindingList& other) {
    lines_ = other.lines_;
    pairBlock_.reset();
    pairsUsed_ = 0;
    return *this;
}

std::shared_ptr<TMsgValidationNodePair> QvFindingList::makePair(QvTreeNode* profileNode, QvTreeNode* instanceNode) {
    return makePair(QvNodeRef(profileNode), instanceNode);
}

std::shared_ptr<TMsgValidationNodePair> QvFindingList::makePair(const QvNodeRef& profileNode, QvTreeNode* instanceNode) {
    if (!pairBlock_ || pairsUsed_ == pairBlock_->size()) {
        // Successive block sizes are 8, 16, 32, 64, 64 and so on.
        const size_t size = pairBlock_ ? std::min(2 * pairBlock_->size(), kLargestPairBlock) : kFirstPairBlock;
        pairBlock_ = std::make_shared<std::vector<TMsgValidationNodePair>>(size);
        pairsUsed_ = 0;
    }
    TMsgValidationNodePair& pair = (*pairBlock_)[pairsUsed_++];
    pair.ProfileNode = profileNode;
    pair.InstanceNode = QvNodeRef(instanceNode);
    // The aliasing shared_ptr owns the block but points at the single pair.
    return {pairBlock_, &pair};
}

void QvFindingList::add(QString line, std::shared_ptr<TMsgValidationNodePair> pair) {
    lines_.push_back({std::move(line), std::move(pair)});
}

QStringList QvFindingList::lines() const {
    QStringList out;
    out.reserve(qsizetype(lines_.size()));
    for (const Line& l : lines_)
        out << l.text;
    return out;
}
