// An input that passes another input's 16-bit stereo PCM on, through the
// de-emphasis filter while that is switched on: a track mastered with
// pre-emphasis comes out with its true tone. Switched per track while idle;
// each run starts the filter afresh.
//
// The source must outlive it. Thread-safety: as TACSInput.
#pragma once

#include <optional>

#include "dsp/Deemphasis.h"
#include "pipeline/ACS_Classes.h"

class TDeemphasisInput : public TACSInput {
public:
    explicit TDeemphasisInput(TACSInput& source) : source_(source) {}
    ~TDeemphasisInput() override;

    // Throws EACSException while busy.
    void SetEnabled(bool enabled);
    bool Enabled() const noexcept { return enabled_; }

    int32_t BitsPerSample() override { return source_.BitsPerSample(); }
    int32_t Channels() override { return source_.Channels(); }
    int32_t SampleRate() override { return source_.SampleRate(); }
    int32_t TotalSeconds() override { return source_.TotalSeconds(); }
    // Throws EACSException when filtering and the source hands over part of
    // a sample frame, which the filter cannot take.
    int32_t ReadData(void* buffer, int32_t capacity) override;
    void Init() override;
    void Flush() override;

private:
    TACSInput& source_;
    bool enabled_ = false;
    std::optional<TDeemphasis> filter_;  // for the run under way
};
