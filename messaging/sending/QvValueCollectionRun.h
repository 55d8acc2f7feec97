#pragma once
// "Get Values from Message Instances" as a run: the messages of a file collected into the value
// repository one per turn of the event loop, so that a halt asked for between two messages is seen
// before the next one. Progress texts go through the calling thread's prompter (QvValueCollection).
//
// Headless. One run at a time; the user-interface thread.

#include <QObject>
#include <QStringList>

#include <memory>

class QvValueCollection;
class QvValueRepository;

class QvValueCollectionRun : public QObject {
    Q_OBJECT
public:
    explicit QvValueCollectionRun(QvValueRepository& repository, QObject* parent = nullptr);
    ~QvValueCollectionRun() override;

    // Starts collecting the messages of the file's lines; false, and nothing started, while a run
    // is under way.
    bool start(const QStringList& lines);
    // The run ends before its next message.
    void halt();
    bool active() const;

Q_SIGNALS:
    // The run ended: every message collected, halted, or stopped by an error (which is rethrown to
    // the event loop after this).
    void finished();

private:
    void step();
    void finish();

    QvValueRepository& repository_;
    std::unique_ptr<QvValueCollection> collection_;
};
