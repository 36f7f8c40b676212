// Ctrl-C during `lorvane-cli rip`: while a TRipInterruptGuard lives, SIGINT and
// SIGTERM only set a flag (all a signal handler may safely do); the main
// thread polls it and stops the running writer itself. A second signal gets
// the default handling and ends the program.
#pragma once

class TRipInterruptGuard {
public:
    TRipInterruptGuard();
    TRipInterruptGuard(const TRipInterruptGuard&) = delete;
    TRipInterruptGuard& operator=(const TRipInterruptGuard&) = delete;
    // Puts the previous handlers back.
    ~TRipInterruptGuard();

    static bool Requested() noexcept;
};
