#include "writers/ACS_Wave.h"

#include <algorithm>
#include <filesystem>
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

// --- Prepare -----------------------------------------------------------------

void TWaveOut::Prepare() {
    endOfInput_ = false;
    if (FileName.empty()) throw EACSException("File name is not assigned.");
    OpenFile();
    try {
        Input()->Init();
        inputInitialised_ = true;
        appending_ = fileMode_ == foAppend && Stream->Size() > 0;
        channels_ = Input()->Channels();
        framesDelivered_ = 0;
        if (appending_)
            PrepareAppend();
        else
            PrepareNewFile();
    } catch (...) {
        ReleaseAfterFailedPrepare();
        throw;
    }
}

void TWaveOut::OpenFile() {
    const bool exists = std::filesystem::exists(FileName);
    const auto mode = (exists && fileMode_ == foAppend) ? TFileStream::Mode::ReadWrite : TFileStream::Mode::Create;
    Stream = std::make_unique<TFileStream>(FileName, mode);
}

void TWaveOut::ReleaseAfterFailedPrepare() noexcept {
    if (inputInitialised_) {
        inputInitialised_ = false;
        try {
            FlushInput();
        } catch (...) {
            // The refusal is what the user must see, not a failure to let go of the input.
        }
    }
    Stream.reset();
}

void TWaveOut::PrepareAppend() {
    const auto layout = ScanWaveFile(*Stream);
    if (!layout) throw EACSException("Cannot append data to this .wav file.");
    existing_ = *layout;
    wavType_ = layout->FormatTag == kWaveFormatPcm ? wtPCM : wtDVIADPCM;
    blockSize_ = layout->BlockAlign;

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

// --- WriteChunk --------------------------------------------------------------

bool TWaveOut::WriteChunk(bool abort) {
    if (!Active()) return true;
    AnnounceProgress();
    if (abort || endOfInput_) return false;
    return wavType_ == wtPCM ? WritePcmChunk() : WriteAdpcmBlock();
}

bool TWaveOut::WritePcmChunk() {
    const int32_t count = ReadFromInput(transfer_.data(), kTransferBufferSize);
    if (count <= 0) return false;
    Stream->Write(transfer_.data(), static_cast<std::size_t>(count));
    return true;
}

bool TWaveOut::WriteAdpcmBlock() {
    // Samples the input does not deliver stay 0: a last, partial block ends in silence.
    std::fill(blockInput_.begin(), blockInput_.end(), 0);
    const auto capacity = static_cast<int32_t>(blockInput_.size());
    int32_t filled = 0;
    while (filled < capacity) {
        const int32_t count = ReadFromInput(blockInput_.data() + filled, capacity - filled);
        if (count <= 0) {
            endOfInput_ = true;
            break;
        }
        filled += count;
    }
    if (filled == 0) return false;
    framesDelivered_ += filled / (2 * channels_);

    for (std::size_t i = 0; i < blockFrames_.size(); ++i) {
        const auto low = static_cast<uint8_t>(blockInput_[2 * i]);
        const auto high = static_cast<uint8_t>(blockInput_[2 * i + 1]);
        blockFrames_[i] = static_cast<int16_t>(low | high << 8);
    }
    ImaEncodeBlock(blockFrames_, channels_, block_, std::span(adpcm_.data(), channels_));
    Stream->Write(block_.data(), block_.size());
    return true;
}

// --- Finish ------------------------------------------------------------------

void TWaveOut::Finish() {
    std::exception_ptr failure;
    try {
        if (Stream) {
            CompleteHeader();
            Stream->Close();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    Stream.reset();
    if (inputInitialised_) {
        inputInitialised_ = false;
        FlushInput();
    }
    if (failure) std::rethrow_exception(failure);
}

void TWaveOut::CompleteHeader() {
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
