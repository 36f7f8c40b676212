#include "writers/WaveAppendScan.h"

#include <array>
#include <cstdlib>

namespace {

constexpr int64_t kScanLimit = 4096;
constexpr uint32_t kMinFmtContent = 16;
constexpr uint32_t kFactContent = 4;

// Reads the file forward from offset 0 and keeps what it read, so that the
// count of bytes read is also the file offset of the next byte.
class TScanReader {
public:
    explicit TScanReader(TFileStream& file) : file_(file), fileSize_(file.Size()) { file_.Seek(0); }

    // False when the bytes lie beyond the file or the scan limit.
    bool Read(int64_t count) {
        if (count_ + count > kScanLimit || count_ + count > fileSize_) return false;
        const auto wanted = static_cast<std::size_t>(count);
        if (file_.Read(buffer_.data() + count_, wanted) != wanted) return false;
        count_ += count;
        return true;
    }
    // Reads one byte at a time until the last four bytes read are `tag`.
    bool SlideTo(const char* tag) {
        while (!LastMatches(tag)) {
            if (!Read(1)) return false;
        }
        return true;
    }
    bool LastMatches(const char* tag) const { return count_ >= 4 && WaveTagsMatch(Last(4), tag); }
    uint32_t LastUInt32() const { return UInt32At(count_ - 4); }
    uint16_t UInt16At(int64_t offset) const {
        return static_cast<uint16_t>(buffer_[offset] | buffer_[offset + 1] << 8);
    }
    uint32_t UInt32At(int64_t offset) const {
        return static_cast<uint32_t>(UInt16At(offset)) | static_cast<uint32_t>(UInt16At(offset + 2)) << 16;
    }
    int64_t Count() const { return count_; }
    int64_t FileSize() const { return fileSize_; }

private:
    const uint8_t* Last(int64_t n) const { return buffer_.data() + count_ - n; }

    TFileStream& file_;
    int64_t fileSize_;
    std::array<uint8_t, kScanLimit> buffer_{};
    int64_t count_ = 0;
};

// Reads a chunk's size and content; returns the offset of the content.
std::optional<int64_t> ReadChunkBody(TScanReader& reader, uint32_t minimumSize) {
    if (!reader.Read(4)) return std::nullopt;
    const uint32_t size = reader.LastUInt32();
    const int64_t content = reader.Count();
    if (size < minimumSize || !reader.Read(size)) return std::nullopt;
    return content;
}

bool ReadFmt(TScanReader& reader, TWaveFileLayout& layout) {
    const auto content = ReadChunkBody(reader, kMinFmtContent);
    if (!content) return false;
    layout.FormatTag = reader.UInt16At(*content);
    if (layout.FormatTag != kWaveFormatPcm && layout.FormatTag != kWaveFormatImaAdpcm) return false;
    layout.Channels = reader.UInt16At(*content + 2);
    layout.SampleRate = reader.UInt32At(*content + 4);
    layout.BlockAlign = reader.UInt16At(*content + 12);
    layout.BitsPerSample = reader.UInt16At(*content + 14);
    return true;
}

bool DataChunkReachesEnd(const TScanReader& reader, const TWaveFileLayout& layout) {
    const int64_t dataSize = reader.UInt32At(layout.DataSizeOffset);
    return layout.FirstAudioByte + dataSize >= reader.FileSize();
}

}  // namespace

bool WaveTagsMatch(const uint8_t* a, const char* b) {
    for (int i = 0; i < 4; ++i) {
        const int difference = std::abs(a[i] - static_cast<uint8_t>(b[i]));
        if (difference != 0 && difference != 32) return false;
    }
    return true;
}

std::optional<TWaveFileLayout> ScanWaveFile(TFileStream& file, uint16_t* fmtBlockAlign) {
    TScanReader reader(file);
    if (!reader.Read(4) || !reader.SlideTo("RIFF") || !reader.Read(4)) return std::nullopt;
    if (!reader.SlideTo("WAVE") || !reader.Read(4)) return std::nullopt;

    // The chunks looked for, in order; any other chunk before them is skipped.
    enum class TWanted { Fmt, Fact, Data };
    constexpr const char* kTags[] = {"fmt ", "fact", "data"};
    TWaveFileLayout layout;
    TWanted wanted = TWanted::Fmt;
    for (;;) {
        if (!reader.LastMatches(kTags[static_cast<int>(wanted)])) {
            if (!ReadChunkBody(reader, 0) || !reader.Read(4)) return std::nullopt;
            continue;
        }
        switch (wanted) {
        case TWanted::Fmt:
            if (!ReadFmt(reader, layout)) return std::nullopt;
            if (fmtBlockAlign) *fmtBlockAlign = layout.BlockAlign;
            if (!reader.Read(4)) return std::nullopt;
            wanted = layout.FormatTag == kWaveFormatImaAdpcm ? TWanted::Fact : TWanted::Data;
            break;
        case TWanted::Fact: {
            const auto content = ReadChunkBody(reader, kFactContent);
            if (!content || !reader.Read(4)) return std::nullopt;
            layout.FactCountOffset = *content;
            wanted = TWanted::Data;
            break;
        }
        case TWanted::Data:
            if (!reader.Read(4)) return std::nullopt;
            layout.DataSizeOffset = reader.Count() - 4;
            layout.FirstAudioByte = reader.Count();
            if (!DataChunkReachesEnd(reader, layout)) return std::nullopt;
            return layout;
        }
    }
}
