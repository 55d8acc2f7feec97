#pragma once
// A tree kept in one update for a scope: observers reset once at its end, also when the scope is
// left by an exception.

#include "platform/QvTree.h"

class QvTreeUpdateScope {
public:
    explicit QvTreeUpdateScope(QvTree& tree) : tree_(tree) { tree_.beginUpdate(); }
    ~QvTreeUpdateScope() { tree_.endUpdate(); }
    QvTreeUpdateScope(const QvTreeUpdateScope&) = delete;
    QvTreeUpdateScope& operator=(const QvTreeUpdateScope&) = delete;

private:
    QvTree& tree_;
};
