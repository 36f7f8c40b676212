// TFLACOut: encodes the PCM of its input losslessly into a FLAC file with
// libFLAC's stream encoder. The writer owns the file and hands the encoder
// write, seek and tell callbacks on it, so that the library can go back and
// complete the stream header when the encoding ends. Each chunk is one FLAC
// block. Configure it on the caller's thread while it is not running.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/ACS_Classes.h"

struct TFLACEncoder;  // owns libFLAC's encoder handle

class TFLACOut : public TACSFileOut {
public:
    // Throws EACSException "<library> library could not be loaded." when
    // libFLAC is not loaded.
    TFLACOut();
    ~TFLACOut() override;

    // Encoder settings, handed over as they are (see Prepare for the one clamp).
    bool Verify = false;
    uint16_t BlockSize = 4608;           // samples per channel in one block
    bool EnableMidSideStereo = true;     // two-channel input only
    uint16_t MaxLPCOrder = 0;            // 0: fixed predictors only
    uint16_t QLPCoeffPrecision = 0;      // 0: the encoder chooses
    bool QLPCoeffPrecisionSearch = false;
    uint16_t MinResidualPartitionOrder = 0;
    uint16_t MaxResidualPartitionOrder = 0;

    bool EnableLooseMidSideStereo() const noexcept { return looseMidSide_; }
    // Loose mid/side implies mid/side.
    void SetEnableLooseMidSideStereo(bool value) noexcept;
    bool BestModelSearch() const noexcept { return bestModelSearch_; }
    // The exhaustive search implies exact mid/side, not the loose kind.
    void SetBestModelSearch(bool value) noexcept;

protected:
    void StartEncoder() override;
    TChunkBuffer ChunkBuffer() override;
    void EncodeChunk(int32_t bytes) override;
    void FinishEncoder() override;
    void ReleaseEncoder() noexcept override;

private:
    void ConfigureEncoder();
    void InitializeEncoder();
    void WidenSamples(int32_t bytes, int32_t bitsPerSample);
    [[noreturn]] void ThrowEncoderFailure(const char* message);

    // The encoder's write, seek and tell callbacks reach the file through
    // the writer. A failure of the file is kept in `callbackFailure_` and
    // reported when the library call that made the callback returns.
    friend struct TFLACCallbacks;

    bool looseMidSide_ = false;
    bool bestModelSearch_ = false;
    std::unique_ptr<TFLACEncoder> encoder_;  // from Prepare to Finish
    std::vector<unsigned char> block_;   // one block of input PCM, read whole
    std::vector<int32_t> widened_;       // the block as 32-bit samples
    std::exception_ptr callbackFailure_;
};
