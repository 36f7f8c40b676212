#include "writers/ACS_FLAC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "writers/FLAC.h"

struct TFLACCallbacks {
    static FLAC__StreamEncoderWriteStatus Write(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                size_t bytes, uint32_t, uint32_t, void* client) {
        auto& writer = *static_cast<TFLACOut*>(client);
        try {
            if (!writer.Stream) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
            writer.Stream->Write(buffer, bytes);
            return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
        } catch (...) {
            writer.callbackFailure_ = std::current_exception();
            return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        }
    }

    static FLAC__StreamEncoderSeekStatus Seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* client) {
        auto& writer = *static_cast<TFLACOut*>(client);
        try {
            if (!writer.Stream) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
            writer.Stream->Seek(static_cast<int64_t>(offset));
            return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
        } catch (...) {
            writer.callbackFailure_ = std::current_exception();
            return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
        }
    }

    static FLAC__StreamEncoderTellStatus Tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* client) {
        auto& writer = *static_cast<TFLACOut*>(client);
        try {
            if (!writer.Stream) return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
            *offset = static_cast<FLAC__uint64>(writer.Stream->Position());
            return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
        } catch (...) {
            writer.callbackFailure_ = std::current_exception();
            return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
        }
    }
};

struct TFLACEncoder {
    explicit TFLACEncoder(FLAC__StreamEncoder* encoder) : handle(encoder) {}
    TFLACEncoder(const TFLACEncoder&) = delete;
    TFLACEncoder& operator=(const TFLACEncoder&) = delete;
    ~TFLACEncoder() { FLAC().FLAC__stream_encoder_delete(handle); }

    FLAC__StreamEncoder* const handle;
};

TFLACOut::TFLACOut() {
    if (!FLACLoaded()) throw EACSException(FLACBinding().NotLoadedMessage());
}

TFLACOut::~TFLACOut() {
    ShutdownWorker();
    ReleaseEncoder();
}

void TFLACOut::SetEnableLooseMidSideStereo(bool value) noexcept {
    if (value) EnableMidSideStereo = true;
    looseMidSide_ = value;
}

void TFLACOut::SetBestModelSearch(bool value) noexcept {
    if (value) {
        EnableMidSideStereo = true;
        looseMidSide_ = false;
    }
    bestModelSearch_ = value;
}

void TFLACOut::StartEncoder() {
    callbackFailure_ = nullptr;
    FLAC__StreamEncoder* encoder = FLAC().FLAC__stream_encoder_new();
    if (!encoder) throw EACSException("Failed to initialize FLAC encoder.");
    encoder_ = std::make_unique<TFLACEncoder>(encoder);
    ConfigureEncoder();
    InitializeEncoder();
    const int32_t blockBytes = (Input()->BitsPerSample() / 8) * BlockSize * Input()->Channels();
    block_.assign(static_cast<std::size_t>(std::max(blockBytes, 0)), 0);
}

// Every block but the last is a whole one.
TACSFileOut::TChunkBuffer TFLACOut::ChunkBuffer() {
    return {block_.data(), static_cast<int32_t>(block_.size()), TChunkRead::WholeBlock};
}

void TFLACOut::ConfigureEncoder() {
    FLAC__StreamEncoder* encoder = encoder_->handle;
    const TFLACApi& api = FLAC();
    TACSInput& input = *Input();
    const int32_t bits = input.BitsPerSample();
    const int32_t channels = input.Channels();
    api.FLAC__stream_encoder_set_verify(encoder, Verify);
    api.FLAC__stream_encoder_set_channels(encoder, static_cast<uint32_t>(channels));
    api.FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<uint32_t>(bits));
    api.FLAC__stream_encoder_set_sample_rate(encoder, static_cast<uint32_t>(input.SampleRate()));
    if (channels == 2) {
        api.FLAC__stream_encoder_set_do_mid_side_stereo(encoder, EnableMidSideStereo);
        api.FLAC__stream_encoder_set_loose_mid_side_stereo(encoder, looseMidSide_);
    }
    api.FLAC__stream_encoder_set_blocksize(encoder, BlockSize);
    api.FLAC__stream_encoder_set_max_lpc_order(encoder, MaxLPCOrder);
    // Sample bits plus coefficient precision must fit the encoder's 32-bit
    // arithmetic; the clamped value is kept for later runs.
    if (bits + QLPCoeffPrecision > 31) QLPCoeffPrecision = static_cast<uint16_t>(std::max(31 - bits, 0));
    api.FLAC__stream_encoder_set_qlp_coeff_precision(encoder, QLPCoeffPrecision);
    api.FLAC__stream_encoder_set_do_qlp_coeff_prec_search(encoder, QLPCoeffPrecisionSearch);
    api.FLAC__stream_encoder_set_min_residual_partition_order(encoder, MinResidualPartitionOrder);
    api.FLAC__stream_encoder_set_max_residual_partition_order(encoder, MaxResidualPartitionOrder);
    api.FLAC__stream_encoder_set_do_exhaustive_model_search(encoder, bestModelSearch_);
    const int32_t size = input.Size();
    if (size > 0 && bits >= 8 && channels > 0) {
        // Rounded half to even, the default floating-point rounding.
        const double frames = static_cast<double>(size) / (bits / 8) / channels;
        api.FLAC__stream_encoder_set_total_samples_estimate(encoder, static_cast<FLAC__uint64>(std::nearbyint(frames)));
    }
}

// The callbacks may run inside the init call: the file and the client are
// in place before it.
void TFLACOut::InitializeEncoder() {
    const FLAC__StreamEncoderInitStatus status = FLAC().FLAC__stream_encoder_init_stream(
        encoder_->handle, TFLACCallbacks::Write, TFLACCallbacks::Seek, TFLACCallbacks::Tell, nullptr, this);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) ThrowEncoderFailure("Failed to initialize FLAC encoder.");
}

void TFLACOut::EncodeChunk(int32_t bytes) {
    TACSInput& input = *Input();
    const int32_t bits = input.BitsPerSample();
    WidenSamples(bytes, bits);
    const auto samples = static_cast<uint32_t>(static_cast<int64_t>(bytes) * 8 / bits);
    if (!FLAC().FLAC__stream_encoder_process_interleaved(encoder_->handle, widened_.data(),
                                                        samples / static_cast<uint32_t>(input.Channels())))
        ThrowEncoderFailure("Failed to encode data.");
}

// Little-endian PCM to 32-bit samples: 16, 24 and 32 bits are signed, 8 bits
// unsigned (as in WAV files) and moved to the signed range FLAC holds.
void TFLACOut::WidenSamples(int32_t bytes, int32_t bitsPerSample) {
    const int32_t width = std::clamp(bitsPerSample / 8, 1, 4);
    const auto count = static_cast<std::size_t>(bytes / width);
    widened_.resize(count);
    const unsigned char* in = block_.data();
    int32_t* out = widened_.data();
    switch (width) {
        case 1:
            for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<int32_t>(in[i]) - 128;
            break;
        case 2:
            for (std::size_t i = 0; i < count; ++i, in += 2) out[i] = static_cast<int16_t>(in[0] | in[1] << 8);
            break;
        case 3:
            // Shift the sign bit into place, then back with sign extension.
            for (std::size_t i = 0; i < count; ++i, in += 3)
                out[i] = static_cast<int32_t>(static_cast<uint32_t>(in[0] << 8 | in[1] << 16 | in[2] << 24)) >> 8;
            break;
        default:
            for (std::size_t i = 0; i < count; ++i, in += 4)
                out[i] = static_cast<int32_t>(in[0] | in[1] << 8 | in[2] << 16 | static_cast<uint32_t>(in[3]) << 24);
            break;
    }
}

// A failure of the file inside a callback is the cause worth reporting: it
// carries the file's name and the system's error text.
void TFLACOut::ThrowEncoderFailure(const char* message) {
    if (callbackFailure_) std::rethrow_exception(std::exchange(callbackFailure_, nullptr));
    throw EACSException(message);
}

// Encodes what the library still holds and rewrites the stream header.
void TFLACOut::FinishEncoder() {
    if (!FLAC().FLAC__stream_encoder_finish(encoder_->handle)) ThrowEncoderFailure("Failed to encode data.");
}

// The encoder goes first: deleting an unfinished one may still call back.
void TFLACOut::ReleaseEncoder() noexcept {
    encoder_.reset();
    block_ = {};
    widened_ = {};
    callbackFailure_ = nullptr;
}
