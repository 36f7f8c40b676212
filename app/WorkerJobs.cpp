#include "WorkerJobs.h"

TWorkerJobs::~TWorkerJobs() {
    for (TWorker& worker : workers_) worker.Thread.join();
}

void TWorkerJobs::JoinFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (*it->Finished) {
            it->Thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}
