// TVorbisIn: reads an Ogg Vorbis file with vorbisfile (bound at run time) as
// 16-bit PCM, at the exact length the stream's granule positions state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pipeline/FileStream.h"
#include "readers/DecodedFileIn.h"
#include "writers/VorbisFile.h"

class TVorbisIn final : public TDecodedFileIn {
public:
    TVorbisIn();
    ~TVorbisIn() override;

protected:
    void OpenFile() override;
    void CloseFile() noexcept override;
    int32_t DecodePiece(std::vector<int16_t>& samples) override;
    void SeekTo(int32_t sample) override;

private:
    friend struct TVorbisCallbacks;

    std::unique_ptr<TFileStream> file_;
    std::unique_ptr<OggVorbis_File> vorbis_;  // cleared (ov_clear) while set
};
