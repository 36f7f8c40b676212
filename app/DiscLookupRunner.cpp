#include "DiscLookupRunner.h"

#include <QMetaObject>

TDiscLookupRunner::~TDiscLookupRunner() {
    for (TWorker& worker : workers_) worker.Thread.join();
}

void TDiscLookupRunner::JoinFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (*it->Done) {
            it->Thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void TDiscLookupRunner::Start(metadata::DiscToc toc, std::string mcn, metadata::LookupSettings settings) {
    JoinFinished();
    const int generation = ++generation_;
    running_ = true;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, generation, done, toc = std::move(toc), mcn = std::move(mcn),
                        settings = std::move(settings)] {
        metadata::OnlineLookup result = metadata::LookUpOnline(toc, mcn, settings);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            finished_.push_back({generation, std::move(result)});
        }
        // Queued to the GUI thread; dropped by Qt when this object is gone.
        QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
        *done = true;
    });
    workers_.push_back({std::move(thread), std::move(done)});
}

void TDiscLookupRunner::Drain() {
    std::vector<TResult> finished;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished.swap(finished_);
    }
    for (const TResult& result : finished) Deliver(result.Generation, result.Lookup);
}

void TDiscLookupRunner::Deliver(int generation, const metadata::OnlineLookup& result) {
    if (generation != generation_) return;
    running_ = false;
    emit Finished(result);
}
