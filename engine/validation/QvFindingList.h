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
    void add(QString line, std::shared_ptr<TMsgValidationNodePair> pair = {});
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
};
