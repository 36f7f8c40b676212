#include "dsp/DeemphasisInput.h"

namespace {

constexpr int32_t kFrameBytes = 4;  // one 16-bit stereo sample frame

}  // namespace

TDeemphasisInput::~TDeemphasisInput() {
    DetachFromHolders();
    if (Busy()) Reset();
}

void TDeemphasisInput::SetEnabled(bool enabled) {
    if (Busy()) throw EACSException("The component is buisy");
    enabled_ = enabled;
}

void TDeemphasisInput::Init() {
    source_.Init();
    if (enabled_ && (source_.BitsPerSample() != 16 || source_.Channels() != 2)) {
        source_.Flush();
        throw EACSException("De-emphasis needs 16-bit stereo audio.");
    }
    if (enabled_) filter_.emplace(static_cast<double>(source_.SampleRate()));
    size_ = source_.Size();
    position_ = 0;
    busy_ = true;
}

int32_t TDeemphasisInput::ReadData(void* buffer, int32_t capacity) {
    if (filter_ && capacity > 0 && capacity < kFrameBytes)
        throw EACSException("De-emphasis needs room for a whole sample frame.");
    const int32_t count = source_.ReadData(buffer, filter_ ? capacity - capacity % kFrameBytes : capacity);
    if (count <= 0) return count;
    if (filter_) {
        if (count % kFrameBytes != 0) throw EACSException("De-emphasis was handed part of a sample frame.");
        filter_->Process(static_cast<int16_t*>(buffer), static_cast<std::size_t>(count / kFrameBytes));
    }
    position_ += count;
    return count;
}

void TDeemphasisInput::Flush() {
    busy_ = false;
    size_ = 0;
    filter_.reset();
    source_.Flush();
}
