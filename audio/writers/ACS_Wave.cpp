#include "writers/ACS_Wave.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kTransferBufferSize = 16384;
constexpr int64_t kPcmHeaderSize = 44;
constexpr int64_t kAdpcmHeaderSize = 60;
constexpr int64_t kRiffSizeOffset = 4;
constexpr int64_t kPcmDataSizeOffset = 40;
constexpr int64_t kAdpcmFactCountOffset = 48;
constexpr int64_t kAdpcmDataSizeOffset = 56;

// Little-endian header assembly.
class THeaderBytes {
public:
    THeaderBytes() { bytes_.reserve(kAdpcmHeaderSize); }
    THeaderBytes& Tag(const char* tag) {
        bytes_.insert(bytes_.end(), tag, tag + 4);
        return *this;
    }
    THeaderBytes& U16(uint32_t value) {
        bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes_.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
        return *this;
    }
    THeaderBytes& U32(uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

TWaveOut::TWaveOut() : transfer_(kTransferBufferSize) {}

TWaveOut::~TWaveOut() { ShutdownWorker(); }

void TWaveOut::SetWavType(TWavType value) {
    if (Busy() || (value != wtPCM && value != wtDVIADPCM)) return;
    wavType_ = value;
}

void TWaveOut::SetBlockSize(uint16_t value) {
    if (Busy() || value == 0 || value % 4 != 0) return;
    blockSize_ = value;
}

// --- StartEncoder ------------------------------------------------------------

void TWaveOut::StartEncoder() {
    appending_ = fileMode_ == foAppend && Stream->Size() > 0;
    channels_ = Input()->Channels();
    framesDelivered_ = 0;
    if (appending_)
        PrepareAppend();
    else
        PrepareNewFile();
}

void TWaveOut::PrepareAppend() {
    // The fmt chunk's block alignment replaces BlockSize as soon as the scan
    // has read it, whether or not the file can then be appended to.
    const auto layout = ScanWaveFile(*Stream, &blockSize_);
    if (!layout) throw EACSException("Cannot append data to this .wav file.");
    existing_ = *layout;
    wavType_ = layout->FormatTag == kWaveFormatPcm ? wtPCM : wtDVIADPCM;

    TACSInput& input = *Input();
    const bool sameRateAndChannels =
        input.SampleRate() == static_cast<int32_t>(layout->SampleRate) && input.Channels() == layout->Channels;
    if (wavType_ == wtPCM) {
        if (!sameRateAndChannels || input.BitsPerSample() != layout->BitsPerSample)
            throw EACSException("Cannot append data in different audio format.");
    } else {
        if (input.BitsPerSample() != 16) throw EACSException("Cannot encode 8 bit sound into ADPCM.");
        if (!sameRateAndChannels) throw EACSException("Cannot append data in different audio format.");
        CheckAdpcmInput(16, channels_);
        AllocateAdpcmBuffers();
        // The step indexes carry on from the writer's last run.
    }
    Stream->Seek(Stream->Size());
}

void TWaveOut::CheckAdpcmInput(int32_t bits, int32_t channels) const {
    if (bits != 16) throw EACSException("Cannot encode 8 bit sound into ADPCM.");
    if (channels != 1 && channels != 2)
        throw EACSException("Cannot encode " + std::to_string(channels) +
                            " channels into ADPCM: only mono and stereo are possible.");
    if (!ImaBlockLayoutValid(channels, blockSize_))
        throw EACSException("ADPCM block size " + std::to_string(blockSize_) + " does not suit " +
                            std::to_string(channels) + " channel(s).");
}

void TWaveOut::PrepareNewFile() {
    const int32_t size = Input()->Size();
    sizeKnown_ = size >= 0;
    if (wavType_ == wtPCM) {
        WritePcmHeader();
        return;
    }
    CheckAdpcmInput(Input()->BitsPerSample(), channels_);
    WriteAdpcmHeader();
    AllocateAdpcmBuffers();
    adpcm_ = {};
}

void TWaveOut::WritePcmHeader() {
    TACSInput& input = *Input();
    const auto rate = static_cast<uint32_t>(input.SampleRate());
    const auto bits = static_cast<uint32_t>(input.BitsPerSample());
    const uint32_t blockAlign = bits * channels_ / 8;
    // An unknown Size (-1) is written as is (0xFFFFFFFF) and fixed by Finish.
    announcedDataSize_ = static_cast<uint32_t>(input.Size());
    THeaderBytes header;
    header.Tag("RIFF").U32(announcedDataSize_ + 36).Tag("WAVE");
    header.Tag("fmt ").U32(16).U16(1).U16(channels_).U32(rate).U32(rate * blockAlign).U16(blockAlign).U16(bits);
    header.Tag("data").U32(announcedDataSize_);
    Stream->Write(header.Bytes().data(), header.Bytes().size());
}

void TWaveOut::WriteAdpcmHeader() {
    TACSInput& input = *Input();
    const auto rate = static_cast<uint32_t>(input.SampleRate());
    const auto samplesPerBlock = static_cast<uint32_t>(SamplesPerBlock());
    const int32_t size = input.Size();
    announcedFrames_ = size < 0 ? 0 : static_cast<uint32_t>(size / 2 / channels_);
    const uint32_t blocks = (announcedFrames_ + samplesPerBlock - 1) / samplesPerBlock;
    announcedDataSize_ = blocks * blockSize_;
    THeaderBytes header;
    header.Tag("RIFF").U32(announcedDataSize_ + 52).Tag("WAVE");
    header.Tag("fmt ").U32(20).U16(kWaveFormatImaAdpcm).U16(channels_).U32(rate);
    header.U32(rate / samplesPerBlock * blockSize_).U16(blockSize_).U16(4).U16(2).U16(samplesPerBlock);
    header.Tag("fact").U32(4).U32(announcedFrames_);
    header.Tag("data").U32(announcedDataSize_);
    Stream->Write(header.Bytes().data(), header.Bytes().size());
}

void TWaveOut::AllocateAdpcmBuffers() {
    blockInput_.assign(static_cast<std::size_t>(ImaInputBytesPerBlock(channels_, blockSize_)), 0);
    blockFrames_.resize(blockInput_.size() / 2);
    block_.resize(blockSize_);
}

// --- Chunks ------------------------------------------------------------------

// A PCM chunk is one read of up to 16384 bytes; an ADPCM chunk is one block's
// worth of input, read whole under InputLock.
TACSFileOut::TChunkBuffer TWaveOut::ChunkBuffer() {
    if (wavType_ == wtPCM) return {transfer_.data(), kTransferBufferSize, TChunkRead::OneRead};
    return {blockInput_.data(), static_cast<int32_t>(blockInput_.size()), TChunkRead::WholeBlock};
}

void TWaveOut::EncodeChunk(int32_t bytes) {
    if (wavType_ == wtPCM)
        Stream->Write(transfer_.data(), static_cast<std::size_t>(bytes));
    else
        EncodeAdpcmBlock(bytes);
}

void TWaveOut::EncodeAdpcmBlock(int32_t bytes) {
    framesDelivered_ += bytes / (2 * channels_);
    // Bytes the input did not deliver are 0: a last, partial block ends in silence.
    std::fill(blockInput_.begin() + bytes, blockInput_.end(), char{0});
    for (std::size_t i = 0; i < blockFrames_.size(); ++i) {
        const auto low = static_cast<uint8_t>(blockInput_[2 * i]);
        const auto high = static_cast<uint8_t>(blockInput_[2 * i + 1]);
        blockFrames_[i] = static_cast<int16_t>(low | high << 8);
    }
    ImaEncodeBlock(blockFrames_, channels_, block_, std::span(adpcm_.data(), channels_));
    Stream->Write(block_.data(), block_.size());
}

// --- Finish ------------------------------------------------------------------

void TWaveOut::FinishEncoder() {
    const int64_t length = Stream->Size();
    if (appending_)
        CompleteAppendedHeader(length);
    else if (wavType_ == wtPCM)
        CompleteNewPcmHeader(length);
    else
        CompleteNewAdpcmHeader(length);
}

void TWaveOut::CompleteNewPcmHeader(int64_t fileLength) {
    const auto dataSize = static_cast<uint32_t>(fileLength - kPcmHeaderSize);
    if (sizeKnown_ && dataSize == announcedDataSize_) return;
    WriteUInt32At(kPcmDataSizeOffset, dataSize);
    WriteUInt32At(kRiffSizeOffset, static_cast<uint32_t>(fileLength - 8));
}

void TWaveOut::CompleteNewAdpcmHeader(int64_t fileLength) {
    const auto dataSize = static_cast<uint32_t>(fileLength - kAdpcmHeaderSize);
    // With an unknown length the count includes the silence that completes the
    // last block; otherwise it is the number of frames the input delivered.
    const auto frames = sizeKnown_ ? static_cast<uint32_t>(framesDelivered_)
                                   : dataSize / blockSize_ * static_cast<uint32_t>(SamplesPerBlock());
    if (sizeKnown_ && dataSize == announcedDataSize_ && frames == announcedFrames_) return;
    WriteUInt32At(kAdpcmDataSizeOffset, dataSize);
    WriteUInt32At(kAdpcmFactCountOffset, frames);
    WriteUInt32At(kRiffSizeOffset, static_cast<uint32_t>(fileLength - 8));
}

void TWaveOut::CompleteAppendedHeader(int64_t fileLength) {
    const auto dataSize = static_cast<uint32_t>(fileLength - existing_.FirstAudioByte);
    WriteUInt32At(existing_.DataSizeOffset, dataSize);
    if (wavType_ == wtDVIADPCM)
        WriteUInt32At(existing_.FactCountOffset, static_cast<uint32_t>(SamplesPerBlock()) * (dataSize / blockSize_));
    WriteUInt32At(kRiffSizeOffset, static_cast<uint32_t>(fileLength - 8));
}

void TWaveOut::WriteUInt32At(int64_t offset, uint32_t value) {
    THeaderBytes bytes;
    bytes.U32(value);
    Stream->Seek(offset);
    Stream->Write(bytes.Bytes().data(), 4);
}
