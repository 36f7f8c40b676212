#include "readers/OpusIn.h"

#include <opus/opusfile.h>

#include <algorithm>
#include <climits>

#include "libraries/OnDemandLibrary.h"

namespace {

#define LORVANE_OPUSFILE_ENTRY_POINTS(X) \
    X(op_open_file) X(op_free) X(op_channel_count) X(op_pcm_total) X(op_pcm_seek) X(op_read)

struct TOpusFileApi {
    LORVANE_OPUSFILE_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

LORVANE_DEFINE_RESOLVER(ResolveOpusFile, TOpusFileApi, LORVANE_OPUSFILE_ENTRY_POINTS)

// libopusfile, loaded when the first Opus file is opened.
TOnDemandLibrary<TOpusFileApi>& OpusFileLibrary() {
    static TOnDemandLibrary<TOpusFileApi> library("libopusfile.so.0", ResolveOpusFile);
    return library;
}

// Only called once a file is open, which the library's absence prevents.
const TOpusFileApi& OpusFile() { return *OpusFileLibrary().Entries(); }

}  // namespace

void TOpusIn::TFileDeleter::operator()(OggOpusFile* file) const noexcept { OpusFile().op_free(file); }

TOpusIn::TOpusIn() = default;

TOpusIn::~TOpusIn() {
    DetachFromHolders();
    CloseFile();
}

void TOpusIn::OpenFile() {
    if (!OpusFileLibrary().Entries()) Fail(OpusFileLibrary().NotLoadedMessage());
    int error = 0;
    opus_.reset(OpusFile().op_open_file(FileName.c_str(), &error));
    if (!opus_) Fail(error == OP_EFAULT ? "the file cannot be opened" : "not an Ogg Opus file");
    const int channels = OpusFile().op_channel_count(opus_.get(), -1);
    const ogg_int64_t total = OpusFile().op_pcm_total(opus_.get(), -1);
    if (channels < 1 || channels > 8) Fail("the Opus stream's format is not supported");
    if (total < 0) Fail("the Opus file does not state its length");
    FormatChannels = channels;
    FormatRate = 48000;
    TotalSamples = static_cast<int32_t>(std::min<ogg_int64_t>(total, INT32_MAX));
}

void TOpusIn::CloseFile() noexcept { opus_.reset(); }

void TOpusIn::SeekTo(int32_t sample) {
    if (OpusFile().op_pcm_seek(opus_.get(), sample) != 0) Fail("seeking failed");
}

int32_t TOpusIn::DecodePiece(std::vector<int16_t>& samples) {
    // 120 ms at 48 kHz is the longest packet opusfile may return at once.
    samples.resize(5760 * std::size_t(FormatChannels));
    const int frames = OpusFile().op_read(opus_.get(), samples.data(), static_cast<int>(samples.size()), nullptr);
    if (frames < 0) Fail("damaged Opus data");
    return frames;
}
