#include "net/RequestPacer.h"

#include <algorithm>
#include <thread>

namespace net {

RequestPacer::RequestPacer(Clock::duration interval, Now now, SleepUntil sleepUntil)
    : interval_(interval), now_(std::move(now)), sleepUntil_(std::move(sleepUntil)) {}

void RequestPacer::DefaultSleep(Clock::time_point until) { std::this_thread::sleep_until(until); }

RequestPacer::Clock::time_point RequestPacer::WaitTurn() {
    Clock::time_point start;
    {
        // Book the slot under the lock, sleep outside it: a later caller
        // books the slot after ours and sleeps in parallel.
        std::lock_guard lock(mutex_);
        const Clock::time_point now = now_();
        start = lastStart_ ? std::max(now, *lastStart_ + interval_) : now;
        lastStart_ = start;
    }
    if (start > now_()) sleepUntil_(start);
    return start;
}

}  // namespace net
