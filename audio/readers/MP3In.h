// TMP3In: reads an MP3 file with libmpg123 (bound at run time) as 16-bit
// PCM. Gapless decoding takes the encoder delay and padding that LAME
// records in its Xing/LAME header off both ends (as well as the decoder's
// own delay), so a ripped track comes back at its true length and position.
// The length is found by scanning the whole file once at open.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "readers/DecodedFileIn.h"

#include <mpg123.h>

class TMP3In final : public TDecodedFileIn {
public:
    TMP3In();
    ~TMP3In() override;

protected:
    void OpenFile() override;
    void CloseFile() noexcept override;
    int32_t DecodePiece(std::vector<int16_t>& samples) override;
    void SeekTo(int32_t sample) override;

private:
    struct THandleDeleter {
        void operator()(mpg123_handle_struct* handle) const noexcept;
    };
    [[noreturn]] void FailWithLibraryError(const char* what);

    std::unique_ptr<mpg123_handle_struct, THandleDeleter> handle_;
};
