// Runs an output and waits until it has raised OnDone or OnThreadException,
// then until it is idle again, so that the next Run is accepted.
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

inline TRunOutcome RunToEnd(TACSOutput& output) {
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
    output.Run();
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return finished; });
    }
    while (output.Busy()) std::this_thread::yield();
    output.OnDone = nullptr;
    output.OnThreadException = nullptr;
    return outcome;
}
