#include "ApeFileHeader.h"

#include <cstring>

#include "ApeError.h"
#include "ApeFormat.h"
#include "FileHandle.h"

namespace ape {
namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

[[noreturn]] void Fail(int code) { throw TApeError(code); }

void ReadExactly(TFileHandle& file, void* data, std::size_t count, uint64_t offset) {
    if (file.ReadAt(data, count, int64_t(offset)) != count) Fail(ERROR_INVALID_INPUT_FILE);
}

// An ID3v2 tag before the descriptor is skipped: "ID3", version, flags, then
// a 28-bit size in four 7-bit bytes (plus a 10-byte footer when flagged).
uint64_t DescriptorOffset(TFileHandle& file, uint64_t fileSize) {
    uint8_t id3[10];
    if (fileSize < sizeof id3 || file.ReadAt(id3, sizeof id3, 0) != sizeof id3) return 0;
    if (std::memcmp(id3, "ID3", 3) != 0) return 0;
    if ((id3[6] | id3[7] | id3[8] | id3[9]) & 0x80) return 0;
    const uint64_t size = uint64_t(id3[6]) << 21 | uint64_t(id3[7]) << 14 | uint64_t(id3[8]) << 7 | id3[9];
    return 10 + size + ((id3[5] & 0x10) ? 10 : 0);
}

// Reference decoders refuse more blocks per frame than these.
uint32_t MaxBlocksPerFrame(int level) { return level == kLevelInsane ? 10'000'000 : 1'000'000; }

}  // namespace

TApeFileHeader ReadApeFileHeader(TFileHandle& file, uint64_t fileSize) {
    TApeFileHeader h;
    h.DescriptorStart = DescriptorOffset(file, fileSize);
    if (h.DescriptorStart + kDescriptorBytes + kHeaderBytes > fileSize) Fail(ERROR_INVALID_INPUT_FILE);

    uint8_t descriptor[kDescriptorBytes];
    ReadExactly(file, descriptor, sizeof descriptor, h.DescriptorStart);
    if (std::memcmp(descriptor, "MAC ", 4) != 0) Fail(ERROR_UNSUPPORTED_FILE_TYPE);
    h.Version = Le16(descriptor + 4);
    if (h.Version < kFileVersion) Fail(ERROR_UNSUPPORTED_FILE_TYPE);
    const uint64_t descriptorBytes = Le32(descriptor + 8);
    const uint64_t headerBytes = Le32(descriptor + 12);
    const uint64_t seekTableBytes = Le32(descriptor + 16);
    const uint64_t headerDataBytes = Le32(descriptor + 20);
    const uint64_t frameDataBytes = uint64_t(Le32(descriptor + 28)) << 32 | Le32(descriptor + 24);
    const uint64_t terminatingBytes = Le32(descriptor + 32);
    std::memcpy(h.Md5.data(), descriptor + 36, 16);
    if (descriptorBytes < kDescriptorBytes || headerBytes < kHeaderBytes) Fail(ERROR_INVALID_INPUT_FILE);

    // Every region must lie inside the file; all sums are far below 2^64.
    h.HeaderStart = h.DescriptorStart + descriptorBytes;
    h.HeaderAndTableBytes = headerBytes + seekTableBytes;
    h.HeaderDataStart = h.HeaderStart + h.HeaderAndTableBytes;
    h.FrameDataStart = h.HeaderDataStart + headerDataBytes;
    if (frameDataBytes > fileSize) Fail(ERROR_INVALID_INPUT_FILE);
    h.FrameDataEnd = h.FrameDataStart + frameDataBytes;
    h.TerminatingEnd = h.FrameDataEnd + terminatingBytes;
    if (h.TerminatingEnd > fileSize) Fail(ERROR_INVALID_INPUT_FILE);

    uint8_t header[kHeaderBytes];
    ReadExactly(file, header, sizeof header, h.HeaderStart);
    h.Level = Le16(header);
    h.BlocksPerFrame = Le32(header + 4);
    h.FinalFrameBlocks = Le32(header + 8);
    h.TotalFrames = Le32(header + 12);
    h.BitsPerSample = Le16(header + 16);
    h.Channels = Le16(header + 18);
    h.SampleRate = Le32(header + 20);
    if (!IsSupportedLevel(h.Level)) Fail(ERROR_UNSUPPORTED_FILE_TYPE);
    if (h.BitsPerSample != 16) Fail(ERROR_INPUT_FILE_UNSUPPORTED_BIT_DEPTH);
    if (h.Channels != 1 && h.Channels != 2) Fail(ERROR_INPUT_FILE_UNSUPPORTED_CHANNEL_COUNT);
    if (h.SampleRate == 0) Fail(ERROR_INPUT_FILE_UNSUPPORTED_SAMPLE_RATE);
    if (h.BlocksPerFrame == 0 || h.BlocksPerFrame > MaxBlocksPerFrame(h.Level) || h.TotalFrames == 0 ||
        h.FinalFrameBlocks == 0 || h.FinalFrameBlocks > h.BlocksPerFrame)
        Fail(ERROR_INVALID_INPUT_FILE);
    // One entry per frame at least; the table lies inside the file, which
    // bounds the frame count by the file's size.
    if (seekTableBytes / 4 < h.TotalFrames) Fail(ERROR_INVALID_INPUT_FILE);

    std::vector<uint8_t> table(std::size_t(h.TotalFrames) * 4);
    ReadExactly(file, table.data(), table.size(), h.HeaderStart + headerBytes);
    // Entries count from the descriptor. The first frame starts the frame
    // data; each later one starts after the one before and inside the region.
    h.FrameStarts.resize(h.TotalFrames);
    for (uint32_t i = 0; i < h.TotalFrames; ++i) {
        const uint64_t start = h.DescriptorStart + Le32(table.data() + 4 * i);
        const uint64_t floor = i == 0 ? h.FrameDataStart : h.FrameStarts[i - 1] + 1;
        if ((i == 0 && start != h.FrameDataStart) || start < floor || start >= h.FrameDataEnd)
            Fail(ERROR_INVALID_INPUT_FILE);
        h.FrameStarts[i] = start;
    }
    return h;
}

}  // namespace ape
