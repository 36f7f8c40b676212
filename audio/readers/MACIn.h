// TMACIn: reads a Monkey's Audio (APE) file with our libMACDll.so as 16-bit
// PCM. The library checks every frame's CRC and, for a file read whole from
// its start, the file's MD5; a failed check fails the read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "readers/DecodedFileIn.h"

class TMACIn final : public TDecodedFileIn {
public:
    TMACIn();
    ~TMACIn() override;

protected:
    void OpenFile() override;
    void CloseFile() noexcept override;
    int32_t DecodePiece(std::vector<int16_t>& samples) override;
    void SeekTo(int32_t sample) override;

private:
    struct THandleDeleter {
        void operator()(void* handle) const noexcept;
    };

    std::unique_ptr<void, THandleDeleter> handle_;
};
