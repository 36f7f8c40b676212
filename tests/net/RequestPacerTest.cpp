#include "net/RequestPacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = net::RequestPacer::Clock;

namespace {

// A clock that moves only when someone sleeps on it.
struct FakeTime {
    std::mutex mutex;
    Clock::time_point now{};

    Clock::time_point Now() {
        std::lock_guard lock(mutex);
        return now;
    }
    void SleepUntil(Clock::time_point until) {
        std::lock_guard lock(mutex);
        now = std::max(now, until);
    }
};

}  // namespace

TEST(RequestPacer, StartsAreAtLeastOneIntervalApartAcrossThreads) {
    FakeTime time;
    net::RequestPacer pacer(1s, [&] { return time.Now(); }, [&](Clock::time_point t) { time.SleepUntil(t); });

    std::mutex startsMutex;
    std::vector<Clock::time_point> starts;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 3; ++j) {
                const Clock::time_point start = pacer.WaitTurn();
                std::lock_guard lock(startsMutex);
                starts.push_back(start);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    std::sort(starts.begin(), starts.end());
    ASSERT_EQ(starts.size(), 12u);
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 1s) << i;
}

TEST(RequestPacer, AnIdlePacerDoesNotDelay) {
    FakeTime time;
    int sleeps = 0;
    net::RequestPacer pacer(1s, [&] { return time.Now(); }, [&](Clock::time_point t) {
        ++sleeps;
        time.SleepUntil(t);
    });
    pacer.WaitTurn();
    time.SleepUntil(time.Now() + 5s);  // the caller was busy elsewhere
    pacer.WaitTurn();
    EXPECT_EQ(sleeps, 0);
}
