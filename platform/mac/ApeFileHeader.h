// The header of an APE file as a decoder reads it: the 52-byte descriptor,
// the 24-byte header and the seek table, checked against each other and
// against the file's size, so that nothing later reads outside the file or
// allocates more than the file could describe. Versions 3990 and later,
// 16-bit PCM, one or two channels, levels 1000 to 5000.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ape {

class TFileHandle;

struct TApeFileHeader {
    uint16_t Version = 0;
    uint16_t Level = 0;
    uint16_t Channels = 0;
    uint16_t BitsPerSample = 0;
    uint32_t SampleRate = 0;
    uint32_t BlocksPerFrame = 0;
    uint32_t FinalFrameBlocks = 0;
    uint32_t TotalFrames = 0;
    // File offsets (from the file's first byte, junk before the descriptor included).
    uint64_t DescriptorStart = 0;
    uint64_t HeaderStart = 0;      // the 24-byte header, then the seek table
    uint64_t HeaderAndTableBytes = 0;
    uint64_t HeaderDataStart = 0;  // stored WAV header, then frames, then terminating data
    uint64_t FrameDataStart = 0;
    uint64_t FrameDataEnd = 0;
    uint64_t TerminatingEnd = 0;
    std::array<uint8_t, 16> Md5{};
    // File offset of each frame's first logical byte.
    std::vector<uint64_t> FrameStarts;

    int64_t TotalBlocks() const {
        return int64_t(TotalFrames - 1) * BlocksPerFrame + FinalFrameBlocks;
    }
    uint32_t FrameBlocks(uint32_t frame) const {
        return frame + 1 == TotalFrames ? FinalFrameBlocks : BlocksPerFrame;
    }
    uint64_t FrameEnd(uint32_t frame) const {
        return frame + 1 == TotalFrames ? FrameDataEnd : FrameStarts[frame + 1];
    }
};

// Reads and checks the header of `file`, `fileSize` bytes long; throws
// TApeError: ERROR_UNSUPPORTED_FILE_TYPE for another format or version, the
// unsupported-bit-depth, -channel-count or -sample-rate codes, and
// ERROR_INVALID_INPUT_FILE for sizes and offsets that contradict each other
// or the file.
TApeFileHeader ReadApeFileHeader(TFileHandle& file, uint64_t fileSize);

}  // namespace ape
