// Runs a disc's online lookup on a worker thread, so that the window stays
// usable while the services answer (or do not). The result comes back on the
// GUI thread through Finished; a lookup started later makes the results of
// earlier ones stale, and those are dropped.
//
// Thread-safety: Start and the destructor on the GUI thread only. The
// destructor waits for running lookups, which end within their time-outs
// (TWorkerJobs hands the results over).
#pragma once

#include <QObject>

#include "WorkerJobs.h"
#include "metadata/DiscLookup.h"

class TDiscLookupRunner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void Start(metadata::DiscToc toc, std::string mcn, metadata::LookupSettings settings);
    bool Running() const { return running_; }

signals:
    void Finished(const metadata::OnlineLookup& result);

private:
    void Deliver(int generation, const metadata::OnlineLookup& result);

    int generation_ = 0;
    bool running_ = false;
    // Last: its destructor waits for the lookups still running.
    TWorkerJobs jobs_;
};
