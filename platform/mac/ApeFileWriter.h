// Assembles an APE 3990 file from encoded frames.
//
// File layout (all fields little-endian, no gaps):
//   descriptor (52) | header (24) | seek table (4 per frame) |
//   stored WAV header data | frame data | terminating data
// The frames form one logical byte stream; it is padded with 1 to 4 zero
// bytes to whole 32-bit words, and each word is stored with its 4 bytes
// reversed. A seek entry is the file offset of a frame's first logical byte.
//
// The number of frames (and so the seek table's size) is known only at the
// end, so the frame data is spooled to an anonymous scratch file beside the
// output and copied behind the final headers by `Finish`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileHandle.h"
#include "Md5.h"

namespace ape {

struct TApeStreamFormat {
    uint16_t level = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t blocksPerFrame = 0;
};

class TApeFileWriter {
public:
    // Creates the output file. Empty `headerData` means that no WAV header is
    // stored and decoders make one.
    TApeFileWriter(const std::string& path, const TApeStreamFormat& format,
                   std::vector<uint8_t> headerData);

    // Appends one frame's logical bytes.
    void AddFrame(const std::vector<uint8_t>& logicalBytes, uint32_t blocks);
    // Writes the headers, the frame data and the terminating data, and closes the file.
    void Finish(const uint8_t* terminatingData, std::size_t terminatingBytes);

    uint32_t FrameCount() const noexcept { return static_cast<uint32_t>(frameStarts_.size()); }

private:
    void StoreWords(const uint8_t* logical, std::size_t count);
    void AddToPartialWord(uint8_t logical);
    void FlushSpool();
    std::vector<uint8_t> HeaderAndSeekTable() const;

    TApeStreamFormat format_;
    std::vector<uint8_t> headerData_;
    TFileHandle output_;
    TFileHandle spool_;
    int64_t spoolBytes_ = 0;
    std::vector<uint8_t> storedBuffer_;  // stored (word-reversed) bytes not yet spooled
    uint8_t partialWord_[4] = {};        // logical bytes of an unfinished word
    std::size_t partialBytes_ = 0;
    uint64_t logicalLength_ = 0;
    std::vector<uint64_t> frameStarts_;  // logical offsets
    uint32_t finalFrameBlocks_ = 0;
    TMd5 md5_;
};

}  // namespace ape
