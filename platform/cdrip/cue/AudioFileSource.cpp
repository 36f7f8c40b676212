// WAV and FLAC files behind a disc image. Both must hold CD audio (16-bit
// stereo at 44100 Hz); a last partial frame is completed with silence, as the
// disc would hold it.
#include <FLAC/stream_decoder.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ImageSource.h"
#include "MACDllApi.h"
#include "UniqueFd.h"

namespace cue {
namespace {

const char kNotCdAudio[] = "\" is not CD audio (16-bit stereo at 44100 Hz).";

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int64_t FramesFor(int64_t samples) { return (samples + kSamplesPerFrame - 1) / kSamplesPerFrame; }

class TWaveSource : public TImageSource {
public:
    explicit TWaveSource(const std::string& path) : fd_(TUniqueFd::OpenForReading(path)) { FindChunks(path); }

    int64_t Frames() const override { return FramesFor(static_cast<int64_t>(dataBytes_ / 4)); }

    bool Read(int64_t first, int32_t count, uint8_t* out) override {
        if (first < 0 || count < 0 || first + count > Frames()) return false;
        const int64_t begin = first * kFrameBytes;
        const std::size_t wanted = static_cast<std::size_t>(count) * kFrameBytes;
        const std::size_t held =
            static_cast<std::size_t>(std::clamp<int64_t>(static_cast<int64_t>(dataBytes_) - begin, 0, wanted));
        std::memset(out + held, 0, wanted - held);
        return fd_.ReadAt(out, held, dataOffset_ + begin);
    }

private:
    // RIFF, then chunks of a four-letter id and a 32-bit size, padded to even
    // sizes: "fmt " (format tag, channels, rate, ..., bits) and "data".
    void FindChunks(const std::string& path) {
        uint8_t header[12];
        if (!fd_.ReadAt(header, 12, 0) || std::memcmp(header, "RIFF", 4) != 0 ||
            std::memcmp(header + 8, "WAVE", 4) != 0) {
            throw ImageFileError("\"" + path + "\" is not a WAV file.");
        }
        bool formatSeen = false;
        for (int64_t offset = 12;;) {
            uint8_t chunk[8];
            if (!fd_.ReadAt(chunk, 8, offset)) throw ImageFileError("\"" + path + "\" has no audio data.");
            const uint32_t size = Le32(chunk + 4);
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                uint8_t format[16];
                if (size < 16 || !fd_.ReadAt(format, 16, offset + 8)) {
                    throw ImageFileError("\"" + path + "\" has a damaged format chunk.");
                }
                const uint16_t tag = Le16(format);
                const bool pcm = tag == 1 || tag == 0xFFFE;
                if (!pcm || Le16(format + 2) != 2 || Le32(format + 4) != 44100 || Le16(format + 14) != 16) {
                    throw ImageFileError("\"" + path + kNotCdAudio);
                }
                formatSeen = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (!formatSeen) throw ImageFileError("\"" + path + "\" has audio data before its format.");
                dataOffset_ = offset + 8;
                dataBytes_ = size;
                // A size larger than the file (a WAV whose writer never came
                // back to fix it) counts to the end of the file.
                struct stat status {};
                if (::fstat(fd_.Get(), &status) == 0 && dataOffset_ + static_cast<int64_t>(size) > status.st_size) {
                    dataBytes_ = static_cast<uint32_t>(std::max<int64_t>(status.st_size - dataOffset_, 0));
                }
                return;
            }
            offset += 8 + size + (size & 1);
        }
    }

    TUniqueFd fd_;
    int64_t dataOffset_ = 0;
    uint32_t dataBytes_ = 0;
};

class TFlacSource : public TImageSource {
public:
    explicit TFlacSource(const std::string& path) : decoder_(FLAC__stream_decoder_new()) {
        if (!decoder_) throw ImageFileError("Out of memory opening \"" + path + "\".");
        FLAC__stream_decoder_set_md5_checking(decoder_.get(), false);  // we seek; the MD5 covers whole passes only
        if (FLAC__stream_decoder_init_file(decoder_.get(), path.c_str(), &TFlacSource::OnWrite, &TFlacSource::OnMetadata,
                                           &TFlacSource::OnError, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
            !FLAC__stream_decoder_process_until_end_of_metadata(decoder_.get()) || !streamInfoSeen_) {
            throw ImageFileError("\"" + path + "\" is not a FLAC file that can be read.");
        }
        if (channels_ != 2 || rate_ != 44100 || bits_ != 16) throw ImageFileError("\"" + path + kNotCdAudio);
        if (totalSamples_ == 0) throw ImageFileError("\"" + path + "\" does not say how long it is.");
    }

    int64_t Frames() const override { return FramesFor(totalSamples_); }

    bool Read(int64_t first, int32_t count, uint8_t* out) override {
        if (first < 0 || count < 0 || first + count > Frames()) return false;
        const int64_t start = first * kSamplesPerFrame;
        const int64_t wanted = static_cast<int64_t>(count) * kSamplesPerFrame;
        if (start != pendingStart_ && !SeekTo(start)) return false;
        while (static_cast<int64_t>(pending_.size() / 2) < wanted && pendingStart_ + Pending() < totalSamples_) {
            if (failed_ || !FLAC__stream_decoder_process_single(decoder_.get()) || failed_) return false;
            if (FLAC__stream_decoder_get_state(decoder_.get()) == FLAC__STREAM_DECODER_END_OF_STREAM) break;
        }
        const int64_t served = std::min<int64_t>(wanted, Pending());
        if (served < wanted && pendingStart_ + served < totalSamples_) return false;  // the stream ended early
        std::memset(out, 0, static_cast<std::size_t>(wanted) * 4);
        for (int64_t i = 0; i < served * 2; ++i) {
            const auto sample = static_cast<uint16_t>(pending_[static_cast<std::size_t>(i)]);
            out[2 * i] = static_cast<uint8_t>(sample);
            out[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
        }
        pending_.erase(pending_.begin(), pending_.begin() + served * 2);
        pendingStart_ += served;
        return true;
    }

private:
    struct DecoderDeleter {
        void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
    };

    int64_t Pending() const { return static_cast<int64_t>(pending_.size() / 2); }

    bool SeekTo(int64_t sample) {
        pending_.clear();
        pendingStart_ = sample;
        if (FLAC__stream_decoder_seek_absolute(decoder_.get(), static_cast<FLAC__uint64>(sample))) return !failed_;
        // A failed seek leaves the decoder needing a flush before further use.
        FLAC__stream_decoder_flush(decoder_.get());
        return false;
    }

    static FLAC__StreamDecoderWriteStatus OnWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                  const FLAC__int32* const buffer[], void* self) {
        auto* source = static_cast<TFlacSource*>(self);
        for (unsigned i = 0; i < frame->header.blocksize; ++i) {
            source->pending_.push_back(static_cast<int16_t>(buffer[0][i]));
            source->pending_.push_back(static_cast<int16_t>(buffer[1][i]));
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self) {
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
        auto* source = static_cast<TFlacSource*>(self);
        const auto& info = metadata->data.stream_info;
        source->channels_ = info.channels;
        source->rate_ = info.sample_rate;
        source->bits_ = info.bits_per_sample;
        source->totalSamples_ = static_cast<int64_t>(info.total_samples);
        source->streamInfoSeen_ = true;
    }

    static void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self) {
        static_cast<TFlacSource*>(self)->failed_ = true;
    }

    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder_;
    std::vector<int16_t> pending_;  // decoded interleaved samples from pendingStart_ on
    int64_t pendingStart_ = 0;
    int64_t totalSamples_ = 0;
    unsigned channels_ = 0, rate_ = 0, bits_ = 0;
    bool streamInfoSeen_ = false;
    bool failed_ = false;
};

// A Monkey's Audio file through our own decoder, which checks every frame's
// CRC as it decodes.
class TApeSource : public TImageSource {
public:
    explicit TApeSource(const std::string& path) {
        int error = 0;
        decoder_.reset(c_APEDecompress_Create(path.c_str(), &error));
        if (!decoder_) throw ImageFileError("\"" + path + "\" is not a Monkey's Audio file that can be read.");
        if (Info(APE_INFO_CHANNELS) != 2 || Info(APE_INFO_SAMPLE_RATE) != 44100 || Info(APE_INFO_BITS_PER_SAMPLE) != 16) {
            throw ImageFileError("\"" + path + kNotCdAudio);
        }
        totalBlocks_ = Info(APE_INFO_TOTAL_BLOCKS);
    }

    int64_t Frames() const override { return FramesFor(totalBlocks_); }

    bool Read(int64_t first, int32_t count, uint8_t* out) override {
        if (first < 0 || count < 0 || first + count > Frames()) return false;
        const int64_t start = first * kSamplesPerFrame;
        if (start != position_) {
            if (c_APEDecompress_Seek(decoder_.get(), start) != 0) return false;
            position_ = start;
        }
        const int64_t wanted = static_cast<int64_t>(count) * kSamplesPerFrame;
        const int64_t held = std::min(wanted, totalBlocks_ - start);
        std::memset(out, 0, static_cast<std::size_t>(wanted) * 4);
        for (int64_t done = 0; done < held;) {
            int got = 0;
            const int asked = static_cast<int>(std::min<int64_t>(held - done, 1 << 16));
            if (c_APEDecompress_GetData(decoder_.get(), reinterpret_cast<char*>(out + done * 4), asked, &got) != 0 ||
                got <= 0) {
                position_ = -1;  // the decoder's place is unknown now
                return false;
            }
            done += got;
            position_ += got;
        }
        return true;
    }

private:
    struct DecoderDeleter {
        void operator()(void* handle) const { c_APEDecompress_Destroy(handle); }
    };

    int64_t Info(int field) const { return c_APEDecompress_GetInfo(decoder_.get(), field); }

    std::unique_ptr<void, DecoderDeleter> decoder_;
    int64_t totalBlocks_ = 0;
    int64_t position_ = 0;  // the next block the decoder gives
};

}  // namespace

std::unique_ptr<TImageSource> OpenAudioFileSource(const std::string& path) {
    TUniqueFd fd = TUniqueFd::OpenForReading(path);
    uint8_t magic[4] = {};
    if (!fd.ReadAt(magic, 4, 0)) throw ImageFileError("\"" + path + "\" is empty.");
    if (std::memcmp(magic, "RIFF", 4) == 0) return std::make_unique<TWaveSource>(path);
    if (std::memcmp(magic, "fLaC", 4) == 0) return std::make_unique<TFlacSource>(path);
    if (std::memcmp(magic, "MAC ", 4) == 0) return std::make_unique<TApeSource>(path);
    throw ImageFileError("\"" + path + "\" is not a WAV, FLAC or Monkey's Audio file.");
}

}  // namespace cue
