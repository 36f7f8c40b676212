#include "writers/ACS_LAME.h"

#include <atomic>
#include <exception>

#include "writers/lame.h"

namespace {

struct TMP3BitRateInfo {
    std::string_view name;
    int32_t kbps;
};

// Indexed by the ordinal of TMP3BitRate.
constexpr std::array<TMP3BitRateInfo, 18> kMP3BitRates{{
    {"br8", 8},     {"br16", 16},   {"br24", 24},   {"br32", 32},   {"br40", 40},   {"br48", 48},
    {"br56", 56},   {"br64", 64},   {"br80", 80},   {"br96", 96},   {"br112", 112}, {"br128", 128},
    {"br144", 144}, {"br160", 160}, {"br192", 192}, {"br224", 224}, {"br256", 256}, {"br320", 320},
}};

// MP3 writers alive: the last one to go unloads LAME, so that no writer is
// left with a freed library. Changed only where components are made and freed.
std::atomic<int> liveWriters{0};

const TMP3BitRateInfo& InfoOf(TMP3BitRate rate) { return kMP3BitRates.at(static_cast<std::size_t>(rate)); }

}  // namespace

int32_t MP3BitRateKbps(TMP3BitRate rate) { return InfoOf(rate).kbps; }

std::string_view MP3BitRateName(TMP3BitRate rate) { return InfoOf(rate).name; }

std::optional<TMP3BitRate> MP3BitRateFromName(std::string_view name) {
    for (std::size_t i = 0; i < kMP3BitRates.size(); ++i)
        if (kMP3BitRates[i].name == name) return static_cast<TMP3BitRate>(i);
    return std::nullopt;
}

void TMP3Out::EncoderCloser::operator()(lame_global_struct* flags) const noexcept {
    Lame().lame_close(flags);
}

TMP3Out::TMP3Out() {
    LoadLameLibrary();
    if (!LameLoaded()) throw EACSException(LameBinding().NotLoadedMessage());
    ++liveWriters;
}

TMP3Out::~TMP3Out() {
    ShutdownWorker();
    ReleaseEncoder();
    if (--liveWriters == 0) UnloadLameLibrary();
}

void TMP3Out::StartEncoder() {
    encoder_.reset(Lame().lame_init());
    if (!encoder_) throw EACSException("Failed to initialize MP3 encoder.");
    TACSInput& input = *Input();
    const int32_t size = input.Size();
    if (size >= 1) {
        const int32_t frameBytes = (input.BitsPerSample() / 8) * input.Channels();
        if (frameBytes > 0) Lame().lame_set_num_samples(encoder_.get(), static_cast<unsigned long>(size / frameBytes));
    }
    Lame().lame_set_in_samplerate(encoder_.get(), input.SampleRate());
    // Always two channels: a mono input is encoded as two identical channels.
    Lame().lame_set_num_channels(encoder_.get(), 2);
    Lame().lame_set_brate(encoder_.get(), MP3BitRateKbps(bitRate_));
    // A refused set-up shows as a negative result of the first encode call.
    Lame().lame_init_params(encoder_.get());
    encoded_ = std::make_unique<unsigned char[]>(kEncodedBufferSize);
}

void TMP3Out::EncodeChunk(int32_t bytes) {
    // LAME takes native shorts; the PCM is little-endian, as is every target.
    short* samples = pcm_.data();
    int result;
    if (Input()->Channels() == 2) {
        result = Lame().lame_encode_buffer_interleaved(encoder_.get(), samples, bytes / 4, encoded_.get(),
                                                       kEncodedBufferSize);
    } else {
        result = Lame().lame_encode_buffer(encoder_.get(), samples, samples, bytes / 2, encoded_.get(),
                                           kEncodedBufferSize);
    }
    WriteEncoded(result);
}

void TMP3Out::WriteEncoded(int result) {
    if (result < 0)
        throw EACSException("Failed to encode data (LAME error " + std::to_string(result) + ").");
    Stream->Write(encoded_.get(), static_cast<std::size_t>(result));
}

void TMP3Out::FinishEncoder() {
    lame_global_struct* flags = encoder_.get();
    Lame().id3tag_init(flags);
    Lame().id3tag_set_title(flags, Id3TagTitle.c_str());
    Lame().id3tag_set_artist(flags, Id3TagArtist.c_str());
    Lame().id3tag_set_album(flags, Id3TagAlbum.c_str());
    Lame().id3tag_set_year(flags, Id3TagYear.c_str());
    Lame().id3tag_set_track(flags, Id3TagTrack.c_str());
    Lame().id3tag_set_comment(flags, Id3TagComment.c_str());
    const int flushed = Lame().lame_encode_flush(flags, encoded_.get(), kEncodedBufferSize);
    if (flushed > 0) Stream->Write(encoded_.get(), static_cast<std::size_t>(flushed));
}

void TMP3Out::ReleaseEncoder() noexcept {
    encoder_.reset();
    encoded_.reset();
}
