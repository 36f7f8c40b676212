// An input that passes another input's PCM through unchanged and shows every
// chunk to a sink on its way, so that whatever reads from the tap (a writer)
// and the sink see exactly the same bytes. Verification checksums a rip this
// way without a second read.
//
// The source must outlive the tap. Thread-safety: as TACSInput; the sink
// runs on the reading thread (the writer's worker), and is set while idle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "pipeline/ACS_Classes.h"

class TPcmTap : public TACSInput {
public:
    using Sink = std::function<void(const uint8_t* data, std::size_t bytes)>;

    explicit TPcmTap(TACSInput& source) : source_(source) {}
    ~TPcmTap() override;

    // Throws EACSException while the tap is busy.
    void SetSink(Sink sink);

    int32_t BitsPerSample() override { return source_.BitsPerSample(); }
    int32_t Channels() override { return source_.Channels(); }
    int32_t SampleRate() override { return source_.SampleRate(); }
    int32_t TotalSeconds() override { return source_.TotalSeconds(); }
    int32_t ReadData(void* buffer, int32_t capacity) override;
    void Init() override;
    void Flush() override;

private:
    TACSInput& source_;
    Sink sink_;
};
