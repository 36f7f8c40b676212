// Runs a writer to its end for the benchmarks; returns the failure text,
// empty on success.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "pipeline/ACS_Classes.h"

inline std::string RunWriter(TACSOutput& writer) {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::string failure;
    auto end = [&](std::string text) {
        std::lock_guard lock(mutex);
        failure = std::move(text);
        finished = true;
        ended.notify_all();
    };
    writer.OnDone = [&](TACSOutput*) { end({}); };
    writer.OnThreadException = [&](TACSOutput*, const std::exception& e) { end(e.what()); };
    writer.Run();
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return finished; });
    }
    // The handlers refer to this frame: leave only once the worker has left them.
    while (!writer.WorkerSuspended()) std::this_thread::yield();
    writer.OnDone = nullptr;
    writer.OnThreadException = nullptr;
    return failure;
}
