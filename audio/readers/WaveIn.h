// TWaveIn: reads a RIFF/WAVE file holding 16-bit PCM (format tag 1, or the
// extensible tag with the PCM sub-format) or IMA ADPCM (format tag 0x0011,
// as TWaveOut writes it), as 16-bit PCM. Chunks other than "fmt ", "fact" and
// "data" are skipped (with the pad byte behind an odd size).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pipeline/FileStream.h"
#include "readers/DecodedFileIn.h"

class TWaveIn final : public TDecodedFileIn {
public:
    ~TWaveIn() override { DetachFromHolders(); }

    // Whether the open file is IMA ADPCM (valid while a format query or a run has it open).
    bool IsAdpcm() const noexcept { return adpcm_; }

protected:
    void OpenFile() override;
    void CloseFile() noexcept override { file_.reset(); }
    int32_t DecodePiece(std::vector<int16_t>& samples) override;
    void SeekTo(int32_t sample) override;

private:
    void ReadFormat(const std::vector<uint8_t>& fmt);
    int32_t DecodeAdpcm(std::vector<int16_t>& samples);

    std::unique_ptr<TFileStream> file_;
    bool adpcm_ = false;
    int64_t dataStart_ = 0;
    int64_t dataBytes_ = 0;
    uint16_t blockAlign_ = 0;
    int32_t samplesPerBlock_ = 0;
    int64_t nextSample_ = 0;  // the sample frame the next piece starts at
    int32_t skip_ = 0;        // frames of the next ADPCM block to drop (a seek inside it)
    std::vector<uint8_t> block_;
};
