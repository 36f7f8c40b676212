#include "RipProgress.h"

#include <algorithm>
#include <cmath>

namespace {

// 44100 frames of 16-bit stereo: one second of CD audio.
constexpr double kCDBytesPerSecond = 176400.0;

std::string Clock(double seconds) {
    const auto total = static_cast<int64_t>(std::ceil(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(total / 60),
                  static_cast<long long>(total % 60));
    return text;
}

}  // namespace

std::string ProgressLine(const std::string& label, int32_t percent, double speed,
                         std::optional<double> secondsLeft, int32_t barWidth) {
    percent = std::clamp(percent, 0, 100);
    const int32_t filled = percent * barWidth / 100;
    std::string line = label + "  [" + std::string(filled, '#') + std::string(barWidth - filled, '-') + "] ";
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%3d%%  %5.1fx", percent, speed);
    line += numbers;
    line += secondsLeft ? "  " + Clock(*secondsLeft) + " left" : std::string("  -:-- left");
    return line;
}

TRipProgressBar::TRipProgressBar(std::FILE* out, std::string label)
    : out_(out), label_(std::move(label)), start_(std::chrono::steady_clock::now()) {}

void TRipProgressBar::Update(int64_t position, int64_t size) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double audioSeconds = position / kCDBytesPerSecond;
    const double speed = elapsed > 0 ? audioSeconds / elapsed : 0.0;
    const int32_t percent = size > 0 ? static_cast<int32_t>(position * 100 / size) : 0;
    std::optional<double> left;
    if (speed > 0 && size >= position) left = (size - position) / kCDBytesPerSecond / speed;
    const std::string line = ProgressLine(label_, percent, speed, left);
    if (line == lastLine_) return;
    lastLine_ = line;
    std::fprintf(out_, "\r%s\x1b[K", line.c_str());
    std::fflush(out_);
}

void TRipProgressBar::Clear() {
    if (lastLine_.empty()) return;
    std::fprintf(out_, "\r\x1b[K");
    std::fflush(out_);
    lastLine_.clear();
}

void TRipProgressBar::Finish(const std::string& status) {
    std::fprintf(out_, "\r%s  %s\x1b[K\n", lastLine_.c_str(), status.c_str());
    std::fflush(out_);
}
