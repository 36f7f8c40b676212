// Reads an APE file as 16-bit PCM (interleaved, host order, little-endian on
// the platforms we build for): frame by frame, each frame's CRC checked once
// its last block is out, and the file's MD5 checked after its last frame when
// it was read from the start without a seek. Seeking starts the frame that
// holds the block and decodes up to it.
//
// Memory stays bounded by the largest frame's compressed bytes plus a fixed
// stretch of samples, whatever the header claims. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ApeFileHeader.h"
#include "FileHandle.h"
#include "FrameDecoder.h"
#include "Md5.h"

namespace ape {

class TApeDecompressor {
public:
    // Opens and checks `path`; throws TApeError (ERROR_INVALID_INPUT_FILE
    // when it cannot be opened, or a header error).
    explicit TApeDecompressor(const std::string& path);

    const TApeFileHeader& Header() const noexcept { return header_; }
    int64_t CurrentBlock() const noexcept { return block_; }

    // Decodes up to `blocks` blocks into `pcm`; returns how many, 0 at the
    // end. After a failure every later call throws the same error.
    int64_t GetData(int16_t* pcm, int64_t blocks);
    // Positions at `block` (0 to the total); the next GetData starts there.
    void Seek(int64_t block);

private:
    void StartFrame(uint32_t frame);
    void FinishFrame();
    void HashFileUpTo(uint64_t end);
    void HashBytes(const uint8_t* bytes, uint64_t offset, uint64_t count);
    void CheckMd5();
    [[noreturn]] void Fail(int code);

    TFileHandle file_;
    TApeFileHeader header_;
    TFrameDecoder frameDecoder_;
    std::vector<uint8_t> frameBytes_;  // the current frame's words, byte order restored
    uint32_t frame_ = 0;               // the frame being decoded (TotalFrames at the end)
    bool frameOpen_ = false;
    int64_t block_ = 0;
    std::vector<int16_t> scratch_;     // blocks decoded and dropped on the way to a seek target

    // The MD5 runs over the file from the stored WAV header on, in file
    // order, while the frames are read from the start.
    std::unique_ptr<TMd5> md5_;
    uint64_t hashedUpTo_ = 0;
    int failure_ = 0;
};

}  // namespace ape
