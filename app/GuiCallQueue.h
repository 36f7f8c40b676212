// Hands calls from any thread to the GUI thread, in the order they were
// posted. Each call is put on a queue under a mutex and a queued call by name
// drains the queue on the GUI thread, so the hand-over does not rest on Qt's
// own (to ThreadSanitizer invisible) event-queue locking: never a lambda
// through QMetaObject::invokeMethod from a worker.
//
// Thread-safety: Post on any thread; created, drained and destroyed on the
// GUI thread. Calls still queued when it goes are dropped.
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

class TGuiCallQueue : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void Post(std::function<void()> call);
    // GUI thread: runs every pending call in order (also called by the
    // queued call Post makes, or by an owner that waits for a worker).
    Q_INVOKABLE void Drain();

private:

    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;  // guarded by mutex_
};
