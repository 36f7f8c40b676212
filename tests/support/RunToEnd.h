// Runs an output and waits until it has raised OnDone or OnThreadException,
// then until its worker has parked again, so that the next Run is accepted
// and the handlers can be replaced.
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "pipeline/ACS_Classes.h"

// The outcome of one run: OnDone, or OnThreadException with its message.
struct TRunOutcome {
    bool done = false;
    std::optional<std::string> error;
};

// `start` starts the run (by default output.Run()).
template <typename TStart>
TRunOutcome RunToEnd(TACSOutput& output, TStart start) {
    std::mutex mutex;
    std::condition_variable ended;
    TRunOutcome outcome;
    bool finished = false;
    auto finish = [&](auto&& record) {
        std::lock_guard lock(mutex);
        record();
        finished = true;
        ended.notify_all();
    };
    output.OnDone = [&](TACSOutput*) { finish([&] { outcome.done = true; }); };
    output.OnThreadException = [&](TACSOutput*, const std::exception& e) {
        finish([&] { outcome.error = e.what(); });
    };
    start();
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return finished; });
    }
    // The handlers may only be replaced once the worker has left them: it
    // parks after the run's last event (the output keeps SuspendWhenIdle).
    while (!output.WorkerSuspended()) std::this_thread::yield();
    output.OnDone = nullptr;
    output.OnThreadException = nullptr;
    return outcome;
}

inline TRunOutcome RunToEnd(TACSOutput& output) {
    return RunToEnd(output, [&] { output.Run(); });
}
