#pragma once
// Drags of the import pages' link panel with real mouse presses and moves. A drag's own loop would
// wait for a drop that never comes offscreen, so a zero timer started before the move takes the
// drag's data and cancels it; the drop is then sent as the window system's drop events.

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <memory>

namespace LinkDrags {

// Presses the left button at from on source, moves it by offset and answers the data of the drag
// that started (null when none did).
inline std::unique_ptr<QMimeData> dragFrom(QWidget* source, QPoint from, QPoint offset) {
    auto taken = std::make_unique<QMimeData>();
    bool started = false;
    QTimer::singleShot(0, source, [&] {
        if (const QDrag* drag = source->findChild<QDrag*>()) {
            started = true;
            for (const QString& format : drag->mimeData()->formats())
                taken->setData(format, drag->mimeData()->data(format));
            QDrag::cancel();
        }
    });
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(source, from + offset / 2);
    QTest::mouseMove(source, from + offset);
    QApplication::processEvents();
    QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, from + offset);
    // Qt deletes a finished drag later; without an event loop here, that is now, so the next
    // drag from source is the only one found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return started ? std::move(taken) : nullptr;
}

// Sends the drag's data to target as the window system would; answers whether it was taken.
inline bool drop(QWidget* target, const QMimeData& data) {
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

}  // namespace LinkDrags
