// Runs a disc's online lookup on a worker thread, so that the window stays
// usable while the services answer (or do not). The result comes back on the
// GUI thread through Finished; a lookup started later makes the results of
// earlier ones stale, and those are dropped.
//
// Thread-safety: Start and the destructor on the GUI thread only. The
// destructor waits for running lookups, which end within their time-outs.
// A worker hands its result over under a mutex and wakes the GUI thread with
// a queued call by name, so the hand-over does not rest on Qt's own (to
// ThreadSanitizer invisible) event-queue locking.
#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "metadata/DiscLookup.h"

class TDiscLookupRunner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TDiscLookupRunner() override;

    void Start(metadata::DiscToc toc, std::string mcn, metadata::LookupSettings settings);
    bool Running() const { return running_; }

signals:
    void Finished(const metadata::OnlineLookup& result);

private:
    Q_INVOKABLE void Drain();

    struct TWorker {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };
    void JoinFinished();
    void Deliver(int generation, const metadata::OnlineLookup& result);

    struct TResult {
        int Generation;
        metadata::OnlineLookup Lookup;
    };
    std::mutex mutex_;
    std::vector<TResult> finished_;  // guarded by mutex_

    std::vector<TWorker> workers_;
    int generation_ = 0;
    bool running_ = false;
};
