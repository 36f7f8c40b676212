// TWaveOut: writes the PCM of its input into a RIFF/WAVE file, as plain PCM
// (format tag 1) or as IMA ADPCM (format tag 0x0011), and can append to an
// existing WAV file of the same encoding and audio format.
//
// Threads: configure and `Run` from one caller thread. `Prepare` runs on that
// thread, `WriteChunk` and `Finish` on the output's worker. `WavType` and
// `BlockSize` refuse changes while `Busy`; a change of `FileName` or
// `FileMode` takes effect at the next `Prepare`.
//
// Errors: a failed read from the input or a failed file write ends the run
// through `OnThreadException` (after `Finish` has completed what it can);
// `Finish` corrects the header whenever the audio written differs from what
// `Prepare` announced, so a header never promises audio the file lacks.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pipeline/ACS_Classes.h"
#include "writers/ImaAdpcm.h"
#include "writers/WaveAppendScan.h"

enum TWavType : uint8_t {
    wtUnsupported = 0,
    wtPCM = 1,
    wtDVIADPCM = 2,
    wtMSADPCM = 3,
    wtACM = 4,
};

class TWaveOut : public TACSFileOut {
public:
    TWaveOut();
    ~TWaveOut() override;

    TWavType WavType() const noexcept { return wavType_; }
    // Takes only wtPCM or wtDVIADPCM, and only while idle; otherwise keeps the value.
    void SetWavType(TWavType value);
    // Bytes per ADPCM block (nBlockAlign); not used for PCM.
    uint16_t BlockSize() const noexcept { return blockSize_; }
    // Takes only a non-zero multiple of 4, and only while idle.
    void SetBlockSize(uint16_t value);

    void SetFileMode(TFileOutputMode mode) override { fileMode_ = mode; }

protected:
    void StartEncoder() override;
    TChunkBuffer ChunkBuffer() override;
    void EncodeChunk(int32_t bytes) override;
    void FinishEncoder() override;
    void ReleaseEncoder() noexcept override {}

private:
    void PrepareAppend();
    void CheckAdpcmInput(int32_t bits, int32_t channels) const;
    void PrepareNewFile();
    void WritePcmHeader();
    void WriteAdpcmHeader();
    void AllocateAdpcmBuffers();

    void EncodeAdpcmBlock(int32_t bytes);

    void CompleteNewPcmHeader(int64_t fileLength);
    void CompleteNewAdpcmHeader(int64_t fileLength);
    void CompleteAppendedHeader(int64_t fileLength);
    void WriteUInt32At(int64_t offset, uint32_t value);

    int32_t SamplesPerBlock() const { return ImaSamplesPerBlock(channels_, blockSize_); }

    TWavType wavType_ = wtPCM;
    uint16_t blockSize_ = 512;

    // State of the current run, set by StartEncoder.
    bool appending_ = false;
    bool sizeKnown_ = true;  // the input's Size was known at Prepare
    int32_t channels_ = 2;
    TWaveFileLayout existing_;  // what the append scan found
    // What Prepare's header announced for a new file with a known Size, and what
    // the run actually delivered; Finish corrects the header when they differ.
    uint32_t announcedDataSize_ = 0;
    uint32_t announcedFrames_ = 0;
    int64_t framesDelivered_ = 0;

    std::array<TImaAdpcmChannel, 2> adpcm_{};
    std::vector<char> transfer_;        // PCM chunks
    std::vector<char> blockInput_;      // one ADPCM block's worth of input bytes (a whole block is read)
    std::vector<int16_t> blockFrames_;  // the same, as samples
    std::vector<uint8_t> block_;        // one encoded ADPCM block
};
