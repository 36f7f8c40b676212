#include "readers/VorbisIn.h"

#include <algorithm>
#include <climits>
#include <cstdio>

// vorbisfile's I/O callbacks over the reader's own file; `source` is the TVorbisIn.
struct TVorbisCallbacks {
    static TFileStream& File(void* source) { return *static_cast<TVorbisIn*>(source)->file_; }

    static size_t Read(void* buffer, size_t size, size_t count, void* source) {
        try {
            return size == 0 ? 0 : File(source).Read(buffer, size * count) / size;
        } catch (const std::exception&) {
            errno = EIO;
            return 0;
        }
    }
    static int Seek(void* source, ogg_int64_t offset, int whence) {
        try {
            TFileStream& file = File(source);
            const int64_t base = whence == SEEK_CUR ? file.Position() : whence == SEEK_END ? file.Size() : 0;
            file.Seek(base + offset);
            return 0;
        } catch (const std::exception&) {
            return -1;
        }
    }
    static long Tell(void* source) { return static_cast<long>(File(source).Position()); }
};

TVorbisIn::TVorbisIn() = default;

TVorbisIn::~TVorbisIn() {
    DetachFromHolders();
    CloseFile();
}

void TVorbisIn::OpenFile() {
    LoadVorbisFileLibrary();
    if (!VorbisFileLoaded()) Fail(VorbisFileBinding().NotLoadedMessage());
    const TVorbisFileApi& api = VorbisFile();
    file_ = std::make_unique<TFileStream>(FileName, TFileStream::Mode::Read);
    auto vorbis = std::make_unique<OggVorbis_File>();
    const ov_callbacks callbacks{TVorbisCallbacks::Read, TVorbisCallbacks::Seek, nullptr, TVorbisCallbacks::Tell};
    if (api.ov_open_callbacks(this, vorbis.get(), nullptr, 0, callbacks) != 0) Fail("not an Ogg Vorbis file");
    vorbis_ = std::move(vorbis);
    const vorbis_info* info = api.ov_info(vorbis_.get(), -1);
    const ogg_int64_t total = api.ov_pcm_total(vorbis_.get(), -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate <= 0 || info->rate > INT32_MAX)
        Fail("the Ogg Vorbis stream's format is not supported");
    if (total < 0) Fail("the Ogg Vorbis file does not state its length");
    FormatChannels = info->channels;
    FormatRate = static_cast<int32_t>(info->rate);
    TotalSamples = static_cast<int32_t>(std::min<ogg_int64_t>(total, INT32_MAX));
}

void TVorbisIn::CloseFile() noexcept {
    if (vorbis_) VorbisFile().ov_clear(vorbis_.get());
    vorbis_.reset();
    file_.reset();
}

void TVorbisIn::SeekTo(int32_t sample) {
    if (VorbisFile().ov_pcm_seek(vorbis_.get(), sample) != 0) Fail("seeking failed");
}

int32_t TVorbisIn::DecodePiece(std::vector<int16_t>& samples) {
    samples.resize(4096 * std::size_t(FormatChannels));
    int section = 0;
    // 16-bit signed little-endian samples; ov_read ends at a packet's end.
    const long bytes = VorbisFile().ov_read(vorbis_.get(), reinterpret_cast<char*>(samples.data()),
                                            int(samples.size() * 2), 0, 2, 1, &section);
    if (bytes < 0) Fail("damaged Ogg Vorbis data");
    return static_cast<int32_t>(bytes / (2 * FormatChannels));
}
