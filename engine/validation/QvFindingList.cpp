#include "engine/validation/QvFindingList.h"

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
