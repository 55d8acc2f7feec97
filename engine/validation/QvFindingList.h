#pragma once
// A list of validation findings: text lines, each optionally carrying the pair of profile node and
// instance node it concerns. Empty lines separate blocks. Copies of a list share the pairs.

#include "model/element/ModelRecords.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QvFindingList {
public:
    QvFindingList() = default;
    // A copy shares the lines' pairs but makes its own pairs in blocks of its own.
    QvFindingList(const QvFindingList& other) : lines_(other.lines_) {}
    QvFindingList& operator=(const QvFindingList& other);
    QvFindingList(QvFindingList&&) noexcept = default;
    QvFindingList& operator=(QvFindingList&&) noexcept = default;

    void add(QString line, std::shared_ptr<TMsgValidationNodePair> pair = {});
    // A pair for a line of this list. The walk records a pair with nearly every finding, so pairs
    // are made in blocks: a block lives as long as any of its pairs.
    std::shared_ptr<TMsgValidationNodePair> makePair(QvTreeNode* profileNode, QvTreeNode* instanceNode);
    // The same, with the profile node's reference at hand.
    std::shared_ptr<TMsgValidationNodePair> makePair(const QvNodeRef& profileNode, QvTreeNode* instanceNode);
    void clear() { lines_.clear(); }
    int size() const { return int(lines_.size()); }
    bool isEmpty() const { return lines_.empty(); }
    const QString& line(int i) const { return lines_.at(size_t(i)).text; }
    // Null when the line carries no pair.
    const TMsgValidationNodePair* pair(int i) const { return lines_.at(size_t(i)).pair.get(); }
    std::shared_ptr<TMsgValidationNodePair> sharedPair(int i) const { return lines_.at(size_t(i)).pair; }
    QStringList lines() const;

    struct Line {
        QString text;
        std::shared_ptr<TMsgValidationNodePair> pair;
    };
    const std::vector<Line>& entries() const { return lines_; }
    std::vector<Line>& entries() { return lines_; }

private:
    std::vector<Line> lines_;
    std::shared_ptr<std::vector<TMsgValidationNodePair>> pairBlock_;
    size_t pairsUsed_ = 0;
};
