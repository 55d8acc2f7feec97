#pragma once
// "Get Values from Message Instances": the values of each message of a file collected into the
// value repository, one message per step, so the window can run it from a timer and the user can
// halt it between two messages.
//
// Each message is parsed by a capture service of its own, its structure built into a private work
// tree under a scratch header (the master tables, the settings' cardinality rule, encoding ER7,
// conformance type strict), walked against the parse with the example values taken, and the work
// tree's examples collected. The open document's headers and trees, the capture tab's trees, the
// comparison profile and the shared findings list are never touched.
//
// Headless; status texts through the calling thread's prompter. One thread.

#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

#include <memory>

class QvValueRepository;
class TMsgStats;

class QvValueCollection {
public:
    explicit QvValueCollection(QvValueRepository& repository);
    ~QvValueCollection();
    QvValueCollection(const QvValueCollection&) = delete;
    QvValueCollection& operator=(const QvValueCollection&) = delete;

    // The file's lines cut into messages (SplitMessages: one starts at each "MSH" line).
    void Start(const QStringList& lines);
    // Collects the next message; false when none is left or the collection was halted (the status
    // text is then cleared). A message whose structure cannot be built is skipped.
    bool Next();
    // The collection stops before the next message.
    void Halt() { halted_ = true; }
    bool Active() const { return !halted_ && position_ < messages_.size(); }
    int Count() const { return int(messages_.size()); }
    int Position() const { return int(position_); }  // messages worked on so far

private:
    void collect(const QString& message);
    // The scratch header of one message: it shares the document's master tables, takes the
    // settings' cardinality rule and encoding ER7, and has the work tree as its tree.
    std::unique_ptr<TMsgStats> NewCaptureHeader(QvTree& workTree) const;

    QvValueRepository& repository_;
    QStringList messages_;
    qsizetype position_ = 0;
    bool halted_ = false;
};
