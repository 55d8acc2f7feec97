/*
 * Runs a QvValueCollection one message per event-loop turn. start creates and starts it, then
 * queues step with a zero-delay timer. step calls Next and queues itself again while messages
 * remain and the collection is still active; otherwise finish releases the collection and emits
 * finished.
 */
#include "messaging/sending/QvValueCollectionRun.h"

#include "messaging/sending/QvValueCollection.h"

#include <QTimer>

QvValueCollectionRun::QvValueCollectionRun(QvValueRepository& repository, QObject* parent)
    : QObject(parent), repository_(repository) {}

QvValueCollectionRun::~QvValueCollectionRun() = default;

bool QvValueCollectionRun::start(const QStringList& lines) {
    if (active())
        return false;
    collection_ = std::make_unique<QvValueCollection>(repository_);
    collection_->Start(lines);
    QTimer::singleShot(0, this, &QvValueCollectionRun::step);
    return true;
}

void QvValueCollectionRun::halt() {
    if (collection_)
        collection_->Halt();
}

bool QvValueCollectionRun::active() const { return collection_ && collection_->Active(); }

void QvValueCollectionRun::step() {
    if (!collection_)
        return;
    bool more = false;
    try {
        more = collection_->Next() && collection_->Active();
    } catch (...) {
        // An exception still ends the run: the collection is released and finished is emitted
        // before the exception propagates.
        finish();
        throw;
    }
    if (more)
        QTimer::singleShot(0, this, &QvValueCollectionRun::step);
    else
        finish();
}

void QvValueCollectionRun::finish() {
    collection_.reset();
    Q_EMIT finished();
}
