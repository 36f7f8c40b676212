#include "RipInterrupt.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> interruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

struct sigaction previousInt {};
struct sigaction previousTerm {};

extern "C" void OnInterrupt(int) { interruptRequested.store(true, std::memory_order_relaxed); }

}  // namespace

TRipInterruptGuard::TRipInterruptGuard() {
    interruptRequested = false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // A second Ctrl-C ends the program at once, should a stop ever hang.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

TRipInterruptGuard::~TRipInterruptGuard() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

bool TRipInterruptGuard::Requested() noexcept { return interruptRequested.load(std::memory_order_relaxed); }
