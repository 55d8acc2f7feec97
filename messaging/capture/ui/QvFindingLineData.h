#pragma once
// The node pair of a finding, kept with the report editor's line that shows the finding, so that
// a later click on a discrepancy line finds its profile and instance nodes. The pair is shared
// with the findings list; its node references become null when their nodes go.

#include "engine/validation/QvFindingList.h"

#include <QTextBlockUserData>

#include <memory>

class QTextBlock;
class QTextEdit;

class QvFindingLineData : public QTextBlockUserData {
public:
    explicit QvFindingLineData(std::shared_ptr<TMsgValidationNodePair> pair) : pair_(std::move(pair)) {}
    const TMsgValidationNodePair* pair() const { return pair_.get(); }

    // The pair of the finding the line shows; null for a line without one.
    static const TMsgValidationNodePair* pairOf(const QTextBlock& block);
    // FillDiscrepancyEditor: the editor is emptied and gets one line per finding, for a line of
    // the form name=value the part after the first "=", otherwise the whole line; the line keeps
    // the finding's pair.
    static void fill(QTextEdit& editor, const QvFindingList& list);

private:
    std::shared_ptr<TMsgValidationNodePair> pair_;
};
