#include "ApeCompressor.h"

#include <algorithm>
#include <cstring>

#include "ApeError.h"
#include "ApeFormat.h"

namespace ape {
namespace {

void CheckFormat(const WAVEFORMATEX& format) {
    if (format.wFormatTag != 1 || format.wBitsPerSample != 16)
        throw TApeError(ERROR_INPUT_FILE_UNSUPPORTED_BIT_DEPTH);
    if (format.nChannels != 1 && format.nChannels != 2)
        throw TApeError(ERROR_INPUT_FILE_UNSUPPORTED_CHANNEL_COUNT);
    if (format.nSamplesPerSec == 0) throw TApeError(ERROR_INPUT_FILE_UNSUPPORTED_SAMPLE_RATE);
}

}  // namespace

void TApeCompressor::CheckRunning() const {
    if (failure_) throw TApeError(*failure_);
    if (!writer_) throw TApeError(ERROR_INVALID_FUNCTION_PARAMETER);
}

void TApeCompressor::Start(const std::string& path, const WAVEFORMATEX& format,
                           int64_t maxAudioBytes, int level, std::vector<uint8_t> headerData) {
    if (writer_ || failure_) throw TApeError(ERROR_INVALID_FUNCTION_PARAMETER);
    CheckFormat(format);
    if (!IsSupportedLevel(level)) throw TApeError(ERROR_BAD_PARAMETER);

    blockAlign_ = 2u * format.nChannels;
    const uint32_t blocksPerFrame = BlocksPerFrame(level);
    frameBuffer_.assign(std::size_t(blocksPerFrame) * blockAlign_, 0);
    frameBytes_.reserve(frameBuffer_.size() + frameBuffer_.size() / 8);
    buffered_ = 0;
    maxAudioBytes_ = maxAudioBytes;
    audioBytes_ = 0;
    encoder_ = std::make_unique<TFrameEncoder>(format.nChannels, level);
    const TApeStreamFormat streamFormat{static_cast<uint16_t>(level), format.nChannels,
                                        format.nSamplesPerSec, blocksPerFrame};
    writer_ = std::make_unique<TApeFileWriter>(path, streamFormat, std::move(headerData));
}

uint8_t* TApeCompressor::LockBuffer(int& bytesAvailable) {
    CheckRunning();
    bytesAvailable = static_cast<int>(frameBuffer_.size() - buffered_);
    return frameBuffer_.data() + buffered_;
}

int TApeCompressor::BytesAvailable() const {
    CheckRunning();
    return static_cast<int>(frameBuffer_.size() - buffered_);
}

void TApeCompressor::UnlockBuffer(int bytesAdded, bool process) {
    CheckRunning();
    if (bytesAdded < 0 || std::size_t(bytesAdded) > frameBuffer_.size() - buffered_)
        throw TApeError(ERROR_INVALID_FUNCTION_PARAMETER);
    // More audio than announced is refused whole; what came before stays.
    if (maxAudioBytes_ >= 0 && audioBytes_ + bytesAdded > maxAudioBytes_)
        throw TApeError(ERROR_APE_COMPRESS_TOO_MUCH_DATA);
    audioBytes_ += bytesAdded;
    buffered_ += std::size_t(bytesAdded);
    if (process && buffered_ == frameBuffer_.size()) EncodeBufferedFrame();
}

void TApeCompressor::AddData(const uint8_t* data, int bytes) {
    CheckRunning();
    if (bytes < 0 || (bytes > 0 && data == nullptr)) throw TApeError(ERROR_INVALID_FUNCTION_PARAMETER);
    while (bytes > 0) {
        int available = 0;
        uint8_t* target = LockBuffer(available);
        const int count = std::min(available, bytes);
        std::memcpy(target, data, std::size_t(count));
        UnlockBuffer(count, true);
        data += count;
        bytes -= count;
    }
}

void TApeCompressor::EncodeBufferedFrame() {
    // A trailing part of a block cannot be coded; it is left out.
    const uint32_t blocks = static_cast<uint32_t>(buffered_ / blockAlign_);
    buffered_ = 0;
    if (blocks == 0) return;
    frameBytes_.clear();
    encoder_->Encode(frameBuffer_.data(), blocks, frameBytes_);
    writer_->AddFrame(frameBytes_, blocks);
}

void TApeCompressor::Finish(const uint8_t* terminatingData, int terminatingBytes) {
    CheckRunning();
    if (terminatingBytes < 0 || (terminatingBytes > 0 && terminatingData == nullptr))
        throw TApeError(ERROR_INVALID_FUNCTION_PARAMETER);
    EncodeBufferedFrame();
    writer_->Finish(terminatingData, std::size_t(terminatingBytes));
    writer_.reset();
    encoder_.reset();
}

void TApeCompressor::Kill() {
    writer_.reset();
    encoder_.reset();
}

}  // namespace ape
