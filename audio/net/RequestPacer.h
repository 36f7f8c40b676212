// Spaces requests to one service: each request starts at least `interval`
// after the previous one started, across every thread that shares the pacer.
// MusicBrainz asks for at most one request per second per client.
//
// The clock and the sleep are injectable so that tests check the spacing
// without waiting for it.
//
// Thread-safety: WaitTurn may be called from any number of threads.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace net {

class RequestPacer {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    using SleepUntil = std::function<void(Clock::time_point)>;

    explicit RequestPacer(Clock::duration interval, Now now = &Clock::now, SleepUntil sleepUntil = DefaultSleep);

    // Blocks until this caller may start its request, and books that start.
    // Returns the start time granted.
    Clock::time_point WaitTurn();

private:
    static void DefaultSleep(Clock::time_point until);

    const Clock::duration interval_;
    const Now now_;
    const SleepUntil sleepUntil_;
    std::mutex mutex_;
    std::optional<Clock::time_point> lastStart_;
};

}  // namespace net
