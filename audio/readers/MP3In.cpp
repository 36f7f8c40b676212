#include "readers/MP3In.h"

#include <algorithm>
#include <climits>
#include <string>

#include "readers/mpg123.h"

void TMP3In::THandleDeleter::operator()(mpg123_handle_struct* handle) const noexcept {
    Mpg123().mpg123_close(handle);
    Mpg123().mpg123_delete(handle);
}

TMP3In::TMP3In() = default;

TMP3In::~TMP3In() { DetachFromHolders(); }

void TMP3In::FailWithLibraryError(const char* what) {
    Fail(std::string(what) + ": " + Mpg123().mpg123_strerror(handle_.get()));
}

void TMP3In::OpenFile() {
    LoadMpg123Library();
    if (!Mpg123Loaded()) Fail(Mpg123Binding().NotLoadedMessage());
    const TMpg123Api& api = Mpg123();
    int error = MPG123_OK;
    handle_.reset(api.mpg123_new(nullptr, &error));
    if (!handle_) Fail(std::string("the MP3 decoder could not be created: ") + api.mpg123_plain_strerror(error));
    mpg123_handle* h = handle_.get();
    // Gapless (LAME's delay and padding off), quiet, and 16-bit output only.
    api.mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    api.mpg123_format_none(h);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        api.mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (api.mpg123_open(h, FileName.c_str()) != MPG123_OK) FailWithLibraryError("the file could not be opened");
    long rate = 0;
    int channels = 0, encoding = 0;
    if (api.mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) FailWithLibraryError("not an MP3 file");
    // The exact length needs the whole file when no Xing/LAME header tells it.
    if (api.mpg123_scan(h) != MPG123_OK) FailWithLibraryError("the MP3 file could not be scanned");
    const off_t length = api.mpg123_length(h);
    if (length < 0) FailWithLibraryError("the MP3 file's length is unknown");
    FormatRate = static_cast<int32_t>(rate);
    FormatChannels = channels;
    TotalSamples = static_cast<int32_t>(std::min<off_t>(length, INT32_MAX));
}

void TMP3In::CloseFile() noexcept { handle_.reset(); }

void TMP3In::SeekTo(int32_t sample) {
    if (Mpg123().mpg123_seek(handle_.get(), sample, SEEK_SET) < 0) FailWithLibraryError("seeking failed");
}

int32_t TMP3In::DecodePiece(std::vector<int16_t>& samples) {
    samples.resize(4608 * std::size_t(FormatChannels));
    const TMpg123Api& api = Mpg123();
    for (;;) {
        size_t bytes = 0;
        const int result = api.mpg123_read(handle_.get(), samples.data(), samples.size() * 2, &bytes);
        if (result == MPG123_DONE && bytes == 0) return 0;
        if (result == MPG123_NEW_FORMAT && bytes == 0) {
            long rate = 0;
            int channels = 0, encoding = 0;
            api.mpg123_getformat(handle_.get(), &rate, &channels, &encoding);
            if (rate != FormatRate || channels != FormatChannels) Fail("the MP3 file changes its format midway");
            continue;
        }
        if (result != MPG123_OK && result != MPG123_DONE && result != MPG123_NEW_FORMAT)
            FailWithLibraryError("damaged MP3 data");
        if (bytes > 0) return static_cast<int32_t>(bytes / (2 * FormatChannels));
        if (result == MPG123_DONE) return 0;
    }
}
