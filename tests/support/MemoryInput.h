// A test input that delivers a byte buffer as 16-bit stereo 44.1 kHz PCM,
// optionally in chunks of a fixed size and optionally failing at some read.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "pipeline/ACS_Classes.h"

class TMemoryInput : public TACSInput {
public:
    explicit TMemoryInput(std::vector<char> data = {}, int32_t channels = 2, int32_t bits = 16,
                          int32_t rate = 44100)
        : data_(std::move(data)), channels_(channels), bits_(bits), rate_(rate) {}
    ~TMemoryInput() override { DetachFromHolders(); }

    int32_t BitsPerSample() override { return bits_; }
    int32_t Channels() override { return channels_; }
    int32_t SampleRate() override { return rate_; }

    void Init() override {
        if (Busy()) throw EACSException("busy");
        ++initCount;
        if (failInit) throw EACSException("init failed");
        offset_ = 0;
        position_ = 0;
        size_ = unknownSize ? -1 : static_cast<int32_t>(data_.size());
        busy_ = true;
    }
    void Flush() override {
        ++flushCount;
        busy_ = false;
    }
    int32_t ReadData(void* buffer, int32_t capacity) override {
        ++readCount;
        if (failAtRead > 0 && readCount >= failAtRead) throw EACSException("read failed");
        const std::size_t limit = maxChunk > 0 ? std::min<std::size_t>(capacity, maxChunk) : capacity;
        const std::size_t count = std::min(limit, data_.size() - offset_);
        if (count > 0) std::memcpy(buffer, data_.data() + offset_, count);
        offset_ += count;
        position_ += static_cast<int32_t>(count);
        return static_cast<int32_t>(count);
    }
    void SetPosition(int32_t position) { position_ = position; }
    void SetSize(int32_t size) { size_ = size; }

    std::atomic<int> initCount{0}, flushCount{0}, readCount{0};
    int failAtRead = 0;    // 1-based read that throws; 0 never
    bool failInit = false;
    bool unknownSize = false;
    std::size_t maxChunk = 0;  // 0: as much as asked

private:
    std::vector<char> data_;
    std::size_t offset_ = 0;
    int32_t channels_, bits_, rate_;
};
