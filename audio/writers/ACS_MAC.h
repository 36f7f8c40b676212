// TMACOut: compresses the PCM of its input into an APE file with the
// Monkey's Audio library. The library creates and writes the file itself; the
// writer feeds it through the library's lock/unlock buffer protocol.
// Configure it on the caller's thread while it is not running.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "pipeline/ACS_Classes.h"
#include "writers/MACDll.h"

class TMACOut : public TACSFileOut {
public:
    // Throws EACSException "libMACDll.so library could not be loaded." when
    // the library is not loaded.
    TMACOut();
    ~TMACOut() override;

    // 1000, 2000, 3000 or 4000; any other value set becomes 2000.
    int32_t CompressionLevel() const noexcept { return compressionLevel_; }
    void SetCompressionLevel(int32_t level) noexcept;
    // The most audio bytes that will be fed; -1 when not given.
    int32_t MaxAudioBytes() const noexcept { return maxAudioBytes_; }
    void SetMaxAudioBytes(int32_t bytes) noexcept { maxAudioBytes_ = bytes; }

protected:
    void StartEncoder() override;
    TChunkBuffer ChunkBuffer() override { return {pcm_.data(), kPCMBufferSize, TChunkRead::OneRead}; }
    // Copies the chunk into the library's buffer in as many passes as its
    // free space needs, in order.
    void EncodeChunk(int32_t bytes) override;
    void FinishEncoder() override;
    void ReleaseEncoder() noexcept override { compressor_.reset(); }

private:
    static constexpr int32_t kPCMBufferSize = 65536;
    // Lock/unlock passes in a row in which the library takes nothing before
    // the run is given up: a library that never makes room would spin forever.
    static constexpr int kMaxEmptyPasses = 64;

    std::atomic<int32_t> compressionLevel_{2000};
    std::atomic<int32_t> maxAudioBytes_{-1};
    std::array<unsigned char, kPCMBufferSize> pcm_{};
    std::unique_ptr<TAPECompress> compressor_;
    WAVEFORMATEX waveFormat_{};
};
