#include "rip/PcmWindow.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

TPcmTap::Sink WindowedSink(TPcmTap::Sink sink, TPcmWindow window) {
    auto seen = std::make_shared<int64_t>(0);
    return [sink = std::move(sink), window, seen](const uint8_t* data, std::size_t bytes) {
        const int64_t from = std::max(window.Skip, *seen);
        const int64_t to = std::min(window.Skip + window.Keep, *seen + static_cast<int64_t>(bytes));
        if (to > from) sink(data + (from - *seen), static_cast<std::size_t>(to - from));
        *seen += static_cast<int64_t>(bytes);
    };
}

TPcmWindowInput::~TPcmWindowInput() {
    DetachFromHolders();
    if (Busy()) Reset();
}

void TPcmWindowInput::SetWindow(std::optional<TPcmWindow> window) {
    if (Busy()) throw EACSException("The component is buisy");
    window_ = window;
}

int64_t TPcmWindowInput::Discard(int64_t bytes) {
    std::vector<uint8_t> scratch(std::size_t{1} << 16);
    int64_t dropped = 0;
    while (dropped < bytes) {
        const auto want = static_cast<int32_t>(std::min<int64_t>(bytes - dropped, static_cast<int64_t>(scratch.size())));
        const int32_t got = source_.ReadData(scratch.data(), want);
        if (got <= 0) break;
        dropped += got;
    }
    return dropped;
}

void TPcmWindowInput::Init() {
    source_.Init();
    try {
        if (window_) Discard(window_->Skip);
    } catch (...) {
        source_.Reset();
        throw;
    }
    left_ = window_ ? window_->Keep : std::numeric_limits<int64_t>::max();
    size_ = window_ ? static_cast<int32_t>(window_->Keep) : source_.Size();
    position_ = 0;
    busy_ = true;
}

int32_t TPcmWindowInput::ReadData(void* buffer, int32_t capacity) {
    if (left_ <= 0) {
        Discard(std::numeric_limits<int64_t>::max());
        return 0;
    }
    const auto want = static_cast<int32_t>(std::min<int64_t>(capacity, left_));
    const int32_t count = source_.ReadData(buffer, want);
    if (count <= 0) return count;
    left_ -= count;
    position_ += count;
    return count;
}

void TPcmWindowInput::Flush() {
    busy_ = false;
    size_ = 0;
    source_.Flush();
}
