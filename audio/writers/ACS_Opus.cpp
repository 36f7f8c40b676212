#include "writers/ACS_Opus.h"

#include <opus/opusenc.h>

#include <string>

#include "libraries/OnDemandLibrary.h"
#include "pipeline/EACSException.h"

namespace {

#define LORVANE_OPUSENC_ENTRY_POINTS(X)                                                               \
    X(ope_comments_create) X(ope_comments_destroy) X(ope_encoder_create_callbacks) X(ope_encoder_ctl) \
    X(ope_encoder_destroy) X(ope_encoder_drain) X(ope_encoder_flush_header) X(ope_encoder_write) X(ope_strerror)

struct TOpusEncApi {
    LORVANE_OPUSENC_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

LORVANE_DEFINE_RESOLVER(ResolveOpusEnc, TOpusEncApi, LORVANE_OPUSENC_ENTRY_POINTS)

// libopusenc (and libopus under it), loaded when the first Opus writer is
// made: only a rip or conversion to Opus needs it.
TOnDemandLibrary<TOpusEncApi>& OpusEncLibrary() {
    static TOnDemandLibrary<TOpusEncApi> library("libopusenc.so.0", ResolveOpusEnc);
    return library;
}

// Only called once a writer exists, which the library's absence prevents.
const TOpusEncApi& OpusEnc() { return *OpusEncLibrary().Entries(); }

}  // namespace

void TOpusOut::TEncoderDeleter::operator()(OggOpusEnc* encoder) const noexcept { OpusEnc().ope_encoder_destroy(encoder); }

void TOpusOut::TCommentsDeleter::operator()(OggOpusComments* comments) const noexcept {
    OpusEnc().ope_comments_destroy(comments);
}

TOpusOut::TOpusOut() {
    if (!OpusEncLibrary().Entries()) throw EACSException(OpusEncLibrary().NotLoadedMessage());
}

TOpusOut::~TOpusOut() {
    ShutdownWorker();
    ReleaseEncoder();
}

void TOpusOut::SetBitrateKbps(int32_t kbps) {
    if (kbps < 6 || kbps > 510) throw EACSException("The Opus bit rate must be 6 to 510 kbit/s, not " + std::to_string(kbps) + ".");
    bitrateKbps_ = kbps;
}

int TOpusOut::WritePages(void* self, const unsigned char* data, int32_t bytes) {
    auto& writer = *static_cast<TOpusOut*>(self);
    if (writer.writeFailure_) return 1;
    try {
        writer.Stream->Write(data, static_cast<std::size_t>(bytes));
        return 0;
    } catch (...) {
        // Thrown again by Check once libopusenc has returned.
        writer.writeFailure_ = std::current_exception();
        return 1;
    }
}

// The stream is closed by the base writer, after FinishEncoder.
int TOpusOut::CloseStream(void*) { return 0; }

void TOpusOut::Check(int result, const char* what) {
    if (writeFailure_) std::rethrow_exception(writeFailure_);
    if (result != OPE_OK) throw EACSException(std::string(what) + ": " + OpusEnc().ope_strerror(result));
}

void TOpusOut::StartEncoder() {
    TACSInput& input = *Input();
    channels_ = input.Channels();
    if (channels_ < 1 || channels_ > 2 || input.BitsPerSample() != 16)
        throw EACSException("The Opus writer takes 16-bit mono or stereo, not " + std::to_string(input.BitsPerSample()) +
                            "-bit " + std::to_string(channels_) + "-channel audio.");
    writeFailure_ = nullptr;
    comments_.reset(OpusEnc().ope_comments_create());
    if (!comments_) throw EACSException("Failed to initialize the Opus encoder.");
    const OpusEncCallbacks callbacks{WritePages, CloseStream};
    int error = OPE_OK;
    // Mapping family 0: one stream, mono or stereo.
    encoder_.reset(OpusEnc().ope_encoder_create_callbacks(&callbacks, this, comments_.get(), input.SampleRate(), channels_, 0, &error));
    if (!encoder_) Check(error == OPE_OK ? OPE_INTERNAL_ERROR : error, "Failed to initialize the Opus encoder");
    Check(OpusEnc().ope_encoder_ctl(encoder_.get(), OPE_SET_SERIALNO(Serial)), "Cannot set the Ogg serial number");
    Check(OpusEnc().ope_encoder_ctl(encoder_.get(), OPUS_SET_BITRATE(bitrateKbps_ * 1000)), "Cannot set the Opus bit rate");
    Check(OpusEnc().ope_encoder_flush_header(encoder_.get()), "Cannot write the Opus header");
}

void TOpusOut::EncodeChunk(int32_t bytes) {
    const int frames = bytes / (2 * channels_);
    Check(OpusEnc().ope_encoder_write(encoder_.get(), pcm_.data(), frames), "Opus encoding failed");
}

void TOpusOut::EndOfInput() { Check(OpusEnc().ope_encoder_drain(encoder_.get()), "Opus encoding failed"); }

// Pages still inside the encoder (after a stop) are not written.
void TOpusOut::FinishEncoder() {}

void TOpusOut::ReleaseEncoder() noexcept {
    encoder_.reset();
    comments_.reset();
}
