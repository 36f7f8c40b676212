#include "writers/ACS_Vorbis.h"

#include <algorithm>
#include <cctype>

#include "writers/Codec.h"
#include "writers/VorbisEnc.h"
#include "writers/VorbisFile.h"
#include "writers/ogg.h"

namespace {

struct TVorbisBitRateInfo {
    std::string_view name;
    int32_t bitsPerSecond;
};

// Indexed by the ordinal of TVorbisBitRate.
constexpr std::array<TVorbisBitRateInfo, 16> kVorbisBitRates{{
    {"brAutoSelect", -1}, {"br45", 45000},   {"br48", 48000},   {"br56", 56000},
    {"br64", 64000},      {"br80", 80000},   {"br96", 96000},   {"br112", 112000},
    {"br128", 128000},    {"br144", 144000}, {"br160", 160000}, {"br192", 192000},
    {"br224", 224000},    {"br256", 256000}, {"br320", 320000}, {"br499", 499000},
}};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// A comment line is "NAME=value"; a line without '=' has an empty name.
std::string_view NameOf(std::string_view line) {
    const auto equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view{} : line.substr(0, equals);
}

// The value of the first line named `name` (names compare without regard to
// case, as Vorbis comment field names do); empty when no line has it.
std::string_view ValueOf(const std::vector<std::string>& lines, std::string_view name) {
    for (const std::string& line : lines) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && EqualsIgnoringCase(std::string_view(line).substr(0, equals), name))
            return std::string_view(line).substr(equals + 1);
    }
    return {};
}

}  // namespace

int32_t VorbisBitRateValue(TVorbisBitRate rate) {
    const auto ordinal = static_cast<int32_t>(rate);
    if (ordinal < 1 || ordinal >= static_cast<int32_t>(kVorbisBitRates.size())) return -1;
    return kVorbisBitRates[static_cast<std::size_t>(ordinal)].bitsPerSecond;
}

std::string_view VorbisBitRateName(TVorbisBitRate rate) {
    return kVorbisBitRates.at(static_cast<std::size_t>(rate)).name;
}

std::optional<TVorbisBitRate> VorbisBitRateFromName(std::string_view name) {
    for (std::size_t i = 0; i < kVorbisBitRates.size(); ++i)
        if (kVorbisBitRates[i].name == name) return static_cast<TVorbisBitRate>(i);
    return std::nullopt;
}

// The libogg and libvorbis records of one file. Each is cleared by the
// library that initialised it, in the reverse order of set-up, and only if it
// was initialised.
struct TVorbisEncoder {
    TVorbisEncoder() = default;
    TVorbisEncoder(const TVorbisEncoder&) = delete;
    TVorbisEncoder& operator=(const TVorbisEncoder&) = delete;
    ~TVorbisEncoder() {
        if (streamReady) Ogg().ogg_stream_clear(&stream);
        if (blockReady) Vorbis().vorbis_block_clear(&block);
        if (dspReady) Vorbis().vorbis_dsp_clear(&dsp);
        if (commentReady) Vorbis().vorbis_comment_clear(&comment);
        if (infoReady) Vorbis().vorbis_info_clear(&info);
    }

    ogg_stream_state stream{};
    ogg_page page{};
    ogg_packet packet{};
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    bool infoReady = false, commentReady = false, dspReady = false, blockReady = false, streamReady = false;
};

TVorbisOut::TVorbisOut() {
    if (!OggLoaded()) throw EACSException(OggBinding().NotLoadedMessage());
    if (!VorbisLoaded()) throw EACSException(VorbisBinding().NotLoadedMessage());
    if (!VorbisFileLoaded()) throw EACSException(VorbisFileBinding().NotLoadedMessage());
    if (!VorbisEncLoaded()) throw EACSException(VorbisEncBinding().NotLoadedMessage());
}

TVorbisOut::~TVorbisOut() {
    ShutdownWorker();
    ReleaseEncoder();
}

void TVorbisOut::SetDesiredNominalBitrate(TVorbisBitRate rate) noexcept {
    nominal_ = rate;
    if (nominal_ < minimum_) minimum_ = nominal_;
    if (maximum_ < nominal_) maximum_ = nominal_;
    if (nominal_ == TVorbisBitRate::brAutoSelect) maximum_ = TVorbisBitRate::brAutoSelect;
}

void TVorbisOut::SetDesiredMaximumBitrate(TVorbisBitRate rate) noexcept {
    if (nominal_ != TVorbisBitRate::brAutoSelect && (rate == TVorbisBitRate::brAutoSelect || rate >= nominal_))
        maximum_ = rate;
}

void TVorbisOut::SetMinimumBitrate(TVorbisBitRate rate) noexcept {
    if (rate <= nominal_) minimum_ = rate;
}

void TVorbisOut::StartEncoder() {
    if (FileMode() == foAppend) Stream->Seek(Stream->Size());
    endOfStream_ = false;
    SetUpEncoder();
    WriteHeaders();
}

void TVorbisOut::SetUpEncoder() {
    encoder_ = std::make_unique<TVorbisEncoder>();
    TVorbisEncoder& e = *encoder_;
    TACSInput& input = *Input();
    Vorbis().vorbis_info_init(&e.info);
    e.infoReady = true;
    int result;
    if (nominal_ != TVorbisBitRate::brAutoSelect) {
        const long nominal = VorbisBitRateValue(nominal_);
        const long maximum = std::max<long>(VorbisBitRateValue(maximum_), nominal);
        long minimum = VorbisBitRateValue(minimum_);
        if (minimum < 0) minimum = nominal;
        result = VorbisEnc().vorbis_encode_init(&e.info, input.Channels(), input.SampleRate(), maximum, nominal,
                                                minimum);
    } else {
        result = VorbisEnc().vorbis_encode_init_vbr(&e.info, input.Channels(), input.SampleRate(), Compression);
    }
    // A refused set-up (a bit rate the encoder has no mode for at this rate
    // and channel count) leaves the info record unusable for analysis.
    if (result != 0) throw EACSException("Failed to initialize Vorbis encoder.");
    AddComments();
    if (Vorbis().vorbis_analysis_init(&e.dsp, &e.info) != 0) throw EACSException("Failed to initialize Vorbis encoder.");
    e.dspReady = true;
    Vorbis().vorbis_block_init(&e.dsp, &e.block);
    e.blockReady = true;
    Ogg().ogg_stream_init(&e.stream, Serial);
    e.streamReady = true;
}

void TVorbisOut::AddComments() {
    TVorbisEncoder& e = *encoder_;
    Vorbis().vorbis_comment_init(&e.comment);
    e.commentReady = true;
    for (const std::string& line : comments_) {
        const std::string tag(NameOf(line));
        const std::string contents(ValueOf(comments_, tag));
        Vorbis().vorbis_comment_add_tag(&e.comment, tag.c_str(), contents.c_str());
    }
}

// The identification, comment and codebook packets go onto pages of their
// own, so that the audio begins on a new page.
void TVorbisOut::WriteHeaders() {
    TVorbisEncoder& e = *encoder_;
    ogg_packet identification{}, comment{}, codebooks{};
    Vorbis().vorbis_analysis_headerout(&e.dsp, &e.comment, &identification, &comment, &codebooks);
    Ogg().ogg_stream_packetin(&e.stream, &identification);
    Ogg().ogg_stream_packetin(&e.stream, &comment);
    Ogg().ogg_stream_packetin(&e.stream, &codebooks);
    while (Ogg().ogg_stream_flush(&e.stream, &e.page) != 0) WritePage();
}

void TVorbisOut::EncodeChunk(int32_t bytes) {
    SubmitSamples(bytes);
    WritePendingPages();
}

void TVorbisOut::EndOfInput() {
    SubmitSamples(0);
    WritePendingPages();
}

// Hands one chunk to the encoder as float channels; no bytes tell it that the
// stream ends. Any input that is not stereo is taken as one channel of
// consecutive samples.
void TVorbisOut::SubmitSamples(int32_t bytes) {
    vorbis_dsp_state* dsp = &encoder_->dsp;
    if (bytes == 0) {
        Vorbis().vorbis_analysis_wrote(dsp, 0);
        return;
    }
    const int16_t* samples = pcm_.data();
    constexpr float kScale = 1.0f / 32768.0f;
    if (Input()->Channels() == 2) {
        float** buffer = Vorbis().vorbis_analysis_buffer(dsp, kPCMBufferSize / 4);
        const int32_t frames = bytes / 4;
        for (int32_t i = 0; i < frames; ++i) {
            buffer[0][i] = samples[2 * i] * kScale;
            buffer[1][i] = samples[2 * i + 1] * kScale;
        }
        Vorbis().vorbis_analysis_wrote(dsp, frames);
        return;
    }
    float** buffer = Vorbis().vorbis_analysis_buffer(dsp, kPCMBufferSize / 2);
    const int32_t count = bytes / 2;
    for (int32_t i = 0; i < count; ++i) buffer[0][i] = samples[i] * kScale;
    // Channels beyond the first would otherwise hold whatever the buffer held.
    for (int channel = 1; channel < encoder_->info.channels; ++channel) std::fill_n(buffer[channel], count, 0.0f);
    Vorbis().vorbis_analysis_wrote(dsp, count);
}

// Writes every page the encoder completes, up to the end-of-stream page.
void TVorbisOut::WritePendingPages() {
    TVorbisEncoder& e = *encoder_;
    while (Vorbis().vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
        Vorbis().vorbis_analysis(&e.block, nullptr);
        Vorbis().vorbis_bitrate_addblock(&e.block);
        while (Vorbis().vorbis_bitrate_flushpacket(&e.dsp, &e.packet) == 1) {
            Ogg().ogg_stream_packetin(&e.stream, &e.packet);
            while (!endOfStream_ && Ogg().ogg_stream_pageout(&e.stream, &e.page) != 0) {
                WritePage();
                if (Ogg().ogg_page_eos(&e.page) != 0) endOfStream_ = true;
            }
        }
    }
}

void TVorbisOut::WritePage() {
    const ogg_page& page = encoder_->page;
    Stream->Write(page.header, static_cast<std::size_t>(page.header_len));
    Stream->Write(page.body, static_cast<std::size_t>(page.body_len));
}

// Pages still inside the libraries (after a stop) are not written: the file
// ends with the last complete page. The comments served this file only.
void TVorbisOut::FinishEncoder() { comments_.clear(); }

void TVorbisOut::ReleaseEncoder() noexcept { encoder_.reset(); }
