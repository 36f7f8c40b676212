// Shared pieces of the encoder writers' tests: synthetic PCM, a scratch
// folder per test, the command-line oracles and an input with a hook.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/MemoryInput.h"
#include "support/Ffprobe.h"
#include "pipeline/RunToEnd.h"
#include "support/SmallTmpfs.h"
#include "support/FileBytes.h"

namespace codec_test {

namespace fs = std::filesystem;

// Interleaved 16-bit little-endian PCM: a different tone per channel with a
// little deterministic noise, so that no two samples follow a simple rule.
inline std::vector<char> TonePcm(int32_t frames, int32_t channels = 2) {
    std::vector<char> data(static_cast<std::size_t>(frames) * channels * 2);
    std::mt19937 noise(1234);
    std::size_t at = 0;
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            const double tone = 11000 * std::sin(i * (0.021 + 0.013 * c) + c);
            const auto sample = static_cast<int16_t>(tone + static_cast<int>(noise() % 64) - 32);
            data[at++] = static_cast<char>(sample & 0xFF);
            data[at++] = static_cast<char>((sample >> 8) & 0xFF);
        }
    }
    return data;
}

// Bytes that no encoder can shrink much.
inline std::vector<char> NoisePcm(std::size_t bytes) {
    std::vector<char> data(bytes);
    std::mt19937 noise(99);
    for (char& byte : data) byte = static_cast<char>(noise());
    return data;
}

inline std::vector<uint8_t> ReadAll(const fs::path& path) {
    return ReadFileBytes<std::vector<uint8_t>>(path);
}

// A scratch folder per test.
class TCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lorvane-codec-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Path(const std::string& name) const { return dir_ / name; }

    fs::path dir_;
};

// An input that calls `onRead` before its n-th read (1-based), e.g. to stop
// the writer part-way.
class THookedInput : public TMemoryInput {
public:
    using TMemoryInput::TMemoryInput;
    int32_t ReadData(void* buffer, int32_t capacity) override {
        if (onRead) onRead(readCount + 1);
        return TMemoryInput::ReadData(buffer, capacity);
    }
    std::function<void(int)> onRead;
};

}  // namespace codec_test
