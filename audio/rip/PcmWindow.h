// A window of a PCM stream: the bytes from `Skip` on, `Keep` of them. A
// track ripped with its gap moved is read from the disc with both its own
// sectors and its file's, and each reader sees only its part: the file's
// writer through TPcmWindowInput, the track's checksum through WindowedSink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pipeline/ACS_Classes.h"
#include "verify/PcmTap.h"

struct TPcmWindow {
    int64_t Skip = 0;
    int64_t Keep = 0;
};

// Hands `sink` only the bytes of `window` of what it is shown, in order.
TPcmTap::Sink WindowedSink(TPcmTap::Sink sink, TPcmWindow window);

// An input that passes on the bytes of a window of another input's range:
// it reads past the bytes before the window, and after the window's last
// byte reads the source to its end (so that whatever watches the source
// sees all of it) before it ends. Without a window it passes everything on.
//
// The source must outlive it. Thread-safety: as TACSInput; the window is
// set while idle.
class TPcmWindowInput : public TACSInput {
public:
    explicit TPcmWindowInput(TACSInput& source) : source_(source) {}
    ~TPcmWindowInput() override;

    // Throws EACSException while busy.
    void SetWindow(std::optional<TPcmWindow> window);

    int32_t BitsPerSample() override { return source_.BitsPerSample(); }
    int32_t Channels() override { return source_.Channels(); }
    int32_t SampleRate() override { return source_.SampleRate(); }
    int32_t ReadData(void* buffer, int32_t capacity) override;
    void Init() override;
    void Flush() override;

private:
    // Reads and drops up to `bytes` of the source; returns how many it had.
    int64_t Discard(int64_t bytes);

    TACSInput& source_;
    std::optional<TPcmWindow> window_;
    int64_t left_ = 0;  // bytes of the window not yet passed on
};
