// The per-track progress bar of `lorvane-cli rip` on a terminal:
//   Track 3  [##########----------]  50%  31.4x  0:12 left
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// One line of the bar. `speed` is in times real time; `secondsLeft` is empty
// while it cannot be told yet.
std::string ProgressLine(const std::string& label, int32_t percent, double speed,
                         std::optional<double> secondsLeft, int32_t barWidth = 30);

// Redraws one line of `out` in place, from the bytes of CD audio read so far.
class TRipProgressBar {
public:
    TRipProgressBar(std::FILE* out, std::string label);
    void Update(int64_t position, int64_t size);
    // Clears the line, so that a message can be printed there; the next
    // Update draws the bar again.
    void Clear();
    // Leaves the line with its last state and `status` after it.
    void Finish(const std::string& status);

private:
    std::FILE* out_;
    std::string label_;
    std::chrono::steady_clock::time_point start_;
    std::string lastLine_;
};
