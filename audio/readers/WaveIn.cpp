#include "readers/WaveIn.h"

#include <algorithm>
#include <cstring>

#include "readers/ImaAdpcmDecoder.h"
#include "writers/ImaAdpcm.h"
#include "writers/WaveAppendScan.h"

namespace {

constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
constexpr int32_t kPcmFramesPerPiece = 4096;
constexpr int32_t kAdpcmBlocksPerPiece = 8;
constexpr std::size_t kMaxFormatBytes = 4096;
constexpr int32_t kMaxChannels = 8;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

void TWaveIn::OpenFile() {
    file_ = std::make_unique<TFileStream>(FileName, TFileStream::Mode::Read);
    const int64_t fileSize = file_->Size();
    uint8_t riff[12];
    if (file_->Read(riff, sizeof riff) != sizeof riff || !WaveTagsMatch(riff, "RIFF") ||
        !WaveTagsMatch(riff + 8, "WAVE"))
        Fail("not a WAV file");

    std::vector<uint8_t> fmt;
    int64_t factSamples = -1;
    dataStart_ = -1;
    for (int64_t offset = 12; offset + 8 <= fileSize && dataStart_ < 0;) {
        uint8_t chunk[8];
        file_->Seek(offset);
        if (file_->Read(chunk, 8) != 8) break;
        const int64_t size = Le32(chunk + 4);
        if (WaveTagsMatch(chunk, "fmt ")) {
            if (size < 16 || size > int64_t(kMaxFormatBytes)) Fail("the WAV format chunk is damaged");
            fmt.resize(std::size_t(size));
            if (file_->Read(fmt.data(), fmt.size()) != fmt.size()) Fail("the WAV format chunk is damaged");
        } else if (WaveTagsMatch(chunk, "fact") && size >= 4) {
            uint8_t count[4];
            if (file_->Read(count, 4) == 4) factSamples = Le32(count);
        } else if (WaveTagsMatch(chunk, "data")) {
            dataStart_ = offset + 8;
            dataBytes_ = size;
        }
        offset += 8 + size + (size & 1);
    }
    if (fmt.empty()) Fail("the WAV file has no format chunk");
    if (dataStart_ < 0) Fail("the WAV file has no data chunk");
    ReadFormat(fmt);

    if (adpcm_) {
        const int64_t blocks = (dataBytes_ + blockAlign_ - 1) / blockAlign_;
        const int64_t capacity = blocks * samplesPerBlock_;
        TotalSamples = static_cast<int32_t>(std::min<int64_t>(factSamples >= 0 ? std::min(factSamples, capacity) : capacity,
                                                              INT32_MAX));
        block_.resize(blockAlign_);
    } else {
        TotalSamples = static_cast<int32_t>(std::min<int64_t>(dataBytes_ / (2 * FormatChannels), INT32_MAX));
    }
    SeekTo(0);
}

void TWaveIn::ReadFormat(const std::vector<uint8_t>& fmt) {
    uint16_t tag = Le16(fmt.data());
    FormatChannels = Le16(fmt.data() + 2);
    FormatRate = static_cast<int32_t>(std::min<uint32_t>(Le32(fmt.data() + 4), INT32_MAX));
    blockAlign_ = Le16(fmt.data() + 12);
    const uint16_t bits = Le16(fmt.data() + 14);
    // The extensible format names its real tag in the first two bytes of its sub-format GUID.
    if (tag == kWaveFormatExtensible && fmt.size() >= 26) tag = Le16(fmt.data() + 24);
    if (FormatChannels < 1 || FormatRate <= 0) Fail("the WAV format chunk is damaged");
    if (FormatChannels > kMaxChannels) Fail("WAV files of more than 8 channels are not supported");

    adpcm_ = tag == kWaveFormatImaAdpcm;
    if (tag == kWaveFormatPcm) {
        if (bits != 16) Fail("only 16-bit PCM WAV files can be read (this one has " + std::to_string(bits) + " bits)");
        if (blockAlign_ != 2 * FormatChannels) Fail("the WAV format chunk is damaged");
    } else if (adpcm_) {
        if (bits != 4 || !ImaBlockLayoutValid(FormatChannels, blockAlign_))
            Fail("the IMA ADPCM format of the WAV file is not supported");
        samplesPerBlock_ = ImaSamplesPerBlock(FormatChannels, blockAlign_);
    } else {
        Fail("WAV format tag " + std::to_string(tag) + " is not supported");
    }
}

void TWaveIn::SeekTo(int32_t sample) {
    if (adpcm_) {
        const int64_t block = sample / samplesPerBlock_;
        file_->Seek(dataStart_ + block * blockAlign_);
        skip_ = static_cast<int32_t>(sample - block * samplesPerBlock_);
    } else {
        file_->Seek(dataStart_ + int64_t(sample) * 2 * FormatChannels);
    }
    nextSample_ = sample;
}

int32_t TWaveIn::DecodePiece(std::vector<int16_t>& samples) {
    if (nextSample_ >= TotalSamples) return 0;
    if (adpcm_) return DecodeAdpcm(samples);
    const int32_t frames = static_cast<int32_t>(std::min<int64_t>(kPcmFramesPerPiece, TotalSamples - nextSample_));
    samples.resize(std::size_t(frames) * FormatChannels);
    const std::size_t got = file_->Read(samples.data(), samples.size() * 2);
    const int32_t whole = static_cast<int32_t>(got / (2 * FormatChannels));
    nextSample_ += whole;
    return whole;
}

int32_t TWaveIn::DecodeAdpcm(std::vector<int16_t>& samples) {
    samples.resize(std::size_t(kAdpcmBlocksPerPiece) * samplesPerBlock_ * FormatChannels);
    std::vector<int16_t> frames(std::size_t(samplesPerBlock_) * FormatChannels);
    int32_t produced = 0;
    for (int32_t b = 0; b < kAdpcmBlocksPerPiece && nextSample_ < TotalSamples; ++b) {
        // A short last block decodes as if padded with zero bytes.
        std::fill(block_.begin(), block_.end(), 0);
        if (file_->Read(block_.data(), block_.size()) == 0) break;
        if (!ImaDecodeBlock(block_, FormatChannels, frames)) Fail("an IMA ADPCM block is damaged");
        const int32_t available = samplesPerBlock_ - skip_;
        const int32_t take = static_cast<int32_t>(std::min<int64_t>(available, TotalSamples - nextSample_));
        std::memcpy(samples.data() + std::size_t(produced) * FormatChannels,
                    frames.data() + std::size_t(skip_) * FormatChannels, std::size_t(take) * FormatChannels * 2);
        skip_ = 0;
        produced += take;
        nextSample_ += take;
    }
    return produced;
}
